/*
 * Posts a quiz completion to the plan repository in a loop and maps the outcome to credited,
 * declined or failed. A caught error is first reduced to an HTTP status if it carries one; that
 * status, or else the error's type, decides whether the loop waits and posts again. The same
 * request goes out on each pass, so its activity id does not change between repeats.
 */
#include "SorvelFeatureQuizzes/Attempt/AdHocQuizCreditPoster.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Core/HTTPStatusProviding.h"
#include "SorvelDomain/Core/RetryableFailure.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Repositories/SubjectPlanRepository.h"
#include "SorvelDomain/SubjectBuild/ServerRejection.h"

namespace sorvel {

using namespace std::chrono_literals;

const QList<std::chrono::nanoseconds> AdHocQuizCreditPoster::standardRetryDelays{1000ms, 2500ms, 5000ms};

AdHocQuizCreditPoster::AdHocQuizCreditPoster(std::shared_ptr<SubjectPlanRepository> repository,
                                             std::shared_ptr<Clock> clock, QList<std::chrono::nanoseconds> retryDelays)
    : repository_(std::move(repository)), clock_(std::move(clock)), retryDelays_(std::move(retryDelays))
{
}

std::optional<qint64> AdHocQuizCreditPoster::httpStatus(const std::exception& error)
{
    if (const auto* provider = dynamic_cast<const HTTPStatusProviding*>(&error))
        if (const auto status = provider->httpStatusCode())
            return status;
    // A provider without a code falls through to this second check and does not end the search.
    if (const auto* rejection = dynamic_cast<const ServerRejectionError*>(&error))
        return rejection->statusCode();
    return std::nullopt;
}

bool AdHocQuizCreditPoster::isRetryable(const std::exception& error, std::optional<qint64> status)
{
    // A known status decides alone; the error's type is consulted only when there is none.
    return status ? isRetryableStatus(*status) : isRetryableFailure(error);
}

AdHocQuizCreditResult AdHocQuizCreditPoster::post(const QString& setId, const PlanQuizComplete& report) const
{
    const PlanActivityRequest request{.activity = report};
    for (qsizetype attempt = 0;; ++attempt) {
        try {
            const PlanActivityResult result = repository_->recordPlanActivity(setId, request);
            return {.kind = AdHocQuizCreditResult::Kind::credited, .updatedUnitIds = result.updatedUnitIds};
        } catch (const PlanActivityEpochStale&) {
            return {.kind = AdHocQuizCreditResult::Kind::declined};
        } catch (const std::exception& error) {
            const auto status = httpStatus(error);
            // Tested before the retry rule, so these two statuses end the loop at once and without
            // a warning in the log.
            if (status == 409 || status == 402)
                return {.kind = AdHocQuizCreditResult::Kind::declined};
            // attempt is also the index of the next wait. With the standard three, failures at
            // attempts 0, 1 and 2 sleep 1, 2.5 and 5 seconds; a failure at attempt 3 goes to the
            // log after four posts. An empty list means a single post.
            if (attempt < retryDelays_.size() && isRetryable(error, status)) {
                try {
                    clock_->sleep(retryDelays_[attempt]);
                } catch (const CancellationError&) {
                    // A cancelled wait only ends early: the report still goes out.
                }
                continue;
            }
            FeatureLog::Fields fields = FeatureLog::errorFields(error);
            fields.insert(QStringLiteral("setId"), setId);
            fields.insert(QStringLiteral("quizId"), report.quizId.value_or(QStringLiteral("nil")));
            fields.insert(QStringLiteral("activityId"), report.activityId);
            FeatureLog::warn(QStringLiteral("quiz.adhoc-credit.failed"), fields);
            return {.kind = AdHocQuizCreditResult::Kind::failed};
        }
    }
}

} // namespace sorvel
