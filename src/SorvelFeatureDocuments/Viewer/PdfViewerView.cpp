/*
 * Lays out a top bar, a stack holding the two readers and a temporary state page, and three
 * widgets floating over it, then redraws them from the view model on its `changed` signal. Input
 * goes the other way: readers, mode control and sheets call the model, and its signal comes back
 * through refresh(). What was last applied (state key, page revision, watched flag, notice) is
 * remembered, so a repeated refresh neither rebuilds a page nor restarts a wait. The pending
 * excerpt, the open sheet and the Ask conversation id live here, not in the model. Loading waits
 * for the first show.
 */
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelFeatureDocuments/Viewer/PdfViewerView.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Controls/SorvelSegmentedControl.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/States/SorvelEmptyState.h"
#include "SorvelDesignSystem/States/SorvelLoadState.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelFeatureContracts/Reader/ReaderAnswerSession.h"
#include "SorvelFeatureDocuments/OcrReader/OcrReaderView.h"
#include "SorvelFeatureDocuments/Reader/PdfExcerptActionBar.h"
#include "SorvelFeatureDocuments/Reader/PdfReaderView.h"
#include "SorvelFeatureDocuments/SavedExhibits/SavedExhibitsLibraryView.h"
#include "SorvelFeatureDocuments/Viewer/PdfViewerSearchSheet.h"
#include "SorvelFeatureDocuments/Viewer/PdfViewerToolBar.h"
#include "SorvelFeatureDocuments/Viewer/ToolbarToggleButton.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QStackedLayout>

namespace sorvel {

namespace {

QString docText(const char* source) { return QCoreApplication::translate("Documents", source); }

// The lambda keeps a reference to the token, so the token must outlive the returned source; the
// font is asked for at each call, not fixed here.
ThemedText::FontSource fontOf(const Theme::Typography::FontToken& token) { return [&token] { return token.font(); }; }

constexpr auto fileStateInterval = std::chrono::seconds(2);
// Counted from when the notice can be seen, not from when it was set: see noticeShown().
constexpr auto noticeLifetime = std::chrono::seconds(6);

} // namespace

// The model is built from `input_`, not from the parameter, which has been moved from by then;
// `input_` must therefore stay declared before `model_`. Its parts are copied because the view
// goes on using them for the readers and sheets.
PdfViewerView::PdfViewerView(Input input, QWidget* parent)
    : QWidget(parent), input_(std::move(input)),
      model_(std::make_unique<PdfViewerViewModel>(PdfViewerInput{
          .setId = input_.setId,
          .fileHash = input_.fileHash,
          .initialPageIndex = input_.initialPageIndex,
          .fileProcessing = input_.fileProcessing,
          .dependencies = input_.dependencies,
          .services = input_.services,
      }))
{
    setObjectName(QStringLiteral("pdfViewer"));
    sorvelScreenStyle(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The top bar: back, the file's name, the mode.
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pdfViewer.topBar"));
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(12, 8, 12, 8);
    barRow->setSpacing(12);
    auto* back = new SorvelButton(QString(), SorvelGhostButtonStyle{}, bar);
    back->setObjectName(QStringLiteral("pdfViewer.back"));
    KeyboardConventions::markNavigation(back);
    back->setSymbol(QStringLiteral("chevron.left"));
    back->setAccessibleName(docText("Back to documents"));
    connect(back, &QAbstractButton::clicked, this, [this] {
        if (input_.onDismiss)
            input_.onDismiss();
        emit dismissRequested();
    });
    barRow->addWidget(back);
    title_ = new ThemedText(QString(), fontOf(Theme::Typography::headline()), Theme::Colors::textPrimary(), bar);
    title_->setObjectName(QStringLiteral("pdfViewer.title"));
    title_->setWrap(false);
    barRow->addWidget(title_, 1);
    // Segment 0 is the PDF, 1 My copy. The getter reads the model each time, so the control's
    // refresh() can follow a mode changed elsewhere.
    modeControl_ = new SorvelSegmentedControl(
        {docText("PDF"), docText("My copy")},
        Binding<int>{[this] { return model_->contentMode() == PdfViewerContentMode::ocr ? 1 : 0; },
                     [this](const int& index) {
                         // An excerpt belongs to the reader it was selected in, so it goes before
                         // the other reader comes up.
                         setPendingSelection(std::nullopt);
                         model_->setContentMode(index == 1 ? PdfViewerContentMode::ocr : PdfViewerContentMode::pdf);
                     }},
        SorvelSegmentedControl::Appearance::bordered, bar);
    modeControl_->setObjectName(QStringLiteral("pdfViewer.mode"));
    modeControl_->setFixedWidth(200);
    barRow->addWidget(modeControl_);
    column->addWidget(bar);

    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("pdfViewer.content"));
    stack_ = new QStackedLayout(content_);
    stack_->setContentsMargins(0, 0, 0, 0);
    pdfReader_ = new PdfReaderView(
        {.onDocumentLoaded = [this](const QString& path, qint64 count) { model_->updatePageCount(path, count); },
         .onVisiblePageChanged = [this](qint64 page) { reportPage(PdfViewerContentMode::pdf, page); },
         .onSelectionChanged =
             [this](const std::optional<PdfSelectionExcerpt>& excerpt) {
                 // In the PDF a file being prepared or that failed offers no excerpt actions.
                 if (input_.onExcerptHandoff && !model_->fileProcessing() && !model_->fileFailed())
                     setPendingSelection(excerpt);
             }},
        content_);
    ocrReader_ = new OcrReaderView(content_);
    ocrReader_->setServices({.clock = input_.services.clock, .images = input_.services.images});
    ocrReader_->setCallbacks({
        .onVisiblePageChanged = [this](qint64 page) { reportPage(PdfViewerContentMode::ocr, page); },
        .onSelectionChanged =
            [this](const std::optional<PdfSelectionExcerpt>& excerpt) {
                // Without a receiver no excerpt becomes pending and the excerpt bar stays hidden.
                // Unlike in the PDF, the file's state does not matter here: the text comes from
                // the recognised copy.
                if (input_.onExcerptHandoff)
                    setPendingSelection(excerpt);
            },
    });
    stack_->addWidget(pdfReader_);
    stack_->addWidget(ocrReader_);
    column->addWidget(content_, 1);

    // Over the content: the toast, the excerpt bar and the tool bar.
    auto* toastText = new ThemedText(QString(), fontOf(Theme::Typography::footnote()), Theme::Colors::textSecondary());
    toastText->setAlignment(Qt::AlignHCenter);
    toastText->setContentsMargins(16, 6, 16, 6);
    toastText_ = toastText;
    toast_ = new SorvelGlassSurfaceModifier(toastText,
                                            SorvelGlassSurfaceStyle{
                                                .shape = SorvelShape::roundedRect(14),
                                                .tint = Theme::Colors::surfaceGlass(),
                                                .interactive = false,
                                                .fallback = SorvelGlassFallback::color(Theme::Colors::surface()),
                                                .variant = SorvelGlassVariant::clear,
                                            },
                                            content_);
    toast_->setObjectName(QStringLiteral("pdfViewer.toast"));
    // A notice may be set before the toast is on screen; noticeShown() then starts no wait, so it
    // is called again from here.
    KeyboardConventions::whenOnScreen(toast_, [this] { noticeShown(); });
    excerptBar_ = new PdfExcerptActionBar({}, [this] { setPendingSelection(std::nullopt); },
                                          [this](PdfExcerptIntent intent) { handOffExcerpt(intent); }, content_);
    excerptBar_->setObjectName(QStringLiteral("pdfViewer.excerptBar"));
    excerptBar_->hide();
    toolBar_ = new PdfViewerToolBar({.search = [this] { setActiveSheet(ToolSheet::search); },
                                     .ask = [this] { setActiveSheet(ToolSheet::ask); },
                                     .saved = [this] { setActiveSheet(ToolSheet::exhibits); }},
                                    content_);
    // The overlays are children of `content_` but in no layout, so its own resizes, which can come
    // without one of this view, must place them again.
    content_->installEventFilter(this);

    // The desktop's keys of a document window: Ctrl+F (and "/") search it; Escape that nothing in
    // it took leaves it (keyPressEvent), as Back does.
    auto* find = new QAction(this);
    find->setObjectName(QStringLiteral("pdfViewer.find"));
    find->setShortcuts({QKeySequence(QKeySequence::Find), QKeySequence(Qt::Key_Slash)});
    find->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(find, &QAction::triggered, this, [this] {
        // Asks whether search is offered, whatever the visibility of the window itself; when it is
        // not, the keys do nothing.
        if (toolBar_->searchButton()->isVisibleTo(toolBar_))
            setActiveSheet(ToolSheet::search);
    });
    addAction(find);
    // Back (Alt+Left) as a shortcut: a focused button would take the arrow for moving the keyboard.
    auto* goBack = new QAction(this);
    goBack->setObjectName(QStringLiteral("pdfViewer.goBack"));
    goBack->setShortcuts(QKeySequence::Back);
    goBack->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // `back_` is read when the action fires, so setting it below is early enough.
    connect(goBack, &QAction::triggered, this, [this] { back_->click(); });
    addAction(goBack);
    back_ = back;

    connect(model_.get(), &PdfViewerViewModel::changed, this, &PdfViewerView::refresh);
    // Draws the model's first state without waiting for a signal. It touches the widgets made
    // above, so it has to come last.
    refresh();
}

PdfViewerView::~PdfViewerView()
{
    // The model is a member and outlives this body. Waits are cancelled and the signal is cut
    // first, so nothing calls back into a view whose members are already going.
    noticeTimer_.cancel();
    tasks_.cancelAll();
    disconnect(model_.get(), nullptr, this, nullptr);
}

QString PdfViewerView::title() const { return title_->text(); }

std::optional<QString> PdfViewerView::toastText() const
{
    // Judged relative to this view, so a toast counts as shown even while the window is hidden.
    if (!toast_->isVisibleTo(this))
        return std::nullopt;
    return toastText_->text();
}

void PdfViewerView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (loaded_)
        return;
    // Set before the call, so a show event that comes during it starts no second load. Later
    // shows, such as after a restore, keep the document as it is.
    loaded_ = true;
    model_->loadDocument();
}

void PdfViewerView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape || event->matches(QKeySequence::Back)) {
        // Goes through the button, so the keys run the same callback and signal as a click.
        // Returning without the base class leaves the event accepted, and no parent acts on it
        // too.
        back_->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PdfViewerView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeOverlays();
}

bool PdfViewerView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == content_ && event->type() == QEvent::Resize)
        placeOverlays();
    // The resize is only observed: the event still goes on to `content_`.
    return QWidget::eventFilter(watched, event);
}

// The order matters at the end: watchNotice() compares the notice with the toast's text, which
// refreshOverlays() must have set by then.
void PdfViewerView::refresh()
{
    const auto& info = model_->pdfInfo();
    title_->setText(info && info->fileName && !info->fileName->isEmpty() ? *info->fileName : docText("PDF"));
    modeControl_->refresh();
    modeControl_->setEnabled(!model_->fileProcessing());
    modeControl_->setAccessibleDescription(model_->fileProcessing() ? docText("My copy is being prepared") : QString());
    refreshContent();
    refreshOverlays();
    watchFileState();
    watchNotice();
}

void PdfViewerView::showState(QWidget* view)
{
    // Deleted later, not at once: the Retry button on the failed page can lead here from inside
    // its own click, and must survive until its handler returns.
    if (state_)
        state_->deleteLater();
    state_ = view;
    // With null the old page only goes; the caller then makes a reader current.
    if (view) {
        stack_->addWidget(view);
        stack_->setCurrentWidget(view);
    }
}

void PdfViewerView::refreshContent()
{
    const bool myCopy = model_->contentMode() == PdfViewerContentMode::ocr;
    // The key names the page to show. The readers get their data on each run, but a page is built
    // or switched only when the key differs from the last one.
    QString key;
    if (!myCopy) {
        if (const auto& path = model_->pdfPath()) {
            key = QStringLiteral("pdf");
            // The file first, so the page asked for is one of its pages.
            pdfReader_->setDocumentPath(*path);
            // The revision, not the index, tells a new request from an old one. With revision 3
            // applied, further refreshes at 3 leave the learner where they scrolled, while 4 jumps
            // even to the same page. Both readers share the applied value, so a request is used up
            // by the one showing, and it waits while there is neither file nor text.
            if (model_->targetPageRevision() != appliedTargetRevision_) {
                appliedTargetRevision_ = model_->targetPageRevision();
                pdfReader_->setTargetPageIndex(model_->targetPageIndex());
            }
        } else {
            key = model_->isLoading() ? QStringLiteral("loading") : QStringLiteral("none");
        }
    } else if (const auto& bundle = model_->ocrBundle()) {
        // A bundle in hand comes before loading and error, so a load under way or a failed one
        // does not take the text off the screen.
        key = QStringLiteral("ocr");
        OcrReaderView::Content shown{
            .bundle = *bundle,
            .numbering = model_->ocrNumbering(),
            .searchQuery = model_->searchQuery(),
            .savedExhibits = model_->savedExhibitsContext(),
        };
        // The page asked for first, so new pages open at it rather than at the top.
        if (model_->targetPageRevision() != appliedTargetRevision_) {
            appliedTargetRevision_ = model_->targetPageRevision();
            const auto index = model_->targetPageIndex();
            // The model counts pages from 0 and this reader from 1: index 4 becomes page 5. None
            // stays none.
            ocrReader_->setTargetPageNumber(index ? std::optional(*index + 1) : std::nullopt);
        }
        ocrReader_->setContent(std::move(shown));
    } else if (model_->isOcrLoading()) {
        key = QStringLiteral("ocr.loading");
    } else if (model_->ocrErrorMessage()) {
        // The message is part of the key, so a different error builds a new page while the same
        // one keeps the page shown.
        key = QStringLiteral("ocr.failed:") + *model_->ocrErrorMessage();
    } else {
        key = QStringLiteral("ocr.none");
    }
    // Leaving here keeps the page's widgets, and with them the keyboard focus on a button such as
    // Retry.
    if (key == stateKey_)
        return;
    stateKey_ = key;
    const QString symbol = QStringLiteral("exclamationmark.triangle");
    if (key == u"pdf") {
        showState(nullptr);
        stack_->setCurrentWidget(pdfReader_);
    } else if (key == u"ocr") {
        showState(nullptr);
        stack_->setCurrentWidget(ocrReader_);
    } else if (key == u"loading") {
        auto* loading = new SorvelLoadState(SorvelLoadState::Phase::loading(docText("Loading PDF...")), symbol);
        loading->setObjectName(QStringLiteral("pdfViewer.loading"));
        showState(loading);
    } else if (key == u"ocr.loading") {
        auto* loading = new SorvelLoadState(SorvelLoadState::Phase::loading(docText("Loading My copy…")), symbol);
        loading->setObjectName(QStringLiteral("pdfViewer.myCopy.loading"));
        showState(loading);
    } else if (key.startsWith(u"ocr.failed:")) {
        auto* retry = new SorvelButton(docText("Retry"), SorvelPrimaryButtonStyle{});
        retry->setObjectName(QStringLiteral("pdfViewer.myCopy.retry"));
        connect(retry, &QAbstractButton::clicked, this, [this] {
            model_->clearOcrErrorMessage();
            // The load can end after the view is gone and the model with it, so the continuation
            // holds a guarded pointer. Saved exhibits are asked for once the load reports back.
            model_->loadOcrBundle([model = QPointer(model_.get())] {
                if (model)
                    model->loadSavedExhibits();
            });
        });
        auto* failed = new SorvelEmptyState(docText("My copy unavailable"), model_->ocrErrorMessage(),
                                            QStringLiteral("doc.text.magnifyingglass"), {retry});
        failed->setObjectName(QStringLiteral("pdfViewer.myCopy.failed"));
        showState(failed);
    } else {
        // Serves both "none" and "ocr.none"; the mode picks the text and the object name.
        auto* none = new QWidget;
        auto* centre = new QVBoxLayout(none);
        auto* line = new ThemedText(myCopy ? docText("This document has no text in My copy.") : docText("No PDF available."),
                                    fontOf(Theme::Typography::body()), Theme::Colors::textSecondary(), none);
        line->setAlignment(Qt::AlignCenter);
        centre->addWidget(line, 0, Qt::AlignCenter);
        none->setObjectName(myCopy ? QStringLiteral("pdfViewer.myCopy.none") : QStringLiteral("pdfViewer.noPdf"));
        showState(none);
    }
}

void PdfViewerView::refreshOverlays()
{
    // The error shows only in the PDF; otherwise the file's state, if any.
    std::optional<QString> toast;
    bool error = false;
    if (model_->contentMode() == PdfViewerContentMode::pdf && model_->errorMessage()) {
        toast = model_->errorMessage();
        error = true;
    } else {
        toast = model_->statusNotice();
    }
    // Hidden, the toast also loses its text, so an old message cannot pass for the current notice
    // in noticeShown().
    toast_->setVisible(toast.has_value());
    toastText_->setText(toast.value_or(QString()));
    toastText_->setColor(error ? Theme::Colors::destructive() : Theme::Colors::textSecondary());

    excerptBar_->setVisible(pendingSelection_.has_value());
    if (pendingSelection_)
        excerptBar_->setSelection(*pendingSelection_);

    toolBar_->setState({
        .offersSearch = model_->isSearchAvailable(),
        .offersAsk = bool(input_.dependencies.askChat),
        .askEnabled = !model_->fileProcessing() && !model_->fileFailed(),
        .offersSaved = bool(input_.dependencies.savedExhibitsRepository),
        .page = pageText(),
    });
    // Visibility and texts may have changed the sizes, and no layout places these widgets.
    placeOverlays();
}

std::optional<QString> PdfViewerView::pageText() const
{
    const std::optional<qint64> count = model_->pdfPageCount();
    // A count below 1 gives no text, which also keeps the bounds of the clamp below in order.
    if (model_->contentMode() != PdfViewerContentMode::pdf || !model_->pdfPath() || !count || *count < 1)
        return std::nullopt;
    // The model's page may not fit the file's count: of 72 pages, 0 shows as 1 and 75 as 72.
    const qint64 page = std::clamp<qint64>(model_->currentPageNumber(), 1, *count);
    return QCoreApplication::translate("Documents", "Page %1 of %2", "the PDF viewer's page shown").arg(page).arg(*count);
}

void PdfViewerView::placeOverlays()
{
    const QRect area = content_->rect();
    const int side = 16;
    // `bottom` is the gap under the item, `margin` the least gap at its sides. In an area of 400
    // by 800, a 300 by 40 item with bottom 16 and margin 16 gets x 50 and y 744; one that wants
    // 500 is cut to 368, and its height is then asked for at that width if it depends on it.
    const auto placeAbove = [&](QWidget* item, int bottom, int margin) {
        const int width = std::min(area.width() - 2 * margin, std::max(item->sizeHint().width(), 0));
        const int height = item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
        item->setGeometry((area.width() - width) / 2, area.height() - bottom - height, width, height);
        item->raise();
    };
    toolBar_->adjustSize();
    placeAbove(toolBar_, 16, side);
    // 96 from the bottom leaves 80 for the tool bar, which starts at 16.
    if (toast_->isVisible())
        placeAbove(toast_, 96, side);
    // Spans the area less its margins, whatever its size hint. It shares the toast's bottom edge
    // and is raised last, so it lies over the toast when both show.
    if (excerptBar_->isVisible()) {
        const int width = area.width() - 2 * side;
        const int height = excerptBar_->hasHeightForWidth() ? excerptBar_->heightForWidth(width) : excerptBar_->sizeHint().height();
        excerptBar_->setGeometry(side, area.height() - 96 - height, width, height);
        excerptBar_->raise();
    }
}

// `page` is 1-based; lower values are dropped.
void PdfViewerView::reportPage(PdfViewerContentMode reader, qint64 page)
{
    // Both readers live on while the other one shows; a page only the hidden one reached (a late
    // end of its jump, a layout of a reader out of view) is not where the learner is.
    if (page >= 1 && reader == model_->contentMode())
        model_->setCurrentPageNumber(page);
}

void PdfViewerView::setPendingSelection(const std::optional<PdfSelectionExcerpt>& selection)
{
    // Callers may clear without first checking whether anything is pending. A change redraws only
    // the overlays, as the model does not know of the excerpt.
    if (selection == pendingSelection_)
        return;
    pendingSelection_ = selection;
    refreshOverlays();
}

void PdfViewerView::handOffExcerpt(PdfExcerptIntent intent)
{
    // Copied first, as the next line clears the member. The bar is thus gone before the receiver
    // runs, and the excerpt is handed over once at most.
    const auto excerpt = pendingSelection_;
    setPendingSelection(std::nullopt);
    if (!excerpt || !input_.onExcerptHandoff)
        return;
    input_.onExcerptHandoff(PdfExcerptHandoff{
        .intent = intent,
        .excerpt = *excerpt,
        .fileHash = model_->fileHash(),
        .seedText = PdfExcerptHandoff::composeSeedText(intent, *excerpt),
    });
}

void PdfViewerView::watchFileState()
{
    const bool processing = model_->fileProcessing();
    // refresh() comes here on each model signal; only a change of state starts or stops the watch.
    if (watchedProcessing_ == processing)
        return;
    // Recorded before the model is called: if that emits `changed`, the nested refresh finds
    // nothing new here.
    watchedProcessing_ = processing;
    if (!processing) {
        model_->stopWatchingFileProcessing();
        return;
    }
    // A file going back to being prepared takes the excerpt and the ask sheet away.
    setPendingSelection(std::nullopt);
    // Only Ask depends on the prepared file; an open search or exhibits sheet stays.
    if (activeSheet_ == ToolSheet::ask)
        setActiveSheet(std::nullopt);
    model_->watchFileProcessing(std::chrono::duration_cast<std::chrono::milliseconds>(fileStateInterval));
}

void PdfViewerView::watchNotice()
{
    const auto& notice = model_->fileNotice();
    // A new notice drops the wait of the one before it, so it gets its full time and not what was
    // left.
    if (notice != watchedNotice_) {
        watchedNotice_ = notice;
        noticeTimer_.cancel();
        noticeTimer_ = {};
        noticeTimed_ = false;
    }
    // Also called for an unchanged notice: an error that covered it may have just gone from the
    // toast.
    noticeShown();
}

void PdfViewerView::noticeShown()
{
    // The learner's time runs from when they can see it, not while an error stands in its place.
    const auto& notice = model_->fileNotice();
    // One wait per notice, and only while the toast shows that very text; an error or another
    // status in its place does not count.
    if (noticeTimed_ || !notice || !toast_->isVisible() || toastText_->text() != *notice)
        return;
    noticeTimed_ = true;
    // The waiting part captures only the clock and not the view; the second function does the
    // clearing.
    noticeTimer_ = runTask(
        this, [clock = model_->clock()] { clock->sleep(noticeLifetime); },
        [this, shown = *notice] {
            // The notice may have changed during the wait; only the one the wait was started for
            // is cleared.
            if (model_->fileNotice() == shown)
                model_->clearFileNotice();
        },
        "pdfViewer.notice.wait");
    tasks_.add(noticeTimer_);
}

// Tool sheets --------------------------------------------------------------------------------------

void PdfViewerView::setActiveSheet(std::optional<ToolSheet> sheet)
{
    // Asking for the sheet already open keeps it with what was typed in it.
    if (sheet == activeSheet_)
        return;
    if (sheetHost_) {
        // Its dismissal runs the after-sheet action; the new sheet opens after it.
        sheetHost_->dismiss();
    }
    activeSheet_ = sheet;
    if (!sheet)
        return;
    QWidget* content = makeSheet(*sheet);
    sheetHost_ = SorvelSheetHost::present(this, content, [this, shown = *sheet] {
        // Guards against a late dismissal: if Search gives way to Ask and its callback comes after
        // Ask is set, the values differ and Ask stays active.
        if (activeSheet_ == shown)
            activeSheet_.reset();
        sheetDismissed();
    });
}

void PdfViewerView::sheetDismissed()
{
    // Emptied before it runs, so the action happens once, even if it opens or closes another sheet
    // itself.
    const auto after = std::exchange(afterSheet_, {});
    if (after)
        after();
}

QWidget* PdfViewerView::makeSheet(ToolSheet sheet)
{
    switch (sheet) {
    case ToolSheet::search: {
        auto* search = new PdfViewerSearchSheet(*model_, [this](std::optional<qint64> pageIndex) {
            // A hit without a known page passes none. The reader moves when refreshContent() sees
            // a new revision.
            model_->setTargetPageIndex(pageIndex);
            setActiveSheet(std::nullopt);
        });
        search->setMinimumHeight(360);
        return search;
    }
    case ToolSheet::ask:
        return makeAskSheet();
    case ToolSheet::exhibits:
        return makeExhibitsSheet();
    }
    return new QWidget;
}

void PdfViewerView::setHandOffs(std::function<void(const PdfExcerptHandoff&)> onExcerptHandoff,
                                std::function<void()> onUploadFile)
{
    // The callbacks read `input_` when they run, so new receivers count at once. An Ask sheet
    // already open is the exception: whether it offers the upload was settled when it was built.
    input_.onExcerptHandoff = std::move(onExcerptHandoff);
    input_.onUploadFile = std::move(onUploadFile);
}

QWidget* PdfViewerView::makeAskSheet()
{
    QWidget* chat = nullptr;
    std::function<void()> onUpload;
    if (input_.onUploadFile)
        onUpload = [this] {
            // The upload waits in `afterSheet_` until this sheet has closed, so the two do not
            // overlap. It must be set before the sheet is dismissed, since the dismissal is what
            // runs it.
            afterSheet_ = input_.onUploadFile;
            setActiveSheet(std::nullopt);
        };
    // The conversation id is kept in the view, which outlives the sheet: Ask opened again gets the
    // same id back.
    auto request = model_->askRequest(
        Binding<std::optional<QString>>{[this] { return askConversationId_; },
                                        [this](const std::optional<QString>& id) { askConversationId_ = id; }},
        onUpload, [this](qint64 page) {
            // From the chat's 1-based page to the model's index: 5 becomes 4, and 0 stays 0.
            model_->setTargetPageIndex(std::max<qint64>(page - 1, 0));
            setActiveSheet(std::nullopt);
        });
    if (request && input_.dependencies.askChat)
        chat = input_.dependencies.askChat(*request);
    // No request, no factory or a factory that returns null all end in an empty widget, so the
    // sheet still has content to present.
    if (!chat)
        chat = new QWidget;
    // A name the chat brought along is kept; only a nameless one gets the default.
    chat->setObjectName(chat->objectName().isEmpty() ? QStringLiteral("pdfViewer.ask") : chat->objectName());
    chat->setMinimumHeight(480);
    return chat;
}

QWidget* PdfViewerView::makeExhibitsSheet()
{
    const auto& repository = input_.dependencies.savedExhibitsRepository;
    // The tool bar hides Saved without a repository; this covers the sheet being asked for all the
    // same.
    if (!repository) {
        auto* empty = new SorvelEmptyState(docText("Saved Exhibits unavailable"), std::nullopt, QStringLiteral("bookmark.slash"));
        empty->setObjectName(QStringLiteral("pdfViewer.exhibits.unavailable"));
        return empty;
    }
    auto* library = new SavedExhibitsLibraryView(SavedExhibitsLibraryView::Input{
        .repository = repository,
        .uploadsRepository = input_.dependencies.uploadsRepository,
        .setId = model_->setId(),
        .onOpenSource =
            [this](const SavedExhibit& exhibit) {
                setActiveSheet(std::nullopt);
                model_->openSavedExhibit(exhibit);
            },
        .onRemoved = [this](const SavedExhibit& exhibit) { model_->forgetSavedExhibit(exhibit.id()); },
        .onDone = [this] { setActiveSheet(std::nullopt); },
        .clock = model_->clock(),
        .images = input_.services.images,
    });
    library->setMinimumHeight(480);
    return library;
}

} // namespace sorvel
