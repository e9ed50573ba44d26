#pragma once

#include "SorvelDomain/Flashcards/FSRSScheduler.h"
#include "SorvelDomain/Flashcards/FlashcardReviewRating.h"
#include "SorvelDomain/Foundation/Json.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QString>
#include <optional>

namespace sorvel {

// Grade of a review log; `manual` marks an entry that no grade produced.
enum class FSRSRating { manual = 0, again = 1, hard = 2, good = 3, easy = 4 };

// Exact raw values only; anything else (negative numbers included) gives nothing.
std::optional<FSRSState> fsrsStateFromRaw(qint64 raw);
std::optional<FSRSRating> fsrsRatingFromRaw(qint64 raw);
inline int rawValue(FSRSState state) { return int(state); }
inline int rawValue(FSRSRating rating) { return int(rating); }

// Scheduling state of one card. Keys are snake_case except "dueTs".
struct FSRSCard {
    QDateTime due;
    double stability = 0;
    double difficulty = 0;
    qint64 elapsedDays = 0;
    qint64 scheduledDays = 0;
    qint64 reps = 0;
    qint64 lapses = 0;
    FSRSState state = FSRSState::new_;
    std::optional<QDateTime> lastReview;
    // A second record of the due instant; readers that need the effective due prefer it.
    std::optional<QDateTime> dueTs;
    std::optional<QDateTime> firstReview;

    // The instant the card is really due: `dueTs` when present, else `due`.
    QDateTime effectiveDue() const { return dueTs.value_or(due); }

    // The card as the scheduler takes it; a card never given a last review counts as last reviewed
    // when it fell due.
    FSRSScheduler::Card schedulerCard() const;
    // The scheduler's card with its day counts rounded half away from zero; `dueTs` and
    // `firstReview` stay absent for the caller to fill.
    static FSRSCard fromSchedulerCard(const FSRSScheduler::Card& card);
    // Seconds from `now` until the card would be due under each rating (0 for an instant already
    // past), with the parameters of the subject's review settings. Without a card, a new card due
    // now is scheduled.
    static QMap<FlashcardReviewRating, double> intervalPreview(const std::optional<FSRSCard>& card, const QDateTime& now,
                                                               const QVariantMap& settings);

    static FSRSCard fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const FSRSCard&) const = default;
};

// Log of one review.
struct FSRSReviewLog {
    FSRSRating rating = FSRSRating::manual;
    FSRSState state = FSRSState::new_;
    QDateTime due;
    double stability = 0;
    double difficulty = 0;
    qint64 elapsedDays = 0;
    qint64 lastElapsedDays = 0;
    qint64 scheduledDays = 0;
    QDateTime review;

    // The log of one scheduled review: rating and status from the scheduler's log, due date, stability
    // and difficulty from the card that review produced, day counts rounded half away from zero.
    // Throws SorvelError.validation for a rating that has no FSRSRating.
    static FSRSReviewLog fromSchedulerLog(const FSRSScheduler::ReviewLog& log, const FSRSScheduler::Card& card,
                                          double lastElapsedDays);

    static FSRSReviewLog fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const FSRSReviewLog&) const = default;
};

// The spaced-repetition envelope stored with a card. The system only ever builds "fsrs" details;
// decoding keeps whatever type text it finds, the document readers check it.
struct FSRSReviewDetails {
    QString type = QStringLiteral("fsrs");
    FSRSCard card;
    std::optional<FSRSReviewLog> lastLog;

    static FSRSReviewDetails make(FSRSCard card, std::optional<FSRSReviewLog> lastLog = std::nullopt)
    {
        return {QStringLiteral("fsrs"), std::move(card), std::move(lastLog)};
    }

    static FSRSReviewDetails fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const FSRSReviewDetails&) const = default;
};

size_t qHash(const FSRSCard& card, size_t seed = 0);
size_t qHash(const FSRSReviewLog& log, size_t seed = 0);
size_t qHash(const FSRSReviewDetails& details, size_t seed = 0);

} // namespace sorvel

namespace sorvel::json {

template <>
struct Codec<FSRSState> {
    static FSRSState decode(const QJsonValue& v);
    static QJsonValue encode(FSRSState v) { return rawValue(v); }
};

template <>
struct Codec<FSRSRating> {
    static FSRSRating decode(const QJsonValue& v);
    static QJsonValue encode(FSRSRating v) { return rawValue(v); }
};

} // namespace sorvel::json
