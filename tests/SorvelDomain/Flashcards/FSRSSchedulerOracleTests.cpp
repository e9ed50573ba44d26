// Our FSRS scheduler against ts-fsrs 3.5.7, the reference implementation (tests/peers): the same
// seeded random review histories run through both, every step's four outcomes compared.
#include "SorvelDomain/Flashcards/FSRSScheduler.h"
#include "support/FSRSPeerJson.h"
#include "support/NodePeer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <iomanip>
#include <random>
#include <vector>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

using Card = FSRSScheduler::Card;
using Grade = FlashcardReviewRating;

// Instants and offsets in these tests are whole milliseconds, so the units are too.
constexpr qint64 minute = 60'000;
constexpr qint64 hour = 60 * minute;
constexpr qint64 day = 24 * hour;

// One step of a history. Its time is relative because the due date is known only once the earlier
// steps have been scheduled; expectSameOutcomes turns it into an instant during the replay.
struct Review {
    Grade grade;
    bool fromDue; // offset from the card's due date, else from the previous review
    // In milliseconds. It may be negative, for a review before the due date.
    qint64 offset;
};

// A starting card with the parameters and the reviews applied to it in order. historyJson sends it
// to the peer, and expectSameOutcomes replays it here.
struct History {
    FSRSParameters parameters;
    Card card;
    std::vector<Review> reviews;
};

FSRSInstant at(qint64 milliseconds) { return fsrsInstant(milliseconds); }

// Histories as learners make them: new and already-scheduled cards, all four grades, reviews on the
// same day and at the same instant, in learning steps, around the due date, early, on day boundaries
// and after years away; three sets of parameters, the default weights always given.
std::vector<History> randomHistories(int count, std::uint64_t seed)
{
    // The generator's sequence is fixed by the C++ standard, but the distributions are not, so one
    // seed may give other histories with another standard library. An added or removed draw also
    // changes everything drawn after it.
    std::mt19937_64 random(seed);
    // Both ends are included, so a draw from 0 to 99 has 100 equally likely values and the limits
    // below read as percentages.
    const auto uniform = [&](qint64 low, qint64 high) { return std::uniform_int_distribution<qint64>(low, high)(random); };
    const auto real = [&](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };

    std::vector<History> histories;
    for (int h = 0; h < count; ++h) {
        History history;
        // Below 70 the default parameters stay. From 70 to 84 retention is 0.8 with at most 3650
        // days, from 85 to 94 it is 0.95 with 100 days, and from 95 on 0.95 with 30.5 days, a
        // maximum that is not a whole number.
        const qint64 kind = uniform(0, 99);
        if (kind >= 70) {
            history.parameters.requestRetention = kind < 85 ? 0.8 : 0.95;
            history.parameters.maximumInterval = kind < 85 ? 3650 : kind < 95 ? 100 : 30.5;
        }
        const qint64 start = uniform(1420070400000, 1893456000000); // 2015 to 2030
        // Six in ten histories start with a new card, the rest in the middle of a card's life.
        if (uniform(0, 99) < 60) {
            history.card = Card::makeNew(at(start));
        } else {
            Card& card = history.card;
            // Status 0 is left out of this draw.
            card.status = FSRSState(uniform(1, 3));
            card.stability = real(0.1, 300);
            card.difficulty = real(1, 10);
            card.reps = uniform(1, 60);
            // Integer division keeps lapses to a third of the reviews at most: 2 reps allow none,
            // 7 allow up to 2.
            card.lapses = uniform(0, card.reps / 3);
            card.elapsedDays = double(uniform(0, 400));
            // Only review cards are scheduled in days. A card in the other statuses gets 0 and so
            // falls due within ten minutes of its last review.
            card.scheduledDays = double(card.status == FSRSState::review ? uniform(1, 400) : 0);
            card.lastReview = at(start - uniform(0, 400 * day));
            // Builds on the last review and the scheduled days, so both must be set before this
            // line.
            card.due = at(milliseconds(card.lastReview) + qint64(card.scheduledDays) * day + uniform(0, 10) * minute);
        }
        const qint64 length = uniform(1, 40);
        for (qint64 r = 0; r < length; ++r) {
            // Of ten values two give again, two hard, four good and two easy.
            const qint64 g = uniform(0, 9);
            const Grade grade = g < 2 ? Grade::again : g < 4 ? Grade::hard : g < 8 ? Grade::good : Grade::easy;
            // Picks the kind of gap. Below 15 the review falls at the same instant or within 8
            // hours of the last one, and from 15 to 69 it falls around the due date, by minutes or
            // by days. From 70 on it is counted from the last review again. The band from 80 to 89
            // lands on whole days give or take one millisecond, where the floored day count
            // changes: 3 days less 1 ms counts as 2.
            const qint64 gap = uniform(0, 99);
            // Counts from the previous review by default; the two branches around the due date
            // replace the whole value.
            Review review{grade, false, 0};
            if (gap < 5)
                review.offset = 0;
            else if (gap < 15)
                review.offset = uniform(0, 8 * hour);
            else if (gap < 38)
                review = {grade, true, uniform(-10 * minute, 30 * minute)};
            else if (gap < 70)
                review = {grade, true, uniform(-3 * day, 5 * day)};
            else if (gap < 80)
                review.offset = uniform(hour, 20 * day);
            else if (gap < 90)
                review.offset = uniform(1, 30) * day + uniform(-1, 1);
            else
                review.offset = uniform(60 * day, 15 * 365 * day);
            history.reviews.push_back(review);
        }
        histories.push_back(std::move(history));
    }
    return histories;
}

// Turns a history into the peer's input. Grades count from 0 here and ratings from 1 there.
// Offsets reach at most 15 years, about 4.7e11 ms, which a double holds exactly.
QJsonObject historyJson(const History& history)
{
    QJsonArray reviews;
    for (const Review& review : history.reviews)
        reviews.append(QJsonObject{{"rating", int(review.grade) + 1},
                                   {"from", review.fromDue ? "due" : "last"},
                                   {"offset", double(review.offset)}});
    return {{"parameters", fsrsParametersJson(history.parameters)},
            {"card", fsrsCardJson(history.card)},
            {"reviews", reviews}};
}

// Sends a double as the 16 hex digits of its bits, so that no decimal conversion can change it and
// -0.0 keeps its sign. For example, 1.0 becomes 3ff0000000000000.
QString bitsText(double value) { return QString::number(std::bit_cast<quint64>(value), 16).rightJustified(16, '0'); }

// The inverse of bitsText. Text that is not hexadecimal reads as 0, because the success flag is
// not asked for.
double fromBitsText(const QString& text) { return std::bit_cast<double>(text.toULongLong(nullptr, 16)); }

// Allows a relative difference of 1e-9, so 100 may be off by about 1e-7. The plain comparison
// comes first because it accepts equal infinities, whose difference is NaN. NaN on either side
// fails both tests, and 0 matches nothing but 0.
bool closeEnough(double ours, double reference)
{
    return ours == reference || std::fabs(ours - reference) <= 1e-9 * std::max(std::fabs(ours), std::fabs(reference));
}

// What differs between our outcome and the reference's, or an empty text.
QString difference(const FSRSScheduler::Outcome& ours, const QJsonObject& reference)
{
    const QJsonObject card = reference["card"].toObject();
    const QJsonObject log = reference["log"].toObject();
    QStringList wrong;
    // A missing or non-numeric field becomes NaN, which differs from everything, so it is reported
    // and not skipped; the message then prints it as 0. Seventeen digits are enough to tell any
    // two doubles apart.
    const auto exact = [&](const char* name, double mine, const QJsonValue& theirs) {
        if (mine != theirs.toDouble(std::nan("")))
            wrong << QStringLiteral("%1 %2 vs %3").arg(name).arg(mine, 0, 'g', 17).arg(theirs.toDouble(), 0, 'g', 17);
    };
    const auto relative = [&](const char* name, double mine, const QJsonValue& theirs) {
        if (!closeEnough(mine, theirs.toDouble(std::nan(""))))
            wrong << QStringLiteral("%1 %2 vs %3").arg(name).arg(mine, 0, 'g', 17).arg(theirs.toDouble(), 0, 'g', 17);
    };
    // Dates are compared as doubles without loss: the date limit of 8.64e15 ms lies below 2^53,
    // about 9.007e15.
    exact("due", double(milliseconds(ours.card.due)), card["due"]);
    exact("last_review", double(milliseconds(ours.card.lastReview)), card["last_review"]);
    exact("state", int(ours.card.status), card["state"]);
    exact("reps", double(ours.card.reps), card["reps"]);
    exact("lapses", double(ours.card.lapses), card["lapses"]);
    exact("elapsed_days", ours.card.elapsedDays, card["elapsed_days"]);
    exact("scheduled_days", ours.card.scheduledDays, card["scheduled_days"]);
    // Only stability and difficulty get a tolerance. Day counts and due dates must agree exactly,
    // so a small drift in the model may not move a card's date.
    relative("stability", ours.card.stability, card["stability"]);
    relative("difficulty", ours.card.difficulty, card["difficulty"]);
    exact("log.rating", int(ours.log.rating) + 1, log["rating"]);
    exact("log.state", int(ours.log.status), log["state"]);
    exact("log.elapsed_days", ours.log.elapsedDays, log["elapsed_days"]);
    exact("log.scheduled_days", ours.log.scheduledDays, log["scheduled_days"]);
    exact("log.review", double(milliseconds(ours.log.review)), log["review"]);
    return wrong.join(QStringLiteral(", "));
}

// Runs the peer, or skips (locally) or fails (under CI) when it cannot run here.
#define RUN_ORACLE(output, input)                                                                                      \
    const NodePeer oracle(QStringLiteral("fsrs-oracle.cjs"));                                                          \
    if (const auto reason = oracle.unavailableReason(QStringLiteral("ts-fsrs"))) {                                     \
        if (peersRequired())                                                                                \
            FAIL() << reason->toStdString();                                                                           \
        GTEST_SKIP() << "reference scheduler not available: " << reason->toStdString();                               \
    }                                                                                                                  \
    const QJsonObject output = QJsonDocument::fromJson(oracle.run(QJsonDocument(input).toJson(QJsonDocument::Compact))).object()

// Runs `histories` through our scheduler beside the reference's steps, one failure per differing
// outcome (the first ten shown); counts the statuses the cards had when reviewed.
void expectSameOutcomes(const std::vector<History>& histories, const QJsonArray& reference,
                        std::array<int, 4>& statusesSeen)
{
    // A fatal assertion leaves only this function, and needs it to return void; the calling test
    // goes on. Peer output without the expected array reads as an empty one and stops here.
    ASSERT_EQ(reference.size(), qsizetype(histories.size()));
    int compared = 0, mismatches = 0;
    for (std::size_t h = 0; h < histories.size(); ++h) {
        const History& history = histories[h];
        // Parameters differ between histories, so each gets its own scheduler.
        const FSRSScheduler scheduler(history.parameters);
        const QJsonArray steps = reference[qsizetype(h)].toArray();
        ASSERT_EQ(steps.size(), qsizetype(history.reviews.size())) << "history " << h;
        Card card = history.card;
        // Holds the time of the previous review, starting from the card's own record, and is the
        // base for offsets not counted from the due date.
        qint64 last = milliseconds(card.lastReview);
        for (std::size_t s = 0; s < history.reviews.size(); ++s) {
            const Review& review = history.reviews[s];
            // The due date is that of our own card, so one wrong date also moves the later reviews
            // that count from it and can add more mismatches. The first failure of a history tells
            // the most.
            const qint64 base = review.fromDue ? milliseconds(card.due) : last;
            // Keeps time from running backwards. If the last review was at 10:00, the card is due
            // at 10:05 and the offset is -10 minutes, the review moves from 9:55 to 10:00.
            const qint64 now = std::max(base + review.offset, last);
            const FSRSScheduler::Result result = scheduler.repeat(card, at(now));
            const QJsonArray outcomes = steps[qsizetype(s)].toArray();
            // Counted before the card is replaced below, so this is the status the review found.
            // It serves as an index and must lie between 0 and 3.
            ++statusesSeen[std::size_t(card.status)];
            for (int g = 0; g < 4; ++g, ++compared) {
                const QString wrong = difference(result.outcomes[std::size_t(g)], outcomes[g].toObject());
                // The count goes up for each differing outcome, because the increment is evaluated
                // before the limit; only the message stops after ten.
                if (!wrong.isEmpty() && ++mismatches <= 10)
                    ADD_FAILURE() << "history " << h << " step " << s << " grade " << g + 1 << ": " << wrong.toStdString();
            }
            // All four outcomes were compared, but the history goes on with the card of the grade
            // it chose.
            card = result[review.grade].card;
            last = now;
        }
    }
    EXPECT_EQ(mismatches, 0) << "of " << compared << " outcomes";
    std::printf("compared %d outcomes of %zu histories\n", compared, histories.size());
}

QJsonArray historiesJson(const std::vector<History>& histories)
{
    QJsonArray out;
    for (const History& history : histories)
        out.append(historyJson(history));
    return out;
}

} // namespace

TEST(FSRSSchedulerOracle, RandomHistoriesMatchTheReference)
{
    // A history has about 20 reviews on average, so 600 of them give roughly 12,000 steps and four
    // times as many outcomes.
    const std::vector<History> histories = randomHistories(600, 20260105);
    // The macro declares the output variable in this scope and may leave the test, so it stands
    // directly in the test body. The extra parentheses keep the comma inside the braces from
    // splitting the macro's argument.
    RUN_ORACLE(output, (QJsonObject{{"histories", historiesJson(histories)}}));
    // The braces set the counts to zero; the function only adds to them.
    std::array<int, 4> statusesSeen{};
    expectSameOutcomes(histories, output["histories"].toArray(), statusesSeen);
    // The histories reach every state often enough to mean something.
    for (int status = 0; status < 4; ++status)
        EXPECT_GT(statusesSeen[std::size_t(status)], 300) << "status " << status;
}

TEST(FSRSSchedulerOracle, RetrievabilityNextToAnEightDecimalHalfMatchesTheReference)
{
    // Review cards whose retrievability after so many whole days lies within a few units in the last
    // place of an 8-decimal half: the power of the forgetting curve and a reciprocal square root of
    // the same base round to 8 decimals differently there.
    const struct {
        qint64 days;
        // One pair works out as 24 days at stability 9.42010957: 1 + 19/81 * 24 / 9.42 is about
        // 1.5976, and to the power -0.5 that is about 0.7912. The later digits decide the
        // rounding, so these stabilities must not be shortened.
        double stability;
    } edges[] = {{25, 25319.25150647}, {8, 13619.43321176}, {25, 8529.93699068}, {24, 9.42010957},
                 {18, 20033.00394948}, {5, 1582.69050173},  {27, 1111.99999648}, {11, 6269.47657594},
                 {10, 10304.84041533}, {12, 670.27207445},  {25, 13106.69270121}, {2, 16784.47113523}};
    std::vector<History> histories;
    for (const auto& edge : edges) {
        History history;
        Card& card = history.card;
        card.status = FSRSState::review;
        card.stability = edge.stability;
        card.difficulty = 5.3;
        card.reps = 6;
        card.lapses = 1;
        card.scheduledDays = double(edge.days);
        card.lastReview = at(1767225600000); // 2026-01-01
        card.due = at(milliseconds(card.lastReview) + edge.days * day);
        // Reviews the card a whole number of days after its last review, which is also its due
        // date, so the elapsed days are exactly the listed ones.
        history.reviews = {{Grade::good, false, edge.days * day}};
        histories.push_back(history);
    }
    RUN_ORACLE(output, (QJsonObject{{"histories", historiesJson(histories)}}));
    // Needed for the call only; this test has one status and does not check the counts.
    std::array<int, 4> statusesSeen{};
    expectSameOutcomes(histories, output["histories"].toArray(), statusesSeen);
}

// Compares roundToEightDecimals with the peer bit by bit. Among the fixed values, 67108864 is
// 2^26: from there on neighbouring doubles lie about 1.5e-8 apart, more than one step of the
// eighth decimal, while just below it they are half as far apart.
TEST(FSRSSchedulerOracle, EightDecimalRoundingMatchesToFixed)
{
    // Halfway cases in decimal (which binary holds a little above or below), values next to them,
    // negatives, the edges of the exact range and random values of every magnitude the model sees.
    std::vector<double> numbers = {0, -0.0, 1e-9, 5e-9, 4.9999999e-9, 0.123456785, 2.675000005, 1.000000015,
                                   -1.000000015, 4.93, 19.0 / 81.0, 67108864.0, std::nextafter(67108864.0, 0.0),
                                   67108864.000000015, 9e7 + 0.123456785, 1e21, 123456.123456785};
    std::mt19937_64 random(81);
    for (int i = 0; i < 3000; ++i) {
        // Draws the exponent evenly, so values near 1e-9 come up as often as values near 1e7. A
        // plain draw up to 1e7 would almost never give a small one.
        const double magnitude = std::pow(10.0, std::uniform_real_distribution<double>(-9, 7)(random));
        const double x = std::uniform_real_distribution<double>(0, magnitude)(random);
        // Signs alternate for the random value itself; the halves below are built from x and stay
        // positive.
        numbers.push_back(i % 2 ? x : -x);
        // Just around a decimal half.
        const double half = (std::floor(x * 1e8) + 0.5) / 1e8;
        numbers.push_back(half);
        // With x = 0.123 the half is 0.123000005. It and the nearest double on either side are
        // tested, since a rounding error of one unit in the last place would show there.
        numbers.push_back(std::nextafter(half, 0.0));
        numbers.push_back(std::nextafter(half, 1e300));
    }
    QJsonArray bits;
    for (double x : numbers)
        bits.append(bitsText(x));
    RUN_ORACLE(output, (QJsonObject{{"numbers", bits}}));
    const QJsonArray fixed = output["fixed"].toArray();
    // Must hold before the loop pairs the results with the inputs by position.
    ASSERT_EQ(fixed.size(), qsizetype(numbers.size()));
    int mismatches = 0;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const double reference = fromBitsText(fixed[qsizetype(i)].toString());
        const double ours = roundToEightDecimals(numbers[i]);
        // Compares bits because the equality operator takes 0.0 and -0.0 for the same number.
        if (std::bit_cast<quint64>(ours) != std::bit_cast<quint64>(reference) && ++mismatches <= 10)
            ADD_FAILURE() << std::setprecision(17) << numbers[i] << ": " << ours << " vs " << reference;
    }
    EXPECT_EQ(mismatches, 0);
}

// Uses written-out expectations and no peer, so it also runs where the reference scheduler is not
// available.
TEST(FSRSSchedulerOracle, ElapsedDaysAreTheFlooredDaysBetweenTheInstants)
{
    // What the reference takes: Math.floor of the millisecond difference over a day's milliseconds,
    // so a review before the last one counts negative days, rounded down.
    const struct {
        qint64 lastReview;
        qint64 now;
        // From 1 to 0 the difference is -1 ms, which floors to -1 day where truncation would give
        // 0; from day + 1 to 0 it gives -2. The longest spans are about 1.728e16 ms, beyond 2^53,
        // where a double no longer holds every whole millisecond.
        double days;
    } cases[] = {
        {0, 0, 0},
        {0, 1, 0},
        {0, day - 1, 0},
        {0, day, 1},
        {0, day + 1, 1},
        {1767225600000, 1767225600000 + 30 * day - 1, 29},
        {1767225600000, 1767225600000 + 30 * day, 30},
        {1, 0, -1},
        {day, 0, -1},
        {day + 1, 0, -2},
        {-day, 0, 1},
        {-day - 1, 0, 1},
        {-day + 1, 0, 0},
        {0, 3'999'999'999'999'999, 46296296},
        {-3'999'999'999'999'999, 3'999'999'999'999'999, 92592592},
        {-4'000'000'000'000'000, 4'000'000'000'000'000, 92592592},
        {8'640'000'000'000'000, -8'640'000'000'000'000, -200000000},
        {8'640'000'000'000'000, -8'639'999'999'999'999, -200000000},
    };
    const FSRSScheduler scheduler;
    for (const auto& c : cases) {
        // The card's own elapsed days are left unset, so the expected counts can come only from
        // the two instants.
        Card card;
        card.status = FSRSState::review;
        card.stability = 10;
        card.difficulty = 5;
        card.reps = 3;
        card.lastReview = at(c.lastReview);
        card.due = at(c.lastReview);
        const FSRSScheduler::Result result = scheduler.repeat(card, at(c.now));
        // The elapsed days do not depend on the grade, so all four outcomes must show the same
        // count, in the card and in the log.
        for (const FSRSScheduler::Outcome& outcome : result.outcomes) {
            EXPECT_EQ(outcome.card.elapsedDays, c.days) << c.lastReview << " to " << c.now;
            EXPECT_EQ(outcome.log.elapsedDays, c.days) << c.lastReview << " to " << c.now;
        }
    }
}
