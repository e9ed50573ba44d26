/*
 * Pins how PlanSettingsForm turns a stored plan config into editable rows and back into an update.
 * A form is seeded from an optional plan snapshot, then overlaid with the loaded config, edited,
 * and read out through makeUpdate(). The recurring rule is that a stored value the rows cannot
 * show exactly goes back unchanged until the user alters its row, and that absent values stay
 * absent. The tests are mostly tables of cases whose name is printed on failure, and they use a
 * fixed day as today so that default dates are predictable.
 */
#include "SorvelFeaturePlan/Settings/PlanSettingsForm.h"

#include <gtest/gtest.h>

using namespace sorvel;
namespace plan_settings_form_tests {

using Emphasis = PlanSettingsQuestionEmphasis;
using Approach = PlanSettingsLearningApproach;

namespace {

// Dates that depend on today are worked out from this day; one month ahead is 10 April 2026.
const QDate today(2026, 3, 10);

LearningPlanConfig configWithExam(const char* exam = "2026-06-03")
{
    LearningPlanConfig config;
    config.examDate = QString::fromLatin1(exam);
    return config;
}

// Follows the order a form goes through: seeded without a snapshot first, then overlaid with the
// config. reviewDayServed tells whether the review day can be edited, and fallbackWeekday is the
// weekday from the plan snapshot.
PlanSettingsForm loaded(const LearningPlanConfig& config, bool reviewDayServed = false,
                        std::optional<qint64> fallbackWeekday = std::nullopt)
{
    PlanSettingsForm form = PlanSettingsForm::seeded(std::nullopt, today);
    form.applyLoadedConfig(config, today, reviewDayServed, fallbackWeekday);
    return form;
}

} // namespace

// The shares are compared by proportion, so 5, 3, 2 is treated like 0.5, 0.3, 0.2. Negative and
// absent shares become 0 first: 2, -1, absent is read as 2, 0, 0. On equal distance the order is
// recall, exam profile, application, which the three tie cases check pair by pair. A mix whose
// shares add up to nothing has no proportions and gives the exam profile, just as no mix does.
TEST(PlanSettingsForm, EmphasisIsTheNearestReferenceProfileWithTiesInListOrder)
{
    struct Case {
        const char* name;
        std::optional<CognitiveMix> mix;
        Emphasis expected;
    };
    const Case cases[] = {
        {"closest to recall", CognitiveMix{0.45, 0.3, 0.25}, Emphasis::recallHeavy},
        {"equal thirds", CognitiveMix{1, 1, 1}, Emphasis::examProfile},
        {"negative and absent shares count as 0", CognitiveMix{2, -1, std::nullopt}, Emphasis::recallHeavy},
        {"all shares absent", CognitiveMix{}, Emphasis::examProfile},
        {"all shares 0", CognitiveMix{0, 0, 0}, Emphasis::examProfile},
        {"no mix", std::nullopt, Emphasis::examProfile},
        {"recall ties exam profile", CognitiveMix{0.4, 0.45, 0.15}, Emphasis::recallHeavy},
        {"recall ties application", CognitiveMix{0.5, 0, 0.5}, Emphasis::recallHeavy},
        {"exam profile ties application", CognitiveMix{0.225, 0.4, 0.375}, Emphasis::examProfile},
        {"only thinking", CognitiveMix{-1, 0, 1}, Emphasis::applicationHeavy},
        {"any scale", CognitiveMix{5, 3, 2}, Emphasis::recallHeavy},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlanSettingsQuestionEmphasisRules::fromMix(c.mix), c.expected) << c.name;
}

// The form compares the row with what it showed after loading. A stored 2 is shown as 5; if the
// row still says 5, then 2 is written back, and if it says 4, then 4 is written. Choosing 5 again
// cannot be told from leaving the row alone, so 2 goes back in that case too.
TEST(PlanSettingsForm, StoredAvailabilityTheRowsCannotShowIsWrittenBackUntilChanged)
{
    struct Case {
        const char* name;
        std::optional<qint64> storedDays;
        std::optional<qint64> chosenDays; // nothing: the row is left alone
        qint64 shownDays;
        // Nothing here means the field is left out of the update, which differs from writing the
        // shown default of 5.
        std::optional<qint64> writtenDays;
    };
    const Case cases[] = {
        {"2 shows as 5 and goes back", 2, std::nullopt, 5, 2},
        {"2 then choosing 4", 2, 4, 5, 4},
        {"2 then choosing 5 again", 2, 5, 5, 2},
        {"nothing stored stays out", std::nullopt, std::nullopt, 5, std::nullopt},
        {"nothing stored then choosing 6", std::nullopt, 6, 5, 6},
        {"a stored 5 is written", 5, std::nullopt, 5, 5},
    };
    for (const Case& c : cases) {
        LearningPlanConfig config = configWithExam();
        config.weeklyStudyDays = c.storedDays;
        PlanSettingsForm form = loaded(config);
        EXPECT_EQ(form.weeklyStudyDays, c.shownDays) << c.name;
        // Assigned just when the case makes a choice, so the other cases test an untouched row.
        if (c.chosenDays)
            form.weeklyStudyDays = *c.chosenDays;
        EXPECT_EQ(form.makeUpdate(false).weeklyStudyDays, c.writtenDays) << c.name;
    }

    // The same rule for session length, where the default shown is 45: a stored 25 is kept until
    // another length is chosen, and an absent value is not turned into 45 by saving.
    struct SessionCase {
        const char* name;
        std::optional<qint64> stored;
        std::optional<qint64> chosen;
        std::optional<qint64> written;
    };
    const SessionCase sessions[] = {
        {"25 shows as 45 and goes back", 25, std::nullopt, 25},
        {"25 then choosing 30", 25, 30, 30},
        {"absent stays out while 45 shows", std::nullopt, std::nullopt, std::nullopt},
        {"a stored 60 is written", 60, std::nullopt, 60},
    };
    for (const SessionCase& c : sessions) {
        LearningPlanConfig config = configWithExam();
        config.preferredSessionMinutes = c.stored;
        PlanSettingsForm form = loaded(config);
        if (c.chosen)
            form.preferredSessionMinutes = *c.chosen;
        EXPECT_EQ(form.makeUpdate(false).preferredSessionMinutes, c.written) << c.name;
    }
}

TEST(PlanSettingsForm, ReviewWeekdayIsShownWhenValidAndWrittenOnlyWhenChangedAndAvailable)
{
    LearningPlanConfig stored = configWithExam();
    // Served but outside the week, so the row shows no review day.
    stored.reviewWeekday = PlanServedValue<int>::make(true, 9);
    EXPECT_EQ(loaded(stored, true).reviewWeekday, std::nullopt) << "out of range";

    LearningPlanConfig notServed = configWithExam();
    EXPECT_EQ(loaded(notServed, true, std::nullopt).reviewWeekday, std::nullopt);
    // The fallback applies when the config did not serve a weekday. Below, a served 1 wins over a
    // fallback of 5.
    EXPECT_EQ(loaded(notServed, true, 3).reviewWeekday, 3) << "the plan snapshot's weekday stands in";

    LearningPlanConfig monday = configWithExam();
    monday.reviewWeekday = PlanServedValue<int>::make(true, 1);
    PlanSettingsForm form = loaded(monday, true, 5);
    EXPECT_EQ(form.reviewWeekday, 1);
    // A default PlanServedValue is not served and means the field stays out of the update. That is
    // distinct from served without a value, which clears the stored day.
    EXPECT_EQ(form.makeUpdate(false).reviewWeekday, PlanServedValue<int>{}) << "unchanged is not written";
    // 0 is a real weekday, so code that handles this field must test for presence and not for a
    // nonzero value.
    form.reviewWeekday = 0;
    EXPECT_EQ(form.makeUpdate(false).reviewWeekday, (PlanServedValue<int>{true, 0}));
    form.reviewWeekday.reset();
    EXPECT_EQ(form.makeUpdate(false).reviewWeekday, (PlanServedValue<int>{true, std::nullopt}))
        << "no review day is written as served without a value";

    // With the review day not available, even a changed row is not written.
    PlanSettingsForm unavailable = loaded(monday, false);
    unavailable.reviewWeekday = 4;
    EXPECT_EQ(unavailable.makeUpdate(false).reviewWeekday, PlanServedValue<int>{});
}

// Several mixes map to one emphasis, so writing a profile's own numbers would alter a stored mix
// nobody touched. 0.45, 0.3, 0.25 shows as recall and still goes back digit for digit. Once the
// emphasis changes, the chosen profile's shares are written instead, and the exam profile is
// written as no mix at all.
TEST(PlanSettingsForm, MixIsWrittenBackExactlyUntilTheEmphasisChanges)
{
    LearningPlanConfig config = configWithExam();
    config.targetCognitiveMix = CognitiveMix{0.45, 0.3, 0.25};
    PlanSettingsForm form = loaded(config);
    EXPECT_EQ(form.questionEmphasis, Emphasis::recallHeavy);
    EXPECT_EQ(form.makeUpdate(false).targetCognitiveMix, config.targetCognitiveMix);

    form.questionEmphasis = Emphasis::applicationHeavy;
    EXPECT_EQ(form.makeUpdate(false).targetCognitiveMix, (CognitiveMix{0.2, 0.3, 0.5}));
    form.questionEmphasis = Emphasis::examProfile;
    EXPECT_EQ(form.makeUpdate(false).targetCognitiveMix, std::nullopt);

    LearningPlanConfig shareless = configWithExam();
    shareless.targetCognitiveMix = CognitiveMix{};
    EXPECT_EQ(loaded(shareless).makeUpdate(false).targetCognitiveMix, CognitiveMix{})
        << "a stored mix without shares is not the same as none";
}

// Hours are multiplied by 60 and rounded to whole minutes. The middle values lie on either side of
// 15.5: 0.2583 gives 15.498 and so 15, while 0.2584 gives 15.504 and so 16. The result is compared
// with the loaded minutes after rounding, and nothing is returned when they are equal.
TEST(PlanSettingsForm, BudgetMinutesRoundHalfAwayFromZero)
{
    struct Case {
        double hours;
        std::optional<qint64> loadedMinutes;
        std::optional<qint64> changed;
    };
    const Case cases[] = {
        {1.5, std::nullopt, 90},
        {0.2583, std::nullopt, 15},
        {0.2584, std::nullopt, 16},
        {1.5, 90, std::nullopt},
        {1.5, 60, 90},
    };
    for (const Case& c : cases) {
        PlanSettingsForm form;
        form.targetStudyHoursPerDay = c.hours;
        form.loadedBudgetMinutes = c.loadedMinutes;
        EXPECT_EQ(form.changedBudgetMinutes(), c.changed) << c.hours;
    }
    EXPECT_EQ(PlanSettingsForm{}.changedBudgetMinutes(), std::nullopt) << "no daily time chosen";
    PlanSettingsForm budget;
    // 90 minutes become 1.5 hours and convert back to 90, so merely loading a budget does not
    // count as a change.
    budget.applyBudget(90);
    EXPECT_EQ(budget.targetStudyHoursPerDay, 1.5);
    EXPECT_EQ(budget.changedBudgetMinutes(), std::nullopt);
}

TEST(PlanSettingsForm, FalseFlagsAreLeftOutAndTheApproachMapsBothWays)
{
    PlanSettingsForm form = loaded(configWithExam());
    // The argument tells whether the row for reviewEocqSpineFirst is offered. Here it is, and its
    // false value is left out like the other flags.
    LearningPlanConfigUpdate update = form.makeUpdate(true);
    EXPECT_EQ(update.quizMcqOnly, std::nullopt);
    EXPECT_EQ(update.pureLearningMode, std::nullopt);
    EXPECT_EQ(update.reviewEocqSpineFirst, std::nullopt);
    EXPECT_EQ(update.preferLargerTasks, std::nullopt);
    EXPECT_EQ(update.targetStudyHoursPerDay, std::nullopt);
    EXPECT_EQ(update.assessmentMode, QStringLiteral("adaptive"));

    form.quizMcqOnly = true;
    form.learningApproach = Approach::practiceFirst;
    form.reviewEocqSpineFirst = true;
    update = form.makeUpdate(true);
    EXPECT_EQ(update.quizMcqOnly, true);
    EXPECT_EQ(update.pureLearningMode, true);
    EXPECT_EQ(update.reviewEocqSpineFirst, true);
    // The form holds true, but with the row not offered the loaded config decides, and that has no
    // value. The last check of this test shows the opposite: a stored true is written back with
    // the same argument.
    EXPECT_EQ(form.makeUpdate(false).reviewEocqSpineFirst, std::nullopt) << "the row is not offered: stored value";

    struct Case {
        std::optional<QString> mode;
        std::optional<bool> pure;
        Approach expected;
    };
    // source_only takes precedence over the pure learning flag. For another mode, known or not, or
    // for none, the flag decides: true gives practice first, and false or absent gives guided.
    const Case cases[] = {
        {QStringLiteral("source_only"), true, Approach::sourceOnly},
        {QStringLiteral("adaptive"), false, Approach::guided},
        {std::nullopt, true, Approach::practiceFirst},
        {QStringLiteral("other"), std::nullopt, Approach::guided},
    };
    for (const Case& c : cases) {
        LearningPlanConfig config;
        config.assessmentMode = c.mode;
        config.pureLearningMode = c.pure;
        EXPECT_EQ(PlanSettingsLearningApproachRules::fromConfig(config), c.expected);
    }
    LearningPlanConfig sourceOnly = configWithExam();
    sourceOnly.assessmentMode = QStringLiteral("source_only");
    sourceOnly.preferLargerTasks = true;
    sourceOnly.reviewEocqSpineFirst = true;
    const LearningPlanConfigUpdate back = loaded(sourceOnly).makeUpdate(false);
    EXPECT_EQ(back.assessmentMode, QStringLiteral("source_only"));
    EXPECT_EQ(back.preferLargerTasks, true) << "carried through though no row shows it";
    EXPECT_EQ(back.reviewEocqSpineFirst, true);
}

// The exam day is the stored one, else a target date later than today, else one month ahead. A
// target equal to today is not later, so 10 March leads to 10 April.
TEST(PlanSettingsForm, DaysComeFromTheStoredExamOrAFutureTargetOrOneMonthAhead)
{
    struct Case {
        const char* name;
        std::optional<QString> exam;
        std::optional<QString> reviewStart;
        // Plays two parts: beside a stored exam it stands in for a missing first pass date, and
        // without an exam it is a candidate for the exam day and does not set a first pass.
        std::optional<QString> target;
        QDate examDate;
        bool hasReviewStart;
    };
    const Case cases[] = {
        {"stored exam and first pass", QStringLiteral("2026-06-03"), QStringLiteral("2026-05-20"), std::nullopt,
         QDate(2026, 6, 3), true},
        {"the older target key stands in", QStringLiteral("2026-06-03"), std::nullopt, QStringLiteral("2026-05-01"),
         QDate(2026, 6, 3), true},
        {"unreadable first pass still counts as set", QStringLiteral("2026-06-03"), QStringLiteral("soon"),
         std::nullopt, QDate(2026, 6, 3), true},
        {"no exam, target after today", std::nullopt, std::nullopt, QStringLiteral("2026-04-01"), QDate(2026, 4, 1),
         false},
        {"no exam, target today", std::nullopt, std::nullopt, QStringLiteral("2026-03-10"), QDate(2026, 4, 10), false},
        {"nothing stored", std::nullopt, std::nullopt, std::nullopt, QDate(2026, 4, 10), false},
    };
    for (const Case& c : cases) {
        LearningPlanConfig config;
        config.examDate = c.exam;
        config.reviewStartDate = c.reviewStart;
        config.targetDate = c.target;
        const PlanSettingsForm form = loaded(config);
        EXPECT_EQ(form.examDate, c.examDate) << c.name;
        EXPECT_EQ(form.hasReviewStartDate, c.hasReviewStart) << c.name;
    }

    // Seeding reads the snapshot alone, before a config is loaded. Without a stored review start
    // the form proposes a day, 1 July less 14 days being 17 June, but leaves the switch off so
    // that the proposal is not taken for a stored choice.
    SubjectPlanSnapshot snapshot;
    snapshot.milestones = SubjectPlanSnapshot::Milestones{};
    snapshot.milestones->examDate = QStringLiteral("2026-07-01");
    PlanSettingsForm seeded = PlanSettingsForm::seeded(snapshot, today);
    EXPECT_EQ(seeded.examDate, QDate(2026, 7, 1));
    EXPECT_EQ(seeded.reviewStartDate, QDate(2026, 6, 17)) << "14 days before the exam";
    EXPECT_FALSE(seeded.hasReviewStartDate);
    snapshot.nextAssessmentDate = QStringLiteral("2026-08-01");
    // A stored review start replaces the 14 day proposal, which would have been 18 July for this
    // exam, and turns the switch on.
    snapshot.milestones->reviewStartDate = QStringLiteral("2026-07-15");
    seeded = PlanSettingsForm::seeded(snapshot, today);
    EXPECT_EQ(seeded.examDate, QDate(2026, 8, 1)) << "the next assessment comes first";
    EXPECT_EQ(seeded.reviewStartDate, QDate(2026, 7, 15));
    EXPECT_TRUE(seeded.hasReviewStartDate);
    // February has no 31st, so one month after 31 January ends on the month's last day.
    EXPECT_EQ(PlanSettingsForm::seeded(std::nullopt, QDate(2026, 1, 31)).examDate, QDate(2026, 2, 28));
}

// A day is accepted in the padded year-month-day form and only if it exists in the calendar.
// 2026-02-30 has the right shape but no such day, 2026-6-3 lacks its zeros, and a time after the
// date is refused. Each of these gives nothing rather than an invalid QDate.
TEST(PlanSettingsForm, DayStringsAreStrictCalendarDays)
{
    EXPECT_EQ(parsePlanSettingsDay(QStringLiteral("2026-06-03")), QDate(2026, 6, 3));
    for (const char* bad : {"2026-02-30", "2026-13-01", "2026-6-3", "2026-06-03T10:00", "", "tomorrow"})
        EXPECT_EQ(parsePlanSettingsDay(QString::fromLatin1(bad)), std::nullopt) << bad;
    EXPECT_EQ(parsePlanSettingsDay(std::nullopt), std::nullopt);
    EXPECT_EQ(formatPlanSettingsDay(QDate(2026, 6, 3)), QStringLiteral("2026-06-03"));

    PlanSettingsForm form = loaded(configWithExam());
    form.hasReviewStartDate = true;
    form.reviewStartDate = QDate(2026, 5, 31);
    const LearningPlanConfigUpdate update = form.makeUpdate(false);
    EXPECT_EQ(update.examDate, QStringLiteral("2026-06-03"));
    EXPECT_EQ(update.reviewStartDate, QStringLiteral("2026-05-31"));
    // The switch alone decides whether the date is written. The date stays in the form, so turning
    // the switch on again brings back 31 May.
    form.hasReviewStartDate = false;
    EXPECT_EQ(form.makeUpdate(false).reviewStartDate, std::nullopt) << "kept in the form, not written";
}

}  // namespace plan_settings_form_tests
