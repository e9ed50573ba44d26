/*
 * Turns stored plan settings into an editable draft, and the draft back into a partial update.
 * seeded fills the dates from the snapshot; applyLoadedConfig and applyBudget then overwrite the
 * draft with stored values and keep what was loaded beside it. makeUpdate and changedBudgetMinutes
 * compare the draft with those kept values, so a stored value the rows cannot show is not replaced
 * by a default merely because the sheet was saved. Days cross the border as text through
 * parsePlanSettingsDay and formatPlanSettingsDay.
 */
#include "SorvelFeaturePlan/Settings/PlanSettingsForm.h"

#include <algorithm>
#include <cmath>

namespace sorvel {

namespace {

struct Shares {
    double knowledge;
    double understanding;
    double thinking;
};

// Each reference sums to 1, which is why fromMix scales a mix to 1 before it measures distances.
// The two outer ones are also written out as they stand by cognitiveMix, so changing a number
// changes both how mixes are read and what is saved.
constexpr Shares recallHeavyShares{0.5, 0.3, 0.2};
constexpr Shares examProfileShares{0.35, 0.35, 0.3};
constexpr Shares applicationHeavyShares{0.2, 0.3, 0.5};

double distance(const Shares& mix, const Shares& reference)
{
    double sum = std::abs(mix.knowledge - reference.knowledge);
    sum += std::abs(mix.understanding - reference.understanding);
    sum += std::abs(mix.thinking - reference.thinking);
    return sum;
}

// NaN fails the comparison too and counts as 0, so it cannot spread into the sum.
double share(const std::optional<double>& value) { return value && *value > 0 ? *value : 0.0; }

bool isOffered(const std::optional<qint64>& value, const auto& choices)
{
    return value && std::find(choices.begin(), choices.end(), *value) != choices.end();
}

// A stored value the rows cannot show goes back as stored while the row keeps its default.
std::optional<qint64> availabilityValue(const std::optional<qint64>& loaded, qint64 shown, qint64 fallback,
                                        const auto& choices)
{
    // With 45 as fallback, a stored 50 minutes is not offered and the row shows 45: left there, 50
    // goes back; moved to 60, 60 is written. An absent value stays absent in the same way.
    if (isOffered(loaded, choices))
        return shown;
    return shown == fallback ? loaded : std::optional<qint64>(shown);
}

// Both ends are included, so 0 and 6 pass while 7 or -1 becomes no review day.
std::optional<qint64> weekdayOrNothing(std::optional<qint64> weekday)
{
    return weekday && *weekday >= 0 && *weekday <= 6 ? weekday : std::nullopt;
}

QDate plusOneMonth(QDate today)
{
    // QDate moves to the last day of a shorter month: 31 January gives the end of February.
    const QDate next = today.addMonths(1);
    return next.isValid() ? next : today;
}

} // namespace

PlanSettingsLearningApproach PlanSettingsLearningApproachRules::fromConfig(const LearningPlanConfig& config)
{
    // The mode must match exactly; any other text goes on to the practice flag.
    if (config.assessmentMode == QStringLiteral("source_only"))
        return PlanSettingsLearningApproach::sourceOnly;
    if (config.pureLearningMode.value_or(false))
        return PlanSettingsLearningApproach::practiceFirst;
    return PlanSettingsLearningApproach::guided;
}

PlanSettingsQuestionEmphasis PlanSettingsQuestionEmphasisRules::fromMix(const std::optional<CognitiveMix>& mix)
{
    if (!mix)
        return PlanSettingsQuestionEmphasis::examProfile;
    Shares shares{share(mix->knowledge), share(mix->understanding), share(mix->thinking)};
    const double sum = shares.knowledge + shares.understanding + shares.thinking;
    // Guards the division below: a mix whose shares are all absent, zero or negative has nothing
    // to scale.
    if (!(sum > 0))
        return PlanSettingsQuestionEmphasis::examProfile;
    // Shares of 2, 1 and 1 become 0.5, 0.25 and 0.25. Their distances are 0.1 to recall-heavy, 0.3
    // to the exam profile and 0.6 to application-heavy, so recall-heavy is returned.
    shares = {shares.knowledge / sum, shares.understanding / sum, shares.thinking / sum};
    const double recall = distance(shares, recallHeavyShares);
    const double exam = distance(shares, examProfileShares);
    const double application = distance(shares, applicationHeavyShares);
    // The strict comparisons here and below settle ties; turning one into <= would change which
    // profile a tied mix gets.
    auto best = exam < recall ? PlanSettingsQuestionEmphasis::examProfile : PlanSettingsQuestionEmphasis::recallHeavy;
    const double bestDistance = std::min(exam, recall);
    return application < bestDistance ? PlanSettingsQuestionEmphasis::applicationHeavy : best;
}

std::optional<CognitiveMix> PlanSettingsQuestionEmphasisRules::cognitiveMix(PlanSettingsQuestionEmphasis emphasis)
{
    switch (emphasis) {
    case PlanSettingsQuestionEmphasis::recallHeavy:
        return CognitiveMix{recallHeavyShares.knowledge, recallHeavyShares.understanding, recallHeavyShares.thinking};
    case PlanSettingsQuestionEmphasis::applicationHeavy:
        return CognitiveMix{applicationHeavyShares.knowledge, applicationHeavyShares.understanding,
                            applicationHeavyShares.thinking};
    case PlanSettingsQuestionEmphasis::examProfile:
        break;
    }
    return std::nullopt;
}

std::optional<QDate> parsePlanSettingsDay(const std::optional<QString>& text)
{
    // The length test turns away longer text, such as a day followed by a time, before it is
    // parsed.
    if (!text || text->size() != 10)
        return std::nullopt;
    const QDate day = QDate::fromString(*text, u"yyyy-MM-dd");
    // A day that does not exist, such as 30 February, parses to an invalid date and ends up
    // absent.
    return day.isValid() ? std::optional<QDate>(day) : std::nullopt;
}

QString formatPlanSettingsDay(QDate day) { return day.toString(u"yyyy-MM-dd"); }

std::optional<qint64> planSettingsMinutes(double hours)
{
    const double minutes = hours * 60.0;
    // The product is tested, not the hours, so a finite time that overflows on multiplying is
    // refused as well. llround has no defined result for such values. For finite input, 0.125
    // hours is 7.5 minutes and gives 8.
    if (!std::isfinite(minutes))
        return std::nullopt;
    return qint64(std::llround(minutes));
}

PlanSettingsForm PlanSettingsForm::seeded(const std::optional<SubjectPlanSnapshot>& snapshot, QDate today)
{
    PlanSettingsForm form;
    std::optional<QString> examText;
    std::optional<QString> reviewStartText;
    if (snapshot) {
        examText = snapshot->nextAssessmentDate;
        if (snapshot->milestones) {
            // The milestone exam day counts only when the assessment day is absent. An assessment
            // day that is present but unreadable leads to the one-month default instead.
            if (!examText)
                examText = snapshot->milestones->examDate;
            reviewStartText = snapshot->milestones->reviewStartDate;
        }
    }
    form.examDate = parsePlanSettingsDay(examText).value_or(plusOneMonth(today));
    const std::optional<QDate> reviewStart = parsePlanSettingsDay(reviewStartText);
    if (reviewStart) {
        form.reviewStartDate = *reviewStart;
    } else {
        // The date is filled in although the target stays off, so switching the target on starts
        // from a usable day.
        const QDate beforeExam = form.examDate.addDays(-14);
        form.reviewStartDate = beforeExam.isValid() ? beforeExam : today;
    }
    form.hasReviewStartDate = reviewStart.has_value();
    return form;
}

void PlanSettingsForm::applyLoadedConfig(const std::optional<LearningPlanConfig>& loaded, QDate today,
                                         bool reviewDayServed, std::optional<qint64> fallbackWeekday)
{
    const LearningPlanConfig config = loaded.value_or(LearningPlanConfig{});
    // targetDate stands in only when reviewStartDate is absent.
    const std::optional<QString> startText = config.reviewStartDate ? config.reviewStartDate : config.targetDate;
    const std::optional<QDate> start = parsePlanSettingsDay(startText);
    if (const std::optional<QDate> exam = parsePlanSettingsDay(config.examDate)) {
        examDate = *exam;
        hasReviewStartDate = startText.has_value();
        if (start)
            reviewStartDate = *start;
    } else {
        // Without a readable exam day, a start day after today is taken as the exam day itself,
        // and so no first-pass target remains.
        examDate = start && *start > today ? *start : plusOneMonth(today);
        hasReviewStartDate = false;
    }

    loadedAvailability = {config.weeklyStudyDays, config.preferredSessionMinutes};
    weeklyStudyDays = isOffered(config.weeklyStudyDays, weeklyStudyDayChoices) ? *config.weeklyStudyDays : 5;
    preferredSessionMinutes =
        isOffered(config.preferredSessionMinutes, planSessionMinuteChoices) ? *config.preferredSessionMinutes : 45;

    // A served weekday without a value means that no review day was chosen, so it must not fall
    // back to the snapshot's weekday.
    const std::optional<qint64> weekday = config.reviewWeekday.served
                                              ? (config.reviewWeekday.value ? std::optional<qint64>(*config.reviewWeekday.value)
                                                                            : std::nullopt)
                                              : fallbackWeekday;
    reviewWeekday = weekdayOrNothing(weekday);
    // Copied after the range check, so a stored weekday out of range does not look like an edit
    // later.
    shownReviewWeekday = reviewWeekday;
    reviewDayAvailable = reviewDayServed;

    learningApproach = PlanSettingsLearningApproachRules::fromConfig(config);
    quizMcqOnly = config.quizMcqOnly.value_or(false);
    quizDifficulty = config.quizDifficulty.value_or(LearningPlanQuizDifficulty::calibrated);
    quizQuestionVolume = config.quizQuestionVolume.value_or(LearningPlanQuizQuestionVolume::standard);
    loadedMix = config.targetCognitiveMix;
    loadedEmphasis = PlanSettingsQuestionEmphasisRules::fromMix(loadedMix);
    questionEmphasis = loadedEmphasis;
    // A stored false is kept as absent, as makeUpdate leaves false flags out.
    loadedPreferLargerTasks = config.preferLargerTasks.value_or(false) ? std::optional<bool>(true) : std::nullopt;
    reviewEocqSpineFirst = config.reviewEocqSpineFirst.value_or(false);
    loadedReviewEocqSpineFirst = reviewEocqSpineFirst ? std::optional<bool>(true) : std::nullopt;
}

void PlanSettingsForm::applyBudget(std::optional<qint64> minutes)
{
    loadedBudgetMinutes = minutes;
    targetStudyHoursPerDay = minutes ? std::optional<double>(double(*minutes) / 60.0) : std::nullopt;
}

LearningPlanConfigUpdate PlanSettingsForm::makeUpdate(bool includeReviewEocq) const
{
    LearningPlanConfigUpdate update;
    if (hasReviewStartDate)
        update.reviewStartDate = formatPlanSettingsDay(reviewStartDate);
    update.examDate = formatPlanSettingsDay(examDate);
    update.weeklyStudyDays = availabilityValue(loadedAvailability.days, weeklyStudyDays, 5, weeklyStudyDayChoices);
    update.reviewWeekday = reviewWeekdayUpdate();
    update.preferLargerTasks = loadedPreferLargerTasks;
    if (learningApproach == PlanSettingsLearningApproach::practiceFirst)
        update.pureLearningMode = true;
    update.assessmentMode = learningApproach == PlanSettingsLearningApproach::sourceOnly ? QStringLiteral("source_only")
                                                                                        : QStringLiteral("adaptive");
    update.preferredSessionMinutes =
        availabilityValue(loadedAvailability.minutes, preferredSessionMinutes, 45, planSessionMinuteChoices);
    if (includeReviewEocq)
        update.reviewEocqSpineFirst = reviewEocqSpineFirst ? std::optional<bool>(true) : std::nullopt;
    else
        update.reviewEocqSpineFirst = loadedReviewEocqSpineFirst;
    update.quizDifficulty = quizDifficulty;
    update.quizQuestionVolume = quizQuestionVolume;
    if (quizMcqOnly)
        update.quizMcqOnly = true;
    // A stored mix of 0.45, 0.35 and 0.2 reads as recall-heavy. While that emphasis stands, the
    // exact stored mix goes back, not the 0.5, 0.3 and 0.2 of the reference.
    update.targetCognitiveMix = questionEmphasis == loadedEmphasis
                                    ? loadedMix
                                    : PlanSettingsQuestionEmphasisRules::cognitiveMix(questionEmphasis);
    return update;
}

PlanServedValue<int> PlanSettingsForm::reviewWeekdayUpdate() const
{
    // Choosing another day and then returning to the shown one counts as no change.
    if (!reviewDayAvailable || reviewWeekday == shownReviewWeekday)
        return {};
    // Served without a value tells the server to remove the review day, unlike the unserved result
    // above.
    return {true, reviewWeekday ? std::optional<int>(int(*reviewWeekday)) : std::nullopt};
}

std::optional<qint64> PlanSettingsForm::changedBudgetMinutes() const
{
    if (!targetStudyHoursPerDay)
        return std::nullopt;
    const std::optional<qint64> minutes = planSettingsMinutes(*targetStudyHoursPerDay);
    // Comparing whole minutes absorbs the rounding of hours: 100 loaded minutes become 1.666…
    // hours and round back to 100, so nothing is saved. With no loaded budget, any set time counts
    // as changed.
    if (!minutes || loadedBudgetMinutes == minutes)
        return std::nullopt;
    return minutes;
}

} // namespace sorvel
