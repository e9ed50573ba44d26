#pragma once

#include "SorvelDomain/Plan/PlanInputs.h"
#include "SorvelDomain/Plan/PlanResults.h"
#include "SorvelDomain/Plan/PlanTask.h"
#include "SorvelDomain/Plan/PlanTaskStartResult.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

class SubjectPlanRepository;

// The plan task a flashcard review was opened for: the end of the review is recorded as its
// completion (once, with the active time and the cards reviewed as evidence), then the plan's next
// task is asked for under the completion receipt. A refused or failed completion can be tried again.
//
// Owned by the reviewer's model; its calls run on the worker pool, to their end even when the
// review closes first, and report on the GUI thread only while it lives. changed() follows every
// change its calls make.
class FlashcardReviewPlanTask : public QObject {
    Q_OBJECT
public:
    struct Inputs {
        // None when no plan is attached.
        std::shared_ptr<SubjectPlanRepository> plans{};
        QString setId{};
        // Trimmed; none when empty.
        std::optional<QString> taskId{};
        std::optional<qint64> observedProgressResetGeneration{};
    };
    // What the end of a review tells the plan.
    struct Completion {
        QDateTime end;
        qint64 durationMs = 0;
        qint64 reviewedCount = 0;
        qint64 targetCount = 0;
        std::optional<QDateTime> start;
        std::optional<QString> timerSource;
        std::optional<QString> timerReliability;
        bool emptyReview = false;
    };
    using Done = std::function<void()>;

    explicit FlashcardReviewPlanTask(Inputs inputs, QObject* parent = nullptr);
    ~FlashcardReviewPlanTask() override;

    const std::optional<QString>& planTaskId() const { return inputs_.taskId; }
    const std::optional<QString>& planCompletionError() const { return planCompletionError_; }
    // The plan's next task once the completion went through.
    const std::optional<SubjectPlanTask>& nextTask() const { return nextTask_; }
    bool completed() const { return completed_; }
    // The end of the review has had its answer: the plan's (completion, next task or error), or
    // none because nothing was sent. False from the start until then, and while a retry is out.
    bool answered() const { return answered_; }

    // Records the completion unless it was recorded already, no plan task is attached, or nothing
    // was reviewed in a review that had cards. `first`, when given, runs on the worker pool before
    // it (or alone when nothing is recorded): what must reach the server ahead of the completion.
    // `done` runs when it has ended.
    void submit(const Completion& completion, Done done, std::function<void()> first = {});

    // Quiet: these belong to the reviewer's own change of state, which it tells.
    void clearNextTask() { nextTask_.reset(); }
    void clearError() { planCompletionError_.reset(); }

signals:
    void changed();

private:
    // The planner's answers: the completion's, then the successor's when a receipt came.
    struct Sent {
        std::optional<PlanTaskCompletionResult> completion;
        std::optional<PlanTaskStartResult> successor;
        bool successorFailed = false;
    };
    static Sent send(const Inputs& inputs, const CompletePlanTaskInput& input, const std::function<void()>& first);
    void show(const Sent& sent, const Done& done);
    void fail(QString text, Done done);

    Inputs inputs_;
    std::optional<QString> planCompletionError_;
    std::optional<SubjectPlanTask> nextTask_;
    bool completed_ = false;
    bool answered_ = false;
};

} // namespace sorvel
