/*
 * Reads and writes the tutor profile records as JSON and works out which tones and what
 * instruction length the settings offer. The strict records get both directions from a field table
 * through one macro. The option records are coded by hand, because they look for an object first
 * and give an empty record instead of failing. allowedTones, resolveTone and
 * customInstructionsLimit then read those options and fall back to built-in values wherever a
 * level is absent.
 */
#include "SorvelDomain/Chat/TovoProfile.h"

#include "SorvelDomain/Foundation/JsonFields.h"

namespace sorvel {

namespace {

// Here and in the tables below, a required entry names a plain member and an optional entry a
// std::optional one, so a change of a member's type means a change of its entry too.
constexpr auto botFields = json::fields(
    json::required("emoji", &TovoBotConfig::emoji),
    json::required("tone", &TovoBotConfig::tone),
    json::required("teachingStyle", &TovoBotConfig::teachingStyle),
    json::required("capabilities", &TovoBotConfig::capabilities),
    json::required("standingInstructions", &TovoBotConfig::standingInstructions),
    json::required("proactiveEagerness", &TovoBotConfig::proactiveEagerness));

constexpr auto reminderFields = json::fields(
    json::required("webEnabled", &TovoReminderConfig::webEnabled),
    json::optional("pushEnabled", &TovoReminderConfig::pushEnabled),
    json::optional("quietHoursStart", &TovoReminderConfig::quietHoursStart),
    json::optional("quietHoursEnd", &TovoReminderConfig::quietHoursEnd),
    json::optional("reminderHourLocal", &TovoReminderConfig::reminderHourLocal));

constexpr auto grantFields = json::fields(
    json::required("subjectId", &TovoAutonomyGrant::subjectId),
    json::required("mode", &TovoAutonomyGrant::mode),
    json::required("updatedAt", &TovoAutonomyGrant::updatedAt));

constexpr auto projectionFields = json::fields(
    json::required("name", &TovoProjection::name),
    json::required("title", &TovoProjection::title),
    json::required("description", &TovoProjection::description),
    json::required("content", &TovoProjection::content));

// Missing or null: none; anything else is read by the record's lenient reader.
std::optional<TovoProfileOptions> readOptions(const json::Reader& in, const json::Key& key)
{
    // This check must come first: the result of find is dereferenced, and null has to become no
    // options, not an empty record.
    if (!in.has(key))
        return std::nullopt;
    return TovoProfileOptions::fromJson(*in.find(key));
}

// The options entry has a reader of its own so that a malformed value gives an empty record while
// the entries around it stay strict.
constexpr auto profileFields = json::fields(
    json::required("userId", &TovoProfile::userId),
    json::required("createdAt", &TovoProfile::createdAt),
    json::required("updatedAt", &TovoProfile::updatedAt),
    json::required("defaultAgentId", &TovoProfile::defaultAgentId),
    json::required("bot", &TovoProfile::bot),
    json::required("reminders", &TovoProfile::reminders),
    json::required("autonomyGrants", &TovoProfile::autonomyGrants),
    json::custom("options", &TovoProfile::options, readOptions),
    json::optional("chatFileChoice", &TovoProfile::chatFileChoice));

constexpr auto gatesFields = json::fields(
    json::required("onboardingComplete", &TovoBootstrapGates::onboardingComplete),
    json::required("webReady", &TovoBootstrapGates::webReady));

constexpr auto bootstrapFields = json::fields(
    json::required("profile", &TovoBootstrapResponse::profile),
    json::optional("defaultThread", &TovoBootstrapResponse::defaultThread),
    json::required("projections", &TovoBootstrapResponse::projections),
    json::required("gates", &TovoBootstrapResponse::gates),
    json::optional("capabilities", &TovoBootstrapResponse::capabilities));

constexpr auto updateFields = json::fields(
    json::optional("bot", &TovoProfileUpdate::bot),
    json::optional("reminders", &TovoProfileUpdate::reminders));

// One shared string, built on first use. The tone is both a built-in choice and the fallback in
// resolveTone, and the two must be spelled alike.
const QString& pragmatic()
{
    static const QString tone = QStringLiteral("pragmatic");
    return tone;
}

} // namespace

// Defines both directions from one table, so reading and writing cannot drift apart on a key. It
// suits only records that hand any value straight to the table; the option records must turn away
// a non-object first.
#define SORVEL_TABLE_CODING(Type, table)                                                                  \
    Type Type::fromJson(const json::Value& value) { return json::decodeFields(table, json::Reader(value)); } \
    QJsonValue Type::toJson() const { return json::encodeFields(table, *this); }

SORVEL_TABLE_CODING(TovoBotConfig, botFields)
SORVEL_TABLE_CODING(TovoReminderConfig, reminderFields)
SORVEL_TABLE_CODING(TovoAutonomyGrant, grantFields)
SORVEL_TABLE_CODING(TovoProjection, projectionFields)
SORVEL_TABLE_CODING(TovoProfile, profileFields)
SORVEL_TABLE_CODING(TovoBootstrapGates, gatesFields)
SORVEL_TABLE_CODING(TovoBootstrapResponse, bootstrapFields)
SORVEL_TABLE_CODING(TovoProfileUpdate, updateFields)

#undef SORVEL_TABLE_CODING

namespace {
// The key "default" is a C++ keyword, hence the different member name. A malformed "values" is
// dropped on its own, and a good "default" beside it still counts.
constexpr auto tovoProfileOptionsToneFields = json::fields(
    json::lenient("values", &TovoProfileOptions::Tone::values),
    json::lenient("default", &TovoProfileOptions::Tone::defaultValue));
} // namespace

TovoProfileOptions::Tone TovoProfileOptions::Tone::fromJson(const json::Value& value)
{
    // Text, a number or an array in place of the object gives a record with both fields absent.
    if (!value.isObject())
        return {};
    return json::decodeFields(tovoProfileOptionsToneFields, json::Reader(value));
}

QJsonValue TovoProfileOptions::Tone::toJson() const { return json::encodeFields(tovoProfileOptionsToneFields, *this); }

namespace {
constexpr auto tovoProfileOptionsCustomInstructionsFields = json::fields(
    json::lenient("maxLength", &TovoProfileOptions::CustomInstructions::maxLength));
} // namespace

TovoProfileOptions::CustomInstructions TovoProfileOptions::CustomInstructions::fromJson(const json::Value& value)
{
    if (!value.isObject())
        return {};
    return json::decodeFields(tovoProfileOptionsCustomInstructionsFields, json::Reader(value));
}

QJsonValue TovoProfileOptions::CustomInstructions::toJson() const
{
    return json::encodeFields(tovoProfileOptionsCustomInstructionsFields, *this);
}

TovoProfileOptions TovoProfileOptions::fromJson(const json::Value& value)
{
    if (!value.isObject())
        return {};
    const json::Reader in(value);
    TovoProfileOptions options;
    // A missing or null key leaves the part absent, while a wrong shape gives a present but empty
    // part: "tone": 5 sets a Tone without values, which allowedTones treats like no tone at all.
    if (in.has("tone"))
        options.tone = Tone::fromJson(*in.find("tone"));
    if (in.has("customInstructions"))
        options.customInstructions = CustomInstructions::fromJson(*in.find("customInstructions"));
    return options;
}

QJsonValue TovoProfileOptions::toJson() const
{
    return json::Writer().setIfPresent("tone", tone).setIfPresent("customInstructions", customInstructions).value();
}

QList<QString> TovoProfileOptions::defaultTones()
{
    return {QStringLiteral("friendly"), pragmatic(), QStringLiteral("brutally_honest")};
}

QList<QString> TovoProfileOptions::allowedTones(const std::optional<TovoProfileOptions>& options)
{
    const QList<QString> known = defaultTones();
    QList<QString> offered;
    if (options && options->tone && options->tone->values) {
        // A server list of brutally_honest, sarcastic, friendly, brutally_honest gives
        // brutally_honest, friendly: the unknown tone and the repeat are dropped. The comparison
        // is case-sensitive.
        for (const QString& tone : *options->tone->values) {
            if (known.contains(tone) && !offered.contains(tone))
                offered.append(tone);
        }
    }
    return offered.isEmpty() ? known : offered;
}

QString TovoProfileOptions::resolveTone(const QString& savedTone, const std::optional<TovoProfileOptions>& options)
{
    const QList<QString> offered = allowedTones(options);
    if (offered.contains(savedTone))
        return savedTone;
    if (options && options->tone && options->tone->defaultValue && offered.contains(*options->tone->defaultValue))
        return *options->tone->defaultValue;
    if (offered.contains(pragmatic()))
        return pragmatic();
    return offered.first();
}

qint64 TovoProfileOptions::customInstructionsLimit(const std::optional<TovoProfileOptions>& options)
{
    // The tests run from the outside in, since each optional may be dereferenced only once it is
    // known to be set. A limit of 250 is taken as it is; 0 or -5 counts as none given.
    if (options && options->customInstructions && options->customInstructions->maxLength
        && *options->customInstructions->maxLength > 0)
        return *options->customInstructions->maxLength;
    return defaultCustomInstructionsLimit;
}

} // namespace sorvel
