/*
 * Keeps the attempt's position on this device and on the server in step. Outgoing, a progress
 * snapshot becomes a cursor and goes through cursorQueue_, whose callbacks bring back the server's
 * revision and reset epoch. Incoming, a write outcome, a fresh read or a conflict that carries an
 * attempt goes through canonicalProgressSnapshot, which merges it with the local progress; the
 * result is restored into the model and saved. The revision and epoch live in server_, shared with
 * the owner of that reference, and the queue must be told of each revision change.
 */
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptCursorSync.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/Quiz/QuizAttemptTimeAndScore.h"
#include "SorvelDomain/Repositories/QuizProgressRepository.h"
#include "SorvelDomain/Repositories/QuizzesRepository.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptAnswers.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptCursorRecords.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptLogFields.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptNavigation.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptRestore.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptSession.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptViewModel.h"

namespace sorvel {

namespace {

const QString nilText = QStringLiteral("nil");

// Brings both values into range: a missing or non-positive epoch becomes 0, and a negative
// generation becomes 0 while a missing one stays missing. Epoch -3 with generation -1 gives 0 and
// 0.
QuizAttemptAuthorityContext authorityOf(const std::optional<qint64>& epoch, const std::optional<qint64>& generation)
{
    return QuizAttemptAuthorityContext(epoch && *epoch > 0 ? *epoch : 0,
                                       generation ? std::optional<qint64>(std::max<qint64>(0, *generation))
                                                  : std::nullopt);
}

} // namespace

QuizAttemptCursorSync::QuizAttemptCursorSync(const QuizAttemptContext& context, QuizAttemptServerMark& server)
    : QuizAttemptPart(context), server_(server), cursorQueue_(inputs_.random)
{
    // A planned attempt starts from its attachment's reset epoch, so the first cursor write
    // already carries it, before any server reply.
    if (const auto& planned = inputs_.plannedQuizContext; planned && planned->attachment)
        server_.currentAttemptResetEpoch = planned->attachment->attemptResetEpoch;
}

QuizAttemptCursorSync::~QuizAttemptCursorSync() = default;

// Keeps the order of first appearance and drops blank, repeated and unknown ids. If the quiz knows
// only q1 and q2, the list " q2", "q1", "q2", "", "q9" becomes q2, q1.
QList<QString> QuizAttemptCursorSync::cleanQuestionIds(const QList<QString>& ids) const
{
    QList<QString> clean;
    QSet<QString> taken;
    for (const auto& id : ids) {
        const QString trimmed = text::trimmed(id);
        if (trimmed.isEmpty() || taken.contains(trimmed) || !model_.question(trimmed))
            continue;
        taken.insert(trimmed);
        clean.append(trimmed);
    }
    return clean;
}

// Blank and unknown ids count as no id, so callers can fall back to another question.
std::optional<QString> QuizAttemptCursorSync::knownTrimmedQuestionId(const std::optional<QString>& id) const
{
    if (!id)
        return std::nullopt;
    const QString trimmed = text::trimmed(*id);
    if (trimmed.isEmpty() || !model_.question(trimmed))
        return std::nullopt;
    return trimmed;
}

QuizAttemptCursor QuizAttemptCursorSync::remoteCursor(const QuizProgressSnapshot& snapshot) const
{
    QuizAttemptCursor cursor;
    // The snapshot and the cursor spell this one phase differently; the other phases pass
    // unchanged. QuizAttemptCursorRecords::phase reads the underscore form back.
    cursor.value = snapshot.phase == QLatin1String("reviewingAnswers") ? QStringLiteral("reviewing_answers")
                                                                       : snapshot.phase;
    cursor.currentQuestionId = snapshot.currentQuestionId;
    cursor.questionOrderIds = snapshot.questionOrderIds;
    const QList<QString> order = model_.questionOrderIds();
    const QList<QString> answered = cleanQuestionIds(snapshot.answeredIds);
    // History is the answered questions that stand before the current one in attempt order. With
    // order q1 to q4, answered q1, q3, q4 and current q3, it is just q1. If the current question
    // is missing or not in the order, the whole order is searched.
    const qsizetype end = snapshot.currentQuestionId && order.contains(*snapshot.currentQuestionId)
                              ? order.indexOf(*snapshot.currentQuestionId)
                              : order.size();
    QList<QString> history;
    for (qsizetype i = 0; i < end; ++i)
        if (answered.contains(order[i]))
            history.append(order[i]);
    cursor.historyQuestionIds = history;
    cursor.skippedQuestionIds = snapshot.skippedQuestionIds;
    cursor.hintRevealedQuestionIds = snapshot.hintRevealedQuestionIds;
    cursor.queueQuestionIds = snapshot.queueIds;
    cursor.answeredQuestionIds = snapshot.answeredIds;
    cursor.reviewingIndex = snapshot.reviewIndex;
    cursor.mode = snapshot.mode == QuizReviewMode::test ? QStringLiteral("test") : QStringLiteral("quiz");
    cursor.timerDuration = snapshot.timerDurationMinutes;
    cursor.showingAnswer = snapshot.showingAnswer;
    cursor.startTime = snapshot.startedAt;
    cursor.sessionId = snapshot.sessionId;
    cursor.shuffleAnswers = snapshot.shuffleAnswers;
    // Only a finished attempt sends its duration; for one under way the field stays unset.
    if (snapshot.phase == QLatin1String("completed"))
        cursor.durationMs = snapshot.durationMs;
    return cursor;
}

void QuizAttemptCursorSync::syncCursor(const QuizProgressSnapshot& snapshot)
{
    // Once the attempt is completed, or its completion is saved or waiting to sync, no further
    // position is queued, so an ordinary cursor write cannot follow the completion.
    if (state_.phase == QuizAttemptPhase::completed || state_.didPersistCompletion || state_.completionPendingSync)
        return;
    // These are the snapshot's own spellings; a snapshot in another phase has no position to
    // write.
    static const QSet<QString> written{QStringLiteral("reviewing"), QStringLiteral("reviewingAnswers"),
                                       QStringLiteral("completed")};
    if (!written.contains(snapshot.phase))
        return;
    // The signature is built from the same cursor that is queued, so the text compared and the
    // position written belong together.
    const QuizAttemptCursor cursor = remoteCursor(snapshot);
    cursorQueue_.enqueue(cursor, QuizAttemptCursorRecords::signature(cursor), QStringLiteral("cursor"),
                         QStringLiteral("ios_") + model_.session().ensureSessionId(),
                         authorityOf(server_.currentAttemptResetEpoch, inputs_.sessionProgressResetGeneration),
                         cursorSyncOperations(true));
}

// The callbacks may run after this object is gone, so they hold it through a QPointer and copy the
// ids and repository they need. With followUp set, adopting the server's attempt is followed by a
// full read.
QuizAttemptCursorSyncQueue::Operations QuizAttemptCursorSync::cursorSyncOperations(bool followUp)
{
    QPointer<QuizAttemptCursorSync> model(this);
    QuizAttemptCursorSyncQueue::Operations operations;
    operations.write = [model, repository = inputs_.dependencies.quizzesRepository, setId = inputs_.setId,
                        quizId = inputs_.quizId](const QuizAttemptCursorCommand& command,
                                                 QuizAttemptCursorSyncQueue::WriteReply reply) {
        // The queue still gets its reply when the object is gone; without one it would be left
        // waiting for this write.
        if (!model) {
            reply(std::nullopt, std::make_exception_ptr(CancellationError()));
            return;
        }
        // Neither cancelled nor left unanswered when the quiz closes: a completion may be waiting
        // for this position to be written, and the queue's bookkeeping outlives the quiz.
        runTask(
            QCoreApplication::instance(),
            [repository, setId, quizId, command] { return repository->writeCursor(setId, quizId, command); },
            [reply](const QuizAttemptCursorWriteOutcome& outcome) { reply(outcome, nullptr); },
            [reply](const std::exception_ptr& error) { reply(std::nullopt, error); });
    };
    operations.didAdopt = [model, followUp](const QuizAttemptCursorWriteOutcome& outcome) {
        if (model)
            model->didAdoptCursorWrite(outcome, followUp);
    };
    // The failure is logged even after the quiz has closed. The revision is then written as nil,
    // because server_ can no longer be reached through the model.
    operations.didFail = [model, setId = inputs_.setId, quizId = inputs_.quizId](const std::exception_ptr& error) {
        if (model)
            model->logCursorSyncFailure(error);
        else
            FeatureLog::warn(QStringLiteral("quiz.attempt.cursor.sync.failed"),
                             {{QStringLiteral("error"), FeatureLog::errorText(error)},
                              {QStringLiteral("setId"), setId},
                              {QStringLiteral("quizId"), quizId},
                              {QStringLiteral("revision"), nilText}});
    };
    return operations;
}

// The new revision and epoch are stored first, whatever the outcome's state. Only canonicalAdopted
// also replaces the local position with the attempt in the outcome.
void QuizAttemptCursorSync::didAdoptCursorWrite(const QuizAttemptCursorWriteOutcome& outcome, bool followUp)
{
    setCurrentAttemptRevision(outcome.currentRevision);
    server_.currentAttemptResetEpoch = outcome.attemptResetEpoch;
    if (outcome.state == QuizAttemptCursorWriteState::canonicalAdopted) {
        adoptCanonicalAttempt(outcome.attempt, outcome.attemptResetEpoch);
        // The adopted record brings no answers, so a read for them is posted to run later, outside
        // the queue's callback. The QPointer covers the model being destroyed in between.
        if (followUp)
            postCall(this, [model = QPointer(&model_)] {
                if (model)
                    model->cursorSync().recoverCanonicalAttempt();
            });
    }
    notify();
}

void QuizAttemptCursorSync::logCursorSyncFailure(const std::exception_ptr& error) const
{
    Fields fields{{QStringLiteral("error"), FeatureLog::errorText(error)}};
    // For a standard exception this replaces the whole map, which is why the set, quiz and
    // revision are inserted afterwards.
    inspectError(error, [&fields](const std::exception& e) { fields = FeatureLog::errorFields(e); });
    fields.insert(QStringLiteral("setId"), inputs_.setId);
    fields.insert(QStringLiteral("quizId"), inputs_.quizId);
    fields.insert(QStringLiteral("revision"), server_.currentAttemptRevision
                                                  ? QString::number(*server_.currentAttemptRevision)
                                                  : nilText);
    FeatureLog::warn(QStringLiteral("quiz.attempt.cursor.sync.failed"), fields);
}

// Merges the server's attempt with the local progress into one snapshot. It gives nothing when
// there is no attempt, when a planned attempt does not match its attachment, or when the cursor's
// phase is not known. It is more than a conversion: on the way it stores the epoch and revision
// and hands the server's answer states to the answers part. shouldReplayLocalIntent tells the
// caller that this device holds work the server's cursor lacks.
std::optional<QuizAttemptCursorSync::CanonicalProgress>
QuizAttemptCursorSync::canonicalProgressSnapshot(const QuizAttemptReadResult& read, qint64 now,
                                                const std::optional<QuizProgressSnapshot>& local)
{
    const auto& attempt = read.attempt;
    // The epoch of the read wins; the attempt's own is used only when the read has none.
    const std::optional<qint64> serverEpoch =
        read.attemptResetEpoch ? read.attemptResetEpoch : (attempt ? attempt->attemptResetEpoch : std::nullopt);
    // A planned quiz accepts only the attempt its attachment names, with the same session and the
    // same epoch. The check comes before this method stores anything, so a mismatch leaves the
    // revision and the answers part as they were.
    if (const auto& context = inputs_.plannedQuizContext; context && context->attachment) {
        const auto& attachment = *context->attachment;
        if (!attempt || !attempt->cursor.sessionId || *attempt->cursor.sessionId != attachment.attemptSessionId ||
            !serverEpoch || *serverEpoch != attachment.attemptResetEpoch)
            return std::nullopt;
    }
    // Stored even when the read holds no attempt, since a reset can leave an epoch with nothing
    // under it.
    takeResetEpoch(serverEpoch);
    if (!attempt)
        return std::nullopt;
    // An attempt without a revision counts as revision 0.
    setCurrentAttemptRevision(attempt->revision.value_or(0));
    const QuizAttemptCursor& cursor = attempt->cursor;
    const auto phase = QuizAttemptCursorRecords::phase(cursor.value);
    if (!phase)
        return std::nullopt;

    QList<QString> queue = cleanQuestionIds(cursor.queueQuestionIds.value_or(QList<QString>{}));
    std::optional<QString> current = knownTrimmedQuestionId(cursor.currentQuestionId);
    // With no usable current question, the head of the queue takes its place and leaves the queue,
    // so it is not asked twice. Queue q4, q5 becomes current q4 and queue q5.
    if (!current && *phase == QuizAttemptPhase::reviewing && !queue.isEmpty())
        current = queue.takeFirst();
    QList<QString> answered = cleanQuestionIds(cursor.answeredQuestionIds.value_or(QList<QString>{}));

    const QString session = cursor.sessionId ? text::trimmed(*cursor.sessionId) : QString();
    // Local data is merged only if it belongs to the very same attempt: equal non-blank session
    // ids, equal reset epochs and equal progress reset generations. The read itself must carry the
    // epoch, as the attempt's own does not count here; a missing local epoch counts as 0.
    const bool sameSession = local && !text::trimmed(local->sessionId).isEmpty() &&
                             text::trimmed(local->sessionId) == session && read.attemptResetEpoch &&
                             *read.attemptResetEpoch == local->attemptResetEpoch.value_or(0) &&
                             local->observedProgressResetGeneration == inputs_.sessionProgressResetGeneration;
    // This device finished the attempt while the server still has it under way. The local snapshot
    // is kept whole, so the finish is not undone, and takes only the server's revision. The
    // server's answers are not read in this case.
    if (sameSession && local->phase == QLatin1String("completed") && *phase != QuizAttemptPhase::completed) {
        QuizProgressSnapshot kept = *local;
        kept.acknowledgedRevision = attempt->revision;
        return CanonicalProgress{.snapshot = kept, .shouldReplayLocalIntent = true};
    }
    QMap<QString, QList<QString>> selected;
    QMap<QString, QString> longAnswers;
    QMap<QString, LongAnswerGrade> grades;
    QMap<QString, QuizAnswerConfidence> confidence;
    QMap<QString, qint64> elapsed;
    QMap<QString, qint64> hints;
    // The local values are the base and the server's records below overwrite them question by
    // question. For another session the maps start empty, so no old answer leaks into this
    // attempt.
    if (sameSession) {
        selected = local->selectedOptionsByQuestionId;
        longAnswers = local->longAnswerByQuestionId;
        grades = local->gradeByQuestionId;
        confidence = local->confidenceByQuestionId;
        elapsed = local->elapsedMsByQuestionId;
        hints = local->hintsUsedByQuestionId;
    }
    QSet<QString> imageAnswers;
    QSet<QString> grading;
    QMap<QString, QString> gradingErrors;

    for (const auto& record : read.answers) {
        const QString id = text::trimmed(record.questionId);
        // Records whose question the quiz does not have are skipped.
        const auto found = id.isEmpty() ? std::nullopt : model_.question(id);
        if (!found)
            continue;
        if (found->isLongAnswer()) {
            // An image answer is only marked, leaving any local text in place. A non-blank text
            // answer removes the mark, so with several records for one question the later one
            // decides.
            if (record.answerSource.imageSource()) {
                imageAnswers.insert(id);
            } else {
                const QString answer = record.userAnswer.displayText();
                if (!text::trimmed(answer).isEmpty()) {
                    longAnswers.insert(id, answer);
                    imageAnswers.remove(id);
                }
            }
            // Without a server grade, the grade taken from the local progress stays.
            if (record.grading)
                grades.insert(id, *record.grading);
            if (record.status == QuizAttemptAnswerStatus::pending || record.status == QuizAttemptAnswerStatus::grading)
                grading.insert(id);
            else if (record.status == QuizAttemptAnswerStatus::failed && record.error && !record.error->isEmpty())
                gradingErrors.insert(id, *record.error);
        } else {
            const QList<QString> values = record.userAnswer.answerValues();
            selected.insert(id, values);
            // Choices are scored here from the recorded values, replacing a local grade for the
            // same question.
            grades.insert(id, QuizAttemptCursorRecords::remoteChoiceGrade(*found, QSet<QString>(values.cbegin(), values.cend())));
        }
        // A recorded answer counts as answered even when the cursor's own list leaves it out.
        if (!answered.contains(id))
            answered.append(id);
        if (record.confidence)
            confidence.insert(id, *record.confidence);
        // Negative times and hint counts are raised to 0; a missing one keeps the local value.
        if (record.elapsedMs)
            elapsed.insert(id, std::max<qint64>(0, *record.elapsedMs));
        if (record.hintsUsed)
            hints.insert(id, std::max<qint64>(0, *record.hintsUsed));
    }
    model_.answers().adoptServerAnswers(imageAnswers, grading, gradingErrors);

    // Answers given on this device that the server has not recorded. A completed attempt takes
    // none, so its set of answers stays as the server closed it.
    QList<QString> localOnly;
    if (sameSession && *phase != QuizAttemptPhase::completed)
        for (const auto& id : cleanQuestionIds(local->answeredIds))
            if (!answered.contains(id))
                localOnly.append(id);
    bool showingAnswer = cursor.showingAnswer.value_or(*phase == QuizAttemptPhase::reviewingAnswers);
    const QList<QuizQuestion> ordered = model_.orderedQuestions();
    // Reads the answered list by reference, so a call made after the local answers are appended
    // skips those questions too.
    const auto firstUnanswered = [&]() -> std::optional<QString> {
        for (const auto& each : ordered)
            if (!answered.contains(each.id()))
                return each.id();
        return std::nullopt;
    };
    if (!localOnly.isEmpty()) {
        answered.append(localOnly);
        // A question already answered here must not come up again from the server's queue.
        queue.removeIf([&](const QString& id) { return localOnly.contains(id); });
        if (*phase == QuizAttemptPhase::reviewing) {
            // If the server's current question was answered only here, the local flag decides
            // whether its answer is showing. Say the server stands at q2, unanswered, and this
            // device has answered it: q2 stays current, with its answer open if it was open here.
            if (current && localOnly.contains(*current))
                showingAnswer = local->showingAnswer;
            else if (!current)
                current = firstUnanswered();
        }
    } else if (*phase == QuizAttemptPhase::reviewing && !current) {
        current = firstUnanswered();
    }

    // A missing or non-positive start time becomes now; it also serves as the session id further
    // down if the cursor has none.
    const qint64 startedAt = cursor.startTime && *cursor.startTime >= 1 ? *cursor.startTime : now;
    const QuizReviewMode mode = cursor.mode == QStringLiteral("test") ? QuizReviewMode::test : QuizReviewMode::quiz;
    // The timer belongs to test mode, so a duration sent with another mode is dropped.
    const std::optional<qint64> timerMinutes = mode == QuizReviewMode::test ? cursor.timerDuration : std::nullopt;
    QList<QString> order = cleanQuestionIds(cursor.questionOrderIds.value_or(QList<QString>{}));
    // Without a stored order one is rebuilt from the answered questions, the current one, the
    // queue and then the rest, keeping first appearances. With questions q1 to q5, answered q2,
    // current q3 and queue q5, it is q2, q3, q5, q1, q4. An imported quiz does not get the rest
    // appended.
    if (order.isEmpty()) {
        QList<QString> candidates = cleanQuestionIds(answered);
        if (current)
            candidates.append(*current);
        candidates.append(queue);
        if (!model_.isImportedQuiz())
            for (const auto& each : ordered)
                candidates.append(each.id());
        for (const auto& id : candidates)
            if (!order.contains(id))
                order.append(id);
    }
    // Without a current question in the order, the index is the number of answered questions.
    const qint64 index = current && order.contains(*current) ? order.indexOf(*current) : answered.size();
    const qint64 localDuration =
        sameSession ? local->durationMs.value_or(local->activeDurationMs.value_or(0)) : 0;

    QuizProgressSnapshot snapshot;
    snapshot.v = 2;
    snapshot.savedAt = now;
    snapshot.startedAt = startedAt;
    // Takes the larger of the local time and the time from the answers, so merging does not
    // shorten what this device measured. With 90000 ms locally and 60000 ms from the answers, it
    // is 90000.
    snapshot.activeDurationMs = std::max(localDuration, quizAttemptTimeMs(elapsed));
    snapshot.setId = inputs_.setId;
    snapshot.quizId = inputs_.quizId;
    snapshot.planTaskId = inputs_.planTaskId;
    snapshot.artifactSpecHash = model_.progressArtifactHash();
    snapshot.index = index;
    snapshot.selectedOptionsByQuestionId = selected;
    // Eliminated options are taken from the local progress alone, so they survive only within the
    // same session.
    if (sameSession)
        snapshot.eliminatedOptionsByQuestionId = local->eliminatedOptionsByQuestionId;
    snapshot.longAnswerByQuestionId = longAnswers;
    snapshot.gradeByQuestionId = grades;
    snapshot.phase = toRaw(*phase);
    // A finished attempt keeps the time it was finished with, whatever its answers' own times add up to.
    if (*phase == QuizAttemptPhase::completed && cursor.durationMs)
        snapshot.durationMs = std::max<qint64>(0, *cursor.durationMs);
    snapshot.mode = mode;
    snapshot.sessionId = session.isEmpty() ? QString::number(startedAt) : session;
    snapshot.questionOrderIds = order;
    snapshot.queueIds = queue;
    snapshot.answeredIds = answered;
    snapshot.skippedQuestionIds = cleanQuestionIds(cursor.skippedQuestionIds.value_or(QList<QString>{}));
    snapshot.hintRevealedQuestionIds = cleanQuestionIds(cursor.hintRevealedQuestionIds.value_or(QList<QString>{}));
    snapshot.confidenceByQuestionId = confidence;
    snapshot.elapsedMsByQuestionId = elapsed;
    snapshot.hintsUsedByQuestionId = hints;
    snapshot.currentQuestionId = current;
    snapshot.showingAnswer = showingAnswer;
    snapshot.reviewIndex = cursor.reviewingIndex;
    QList<QString> orderedIds;
    for (const auto& each : ordered)
        orderedIds.append(each.id());
    // Derived by comparison, as the cursor has no such flag: an order that differs from the
    // model's, in sequence or in length, counts as shuffled.
    snapshot.shuffleQuestions = order != orderedIds;
    snapshot.shuffleAnswers = cursor.shuffleAnswers.value_or(true);
    snapshot.timerDurationMinutes = timerMinutes;
    snapshot.attemptResetEpoch = read.attemptResetEpoch;
    // The generation recorded with the attempt wins over the one this session began with.
    snapshot.observedProgressResetGeneration = attempt->plannerProgressResetGeneration
                                                   ? attempt->plannerProgressResetGeneration
                                                   : inputs_.sessionProgressResetGeneration;
    snapshot.acknowledgedRevision = attempt->revision;
    return CanonicalProgress{.snapshot = QuizProgressSnapshot::make(std::move(snapshot)),
                             .shouldReplayLocalIntent = !localOnly.isEmpty()};
}

// Wraps the record as a read without answers, so within the same session the local answers are
// kept, while another session starts with none. The local progress is loaded before the save below
// overwrites it.
void QuizAttemptCursorSync::adoptCanonicalAttempt(const QuizAttemptRecord& attempt, qint64 attemptResetEpoch)
{
    const qint64 now = nowMs();
    const auto local = model_.restore().loadLocalProgress();
    const QuizAttemptReadResult read{.attempt = attempt, .answers = {}, .attemptResetEpoch = attemptResetEpoch,
                                     .migratedLegacyProgress = false};
    const auto canonical = canonicalProgressSnapshot(read, now, local);
    if (!canonical)
        return;
    // The answers follow with the read that comes after: this moves position, phase and revision.
    model_.restore().restoreAttemptState(canonical->snapshot, now);
    inputs_.dependencies.progressRepository->saveProgress(
        model_.restore().snapshotForSelectedMode(canonical->snapshot));
    notify();
}

// Reads the whole attempt, answers included, and makes it the current state. `done` is called
// after a failed read and after one that gives no snapshot as well, so it reports the end, not
// success.
void QuizAttemptCursorSync::recoverCanonicalAttempt(std::function<void()> done)
{
    // The epoch and generation are those known when the read starts.
    const QuizAttemptAuthorityContext authority =
        authorityOf(server_.currentAttemptResetEpoch, inputs_.sessionProgressResetGeneration);
    const auto finish = [done] {
        if (done)
            done();
    };
    tasks_.add(runTask(
        this,
        [repository = inputs_.dependencies.quizzesRepository, setId = inputs_.setId, quizId = inputs_.quizId,
         authority] { return repository->readAttempt(setId, quizId, authority); },
        [this, finish](const QuizAttemptReadResult& read) {
            const qint64 now = nowMs();
            // Taken before the merge, so the epoch is kept even when the plan check there turns
            // the attempt down.
            takeResetEpoch(read.attemptResetEpoch ? read.attemptResetEpoch
                                                  : read.attempt ? read.attempt->attemptResetEpoch : std::nullopt);
            const auto canonical = canonicalProgressSnapshot(read, now, model_.restore().loadLocalProgress());
            if (canonical) {
                model_.restore().restoreAttemptState(canonical->snapshot, now);
                const QuizProgressSnapshot saved = model_.restore().snapshotForSelectedMode(canonical->snapshot);
                inputs_.dependencies.progressRepository->saveProgress(saved);
                // Replayed only after the restore, because syncCursor checks the model's phase and
                // uses its session id, which must already be those of the merged attempt.
                if (canonical->shouldReplayLocalIntent)
                    syncCursor(saved);
                FeatureLog::info(QStringLiteral("quiz.attempt.cursor.canonical_adopted"),
                                 QuizAttemptLogFields::progress(model_));
            }
            notify();
            finish();
        },
        [this, finish](const std::exception_ptr& error) {
            FeatureLog::warn(QStringLiteral("quiz.attempt.cursor.canonical_recovery.failed"),
                             QuizAttemptLogFields::of(model_, {{QStringLiteral("error"), FeatureLog::errorText(error)}}));
            finish();
        }));
}

// `done` gets false only when the error carries no conflict, which leaves it to the caller; a
// conflict counts as handled and gives true, even if the read that follows fails.
void QuizAttemptCursorSync::handleAttemptConflict(const std::exception_ptr& error, std::function<void(bool)> done)
{
    std::optional<QuizAttemptConflict> conflict;
    inspectError(error, [&conflict](const std::exception& e) {
        if (const auto* providing = dynamic_cast<const QuizAttemptConflictProviding*>(&e))
            conflict = providing->quizAttemptConflict();
    });
    if (!conflict) {
        done(false);
        return;
    }
    takeResetEpoch(conflict->attemptResetEpoch);
    // Uses the conflict's revision, then the attempt's, then 0. With none in the conflict and an
    // attempt at 7, it is 7.
    const qint64 revision =
        conflict->currentRevision.value_or(conflict->attempt ? conflict->attempt->revision.value_or(0) : 0);
    setCurrentAttemptRevision(revision);
    // The queue starts over from the server's revision, so later writes do not build on the one
    // that conflicted.
    cursorQueue_.reset(revision);
    if (const auto& attempt = conflict->attempt) {
        adoptCanonicalAttempt(*attempt, conflict->attemptResetEpoch.value_or(attempt->attemptResetEpoch.value_or(0)));
        // The attempt in the conflict is shown at once, but `done` waits for the full read that
        // brings its answers.
        recoverCanonicalAttempt([done] { done(true); });
        return;
    }
    // With no attempt to adopt, a required restart clears the local one at the conflict's epoch,
    // or at the last known epoch if it names none, and tells the learner why.
    if (conflict->state == QuizAttemptConflictState::restartRequired) {
        model_.session().resetAttemptState(
            conflict->attemptResetEpoch.value_or(server_.currentAttemptResetEpoch.value_or(0)));
        model_.setError(QCoreApplication::translate(
            "Quizzes", "This quiz attempt was reset elsewhere. Start again to continue with the current version."));
    }
    notify();
    done(true);
}

// The revision is held both in server_ and in the queue. Change it through here, or the two drift
// apart and writes go out against an old revision.
void QuizAttemptCursorSync::setCurrentAttemptRevision(std::optional<qint64> revision)
{
    server_.currentAttemptRevision = revision;
    cursorQueue_.noteRevision(revision);
}

// A missing epoch means no news, so the known one is kept rather than cleared.
void QuizAttemptCursorSync::takeResetEpoch(std::optional<qint64> epoch)
{
    if (epoch)
        server_.currentAttemptResetEpoch = epoch;
}

// For an attempt begun anew: revision 0 under the given epoch, with the queue reset to match.
void QuizAttemptCursorSync::restartAt(qint64 epoch)
{
    setCurrentAttemptRevision(0);
    server_.currentAttemptResetEpoch = epoch;
    cursorQueue_.reset(0);
}

// Resets the queue but keeps the known revision, unlike restartAt.
void QuizAttemptCursorSync::dropQueuedWrites() { cursorQueue_.reset(server_.currentAttemptRevision); }

void QuizAttemptCursorSync::whenWritesEnded(std::function<void()> next)
{
    cursorQueue_.whenWritesEnded(std::move(next));
}

} // namespace sorvel

#include "moc_QuizAttemptCursorSync.cpp"

#include <QCoreApplication>
#include <QPointer>
