/*
 * Makes the optional onboarding operations fail until an implementation overrides them. Each body
 * ignores its arguments and throws the error built by notConfigured, so bad input is not reported
 * separately.
 */
#include "SorvelDomain/Repositories/OnboardingRepository.h"

#include "SorvelDomain/Core/SorvelError.h"

namespace sorvel {

namespace {

// Returns the error rather than throwing it; the `throw` at each call site is what lets the
// non-void methods end without a return value.
SorvelError notConfigured(const char* service)
{
    return SorvelError::notConfigured(QString::fromLatin1(service));
}

} // namespace

OnboardingCurriculumResolution OnboardingRepository::resolveCurriculum(const QString&)
{
    throw notConfigured("curricula/resolve");
}

OnboardingCurriculum OnboardingRepository::confirmCurriculum(const QString&, const QString&)
{
    throw notConfigured("curricula/confirm");
}

QList<OnboardingStudyOption> OnboardingRepository::studyOptions()
{
    throw notConfigured("corpus/study-options");
}

QString OnboardingRepository::createMaterialSubject(const QString&)
{
    throw notConfigured("create-flashcard-set");
}

OnboardingPlanPreview OnboardingRepository::planPreview(const QString&, const QString&, const QString&,
                                                        std::optional<double>, std::optional<qint64>,
                                                        const std::optional<QList<OnboardingPageRange>>&,
                                                        const std::optional<std::optional<QString>>&)
{
    throw notConfigured("coverage/preview");
}

void OnboardingRepository::saveExcludedPageRanges(const QString&, const QList<OnboardingPageRange>&)
{
    throw notConfigured("coverage/excluded-page-ranges");
}

std::optional<qint64> OnboardingRepository::fetchStudyBudget()
{
    // Throws instead of answering nullopt, so a missing service cannot be mistaken for an empty
    // budget. Reading and saving name the same service.
    throw notConfigured("account/study-budget");
}

qint64 OnboardingRepository::saveStudyBudget(qint64)
{
    throw notConfigured("account/study-budget");
}

UploadIdentity OnboardingRepository::fetchUploadIdentity(const QString&)
{
    throw notConfigured("account/onboarding/identity");
}

QMap<QString, double> OnboardingRepository::guideMarks()
{
    // An empty map would read as a learner with no marks, so this throws as well.
    throw notConfigured("account/guides");
}

void OnboardingRepository::addGuideMarks(const QList<QString>&)
{
    throw notConfigured("account/guides");
}

} // namespace sorvel
