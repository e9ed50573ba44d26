#include "SorvelFeaturePlan/BookMap/SectionMapView.h"

#include "SorvelDesignSystem/BookMap/SorvelBookMapBrowser.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedSlot.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/Plan/PlanWidgets.h"
#include "SorvelDesignSystem/States/SorvelLoadState.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/PageLayout.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelDomain/Foundation/PartChange.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <cmath>

namespace sorvel {

namespace {

QString mapTr(const char* text, const char* comment = nullptr)
{
    return QCoreApplication::translate("BookMap", text, comment);
}

} // namespace

QString SectionMapSheet::pagesAndTime(const CoverageUnit& unit)
{
    const double minutes = std::isfinite(unit.estimatedMinutes) ? std::clamp(unit.estimatedMinutes, 0.0, 1e9) : 0.0;
    const qint64 rounded = std::max<qint64>(std::llround(minutes), 1);
    return mapTr("%1 · ~%2 min").arg(sectionPageLabel(unit), QString::number(rounded));
}

SectionMapSheet::SectionMapSheet(const SectionMapSelection& selection, const QString& stateLine, bool inToday,
                                 bool quizBusy, const std::optional<QString>& note, QWidget* actions,
                                 std::function<void(const SectionMapViewModel::SheetAction&)> onAction, QWidget* parent)
    : QWidget(parent), selection_(selection), onAction_(std::move(onAction))
{
    setObjectName(QStringLiteral("map.sheet"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    auto* header = new QVBoxLayout();
    header->setSpacing(4);
    title_ = plainTextLabel({}, Theme::Typography::headline().font(), QStringLiteral("map.sheet.title"), this);
    file_ = plainTextLabel({}, Theme::Typography::footnote().font(), QStringLiteral("map.sheet.file"), this);
    state_ = plainTextLabel({}, Theme::Typography::subheadline().font(), QStringLiteral("map.sheet.state"), this);
    pages_ = plainTextLabel({}, Theme::Typography::footnote().font(), QStringLiteral("map.sheet.pages"), this);
    for (QLabel* label : {title_, file_, state_, pages_})
        header->addWidget(label);
    header_ = header;
    layout->addLayout(header);

    read_ = new SorvelButton(mapTr("Read", "Map sheet action: open the section to read it"), SorvelPrimaryButtonStyle{}, this);
    read_->setSymbol(QStringLiteral("book"));
    read_->setObjectName(QStringLiteral("map.action.read"));
    quiz_ = new SorvelButton(mapTr("Quiz me"), SorvelSecondaryButtonStyle{}, this);
    quiz_->setObjectName(QStringLiteral("map.action.quiz"));
    // Off while its quiz is made: the sheet holds the keyboard for it meanwhile.
    KeyboardConventions::keepKeyboardWhileOff(quiz_);
    connect(read_, &QAbstractButton::clicked, this, [this] { onAction_(SectionMapViewModel::SheetAction::read(selection_)); });
    connect(quiz_, &QAbstractButton::clicked, this, [this] { onAction_(SectionMapViewModel::SheetAction::quiz(selection_)); });
    buttons_ = new QHBoxLayout();
    buttons_->setSpacing(10);
    progress_ = new QProgressBar(this);
    progress_->setRange(0, 0);
    progress_->setMaximumWidth(48);
    layout->addLayout(buttons_);
    layout->addStretch();
    setActions(actions);
    update(selection, stateLine, inToday, quizBusy, note);
}

int SectionMapSheet::actionPanels(const QWidget* actions)
{
    if (!actions)
        return 0;
    return actions->layout() ? std::max(1, actions->layout()->count()) : 1;
}

void SectionMapSheet::setActions(QWidget* actions)
{
    // Only more of them: the holds that a read brought after the focuses' (or the other way round).
    if (actionPanels(actions) <= actionPanels(actions_)) {
        delete actions;
        return;
    }
    if (actions_)
        discardWidget(actions_);
    actions_ = actions;
    actions->setParent(this);
    // Above the stretch that closes the sheet.
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->insertWidget(column->count() - 1, actions);
    actions->show();
}

void SectionMapSheet::update(const SectionMapSelection& selection, const QString& stateLine, bool inToday, bool quizBusy,
                             const std::optional<QString>& note)
{
    selection_ = selection;
    title_->setText(selection.unit.title);
    file_->setText(selection.fileTitle);
    state_->setText(stateLine);
    pages_->setText(pagesAndTime(selection.unit));
    // The note and today's mark join the header the first time the section has them.
    if (note && !note_) {
        note_ = plainTextLabel({}, Theme::Typography::footnote().font(), QStringLiteral("map.sheet.note"), this);
        header_->insertWidget(4, note_);
    }
    if (note_) {
        note_->setText(note.value_or(QString()));
        note_->setVisible(note.has_value());
    }
    if (inToday && !inToday_) {
        inToday_ = plainTextLabel(mapTr("In today's plan"), Theme::Typography::footnote().font(), QStringLiteral("map.sheet.inToday"), this);
        header_->addWidget(inToday_);
    }
    if (inToday_)
        inToday_->setVisible(inToday);
    // A section read puts its quiz first; the buttons move, none is made again.
    const bool read = sectionIsRead(selection.unit);
    read_->setButtonStyle(read ? SorvelButtonStyle(SorvelSecondaryButtonStyle{}) : SorvelButtonStyle(SorvelPrimaryButtonStyle{}));
    quiz_->setButtonStyle(read ? SorvelButtonStyle(SorvelPrimaryButtonStyle{}) : SorvelButtonStyle(SorvelSecondaryButtonStyle{}));
    quiz_->setText(quizBusy ? mapTr("Making your quiz…") : mapTr("Quiz me"));
    quiz_->setSymbol(quizBusy ? QString() : QStringLiteral("sparkles"));
    quiz_->setEnabled(!quizBusy);
    progress_->setVisible(quizBusy);
    while (buttons_->count() > 0)
        delete buttons_->takeAt(0); // the items only; the buttons stay
    buttons_->addWidget(read ? quiz_ : read_);
    buttons_->addWidget(read ? read_ : quiz_);
    buttons_->addWidget(progress_);
    buttons_->addStretch();
}

SectionMapView::SectionMapView(SectionMapViewModel* model, Inputs inputs, QWidget* parent)
    : QWidget(parent), model_(model), inputs_(std::move(inputs)), layout_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("bookMap"));
    layout_->setContentsMargins(0, 0, 0, 0);
    content_ = new SorvelKeyedSlot(this);
    layout_->addWidget(content_);
    onPartChanged(model, this, [model] { return std::tuple(model->phase(), model->listedFiles()); },
                  [this] { showContent(); });
    onPartChanged(model, this, [model] { return std::tuple(model->selection(), model->quizUnitId()); },
                  [this] { syncSheet(); });
    showContent();
}

void SectionMapView::setInputs(Inputs inputs)
{
    inputs_ = std::move(inputs);
    showContent();
    // The sheet up reads the new state as it stands (its holds, once the plan's state is known).
    if (sheet_ && sheetHost_.get() && model_ && model_->selection())
        syncSheet();
}

void SectionMapView::setCovered(bool covered)
{
    if (covered_ == covered)
        return;
    covered_ = covered;
    if (model_)
        model_->setShowing(isVisible() && !covered_);
}

void SectionMapView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!model_)
        return;
    model_->setShowing(!covered_);
    // Read once; after that the screen that holds the map reads it again as the road says.
    if (!model_->hasStartedLoading())
        model_->load();
}

void SectionMapView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (model_)
        model_->setShowing(false);
}

void SectionMapView::showContent()
{
    // What the phase shows, keyed by what it is: a map read again (after a hold, a reading) updates
    // the browser in place, its search, chip, scroll and the line the keyboard is on kept; a map
    // for another time zone is a browser made anew, the keyboard going to the new one.
    struct Shown {
        QString key;
        std::optional<BookMap> map;
    };
    std::optional<Shown> shown;
    if (model_) {
        switch (model_->phase().phase) {
        case SectionMapViewModel::Phase::Case::loading: shown = Shown{QStringLiteral("loading"), std::nullopt}; break;
        case SectionMapViewModel::Phase::Case::unavailable: shown = Shown{QStringLiteral("unavailable"), std::nullopt}; break;
        case SectionMapViewModel::Phase::Case::loaded: {
            BookMap map = model_->bookMap(inputs_.tasks, inputs_.decor.due, inputs_.plannerOn);
            if (map.files.isEmpty())
                shown = Shown{QStringLiteral("empty"), std::nullopt};
            else
                shown = Shown{QStringLiteral("map ") + QString::fromUtf8(inputs_.timeZone.id()), std::move(map)};
            break;
        }
        }
    }
    content_->setPart(
        shown, [](const Shown& part) { return part.key; },
        [this](const Shown& part) -> QWidget* {
            if (part.map)
                return new SorvelBookMapBrowser({.map = *part.map,
                                                 .mode = SorvelBookMapMode::browse,
                                                 .openKey = model_->setId(),
                                                 .timeZone = inputs_.timeZone,
                                                 .onOpen = [this](const BookMapFile& file,
                                                                  const BookMapRow& row) { openSection(file, row); },
                                                 .preferences = model_->preferences()});
            if (part.key == u"loading")
                return new SorvelLoadState(
                    SorvelLoadState::Phase::loading(mapTr("Loading sections…", "Placeholder while the Book map loads")),
                    QStringLiteral("exclamationmark.triangle"), {});
            if (part.key == u"unavailable")
                return new SorvelBookMapUnavailable([model = model_] {
                    if (model)
                        model->load();
                });
            return plainTextLabel(mapTr("Sections appear here after a document finishes processing."),
                                  Theme::Typography::subheadline().font(), QStringLiteral("bookMap.empty"), nullptr);
        },
        [](QWidget& part, const Shown& now) {
            if (auto* browser = qobject_cast<SorvelBookMapBrowser*>(&part); browser && now.map && !(browser->map() == *now.map))
                browser->setMap(*now.map);
        });
    if (model_)
        updateSelectionFromPhase();
}

void SectionMapView::updateSelectionFromPhase()
{
    const SectionMapViewModel::Phase& phase = model_->phase();
    // The open section's sheet shows the section as the map now reads it (its state after a hold).
    if (const auto selection = model_->selection(); selection && phase.isLoaded())
        for (const CoverageUnitsFile& file : phase.files)
            for (const CoverageUnit& unit : file.units)
                if (file.fileHash == selection->fileHash && unit.id == selection->unit.id && !(unit == selection->unit)) {
                    SectionMapSelection updated = *selection;
                    updated.unit = unit;
                    model_->setSelection(updated);
                    return;
                }
}

void SectionMapView::openSection(const BookMapFile& file, const BookMapRow& row)
{
    if (!model_ || !model_->phase().isLoaded())
        return;
    for (const CoverageUnitsFile& coverage : model_->phase().files) {
        if (coverage.fileHash != file.fileHash)
            continue;
        for (const CoverageUnit& unit : coverage.units)
            if (unit.id == row.id) {
                model_->setSelection(
                    SectionMapSelection{unit, file.fileHash, file.title.isEmpty() ? mapTr("Document") : file.title});
                return;
            }
        return;
    }
}

void SectionMapView::syncSheet()
{
    if (!model_)
        return;
    const auto selection = model_->selection();
    if (!selection) {
        closeSheet();
        model_->performSheetAction(inputs_.tasks, inputs_.generation, inputs_.onStartTask);
        return;
    }
    const CoverageUnit& unit = selection->unit;
    const bool inToday = readTaskForUnit(unit.id, inputs_.tasks) || quizTaskForUnit(unit.id, inputs_.tasks);
    std::optional<QString> note;
    if (const auto it = inputs_.decor.sectionNotes.constFind(unit.id); it != inputs_.decor.sectionNotes.constEnd())
        note = *it;
    const QString stateLine = sectionStateLine(unit, inputs_.timeZone, inputs_.decor.due.contains(unit.id));
    const bool quizBusy = model_->quizUnitId() == unit.id;
    // The open section changed (its state after a hold, its quiz being made): its sheet shows it,
    // and the control the learner is on stays where it is.
    const auto actionsFor = [&]() -> QWidget* {
        return inputs_.decor.actions && plannerOnForFile(model_->bookMap(inputs_.tasks, inputs_.decor.due, inputs_.plannerOn), selection->fileHash)
                   ? inputs_.decor.actions(*selection)
                   : nullptr;
    };
    if (sheet_ && sheetHost_.get() && sheet_->selection().fileHash == selection->fileHash && sheet_->selection().unit.id == unit.id) {
        sheet_->update(*selection, stateLine, inToday, quizBusy, note);
        // The holds or focuses that a late read brought join the sheet that is up.
        sheet_->setActions(actionsFor());
        return;
    }
    closeSheet();
    QWidget* actions = actionsFor();
    auto* sheet = new SectionMapSheet(*selection, stateLine, inToday, quizBusy, note, actions,
                                      [this](const SectionMapViewModel::SheetAction& action) {
                                          if (model_)
                                              model_->requestSheetAction(action, inputs_.tasks, inputs_.onStartTask);
                                      });
    sheet_ = sheet;
    // As tall as its content, at the bottom of the window like the other sheets.
    sheet->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // Dismissed by the learner (a click beside it, Escape): the selection ends, and a kept action runs.
    sheetHost_ = SorvelSheetHost::present(this, sheet, [this, sheet] {
        if (sheetHost_.get() && sheetHost_->sheet() == sheet) {
            sheetHost_ = nullptr;
            if (model_)
                model_->setSelection(std::nullopt);
        }
    });
    sheetHost_->setObjectName(QStringLiteral("map.sheet.host"));
    // A section's sheet is a quick look: a click beside it puts it away, as Escape does.
    sheetHost_->installEventFilter(this);
}

void SectionMapView::closeSheet()
{
    // Put away for another selection or none: its dismissal does not end the selection.
    if (SorvelSheetHost* open = sheetHost_.release())
        open->dismiss();
}

bool SectionMapView::eventFilter(QObject* watched, QEvent* event)
{
    // The type first: the host's own destruction sends events here, when it is no host any more.
    if (event->type() == QEvent::MouseButtonPress && watched == sheetHost_.get()) {
        const auto* press = static_cast<QMouseEvent*>(event);
        if (!sheetHost_->sheetGeometry().contains(press->position().toPoint())) {
            sheetHost_->dismiss();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace sorvel

#include "moc_SectionMapView.cpp"
