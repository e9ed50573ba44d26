/*
 * Keeps one in-memory entry per failing record, holding its run of failures and the uptime before
 * which isWaiting() holds it back. noteFailure() creates or extends an entry, noteSettled() and
 * forgetQuiz() drop entries, and a record without one is not waiting. One mutex guards the table;
 * logging and sorting happen after it is released.
 */
#include "SorvelData/Journal/ReplayPacing.h"

#include "SorvelDomain/Foundation/Log.h"

#include <algorithm>

namespace sorvel {

ReplayPacing::ReplayPacing(std::shared_ptr<Clock> clock, ReplayBackoff rule, QString stuckEvent)
    : clock_(clock ? std::move(clock) : Clock::system()), rule_(rule), stuckEvent_(std::move(stuckEvent))
{
}

bool ReplayPacing::isWaiting(const QString& recordId) const
{
    std::lock_guard lock(mutex_);
    const auto found = entries_.constFind(recordId);
    return found != entries_.constEnd() && clock_->uptime() < found->notBefore;
}

void ReplayPacing::noteFailure(const QString& recordId, const QString& setId, const QString& quizId)
{
    // Copied out of the entry so the threshold test and the log call need no lock. The test is for
    // equality, so a run of failures is logged once.
    int failures = 0;
    {
        std::lock_guard lock(mutex_);
        Entry& entry = entries_[recordId];
        entry.setId = setId;
        entry.quizId = quizId;
        failures = ++entry.failures;
        // With the default rule the pauses are 2 s, 4 s, 8 s and so on up to 256 s, then 5 min
        // from the ninth failure.
        entry.notBefore = clock_->uptime() + rule_.pauseAfter(failures);
    }
    // The id only: the record's last error may carry the learner's answer or the server's body.
    if (failures == rule_.stuckAfter)
        Log::error(stuckEvent_, {{QStringLiteral("recordId"), recordId}, {QStringLiteral("failures"), QString::number(failures)}});
}

void ReplayPacing::noteSettled(const QString& recordId)
{
    std::lock_guard lock(mutex_);
    // Dropping the entry also resets the count, so a later failure starts again at the shortest
    // pause.
    entries_.remove(recordId);
}

void ReplayPacing::forgetQuiz(const QString& setId, const QString& quizId)
{
    std::lock_guard lock(mutex_);
    entries_.removeIf([&](const auto& entry) { return entry.value().setId == setId && entry.value().quizId == quizId; });
}

QList<ReplayPacing::Stuck> ReplayPacing::stuck() const
{
    QList<Stuck> listed;
    {
        std::lock_guard lock(mutex_);
        for (auto it = entries_.constBegin(); it != entries_.constEnd(); ++it) {
            if (it->failures >= rule_.stuckAfter)
                listed.append(Stuck{it.key(), it->setId, it->quizId, it->failures});
        }
    }
    // QHash iterates in no fixed order.
    std::sort(listed.begin(), listed.end(), [](const Stuck& a, const Stuck& b) { return a.recordId < b.recordId; });
    return listed;
}

} // namespace sorvel
