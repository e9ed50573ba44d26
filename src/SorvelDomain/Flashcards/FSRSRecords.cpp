#include "SorvelDomain/Flashcards/FSRSRecords.h"

#include "SorvelDomain/Foundation/JsonFields.h"

namespace sorvel {

std::optional<FSRSState> fsrsStateFromRaw(qint64 raw)
{
    if (raw < 0 || raw > 3)
        return std::nullopt;
    return FSRSState(raw);
}

std::optional<FSRSRating> fsrsRatingFromRaw(qint64 raw)
{
    if (raw < 0 || raw > 4)
        return std::nullopt;
    return FSRSRating(raw);
}

namespace {
constexpr auto fsrsCardFields = json::fields(
    json::required("due", &FSRSCard::due),
    json::required("stability", &FSRSCard::stability),
    json::required("difficulty", &FSRSCard::difficulty),
    json::required("elapsed_days", &FSRSCard::elapsedDays),
    json::required("scheduled_days", &FSRSCard::scheduledDays),
    json::required("reps", &FSRSCard::reps),
    json::required("lapses", &FSRSCard::lapses),
    json::required("state", &FSRSCard::state),
    json::optional("last_review", &FSRSCard::lastReview),
    json::optional("dueTs", &FSRSCard::dueTs),
    json::optional("first_review", &FSRSCard::firstReview));
} // namespace

FSRSCard FSRSCard::fromJson(const QJsonValue& value)
{
    return json::decodeFields(fsrsCardFields, value);
}

QJsonValue FSRSCard::toJson() const
{
    return json::encodeFields(fsrsCardFields, *this);
}

namespace {
constexpr auto fsrsReviewLogFields = json::fields(
    json::required("rating", &FSRSReviewLog::rating),
    json::required("state", &FSRSReviewLog::state),
    json::required("due", &FSRSReviewLog::due),
    json::required("stability", &FSRSReviewLog::stability),
    json::required("difficulty", &FSRSReviewLog::difficulty),
    json::required("elapsed_days", &FSRSReviewLog::elapsedDays),
    json::required("last_elapsed_days", &FSRSReviewLog::lastElapsedDays),
    json::required("scheduled_days", &FSRSReviewLog::scheduledDays),
    json::required("review", &FSRSReviewLog::review));
} // namespace

FSRSReviewLog FSRSReviewLog::fromJson(const QJsonValue& value)
{
    return json::decodeFields(fsrsReviewLogFields, value);
}

QJsonValue FSRSReviewLog::toJson() const
{
    return json::encodeFields(fsrsReviewLogFields, *this);
}

namespace {
constexpr auto fsrsReviewDetailsFields = json::fields(
    json::required("type", &FSRSReviewDetails::type),
    json::required("card", &FSRSReviewDetails::card),
    json::optional("lastLog", &FSRSReviewDetails::lastLog));
} // namespace

FSRSReviewDetails FSRSReviewDetails::fromJson(const QJsonValue& value)
{
    return json::decodeFields(fsrsReviewDetailsFields, value);
}

QJsonValue FSRSReviewDetails::toJson() const
{
    return json::encodeFields(fsrsReviewDetailsFields, *this);
}

size_t qHash(const FSRSCard& card, size_t seed)
{
    return json::hashFields(fsrsCardFields, card, seed);
}

size_t qHash(const FSRSReviewLog& log, size_t seed)
{
    return json::hashFields(fsrsReviewLogFields, log, seed);
}

size_t qHash(const FSRSReviewDetails& details, size_t seed)
{
    return json::hashFields(fsrsReviewDetailsFields, details, seed);
}

} // namespace sorvel

namespace sorvel::json {

FSRSState Codec<FSRSState>::decode(const QJsonValue& v)
{
    const qint64 raw = Codec<qint64>::decode(v);
    if (auto state = fsrsStateFromRaw(raw))
        return *state;
    throw DecodingError::dataCorrupted(QStringLiteral("Cannot initialize FSRSState from invalid raw value %1").arg(raw));
}

FSRSRating Codec<FSRSRating>::decode(const QJsonValue& v)
{
    const qint64 raw = Codec<qint64>::decode(v);
    if (auto rating = fsrsRatingFromRaw(raw))
        return *rating;
    throw DecodingError::dataCorrupted(QStringLiteral("Cannot initialize FSRSRating from invalid raw value %1").arg(raw));
}

} // namespace sorvel::json
