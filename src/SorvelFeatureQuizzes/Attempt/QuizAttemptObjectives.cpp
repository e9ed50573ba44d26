#include "SorvelFeatureQuizzes/Attempt/QuizAttemptViewModel.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/ModelFlow.h"
#include "SorvelDomain/Repositories/QuizzesRepository.h"

#include <QCoreApplication>

namespace sorvel {

namespace {

using Status = QuizCompletionObjectives::Status;
using namespace std::chrono_literals;

constexpr qint64 giveUpAfterMs = 180000;
constexpr qint64 noticeAfterMs = 35000;
constexpr qint64 maxFailuresWithoutObjectives = 9;

} // namespace

QString QuizAttemptViewModel::completionObjectivesScope() const
{
    return QString::number(state_.currentAttemptResetEpoch.value_or(0)) + QLatin1Char(':') + state_.sessionId;
}

std::optional<QuizCompletionObjectivesState> QuizAttemptViewModel::currentCompletionObjectivesState() const
{
    const auto& stored = state_.completionObjectivesState;
    if (stored.scope.isEmpty() || stored.scope != completionObjectivesScope())
        return std::nullopt;
    return stored;
}

bool QuizAttemptViewModel::completionObjectivesHidden() const
{
    const auto scoped = currentCompletionObjectivesState();
    return scoped && scoped->objectives && scoped->objectives->status == Status::unavailable &&
           scoped->objectives->assessed.isEmpty();
}

std::optional<QString> QuizAttemptViewModel::completionObjectivesNotice(qint64 now) const
{
    const auto scoped = currentCompletionObjectivesState();
    if (!scoped)
        return std::nullopt;
    const bool waiting = !scoped->objectives || scoped->objectives->status == Status::pending;
    const bool late = scoped->stopped || (scoped->startedAt && now - *scoped->startedAt >= noticeAfterMs);
    if (!waiting || !late)
        return std::nullopt;
    static const QString notice =
        QCoreApplication::translate("Quizzes", "Mastery updates shortly and will show on the Mastery tile.");
    return notice;
}

TaskHandle QuizAttemptViewModel::pollCompletionObjectives()
{
    const auto scoped = currentCompletionObjectivesState();
    if (scoped && (scoped->stopped || (scoped->objectives && scoped->objectives->status != Status::pending)))
        return {};
    const QString run = randomUuidText(*inputs_.random);
    state_.completionObjectivesState = QuizCompletionObjectivesState{
        .scope = completionObjectivesScope(),
        .run = run,
        .objectives = scoped ? scoped->objectives : std::nullopt,
        .polling = true,
        .startedAt = scoped && scoped->startedAt ? scoped->startedAt : std::optional<qint64>(nowMs()),
        .stopped = false};
    notify();
    return spawnFlow(this, tasks_, [model = QPointer(this), repository = inputs_.dependencies.quizzesRepository,
                                    setId = inputs_.setId, quizId = inputs_.quizId, clock = inputs_.clock, run] {
        // However the loop ends (cancelled included), the run that still owns the record stops polling.
        struct End {
            QPointer<QuizAttemptViewModel> model;
            QString run;
            ~End()
            {
                postToModel(model, [run = run](QuizAttemptViewModel& m) {
                    if (m.state_.completionObjectivesState.run != run)
                        return;
                    m.state_.completionObjectivesState.polling = false;
                    m.notify();
                });
            }
        } end{model, run};
        qint64 failures = 0;
        for (;;) {
            checkCancellation();
            std::optional<QuizCompletionObjectives> read;
            std::exception_ptr failure;
            try {
                read = repository->readAttemptObjectives(setId, quizId);
            } catch (const CancellationError&) {
                throw;
            } catch (...) {
                failure = std::current_exception();
            }
            const std::optional<std::chrono::nanoseconds> pause = onModel(
                model, [&](QuizAttemptViewModel& m) -> std::optional<std::chrono::nanoseconds> {
                    auto& record = m.state_.completionObjectivesState;
                    if (failure) {
                        ++failures;
                        Fields fields{{QStringLiteral("setId"), setId},
                                      {QStringLiteral("quizId"), quizId},
                                      {QStringLiteral("failures"), QString::number(failures)}};
                        try {
                            std::rethrow_exception(failure);
                        } catch (const std::exception& e) {
                            fields.insert(FeatureLog::errorFields(e));
                        } catch (...) {
                        }
                        FeatureLog::error(QStringLiteral("quiz.completion.objectives.read_failed"), fields);
                        if (record.run != run)
                            return std::nullopt;
                    } else {
                        if (record.run != run)
                            return std::nullopt;
                        record.objectives = read;
                        m.notify();
                        if (read->status != Status::pending)
                            return std::nullopt;
                    }
                    const qint64 elapsed = m.nowMs() - record.startedAt.value_or(m.nowMs());
                    const bool noObjectives = record.scope != m.completionObjectivesScope() || !record.objectives;
                    if (elapsed >= giveUpAfterMs || (failures > maxFailuresWithoutObjectives && noObjectives)) {
                        record.stopped = true;
                        m.notify();
                        return std::nullopt;
                    }
                    if (elapsed < 6000)
                        return std::chrono::nanoseconds(1s);
                    return std::chrono::nanoseconds(elapsed < 20000 ? 2s : 5s);
                });
            if (!pause)
                return;
            clock->sleep(*pause);
        }
    });
}

} // namespace sorvel
