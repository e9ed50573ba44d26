/*
 * Turns scheduler cards and parameters into JSON for the peers to read, both functions being plain
 * conversions without state.
 */
#include "support/FSRSPeerJson.h"

#include <QJsonArray>

namespace sorvel::testing {

QJsonObject fsrsCardJson(const FSRSScheduler::Card& card)
{
    // Dates go out as doubles, which hold whole numbers exactly up to 2^53, far beyond present-day
    // millisecond counts.
    return {{"due", double(milliseconds(card.due))},
            {"last_review", double(milliseconds(card.lastReview))},
            {"stability", card.stability},
            {"difficulty", card.difficulty},
            {"elapsed_days", card.elapsedDays},
            {"scheduled_days", card.scheduledDays},
            {"reps", double(card.reps)},
            {"lapses", double(card.lapses)},
            {"state", int(card.status)}};
}

QJsonObject fsrsParametersJson(const FSRSParameters& parameters)
{
    QJsonArray weights;
    // Order matters: a weight is known only by its position.
    for (double w : parameters.w)
        weights.append(w);
    return {{"w", weights},
            {"request_retention", parameters.requestRetention},
            {"maximum_interval", parameters.maximumInterval}};
}

} // namespace sorvel::testing
