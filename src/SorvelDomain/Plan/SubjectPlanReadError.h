#pragma once

#include "SorvelDomain/Foundation/Error.h"

#include <QHash>
#include <optional>

namespace sorvel {

// A plan read the server cannot answer now: the plan is being rebuilt (try again later), or the
// subject is not set up for planning.
class SubjectPlanReadError : public Error {
public:
    enum class Case { refreshing, notConfigured };

    static SubjectPlanReadError refreshing(std::optional<qint64> retryAfterMilliseconds,
                                           std::optional<qint64> progressResetGeneration);
    static SubjectPlanReadError notConfigured();

    Case errorCase() const { return case_; }
    bool isRefreshing() const { return case_ == Case::refreshing; }
    // The server's hint, refreshing only.
    std::optional<qint64> retryAfterMilliseconds() const { return retryAfterMilliseconds_; }
    std::optional<qint64> progressResetGeneration() const { return progressResetGeneration_; }

    bool operator==(const SubjectPlanReadError& other) const
    {
        return case_ == other.case_ && retryAfterMilliseconds_ == other.retryAfterMilliseconds_
            && progressResetGeneration_ == other.progressResetGeneration_;
    }

private:
    SubjectPlanReadError(Case errorCase, std::optional<qint64> retryAfter, std::optional<qint64> generation);

    Case case_;
    std::optional<qint64> retryAfterMilliseconds_;
    std::optional<qint64> progressResetGeneration_;
};

size_t qHash(const SubjectPlanReadError& error, size_t seed = 0);

} // namespace sorvel
