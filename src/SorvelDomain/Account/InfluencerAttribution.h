#pragma once

#include <QString>

namespace sorvel {

// The referral attribution sent with the account bootstrap.
struct InfluencerAttribution {
    QString influencerId;
    QString refSlug;
    QString firstLandingAt;

    bool operator==(const InfluencerAttribution&) const = default;
};

} // namespace sorvel
