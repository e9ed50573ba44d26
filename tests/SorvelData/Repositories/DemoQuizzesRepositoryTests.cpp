/*
 * Runs the demo quiz repository through its public calls and checks the attempt state those calls
 * leave behind. The fixture builds one repository on a hand-moved clock for each test, so later
 * calls see what earlier ones wrote and nothing carries over to another test. Its two helpers send
 * answers and cursor writes to the same attempt, and a third turns a refusal into text that can be
 * compared. The main thread is the attempt's revision, which answers and cursor writes raise, and
 * its reset epoch, which a write must match.
 */
#include "SorvelData/Repositories/DemoQuizzesRepository.h"
#include "SorvelDomain/Core/SorvelError.h"

#include <gtest/gtest.h>

using namespace sorvel;

namespace {

// Both refusals arrive as validation errors, so the text is what tells an authority mismatch from
// a revision mismatch.
const QString authorityChanged = "Demo quiz authority changed. Refresh the attempt.";
const QString revisionChanged = "Demo quiz revision changed. Refresh the attempt.";

// A call that throws nothing gives an empty string, so comparing the result with a refusal text
// fails when the refusal is missing. Exceptions other than SorvelError pass through to the test
// runner.
QString failure(const std::function<void()>& call)
{
    try {
        call();
    } catch (const SorvelError& error) {
        EXPECT_EQ(error.errorCase(), SorvelError::Case::validation);
        return error.text();
    }
    return {};
}

// Keeps the order of the records, because the tests check that the latest answer stands last.
QStringList answeredIds(const QList<QuizAttemptAnswerRecord>& answers)
{
    QStringList ids;
    for (const auto& answer : answers)
        ids.append(answer.questionId);
    return ids;
}

class DemoQuizzesRepositoryTest : public ::testing::Test {
protected:
    std::optional<QuizAttemptAnswerSubmitResult> answer(const QString& questionId, QuizAttemptAuthorityContext authority)
    {
        return demo.submitAnswer("s", "q", questionId, QuizAttemptUserAnswer::options({"Nucleus"}), authority, {1, std::nullopt, 5}, {});
    }
    // The position carries generation 9 while the callers pass an authority without one. A stored
    // cursor with no generation therefore shows that the value comes from the authority, not from
    // the position.
    QuizAttemptCursorWriteOutcome cursor(const QString& commandId, qint64 base, QuizAttemptAuthorityContext authority)
    {
        QuizAttemptCursor position;
        position.currentQuestionId = "q2";
        position.observedProgressResetGeneration = 9;
        return demo.writeCursor("s", "q", {position, base, commandId, "session", authority});
    }

    // Must stay above the repository: members are initialised in declaration order, and the
    // repository is built from this clock. Sharing the pointer lets a test move time for both.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    DemoQuizzesRepository demo{clock};
};

} // namespace

TEST_F(DemoQuizzesRepositoryTest, FixtureQuizzes)
{
    const QList<Quiz> listed = demo.listQuizzes("any");
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.first().id, "demo-quiz-1");
    // The listing leaves the questions out, so its count has to come from questionCount; it is
    // compared with the full quiz further down.
    EXPECT_FALSE(listed.first().questions);
    EXPECT_EQ(demo.countQuizzes("any"), 1);
    EXPECT_TRUE(demo.listImportQuizzes("any").isEmpty());

    // An id that was not listed still opens a quiz, and the quiz carries the id that was asked
    // for.
    const Quiz read = demo.readQuiz("other", "asked");
    EXPECT_EQ(read.id, "asked");
    EXPECT_EQ(read.questionCount, 2);
    EXPECT_EQ(read.settings.answerMode, QuizSettings::AnswerMode::mixed);
    EXPECT_EQ(read.createdAt, clock->now());
    ASSERT_EQ(read.questions->size(), 2);
    EXPECT_EQ(listed.first().questionCount, read.questions->size()) << "the list counts what the quiz holds";
    EXPECT_FALSE(read.questions->at(0).longAnswer());
    const auto longAnswer = read.questions->at(1).longAnswer();
    ASSERT_TRUE(longAnswer);
    EXPECT_EQ(longAnswer->scoreCount, 5);

    // The demo's quiz was made once: a later read dates it as before.
    const QDateTime made = read.createdAt.value();
    clock->advance(std::chrono::minutes(20));
    EXPECT_EQ(demo.listQuizzes("any").first().createdAt, made);
    // One a generation made opens under its own name and date.
    demo.addMadeQuiz("s", "demo-quiz-made-1", "Quiz 1");
    // The clock now stands twenty minutes later, so this date differs from the sample quiz's,
    // which kept its first reading.
    const Quiz generated = demo.readQuiz("s", "demo-quiz-made-1");
    EXPECT_EQ(generated.name, QStringLiteral("Quiz 1"));
    EXPECT_EQ(generated.createdAt, clock->now());
    EXPECT_EQ(generated.questions->size(), 2);

    EXPECT_EQ(demo.gradeLongAnswer("a", "b", std::nullopt, std::nullopt, std::nullopt).maxScore, 5.0);
    EXPECT_EQ(failure([&] { demo.readCompletion({"s", "e"}); }), "Completion results are unavailable.");
}

TEST_F(DemoQuizzesRepositoryTest, AnswersKeepTheAuthorityTheyStartedWith)
{
    // The first answer opens the attempt and takes over the caller's authority: epoch 4 and
    // generation 2.
    const auto first = answer("q1", {4, 2});
    ASSERT_TRUE(first && first->attempt);
    EXPECT_EQ(first->attempt->revision, 1);
    EXPECT_EQ(first->attempt->attemptResetEpoch, 4);
    EXPECT_EQ(first->attempt->plannerProgressResetGeneration, 2);
    EXPECT_EQ(first->answer.status, QuizAttemptAnswerStatus::graded);

    // Both halves of the authority must match. Epoch 5 against 4 is refused, and so is a missing
    // generation where 2 was recorded.
    EXPECT_EQ(failure([&] { answer("q2", {5, 2}); }), authorityChanged);
    EXPECT_EQ(failure([&] { answer("q2", {4, std::nullopt}); }), authorityChanged);
    // A refused write changed nothing.
    EXPECT_EQ(demo.readAttempt("s", "q", {}).attempt->revision, 1);

    // One record per question, the latest last; each answer raises the revision.
    answer("q2", {4, 2});
    // The first q1 answer gave revision 1, the two refusals added nothing, q2 gave 2, and this
    // repeat gives 3. The new q1 record replaces the old one and moves behind q2.
    const auto again = answer("q1", {4, 2});
    EXPECT_EQ(again->attempt->revision, 3);
    const QuizAttemptReadResult read = demo.readAttempt("s", "q", {});
    EXPECT_EQ(answeredIds(read.answers), (QStringList{"q2", "q1"}));
    EXPECT_EQ(read.attemptResetEpoch, 4);

    // Never written: no attempt, no answers, epoch 0; reading creates nothing.
    const QuizAttemptReadResult fresh = demo.readAttempt("s", "other", {});
    EXPECT_EQ(fresh, (QuizAttemptReadResult{std::nullopt, {}, 0, false}));
    EXPECT_EQ(demo.readAttempt("s", "other", {}), fresh);
}

TEST_F(DemoQuizzesRepositoryTest, CursorWritesAreBasedOnTheCurrentRevisionAndRepeatSafely)
{
    const QuizAttemptCursorWriteOutcome written = cursor("c1", 0, {0, std::nullopt});
    EXPECT_EQ(written.state, QuizAttemptCursorWriteState::written);
    EXPECT_EQ(written.currentRevision, 1);
    EXPECT_EQ(written.attempt.cursor.baseRevision, 0);
    EXPECT_EQ(written.attempt.cursor.commandId, "c1");
    EXPECT_EQ(written.attempt.cursor.clientSessionId, "session");
    EXPECT_EQ(written.attempt.cursor.observedProgressResetGeneration, std::nullopt);

    // The same command again: answered as before, not applied twice.
    EXPECT_EQ(cursor("c1", 0, {0, std::nullopt}), written);
    // A new command with base 0 is refused because the revision is already 1. The repeated c1 had
    // the same outdated base and still got its old outcome, so a known command is recognised
    // before the revision is checked. The refused c2 is not remembered: it goes through next with
    // base 1.
    EXPECT_EQ(failure([&] { cursor("c2", 0, {0, std::nullopt}); }), revisionChanged);
    EXPECT_EQ(cursor("c2", 1, {0, std::nullopt}).currentRevision, 2);
}

TEST_F(DemoQuizzesRepositoryTest, AnswersBetweenCursorWritesDoNotMakeTheNextWriteStale)
{
    // The screen learns the revision from its cursor writes only; answers raise it meanwhile.
    EXPECT_EQ(cursor("c1", 0, {0, std::nullopt}).currentRevision, 1);
    EXPECT_EQ(answer("q1", {0, std::nullopt})->attempt->revision, 2);
    // The attempt stands at 2, yet base 1 is accepted because it was the last cursor write's
    // revision and just an answer came after it. The write lands on top of that answer, giving 3.
    const QuizAttemptCursorWriteOutcome next = cursor("c2", 1, {0, std::nullopt});
    EXPECT_EQ(next.currentRevision, 3);
    EXPECT_EQ(next.attempt.cursor.baseRevision, 1);
    // A write behind another cursor write is still refused; one based on the current revision (as
    // a completion that read the attempt first sends it) is taken.
    EXPECT_EQ(failure([&] { cursor("c3", 1, {0, std::nullopt}); }), revisionChanged);
    // This answer moves the revision from 3 to 4. Base 2 is then neither the last cursor write's 3
    // nor the current 4, so it is refused, while base 4 is taken and gives 5.
    answer("q2", {0, std::nullopt});
    EXPECT_EQ(failure([&] { cursor("c4", 2, {0, std::nullopt}); }), revisionChanged);
    EXPECT_EQ(cursor("c4", 4, {0, std::nullopt}).currentRevision, 5);

    // After a reset the next write is based on 0 again.
    demo.resetAttempt("s", "q", {{0, std::nullopt}, "r1", QuizAttemptRestartReason::userRetake});
    // The reset moved the epoch from 0 to 1, so the write has to carry 1 as well as the fresh
    // base.
    EXPECT_EQ(cursor("c5", 0, {1, std::nullopt}).currentRevision, 1);
}

TEST_F(DemoQuizzesRepositoryTest, ALongAnswerIsReadBackWithItsGrade)
{
    const auto stored = demo.submitLongAnswer("s", "q", "q2", "Explain.", "Two and four cells.", 5, std::nullopt,
                                              std::nullopt, {0, std::nullopt}, {0, std::nullopt, 0}, {});
    // Grading the same inputs separately must give an equal grade, so the stored answer can be
    // checked without spelling the grade out.
    const LongAnswerGrade grade = demo.gradeLongAnswer("Explain.", "Two and four cells.", 5, std::nullopt, std::nullopt);
    EXPECT_EQ(stored->answer.grading, grade);
    const QuizAttemptReadResult read = demo.readAttempt("s", "q", {0, std::nullopt});
    ASSERT_EQ(read.answers.size(), 1);
    EXPECT_EQ(read.answers[0].status, QuizAttemptAnswerStatus::graded);
    EXPECT_EQ(read.answers[0].grading, grade);
}

TEST_F(DemoQuizzesRepositoryTest, ResetsStartANewEpochOnce)
{
    answer("q1", {2, std::nullopt});
    const QuizAttemptResetCommand command{{2, std::nullopt}, "r1", QuizAttemptRestartReason::userRetake};
    const QuizAttemptResetResult reset = demo.resetAttempt("s", "q", command);
    // Epoch 2 becomes 3. The attempt itself remains, with revision 0 and no answers.
    EXPECT_EQ(reset.attemptResetEpoch, 3);
    EXPECT_EQ(reset.attempt->revision, 0);
    EXPECT_TRUE(reset.answers.isEmpty());
    EXPECT_FALSE(reset.restartsRemaining);
    EXPECT_TRUE(demo.readAttempt("s", "q", {}).answers.isEmpty());

    // Writes now carry the new epoch; the repeated reset is answered from memory.
    EXPECT_EQ(failure([&] { answer("q1", {2, std::nullopt}); }), authorityChanged);
    answer("q1", {3, std::nullopt});
    // The command still names epoch 2, but its id is known, so the first result comes back. The
    // answer written since then survives, which shows the reset did not run again; an unknown id
    // with the same old epoch is refused.
    EXPECT_EQ(demo.resetAttempt("s", "q", command), reset);
    EXPECT_EQ(demo.readAttempt("s", "q", {}).answers.size(), 1);
    EXPECT_EQ(failure([&] { demo.resetAttempt("s", "q", {{2, std::nullopt}, "r2", std::nullopt}); }), authorityChanged);
}

TEST_F(DemoQuizzesRepositoryTest, ImageAnswersStayPendingAndReportProgressOnlyWhenStored)
{
    QList<std::pair<qint64, qint64>> progress;
    const auto report = [&](qint64 sent, qint64 expected) { progress.append({sent, expected}); };
    const auto stored = demo.submitImageAnswer("s", "q", "q2", "Explain", "/tmp/a.jpg", 5, std::nullopt, std::nullopt, {0, std::nullopt},
                                               {}, std::nullopt, report);
    EXPECT_EQ(stored->answer.status, QuizAttemptAnswerStatus::pending);
    EXPECT_EQ(stored->answer.userAnswer, QuizAttemptUserAnswer::text("[image answer]"));
    ASSERT_TRUE(stored->answer.answerSource.imageSource());
    EXPECT_EQ(stored->answer.answerSource.imageSource()->imageHash, "demo-image");
    EXPECT_EQ(progress, (QList<std::pair<qint64, qint64>>{{1, 1}}));

    // Epoch 9 does not match the attempt's 0. The refusal comes before the upload is reported, so
    // the progress list keeps its single entry.
    EXPECT_THROW(demo.submitImageAnswer("s", "q", "q2", "Explain", "/tmp/a.jpg", 5, std::nullopt, std::nullopt, {9, std::nullopt}, {},
                                        std::nullopt, report),
                 SorvelError);
    EXPECT_EQ(progress.size(), 1);

    // The batch default runs over the demo's own writes.
    QuizAttemptCursor position;
    position.sessionId = "s1";
    // Base 0 fits an attempt that does not exist yet, and the whole call leaves the revision at 1.
    demo.saveQuizAttemptCompletion("s", "batch", {}, {position, 0, "c", "session", {0, std::nullopt}});
    EXPECT_EQ(demo.readAttempt("s", "batch", {}).attempt->revision, 1);
}
