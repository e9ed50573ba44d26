/*
 * Draws the focus chips with their pace line, and the "Add to focus" menu for a selected map
 * section. Both widgets hold the view model through a QPointer and check it before use, since it
 * can go away before they do. FocusBar rebuilds its content in place when the view model's read or
 * gate changes, or when a new projection or calendar arrives; its chips only set the editor
 * target. FocusMapActions fills its menu at the moment it opens, saves through the view model and
 * shows the outcome below the button, or presents a FocusEditorSheet itself.
 */
#include "SorvelFeaturePlan/Focus/FocusViews.h"

#include "SorvelDesignSystem/Support/PageLayout.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Buttons/SorvelMenuButton.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedBox.h"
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
#include <QSet>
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
    // The layout installs itself on the bar, and layout() relies on that here and in makeContent.
    new QVBoxLayout(this);
    layout()->setContentsMargins(0, 0, 0, 0);
    onPartChanged(focuses, this, [focuses] { return std::tuple(focuses->read(), focuses->isGateMissing()); },
                  [this] { rebuild(); });
    // The watcher above reacts to later changes, so the first content has to be built here.
    rebuild();
}

void FocusBar::setProjection(std::optional<SubjectPlanSnapshot::CoverageProjection> projection)
{
    setContext(std::move(projection), calendar_);
}

void FocusBar::setContext(std::optional<SubjectPlanSnapshot::CoverageProjection> projection, FocusCalendar calendar)
{
    // Setting equal values again costs no rebuild. Both members are replaced before rebuild runs,
    // as chip texts depend on the calendar and the pace line on both.
    if (projection_ == projection && calendar_ == calendar)
        return;
    projection_ = std::move(projection);
    calendar_ = std::move(calendar);
    rebuild();
}

bool FocusBar::isShown() const
{
    // The order matters: the view model must be alive and the read present before the read is
    // dereferenced. rebuild counts on this too and uses focuses_ and its read unchecked once
    // isShown is true.
    return focuses_ && focuses_->read() && focuses_->read()->available && !focuses_->isGateMissing()
        && !focuses_->allFilesOutOfPlan();
}

void FocusBar::makeContent()
{
    // Runs once, from the first rebuild that finds the bar shown. The pace label is not made here,
    // because it waits for a line to show.
    content_ = new QWidget(this);
    column_ = new QVBoxLayout(content_);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(6);
    chips_ = new QHBoxLayout();
    chips_->setSpacing(6);
    everything_ = new QLabel(content_);
    everything_->setObjectName(QStringLiteral("plan.focus.everything"));
    chips_->addWidget(everything_);
    add_ = chip(QStringLiteral("+ ") + focusTr("Focus", "Chip that adds a focus; a plus comes before it"),
                QStringLiteral("plan.focus.add"), true, content_);
    add_->setAccessibleName(focusTr("New focus", "Title of the sheet that creates a focus"));
    // The lambda keeps its own QPointer, so a click after the view model is gone does nothing. An
    // empty target, without a focus id, asks for a new focus.
    connect(add_, &QAbstractButton::clicked, this, [model = focuses_] {
        if (model)
            model->setEditor(FocusEditorTarget{});
    });
    // The focuses' chips and the add chip after them, by focus.
    chipRow_ = new SorvelKeyedBox(Qt::Horizontal, content_);
    chipRow_->setSpacing(6);
    chips_->addWidget(chipRow_);
    chips_->addStretch();
    column_->addLayout(chips_);
    layout()->addWidget(content_);
}

void FocusBar::rebuild()
{
    // A bar not yet placed in its column would show as a window of its own; its layout shows it.
    if (!isShown() || !isWindow())
        setVisible(isShown());
    // A hidden bar keeps its old content untouched; the rebuild that shows it again brings the
    // texts up to date.
    if (!isShown())
        return;
    if (!content_)
        makeContent();
    // The chips are keyed by focus and told their new text: the chip the keyboard is on stays.
    const QList<StudyFocus> focuses = focuses_->read()->focuses;
    everything_->setText(focuses_->someFilesOutOfPlan()
                             ? focusTr("Everything in your plan, in order",
                                       "Chip shown when there are no focuses and some files are kept out of the plan: the plan reads its own files in book order")
                             : focusTr("Everything, in order",
                                       "Chip shown when there are no focuses: the plan reads every file in book order"));
    everything_->setVisible(focuses.isEmpty());
    // The add chip stands last (none), under a key no focus chip has.
    QList<std::optional<StudyFocus>> chips(focuses.cbegin(), focuses.cend());
    chips.append(std::nullopt);
    const auto show = [this](SorvelButton& button, const std::optional<StudyFocus>& focus) {
        if (!focus)
            return;
        button.setText(FocusPace::chipText(*focus, calendar_));
        button.setAccessibleName(focusTr("Edit focus %1", "Accessible name of a focus chip").arg(focus->title));
    };
    // The "focus." prefix keeps the keys apart: a focus whose id is "add" gets the key
    // "focus.add", while the add chip has "add".
    chipRow_->setRows(
        chips, [](const std::optional<StudyFocus>& focus) { return focus ? QStringLiteral("focus.") + focus->id : QStringLiteral("add"); },
        [this, show](const std::optional<StudyFocus>& focus) {
            // The add chip already exists from makeContent and is handed over as it is, not made
            // anew.
            if (!focus)
                return add_;
            // The id is copied for the click handler, which outlives this call and the focus
            // passed to it. A changed title needs no new handler, since the id stays the same.
            const QString id = focus->id;
            SorvelButton* button = chip(QString(), QStringLiteral("plan.focus.chip.") + id, false, nullptr);
            connect(button, &QAbstractButton::clicked, this, [model = focuses_, id] {
                if (model)
                    model->setEditor(FocusEditorTarget{id, {}});
            });
            show(*button, focus);
            return button;
        },
        show);
    // The list of children follows the chips as they read, the add chip last, however late a chip was made.
    for (QWidget* row : chipRow_->rows())
        row->raise();
    // Without focuses the line stays empty, even if the projection has a day for the rest, and the
    // pace label is hidden below.
    std::optional<QString> line;
    QString spoken;
    if (!focuses.isEmpty()) {
        const QList<FocusPacePart> parts = FocusPace::paceParts(focuses, projection_, calendar_);
        // The colour is written into the markup as text, so the line keeps it until the next
        // rebuild.
        line = FocusPace::paceLine(parts, Theme::Colors::warningText().current().name());
        spoken = FocusPace::spokenPace(parts);
    }
    // Made when there is first something to say, and from then on hidden and shown instead of
    // deleted.
    if (line && !pace_) {
        pace_ = new QLabel(content_);
        pace_->setObjectName(QStringLiteral("plan.focus.pace"));
        pace_->setTextFormat(Qt::RichText);
        pace_->setWordWrap(true);
        pace_->setFont(Theme::Typography::caption().font());
        column_->addWidget(pace_);
    }
    if (pace_) {
        pace_->setText(line.value_or(QString()));
        pace_->setAccessibleName(spoken);
        pace_->setVisible(line.has_value());
    }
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
    // Filling the menu on opening lets it follow focuses added, renamed or extended since the last
    // time. Clearing first keeps the items from piling up; the menu owns its actions, so clear
    // deletes them.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        // With the view model gone or nothing read, the menu still opens, with "New focus…" as its
        // one item.
        const auto read = focuses_ ? focuses_->read() : std::nullopt;
        for (const StudyFocus& focus : menuFocuses(read, selection_.unit, sourceId_)) {
            QAction* item = menu->addAction(focus.title);
            item->setObjectName(QStringLiteral("map.action.focus.") + focus.id);
            // The id is captured by value because the loop variable is gone by the time the item
            // is chosen.
            connect(item, &QAction::triggered, this, [this, id = focus.id] { addToFocus(id); });
        }
        QAction* fresh = menu->addAction(focusTr("New focus…", "Add to focus menu item that starts a new focus with this section"));
        fresh->setObjectName(QStringLiteral("map.action.newFocus"));
        connect(fresh, &QAction::triggered, this, &FocusMapActions::startNewFocus);
    });
    column->addWidget(button_, 0, Qt::AlignLeft);
    column->addWidget(messageLine_);
    keepRoomWhileHidden(messageLine_);
    // Follows the saving flag, so the button is disabled during a save, including one started
    // elsewhere through the same view model.
    onPartChanged(focuses, this, [focuses] { return focuses->saving(); }, [this] { refresh(); });
    refresh();
}

std::optional<QString> FocusMapActions::offeredSourceId(const FocusesViewModel& focuses, bool planLoaded,
                                                       const SectionMapSelection& selection,
                                                       const QList<CoverageUnitsFile>& files)
{
    // The read must be present and available, the gate in place and the plan loaded before the
    // file is looked up.
    const auto& read = focuses.read();
    if (!read || !read->available || focuses.isGateMissing() || !planLoaded)
        return std::nullopt;
    const auto sourceId = focuses.sourceIdForFile(selection.fileHash, files);
    if (!sourceId)
        return std::nullopt;
    // An absent set of studyable ids sets no limit; a present one must contain the source, so an
    // empty set offers nothing.
    if (const auto studyable = FocusEditorModel::studyableSourceIds(read->sources); studyable && !studyable->contains(*sourceId))
        return std::nullopt;
    return sourceId;
}

void FocusMapActions::addToFocus(const QString& focusId)
{
    if (!focuses_)
        return;
    // The outcome may arrive after this widget is deleted, hence the QPointer in the callback. The
    // view model is checked again there for the same reason.
    focuses_->addSectionToFocus(selection_.unit, sourceId_, focusId,
                                [view = QPointer<FocusMapActions>(this)](const FocusSaveOutcome& outcome) {
                                    if (!view)
                                        return;
                                    // An outcome that is neither saved nor failed leaves the
                                    // earlier message standing.
                                    if (outcome.outcome == FocusSaveOutcome::Case::saved)
                                        view->message_ = view->focuses_ ? view->focuses_->savedSentence() : QString();
                                    else if (outcome.outcome == FocusSaveOutcome::Case::failed)
                                        view->message_ = outcome.message;
                                    view->refresh();
                                });
}

void FocusMapActions::startNewFocus()
{
    if (!focuses_)
        return;
    // Takes an editor that is still open away first, so that two sheets started from here don't
    // compete. editor_ turns null by itself once its sheet is deleted.
    if (editor_)
        editor_->dismiss();
    // No focus id means a new focus, with this section's id picked from the start. The files are
    // already at hand, so the sheet starts in the loaded phase; the empty last argument gives it
    // no action for choosing files.
    editor_ = new FocusEditorSheet(focuses_, FocusEditorTarget{std::nullopt, {selection_.unit.id}},
                                   SectionMapViewModel::Phase::loaded(files_), calendar_, fileNames_, {});
    SorvelSheetHost::present(this, editor_);
}

void FocusMapActions::refresh()
{
    // The button is disabled just while a live view model is saving. Once the view model is gone
    // it stays enabled, and addToFocus and startNewFocus return without doing anything.
    button_->setEnabled(!(focuses_ && focuses_->saving()));
    messageLine_->setVisible(message_.has_value());
    messageLine_->setText(message_.value_or(QString()));
}

} // namespace sorvel

#include "moc_FocusViews.cpp"
