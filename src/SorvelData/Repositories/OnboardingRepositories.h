#pragma once

#include "SorvelData/APIs/OnboardingAPI.h"
#include "SorvelData/Plan/DemoSubjectPlanRepository.h"
#include "SorvelData/Stores/UserDefaultsStore.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Repositories/OnboardingRepository.h"

#include <QStringList>
#include <memory>

namespace sorvel {

// The unfinished onboarding draft of one learner in the preferences, under "onboarding.draft." and
// the user id (trimmed; "anonymous" when blank). An unreadable stored draft reads as none and stays
// until the next save or clear; a draft that cannot be encoded removes the key. Reading an older
// draft may date its goal, by the clock in the zone's calendar.
class UserDefaultsOnboardingDraftRepository final : public OnboardingDraftRepository {
public:
    UserDefaultsOnboardingDraftRepository(UserDefaultsStore userDefaults, const std::optional<QString>& userId,
                                          std::shared_ptr<Clock> clock,
                                          QTimeZone zone = QTimeZone::systemTimeZone());

    const PreferenceKey& draftKey() const { return draftKey_; }

    std::optional<OnboardingDraft> loadDraft() override;
    void saveDraft(const OnboardingDraft& draft) override;
    void clearDraft() override;

private:
    UserDefaultsStore userDefaults_;
    PreferenceKey draftKey_;
    std::shared_ptr<Clock> clock_;
    QTimeZone zone_;
};

// Onboarding against the server: the onboarding API, subject creation through the subjects API,
// and the curriculum, study-option, coverage, study-budget, identity and guide endpoints. Errors
// pass through unchanged (a refused subject name as ServerRejectionError).
class LiveOnboardingRepository final : public OnboardingRepository {
public:
    struct Resolve {
        QString input;
        QJsonValue toJson() const;
    };
    struct Confirm {
        QString input;
        QString curriculumId;
        QJsonValue toJson() const;
    };
    struct StudyOptions {
        QList<OnboardingStudyOption> options;
        static StudyOptions fromJson(const QJsonValue& value);
    };
    struct PlanPreviewBody {
        QString examDate;
        QString timeZone;
        std::optional<double> targetStudyHoursPerDay;
        std::optional<qint64> weeklyStudyDays;
        std::optional<QList<OnboardingPageRange>> excludedPageRanges;
        // Not given: left out; given as none: null.
        std::optional<std::optional<QString>> reviewStartDate;
        QJsonValue toJson() const;
    };
    struct ExcludedPageRanges {
        QList<OnboardingPageRange> excludedPageRanges;
        static ExcludedPageRanges fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
    };
    struct StudyBudget {
        std::optional<qint64> minutesPerDay;
        static StudyBudget fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
    };
    struct GuideMarks {
        QMap<QString, double> marks;
        static GuideMarks fromJson(const QJsonValue& value);
    };
    struct NewGuideMarks {
        struct Mark {
            QString key;
            QJsonValue toJson() const;
        };
        QList<Mark> marks;
        QJsonValue toJson() const;
    };

    LiveOnboardingRepository(OnboardingAPI api, RestService rest);

    OnboardingCurriculumResolution resolveCurriculum(const QString& input) override;
    OnboardingCurriculum confirmCurriculum(const QString& input, const QString& curriculumId) override;
    QList<OnboardingStudyOption> studyOptions() override;
    // Created as the subjects screen creates one; answers its set id.
    QString createMaterialSubject(const QString& name) override;
    OnboardingResponse fetchOnboarding() override;
    OnboardingResponse submitOnboarding(const OnboardingAnswers& answers,
                                        const std::optional<OnboardingTutor>& tutor) override;
    // Retried like an idempotent request: after transient failures (the service's transient delays)
    // and readiness-gate refusals.
    OnboardingPlanPreview planPreview(const QString& setId, const QString& examDate, const QString& timeZone,
                                      std::optional<double> targetStudyHoursPerDay,
                                      std::optional<qint64> weeklyStudyDays,
                                      const std::optional<QList<OnboardingPageRange>>& excludedPageRanges,
                                      const std::optional<std::optional<QString>>& reviewStartDate) override;
    // A 409 is not overridden blindly: the stored ranges are read again; when they already are these
    // ranges the save is done, when the refusal says it may be retried it is sent once more, and
    // otherwise the conflict is thrown.
    void saveExcludedPageRanges(const QString& setId, const QList<OnboardingPageRange>& excludedPageRanges) override;
    std::optional<qint64> fetchStudyBudget() override;
    // The stored value, or the one sent when the reply names none.
    qint64 saveStudyBudget(qint64 minutesPerDay) override;
    UploadIdentity fetchUploadIdentity(const QString& setId) override;
    QMap<QString, double> guideMarks() override;
    void addGuideMarks(const QList<QString>& guideKeys) override;

private:
    OnboardingAPI api_;
    RestService rest_;
};

// Onboarding in the demo session: a completed onboarding record, no study options, new subjects
// named "demo-set-<uuid>"; the study budget is the session's daily time, which the demo plan's day
// across subjects tells too, kept when saved; the guide marks answer only with the launch argument
// "-ui-testing-daily-time-ask", under which the session begins without a daily time. Everything else
// falls to the port's not-configured defaults.
class DemoOnboardingRepository final : public OnboardingRepository {
public:
    // No arguments: the application's; no plan session: one of its own.
    DemoOnboardingRepository(std::optional<QStringList> launchArguments, std::shared_ptr<Clock> clock,
                             std::shared_ptr<RandomSource> random = RandomSource::system(),
                             std::shared_ptr<DemoPlanSession> plan = nullptr);

    // Under "-ui-testing-daily-time-ask" a demo session begins without a daily time.
    static DemoPlanSession::Start sessionStart(const QStringList& launchArguments);

    QList<OnboardingStudyOption> studyOptions() override;
    QString createMaterialSubject(const QString& name) override;
    OnboardingResponse fetchOnboarding() override;
    // The fixed record, completed now; of the answers only the daily time is kept, as the session's.
    OnboardingResponse submitOnboarding(const OnboardingAnswers& answers,
                                        const std::optional<OnboardingTutor>& tutor) override;
    std::optional<qint64> fetchStudyBudget() override;
    // Kept for the session, as given (the sheet sends whole quarter hours).
    qint64 saveStudyBudget(qint64 minutesPerDay) override;
    QMap<QString, double> guideMarks() override;

private:
    bool askingDailyTime() const;

    QStringList launchArguments_;
    std::shared_ptr<Clock> clock_;
    std::shared_ptr<RandomSource> random_;
    std::shared_ptr<DemoPlanSession> plan_;
};

} // namespace sorvel
