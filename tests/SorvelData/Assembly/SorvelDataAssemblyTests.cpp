/*
 * Builds repository bundles through SorvelDataAssembly and checks what a session gets from them,
 * mostly for the demo. A test makes changes through one port and reads them back through others,
 * listens for the events posted, or makes a second bundle to see that nothing was carried over.
 * The preferences are shared by the bundles of one test, so an empty store at the end shows that
 * the demo wrote nothing there. Some tests look through the wrapping repositories to see how they
 * are stacked, and the last ones run delayed reads on worker threads.
 */
#include "SorvelData/Assembly/SorvelDataAssembly.h"
#include "SorvelDomain/Generation/GenerationSendScope.h"
#include "SorvelData/Plan/DurableSubjectPlanRepository.h"
#include "SorvelData/Plan/LiveSubjectPlanRepository.h"
#include "SorvelData/QuizSync/DurableQuizzesRepository.h"
#include "SorvelData/Replay/DurableReplayCoordinator.h"
#include "SorvelData/Plan/DemoStudyCredit.h"
#include "SorvelData/Repositories/DemoQuizzesRepository.h"
#include "SorvelData/Repositories/AccountRepositories.h"
#include "SorvelData/Repositories/ChangePostingRepositories.h"
#include "SorvelData/Repositories/DelayedReadRepositories.h"
#include "SorvelData/Stores/PreferencesFile.h"
#include "SorvelDomain/Diagnostics/ClientFailureReportSink.h"
#include "SorvelDomain/Diagnostics/LaunchTrace.h"
#include "SorvelDomain/Diagnostics/NarrationHighlightSummary.h"
#include "SorvelDomain/Core/SorvelDomainEventCenter.h"
#include "SorvelDomain/Repositories/ChatRepository.h"
#include "SorvelDomain/Repositories/DocumentsRepository.h"
#include "SorvelDomain/Repositories/FlashcardSetsRepository.h"
#include "SorvelDomain/Repositories/FlashcardsRepository.h"
#include "SorvelDomain/Repositories/ImageOcclusionRepository.h"
#include "SorvelDomain/Repositories/OnboardingRepository.h"
#include "SorvelDomain/Repositories/SupportRepository.h"
#include "SorvelDomain/Diagnostics/SupportRecords.h"
#include "SorvelDomain/Repositories/TovoRepository.h"
#include "SorvelDomain/Repositories/LibraryRepository.h"
#include "SorvelDomain/Progress/StudyActivityEvent.h"
#include "SorvelDomain/Repositories/QuizProgressRepository.h"
#include "SorvelDomain/Repositories/StudyActivityRepository.h"
#include "SorvelDomain/Repositories/QuizzesRepository.h"
#include "SorvelDomain/Repositories/SubjectPlanRepository.h"
#include "SorvelDomain/Repositories/MasteryRepository.h"
#include "SorvelDomain/Repositories/SetFilesRepository.h"
#include "SorvelDomain/Repositories/UploadsRepository.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <functional>
#include "SorvelDomain/Foundation/Task.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <thread>

using namespace sorvel;

namespace {

// The directory has to be declared before the preferences, whose file lies in it: it must exist
// when they are opened and is removed only after they are gone.
class SorvelDataAssemblyTest : public ::testing::Test {
protected:
    QTemporaryDir directory;
    UserDefaultsStore preferences{PreferencesFile::open(directory.filePath("prefs.json"))};

    // Each context is made with the fixture's own preferences, so two bundles of one test would
    // see each other's entries if a repository stored any there.
    SorvelDataRuntimeContext context(std::shared_ptr<PasswordResetting> resetter = nullptr)
    {
        return SorvelDataRuntimeContext{BuildConfig::load(), preferences, ClientAppMetadata{}, nullptr, std::move(resetter)};
    }
};

// The ports a bundle leaves empty; a feature would meet them as a null repository.
QStringList emptyFields(const SorvelDataRepositoryBundle& b)
{
    // The flag is true where the pointer is null. A port added to the bundle is checked only once
    // it has a row here.
    const std::pair<const char*, bool> fields[] = {
        {"flashcardSets", !b.flashcardSetsRepository},   {"flashcards", !b.flashcardsRepository},
        {"flashcardMedia", !b.flashcardMediaRepository}, {"quizzes", !b.quizzesRepository},
        {"chat", !b.chatRepository},                     {"documents", !b.documentsRepository},
        {"uploads", !b.uploadsRepository},               {"savedExhibits", !b.savedExhibitsRepository},
        {"setFiles", !b.setFilesRepository},             {"generation", !b.generationRepository},
        {"account", !b.accountRepository},               {"studyActivity", !b.studyActivityRepository},
        {"onboarding", !b.onboardingRepository},         {"subjectPlan", !b.subjectPlanRepository},
        {"plannerHome", !b.plannerHomeRepository},       {"push", !b.pushNotificationRepository},
        {"mastery", !b.masteryRepository},               {"tovo", !b.tovoRepository},
        {"support", !b.supportRepository},               {"imageOcclusion", !b.imageOcclusionRepository},
        {"library", !b.libraryRepository},
    };
    QStringList empty;
    for (const auto& [name, isEmpty] : fields)
        if (isEmpty)
            empty << QString::fromLatin1(name);
    return empty;
}

// True as soon as one of the three sinks is installed. They are reached without a bundle, so the
// tests can ask also after the session is gone.
bool anySinkInstalled()
{
    return LaunchTrace::sink().isInstalled() || clientFailureReportSink().isInstalled() ||
           NarrationHighlightSummary::sink().isInstalled();
}

} // namespace

// The demo keeps nothing between starts: its quiz progress lives in the session's store alone,
// while a learner's is kept in the preferences on disk.
TEST_F(SorvelDataAssemblyTest, TheDemosQuizProgressLastsOneSession)
{
    QuizProgressSnapshot snapshot;
    snapshot.v = 2;
    snapshot.setId = QStringLiteral("demo-set-1");
    snapshot.quizId = QStringLiteral("demo-quiz-1");
    snapshot.sessionId = QStringLiteral("s1");
    // The user id decides where the progress is kept: the same preferences are handed over for the
    // demo and for a learner.
    const auto session = SorvelDataAssembly::makeQuizProgressRepository(preferences, QStringLiteral("demo"));
    session->saveProgress(snapshot);
    session->markQuizOpened(snapshot.setId, snapshot.quizId);
    // Must hold before the next line, which reads through the loaded progress.
    ASSERT_TRUE(session->loadProgress(snapshot.setId, snapshot.quizId));
    EXPECT_EQ(session->loadProgress(snapshot.setId, snapshot.quizId)->sessionId, "s1");
    EXPECT_TRUE(session->hasOpenedQuiz(snapshot.setId, snapshot.quizId));
    // An empty prefix matches any key, so this lists the whole store.
    EXPECT_EQ(preferences.keysWithPrefix(QString()), QList<QString>{}) << "nothing reached the preferences";
    // A second repository over the same preferences plays the next start of the application.
    const auto nextStart = SorvelDataAssembly::makeQuizProgressRepository(preferences, QStringLiteral("demo"));
    EXPECT_FALSE(nextStart->loadProgress(snapshot.setId, snapshot.quizId));
    EXPECT_FALSE(nextStart->hasOpenedQuiz(snapshot.setId, snapshot.quizId));

    // The learner's progress is saved through one repository and loaded through another, so it can
    // have travelled only by way of the preferences. This also shows that the empty store above
    // was not due to a snapshot that cannot be saved.
    const auto learner = SorvelDataAssembly::makeQuizProgressRepository(preferences, QStringLiteral("u1"));
    learner->saveProgress(snapshot);
    EXPECT_TRUE(SorvelDataAssembly::makeQuizProgressRepository(preferences, QStringLiteral("u1"))
                    ->loadProgress(snapshot.setId, snapshot.quizId));
}

// A finished demo quiz is study activity of that start alone: the next start shows none of it, and
// nothing of it reaches the preferences on disk.
TEST_F(SorvelDataAssemblyTest, TheDemosStudyActivityLastsOneSession)
{
    StudyActivityEvent finished;
    finished.id = QStringLiteral("quiz-attempt:demo-set-1:demo-quiz-1:s1");
    finished.at = QDateTime::currentMSecsSinceEpoch();
    finished.type = StudyActivityEventType::attempt;
    finished.item = StudyActivityItem::quizzes(QStringLiteral("demo-set-1"), QStringLiteral("demo-quiz-1"),
                                               QStringLiteral("Demo Quiz"));
    // The activity is recorded through one bundle and looked for in a second one made the same
    // way, so state shared between bundles would show up as a count of 1.
    const SorvelDataRepositoryBundle start = SorvelDataAssembly::makeDemoRepositories("demo", context());
    start.studyActivityRepository->recordEvent(finished);
    EXPECT_EQ(start.studyActivityRepository->loadRecentEvents(10).size(), 1);
    EXPECT_EQ(preferences.keysWithPrefix(QString()), QList<QString>{}) << "nothing reached the preferences";
    const SorvelDataRepositoryBundle nextStart = SorvelDataAssembly::makeDemoRepositories("demo", context());
    EXPECT_EQ(nextStart.studyActivityRepository->loadRecentEvents(10).size(), 0);
}

namespace {

// What one demo session shows of the changes the tests make in it, read from its bundle.
struct DemoWorld {
    // A plain copy of values, not a view of the bundle, so one taken before the changes can be
    // compared with one taken after them.
    std::optional<qint64> dailyMinutes;
    std::optional<qint64> capMinutes;
    // The day's target on the subject's plan, today across subjects and the planner home.
    QList<qint64> dayMinutes;
    QStringList folders;
    // Empty when the subject lies at the top of the library, and also when the subject is not
    // listed at all.
    std::optional<QString> biologysFolder;
    QStringList subjects;
    QStringList chats;
    qsizetype chatMessages = 0;
    qsizetype cards = 0;
    qsizetype reviewable = 0;
    QString tone;
    // True only if there is a support thread and nothing in it is unread; a missing thread counts
    // as not read.
    bool supportRead = false;
    qsizetype focuses = 0;
    bool quizSkipped = false;
    // Compares each field, so one added to the struct takes part in the comparison of two sessions
    // without further code.
    bool operator==(const DemoWorld&) const = default;

    // Reads through the results without checking them, so it needs a demo whose subject has a plan
    // with at least two tasks and whose planner has a day to tell.
    static DemoWorld of(const SorvelDataRepositoryBundle& demo)
    {
        const QString bio = QStringLiteral("demo-set-1");
        DemoWorld world;
        world.dailyMinutes = demo.onboardingRepository->fetchStudyBudget();
        world.capMinutes = demo.plannerHomeRepository->fetchPlannerToday(std::nullopt)->capMinutes;
        // The same figure is asked of the plan, the day across subjects and the planner home. They
        // are kept as a list so that a test can see at once whether the three agree.
        world.dayMinutes = {demo.subjectPlanRepository->fetchPlan(bio)->today.recommendedMinutes,
                            demo.plannerHomeRepository->fetchPlannerToday(std::nullopt)->plannedMinutes,
                            demo.plannerHomeRepository->fetchPlannerHome(QString(), QString()).totals.recommendedMinutes};
        for (const LibraryFolder& folder : demo.libraryRepository->fetchLibrary().folders)
            world.folders << folder.name;
        for (const FlashcardSet& set : demo.flashcardSetsRepository->fetchFlashcardSets()) {
            world.subjects << set.name;
            if (set.id == bio)
                world.biologysFolder = set.libraryFolderId;
        }
        for (const ChatThread& thread : demo.chatRepository->listConversations(bio))
            world.chats << thread.title.value_or(QString());
        world.chatMessages = demo.chatRepository->listMessages(bio, QStringLiteral("demo-conv-1")).size();
        world.cards = demo.flashcardsRepository->fetchFlashcards(bio).size();
        world.reviewable = demo.flashcardsRepository->fetchCachedQuickStats(bio).due;
        world.tone = demo.tovoRepository->fetchProfile().bot.tone;
        const SupportSnapshot support = demo.supportRepository->fetchThread();
        world.supportRead = support.thread && support.thread->unreadForUser == 0;
        world.focuses = demo.subjectPlanRepository->fetchStudyFocuses(bio).focuses.size();
        // The second task is the quiz that the session test skips under the id task-2.
        world.quizSkipped = demo.subjectPlanRepository->fetchPlan(bio)->tasks[1].status.value == PlanTaskStatusCase::skipped;
        return world;
    }
};

// Each mask becomes a card of its own, so this request adds three cards to a subject.
OcclusionCreateRequest threeLabels()
{
    OcclusionCreateRequest request;
    request.figure.source.fileHash = QStringLiteral("demo-file-hash");
    for (const char* id : {"m1", "m2", "m3"})
        request.masks.append({QString::fromLatin1(id), {}, QStringLiteral("label"), QStringLiteral("ocr")});
    return request;
}

} // namespace

// Within one demo session a change is kept and told alike by every repository that shows it; the
// next session (sign out, Explore the Demo again) begins with none of it, in any store.
TEST_F(SorvelDataAssemblyTest, ADemoSessionKeepsItsChangesAndTheNextBeginsAfresh)
{
    const QString bio = QStringLiteral("demo-set-1");
    // Both sessions are made with the same launch arguments, so a difference between them can come
    // only from the changes.
    const SorvelDataAssembly::DemoSessionOptions options{.launchArguments = QStringList{QStringLiteral("-ui-testing-support")}};
    const SorvelDataRepositoryBundle first = SorvelDataAssembly::makeDemoRepositories("demo", context(), options);
    // Taken before the first change, as the state the next session has to match in full.
    const DemoWorld fresh = DemoWorld::of(first);
    EXPECT_FALSE(fresh.supportRead);
    EXPECT_EQ(fresh.dailyMinutes, 45);
    EXPECT_EQ(fresh.capMinutes, fresh.dailyMinutes) << "the daily time the day across subjects fits";
    EXPECT_EQ(fresh.dayMinutes, (QList<qint64>{45, 45, 45}));

    first.onboardingRepository->saveStudyBudget(90);
    first.libraryRepository->createFolder(QStringLiteral("Exams"), std::nullopt);
    // A placement that names no folder puts the subject at the top, out of the folder it starts
    // in.
    first.libraryRepository->placeLibraryItem({LibraryItemKind::subject, bio, std::nullopt, std::nullopt});
    first.flashcardSetsRepository->createFlashcardSet(QStringLiteral("Chemistry"));
    // Made and deleted again, so the list of chats is back to the built-in one, which is then
    // renamed.
    const QString made = first.chatRepository->createConversation(bio, QStringLiteral("Cells"));
    first.chatRepository->deleteConversation(bio, made);
    first.chatRepository->renameConversation(bio, QStringLiteral("demo-conv-1"), QStringLiteral("Membranes"));
    // Adds two messages, the question and its answer, to the greeting already there: 1 and 2 make
    // 3.
    first.chatRepository->sendMessage(bio, QStringLiteral("demo-conv-1"), QStringLiteral("Hi"), QStringLiteral("c1"), std::nullopt, std::nullopt);
    // The card is suspended until a time two days ahead, so it is not due now. Of the five cards
    // counted below, four are then left for review.
    first.flashcardsRepository->changeCardState(bio, {bio + QStringLiteral("-c1")}, FlashcardStateChange::suspend(QDateTime::currentDateTimeUtc().addDays(2)));
    first.imageOcclusionRepository->createOcclusionCards(bio, threeLabels());
    TovoProfileUpdate tone;
    // The whole bot part is sent with an update, so it is filled from the current profile first
    // and only the tone is changed.
    tone.bot = first.tovoRepository->fetchProfile().bot;
    tone.bot->tone = QStringLiteral("tough-love");
    first.tovoRepository->updateProfile(tone);
    first.supportRepository->markRead();
    // Writes the full list of focuses, here a single one, which is why the count read back is 1.
    first.subjectPlanRepository->saveStudyFocuses(bio, StudyFocusesWrite{.focuses = {StudyFocusInput{.title = QStringLiteral("Membranes week")}}});
    first.subjectPlanRepository->skipTask(bio, QStringLiteral("task-2"));

    // Read through the same bundle after all the changes, so that a repository still telling its
    // old state shows up in the fields below.
    const DemoWorld changed = DemoWorld::of(first);
    EXPECT_EQ(changed.dailyMinutes, 90);
    EXPECT_EQ(changed.capMinutes, 90) << "the day across subjects tells the daily time saved";
    // 40, 30 and 20 minutes of the 90: the skipped quiz takes its 30 out of the day, the others
    // keep theirs.
    EXPECT_EQ(changed.dayMinutes, (QList<qint64>{60, 60, 60}))
        << "the day's target is the daily time saved less the skipped task's share, wherever it is told";
    EXPECT_TRUE(changed.folders.contains(QStringLiteral("Exams")));
    EXPECT_EQ(changed.biologysFolder, std::nullopt) << "placed at the top";
    EXPECT_TRUE(changed.subjects.contains(QStringLiteral("Chemistry")));
    EXPECT_EQ(changed.chats, QStringList{QStringLiteral("Membranes")}) << "the made chat deleted, the built-in renamed";
    EXPECT_EQ(changed.chatMessages, 3) << "the greeting, the question and its answer";
    EXPECT_EQ(changed.cards, 5) << "two fixed cards and three from the figure";
    EXPECT_EQ(changed.reviewable, 4) << "less the suspended card";
    EXPECT_EQ(changed.tone, QStringLiteral("tough-love"));
    EXPECT_TRUE(changed.supportRead);
    EXPECT_EQ(changed.focuses, 1);
    EXPECT_TRUE(changed.quizSkipped);

    // Made while the first session's bundle still exists, so a store shared between the two would
    // carry the changes over and break the equality.
    const SorvelDataRepositoryBundle next = SorvelDataAssembly::makeDemoRepositories("demo", context(), options);
    EXPECT_EQ(DemoWorld::of(next), fresh);
    EXPECT_EQ(preferences.keysWithPrefix(QString()), QList<QString>{}) << "nothing reached the preferences";
}

TEST_F(SorvelDataAssemblyTest, OnlyTheExactDemoUidGetsTheDemoRepositories)
{
    // The id is compared as it is, without regard for a different case or a trailing space; both
    // variants count as ordinary learners.
    EXPECT_TRUE(SorvelDataAssembly::isDemoUser("demo"));
    EXPECT_FALSE(SorvelDataAssembly::isDemoUser("Demo"));
    EXPECT_FALSE(SorvelDataAssembly::isDemoUser("demo "));

    const SorvelDataRepositoryBundle demo = SorvelDataAssembly::makeDemoRepositories("demo", context());
    // A shared pointer cast gives null for another class, so a non-null result proves which
    // implementation sits behind the port.
    EXPECT_NE(std::dynamic_pointer_cast<DemoAccountRepository>(demo.accountRepository), nullptr);
    // Looks through the layers from the outside in: the repository that posts changes, then the
    // one that credits the plan, then the demo's own quizzes. Each layer holds the next as its
    // base.
    const auto quizzes = std::dynamic_pointer_cast<QuizChangePostingRepository>(demo.quizzesRepository);
    ASSERT_NE(quizzes, nullptr) << "the demo's quizzes post what they keep";
    // Under them, the quizzes a finish outside the plan's tasks credits to the plan.
    const auto credited = std::dynamic_pointer_cast<DemoCreditingQuizzesRepository>(quizzes->base);
    ASSERT_NE(credited, nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<DemoQuizzesRepository>(credited->base), nullptr);
    EXPECT_EQ(emptyFields(demo), QStringList());
    // Making a demo bundle leaves the sinks for launch traces, failure reports and narration
    // summaries empty, in contrast to the live one below.
    EXPECT_FALSE(anySinkInstalled());
    // The plan serves both plan ports from one object, the plan's writes posted.
    const auto plan = std::dynamic_pointer_cast<PlanChangePostingRepository>(demo.subjectPlanRepository);
    ASSERT_NE(plan, nullptr);
    // The two ports are pointers to different interfaces, which may lie at different addresses
    // inside one object. Casting to void* gives the address of the whole object, so equality means
    // that both ports are the same repository.
    EXPECT_EQ(dynamic_cast<void*>(plan->base.get()), dynamic_cast<void*>(demo.plannerHomeRepository.get()));
}

// The demo makes its own sample content whatever is asked, and its generations say so before a
// learner types instructions; the live ones follow them.
TEST_F(SorvelDataAssemblyTest, OnlyTheDemosGenerationsSayTheyFollowNoInstructions)
{
    const SorvelDataRepositoryBundle demo = SorvelDataAssembly::makeDemoRepositories("demo", context());
    EXPECT_EQ(demo.generationRepository->instructionsRefusal(),
              std::optional<QString>("The demo doesn't follow instructions: it makes its own sample content."));
    // Held in a variable for the whole check, because the session's receivers live as long as this
    // value does.
    SorvelDataAssembly::LiveRepositories live = SorvelDataAssembly::makeRepositories("alice", context());
    // No refusal means that instructions are accepted.
    EXPECT_EQ(live.repositories.generationRepository->instructionsRefusal(), std::nullopt);
}

TEST_F(SorvelDataAssemblyTest, TheLiveReceiversLiveAsLongAsTheSessionKeepsThem)
{
    {
        // The inner block ends the life of the live session before the last check, which must find
        // the sinks empty again.
        SorvelDataAssembly::LiveRepositories live = SorvelDataAssembly::makeRepositories("alice", context());
        EXPECT_NE(std::dynamic_pointer_cast<LiveAccountRepository>(live.repositories.accountRepository), nullptr);
        EXPECT_EQ(emptyFields(live.repositories), QStringList());
        // The plan features get the durable repository in front of the live one, which is also the
        // planner home; the session keeps the engines to stop them at sign-out.
        EXPECT_NE(std::dynamic_pointer_cast<DurableSubjectPlanRepository>(live.repositories.subjectPlanRepository), nullptr);
        // The planner home is kept at hand because the repository behind the journal has to be
        // this same object.
        const auto home = std::dynamic_pointer_cast<LiveSubjectPlanRepository>(live.repositories.plannerHomeRepository);
        ASSERT_NE(home, nullptr);
        // Both steps must hold before the planner is looked through, or the lines below would go
        // through an empty pointer.
        ASSERT_TRUE(live.durableReplay);
        ASSERT_TRUE(live.durableReplay->planner());
        // Behind the journal, the plan's receipts are posted.
        const auto sent = std::dynamic_pointer_cast<PlanChangePostingRepository>(live.durableReplay->planner()->base());
        ASSERT_NE(sent, nullptr);
        // So a plan write goes through the durable repository, then the one that posts, then the
        // live one, while the planner home reaches the live one directly.
        EXPECT_EQ(sent->base, home);
        // The quiz features get the durable repository; the session stops its engine too.
        EXPECT_NE(std::dynamic_pointer_cast<DurableQuizzesRepository>(live.repositories.quizzesRepository), nullptr);
        ASSERT_TRUE(live.durableReplay->attempts());
        // One call stops both engines, the planner's and the one for quiz attempts.
        live.durableReplay->stop();
        EXPECT_TRUE(live.durableReplay->planner()->isStopped());
        EXPECT_TRUE(live.durableReplay->attempts()->isStopped());
        // The sinks are still installed after the engines have stopped: they go with the session's
        // value, not with stop().
        EXPECT_TRUE(LaunchTrace::sink().isInstalled());
        EXPECT_TRUE(clientFailureReportSink().isInstalled());
        EXPECT_TRUE(NarrationHighlightSummary::sink().isInstalled());
    }
    // Out of the block the receivers are gone, and each sink has noticed it.
    EXPECT_FALSE(anySinkInstalled());
}


// Every change the learner can make in the demo session is posted on the session's road, naming
// the areas a view of it follows and the subject; a read posts nothing. A port that keeps a change
// without posting it is found here.
TEST_F(SorvelDataAssemblyTest, EveryChangeOfTheLearnersInTheDemoIsPostedWithWhatItChanged)
{
    using Area = SorvelDomainEvent::Area;
    using Areas = SorvelDomainEvent::Areas;
    // The road is given to the context before the bundle is made, so the repositories post on the
    // one the test listens to.
    const auto road = SorvelDomainEventCenter::make();
    SorvelDataRuntimeContext withRoad = context();
    withRoad.events = road;
    const SorvelDataRepositoryBundle demo = SorvelDataAssembly::makeDemoRepositories("demo", withRoad);
    QObject listener;
    QList<SorvelDomainEvent> heard;
    // Collects the events in the order they are posted. The listener stands for a view that
    // follows the session.
    road->subscribe(&listener, [&](const SorvelDomainEvent& event) { heard << event; });
    const QString s = QStringLiteral("demo-set-1");
    QTemporaryDir files;
    const QString pdf = files.filePath(QStringLiteral("notes.pdf"));
    {
        // The file object is closed at the end of this block, which writes its bytes to disk
        // before the upload asks for the file by its path.
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n%%EOF\n");
    }
    // The rows run in this order against one demo and lean on each other: card c9 is made before
    // it is deleted, doc-1 is edited before it goes, and the built-in chat is renamed and written
    // to before its deletion. A row moved or removed can change what a later one finds.
    const struct {
        const char* change;
        std::function<void()> make;
        Areas areas;
    } cases[] = {
        {"a task done", [&] { demo.subjectPlanRepository->completeTaskWithReceipt(s, "task-1", std::nullopt); }, Area::planProgress},
        {"a task skipped", [&] { demo.subjectPlanRepository->skipTask(s, "task-2"); }, Area::planProgress},
        {"a section read",
         [&] {
             // Reading a section counts twice, as a change of the sections and as progress on the
             // plan, so both areas must be named.
             PlanSectionRead read;
             read.unitId = "demo-unit-3";
             demo.subjectPlanRepository->recordPlanActivity(s, PlanActivityRequest{read});
         },
         Area::sections | Area::planProgress},
        {"a focus saved", [&] { demo.subjectPlanRepository->saveStudyFocuses(s, {}); }, Area::focuses},
        {"a review finished", [&] { demo.flashcardsRepository->submitReview(s, "c1", FlashcardReviewRating::good, std::nullopt); }, Area::cards},
        {"a card made", [&] { demo.flashcardsRepository->saveCard(s, "c9", QStringLiteral("{}"), {}); }, Area::cards},
        {"a card deleted", [&] { demo.flashcardsRepository->deleteCard(s, "c9"); }, Area::cards},
        {"a file uploaded", [&] { demo.uploadsRepository->uploadPdf(s, QUrl::fromLocalFile(pdf).toString(), {}); }, Area::documents},
        {"a card suspended",
         [&] { demo.flashcardsRepository->changeCardState(s, {"demo-set-1-c1"}, FlashcardStateChange::suspend(QDateTime::currentDateTimeUtc().addDays(1))); },
         Area::cards},
        {"cards made from a figure", [&] { demo.imageOcclusionRepository->createOcclusionCards(s, threeLabels()); }, Area::cards},
        // Its cards are the subject's once it has started: sent as a generation the session
        // follows, it ends with them.
        {"cards made by a generation",
         [&] {
             // The scope has to be alive when the generation starts, as it marks the send as one
             // the session follows under this id.
             const GenerationSendScope sending(QStringLiteral("generation-1"));
             const qsizetype before = demo.flashcardsRepository->fetchFlashcards(s).size();
             demo.generationRepository->startFlashcardsGeneration({.setId = s, .scope = {.fileHash = QStringLiteral("demo-file-hash")}});
             // The cards are there as soon as the start returns, three more than before, so the
             // event finds them already in place.
             EXPECT_EQ(demo.flashcardsRepository->fetchFlashcards(s).size(), before + 3);
         },
         Area::cards | Area::generations},
        {"a quiz made by a generation",
         [&] {
             const GenerationSendScope sending(QStringLiteral("generation-2"));
             const qsizetype before = demo.quizzesRepository->listQuizzes(s).size();
             const QuizGenerationStart started = demo.generationRepository->startQuizGeneration({.setId = s});
             const QList<Quiz> listed = demo.quizzesRepository->listQuizzes(s);
             // A failed ASSERT leaves only this function, not the whole test, so the later rows
             // still run. It also guards the last() below.
             ASSERT_EQ(listed.size(), before + 1);
             // The new quiz is the last in the list and has the id that the start returned.
             EXPECT_EQ(listed.last().id, started.quizId);
         },
         Area::quizzes | Area::generations},
        {"a study guide made by a generation",
         [&] {
             const GenerationSendScope sending(QStringLiteral("generation-3"));
             const StudyGuideGenerationStart started = demo.generationRepository->startStudyGuideGeneration(
                 {.setId = s, .scope = {.fileHash = QStringLiteral("demo-file-hash")}});
             // The guide appears among the subject's notes, marked with its kind and its source
             // file, and already has content to open.
             const QList<SetDocumentListItem> listed = demo.documentsRepository->listDocuments(s);
             ASSERT_FALSE(listed.isEmpty());
             EXPECT_EQ(listed.last().id, started.documentId);
             ASSERT_TRUE(listed.last().generation.has_value());
             EXPECT_EQ(listed.last().generation->kind, QStringLiteral("studyGuide"));
             EXPECT_EQ(listed.last().fileHash, QStringLiteral("demo-file-hash"));
             EXPECT_FALSE(demo.documentsRepository->fetchDocument(s, started.documentId).docJSON.value_or(QString()).isEmpty());
         },
         Area::notes | Area::generations},
        {"a chat made", [&] { demo.chatRepository->createConversation(s, QStringLiteral("Cells")); }, Area::chats},
        {"a chat renamed", [&] { demo.chatRepository->renameConversation(s, "demo-conv-1", QStringLiteral("Membranes")); }, Area::chats},
        {"a message sent", [&] { demo.chatRepository->sendMessage(s, "demo-conv-1", QStringLiteral("Hi"), std::nullopt, std::nullopt); }, Area::chats},
        {"a message kept",
         [&] { demo.chatRepository->logMessage(s, "demo-conv-1", ChatRole::system, QStringLiteral("Note"), std::nullopt, std::nullopt); },
         Area::chats},
        {"a chat deleted", [&] { demo.chatRepository->deleteConversation(s, "demo-conv-1"); }, Area::chats},
        {"a note made", [&] { demo.documentsRepository->createDocument(s, {.title = QStringLiteral("Mine")}); }, Area::notes},
        {"a note edited", [&] { demo.documentsRepository->updateDocument(s, "doc-1", {.title = QStringLiteral("Cells")}); }, Area::notes},
        {"a note deleted", [&] { demo.documentsRepository->deleteDocument(s, "doc-1"); }, Area::notes},
        {"a subject placed in a folder",
         [&] { demo.libraryRepository->placeLibraryItem({LibraryItemKind::subject, s, QStringLiteral("demo-folder"), std::nullopt}); },
         Area::library},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        // Events of earlier rows would otherwise be counted with this one.
        heard.clear();
        ASSERT_NO_THROW(c.make());
        // One change posts one event, even if several repositories are involved; a second would
        // make the views load twice.
        ASSERT_EQ(heard.size(), 1);
        // Asks that the expected areas are all present and allows others beside them. An event
        // naming just planProgress would fail for the section that was read, since sections would
        // be missing from the masked result.
        EXPECT_EQ(heard[0].areas & c.areas, c.areas);
        EXPECT_EQ(heard[0].subjectIds, QList<QString>{s});
    }

    heard.clear();
    const CreatedFlashcardSet made = demo.flashcardSetsRepository->createFlashcardSet(QStringLiteral("Chemistry"));
    // Here the whole event is compared, so no further area or subject may be named.
    EXPECT_EQ(heard, QList<SorvelDomainEvent>{SorvelDomainEvent::of(Area::subjects, made.setId)}) << "a subject made";

    heard.clear();
    // A refused change must throw and post nothing, or views would load again for no reason.
    EXPECT_THROW(demo.documentsRepository->deleteUploadedFile(s, "demo-file-hash"), SorvelError);
    EXPECT_TRUE(heard.isEmpty()) << "the demo's PDF is kept, and a refusal changes nothing";

    heard.clear();
    const qsizetype quizzesBefore = demo.quizzesRepository->listQuizzes(s).size();
    // The same request without the import intent succeeds in the table above, so it is the intent
    // that is refused. The count of quizzes shows that nothing was left behind.
    EXPECT_THROW(demo.generationRepository->startQuizGeneration({.intent = QStringLiteral("import"), .setId = s}), SorvelError);
    EXPECT_TRUE(heard.isEmpty()) << "the demo has no questions to import, and says so";
    EXPECT_EQ(demo.quizzesRepository->listQuizzes(s).size(), quizzesBefore);

    heard.clear();
    demo.subjectPlanRepository->fetchPlanSnapshot(s, false);
    demo.flashcardsRepository->fetchFlashcards(s);
    demo.chatRepository->listConversations(s);
    demo.documentsRepository->listDocuments(s);
    demo.flashcardSetsRepository->fetchFlashcardSets();
    EXPECT_TRUE(heard.isEmpty()) << "reads";
}

// A subject the learner makes in the demo is theirs: it starts with none of the sample's files,
// notes, cards, quizzes or mastery, which the sample subjects keep, and with the built-in
// conversation alone, which every subject has; a PDF sent to it is then its one file.
TEST_F(SorvelDataAssemblyTest, ASubjectMadeInTheDemoStartsEmpty)
{
    const SorvelDataRepositoryBundle demo = SorvelDataAssembly::makeDemoRepositories("demo", context());
    const QString made = demo.flashcardSetsRepository->createFlashcardSet(QStringLiteral("Physics")).setId;
    const QString sample = QStringLiteral("demo-set-1");
    // Counts the objectives whose mastery was measured, over all modules. A subject without an
    // overview counts as 0, the same as one with nothing measured.
    const auto measured = [&](const QString& setId) {
        qsizetype count = 0;
        if (const auto overview = demo.masteryRepository->fetchLoOverview(setId))
            for (const auto& module : overview->modules)
                for (const auto& objective : module.los)
                    count += objective.masteryMeasured ? 1 : 0;
        return count;
    };
    // The same function is run on the new subject and on a sample one. Asking for more than 0 in
    // the sample keeps a count that finds nothing anywhere from passing.
    const struct {
        const char* what;
        std::function<qsizetype(const QString&)> count;
    } holdings[] = {
        {"files", [&](const QString& setId) { return demo.setFilesRepository->fetchSetFilesWithPlanConfig(setId).size(); }},
        {"notes", [&](const QString& setId) { return demo.documentsRepository->listDocuments(setId).size(); }},
        {"cards", [&](const QString& setId) { return demo.flashcardsRepository->fetchFlashcards(setId).size(); }},
        {"quizzes", [&](const QString& setId) { return demo.quizzesRepository->listQuizzes(setId).size(); }},
        {"mastery", measured},
    };
    for (const auto& holding : holdings) {
        SCOPED_TRACE(holding.what);
        EXPECT_EQ(holding.count(made), 0);
        EXPECT_GT(holding.count(sample), 0);
    }
    const QList<ChatThread> chats = demo.chatRepository->listConversations(made);
    ASSERT_EQ(chats.size(), 1);
    // The conversation has the same id in each subject and is told apart by its setId, so a chat
    // must be looked up by both.
    EXPECT_EQ(chats[0].id, QStringLiteral("demo-conv-1"));
    EXPECT_EQ(chats[0].setId, made);
    EXPECT_EQ(chats[0].title, QStringLiteral("Exam prep"));
    EXPECT_EQ(demo.chatRepository->listMessages(made, chats[0].id).size(), 1) << "nothing said in it but the greeting";

    // Here the single file of the subject is the upload, and it gets the same id as the sample's
    // file.
    demo.uploadsRepository->uploadPdf(made, QStringLiteral("file:///tmp/Waves.pdf"), {});
    const QList<SetFile> files = demo.setFilesRepository->fetchSetFilesWithPlanConfig(made);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].id, QStringLiteral("demo-file-hash"));
    EXPECT_EQ(demo.documentsRepository->listDocuments(made).size(), 0) << "a PDF sent brings no note with it";
}

// Where the demo library puts a subject is where the subjects' listing says it sits, within one
// start: a subject placed in a folder, or moved up as its folder goes, is listed there, and each
// folder write is posted for the views of the library.
TEST_F(SorvelDataAssemblyTest, TheDemoSubjectsSitWhereTheLibraryPlacedThem)
{
    using Area = SorvelDomainEvent::Area;
    const auto road = SorvelDomainEventCenter::make();
    SorvelDataRuntimeContext withRoad = context();
    withRoad.events = road;
    const SorvelDataRepositoryBundle demo = SorvelDataAssembly::makeDemoRepositories("demo", withRoad);
    QObject listener;
    QList<SorvelDomainEvent> heard;
    road->subscribe(&listener, [&](const SorvelDomainEvent& event) { heard << event; });
    // Reads the place from the listing of subjects, not from the library, which is the agreement
    // under test. An empty answer means the top, so a subject that is not listed is reported as a
    // failure of its own and not taken for one at the top.
    const auto folderOf = [&](const QString& setId) -> std::optional<QString> {
        for (const FlashcardSet& set : demo.flashcardSetsRepository->fetchFlashcardSets())
            if (set.id == setId)
                return set.libraryFolderId;
        ADD_FAILURE() << "not listed: " << setId.toStdString();
        return std::nullopt;
    };
    ASSERT_EQ(folderOf("demo-set-2"), std::nullopt);

    // The new folder is put inside demo-folder, so that its deletion below has a parent to move
    // the subject up to.
    const LibraryWriteReply made = demo.libraryRepository->createFolder(QStringLiteral("Chemistry"), QStringLiteral("demo-folder"));
    // The id is read through further down, so the test must not go on without it.
    ASSERT_TRUE(made.folderId);
    // The count includes whatever came before, so it also shows that listing the subjects posted
    // nothing.
    ASSERT_EQ(heard.size(), 1) << "a folder made";
    EXPECT_TRUE(heard[0].touches(Area::library));
    demo.libraryRepository->placeLibraryItem({LibraryItemKind::subject, "demo-set-2", made.folderId, std::nullopt});
    EXPECT_EQ(folderOf("demo-set-2"), made.folderId);
    demo.libraryRepository->placeLibraryItem({LibraryItemKind::subject, "demo-set-1", std::nullopt, std::nullopt});
    EXPECT_EQ(folderOf("demo-set-1"), std::nullopt) << "moved out of Science";

    heard.clear();
    // The subject lies in the folder being deleted. It moves to demo-folder and not to the top,
    // and the move is told together with the deletion in a single event.
    demo.libraryRepository->deleteFolder(*made.folderId);
    EXPECT_EQ(folderOf("demo-set-2"), QStringLiteral("demo-folder")) << "up to the deleted folder's parent";
    ASSERT_EQ(heard.size(), 1) << "a folder deleted";
    EXPECT_TRUE(heard[0].touches(Area::library));
    heard.clear();
    demo.libraryRepository->renameFolder(QStringLiteral("demo-folder"), QStringLiteral("Sciences"));
    EXPECT_EQ(heard.size(), 1) << "a folder renamed";
    // demo-folder has no parent, so deleting it puts the subject back at the top, where it was at
    // the start.
    demo.libraryRepository->deleteFolder(QStringLiteral("demo-folder"));
    EXPECT_EQ(folderOf("demo-set-2"), std::nullopt) << "up to the top";
}

// A note's edit is saved as it is typed: it reaches the lists of notes, not those of the files.
TEST_F(SorvelDataAssemblyTest, ANotesEditTouchesTheNotesOnly)
{
    const auto road = SorvelDomainEventCenter::make();
    SorvelDataRuntimeContext withRoad = context();
    withRoad.events = road;
    const SorvelDataRepositoryBundle demo = SorvelDataAssembly::makeDemoRepositories("demo", withRoad);
    QObject listener;
    QList<SorvelDomainEvent> heard;
    road->subscribe(&listener, [&](const SorvelDomainEvent& event) { heard << event; });
    demo.documentsRepository->updateDocument("demo-set-1", "doc-1", {.title = QStringLiteral("Cells")});
    ASSERT_EQ(heard.size(), 1);
    // Compares for equality, where the table of changes allows further areas: a documents area
    // beside the notes would fail here.
    EXPECT_EQ(heard[0].areas, SorvelDomainEvent::Areas(SorvelDomainEvent::Area::notes));
    // value(0) gives an empty item for an empty list, so a missing note shows as a wrong title and
    // not as a read past the end.
    EXPECT_EQ(demo.documentsRepository->listDocuments("demo-set-1").value(0).title, QStringLiteral("Cells"));
}

// Under "-ui-testing-slow-reads" (and only under it) every read of the demo answers after the
// pause, on the worker that reads: a load ends after the learner moved on. A read cancelled, or
// whose owner went with its session, never answers.
TEST_F(SorvelDataAssemblyTest, UnderSlowReadsTheDemosReadsArriveLateAndACancelledOneNever)
{
    using sorvel::testing::processEventsUntil;
    // The results of tasks are delivered through the event loop, which needs an application
    // object.
    sorvel::testing::ensureCoreApplication();
    const SorvelDataRepositoryBundle quick =
        SorvelDataAssembly::makeDemoRepositories("demo", context(), {.launchArguments = QStringList{}});
    // Without the argument the delaying repository is not there at all, so ordinary demo sessions
    // pay nothing for it.
    EXPECT_EQ(std::dynamic_pointer_cast<DelayedReadChatRepository>(quick.chatRepository), nullptr);
    const SorvelDataRepositoryBundle slow = SorvelDataAssembly::makeDemoRepositories(
        "demo", context(), {.launchArguments = QStringList{QStringLiteral("-ui-testing-slow-reads")}});
    ASSERT_NE(std::dynamic_pointer_cast<DelayedReadChatRepository>(slow.chatRepository), nullptr);
    // The repository is captured by a shared pointer of its own, so it stays alive for as long as
    // a worker may still be reading.
    const auto read = [chats = slow.chatRepository] { return chats->listConversations(QStringLiteral("demo-set-1")); };

    QObject owner;
    QElapsedTimer sinceAsked;
    sinceAsked.start();
    std::optional<qint64> arrivedAfter;
    runTask(&owner, read, [&](const QList<ChatThread>&) { arrivedAfter = sinceAsked.elapsed(); }, "test.read");
    // Runs the event loop until the result has come or the helper gives up, and the time must not
    // be read before that.
    ASSERT_TRUE(processEventsUntil([&] { return arrivedAfter.has_value(); }));
    // Only the shortest time is checked, as a busy machine may add any amount to the pause.
    EXPECT_GE(*arrivedAfter, SorvelDataAssembly::slowReadDelay.count());

    bool cancelledArrived = false;
    const TaskHandle cancelled = runTask(&owner, read, [&](const QList<ChatThread>&) { cancelledArrived = true; }, "test.read");
    // Cancelled while the read is still in its pause, which the slow reads make long enough to
    // rely on.
    cancelled.cancel();
    ASSERT_TRUE(cancelled.waitForFinished());
    // Anything queued by the finished task would be delivered here. Without this step the flag
    // could be false merely because no event had been handled yet.
    QCoreApplication::processEvents();
    EXPECT_FALSE(cancelledArrived) << "a cancelled read";

    bool orphanArrived = false;
    // An owner of its own stands for the session, so that it can be destroyed while the read is
    // under way.
    auto session = std::make_unique<QObject>();
    const TaskHandle orphan = runTask(session.get(), read, [&](const QList<ChatThread>&) { orphanArrived = true; }, "test.read");
    // The callback belongs to this object, so its end must drop the result although the read
    // itself was not cancelled.
    session.reset();
    ASSERT_TRUE(orphan.waitForFinished());
    QCoreApplication::processEvents();
    EXPECT_FALSE(orphanArrived) << "a read whose owner went";
}

// Under "-ui-testing-read-shuffle=<seed>" each read of the demo answers after a pause of its own,
// drawn from the seed within 0 to 1,000 ms, so reads started together end in another order; a
// seed that is no number leaves the reads quick, and the shuffle wins over the fixed slow reads.
TEST_F(SorvelDataAssemblyTest, UnderTheReadShuffleEachDemoReadPausesForATimeOfItsOwnDrawnFromTheSeed)
{
    using sorvel::testing::processEventsUntil;
    sorvel::testing::ensureCoreApplication();
    // The seed is the number after the equals sign, wherever the argument stands in the list. A
    // word or an empty text gives no seed and therefore no delaying repository.
    const struct {
        const char* name;
        QStringList arguments;
        std::optional<quint64> seed;
    } seeds[] = {
        {"none", {}, std::nullopt},
        {"plain", {QStringLiteral("-ui-testing-read-shuffle=7")}, 7},
        {"among others", {QStringLiteral("-ui-testing-support"), QStringLiteral("-ui-testing-read-shuffle=31337")}, 31337},
        {"no number", {QStringLiteral("-ui-testing-read-shuffle=soon")}, std::nullopt},
        {"empty", {QStringLiteral("-ui-testing-read-shuffle=")}, std::nullopt},
    };
    for (const auto& c : seeds) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SorvelDataAssembly::readShuffleSeed(c.arguments), c.seed);
        const SorvelDataRepositoryBundle demo = SorvelDataAssembly::makeDemoRepositories("demo", context(), {.launchArguments = c.arguments});
        // The delaying repository must be there exactly when a seed was read, so both directions
        // are checked in one comparison.
        EXPECT_EQ(std::dynamic_pointer_cast<DelayedReadChatRepository>(demo.chatRepository) != nullptr, c.seed.has_value());
    }

    // The pauses themselves, on a clock that keeps them: within the span, apart, the same for a
    // seed and not for another; one on the application's thread is none.
    const auto pauses = [](quint64 seed) {
        // Time on this clock moves only when the test advances it, so the pauses are recorded
        // without being waited out.
        auto clock = std::make_shared<ManualClock>();
        const ReadDelay delay{clock, SorvelDataAssembly::slowReadDelay, std::make_shared<SeededRandom>(seed)};
        // Called on the application's thread, where it must return at once: nothing advances the
        // clock yet, so a real pause would stay here. The count of 12 below confirms that it asked
        // for no sleep.
        delay.pause();
        constexpr int reads = 12;
        // Written by the reader and read by this thread, hence atomic.
        std::atomic<bool> done = false;
        std::thread reader([&] {
            for (int index = 0; index < reads; ++index)
                delay.pause();
            done = true;
        });
        // Each pause ends once the clock has gone past the longest one.
        QElapsedTimer guard;
        guard.start();
        while (!done && guard.elapsed() < 30000) {
            // Waits at most 10 ms for the reader to fall asleep and then looks at done again, so
            // the loop also ends after the last pause, when no sleeper comes any more.
            if (clock->waitForSleepers(1, std::chrono::milliseconds(10)))
                clock->advance(ReadDelay::shuffleSpan + std::chrono::milliseconds(1));
        }
        // The list of sleeps is read after the reader has ended, so it is complete and no longer
        // written to.
        reader.join();
        return clock->requestedSleeps();
    };
    const QList<std::chrono::nanoseconds> drawn = pauses(5);
    ASSERT_EQ(drawn.size(), 12) << "a read on the application's thread paused";
    for (const std::chrono::nanoseconds pause : drawn) {
        EXPECT_GE(pause.count(), 0);
        EXPECT_LE(pause, ReadDelay::shuffleSpan);
    }
    // A set drops equal values, so its size is the number of different pauses.
    QSet<qint64> apart;
    for (const std::chrono::nanoseconds pause : drawn)
        apart.insert(pause.count());
    // More than 6 of the 12 must differ, which leaves room for a few chance repeats and still
    // rules out a fixed pause.
    EXPECT_GT(apart.size(), 6) << "the pauses are drawn apart, not one fixed pause";
    // Each call makes a new clock and a new random source, so equal lists can come only from the
    // seed.
    EXPECT_EQ(pauses(5), drawn);
    EXPECT_NE(pauses(6), drawn);
}
