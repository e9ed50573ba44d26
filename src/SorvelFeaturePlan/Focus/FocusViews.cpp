#include "SorvelFeaturePlan/Focus/FocusViews.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Buttons/SorvelMenuButton.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelDomain/Foundation/PartChange.h"
#include "SorvelFeaturePlan/Focus/FocusEditorSheet.h"
#include "SorvelFeaturePlan/Focus/FocusPace.h"
#include "SorvelFeaturePlan/Focus/FocusesViewModel.h"
#include "SorvelFeaturePlan/Focus/FocusMapDecor.h"
#include "SorvelDesignSystem/Plan/PlanWidgets.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

namespace sorvel {

namespace {

QString focusTr(const char* text, const char* comment = nullptr)
{
    return QCoreApplication::translate("Focus", text, comment);
}

// A focus chip: a capsule in the accent tint, or outlined for the chip that adds a focus.
SorvelButton* chip(const QString& text, const QString& name, bool adds, QWidget* parent)
{
    auto* button = new SorvelButton(text, [adds](const SorvelButton&) {
        ButtonLook look;
        look.textStyle = Theme::Typography::TextStyle::caption;
        look.weight = Theme::Typography::Weight::semibold;
        look.labelColor = Theme::Colors::accentText();
        look.padding = QMarginsF(12, 6, 12, 6);
        look.minimumSize = QSizeF(0, 32);
        look.shape = SorvelShape::capsuleShape();
        look.fill = adds ? Theme::Colors::surface() : Theme::Colors::accentTint();
        if (adds)
            look.outline = Theme::Colors::border();
        look.pressedScale = 0.97;
        look.dims = true;
        return look;
    }, parent);
    button->setObjectName(name);
    return button;
}

} // namespace

FocusBar::FocusBar(FocusesViewModel* focuses, std::optional<SubjectPlanSnapshot::CoverageProjection> projection,
                   FocusCalendar calendar, QWidget* parent)
    : QWidget(parent), focuses_(focuses), projection_(std::move(projection)), calendar_(std::move(calendar))
{
    setObjectName(QStringLiteral("plan.focus.bar"));
    setAccessibleName(focusTr("Focuses", "Accessible name of the row of focus chips"));
    new QVBoxLayout(this);
    layout()->setContentsMargins(0, 0, 0, 0);
    onPartChanged(focuses, this, [focuses] { return std::tuple(focuses->read(), focuses->isGateMissing()); },
                  [this] { rebuild(); });
    rebuild();
}

void FocusBar::setProjection(std::optional<SubjectPlanSnapshot::CoverageProjection> projection)
{
    projection_ = std::move(projection);
    rebuild();
}

bool FocusBar::isShown() const
{
    return focuses_ && focuses_->read() && focuses_->read()->available && !focuses_->isGateMissing()
        && !focuses_->allFilesOutOfPlan();
}

void FocusBar::rebuild()
{
    if (content_) {
        layout()->removeWidget(content_);
        discardWidget(content_);
        content_ = nullptr;
    }
    // A bar not yet placed in its column would show as a window of its own; its layout shows it.
    if (!isShown() || !isWindow())
        setVisible(isShown());
    if (!isShown())
        return;
    content_ = new QWidget(this);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* chips = new QHBoxLayout();
    chips->setSpacing(6);
    const QList<StudyFocus> focuses = focuses_->read()->focuses;
    if (focuses.isEmpty()) {
        auto* everything = new QLabel(
            focuses_->someFilesOutOfPlan()
                ? focusTr("Everything in your plan, in order",
                          "Chip shown when there are no focuses and some files are kept out of the plan: the plan reads its own files in book order")
                : focusTr("Everything, in order",
                          "Chip shown when there are no focuses: the plan reads every file in book order"),
            content_);
        everything->setObjectName(QStringLiteral("plan.focus.everything"));
        chips->addWidget(everything);
    }
    for (const StudyFocus& focus : focuses) {
        auto* button = chip(FocusPace::chipText(focus, calendar_), QStringLiteral("plan.focus.chip.") + focus.id, false, content_);
        button->setAccessibleName(focusTr("Edit focus %1", "Accessible name of a focus chip").arg(focus.title));
        connect(button, &QAbstractButton::clicked, this, [model = focuses_, id = focus.id] {
            if (model)
                model->setEditor(FocusEditorTarget{id, {}});
        });
        chips->addWidget(button);
    }
    auto* add = chip(QStringLiteral("+ ") + focusTr("Focus", "Chip that adds a focus; a plus comes before it"),
                     QStringLiteral("plan.focus.add"), true, content_);
    add->setAccessibleName(focusTr("New focus", "Title of the sheet that creates a focus"));
    connect(add, &QAbstractButton::clicked, this, [model = focuses_] {
        if (model)
            model->setEditor(FocusEditorTarget{});
    });
    chips->addWidget(add);
    chips->addStretch();
    column->addLayout(chips);
    if (!focuses.isEmpty()) {
        const QList<FocusPacePart> parts = FocusPace::paceParts(focuses, projection_, calendar_);
        if (const auto line = FocusPace::paceLine(parts, Theme::Colors::warningText().current().name())) {
            auto* pace = new QLabel(*line, content_);
            pace->setObjectName(QStringLiteral("plan.focus.pace"));
            pace->setTextFormat(Qt::RichText);
            pace->setWordWrap(true);
            pace->setFont(Theme::Typography::caption().font());
            pace->setAccessibleName(FocusPace::spokenPace(parts));
            column->addWidget(pace);
        }
    }
    layout()->addWidget(content_);
}

FocusMapActions::FocusMapActions(FocusesViewModel* focuses, SectionMapSelection selection, QString sourceId,
                                 QList<CoverageUnitsFile> files, FocusCalendar calendar, QHash<QString, QString> fileNames,
                                 QWidget* parent)
    : QWidget(parent)
    , focuses_(focuses)
    , selection_(std::move(selection))
    , sourceId_(std::move(sourceId))
    , files_(std::move(files))
    , calendar_(std::move(calendar))
    , fileNames_(std::move(fileNames))
    , button_(new SorvelMenuButton(focusTr("Add to focus", "Map sheet action: put this section in a focus"),
                                   SorvelSecondaryButtonStyle{}, this))
    , messageLine_(footnoteLabel(QString(), QStringLiteral("map.focus.toast"), this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    button_->setObjectName(QStringLiteral("map.action.focus"));
    button_->setSymbol(QStringLiteral("target"));
    QMenu* menu = button_->menu();
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        const auto read = focuses_ ? focuses_->read() : std::nullopt;
        for (const StudyFocus& focus : menuFocuses(read, selection_.unit, sourceId_)) {
            QAction* item = menu->addAction(focus.title);
            item->setObjectName(QStringLiteral("map.action.focus.") + focus.id);
            connect(item, &QAction::triggered, this, [this, id = focus.id] { addToFocus(id); });
        }
        QAction* fresh = menu->addAction(focusTr("New focus…", "Add to focus menu item that starts a new focus with this section"));
        fresh->setObjectName(QStringLiteral("map.action.newFocus"));
        connect(fresh, &QAction::triggered, this, &FocusMapActions::startNewFocus);
    });
    column->addWidget(button_, 0, Qt::AlignLeft);
    column->addWidget(messageLine_);
    onPartChanged(focuses, this, [focuses] { return focuses->saving(); }, [this] { refresh(); });
    refresh();
}

std::optional<QString> FocusMapActions::offeredSourceId(const FocusesViewModel& focuses, bool planLoaded,
                                                       const SectionMapSelection& selection,
                                                       const QList<CoverageUnitsFile>& files)
{
    const auto& read = focuses.read();
    if (!read || !read->available || focuses.isGateMissing() || !planLoaded)
        return std::nullopt;
    const auto sourceId = focuses.sourceIdForFile(selection.fileHash, files);
    if (!sourceId)
        return std::nullopt;
    if (const auto studyable = FocusEditorModel::studyableSourceIds(read->sources); studyable && !studyable->contains(*sourceId))
        return std::nullopt;
    return sourceId;
}

void FocusMapActions::addToFocus(const QString& focusId)
{
    if (!focuses_)
        return;
    focuses_->addSectionToFocus(selection_.unit, sourceId_, focusId,
                                [view = QPointer<FocusMapActions>(this)](const FocusSaveOutcome& outcome) {
                                    if (!view)
                                        return;
                                    if (outcome.outcome == FocusSaveOutcome::Case::saved)
                                        view->message_ = focusTr("Focuses saved. Today is being rebuilt.",
                                                                 "Toast after the focuses were saved");
                                    else if (outcome.outcome == FocusSaveOutcome::Case::failed)
                                        view->message_ = outcome.message;
                                    view->refresh();
                                });
}

void FocusMapActions::startNewFocus()
{
    if (!focuses_)
        return;
    if (editor_)
        editor_->dismiss();
    editor_ = new FocusEditorSheet(focuses_, FocusEditorTarget{std::nullopt, {selection_.unit.id}},
                                   SectionMapViewModel::Phase::loaded(files_), calendar_, fileNames_, {});
    SorvelSheetHost::present(this, editor_);
}

void FocusMapActions::refresh()
{
    button_->setEnabled(!(focuses_ && focuses_->saving()));
    messageLine_->setVisible(message_.has_value());
    messageLine_->setText(message_.value_or(QString()));
}

} // namespace sorvel

#include "moc_FocusViews.cpp"
