#pragma once

#include <QJsonValue>
#include <QString>

namespace sorvel {

// The referral that brought the learner, sent with the account bootstrap. All three keys are required.
struct InfluencerAttribution {
    QString influencerId;
    QString refSlug;
    QString firstLandingAt;

    static InfluencerAttribution fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const InfluencerAttribution&) const = default;
};

size_t qHash(const InfluencerAttribution& attribution, size_t seed = 0);

} // namespace sorvel
