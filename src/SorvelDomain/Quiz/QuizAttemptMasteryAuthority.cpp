/*
 * Keeps one attempt's mastery baseline and target, judges whether they are usable and reached, and
 * maps them to and from JSON. A single field table drives decoding, encoding and hashing. The
 * judgements first pass optional numbers through a presence and sign check and optional texts
 * through trimming, while the stored members keep the values they were given. They read only
 * members and arguments and change nothing, so callers may ask them in any order.
 */
#include "SorvelDomain/Quiz/QuizAttemptMasteryAuthority.h"

#include "SorvelDomain/Foundation/JsonFields.h"
#include "SorvelDomain/Foundation/Text.h"

#include <algorithm>

namespace sorvel {

using Authority = QuizAttemptMasteryAuthority;

// Only the epoch is clamped, so -3 becomes 0. Negative baseline and target numbers are stored
// unchanged and turned down later by hasUsableBaseline and publicationSettlement.
Authority::QuizAttemptMasteryAuthority(qint64 attemptResetEpoch, std::optional<QString> attemptSessionId,
                                       std::optional<QString> attemptUpdatedAt, std::optional<bool> baselineAvailable,
                                       std::optional<QString> baselineRevisionId,
                                       std::optional<qint64> baselineProjectionRevision,
                                       std::optional<qint64> baselineProgressResetGeneration,
                                       std::optional<QString> baselineTopologyPublicationId,
                                       std::optional<qint64> targetRevision,
                                       std::optional<qint64> targetProgressResetGeneration,
                                       std::optional<QString> targetUpdatedAt,
                                       std::optional<QString> targetTopologyPublicationId)
    : attemptResetEpoch(std::max<qint64>(attemptResetEpoch, 0)), attemptSessionId(std::move(attemptSessionId)),
      attemptUpdatedAt(std::move(attemptUpdatedAt)), baselineAvailable(baselineAvailable),
      baselineRevisionId(std::move(baselineRevisionId)), baselineProjectionRevision(baselineProjectionRevision),
      baselineProgressResetGeneration(baselineProgressResetGeneration),
      baselineTopologyPublicationId(std::move(baselineTopologyPublicationId)), targetRevision(targetRevision),
      targetProgressResetGeneration(targetProgressResetGeneration), targetUpdatedAt(std::move(targetUpdatedAt)),
      targetTopologyPublicationId(std::move(targetTopologyPublicationId))
{
}

namespace {

// A member added to the struct needs an entry here too: the defaulted operator== would compare it
// at once, but without an entry it would be neither decoded, encoded nor hashed.
constexpr auto authorityFields = json::fields(
    json::required("attemptResetEpoch", &Authority::attemptResetEpoch),
    json::optional("attemptSessionId", &Authority::attemptSessionId),
    json::optional("attemptUpdatedAt", &Authority::attemptUpdatedAt),
    json::optional("baselineAvailable", &Authority::baselineAvailable),
    json::optional("baselineRevisionId", &Authority::baselineRevisionId),
    json::optional("baselineProjectionRevision", &Authority::baselineProjectionRevision),
    json::optional("baselineProgressResetGeneration", &Authority::baselineProgressResetGeneration),
    json::optional("baselineTopologyPublicationId", &Authority::baselineTopologyPublicationId),
    json::optional("targetRevision", &Authority::targetRevision),
    json::optional("targetProgressResetGeneration", &Authority::targetProgressResetGeneration),
    json::optional("targetUpdatedAt", &Authority::targetUpdatedAt),
    json::optional("targetTopologyPublicationId", &Authority::targetTopologyPublicationId));

// Treats absent and negative alike; 0 is a valid revision or generation.
bool isPresentAndNotNegative(std::optional<qint64> value)
{
    return value && *value >= 0;
}

// The trimmed text, or nothing when it is absent or blank.
std::optional<QString> trimmedText(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    QString trimmed = text::trimmed(*text);
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

} // namespace

std::optional<QString> Authority::attemptSessionKey() const
{
    // Epoch 2 with session " s1 " gives "2:s1". Having the epoch in the key keeps the same session
    // apart before and after a reset.
    const auto session = trimmedText(attemptSessionId);
    if (!session)
        return std::nullopt;
    return QString::number(attemptResetEpoch) + QLatin1Char(':') + *session;
}

bool Authority::hasUsableBaseline() const
{
    // An absent flag compares unequal to true and so counts as unavailable. The last clause
    // dereferences the projection revision, which relies on the presence check before it. Revision
    // 0 passes without an id, while revision 4 with a blank id fails.
    return baselineAvailable == true && isPresentAndNotNegative(baselineProjectionRevision)
        && isPresentAndNotNegative(baselineProgressResetGeneration)
        && (*baselineProjectionRevision == 0 || trimmedText(baselineRevisionId));
}

QuizMasteryPublicationSettlement Authority::publicationSettlement(
    std::optional<qint64> observedRevision, std::optional<qint64> observedProgressResetGeneration,
    const std::optional<QString>& observedTopologyPublicationId) const
{
    using Settlement = QuizMasteryPublicationSettlement;
    // The target is judged before the observation, so an unusable target is unavailable whatever
    // was observed.
    if (!isPresentAndNotNegative(targetRevision) || !isPresentAndNotNegative(targetProgressResetGeneration))
        return Settlement::unavailable;
    // A negative observation counts as not yet made, which gives updating rather than invalidated.
    if (!observedRevision || !observedProgressResetGeneration || *observedRevision < 0
        || *observedProgressResetGeneration < 0)
        return Settlement::updating;
    // Must precede the revision comparison: with target revision 5 in generation 2, an observed
    // revision 9 in generation 3 is invalidated, not settled.
    if (*observedProgressResetGeneration != *targetProgressResetGeneration)
        return Settlement::invalidated;
    // A blank or absent target publication skips this check, and the observed publication is then
    // ignored.
    if (const auto target = trimmedText(targetTopologyPublicationId)) {
        const auto observed = trimmedText(observedTopologyPublicationId);
        if (!observed)
            return Settlement::updating;
        if (*observed != *target)
            return Settlement::invalidated;
    }
    // For target revision 5, observed 5 or 7 is settled and 4 is still updating.
    return *observedRevision >= *targetRevision ? Settlement::settled : Settlement::updating;
}

Authority Authority::fromJson(const QJsonValue& value)
{
    return json::decodeFields(authorityFields, value);
}

QJsonValue Authority::toJson() const
{
    return json::encodeFields(authorityFields, *this);
}

size_t qHash(const Authority& authority, size_t seed)
{
    return json::hashFields(authorityFields, authority, seed);
}

} // namespace sorvel
