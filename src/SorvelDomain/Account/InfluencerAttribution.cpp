/*
 * One constexpr table of key and member pairs drives decoding, encoding and hashing of the
 * referral record.
 */
#include "SorvelDomain/Account/InfluencerAttribution.h"

#include "SorvelDomain/Foundation/JsonFields.h"

namespace sorvel {

namespace {
// A field added to the struct but not to this table would still count in the defaulted equality,
// yet be missing from the JSON and the hash.
constexpr auto attributionFields = json::fields(json::required("influencerId", &InfluencerAttribution::influencerId),
                                                json::required("refSlug", &InfluencerAttribution::refSlug),
                                                json::required("firstLandingAt", &InfluencerAttribution::firstLandingAt));
} // namespace

InfluencerAttribution InfluencerAttribution::fromJson(const QJsonValue& value)
{
    return json::decodeFields(attributionFields, value);
}
QJsonValue InfluencerAttribution::toJson() const { return json::encodeFields(attributionFields, *this); }
size_t qHash(const InfluencerAttribution& attribution, size_t seed)
{
    return json::hashFields(attributionFields, attribution, seed);
}

} // namespace sorvel
