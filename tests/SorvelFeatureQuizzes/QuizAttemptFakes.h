#pragma once

// The attempt's ports for tests: a quizzes repository whose quiz and attempt reads a test scripts
// and holds back, the device's progress in memory, the study activity it records, and the feature
// log's entries.

#include "QuizzesFakes.h"
#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Plan/PlannedQuizContext.h"
#include "SorvelDomain/Repositories/QuizProgressRepository.h"
#include "SorvelDomain/Repositories/StudyActivityRepository.h"
#include "support/Gate.h"

#include <QFile>
#include <QStringList>
#include <atomic>
#include <memory>
#include <mutex>

namespace sorvel::testing {

// Questions and quizzes of quiz "quiz-1" named "Cells" for the attempt's tests.
namespace attemptSamples {

inline QuizQuestion single(const QString& id, QList<QString> options, const QString& correct = QStringLiteral("A"))
{
    QuizQuestion::MCQSingle question{};
    question.id = id;
    question.question = QStringLiteral("Question ") + id;
    question.options = std::move(options);
    question.correctAnswer = correct;
    question.reason = QStringLiteral("Because.");
    return question;
}

// Options A, B and C.
inline QuizQuestion single(const QString& id, const QString& correct = QStringLiteral("A"))
{
    return single(id, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, correct);
}

inline QuizQuestion longAnswer(const QString& id)
{
    QuizQuestion::LongAnswer question{};
    question.id = id;
    question.question = QStringLiteral("Explain ") + id;
    question.modelAnswer = QStringLiteral("Model");
    return question;
}

inline Quiz quizOf(const QList<QuizQuestion>& questions)
{
    Quiz quiz;
    quiz.id = QStringLiteral("quiz-1");
    quiz.name = QStringLiteral("Cells");
    quiz.settings.questionCount = questions.size();
    quiz.questions = questions;
    return quiz;
}

// The plan's context of a quiz "quiz-1" of task "task-1" in run "run-1" of subject "set-1", admitted
// for `session` at generation 1, expecting `targetCount` answers.
inline PlannedQuizContext plannedContext(const QString& session, qint64 targetCount = 2)
{
    const QString set = QStringLiteral("set-1");
    const QString quiz = QStringLiteral("quiz-1");
    const QString task = QStringLiteral("task-1");
    PlanTaskAttemptAttachment attachment;
    attachment.taskId = task;
    attachment.runId = QStringLiteral("run-1");
    attachment.attemptId = set + QLatin1Char(':') + quiz + QLatin1Char(':') + session;
    attachment.quizId = quiz;
    attachment.completionSpecHash = QStringLiteral("spec");
    attachment.quizSpecDigest = QStringLiteral("digest");
    attachment.attemptSessionId = session;
    attachment.attemptResetEpoch = 0;
    attachment.progressResetGeneration = 1;
    PlannedQuizContext context;
    context.setId = set;
    context.taskId = task;
    context.runId = QStringLiteral("run-1");
    context.completionSpecHash = QStringLiteral("spec");
    context.quizId = quiz;
    context.targetQuestionCount = targetCount;
    context.observedProgressResetGeneration = 1;
    context.attachment = attachment;
    return context;
}

} // namespace attemptSamples

class AttemptQuizzesRepository : public QuizzesRepositoryMock {
public:
    Quiz readQuiz(const QString&, const QString&) override
    {
        quizReads.fetch_add(1);
        return next(quizzes).take();
    }
    QuizAttemptReadResult readQuizAttempt(const QString&, const QString&, const QuizAttemptAuthorityContext& authority,
                                          const std::optional<QuizAttemptReadResult>& preloaded) override
    {
        {
            QMutexLocker lock(&mutex);
            authorities.append(authority);
            earlierReads.append(preloaded.has_value());
        }
        attemptReads.fetch_add(1);
        if (preloaded)
            return *preloaded;
        return next(attempts).take();
    }

    // The recovery read after a kept server attempt: the same script as the load's read.
    QuizAttemptReadResult readAttempt(const QString&, const QString&, const QuizAttemptAuthorityContext& authority) override
    {
        {
            QMutexLocker lock(&mutex);
            authorities.append(authority);
        }
        attemptReads.fetch_add(1);
        return next(attempts).take();
    }
    // Answers the next scripted cursor write; unscripted, the server takes the cursor as written,
    // one revision past its base, in the writer's epoch.
    QuizAttemptCursorWriteOutcome writeCursor(const QString&, const QString&, const QuizAttemptCursorCommand& command) override
    {
        HeldReply<std::optional<QuizAttemptCursorWriteOutcome>> reply{std::optional<QuizAttemptCursorWriteOutcome>()};
        {
            QMutexLocker lock(&mutex);
            cursorWrites.append(command);
            if (!cursorReplies.isEmpty())
                reply = cursorReplies.takeFirst();
        }
        if (auto scripted = reply.take())
            return *scripted;
        QuizAttemptRecord record;
        record.revision = command.baseRevision + 1;
        record.attemptResetEpoch = command.authority.attemptResetEpoch;
        record.cursor = command.requestCursor();
        return QuizAttemptCursorWriteOutcome(QuizAttemptCursorWriteState::written, record, command.baseRevision + 1,
                                             command.authority.attemptResetEpoch, std::nullopt);
    }
    int cursorWriteCount()
    {
        QMutexLocker lock(&mutex);
        return int(cursorWrites.size());
    }

    // Records the durable completion and answers the next scripted outcome (success when none).
    void saveQuizAttemptCompletion(const QString&, const QString&, const QList<QuizAttemptAnswerSubmission>& answers,
                                   const QuizAttemptCursorCommand& command,
                                   const std::optional<QuizAttemptPlannedCompletion>& planned) override
    {
        HeldReply<bool> reply{true};
        {
            QMutexLocker lock(&mutex);
            completionAnswers.append(answers);
            completionCommands.append(command);
            plannedCompletions.append(planned);
            if (!completionSaves.isEmpty())
                reply = completionSaves.takeFirst();
        }
        reply.take();
    }

    // Records the photo answer and what its file held during the call (it must be there then),
    // sends half and then all of it, and answers ungraded.
    std::optional<QuizAttemptAnswerSubmitResult>
    submitImageAnswer(const QString&, const QString&, const QString& questionId, const QString&, const QString& imageFileURL,
                      std::optional<qint64>, const std::optional<QString>&, const std::optional<QuestionRubric>&,
                      const QuizAttemptAuthorityContext&, const QuizAnswerTelemetry&,
                      const std::optional<QuizAttemptCursor>&, const UploadProgressHandler& onProgress) override
    {
        QFile file(imageFileURL);
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        HeldReply<bool> reply{true};
        {
            QMutexLocker lock(&mutex);
            photoPaths.append(imageFileURL);
            photoBytes.append(bytes);
            if (!photoSaves.isEmpty())
                reply = photoSaves.takeFirst();
        }
        if (onProgress) {
            onProgress(bytes.size() / 2, bytes.size());
            onProgress(bytes.size(), bytes.size());
        }
        reply.take();
        ++repliesTaken;
        QuizAttemptAnswerRecord record;
        record.questionId = questionId;
        record.status = QuizAttemptAnswerStatus::pending;
        return QuizAttemptAnswerSubmitResult{.answer = record, .attempt = std::nullopt};
    }

    // The objectives read: the next scripted reply, the last one repeating.
    QuizCompletionObjectives readAttemptObjectives(const QString&, const QString&) override
    {
        objectiveReads.fetch_add(1);
        return next(objectives).take();
    }

    // The page retry and its status: the next scripted reply (the last one repeating).
    QString retryImport(const QString&, const QString&, const QString& requestId) override
    {
        {
            QMutexLocker lock(&mutex);
            importPosts.append(requestId);
        }
        const QString accepted = next(importReplies).take();
        ++repliesTaken;
        return accepted;
    }
    QuizImportRequestStatus importRequestStatus(const QString&, const QString& requestId) override
    {
        {
            QMutexLocker lock(&mutex);
            statusChecks.append(requestId);
        }
        return next(importStatuses).take();
    }

    // The next scripted quiz with its suggested answer.
    Quiz generateSuggestedAnswer(const QString&, const QString&, const QString&) override { return next(remadeQuizzes).take(); }

    // Records the reset and answers the next scripted reply.
    QuizAttemptResetResult resetAttempt(const QString&, const QString&, const QuizAttemptResetCommand& command) override
    {
        HeldReply<QuizAttemptResetResult> reply{QuizAttemptResetResult{}};
        {
            QMutexLocker lock(&mutex);
            resetCommands.append(command);
            if (!resets.isEmpty())
                reply = resets.takeFirst();
        }
        return reply.take();
    }

    // Answers the next scripted save (success when none is scripted) after recording the call.
    void saveQuizAttemptAnswers(const QString&, const QString&, const QList<QuizAttemptAnswerSubmission>& answers,
                                const QuizAttemptAuthorityContext& authority, const QuizAttemptCursor&) override
    {
        HeldReply<bool> reply{true};
        {
            QMutexLocker lock(&mutex);
            savedAnswers.append(answers);
            saveAuthorities.append(authority);
            if (!saves.isEmpty())
                reply = saves.takeFirst();
        }
        reply.take();
        savesMade.fetch_add(1);
    }
    LongAnswerGrade gradeLongAnswer(const QString&, const QString& answer, std::optional<qint64>,
                                    const std::optional<QString>&, const std::optional<QuestionRubric>&) override
    {
        HeldReply<LongAnswerGrade> reply{LongAnswerGrade{}};
        {
            QMutexLocker lock(&mutex);
            gradedAnswers.append(answer);
            if (!grades.isEmpty())
                reply = grades.takeFirst();
        }
        return reply.take();
    }
    std::optional<QString> figureImageURL(const QString&, const QString& hash) override
    {
        HeldReply<std::optional<QString>> reply{std::optional<QString>()};
        {
            QMutexLocker lock(&mutex);
            figureCalls.append(hash);
            reply = figures.value(hash, reply);
        }
        return reply.take();
    }
    void prewarmFigureImages(const QString&, const QList<QString>& hashes) override
    {
        QMutexLocker lock(&mutex);
        prewarms.append(hashes);
    }
    // Reads what the calls recorded, under their lock.
    template <class Read>
    auto recorded(Read read)
    {
        QMutexLocker lock(&mutex);
        return read(*this);
    }

    QMutex mutex;
    QList<HeldReply<bool>> saves;
    // Saves that ran to their end, neither failed nor cancelled on the way.
    std::atomic<int> savesMade{0};
    QList<QList<QuizAttemptAnswerSubmission>> savedAnswers;
    QList<QuizAttemptAuthorityContext> saveAuthorities;
    QList<QList<QuizAttemptAnswerSubmission>> completionAnswers;
    QList<QuizAttemptCursorCommand> completionCommands;
    QList<std::optional<QuizAttemptPlannedCompletion>> plannedCompletions;
    QList<HeldReply<bool>> completionSaves;
    QList<HeldReply<QuizCompletionObjectives>> objectives;
    std::atomic<int> objectiveReads{0};
    // Photo answers and import retries that got their answer (a cancelled call never does).
    std::atomic<int> repliesTaken{0};
    QList<QString> importPosts;
    QList<HeldReply<QString>> importReplies;
    QList<QString> statusChecks;
    QList<HeldReply<QuizImportRequestStatus>> importStatuses;
    QList<HeldReply<Quiz>> remadeQuizzes;
    QList<QuizAttemptResetCommand> resetCommands;
    QList<HeldReply<QuizAttemptResetResult>> resets;
    QList<QString> photoPaths;
    QList<QByteArray> photoBytes;
    QList<HeldReply<bool>> photoSaves;
    QList<QuizAttemptCursorCommand> cursorWrites;
    QList<HeldReply<std::optional<QuizAttemptCursorWriteOutcome>>> cursorReplies;
    QList<HeldReply<LongAnswerGrade>> grades;
    QList<QString> gradedAnswers;
    QHash<QString, HeldReply<std::optional<QString>>> figures;
    QList<QString> figureCalls;
    QList<QList<QString>> prewarms;
    std::atomic<int> quizReads{0};
    std::atomic<int> attemptReads{0};
    QList<HeldReply<Quiz>> quizzes;
    QList<HeldReply<QuizAttemptReadResult>> attempts;
    QList<QuizAttemptAuthorityContext> authorities;
    QList<bool> earlierReads;

private:
    template <class T>
    HeldReply<T> next(QList<HeldReply<T>>& queue)
    {
        QMutexLocker lock(&mutex);
        if (queue.isEmpty())
            throw std::runtime_error("no reply scripted");
        return queue.size() > 1 ? queue.takeFirst() : queue.first();
    }
};

// Snapshots by set, quiz, plan task and artifact hash, as the device's store keys them.
class MemoryQuizProgress : public QuizProgressRepository {
public:
    static QString key(const QString& setId, const QString& quizId, const std::optional<QString>& task,
                       const std::optional<QString>& hash)
    {
        return QStringList{setId, quizId, task.value_or(QStringLiteral("-")), hash.value_or(QStringLiteral("-"))}
            .join(QLatin1Char('|'));
    }
    std::optional<QuizProgressSnapshot> loadProgress(const QString& setId, const QString& quizId) const override
    {
        return loadPlanTaskProgress(setId, quizId, std::nullopt, std::nullopt);
    }
    std::optional<QuizProgressSnapshot> loadPlanTaskProgress(const QString& setId, const QString& quizId,
                                                             const std::optional<QString>& task,
                                                             const std::optional<QString>& hash) const override
    {
        const auto found = snapshots.constFind(key(setId, quizId, task, hash));
        return found == snapshots.cend() ? std::nullopt : std::optional<QuizProgressSnapshot>(*found);
    }
    void saveProgress(const QuizProgressSnapshot& snapshot) const override
    {
        saves.append(snapshot);
        snapshots.insert(key(snapshot.setId, snapshot.quizId, snapshot.planTaskId, snapshot.artifactSpecHash), snapshot);
    }
    void clearProgress(const QString& setId, const QString& quizId) const override
    {
        clearPlanTaskProgress(setId, quizId, std::nullopt, std::nullopt);
    }
    void clearPlanTaskProgress(const QString& setId, const QString& quizId, const std::optional<QString>& task,
                               const std::optional<QString>& hash) const override
    {
        clears.append(key(setId, quizId, task, hash));
        snapshots.remove(key(setId, quizId, task, hash));
    }
    bool hasOpenedQuiz(const QString& setId, const QString& quizId) const override
    {
        return opened.contains(setId + QLatin1Char('|') + quizId);
    }
    void markQuizOpened(const QString& setId, const QString& quizId) const override
    {
        opened.insert(setId + QLatin1Char('|') + quizId);
    }

    mutable QHash<QString, QuizProgressSnapshot> snapshots;
    mutable QList<QuizProgressSnapshot> saves;
    mutable QStringList clears;
    mutable QSet<QString> opened;
};

class RecordingStudyActivity : public StudyActivityRepository {
public:
    void recordEvent(const StudyActivityEvent& event) override
    {
        if (event.type == StudyActivityEventType::attempt) {
            ++attemptsArrived;
            if (heldAttempts)
                heldAttempts->pass();
        }
        std::lock_guard lock(mutex);
        events.append(event);
    }
    // Holds each attempt's event until the test opens it; none: recorded at once.
    std::shared_ptr<Gate> heldAttempts;
    std::atomic<int> attemptsArrived{0};
    QList<StudyActivityEvent> loadRecentEvents(qint64) override { return {}; }
    // A copy of its own: a list sharing the recorder's would be read while the worker appends.
    QList<StudyActivityEvent> recorded()
    {
        std::lock_guard lock(mutex);
        return QList<StudyActivityEvent>(events.cbegin(), events.cend());
    }

private:
    std::mutex mutex;
    QList<StudyActivityEvent> events;
};

// The feature log's entries while it lives ("LEVEL event k=v ...").
class FeatureLogEntries {
public:
    FeatureLogEntries()
    {
        FeatureLog::setSink([this](const QString& level, const QString&, const QString& message) {
            std::lock_guard lock(mutex_);
            lines_.append(level + QLatin1Char(' ') + message);
        });
    }
    ~FeatureLogEntries()
    {
        FeatureLog::flush();
        FeatureLog::setSink({});
    }
    // The entries of `event`, in order.
    QStringList of(const QString& event)
    {
        FeatureLog::flush();
        std::lock_guard lock(mutex_);
        QStringList found;
        for (const auto& line : lines_) {
            const QString name = line.section(QLatin1Char(' '), 1, 1);
            if (name == event)
                found.append(line);
        }
        return found;
    }

private:
    std::mutex mutex_;
    QStringList lines_;
};

} // namespace sorvel::testing
