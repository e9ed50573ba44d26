/*
 * Checks how stored flashcard records and settings are converted for the scheduler and back.
 * Parameters are read from a settings map, cards and logs go through the scheduler's own types,
 * and previews turn due dates into seconds. The tests share one fixed instant and one sample
 * review card, so expected dates and intervals can be written as constants. Tests with a table
 * name the current row through SCOPED_TRACE, so that a failure shows which input caused it.
 */
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Flashcards/FSRSRecords.h"

#include <QTimeZone>
#include <QVariant>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace sorvel;

namespace {

using Grade = FlashcardReviewRating;

// Whole milliseconds in UTC: the instant survives conversion to epoch milliseconds unchanged, and
// a day added is exactly 86400 seconds.
const QDateTime now(QDate(2026, 1, 5), QTime(12, 0), QTimeZone::utc());
constexpr double inf = std::numeric_limits<double>::infinity();

// Takes the map by value, so the caller's copy keeps its content. Without this type entry the
// reader ignores the other settings, as the table below shows.
QVariantMap fsrs(QVariantMap settings)
{
    settings.insert("type", "fsrs");
    return settings;
}

// Builds a list of the accepted length, 17, in which only the first weight differs from the
// defaults. Checking that one weight then tells whether the list was taken or refused.
QVariantList weights17(double first)
{
    QVariantList w{first};
    for (int i = 1; i < 17; ++i)
        w.append(FSRSParameters::defaultWeights[std::size_t(i)]);
    return w;
}

// A card one day overdue: last reviewed 11 days ago and scheduled for 10 days. The two optional
// fields start empty, and a test that needs them sets them itself.
FSRSCard reviewCard()
{
    return {.due = now.addDays(-1),
            .stability = 12.5,
            .difficulty = 6.2,
            .elapsedDays = 9,
            .scheduledDays = 10,
            .reps = 4,
            .lapses = 1,
            .state = FSRSState::review,
            .lastReview = now.addDays(-11),
            .dueTs = std::nullopt,
            .firstReview = std::nullopt};
}

} // namespace

TEST(FSRSParameters, FromDictionaryTable)
{
    struct Case {
        const char* name;
        QVariantMap settings;
        double retention;
        double maximumInterval;
        double firstWeight;
    };
    const double defaultFirst = FSRSParameters::defaultWeights[0];
    // Readable numbers out of range are clamped: a retention of 1.5 becomes 1, and 0 or -3 becomes
    // 1e-7. Infinity, NaN, Booleans, null and unreadable text give the default 0.9 instead, so
    // infinity does not become 1. Numeric text counts as a number, but not with a leading space.
    // Weights are taken whole or not at all.
    const Case cases[] = {
        {"absent", {}, 0.9, 36500, defaultFirst},
        {"another case of type", {{"type", "FSRS"}, {"w", weights17(9)}, {"requestRetention", 0.5}}, 0.9, 36500, defaultFirst},
        {"no type", {{"w", weights17(9)}, {"maximumInterval", 10}}, 0.9, 36500, defaultFirst},
        {"type not text", {{"type", QVariantList{"fsrs"}}, {"requestRetention", 0.5}}, 0.9, 36500, defaultFirst},
        {"retention above 1", fsrs({{"requestRetention", 1.5}}), 1, 36500, defaultFirst},
        {"retention 0", fsrs({{"requestRetention", 0}}), 1e-7, 36500, defaultFirst},
        {"retention negative", fsrs({{"requestRetention", -3}}), 1e-7, 36500, defaultFirst},
        {"retention infinite", fsrs({{"requestRetention", inf}}), 0.9, 36500, defaultFirst},
        {"retention NaN", fsrs({{"requestRetention", std::nan("")}}), 0.9, 36500, defaultFirst},
        {"retention text", fsrs({{"requestRetention", "0.85"}}), 0.85, 36500, defaultFirst},
        {"retention word", fsrs({{"requestRetention", "high"}}), 0.9, 36500, defaultFirst},
        {"retention spaced text", fsrs({{"requestRetention", " 0.85"}}), 0.9, 36500, defaultFirst},
        {"retention Boolean", fsrs({{"requestRetention", true}}), 0.9, 36500, defaultFirst},
        {"retention null", fsrs({{"requestRetention", QVariant::fromValue(nullptr)}}), 0.9, 36500, defaultFirst},
        {"maximum whole", fsrs({{"maximumInterval", 365}}), 0.9, 365, defaultFirst},
        {"maximum 64-bit", fsrs({{"maximumInterval", qint64(730)}}), 0.9, 730, defaultFirst},
        {"maximum fraction kept", fsrs({{"maximumInterval", 365.7}}), 0.9, 365.7, defaultFirst},
        {"maximum text", fsrs({{"maximumInterval", "1e3"}}), 0.9, 1000, defaultFirst},
        {"maximum word", fsrs({{"maximumInterval", "long"}}), 0.9, 36500, defaultFirst},
        {"weights of numbers and texts", fsrs({{"w", [] { auto w = weights17(0); w[0] = "0.7"; w[1] = 1; return w; }()}}),
         0.9, 36500, 0.7},
        // One element that is no finite number refuses the whole list, whatever the count.
        {"weights with an unreadable entry", fsrs({{"w", [] { auto w = weights17(0.7); w.insert(3, "x"); return w; }()}}),
         0.9, 36500, defaultFirst},
        {"weights with an unreadable entry in place", fsrs({{"w", [] { auto w = weights17(0.7); w[3] = "x"; return w; }()}}),
         0.9, 36500, defaultFirst},
        {"weights with NaN", fsrs({{"w", [] { auto w = weights17(0.7); w[5] = std::nan(""); return w; }()}}), 0.9, 36500,
         defaultFirst},
        {"weights with an infinity", fsrs({{"w", [] { auto w = weights17(0.7); w[16] = inf; return w; }()}}), 0.9, 36500,
         defaultFirst},
        {"weights with an overflowing text", fsrs({{"w", [] { auto w = weights17(0.7); w[2] = "1e999"; return w; }()}}), 0.9,
         36500, defaultFirst},
        {"weights as doubles with NaN", fsrs({{"w", QVariant::fromValue([] { QList<double> w(17, 0.5); w[9] = std::nan(""); return w; }())}}),
         0.9, 36500, defaultFirst},
        {"weights one short", fsrs({{"w", [] { auto w = weights17(0.7); w.removeLast(); return w; }()}}), 0.9, 36500,
         defaultFirst},
        {"weights as doubles", fsrs({{"w", QVariant::fromValue(QList<double>(17, 0.5))}}), 0.9, 36500, 0.5},
        {"weights empty", fsrs({{"w", QVariantList{}}}), 0.9, 36500, defaultFirst},
        {"weights all unreadable", fsrs({{"w", QVariantList{"a", QVariantMap{}}}}), 0.9, 36500, defaultFirst},
        {"weights of another length", fsrs({{"w", QVariantList{1, 2, 3}}}), 0.9, 36500, defaultFirst},
        {"weights not a list", fsrs({{"w", "0.5"}}), 0.9, 36500, defaultFirst},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FSRSParameters p = FSRSParameters::fromDictionary(c.settings);
        EXPECT_DOUBLE_EQ(p.requestRetention, c.retention);
        EXPECT_DOUBLE_EQ(p.maximumInterval, c.maximumInterval);
        EXPECT_DOUBLE_EQ(p.w[0], c.firstWeight);
        // Neither value is read from the settings. They belong together: 0.9 to the power 1 / -0.5
        // is 1 / 0.81, and less 1 that is 19/81, which puts retrievability at 0.9 when the elapsed
        // days equal the stability.
        EXPECT_EQ(p.decay, -0.5);
        EXPECT_EQ(p.factor, 19.0 / 81.0);
    }
    // The table looks at the first weight alone; this checks that the other 16 arrive in their
    // places.
    const FSRSParameters read = FSRSParameters::fromDictionary(fsrs({{"w", weights17(0.7)}}));
    EXPECT_TRUE(std::equal(read.w.begin() + 1, read.w.end(), FSRSParameters::defaultWeights.begin() + 1));
}

TEST(FSRSBridge, CardRoundTripThroughTheScheduler)
{
    FSRSCard card = reviewCard();
    // Both optional fields are filled here so that their loss on the way through the scheduler's
    // card shows up below.
    card.dueTs = card.due;
    card.firstReview = now.addDays(-30);
    const FSRSScheduler::Card scheduler = card.schedulerCard();
    EXPECT_EQ(scheduler.status, FSRSState::review);
    EXPECT_EQ(scheduler.elapsedDays, 9.0);
    // The scheduler's instant counts milliseconds since the epoch, so the two numbers can be
    // compared without conversion.
    EXPECT_EQ(scheduler.lastReview.time_since_epoch().count(), card.lastReview->toMSecsSinceEpoch());

    FSRSCard back = FSRSCard::fromSchedulerCard(scheduler);
    EXPECT_EQ(back.dueTs, std::nullopt);
    EXPECT_EQ(back.firstReview, std::nullopt);
    // The scheduler's card has no place for these two fields, so whoever converts back must
    // restore them from the old record. Only then does the whole card compare equal.
    back.dueTs = card.dueTs;
    back.firstReview = card.firstReview;
    EXPECT_EQ(back, card);

    // The scheduler's card needs a last review. For a record that has none, the due date stands
    // in.
    card.lastReview.reset();
    EXPECT_EQ(card.schedulerCard().lastReview, card.schedulerCard().due);
}

TEST(FSRSBridge, DayCountsRoundHalfAwayFromZero)
{
    struct Case {
        double days;
        qint64 whole;
    };
    // Halves move away from zero, so 2.5 gives 3 and -2.5 gives -3. NaN gives 0, and values
    // outside the range of qint64 stop at its limits, where a plain cast would be undefined
    // behaviour.
    const Case cases[] = {{2.5, 3},          {2.4999, 2},  {-2.5, -3}, {0.5, 1}, {-0.4, 0},
                          {std::nan(""), 0}, {1e300, std::numeric_limits<qint64>::max()},
                          {-inf, std::numeric_limits<qint64>::min()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days);
        FSRSScheduler::Card card;
        card.elapsedDays = c.days;
        card.scheduledDays = c.days;
        const FSRSCard converted = FSRSCard::fromSchedulerCard(card);
        EXPECT_EQ(converted.elapsedDays, c.whole);
        EXPECT_EQ(converted.scheduledDays, c.whole);
        // The previous elapsed days are passed separately as the third argument and must follow
        // the same rounding as the two counts in the log.
        const FSRSReviewLog log = FSRSReviewLog::fromSchedulerLog({.elapsedDays = c.days, .scheduledDays = c.days}, card, c.days);
        EXPECT_EQ(log.elapsedDays, c.whole);
        EXPECT_EQ(log.scheduledDays, c.whole);
        EXPECT_EQ(log.lastElapsedDays, c.whole);
    }
}

// A graded card as the flashcards repository records it: the new card and the log of the review.
TEST(FSRSBridge, GradingANewCardGood)
{
    const FSRSScheduler scheduler;
    const FSRSInstant at(std::chrono::milliseconds(now.toMSecsSinceEpoch()));
    // The scheduler works out the outcomes of all four grades at once; the index picks the one for
    // the grade given.
    const FSRSScheduler::Outcome good = scheduler.repeat(FSRSScheduler::Card::makeNew(at), at)[Grade::good];

    const FSRSCard card = FSRSCard::fromSchedulerCard(good.card);
    EXPECT_EQ(card.state, FSRSState::learning);
    // Good on a new card is a learning step of 600 seconds, not a day count, which is why the log
    // below has 0 scheduled days.
    EXPECT_EQ(card.due, now.addSecs(600));
    EXPECT_EQ(card.lastReview, now);
    EXPECT_EQ(card.reps, 1);
    EXPECT_EQ(card.stability, 2.4);
    EXPECT_EQ(card.difficulty, 4.93);

    const FSRSReviewLog log = FSRSReviewLog::fromSchedulerLog(good.log, good.card, 0);
    // The log's state is the one before grading, new_, although the card is already learning. Due
    // date, stability and difficulty are those of the card after grading.
    const FSRSReviewLog expected{.rating = FSRSRating::good,
                                 .state = FSRSState::new_,
                                 .due = card.due,
                                 .stability = 2.4,
                                 .difficulty = 4.93,
                                 .elapsedDays = 0,
                                 .lastElapsedDays = 0,
                                 .scheduledDays = 0,
                                 .review = now};
    EXPECT_EQ(log, expected);
}

TEST(FSRSBridge, LogRatingWithoutCounterpartFails)
{
    // Grades count from 0 and ratings from 1, so the last grade, 3, becomes rating 4. The two ends
    // of the range are checked.
    for (Grade grade : {Grade::again, Grade::easy})
        EXPECT_EQ(FSRSReviewLog::fromSchedulerLog({.rating = grade}, {}, 0).rating, FSRSRating(int(grade) + 1));
    // The error is caught by hand because its case and text are checked too. Grade 4 lies one past
    // the last grade.
    try {
        FSRSReviewLog::fromSchedulerLog({.rating = Grade(4)}, {}, 0);
        FAIL() << "no error";
    } catch (const SorvelError& e) {
        EXPECT_EQ(e.errorCase(), SorvelError::Case::validation);
        EXPECT_EQ(e.text(), "FSRS log missing rating");
    }
}

TEST(FSRSBridge, IntervalPreview)
{
    using R = FlashcardReviewRating;
    // A new card: the reference's learning steps of 1, 5 and 10 minutes, and whole days for easy.
    const auto fresh = FSRSCard::intervalPreview(std::nullopt, now, {});
    // Previews are seconds from now to the due date, so easy at 6 days is 518400. The empty
    // settings map selects the default parameters.
    EXPECT_EQ(fresh, (QMap<R, double>{{R::again, 60}, {R::hard, 300}, {R::good, 600}, {R::easy, 6 * 86400}}));

    // A review card: whole days for hard, good and easy, growing in that order. The settings' maximum
    // interval holds hard; good and easy stay a day beyond the grade below, as in the reference.
    const auto review = FSRSCard::intervalPreview(reviewCard(), now, {});
    // Forgetting a review card brings it back after 5 minutes, not after the 1 minute a new card
    // gets.
    EXPECT_EQ(review[R::again], 300);
    EXPECT_LT(review[R::hard], review[R::good]);
    EXPECT_LT(review[R::good], review[R::easy]);
    EXPECT_EQ(std::fmod(review[R::good], 86400), 0);
    const auto capped = FSRSCard::intervalPreview(reviewCard(), now, fsrs({{"maximumInterval", 3}}));
    // With a maximum of 3 days the grades get 3, 4 and 5 days, so the maximum does not bound good
    // and easy.
    EXPECT_EQ(capped[R::hard], 3 * 86400);
    EXPECT_EQ(capped[R::good], 4 * 86400);
    EXPECT_EQ(capped[R::easy], 5 * 86400);

    // At the end of the date range a due date cannot lie later; a preview never goes negative.
    const QDateTime end = QDateTime::fromMSecsSinceEpoch(qint64(8.64e15) + 1000, QTimeZone::utc());
    // The instant lies one second past 8.64e15 milliseconds, which is 100 million days after the
    // epoch.
    const auto atEnd = FSRSCard::intervalPreview(std::nullopt, end, {});
    // Without the size check an empty map would pass the loop below unseen.
    EXPECT_EQ(atEnd.size(), 4);
    for (double seconds : atEnd)
        EXPECT_EQ(seconds, 0);
}
