#pragma once

#include "SorvelFeatureOnboarding/Flow/OnboardingContainerViewModel.h"

#include <condition_variable>
#include <mutex>

namespace sorvel {

struct OnboardingAnswers;
struct OnboardingResponse;

// The outcome of one submission, awaited by the submission itself (to restore the step on a
// failure) and by the reminders action (to hand over on success). Any thread.
struct OnboardingContainerViewModel::SaveOutcome {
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

// Continuing from the last answering step: the study options and files are checked once more, the
// answers go to the server while the reminders step shows, and the reminders action waits for
// them and hands over once. Runs on the worker pool.
class OnboardingSubmission {
public:
    static void submit(const QPointer<OnboardingContainerViewModel>& model);
    static bool recheckStudyOptions(const QPointer<OnboardingContainerViewModel>& model);
    static bool recheckMaterials(const QPointer<OnboardingContainerViewModel>& model);
    static void performSubmission(const QPointer<OnboardingContainerViewModel>& model,
                                  const std::shared_ptr<OnboardingContainerViewModel::SaveOutcome>& outcome);
    static void finish(const QPointer<OnboardingContainerViewModel>& model, int attempt);
    static void handleReminders(const QPointer<OnboardingContainerViewModel>& model,
                                OnboardingContainerViewModel::RemindersControl control);
    // Where the workspace opens: the tutor's focus subject, the first uploaded subject, then the
    // schedules' subjects, the first that is not blank.
    static std::optional<OnboardingCompletionDestination> destination(const OnboardingResponse& response,
                                                                      const OnboardingAnswers& answers);
};

} // namespace sorvel
