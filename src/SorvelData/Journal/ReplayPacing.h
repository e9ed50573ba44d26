#pragma once

#include "SorvelData/Journal/ReplayBackoff.h"
#include "SorvelDomain/Foundation/Clock.h"

#include <QHash>
#include <QList>
#include <QString>
#include <chrono>
#include <memory>
#include <mutex>

namespace sorvel {

// Which journalled records wait out a pause because they keep failing, and which of them count as
// stuck. The planner's and both quiz replays pace their records by one rule; the pause runs on the
// clock's monotonic time. A planner record has no quiz id. Thread-safe.
class ReplayPacing {
public:
    // `stuckEvent` is logged, with the record's id and failure count only, when a record reaches
    // the rule's stuck threshold.
    ReplayPacing(std::shared_ptr<Clock> clock, ReplayBackoff rule, QString stuckEvent);

    const ReplayBackoff& rule() const { return rule_; }
    // True while the record's pause lasts.
    bool isWaiting(const QString& recordId) const;
    // One more failure in a row: the pause starts again, longer.
    void noteFailure(const QString& recordId, const QString& setId, const QString& quizId);
    void noteSettled(const QString& recordId);
    void forgetQuiz(const QString& setId, const QString& quizId);

    struct Stuck {
        QString recordId;
        QString setId;
        QString quizId;
        int failures = 0;
    };
    // The records at or beyond the stuck threshold, by record id.
    QList<Stuck> stuck() const;

private:
    struct Entry {
        QString setId;
        QString quizId;
        int failures = 0;
        std::chrono::nanoseconds notBefore{0};
    };

    std::shared_ptr<Clock> clock_;
    ReplayBackoff rule_;
    QString stuckEvent_;
    mutable std::mutex mutex_;
    QHash<QString, Entry> entries_;
};

} // namespace sorvel
