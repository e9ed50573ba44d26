/*
 * Puts one widget on screen at a time: the PDF reader, the text reader, or a view for loading,
 * failure or nothing to show. A change of the session runs refresh(), which asks caseFor() what to
 * show, feeds the reader in use and swaps views when the case changes. In the other direction, the
 * readers' callbacks report visited pages, progress and selections to the same session. The two
 * readers are built once, while state views are made on demand and replaced. Pointer and touch
 * events count as study activity.
 */
#include "SorvelFeaturePlan/Reading/ReadingContentPane.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/States/SorvelEmptyState.h"
#include "SorvelDesignSystem/States/SorvelLoadState.h"
#include "SorvelFeatureContracts/Reader/ReaderAnswerSession.h"
#include "SorvelFeatureDocuments/OcrReader/OcrReaderView.h"
#include "SorvelFeaturePlan/Reading/PdfStudySessionViewModel.h"
#include "SorvelFeaturePlan/Reading/PdfStudySessionNarration.h"
#include "SorvelFeaturePlan/Reading/PdfStudySessionDocument.h"

#include <QCoreApplication>
#include <QEvent>
#include <QStackedLayout>

namespace sorvel {

ReadingContentPane::ReadingContentPane(PdfStudySessionViewModel& model, std::shared_ptr<ReaderAnswerSession> answers,
                                       std::function<void(PdfReaderScrollDirection)> onScrollDirection,
                                       QWidget* parent)
    : QWidget(parent), model_(model), modelAlive_(&model), answers_(std::move(answers)), onScrollDirection_(std::move(onScrollDirection))
{
    setObjectName(QStringLiteral("reader.content"));
    auto* stack = new QStackedLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    // The callbacks below copy this plain pointer, so the session has to exist whenever a reader
    // reports.
    PdfStudySessionViewModel* session = &model_;
    pdfReader_ = new PdfReaderView(
        {.onDocumentLoaded = [session](const QString& path, qint64 count) { session->document().reportPdfPageCount(path, count); },
         .onVisiblePageChanged = [session](qint64 page) { session->recordPageVisit(page); },
         .onTrackedRangeProgressChange = [session](double fraction) { session->updateReadingProgress(fraction); },
         .onTrackedPagesOnScreen = [session](const QList<qint64>& pages) { session->markPagesSeen(pages); },
         .onScrollDirectionChanged = [this](PdfReaderScrollDirection direction) { scrolled(direction); },
         .onSelectionChanged = [session](const std::optional<PdfSelectionExcerpt>& s) { session->setPendingSelection(s); },
         .onPageTapped =
             [this, session](qint64 index) {
                 // A tap moves the narration only while it is playing and no answers are showing;
                 // otherwise it does nothing here.
                 if (session->narration().isNarrationPlaying() && !(answers_ && answers_->isShowingAnswers()))
                     session->narration().jumpNarrationToPage(index);
             }},
        this);
    ocrReader_ = new OcrReaderView(this);
    ocrReader_->setServices({.clock = model_.clock(), .images = model_.images()});
    // Visits, progress and seen pages go to the same session methods as the PDF reader's, so both
    // modes feed the same progress.
    ocrReader_->setCallbacks({
        .onVisiblePageChanged = [session](qint64 page) { session->recordPageVisit(page); },
        .onTrackedRangeProgressChange = [session](double fraction) { session->updateReadingProgress(fraction); },
        .onTrackedPagesOnScreen = [session](const QList<qint64>& pages) { session->markPagesSeen(pages); },
        .onScrollDirectionChanged = [this](PdfReaderScrollDirection direction) { scrolled(direction); },
        .onSelectionChanged = [session](const std::optional<PdfSelectionExcerpt>& s) { session->setPendingSelection(s); },
    });
    stack->addWidget(pdfReader_);
    stack->addWidget(ocrReader_);
    watchForActivity(pdfReader_);
    watchForActivity(ocrReader_);
    // refresh() returns at once until this is set, since it needs both readers.
    built_ = true;
    connect(&model_, &PdfStudySessionViewModel::changed, this, &ReadingContentPane::refresh);
    refresh();
}

// The session may be destroyed before the pane, so modelAlive_ is checked before model_ is
// touched.
ReadingContentPane::~ReadingContentPane()
{
    // Readers that report while they are torn down must not reach the session any more.
    if (modelAlive_)
        disconnect(&model_, nullptr, this, nullptr);
    pdfReader_->setCallbacks({});
}

void ReadingContentPane::scrolled(PdfReaderScrollDirection direction)
{
    if (onScrollDirection_)
        onScrollDirection_(direction);
    if (answers_)
        answers_->collapse();
}

// Turns the task's zero-based range into one-based page numbers: (46, 48) becomes (47, 49). The
// first page is at least 1 and the last at least the first, so a reversed (5, 2) becomes (6, 6)
// and the readers do not get an inverted range.
std::optional<std::pair<qint64, qint64>> ReadingContentPane::trackedPages(const SubjectPlanTask& task)
{
    const auto range = task.pageRange();
    if (!range)
        return std::nullopt;
    const qint64 first = std::max<qint64>(range->first + 1, 1);
    return std::pair(first, std::max(range->second + 1, first));
}

// The order of the tests matters. Content that is already there wins over loading and errors, so a
// reload or a later failure does not take the page away from the learner. For My copy, loading
// also comes before an old error, and empty is what remains when none of the others holds.
ReadingContentPane::Shown ReadingContentPane::caseFor(const PdfStudySessionViewModel& model)
{
    if (model.document().contentMode() == PlannedReadingContentMode::ocr) {
        if (model.document().ocrBundle())
            return Shown::myCopyReader;
        if (model.document().isOcrLoading())
            return Shown::myCopyLoading;
        return model.document().ocrErrorMessage() ? Shown::myCopyFailed : Shown::myCopyEmpty;
    }
    if (model.document().isLoading() && !model.document().pdfPath())
        return Shown::pdfLoading;
    if (model.document().pdfPath())
        return Shown::pdfReader;
    return model.errorMessage() ? Shown::pdfFailed : Shown::nothing;
}

void ReadingContentPane::setSceneActive(bool active)
{
    sceneActive_ = active;
    refresh();
}

// Only the covered edge changes here, so the reader's current narration is sent back with that one
// field replaced. The value is also stored, because narrationForReader() builds a new narration on
// each refresh of the PDF reader.
void ReadingContentPane::setNarrationPanelTopY(std::optional<double> y)
{
    if (y == narrationPanelTopY_)
        return;
    narrationPanelTopY_ = y;
    PdfReaderView::Narration narration = pdfReader_->narration();
    narration.coveredTopY = y;
    pdfReader_->setNarration(std::move(narration));
}

PdfReaderView::Narration ReadingContentPane::narrationForReader() const
{
    PdfReaderView::Narration narration{.highlightText = model_.narration().activeNarrationText(),
                                       .isPlaying = model_.narration().isNarrationPlaying(),
                                       .coveredTopY = narrationPanelTopY_};
    if (const auto& active = model_.narration().activeNarrationSegment()) {
        narration.highlightPageIndex = active->pageIndex;
        for (const PlanTaskNarrationSegment& segment : model_.narration().activePageNarrationSegments()) {
            // The ordinal is the number of texts gathered before the active one: if the second of
            // three segments is active, one text is in the list and the ordinal is 1. With a
            // repeated id the first match counts, and without a match the ordinal stays empty.
            if (!narration.segmentOrdinal && segment.id == active->id)
                narration.segmentOrdinal = narration.pageSegments.size();
            narration.pageSegments.append(segment.text);
        }
    }
    return narration;
}

// Replaces the current state view. Null means that a reader shows instead, picked by shown_.
void ReadingContentPane::showState(QWidget* view)
{
    // The old view may hold the very button whose click led here, so its deletion waits for the
    // event loop.
    if (state_)
        state_->deleteLater();
    state_ = view;
    auto* stack = static_cast<QStackedLayout*>(layout());
    if (!view) {
        stack->setCurrentWidget(shown_ == Shown::myCopyReader ? static_cast<QWidget*>(ocrReader_) : pdfReader_);
        pdfReader_->setVisible(shown_ == Shown::pdfReader);
        return;
    }
    stack->addWidget(view);
    stack->setCurrentWidget(view);
    watchForActivity(view);
}

void ReadingContentPane::refresh()
{
    if (!built_)
        return;
    const Shown next = caseFor(model_);
    const auto range = trackedPages(model_.task());
    if (next == Shown::pdfReader) {
        pdfReader_->setTrackedPageRange(range);
        pdfReader_->setDocumentPath(*model_.document().pdfPath());
        // Every change of the session refreshes the pane; sending the same page again would take the
        // learner back to it whenever they scroll or jump elsewhere.
        const auto target = sceneActive_ ? model_.narrationTargetPageIndex() : std::nullopt;
        // Leaving the scene and coming back with target 4 unchanged therefore moves nothing, while
        // a change to 7 does. An inactive scene takes no target, so a page reached meanwhile is
        // sent by the refresh that setSceneActive() runs.
        if (target && target != pdfTargetPageIndex_) {
            pdfTargetPageIndex_ = target;
            pdfReader_->setTargetPageIndex(target);
        }
        pdfReader_->setNarration(narrationForReader());
    } else if (next == Shown::myCopyReader) {
        // The assignment's pages are both what shows and what is tracked.
        std::optional<OcrPageRange> pages;
        if (range)
            pages = OcrPageRange(range->first, range->second);
        const auto& spoken = model_.narration().activeNarrationSegment();
        ocrReader_->setContent({
            .bundle = *model_.document().ocrBundle(),
            .numbering = model_.document().ocrNumbering(),
            .visiblePageRange = pages,
            .trackedPageRange = pages,
            .narrationHighlightText = model_.narration().activeNarrationText(),
            .narrationHighlightPageNumber = spoken ? std::optional<qint64>(spoken->pageIndex + 1) : std::nullopt,
            .isNarrationPlaying = model_.narration().isNarrationPlaying(),
            .savedExhibits = model_.document().ocrSavedExhibitsContext(),
        });
        ocrReader_->setSceneActive(sceneActive_);
        const auto target = sceneActive_ ? model_.narrationTargetPageIndex() : std::nullopt;
        if (target && target != ocrTargetPageIndex_) {
            // Kept as the zero-based index for the comparison but sent as a page number: index 4
            // goes out as page 5. Each reader has its own last target, so a page already sent to
            // one is still sent to the other.
            ocrTargetPageIndex_ = target;
            ocrReader_->setTargetPageNumber(*target + 1);
        }
    }
    // A state case is left alone only if its view exists, so a view is still built where shown_
    // already holds the same case but nothing has been put up.
    if (next == shown_ && (next == Shown::pdfReader || next == Shown::myCopyReader || state_))
        return;
    // Assigned before the switch because showState() reads it to pick the reader.
    shown_ = next;
    const QString symbol = QStringLiteral("exclamationmark.triangle");
    PdfStudySessionViewModel* session = &model_;
    switch (next) {
    case Shown::myCopyReader:
    case Shown::pdfReader:
        showState(nullptr);
        break;
    case Shown::myCopyLoading:
        showState(new SorvelLoadState(
            SorvelLoadState::Phase::loading(QCoreApplication::translate("Plan", "Loading My copy…")), symbol));
        break;
    case Shown::myCopyFailed: {
        auto* retry = new SorvelButton(QCoreApplication::translate("Plan", "Retry"), SorvelPrimaryButtonStyle{});
        retry->setObjectName(QStringLiteral("reader.myCopy.retry"));
        connect(retry, &QAbstractButton::clicked, this, [session] {
            session->document().clearOcrErrorMessage();
            session->document().loadTextVersion();
        });
        showState(new SorvelEmptyState(QCoreApplication::translate("Plan", "My copy unavailable"),
                                       model_.document().ocrErrorMessage(), QStringLiteral("doc.text.magnifyingglass"), {retry}));
        break;
    }
    case Shown::myCopyEmpty:
        showState(new SorvelEmptyState(QCoreApplication::translate("Plan", "My copy is empty"),
                                       QCoreApplication::translate("Plan", "This document has no text in My copy."),
                                       QStringLiteral("doc.text.magnifyingglass")));
        break;
    case Shown::pdfLoading:
        showState(new SorvelLoadState(SorvelLoadState::Phase::loading(QCoreApplication::translate("Plan", "Loading PDF…")),
                                      symbol));
        break;
    case Shown::pdfFailed: {
        // A failed load can be tried again (a task without a file cannot).
        std::function<void()> retry;
        if (model_.task().primaryFileHash())
            retry = [session] { session->document().loadPdf(); };
        // caseFor() gives this case only with an error message set, which the dereference relies
        // on.
        auto* failed = new SorvelLoadState(SorvelLoadState::Phase::failed(*model_.errorMessage()), symbol, retry);
        failed->setContentsMargins(16, 16, 16, 16);
        showState(failed);
        break;
    }
    case Shown::nothing:
        // The blank widget fills state_, so the next refresh with the same case returns early.
        showState(new QWidget);
        break;
    }
}

// Pointer events go first to the child under the pointer, so the filter sits on the descendants
// too. Those that exist at the time of the call are covered; a widget added later needs another
// call.
void ReadingContentPane::watchForActivity(QWidget* widget)
{
    widget->installEventFilter(this);
    for (QWidget* child : widget->findChildren<QWidget*>())
        child->installEventFilter(this);
}

bool ReadingContentPane::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
        // The filter only watches, and the event still reaches its widget. Key presses are not
        // among the cases, so they register no activity here.
        model_.timer().registerActivity();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace sorvel

#include "moc_ReadingContentPane.cpp"
