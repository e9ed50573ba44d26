/*
 * Answers both optional mastery lookups with nullopt whatever the arguments, so callers must
 * handle a missing result.
 */
#include "SorvelDomain/Repositories/MasteryRepository.h"

namespace sorvel {

std::optional<SubjectLoOverview> MasteryRepository::fetchLoOverview(const QString&)
{
    return std::nullopt;
}

std::optional<SpanObjectives> MasteryRepository::fetchSpanObjectives(const QString&, const QList<QString>&)
{
    return std::nullopt;
}

} // namespace sorvel
