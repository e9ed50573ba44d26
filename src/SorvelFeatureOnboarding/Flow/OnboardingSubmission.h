#pragma once

#include "SorvelDomain/Foundation/Task.h"
#include "SorvelFeatureContracts/Clients/OnboardingContracts.h"
#include "SorvelFeatureOnboarding/Flow/OnboardingFlowPort.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace sorvel {

struct OnboardingAnswers;
struct OnboardingResponse;

// Continuing from the last answering step: the study options and files are checked once more, the
// answers go to the server while the reminders step shows, and the reminders action waits for
// them and hands over once. Runs on the worker pool.
//
// Owned by the onboarding model; it reaches the step, the draft and the other parts through the
// model's port. It owns the submission's state, the flow's error message and the reminders' state.
// Lives on the GUI thread; changed() follows every change of what the screen shows of them.
class OnboardingSubmission : public QObject {
    Q_OBJECT
public:
    // The outcome of one submission, awaited by the submission itself (to restore the step on a
    // failure) and by the reminders action (to hand over on success). Any thread.
    struct SaveOutcome {
        struct Result {
            bool succeeded = false;
            std::optional<OnboardingCompletionDestination> destination{};
            // The learner's sentence for a failure.
            QString failure{};
        };

        void finish(Result result);
        // Blocks until the submission ended; a cancelled wait throws CancellationError.
        Result wait();

    private:
        std::mutex mutex_;
        std::condition_variable finished_;
        std::optional<Result> result_;
    };

    OnboardingSubmission(OnboardingFlowPort& home, QObject* parent);

    bool isSubmitting() const { return isSubmitting_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    const std::optional<QString>& pushStatus() const { return pushStatus_; }
    const std::optional<OnboardingRemindersControl>& remindersRunning() const { return remindersRunning_; }
    int saveAttempt() const { return saveAttempt_; }
    bool isSubmitted() const { return submitted_; }
    bool isHandedOff() const { return handedOff_; }
    bool reminderPermissionState() const;

    TaskHandle submit();
    TaskHandle handleReminders(OnboardingRemindersControl control);
    // Hides the error message, when one shows.
    void clearError();

    // Where the workspace opens: the tutor's focus subject, the first uploaded subject, then the
    // schedules' subjects, the first that is not blank.
    static std::optional<OnboardingCompletionDestination> destination(const OnboardingResponse& response,
                                                                      const OnboardingAnswers& answers);

signals:
    void changed();

private:
    using Guard = QPointer<OnboardingSubmission>;

    // What one submission sends and settles, taken from the model when it starts.
    struct Submission;
    Submission submissionOf() const;

    static void submitFlow(const Guard& part);
    static bool recheckStudyOptions(const Guard& part);
    static bool recheckMaterials(const Guard& part);
    static void performSubmission(const Guard& part, const Submission& submission, const std::shared_ptr<SaveOutcome>& outcome);
    static void finish(const Guard& part, int attempt);
    static void handleRemindersFlow(const Guard& part, OnboardingRemindersControl control);

    OnboardingFlowPort& home_;
    bool isSubmitting_ = false;
    std::optional<QString> errorMessage_{};
    std::optional<QString> pushStatus_{};
    std::optional<OnboardingRemindersControl> remindersRunning_{};
    bool submitted_ = false;
    // The submission of attempt `saveAttempt_`; its outcome is read once it is set.
    std::shared_ptr<SaveOutcome> save_{};
    int saveAttempt_ = 0;
    bool handedOff_ = false;
};

} // namespace sorvel
