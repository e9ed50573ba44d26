#include "SorvelDomain/Occlusion/OcclusionCards.h"

#include "SorvelDomain/Foundation/Json.h"

#include <QCoreApplication>

namespace sorvel {

QString occlusionModeTitle(OcclusionMode mode)
{
    switch (mode) {
    case OcclusionMode::hideAllGuessOne:
        return QCoreApplication::translate("Occlusion", "Hide all, guess one");
    case OcclusionMode::hideOneGuessOne:
        return QCoreApplication::translate("Occlusion", "Hide one, guess one");
    }
    return {};
}

QString occlusionModeDetail(OcclusionMode mode)
{
    switch (mode) {
    case OcclusionMode::hideAllGuessOne:
        return QCoreApplication::translate("Occlusion", "Every label is covered; each card asks for one of them.");
    case OcclusionMode::hideOneGuessOne:
        return QCoreApplication::translate("Occlusion",
                                           "Only the asked label is covered; the others stay visible as context.");
    }
    return {};
}

OcclusionSavedMask OcclusionSavedMask::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.id = in.required<QString>("id"),
            .box = in.required<OcclusionBox>("box"),
            .label = in.required<QString>("label"),
            .source = in.required<QString>("source")};
}

QJsonValue OcclusionSavedMask::toJson() const
{
    return json::Writer().set("id", id).set("box", box).set("label", label).set("source", source).value();
}

OcclusionGroup OcclusionGroup::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.id = in.required<QString>("id"),
            .maskIds = in.required<QList<QString>>("maskIds"),
            .label = in.optional<QString>("label")};
}

QJsonValue OcclusionGroup::toJson() const
{
    return json::Writer().set("id", id).set("maskIds", maskIds).setIfPresent("label", label).value();
}

OcclusionCreateRequest OcclusionCreateRequest::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.figure = in.required<OcclusionFigure>("figure"),
            .masks = in.required<QList<OcclusionSavedMask>>("masks"),
            .mode = in.required<OcclusionMode>("mode"),
            .groups = in.optional<QList<OcclusionGroup>>("groups")};
}

QJsonValue OcclusionCreateRequest::toJson() const
{
    return json::Writer()
        .set("figure", figure)
        .set("masks", masks)
        .set("mode", mode)
        .setIfPresent("groups", groups)
        .value();
}

OcclusionCardsResult OcclusionCardsResult::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.created = in.required<qint64>("created"), .cardIds = in.required<QList<QString>>("cardIds")};
}

QJsonValue OcclusionCardsResult::toJson() const
{
    return json::Writer().set("created", created).set("cardIds", cardIds).value();
}

OcclusionQuizResult OcclusionQuizResult::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.quizId = in.required<QString>("quizId"), .questionCount = in.required<qint64>("questionCount")};
}

QJsonValue OcclusionQuizResult::toJson() const
{
    return json::Writer().set("quizId", quizId).set("questionCount", questionCount).value();
}

} // namespace sorvel
