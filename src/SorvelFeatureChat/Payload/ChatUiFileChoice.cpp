/*
 * Reads a file choice card straight out of its raw dictionary and builds such a card from an offer
 * under an answer. The accessors keep no decoded copy: a call looks its key up in raw again, so a
 * change to raw shows at the next call. File lists pass through decodeOptions, which leaves out
 * records it cannot use. The card fromFileOffer returns uses the keys the accessors read, so it
 * can serve as raw.
 */
#include "SorvelFeatureChat/Payload/ChatUiFileChoice.h"

#include <QSet>
#include <cmath>

namespace sorvel {

namespace {

std::optional<QString> textAt(const AnyCodable::Object& object, const char* key)
{
    const auto found = object.constFind(QLatin1String(key));
    if (found == object.constEnd() || !found->asString())
        return std::nullopt;
    return *found->asString();
}

// Unlike textAt, this returns a present value whatever its type; the callers test the type
// themselves.
std::optional<AnyCodable> valueAt(const AnyCodable::Object& object, const char* key)
{
    const auto found = object.constFind(QLatin1String(key));
    return found == object.constEnd() ? std::nullopt : std::optional(*found);
}

} // namespace

std::optional<ChatUiFileChoice::Option> ChatUiFileChoice::Option::fromValue(const AnyCodable& value)
{
    const AnyCodable::Object* object = value.asObject();
    if (!object)
        return std::nullopt;
    const std::optional<QString> subjectId = textAt(*object, "subjectId");
    const std::optional<QString> fileHash = textAt(*object, "fileHash");
    // An empty subject id passes, an empty hash does not: the hash identifies the file and is also
    // the fallback label below.
    if (!subjectId || !fileHash || fileHash->isEmpty())
        return std::nullopt;
    Option option;
    option.ref = {*subjectId, *fileHash};
    option.label = textAt(*object, "label").value_or(*fileHash);
    option.subjectName = textAt(*object, "subjectName");
    option.reason = textAt(*object, "reason");
    const auto preselected = valueAt(*object, "preselected");
    option.preselected = preselected && preselected->asBool() && *preselected->asBool();
    option.state = textAt(*object, "state").value_or(QStringLiteral("ready"));
    // A value that is no whole number leaves pct unset: 42.0 gives 42, 42.5 gives nothing.
    if (const auto pct = valueAt(*object, "pct"))
        option.pct = intValue(*pct);
    return option;
}

QString ChatUiFileChoice::id() const
{
    return textAt(raw, "choiceId").value_or(QString());
}

std::optional<QString> ChatUiFileChoice::offerKind() const
{
    return textAt(raw, "offerKind");
}

QList<ChatUiFileChoice::Option> ChatUiFileChoice::options() const
{
    return decodeOptions(valueAt(raw, "options"));
}

QString ChatUiFileChoice::state() const
{
    return textAt(raw, "state").value_or(QStringLiteral("open"));
}

QString ChatUiFileChoice::confidence() const
{
    return textAt(raw, "confidence").value_or(QStringLiteral("close"));
}

QList<ChatUiFileChoice::Option> ChatUiFileChoice::chosenFiles() const
{
    if (const auto chosen = valueAt(raw, "chosen"); chosen && chosen->asObject()) {
        // The reference points into the copy held by chosen, which lives until the end of this if
        // statement.
        const AnyCodable::Object& object = *chosen->asObject();
        // The test is for the key, not for a usable list: {"files": []} gives an empty result and
        // does not fall back to "searched".
        if (object.contains(QStringLiteral("files")))
            return decodeOptions(object.value(QStringLiteral("files")));
    }
    return decodeOptions(valueAt(raw, "searched"));
}

QStringList ChatUiFileChoice::searchedFiles() const
{
    QStringList labels;
    for (const Option& option : chosenFiles())
        labels << option.label;
    return labels;
}

QList<ChatUiFileChoice::Option> ChatUiFileChoice::decodeOptions(const std::optional<AnyCodable>& value)
{
    QList<Option> out;
    if (!value || !value->asArray())
        return out;
    for (const AnyCodable& element : *value->asArray())
        if (auto option = Option::fromValue(element))
            out.append(std::move(*option));
    return out;
}

std::optional<qint64> ChatUiFileChoice::intValue(const AnyCodable& value)
{
    // An integer is returned without a detour through double, which cannot hold every whole number
    // above 2^53.
    if (const qint64* whole = value.asInteger())
        return *whole;
    if (const double* number = value.asNumber()) {
        // Beyond ±2^63 no double converts; such counts are not meant anyway.
        if (!std::isfinite(*number) || std::trunc(*number) != *number || *number < -9.2233720368547758e18 ||
            *number >= 9.2233720368547758e18)
            return std::nullopt;
        // The lower bound is let through and the upper one is not, because qint64 ends at 2^63 -
        // 1: -2^63 converts, while 2^63 would overflow in this cast.
        return qint64(*number);
    }
    return std::nullopt;
}

std::optional<AnyCodable::Object> ChatUiFileChoice::fromFileOffer(const std::optional<ChatMessagePayload>& offer)
{
    if (!offer)
        return std::nullopt;
    const std::optional<QString> choiceId = textAt(offer->raw, "choiceId");
    if (!choiceId || choiceId->isEmpty())
        return std::nullopt;
    const QString kind = textAt(offer->raw, "kind").value_or(QStringLiteral("change"));
    const std::optional<AnyCodable> searched = valueAt(offer->raw, "searched");

    AnyCodable::Array files;
    QSet<QString> seen;
    // For a change, searched files A and B with options B and C give A, B, C, the first two
    // preselected; the second B is dropped because its hash is already in seen. For any other kind
    // the searched files are not merged in, and the same offer gives B, C.
    if (kind == QLatin1String("change") && searched && searched->asArray())
        for (const AnyCodable& element : *searched->asArray()) {
            const AnyCodable::Object* object = element.asObject();
            if (!object)
                continue;
            AnyCodable::Object file = *object;
            file.insert(QStringLiteral("preselected"), AnyCodable::boolean(true));
            // The hash must be read before file is moved into the list. A record without one is
            // still appended here; decodeOptions skips it when the card is read.
            if (const auto hash = textAt(file, "fileHash"))
                seen.insert(*hash);
            files.append(AnyCodable::object(std::move(file)));
        }
    if (const auto options = valueAt(offer->raw, "options"); options && options->asArray())
        for (const AnyCodable& element : *options->asArray()) {
            const AnyCodable::Object* object = element.asObject();
            const std::optional<QString> hash = object ? textAt(*object, "fileHash") : std::nullopt;
            if (!hash || seen.contains(*hash))
                continue;
            seen.insert(*hash);
            // Options go in unchanged, so their own "preselected" value counts.
            files.append(element);
        }

    AnyCodable::Object card;
    card.insert(QStringLiteral("choiceId"), AnyCodable::string(*choiceId));
    card.insert(QStringLiteral("state"), AnyCodable::string(QStringLiteral("open")));
    // The offer's kind moves to "offerKind", because "kind" names the type of card and
    // ChatUiPayload::toJson sets it to "file_choice".
    card.insert(QStringLiteral("offerKind"), AnyCodable::string(kind));
    card.insert(QStringLiteral("options"), AnyCodable::array(std::move(files)));
    // Stored for every kind of offer: the new card has no "chosen" yet, so chosenFiles falls back
    // to this list.
    card.insert(QStringLiteral("searched"), searched.value_or(AnyCodable::array({})));
    return card;
}

} // namespace sorvel
