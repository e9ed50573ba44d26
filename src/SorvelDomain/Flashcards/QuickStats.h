#pragma once

#include "SorvelDomain/Flashcards/CardMeta.h"

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QTimeZone>
#include <QVariantMap>
#include <optional>

namespace sorvel {

// Deck counters of a subject, a file or a card selection.
struct QuickStats {
    qint64 total = 0;
    // Unstarted cards the stored summary counts apart from `queued`; 0 from the calculator.
    qint64 unseen = 0;
    qint64 queued = 0;
    // unseen + queued: every card not yet started.
    qint64 inQueue = 0;
    qint64 due = 0;
    qint64 good = 0;
    qint64 buried = 0;
    qint64 suspended = 0;
    std::optional<qint64> learnedToday;

    static QuickStats fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const QuickStats&) const = default;
};

size_t qHash(const QuickStats& stats, size_t seed = 0);

// The calculator's view of one card.
struct QuickStatsCardSnapshot {
    bool isSuspended = false;
    bool isBuried = false;
    qint64 reps = 0;
    std::optional<QDateTime> due;
    std::optional<QDateTime> firstReviewDate;

    // From a card's metadata at `now`: suspended while the suspension end lies after now, buried
    // only when marked true, reps / due / first review from the FSRS card (dueTs before due).
    static QuickStatsCardSnapshot fromMeta(const std::optional<CardMeta>& meta, const QDateTime& now);
};

// Counts card snapshots at a moment. The study day runs midnight to midnight of the calendar day
// in `timeZone`, taken as yesterday between 00:00 and 03:59; the zone is always passed in so
// that the device's zone is never read behind the caller's back.
struct QuickStatsCalculator {
    static QuickStats calculate(const QList<QuickStatsCardSnapshot>& snapshots, const QDateTime& now,
                                const QTimeZone& timeZone);
    // Start of the study day that contains `now` in `timeZone`; it lasts 86,400 seconds.
    static QDateTime studyDayStart(const QDateTime& now, const QTimeZone& timeZone);
};

// Reads the counters from the review summary stored with a subject's cards, without any card.
// Values arrive loosely typed, as the document database delivers them.
struct ReviewSummaryQuickStatsDeriver {
    // Nothing unless the summary has schema version 1 and no recompute is pending.
    static std::optional<QuickStats> derive(const QVariantMap& summary, const QDateTime& now);
    // Study-day key of an instant: gregorian date in America/Toronto (UTC where that zone is
    // unknown), with 00:00 to 03:59 counted on the previous date.
    static QString ankiDayKey(const QDateTime& instant);
};

} // namespace sorvel
