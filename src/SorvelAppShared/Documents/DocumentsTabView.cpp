/*
 * Shows a subject's file list and, over it, at most one pushed page: the upload screen or a PDF
 * reader. The first show starts the file load and then follows the tab's payload, which may push a
 * page straight away. Every pushed page goes through `push` and leaves through `pop`, which also
 * fetches the list again. `renderFiles` rebuilds the rows from `files_`, `loadError_` and
 * `loaded_`, so a load's callbacks set those fields before calling it.
 */
#include "SorvelAppShared/Documents/DocumentsTabView.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelListRow.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Repositories/SetFilesRepository.h"
#include "SorvelFeatureGeneration/Upload/UploadView.h"
#include "SorvelFeatureGeneration/Upload/UploadViewModel.h"

#include <QCoreApplication>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace sorvel {

namespace {

namespace C = Theme::Colors;
namespace T = Theme::Typography;

QString text(const char* source) { return QCoreApplication::translate("Documents", source); }

// True for a payload that is present but has every field at its default. No payload at all gives
// false, and `applyPayload` treats the two differently.
bool isEmptyPayload(const std::optional<SubjectTabPayload>& payload) { return payload && *payload == SubjectTabPayload{}; }

} // namespace

DocumentsTabView::DocumentsTabView(DocumentsTabInputs inputs, QWidget* parent) : QWidget(parent), in_(std::move(inputs))
{
    setObjectName(QStringLiteral("subject.place.documents"));
    stack_ = new QStackedWidget;
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    root_ = new QWidget;
    root_->setObjectName(QStringLiteral("documents.root"));
    auto* column = new QVBoxLayout(root_);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    auto* header = new QHBoxLayout;
    header->addWidget(new ThemedText(text("Documents"), [] { return T::title2().font(); }, C::textPrimary()), 1);
    auto* upload = new SorvelButton(text("Upload PDFs"), SorvelSecondaryButtonStyle{44});
    upload->setSymbol(QStringLiteral("square.and.arrow.up"));
    upload->setObjectName(QStringLiteral("documents.uploadPDFs"));
    connect(upload, &QAbstractButton::clicked, this, &DocumentsTabView::showUpload);
    header->addWidget(upload);
    column->addLayout(header);
    fileList_ = new QVBoxLayout;
    fileList_->setSpacing(8);
    column->addLayout(fileList_);
    column->addStretch(1);
    scroll->setWidget(root_);
    stack_->addWidget(scroll);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(stack_);
    // `loaded_` is still false here, so this first pass adds neither rows nor the "No files yet"
    // line: nothing is known about the files before a load.
    renderFiles();
}

// The callbacks of a load capture `this`, so pending tasks are cancelled while the members still
// exist.
DocumentsTabView::~DocumentsTabView() { tasks_.cancelAll(); }

// Gives the stack's direct page: the scroll area around the list, or the wrapper with the "Back"
// button, not the reader or upload view inside it.
QWidget* DocumentsTabView::currentScreen() const { return stack_->currentWidget(); }

void DocumentsTabView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A show event comes each time the tab appears again. The flag limits this load to the first
    // one; later loads come from `pop`.
    if (!loaded_) {
        loaded_ = true;
        load();
    }
    applyPayload();
}

void DocumentsTabView::applyPayload()
{
    if (payloadApplied_)
        return;
    // Set before acting, so the payload is followed once. Coming back to the tab does not reopen a
    // page the learner has closed.
    payloadApplied_ = true;
    const std::optional<SubjectTabPayload>& payload = in_.context.payload;
    // An empty payload asks for the upload screen, while an absent one leaves the file list in
    // view.
    if (isEmptyPayload(payload)) {
        showUpload();
        return;
    }
    // Payload pages count from 1 and the reader's from 0: page 5 opens index 4, and a page that is
    // absent, 1 or lower opens index 0. A hash of nothing but spaces opens nothing.
    if (payload && payload->fileHash && !payload->fileHash->trimmed().isEmpty())
        openPage(payload->fileHash->trimmed(), payload->page && *payload->page > 1 ? *payload->page - 1 : 0);
}

void DocumentsTabView::load()
{
    const auto repository = in_.dependencies.documentsDependencies.setFilesRepository;
    if (!repository)
        return;
    // The work captures copies of the repository pointer and the set id, so it never reads the
    // view's members. After a failure `files_` keeps the rows of the last good load, and they
    // appear under the error; the next success clears the error.
    tasks_.add(runTask(
        this, [repository, setId = in_.context.setId] { return repository->fetchSetFilesWithPlanConfig(setId); },
        [this](const QList<SetFile>& files) {
            files_ = files;
            loadError_.reset();
            renderFiles();
        },
        [this](const std::exception_ptr& error) {
            loadError_ = FeatureLog::userMessage(error);
            renderFiles();
        }));
}

void DocumentsTabView::renderFiles()
{
    // A layout item does not own its widget, so both are disposed of. The widget goes through
    // `deleteLater` because a row may still be handling an event of its own.
    while (QLayoutItem* item = fileList_->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    if (loadError_) {
        auto* error = new ThemedText(*loadError_, [] { return T::footnote().font(); }, C::destructive());
        error->setObjectName(QStringLiteral("documents.error"));
        fileList_->addWidget(error);
    } else if (loaded_ && files_.isEmpty()) {
        fileList_->addWidget(new ThemedText(text("No files yet. Upload PDFs to study them here."), [] { return T::footnote().font(); },
                                            C::textSecondary()));
    }
    // Without a reader factory a PDF row gets neither chevron nor open action. Both hang on the
    // same condition, so a row never promises a page it cannot open.
    const bool offersReader = bool(in_.dependencies.uploadDependencies.pdfViewer);
    for (const SetFile& file : std::as_const(files_)) {
        // The page count calls `translate` directly because `text()` takes no number for the
        // plural form. A file without a count has no meta line.
        SorvelListRowContent content{
            .icon = SorvelRowIcon::symbol(file.isDeck() ? QStringLiteral("rectangle.stack") : QStringLiteral("doc.text")),
            .title = file.fileName,
            .meta = file.pageCount ? std::optional(QCoreApplication::translate("Documents", "%n pages", nullptr, int(*file.pageCount)))
                                   : std::nullopt,
            .showsChevron = offersReader && file.isPdf(),
            .identifier = QStringLiteral("documents.file.") + file.id,
        };
        if (offersReader && file.isPdf())
            content.onOpen = [this, id = file.id] { openPage(id, 0); };
        fileList_->addWidget(new SorvelListRow(std::move(content)));
    }
}

QWidget* DocumentsTabView::makeReader(const PdfViewerFactory& pdfViewer, const QString& setId, const QString& fileHash,
                                      qint64 pageIndex, bool processing)
{
    // Null when there is no factory. `openPage` then pushes nothing and the current screen stays.
    return pdfViewer ? pdfViewer(setId, fileHash, pageIndex, processing) : nullptr;
}

void DocumentsTabView::openPage(const QString& fileHash, qint64 pageIndex)
{
    QWidget* reader = makeReader(in_.dependencies.uploadDependencies.pdfViewer, in_.context.setId, fileHash, pageIndex, false);
    if (reader)
        push(reader);
}

void DocumentsTabView::showUpload()
{
    // An upload screen that is already open is kept, since pushing again would replace it with a
    // new view. The search goes through the wrapper's descendants, as the view sits inside the
    // page.
    if (pushed_ && pushed_->findChild<UploadView*>())
        return;
    // Stays empty when there is no tab to switch to, so the upload view receives no warm-up
    // action.
    std::function<void(const QString&)> warmup;
    if (in_.context.onSelectTab)
        warmup = [this](const QString& quizId) { startWarmupQuiz(quizId); };
    push(new UploadView(in_.uploadViewModel, UploadSourceKind::pdf, std::move(warmup)));
}

void DocumentsTabView::startWarmupQuiz(const QString& quizId)
{
    // Returns this tab to its list before the quizzes tab is selected, so the learner does not
    // find the old upload screen on coming back.
    pop();
    if (!in_.context.onSelectTab)
        return;
    SubjectTabPayload payload;
    payload.quizId = quizId;
    in_.context.onSelectTab(SubjectTab::quizzes, payload);
}

void DocumentsTabView::push(QWidget* screen)
{
    // Closes the page before, if there is one, so the stack never holds more than the list at
    // index 0 and one page. Replacing a page therefore also reloads the list.
    pop();
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("documents.pushed"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 12, 16, 0);
    column->setSpacing(8);
    auto* back = new SorvelButton(text("Back"), SorvelTextButtonStyle{});
    back->setSymbol(QStringLiteral("chevron.left"));
    back->setObjectName(QStringLiteral("documents.back"));
    // Queued, so `pop` runs after the button has finished handling its click, as it disposes of
    // the page that holds the button.
    connect(back, &QAbstractButton::clicked, this, &DocumentsTabView::pop, Qt::QueuedConnection);
    column->addWidget(back, 0, Qt::AlignLeft);
    column->addWidget(screen, 1);
    pushed_ = page;
    stack_->addWidget(page);
    stack_->setCurrentWidget(page);
}

void DocumentsTabView::pop()
{
    // Makes a second call harmless: when two quick clicks on "Back" queue two calls, the later one
    // finds no page.
    if (!pushed_)
        return;
    QWidget* page = pushed_;
    pushed_ = nullptr;
    // The list is selected before the page is taken out. `removeWidget` neither deletes the page
    // nor changes its parent, so it is hidden and deleted explicitly. The deletion waits for the
    // event loop because `startWarmupQuiz` can be called from the upload view on this very page.
    stack_->setCurrentIndex(0);
    stack_->removeWidget(page);
    page->hide();
    page->deleteLater();
    // Files uploaded meanwhile are listed when the learner comes back.
    load();
}

} // namespace sorvel

#include "moc_DocumentsTabView.cpp"
