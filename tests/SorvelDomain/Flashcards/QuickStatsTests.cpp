/*
 * Checks the counts shown for a set of cards, obtained in two ways: by classifying card snapshots
 * one by one, and by reading a summary that was stored with its counts already made. Both routes
 * produce a QuickStats and depend on a time passed in by the caller. The day does not turn at
 * midnight but at 04:00, so many cases sit just before or after that hour or on days when the
 * clocks change. The snapshot route takes its zone from the caller, while the summary route finds
 * its day by Toronto time.
 */
#include "SorvelDomain/Flashcards/QuickStats.h"

#include "SorvelDomain/Foundation/Json.h"

#include <QJsonObject>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace sorvel;

namespace {

const QTimeZone newYork(QByteArrayLiteral("America/New_York"));

// Takes a wall-clock time in New York, so the distance between two such times depends on the clock
// changes between them.
QDateTime local(int y, int m, int d, int h, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), newYork);
}

// Only the first review date matters to the callers; the other fields describe an ordinary started
// card.
QuickStatsCardSnapshot reviewedFirstAt(const QDateTime& firstReview)
{
    return {.isSuspended = false, .isBuried = false, .reps = 1, .due = std::nullopt, .firstReviewDate = firstReview};
}

// An absent count becomes -1, so it cannot be mistaken for a real count of 0.
qint64 learnedToday(const QList<QDateTime>& firstReviews, const QDateTime& now, const QTimeZone& zone = newYork)
{
    QList<QuickStatsCardSnapshot> snapshots;
    for (const QDateTime& at : firstReviews)
        snapshots.append(reviewedFirstAt(at));
    return QuickStatsCalculator::calculate(snapshots, now, zone).learnedToday.value_or(-1);
}

} // namespace

TEST(QuickStatsCalculation, EmptyListCountsNothingButSaysSo)
{
    const QuickStats stats = QuickStatsCalculator::calculate({}, local(2026, 1, 5, 12), newYork);
    EXPECT_EQ(stats, QuickStats({0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // A count of 0 and an absent count are different answers; the calculator gives 0 even for an
    // empty list.
    EXPECT_TRUE(stats.learnedToday.has_value());
}

TEST(QuickStatsCalculation, StudyDayAroundFourInTheMorning)
{
    // Before 04:00 the study day is still yesterday's. It starts at local midnight and lasts
    // exactly 86,400 s, with the start included and the end excluded. At 03:59 on 6 January it
    // runs from midnight on the 5th to midnight on the 6th, so a review at 01:00 on the 6th is
    // outside it; one minute later it is inside. In the last row 37,800 s is ten and a half hours,
    // which leads from noon back to the second 01:30.
    const struct {
        const char* name;
        QDateTime now;
        QDateTime firstReview;
        qint64 learned;
    } cases[] = {
        {"03:59, reviewed 01:00 today", local(2026, 1, 6, 3, 59), local(2026, 1, 6, 1), 0},
        {"03:59, reviewed 10:00 yesterday", local(2026, 1, 6, 3, 59), local(2026, 1, 5, 10), 1},
        {"04:00, reviewed 01:00 today", local(2026, 1, 6, 4), local(2026, 1, 6, 1), 1},
        {"04:00, reviewed 10:00 yesterday", local(2026, 1, 6, 4), local(2026, 1, 5, 10), 0},
        {"exactly at the day's start", local(2026, 1, 6, 12), local(2026, 1, 6, 0), 1},
        {"exactly 86,400 s after it", local(2026, 1, 6, 12), local(2026, 1, 6, 0).addSecs(86400), 0},
        // 8 March 2026 has 23 hours in New York: its study day still lasts 86,400 s and so runs
        // into 01:00 of the next morning.
        {"spring forward, 00:30 next day", local(2026, 3, 8, 12), local(2026, 3, 9, 0, 30), 1},
        {"spring forward, 01:00 next day", local(2026, 3, 8, 12), local(2026, 3, 9, 1), 0},
        {"spring forward, at 02:30 the day before counts", local(2026, 3, 9, 2, 30), local(2026, 3, 8, 0, 30), 1},
        // 1 November 2026 has 25 hours: its last hour falls outside the 86,400 s.
        {"fall back, 23:30 same day", local(2026, 11, 1, 12), local(2026, 11, 1, 23, 30), 0},
        {"fall back, 22:30 same day", local(2026, 11, 1, 12), local(2026, 11, 1, 22, 30), 1},
        {"fall back, the second 01:30 is still night", local(2026, 11, 1, 12).addSecs(-37800),
         local(2026, 10, 31, 12), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(learnedToday({c.firstReview}, c.now), c.learned);
    }
}

TEST(QuickStatsCalculation, TimeZoneComesFromTheCaller)
{
    // 03:00 in New York is 08:00 UTC: the same instant is night in one zone and day in the other.
    const QDateTime now = local(2026, 1, 6, 3);
    const QDateTime firstReview = local(2026, 1, 6, 2);
    // In New York the time is before 04:00, so the study day is 5 January and the review at 02:00
    // on the 6th falls outside. In UTC it is 08:00, the day is the 6th, and the review at 07:00
    // counts.
    EXPECT_EQ(learnedToday({firstReview}, now, newYork), 0);
    EXPECT_EQ(learnedToday({firstReview}, now, QTimeZone::utc()), 1);
}

TEST(QuickStatsCalculation, EachCardLandsInOneGroup)
{
    const QDateTime now = local(2026, 1, 6, 12);
    const auto card = [](bool suspended, bool buried, qint64 reps, std::optional<QDateTime> due) {
        return QuickStatsCardSnapshot{suspended, buried, reps, due, std::nullopt};
    };
    // The groups are tested in the order suspended, buried, new, due, later, and the first that
    // fits takes the card. A due time equal to now is already due.
    QList<QuickStatsCardSnapshot> snapshots = {
        card(true, true, 3, now.addDays(-1)),  // suspended and buried: suspended only
        card(false, true, 0, std::nullopt),    // buried
        card(false, false, 0, now.addDays(-3)), // new, whatever its due
        card(false, false, 2, std::nullopt),   // started without a due time: due
        card(false, false, 2, now),            // due exactly now
        card(false, false, 2, now.addSecs(1)), // later
        card(false, false, -1, now.addDays(1)), // negative reps count as reviewed
    };
    // A suspended card still counts towards learnedToday when its first review falls in the study
    // day; it is the only card here with such a date.
    snapshots.append(QuickStatsCardSnapshot{true, false, 1, std::nullopt, now.addSecs(-60)});
    const QuickStats stats = QuickStatsCalculator::calculate(snapshots, now, newYork);
    // The groups add up to the total: 2 suspended, 1 buried, 1 queued, 2 due and 2 good make 8.
    EXPECT_EQ(stats, (QuickStats{.total = 8, .unseen = 0, .queued = 1, .inQueue = 1, .due = 2, .good = 2,
                                 .buried = 1, .suspended = 2, .learnedToday = 1}));
}

TEST(QuickStatsCalculation, SnapshotFromCardMeta)
{
    const QDateTime now = local(2026, 1, 6, 12);
    // Without metadata the snapshot is that of a new card: no reps, no due time and not suspended.
    const QuickStatsCardSnapshot none = QuickStatsCardSnapshot::fromMeta(std::nullopt, now);
    EXPECT_EQ(none.reps, 0);
    EXPECT_FALSE(none.due);
    EXPECT_FALSE(none.isSuspended);

    CardMeta meta;
    // The end of the suspension is compared with the time passed in, so the snapshot holds a plain
    // flag and not the date.
    meta.suspendedUntil = now.addSecs(-1);
    meta.isBuried = true;
    FSRSCard card;
    card.due = now.addDays(-2);
    // The two due times lie on opposite sides of now, which makes it visible that dueTs is the one
    // taken over.
    card.dueTs = now.addDays(2);
    card.reps = 4;
    card.firstReview = now.addDays(-10);
    meta.reviewDetails = FSRSReviewDetails::make(card);
    const QuickStatsCardSnapshot snapshot = QuickStatsCardSnapshot::fromMeta(meta, now);
    EXPECT_FALSE(snapshot.isSuspended);
    EXPECT_TRUE(snapshot.isBuried);
    EXPECT_EQ(snapshot.reps, 4);
    EXPECT_EQ(snapshot.due, card.dueTs);
    EXPECT_EQ(snapshot.firstReviewDate, card.firstReview);
}

TEST(QuickStatsRecord, Json)
{
    const QuickStats stats = QuickStats::fromJson(json::parseOrThrow(
        R"({"total":3,"unseen":0,"queued":1,"inQueue":1,"due":1,"good":1,"buried":0,"suspended":0})"));
    // A record without learnedToday decodes and is written back without it, so an unknown count
    // does not turn into 0.
    EXPECT_FALSE(stats.learnedToday);
    EXPECT_FALSE(stats.toJson().toObject().contains("learnedToday"));
    // The key good is left out here; unlike learnedToday it is required.
    EXPECT_THROW(QuickStats::fromJson(json::parseOrThrow(
                     R"({"total":3,"unseen":0,"queued":1,"inQueue":1,"due":1,"buried":0,"suspended":0})")),
                 DecodingError);
}

TEST(ReviewSummaryDerivation, UsableSummariesOnly)
{
    const QDateTime now(QDate(2026, 1, 6), QTime(15, 30), QTimeZone::utc());
    // A summary is used only if its schemaVersion is the number 1. The text "1" is refused, while
    // 1.0 further down is accepted.
    EXPECT_FALSE(ReviewSummaryQuickStatsDeriver::derive({{"schemaVersion", 2}}, now));
    EXPECT_FALSE(ReviewSummaryQuickStatsDeriver::derive({{"schemaVersion", "1"}}, now));
    EXPECT_FALSE(ReviewSummaryQuickStatsDeriver::derive({}, now));
    // The mark discards the summary even though it carries counts.
    EXPECT_FALSE(ReviewSummaryQuickStatsDeriver::derive(
        {{"schemaVersion", 1}, {"needsRecompute", true}, {"total", 4}, {"queued", 4}}, now));
    // The flag may also be a number, and one other than 0 counts as set.
    EXPECT_FALSE(ReviewSummaryQuickStatsDeriver::derive({{"schemaVersion", 1}, {"needsRecompute", 2}}, now));

    // The version alone is enough: every count that is missing becomes 0, and learnedToday is
    // present as 0 too.
    const auto bare = ReviewSummaryQuickStatsDeriver::derive({{"schemaVersion", 1.0}, {"needsRecompute", false}}, now);
    ASSERT_TRUE(bare);
    EXPECT_EQ(*bare, (QuickStats{0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(ReviewSummaryDerivation, CountsAndHours)
{
    const QDateTime now(QDate(2026, 1, 6), QTime(15, 30), QTimeZone::utc());
    // Hours are counted from the epoch in whole steps, so 15:30 falls in the hour that began at
    // 15:00.
    const qint64 hour = now.toMSecsSinceEpoch() / 3'600'000;
    // The keys are hour numbers as text. A leading plus sign is accepted, while a space, a word, a
    // lone sign or an empty key makes the entry be ignored. A count given as text adds nothing.
    const QVariantMap byHour{{QString::number(hour), 2},
                             {QString::number(hour - 30), 1},
                             {QString::number(hour + 1), 4},
                             {"+" + QString::number(hour + 2), 1.9},
                             {"soon", 9},
                             {" " + QString::number(hour), 9},
                             {"", 9},
                             {"-", 9},
                             {QString::number(hour - 1), 0},
                             {QString::number(hour - 2), "3"}};
    const QVariantMap summary{{"schemaVersion", 1},
                              {"total", 20},
                              {"unseen", 5.9},
                              {"queued", qint64(3)},
                              {"startedNoDue", 5},
                              {"buried", -7.9},
                              {"suspended", "2"},
                              {"reviewDueByEpochHour", byHour},
                              {"firstReviewByAnkiDay", QVariantMap{{"2026-01-06", 6}, {"2026-01-05", 1}}}};
    const auto stats = ReviewSummaryQuickStatsDeriver::derive(summary, now);
    ASSERT_TRUE(stats);
    // Hours up to and including the current one are due: 2 + 1, plus the 5 started without a due
    // time, gives 8. Later hours are good: 4, plus 1.9 cut to 1, gives 5. Fractions are cut
    // towards zero, so -7.9 becomes -7. The inQueue count is 5 unseen plus 3 queued, and the total
    // is taken from the summary as it stands.
    EXPECT_EQ(*stats, (QuickStats{.total = 20, .unseen = 5, .queued = 3, .inQueue = 8, .due = 8, .good = 5,
                                  .buried = -7, .suspended = 0, .learnedToday = 6}));
}

TEST(ReviewSummaryDerivation, FractionalFlagsAndEitherMapType)
{
    const QDateTime now(QDate(2026, 1, 6), QTime(15, 30), QTimeZone::utc());
    // A fraction is a number that is not 0, so the summary is marked for recomputation.
    for (const QVariant& flag : {QVariant(0.5), QVariant(-0.25), QVariant(float(0.5))}) {
        SCOPED_TRACE(flag.toString().toStdString());
        EXPECT_FALSE(ReviewSummaryQuickStatsDeriver::derive({{"schemaVersion", 1}, {"needsRecompute", flag}}, now));
    }
    // Zero is not a mark even when it is stored as a floating-point number.
    EXPECT_TRUE(ReviewSummaryQuickStatsDeriver::derive({{"schemaVersion", 1}, {"needsRecompute", 0.0}}, now));

    // Nested dictionaries count whichever map type carries them.
    const qint64 hour = now.toMSecsSinceEpoch() / 3'600'000;
    const QVariantMap summary{
        {"schemaVersion", 1},
        {"reviewDueByEpochHour", QVariantHash{{QString::number(hour), 2}, {QString::number(hour + 1), 3}}},
        {"firstReviewByAnkiDay", QVariantHash{{"2026-01-06", 4}}}};
    const auto stats = ReviewSummaryQuickStatsDeriver::derive(summary, now);
    ASSERT_TRUE(stats);
    // The entry for the current hour is due and the one for the next hour is good, exactly as with
    // the other map type.
    EXPECT_EQ(stats->due, 2);
    EXPECT_EQ(stats->good, 3);
    EXPECT_EQ(stats->learnedToday, 4);
}

TEST(ReviewSummaryDerivation, DayKeyChangesAtFourInToronto)
{
    const QTimeZone toronto(QByteArrayLiteral("America/Toronto"));
    // Times before 04:00 on the Toronto clock belong to the previous date, even across a new year:
    // 00:10 on 1 January gives 31 December. On 8 March the clocks skip an hour, so 03:30 is only
    // two and a half hours after midnight, but it still reads as earlier than 04:00.
    const struct {
        QDateTime at;
        const char* key;
    } cases[] = {
        {QDateTime(QDate(2026, 1, 6), QTime(3, 30), toronto), "2026-01-05"},
        {QDateTime(QDate(2026, 1, 6), QTime(4, 0), toronto), "2026-01-06"},
        {QDateTime(QDate(2026, 1, 6), QTime(23, 30), toronto), "2026-01-06"},
        {QDateTime(QDate(2026, 1, 1), QTime(0, 10), toronto), "2025-12-31"},
        // The instant, not the caller's zone, decides: 07:00 UTC is 02:00 in Toronto.
        {QDateTime(QDate(2026, 1, 6), QTime(7, 0), QTimeZone::utc()), "2026-01-05"},
        {QDateTime(QDate(2026, 3, 8), QTime(3, 30), toronto), "2026-03-07"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(ReviewSummaryQuickStatsDeriver::ankiDayKey(c.at), c.key);
    }
}
