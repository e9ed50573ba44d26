/*
 * Supplies the display texts of the two occlusion modes and the JSON form of the masks, groups,
 * create request and results. Each record has one constant key table that both its fromJson and
 * toJson use, so reading and writing cannot disagree about a key. A table stands ahead of the
 * functions that use it because its type is deduced from its initializer.
 */
#include "SorvelDomain/Occlusion/OcclusionCards.h"

#include "SorvelDomain/Foundation/JsonFields.h"

#include <QCoreApplication>

namespace sorvel {

QString occlusionModeTitle(OcclusionMode mode)
{
    // There is no default case, so a compiler can warn when a new mode is added without a title.
    switch (mode) {
    case OcclusionMode::hideAllGuessOne:
        return QCoreApplication::translate("Occlusion", "Hide all, guess one");
    case OcclusionMode::hideOneGuessOne:
        return QCoreApplication::translate("Occlusion", "Hide one, guess one");
    }
    // Reached only for a value outside the named modes; the result is then a null string.
    return {};
}

QString occlusionModeDetail(OcclusionMode mode)
{
    switch (mode) {
    case OcclusionMode::hideAllGuessOne:
        return QCoreApplication::translate("Occlusion", "Every label is covered; each card asks for one of them.");
    case OcclusionMode::hideOneGuessOne:
        // This matches the card markup, where hide-one mode reveals every mask except the asked
        // one on the front.
        return QCoreApplication::translate("Occlusion",
                                           "Only the asked label is covered; the others stay visible as context.");
    }
    return {};
}

namespace {
// All four members are declared required, the label included, whereas a group may go without its
// label.
constexpr auto occlusionSavedMaskFields = json::fields(
    json::required("id", &OcclusionSavedMask::id),
    json::required("box", &OcclusionSavedMask::box),
    json::required("label", &OcclusionSavedMask::label),
    json::required("source", &OcclusionSavedMask::source));
} // namespace

OcclusionSavedMask OcclusionSavedMask::fromJson(const QJsonValue& value)
{
    return json::decodeFields(occlusionSavedMaskFields, value);
}

QJsonValue OcclusionSavedMask::toJson() const
{
    return json::encodeFields(occlusionSavedMaskFields, *this);
}

namespace {
// A group refers to its masks by id and does not hold them. Nothing here checks that the ids exist
// among a request's masks.
constexpr auto occlusionGroupFields = json::fields(
    json::required("id", &OcclusionGroup::id),
    json::required("maskIds", &OcclusionGroup::maskIds),
    json::optional("label", &OcclusionGroup::label));
} // namespace

OcclusionGroup OcclusionGroup::fromJson(const QJsonValue& value)
{
    return json::decodeFields(occlusionGroupFields, value);
}

QJsonValue OcclusionGroup::toJson() const
{
    return json::encodeFields(occlusionGroupFields, *this);
}

namespace {
// Only the groups are optional; figure, masks and mode are declared required.
constexpr auto occlusionCreateRequestFields = json::fields(
    json::required("figure", &OcclusionCreateRequest::figure),
    json::required("masks", &OcclusionCreateRequest::masks),
    json::required("mode", &OcclusionCreateRequest::mode),
    json::optional("groups", &OcclusionCreateRequest::groups));
} // namespace

OcclusionCreateRequest OcclusionCreateRequest::fromJson(const QJsonValue& value)
{
    return json::decodeFields(occlusionCreateRequestFields, value);
}

QJsonValue OcclusionCreateRequest::toJson() const
{
    return json::encodeFields(occlusionCreateRequestFields, *this);
}

namespace {
// The count and the ids are separate keys, and decoding here does not compare one with the other.
constexpr auto occlusionCardsResultFields = json::fields(
    json::required("created", &OcclusionCardsResult::created),
    json::required("cardIds", &OcclusionCardsResult::cardIds));
} // namespace

OcclusionCardsResult OcclusionCardsResult::fromJson(const QJsonValue& value)
{
    return json::decodeFields(occlusionCardsResultFields, value);
}

QJsonValue OcclusionCardsResult::toJson() const
{
    return json::encodeFields(occlusionCardsResultFields, *this);
}

namespace {
constexpr auto occlusionQuizResultFields = json::fields(
    json::required("quizId", &OcclusionQuizResult::quizId),
    json::required("questionCount", &OcclusionQuizResult::questionCount));
} // namespace

OcclusionQuizResult OcclusionQuizResult::fromJson(const QJsonValue& value)
{
    return json::decodeFields(occlusionQuizResultFields, value);
}

QJsonValue OcclusionQuizResult::toJson() const
{
    return json::encodeFields(occlusionQuizResultFields, *this);
}

} // namespace sorvel
