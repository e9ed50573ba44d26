/*
 * Pins down the wording that the plan settings show: the check on the two plan dates, the name of
 * a time zone and the titles of the option lists. The functions under test get today's date, the
 * moment or the locale as arguments, so the dates and names expected here do not change with the
 * machine's clock.
 */
#include "SorvelFeaturePlan/Settings/PlanSettingsTexts.h"

#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::PlanSettingsTexts;

TEST(PlanSettingsTexts, DateCheckTakesTheFirstRuleThatMatches)
{
    struct Case {
        std::optional<QString> target;
        std::optional<QString> exam;
        std::optional<QString> expected;
    };
    const QString today = QStringLiteral("2026-03-10");
    // The exam is checked before the target: the last row has both dates on today and expects the
    // exam message. Blank text counts as no exam, and white space around a date is ignored. A
    // target on the exam day itself passes, while one day later, 2026-04-02 against 2026-04-01, is
    // refused.
    const Case cases[] = {
        {std::nullopt, std::nullopt, QStringLiteral("Select an exam date.")},
        {std::nullopt, QStringLiteral("  \n"), QStringLiteral("Select an exam date.")},
        {std::nullopt, QStringLiteral("2026-03-10"), QStringLiteral("Select an exam date after today.")},
        {std::nullopt, QStringLiteral("2026-03-09"), QStringLiteral("Select an exam date after today.")},
        {std::nullopt, QStringLiteral(" 2026-03-11 "), std::nullopt},
        {QStringLiteral("2026-03-10"), QStringLiteral("2026-04-01"),
         QStringLiteral("Select a first-pass target after today.")},
        {QStringLiteral("2026-04-01"), QStringLiteral("2026-04-01"), std::nullopt},
        {QStringLiteral("2026-04-02"), QStringLiteral("2026-04-01"),
         QStringLiteral("Finish the first pass on or before the exam date.")},
        {QStringLiteral("2026-03-20"), QStringLiteral("2026-04-01"), std::nullopt},
        {QStringLiteral("2026-03-10"), QStringLiteral("2026-03-10"), QStringLiteral("Select an exam date after today.")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(planDaysValidationMessage(c.target, c.exam, today), c.expected)
            << c.target.value_or(QStringLiteral("-")).toStdString() << " / " << c.exam.value_or(QStringLiteral("-")).toStdString();
}

TEST(PlanSettingsTexts, TimeZoneNameFollowsDaylightSavingAndFallsBackToTheIdentifier)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // Noon UTC in January and in July lies on either side of Berlin's clock change, so one
    // identifier must give two names.
    const QDateTime winter(QDate(2026, 1, 15), QTime(12, 0), QTimeZone::utc());
    const QDateTime summer(QDate(2026, 7, 15), QTime(12, 0), QTimeZone::utc());
    const QString berlinWinter = timeZoneName(QStringLiteral("Europe/Berlin"), winter, english);
    const QString berlinSummer = timeZoneName(QStringLiteral("Europe/Berlin"), summer, english);
    EXPECT_NE(berlinWinter, QStringLiteral("Europe/Berlin"));
    EXPECT_NE(berlinWinter, berlinSummer) << "standard and daylight-saving forms differ";
    // The expected name comes from Qt, because the long form can differ with the platform's time
    // zone data.
    EXPECT_EQ(berlinSummer, QTimeZone("Europe/Berlin").displayName(QTimeZone::DaylightTime, QTimeZone::LongName, english));
    EXPECT_EQ(timeZoneName(QStringLiteral("Mars/Olympus_Mons"), summer, english), QStringLiteral("Mars/Olympus_Mons"));
}

TEST(PlanSettingsTexts, OptionsKeepTheirOrderAndTitles)
{
    // The auto parameter lets one helper serve all four option types; overload resolution picks
    // the matching title().
    const auto titles = [](const auto& options) {
        QStringList list;
        for (const auto option : options)
            list << title(option);
        return list;
    };
    EXPECT_EQ(titles(allLearningPlanQuizDifficulties), (QStringList{"Supportive", "Balanced", "Challenging"}));
    EXPECT_EQ(titles(allLearningPlanQuizQuestionVolumes), (QStringList{"Light", "Standard", "Thorough"}));
    EXPECT_EQ(titles(allPlanSettingsQuestionEmphases), (QStringList{"Recall", "Default", "Application"}));
    EXPECT_EQ(titles(allPlanSettingsLearningApproaches), (QStringList{"Guided", "Questions only", "Source-only"}));

    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(weekdayName(0, english), QStringLiteral("Sunday"));
    EXPECT_EQ(weekdayName(1, english), QStringLiteral("Monday"));
    // Days count from 0 for Sunday, and a number outside the week comes back as its digits.
    EXPECT_EQ(weekdayName(9, english), QStringLiteral("9"));
}
