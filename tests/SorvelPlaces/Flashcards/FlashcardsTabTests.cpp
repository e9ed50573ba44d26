/*
 * Tests the flashcards tab from three sides: static choices checked on plain values, the whole tab
 * over mock repositories with a clock the test moves, and the tab inside a demo session. The
 * widget tests open the tab, click controls by object name and let events run until the expected
 * screen or sheet shows. Effects outside the tab are read from records: counted loads and cache
 * drops, reviewed scopes, and tab switches collected in selected. Sheets close before what they
 * ask for is followed, so baselines are taken first and compared after the closing.
 */
#include "support/Mocks/FlashcardsRepositoryMock.h"
#include "support/Mocks/SetFilesRepositoryMock.h"
#include "SorvelAppShared/SessionFixture.h"
#include "SorvelAppShared/ShownWidgets.h"
#include "SorvelPlaces/Flashcards/FlashcardsTabView.h"
#include "SorvelPlaces/Flashcards/FlashcardAddCardsSheet.h"
#include "SorvelData/Repositories/ImageOcclusionRepositories.h"
#include "SorvelData/Stores/UserDefaultsStore.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDomain/Plan/PlanTask.h"
#include "SorvelFeatureContracts/Stores/PendingGenerationsStore.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionFlowView.h"
#include "SorvelFeatureFlashcards/CardEditor/FlashcardDetailView.h"
#include "SorvelFeatureFlashcards/CardList/FlashcardListView.h"
#include "SorvelFeatureFlashcards/FlashcardReviewerView/FlashcardReviewerView.h"
#include "SorvelFeatureFlashcards/Shelf/FlashcardShelfTutorial.h"
#include "SorvelFeatureGeneration/GenerationFlow/GenerationFlowView.h"
#include "SorvelFeatureGeneration/Upload/UploadView.h"
#include "SorvelFeatureGeneration/Upload/UploadViewModel.h"
#include "support/Settle.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <atomic>

using namespace sorvel;
using namespace sorvel::testing;
using ::testing::Return;

namespace {

// Makes a task with a fixed id and generation. A launcher is attached when a name or a page is
// given, so task("review_flashcards", {}, 4) has one with an empty name, while
// task("someday_kind") has none at all.
SubjectPlanTask task(const QString& kind, const QString& launcher = {}, std::optional<qint64> page = std::nullopt)
{
    SubjectPlanTask result;
    result.id = QStringLiteral("t1");
    result.kind = PlanTaskKind::fromRawText(kind);
    result.observedProgressResetGeneration = 3;
    if (!launcher.isEmpty() || page)
        result.launcher = SubjectPlanTaskLauncher{launcher, QStringLiteral("hash"), page};
    return result;
}

TEST(FlashcardsTab, TheNextPlanTaskOpensTheTabThatStartsIt)
{
    // The payload expected for a launcher page of 4: launcher pages count from 0 and payload pages
    // from 1, so it says 5. It carries the plan task's id and generation, so the tab it opens can
    // tell which task it serves.
    SubjectTabPayload planned;
    planned.planTaskId = QStringLiteral("t1");
    planned.observedProgressResetGeneration = 3;
    planned.fileHash = QStringLiteral("hash");
    planned.page = 5;
    // The payload expected for a launcher page of 0, hence page 1. It has no plan task id: this
    // way just opens the PDF.
    SubjectTabPayload pdf;
    pdf.fileHash = QStringLiteral("hash");
    pdf.page = 1;
    pdf.open = SubjectOpenTarget::pdf;
    struct Case {
        SubjectPlanTask task;
        SubjectTab tab;
        std::optional<SubjectTabPayload> payload;
    };
    // Kind and launcher decide together. With open_document, read_section goes to the home but
    // quiz goes to the documents; practice_set goes to the quizzes with generate_quiz and to the
    // chat with open_pelorn_prompt. A kind the tab does not know falls back to the home with no
    // payload.
    const QList<Case> cases{
        {task("read_section", "open_document", 4), SubjectTab::home, planned},
        {task("quiz", "open_document", 0), SubjectTab::documents, pdf},
        {task("practice_set", "generate_quiz", 4), SubjectTab::quizzes, planned},
        {task("thinking_check", "chat", 4), SubjectTab::quizzes, planned},
        {task("review_flashcards", {}, 4), SubjectTab::flashcards, planned},
        {task("practice_set", "open_pelorn_prompt", 4), SubjectTab::chat, planned},
        {task("chat_reflection", "Chat", 4), SubjectTab::chat, planned},
        {task("someday_kind"), SubjectTab::home, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto [tab, payload] = FlashcardsTabView::nextTaskSelection(c.task);
        EXPECT_EQ(tab, c.tab) << c.task.kind.raw.toStdString();
        EXPECT_EQ(payload, c.payload) << c.task.kind.raw.toStdString();
    }
}

TEST(FlashcardsTab, OnlyReadyPdfsAreOfferedForImageOcclusion)
{
    // The default name ends in .PDF in capitals, so the files that pass also show that the ending
    // is matched without regard to case.
    const auto pdf = [](const QString& id, std::optional<SetFileIngestState> state, const QString& name = {}) {
        SetFile file;
        file.id = id;
        file.fileName = name.isEmpty() ? id + QStringLiteral(".PDF") : name;
        file.ingestState = state;
        return file;
    };
    // Ready and named like a PDF, yet left out because of its kind.
    SetFile deck = pdf(QStringLiteral("deck"), SetFileIngestState::ready);
    deck.kind = QStringLiteral("deck");
    // Its name has no ending, so the content type alone has to qualify it.
    SetFile typed = pdf(QStringLiteral("typed"), std::nullopt, QStringLiteral("scan"));
    typed.contentType = QStringLiteral("application/pdf");
    const QList<SetFile> files{pdf(QStringLiteral("ready"), SetFileIngestState::ready),
                               pdf(QStringLiteral("read"), SetFileIngestState::ready),
                               pdf(QStringLiteral("plain"), std::nullopt),
                               pdf(QStringLiteral("reading"), std::nullopt),
                               pdf(QStringLiteral("processing"), SetFileIngestState::processing),
                               pdf(QStringLiteral("failed"), SetFileIngestState::failed),
                               deck,
                               typed,
                               pdf(QStringLiteral("notes"), SetFileIngestState::ready, QStringLiteral("notes.txt"))};
    DocumentsFeatureDependencies documents;
    // Reports text recognition under way for two files, matched by hash against the files' ids. It
    // keeps out "reading", which has no state of its own, and also "read", although that one is
    // marked ready.
    documents.processingGenerationsProvider = [] {
        QList<ProcessingGeneration> running;
        for (const char* hash : {"read", "reading"}) {
            ProcessingGeneration generation;
            generation.flashcardSetId = QStringLiteral("set");
            generation.fileHash = QString::fromLatin1(hash);
            generation.generationType = QStringLiteral("OCR");
            running << generation;
        }
        return running;
    };
    EXPECT_TRUE(FlashcardAddCardsSheet::occlusionFiles(files, documents, QStringLiteral("set")).isEmpty())
        << "no occlusion repository";
    documents.imageOcclusionRepository = std::make_shared<DemoImageOcclusionRepository>(std::make_shared<ManualClock>());
    // What passes is "ready", then "plain", whose missing state counts as ready when nothing is
    // running for it, then "typed". The order of the input is kept.
    EXPECT_EQ(idsOf(FlashcardAddCardsSheet::occlusionFiles(files, documents, QStringLiteral("set"))),
              (QStringList{"ready", "plain", "typed"}));
    EXPECT_TRUE(FlashcardAddCardsSheet::occlusionFiles(files, std::nullopt, QStringLiteral("set")).isEmpty());

    // Same id, different page count: two occlusion choices are equal when their whole files are,
    // so a file that has changed makes a different choice.
    SetFile other = files.first();
    other.pageCount = 3;
    EXPECT_NE(FlashcardAddCardsChoice::occlusion(files.first()), FlashcardAddCardsChoice::occlusion(other));
    EXPECT_EQ(FlashcardAddCardsChoice::occlusion(other), FlashcardAddCardsChoice::occlusion(other));
    // Neither choice carries a file, so the kind has to go into the hash for these to differ.
    EXPECT_NE(qHash(FlashcardAddCardsChoice::newCard()), qHash(FlashcardAddCardsChoice::generate()));
}

// Card metas and cache drops counted; the metas answered are the test's.
class CountingCards : public MockFlashcardsRepository {
public:
    // The count goes up when the call comes in, before the answer is out. A test that needs the
    // new cards on the shelf therefore waits for isLoading() to turn false as well.
    QList<CardMeta> listCardMetas(const QString&) override
    {
        ++loads;
        std::lock_guard lock(mutex);
        return metas;
    }
    void dropCachedCardMetas(const QString&) override { ++drops; }
    using MockFlashcardsRepository::loadReviewSession;
    // Notes the scope asked for and answers with an empty session. An override hides the base's
    // other overloads of the same name, which the using line above brings back.
    FlashcardReviewSession loadReviewSession(const QString&, qint64, bool,
                                             const std::optional<FlashcardFileScope>& scope) override
    {
        std::lock_guard lock(mutex);
        reviewed << scope;
        return {};
    }
    // Gives no value both when nothing was reviewed and when the last review had no scope. To tell
    // these apart, wait for reviewed to grow before calling this.
    std::optional<FlashcardFileScope> lastReviewed()
    {
        std::lock_guard lock(mutex);
        return reviewed.isEmpty() ? std::nullopt : reviewed.last();
    }

    // Atomic so that the test can compare the counts while loads may be running on another thread.
    std::atomic<int> loads{0};
    std::atomic<int> drops{0};
    // Guards metas and reviewed. Take it before changing metas once a tab is open, since a load
    // may be copying the list.
    std::mutex mutex;
    QList<CardMeta> metas;
    QList<std::optional<FlashcardFileScope>> reviewed;
};

CardMeta newCard(const QString& id, const QString& file)
{
    CardMeta meta;
    meta.id = id;
    meta.fileHash = file;
    return meta;
}

// Ready and named .pdf, so it passes the filter for image occlusion.
SetFile readyPdf(const QString& id)
{
    SetFile file;
    file.id = id;
    file.fileName = id + QStringLiteral(".pdf");
    file.ingestState = SetFileIngestState::ready;
    return file;
}

// Runs the tab over mocks, without a session. Several open() calls in one test share the
// repositories, the preferences and the counters, so tests compare with values taken at the start
// of a pass and clear selected themselves.
class FlashcardsTabSheetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureCoreApplication();
        // Two cards from file a and one from file b give a shelf of two tiles and a total of 3.
        // Both files are ready PDFs, so choosing occlusion has to ask which one.
        cards->metas = {newCard("1", "a"), newCard("2", "a"), newCard("3", "b")};
        ON_CALL(*files, fetchSetFilesWithPlanConfig).WillByDefault(Return(QList<SetFile>{readyPdf("a"), readyPdf("b")}));
    }

    // Leaves the stored acknowledgement alone when given none.
    std::unique_ptr<FlashcardsTabView> open(std::optional<bool> acknowledged = true,
                                            std::optional<SubjectTabPayload> payload = std::nullopt)
    {
        // Stored before the tab is made. The default of true keeps the tutorial off the shelf in
        // tests that are about something else.
        if (acknowledged)
            preferences->setBool(FlashcardShelfTutorial::acknowledgedKey(), *acknowledged);
        auto* model = new FlashcardsTabViewModel({
            .dependencies = {.flashcardsRepository = cards, .studyActivityRepository = {}, .mediaRepository = {}},
            .uploadViewModel = std::make_shared<UploadViewModel>(UploadFeatureDependencies{}, QStringLiteral("set"), std::nullopt,
                                                                 UploadViewModelServices{.clock = clock, .random = random}),
            .setFilesRepository = files,
            .setId = QStringLiteral("set"),
            .clock = clock,
            .timeZone = QTimeZone::utc(),
        });
        DocumentsFeatureDependencies documents;
        // Without this repository no file would be offered for occlusion, and the tests that go
        // through that choice would find no rows to click.
        documents.imageOcclusionRepository = std::make_shared<DemoImageOcclusionRepository>(clock);
        SubjectFlashcardsTabContext context;
        context.setId = QStringLiteral("set");
        context.payload = std::move(payload);
        context.onConsumePayload = [this] { ++consumed; };
        context.onSelectTab = [this](SubjectTab tab, const std::optional<SubjectTabPayload>& payload) {
            selected << std::pair{tab, payload};
        };
        auto tab = std::make_unique<FlashcardsTabView>(FlashcardsTabInputs{
            .viewModel = model,
            .pendingStore = &pending,
            .documentsDependencies = documents,
            .context = context,
            .preferences = preferences,
            .reviewerEnvironment = {.clock = clock},
        });
        tab->resize(1000, 760);
        tab->show();
        // Waits until the first load is over, so that a count of loads taken after open() is a
        // steady baseline.
        EXPECT_TRUE(processEventsUntil([&] { return tab->viewModel()->shelf() && !tab->viewModel()->isLoading(); }));
        return tab;
    }

    template <class T = QWidget>
    T* shown(const QString& name = {}) const
    {
        return shownWidget<T>(name);
    }

    // Waits for the widget to show, then clicks its middle. It does not wait for what the click
    // causes, and a failed ASSERT leaves this helper, not the test that called it.
    void click(const QString& name)
    {
        QWidget* widget = nullptr;
        ASSERT_TRUE(processEventsUntil([&] { return (widget = shown(name)) != nullptr; })) << name.toStdString();
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }

    // Returns null when the time runs out; the test decides how serious that is.
    template <class T>
    T* waitFor(const QString& name = {})
    {
        T* found = nullptr;
        processEventsUntil([&] { return (found = shown<T>(name)) != nullptr; });
        return found;
    }

    // Members are built in the order written: the directory before the preferences file inside it,
    // and preferences, clock and road before pending, which takes all three. Reordering them would
    // hand over members not yet built.
    QTemporaryDir dir;
    std::shared_ptr<UserDefaultsStore> preferences =
        std::make_shared<UserDefaultsStore>(dir.filePath(QStringLiteral("preferences.json")));
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<SeededRandom> random = std::make_shared<SeededRandom>(5);
    std::shared_ptr<SorvelDomainEventCenter> road = SorvelDomainEventCenter::make();
    PendingGenerationsStore pending{preferences, clock, road};
    std::shared_ptr<CountingCards> cards = std::make_shared<CountingCards>();
    std::shared_ptr<MockSetFilesRepository> files = std::make_shared<MockSetFilesRepository>();
    int consumed = 0;
    QList<std::pair<SubjectTab, std::optional<SubjectTabPayload>>> selected;
};

TEST_F(FlashcardsTabSheetsTest, TheTutorialWaitsForTheShelfAndGoesForGoodOnceAcknowledged)
{
    auto tab = open(false);
    auto* tutorial = waitFor<FlashcardShelfTutorial>();
    ASSERT_NE(tutorial, nullptr);
    // The key goes to the tutorial itself, so a handler for Escape there would be found out.
    QTest::keyClick(tutorial, Qt::Key_Escape);
    EXPECT_TRUE(tutorial->isVisible()) << "only acknowledging removes it";

    // Hidden while the drawer is open, back once it closes.
    click(QStringLiteral("flashcards.shelf.tile.browse"));
    ASSERT_NE(waitFor<FlashcardListView>(QStringLiteral("flashcards.drawer")), nullptr);
    EXPECT_EQ(shown<FlashcardShelfTutorial>(), nullptr);
    click(QStringLiteral("flashcards.drawer.close"));
    ASSERT_NE(waitFor<FlashcardShelfTutorial>(), nullptr);

    click(QStringLiteral("flashcards.shelfTutorial.acknowledge"));
    EXPECT_TRUE(processEventsUntil([&] { return shown<FlashcardShelfTutorial>() == nullptr; }));
    EXPECT_TRUE(preferences->boolValue(FlashcardShelfTutorial::acknowledgedKey()));
    // The first tab is gone before the second is made, so the tutorial's absence below cannot be
    // the old tab's doing. Passing no value to open() leaves what the button stored as it is,
    // which is what is under test.
    tab.reset();
    tab = open(std::nullopt);
    settleOrFail();
    EXPECT_EQ(shown<FlashcardShelfTutorial>(), nullptr);
}

// The drawer's sheet is its own bar: the tile's name, the steps and Close, once; the sheet is
// named by the tile it shows.
TEST_F(FlashcardsTabSheetsTest, TheDrawerHasOneBarNamedByTheTileItShows)
{
    auto tab = open();
    click(QStringLiteral("flashcards.shelf.tile.browse"));
    auto* list = waitFor<FlashcardListView>(QStringLiteral("flashcards.drawer"));
    ASSERT_NE(list, nullptr);
    // A reference into the list's inputs, good for as long as the list stands, which here is to
    // the end of the test.
    const FlashcardFileDrawer& drawer = *list->inputs().drawer;
    ASSERT_EQ(drawer.tiles.size(), 2);
    auto* title = waitFor<ThemedText>(QStringLiteral("flashcards.drawer.title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), drawer.initialTile.name);
    EXPECT_EQ(list->accessibleName(), drawer.initialTile.name);
    EXPECT_EQ(shown(QStringLiteral("peekSheet.title")), nullptr) << "a second title over the drawer's bar";
    EXPECT_EQ(shown(QStringLiteral("peekSheet.close")), nullptr) << "a second way to close";
    EXPECT_NE(shown(QStringLiteral("flashcards.drawer.close")), nullptr);

    // Stepping to another tile keeps the same list and title widgets. The sheet's accessible name
    // has to follow as well, or a screen reader would still announce the first tile.
    list->selectDrawerTile(drawer.tiles.last());
    EXPECT_TRUE(processEventsUntil([&] { return title->text() == drawer.tiles.last().name; })) << title->text().toStdString();
    EXPECT_TRUE(processEventsUntil([&] { return list->accessibleName() == drawer.tiles.last().name; }))
        << list->accessibleName().toStdString();
}

TEST_F(FlashcardsTabSheetsTest, TheDrawerExitIsFollowedOnceItHasClosed)
{
    enum class Exit { closed, review, generate, openPdf };
    for (const Exit exit : {Exit::closed, Exit::review, Exit::generate, Exit::openPdf}) {
        SCOPED_TRACE(int(exit));
        auto tab = open();
        selected.clear();
        // The counters run on through the loop, so each pass compares with its own start.
        const int drops = cards->drops, loads = cards->loads;
        click(QStringLiteral("flashcards.shelf.tile.browse"));
        auto* list = waitFor<FlashcardListView>(QStringLiteral("flashcards.drawer"));
        ASSERT_NE(list, nullptr);
        const FlashcardFileDrawer& drawer = *list->inputs().drawer;
        ASSERT_EQ(drawer.tiles.size(), 2);
        // A copy, because drawer refers into the list, and the list goes away with the exit.
        const FlashcardShelfTile other = drawer.tiles.last();
        switch (exit) {
        case Exit::closed:
            click(QStringLiteral("flashcards.drawer.close"));
            break;
        case Exit::review:
            list->startReview(other);
            break;
        case Exit::generate:
            // Calls what the drawer was given for this exit, without needing a PDF row or a menu
            // to click.
            drawer.onGenerate(QStringLiteral("b"));
            break;
        case Exit::openPdf:
            drawer.onOpenPdf(QStringLiteral("b"), 4);
            break;
        }
        ASSERT_TRUE(processEventsUntil([&] { return cards->drops == drops + 1; })) << "the cached metas go";
        // Closing leads back to the shelf, which must show what changed in the drawer. The other
        // exits lead elsewhere, so they drop the cached metas but load nothing yet.
        if (exit == Exit::closed) {
            EXPECT_TRUE(processEventsUntil([&] { return cards->loads == loads + 1; })) << "and the tab reloads";
        }
        settleOrFail();
        // Checked again after settling, so that a second or late load would show up as a wrong
        // count.
        EXPECT_EQ(cards->loads, loads + (exit == Exit::closed ? 1 : 0));
        EXPECT_EQ(shown(QStringLiteral("flashcards.drawer")), nullptr);
        auto* reviewer = shown<FlashcardReviewerView>();
        EXPECT_EQ(reviewer != nullptr, exit == Exit::review);
        auto* generation = shown<GenerationFlowView>();
        EXPECT_EQ(generation != nullptr, exit == Exit::generate);
        if (generation) {
            EXPECT_EQ(generation->viewModel()->inputs().preselectedFileHash, QStringLiteral("b"));
        }
        if (exit == Exit::openPdf) {
            ASSERT_EQ(selected.size(), 1);
            EXPECT_EQ(selected[0].first, SubjectTab::documents);
            EXPECT_EQ(selected[0].second->fileHash, QStringLiteral("b"));
            // The page is passed on unchanged: 4 goes into onOpenPdf and 4 comes out in the
            // payload.
            EXPECT_EQ(selected[0].second->page, 4);
            EXPECT_EQ(selected[0].second->open, SubjectOpenTarget::pdf);
            EXPECT_FALSE(selected[0].second->planTaskId);
        } else {
            EXPECT_TRUE(selected.isEmpty());
        }
    }
}

TEST_F(FlashcardsTabSheetsTest, AnAddCardsChoiceRunsOnlyAfterItsSheetHasGone)
{
    auto tab = open();
    click(QStringLiteral("flashcards.addCards"));
    auto* sheet = waitFor<FlashcardAddCardsSheet>();
    ASSERT_NE(sheet, nullptr);
    // A QPointer turns null if the host is deleted, so the check further down accepts a host that
    // is either gone or hidden.
    QPointer<SorvelSheetHost> host = SorvelSheetHost::containing(sheet);
    bool editorBeforeSheetWent = false;
    // Looks for the editor at the moment the sheet reports itself dismissed. Checking after the
    // wait would be too late, since by then both orders look the same.
    QObject::connect(host, &SorvelSheetHost::dismissed, [&] { editorBeforeSheetWent = shown<FlashcardDetailView>() != nullptr; });
    click(QStringLiteral("flashcards.addCards.newCard"));
    auto* editor = waitFor<FlashcardDetailView>();
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editorBeforeSheetWent);
    EXPECT_TRUE(!host || !host->isVisible());
    // One bar, the editor's own (its title, Cancel and Save), and the keyboard in the question.
    EXPECT_EQ(shown(QStringLiteral("peekSheet.close")), nullptr);
    auto* question = editor->findChild<QWidget*>(QStringLiteral("flashcards.detail.draft.question"));
    ASSERT_NE(question, nullptr);
    // The focus may be on the question field or on an editor inside it; both mean that typing
    // lands in the question.
    EXPECT_TRUE(processEventsUntil([&] { return question->hasFocus() || question->isAncestorOf(QApplication::focusWidget()); }))
        << "the keyboard is on " << (QApplication::focusWidget() ? qPrintable(QApplication::focusWidget()->objectName()) : "nothing");

    // Closing the editor without saving reloads nothing.
    const int loads = cards->loads;
    click(QStringLiteral("flashcards.detail.cancel"));
    // Waits for the editor to go and then settles, so that a reload set off by the closing would
    // have been counted before loads is compared.
    EXPECT_TRUE(processEventsUntil([&] { return shown<FlashcardDetailView>() == nullptr; }));
    settleOrFail();
    EXPECT_EQ(cards->loads, loads);

    // Two PDFs qualify: the file page lists them; a pick opens the occlusion flow for that file.
    click(QStringLiteral("flashcards.addCards"));
    click(QStringLiteral("flashcards.addCards.occlusion"));
    click(QStringLiteral("flashcards.addCards.occlusion.b"));
    auto* flow = waitFor<OcclusionFlowView>();
    ASSERT_NE(flow, nullptr);
    EXPECT_EQ(flow->inputs().fileHash, QStringLiteral("b"));
}

// The ways to add cards, and the files to pick from, are runs of rows: one Tab stop that Down
// and Up walk.
TEST_F(FlashcardsTabSheetsTest, TheAddCardsRowsAreOneTabStopThatTheArrowsWalk)
{
    auto tab = open();
    click(QStringLiteral("flashcards.addCards"));
    ASSERT_NE(waitFor<FlashcardAddCardsSheet>(), nullptr);
    // Empty when nothing has the keyboard, so a lost focus shows as a failed comparison and not as
    // a crash.
    const auto focusName = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); };
    // The first run is on the page the sheet opens with and needs no opener. The second, the list
    // of files, appears after clicking its opener, so the order of the two matters.
    const struct {
        const char* first;
        const char* second;
        const char* opener;
    } runs[] = {{"flashcards.addCards.newCard", "flashcards.addCards.generate", nullptr},
                {"flashcards.addCards.occlusion.a", "flashcards.addCards.occlusion.b", "flashcards.addCards.occlusion"}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.first);
        if (run.opener)
            click(QString::fromLatin1(run.opener));
        QWidget* first = waitFor<QWidget>(QString::fromLatin1(run.first));
        ASSERT_NE(first, nullptr);
        KeyboardConventions::giveKeyboardWithRing(first);
        settleOrFail();
        // The key is sent to whatever has the focus at that moment, so each step starts where the
        // one before left off: Down from the first row to the second, then Up back to the first.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        EXPECT_EQ(focusName(), QString::fromLatin1(run.second));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        EXPECT_EQ(focusName(), QString::fromLatin1(run.first));
        // Tab goes on past the rest of the run.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Focus is on the first row here. If the rows were separate tab stops, Tab would land on
        // the second.
        EXPECT_NE(focusName(), QString::fromLatin1(run.second));
    }
}

TEST_F(FlashcardsTabSheetsTest, TheOcclusionExitsAreFollowedAfterTheFlowHasClosed)
{
    enum class Exit { none, review, notReview, upload, quiz, quizWithId };
    for (const Exit exit : {Exit::none, Exit::review, Exit::notReview, Exit::upload, Exit::quiz, Exit::quizWithId}) {
        SCOPED_TRACE(int(exit));
        auto tab = open();
        selected.clear();
        // One load more than this is expected for each exit, because a run may have made cards
        // even when the learner just closes it.
        const int loads = cards->loads;
        click(QStringLiteral("flashcards.addCards"));
        click(QStringLiteral("flashcards.addCards.occlusion"));
        click(QStringLiteral("flashcards.addCards.occlusion.a"));
        auto* flow = waitFor<OcclusionFlowView>();
        ASSERT_NE(flow, nullptr);
        const OcclusionFlowView::Inputs& inputs = flow->inputs();
        switch (exit) {
        case Exit::none:
            break;
        case Exit::review:
            // Called while the flow is still open, so the tab has to remember the exit and follow
            // it when the sheet goes. The first argument says whether a review is wanted: with
            // false the learner stays on the shelf.
            inputs.onOpenFlashcards(true, {});
            break;
        case Exit::notReview:
            inputs.onOpenFlashcards(false, {});
            break;
        case Exit::upload:
            inputs.onReupload();
            break;
        case Exit::quiz:
            inputs.onOpenQuiz(std::nullopt);
            break;
        case Exit::quizWithId:
            inputs.onOpenQuiz(QStringLiteral("q1"));
            break;
        }
        SorvelSheetHost::containing(flow)->dismiss();
        EXPECT_TRUE(processEventsUntil([&] { return cards->loads == loads + 1; })) << "a refresh whatever the exit";
        QWidget* top = tab->currentScreen();
        // Reviewer and upload are both compared on each pass, so an exit that opens the wrong one
        // of them, or one where none belongs, fails.
        EXPECT_EQ(qobject_cast<FlashcardReviewerView*>(top) != nullptr, exit == Exit::review);
        EXPECT_EQ(top->findChild<UploadView*>() != nullptr, exit == Exit::upload);
        if (exit == Exit::quiz || exit == Exit::quizWithId) {
            ASSERT_EQ(selected.size(), 1);
            EXPECT_EQ(selected[0].first, SubjectTab::quizzes);
            // A quiz without an id switches to the quizzes with no payload at all; with "q1" the
            // payload carries the id.
            EXPECT_EQ(selected[0].second.has_value(), exit == Exit::quizWithId);
            if (selected[0].second) {
                EXPECT_EQ(selected[0].second->quizId, QStringLiteral("q1"));
            }
        } else {
            EXPECT_TRUE(selected.isEmpty());
        }
    }
}

// "Study flashcards" after a run studies the cards it made, not the subject's others due before
// them; without any made, the subject's review as before.
TEST_F(FlashcardsTabSheetsTest, StudyingAfterAnOcclusionRunReviewsTheCardsItMade)
{
    // The ids the flow reports as made and the scope the review should then load: m1 and m2 give a
    // scope of just those two cards, and an empty set gives no scope.
    const struct {
        const char* name;
        QSet<QString> made;
        std::optional<FlashcardFileScope> reviewed;
    } cases[] = {
        {"two cards made", {QStringLiteral("m1"), QStringLiteral("m2")}, FlashcardFileScope::cards({QStringLiteral("m1"), QStringLiteral("m2")})},
        {"none made", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto tab = open();
        click(QStringLiteral("flashcards.addCards"));
        click(QStringLiteral("flashcards.addCards.occlusion"));
        click(QStringLiteral("flashcards.addCards.occlusion.a"));
        auto* flow = waitFor<OcclusionFlowView>();
        ASSERT_NE(flow, nullptr);
        const qsizetype before = cards->reviewed.size();
        flow->inputs().onOpenFlashcards(true, c.made);
        SorvelSheetHost::containing(flow)->dismiss();
        // Waiting for the list to grow comes first because lastReviewed() gives no value both for
        // "none made" and for no review at all.
        ASSERT_TRUE(processEventsUntil([&] {
            std::lock_guard lock(cards->mutex);
            return cards->reviewed.size() > before;
        })) << "no review loaded";
        EXPECT_NE(qobject_cast<FlashcardReviewerView*>(tab->currentScreen()), nullptr);
        EXPECT_EQ(cards->lastReviewed(), c.reviewed);
    }
}

TEST_F(FlashcardsTabSheetsTest, AnOcclusionExitThatComesAfterTheFlowWentIsFollowedAtOnce)
{
    auto tab = open();
    click(QStringLiteral("flashcards.addCards"));
    click(QStringLiteral("flashcards.addCards.occlusion"));
    click(QStringLiteral("flashcards.addCards.occlusion.a"));
    auto* flow = waitFor<OcclusionFlowView>();
    ASSERT_NE(flow, nullptr);
    // Copied, unlike in the tests above: the dismissal may delete the flow, and its callbacks are
    // still needed after that.
    const OcclusionFlowView::Inputs inputs = flow->inputs();
    // As the flow leaves: its sheet goes first, then the exit runs.
    SorvelSheetHost::containing(flow)->dismiss();
    inputs.onOpenQuiz(QStringLiteral("q1"));
    // Checked with no events processed in between. With the sheet already dismissed there is no
    // later closing to wait for, so an exit that was merely stored would be lost.
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0].first, SubjectTab::quizzes);
    ASSERT_TRUE(selected[0].second.has_value());
    EXPECT_EQ(selected[0].second->quizId, QStringLiteral("q1"));
}

// A generation ends with its results wherever the learner is: cards delivered while no flashcards
// screen lives end the row, the tab opened later shows them, and no notice follows at the
// placeholder's time.
TEST_F(FlashcardsTabSheetsTest, CardsDeliveredWithNoFlashcardsScreenEndTheRowForGood)
{
    const QString id = pending.start(QStringLiteral("set"), PendingGenerationKind::flashcards, QStringLiteral("Chapter 1"),
                                     {.send = [] {}, .describe = [](const std::exception_ptr&) { return QString(); }});
    // The time limit is a sleep on the manual clock. Waiting until the sleeper is registered makes
    // sure that advancing the clock later runs past it.
    ASSERT_TRUE(clock->waitForSleepers(1));
    {
        std::lock_guard lock(cards->mutex);
        cards->metas.append(newCard("4", "a"));
    }
    // As the data layer says the server's cards came for the subject.
    road->post(SorvelDomainEvent::generationEnded(QStringLiteral("set"), QString(), SorvelDomainEvent::Area::cards));
    // The record is gone as soon as post() returns, before a tab exists, so the store itself
    // listens to the event.
    EXPECT_TRUE(pending.records().isEmpty());
    auto tab = open();
    // The three cards of the fixture and the one added above.
    EXPECT_EQ(tab->viewModel()->shelf()->totals.total, 4);
    EXPECT_EQ(shown(QStringLiteral("pendingGeneration.") + id), nullptr);
    // Past the moment when a row still waiting would turn into a notice. The generation has ended,
    // so nothing may come back.
    clock->advance(PendingGenerationsStore::placeholderLifetime);
    settleOrFail();
    EXPECT_TRUE(pending.records().isEmpty()) << "no notice that nothing came back";
    EXPECT_EQ(shown(QStringLiteral("pendingGenerations")), nullptr);
}

// While a generation runs, loads that find more cards (the learner's own) leave its row alone.
TEST_F(FlashcardsTabSheetsTest, AGrowingTotalLeavesARunningGenerationAlone)
{
    pending.begin(QStringLiteral("set"), PendingGenerationKind::flashcards, QStringLiteral("Chapter 1"));
    auto tab = open();
    {
        std::lock_guard lock(cards->mutex);
        cards->metas.append(newCard("4", "a"));
    }
    const int loads = cards->loads;
    QTest::keyClick(tab.get(), Qt::Key_F5);
    // The count goes up before the cards are delivered, so the end of loading is waited for too;
    // otherwise the checks could run before the tab has seen the larger total.
    ASSERT_TRUE(processEventsUntil([&] { return cards->loads == loads + 1 && !tab->viewModel()->isLoading(); }));
    EXPECT_EQ(pending.records().size(), 1);
    EXPECT_NE(shown(QStringLiteral("pendingGeneration.") + pending.records().first().id), nullptr);
}

// A generation with no cards after its time shows a notice in place of its running row, until the
// learner dismisses it.
TEST_F(FlashcardsTabSheetsTest, AGenerationWithoutCardsEndsInANoticeTheLearnerDismisses)
{
    pending.begin(QStringLiteral("set"), PendingGenerationKind::flashcards, QStringLiteral("Chapter 1"));
    // The notice keeps the running row's id, so this name finds both, and a button inside tells
    // them apart.
    const QString row = QStringLiteral("pendingGeneration.") + pending.records().first().id;
    auto tab = open();
    QWidget* running = waitFor<QWidget>(row);
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(running->findChild<QAbstractButton*>(QStringLiteral("pendingJob.dismiss")), nullptr)
        << "a running row has nothing to dismiss";
    ASSERT_TRUE(clock->waitForSleepers(1));
    clock->advance(PendingGenerationsStore::placeholderLifetime);
    QAbstractButton* dismiss = nullptr;
    // The row is fetched anew on each pass, as the change from running to notice may replace the
    // widget.
    ASSERT_TRUE(processEventsUntil([&] {
        QWidget* notice = shown(row);
        dismiss = notice ? notice->findChild<QAbstractButton*>(QStringLiteral("pendingJob.dismiss")) : nullptr;
        return dismiss != nullptr;
    }));
    auto* detail = shown(row)->findChild<ThemedText*>(QStringLiteral("pendingJob.detail"));
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->text(), PendingGenerationsStore::noResultsText());
    dismiss->click();
    // With its last record dismissed, the whole list goes, not just the row.
    EXPECT_TRUE(processEventsUntil([&] { return shown(QStringLiteral("pendingGenerations")) == nullptr; }));
    EXPECT_TRUE(pending.records().isEmpty());
}

// The running generations' rows are keyed: another generation beginning leaves the keyboard on the
// notice's Dismiss it was on, ringed, and does not send it to the shelf.
TEST_F(FlashcardsTabSheetsTest, AnotherGenerationBeginningLeavesTheKeyboardOnTheRowItIsOn)
{
    pending.begin(QStringLiteral("set"), PendingGenerationKind::flashcards, QStringLiteral("Chapter 1"));
    const QString row = QStringLiteral("pendingGeneration.") + pending.records().first().id;
    auto tab = open();
    ASSERT_NE(waitFor<QWidget>(row), nullptr);
    ASSERT_TRUE(clock->waitForSleepers(1));
    clock->advance(PendingGenerationsStore::placeholderLifetime);
    // Becomes null if the button is deleted, which is how the check after the second generation
    // would notice a rebuilt row.
    QPointer<QAbstractButton> dismiss;
    ASSERT_TRUE(processEventsUntil([&] {
        QWidget* notice = shown(row);
        dismiss = notice ? notice->findChild<QAbstractButton*>(QStringLiteral("pendingJob.dismiss")) : nullptr;
        return dismiss != nullptr;
    }));
    // QApplication::focusWidget() reports the focus of the active window, so the tab's window has
    // to be active before the keyboard is given.
    QApplication::setActiveWindow(tab->window());
    KeyboardConventions::giveKeyboardWithRing(dismiss);
    ASSERT_EQ(QApplication::focusWidget(), dismiss.data());
    pending.begin(QStringLiteral("set"), PendingGenerationKind::flashcards, QStringLiteral("Chapter 2"));
    settleOrFail();
    EXPECT_EQ(pending.records().size(), 2);
    ASSERT_TRUE(dismiss) << "the row it is on still stands";
    EXPECT_EQ(QApplication::focusWidget(), dismiss.data());
    EXPECT_TRUE(KeyboardConventions::hasRing(QApplication::focusWidget()));
}

// The notice of a generation that said nothing came back offers to start it again: the job is sent
// again and its running row takes the notice's place.
TEST_F(FlashcardsTabSheetsTest, TheNoResultsNoticeStartsTheGenerationAgain)
{
    // Counts how often the job is sent. start() sends it once, so the 2 awaited below is that
    // first send and one from the button.
    std::atomic<int> sends = 0;
    pending.start(QStringLiteral("set"), PendingGenerationKind::flashcards, QStringLiteral("Chapter 1"),
                  {.send = [&sends] { ++sends; }, .describe = [](const std::exception_ptr&) { return QString(); }});
    auto tab = open();
    ASSERT_TRUE(clock->waitForSleepers(1));
    clock->advance(PendingGenerationsStore::placeholderLifetime);
    QAbstractButton* again = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        QWidget* rows = shown(QStringLiteral("pendingGenerations"));
        again = rows ? rows->findChild<QAbstractButton*>(QStringLiteral("pendingJob.startAgain")) : nullptr;
        return again != nullptr;
    }));
    again->click();
    ASSERT_TRUE(processEventsUntil([&] { return sends.load() == 2; }));
    // Still one record, without an error: starting again replaces the notice and does not add a
    // row beside it.
    ASSERT_EQ(pending.records().size(), 1);
    EXPECT_FALSE(pending.records().first().error);
    EXPECT_TRUE(processEventsUntil([&] {
        QWidget* row = shown(QStringLiteral("pendingGeneration.") + pending.records().first().id);
        // A running row has no Dismiss, so its absence shows that the notice has really given way.
        return row && !row->findChild<QAbstractButton*>(QStringLiteral("pendingJob.dismiss"));
    }));
}

// Runs the tab with the demo session's own dependencies, for what concerns payloads and leaving
// the reviewer.
class FlashcardsTabTest : public SessionFixture {
protected:
    std::unique_ptr<FlashcardsTabView> open(std::optional<SubjectTabPayload> payload)
    {
        // The session is started on the first call and kept, so a test may open several tabs in a
        // row.
        if (!environment) {
            start();
            session->enterDemoMode();
        }
        const std::shared_ptr<SessionScope> scope = environment->sessionScope();
        SubjectFlashcardsTabContext context;
        context.setId = QStringLiteral("demo-set");
        context.payload = std::move(payload);
        context.onConsumePayload = [this] { ++consumed; };
        context.onSelectTab = [this](SubjectTab tab, const std::optional<SubjectTabPayload>& payload) {
            selected << std::pair{tab, payload};
        };
        const auto factory = scope->featureDependencyFactory();
        auto tab = std::make_unique<FlashcardsTabView>(FlashcardsTabInputs{
            .viewModel = new FlashcardsTabViewModel({
                .dependencies = factory->makeFlashcardsDependencies(),
                .setFilesRepository = factory->makeDocumentsDependencies().setFilesRepository,
                .setId = QStringLiteral("demo-set"),
                .clock = clock,
            }),
            .pendingStore = &pending,
            .planDependencies = factory->makePlanDependencies(),
            .context = context,
            .reviewerEnvironment = {.clock = Clock::system()},
        });
        tab->resize(900, 700);
        tab->show();
        return tab;
    }

    PendingGenerationsStore pending{nullptr, clock};
    int consumed = 0;
    QList<std::pair<SubjectTab, std::optional<SubjectTabPayload>>> selected;
};

TEST_F(FlashcardsTabTest, APayloadOpensTheReviewerOnlyWhenItAsksForOne)
{
    struct Case {
        std::optional<bool> review;
        std::optional<QString> planTaskId;
        bool opens;
    };
    // Asking for a review opens the reviewer even beside a task id. Without that a task id counts
    // once trimmed: "  t9 \n" opens it, while " \n" is blank and does not. The payload is reported
    // consumed just in the cases that open something.
    const QList<Case> cases{
        {true, QStringLiteral("ignored"), true},
        {std::nullopt, QStringLiteral("  t9 \n"), true},
        {false, QStringLiteral(" \n"), false},
        {std::nullopt, std::nullopt, false},
    };
    for (const Case& c : cases) {
        consumed = 0;
        SubjectTabPayload payload;
        payload.review = c.review;
        payload.planTaskId = c.planTaskId;
        const auto tab = open(payload);
        // Read without waiting, so a payload has to be applied by the time open() returns.
        auto* reviewer = qobject_cast<FlashcardReviewerView*>(tab->currentScreen());
        EXPECT_EQ(reviewer != nullptr, c.opens) << c.planTaskId.value_or("-").toStdString();
        EXPECT_EQ(consumed, c.opens ? 1 : 0);
    }
}

TEST_F(FlashcardsTabTest, BackHomeFromALinkReviewerSwitchesOnceTheShelfIsBack)
{
    SubjectTabPayload payload;
    payload.review = true;
    const auto tab = open(payload);
    auto* reviewer = qobject_cast<FlashcardReviewerView*>(tab->currentScreen());
    ASSERT_NE(reviewer, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return !reviewer->viewModel()->isLoading(); }));
    tab->hide(); // the root cannot come on screen while the tab is away
    reviewer->leaveSession(true, std::nullopt);
    // The reviewer is popped even while the tab is hidden, but the switch to the home is held back
    // until the shelf is on screen. That is why selected is still empty at this point.
    ASSERT_TRUE(processEventsUntil([&] { return tab->currentScreen() != reviewer; }));
    EXPECT_TRUE(selected.isEmpty());
    tab->show();
    ASSERT_TRUE(processEventsUntil([&] { return !selected.isEmpty(); }));
    EXPECT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0].first, SubjectTab::home);
    EXPECT_FALSE(selected[0].second);
    // The switch has to be forgotten once made; otherwise coming back to this tab would throw the
    // learner out again.
    tab->hide();
    tab->show();
    settleOrFail();
    EXPECT_EQ(selected.size(), 1) << "a later appearance switches nothing";
}

} // namespace

// A read that brings new counts sets them on the shelf's widgets: the control the learner is on
// keeps the keyboard and its ring, and no widget is made again.
TEST_F(FlashcardsTabSheetsTest, ANewReadOfTheShelfLeavesTheKeyboardOnItsControl)
{
    using namespace std::chrono_literals;
    // Both tiles contain controls of the same names, so tile says in which one to look; null means
    // searching the whole tab.
    struct Case {
        const char* control;
        const char* tile;
    } cases[] = {
        {"flashcards.today.review", nullptr},
        {"flashcards.shelf.browseAll", nullptr},
        {"flashcards.shelf.tile.browse", "flashcards.shelf.tile.b"},
        {"flashcards.shelf.tile.review", "flashcards.shelf.tile.a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        {
            // Back to three cards, since the pass before left five behind.
            std::lock_guard lock(cards->mutex);
            cards->metas = {newCard("1", "a"), newCard("2", "a"), newCard("3", "b")};
        }
        auto tab = open();
        tab->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(tab.get()));
        QWidget* area = c.tile ? tab->findChild<QWidget*>(QString::fromLatin1(c.tile)) : tab.get();
        ASSERT_NE(area, nullptr);
        // This pointer and the one to the shelf turn null if their widgets are deleted, so a
        // rebuild cannot pass as an update.
        const QPointer<QWidget> control = area->findChild<QWidget*>(QString::fromLatin1(c.control));
        ASSERT_NE(control, nullptr);
        KeyboardConventions::giveKeyboardWithRing(control);
        const QPointer<QWidget> shelf = tab->findChild<QWidget*>(QStringLiteral("flashcards.root.content"));
        ASSERT_NE(shelf, nullptr);
        // The ring is the design system's own, made again wherever it fits round the control.
        const auto widgets = [&shelf]() -> qsizetype {
            if (!shelf)
                return -1;
            // Counts the widgets under the shelf, apart from the ring. A shelf that is gone gives
            // -1, which cannot equal the count taken before.
            const QList<QWidget*> all = shelf->findChildren<QWidget*>();
            return std::count_if(all.cbegin(), all.cend(),
                                 [](const QWidget* widget) { return widget->objectName() != QLatin1String("sorvel.focusRing"); });
        };
        const auto before = widgets();

        {
            std::lock_guard lock(cards->mutex);
            // One card for each file, so the counts of both tiles change along with the total,
            // from 3 to 5.
            cards->metas << newCard("4", "b") << newCard("5", "a");
        }
        bool read = false;
        tab->viewModel()->load([&] { read = true; });
        // The callback and the loading flag are both waited for, so the new counts have reached
        // the model before the widgets are compared.
        ASSERT_TRUE(processEventsUntil([&] { return read && !tab->viewModel()->isLoading(); }, 30s));
        ASSERT_EQ(tab->viewModel()->shelf()->totals.total, 5);
        // Widgets released with deleteLater live on until this event is delivered. Without this
        // line a replaced control could still answer through its pointer and hide that it was made
        // again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_NE(control, nullptr) << "the control was made again";
        EXPECT_EQ(QApplication::focusWidget(), control.data());
        EXPECT_TRUE(control && KeyboardConventions::hasRing(control));
        EXPECT_EQ(tab->findChild<QWidget*>(QStringLiteral("flashcards.root.content")), shelf.data());
        EXPECT_EQ(widgets(), before);
    }
}
