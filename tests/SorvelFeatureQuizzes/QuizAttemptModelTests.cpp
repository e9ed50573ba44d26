#include "QuizAttemptFakes.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptViewModel.h"
#include "support/CaseNames.h"
#include "support/TestSupport.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;
using Phase = QuizAttemptPhase;

namespace {

const QString setId = QStringLiteral("set-1");
const QString quizId = QStringLiteral("quiz-1");
const QString taskId = QStringLiteral("task-1");
const QString planSession = QStringLiteral("5B9D0B3A-1C2E-4F60-8A7B-9C0D1E2F3A4B");
const QString noQuestionsHint = QStringLiteral("Make a new one with Make Quizzes in the Quiz tab.");
const QString badIdsText = QStringLiteral(
    "This quiz has duplicate or invalid question IDs and cannot be completed reliably. Make a new one with Make "
    "Quizzes in the Quiz tab.");

QuizQuestion choice(const QString& id, std::optional<QString> origin = std::nullopt)
{
    QuizQuestion::MCQSingle question{};
    question.id = id;
    question.question = QStringLiteral("Question ") + id;
    question.options = {QStringLiteral("A"), QStringLiteral("B")};
    question.correctAnswer = QStringLiteral("A");
    question.answerOrigin = std::move(origin);
    return question;
}

QList<QString> numbered(int count, const QString& prefix = QStringLiteral("q"))
{
    QList<QString> ids;
    for (int i = 1; i <= count; ++i)
        ids.append(prefix + QString::number(i));
    return ids;
}

Quiz quizOf(const QList<QString>& ids, const QList<QString>& withoutAnswer = {})
{
    Quiz quiz;
    quiz.id = quizId;
    quiz.name = QStringLiteral("Cells");
    quiz.settings.questionCount = ids.size() + withoutAnswer.size();
    QList<QuizQuestion> questions;
    for (const auto& id : ids)
        questions.append(choice(id));
    for (const auto& id : withoutAnswer)
        questions.append(choice(id, QStringLiteral("missing")));
    quiz.questions = questions;
    return quiz;
}

Quiz importedQuiz(int count)
{
    Quiz quiz = quizOf(numbered(count));
    quiz.settings.intent = QStringLiteral("import");
    return quiz;
}

// Questions announced but not there yet.
Quiz pendingQuiz(qint64 announced)
{
    Quiz quiz = quizOf({});
    quiz.questions = QList<QuizQuestion>();
    quiz.questionCount = announced;
    return quiz;
}

PlannedQuizContext plannedContext()
{
    PlanTaskAttemptAttachment attachment;
    attachment.taskId = taskId;
    attachment.runId = QStringLiteral("run-1");
    attachment.quizId = quizId;
    attachment.completionSpecHash = QStringLiteral("spec");
    attachment.attemptSessionId = planSession;
    attachment.attemptResetEpoch = 2;
    attachment.progressResetGeneration = 4;
    PlannedQuizContext context;
    context.setId = setId;
    context.taskId = taskId;
    context.runId = QStringLiteral("run-1");
    context.completionSpecHash = QStringLiteral("spec");
    context.artifactSpecHash = QStringLiteral("art");
    context.quizId = quizId;
    context.targetQuestionCount = 3;
    context.observedProgressResetGeneration = 4;
    context.attachment = attachment;
    return context;
}

// A saved attempt in progress: three questions, the first answered, on the second.
QuizProgressSnapshot savedProgress()
{
    QuizProgressSnapshot snapshot;
    snapshot.v = 2;
    snapshot.savedAt = 1;
    snapshot.startedAt = 1767614000000;
    snapshot.setId = setId;
    snapshot.quizId = quizId;
    snapshot.phase = QStringLiteral("reviewing");
    snapshot.sessionId = QStringLiteral("local-session");
    snapshot.questionOrderIds = {QStringLiteral("q1"), QStringLiteral("q2"), QStringLiteral("q3")};
    snapshot.answeredIds = {QStringLiteral("q1")};
    snapshot.queueIds = {QStringLiteral("q3")};
    snapshot.currentQuestionId = QStringLiteral("q2");
    snapshot.selectedOptionsByQuestionId = {{QStringLiteral("q1"), {QStringLiteral("A")}}};
    snapshot.eliminatedOptionsByQuestionId = {{QStringLiteral("q1"), {QStringLiteral("A"), QStringLiteral("B")}}};
    snapshot.shuffleAnswers = true;
    return snapshot;
}

QuizAttemptReadResult noServerAttempt(std::optional<qint64> epoch = std::nullopt)
{
    return QuizAttemptReadResult{.attempt = std::nullopt, .answers = {}, .attemptResetEpoch = epoch,
                                 .migratedLegacyProgress = false};
}

QuizAttemptReadResult serverAttempt(qint64 epoch, const QString& session)
{
    QuizAttemptRecord record;
    record.revision = 5;
    record.attemptResetEpoch = epoch;
    record.cursor.sessionId = session;
    record.cursor.value = QStringLiteral("reviewing");
    return QuizAttemptReadResult{.attempt = record, .answers = {}, .attemptResetEpoch = epoch,
                                 .migratedLegacyProgress = false};
}

class QuizAttemptModel : public ::testing::Test {
protected:
    void SetUp() override { ensureCoreApplication(); }
    void TearDown() override { model.reset(); }

    QuizAttemptViewModel& make(QuizAttemptInputs inputs = {})
    {
        inputs.dependencies = {.quizzesRepository = repository, .studyActivityRepository = activity,
                               .progressRepository = progress};
        inputs.setId = setId;
        inputs.quizId = quizId;
        inputs.clock = clock;
        inputs.random = random;
        model = std::make_unique<QuizAttemptViewModel>(std::move(inputs));
        return *model;
    }

    // Scripts the quiz reads and an empty server attempt, makes a model and loads it.
    QuizAttemptViewModel& loaded(const Quiz& quiz, QuizAttemptInputs inputs = {})
    {
        repository->quizzes = {{quiz}};
        if (repository->attempts.isEmpty())
            repository->attempts = {{noServerAttempt()}};
        make(std::move(inputs));
        load();
        return *model;
    }

    void load()
    {
        bool done = false;
        model->load([&done] { done = true; });
        ASSERT_TRUE(processEventsUntil([&done] { return done; }));
    }

    // Lets a load that sleeps on the clock move past its `nth` wait (from 1), of `duration`.
    void passWait(qsizetype nth, std::chrono::nanoseconds duration)
    {
        ASSERT_TRUE(processEventsUntil(
            [&] { return clock->requestedSleeps().size() == nth && clock->sleeperCount() == 1; }));
        clock->advance(duration);
    }

    qint64 nowMs() const { return clock->now().toMSecsSinceEpoch(); }

    std::shared_ptr<AttemptQuizzesRepository> repository = std::make_shared<AttemptQuizzesRepository>();
    std::shared_ptr<MemoryQuizProgress> progress = std::make_shared<MemoryQuizProgress>();
    std::shared_ptr<RecordingStudyActivity> activity = std::make_shared<RecordingStudyActivity>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<SeededRandom> random = std::make_shared<SeededRandom>(7);
    FeatureLogEntries log;
    std::unique_ptr<QuizAttemptViewModel> model;
};

TEST_F(QuizAttemptModel, ConstructionTakesThePlansAttemptAndDropsAForeignPreloadedQuiz)
{
    const auto& plain = make();
    EXPECT_EQ(plain.state().phase, Phase::loading);
    EXPECT_FALSE(plain.state().planAttemptAttachment);
    EXPECT_FALSE(plain.state().currentAttemptResetEpoch);
    EXPECT_TRUE(plain.state().sessionId.isEmpty());

    const auto& planned = make({.planTaskId = QStringLiteral(" \n"), .plannedQuizContext = plannedContext(),
                                .sessionProgressResetGeneration = 9});
    EXPECT_FALSE(planned.planTaskId());
    EXPECT_EQ(planned.state().currentAttemptResetEpoch, 2);
    EXPECT_EQ(planned.state().sessionId, planSession);
    EXPECT_EQ(planned.sessionProgressResetGeneration(), 4);
    PlannedQuizContext withoutGeneration = plannedContext();
    withoutGeneration.observedProgressResetGeneration.reset();
    EXPECT_EQ(make({.plannedQuizContext = withoutGeneration, .sessionProgressResetGeneration = 9})
                  .sessionProgressResetGeneration(),
              9);

    Quiz foreign = quizOf(numbered(2));
    foreign.id = QStringLiteral("quiz-2");
    repository->quizzes = {{quizOf(numbered(2))}};
    repository->attempts = {{noServerAttempt()}};
    make({.preloadedQuiz = foreign, .preloadedAttempt = noServerAttempt()});
    EXPECT_FALSE(model->state().preloadedQuiz);
    EXPECT_FALSE(model->state().preloadedAttempt);
    load();
    EXPECT_EQ(repository->quizReads.load(), 1);
    EXPECT_EQ(repository->earlierReads, QList<bool>{false});
    EXPECT_EQ(model->state().quiz->id, quizId);
}

TEST_F(QuizAttemptModel, TheFirstLoadReadsTheAttemptBesideTheQuizAndARetryDoesNot)
{
    std::promise<void> release;
    repository->quizzes = {{.outcome = quizOf(numbered(3)), .gate = release.get_future().share()}};
    repository->attempts = {{noServerAttempt()}};
    make();
    bool done = false;
    model->load([&done] { done = true; });
    EXPECT_TRUE(model->state().isLoading);
    ASSERT_TRUE(processEventsUntil([this] { return repository->attemptReads.load() == 1; }));
    EXPECT_EQ(repository->quizReads.load(), 1); // the quiz read still waits
    release.set_value();
    ASSERT_TRUE(processEventsUntil([&done] { return done; }));
    EXPECT_EQ(repository->attemptReads.load(), 1); // the prefetch was taken
    EXPECT_EQ(model->state().phase, Phase::preparation);
    EXPECT_FALSE(model->state().isLoading);
    EXPECT_TRUE(log.of(QStringLiteral("quiz.attempt.load.start")).first().contains(QStringLiteral("hasOpenedBefore=false")));

    load(); // a retry: the quiz is known, so the attempt is read when resuming
    EXPECT_EQ(repository->quizReads.load(), 2);
    EXPECT_EQ(repository->attemptReads.load(), 2);
    EXPECT_TRUE(log.of(QStringLiteral("quiz.attempt.load.start")).last().contains(QStringLiteral("hasOpenedBefore=true")));
    const auto opens = activity->recorded();
    ASSERT_EQ(opens.size(), 1);
    EXPECT_EQ(opens.first().type, StudyActivityEventType::open);
    EXPECT_EQ(opens.first().at, nowMs());
    EXPECT_EQ(std::get<StudyActivityItem::Quizzes>(opens.first().item.value).quizName, QStringLiteral("Cells"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"))
                    .match(opens.first().id)
                    .hasMatch());
}

TEST_F(QuizAttemptModel, APreloadedQuizIsUsedOnceWithoutAPrefetch)
{
    repository->quizzes = {{quizOf(numbered(2))}};
    repository->attempts = {{noServerAttempt()}};
    make({.preloadedQuiz = quizOf(numbered(3)), .preloadedAttempt = noServerAttempt(1)});
    load();
    EXPECT_EQ(repository->quizReads.load(), 0);
    EXPECT_EQ(repository->earlierReads, QList<bool>{true}); // the resume reused the opener's read
    EXPECT_FALSE(model->state().preloadedQuiz);
    EXPECT_FALSE(model->state().preloadedAttempt);
    EXPECT_EQ(model->state().currentAttemptResetEpoch, 1);
    load();
    EXPECT_EQ(repository->quizReads.load(), 1);
    EXPECT_EQ(repository->earlierReads, (QList<bool>{true, false}));
}

TEST_F(QuizAttemptModel, ARefusedLoadEndsOnlyOnceItsAttemptReadHasEnded)
{
    std::promise<void> release;
    repository->quizzes = {{pendingQuiz(0)}};
    repository->attempts = {{.outcome = noServerAttempt(), .gate = release.get_future().share()}};
    make();
    bool done = false;
    model->load([&done] { done = true; });
    ASSERT_TRUE(processEventsUntil([this] { return model->state().phase == Phase::error; }));
    processEventsUntil([] { return false; }, 100ms);
    EXPECT_TRUE(model->state().isLoading);
    EXPECT_FALSE(done);
    release.set_value();
    ASSERT_TRUE(processEventsUntil([&done] { return done; }));
    EXPECT_FALSE(model->state().isLoading);
    EXPECT_FALSE(progress->hasOpenedQuiz(setId, quizId)); // refused before it was opened
}

TEST_F(QuizAttemptModel, AModelGoneDuringItsLoadStopsIt)
{
    std::promise<void> release;
    repository->quizzes = {{.outcome = quizOf(numbered(2)), .gate = release.get_future().share()}};
    repository->attempts = {{noServerAttempt()}};
    make();
    bool done = false;
    model->load([&done] { done = true; });
    ASSERT_TRUE(processEventsUntil([this] { return repository->attemptReads.load() == 1; }));
    model.reset();
    release.set_value();
    processEventsUntil([] { return false; }, 200ms);
    EXPECT_FALSE(done);
    EXPECT_FALSE(progress->hasOpenedQuiz(setId, quizId));
    EXPECT_TRUE(activity->recorded().isEmpty());
}

TEST_F(QuizAttemptModel, QuestionsStillArrivingAreAwaitedThenRefusedWithTheirSentence)
{
    struct Case {
        QList<Quiz> reads;
        std::optional<QString> planTaskId;
        QList<std::chrono::nanoseconds> waits;
        std::optional<QString> message;
    };
    const QString stillLoading = QStringLiteral("This quiz's questions are still loading. Try again in a moment.");
    const Case cases[] = {
        {{pendingQuiz(5), pendingQuiz(5), quizOf(numbered(5))}, std::nullopt, {500ms, 1500ms}, std::nullopt},
        {{pendingQuiz(3)}, std::nullopt, {500ms, 1500ms, 3000ms}, stillLoading},
        {{pendingQuiz(0)}, std::nullopt, {}, QStringLiteral("This quiz has no questions. ") + noQuestionsHint},
        {{pendingQuiz(0)}, taskId, {}, QStringLiteral("This quiz has no questions. Skip this task in the plan.")},
    };
    for (const auto& c : cases) {
        clock = std::make_shared<ManualClock>();
        repository = std::make_shared<AttemptQuizzesRepository>();
        for (const auto& quiz : c.reads)
            repository->quizzes.append({quiz});
        repository->attempts = {{noServerAttempt()}};
        make({.planTaskId = c.planTaskId});
        bool done = false;
        model->load([&done] { done = true; });
        for (qsizetype i = 0; i < c.waits.size(); ++i)
            passWait(i + 1, c.waits.at(i));
        ASSERT_TRUE(processEventsUntil([&done] { return done; }));
        EXPECT_EQ(clock->requestedSleeps(), c.waits);
        EXPECT_EQ(repository->quizReads.load(), c.waits.size() + 1);
        EXPECT_EQ(model->state().errorMessage, c.message);
        EXPECT_EQ(model->state().phase, c.message ? Phase::error : Phase::preparation);
    }
    const auto blocked = log.of(QStringLiteral("quiz.attempt.load.blocked"));
    ASSERT_EQ(blocked.size(), 3);
    EXPECT_TRUE(blocked.first().startsWith(QStringLiteral("WARN ")));
    EXPECT_TRUE(blocked.first().contains(QStringLiteral("reason=empty_questions")));
}

TEST_F(QuizAttemptModel, GenerationErrorsAndFailedReadsEndInTheErrorPhase)
{
    Quiz failed = quizOf(numbered(2));
    failed.generationError = QStringLiteral("Generation failed on page 3.");
    loaded(failed);
    EXPECT_EQ(model->state().errorMessage, QStringLiteral("Generation failed on page 3."));
    EXPECT_EQ(model->state().phase, Phase::error);
    EXPECT_TRUE(log.of(QStringLiteral("quiz.attempt.load.blocked")).isEmpty());

    repository->quizzes = {{.outcome = std::make_exception_ptr(HttpFailure(503))}};
    make();
    load();
    const QString sentence = FeatureLog::userMessage(std::make_exception_ptr(HttpFailure(503)));
    EXPECT_EQ(model->state().errorMessage, sentence);
    EXPECT_EQ(model->state().phase, Phase::error);
    EXPECT_FALSE(model->state().quiz);
    const auto failures = log.of(QStringLiteral("quiz.attempt.load.failed"));
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures.first().startsWith(QStringLiteral("ERROR ")));

    // A re-read that fails keeps the quiz read before it.
    repository->quizzes = {{pendingQuiz(2)}, {.outcome = std::make_exception_ptr(HttpFailure(503))}};
    make();
    bool done = false;
    model->load([&done] { done = true; });
    passWait(1, 500ms);
    ASSERT_TRUE(processEventsUntil([&done] { return done; }));
    EXPECT_EQ(model->state().phase, Phase::error);
    EXPECT_EQ(model->state().errorMessage, sentence);
    EXPECT_TRUE(model->state().quiz);
}

TEST_F(QuizAttemptModel, QuestionIdsMustBeTrimmedAndUnique)
{
    struct Case {
        QList<QString> ids;
        QString reason;
        QString mismatches;
        QString duplicates;
    };
    const Case cases[] = {
        {{QStringLiteral(" q1"), QStringLiteral("q2")}, QStringLiteral("invalid_id"), QStringLiteral("1"), QStringLiteral("[]")},
        {{QStringLiteral("q1"), QStringLiteral("q2"), QStringLiteral("q1"), QStringLiteral("q1")},
         QStringLiteral("duplicate_id"), QStringLiteral("0"), QStringLiteral("[q1,q1]")},
        {{QString(), QStringLiteral("q1"), QStringLiteral("q1")}, QStringLiteral("invalid_id"), QStringLiteral("1"),
         QStringLiteral("[q1]")},
    };
    for (const auto& c : cases) {
        loaded(quizOf(c.ids));
        EXPECT_EQ(model->state().phase, Phase::error);
        EXPECT_EQ(model->state().errorMessage, badIdsText);
        EXPECT_FALSE(model->state().currentQuestionId);
        const QString failure = log.of(QStringLiteral("quiz.attempt.validation.question_ids.failed")).last();
        EXPECT_TRUE(failure.contains(QStringLiteral("reason=") + c.reason)) << failure.toStdString();
        EXPECT_TRUE(failure.contains(QStringLiteral("blankOrTrimmedMismatchCount=") + c.mismatches));
        EXPECT_TRUE(failure.contains(QStringLiteral("duplicateIds=") + c.duplicates));
        EXPECT_TRUE(log.of(QStringLiteral("quiz.attempt.load.blocked"))
                        .last()
                        .contains(QStringLiteral("reason=invalid_question_ids")));
    }
}

struct PlannedCase {
    std::string name;
    std::function<void(PlannedQuizContext&)> change;
    QString reason;
    QString message;
    QStringList extra{};
};

class PlannedQuizRefusals : public QuizAttemptModel, public ::testing::WithParamInterface<PlannedCase> {};

TEST_P(PlannedQuizRefusals, RefuseWithTheirSentenceAndReason)
{
    const auto& c = GetParam();
    PlannedQuizContext context = plannedContext();
    c.change(context);
    QuizAttemptInputs inputs{.planTaskId = taskId, .plannedQuizContext = context};
    if (c.reason == QStringLiteral("missing_context"))
        inputs.plannedQuizContext.reset();
    loaded(quizOf(numbered(7)), std::move(inputs));
    EXPECT_EQ(model->state().phase, Phase::error);
    EXPECT_EQ(model->state().errorMessage, c.message);
    const auto failed = log.of(QStringLiteral("quiz.attempt.validation.planned.failed"));
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed.first().contains(QStringLiteral("reason=") + c.reason)) << failed.first().toStdString();
    for (const auto& field : c.extra)
        EXPECT_TRUE(failed.first().contains(field)) << failed.first().toStdString();
    EXPECT_TRUE(log.of(QStringLiteral("quiz.attempt.load.blocked"))
                    .first()
                    .contains(QStringLiteral("reason=planned_identity_invalid")));
}

const QString mismatchText = QStringLiteral("This quiz no longer matches the current planner task.");

INSTANTIATE_TEST_SUITE_P(
    Cases, PlannedQuizRefusals,
    ::testing::Values(
        PlannedCase{"MissingContext", [](PlannedQuizContext&) {}, QStringLiteral("missing_context"),
                    QStringLiteral("This planner quiz is missing its current task proof. Return to the plan and launch it again.")},
        PlannedCase{"BlankSet", [](PlannedQuizContext& c) { c.setId = QStringLiteral("  "); }, QStringLiteral("set_mismatch"),
                    mismatchText},
        PlannedCase{"OtherTask", [](PlannedQuizContext& c) { c.taskId = QStringLiteral("task-2"); },
                    QStringLiteral("task_mismatch"), mismatchText},
        PlannedCase{"OtherQuiz", [](PlannedQuizContext& c) { c.quizId = QStringLiteral("quiz-0"); },
                    QStringLiteral("quiz_mismatch"),
                    QStringLiteral("This quiz is stale. Return to the plan to generate the current quiz.")},
        PlannedCase{"NoRun", [](PlannedQuizContext& c) { c.runId.reset(); }, QStringLiteral("missing_admission_proof"),
                    QStringLiteral("This quiz is missing its admitted occurrence. Reopen it from the plan.")},
        PlannedCase{"ForeignAttachment", [](PlannedQuizContext& c) { c.attachment->quizId = QStringLiteral("quiz-0"); },
                    QStringLiteral("missing_admission_proof"),
                    QStringLiteral("This quiz is missing its admitted occurrence. Reopen it from the plan.")},
        PlannedCase{"TooFewQuestions", [](PlannedQuizContext& c) { c.targetQuestionCount = 10; },
                    QStringLiteral("insufficient_question_count"),
                    QStringLiteral("This quiz no longer has enough questions for the current planner task.")},
        PlannedCase{"MissingRequired",
                    [](PlannedQuizContext& c) { c.requiredQuestionIds = {QStringLiteral("q1"), QStringLiteral(" q9 ")}; },
                    QStringLiteral("missing_required_questions"),
                    QStringLiteral("This quiz is missing required planner questions."),
                    {QStringLiteral("missingRequiredQuestionIds=[q9]"), QStringLiteral("requiredQuestionCount=2")}}),
    sorvel::testing::CaseName());

TEST_F(QuizAttemptModel, QuestionsWithoutASourceAnswerLowerWhatAPlannedQuizMustHold)
{
    PlannedQuizContext context = plannedContext();
    context.targetQuestionCount = 10;
    context.requiredQuestionIds = {QStringLiteral("q1"), QStringLiteral("m1")};
    loaded(quizOf(numbered(7), numbered(3, QStringLiteral("m"))), {.planTaskId = taskId, .plannedQuizContext = context});
    EXPECT_EQ(model->targetQuestionCount(), 7);
    EXPECT_EQ(model->requiredQuestionIds(), QList<QString>{QStringLiteral("q1")});
    EXPECT_EQ(model->state().phase, Phase::preparation);
    EXPECT_EQ(model->state().sessionId, planSession);
    EXPECT_EQ(log.of(QStringLiteral("quiz.attempt.validation.planned.ok")).size(), 1);

    progress = std::make_shared<MemoryQuizProgress>();
    loaded(quizOf(numbered(2)), {.plannedQuizContext = plannedContext()});
    EXPECT_EQ(model->state().phase, Phase::preparation);
    EXPECT_EQ(log.of(QStringLiteral("quiz.attempt.validation.planned.start")).size(), 1); // only the planner quiz
}

TEST_F(QuizAttemptModel, StartingFixesTheOrderAndANewSession)
{
    loaded(quizOf(numbered(4)));
    model->setShuffleQuestions(false);
    model->start();
    const auto& state = model->state();
    EXPECT_EQ(state.phase, Phase::reviewing);
    EXPECT_EQ(state.orderedQuestionIds, numbered(4));
    EXPECT_EQ(state.currentQuestionId, QStringLiteral("q1"));
    EXPECT_EQ(state.queueIds, numbered(4).mid(1));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$")).match(state.sessionId).hasMatch());
    EXPECT_EQ(state.startedAtMs, nowMs());
    EXPECT_EQ(state.activeTimingStartedAtMs, nowMs());
    EXPECT_EQ(state.currentAttemptRevision, 0);
    EXPECT_EQ(model->remoteCursorSyncQueue().revision(), 0);
    EXPECT_EQ(model->remoteCursorSyncQueue().generation(), 1);
    EXPECT_TRUE(log.of(QStringLiteral("quiz.attempt.start.entered_review"))
                    .first()
                    .contains(QStringLiteral("sessionId=") + state.sessionId));
    const QString first = state.sessionId;
    model->start();
    EXPECT_NE(model->state().sessionId, first);
    EXPECT_EQ(model->remoteCursorSyncQueue().generation(), 2);

    // The plan's session seeds the same order on every device; a planned quiz keeps its revision.
    const QList<QString> ids{QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma"),
                             QStringLiteral("delta"), QStringLiteral("q10"), QStringLiteral("q2"),
                             QStringLiteral("épée"), QStringLiteral("z")};
    progress = std::make_shared<MemoryQuizProgress>();
    loaded(quizOf(ids), {.planTaskId = taskId, .plannedQuizContext = plannedContext()});
    model->setShuffleQuestions(true);
    model->start();
    EXPECT_EQ(model->state().orderedQuestionIds,
              (QList<QString>{QStringLiteral("épée"), QStringLiteral("gamma"), QStringLiteral("beta"),
                              QStringLiteral("q10"), QStringLiteral("z"), QStringLiteral("alpha"), QStringLiteral("q2"),
                              QStringLiteral("delta")}));
    EXPECT_EQ(model->state().sessionId, planSession);
    EXPECT_FALSE(model->state().currentAttemptRevision);
    EXPECT_FALSE(model->remoteCursorSyncQueue().revision());
    EXPECT_EQ(model->remoteCursorSyncQueue().generation(), 1);
}

TEST_F(QuizAttemptModel, AnImportedQuizIsPractisedWithItsCount)
{
    struct Case {
        int questions;
        std::optional<qint64> chosen;
        qint64 loadedCount;
        qsizetype started;
    };
    // Each run starts without the progress the run before saved.
    for (const auto& c : {Case{50, std::nullopt, 20, 20}, Case{7, std::nullopt, 7, 7}, Case{50, 0, 20, 1}}) {
        progress = std::make_shared<MemoryQuizProgress>();
        loaded(importedQuiz(c.questions));
        EXPECT_EQ(model->state().importPracticeCount, c.loadedCount);
        if (c.chosen)
            model->setImportPracticeCount(*c.chosen);
        model->start();
        EXPECT_EQ(model->state().orderedQuestionIds.size(), c.started);
        EXPECT_EQ(model->orderedQuestions().size(), c.started);
        EXPECT_FALSE(model->state().shuffleAnswers); // an import keeps its options in order
    }

    // While an import retry is pending, its questions may still change.
    Quiz retrying = importedQuiz(3);
    retrying.importRetryRequestId = QStringLiteral("retry-1");
    progress = std::make_shared<MemoryQuizProgress>();
    loaded(retrying);
    const auto requested = log.of(QStringLiteral("quiz.attempt.start.requested")).size();
    model->start();
    EXPECT_EQ(model->state().phase, Phase::preparation);
    EXPECT_EQ(log.of(QStringLiteral("quiz.attempt.start.requested")).size(), requested);

    // Only questions without a source answer: nothing to play.
    Quiz unanswerable = importedQuiz(0);
    unanswerable.questions = QList<QuizQuestion>{choice(QStringLiteral("m1"), QStringLiteral("missing"))};
    loaded(unanswerable);
    EXPECT_EQ(model->state().phase, Phase::preparation);
    EXPECT_EQ(model->state().importPracticeCount, 1);
    model->start();
    EXPECT_EQ(model->state().phase, Phase::preparation);
    EXPECT_TRUE(log.of(QStringLiteral("quiz.attempt.start.blocked")).last().contains(QStringLiteral("reason=empty_questions")));
}

TEST_F(QuizAttemptModel, APracticeSetStartsInQuizModeUnlessItsPolicySaysOtherwise)
{
    Quiz practice = quizOf(numbered(2));
    practice.planTaskKind = QStringLiteral("practice_set");
    loaded(practice);
    model->setSelectedMode(QuizReviewMode::test);
    model->start();
    EXPECT_EQ(model->state().selectedMode, QuizReviewMode::quiz);
    EXPECT_FALSE(model->state().shuffleAnswers);

    practice.attemptPolicy = QuizAttemptPolicy{.allowTestMode = true, .preserveAnswerOrder = false};
    progress = std::make_shared<MemoryQuizProgress>(); // not the attempt the first start saved
    loaded(practice);
    model->setSelectedMode(QuizReviewMode::test);
    model->start();
    EXPECT_EQ(model->state().selectedMode, QuizReviewMode::test);
    EXPECT_TRUE(model->state().shuffleAnswers);
}

TEST_F(QuizAttemptModel, AutoStartUsesTheDefaultOptionsAndLogsItsLaunchOnce)
{
    progress->markQuizOpened(setId, quizId);
    repository->quizzes = {{quizOf(numbered(3))}};
    repository->attempts = {{noServerAttempt()}};
    make({.launchStartedAt = clock->now().addMSecs(-2500)});
    model->setSelectedMode(QuizReviewMode::test);
    model->setShuffleQuestions(true);
    model->setSelectedTimerDurationMinutes(10);
    load();
    const auto& state = model->state();
    EXPECT_EQ(state.phase, Phase::reviewing);
    EXPECT_EQ(state.selectedMode, QuizReviewMode::quiz);
    EXPECT_FALSE(state.shuffleQuestions);
    EXPECT_EQ(state.selectedTimerDurationMinutes, 30);
    EXPECT_EQ(state.orderedQuestionIds, numbered(3));
    model->start();
    model->logLaunchMilestone(QStringLiteral("quiz.launch.question_visible"));
    model->logLaunchMilestone(QStringLiteral("quiz.launch.question_visible"));
    const auto ready = log.of(QStringLiteral("quiz.launch.question_ready"));
    ASSERT_EQ(ready.size(), 1);
    EXPECT_TRUE(ready.first().contains(QStringLiteral("elapsedMs=2500")));
    EXPECT_EQ(log.of(QStringLiteral("quiz.launch.question_visible")).size(), 1);
    EXPECT_TRUE(log.of(QStringLiteral("quiz.attempt.autostart.begin"))
                    .first()
                    .contains(QStringLiteral("openDirectlyBecausePreviouslyOpened=true")));

    // A resumed attempt is already under way; without a launch time no milestone is logged.
    progress->saveProgress(savedProgress());
    loaded(quizOf(numbered(3)), {.autoStartOnLoad = true});
    EXPECT_EQ(model->state().phase, Phase::reviewing);
    EXPECT_EQ(model->state().sessionId, QStringLiteral("local-session"));
    EXPECT_TRUE(log.of(QStringLiteral("quiz.attempt.autostart.skipped")).last().contains(QStringLiteral("hasQuestions=true")));
    EXPECT_EQ(log.of(QStringLiteral("quiz.launch.question_ready")).size(), 1);
}

TEST_F(QuizAttemptModel, WithoutAServerAttemptTheSavedProgressDecides)
{
    struct Case {
        std::string name;
        std::function<void(QuizProgressSnapshot&)> change;
        std::variant<QuizAttemptReadResult, std::exception_ptr> server;
        std::optional<qint64> generation;
        Phase phase;
        bool cleared;
    };
    const auto same = [](QuizProgressSnapshot&) {};
    const Case cases[] = {
        {"FailedReadRestores", same, std::make_exception_ptr(HttpFailure(500)), std::nullopt, Phase::reviewing, false},
        {"NoAttemptRestores", same, noServerAttempt(), std::nullopt, Phase::reviewing, false},
        {"SameSessionAttemptLeftToTheDevice", same, serverAttempt(0, QStringLiteral("local-session")), std::nullopt,
         Phase::reviewing, false},
        {"OlderThanTheServersEpochIsDeleted", [](QuizProgressSnapshot& s) { s.attemptResetEpoch = 1; }, noServerAttempt(2),
         std::nullopt, Phase::preparation, true},
        {"OlderThanTheAttemptsEpochIsKept", [](QuizProgressSnapshot& s) { s.attemptResetEpoch = 1; },
         serverAttempt(2, QStringLiteral("other")), std::nullopt, Phase::preparation, false},
        {"OtherGenerationIsDeleted", [](QuizProgressSnapshot& s) { s.observedProgressResetGeneration = 3; },
         noServerAttempt(), 4, Phase::preparation, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        progress = std::make_shared<MemoryQuizProgress>();
        QuizProgressSnapshot saved = savedProgress();
        c.change(saved);
        progress->saveProgress(saved);
        repository->attempts = {{.outcome = c.server}};
        loaded(quizOf(numbered(3)), {.sessionProgressResetGeneration = c.generation});
        const auto& state = model->state();
        EXPECT_EQ(state.phase, c.phase);
        EXPECT_EQ(progress->clears.size(), c.cleared ? 1 : 0);
        EXPECT_EQ(progress->snapshots.size(), c.cleared ? 0 : 1);
        if (c.phase == Phase::reviewing) {
            EXPECT_EQ(state.sessionId, QStringLiteral("local-session"));
            EXPECT_EQ(state.currentQuestionId, QStringLiteral("q2"));
            EXPECT_EQ(state.answeredIds, QList<QString>{QStringLiteral("q1")});
            EXPECT_EQ(state.queueIds, QList<QString>{QStringLiteral("q3")});
            EXPECT_EQ(state.startedAtMs, saved.startedAt);
            EXPECT_EQ(state.selectedTimerDurationMinutes, 30);
            EXPECT_EQ(state.eliminatedByQuestionId.value(QStringLiteral("q1")), QSet<QString>{QStringLiteral("B")});
            EXPECT_EQ(state.activeTimingStartedAtMs, nowMs());
        } else {
            EXPECT_EQ(state.sessionId, QString::number(nowMs()));
            EXPECT_EQ(state.startedAtMs, nowMs());
        }
        repository->attempts.clear();
    }
}

TEST_F(QuizAttemptModel, RestoringOlderAndFinishedSnapshots)
{
    QuizProgressSnapshot legacy;
    legacy.v = 1;
    legacy.setId = setId;
    legacy.quizId = quizId;
    legacy.index = 3;
    legacy.sessionId = QStringLiteral("old");
    progress->saveProgress(legacy);
    loaded(quizOf(numbered(10)));
    EXPECT_EQ(model->state().phase, Phase::reviewing);
    EXPECT_EQ(model->state().currentQuestionId, QStringLiteral("q4"));
    EXPECT_EQ(model->state().answeredIds, numbered(3));
    EXPECT_EQ(model->state().queueIds, numbered(10).mid(4));

    // An unknown phase name reads as an older snapshot; test mode of a practice set comes back as quiz.
    QuizProgressSnapshot unknown = savedProgress();
    unknown.phase = QStringLiteral("paused");
    unknown.index = 1;
    unknown.mode = QuizReviewMode::test;
    unknown.timerDurationMinutes = 12;
    progress->saveProgress(unknown);
    Quiz practice = quizOf(numbered(3));
    practice.planTaskKind = QStringLiteral("practice_set");
    loaded(practice);
    EXPECT_EQ(model->state().currentQuestionId, QStringLiteral("q2"));
    EXPECT_EQ(model->state().selectedMode, QuizReviewMode::quiz);
    EXPECT_FALSE(model->snapshotForSelectedMode(unknown).timerDurationMinutes);

    QuizProgressSnapshot finished = savedProgress();
    finished.phase = QStringLiteral("completed");
    finished.currentQuestionId.reset();
    finished.answeredIds = numbered(2);
    finished.durationMs = 90000;
    finished.gradeByQuestionId = {
        {QStringLiteral("q1"), LongAnswerGrade{.score = 1, .maxScore = 1}},
        {QStringLiteral("q2"), LongAnswerGrade{.score = 1, .maxScore = 2}},
    };
    progress->saveProgress(finished);
    loaded(quizOf(numbered(4)));
    EXPECT_EQ(model->state().phase, Phase::completed);
    EXPECT_DOUBLE_EQ(*model->state().scorePct, 37.5);
    EXPECT_EQ(model->state().durationMs, 90000);

    // A new run over a finished one clears its results.
    model->start();
    EXPECT_FALSE(model->state().scorePct);
    EXPECT_FALSE(model->state().durationMs);
    EXPECT_TRUE(model->state().gradeByQuestionId.isEmpty());
    EXPECT_FALSE(model->state().didPersistCompletion);
}

TEST_F(QuizAttemptModel, APlanTaskTakesOverProgressSavedBeforeItsAttemptWasTied)
{
    for (const QString& session : {planSession, QStringLiteral("someone-else")}) {
        progress = std::make_shared<MemoryQuizProgress>();
        QuizProgressSnapshot unscoped = savedProgress();
        unscoped.sessionId = session;
        unscoped.attemptResetEpoch = 2;
        unscoped.observedProgressResetGeneration = 4;
        progress->saveProgress(unscoped);
        repository->attempts = {{serverAttempt(2, planSession)}};
        loaded(quizOf(numbered(3)), {.planTaskId = taskId, .plannedQuizContext = plannedContext()});
        const bool taken = session == planSession;
        EXPECT_EQ(model->state().phase, taken ? Phase::reviewing : Phase::preparation);
        EXPECT_EQ(progress->snapshots.contains(MemoryQuizProgress::key(setId, quizId, taskId, QStringLiteral("art"))),
                  taken);
        EXPECT_EQ(model->remoteCursorSyncQueue().revision(), std::nullopt);
        repository->attempts.clear();
    }
}

TEST_F(QuizAttemptModel, LogFieldsMergeCallerOverProgressOverBase)
{
    make({.planTaskId = QStringLiteral("wk:abc")});
    const auto fields = model->progressLogMetadata({{QStringLiteral("phase"), QStringLiteral("custom")}});
    EXPECT_EQ(fields.value(QStringLiteral("phase")), QStringLiteral("custom"));
    EXPECT_EQ(fields.value(QStringLiteral("questionCount")), QStringLiteral("0"));
    EXPECT_EQ(fields.value(QStringLiteral("currentQuestionIndex")), QStringLiteral("nil"));
    EXPECT_EQ(model->progressLogMetadata({{QStringLiteral("questionCount"), QStringLiteral("9")}})
                  .value(QStringLiteral("questionCount")),
              QStringLiteral("9"));
    EXPECT_EQ(model->plannedQuizLogMetadata().value(QStringLiteral("planTaskIdSpace")), QStringLiteral("workKey"));
    EXPECT_EQ(model->plannedQuizLogMetadata().value(QStringLiteral("contextTaskId")), QStringLiteral("nil"));

    Quiz quiz = quizOf(numbered(30));
    quiz.questions->first() = choice(QStringLiteral("a,b"));
    const auto loadedFields = QuizAttemptViewModel::loadedQuizLogMetadata(quiz);
    EXPECT_EQ(loadedFields.value(QStringLiteral("questionIds")),
              QStringLiteral("[a,b,") + numbered(12).mid(1).join(QLatin1Char(',')) + QLatin1Char(']'));
    quiz.questions = QList<QuizQuestion>();
    EXPECT_EQ(QuizAttemptViewModel::loadedQuizLogMetadata(quiz).value(QStringLiteral("embeddedQuestionCount")),
              QStringLiteral("0"));
    quiz.questions.reset();
    EXPECT_EQ(QuizAttemptViewModel::loadedQuizLogMetadata(quiz).value(QStringLiteral("embeddedQuestionCount")),
              QStringLiteral("nil"));
    EXPECT_EQ(QuizAttemptViewModel::loadedQuizLogMetadata(quiz).value(QStringLiteral("questionIds")), QStringLiteral("[]"));
}

TEST_F(QuizAttemptModel, DerivedValuesBeforeAndDuringAnAttempt)
{
    loaded(quizOf({QStringLiteral("q1")}));
    EXPECT_EQ(model->displayQuestionNumber(), 1);
    EXPECT_FALSE(model->canGoBack());
    EXPECT_FALSE(model->hasNextQuestion());
    model->start();
    EXPECT_FALSE(model->canSubmitAnswer());
    model->setSelectedOptions({QStringLiteral("A")});
    EXPECT_TRUE(model->canSubmitAnswer());

    QuizQuestion::LongAnswer essay{};
    essay.id = QStringLiteral("e1");
    essay.question = QStringLiteral("Explain osmosis.");
    Quiz quiz = quizOf({});
    quiz.questions = QList<QuizQuestion>{essay, choice(QStringLiteral("q2"))};
    loaded(quiz);
    model->start();
    model->setLongAnswerText(QStringLiteral(" \n\t"));
    EXPECT_FALSE(model->canSubmitAnswer());
    EXPECT_TRUE(model->hasNextQuestion());
    EXPECT_TRUE(model->canSkipQuestion());
    EXPECT_EQ(model->displayQuestionNumber(), 1);
}

} // namespace
