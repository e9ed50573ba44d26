#pragma once

#include "SorvelDomain/Plan/LearningPlanSettings.h"
#include "SorvelDomain/Plan/PlanSnapshot.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace sorvel {

// What the subject settings sheet needs of the subject's plan home view model: its published
// settings state and the loads and writes that go through it. Each operation calls its completion
// once, on the GUI thread, after the published values show its outcome. Failures are reported
// through planSettingsError(); changed() is signalled whenever a published value changes.
class PlanSettingsPort : public QObject {
    Q_OBJECT
public:
    // Exam and first-pass day strings prefilled from the account's onboarding answers.
    struct OnboardingDays {
        std::optional<QString> examDate{};
        std::optional<QString> reviewStartDate{};
    };
    using Done = std::function<void()>;
    using Result = std::function<void(bool succeeded)>;
    // Nothing when the read failed.
    using OnboardingResult = std::function<void(std::optional<OnboardingDays> days)>;

    using QObject::QObject;

    virtual std::optional<SubjectPlanSnapshot> snapshot() const = 0;
    virtual std::optional<LearningPlanSettingsSnapshot> learningPlanSettings() const = 0;
    virtual bool learningPlanSettingsLoadPending() const = 0;
    virtual bool learningPlanSettingsConflictDetected() const = 0;
    virtual bool scheduleUpdatePending() const = 0;
    virtual bool scheduleUpdateJustSucceeded() const = 0;
    virtual bool recomputePending() const = 0;
    virtual bool resetProgressPending() const = 0;
    virtual bool resetProgressJustSucceeded() const = 0;
    virtual std::optional<QString> planSettingsError() const = 0;
    virtual std::optional<qint64> studyBudgetMinutes() const = 0;

    virtual void refetchSnapshot(Done done) = 0;
    virtual void loadStudyBudget(Done done) = 0;
    virtual void loadPlanSettings(Done done) = 0;
    virtual void loadAccountOnboarding(const std::optional<LearningPlanConfig>& config, OnboardingResult done) = 0;
    virtual void resetProgress(Done done) = 0;
    virtual void saveNewCardsPerDay(qint64 target, Result done) = 0;
    virtual void updateStudyBudget(qint64 minutes, bool refreshAfter, Result done) = 0;
    virtual void savePlanSettings(const LearningPlanConfigUpdate& update, bool preserveTodayTasks, Result done) = 0;

signals:
    void changed();
};

} // namespace sorvel
