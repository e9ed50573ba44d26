#pragma once

#include <QHash>
#include <QString>
#include <mutex>
#include <optional>

namespace sorvel {

// The outcomes of journalled records that callers are waiting for, by record id: a caller of a
// record counts itself in before it journals or drains, a drain keeps a record's outcome only while
// someone waits for it, and the last waiter to leave takes the outcome with it. So callers of one
// record share its outcome, and the table stays as small as the number of waiting callers.
// Thread-safe.
template <class Outcome>
class StoredOutcomes {
public:
    // Counts a caller in; the number of callers of the record that were waiting before it.
    int beginAwaiting(const QString& recordId)
    {
        std::lock_guard lock(mutex_);
        const int prior = counts_.value(recordId);
        counts_[recordId] = prior + 1;
        return prior;
    }

    // Counts a caller out; the last one removes the record's outcome.
    void endAwaiting(const QString& recordId)
    {
        std::lock_guard lock(mutex_);
        const int count = counts_.value(recordId) - 1;
        if (count <= 0) {
            counts_.remove(recordId);
            outcomes_.remove(recordId);
        } else {
            counts_[recordId] = count;
        }
    }

    // Kept only while a caller of the record waits.
    void record(const QString& recordId, Outcome outcome)
    {
        std::lock_guard lock(mutex_);
        if (counts_.value(recordId) > 0)
            outcomes_.insert(recordId, std::move(outcome));
    }

    std::optional<Outcome> stored(const QString& recordId) const
    {
        std::lock_guard lock(mutex_);
        const auto found = outcomes_.constFind(recordId);
        if (found == outcomes_.constEnd())
            return std::nullopt;
        return *found;
    }

    int awaitingCount(const QString& recordId) const
    {
        std::lock_guard lock(mutex_);
        return counts_.value(recordId);
    }

    bool has(const QString& recordId) const
    {
        std::lock_guard lock(mutex_);
        return outcomes_.contains(recordId);
    }

private:
    mutable std::mutex mutex_;
    QHash<QString, int> counts_;
    QHash<QString, Outcome> outcomes_;
};

} // namespace sorvel
