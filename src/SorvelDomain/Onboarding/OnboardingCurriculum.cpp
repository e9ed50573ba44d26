/*
 * Reads, writes and hashes the curriculum records and filters the server's matches down to those
 * worth offering. Each record has one field table, and its fromJson, toJson and qHash go through
 * that table, so a new member reaches all three only once it is listed there, while the defaulted
 * equality picks it up by itself. The match and resolution tables nest the records before them.
 */
#include "SorvelDomain/Onboarding/OnboardingCurriculum.h"

#include "SorvelDomain/Foundation/JsonFields.h"

#include <QSet>

namespace sorvel {

namespace {

constexpr auto curriculumFields = json::fields(
    json::required("id", &OnboardingCurriculum::id), json::required("displayName", &OnboardingCurriculum::displayName),
    json::required("aliases", &OnboardingCurriculum::aliases),
    json::optional("examBoard", &OnboardingCurriculum::examBoard), json::optional("track", &OnboardingCurriculum::track),
    json::optional("level", &OnboardingCurriculum::level), json::optional("examYear", &OnboardingCurriculum::examYear));

constexpr auto matchFields = json::fields(json::required("curriculum", &OnboardingCurriculumMatch::curriculum),
                                          json::required("confidence", &OnboardingCurriculumMatch::confidence),
                                          json::required("source", &OnboardingCurriculumMatch::source),
                                          json::optional("reason", &OnboardingCurriculumMatch::reason));

constexpr auto resolutionFields =
    json::fields(json::optional("autoMatch", &OnboardingCurriculumResolution::autoMatch),
                 json::required("candidates", &OnboardingCurriculumResolution::candidates));

// An exact alias passes at any confidence, and the source is compared case-sensitively:
// "alias-exact" at 0.2 is kept, "Alias-Exact" at 0.2 is not.
bool worthOffering(const OnboardingCurriculumMatch& match)
{
    // A confidence that is not a number compares false, so it counts as below.
    return match.source == QLatin1String("alias-exact") || match.confidence >= 0.7;
}

} // namespace

QList<OnboardingCurriculumMatch> OnboardingCurriculumResolution::viableMatches() const
{
    QList<OnboardingCurriculumMatch> kept;
    QSet<QString> keptIds;
    const auto consider = [&](const OnboardingCurriculumMatch& match) {
        // The id is recorded only when a match is kept, so a weak match does not block a stronger
        // one for the same curriculum. With an automatic match at 0.5 and a candidate at 0.8
        // sharing an id, the candidate is returned.
        if (worthOffering(match) && !keptIds.contains(match.curriculum.id)) {
            keptIds.insert(match.curriculum.id);
            kept.append(match);
        }
    };
    // Going first lets the automatic match win over a candidate with the same id.
    if (autoMatch)
        consider(*autoMatch);
    for (const OnboardingCurriculumMatch& candidate : candidates)
        consider(candidate);
    return kept;
}

OnboardingCurriculum OnboardingCurriculum::fromJson(const QJsonValue& value)
{
    return json::decodeFields(curriculumFields, value);
}
QJsonValue OnboardingCurriculum::toJson() const { return json::encodeFields(curriculumFields, *this); }
size_t qHash(const OnboardingCurriculum& curriculum, size_t seed)
{
    return json::hashFields(curriculumFields, curriculum, seed);
}

OnboardingCurriculumMatch OnboardingCurriculumMatch::fromJson(const QJsonValue& value)
{
    return json::decodeFields(matchFields, value);
}
QJsonValue OnboardingCurriculumMatch::toJson() const { return json::encodeFields(matchFields, *this); }
size_t qHash(const OnboardingCurriculumMatch& match, size_t seed) { return json::hashFields(matchFields, match, seed); }

OnboardingCurriculumResolution OnboardingCurriculumResolution::fromJson(const QJsonValue& value)
{
    return json::decodeFields(resolutionFields, value);
}
QJsonValue OnboardingCurriculumResolution::toJson() const { return json::encodeFields(resolutionFields, *this); }
size_t qHash(const OnboardingCurriculumResolution& resolution, size_t seed)
{
    return json::hashFields(resolutionFields, resolution, seed);
}

} // namespace sorvel
