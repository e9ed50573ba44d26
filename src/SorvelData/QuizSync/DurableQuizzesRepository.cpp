/*
 * Turns the writes of a quiz attempt into journal records and hands them to the sync engine, while
 * quiz content comes straight from the wrapped repository. A write settles on a cursor and a key,
 * wraps its arguments in a payload, and has a record built whose id is derived from those values,
 * so repeating a write with the same key names the same record. Single submits return the engine's
 * result; the save calls queue whole batches and return nothing. The members are set up in the
 * constructor and not reassigned afterwards.
 */
#include "SorvelData/QuizSync/DurableQuizzesRepository.h"

#include "SorvelDomain/Core/SorvelDomainEventCenter.h"

#include "SorvelData/QuizSync/QuizAnswerMutationReplayEngine.h"
#include "SorvelData/QuizSync/QuizAttemptSyncEngine.h"


namespace sorvel {

namespace {

using Payload = QuizAnswerMutationRecord::Payload;

// The generation part of a record id. An absent generation stays distinct from generation zero:
// nullopt gives "legacy", 0 gives "0".
QString decimalOrLegacy(std::optional<qint64> value)
{
    return value ? QString::number(*value) : QStringLiteral("legacy");
}

// The live repository sends no cursor for an empty one: neither does the journal.
std::optional<QuizAttemptCursor> givenCursor(const QuizAttemptCursor& cursor)
{
    // Only a cursor equal to a default-built one is dropped. The submit methods then have no
    // command id to use as key, so makeAnswerRecord falls back to a fresh UUID and to "legacy" for
    // the session.
    return cursor == QuizAttemptCursor{} ? std::nullopt : std::optional(cursor);
}

// The cursor an answer or completion payload carries.
const QuizAttemptCursor* payloadCursor(const Payload& payload)
{
    // The result points into `payload`, so it must be used before the payload is moved or
    // destroyed. An answer without a cursor gives null.
    if (const auto* answer = payload.as<Payload::Answer>())
        return answer->cursor ? &*answer->cursor : nullptr;
    if (const auto* longAnswer = payload.as<Payload::LongAnswer>())
        return longAnswer->cursor ? &*longAnswer->cursor : nullptr;
    // A completion's cursor is not optional, so this case does not give null.
    if (const auto* completion = payload.as<Payload::Completion>())
        return &completion->command.cursor;
    // What is left, such as an image dependency, carries no cursor.
    return nullptr;
}

} // namespace

DurableQuizzesRepository::DurableQuizzesRepository(std::shared_ptr<QuizzesRepository> base,
                                                   std::shared_ptr<QuizAnswerMutationReplayEngine> answerReplay,
                                                   std::shared_ptr<QuizAttemptSyncEngine> attemptSync, Environment environment)
    : base_(std::move(base)), answerReplay_(std::move(answerReplay)), attemptSync_(std::move(attemptSync)),
      environment_(std::move(environment))
{
    // The record builders dereference clock and random without checking, so both need a value from
    // here on. The events centre gets no fallback and may stay null.
    if (!environment_.clock)
        environment_.clock = Clock::system();
    if (!environment_.random)
        environment_.random = RandomSource::system();
}

QuizCompletionReadResult DurableQuizzesRepository::readCompletion(const QuizCompletionReference& reference)
{
    return base_->readCompletion(reference);
}

QuizCompletionObjectivesResult DurableQuizzesRepository::readCompletionObjectives(const QuizCompletionReference& reference)
{
    return base_->readCompletionObjectives(reference);
}

QuizCompletionObjectives DurableQuizzesRepository::readAttemptObjectives(const QString& setId, const QString& quizId)
{
    return base_->readAttemptObjectives(setId, quizId);
}

QList<Quiz> DurableQuizzesRepository::listQuizzes(const QString& setId)
{
    // Opening a subject's quizzes is when its waiting answers are worth sending; the list does not wait.
    attemptSync_->scheduleSetDrain(setId);
    // Comes after the drain is scheduled, so an error from the listing does not hold the waiting
    // answers back.
    return base_->listQuizzes(setId);
}

// Unlike listQuizzes, counting starts no drain.
std::optional<qint64> DurableQuizzesRepository::countQuizzes(const QString& setId)
{
    return base_->countQuizzes(setId);
}

QList<Quiz> DurableQuizzesRepository::listImportQuizzes(const QString& setId)
{
    return base_->listImportQuizzes(setId);
}

QString DurableQuizzesRepository::retryImport(const QString& setId, const QString& quizId, const QString& requestId)
{
    return base_->retryImport(setId, quizId, requestId);
}

QuizImportRequestStatus DurableQuizzesRepository::importRequestStatus(const QString& setId, const QString& requestId)
{
    return base_->importRequestStatus(setId, requestId);
}

Quiz DurableQuizzesRepository::generateSuggestedAnswer(const QString& setId, const QString& quizId, const QString& questionId)
{
    return base_->generateSuggestedAnswer(setId, quizId, questionId);
}

Quiz DurableQuizzesRepository::readQuiz(const QString& setId, const QString& quizId)
{
    return base_->readQuiz(setId, quizId);
}

QuizAttemptReadResult DurableQuizzesRepository::readAttempt(const QString& setId, const QString& quizId,
                                                            const QuizAttemptAuthorityContext& authority)
{
    // The same engine call as readQuizAttempt, with no attempt loaded beforehand to pass along.
    return attemptSync_->readAttempt(setId, quizId, authority, std::nullopt);
}

QuizAttemptReadResult DurableQuizzesRepository::readQuizAttempt(const QString& setId, const QString& quizId,
                                                                const QuizAttemptAuthorityContext& authority,
                                                                const std::optional<QuizAttemptReadResult>& preloaded)
{
    return attemptSync_->readAttempt(setId, quizId, authority, preloaded);
}

std::optional<QuizAttemptAnswerSubmitResult> DurableQuizzesRepository::submitAnswer(
    const QString& setId, const QString& quizId, const QString& questionId, const QuizAttemptUserAnswer& answer,
    const QuizAttemptAuthorityContext& authority, const QuizAnswerTelemetry& telemetry, const QuizAttemptCursor& cursor)
{
    const std::optional<QuizAttemptCursor> given = givenCursor(cursor);
    // The cursor's command id becomes the key. Submitting again with the same command id,
    // question, generation, epoch and session therefore gives the same record id; without a
    // command id, each call makes a new record.
    const std::optional<QString> key = given ? given->commandId : std::nullopt;
    return attemptSync_->submitAnswerOnce(
        makeAnswerRecord(authority, telemetry, key, {Payload::Answer{setId, quizId, questionId, answer, given}}));
}

std::optional<QuizAttemptAnswerSubmitResult> DurableQuizzesRepository::submitLongAnswer(
    const QString& setId, const QString& quizId, const QString& questionId, const QString& questionText,
    const QString& answerText, std::optional<qint64> scoreCount, const std::optional<QString>& modelAnswer,
    const std::optional<QuestionRubric>& rubric, const QuizAttemptAuthorityContext& authority,
    const QuizAnswerTelemetry& telemetry, const QuizAttemptCursor& cursor)
{
    const std::optional<QuizAttemptCursor> given = givenCursor(cursor);
    const std::optional<QString> key = given ? given->commandId : std::nullopt;
    // The payload takes the question's text, score count, model answer and rubric along with the
    // answer, so the record holds them itself and does not depend on the quiz being read again.
    return attemptSync_->submitAnswerOnce(makeAnswerRecord(
        authority, telemetry, key,
        {Payload::LongAnswer{setId, quizId, questionId, questionText, answerText, scoreCount, modelAnswer, rubric, given}}));
}

std::optional<QuizAttemptAnswerSubmitResult> DurableQuizzesRepository::submitImageAnswer(
    const QString& setId, const QString& quizId, const QString& questionId, const QString& questionText,
    const QString& imageFileURL, std::optional<qint64> scoreCount, const std::optional<QString>& modelAnswer,
    const std::optional<QuestionRubric>& rubric, const QuizAttemptAuthorityContext& authority,
    const QuizAnswerTelemetry& telemetry, const std::optional<QuizAttemptCursor>& cursor,
    const UploadProgressHandler& onProgress)
{
    // Used for both the id and the record's field, so the two agree. For set s1, quiz q1, question
    // a and generation 3 the id is "quiz-image-dependency:s1:q1:a:generation:3".
    const std::optional<qint64> generation = authority.observedProgressResetGeneration;
    Record record;
    // Every photo answer to one question under one generation is one marker.
    record.id = QStringLiteral("quiz-image-dependency:") + setId + u':' + quizId + u':' + questionId
                + QStringLiteral(":generation:") + decimalOrLegacy(generation);
    // New on every call, while the id above repeats: two photos for one question share a marker id
    // but carry different command ids.
    record.commandId = QStringLiteral("ios_image_answer_") + newUuid();
    record.createdAtMs = environment_.clock->now().toMSecsSinceEpoch();
    record.observedProgressResetGeneration = generation;
    record.authority = authority;
    record.telemetry = telemetry;
    // The marker names the question only. The image and its grading details are not in the record;
    // they travel in the closure below.
    record.payload = {Payload::ImageDependency{setId, quizId, questionId}};
    // A local copy, so that the closure captures a share of the repository and not `this`. It then
    // stays usable even if it outlives this object; the reference parameters are captured by value
    // too.
    const auto base = base_;
    // The photo is sent with the cursor the engine passes in, which need not be the one the caller
    // gave.
    return attemptSync_->submitImageAnswer(record, cursor, [=](const QuizAttemptCursor& sendWith) {
        return base->submitImageAnswer(setId, quizId, questionId, questionText, imageFileURL, scoreCount, modelAnswer,
                                       rubric, authority, telemetry, sendWith, onProgress);
    });
}

QuizAttemptCursorWriteOutcome DurableQuizzesRepository::writeCursor(const QString& setId, const QString& quizId,
                                                                    const QuizAttemptCursorCommand& command)
{
    return attemptSync_->writeCursor(setId, quizId, command);
}

QuizAttemptResetResult DurableQuizzesRepository::resetAttempt(const QString& setId, const QString& quizId,
                                                              const QuizAttemptResetCommand& command)
{
    return attemptSync_->resetAttempt(setId, quizId, command);
}

void DurableQuizzesRepository::saveQuizAttemptAnswers(const QString& setId, const QString& quizId,
                                                      const QList<QuizAttemptAnswerSubmission>& answers,
                                                      const QuizAttemptAuthorityContext& authority,
                                                      const QuizAttemptCursor& cursor)
{
    const std::optional<QuizAttemptCursor> given = givenCursor(cursor);
    QList<Record> records;
    records.reserve(answers.size());
    // All records share one cursor, and the submission id tells them apart. A missing or empty
    // submission id gets a new UUID in makeAnswerRecord.
    for (const QuizAttemptAnswerSubmission& submission : answers)
        records.append(makeAnswerRecord(authority, submission.telemetry, submission.submissionId,
                                        submissionPayload(setId, quizId, submission, given)));
    attemptSync_->enqueueAnswers(records);
}

void DurableQuizzesRepository::saveQuizAttemptCompletion(const QString& setId, const QString& quizId,
                                                         const QList<QuizAttemptAnswerSubmission>& answers,
                                                         const QuizAttemptCursorCommand& command,
                                                         const std::optional<QuizAttemptPlannedCompletion>& plannedCompletion)
{
    const QuizAttemptAuthorityContext& authority = command.authority;
    // The answers carry the completion's cursor with the command's revision, command id and client
    // session written over it. Its session id is kept, so the answers and the completion have the
    // same session part in their ids.
    QuizAttemptCursor answerCursor = command.cursor;
    answerCursor.baseRevision = command.baseRevision;
    answerCursor.commandId = command.commandId;
    answerCursor.clientSessionId = command.clientSessionId;
    // Cleared on this copy only: the completion payload below carries `command` with its cursor
    // unchanged.
    answerCursor.observedProgressResetGeneration.reset();

    QList<Record> records;
    QList<QString> dependencies;
    QMap<QString, QuizAttemptUserAnswer> expected;
    for (const QuizAttemptAnswerSubmission& submission : answers) {
        // With command id "c1" and question "q2", the key built below is "c1:answer:q2", so saving
        // the same completion again produces the same answer ids.
        const QString& questionId = submission.question.id();
        Record record = makeAnswerRecord(authority, submission.telemetry, command.commandId + QStringLiteral(":answer:") + questionId,
                                         submissionPayload(setId, quizId, submission, answerCursor));
        // Read before the record is moved into the list below.
        dependencies.append(record.id);
        expected.insert(questionId, submission.answer);
        records.append(std::move(record));
    }
    Record completion = makeAnswerRecord(authority, QuizAnswerTelemetry::empty, command.commandId,
                                         {Payload::Completion{setId, quizId, command, plannedCompletion}});
    completion.answerDependencies = dependencies;
    completion.expectedAnswers = expected;
    // Goes last and in the same list as its answers: the journal's appendRecords numbers a batch
    // in list order, and skips a whole batch whose completion it already holds.
    records.append(std::move(completion));
    attemptSync_->enqueueAnswers(records);
    // Not reached when enqueueAnswers throws, so listeners hear of no completion that failed to be
    // queued.
    postOn(environment_.events, SorvelDomainEvent::of(SorvelDomainEvent::Area::quizzes | SorvelDomainEvent::Area::planProgress, setId));
}

LongAnswerGrade DurableQuizzesRepository::gradeLongAnswer(const QString& questionText, const QString& answerText,
                                                          std::optional<qint64> scoreCount,
                                                          const std::optional<QString>& modelAnswer,
                                                          const std::optional<QuestionRubric>& rubric)
{
    return base_->gradeLongAnswer(questionText, answerText, scoreCount, modelAnswer, rubric);
}

std::optional<QString> DurableQuizzesRepository::figureImageURL(const QString& setId, const QString& hash)
{
    return base_->figureImageURL(setId, hash);
}

void DurableQuizzesRepository::prewarmFigureImages(const QString& setId, const QList<QString>& hashes)
{
    base_->prewarmFigureImages(setId, hashes);
}

// ---- records ----

QuizAnswerMutationRecord DurableQuizzesRepository::makeAnswerRecord(const QuizAttemptAuthorityContext& authority,
                                                                    const QuizAnswerTelemetry& telemetry,
                                                                    std::optional<QString> key, Record::Payload payload) const
{
    // The authority's generation wins over the payload's. With none in the authority and 4 in the
    // payload, the record gets 4; with neither, the field stays empty and the id says "legacy".
    const std::optional<qint64> given = authority.observedProgressResetGeneration;
    const std::optional<qint64> generation = given ? given : payload.observedProgressResetGeneration();
    // Points into `payload`, which is why the session is copied out here and the payload is moved
    // only at the end.
    const QuizAttemptCursor* cursor = payloadCursor(payload);
    const std::optional<QString> session = cursor ? cursor->sessionId : std::nullopt;
    // An empty key would make every such answer one record, and the journal keeps one per id.
    const QString commandId = key && !key->isEmpty() ? *key : newUuid();

    Record record;
    // For set s1, quiz q1, question a, generation 3, epoch 0, no session and key k this gives
    // "quiz-answer:s1:q1:a:generation:3:epoch:0:session:legacy:k".
    record.id = QStringLiteral("quiz-answer:") + payload.setId() + u':' + payload.quizId() + u':'
                + payload.questionId().value_or(QStringLiteral("completion")) + QStringLiteral(":generation:")
                + decimalOrLegacy(generation) + QStringLiteral(":epoch:") + QString::number(authority.attemptResetEpoch)
                + QStringLiteral(":session:") + session.value_or(QStringLiteral("legacy")) + u':' + commandId;
    record.commandId = commandId;
    // The time is not part of the id, so a later repeat still matches the earlier record. The
    // sequence is left alone here, as the journal assigns it on appending.
    record.createdAtMs = environment_.clock->now().toMSecsSinceEpoch();
    record.observedProgressResetGeneration = generation;
    // Kept as given, even when the generation came from the payload; the journal fills an empty
    // generation in the authority from the record's when appending.
    record.authority = authority;
    record.telemetry = telemetry;
    // Must follow every read of `payload` and `cursor` above.
    record.payload = std::move(payload);
    return record;
}

QuizAnswerMutationRecord::Payload DurableQuizzesRepository::submissionPayload(const QString& setId, const QString& quizId,
                                                                             const QuizAttemptAnswerSubmission& submission,
                                                                             const std::optional<QuizAttemptCursor>& cursor) const
{
    const QuizQuestion& question = submission.question;
    // A long-answer question is recorded with its answer as display text and with the grading
    // details taken from the question itself. Every other kind keeps the answer value as it is.
    if (const auto* longAnswer = question.longAnswer())
        return {Payload::LongAnswer{setId, quizId, longAnswer->id, longAnswer->question, submission.answer.displayText(),
                                    longAnswer->scoreCount, longAnswer->modelAnswer, longAnswer->rubric, cursor}};
    return {Payload::Answer{setId, quizId, question.id(), submission.answer, cursor}};
}

QString DurableQuizzesRepository::newUuid() const
{
    // Relies on the constructor having set a random source.
    return randomUuidText(*environment_.random).toLower();
}

} // namespace sorvel
