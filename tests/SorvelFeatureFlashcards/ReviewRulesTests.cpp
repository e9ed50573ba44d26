/*
 * Checks the wording and time rules of card review by comparing exact strings and millisecond
 * counts: interval labels, the countdown to new cards, the HTML of a card's two sides, its
 * plain-text fallback, the undo toast and active study time. The table-driven tests loop over
 * inputs with their expected texts, so a new case is a new row. Times are passed in as fixed
 * values, not read from a clock, and the tests share no state. The study-time test depends on its
 * order of calls, because each object carries state from one instant to the next.
 */
#include "SorvelFeatureFlashcards/BrowseActions/FlashcardBrowseUndoToast.h"
#include "SorvelDomain/Occlusion/OcclusionCardHTML.h"
#include "SorvelFeatureFlashcards/CardRendering/CardHTMLView.h"
#include "SorvelFeatureFlashcards/FlashcardReviewerView/FlashcardReviewerView.h"
#include "SorvelFeatureFlashcards/Review/ActiveStudyTime.h"
#include "SorvelFeatureFlashcards/Review/FlashcardReviewRules.h"
#include "SorvelDomain/Foundation/LocaleText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace sorvel {
namespace {

using Unit = FlashcardReviewRules::IntervalUnit;

// The unit is chosen from the raw seconds, and only then is the count rounded, halves up. So 3599
// s is still short of an hour and reads 60m, not 1h, and 84600 s is 23.5 hours and reads 24h, not
// 1d.
TEST(ReviewIntervalWording, RoundingTable)
{
    struct Case {
        double seconds;
        qint64 count;
        Unit unit;
        const char* shortText;
        const char* longText;
    };
    // Months count as 30 days and years as 365: 29808000 s is 345 days, and 345 / 30 = 11.5 rounds
    // to 12 months because the span is still short of a year. Negative and NaN input must give
    // count 0; NaN makes every ordered comparison false, so it cannot be caught by a plain "less
    // than 60".
    const Case cases[] = {
        {-5, 0, Unit::underAMinute, "<1m", "less than a minute"},
        {std::numeric_limits<double>::quiet_NaN(), 0, Unit::underAMinute, "<1m", "less than a minute"},
        {59.9, 0, Unit::underAMinute, "<1m", "less than a minute"},
        {60, 1, Unit::minutes, "1m", "1 minutes"},
        {89, 1, Unit::minutes, "1m", "1 minutes"},
        {90, 2, Unit::minutes, "2m", "2 minutes"},
        {600, 10, Unit::minutes, "10m", "10 minutes"},
        {3'570, 60, Unit::minutes, "60m", "60 minutes"},
        {3'599, 60, Unit::minutes, "60m", "60 minutes"},
        {3'600, 1, Unit::hours, "1h", "1 hours"},
        {84'600, 24, Unit::hours, "24h", "24 hours"},
        {86'400, 1, Unit::days, "1d", "1 days"},
        {29.5 * 86'400, 30, Unit::days, "30d", "30 days"},
        {2'548'800, 30, Unit::days, "30d", "30 days"},
        {2'592'000, 1, Unit::months, "1mo", "1 months"},
        {29'808'000, 12, Unit::months, "12mo", "12 months"},
        {31'536'000, 1, Unit::years, "1y", "1 years"},
        {36'500.0 * 86'400, 100, Unit::years, "100y", "100 years"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(FlashcardReviewRules::splitInterval(c.seconds),
                  (FlashcardReviewRules::SplitInterval{c.count, c.unit}));
        EXPECT_EQ(FlashcardReviewRules::intervalPreviewText(c.seconds), c.shortText);
        EXPECT_EQ(FlashcardReviewerView::intervalAccessibilityText(c.seconds), c.longText);
    }
}

// Time left is cut down to whole minutes but never shown as less than 1m: at 3:00:30 there are
// 59.5 minutes left, shown as 59m, while the last 30 seconds show 1m. From 60 minutes on, hours
// appear and the minutes stay even when zero.
TEST(NewCardCountdown, CountsToTheNextFourOClockAcrossDaylightSavingChanges)
{
    struct Case {
        const char* zone;
        QDate date;
        QTime time;
        const char* text;
    };
    // At exactly 04:00 the target is already the next day's, hence 24h 0m and not zero. Real
    // elapsed time counts, not the difference on the clock face: 23:00 on 28 March to 04:00 looks
    // like five hours but is four, and the same span on 24 October is six.
    const Case cases[] = {
        {"Europe/Berlin", {2026, 6, 1}, {3, 59, 30}, "1m"},
        {"Europe/Berlin", {2026, 6, 1}, {3, 0, 30}, "59m"},
        {"Europe/Berlin", {2026, 6, 1}, {2, 59, 59}, "1h 0m"},
        {"Europe/Berlin", {2026, 6, 1}, {4, 0, 0}, "24h 0m"},
        {"Europe/Berlin", {2026, 6, 1}, {23, 10}, "4h 50m"},
        {"Europe/Berlin", {2026, 6, 1}, {2, 0}, "2h 0m"},
        // Clocks go forward at 02:00 on 29 March and back at 03:00 on 25 October.
        {"Europe/Berlin", {2026, 3, 28}, {23, 0}, "4h 0m"},
        {"Europe/Berlin", {2026, 3, 28}, {4, 0}, "23h 0m"},
        {"Europe/Berlin", {2026, 10, 24}, {23, 0}, "6h 0m"},
        {"Europe/Berlin", {2026, 10, 24}, {4, 0}, "25h 0m"},
        // Forward at 02:00 on 8 March, back at 02:00 on 1 November.
        {"America/New_York", {2026, 3, 7}, {22, 30}, "4h 30m"},
        {"America/New_York", {2026, 3, 8}, {1, 30}, "1h 30m"},
        {"America/New_York", {2026, 3, 7}, {4, 0}, "23h 0m"},
        {"America/New_York", {2026, 10, 31}, {23, 0}, "6h 0m"},
        {"America/New_York", {2026, 10, 31}, {5, 0}, "24h 0m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + QDateTime(c.date, c.time).toString(Qt::ISODate).toStdString());
        const QTimeZone zone(c.zone);
        // A failure here ends the whole test, not just this row, since a countdown in an unknown
        // zone would mean nothing.
        ASSERT_TRUE(zone.isValid());
        EXPECT_EQ(FlashcardReviewerView::newCardUnlockText(4, QDateTime(c.date, c.time, zone), zone), c.text);
    }
}

// One card is changed step by step, so each check relies on the assignments above it.
TEST(ReviewCardHTML, AnswerSideSectionsAndBlanks)
{
    // Extras made only of whitespace count as absent, so the answer side below ends with the
    // Answer section.
    Flashcard card{.id = "c",
                   .setId = "s",
                   .docJSON = std::nullopt,
                   .questionHTML = "<p>Q</p>",
                   .answerHTML = "<p>A</p>",
                   .extrasHTML = " \n ",
                   .meta = std::nullopt};
    EXPECT_EQ(FlashcardReviewRules::cardHTML(card, false), "<p>Q</p>");
    EXPECT_EQ(FlashcardReviewRules::cardHTML(card, true),
              "<p>Q</p><section class=\"fc-review-section\" aria-label=\"Answer\">\n"
              "  <div class=\"fc-review-section__label\">Answer</div>\n"
              "  <div class=\"fc-review-section__content\"><p>A</p></div>\n"
              "</section>");
    // A whitespace-only answer loses its section too, and Extras then follow the question
    // directly.
    card.answerHTML = " \n";
    card.extrasHTML = "x";
    EXPECT_EQ(FlashcardReviewRules::cardHTML(card, true),
              "<p>Q</p>" + FlashcardReviewRules::reviewSectionHTML("Extras", "x"));
    // A data-blank span makes the back reveal the blank in place, so even a non-empty answer gets
    // no section of its own. Extras, still "x" from above, are kept.
    card.questionHTML = "<p>The <span data-blank>cell</span></p>";
    card.answerHTML = "<p>A</p>";
    const QString back = FlashcardReviewRules::cardHTML(card, true);
    EXPECT_TRUE(back.contains("data-reveal=\"true\"")) << back.toStdString();
    EXPECT_FALSE(back.contains("aria-label=\"Answer\""));
    EXPECT_TRUE(back.contains("aria-label=\"Extras\""));
    // The title lands both in an attribute and in text, so it is escaped, quotes included: a bare
    // double quote would end aria-label early.
    EXPECT_EQ(FlashcardReviewRules::reviewSectionHTML("R&D <\"'>", "c"),
              "<section class=\"fc-review-section\" aria-label=\"R&amp;D &lt;&quot;&#39;&gt;\">\n"
              "  <div class=\"fc-review-section__label\">R&amp;D &lt;&quot;&#39;&gt;</div>\n"
              "  <div class=\"fc-review-section__content\">c</div>\n"
              "</section>");
}

TEST(ReviewCardHTML, WithoutTheEngineTheFaceKeepsHeadingsAndParagraphsOnTheirOwnLines)
{
    EXPECT_EQ(CardHTMLView::textWithoutEngine(QStringLiteral("<h2>What is a cell?</h2> <p>The basic unit of life.</p>")),
              QStringLiteral("What is a cell?\nThe basic unit of life."));
    // A br breaks the line, while each inline tag leaves one space: the b tags and the spaces
    // already beside them give two on either side of OIL.
    EXPECT_EQ(CardHTMLView::textWithoutEngine(QStringLiteral("<p>Loss of<br/>electrons &amp; <b>OIL</b> RIG</p>")),
              QStringLiteral("Loss of\nelectrons &amp;  OIL  RIG"));
}

TEST(ReviewCardHTML, WithoutTheEngineTheFaceKeepsCoveredWhatThePageCovers)
{
    const OcclusionFigure figure{.hash = QString(64, u'a'), .width = 1400, .height = 1000, .source = {}, .caption = QStringLiteral("Skull")};
    // The extra masks would expose a label that slips into the text from a mask other than m1.
    const QList<OcclusionSavedMask> masks{{.id = QStringLiteral("m1"), .box = {0.1, 0.1, 0.1, 0.05}, .label = QStringLiteral("Parietal")},
                                          {.id = QStringLiteral("m2"), .box = {0.3, 0.1, 0.1, 0.05}, .label = QStringLiteral("Frontal")},
                                          {.id = QStringLiteral("m3"), .box = {0.5, 0.1, 0.1, 0.05}, .label = QStringLiteral("Nasal")}};
    const auto occlusion = [&](OcclusionMode mode, bool answer) {
        return OcclusionCardHTML::render(figure, std::nullopt, masks, QStringLiteral("m1"), mode, answer);
    };
    // On the cloze's back, the span and b tags add two spaces to the one already there. Both
    // occlusion fronts give the caption and a single placeholder with no label, and the back names
    // m1 alone.
    const struct {
        const char* name;
        QString html;
        QString text;
    } cases[] = {
        {"a cloze's front", "<p>The <span data-blank=\"\" data-reveal=\"false\">mitochondrion</span> makes ATP.</p>",
         "The  [\u2026]  makes ATP."},
        {"a cloze's back", "<p>The <span data-blank=\"\" data-reveal=\"true\"><b>mitochondrion</b></span> makes ATP.</p>",
         "The   mitochondrion   makes ATP."},
        {"hide one, front", occlusion(OcclusionMode::hideOneGuessOne, false), "Skull   [\u2026]"},
        {"hide one, back", occlusion(OcclusionMode::hideOneGuessOne, true), "Skull   Parietal"},
        {"hide all, front", occlusion(OcclusionMode::hideAllGuessOne, false), "Skull   [\u2026]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CardHTMLView::textWithoutEngine(c.html), c.text) << c.name;
}

TEST(SetAsideToastText, OneCardIsSingular)
{
    const QDateTime until(QDate(2026, 4, 9), QTime(4, 0));
    // The wording is crossed with the factory names: bury() reads "suspended" and suspend(until)
    // reads "buried until" with the date but no time. Only a count of 1 is singular, so 0 takes
    // the plural.
    const struct {
        FlashcardStateChange change;
        int count;
        QString text;
    } cases[] = {
        {FlashcardStateChange::bury(), 1, "1 card suspended"},
        {FlashcardStateChange::bury(), 3, "3 cards suspended"},
        {FlashcardStateChange::unbury(), 1, "1 card unsuspended"},
        {FlashcardStateChange::unsuspend(), 2, "2 cards unburied"},
        {FlashcardStateChange::unsuspend(), 1, "1 card unburied"},
        {FlashcardStateChange::suspend(until), 1, "1 card buried until " + LocaleText::shortDate(until.date())},
        {FlashcardStateChange::bury(), 0, "0 cards suspended"},
    };
    for (const auto& c : cases) {
        QList<QString> ids;
        for (int i = 0; i < c.count; ++i)
            ids << QString::number(i);
        EXPECT_EQ(FlashcardBrowseUndoToast::message({c.change, ids}), c.text);
    }
}

TEST(ActiveStudyTimeTest, IdleAwayAndCapRules)
{
    // UTC has no clock changes, so the offsets below are plain elapsed seconds.
    const QDateTime t0(QDate(2026, 3, 10), QTime(9, 0), QTimeZone::utc());
    auto at = [&](qint64 seconds) { return t0.addSecs(seconds); };

    // Six idle minutes, then a rating: five minutes count, the idle minute does not.
    ActiveStudyTime idle;
    idle.start(t0);
    // Exactly 300 s without activity is not yet idle; one second more is.
    EXPECT_FALSE(idle.checkIdle(at(300)));
    EXPECT_TRUE(idle.checkIdle(at(301)));
    idle.noteActivity(at(360));
    // 300 s up to the idle limit plus 60 s since the activity at 360 make 360 s. The second
    // between the limit and its detection at 301 is not counted.
    EXPECT_EQ(idle.currentActiveMs(at(420)), 360'000);

    // Away three minutes adds three; away thirty adds ten.
    ActiveStudyTime away;
    away.start(t0);
    away.pauseForLifecycle(at(60));
    // The total stands still during a pause; time away is credited only on resuming.
    EXPECT_EQ(away.currentActiveMs(at(1000)), 60'000);
    away.resumeAfterLifecyclePause(at(240));
    EXPECT_EQ(away.currentActiveMs(at(240)), 240'000);
    away.pauseForLifecycle(at(300));
    away.resumeAfterLifecyclePause(at(300 + 1800));
    // 300 s before the second pause plus 600 s credited out of 1800 s away make 900 s.
    EXPECT_EQ(away.currentActiveMs(at(2100)), 900'000);
    // While paused for the lifecycle, idleness is not checked.
    away.pauseForLifecycle(at(2100));
    EXPECT_FALSE(away.checkIdle(at(5000)));

    // Never above eight hours, with activity every four minutes.
    ActiveStudyTime capped;
    capped.start(t0);
    // Steps of 240 s stay under the 300 s idle limit, so only the cap can hold the ten-hour total
    // down.
    for (qint64 s = 240; s <= 10 * 3600; s += 240) {
        capped.noteActivity(at(s));
        capped.checkIdle(at(s));
    }
    EXPECT_EQ(capped.finish(at(10 * 3600), std::nullopt).activeMs, ActiveStudyTime::capMs);

    // Closed without ever starting: the review's span, uncapped.
    ActiveStudyTime never;
    // With no start() call, the second argument supplies the beginning: nine hours pass whole,
    // although a started timer would stop at the cap.
    const auto closed = never.finish(at(9 * 3600), t0);
    EXPECT_EQ(closed.activeMs, 9 * 3600 * 1000);
    EXPECT_EQ(closed.startedAt, t0);

    // Closing checks idleness first.
    ActiveStudyTime ending;
    ending.start(t0);
    // The 1000 s since start hold no activity, so only the first 300 s count.
    EXPECT_EQ(ending.finish(at(1000), t0).activeMs, 300'000);
}

} // namespace
} // namespace sorvel
