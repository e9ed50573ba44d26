/*
 * Launches a quiz link through the launch harness with scripted quiz and plan repositories, then
 * reads the result from the launch state: a message, or the quiz to open. The answers and
 * expectations are set up first, then make() takes the request and run() carries it through. The
 * fixture starts with a plan snapshot that fails to load, so a test that needs a readable plan
 * answers with its own snapshot before make(). The photo rule is checked at the end by a direct
 * call, with no launch around it.
 */
#include "SorvelPlaces/Assessment/AssessmentLaunchFakes.h"
#include "SorvelPlaces/Assessment/AssessmentQuizLinkLaunch.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

// A quiz asked for by its id: read, checked against the current plan, then opened on its own,
// through its plan task or from the admission the journal holds.

using namespace sorvel;
using namespace sorvel::testing;
using namespace sorvel::testing::launchSamples;
using ::testing::_;
using ::testing::Return;

namespace {

// The expected sentence goes through translate() in the Assessment context, so the comparison
// follows an installed translation instead of being tied to the English words.
QString unavailable() { return QCoreApplication::translate("Assessment", "That quiz link is no longer available."); }

AssessmentLaunchRequest quizRequest(const QString& quizId, std::optional<qint64> generation = std::nullopt,
                                    std::optional<QString> photo = std::nullopt,
                                    std::optional<QString> requestedTask = std::nullopt)
{
    return AssessmentLaunchRequest{
        .target = AssessmentLaunchRequest::QuizTarget{.quizId = quizId,
                                                      .requestedPlanTaskId = requestedTask,
                                                      .observedProgressResetGeneration = generation},
        .photoAnswerQuestionId = photo,
    };
}

Quiz withLongAnswer()
{
    // The sample quiz must come with its question list present, since the essay is appended
    // through it. The sample's own questions stay, which lets the photo tests also ask about the
    // choice question q1.
    Quiz stored = quiz(QStringLiteral("quiz-7"));
    QuizQuestion::LongAnswer essay{};
    essay.id = QStringLiteral("essay");
    essay.question = QStringLiteral("Explain osmosis.");
    stored.questions->append(QuizQuestion{essay});
    return stored;
}

// The plan's quiz task for quiz-1: its launcher makes the quiz, its deep link opens it.
SubjectPlanTask quizTaskOfThePlan()
{
    SubjectPlanTask planned = task();
    planned.launcher = SubjectPlanTaskLauncher{.kind = QStringLiteral("generate_quiz")};
    // Takes the artifact hash out of the link, so the task names its quiz without asking for one
    // artifact. Both this and the launcher rely on task() having a deep link to edit.
    planned.deepLink->artifactSpecHash.reset();
    return planned;
}

class QuizLinks : public ::testing::Test, protected LaunchHarness {
protected:
    // A later answerSnapshot() in a test replaces this failure. Tests that leave it in place show
    // what a launch does without the plan.
    void SetUp() override { plan->answerSnapshot(std::nullopt, std::make_exception_ptr(std::runtime_error("offline"))); }
};

TEST_F(QuizLinks, ABlankIdOrAnUnreadableQuizEndsWithTheUnavailableSentence)
{
    // One recorder spans both launches. The learner gets the same sentence for a blank id and for
    // a failed read, and the event name is what tells them apart.
    FeatureLogEvents log;
    // An id of three spaces has to be refused before the quiz is read; the check on
    // snapshotReads() below says the same for the plan.
    EXPECT_CALL(*quizzes, readQuiz).Times(0);
    make(quizRequest(QStringLiteral("   ")));
    ASSERT_TRUE(run());
    EXPECT_EQ(state->values().launchMessage, unavailable());
    EXPECT_TRUE(state->isFailure());
    EXPECT_EQ(plan->snapshotReads(), 0);
    EXPECT_EQ(log.count(QStringLiteral("quiz.deeplink.invalid_quiz_id")), 1);

    ::testing::Mock::VerifyAndClearExpectations(quizzes.get());
    // gmock wants expectations set before the calls they cover, so the Times(0) above is verified
    // and cleared before this second round on the same mock.
    EXPECT_CALL(*quizzes, readQuiz).WillOnce([](const QString&, const QString&) -> Quiz {
        throw std::runtime_error("gone");
    });
    make(quizRequest(QStringLiteral("quiz-7")));
    ASSERT_TRUE(run());
    EXPECT_EQ(state->values().launchMessage, unavailable());
    EXPECT_EQ(log.count(QStringLiteral("quiz.deeplink.blocked_missing_quiz")), 1);
}

TEST_F(QuizLinks, AQuizOutsideThePlanOpensOnItsOwnUnderItsTrimmedId)
{
    // The matcher takes the id without its spaces, so " quiz-7 " has to be trimmed before the read
    // and not just before the opening.
    EXPECT_CALL(*quizzes, readQuiz(setId, QStringLiteral("quiz-7"))).WillOnce(Return(withLongAnswer()));
    make(quizRequest(QStringLiteral(" quiz-7 "), 2, QStringLiteral("q1")));
    ASSERT_TRUE(run());
    ASSERT_TRUE(state->values().openQuiz);
    // The plan could not be read: the request's generation stands; a photo id naming a choice
    // question still reaches the quiz, which refuses it there.
    EXPECT_EQ(*state->values().openQuiz, (AssessmentOpenQuiz{.quizId = QStringLiteral("quiz-7"),
                                                             .observedProgressResetGeneration = 2,
                                                             .photoAnswerQuestionId = QStringLiteral("q1")}));
    EXPECT_EQ(state->values().launchMessage, std::nullopt);
    EXPECT_TRUE(toldGenerations.isEmpty());
}

TEST_F(QuizLinks, ThePlansGenerationIsLearnedBeforeTheQuizOpens)
{
    SubjectPlanSnapshot snapshot;
    snapshot.progressResetGeneration = 5;
    snapshot.tasks = {task(QStringLiteral("task-other"))};
    // The plan can be read but its one task links to another quiz, so the test is about the
    // generation and not about a matching task.
    snapshot.tasks[0].deepLink->quizId = QStringLiteral("quiz-other");
    plan->answerSnapshot(snapshot);
    EXPECT_CALL(*quizzes, readQuiz).WillOnce(Return(withLongAnswer()));
    make(quizRequest(QStringLiteral("quiz-7"), 2));
    ASSERT_TRUE(run());
    ASSERT_TRUE(state->values().openQuiz);
    // The plan's 5 replaces the 2 the request carried, and the same 5 reaches the opened quiz, the
    // state and the listener, which is told once.
    EXPECT_EQ(state->values().openQuiz->observedProgressResetGeneration, 5);
    EXPECT_EQ(state->values().knownProgressResetGeneration, 5);
    EXPECT_EQ(toldGenerations, QList<qint64>{5});
}

TEST_F(QuizLinks, AQuizWhoseAdmissionTheJournalHoldsOpensAsItsPlanTask)
{
    Quiz stored = quiz(QStringLiteral("quiz-1"));
    stored.planTaskId = QStringLiteral("task-1");
    EXPECT_CALL(*quizzes, readQuiz).WillOnce(Return(stored));
    plan->answerJournal(admitted());
    make(quizRequest(QStringLiteral("quiz-1")));
    ASSERT_TRUE(run());
    ASSERT_TRUE(state->values().openQuiz);
    EXPECT_EQ(state->values().openQuiz->planTaskId, QStringLiteral("task-1"));
    EXPECT_TRUE(state->values().openQuiz->plannedContext);
    // No launch token is left and no admission was asked for: the one in the journal is used as it
    // stands, even though the plan snapshot failed to load.
    EXPECT_EQ(state->values().activeLaunchToken, std::nullopt);
    EXPECT_TRUE(plan->admissionInputs().isEmpty());
}

TEST_F(QuizLinks, AQuizThePlanWantsOpenedThroughItsTaskIsAdmitted)
{
    Quiz stored = withLongAnswer();
    // The plan's task belongs to quiz-1, so the long-answer quiz takes that id to be matched with
    // it.
    stored.id = QStringLiteral("quiz-1");
    EXPECT_CALL(*quizzes, readQuiz).WillOnce(Return(stored));
    SubjectPlanSnapshot snapshot;
    snapshot.tasks = {quizTaskOfThePlan()};
    plan->answerSnapshot(snapshot);
    plan->answerArtifacts({ready()});
    plan->answerAdmissions({admitted()});
    make(quizRequest(QStringLiteral("quiz-1"), std::nullopt, QStringLiteral("essay")));
    ASSERT_TRUE(run());
    ASSERT_TRUE(state->values().openQuiz);
    EXPECT_EQ(state->values().openQuiz->planTaskId, QStringLiteral("task-1"));
    EXPECT_EQ(state->values().openQuiz->photoAnswerQuestionId, QStringLiteral("essay")) << "a long answer: kept";
    EXPECT_EQ(plan->admittedActivities(), QStringList{QStringLiteral("act-1")});
}

TEST_F(QuizLinks, APlannedQuizThePlanDoesNotNameOpensOnItsOwn)
{
    FeatureLogEvents log;
    Quiz stored = quiz(QStringLiteral("quiz-1"));
    // The hash ties the quiz to a plan, but the snapshot fails and no task is found for it. It
    // still opens, without a task id, and the log keeps a trace of that.
    stored.planTaskArtifactSpecHash = QStringLiteral("hash-9");
    EXPECT_CALL(*quizzes, readQuiz).WillOnce(Return(stored));
    make(quizRequest(QStringLiteral("quiz-1")));
    ASSERT_TRUE(run());
    ASSERT_TRUE(state->values().openQuiz);
    EXPECT_EQ(state->values().openQuiz->planTaskId, std::nullopt);
    EXPECT_EQ(log.count(QStringLiteral("quiz.deeplink.planned_opened_standalone")), 1);
}

TEST(QuizLinkPhoto, OnlyALongAnswerTheQuizEmbedsTakesAPhoto)
{
    const Quiz stored = withLongAnswer();
    EXPECT_TRUE(AssessmentQuizLinkLaunch::hasValidPhotoAnswerQuestion(QStringLiteral("essay"), stored));
    EXPECT_FALSE(AssessmentQuizLinkLaunch::hasValidPhotoAnswerQuestion(QStringLiteral("q1"), stored));
    EXPECT_FALSE(AssessmentQuizLinkLaunch::hasValidPhotoAnswerQuestion(QStringLiteral("missing"), stored));
    Quiz bare = stored;
    // With the question list absent altogether, the essay id that passed above is refused.
    bare.questions.reset();
    EXPECT_FALSE(AssessmentQuizLinkLaunch::hasValidPhotoAnswerQuestion(QStringLiteral("essay"), bare));
}

} // namespace
