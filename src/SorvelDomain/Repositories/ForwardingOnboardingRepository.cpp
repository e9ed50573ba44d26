/*
 * Relays curriculum choice, onboarding answers, plan previews, the study budget and guide marks to
 * the inner repository. No step is remembered or checked against an earlier one, so any required
 * order of calls is enforced by base or by the caller, and exceptions pass through.
 */
#include "SorvelDomain/Repositories/ForwardingOnboardingRepository.h"

namespace sorvel {

OnboardingCurriculumResolution ForwardingOnboardingRepository::resolveCurriculum(const QString& input)
{
    return base->resolveCurriculum(input);
}

OnboardingCurriculum
ForwardingOnboardingRepository::confirmCurriculum(const QString& input, const QString& curriculumId)
{
    return base->confirmCurriculum(input, curriculumId);
}

QList<OnboardingStudyOption> ForwardingOnboardingRepository::studyOptions()
{
    return base->studyOptions();
}

QString ForwardingOnboardingRepository::createMaterialSubject(const QString& name)
{
    return base->createMaterialSubject(name);
}

OnboardingResponse ForwardingOnboardingRepository::fetchOnboarding()
{
    return base->fetchOnboarding();
}

OnboardingResponse
ForwardingOnboardingRepository::submitOnboarding(const OnboardingAnswers& answers,
                                                 const std::optional<OnboardingTutor>& tutor)
{
    return base->submitOnboarding(answers, tutor);
}

// Absent and empty values keep their difference: no excludedPageRanges is not the same as an empty
// list, and reviewStartDate has three states, namely outer empty, outer set with inner empty, and
// a string. Keep the argument order, because the two numeric optionals convert into each other
// without an error: swapped, 1.5 hours would arrive as 1 day.
OnboardingPlanPreview
ForwardingOnboardingRepository::planPreview(const QString& setId, const QString& examDate, const QString& timeZone,
                                            std::optional<double> targetStudyHoursPerDay,
                                            std::optional<qint64> weeklyStudyDays,
                                            const std::optional<QList<OnboardingPageRange>>& excludedPageRanges,
                                            const std::optional<std::optional<QString>>& reviewStartDate)
{
    return base->planPreview(setId, examDate, timeZone, targetStudyHoursPerDay, weeklyStudyDays, excludedPageRanges,
                             reviewStartDate);
}

void ForwardingOnboardingRepository::saveExcludedPageRanges(const QString& setId,
                                                            const QList<OnboardingPageRange>& excludedPageRanges)
{
    base->saveExcludedPageRanges(setId, excludedPageRanges);
}

std::optional<qint64> ForwardingOnboardingRepository::fetchStudyBudget()
{
    return base->fetchStudyBudget();
}

// Returns the number base answers with, not minutesPerDay: if 25 goes in and base returns 30, the
// caller gets 30.
qint64 ForwardingOnboardingRepository::saveStudyBudget(qint64 minutesPerDay)
{
    return base->saveStudyBudget(minutesPerDay);
}

UploadIdentity ForwardingOnboardingRepository::fetchUploadIdentity(const QString& setId)
{
    return base->fetchUploadIdentity(setId);
}

QMap<QString, double> ForwardingOnboardingRepository::guideMarks()
{
    return base->guideMarks();
}

void ForwardingOnboardingRepository::addGuideMarks(const QList<QString>& guideKeys)
{
    base->addGuideMarks(guideKeys);
}

} // namespace sorvel
