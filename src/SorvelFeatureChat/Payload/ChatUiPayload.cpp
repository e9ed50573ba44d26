/*
 * Converts a message's extra payload between its stored dictionary and a variant chosen by "kind".
 * fromMessage is the forgiving entry: it turns the stored dictionary into JSON, hands it to
 * fromJson, and changes a decoding failure into an unknown payload that still holds the
 * dictionary. On the way back toJson writes the held alternative, and rawDictionary turns that
 * JSON into a dictionary to store. Unknown kinds and failures go through a shared set of
 * signatures that keeps repeated messages from filling the log.
 */
#include "SorvelFeatureChat/Payload/ChatUiPayload.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Foundation/Overloaded.h"

#include <QCoreApplication>
#include <QSet>
#include <mutex>

namespace sorvel {

namespace {

const QString kindKey = QStringLiteral("kind");

// Reads member by member instead of calling ChatUiPlanSummary::fromJson, which would reject the
// card for a missing button label or token list.
ChatUiPlanSummary lenientPlanSummary(const json::Reader& in)
{
    ChatUiPlanSummary summary;
    summary.attachments = in.optional<QList<ChatAttachment>>("attachments");
    try {
        // The assignment happens only once the whole list has decoded, so a failure leaves tokens
        // empty, not half filled.
        summary.tokens = in.value<QList<ChatUiPlanSummaryToken>>("tokens", {});
    } catch (const DecodingError&) {
    }
    // Looked up now: the label follows the language the app runs in when the card is read.
    summary.ctaLabel = in.lenientValue<QString>("ctaLabel", QCoreApplication::translate("Chat", "Continue"));
    summary.ctaDescription = in.optional<QString>("ctaDescription");
    // An action that does not decode is dropped and the rest of the summary is kept.
    summary.action = in.lenient<ChatUiPlanSummaryAction>("action");
    return summary;
}

QJsonValue withKind(AnyCodable::Object raw, const QString& kind)
{
    raw.insert(kindKey, AnyCodable::string(kind));
    return AnyCodable::object(std::move(raw)).toJson();
}

// Each combination of event, kind and keys is written once per run.
void logOnce(const char* prefix, const char* event, const QString& kind, const AnyCodable::Object* raw)
{
    // Both log functions share this set, and the prefix keeps their entries apart. An unknown kind
    // "poll" with the keys b and a gets the signature "unknown|poll|a,b".
    static std::mutex mutex;
    static QSet<QString> signatures;
    const QString shownKind = kind.isEmpty() ? QStringLiteral("<missing>") : kind;
    const QString keys = ChatUiPayload::keySummary(raw ? raw->keys() : QStringList());
    const QString signature = QLatin1String(prefix) + shownKind + u'|' + keys;
    bool isNew = false;
    {
        // Test and insert happen under one lock, so two threads cannot both find the same
        // signature new. The lock is released before the log is written.
        std::lock_guard lock(mutex);
        isNew = !signatures.contains(signature);
        signatures.insert(signature);
    }
    if (isNew)
        FeatureLog::warn(QLatin1String(event), {{QStringLiteral("kind"), shownKind}, {QStringLiteral("keys"), keys}});
}

} // namespace

ChatUiPayload ChatUiPayload::fromJson(const QJsonValue& value)
{
    std::optional<AnyCodable::Object> dictionary;
    try {
        // The whole dictionary is taken first, so that the kinds that keep raw also hold keys this
        // code does not read.
        const AnyCodable whole = AnyCodable::fromJson(value);
        if (const AnyCodable::Object* object = whole.asObject())
            dictionary = *object;
    } catch (const DecodingError&) {
    }
    const json::Reader in(value);
    const QString kind = in.lenientValue<QString>("kind", QString());
    if (kind == QLatin1String("choices")) {
        QList<ChatUiChoiceOption> options;
        try {
            options = in.value<QList<ChatUiChoiceOption>>("options", {});
        } catch (const DecodingError&) {
        }
        return {Choices{options}};
    }
    if (kind == QLatin1String("plan_summary"))
        return {lenientPlanSummary(in)};
    // These kinds need some dictionary, so an unreadable one becomes empty and the accessors give
    // their defaults; only Unknown keeps the difference between empty and unreadable.
    const AnyCodable::Object held = dictionary.value_or(AnyCodable::Object{});
    if (kind == QLatin1String("assessment_proposal"))
        return {ChatUiAssessmentProposal{held}};
    if (kind == QLatin1String("file_choice"))
        return {ChatUiFileChoice{held}};
    if (kind == QLatin1String("action_outcome"))
        return {ActionOutcome{held}};
    // A proposal whose fields do not decode falls through to Unknown under the kind
    // "action_proposal", so fromMessage logs it as an unknown kind.
    if (kind == QLatin1String("action_proposal"))
        if (auto proposal = ChatActionProposal::decodeFields(held))
            return {std::move(*proposal)};
    return {Unknown{kind, dictionary}};
}

QJsonValue ChatUiPayload::toJson() const
{
    // The kind is set from the alternative held, replacing what raw has under that key, except for
    // ChatActionProposal, whose raw is written as it stands.
    return std::visit(
        Overloaded{[](const Choices& c) {
                       return json::Writer().set("kind", QStringLiteral("choices")).set("options", c.options).value();
                   },
                   [](const ChatUiPlanSummary& s) {
                       return json::Writer(s.toJson().toObject()).set("kind", QStringLiteral("plan_summary")).value();
                   },
                   [](const ChatUiAssessmentProposal& p) { return withKind(p.raw, QStringLiteral("assessment_proposal")); },
                   [](const ChatUiFileChoice& c) { return withKind(c.raw, QStringLiteral("file_choice")); },
                   [](const ChatActionProposal& p) { return AnyCodable::object(p.raw).toJson(); },
                   [](const ActionOutcome& o) { return withKind(o.raw, QStringLiteral("action_outcome")); },
                   [](const Unknown& u) { return withKind(u.raw.value_or(AnyCodable::Object{}), u.rawKind); }},
        value);
}

std::optional<ChatUiPayload> ChatUiPayload::fromMessage(const std::optional<ChatMessagePayload>& ui)
{
    if (!ui)
        return std::nullopt;
    try {
        ChatUiPayload payload = fromJson(AnyCodable::object(ui->raw).toJson());
        if (const auto* unknown = std::get_if<Unknown>(&payload.value))
            logUnknownKind(unknown->rawKind, unknown->raw);
        return payload;
    } catch (const std::exception&) {
        // The kind comes from the stored payload, since the failed decoding returned none.
        const QString kind = ui->kind().value_or(QString());
        logDecodeFailure(kind, ui->raw);
        return ChatUiPayload{Unknown{kind, ui->raw}};
    }
}

AnyCodable::Object ChatUiPayload::rawDictionary() const
{
    try {
        const AnyCodable stored = AnyCodable::fromJson(toJson());
        if (const AnyCodable::Object* object = stored.asObject())
            return *object;
    } catch (const std::exception&) {
    }
    return {{kindKey, AnyCodable::string(QStringLiteral("unknown"))}};
}

void ChatUiPayload::logUnknownKind(const QString& kind, const std::optional<AnyCodable::Object>& raw)
{
    logOnce("unknown|", "chat.ui_payload.unknown_kind", kind, raw ? &*raw : nullptr);
}

void ChatUiPayload::logDecodeFailure(const QString& kind, const AnyCodable::Object& raw)
{
    logOnce("decode_failed|", "chat.ui_payload.decode_failed", kind, &raw);
}

QString ChatUiPayload::keySummary(QStringList keys)
{
    if (keys.isEmpty())
        return QStringLiteral("<none>");
    // Sorting makes the summary, and with it the log signature, independent of key order. Ten keys
    // give the first eight and ",+2", so two payloads that differ only in the names of the last
    // two share a signature.
    std::sort(keys.begin(), keys.end());
    // first() must not be asked for more elements than the list has, hence the minimum.
    QString summary = keys.first(std::min<qsizetype>(8, keys.size())).join(u',');
    if (keys.size() > 8)
        summary += QStringLiteral(",+") + QString::number(keys.size() - 8);
    return summary;
}

} // namespace sorvel
