/*
 * Keeps answers from retired study tracks readable: the old track names map to a current track,
 * and the major can come from an older key.
 */
#include "SorvelDomain/Onboarding/OnboardingVocabularies.h"

#include "SorvelDomain/Foundation/Text.h"

namespace sorvel {

const QSet<QString>& retiredStudyTrackValues()
{
    // Built once on first use; the returned reference stays valid afterwards.
    static const QSet<QString> values{QStringLiteral("undergraduate"), QStringLiteral("graduate")};
    return values;
}

std::optional<QString> resolveRetiredTrackMajor(const std::optional<QString>& major, const json::Reader& in)
{
    // Reads the track as raw text, because the decoded enum no longer shows that it was retired.
    const std::optional<QString> track = in.optional<QString>("studyTrack");
    if (!track || !retiredStudyTrackValues().contains(*track))
        return major;
    if (major && !text::isBlank(*major))
        return major;
    if (auto school = in.optional<QString>("graduateSchoolType"))
        return school;
    // With no older value either, the major stays as it came, blank or absent.
    return major;
}

} // namespace sorvel

namespace sorvel::json {

OnboardingStudyTrack Codec<OnboardingStudyTrack>::fromText(const QString& raw)
{
    // Retired names are caught before the lookup of current ones, so "graduate" becomes
    // course_or_degree, while an unknown name throws.
    if (retiredStudyTrackValues().contains(raw))
        return OnboardingStudyTrack::course_or_degree;
    if (const auto track = fromRaw<OnboardingStudyTrack>(raw))
        return *track;
    throw DecodingError::dataCorrupted(QStringLiteral("Unknown study track ") + raw);
}

} // namespace sorvel::json
