/*
 * Builds the two errors of a plan read that cannot be answered, each with its translated message,
 * and hashes them.
 */
#include "SorvelDomain/Plan/SubjectPlanReadError.h"

#include "SorvelDomain/Foundation/Hash.h"

#include <QCoreApplication>

namespace sorvel {

namespace {
// Whatever is not refreshing gets the exam date text, so a further case needs its own branch here.
QString describe(SubjectPlanReadError::Case errorCase)
{
    return errorCase == SubjectPlanReadError::Case::refreshing
        ? QCoreApplication::translate("Plan", "Your plan is refreshing.")
        : QCoreApplication::translate("Plan", "Add an exam date to set up your plan.");
}
} // namespace

// The base receives finished text, translated when the error is made.
SubjectPlanReadError::SubjectPlanReadError(Case errorCase, std::optional<qint64> retryAfter,
                                           std::optional<qint64> generation)
    : Error(describe(errorCase)), case_(errorCase), retryAfterMilliseconds_(retryAfter),
      progressResetGeneration_(generation)
{
}

SubjectPlanReadError SubjectPlanReadError::refreshing(std::optional<qint64> retryAfterMilliseconds,
                                                      std::optional<qint64> progressResetGeneration)
{
    return {Case::refreshing, retryAfterMilliseconds, progressResetGeneration};
}

SubjectPlanReadError SubjectPlanReadError::notConfigured()
{
    // Carries no hint and no generation, so two of these compare equal.
    return {Case::notConfigured, std::nullopt, std::nullopt};
}

// Covers the same three values as ==. The message is left out: it follows from the case and the
// language.
size_t qHash(const SubjectPlanReadError& error, size_t seed)
{
    const auto retry = error.retryAfterMilliseconds();
    const auto generation = error.progressResetGeneration();
    return qHashMulti(seed, int(error.errorCase()), hashOptional(retry), hashOptional(generation));
}

} // namespace sorvel
