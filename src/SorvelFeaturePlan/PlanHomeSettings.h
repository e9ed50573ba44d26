#pragma once

#include "SorvelDomain/Plan/CoveragePreviewRequest.h"
#include "SorvelDomain/Plan/LearningPlanSettings.h"

#include <QObject>
#include <QString>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace sorvel {

class OnboardingRepository;
class PlanDailyTimeFollowUp;
class PlanHomePort;
struct PlanHomeFlows;
template <class Part>
struct PlanHomeFlowContext;

// The plan home's settings part: the subject's plan settings, the account's study budget, new cards
// per day and the daily study time. Writes are guarded by the settings revision (a conflict that
// changes nothing the learner asked for settles by itself, one that only moved the revision is sent
// once more) and share `scheduleUpdatePending` as their lock; after a change of the daily time the
// plan is re-read until the server has republished it.
//
// Owned by the plan home's model, whose plan it refreshes; it reaches the model and the reads part
// through the model's port. Its reads end with the model; a write the learner asked for does not:
// it is sent, and the plan recomputed after it, whether or not the plan home still shows. Lives on the
// GUI thread; changed() follows every change of its published values.
class PlanHomeSettings : public QObject {
    Q_OBJECT
public:
    // A settings write's outcome: true when saved and the plan refreshed.
    using SaveDone = std::function<void(bool saved)>;
    // The daily-time sheet's outcome: none on success, else the text to show.
    using FailureTextDone = std::function<void(const std::optional<QString>& failure)>;
    // Default dates from the account's onboarding answers, or the failure of their read.
    using OnboardingDatesDone = std::function<void(const std::optional<QString>& examDate,
                                                   const std::optional<QString>& reviewStartDate,
                                                   const std::exception_ptr& failure)>;

    using FlowContext = PlanHomeFlowContext<PlanHomeSettings>;

    PlanHomeSettings(PlanHomePort& home, QObject* parent);
    ~PlanHomeSettings() override;

    const std::optional<LearningPlanSettingsSnapshot>& learningPlanSettings() const { return learningPlanSettings_; }
    bool learningPlanSettingsLoadPending() const { return learningPlanSettingsLoadPending_; }
    bool learningPlanSettingsConflictDetected() const { return learningPlanSettingsConflictDetected_; }
    bool scheduleUpdatePending() const { return scheduleUpdatePending_; }
    bool scheduleUpdateJustSucceeded() const { return scheduleUpdateJustSucceeded_; }
    // The last failure of a settings write, a recompute or a progress reset.
    const std::optional<QString>& planSettingsError() const { return planSettingsError_; }
    const std::optional<qint64>& studyBudgetMinutes() const { return studyBudgetMinutes_; }
    // The waits between the re-reads that follow a change of the daily study time.
    const std::vector<std::chrono::nanoseconds>& republishRefetchDelays() const;

    // The request with its hours taken from the study budget (none while the budget is unknown).
    CoveragePreviewRequest withStudyBudgetHours(CoveragePreviewRequest request) const;
    // The exam date of a coverage preview: only in the coverage phase, before the exam, outside
    // pure learning mode.
    std::optional<QString> coveragePreviewExamDate() const;

    // Each write below reports through `done` on this thread (never when the model went first); the
    // write itself is not stopped by the model's release.
    void loadPlanSettings();
    // `done` runs on this thread once the read has ended (not when the model went first).
    void loadStudyBudget(std::function<void()> done = {});
    // For a subject whose settings carry no dates: the earliest upcoming exam of the account's
    // onboarding answers (when they belong to this subject) and a review start up to that exam.
    void loadAccountOnboarding(const std::optional<LearningPlanConfig>& config, OnboardingDatesDone done);
    void savePlanSettings(const LearningPlanConfigUpdate& update, bool preserveTodayTasks, SaveDone done = {});
    void updateStudyBudget(qint64 minutesPerDay, bool refreshPlan, SaveDone done = {});
    void saveNewCardsPerDay(qint64 count, SaveDone done = {});
    void saveDailyStudyTime(std::optional<double> hours, const std::optional<QList<OnboardingPageRange>>& excludedParts,
                            FailureTextDone done = {});
    // Recomputes the other subjects, then re-reads this plan after each delay until its projection
    // moved past the one shown now. A new call replaces a running one.
    void scheduleDailyTimeFollowUp();

    void setPlanSettingsError(std::optional<QString> text);

signals:
    void changed();

private:
    // Sets a published value and signals when it changed.
    template <class T>
    void assign(T& member, T value)
    {
        if (member == value)
            return;
        member = std::move(value);
        emit changed();
    }
    bool beginSettingsWrite(bool guardPlanActions);
    void endSettingsWrite();
    void pulseSaved();
    static void loadStudyBudgetFlow(const FlowContext& context);
    // Takes the write lock for a settings save and gives the settings it starts from; none when a
    // write or a plan action runs, or nothing was loaded yet.
    std::optional<LearningPlanSettingsSnapshot> beginPlanSettingsSave();
    static bool savePlanSettingsFlow(const FlowContext& context, const PlanHomeFlows& flows,
                                     const LearningPlanSettingsSnapshot& started, const LearningPlanConfigUpdate& update,
                                     bool preserveTodayTasks);
    static bool refreshAfterSettingsSave(const FlowContext& context, const PlanHomeFlows& flows, bool preserveTodayTasks);
    // What a daily-time save sends, taken on the GUI thread when it starts.
    struct DailyStudyTimeSave {
        std::optional<double> hours;
        std::optional<QList<OnboardingPageRange>> excludedParts;
        std::shared_ptr<OnboardingRepository> onboarding;
        // The settings write of changed hours, and the settings it starts from (none: refused).
        std::optional<LearningPlanConfigUpdate> hoursUpdate{};
        std::optional<LearningPlanSettingsSnapshot> started{};
    };
    static std::optional<QString> saveDailyStudyTimeFlow(const FlowContext& context, const PlanHomeFlows& flows,
                                                         const DailyStudyTimeSave& save);

    PlanHomePort& home_;
    std::optional<LearningPlanSettingsSnapshot> learningPlanSettings_{};
    bool learningPlanSettingsLoadPending_ = false;
    bool learningPlanSettingsConflictDetected_ = false;
    bool scheduleUpdatePending_ = false;
    bool scheduleUpdateJustSucceeded_ = false;
    std::optional<QString> planSettingsError_{};
    std::optional<qint64> studyBudgetMinutes_{};
    std::unique_ptr<PlanDailyTimeFollowUp> dailyTimeFollowUp_;
};

} // namespace sorvel
