#pragma once

#include "SorvelDomain/Repositories/OnboardingRepository.h"

#include <memory>
#include <type_traits>

namespace sorvel {

// Hands every call to `base` unchanged, the operations with a default body included (the inner
// repository's own answer is kept). A decorator derives from it and overrides only the calls it
// changes, so an operation added to the port is forwarded here, where a pure one does not compile
// until it is, rather than in every decorator.
class ForwardingOnboardingRepository : public OnboardingRepository {
public:
    explicit ForwardingOnboardingRepository(std::shared_ptr<OnboardingRepository> base) : base(std::move(base)) {}

    const std::shared_ptr<OnboardingRepository> base;

    OnboardingCurriculumResolution resolveCurriculum(const QString& input) override;
    OnboardingCurriculum confirmCurriculum(const QString& input, const QString& curriculumId) override;
    QList<OnboardingStudyOption> studyOptions() override;
    QString createMaterialSubject(const QString& name) override;
    OnboardingResponse fetchOnboarding() override;
    OnboardingResponse submitOnboarding(const OnboardingAnswers& answers,
                                        const std::optional<OnboardingTutor>& tutor) override;
    OnboardingPlanPreview planPreview(const QString& setId, const QString& examDate, const QString& timeZone,
                                      std::optional<double> targetStudyHoursPerDay,
                                      std::optional<qint64> weeklyStudyDays,
                                      const std::optional<QList<OnboardingPageRange>>& excludedPageRanges,
                                      const std::optional<std::optional<QString>>& reviewStartDate) override;
    void saveExcludedPageRanges(const QString& setId, const QList<OnboardingPageRange>& excludedPageRanges) override;
    std::optional<qint64> fetchStudyBudget() override;
    qint64 saveStudyBudget(qint64 minutesPerDay) override;
    UploadIdentity fetchUploadIdentity(const QString& setId) override;
    QMap<QString, double> guideMarks() override;
    void addGuideMarks(const QList<QString>& guideKeys) override;
};

// An operation of the port that is not forwarded leaves the class abstract.
static_assert(!std::is_abstract_v<ForwardingOnboardingRepository>,
              "ForwardingOnboardingRepository forwards every operation of OnboardingRepository");

} // namespace sorvel
