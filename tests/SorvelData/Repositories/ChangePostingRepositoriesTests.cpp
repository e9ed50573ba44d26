/*
 * Checks the decorators that wrap a repository port and post a domain event after a write. A
 * decorator gets a recording inner repository and the fixture's event center; the test runs a list
 * of calls through it, then compares what the inner one recorded and what the listener heard. The
 * expected events sit in a table keyed by call label, and a call without an entry must be silent.
 * Separate tests cover receipts, generations that end with their start, and writes that throw.
 * Both records have to be cleared before a call, since the comparisons are exact.
 */
#include "SorvelData/Repositories/ChangePostingRepositories.h"
#include "SorvelDomain/Generation/GenerationSendScope.h"

#include "support/RecordingRepositories.h"
#include "support/TestSupport.h"

#include <QHash>
#include <QObject>
#include <gtest/gtest.h>

namespace sorvel::testing {
namespace change_posting_tests {

using Area = SorvelDomainEvent::Area;
using Areas = SorvelDomainEvent::Areas;

SorvelDomainEvent change(Areas areas) { return SorvelDomainEvent::of(areas, calledSubject); }

// A subject's change where the placeholder reply names the subject (empty).
SorvelDomainEvent changeOfRepliedSubject(Areas areas) { return SorvelDomainEvent::of(areas, QString()); }

// Holds the event center the decorators post to and a listener that keeps what it hears, so a test
// can compare whole events, subject and areas included, and not just count them.
class ChangePostingRepositoriesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureCoreApplication();
        // The tests read heard right after a call without running an event loop, so they rely on
        // the center delivering during the post itself.
        events->subscribe(&listener, [this](const SorvelDomainEvent& event) { heard << event; });
    }

    // Each operation of the port, called on `decorator`, reaches `inner` once as itself; the writes
    // in `posts` post that one change, every other operation nothing.
    template <class Port>
    void expectEveryCallForwarded(Port& decorator, const QStringList& innerCalls, const QList<RepositoryCall<Port>>& calls,
                                  const QHash<QString, SorvelDomainEvent>& posts, const std::function<void()>& clearInner)
    {
        // Gathers the labels that were run, for the check of the table's keys after the loop.
        QStringList labels;
        for (const RepositoryCall<Port>& call : calls) {
            SCOPED_TRACE(call.label.toStdString());
            labels << call.label;
            // Clearing goes through a callback because innerCalls is a const reference here. Both
            // lists are emptied before the call, so a leftover from the previous operation can't
            // pass for this one's.
            clearInner();
            heard.clear();
            call.call(decorator);
            // Comparing with a one-element list catches three mistakes at once: a call not passed
            // on, one passed on twice, and one passed on to a different operation or overload.
            EXPECT_EQ(innerCalls, QStringList{call.label});
            // An exact list again: a write that posts its areas as two events fails, even if
            // together they cover the same areas.
            if (posts.contains(call.label))
                EXPECT_EQ(heard, QList<SorvelDomainEvent>{posts.value(call.label)});
            else
                EXPECT_TRUE(heard.isEmpty()) << "posted by an operation that changes nothing it posts";
        }
        // Guards the table itself. A misspelt or renamed key would match no call, and its event
        // would go unchecked while that operation was tested for silence instead.
        for (const QString& posted : posts.keys())
            EXPECT_TRUE(labels.contains(posted)) << "no such operation: " << posted.toStdString();
    }

    // Shorthand for a recording repository with a calls list. It passes that list by reference, so
    // the longer overload sees it fill up during each call.
    template <class Port, class Recording>
    void expectEveryCallForwarded(Port& decorator, Recording& inner, const QList<RepositoryCall<Port>>& calls,
                                  const QHash<QString, SorvelDomainEvent>& posts)
    {
        expectEveryCallForwarded<Port>(decorator, inner.calls, calls, posts, [&] { inner.calls.clear(); });
    }

    std::shared_ptr<SorvelDomainEventCenter> events = SorvelDomainEventCenter::make();
    QObject listener;
    // Events in the order they were posted since the last clear.
    QList<SorvelDomainEvent> heard;
};

TEST_F(ChangePostingRepositoriesTest, SubjectsPostEachSubjectMadeRenamedOrDeleted)
{
    // The test keeps its own pointer to the repository it hands to the decorator, because the
    // recorded calls are read from it afterwards.
    auto inner = std::make_shared<CallRecordingFlashcardSetsRepository>();
    SubjectChangePostingRepository decorator(inner, events);
    // A new subject has no id until the reply brings it, so creation is expected under the replied
    // subject; deletion and renaming already know theirs from the call.
    expectEveryCallForwarded<FlashcardSetsRepository>(decorator, *inner, everyCallOfFlashcardSetsRepository(),
                                                      {
                                                          {"createFlashcardSet", changeOfRepliedSubject(Area::subjects)},
                                                          {"deleteFlashcardSet", change(Area::subjects)},
                                                          {"renameFlashcardSet", change(Area::subjects)},
                                                      });
}

// A message kept or sent is its conversation's row's last words and time.
TEST_F(ChangePostingRepositoriesTest, ChatsPostEachChatMadeRenamedDeletedOrSpokenIn)
{
    auto inner = std::make_shared<CallRecordingChatRepository>();
    ChatChangePostingRepository decorator(inner, events);
    // A label ending in #2, #3 or #4 is a call of its own in the list, so each needs its own
    // entry. Dropping one would turn that sendMessage call into a check for silence.
    expectEveryCallForwarded<ChatRepository>(decorator, *inner, everyCallOfChatRepository(),
                                             {
                                                 {"createConversation", change(Area::chats)},
                                                 {"renameConversation", change(Area::chats)},
                                                 {"deleteConversation", change(Area::chats)},
                                                 {"logMessage", change(Area::chats)},
                                                 {"sendMessage", change(Area::chats)},
                                                 {"sendMessage#2", change(Area::chats)},
                                                 {"sendMessage#3", change(Area::chats)},
                                                 {"sendMessage#4", change(Area::chats)},
                                             });
}

TEST_F(ChangePostingRepositoriesTest, DocumentsPostNotesAndTheFilesThePlanCovers)
{
    // The areas shared by the writes that touch both the files and the plan. Wrapping the first
    // area in Areas makes this a set, which the table can widen with further areas.
    const Areas planOfFiles = Areas(Area::documents) | Area::planSettings;
    auto inner = std::make_shared<CallRecordingDocumentsRepository>();
    DocumentChangePostingRepository decorator(inner, events);
    // Creating or deleting a document touches the document list and the notes, while updating one
    // touches the notes alone. Deleting an uploaded file reaches furthest: its single event covers
    // documents, plan settings, cards and plan progress.
    expectEveryCallForwarded<DocumentsRepository>(
        decorator, *inner, everyCallOfDocumentsRepository(),
        {
            {"createDocument", change(Areas(Area::documents) | Area::notes)},
            {"updateDocument", change(Area::notes)},
            {"deleteDocument", change(Areas(Area::documents) | Area::notes)},
            {"deleteUploadedFile", change(planOfFiles | Area::cards | Area::planProgress)},
            {"applyDetectedFileRole", change(planOfFiles)},
            {"includeSource", change(planOfFiles)},
            {"editSource", change(planOfFiles)},
            {"updateSourceSchedule", change(planOfFiles)},
            {"addAllToPlan", change(planOfFiles)},
            {"undoAddAllToPlan", change(planOfFiles)},
        });
}

TEST_F(ChangePostingRepositoriesTest, TheLibraryPostsEachFolderWriteWithTheSubjectsItPlaced)
{
    auto inner = std::make_shared<CallRecordingLibraryRepository>();
    LibraryChangePostingRepository decorator(inner, events);
    // Sets the areas and no subject, because a folder write isn't tied to one subject; placing an
    // item is the exception in the table.
    const SorvelDomainEvent library{.areas = Area::library};
    expectEveryCallForwarded<LibraryRepository>(decorator, *inner, everyCallOfLibraryRepository(),
                                                {
                                                    {"createFolder", library},
                                                    {"renameFolder", library},
                                                    // A subject placed, named by the request.
                                                    {"placeLibraryItem", changeOfRepliedSubject(Area::library)},
                                                    {"deleteFolder", library},
                                                });
}

TEST_F(ChangePostingRepositoriesTest, CardsPostEachReviewStateChangeSaveAndDelete)
{
    auto inner = std::make_shared<CallRecordingFlashcardsRepository>();
    CardChangePostingRepository decorator(inner, events);
    // Four writes post the same event, so a new card operation that changes cards has to be added
    // here, or the test will demand that it stays silent.
    expectEveryCallForwarded<FlashcardsRepository>(decorator, *inner, everyCallOfFlashcardsRepository(),
                                                   {
                                                       {"submitReview", change(Area::cards)},
                                                       {"changeCardState", change(Area::cards)},
                                                       {"deleteCard", change(Area::cards)},
                                                       {"saveCard", change(Area::cards)},
                                                   });
}

TEST_F(ChangePostingRepositoriesTest, UploadsPostEachFileTakenAndADecksCards)
{
    auto inner = std::make_shared<CallRecordingUploadsRepository>();
    UploadChangePostingRepository decorator(inner, events);
    // Importing a deck brings a file and its cards, and both areas must arrive in one event; the
    // two PDF uploads bring a file only.
    expectEveryCallForwarded<UploadsRepository>(decorator, *inner, everyCallOfUploadsRepository(),
                                                {
                                                    {"uploadPdf", change(Area::documents)},
                                                    {"uploadOnboardingPdf", change(Area::documents)},
                                                    {"importAnki", change(Areas(Area::documents) | Area::cards)},
                                                });
}

TEST_F(ChangePostingRepositoriesTest, QuizzesPostAFinishedAttemptWithThePlansProgress)
{
    auto inner = std::make_shared<CallRecordingQuizzesRepository>();
    QuizChangePostingRepository decorator(inner, events);
    // With a single entry, the other quiz calls in the list must post nothing. A finished attempt
    // also moves the plan, hence the second area.
    expectEveryCallForwarded<QuizzesRepository>(
        decorator, *inner, everyCallOfQuizzesRepository(),
        {{"saveQuizAttemptCompletion", change(Areas(Area::quizzes) | Area::planProgress)}});
}

TEST_F(ChangePostingRepositoriesTest, APlanThatKeepsItsWritesPostsEachOne)
{
    auto inner = std::make_shared<CallRecordingSubjectPlanRepository>();
    // In this mode the decorator posts for the write itself, whether or not the reply carries a
    // receipt. The same calls are run in receipts mode in the next test, where they must be
    // silent.
    PlanChangePostingRepository decorator(inner, events, PlanChangePostingRepository::Posts::everyKeptWrite);
    // The last argument tells a skipped task, true, from a completed one, false; the two events
    // must not be interchangeable.
    const SorvelDomainEvent done = SorvelDomainEvent::outcome(calledSubject, QString(), false);
    const SorvelDomainEvent skipped = SorvelDomainEvent::outcome(calledSubject, QString(), true);
    // Completing with or without a receipt posts the same outcome, and the reset with a barrier
    // posts the same change as the plain one. Saving the focuses also posts the sections.
    expectEveryCallForwarded<SubjectPlanRepository>(decorator, *inner, everyCallOfSubjectPlanRepository(),
                                                    {
                                                        {"completeTask", done},
                                                        {"completeTaskWithReceipt", done},
                                                        {"skipTask", skipped},
                                                        {"skipTask#2", skipped},
                                                        {"resetProgress", change(Area::planProgress)},
                                                        {"resetProgressWithBarrier", change(Area::planProgress)},
                                                        {"resetProgressWithBarrier#2", change(Area::planProgress)},
                                                        {"saveSectionSchedule", change(Area::sections)},
                                                        // The placeholder activity is a section read.
                                                        {"recordPlanActivity", change(Areas(Area::sections) | Area::planProgress)},
                                                        {"saveStudyFocuses", change(Areas(Area::focuses) | Area::sections)},
                                                        {"updateLearningPlanSettings", change(Area::planSettings)},
                                                        {"updateTargetNewCardsPerDay", change(Area::planSettings)},
                                                        {"updateLearningPlanSchedule", change(Area::planSettings)},
                                                        {"anchorLearningPlanBasis", change(Area::planSettings)},
                                                    });
}

// Behind the durable plan, which posts what it journals: only the server's receipts are posted,
// and a reply without one (as every placeholder reply is) posts nothing.
TEST_F(ChangePostingRepositoriesTest, APlanBehindTheJournalPostsReceiptsOnly)
{
    auto inner = std::make_shared<CallRecordingSubjectPlanRepository>();
    PlanChangePostingRepository decorator(inner, events, PlanChangePostingRepository::Posts::receipts);
    // The empty table turns the whole call list into a check for silence: completeTask and
    // resetProgress, which post in the test above, must still reach the inner repository but post
    // nothing.
    expectEveryCallForwarded<SubjectPlanRepository>(decorator, *inner, everyCallOfSubjectPlanRepository(), {});
}

// Each reply that carries a completion receipt is plan progress, unless a progress reset voided it.
TEST_F(ChangePostingRepositoriesTest, AReceiptIsPlanProgressUnlessAResetVoidedIt)
{
    // Replaces two operations with replies that carry a receipt. These overrides don't add to the
    // recorded calls, so the test calls the decorator directly and looks only at the events.
    class Receipts final : public CallRecordingSubjectPlanRepository {
    public:
        std::optional<bool> invalidated;

        std::optional<PlanTaskStartResult> startTask(const QString&, const QString&,
                                                     const std::optional<StartPlanTaskInput>&) override
        {
            PlanTaskStartResult reply;
            // A default receipt is enough, because its presence is what counts here and not its
            // contents.
            reply.completionReceipt = PlannerCompletionReceipt{};
            reply.progressResetInvalidated = invalidated;
            return reply;
        }
        std::optional<PlanTaskCompletionResult> completeTaskWithReceipt(const QString&, const QString&,
                                                                        const std::optional<CompletePlanTaskInput>&) override
        {
            PlanTaskCompletionResult reply;
            reply.completionReceipt = PlannerCompletionReceipt{};
            reply.progressResetInvalidated = invalidated;
            return reply;
        }
    };
    auto inner = std::make_shared<Receipts>();
    PlanChangePostingRepository decorator(inner, events, PlanChangePostingRepository::Posts::receipts);
    // The flag has three states. Absent and false must both give one plan progress event, and true
    // must give none, so a reply that says nothing of a reset still counts as progress.
    for (const std::optional<bool> invalidated : {std::optional<bool>(), std::optional<bool>(false), std::optional<bool>(true)}) {
        SCOPED_TRACE(invalidated ? (*invalidated ? "voided" : "not voided") : "no word of a reset");
        inner->invalidated = invalidated;
        // The expectation treats an absent flag as false, the same reading the decorator has to
        // make.
        const QList<SorvelDomainEvent> expected =
            invalidated.value_or(false) ? QList<SorvelDomainEvent>{} : QList<SorvelDomainEvent>{change(Area::planProgress)};
        heard.clear();
        decorator.startTask(calledSubject, QStringLiteral("task-1"), std::nullopt);
        EXPECT_EQ(heard, expected) << "a start";
        // The start's event has to go first, or the completion would be compared with two events.
        heard.clear();
        decorator.completeTaskWithReceipt(calledSubject, QStringLiteral("task-1"), std::nullopt);
        EXPECT_EQ(heard, expected) << "a completion";
    }
}

TEST_F(ChangePostingRepositoriesTest, OcclusionPostsTheCardsAndQuizzesMadeOrTakenBack)
{
    auto inner = std::make_shared<CallRecordingImageOcclusionRepository>();
    OcclusionChangePostingRepository decorator(inner, events);
    // Taking cards or a quiz back posts the same area as making them, so a listener reloads that
    // list either way. Cards and quizzes are kept apart: neither write posts the other's area.
    expectEveryCallForwarded<ImageOcclusionRepository>(decorator, *inner, everyCallOfImageOcclusionRepository(),
                                                       {
                                                           {"createOcclusionCards", change(Area::cards)},
                                                           {"createOcclusionQuiz", change(Area::quizzes)},
                                                           {"deleteOcclusionCards", change(Area::cards)},
                                                           {"deleteOcclusionQuiz", change(Area::quizzes)},
                                                       });
}

TEST_F(ChangePostingRepositoriesTest, GenerationPostsAQuizTheServerTookAndTheGuideItIsWriting)
{
    auto inner = std::make_shared<CallRecordingGenerationRepository>();
    // Built without the third argument, so a flashcards start is not in the table: its cards are
    // not taken to be there when the start returns. The next test passes withTheStart and expects
    // the event.
    GenerationChangePostingRepository decorator(inner, events);
    // The placeholder request names no subject.
    expectEveryCallForwarded<GenerationRepository>(decorator, *inner, everyCallOfGenerationRepository(),
                                                   {{"startQuizGeneration", changeOfRepliedSubject(Area::quizzes)},
                                                    {"startStudyGuideGeneration", changeOfRepliedSubject(Area::notes)}});
}

// A start whose results come with it (the demo's) ends the generation being sent by that
// generation's own id, and every start tells the ids the server gave its job to the send; a start
// no pending generation follows ends no row: it only changes the lists.
TEST_F(ChangePostingRepositoriesTest, AGenerationEndedWithItsStartIsNamedByTheGenerationSent)
{
    // Answers with fixed ids, a different one for each role, so the test can tell which of them
    // the decorator reports and in what order.
    class Replying final : public GenerationRepository {
    public:
        FlashcardsGenerationStart startFlashcardsGeneration(const FlashcardsGenerationRequest&) override
        {
            return {QStringLiteral("run-9"), std::nullopt, std::nullopt};
        }
        QuizGenerationStart startQuizGeneration(const QuizGenerationRequest&) override
        {
            return {QStringLiteral("quiz-9"), QStringLiteral("req-9")};
        }
        StudyGuideGenerationStart startStudyGuideGeneration(const StudyGuideGenerationRequest&) override
        {
            // The guide's reply says for itself that the work is "completed", so its notes can be
            // posted as ended together with the start.
            return {QStringLiteral("doc-9"), QStringLiteral("run-9"), std::nullopt, std::nullopt, QStringLiteral("completed")};
        }
    };
    // With withTheStart, a returned flashcards start means that the cards exist too, so it has to
    // post the cards area.
    GenerationChangePostingRepository decorator(std::make_shared<Replying>(), events,
                                                GenerationChangePostingRepository::Cards::withTheStart);
    QuizGenerationRequest quiz;
    quiz.setId = calledSubject;
    quiz.intent = QStringLiteral("generate");
    // The job ids are in the order the send must receive them, which isn't the order of the reply:
    // the quiz reply holds quiz-9 before req-9 but is reported as req-9, quiz-9, and the guide's
    // run-9 comes before its doc-9.
    const struct {
        const char* name;
        std::function<void()> start;
        Areas results;
        QList<QString> jobIds;
    } cases[] = {
        {"flashcards", [&] { decorator.startFlashcardsGeneration({.setId = calledSubject}); }, Area::cards, {"run-9"}},
        {"a quiz", [&] { decorator.startQuizGeneration(quiz); }, Area::quizzes, {"req-9", "quiz-9"}},
        {"a study guide", [&] { decorator.startStudyGuideGeneration({.setId = calledSubject}); }, Area::notes, {"run-9", "doc-9"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        heard.clear();
        {
            // Marks row-1 as the generation being sent for as long as this block lasts. The
            // decorator isn't given the scope, so it has to find the open one by itself, and the
            // ids must be read before the block closes.
            GenerationSendScope sending(QStringLiteral("row-1"));
            c.start();
            EXPECT_EQ(sending.jobIds(), c.jobIds);
        }
        // The event carries row-1, the sender's own id, and not an id from the reply such as
        // run-9; a row waiting under its own id couldn't be matched otherwise.
        EXPECT_EQ(heard, QList<SorvelDomainEvent>{SorvelDomainEvent::generationEnded(calledSubject, QStringLiteral("row-1"), c.results)});
        heard.clear();
        // The same start again with the scope closed: without a row to end, it falls back to the
        // plain change of the same areas.
        c.start();
        EXPECT_EQ(heard, QList<SorvelDomainEvent>{change(c.results)}) << "outside a send no generation is ended";
    }
}

TEST_F(ChangePostingRepositoriesTest, OnboardingPostsTheDailyTimeOfEverySubject)
{
    auto inner = std::make_shared<CallRecordingOnboardingRepository>();
    OnboardingChangePostingRepository decorator(inner, events);
    // The budget applies across subjects, so the event names none and carries just the plan
    // settings area.
    expectEveryCallForwarded<OnboardingRepository>(decorator, *inner, everyCallOfOnboardingRepository(),
                                                   {{"saveStudyBudget", SorvelDomainEvent{.areas = Area::planSettings}}});
}

// A write the inner repository refused changed nothing: nothing is posted.
TEST_F(ChangePostingRepositoriesTest, AWriteThatFailsPostsNothing)
{
    // Throws in place of recording, which makes the inner write fail while the decorator around it
    // is the real one.
    class Refusing final : public CallRecordingChatRepository {
    public:
        void deleteConversation(const QString&, const QString&) override { throw std::runtime_error("refused"); }
    };
    ChatChangePostingRepository decorator(std::make_shared<Refusing>(), events);
    // The inner exception must reach the caller as it was thrown, not swallowed or replaced by the
    // decorator.
    EXPECT_THROW(decorator.deleteConversation(calledSubject, QStringLiteral("chat-1")), std::runtime_error);
    // Holds only if the decorator posts after the inner call has returned; posting first would
    // leave one chats event here for a deletion that didn't happen.
    EXPECT_TRUE(heard.isEmpty());
}

} // namespace change_posting_tests
} // namespace sorvel::testing
