#include "SorvelFeaturePlan/BookMap/SectionMapView.h"

#include "SorvelDesignSystem/BookMap/SorvelBookMapBrowser.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/Plan/PlanWidgets.h"
#include "SorvelDesignSystem/States/SorvelLoadState.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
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
    : QWidget(parent)
{
    setObjectName(QStringLiteral("map.sheet"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    auto* header = new QVBoxLayout();
    header->setSpacing(4);
    header->addWidget(plainTextLabel(selection.unit.title, Theme::Typography::headline().font(), QStringLiteral("map.sheet.title"), this));
    header->addWidget(plainTextLabel(selection.fileTitle, Theme::Typography::footnote().font(), QStringLiteral("map.sheet.file"), this));
    header->addWidget(plainTextLabel(stateLine, Theme::Typography::subheadline().font(), QStringLiteral("map.sheet.state"), this));
    header->addWidget(plainTextLabel(pagesAndTime(selection.unit), Theme::Typography::footnote().font(),
                                 QStringLiteral("map.sheet.pages"), this));
    if (note)
        header->addWidget(plainTextLabel(*note, Theme::Typography::footnote().font(), QStringLiteral("map.sheet.note"), this));
    if (inToday)
        header->addWidget(plainTextLabel(mapTr("In today's plan"), Theme::Typography::footnote().font(),
                                     QStringLiteral("map.sheet.inToday"), this));
    layout->addLayout(header);

    const bool read = sectionIsRead(selection.unit);
    auto* readButton = new SorvelButton(mapTr("Read", "Map sheet action: open the section to read it"),
                                        read ? SorvelButtonStyle(SorvelSecondaryButtonStyle{})
                                             : SorvelButtonStyle(SorvelPrimaryButtonStyle{}),
                                        this);
    readButton->setSymbol(QStringLiteral("book"));
    readButton->setObjectName(QStringLiteral("map.action.read"));
    auto* quizButton = new SorvelButton(quizBusy ? mapTr("Making your quiz…") : mapTr("Quiz me"),
                                        read ? SorvelButtonStyle(SorvelPrimaryButtonStyle{})
                                             : SorvelButtonStyle(SorvelSecondaryButtonStyle{}),
                                        this);
    if (!quizBusy)
        quizButton->setSymbol(QStringLiteral("sparkles"));
    quizButton->setObjectName(QStringLiteral("map.action.quiz"));
    quizButton->setEnabled(!quizBusy);
    connect(readButton, &QAbstractButton::clicked, this,
            [onAction, selection] { onAction(SectionMapViewModel::SheetAction::read(selection)); });
    connect(quizButton, &QAbstractButton::clicked, this,
            [onAction, selection] { onAction(SectionMapViewModel::SheetAction::quiz(selection)); });
    auto* row = new QHBoxLayout();
    row->setSpacing(10);
    if (read) {
        row->addWidget(quizButton);
        row->addWidget(readButton);
    } else {
        row->addWidget(readButton);
        row->addWidget(quizButton);
    }
    if (quizBusy) {
        auto* progress = new QProgressBar(this);
        progress->setRange(0, 0);
        progress->setMaximumWidth(48);
        row->addWidget(progress);
    }
    row->addStretch();
    layout->addLayout(row);
    if (actions) {
        actions->setParent(this);
        layout->addWidget(actions);
    }
    layout->addStretch();
}

SectionMapView::SectionMapView(SectionMapViewModel* model, Inputs inputs, QWidget* parent)
    : QWidget(parent), model_(model), inputs_(std::move(inputs)), layout_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("bookMap"));
    layout_->setContentsMargins(0, 0, 0, 0);
    onPartChanged(model, this, [model] { return std::tuple(model->phase(), model->listedFiles()); },
                  [this] { rebuildContent(); });
    onPartChanged(model, this, [model] { return std::tuple(model->selection(), model->quizUnitId()); },
                  [this] { syncSheet(); });
    rebuildContent();
}

SectionMapView::~SectionMapView()
{
    // The sheet lives on the window; it goes with this screen without running its dismissal.
    delete sheetHost_.data();
}

void SectionMapView::setInputs(Inputs inputs)
{
    const bool sameZone = inputs.timeZone == inputs_.timeZone;
    inputs_ = std::move(inputs);
    rebuildContent(sameZone);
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
    model_->load();
}

void SectionMapView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (model_)
        model_->setShowing(false);
}

void SectionMapView::rebuildContent(bool inPlace)
{
    // A map read again (after a hold, a reading) updates the browser in place: its search, chip,
    // scroll and the line the keyboard is on stay.
    if (auto* browser = qobject_cast<SorvelBookMapBrowser*>(content_); inPlace && browser && model_ && model_->phase().isLoaded()) {
        const BookMap map = model_->bookMap(inputs_.tasks, inputs_.decor.due, inputs_.plannerOn);
        if (!map.files.isEmpty()) {
            if (!(browser->map() == map))
                browser->setMap(map);
            updateSelectionFromPhase();
            return;
        }
    }
    if (content_) {
        layout_->removeWidget(content_);
        discardWidget(content_);
        content_ = nullptr;
    }
    if (!model_)
        return;
    const SectionMapViewModel::Phase& phase = model_->phase();
    switch (phase.phase) {
    case SectionMapViewModel::Phase::Case::loading:
        content_ = new SorvelLoadState(
            SorvelLoadState::Phase::loading(mapTr("Loading sections…", "Placeholder while the Book map loads")),
            QStringLiteral("exclamationmark.triangle"), {}, this);
        break;
    case SectionMapViewModel::Phase::Case::unavailable:
        content_ = new SorvelBookMapUnavailable([model = model_] {
            if (model)
                model->load();
        }, this);
        break;
    case SectionMapViewModel::Phase::Case::loaded: {
        const BookMap map = model_->bookMap(inputs_.tasks, inputs_.decor.due, inputs_.plannerOn);
        if (map.files.isEmpty()) {
            content_ = plainTextLabel(mapTr("Sections appear here after a document finishes processing."),
                                  Theme::Typography::subheadline().font(), QStringLiteral("bookMap.empty"), this);
        } else {
            content_ = new SorvelBookMapBrowser({.map = map,
                                                 .mode = SorvelBookMapMode::browse,
                                                 .openKey = model_->setId(),
                                                 .timeZone = inputs_.timeZone,
                                                 .onOpen = [this](const BookMapFile& file,
                                                                  const BookMapRow& row) { openSection(file, row); },
                                                 .preferences = model_->preferences()},
                                                this);
        }
        break;
    }
    }
    layout_->addWidget(content_);
    // Shown at once, not on the layout's next turn of the event loop: the map would show nothing
    // in between, its search and filters gone from under the pointer.
    content_->show();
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
    // Closed by the model, or made again for a changed busy mark or state: the selection stays,
    // and in a sheet made again the keyboard stays on the control of the same name (the Hold menu
    // that changed the state).
    KeyboardConventions::HeldKeyboard held;
    if (SorvelSheetHost* open = std::exchange(sheetHost_, nullptr).data()) {
        held = KeyboardConventions::holdKeyboard(open);
        open->dismiss();
    }
    if (!model_)
        return;
    const auto selection = model_->selection();
    if (!selection) {
        model_->performSheetAction(inputs_.tasks, inputs_.generation, inputs_.onStartTask);
        return;
    }
    const CoverageUnit& unit = selection->unit;
    const bool inToday = readTaskForUnit(unit.id, inputs_.tasks) || quizTaskForUnit(unit.id, inputs_.tasks);
    std::optional<QString> note;
    if (const auto it = inputs_.decor.sectionNotes.constFind(unit.id); it != inputs_.decor.sectionNotes.constEnd())
        note = *it;
    QWidget* actions = nullptr;
    if (inputs_.decor.actions
        && plannerOnForFile(model_->bookMap(inputs_.tasks, inputs_.decor.due, inputs_.plannerOn), selection->fileHash))
        actions = inputs_.decor.actions(*selection);

    auto* sheet = new SectionMapSheet(
        *selection, sectionStateLine(unit, inputs_.timeZone, inputs_.decor.due.contains(unit.id)), inToday,
        model_->quizUnitId() == unit.id, note, actions,
        [this](const SectionMapViewModel::SheetAction& action) {
            if (model_)
                model_->requestSheetAction(action, inputs_.tasks, inputs_.onStartTask);
        });
    // As tall as its content, at the bottom of the window like the other sheets.
    sheet->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // Dismissed by the learner (a click beside it, Escape): the selection ends, and a kept action runs.
    sheetHost_ = SorvelSheetHost::present(this, sheet, [this, sheet] {
        if (sheetHost_ && sheetHost_->sheet() == sheet) {
            sheetHost_ = nullptr;
            if (model_)
                model_->setSelection(std::nullopt);
        }
    });
    sheetHost_->setObjectName(QStringLiteral("map.sheet.host"));
    // A section's sheet is a quick look: a click beside it puts it away, as Escape does.
    sheetHost_->installEventFilter(this);
    KeyboardConventions::giveKeyboardBack(sheetHost_, held);
}

bool SectionMapView::eventFilter(QObject* watched, QEvent* event)
{
    // The type first: the host's own destruction sends events here, when it is no host any more.
    if (event->type() == QEvent::MouseButtonPress && watched == sheetHost_.data()) {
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
