#pragma once

#include <QPointer>

namespace sorvel {

class OnboardingContainerViewModel;

// The server-side picture of the first subject while the materials step shows: file records and
// ingest progress, whether the plan is served, and the warm-up quizzes made from the files (one at
// a time before any first look, one per file after). Overlapping refreshes are allowed; the later
// publication wins. Runs on the worker pool.
class OnboardingPreparation {
public:
    static void refresh(const QPointer<OnboardingContainerViewModel>& model);
    // Retires warm-up quizzes whose attempt is completed, then refreshes once when one was.
    static void sweepFinishedWarmups(const QPointer<OnboardingContainerViewModel>& model);
    // Refreshes every 2 s until the step is left, the task is cancelled, or the ready batch has a
    // warm-up quiz (or had one finished), or has been ready for more than 120 s.
    static void watch(const QPointer<OnboardingContainerViewModel>& model);
};

} // namespace sorvel
