/*
 * Converts the plan summary card, its tokens and the action behind its button to and from JSON.
 * The summary, token and plan readers are strict, while an action repairs what it can: a plan that
 * fails the strict reader is rebuilt piece by piece from defaults. The action's "source" decides
 * between a plan from an intent and a direct build, and writing puts the same word back.
 */
#include "SorvelFeatureChat/Payload/ChatUiPlanSummary.h"

#include "SorvelDomain/Foundation/Json.h"

namespace sorvel {

ChatUiPlanSummaryToken ChatUiPlanSummaryToken::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {in.required<QString>("label"), in.optional<QString>("variant")};
}

QJsonValue ChatUiPlanSummaryToken::toJson() const
{
    return json::Writer().set("label", label).setIfPresent("variant", variant).value();
}

ChatUiGenerationPlanPayload ChatUiGenerationPlanPayload::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    // Either key missing makes this throw, which is the signal forgivingPlan waits for before it
    // starts to repair.
    return {GenerationTool::fromJson(in.required<QJsonValue>("tool")),
            IntentPlanOptions::fromJson(in.required<QJsonValue>("options"))};
}

QJsonValue ChatUiGenerationPlanPayload::toJson() const
{
    return json::Writer().set("tool", tool.rawValue()).setRaw("options", options.toJson()).value();
}

namespace {

ChatUiGenerationPlanPayload forgivingPlan(const QJsonValue& plan)
{
    try {
        return ChatUiGenerationPlanPayload::fromJson(plan);
    } catch (const DecodingError&) {
    }
    // toObject gives an empty object for anything that is not one, so a missing plan ends up as
    // flashcards with the default options.
    const QJsonObject object = plan.toObject();
    const QJsonValue tool = object.value(QLatin1String("tool"));
    ChatUiGenerationPlanPayload out{tool.isString() ? GenerationTool::fromRaw(tool.toString()) : GenerationTool::flashcards(),
                                    IntentPlanOptions::defaults()};
    const QJsonValue options = object.value(QLatin1String("options"));
    // Tool and options are rescued separately: a plan without a tool but with good options becomes
    // flashcards and keeps those options, and bad options leave the defaults in place without
    // losing the tool.
    if (!options.isUndefined()) {
        try {
            out.options = IntentPlanOptions::fromJson(options);
        } catch (const DecodingError&) {
        }
    }
    return out;
}

ChatUiBuildQuizOptions forgivingQuizOptions(const json::Reader& in)
{
    const QJsonValue raw = in.raw("quizOptions");
    if (raw.isUndefined() || raw.isNull())
        return {};
    // Only the container is strict: "quizOptions": 3 throws and fails the action, while
    // {"copyVerbatim": "yes"} merely leaves the flag unset.
    if (!raw.isObject())
        throw DecodingError::typeMismatch(QStringLiteral("an object")).prependKey(QStringLiteral("quizOptions"));
    const QJsonValue flag = raw.toObject().value(QLatin1String("copyVerbatim"));
    return {flag.isBool() ? std::optional(flag.toBool()) : std::nullopt};
}

} // namespace

ChatUiPlanSummaryAction ChatUiPlanSummaryAction::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    const QString source = in.required<QString>("source");
    if (source == QLatin1String("intent"))
        return {Intent{forgivingPlan(in.raw("plan"))}};
    if (source == QLatin1String("build")) {
        const QJsonValue tool = in.raw("tool");
        // A missing or non-text tool means flashcards, as in forgivingPlan.
        return {Build{tool.isString() ? GenerationTool::fromRaw(tool.toString()) : GenerationTool::flashcards(),
                      in.optional<QString>("instructions"), forgivingQuizOptions(in)}};
    }
    // The source has no fallback, because without it the code cannot tell which other keys to
    // read.
    throw DecodingError::dataCorrupted(QStringLiteral("Unknown value \"%1\"").arg(source)).prependKey(QStringLiteral("source"));
}

QJsonValue ChatUiPlanSummaryAction::toJson() const
{
    if (const auto* intent = std::get_if<Intent>(&value))
        return json::Writer().set("source", QStringLiteral("intent")).setRaw("plan", intent->plan.toJson()).value();
    // std::get throws when the variant holds anything but a Build, so a further alternative must
    // be handled before this line.
    const Build& build = std::get<Build>(value);
    json::Writer out;
    out.set("source", QStringLiteral("build")).set("tool", build.tool.rawValue()).setIfPresent("instructions", build.instructions);
    if (build.quizOptions)
        out.setRaw("quizOptions", json::Writer().setIfPresent("copyVerbatim", build.quizOptions->copyVerbatim).value());
    return out.value();
}

ChatUiPlanSummary ChatUiPlanSummary::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    // The initialisers must follow the order in which the struct declares its members. An "action"
    // that is present but does not decode fails the summary here, unlike in the lenient reading of
    // a message payload.
    return {.attachments = in.optional<QList<ChatAttachment>>("attachments"),
            .tokens = in.required<QList<ChatUiPlanSummaryToken>>("tokens"),
            .ctaLabel = in.required<QString>("ctaLabel"),
            .ctaDescription = in.optional<QString>("ctaDescription"),
            .action = in.optional<ChatUiPlanSummaryAction>("action")};
}

QJsonValue ChatUiPlanSummary::toJson() const
{
    return json::Writer()
        .setIfPresent("attachments", attachments)
        .set("tokens", tokens)
        .set("ctaLabel", ctaLabel)
        .setIfPresent("ctaDescription", ctaDescription)
        .setIfPresent("action", action)
        .value();
}

} // namespace sorvel
