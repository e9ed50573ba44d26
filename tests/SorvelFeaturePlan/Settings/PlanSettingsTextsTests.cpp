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
    const QDateTime winter(QDate(2026, 1, 15), QTime(12, 0), QTimeZone::utc());
    const QDateTime summer(QDate(2026, 7, 15), QTime(12, 0), QTimeZone::utc());
    const QString berlinWinter = timeZoneName(QStringLiteral("Europe/Berlin"), winter, english);
    const QString berlinSummer = timeZoneName(QStringLiteral("Europe/Berlin"), summer, english);
    EXPECT_NE(berlinWinter, QStringLiteral("Europe/Berlin"));
    EXPECT_NE(berlinWinter, berlinSummer) << "standard and daylight-saving forms differ";
    EXPECT_EQ(berlinSummer, QTimeZone("Europe/Berlin").displayName(QTimeZone::DaylightTime, QTimeZone::LongName, english));
    EXPECT_EQ(timeZoneName(QStringLiteral("Mars/Olympus_Mons"), summer, english), QStringLiteral("Mars/Olympus_Mons"));
}

TEST(PlanSettingsTexts, OptionsKeepTheirOrderAndTitles)
{
    QStringList difficulties;
    for (LearningPlanQuizDifficulty difficulty : allLearningPlanQuizDifficulties)
        difficulties << title(difficulty);
    EXPECT_EQ(difficulties, (QStringList{"Supportive", "Balanced", "Challenging"}));
    QStringList volumes;
    for (LearningPlanQuizQuestionVolume volume : allLearningPlanQuizQuestionVolumes)
        volumes << title(volume);
    EXPECT_EQ(volumes, (QStringList{"Light", "Standard", "Thorough"}));
    QStringList emphases;
    for (PlanSettingsQuestionEmphasis emphasis : allPlanSettingsQuestionEmphases)
        emphases << title(emphasis);
    EXPECT_EQ(emphases, (QStringList{"Recall", "Default", "Application"}));
    QStringList approaches;
    for (PlanSettingsLearningApproach approach : allPlanSettingsLearningApproaches)
        approaches << title(approach);
    EXPECT_EQ(approaches, (QStringList{"Guided", "Questions only", "Source-only"}));

    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(weekdayName(0, english), QStringLiteral("Sunday"));
    EXPECT_EQ(weekdayName(1, english), QStringLiteral("Monday"));
    EXPECT_EQ(weekdayName(9, english), QStringLiteral("9"));
}
