/*
 * Polls the repository for the learning objectives of a completed attempt and derives from them
 * what the completion screen may show. One record, completionObjectivesState_, carries the whole
 * exchange: the poll fills it in steps run through onModel, and the readers accept it only while
 * its scope still matches the current attempt. Every poll stores a fresh run id in the record, so
 * a loop that finds another id there knows it was replaced and ends without changing it. Changes
 * made by the poll are followed by notify().
 */
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptObjectives.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Foundation/ModelFlow.h"
#include "SorvelDomain/Repositories/QuizzesRepository.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptViewModel.h"

namespace sorvel {

namespace {

using Status = QuizCompletionObjectives::Status;
using namespace std::chrono_literals;

// Measured from the first poll of a scope, not from the latest one, because a later poll takes
// over the stored start time.
constexpr qint64 giveUpAfterMs = 180000;
constexpr qint64 noticeAfterMs = 35000;
// Compared with >, so it is the tenth failure that ends the poll. Failures add up over one run; a
// successful read between them does not reset the count.
constexpr qint64 maxFailuresWithoutObjectives = 9;

} // namespace

QuizAttemptObjectives::QuizAttemptObjectives(const QuizAttemptContext& context) : QuizAttemptPart(context)
{
    completionObjectivesState_.run = randomUuidText(*inputs_.random);
}

QuizAttemptObjectives::~QuizAttemptObjectives() = default;

// Names the attempt a record belongs to: reset epoch 2 and session "abc" give "2:abc", a missing
// epoch gives "0:abc". A reset or a new session therefore makes an older record invisible without
// anyone clearing it.
QString QuizAttemptObjectives::completionObjectivesScope() const
{
    return QString::number(state_.currentAttemptResetEpoch.value_or(0)) + QLatin1Char(':') + state_.sessionId;
}

std::optional<QuizCompletionObjectivesState> QuizAttemptObjectives::currentCompletionObjectivesState() const
{
    const auto& stored = completionObjectivesState_;
    // A built scope contains at least the colon, so an empty one means that no poll has filled the
    // record yet.
    if (stored.scope.isEmpty() || stored.scope != completionObjectivesScope())
        return std::nullopt;
    return stored;
}

// Hides the objectives only when the server said they are unavailable and nothing was assessed.
// While nothing is read yet, the result is false.
bool QuizAttemptObjectives::completionObjectivesHidden() const
{
    const auto scoped = currentCompletionObjectivesState();
    return scoped && scoped->objectives && scoped->objectives->status == Status::unavailable &&
           scoped->objectives->assessed.isEmpty();
}

namespace {

// The objectives may still move: none read yet, or the server's answer is still pending.
bool stillPending(const std::optional<QuizCompletionObjectives>& objectives)
{
    return !objectives || objectives->status == QuizCompletionObjectives::Status::pending;
}

const QString& masteryNotice()
{
    // Static because a reference is returned; the translation runs once, at the first call.
    static const QString notice =
        QCoreApplication::translate("Quizzes", "Mastery updates shortly and will show on the Mastery tile.");
    return notice;
}

} // namespace

// Needs both conditions: the objectives are unsettled, and the wait is long or the poll gave up.
// With a start at 1000, the notice is absent at 35999 (34999 ms elapsed) and present from 36000.
// Once settled objectives arrive it disappears again.
std::optional<QString> QuizAttemptObjectives::completionObjectivesNotice(qint64 now) const
{
    const auto scoped = currentCompletionObjectivesState();
    if (!scoped)
        return std::nullopt;
    const bool waiting = stillPending(scoped->objectives);
    const bool late = scoped->stopped || (scoped->startedAt && now - *scoped->startedAt >= noticeAfterMs);
    if (!waiting || !late)
        return std::nullopt;
    return masteryNotice();
}

std::optional<QString> QuizAttemptObjectives::completionObjectivesNoticeToCome() const
{
    const auto scoped = currentCompletionObjectivesState();
    // Unlike completionObjectivesNotice, a missing record still yields the notice here, since a
    // poll that has not begun may lead to it.
    if (scoped && !stillPending(scoped->objectives))
        return std::nullopt;
    return masteryNotice();
}

// Starts a loop that reads until the objectives settle, the limits are reached, the task is
// cancelled or a newer poll takes over. Calling it during a running poll is allowed: the new run
// id makes the older loop drop out at its next model step.
TaskHandle QuizAttemptObjectives::pollCompletionObjectives()
{
    const auto scoped = currentCompletionObjectivesState();
    // Settled or given up is final for this scope, so a repeated call returns an empty handle and
    // changes nothing.
    if (scoped && (scoped->stopped || !stillPending(scoped->objectives)))
        return {};
    const QString run = randomUuidText(*inputs_.random);
    // Objectives and start time survive a restart within the same scope. Reopening the screen thus
    // keeps what was read and does not extend the 180 s.
    completionObjectivesState_ = QuizCompletionObjectivesState{
        .scope = completionObjectivesScope(),
        .run = run,
        .objectives = scoped ? scoped->objectives : std::nullopt,
        .polling = true,
        .startedAt = scoped && scoped->startedAt ? scoped->startedAt : std::optional<qint64>(nowMs()),
        .stopped = false};
    notify();
    return spawnFlow(&model_, tasks_, [model = QPointer(this), repository = inputs_.dependencies.quizzesRepository,
                                    setId = inputs_.setId, quizId = inputs_.quizId, clock = inputs_.clock, run] {
        // However the loop ends (cancelled included), the run that still owns the record stops polling.
        struct End {
            QPointer<QuizAttemptObjectives> model;
            QString run;
            ~End()
            {
                // The run id is copied into the closure, which must not depend on this object
                // still existing when it runs. The comparison keeps an ended loop from clearing
                // the polling flag of its successor.
                postToModel(model, [run = run](QuizAttemptObjectives& m) {
                    if (m.completionObjectivesState_.run != run)
                        return;
                    m.completionObjectivesState_.polling = false;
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
                // Cancellation must leave the loop; caught below, it would count as a failed read
                // and polling would go on.
                throw;
            } catch (...) {
                failure = std::current_exception();
            }
            const std::optional<std::chrono::nanoseconds> pause = onModel(
                model, [&](QuizAttemptObjectives& m) -> std::optional<std::chrono::nanoseconds> {
                    auto& record = m.completionObjectivesState_;
                    // The failure is logged before the run check, so it is recorded even when a
                    // newer poll already owns the record.
                    if (failure) {
                        ++failures;
                        Fields fields{{QStringLiteral("setId"), setId},
                                      {QStringLiteral("quizId"), quizId},
                                      {QStringLiteral("failures"), QString::number(failures)}};
                        inspectError(failure,
                                     [&fields](const std::exception& e) { fields.insert(FeatureLog::errorFields(e)); });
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
                    // Objectives that belong to another scope count as none. If a pending answer
                    // was read for this scope, failures alone do not stop the loop, only the
                    // elapsed time does.
                    const bool noObjectives = record.scope != m.completionObjectivesScope() || !record.objectives;
                    // Checked after the read, so an answer that settles on the last round is still
                    // taken even past the limit.
                    if (elapsed >= giveUpAfterMs || (failures > maxFailuresWithoutObjectives && noObjectives)) {
                        record.stopped = true;
                        m.notify();
                        return std::nullopt;
                    }
                    // The pause grows with the age of the poll: 5999 ms gives 1 s, 6000 ms gives 2
                    // s, 20000 ms gives 5 s.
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

#include "moc_QuizAttemptObjectives.cpp"

#include <QCoreApplication>
