/*
 * Builds the upload page for one kind of source, PDFs or Anki decks, and keeps it in step with its
 * view model. The constructor creates the widgets once; after that render() only changes their
 * text, visibility and enabled state and swaps the quiz card. The model's `changed` signal leads
 * to render() through a queued call, so a burst of changes costs one pass. Chosen files go the
 * other way, from the tile through choose() to the model.
 */
#include "SorvelFeatureGeneration/Upload/UploadView.h"

#include "SorvelDesignSystem/Lists/ScrollPlaceKeeper.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedSlot.h"
#include "SorvelDesignSystem/FilePreparation/SorvelWarmupReadyCard.h"
#include "SorvelDesignSystem/States/SorvelEmptyState.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelDesignSystem/Support/UploadFileChooser.h"
#include "SorvelDomain/Repositories/UploadsRepository.h"
#include "SorvelFeatureGeneration/Upload/UploadPreparationCard.h"
#include "SorvelFeatureGeneration/Upload/UploadViewModel.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace sorvel {

namespace {

namespace C = Theme::Colors;
namespace T = Theme::Typography;

QString text(const char* source) { return QCoreApplication::translate("Upload", source); }

} // namespace

// The widgets are laid out in the order they are added: title, header, preparation card, checking
// row, file tile, then a refusal or a note if there is one. Texts and the object name follow
// `accepts`, which stays the same for the life of the view.
UploadView::UploadView(std::shared_ptr<UploadViewModel> viewModel, UploadSourceKind accepts,
                       std::function<void(const QString&)> onStartWarmup, QWidget* parent)
    : QWidget(parent), viewModel_(std::move(viewModel)), accepts_(accepts), onStartWarmup_(std::move(onStartWarmup))
{
    const bool deck = accepts == UploadSourceKind::ankiDeck;
    setObjectName(deck ? QStringLiteral("upload.ankiDeck") : QStringLiteral("upload.pdf"));
    setAccessibleName(title());
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    // The files' rows change height at each poll of their preparation.
    ScrollPlaceKeeper::install(scroll);
    // Lets the content follow the width of the viewport instead of keeping its own size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("upload.content"));
    auto* stack = new QVBoxLayout(content);
    // Room under the page's end for the floating launcher (44 px at its margin) to lie over
    // nothing once the page is scrolled to its end.
    stack->setContentsMargins(24, 24, 24, 80);
    stack->setSpacing(24);
    stack->addWidget(new ThemedText(title(), [] { return T::title2().font(); }, C::textPrimary()));
    top_ = new QVBoxLayout;
    top_->setSpacing(24);
    stack->addLayout(top_);
    // The error line and the quick quiz's card, built once and set in place at every change.
    header_ = new QWidget;
    auto* column = new QVBoxLayout(header_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(24);
    error_ = new ThemedText(QString(), [] { return T::footnote().font(); }, C::destructive());
    error_->setObjectName(QStringLiteral("upload.error"));
    column->addWidget(error_);
    warmup_ = new SorvelKeyedSlot;
    column->addWidget(warmup_);
    top_->addWidget(header_);
    card_ = new UploadPreparationCard({.viewModel = viewModel_, .onStartWarmup = onStartWarmup_, .onOpenPlan = {}});
    stack->addWidget(card_);
    checking_ = new QWidget;
    checking_->setObjectName(QStringLiteral("upload.checking"));
    auto* checkingRow = new QHBoxLayout(checking_);
    checkingRow->setContentsMargins(0, 0, 0, 0);
    checkingRow->setSpacing(10);
    checkingRow->addWidget(new ActivityIndicator(ActivityIndicator::Size::small, C::textSecondary()));
    checkingRow->addWidget(new ThemedText(text("Checking your files…"), [] { return T::subheadline().font(); }, C::textSecondary()), 1);
    // Hidden until render() finds the model checking files.
    checking_->hide();
    stack->addWidget(checking_);
    tile_ = new SorvelFileChooserTile(deck ? text("Choose Anki decks") : text("Choose PDFs"), deck ? text(".apkg files") : text("PDF files"),
                                      [this] { choose(); });
    tile_->setObjectName(QStringLiteral("upload.choose"));
    stack->addWidget(tile_);
    // Said before anything is chosen, so nothing is sent for a refusal to meet.
    const std::optional<QString> refusal =
        deck && viewModel_->dependencies().uploadsRepository ? viewModel_->dependencies().uploadsRepository->deckImportRefusal()
                                                             : std::nullopt;
    if (refusal) {
        auto* line = new ThemedText(*refusal, [] { return T::body().font(); }, C::textSecondary());
        line->setObjectName(QStringLiteral("upload.refusal"));
        stack->addWidget(line);
        // Lasting, since render() changes whether the tile is enabled but not whether it is
        // visible.
        tile_->hide();
    }
    // What becomes of a PDF that is not read as sent, said before one is chosen.
    const std::optional<QString> note =
        !deck && viewModel_->dependencies().uploadsRepository ? viewModel_->dependencies().uploadsRepository->pdfUploadNote()
                                                              : std::nullopt;
    if (note) {
        auto* line = new ThemedText(*note, [] { return T::footnote().font(); }, C::textSecondary());
        line->setObjectName(QStringLiteral("upload.pdfNote"));
        stack->addWidget(line);
    }
    // Takes up the spare height on a tall window, so the rows stay together at the top.
    stack->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    connect(viewModel_.get(), &UploadViewModel::changed, this, [this] {
        // The exchange sets the flag and returns its old value: of three changes in one turn of
        // the event loop, the first queues a render and the other two return here.
        if (std::exchange(renderQueued_, true))
            return;
        QTimer::singleShot(0, this, [this] {
            // Cleared before render(), so a change signalled during the render queues another one
            // instead of being lost.
            renderQueued_ = false;
            render();
        });
    });
    // The first pass runs directly, as the model may hold items already and need not signal a
    // change.
    render();
}

QString UploadView::title() const { return accepts_ == UploadSourceKind::ankiDeck ? text("Import Anki") : text("Upload sources"); }

// Repeats the condition that disables the tile. render() is queued, so for a moment the tile can
// still be enabled after an upload or a check has begun.
void UploadView::choose()
{
    if (viewModel_->isUploading() || viewModel_->isCheckingFiles())
        return;
    // The chooser may answer after this view has been destroyed; the QPointer is then null and the
    // answer is dropped.
    UploadFileChooser::shared().choose(
        this, accepts_,
        [self = QPointer(this)](const QList<QUrl>& files) {
            if (self)
                self->viewModel_->addFiles(files, self->accepts_);
        },
        [self = QPointer(this)](const QString& description) {
            if (self)
                self->viewModel_->setErrorMessage(description);
        });
}

// Works out everything from the model's present values, so it can run at any time and any number
// of times with the same result.
void UploadView::render()
{
    tile_->setEnabled(!viewModel_->isUploading() && !viewModel_->isCheckingFiles());
    checking_->setVisible(viewModel_->isCheckingFiles());
    const std::optional<QString>& error = viewModel_->errorMessage();
    // The row of an item with the same message shows it; the screen never shows it twice.
    const bool shownByItem = error && std::any_of(viewModel_->items().cbegin(), viewModel_->items().cend(),
                                                  [&](const UploadItem& item) { return item.message == error; });
    // With the error "Upload failed" and an item carrying that very text, the line stays hidden;
    // if the item's message differs or is absent, the line is shown.
    const bool showsError = error && !shownByItem;
    // The text is replaced only when there is one to show; a hidden line keeps its old text
    // unseen.
    if (showsError)
        error_->setText(*error);
    error_->setVisible(showsError);
    // One card per quiz offered: the card stays while its quiz does, and the keyboard on one that
    // goes goes to the card in its place.
    const std::optional<Quiz>& quiz = viewModel_->warmupQuiz();
    // A quiz is offered only if there is a callback to start it and no first look is available;
    // otherwise the slot is given nothing.
    const std::optional<Quiz> offered = quiz && onStartWarmup_ && !viewModel_->hasFirstLook() ? quiz : std::nullopt;
    // Children of a hidden widget cannot be seen or take the keyboard, so the slot is shown before
    // its card is set, and hidden only after the card has been taken out.
    if (offered)
        warmup_->show();
    // The key joins id and name, so a renamed quiz counts as a new part and its card shows the new
    // title: "q1" named "Cells" and "q1" named "Cell biology" give different keys.
    warmup_->setPart(
        offered, [](const Quiz& quiz) -> QString { return quiz.id + u'\n' + quiz.name.value_or(QString()); },
        [start = onStartWarmup_](const Quiz& quiz) {
            // The start callback and the quiz id are copied into the card, so its button does not
            // depend on the Quiz passed in here.
            auto* ready = new SorvelWarmupReadyCard({
                .headline = text("Quick quiz ready"),
                .title = quiz.name.value_or(QString()),
                .message = text("Practice from your file while it prepares."),
                .onStart = [start, id = quiz.id] { start(id); },
            });
            ready->setObjectName(QStringLiteral("upload.quickQuiz"));
            return ready;
        });
    warmup_->setVisible(offered.has_value());
    // A hidden widget takes neither room nor spacing in its layout, so no gap is left under the
    // title when there is no error and no quiz.
    header_->setVisible(showsError || offered);
}

} // namespace sorvel

#include "moc_UploadView.cpp"
