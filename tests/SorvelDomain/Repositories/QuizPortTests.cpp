/*
 * Checks the default bodies of the quizzes port, above all the batch that saves a quiz attempt.
 * The batch submits the answers one by one, reads the attempt back, rebases the cursor command on
 * what it read and writes the cursor; a failed submit or an adopted canonical attempt ends it with
 * an exception. The helpers build questions, attempts and commands with recognisable values, so
 * each expectation can tell where a value came from. Further tests cover the neutral answers, the
 * filtered import list, the warmup check and the JSON form of two records.
 */
#include "DefaultBodyCases.h"
#include "SorvelDomain/Core/CodedError.h"
#include "SorvelDomain/Foundation/Json.h"
#include "support/Mocks/QuizzesRepositoryMock.h"

using namespace sorvel;
using namespace sorvel::testing;
using ::testing::_;
using ::testing::Invoke;
using ::testing::Return;
using ::testing::Throw;

namespace {

// Single-choice questions are sent through submitAnswer(), whereas longQuestion() below leads to
// submitLongAnswer().
QuizQuestion choiceQuestion(const QString& id)
{
    QuizQuestion::MCQSingle question;
    question.id = id;
    question.question = "Pick one";
    question.options = {"a", "b"};
    question.correctAnswer = "a";
    return question;
}

QuizQuestion longQuestion(const QString& id)
{
    QuizQuestion::LongAnswer question;
    question.id = id;
    question.question = "Explain";
    // The score count, model answer and rubric are passed along with the answer, and the
    // long-answer test matches them one by one.
    question.scoreCount = 4;
    question.modelAnswer = "Because";
    question.rubric = QuestionRubric{};
    return question;
}

QuizAttemptAnswerSubmission submission(QuizQuestion question, QuizAttemptUserAnswer answer)
{
    // Braced initializers are evaluated from left to right, so the id is read before the question
    // is moved from. The 900 is the elapsed time that the one-by-one test expects to arrive.
    return {"sub-" + question.id(), std::move(question), std::move(answer), QuizAnswerTelemetry{2, QuizAnswerConfidence::sure, 900}};
}

// A submit result whose attempt carries `revision`, when there is one.
QuizAttemptAnswerSubmitResult submitted(std::optional<qint64> revision)
{
    QuizAttemptRecord attempt;
    attempt.revision = revision;
    return {QuizAttemptAnswerRecord{}, attempt};
}

QuizAttemptRecord attemptOf(std::optional<QString> sessionId, std::optional<qint64> revision,
                            std::optional<qint64> epoch = std::nullopt)
{
    QuizAttemptRecord attempt;
    attempt.cursor.sessionId = std::move(sessionId);
    attempt.revision = revision;
    // The epoch on the attempt itself. A read result carries one of its own, and the rebasing test
    // sets the two against each other.
    attempt.attemptResetEpoch = epoch;
    // Comes back in the conflict that the adoption test expects.
    attempt.lastCommandId = "server-command";
    return attempt;
}

// The cursor inside the command deliberately disagrees with the command around it: 99 against 2
// for the base revision, and "stale" against "cmd-1" for the command id. A test can then tell
// which of the two was used.
QuizAttemptCursorCommand command(std::optional<QString> sessionId, qint64 epoch = 0)
{
    QuizAttemptCursorCommand command;
    command.cursor.value = "reviewing";
    command.cursor.sessionId = std::move(sessionId);
    command.cursor.baseRevision = 99;
    command.cursor.commandId = "stale";
    command.cursor.observedProgressResetGeneration = 4;
    command.baseRevision = 2;
    command.commandId = "cmd-1";
    command.clientSessionId = "client-session";
    command.authority = {epoch, 3};
    return command;
}

QuizAttemptCursorWriteOutcome written(QuizAttemptCursorWriteState state = QuizAttemptCursorWriteState::written)
{
    QuizAttemptCursorWriteOutcome outcome;
    outcome.state = state;
    return outcome;
}

Quiz quiz(const QString& id, std::optional<QString> intent)
{
    Quiz quiz;
    quiz.id = id;
    quiz.settings.intent = std::move(intent);
    return quiz;
}

} // namespace

TEST(QuizzesRepositoryDefaults, AnswerNeutralValuesOrFailWithTheirSentences)
{
    MockQuizzesRepository quizzes;
    const QuizCompletionReference reference{"set", "event"};
    // An absent count means "not known", which differs from a count of 0.
    EXPECT_EQ(quizzes.countQuizzes("set"), std::nullopt);
    EXPECT_EQ(quizzes.figureImageURL("set", "hash"), std::nullopt);
    quizzes.prewarmFigureImages("set", {"a", "b"});
    expectDefaultFailures({
        validation("readCompletion", [&] { quizzes.readCompletion(reference); }, "Completion results are unavailable."),
        validation("readCompletionObjectives", [&] { quizzes.readCompletionObjectives(reference); },
                   "Completion objectives are unavailable."),
        validation("readAttemptObjectives", [&] { quizzes.readAttemptObjectives("set", "quiz"); },
                   "Attempt objectives are unavailable."),
    });

    // These three throw a CodedError and not a SorvelError, so expectDefaultFailures() cannot
    // check them and the loop below does the same work for the other type.
    const QList<std::pair<std::function<void()>, QString>> importFailures = {
        {[&] { quizzes.retryImport("set", "quiz", "req"); }, "Import retry is unavailable."},
        {[&] { quizzes.importRequestStatus("set", "req"); }, "Could not check import status."},
        {[&] { quizzes.generateSuggestedAnswer("set", "quiz", "q1"); },
         "Suggested answers are unavailable. Please try again."},
    };
    for (const auto& [call, sentence] : importFailures) {
        SCOPED_TRACE(sentence.toStdString());
        try {
            call();
            ADD_FAILURE() << "the default body did not fail";
        } catch (const CodedError& error) {
            // Domain and code are the same for the three operations; the sentence alone tells them
            // apart.
            EXPECT_EQ(error.domain(), "Quiz");
            EXPECT_EQ(error.code(), 1);
            EXPECT_EQ(error.description(), sentence);
        }
    }
}

TEST(QuizzesRepositoryDefaults, ImportedQuizzesAndAttemptReadsComeFromTheRequiredReads)
{
    MockQuizzesRepository quizzes;
    // b has no intent and c has another one, so a and d remain, in the order of the list.
    EXPECT_CALL(quizzes, listQuizzes(QString("set")))
        .WillOnce(Return(QList<Quiz>{quiz("a", "import"), quiz("b", std::nullopt), quiz("c", "generate"),
                                     quiz("d", "import")}));
    const QList<Quiz> imported = quizzes.listImportQuizzes("set");
    ASSERT_EQ(imported.size(), 2);
    EXPECT_EQ(imported[0].id, "a");
    EXPECT_EQ(imported[1].id, "d");

    // The two results differ in one field each, so that the comparisons below can tell which one
    // was returned.
    QuizAttemptReadResult preloaded;
    preloaded.attemptResetEpoch = 5;
    QuizAttemptReadResult fresh;
    fresh.migratedLegacyProgress = true;
    const QuizAttemptAuthorityContext authority{2, std::nullopt};
    // One read is allowed for two calls: a preloaded result is returned without reading, and the
    // call without one takes the read.
    EXPECT_CALL(quizzes, readAttempt(QString("set"), QString("quiz"), authority)).WillOnce(Return(fresh));
    EXPECT_EQ(quizzes.readQuizAttempt("set", "quiz", authority, preloaded), preloaded);
    EXPECT_EQ(quizzes.readQuizAttempt("set", "quiz", authority, std::nullopt), fresh);
}

TEST(QuizzesRepositoryDefaults, WarmupIsDoneOnlyForACompletedAttempt)
{
    MockQuizzesRepository quizzes;
    QuizAttemptReadResult completed;
    completed.attempt = QuizAttemptRecord();
    completed.attempt->cursor.value = "completed";
    QuizAttemptReadResult reviewing = completed;
    reviewing.attempt->cursor.value = "reviewing";
    QuizAttemptReadResult noValue = completed;
    // The attempt exists but its cursor has no value, which must count as not completed.
    noValue.attempt->cursor.value.reset();

    // The answers are used up in this order: completed, reviewing, no cursor value, no attempt at
    // all, and a failed read. The first gives true and the other four give false, so the network
    // error does not reach the caller.
    EXPECT_CALL(quizzes, readAttempt(QString("set"), QString("quiz"), QuizAttemptAuthorityContext{}))
        .WillOnce(Return(completed))
        .WillOnce(Return(reviewing))
        .WillOnce(Return(noValue))
        .WillOnce(Return(QuizAttemptReadResult{}))
        .WillOnce(Throw(SorvelError::network()));
    EXPECT_TRUE(quizzes.warmupDone("set", "quiz"));
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(quizzes.warmupDone("set", "quiz")) << i;
}

TEST(QuizzesRepositoryDefaults, AnswersAreSentOneByOneCarryingTheRevisionForward)
{
    MockQuizzesRepository quizzes;
    QuizAttemptCursor cursor;
    cursor.baseRevision = 1;
    cursor.sessionId = "s";
    const QuizAttemptAuthorityContext authority{3, 8};
    QList<std::optional<qint64>> sentRevisions;
    QStringList sentQuestions;
    // Set, quiz and authority are matched here, the telemetry and the session inside the lambda.
    // Any number of calls is accepted, so the lists it fills are what proves how many were made.
    EXPECT_CALL(quizzes, submitAnswer(QString("set"), QString("quiz"), _, _, authority, _, _))
        .WillRepeatedly(Invoke([&](auto&, auto&, const QString& questionId, auto&, auto&,
                                   const QuizAnswerTelemetry& telemetry, const QuizAttemptCursor& sent) {
            EXPECT_EQ(telemetry.elapsedMs, 900);
            EXPECT_EQ(sent.sessionId, "s");
            sentQuestions.append(questionId);
            sentRevisions.append(sent.baseRevision);
            // The revision that each reply carries, by position: the second reply has none.
            const QList<std::optional<qint64>> revisions = {4, std::nullopt, 6};
            return std::optional(submitted(revisions.at(sentRevisions.size() - 1)));
        }));

    quizzes.saveQuizAttemptAnswers("set", "quiz",
                                   {submission(choiceQuestion("q1"), QuizAttemptUserAnswer::options({"a"})),
                                    submission(choiceQuestion("q2"), QuizAttemptUserAnswer::options({"b"})),
                                    submission(choiceQuestion("q3"), QuizAttemptUserAnswer::options({"a", "b"}))},
                                   authority, cursor);
    EXPECT_EQ(sentQuestions, QStringList({"q1", "q2", "q3"}));
    // q1 goes out with the cursor's own revision 1. Its reply carries 4, which q2 uses. The reply
    // to q2 has no revision, so q3 keeps 4, and the 6 in the last reply has no further answer to
    // go to.
    EXPECT_EQ(sentRevisions, (QList<std::optional<qint64>>{1, 4, 4}));

    EXPECT_CALL(quizzes, submitLongAnswer(_, _, _, _, _, _, _, _, _, _, _)).Times(0);
    quizzes.saveQuizAttemptAnswers("set", "quiz", {}, authority, cursor);
    EXPECT_EQ(sentQuestions.size(), 3) << "an empty list sends nothing";
}

TEST(QuizzesRepositoryDefaults, LongAnswersGoWithTheirQuestionAndOptionsJoinedByLineFeeds)
{
    MockQuizzesRepository quizzes;
    QStringList texts;
    // The question's text, score count, model answer and rubric travel with each answer. The
    // wildcard after "Explain" is the answer text, which the lambda collects.
    EXPECT_CALL(quizzes, submitLongAnswer(QString("set"), QString("quiz"), QString("l1"), QString("Explain"), _,
                                          std::optional<qint64>(4), std::optional<QString>("Because"),
                                          std::optional(QuestionRubric{}), _, _, _))
        .Times(2)
        .WillRepeatedly(Invoke([&](auto&, auto&, auto&, auto&, const QString& answerText, auto&&...) {
            texts.append(answerText);
            // An empty result carries no revision and is no failure: the second answer is still
            // sent.
            return std::optional<QuizAttemptAnswerSubmitResult>();
        }));
    quizzes.saveQuizAttemptAnswers("set", "quiz",
                                   {submission(longQuestion("l1"), QuizAttemptUserAnswer::options({"first", "second"})),
                                    submission(longQuestion("l1"), QuizAttemptUserAnswer::text("as typed"))},
                                   {}, {});
    // Selected options become one text with a line feed between them, "first\nsecond"; a typed
    // text is passed on unchanged.
    EXPECT_EQ(texts, QStringList({"first\nsecond", "as typed"}));
}

TEST(QuizzesRepositoryDefaults, AFailingAnswerEndsTheBatchAndEarlierAnswersStaySent)
{
    MockQuizzesRepository quizzes;
    // q1 is accepted and not taken back when q2 fails, so after the exception part of the batch is
    // stored.
    EXPECT_CALL(quizzes, submitAnswer(_, _, QString("q1"), _, _, _, _)).WillOnce(Return(submitted(4)));
    EXPECT_CALL(quizzes, submitAnswer(_, _, QString("q2"), _, _, _, _)).WillOnce(Throw(SorvelError::network()));
    EXPECT_CALL(quizzes, submitAnswer(_, _, QString("q3"), _, _, _, _)).Times(0);
    // The cursor is written after the answers, so a failed answer must leave it untouched;
    // otherwise the attempt could be marked further along than its answers.
    EXPECT_CALL(quizzes, writeCursor(_, _, _)).Times(0);
    const auto answer = QuizAttemptUserAnswer::options({"a"});
    // The SorvelError from the submit reaches the caller as it is, without being wrapped.
    EXPECT_THROW(quizzes.saveQuizAttemptCompletion("set", "quiz",
                                                   {submission(choiceQuestion("q1"), answer),
                                                    submission(choiceQuestion("q2"), answer),
                                                    submission(choiceQuestion("q3"), answer)},
                                                   command("s")),
                 SorvelError);
}

TEST(QuizzesRepositoryDefaults, TheBatchWritesTheCursorRebasedOnTheAttemptItReadBack)
{
    // `writtenBaseRevision` is the revision the cursor must be written with: 9 when the command is
    // rebased on the attempt, 2 when it keeps its own.
    struct Case {
        const char* name;
        QuizAttemptCursorCommand command;
        QuizAttemptReadResult read;
        qint64 writtenBaseRevision;
    };
    // `epoch` is the one on the read result, apart from the one that attemptOf() puts on the
    // attempt.
    auto readOf = [](std::optional<QuizAttemptRecord> attempt, std::optional<qint64> epoch = std::nullopt) {
        QuizAttemptReadResult read;
        read.attempt = std::move(attempt);
        read.attemptResetEpoch = epoch;
        return read;
    };
    // The attempt's revision is taken when the sessions are equal, two absent ones included, the
    // attempt has a revision, and the epoch equals that of the command's authority. The epoch is
    // the read's, else the attempt's, else 0. With 1 on the read and 5 on the attempt, authority 1
    // gives 9 and authority 5 gives 2; without the read's epoch, authority 5 matches the attempt
    // and gives 9.
    const QList<Case> cases = {
        {"same session and epoch", command("s", 1), readOf(attemptOf("s", 9), 1), 9},
        {"another session", command("s", 1), readOf(attemptOf("other", 9), 1), 2},
        {"one session absent", command(std::nullopt, 1), readOf(attemptOf("s", 9), 1), 2},
        {"both sessions absent", command(std::nullopt, 1), readOf(attemptOf(std::nullopt, 9), 1), 9},
        {"no attempt", command("s", 1), readOf(std::nullopt, 1), 2},
        {"attempt without revision", command("s", 1), readOf(attemptOf("s", std::nullopt), 1), 2},
        {"the read's epoch wins", command("s", 1), readOf(attemptOf("s", 9, 5), 1), 9},
        {"the read's epoch differs", command("s", 5), readOf(attemptOf("s", 9, 5), 1), 2},
        {"the attempt's epoch", command("s", 5), readOf(attemptOf("s", 9, 5)), 9},
        {"no epoch anywhere counts as 0", command("s", 0), readOf(attemptOf("s", 9)), 9},
        {"no epoch anywhere, authority not 0", command("s", 1), readOf(attemptOf("s", 9)), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new mock for each case, so its expectations are verified at the end of the pass, while
        // the trace still names the case.
        MockQuizzesRepository quizzes;
        EXPECT_CALL(quizzes, readAttempt(QString("set"), QString("quiz"), c.command.authority)).WillOnce(Return(c.read));
        // Apart from the base revision the command must be written exactly as it was given, its
        // inner cursor included.
        QuizAttemptCursorCommand expected = c.command;
        expected.baseRevision = c.writtenBaseRevision;
        EXPECT_CALL(quizzes, writeCursor(QString("set"), QString("quiz"), expected)).WillOnce(Return(written()));
        // No answers are given, which leaves just the read and the write; an empty batch still
        // writes the cursor.
        quizzes.saveQuizAttemptCompletion("set", "quiz", {}, c.command);
    }
}

TEST(QuizzesRepositoryDefaults, TheBatchAnswersUnderTheCommandsRequestCursor)
{
    MockQuizzesRepository quizzes;
    const QuizAttemptCursorCommand sent = command("s", 1);
    // The request cursor takes the revision, command id and client session from the command,
    // replacing 99 and "stale". The observed reset generation of 4 is dropped, while the value and
    // the session stay.
    QuizAttemptCursor expected = sent.cursor;
    expected.baseRevision = 2;
    expected.commandId = "cmd-1";
    expected.clientSessionId = "client-session";
    expected.observedProgressResetGeneration.reset();
    EXPECT_EQ(sent.requestCursor(), expected);

    ::testing::InSequence order;
    // The sequence requires the answer first, then the read, then the write. The answer goes out
    // under the request cursor.
    EXPECT_CALL(quizzes, submitAnswer(_, _, QString("q1"), _, sent.authority, _, expected)).WillOnce(Return(submitted(3)));
    EXPECT_CALL(quizzes, readAttempt(_, _, sent.authority)).WillOnce(Return(QuizAttemptReadResult{}));
    // The read found no attempt, so the command is written unchanged with base revision 2. The 3
    // from the answer's reply is used for later answers, not for the cursor write.
    EXPECT_CALL(quizzes, writeCursor(_, _, sent)).WillOnce(Return(written()));
    // The planned completion at the end changes none of the calls expected above.
    quizzes.saveQuizAttemptCompletion("set", "quiz",
                                      {submission(choiceQuestion("q1"), QuizAttemptUserAnswer::options({"a"}))}, sent,
                                      QuizAttemptPlannedCompletion{"task", "attempt", {}});
}

TEST(QuizzesRepositoryDefaults, AnAdoptedCanonicalAttemptFailsTheBatchWithTheOutcome)
{
    MockQuizzesRepository quizzes;
    // canonicalAdopted is a normal return of writeCursor(); it is the batch that turns it into an
    // exception.
    QuizAttemptCursorWriteOutcome adopted = written(QuizAttemptCursorWriteState::canonicalAdopted);
    adopted.attempt = attemptOf("s", 7, 2);
    adopted.currentRevision = 7;
    adopted.attemptResetEpoch = 2;
    adopted.reason = QuizAttemptCanonicalAdoptionReason::baseRevisionMismatch;
    EXPECT_CALL(quizzes, submitAnswer(_, _, _, _, _, _, _)).WillOnce(Return(submitted(3)));
    EXPECT_CALL(quizzes, writeCursor(_, _, _)).WillOnce(Return(adopted));

    // Caught by hand rather than with EXPECT_THROW, because the outcome and the conflict inside
    // the error are checked too.
    try {
        quizzes.saveQuizAttemptCompletion("set", "quiz",
                                          {submission(choiceQuestion("q1"), QuizAttemptUserAnswer::options({"a"}))},
                                          command("s"));
        FAIL() << "the batch succeeded";
    } catch (const QuizAttemptCanonicalAdoptionError& error) {
        EXPECT_EQ(error.outcome(), adopted);
        EXPECT_EQ(error.description(), "The server retained a different canonical quiz attempt.");
        // The conflict is assembled from the outcome: the reason as its text form, revision 7,
        // epoch 2, and the attempt with its last command id "server-command".
        const QuizAttemptConflict expected{QuizAttemptConflictState::conflict, "base-revision-mismatch", 7,
                                           "server-command", 2, std::nullopt, adopted.attempt};
        EXPECT_EQ(error.quizAttemptConflict(), expected);
    }

    // Without a reason there is still a conflict to read, and just its reason is absent.
    adopted.reason.reset();
    EXPECT_EQ(QuizAttemptCanonicalAdoptionError(adopted).quizAttemptConflict()->reason, std::nullopt);
}

TEST(QuizPortRecords, PlannedCompletionAndImportFailureReasonDecodeStrictly)
{
    const QuizAttemptPlannedCompletion completion{
        "task", "attempt", FinalizePlanTaskAttemptInput::fromJson(QJsonObject{{"quizId", "q"}, {"questionCount", 3}})};
    const QJsonValue encoded = completion.toJson();
    // QJsonObject returns its keys sorted, so this order says nothing about the order in which
    // they were written.
    EXPECT_EQ(encoded.toObject().keys(), QStringList({"attemptId", "input", "taskId"}));
    EXPECT_EQ(QuizAttemptPlannedCompletion::fromJson(encoded), completion);
    // Equal values must have equal hashes, or a decoded record would not be found in a hash
    // container.
    EXPECT_EQ(qHash(QuizAttemptPlannedCompletion::fromJson(encoded)), qHash(completion));
    // "input" is missing here, and below "attemptId" is a number: neither is replaced by a default
    // or converted, both fail to decode.
    EXPECT_THROW(QuizAttemptPlannedCompletion::fromJson(QJsonObject{{"taskId", "t"}, {"attemptId", "a"}}),
                 DecodingError);
    EXPECT_THROW(QuizAttemptPlannedCompletion::fromJson(QJsonObject{{"taskId", "t"}, {"attemptId", 4}, {"input", QJsonObject()}}),
                 DecodingError);

    // The JSON text is "no_existing_questions" in both directions. The enumerator's C++ spelling
    // is refused below, so the two cannot be swapped.
    EXPECT_EQ(json::decode<QuizImportFailureReason>(QJsonValue("no_existing_questions")),
              QuizImportFailureReason::noExistingQuestions);
    EXPECT_EQ(json::encode(QuizImportFailureReason::noExistingQuestions), QJsonValue("no_existing_questions"));
    EXPECT_THROW(json::decode<QuizImportFailureReason>(QJsonValue("noExistingQuestions")), DecodingError);
}
