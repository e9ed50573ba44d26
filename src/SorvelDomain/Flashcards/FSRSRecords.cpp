/*
 * Stores the scheduling records as JSON and converts them to and from the scheduler's own types.
 * One field table per record drives its reading, writing and hashing, while the codecs at the end
 * turn raw numbers into states and ratings and refuse unknown ones. For a review, a stored card
 * becomes a scheduler card, the scheduler computes an outcome per rating, and the outcome is
 * turned back into a stored card and log. Stored times are date-times and stored day counts are
 * whole, whereas the scheduler works with millisecond instants and floating-point days.
 */
#include "SorvelDomain/Flashcards/FSRSRecords.h"

#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/JsonFields.h"

#include <QCoreApplication>

#include <cmath>
#include <limits>

namespace sorvel {

std::optional<FSRSState> fsrsStateFromRaw(qint64 raw)
{
    // Checked before the cast, because a cast would also accept a number that names no state: 3
    // passes, -1 and 4 give nothing.
    if (raw < 0 || raw > 3)
        return std::nullopt;
    return FSRSState(raw);
}

std::optional<FSRSRating> fsrsRatingFromRaw(qint64 raw)
{
    // Ratings have one value more than states, so 4 passes here and 5 does not.
    if (raw < 0 || raw > 4)
        return std::nullopt;
    return FSRSRating(raw);
}

namespace {
// The keys mix two spellings, such as elapsed_days and dueTs, so a key cannot be worked out from
// its member's name. Changing one stops existing records from being read under it.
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
// Unlike the card, a log has no optional entries.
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

// A member missing from the field table would be missing from the hash as well as from the JSON.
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

// Conversions between the stored records and the scheduler.
namespace {

// Only the instant is kept; the time zone of the date is lost, and date() below gives UTC back.
FSRSInstant instant(const QDateTime& date)
{
    return FSRSInstant(std::chrono::milliseconds(date.toMSecsSinceEpoch()));
}

// The UTC time spec rather than the UTC zone: a date-time in a zone is a shared allocation made
// through a zone lookup, and every review makes sixteen of these. Both are the same instant and
// read and write as the same text.
QDateTime date(FSRSInstant instant)
{
    return QDateTime::fromMSecsSinceEpoch(instant.time_since_epoch().count(), Qt::UTC);
}

// Half away from zero. Counts the records cannot hold (not finite, beyond 64 bits) do not come out of
// the scheduler for real cards; they are held at the nearest whole number that fits, NaN at 0.
qint64 wholeDays(double days)
{
    // Has to come first: NaN compares false with both limits and would reach the cast at the end,
    // where its result is undefined.
    if (std::isnan(days))
        return 0;
    // For example, 2.4 gives 2, 2.5 gives 3 and -2.5 gives -3.
    const double whole = std::round(days);
    // The largest qint64, 2^63 - 1, has no exact double, so the upper test is "at or above 2^63".
    // The lowest, -2^63, is exact and still fits, so the lower test is strict.
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (whole >= limit)
        return std::numeric_limits<qint64>::max();
    if (whole < -limit)
        return std::numeric_limits<qint64>::min();
    return qint64(whole);
}

} // namespace

// A card without a last review passes its due time instead, since the scheduler's card takes a
// plain instant. The dueTs and firstReview fields have no counterpart there and are left behind.
FSRSScheduler::Card FSRSCard::schedulerCard() const
{
    return {.due = instant(due),
            .stability = stability,
            .difficulty = difficulty,
            .elapsedDays = double(elapsedDays),
            .scheduledDays = double(scheduledDays),
            .reps = reps,
            .lapses = lapses,
            .status = state,
            .lastReview = instant(lastReview.value_or(due))};
}

// Not a full inverse of schedulerCard(): dueTs and firstReview come back empty, and a missing last
// review comes back filled. A caller that wants to keep the first two must copy them from the old
// card.
FSRSCard FSRSCard::fromSchedulerCard(const FSRSScheduler::Card& card)
{
    return {.due = date(card.due),
            .stability = card.stability,
            .difficulty = card.difficulty,
            .elapsedDays = wholeDays(card.elapsedDays),
            .scheduledDays = wholeDays(card.scheduledDays),
            .reps = card.reps,
            .lapses = card.lapses,
            .state = card.status,
            .lastReview = date(card.lastReview),
            .dueTs = std::nullopt,
            .firstReview = std::nullopt};
}

// Schedules the card once, which yields an outcome for each rating, and returns the seconds from
// now to each outcome's due time. The stored card is not changed.
QMap<FlashcardReviewRating, double> FSRSCard::intervalPreview(const std::optional<FSRSCard>& card, const QDateTime& now,
                                                              const QVariantMap& settings)
{
    // Settings whose type is not "fsrs" are not an error; they give the default parameters.
    const FSRSScheduler scheduler(FSRSParameters::fromDictionary(settings));
    // The same instant serves as review time and as the start of each interval, so the previews do
    // not depend on how long the calculation takes.
    const FSRSInstant at = instant(now);
    // A new card's last review does not enter its schedule, so `now` serves for it.
    const FSRSScheduler::Result result =
        scheduler.repeat(card ? card->schedulerCard() : FSRSScheduler::Card::makeNew(at), at);

    QMap<FlashcardReviewRating, double> preview;
    for (FlashcardReviewRating rating : {FlashcardReviewRating::again, FlashcardReviewRating::hard,
                                         FlashcardReviewRating::good, FlashcardReviewRating::easy}) {
        // The count is in milliseconds and is made a double before the division, which keeps
        // fractions: a due time 1500 ms ahead gives 1.5.
        const double seconds = double((result[rating].card.due - at).count()) / 1000;
        // A due time at or before now shows as 0, never as a negative interval.
        preview.insert(rating, seconds > 0 ? seconds : 0);
    }
    return preview;
}

// Joins two scheduler values: the rating, state, day counts and review time come from the log,
// while due, stability and difficulty come from the card. The caller must therefore pass the card
// that belongs in the record, along with the earlier elapsed days, which neither value supplies
// here.
FSRSReviewLog FSRSReviewLog::fromSchedulerLog(const FSRSScheduler::ReviewLog& log, const FSRSScheduler::Card& card,
                                              double lastElapsedDays)
{
    // The scheduler numbers its ratings one lower than the records do, so its 0 is stored as 1 and
    // its 3 as 4. A 4 would become 5, which is no rating, and is refused below.
    const std::optional<FSRSRating> rating = fsrsRatingFromRaw(qint64(log.rating) + 1);
    // Manual is a valid rating when a record is read from JSON, but it is not accepted as the
    // outcome of a scheduled review.
    if (!rating || *rating == FSRSRating::manual)
        throw SorvelError::validation(QCoreApplication::translate("sorvel", "FSRS log missing rating"));
    return {.rating = *rating,
            .state = log.status,
            .due = date(card.due),
            .stability = card.stability,
            .difficulty = card.difficulty,
            .elapsedDays = wholeDays(log.elapsedDays),
            .lastElapsedDays = wholeDays(lastElapsedDays),
            .scheduledDays = wholeDays(log.scheduledDays),
            .review = date(log.review)};
}

} // namespace sorvel

namespace sorvel::json {

// An unknown number fails the read instead of falling back to a default state, so a damaged record
// is not taken for a card in some other state.
FSRSState Codec<FSRSState>::decode(const QJsonValue& v)
{
    const qint64 raw = Codec<qint64>::decode(v);
    if (auto state = fsrsStateFromRaw(raw))
        return *state;
    throw DecodingError::dataCorrupted(QStringLiteral("Cannot initialize FSRSState from invalid raw value %1").arg(raw));
}

// Follows the same path with the wider rating range: a raw 4 is read here, though it would fail as
// a state.
FSRSRating Codec<FSRSRating>::decode(const QJsonValue& v)
{
    const qint64 raw = Codec<qint64>::decode(v);
    if (auto rating = fsrsRatingFromRaw(raw))
        return *rating;
    throw DecodingError::dataCorrupted(QStringLiteral("Cannot initialize FSRSRating from invalid raw value %1").arg(raw));
}

} // namespace sorvel::json
