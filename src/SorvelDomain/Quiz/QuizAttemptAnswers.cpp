/*
 * Turns answers, telemetry, image sources and the server's answer records into JSON and back, and
 * hashes them. The plain structs each rely on constexpr tables that pair a JSON key with a member,
 * and the same tables drive decoding, encoding and hashing. The two variant types, the user answer
 * and the answer source, are written by hand because their JSON depends on the alternative they
 * hold. A record nests both and replaces unusable fields with fallbacks, while telemetry and a
 * standalone image insist on their required keys.
 */
#include "SorvelDomain/Quiz/QuizAttemptAnswers.h"

#include "SorvelDomain/Foundation/CompactJson.h"
#include "SorvelDomain/Foundation/JsonFields.h"

#include <QJsonArray>
#include <QStringList>
#include <algorithm>

namespace sorvel {

QList<QString> QuizAttemptUserAnswer::answerValues() const
{
    if (const auto* chosen = std::get_if<Options>(&value))
        return chosen->ids;
    // Text is the only other alternative, so std::get finds it once Options is ruled out.
    const QString& typed = std::get<Text>(value).text;
    // Only a text of length zero counts as no answer: " " still gives a list with one entry.
    return typed.isEmpty() ? QList<QString>() : QList<QString>{typed};
}

QString QuizAttemptUserAnswer::displayText() const
{
    // Ids "a" and "b" become two lines. An empty choice gives an empty string, just as an empty
    // text does, so the result does not tell the two kinds apart.
    if (const auto* chosen = std::get_if<Options>(&value))
        return QStringList(chosen->ids).join(QLatin1Char('\n'));
    return std::get<Text>(value).text;
}

QuizAttemptUserAnswer QuizAttemptUserAnswer::fromJson(const QJsonValue& value)
{
    if (value.isArray()) {
        QList<QString> ids;
        for (const QJsonValue& element : value.toArray()) {
            // One element that is not a string discards the whole array: ["a", 3] reads as an
            // empty text, not as the single option "a".
            if (!element.isString())
                return text(QString());
            ids.append(element.toString());
        }
        // An empty array also ends here and reads as options without ids, which does not compare
        // equal to an empty text.
        return options(std::move(ids));
    }
    return text(value.isString() ? value.toString() : QString());
}

// The JSON shape is the only mark of the alternative: fromJson takes an array for options and a
// string for text, so no type key is written.
QJsonValue QuizAttemptUserAnswer::toJson() const
{
    if (const auto* chosen = std::get_if<Options>(&value))
        return json::encode(chosen->ids);
    return std::get<Text>(value).text;
}

size_t qHash(const QuizAttemptUserAnswer& answer, size_t seed)
{
    // The leading 1 or 0 mixes the held alternative into the hash, so an empty choice and an empty
    // text, which are unequal, feed it different input.
    if (const auto* chosen = std::get_if<QuizAttemptUserAnswer::Options>(&answer.value))
        return qHashMulti(seed, 1, chosen->ids);
    return qHashMulti(seed, 0, std::get<QuizAttemptUserAnswer::Text>(answer.value).text);
}

// Inside the parentheses each name means the parameter, not the member, so -5 hints are stored as
// 0 and 3 as 3. The explicit qint64 is needed because std::max cannot deduce one type from a
// qint64 and the int literal 0.
QuizAnswerTelemetry::QuizAnswerTelemetry(qint64 hintsUsed, std::optional<QuizAnswerConfidence> confidence,
                                         qint64 elapsedMs)
    : hintsUsed(std::max<qint64>(hintsUsed, 0)), confidence(confidence), elapsedMs(std::max<qint64>(elapsedMs, 0))
{
}

namespace {
constexpr auto telemetryFields = json::fields(json::required("hintsUsed", &QuizAnswerTelemetry::hintsUsed),
                                              json::optional("confidence", &QuizAnswerTelemetry::confidence),
                                              json::required("elapsedMs", &QuizAnswerTelemetry::elapsedMs));
} // namespace

QuizAnswerTelemetry QuizAnswerTelemetry::fromJson(const QJsonValue& value)
{
    return json::decodeFields(telemetryFields, value);
}

QJsonValue QuizAnswerTelemetry::toJson() const
{
    return json::encodeFields(telemetryFields, *this);
}

void QuizAnswerTelemetry::toJson(json::CompactWriter& out) const
{
    json::writeFields(telemetryFields, *this, out);
}

size_t qHash(const QuizAnswerTelemetry& telemetry, size_t seed)
{
    return json::hashFields(telemetryFields, telemetry, seed);
}

namespace {
using Image = QuizAttemptImageAnswerSource;

// Encoding and hashing use this table even for an image inside an answer source.
// embeddedImageFields below serves decoding only, so its keys must match these or an embedded
// value would be written and not read back.
constexpr auto imageFields = json::fields(json::required("imageHash", &Image::imageHash),
                                          json::required("storagePath", &Image::storagePath),
                                          json::required("contentType", &Image::contentType),
                                          json::required("size", &Image::size),
                                          json::optional("imageUrl", &Image::imageUrl),
                                          json::optional("interpretedAnswer", &Image::interpretedAnswer),
                                          json::optional("imageQuality", &Image::imageQuality));

// Falls back to "image/jpeg" when the key holds no usable string, where the standalone table would
// fail on a missing content type.
QString contentTypeOrJpeg(const json::Reader& in, const json::Key& key)
{
    return in.lenientValue<QString>(key, QStringLiteral("image/jpeg"));
}

// The same fields inside an answer source, where each falls back on its own.
constexpr auto embeddedImageFields = json::fields(json::lenientValue("imageHash", &Image::imageHash),
                                              json::lenientValue("storagePath", &Image::storagePath),
                                              json::custom("contentType", &Image::contentType, &contentTypeOrJpeg),
                                              json::lenientValue("size", &Image::size),
                                              json::lenient("imageUrl", &Image::imageUrl),
                                              json::lenient("interpretedAnswer", &Image::interpretedAnswer),
                                              json::lenient("imageQuality", &Image::imageQuality));
} // namespace

Image Image::fromJson(const QJsonValue& value)
{
    return json::decodeFields(imageFields, value);
}

QJsonValue Image::toJson() const
{
    return json::encodeFields(imageFields, *this);
}

size_t qHash(const Image& source, size_t seed)
{
    return json::hashFields(imageFields, source, seed);
}

QuizAttemptAnswerSource QuizAttemptAnswerSource::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    // The comparison is exact, so "Image" or a missing type leads to the typed source.
    if (in.lenient<QString>("type") != QLatin1StringView("image"))
        return text();
    // Hands on the same reader, because the image's keys sit beside "type" and not in an object of
    // their own.
    return image(json::decodeFields(embeddedImageFields, in));
}

QJsonValue QuizAttemptAnswerSource::toJson() const
{
    // Starts from the image's own object and adds "type" to it. The image table has no key of that
    // name, so nothing is overwritten.
    if (const Image* source = imageSource())
        return json::Writer(source->toJson().toObject()).set("type", QStringLiteral("image")).value();
    return json::Writer().set("type", QStringLiteral("text")).value();
}

size_t qHash(const QuizAttemptAnswerSource& source, size_t seed)
{
    // The tag 1 goes into the seed before the image is hashed on top of it. A typed source has no
    // content, so its tag 0 is all there is to hash.
    if (const Image* image = source.imageSource())
        return qHash(*image, qHashMulti(seed, 1));
    return qHashMulti(seed, 0);
}

namespace {
using Record = QuizAttemptAnswerRecord;

// QuizAttemptUserAnswer::fromJson already turns malformed JSON into an empty text; the fallback
// here gives a record without the key the same result.
QuizAttemptUserAnswer userAnswerOrEmptyText(const json::Reader& in, const json::Key& key)
{
    return in.lenientValue<QuizAttemptUserAnswer>(key, QuizAttemptUserAnswer::text(QString()));
}

// An answer source that is not an object fails to read by itself. With this fallback
// "answerSource": 5 becomes a typed source and the rest of the record survives.
QuizAttemptAnswerSource answerSourceOrText(const json::Reader& in, const json::Key& key)
{
    return in.lenientValue<QuizAttemptAnswerSource>(key, QuizAttemptAnswerSource::text());
}

// No entry is required, so a record without "questionId" still decodes. Encoding and hashing use
// this table too.
constexpr auto answerRecordFields = json::fields(
    json::lenientValue("questionId", &Record::questionId),
    json::custom("userAnswer", &Record::userAnswer, &userAnswerOrEmptyText),
    json::lenient("answerHash", &Record::answerHash),
    json::lenientValue("status", &Record::status, QuizAttemptAnswerStatus::graded),
    json::lenient("grading", &Record::grading),
    json::custom("answerSource", &Record::answerSource, &answerSourceOrText),
    json::lenient("questionText", &Record::questionText),
    json::lenient("modelAnswer", &Record::modelAnswer),
    json::lenient("scoreCount", &Record::scoreCount),
    json::lenient("rubric", &Record::rubric),
    json::lenient("submittedAt", &Record::submittedAt),
    json::lenient("gradedAt", &Record::gradedAt),
    json::lenient("updatedAt", &Record::updatedAt),
    json::lenient("error", &Record::error),
    json::lenient("hintsUsed", &Record::hintsUsed),
    json::lenient("confidence", &Record::confidence),
    json::lenient("elapsedMs", &Record::elapsedMs));

// Keeps absent and zero apart: -3 becomes 0, 7 stays 7, and an empty optional stays empty instead
// of turning into 0.
std::optional<qint64> notNegative(std::optional<qint64> value)
{
    if (value && *value < 0)
        return 0;
    return value;
}

} // namespace

// Works on its own copy, which it changes and returns. Only hints and time are adjusted; a
// scoreCount passes through as given.
Record Record::make(Record fields)
{
    fields.hintsUsed = notNegative(fields.hintsUsed);
    fields.elapsedMs = notNegative(fields.elapsedMs);
    return fields;
}

// Decoded fields pass through make, so a "hintsUsed" of -2 is stored as 0. Telemetry has no such
// step in its decoder.
Record Record::fromJson(const QJsonValue& value)
{
    return make(json::decodeFields(answerRecordFields, value));
}

QJsonValue Record::toJson() const
{
    return json::encodeFields(answerRecordFields, *this);
}

size_t qHash(const Record& record, size_t seed)
{
    return json::hashFields(answerRecordFields, record, seed);
}

} // namespace sorvel
