#pragma once

#include "SorvelDomain/Onboarding/OnboardingCurriculum.h"
#include "SorvelDomain/Onboarding/OnboardingDraft.h"
#include "SorvelDomain/Onboarding/OnboardingPlanPreview.h"
#include "SorvelDomain/Onboarding/OnboardingRecords.h"
#include "SorvelDomain/Onboarding/OnboardingTutor.h"
#include "SorvelDomain/Onboarding/UploadIdentity.h"

#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace sorvel {

// What the onboarding flow asks of the server. Every operation may block and throws the
// implementation's error; never call it on the GUI thread. Each default fails at once with
// SorvelError::notConfigured naming the missing service, and changes nothing.
class OnboardingRepository {
public:
    virtual ~OnboardingRepository() = default;

    // What the learner typed. Default: "curricula/resolve".
    virtual OnboardingCurriculumResolution resolveCurriculum(const QString& input);
    // Default: "curricula/confirm".
    virtual OnboardingCurriculum confirmCurriculum(const QString& input, const QString& curriculumId);
    // Default: "corpus/study-options".
    virtual QList<OnboardingStudyOption> studyOptions();
    // Creates the learner's first subject; answers its set id. Default: "create-flashcard-set".
    virtual QString createMaterialSubject(const QString& name);
    virtual OnboardingResponse fetchOnboarding() = 0;
    virtual OnboardingResponse submitOnboarding(const OnboardingAnswers& answers,
                                                const std::optional<OnboardingTutor>& tutor) = 0;
    // `reviewStartDate`: not given (outer nothing), given as none, or a date text. Default:
    // "coverage/preview".
    virtual OnboardingPlanPreview planPreview(const QString& setId, const QString& examDate, const QString& timeZone,
                                              std::optional<double> targetStudyHoursPerDay,
                                              std::optional<qint64> weeklyStudyDays,
                                              const std::optional<QList<OnboardingPageRange>>& excludedPageRanges,
                                              const std::optional<std::optional<QString>>& reviewStartDate);
    // Default: "coverage/excluded-page-ranges".
    virtual void saveExcludedPageRanges(const QString& setId, const QList<OnboardingPageRange>& excludedPageRanges);
    // Minutes per day. Default: "account/study-budget".
    virtual std::optional<qint64> fetchStudyBudget();
    // Answers the minutes per day now stored. Default: "account/study-budget".
    virtual qint64 saveStudyBudget(qint64 minutesPerDay);
    // Default: "account/onboarding/identity".
    virtual UploadIdentity fetchUploadIdentity(const QString& setId);
    // Guide key to its mark. Default: "account/guides".
    virtual QMap<QString, double> guideMarks();
    // Default: "account/guides".
    virtual void addGuideMarks(const QList<QString>& guideKeys);
};

// The locally kept, unfinished onboarding draft of the signed-in learner. Never fails; returns at once.
class OnboardingDraftRepository {
public:
    virtual ~OnboardingDraftRepository() = default;

    virtual std::optional<OnboardingDraft> loadDraft() = 0;
    // Replaces the stored draft.
    virtual void saveDraft(const OnboardingDraft& draft) = 0;
    virtual void clearDraft() = 0;
};

} // namespace sorvel
