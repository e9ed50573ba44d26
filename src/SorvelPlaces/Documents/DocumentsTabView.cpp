/*
 * Hosts the documents place: the home and the chats side by side, with readers, chats, notes,
 * study guides and the upload pushed over them on a QStackedWidget. What is open is held as state,
 * partly in this class's fields and partly in the home model, and sync() makes the stack match it.
 * wants() reads a screen's state, makeScreen() builds its widget and clearField() empties the
 * state again. Work that has to wait until a reader has gone or the root is back is parked in
 * chatAfterPop_ and uploadAfterPop_, and picked up from the event loop after sync().
 */
#include "SorvelPlaces/Support/PushedScreenPage.h"
#include "SorvelPlaces/Documents/DocumentsTabView.h"

#include "SorvelPlaces/Documents/DocumentsEditorRoute.h"
#include "SorvelPlaces/Documents/DocumentsHomeModel.h"
#include "SorvelPlaces/Documents/DocumentsHomeView.h"
#include "SorvelPlaces/Support/ChatTabServices.h"
#include "SorvelPlaces/Support/PushedScreenPage.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Surfaces/UnsavedWork.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelFeatureChat/ChatView/ChatView.h"
#include "SorvelFeatureChat/ComposerBar/ChatComposerBar.h"
#include "SorvelFeatureChat/ComposerBar/ChatComposerView.h"
#include "SorvelFeatureChat/ComposerBar/ChatComposerField.h"
#include "SorvelFeatureChat/Support/ChatNavigationStack.h"
#include "SorvelFeatureChat/Threads/ChatPopsBeforeUpload.h"
#include "SorvelFeatureChat/Threads/ChatThreadsView.h"
#include "SorvelFeatureChat/ViewModel/ChatViewModel.h"
#include "SorvelFeatureDocuments/Reader/PdfExcerptHandoff.h"
#include "SorvelFeatureDocuments/SetFilesViewModel.h"
#include "SorvelFeatureDocuments/SetDocuments/SetDocumentEditorView.h"
#include "SorvelFeatureDocuments/StudyGuides/StudyGuidesListView.h"
#include "SorvelFeatureDocuments/StudyGuides/StudyGuidesListViewModel.h"
#include "SorvelFeatureDocuments/Viewer/PdfViewerView.h"
#include "SorvelFeatureGeneration/GenerationFlow/GenerationFlowView.h"
#include "SorvelFeatureGeneration/GenerationFlow/GenerationFlowViewModel.h"
#include "SorvelFeatureGeneration/Upload/UploadView.h"
#include "SorvelFeatureGeneration/Upload/UploadViewModel.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

namespace sorvel {

namespace {

QString tabTr(const char* text) { return QCoreApplication::translate("Documents", text); }

// A pushed screen opened to act in (a chat seeded with a request).
const char* const actsInProperty = "documents.actsIn";

// True for a payload that exists with nothing set in it. No payload at all gives false, and
// applyDeepLink() relies on the difference: the empty one may lead to the upload screen, the
// missing one opens nothing.
bool isEmptyPayload(const std::optional<SubjectTabPayload>& payload) { return payload && *payload == SubjectTabPayload{}; }

// Blank text counts as absent, and other text comes back trimmed: "  " gives nothing, " a " gives
// "a".
std::optional<QString> nonBlank(const std::optional<QString>& text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text->trimmed();
}

// A screen pushed over the documents, with the place's own back button above it.
QWidget* withBack(QWidget* screen, std::function<void()> back)
{
    return pushedScreenPage(screen, QStringLiteral("documents.back"), tabTr("Documents"), std::move(back));
}

} // namespace

// Builds the home, the chats and the empty stack, and just stores the payload. Nothing is opened
// from it until showEvent(), since applyDeepLink() needs the tab to be visible.
DocumentsTabView::DocumentsTabView(DocumentsTabInputs inputs, QWidget* parent) : QWidget(parent), in_(std::move(inputs))
{
    setObjectName(QStringLiteral("subject.place.documents"));
    payload_ = in_.context.payload;
    subTab_ = in_.context.opensAssistant ? DocumentsSubTab::assistant : DocumentsSubTab::content;
    // The callbacks below hold this guarded pointer, so one that fires after the tab has been
    // destroyed does nothing.
    const QPointer<DocumentsTabView> self(this);
    // A copy, so that the chats pane's upload request leads to this tab's upload screen without
    // changing the dependencies passed in. A chat pushed on the stack gets a different uploadFile
    // in makeScreen().
    chatDependencies_ = in_.dependencies.chatDependencies;
    chatDependencies_.uploadFile = [self] {
        if (self)
            self->showUpload();
    };

    auto* model = new DocumentsHomeModel({
        .documents = in_.dependencies.documentsDependencies,
        .generation = in_.dependencies.generationDependencies,
        .uploads = in_.uploadViewModel,
        .setId = in_.context.setId,
        .planRepository = in_.dependencies.planDependencies.subjectPlanRepository,
        .asksAboutFiles = bool(in_.context.onAskAboutFile),
        .clock = in_.clock,
        .random = in_.random,
        .deviceZone = in_.deviceZone,
    });
    home_ = new DocumentsHomeView(model, {
        .onUploadPDF = [self] {
            if (self)
                self->showUpload();
        },
        .onSelectTab = in_.context.onSelectTab,
        .onAskAboutFile = in_.context.onAskAboutFile,
        .preferences = in_.dependencies.planDependencies.preferences,
        .pendingStore = in_.pendingStore,
        .urlFetcher = in_.dependencies.urlFetcher,
    });
    // What the home opens (its reader, a document) goes on this place's stack.
    connect(model, &DocumentsHomeModel::changed, this, &DocumentsTabView::sync);
    // The second listener on the same signal: an empty payload's upload has to wait for the files
    // to be read, and their arrival is noticed here.
    connect(model, &DocumentsHomeModel::changed, this, &DocumentsTabView::uploadIfEmpty);

    chats_ = ChatThreadsView::inNavigationStack({
        .dependencies = chatDependencies_,
        .setId = in_.context.setId,
        .services = chatTabServices(in_.dependencies),
        .onOpenSurface = [self](SubjectTab tab) {
            if (self)
                self->openSurface(tab);
        },
        .drafts = in_.context.chatDrafts,
    });
    chats_->setObjectName(QStringLiteral("documents.chats"));

    split_ = new QWidget;
    split_->setObjectName(QStringLiteral("documents.split"));
    auto* row = new QHBoxLayout(split_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The stretch factors share the width left by the divider: of 1001 pixels, 550 go to the home
    // and 450 to the chats, as far as their minimum sizes allow.
    row->addWidget(home_, 55);
    auto* divider = new QFrame;
    divider->setFixedWidth(1);
    fillWithThemeColor(divider, Theme::Colors::border());
    row->addWidget(divider);
    row->addWidget(chats_, 45);

    stack_ = new QStackedWidget;
    // The root of the stack. It never enters pushed_, so an empty pushed_ means that this widget
    // is the one on screen.
    stack_->addWidget(split_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(stack_);
}

DocumentsTabView::~DocumentsTabView()
{
    // The home goes after this body has run; what it reports on its way out is not for this tab.
    disconnect(homeModel(), nullptr, this, nullptr);
}

DocumentsHomeModel* DocumentsTabView::homeModel() const { return home_->model(); }

QWidget* DocumentsTabView::currentScreen() const { return stack_->currentWidget(); }

SorvelSheetHost* DocumentsTabView::studyGuideSheet() const { return generationSheet_.get(); }

std::optional<DocumentsTabView::DocumentsSubTab> DocumentsTabView::subTab(QStringView raw)
{
    if (raw == QLatin1String("assistant"))
        return DocumentsSubTab::assistant;
    if (raw == QLatin1String("content"))
        return DocumentsSubTab::content;
    return std::nullopt;
}

void DocumentsTabView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A show catches up on what could not be done before it: a payload that came while the tab was
    // hidden, work left waiting for a pop, and a generation sheet asked for before the window was
    // visible.
    applyDeepLink();
    flushAfterPop();
    syncGenerationSheet();
}

// ---- operations ----

void DocumentsTabView::setPayload(const std::optional<SubjectTabPayload>& payload)
{
    // The same payload given again is ignored, so a context refreshed with an unchanged payload
    // does not reopen what the learner has closed.
    if (payload == payload_)
        return;
    payload_ = payload;
    // Lowering the flag arms the new payload. If the tab is hidden now, the call below returns
    // early and showEvent() applies it later.
    didApplyDeepLink_ = false;
    applyDeepLink();
}

void DocumentsTabView::apply(const SubjectDocumentsTabContext& context)
{
    // Replaced before the payload is looked at, because applying the payload reads the context's
    // chat drafts. openSurface() and startWarmupQuiz() use the new callbacks from here on.
    in_.context = context;
    setPayload(context.payload);
}

void DocumentsTabView::setInitialSubTab(DocumentsSubTab subTab)
{
    if (subTab == subTab_)
        return;
    subTab_ = subTab;
    // Changing the sub-tab goes back to the root: every pushed screen and the generation sheet are
    // closed.
    resetNavigation();
}

void DocumentsTabView::showUpload()
{
    showUploadView_ = true;
    sync();
}

void DocumentsTabView::openStudyGuideGenerator()
{
    // The flag stays up until the sheet closes, so a request made while the window is not visible
    // is kept for the next showEvent().
    showStudyGuideGeneration_ = true;
    syncGenerationSheet();
}

void DocumentsTabView::openPage(const QString& fileHash, qint64 page)
{
    openPdfHash_ = fileHash;
    openPdfPageIndex_ = DocumentsPayloadRoute::openPageIndex(page);
    sync();
}

void DocumentsTabView::startWarmupQuiz(const QString& quizId)
{
    // The upload screen goes first, and goes even when no callback is there to switch the tab. A
    // learner coming back from the quiz finds the documents, not the finished upload.
    showUploadView_ = false;
    sync();
    if (!in_.context.onSelectTab)
        return;
    SubjectTabPayload payload;
    payload.quizId = quizId;
    in_.context.onSelectTab(SubjectTab::quizzes, payload);
}

void DocumentsTabView::openSurface(SubjectTab tab)
{
    if (in_.context.onSelectTab)
        in_.context.onSelectTab(tab, std::nullopt);
}

// Empties all that describes the pushed chat, without calling sync(); the callers do that. The
// opened chat in the shared drafts goes too, otherwise applyDeepLink() would bring a closed chat
// back when the tab is built again.
void DocumentsTabView::clearChat()
{
    openConversationId_.reset();
    openConversationDraft_.reset();
    openConversationOpening_.clear();
    openConversationAttachments_.reset();
    openConversationTeaching_ = false;
    seedsNewChat_ = false;
    restoresChat_ = false;
    if (in_.context.chatDrafts)
        in_.context.chatDrafts->opened.reset();
}

void DocumentsTabView::uploadFromReader()
{
    // Set before sync(), which queues flushAfterPop() once the root is back. If another screen
    // lies under the reader, the upload keeps waiting until that one has gone as well.
    uploadAfterPop_ = true;
    openPdfHash_.reset();
    openPdfPageIndex_.reset();
    sync();
}

void DocumentsTabView::resetNavigation()
{
    // Tested before the fields are emptied, while it can still be seen that a reader is open. The
    // flag makes routeChat() hold a chat back until handleReaderGone() lowers it.
    if (openPdfHash_ || homeModel()->openPdf())
        readerClosing_ = true;
    openPdfHash_.reset();
    openPdfPageIndex_.reset();
    clearChat();
    // Work still waiting is dropped along with the screens, or a parked chat would open over the
    // root just returned to.
    chatAfterPop_.reset();
    uploadsWhenEmpty_ = false;
    openDocumentId_.reset();
    openStudyGuidesFileHash_.reset();
    showStudyGuidesList_ = false;
    showUploadView_ = false;
    showStudyGuideGeneration_ = false;
    // The tab's own fields are already empty at this point. The home model's changed signal is
    // wired to sync(), so a pass started from one of these setters must not find a field that
    // still asks for its screen.
    DocumentsHomeModel* home = homeModel();
    home->setOpenDocument(std::nullopt);
    home->setShowsNewNote(false);
    home->setOpenPdf(std::nullopt);
    sync();
    syncGenerationSheet();
}

void DocumentsTabView::uploadIfEmpty()
{
    DocumentsHomeModel* home = homeModel();
    // Runs on each change of the home model and does nothing until an empty payload has asked for
    // it and the files have been read.
    if (!uploadsWhenEmpty_ || home->files()->isLoading() || !home->files()->hasListedFiles())
        return;
    // The request is spent at the first listing whether or not the upload opens. Files removed
    // later therefore do not bring the upload screen up by themselves.
    uploadsWhenEmpty_ = false;
    // Not over something the learner opened meanwhile.
    if (home->showsAddMaterials() && stack_->currentWidget() == split_)
        showUpload();
}

void DocumentsTabView::flushAfterPop()
{
    // The exchange lowers the flag before showUpload() runs sync() again. With both an upload and
    // a chat waiting, the upload is pushed first and the chat ends up on top of it.
    if (std::exchange(uploadAfterPop_, false))
        showUpload();
    handleReaderGone();
}

// ---- payloads and chats ----

void DocumentsTabView::applyDeepLink()
{
    // A payload is applied once and while visible. setPayload() lowers the flag for a new one, and
    // showEvent() tries again for one that arrived in hiding.
    if (didApplyDeepLink_ || !isVisible())
        return;
    didApplyDeepLink_ = true;
    // Built again after a visit to another place, with nothing new asked: the chat left here is back.
    const auto& drafts = in_.context.chatDrafts;
    if ((!payload_ || isEmptyPayload(payload_)) && drafts && drafts->opened) {
        const SubjectChatDrafts::Opened left = *drafts->opened;
        openConversationId_ = left.conversationId;
        // Without a conversation id the chat left here had not been created yet, so it is opened
        // as a new chat with its text and attachments.
        seedsNewChat_ = !left.conversationId;
        openConversationDraft_ = left.text;
        openConversationOpening_ = left.opening;
        openConversationAttachments_ = left.attachments.isEmpty() ? std::nullopt : std::optional(left.attachments);
        openConversationTeaching_ = left.teaching;
        // Spent by makeScreen(), which then puts the saved text into the composer itself.
        restoresChat_ = true;
        sync();
        return;
    }
    // An empty payload (a new subject's, a link naming only the place) lands on the upload screen
    // only when the subject has nothing to list yet; that is known once its files have been read.
    if (isEmptyPayload(payload_)) {
        uploadsWhenEmpty_ = true;
        uploadIfEmpty();
        return;
    }
    const QPointer<DocumentsTabView> self(this);
    if (payload_) {
        // A draft takes precedence over the payload's route: a payload with both a file page and a
        // draft opens a chat about the page, not the reader.
        if (const auto draft = nonBlank(payload_->chatDraft)) {
            // Queued, so that the chat is routed after the show or payload change in progress has
            // finished. The call carries its own copy of the chat, and a payload set meanwhile
            // does not alter it.
            QMetaObject::invokeMethod(this, [self, chat = RoutedChat(SeedChat{payload_, *draft})] {
                if (self)
                    self->routeChat(chat);
            }, Qt::QueuedConnection);
            return;
        }
    }
    const auto route = DocumentsPayloadRoute::of(payload_);
    if (!route)
        return;
    switch (route->kind) {
    case PayloadRoute::Kind::pdf:
        openPdfHash_ = route->id;
        // No page in the route means no index here, and reader() then starts at index 0.
        openPdfPageIndex_ = route->page ? std::optional(DocumentsPayloadRoute::openPageIndex(*route->page)) : std::nullopt;
        break;
    case PayloadRoute::Kind::thread:
        QMetaObject::invokeMethod(this, [self, chat = RoutedChat(ThreadChat{*route->id})] {
            if (self)
                self->routeChat(chat);
        }, Qt::QueuedConnection);
        // A thread is opened by the queued call, which runs sync() itself; the other kinds have
        // set their fields and go on to the sync() below.
        return;
    case PayloadRoute::Kind::document:
        openDocumentId_ = route->id;
        break;
    case PayloadRoute::Kind::studyGuides:
        openStudyGuidesFileHash_ = route->id;
        showStudyGuidesList_ = true;
        break;
    }
    sync();
}

// Opens a chat now, or parks it while a reader is on its way out. closeReader() raises
// readerClosing_, so a chat that finds a reader open always takes the parked path. A second chat
// routed in the meantime replaces the first.
void DocumentsTabView::routeChat(const RoutedChat& chat)
{
    if (openPdfHash_ || homeModel()->openPdf())
        closeReader();
    if (readerClosing_) {
        chatAfterPop_ = chat;
        return;
    }
    showRoutedChat(chat);
}

void DocumentsTabView::closeReader()
{
    // Raised before the fields change, because setOpenPdf() can already set off a sync(). Both
    // readers are closed, the tab's own and the home's, whichever one is open.
    readerClosing_ = true;
    openPdfHash_.reset();
    openPdfPageIndex_.reset();
    homeModel()->setOpenPdf(std::nullopt);
    sync();
}

void DocumentsTabView::handleReaderGone()
{
    // Lowered before the waiting chat is shown, and the chat is taken out of its slot first, so
    // that it opens once. With nothing waiting, this just marks the reader as gone.
    readerClosing_ = false;
    if (auto chat = std::exchange(chatAfterPop_, std::nullopt))
        showRoutedChat(*chat);
}

void DocumentsTabView::showRoutedChat(const RoutedChat& chat)
{
    if (const auto* thread = std::get_if<ThreadChat>(&chat)) {
        seedsNewChat_ = false;
        openConversationId_ = thread->conversationId;
    } else {
        const auto& seed = std::get<SeedChat>(chat);
        seedChat(seed.payload, seed.draft);
    }
    sync();
}

// Fills the chat's fields and leaves sync() to the caller. A payload whose conversation id is " c1
// " opens "c1" with the draft; a blank or missing id sets seedsNewChat_, which is what makes
// wants() ask for a chat that has no id.
void DocumentsTabView::seedChat(const std::optional<SubjectTabPayload>& payload, const QString& draft)
{
    const auto conversation = payload ? nonBlank(payload->conversationId) : std::nullopt;
    openConversationDraft_ = draft;
    // Kept apart from the draft, since the view also receives it as the text the learner did not
    // type.
    openConversationOpening_ = draft;
    openConversationAttachments_ = DocumentsPayloadRoute::pageAttachments(payload);
    // An unset teaching value counts as off, just like a missing payload.
    openConversationTeaching_ = payload && payload->chatTeaching == true;
    openConversationId_ = conversation;
    seedsNewChat_ = !conversation;
}

void DocumentsTabView::handOffExcerpt(const PdfExcerptHandoff& handoff)
{
    // The reader is closed first and the chat parked afterwards. This order works because sync()
    // queues the follow-up that collects chatAfterPop_, so it cannot run before this method has
    // returned to the event loop.
    closeReader();
    SubjectTabPayload payload;
    payload.fileHash = handoff.fileHash;
    payload.page = handoff.excerpt.pageNumber;
    payload.chatTeaching = handoff.intent == PdfExcerptIntent::teach;
    chatAfterPop_ = SeedChat{payload, handoff.seedText};
}

// ---- the stack ----

bool DocumentsTabView::wants(Pushed screen) const
{
    const DocumentsHomeModel* home = homeModel();
    // Each case must test the same state that clearField() empties and makeScreen() reads. Were
    // one to stay true after clearField(), the screen would be built again in the very next pass.
    switch (screen) {
    case Pushed::homeReader:
        return home->openPdf().has_value();
    case Pushed::reader:
        return openPdfHash_.has_value();
    case Pushed::chat:
        return openConversationId_ || seedsNewChat_;
    case Pushed::editor:
        return openDocumentId_.has_value();
    case Pushed::homeEditor:
        return home->openDocument().has_value();
    case Pushed::newNote:
        return home->showsNewNote();
    case Pushed::studyGuides:
        return showStudyGuidesList_;
    case Pushed::upload:
        return showUploadView_;
    }
    return false;
}

void DocumentsTabView::sync()
{
    // Building or removing a screen can change the home model, which calls back into sync(). Such
    // a call asks for another pass instead of altering pushed_ in the middle of a loop.
    if (syncing_) {
        syncAgain_ = true;
        return;
    }
    syncing_ = true;
    bool readerLeft = false;
    // Root, current screen and keyboard are noted before anything is removed. Afterwards the focus
    // may have moved, and it could no longer be told where the learner was.
    const bool wasAtRoot = stack_->currentWidget() == split_;
    QWidget* before = stack_->currentWidget();
    const KeyboardConventions::KeyboardBefore opener(before);
    do {
        syncAgain_ = false;
        // Goes from the top down, so that removeAt() does not shift entries that are still to be
        // visited.
        for (qsizetype i = pushed_.size() - 1; i >= 0; --i) {
            auto& [screen, widget] = pushed_[i];
            // An entry whose widget was destroyed elsewhere is dropped as well. If its screen is
            // still wanted, the loop below builds a new one.
            if (wants(screen) && widget)
                continue;
            if (widget) {
                readerLeft = readerLeft || screen == Pushed::reader || screen == Pushed::homeReader;
                stack_->removeWidget(widget);
                widget->hide();
                // Deletion waits for the event loop, since the removed screen's own back button
                // may be what led here.
                widget->deleteLater();
            }
            pushed_.removeAt(i);
        }
        // This order matters for screens that become wanted in the same pass: a later one lands on
        // top. Screens already open keep their places, so an editor opened from the study guides
        // goes above them.
        for (const Pushed screen : {Pushed::homeReader, Pushed::reader, Pushed::chat, Pushed::editor, Pushed::homeEditor,
                                    Pushed::newNote, Pushed::studyGuides, Pushed::upload}) {
            const bool present = std::any_of(pushed_.cbegin(), pushed_.cend(), [screen](const auto& p) { return p.first == screen; });
            if (wants(screen) && !present) {
                QWidget* widget = makeScreen(screen);
                stack_->addWidget(widget);
                pushed_.append({screen, widget});
            }
        }
        // The newest entry is shown; with none left the root is back.
        stack_->setCurrentWidget(pushed_.isEmpty() ? split_ : pushed_.last().second.data());
    } while (syncAgain_);
    syncing_ = false;
    // Runs once, after the last pass, so that the keyboard goes from the screen the learner was on
    // straight to the final one and not through those in between.
    handOverTheKeyboard(before, opener);
    // The root back on screen runs what waited for it (which includes a reader's going); else a
    // reader has gone once the event loop took it off the screen.
    if (!wasAtRoot && stack_->currentWidget() == split_)
        QMetaObject::invokeMethod(this, &DocumentsTabView::flushAfterPop, Qt::QueuedConnection);
    else if (readerLeft)
        QMetaObject::invokeMethod(this, &DocumentsTabView::handleReaderGone, Qt::QueuedConnection);
}

void DocumentsTabView::handOverTheKeyboard(QWidget* before, const KeyboardConventions::KeyboardBefore& opener)
{
    QWidget* now = stack_->currentWidget();
    // Nothing to hand over when the same screen is still on top, for instance when one beneath it
    // was removed.
    if (now == before || !now)
        return;
    // Entries whose screen has been deleted can no longer be returned to.
    keyboardBelow_.removeIf([](const auto& entry) { return !entry.first; });
    const auto back = std::find_if(keyboardBelow_.begin(), keyboardBelow_.end(), [now](const auto& entry) { return entry.first == now; });
    // An entry for the current screen means a return to it; no entry means that a screen came over
    // another, or that the keyboard was not taken when this one was covered.
    if (back == keyboardBelow_.end()) {
        // A screen came over the one the learner was on: the keyboard goes into it (to its marked
        // first field, else Tab starts in it), and comes back to where it was once it goes.
        // A screen opened to act in takes the keyboard wherever it was.
        if (opener.held() || now->property(actsInProperty).toBool()) {
            keyboardBelow_.append({before, opener});
            KeyboardConventions::landIn(now);
        }
        return;
    }
    const KeyboardConventions::KeyboardBefore kept = back->second;
    // The entries above go too, since their screens are no longer beneath anything. With entries
    // for the root and the study guides, a jump from the editor straight to the root removes both.
    keyboardBelow_.erase(back, keyboardBelow_.end());
    QWidget* control = kept.control();
    // The earlier control gets the keyboard back if it is still visible, enabled and inside this
    // screen. Otherwise, for example when its row was deleted meanwhile, the screen's landing stop
    // takes its place.
    QWidget* to = control && control->isVisible() && control->isEnabled() && now->isAncestorOf(control) ? control : nullptr;
    if (!to)
        to = KeyboardConventions::landingStopIn(now);
    // A screen opened to act in took the keyboard from wherever it was: it comes back here.
    if (!kept.handTo(to) && to)
        to->setFocus(Qt::OtherFocusReason);
}

// The way back from a pushed screen: it empties the state that wants() tests, and the sync() at
// the end removes the widget.
void DocumentsTabView::clearField(Pushed screen)
{
    DocumentsHomeModel* home = homeModel();
    switch (screen) {
    case Pushed::homeReader:
        home->setOpenPdf(std::nullopt);
        break;
    case Pushed::reader:
        openPdfHash_.reset();
        openPdfPageIndex_.reset();
        break;
    case Pushed::chat:
        // Leaving by the back button also forgets the chat in the shared drafts, so it is not
        // restored on the next visit.
        clearChat();
        break;
    case Pushed::editor:
        openDocumentId_.reset();
        break;
    case Pushed::homeEditor:
        home->setOpenDocument(std::nullopt);
        break;
    case Pushed::newNote:
        home->setShowsNewNote(false);
        break;
    case Pushed::studyGuides:
        showStudyGuidesList_ = false;
        openStudyGuidesFileHash_.reset();
        break;
    case Pushed::upload:
        showUploadView_ = false;
        break;
    }
    sync();
}

void DocumentsTabView::returnToFirstScreen()
{
    // The upload and the study guides give way; a reader, a note or a chat under way stays.
    for (const Pushed screen : {Pushed::upload, Pushed::studyGuides})
        clearField(screen);
}

QWidget* DocumentsTabView::reader(const QString& fileHash, std::optional<qint64> pageIndex, bool processing, bool fromHome)
{
    const auto& factory = in_.dependencies.documentsDependencies.pdfViewer;
    // Without a factory there is no viewer, and without a page index the viewer starts at 0.
    QWidget* screen = factory ? factory(in_.context.setId, fileHash, pageIndex.value_or(0), processing) : nullptr;
    const Pushed field = fromHome ? Pushed::homeReader : Pushed::reader;
    const QPointer<DocumentsTabView> self(this);
    const auto back = [self, field] {
        if (self)
            self->clearField(field);
    };
    // A PdfViewerView is pushed bare, as it asks for its own dismissal through a signal. Any other
    // widget, or the blank one standing in when there is none, is wrapped with the place's back
    // button so the learner can leave it.
    auto* viewer = qobject_cast<PdfViewerView*>(screen);
    if (!viewer)
        return withBack(screen ? screen : new QWidget, back);
    connect(viewer, &PdfViewerView::dismissRequested, this, back);
    viewer->setHandOffs(
        [self, fromHome](const PdfExcerptHandoff& handoff) {
            if (!self)
                return;
            if (fromHome)
                self->homeModel()->setOpenPdf(std::nullopt);
            self->handOffExcerpt(handoff);
        },
        [self, fromHome] {
            if (!self)
                return;
            // The home's reader is closed through the home model, which owns its state; the tab's
            // own one goes through uploadFromReader(), which parks the upload until the root is
            // back.
            if (fromHome)
                self->homeModel()->closeReaderForUpload();
            else
                self->uploadFromReader();
        });
    return viewer;
}

QWidget* DocumentsTabView::makeScreen(Pushed screen)
{
    // Called from sync() right after wants() has said yes for the screen. The cases below rely on
    // this when they dereference the open file, hash or document without a test.
    const QPointer<DocumentsTabView> self(this);
    const auto back = [self, screen] {
        if (self)
            self->clearField(screen);
    };
    const DocumentsFeatureDependencies& documents = in_.dependencies.documentsDependencies;
    switch (screen) {
    case Pushed::homeReader: {
        const SetFile file = *homeModel()->openPdf();
        return reader(file.id, DocumentsHomeRules::readerStartPage(file, homeModel()->openPdfPage()),
                      file.ingestState == SetFileIngestState::processing, true);
    }
    case Pushed::reader:
        return reader(*openPdfHash_, openPdfPageIndex_, false, false);
    case Pushed::chat: {
        // A copy, because the uploadFile set on it belongs to this pushed chat alone.
        ChatFeatureDependencies chat = in_.dependencies.chatDependencies;
        // Shown here, off the chats' own stack: an upload leaves the chat, then opens the upload screen.
        // The chat goes for good: its unsent question is asked about first.
        chat.uploadFile = [self] {
            if (!self)
                return;
            // Looked up by name when an upload is asked for, since the page does not exist yet
            // while this callback is being made. Without it the question is put over the whole
            // tab.
            QWidget* page = self->findChild<QWidget*>(QStringLiteral("documents.chat.page"));
            LeaveQuestion::of(self)->askBeforeLeaving([self] {
                // Tested again, because the answer may come after the tab has gone.
                if (!self)
                    return;
                self->clearChat();
                self->showUpload();
            }, LeaveReach::session, page ? page : self.data());
        };
        // A chat seeded with a request (an excerpt's Teach, Flashcards or Quiz, a draft) is opened
        // to act in: the keyboard lands in its composer, with the quote, not on the back link.
        const bool actsIn = (openConversationDraft_ && !openConversationDraft_->isEmpty())
                            || (openConversationAttachments_ && !openConversationAttachments_->isEmpty());
        // Kept with the workspace as it goes on, so a visit to another place does not lose it.
        const std::shared_ptr<SubjectChatDrafts> drafts = in_.context.chatDrafts;
        // A new chat gets a title from here; an existing conversation is opened by its id without
        // one.
        const std::optional<QString> title = seedsNewChat_ ? std::optional(tabTr("PDF excerpt")) : std::nullopt;
        if (drafts)
            drafts->opened = SubjectChatDrafts::Opened{.conversationId = openConversationId_,
                                                       .title = title,
                                                       .text = openConversationDraft_.value_or(QString()),
                                                       .attachments = openConversationAttachments_.value_or(QList<ChatAttachment>{}),
                                                       .teaching = openConversationTeaching_,
                                                       .opening = openConversationOpening_};
        // The flag is spent at this build, so a chat opened later from a payload is not mistaken
        // for a restored one.
        const std::optional<QString> restoredText =
            std::exchange(restoresChat_, false) ? openConversationDraft_ : std::optional<QString>();
        // The wrapper calls this with the dependencies the view must use, in place of the ones
        // passed in.
        auto* wrapper = new ChatPopsBeforeUpload(chat, [this, self, actsIn, drafts, title, restoredText,
                                                        opening = openConversationOpening_](const ChatFeatureDependencies& dependencies) {
            auto* view = new ChatView({
                .dependencies = dependencies,
                .scope = ChatScope::subject(in_.context.setId, QString()),
                .options = {.conversationId = openConversationId_,
                            .conversationTitle = title,
                            .initialComposerText = openConversationDraft_,
                            .initialAttachments = openConversationAttachments_,
                            .teaching = openConversationTeaching_,
                            .onConversationCreated =
                                [drafts](const QString& id) {
                                    // The stored chat was made without an id, and gets it here so
                                    // that a later visit reopens the conversation instead of
                                    // starting another. After clearChat() there is no opened
                                    // entry, and a late callback does not revive it.
                                    if (drafts && drafts->opened)
                                        drafts->opened->conversationId = id;
                                }},
                .services = chatTabServices(in_.dependencies),
                .showsNewChat = true,
                .focusesComposer = false,
                .dismissesOnSurface = true,
                // The chips follow the composer, as its text does: a chip added or taken away
                // stays so after a visit to another place.
                .onContextChange =
                    [drafts](const QList<ChatAttachment>& attachments) {
                        if (drafts && drafts->opened)
                            drafts->opened->attachments = attachments;
                    },
                .onComposerChange =
                    [drafts](const QString& text) {
                        if (drafts && drafts->opened)
                            drafts->opened->text = text;
                    },
                .onOpenSurface = [self](SubjectTab tab) {
                    if (self)
                        self->openSurface(tab);
                },
                .untypedText = opening,
            });
            // Into the composer itself: an opening draft goes only to a conversation without messages.
            if (restoredText && !restoredText->isEmpty() && view->viewModel()->screenState().composerText != *restoredText)
                view->viewModel()->setComposerText(*restoredText);
            if (actsIn)
                KeyboardConventions::markLanding(view->composerBar()->composer()->field());
            return view;
        });
        wrapper->setObjectName(QStringLiteral("documents.chat"));
        // The chat's "New chat" pushes a fresh chat over it, with its own Back to this one.
        auto* chats = new ChatNavigationStack(wrapper);
        chats->setObjectName(QStringLiteral("documents.chat.stack"));
        QWidget* page = withBack(chats, back);
        page->setObjectName(QStringLiteral("documents.chat.page"));
        // Set on the page and not on the chat inside it, because handOverTheKeyboard() reads it
        // from the stack's current widget.
        page->setProperty(actsInProperty, actsIn);
        return page;
    }
    case Pushed::editor:
    // Both kinds use the same editor; a new note is simply one without a document id.
    case Pushed::newNote: {
        auto* editor = new SetDocumentEditorView(
            {.dependencies = documents,
             .setId = in_.context.setId,
             .documentId = screen == Pushed::editor ? openDocumentId_ : std::nullopt,
             .clock = in_.clock,
             .random = in_.random},
            in_.deviceZone);
        return withBack(editor, back);
    }
    case Pushed::homeEditor: {
        // Copied here, so that the delete callback still knows its document after the home model
        // has let go of it.
        const SetDocumentListItem document = *homeModel()->openDocument();
        const QPointer<DocumentsHomeModel> home(homeModel());
        auto* route = new DocumentsEditorRoute({
            .dependencies = documents,
            .document = document,
            .setId = in_.context.setId,
            .onDelete = [home, document] {
                if (home)
                    home->deleteDocument(document);
            },
            .onDismiss = back,
            .clock = in_.clock,
            .random = in_.random,
            .zone = in_.deviceZone,
        });
        return withBack(route, back);
    }
    case Pushed::studyGuides: {
        auto* list = new StudyGuidesListView({
            .model = new StudyGuidesListViewModel(documents, in_.context.setId, openStudyGuidesFileHash_),
            .pendingStore = in_.pendingStore,
            .onGenerateStudyGuide = [self] {
                if (self)
                    self->openStudyGuideGenerator();
            },
            .onUploadPDF = [self] {
                if (self)
                    self->showUpload();
            },
            .onOpenGuide = [self](const SetDocumentListItem& guide) {
                if (!self)
                    return;
                // The list's own flag stays set, so the guide's editor is pushed over the list and
                // Back returns to it.
                self->openDocumentId_ = guide.id;
                self->sync();
            },
            .zone = in_.deviceZone,
        });
        return withBack(list, back);
    }
    case Pushed::upload: {
        std::function<void(const QString&)> warmup;
        // Left empty when no callback can switch the tab, so that the upload screen is not handed
        // a quiz start that leads nowhere.
        if (in_.context.onSelectTab)
            warmup = [self](const QString& quizId) {
                if (self)
                    self->startWarmupQuiz(quizId);
            };
        return withBack(new UploadView(in_.uploadViewModel, UploadSourceKind::pdf, std::move(warmup)), back);
    }
    }
    // Reached for a value outside the enum; sync() still receives a widget that it can add to the
    // stack.
    return new QWidget;
}

void DocumentsTabView::syncGenerationSheet()
{
    // Lowering the flag closes an open sheet, and with none open there is nothing to do.
    if (!showStudyGuideGeneration_) {
        if (generationSheet_)
            generationSheet_->dismiss();
        return;
    }
    // A sheet already up is kept instead of being doubled. While the window is hidden nothing is
    // presented, and the raised flag lets showEvent() try again.
    if (generationSheet_ || !window()->isVisible())
        return;
    auto* flow = new GenerationFlowViewModel({
        .dependencies = in_.dependencies.generationDependencies,
        .setId = in_.context.setId,
        .preselectedFileHash = std::nullopt,
        .importQuestions = false,
        .prefilledRequest = std::nullopt,
        .pendingStore = in_.pendingStore,
    });
    auto* view = new GenerationFlowView(flow, {.tool = GenerationFlowTool::studyGuide});
    auto* sheet = new SorvelPeekSheet(view->sheetTitle(), std::nullopt, view);
    view->setPeekSheet(sheet);
    sheet->requestDetent(SorvelPeekSheet::Detent::large);
    const QPointer<DocumentsTabView> self(this);
    // The callback lowers the flag as the sheet goes, or the next showEvent() would present it
    // once more.
    generationSheet_ = SorvelSheetHost::present(this, sheet, [self] {
        if (self)
            self->showStudyGuideGeneration_ = false;
    });
}

} // namespace sorvel

#include "moc_DocumentsTabView.cpp"
