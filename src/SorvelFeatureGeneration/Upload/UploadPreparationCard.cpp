/*
 * Shows a subject's uploads by redrawing from the view model's current state. A change signal goes
 * through scheduleRender() to render(), which turns the model's items into rows, hands them to the
 * file card, then updates the footer buttons and the error line. The card calls back into this
 * widget for a row's buttons, its preview, the reader and the quiz, and those callbacks find the
 * item again by id, since the list may have changed. Clicks go to the view model, whose next
 * change signal brings the result back here. Show and hide events keep a balanced count of this
 * surface in the model.
 */
#include "SorvelFeatureGeneration/Upload/UploadPreparationCard.h"

#include "SorvelDesignSystem/Lists/SorvelKeyedBox.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedSlot.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/FilePreparation/SorvelFilePreparationCard.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelFeatureGeneration/Upload/UploadObjectivePreviewView.h"
#include "SorvelFeatureGeneration/Upload/UploadViewModel.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace sorvel {

namespace {

namespace C = Theme::Colors;
namespace T = Theme::Typography;

// Each string is looked up under the fixed context "Upload", so a translation filed under another
// context is not found and the source text is shown instead.
QString text(const char* source) { return QCoreApplication::translate("Upload", source); }

// The button is returned without a parent, so the caller must place it in a layout or box that
// takes it over. The context object bounds the connection: once it is destroyed, a click still
// waiting in the queue no longer runs the callback.
SorvelButton* action(const QString& title, const QString& name, QObject* context, std::function<void()> run)
{
    auto* button = new SorvelButton(title, SorvelSecondaryButtonStyle{});
    button->setObjectName(name);
    // Queued: what it does redraws the card it sits in.
    QObject::connect(button, &QAbstractButton::clicked, context, std::move(run), Qt::QueuedConnection);
    return button;
}

// The result points into the model's list, so use it at once and don't keep it across a change of
// the list. Null means the id is no longer listed.
const UploadItem* itemOf(const UploadViewModel& model, const QUuid& id)
{
    for (const UploadItem& item : model.items())
        if (item.id == id)
            return &item;
    return nullptr;
}

} // namespace

// The view model must not be null: it is dereferenced here, in render() and in the destructor
// without a check.
UploadPreparationCard::UploadPreparationCard(Inputs inputs, QWidget* parent) : QWidget(parent), in_(std::move(inputs))
{
    setObjectName(QStringLiteral("upload.preparationCard"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(24);
    connect(in_.viewModel.get(), &UploadViewModel::changed, this, &UploadPreparationCard::scheduleRender);
    // The previews poll only while the application is in front.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // The map holds weak pointers, so an entry whose preview was destroyed reads as null and
        // is skipped. The const view keeps the loop from detaching the implicitly shared map.
        for (const auto& preview : std::as_const(previews_))
            if (preview)
                preview->setSceneActive(state == Qt::ApplicationActive);
    });
    // Rendered directly and not through the queue, so the footer, and the card if there are items,
    // exist before the first show.
    render();
}

UploadPreparationCard::~UploadPreparationCard()
{
    // A card destroyed while still counted reports its disappearance here, because a hide event
    // sent during the base class's destruction no longer reaches this class's override.
    if (counted_)
        in_.viewModel->surfaceDidDisappear();
}

void UploadPreparationCard::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Qt can send more than one show event without a hide between them that this flag has seen, so
    // the flag pairs one appearance with one disappearance.
    if (!counted_) {
        counted_ = true;
        in_.viewModel->surfaceDidAppear();
    }
}

void UploadPreparationCard::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (counted_) {
        counted_ = false;
        in_.viewModel->surfaceDidDisappear();
    }
}

// The first call finds the flag false, sets it and queues a redraw; calls after that return early
// until the timer fires. Ten change signals in one turn thus give one render().
void UploadPreparationCard::scheduleRender()
{
    // Progress arrives many times a second; one redraw per turn of the event loop is enough.
    if (std::exchange(renderQueued_, true))
        return;
    QTimer::singleShot(0, this, [this] {
        // Cleared before render(), so that a change signalled during the redraw queues another one
        // instead of being lost.
        renderQueued_ = false;
        render();
    });
}

SorvelFilePreparationFile UploadPreparationCard::fileRow(const UploadItem& item) const
{
    const UploadViewModel& model = *in_.viewModel;
    // Null when the preparation state has no file for this item. Both flags taken from it below
    // then come out false, so the file counts as taking part in the quiz and the plan.
    const SetFile* setFile = model.preparation().setFile(item);
    std::optional<SorvelFirstQuiz> firstQuiz;
    // Warm-up quizzes are keyed by file hash, so an item that has no hash yet cannot have one.
    if (item.fileHash) {
        if (const auto quiz = model.warmupQuizzes().constFind(*item.fileHash); quiz != model.warmupQuizzes().cend())
            firstQuiz = SorvelFirstQuiz::fromQuiz(*quiz);
    }
    return SorvelFilePreparationFile{
        .id = item.id,
        .fileName = item.fileName(),
        .status = model.preparationStatus(item),
        .error = item.message,
        .canRetryIndexing = model.canRetryIndexing(item),
        .firstLook = model.firstLook(item),
        .firstQuiz = firstQuiz,
        .skipsQuickQuiz = setFile && setFile->quickQuiz == QLatin1String("none"),
        .excludedFromPlan = setFile && setFile->plannerParticipation == QLatin1String("excluded"),
    };
}

QList<SorvelFilePreparationFile> UploadPreparationCard::fileRows() const
{
    QList<SorvelFilePreparationFile> rows;
    for (const UploadItem& item : in_.viewModel->items())
        rows.append(fileRow(item));
    return rows;
}

// Built afresh for each update of the card, because the plan flag is a plain value that would
// otherwise stay as it was when the card was made.
SorvelBookMapActions UploadPreparationCard::bookMapActions()
{
    return SorvelBookMapActions{
        .addsToExistingPlan = true,
        .quizzesHidden = !in_.onStartWarmup,
        .planServed = in_.viewModel->planServed(),
        .openReader = [this](const QUuid& id, qint64 page) { openReader(id, page); },
        .startQuiz = [this](const QUuid& id) { startQuickQuiz(id); },
        .later = {},
        .openPlan = in_.onOpenPlan,
    };
}

void UploadPreparationCard::render()
{
    UploadViewModel& model = *in_.viewModel;
    const QList<SorvelFilePreparationFile> rows = fileRows();
    // Previews belong to the widgets they were placed in and are not rebuilt here, so a file that
    // has become ready since must be announced to them.
    for (const auto& [id, preview] : previews_.asKeyValueRange()) {
        if (!preview)
            continue;
        // The item can leave the list while its preview still exists; such a preview keeps its
        // last state.
        if (const UploadItem* item = itemOf(model, id); item && item->fileHash)
            preview->setFileReady(model.preparation().isFileReady(*item->fileHash));
    }
    // With no rows and no card nothing is made. The first pass with rows creates the card, and
    // later passes update that same card and hide it when the list is empty.
    if (!card_ && !rows.isEmpty()) {
        card_ = new SorvelFilePreparationCard({
            .files = rows,
            .transferRate = model.transferRate(),
            .showsOutputs = true,
            .onRetryIndexing = [this](const QUuid& id) { in_.viewModel->retryIndexing(id); },
            .accessory = [this](const SorvelFilePreparationFile& file) { return fileActions(file); },
            .objectives = [this](const SorvelFilePreparationFile& file, SorvelObjectivesReport& report) {
                return objectivesPreview(file, report);
            },
            .bookMap = bookMapActions(),
        });
        // Index 0 puts the card above the footer even when the footer came first, as happens when
        // the first render() had no items.
        layout_->insertWidget(0, card_);
    } else if (card_) {
        card_->setFiles(rows, model.transferRate(), bookMapActions());
        card_->setVisible(!rows.isEmpty());
    }

    // The footer, made once: Retry and Dismiss are keyed buttons, kept (the keyboard with them) as
    // each file takes its steps; the error line changes in place.
    if (!footer_) {
        footer_ = new QWidget;
        auto* column = new QVBoxLayout(footer_);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        auto* buttons = new QHBoxLayout;
        buttons->setContentsMargins(0, 0, 0, 0);
        footerActions_ = new SorvelKeyedBox(Qt::Horizontal, footer_);
        footerActions_->setSpacing(10);
        buttons->addWidget(footerActions_);
        buttons->addStretch(1);
        column->addLayout(buttons);
        // The error line comes and goes with the error (a line kept hidden would raise the sheet
        // from under the pointer as it shows); its text changes in place while it stays.
        preparationError_ = new SorvelKeyedSlot(footer_);
        preparationError_->hide();
        column->addWidget(preparationError_);
        layout_->addWidget(footer_);
        // Shown at once: added to a shown layout it would wait for the next turn and the card would
        // measure short meanwhile.
        footer_->show();
    }
    // The keys decide which buttons exist and in what order. A failed item with nothing unfinished
    // gives "retry" then "dismiss"; a failed item beside an unfinished one gives "retry" alone.
    QList<QString> actions;
    if (!rows.isEmpty() && model.hasFailedItems())
        actions << QStringLiteral("retry");
    if (!rows.isEmpty() && !model.hasUnfinishedItems())
        actions << QStringLiteral("dismiss");
    const bool uploading = model.isUploading();
    if (!actions.isEmpty())
        footerActions_->show();
    // The three callbacks name a row's key, build a button for a new key, and update the button of
    // a key that stays.
    footerActions_->setRows(
        actions, [](const QString& key) { return key; },
        [this, uploading](const QString& key) {
            // The callbacks hold the shared view model and not this widget, so the model lives at
            // least as long as the button.
            SorvelButton* button = key == u"retry" ? action(text("Retry failed files"), QStringLiteral("upload.retryFailed"), this,
                                                             [model = in_.viewModel] { model->retryFailedFiles(); })
                                                    : action(text("Dismiss"), QStringLiteral("upload.dismissReady"), this,
                                                             [model = in_.viewModel] { model->dismissReadyItems(); });
            // Only retrying waits for a running upload; for "dismiss" the first half of the
            // condition is already true. The update callback below repeats this for a kept button,
            // whose state would otherwise stay as built.
            button->setEnabled(key != u"retry" || !uploading);
            return button;
        },
        [uploading](SorvelButton& button, const QString& key) {
            if (key == u"retry")
                button.setEnabled(!uploading);
        });
    footerActions_->setVisible(!actions.isEmpty());
    const std::optional<QString> error =
        model.preparationError() ? std::optional(text("Preparation status unavailable. %1").arg(*model.preparationError())) : std::nullopt;
    if (error)
        preparationError_->show();
    // The key is constant, so going from one error sentence to another counts as the same part and
    // only changes the label's text; no error at all empties the slot.
    preparationError_->setPart(
        error, [](const QString&) { return QStringLiteral("error"); },
        [](const QString& line) {
            auto* shown = new ThemedText(line, [] { return T::footnote().font(); }, C::destructive());
            shown->setObjectName(QStringLiteral("upload.preparationError"));
            return shown;
        },
        [](ThemedText& shown, const QString& line) { shown.setText(line); });
    preparationError_->setVisible(error.has_value());
}

// The tests are independent, so one row can carry several buttons: a failed file with two failed
// tools gets "Dismiss result" and two retry buttons. Returns null when no action applies.
QWidget* UploadPreparationCard::fileActions(const SorvelFilePreparationFile& file)
{
    const UploadViewModel& model = *in_.viewModel;
    const UploadItem* item = itemOf(model, file.id);
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The buttons capture the shared model and the id, never the item pointer, which may no longer
    // be valid by the time of a click.
    const auto viewModel = in_.viewModel;
    const QUuid id = file.id;
    if (item && !item->fileHash && (item->state == UploadItem::State::waiting || item->state == UploadItem::State::uploading))
        row->addWidget(action(text("Cancel transfer"), QStringLiteral("upload.cancelTransfer"), this,
                              [viewModel, id] { viewModel->pauseTransfer(id); }));
    if (item && item->uploadId && item->phase == DurableUploadPhase::blocked)
        row->addWidget(action(text("Retry upload"), QStringLiteral("upload.retryUpload"), this,
                              [viewModel, id] { viewModel->retryDurableUpload(id); }));
    // Judged from the row's own status, so this button is offered even if the item has meanwhile
    // left the list.
    if (file.status.failed || file.status.stage == MaterialPreparationStatus::Stage::ready) {
        auto* dismiss = action(text("Dismiss result"), QStringLiteral("upload.dismissResult"), this,
                               [viewModel, id] { viewModel->dismissResult(id); });
        dismiss->setEnabled(!model.isUploading());
        row->addWidget(dismiss);
    }
    if (item) {
        if (const PdfUploadPlanStatus* plan = model.preparation().plan(*item)) {
            // The label is for the reader, while the key goes into the object name and back to the
            // model to say which tool to run again.
            for (const PdfUploadPlanStatus::FailedTool& tool : plan->failedTools())
                row->addWidget(action(text("Retry %1").arg(tool.label), QStringLiteral("upload.retryTool.") + tool.key, this,
                                      [viewModel, id, key = tool.key] { viewModel->retryTool(id, key); }));
        }
    }
    // The empty box has no parent yet, so nothing else would free it.
    if (row->count() == 0) {
        delete box;
        return nullptr;
    }
    row->addStretch(1);
    return box;
}

// There is no preview without a file hash, which the view is keyed by, nor for a deck. The report
// is passed by address, so it must outlive the preview's use of it.
QWidget* UploadPreparationCard::objectivesPreview(const SorvelFilePreparationFile& file, SorvelObjectivesReport& report)
{
    const UploadViewModel& model = *in_.viewModel;
    const UploadItem* item = itemOf(model, file.id);
    if (!item || !item->fileHash || item->isDeck())
        return nullptr;
    const UploadFeatureDependencies& dependencies = model.dependencies();
    auto* preview = new UploadObjectivePreviewView({
        .setId = model.setId(),
        .fileHash = *item->fileHash,
        .fileReady = model.preparation().isFileReady(*item->fileHash),
        .repository = dependencies.uploadsRepository,
        .objectiveBrowser = dependencies.objectiveBrowser,
        .pdfViewer = dependencies.pdfViewer,
        .clock = model.clock(),
        .report = &report,
    });
    // A new preview for the same file replaces the old entry, so render() then reaches only the
    // latest one. The map does not own the widget.
    previews_.insert(file.id, preview);
    return preview;
}

void UploadPreparationCard::openReader(const QUuid& itemId, qint64 pageIndex)
{
    const PdfViewerFactory& pdfViewer = in_.viewModel->dependencies().pdfViewer;
    const UploadItem* item = itemOf(*in_.viewModel, itemId);
    if (!pdfViewer || !item || !item->fileHash)
        return;
    // Set before the viewer is built, so reader() already describes the page while the sheet goes
    // up. A file that is not ready yet opens with processing set to true.
    reader_ = SorvelBookPage{.fileHash = *item->fileHash,
                             .pageIndex = pageIndex,
                             .processing = !in_.viewModel->preparation().isFileReady(*item->fileHash)};
    QWidget* view = pdfViewer(in_.viewModel->setId(), reader_->fileHash, reader_->pageIndex, reader_->processing);
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("upload.reader"));
    auto* column = new QVBoxLayout(sheet);
    if (view)
        column->addWidget(view, 1);
    // The sheet's close callback may run after this card is gone, hence the weak pointer.
    // Resetting the page is what makes reader() say that no sheet is up.
    SorvelSheetHost::present(this, sheet, [self = QPointer(this)] {
        if (self)
            self->reader_.reset();
    });
}

// The quiz is looked up at the click and not when the row was drawn, so one that has left the
// offer in between starts nothing.
void UploadPreparationCard::startQuickQuiz(const QUuid& itemId)
{
    const UploadItem* item = itemOf(*in_.viewModel, itemId);
    if (!item || !item->fileHash || !in_.onStartWarmup)
        return;
    if (const auto quiz = in_.viewModel->warmupQuizzes().constFind(*item->fileHash); quiz != in_.viewModel->warmupQuizzes().cend())
        in_.onStartWarmup(quiz->id);
}

} // namespace sorvel

#include "moc_UploadPreparationCard.cpp"
