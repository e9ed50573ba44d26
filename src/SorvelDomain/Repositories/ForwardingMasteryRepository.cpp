/*
 * Passes mastery and objective reads to the inner repository, caching nothing, so repeated reads
 * each reach base.
 */
#include "SorvelDomain/Repositories/ForwardingMasteryRepository.h"

namespace sorvel {

SubjectMasterySnapshot ForwardingMasteryRepository::fetchMasterySnapshot(const QString& setId)
{
    return base->fetchMasterySnapshot(setId);
}

QuizLoProgress ForwardingMasteryRepository::fetchQuizLoProgress(const QString& setId, const QString& quizId)
{
    return base->fetchQuizLoProgress(setId, quizId);
}

// Empty stays distinct from an overview without content, as it does for fetchSpanObjectives.
std::optional<SubjectLoOverview> ForwardingMasteryRepository::fetchLoOverview(const QString& setId)
{
    return base->fetchLoOverview(setId);
}

std::optional<SpanObjectives>
ForwardingMasteryRepository::fetchSpanObjectives(const QString& setId, const QList<QString>& spans)
{
    return base->fetchSpanObjectives(setId, spans);
}

} // namespace sorvel
