#pragma once

#include "SorvelDomain/Plan/PlanTask.h"
#include "SorvelDomain/Plan/PlanTaskAttemptAttachment.h"
#include "SorvelDomain/Plan/PlannerCompletionReceipt.h"
#include "SorvelDomain/Quiz/QuizAttemptTimeAndScore.h"
#include "SorvelDomain/Quiz/QuizAttemptResults.h"
#include "SorvelDomain/Quiz/QuizAttemptSubmission.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptPart.h"
#include "SorvelFeatureQuizzes/QuizResults/QuizCompletionTab.h"

#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

struct QuizAttemptCompletionRecord;

// The completion run: records the finished attempt durably, has it confirmed by the plan's finalize
// or a read-back, reports the study activity, posts the ad-hoc credit and clears the saved progress.
// Never fails; a second run only confirms again. Also the completion screen's tab and the next plan
// task it offers. Keeps the attempt's score and time and its completion's state
// (QuizAttemptCompletionRecord).
class QuizAttemptCompletion : public QuizAttemptPart {
    Q_OBJECT
public:
    struct HandoffReference {
        QString reference{};
        std::optional<qint64> progressResetGeneration{};
        bool operator==(const HandoffReference&) const = default;
    };

    QuizAttemptCompletion(const QuizAttemptContext& context, QuizAttemptCompletionRecord& record);
    ~QuizAttemptCompletion() override;

    bool isRecordingCompletion() const { return isRecordingCompletion_; }
    bool didCompletePlanTask() const { return didCompletePlanTask_; }
    const std::optional<PlanTaskAttemptAttachment>& planAttemptAttachment() const { return planAttemptAttachment_; }
    const std::optional<PlannerCompletionReceipt>& confirmedCompletionReceipt() const
    {
        return confirmedCompletionReceipt_;
    }
    QuizCompletionTab completionTab() const { return completionTab_; }
    // The completion screen's tab; kept through the answer review.
    void setCompletionTab(QuizCompletionTab tab);

    // A new attempt: no score, nothing recorded or confirmed yet, tied to `attachment` (the plan's,
    // or none).
    void beginAttempt(const std::optional<PlanTaskAttemptAttachment>& attachment);
    // A reset attempt opens on the summary.
    void resetTab() { completionTab_ = QuizCompletionTab::summary; }
    // The attempt's score as it stands now (the questions in attempt order with their grades) and
    // the finished attempt's time.
    QuizAttemptTimeAndScore timeAndScore() const;
    // The finished attempt's score; its time too, from the active clock at `nowMs`, unless taken.
    void takeOutcome();
    // The finished attempt's time is the active time the clock holds at `nowMs`: what the learner
    // spent in it, not the sum of the answers' own times.
    void takeDuration(qint64 nowMs);
    // An attempt that finished before, opened again: its time is the one it recorded, which the
    // restored clock holds, not a test's clock run on from its start to the moment it is opened.
    void takeRecordedDuration(qint64 nowMs);
    // A grade that came in once the attempt completed: the one score counts it, and the completion
    // is recorded with it unless a run is under way.
    void takeLateGrade();
    // The server holds this attempt's completion, sealed by `seal` when it is this session's; a
    // planned one still waits for the plan's confirm.
    void adoptRecordedCompletion(std::optional<QuizCompletionSeal> seal);
    // The planner refused the completion with `message`: nothing is recorded, the task not completed.
    void refuse(const QString& message);
    void clearPlanCompletionError();

    void recordCompletion();
    qint64 averageMsPerQuestion(qint64 durationMs) const;
    std::optional<QuizAttemptPlannedCompletion> makePlannedCompletion(qint64 nowMs, std::optional<qint64> durationMs,
                                                                      const QList<QString>& submitted, double scorePct);
    // Throws a validation error when the plan's attachment does not fit this attempt.
    PlanTaskAttemptAttachment validatedPlanAttemptAttachment(const QString& sessionId);
    bool completionAcknowledged(const QuizAttemptReadResult& read, const QList<QString>& submitted) const;
    bool isWarmupQuiz() const;
    bool sealMatchesSession(const QuizCompletionSeal& seal) const;

    // Never fails: `done` gets the next open plan task, or nothing.
    void loadNextPlanTask(std::function<void(const std::optional<SubjectPlanTask>&)> done);
    std::optional<HandoffReference> completionHandoffReference(const std::optional<SubjectPlanTask>& nextTask) const;

private:
    // One completion run's values, taken when it began.
    struct CompletionRun;
    void completionRecordingFailed(const std::shared_ptr<CompletionRun>& run, const std::exception_ptr& error);
    void confirmCompletion(const std::shared_ptr<CompletionRun>& run);
    void finishCompletion(const std::shared_ptr<CompletionRun>& run);
    void finalizePlannedCompletion(const QuizAttemptPlannedCompletion& planned, std::function<void()> done);

    QuizAttemptCompletionRecord& record_;
    bool isRecordingCompletion_ = false;
    bool didCompletePlanTask_ = false;
    std::optional<PlanTaskAttemptAttachment> planAttemptAttachment_{};
    std::optional<PlannerCompletionReceipt> confirmedCompletionReceipt_{};
    QuizCompletionTab completionTab_ = QuizCompletionTab::summary;
};

} // namespace sorvel
