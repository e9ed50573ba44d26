#pragma once

#include "SorvelDomain/Plan/PlanActivity.h"

#include <QList>
#include <QString>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>

namespace sorvel {

class Clock;
class SubjectPlanRepository;

// What became of one ad-hoc credit report.
struct AdHocQuizCreditResult {
    enum class Kind { credited, declined, failed };
    Kind kind = Kind::failed;
    // The coverage units the plan updated; only when credited.
    QList<QString> updatedUnitIds{};
    bool operator==(const AdHocQuizCreditResult&) const = default;
};

// Tells the study plan about a quiz no plan task launched, retrying transient failures after each
// of the given waits (on the injected clock). Never throws; only a final failure is logged
// ("quiz.adhoc-credit.failed"). Blocks: run it on the worker pool.
class AdHocQuizCreditPoster {
public:
    // The waits before the second, third and fourth post.
    static const QList<std::chrono::nanoseconds> standardRetryDelays;

    AdHocQuizCreditPoster(std::shared_ptr<SubjectPlanRepository> repository, std::shared_ptr<Clock> clock,
                          QList<std::chrono::nanoseconds> retryDelays = standardRetryDelays);

    AdHocQuizCreditResult post(const QString& setId, const PlanQuizComplete& report) const;
    // Rate limits, gateway failures and a network that was not there are worth another post.
    static bool isRetryable(const std::exception& error, std::optional<qint64> httpStatus);
    // The status an error carries, directly or as a server refusal.
    static std::optional<qint64> httpStatus(const std::exception& error);

private:
    std::shared_ptr<SubjectPlanRepository> repository_;
    std::shared_ptr<Clock> clock_;
    QList<std::chrono::nanoseconds> retryDelays_;
};

} // namespace sorvel
