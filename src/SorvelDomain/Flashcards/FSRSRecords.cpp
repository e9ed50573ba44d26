#include "SorvelDomain/Flashcards/FSRSRecords.h"

#include "SorvelDomain/Foundation/Hash.h"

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

FSRSCard FSRSCard::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.due = in.required<QDateTime>("due"),
            .stability = in.required<double>("stability"),
            .difficulty = in.required<double>("difficulty"),
            .elapsedDays = in.required<qint64>("elapsed_days"),
            .scheduledDays = in.required<qint64>("scheduled_days"),
            .reps = in.required<qint64>("reps"),
            .lapses = in.required<qint64>("lapses"),
            .state = in.required<FSRSState>("state"),
            .lastReview = in.optional<QDateTime>("last_review"),
            .dueTs = in.optional<QDateTime>("dueTs"),
            .firstReview = in.optional<QDateTime>("first_review")};
}

QJsonValue FSRSCard::toJson() const
{
    return json::Writer()
        .set("due", due)
        .set("stability", stability)
        .set("difficulty", difficulty)
        .set("elapsed_days", elapsedDays)
        .set("scheduled_days", scheduledDays)
        .set("reps", reps)
        .set("lapses", lapses)
        .set("state", state)
        .setIfPresent("last_review", lastReview)
        .setIfPresent("dueTs", dueTs)
        .setIfPresent("first_review", firstReview)
        .value();
}

FSRSReviewLog FSRSReviewLog::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.rating = in.required<FSRSRating>("rating"),
            .state = in.required<FSRSState>("state"),
            .due = in.required<QDateTime>("due"),
            .stability = in.required<double>("stability"),
            .difficulty = in.required<double>("difficulty"),
            .elapsedDays = in.required<qint64>("elapsed_days"),
            .lastElapsedDays = in.required<qint64>("last_elapsed_days"),
            .scheduledDays = in.required<qint64>("scheduled_days"),
            .review = in.required<QDateTime>("review")};
}

QJsonValue FSRSReviewLog::toJson() const
{
    return json::Writer()
        .set("rating", rating)
        .set("state", state)
        .set("due", due)
        .set("stability", stability)
        .set("difficulty", difficulty)
        .set("elapsed_days", elapsedDays)
        .set("last_elapsed_days", lastElapsedDays)
        .set("scheduled_days", scheduledDays)
        .set("review", review)
        .value();
}

FSRSReviewDetails FSRSReviewDetails::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.type = in.required<QString>("type"),
            .card = in.required<FSRSCard>("card"),
            .lastLog = in.optional<FSRSReviewLog>("lastLog")};
}

QJsonValue FSRSReviewDetails::toJson() const
{
    return json::Writer().set("type", type).set("card", card).setIfPresent("lastLog", lastLog).value();
}

size_t qHash(const FSRSCard& card, size_t seed)
{
    return qHashMulti(seed, card.due, card.stability, card.difficulty, card.elapsedDays, card.scheduledDays,
                      card.reps, card.lapses, int(card.state), hashOptional(card.lastReview),
                      hashOptional(card.dueTs), hashOptional(card.firstReview));
}

size_t qHash(const FSRSReviewLog& log, size_t seed)
{
    return qHashMulti(seed, int(log.rating), int(log.state), log.due.toMSecsSinceEpoch(), log.stability,
                      log.difficulty, log.elapsedDays, log.lastElapsedDays, log.scheduledDays,
                      log.review.toMSecsSinceEpoch());
}

size_t qHash(const FSRSReviewDetails& details, size_t seed)
{
    return qHashMulti(seed, details.type, details.card, hashOptional(details.lastLog));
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
