// The documents place of the demo subject offscreen, driven by mouse and keys: the home beside the
// chats, what its rows and sheets open, the reader's hand-offs and payloads.
#include "SorvelPlaces/Documents/DocumentsHomeModel.h"
#include "SorvelPlaces/Documents/DocumentsHomeView.h"
#include "SorvelPlaces/Documents/DocumentsTabView.h"
#include "SorvelAppShared/SessionFixture.h"
#include "SorvelAppShared/Session/SessionScope.h"
#include "SorvelAppShared/ShownWidgets.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelFeatureChat/ChatView/ChatView.h"
#include "SorvelFeatureChat/ViewModel/ChatViewModel.h"
#include "SorvelFeatureContracts/Stores/PendingGenerationsStore.h"
#include "SorvelDomain/Repositories/ForwardingDocumentsRepository.h"
#include "SorvelFeatureDocuments/SetFilesViewModel.h"
#include "SorvelFeatureDocuments/Reader/PdfExcerptHandoff.h"
#include "SorvelFeatureDocuments/SetDocuments/SetDocumentEditorView.h"
#include "SorvelFeatureDocuments/StudyGuides/StudyGuidesListView.h"
#include "SorvelFeatureDocuments/Viewer/PdfViewerView.h"
#include "SorvelFeatureGeneration/GenerationFlow/GenerationFlowViewModel.h"
#include "SorvelFeatureGeneration/GenerationFlow/GenerationFlowView.h"
#include "SorvelFeatureGeneration/Upload/UploadSessions.h"
#include "support/Mocks/SetFilesRepositoryMock.h"
#include "support/Settle.h"

#include <QAbstractButton>
#include <QTest>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

const QString demoSet = QStringLiteral("demo-set-1");
// Also the last part of the file row's object names, as in documents.file.open.demo-file-hash.
const QString demoFile = QStringLiteral("demo-file-hash");

// Lets a payload be written in place, as an argument or in a table of cases: the callback sets the
// fields a case is about and the others keep their defaults.
SubjectTabPayload payload(const std::function<void(SubjectTabPayload&)>& fill)
{
    SubjectTabPayload p;
    fill(p);
    return p;
}

// Runs the tab inside a session in demo mode. What open() hands over depends on setFiles and
// filesDeletable, so a test sets them before calling it; a later change does not reach the tab
// already made.
class DocumentsTabTest : public SessionFixture {
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        start().authSession()->enterDemoMode();
    }
    void TearDown() override
    {
        // The tab goes first because it holds the address of pending and repositories taken from
        // the session. Widgets released with deleteLater go only when their DeferredDelete events
        // are delivered, so these are sent by hand before the base fixture's own teardown runs.
        tab.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SessionFixture::TearDown();
    }

    // Returns the tab once its window is exposed. Without a payload the home is what opens, so it
    // also waits for the demo file's row; with one, another screen may be on top and the test does
    // its own waiting. The reference is good until tab is reset or open() runs again.
    DocumentsTabView& open(std::optional<SubjectTabPayload> payload = std::nullopt)
    {
        const auto scope = environment->sessionScope();
        SubjectWorkspaceDependencies dependencies = scope->featureDependencyFactory()->makeSubjectWorkspaceDependencies();
        if (setFiles)
            dependencies.documentsDependencies.setFilesRepository = setFiles;
        if (filesDeletable)
            dependencies.documentsDependencies.documentsRepository =
                std::make_shared<DeletableFiles>(dependencies.documentsDependencies.documentsRepository);
        SubjectDocumentsTabContext context{
            .setId = demoSet,
            .payload = std::move(payload),
            .onSelectTab = [this](SubjectTab place, const std::optional<SubjectTabPayload>& with) {
                selected << std::pair{place, with};
            },
        };
        // The seeded generator and the UTC zone keep a run the same on whatever machine it takes
        // place.
        tab = std::make_unique<DocumentsTabView>(DocumentsTabInputs{
            .context = context,
            .dependencies = dependencies,
            .uploadViewModel = scope->uploadSessions().viewModelForSet(demoSet),
            .clock = clock,
            .random = std::make_shared<SeededRandom>(7),
            .deviceZone = QTimeZone::utc(),
            .pendingStore = &pending,
        });
        tab->resize(1300, 860);
        tab->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(tab.get()));
        // Asks the tab's own context, since the payload parameter has been moved from by this
        // point.
        if (!tab->context().payload) {
            EXPECT_TRUE(processEventsUntil([&] { return fileRowShown(); })) << "the demo file is listed";
        }
        return *tab;
    }

    bool fileRowShown() const { return shownWidget(QStringLiteral("documents.file.open.") + demoFile) != nullptr; }

    // A click where the learner sees the widget: it must be the widget the window finds there.
    void clickShown(const QString& name)
    {
        QWidget* widget = nullptr;
        ASSERT_TRUE(processEventsUntil([&] { return (widget = shownWidget(name)) != nullptr; })) << name.toStdString();
        QWidget* window = widget->window();
        const QPoint at = widget->mapTo(window, widget->rect().center());
        // QTest::mouseClick delivers to the widget it is given even when something lies on top, so
        // coverage is checked here. childAt returns the deepest child at the point: that may be a
        // label inside the wanted button, hence isAncestorOf. Null, where the window has no child
        // there, passes.
        QWidget* hit = window->childAt(at);
        ASSERT_TRUE(!hit || hit == widget || widget->isAncestorOf(hit))
            << name.toStdString() << " is covered by " << hit->metaObject()->className();
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        settleOrFail();
    }

    // Returns null when the time runs out instead of failing, so the caller chooses between
    // EXPECT_NE and ASSERT_NE.
    QWidget* waitShown(const QString& name)
    {
        QWidget* widget = nullptr;
        processEventsUntil([&] { return (widget = shownWidget(name)) != nullptr; });
        return widget;
    }

    // In place of the demo's files when set.
    std::shared_ptr<MockSetFilesRepository> setFiles;
    // The demo's documents, but with files that may be deleted, as a learner's own are.
    struct DeletableFiles final : ForwardingDocumentsRepository {
        using ForwardingDocumentsRepository::ForwardingDocumentsRepository;
        std::optional<QString> fileDeleteRefusal(const QString&, const QString&) override { return std::nullopt; }
    };
    bool filesDeletable = false;
    // Declared before tab, so it is destroyed after it; clock is the base fixture's and is ready
    // when this initialiser runs.
    PendingGenerationsStore pending{nullptr, clock};
    QList<std::pair<SubjectTab, std::optional<SubjectTabPayload>>> selected;
    std::unique_ptr<DocumentsTabView> tab;
};

TEST_F(DocumentsTabTest, TheHomeStandsBesideTheChatsWithItsControlsInReach)
{
    DocumentsTabView& place = open();
    EXPECT_EQ(place.currentScreen()->objectName(), QStringLiteral("documents.split"));
    EXPECT_NE(waitShown(QStringLiteral("chat.threads")), nullptr);
    // One of the widths must be a double, or integer division would give 0. At a width of 1300 the
    // home should take 715 pixels, give or take 26.
    EXPECT_NEAR(double(place.home()->width()) / place.width(), 0.55, 0.02);
    clickShown(QStringLiteral("documents.uploadPDFs"));
    EXPECT_NE(waitShown(QStringLiteral("upload.choose")), nullptr);
}

// A guide asked for from the home shows there, under the study guides, from its start until its
// error is dismissed, and its failure says so in place.
TEST_F(DocumentsTabTest, AGuideBeingGeneratedShowsOnTheHomeUntilItEnds)
{
    open();
    EXPECT_NE(waitShown(QStringLiteral("documents.guides.empty")), nullptr);
    // The row's object name ends in the id returned here, so one name finds the row both while it
    // runs and after it has failed.
    const QString id = pending.begin(demoSet, PendingGenerationKind::studyGuide, QStringLiteral("Demo.pdf"));
    const QString row = QStringLiteral("pendingGeneration.") + id;
    ASSERT_NE(waitShown(row), nullptr);
    EXPECT_EQ(shownWidget(QStringLiteral("documents.guides.empty")), nullptr) << "a running guide is not \"none yet\"";
    // Another subject's guide is not this one's.
    pending.begin(QStringLiteral("other-set"), PendingGenerationKind::studyGuide, QStringLiteral("Other.pdf"));
    // Ending with a text does not drop the record: it stays as a failed one, and its row shows the
    // text until Dismiss.
    pending.end(demoSet, id, SorvelDomainEvent::Area::notes, QStringLiteral("The guide could not be made."));
    ASSERT_TRUE(processEventsUntil([&] {
        // Looked up afresh on each pass, because the text may arrive in a rebuilt widget and a
        // pointer kept from before could dangle.
        QWidget* failed = shownWidget(row);
        auto* detail = failed ? failed->findChild<ThemedText*>(QStringLiteral("pendingJob.detail")) : nullptr;
        return detail && detail->text() == QStringLiteral("The guide could not be made.");
    }));
    clickShown(QStringLiteral("pendingJob.dismiss"));
    EXPECT_TRUE(processEventsUntil([&] { return !shownWidget(row); }));
    EXPECT_NE(waitShown(QStringLiteral("documents.guides.empty")), nullptr);
    // Dismissing must remove the record from the store, not just the widget. The other subject's
    // record has not been ended, but it does not count among this subject's guides.
    EXPECT_TRUE(pending.records(demoSet, PendingGenerationKind::studyGuide).isEmpty());
}

} // namespace

namespace {

// One row of the file sheet and the flow it should lead to: name ends the test's name, row is the
// object name to click, and the other two are the flow's expected settings. Importing questions
// uses the quiz tool too, so importQuestions is what tells those two cases apart.
struct FollowUpCase {
    const char* name;
    const char* row;
    GenerationFlowTool tool;
    bool importQuestions;
};

class SheetFollowUps : public DocumentsTabTest, public ::testing::WithParamInterface<FollowUpCase> {};

TEST_P(SheetFollowUps, TheFileSheetGoesBeforeTheGenerationSheetComes)
{
    const FollowUpCase& c = GetParam();
    DocumentsTabView& place = open();
    clickShown(QStringLiteral("documents.file.more.") + demoFile);
    ASSERT_NE(waitShown(QStringLiteral("documents.fileSheet.sheet")), nullptr);
    bool sawBoth = false;
    clickShown(QString::fromLatin1(c.row));
    GenerationFlowView* flow = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        // Both sheets are sampled before the return, since the wait ends on the first pass that
        // finds the flow and that very pass has to be checked too. Once true, sawBoth stays true.
        sawBoth = sawBoth || (shownWidget<GenerationFlowView>() && shownWidget(QStringLiteral("documents.fileSheet.sheet")));
        return (flow = shownWidget<GenerationFlowView>()) != nullptr;
    }));
    EXPECT_FALSE(sawBoth) << "one sheet at a time";
    EXPECT_EQ(flow->options().tool, c.tool);
    EXPECT_EQ(flow->viewModel()->importQuestions(), c.importQuestions);
    EXPECT_EQ(place.homeModel()->sheet()->kind, DocumentsSheet::Kind::generate);
}

// Gives names such as Rows/SheetFollowUps.TheFileSheetGoesBeforeTheGenerationSheetComes/quiz.
// GoogleTest wants the last part unique and free of spaces and punctuation, so keep
// FollowUpCase::name to one plain word.
INSTANTIATE_TEST_SUITE_P(Rows, SheetFollowUps,
                         ::testing::Values(FollowUpCase{"quiz", "documents.generate.quiz", GenerationFlowTool::quiz, false},
                                           FollowUpCase{"import", "documents.importQuestions", GenerationFlowTool::quiz, true},
                                           FollowUpCase{"guide", "documents.generate.studyGuide",
                                                        GenerationFlowTool::studyGuide, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DocumentsTabTest, DeletingFromTheFileSheetAsksOnlyOnceTheSheetHasGone)
{
    // Set before open(), which wraps the repository at that moment. Without it the demo's refusal
    // would come up in place of the question.
    filesDeletable = true;
    DocumentsTabView& place = open();
    clickShown(QStringLiteral("documents.file.more.") + demoFile);
    ASSERT_NE(waitShown(QStringLiteral("documents.deletePdf")), nullptr);
    clickShown(QStringLiteral("documents.deletePdf"));
    QWidget* question = nullptr;
    ASSERT_TRUE(processEventsUntil([&] { return (question = shownWidget<QWidget>(QStringLiteral("documents.deleteFile"))); }));
    EXPECT_EQ(place.home()->sheetHost(), nullptr);
    const QList<ThemedText*> lines = question->findChildren<ThemedText*>();
    // Asserted rather than expected, because the next lines index the list.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0]->text(), QStringLiteral("Delete this PDF?"));
    EXPECT_TRUE(lines[1]->text().startsWith(QStringLiteral("Generated flashcards")));
    clickShown(QStringLiteral("documents.deleteFile.cancel"));
    // Cancel has to clear the model's file too; hiding the question alone would leave the delete
    // waiting.
    EXPECT_TRUE(processEventsUntil([&] { return !place.homeModel()->fileToDelete(); })) << "Keep PDF leaves the file";
    EXPECT_TRUE(fileRowShown());
}

// The demo's PDF is not deleted: its file sheet's Delete says so at once, once the sheet has gone,
// and asks nothing.
TEST_F(DocumentsTabTest, DeletingTheDemosPdfIsRefusedBeforeAnyQuestion)
{
    DocumentsTabView& place = open();
    clickShown(QStringLiteral("documents.file.more.") + demoFile);
    ASSERT_NE(waitShown(QStringLiteral("documents.deletePdf")), nullptr);
    clickShown(QStringLiteral("documents.deletePdf"));
    QWidget* alert = nullptr;
    ASSERT_TRUE(processEventsUntil([&] { return (alert = shownWidget<QWidget>(QStringLiteral("documents.error.alert"))); }));
    EXPECT_EQ(place.home()->sheetHost(), nullptr);
    EXPECT_EQ(shownWidget<QWidget>(QStringLiteral("documents.deleteFile")), nullptr) << "asked before the refusal";
    EXPECT_FALSE(place.homeModel()->fileToDelete());
    clickShown(QStringLiteral("documents.error.alert.ok"));
    EXPECT_TRUE(processEventsUntil([&] { return !shownWidget<QWidget>(QStringLiteral("documents.error.alert")); }));
    EXPECT_TRUE(fileRowShown());
}

TEST_F(DocumentsTabTest, AnExcerptOpensItsChatOnlyOnceTheReaderHasGone)
{
    DocumentsTabView& place = open();
    clickShown(QStringLiteral("documents.file.open.") + demoFile);
    ASSERT_NE(waitShown(QStringLiteral("pdfViewer.back")), nullptr);
    ASSERT_TRUE(qobject_cast<PdfViewerView*>(place.currentScreen()));
    // Calls the hand-off directly with a made-up excerpt, so the test does not depend on selecting
    // text in a rendered page.
    place.handOffExcerpt({.intent = PdfExcerptIntent::teach,
                          .excerpt = {.selectedText = "cells", .pageNumber = 4},
                          .fileHash = demoFile,
                          .seedText = "Teach me: cells "});
    // These three checks run before events are processed again, so they see the state between the
    // request and the end of the closing, with the chat held in chatAfterPop. A wait placed above
    // them would let the chat open first.
    EXPECT_TRUE(place.isReaderClosing());
    EXPECT_TRUE(place.chatAfterPop().has_value()) << "the chat waits for the reader";
    EXPECT_EQ(place.homeModel()->openPdf(), std::nullopt) << "the home's reader closes too";
    ChatView* chat = nullptr;
    ASSERT_TRUE(processEventsUntil([&] { return (chat = shownWidget<ChatView>()) != nullptr; }));
    EXPECT_FALSE(place.isReaderClosing());
    EXPECT_EQ(shownWidget<PdfViewerView>(), nullptr);
    const ChatScreenState& state = chat->viewModel()->screenState();
    EXPECT_TRUE(state.composerText.startsWith(QStringLiteral("Teach me: cells")));
    EXPECT_TRUE(state.isTeaching);
    // The excerpt's page must be attached just as a payload for page 4 of the same file would
    // attach it, so the expected value comes from the payload route itself.
    EXPECT_EQ(state.attachments, DocumentsPayloadRoute::pageAttachments(payload([](SubjectTabPayload& p) {
                  p.fileHash = demoFile;
                  p.page = 4;
              })));
    clickShown(QStringLiteral("documents.back"));
    EXPECT_TRUE(processEventsUntil([&] { return place.currentScreen()->objectName() == QStringLiteral("documents.split"); }));
}

// The chat an excerpt opens offers "New chat": it opens a new, empty chat over the excerpt's,
// whose Back leads to the excerpt's again with its request still waiting.
TEST_F(DocumentsTabTest, NewChatInAnExcerptsChatOpensAnEmptyChatOverIt)
{
    DocumentsTabView& place = open();
    // Both intents run in one tab. The pass has to end on documents.split, because the next one
    // starts by clicking the file's row there.
    for (const PdfExcerptIntent intent : {PdfExcerptIntent::teach, PdfExcerptIntent::addToChat}) {
        SCOPED_TRACE(title(intent).toStdString());
        clickShown(QStringLiteral("documents.file.open.") + demoFile);
        ASSERT_NE(waitShown(QStringLiteral("pdfViewer.back")), nullptr);
        place.handOffExcerpt({.intent = intent,
                              .excerpt = {.selectedText = "cells", .pageNumber = 4},
                              .fileHash = demoFile,
                              .seedText = "About cells "});
        ChatView* excerpts = nullptr;
        ASSERT_TRUE(processEventsUntil([&] { return (excerpts = shownWidget<ChatView>()) != nullptr; }));
        const QString request = excerpts->viewModel()->screenState().composerText;
        clickShown(QStringLiteral("chat.newChat"));
        ChatView* fresh = nullptr;
        ASSERT_TRUE(processEventsUntil([&] {
            // The excerpt's chat may still be on show for a few passes, so finding a ChatView is
            // not enough: it must be a different one.
            fresh = shownWidget<ChatView>();
            return fresh && fresh != excerpts;
        })) << "New chat opened nothing";
        EXPECT_EQ(fresh->viewModel()->conversationId(), std::nullopt);
        EXPECT_EQ(fresh->viewModel()->screenState().composerText, QString());
        EXPECT_TRUE(fresh->viewModel()->screenState().messages.isEmpty());
        EXPECT_TRUE(fresh->viewModel()->screenState().attachments.isEmpty());
        clickShown(QStringLiteral("chat.back"));
        // The same pointer, not just an equal chat: the excerpt's view has stayed alive under the
        // new one, and its request text with it.
        ASSERT_TRUE(processEventsUntil([&] { return shownWidget<ChatView>() == excerpts; }));
        EXPECT_FALSE(excerpts->viewModel()->opensNewChat());
        EXPECT_EQ(excerpts->viewModel()->screenState().composerText, request);
        clickShown(QStringLiteral("documents.back"));
        ASSERT_TRUE(processEventsUntil([&] { return place.currentScreen()->objectName() == QStringLiteral("documents.split"); }));
    }
}

TEST_F(DocumentsTabTest, AnUploadAskedForInAReaderOpensOnceTheHomeIsBack)
{
    DocumentsTabView& place = open();
    clickShown(QStringLiteral("documents.file.open.") + demoFile);
    ASSERT_NE(waitShown(QStringLiteral("pdfViewer.back")), nullptr);
    // This reader was opened from the home's row, so the home's model closes it. The reader in the
    // second half comes from a payload, and there the place itself is asked.
    place.homeModel()->closeReaderForUpload();
    ASSERT_NE(waitShown(QStringLiteral("upload.choose")), nullptr);
    EXPECT_EQ(shownWidget<PdfViewerView>(), nullptr);
    clickShown(QStringLiteral("documents.back"));
    ASSERT_TRUE(processEventsUntil([&] { return fileRowShown(); }));
    // The request is used up by the first upload screen; if it were kept, coming back to the home
    // would open the upload again.
    EXPECT_EQ(shownWidget(QStringLiteral("upload.choose")), nullptr) << "once only";

    // The place's own reader, opened by a payload, the same way.
    place.setPayload(payload([](SubjectTabPayload& p) { p.fileHash = demoFile; }));
    ASSERT_NE(waitShown(QStringLiteral("pdfViewer.back")), nullptr);
    place.uploadFromReader();
    ASSERT_NE(waitShown(QStringLiteral("upload.choose")), nullptr);
    EXPECT_EQ(shownWidget<PdfViewerView>(), nullptr);
}

TEST_F(DocumentsTabTest, APayloadIsAppliedOnceAndAgainWhenItChanges)
{
    // Pages in payloads count from 1. The draft is whitespace only, so it has to be taken as no
    // draft and the reader opened.
    const auto atPage = [](qint64 page) {
        return payload([page](SubjectTabPayload& p) {
            p.fileHash = demoFile;
            p.page = page;
            p.chatDraft = " \n";
        });
    };
    DocumentsTabView& place = open(atPage(3));
    PdfViewerView* reader = nullptr;
    ASSERT_TRUE(processEventsUntil([&] { return (reader = shownWidget<PdfViewerView>()) != nullptr; }))
        << "a blank draft is no chat request";
    // The reader's index counts from 0, so page 3 becomes 2 and, below, page 5 becomes 4.
    EXPECT_EQ(reader->model().targetPageIndex(), 2);
    clickShown(QStringLiteral("pdfViewer.back"));
    ASSERT_TRUE(processEventsUntil([&] { return shownWidget<PdfViewerView>() == nullptr; }));
    // A newly built payload with equal fields, so sameness is decided by value. The settling that
    // follows gives a wrongly opened reader time to show.
    place.setPayload(atPage(3));
    settleOrFail();
    EXPECT_EQ(shownWidget<PdfViewerView>(), nullptr) << "the same payload routes once";
    place.setPayload(atPage(5));
    ASSERT_TRUE(processEventsUntil([&] { return (reader = shownWidget<PdfViewerView>()) != nullptr; }));
    EXPECT_EQ(reader->model().targetPageIndex(), 4);

    // A draft opens a chat with the page, not the reader.
    place.setPayload(payload([](SubjectTabPayload& p) {
        // Comes while the reader for page 5 is still open. The draft arrives trimmed, as "Explain
        // this", and page 2 becomes the one attachment.
        p.fileHash = demoFile;
        p.page = 2;
        p.chatDraft = "  Explain this ";
    }));
    ChatView* chat = nullptr;
    ASSERT_TRUE(processEventsUntil([&] { return (chat = shownWidget<ChatView>()) != nullptr; }));
    EXPECT_EQ(shownWidget<PdfViewerView>(), nullptr) << "the open reader closed first";
    EXPECT_EQ(chat->viewModel()->screenState().composerText, QStringLiteral("Explain this"));
    EXPECT_EQ(chat->viewModel()->screenState().attachments.size(), 1);
}

TEST_F(DocumentsTabTest, ANewSubTabPopsEverythingWithoutReapplyingThePayload)
{
    // The text must match exactly, case included; an unknown word gives no value instead of a
    // default.
    EXPECT_EQ(DocumentsTabView::subTab(u"assistant"), DocumentsTabView::DocumentsSubTab::assistant);
    EXPECT_EQ(DocumentsTabView::subTab(u"content"), DocumentsTabView::DocumentsSubTab::content);
    EXPECT_EQ(DocumentsTabView::subTab(u"Assistant"), std::nullopt);

    DocumentsTabView& place = open(payload([](SubjectTabPayload& p) { p.fileHash = demoFile; }));
    ASSERT_TRUE(processEventsUntil([&] { return shownWidget<PdfViewerView>() != nullptr; }));
    // open() passes no sub-tab and content is what the tab starts with, so this is no change and
    // must not close the reader.
    place.setInitialSubTab(DocumentsTabView::DocumentsSubTab::content);
    settleOrFail();
    EXPECT_NE(shownWidget<PdfViewerView>(), nullptr) << "the same sub-tab changes nothing";
    EXPECT_FALSE(place.isReaderClosing());

    // A real change starts the closing at once but finishes it later, so isReaderClosing() is read
    // straight after the call and then waited on.
    place.setInitialSubTab(DocumentsTabView::DocumentsSubTab::assistant);
    EXPECT_TRUE(place.isReaderClosing()) << "until the reader has gone";
    ASSERT_TRUE(processEventsUntil([&] { return !place.isReaderClosing(); }));
    EXPECT_EQ(shownWidget<PdfViewerView>(), nullptr);
    EXPECT_EQ(place.currentScreen()->objectName(), QStringLiteral("documents.split"));
    settleOrFail();
    EXPECT_EQ(shownWidget<PdfViewerView>(), nullptr) << "the payload is not applied again";
}

TEST_F(DocumentsTabTest, PayloadsOpenTheGuidesOrADocument)
{
    const struct {
        const char* name;
        SubjectTabPayload payload;
        const char* shown;
    } cases[] = {
        {"the guides", payload([](SubjectTabPayload& p) { p.open = SubjectOpenTarget::studyGuides; }), "studyGuides"},
        {"a document", payload([](SubjectTabPayload& p) { p.documentId = "doc-1"; }), "documents.editor"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.payload);
        const QString shown = QString::fromLatin1(c.shown);
        // The string in shown serves both as an object name to look for and as the key that picks
        // the view type accepted instead.
        EXPECT_TRUE(processEventsUntil([&] {
            return shownWidget(shown) != nullptr || (shown == "studyGuides" && shownWidget<StudyGuidesListView>()) ||
                   (shown == "documents.editor" && shownWidget<SetDocumentEditorView>());
        }));
        // shownWidget() is given no tab to search in, so one left open could answer for the next
        // case.
        tab.reset();
    }
}

// A payload naming nothing (a new subject's, or a link to the place alone) opens the upload screen
// only for a subject with nothing to list: a subject with files shows them.
TEST_F(DocumentsTabTest, AnEmptyPayloadUploadsOnlyIntoAnEmptySubject)
{
    // A payload with no field set is still a payload, so open() does not wait for the file row and
    // the test does it here.
    open(SubjectTabPayload{});
    EXPECT_TRUE(processEventsUntil([&] { return fileRowShown(); })) << "the demo file is listed";
    settleOrFail();
    EXPECT_EQ(shownWidget(QStringLiteral("upload.choose")), nullptr);
    EXPECT_EQ(tab->currentScreen()->objectName(), QStringLiteral("documents.split"));
    tab.reset();

    // Has to be set before open(). The test gives the mock no files, so the place finds nothing to
    // list and goes to the upload.
    setFiles = std::make_shared<MockSetFilesRepository>();
    open(SubjectTabPayload{});
    EXPECT_NE(waitShown(QStringLiteral("upload.choose")), nullptr) << "nothing to list yet";
}

} // namespace
