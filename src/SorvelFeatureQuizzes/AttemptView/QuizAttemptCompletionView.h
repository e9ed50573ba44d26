#pragma once

#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Plan/PlanTask.h"
#include "SorvelDomain/Quiz/QuizQuestion.h"
#include "SorvelFeatureQuizzes/QuizResults/QuizCompletionTab.h"

#include <QPointer>
#include <QWidget>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace sorvel {

class NewQuizOnTopicsViewModel;
class PendingGenerationsStore;
class QuizAttemptViewModel;
class QuizResultsObjectivesPanel;
class QuizResultsSummary;
class SorvelKeyedBox;
class SorvelSegmentedControl;
class ThemedText;

// A finished attempt: the Summary and Answers tabs. Summary: the score card, the learning
// objectives (polled while the panel shows), "Saving completion..." or "Finished — syncing", a
// recording problem with "Retry Sync", the attempt's error and what's next (continue with the
// plan, restart). Answers: one row per question with its outcome, which opens the answer review
// there. The tab lives in the view model, so it survives the review.
class QuizAttemptCompletionView : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QuizAttemptViewModel* model = nullptr;
        // Empty: no continue row.
        std::function<void(const QString& reference, std::optional<qint64> progressResetGeneration)> onContinueStudying{};
        // A retest quiz was started and its sheet has gone: the attempt screen closes.
        std::function<void()> onCreatedQuiz{};
        // Where a started retest is tracked; the shared store when null.
        PendingGenerationsStore* pendingStore = nullptr;
    };

    explicit QuizAttemptCompletionView(Inputs inputs, QWidget* parent = nullptr);
    ~QuizAttemptCompletionView() override;

    void refresh();
    const std::optional<SubjectPlanTask>& nextTask() const { return nextTask_; }
    QuizResultsObjectivesPanel* objectivesPanel() const { return objectives_; }
    bool isPollingObjectives() const { return polling_.isValid() && !polling_.isFinished(); }
    // Opens the retest sheet (the row's action); the sheet while it is open.
    void openRetest();
    QWidget* retestSheet() const { return retestSheet_ ? retestSheet_->sheet() : nullptr; }
    // Restart, the next step that is always there.
    QWidget* restartRow() const;
    // The bar holding the Summary and Answers tabs; the screen lays it out above the results.
    QWidget* tabsBar() const { return tabsBar_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class NextStepRow;
    class AnswerRow;
    // Every part is made once and shows or hides; news the learner did not cause (the next plan
    // task, a sync, a grade) changes values in place, so the rest, the keyboard and what is under
    // the pointer stay as they were.
    void build();
    QWidget* buildSync();
    QWidget* buildProblem();
    QWidget* buildWhatsNext();
    void updateParts();
    void updateAnswers();
    void updateObjectives();
    void lookUpNextTask();

    Inputs inputs_;
    QPointer<QuizAttemptViewModel> model_;
    QVBoxLayout* column_;
    SorvelSegmentedControl* tabsControl_ = nullptr;
    QPointer<QWidget> tabsBar_;
    QWidget* summaryPage_ = nullptr;
    QWidget* answersPage_ = nullptr;
    QuizResultsSummary* score_ = nullptr;
    ThemedText* timeUp_ = nullptr;
    QuizResultsObjectivesPanel* objectives_ = nullptr;
    QWidget* sync_ = nullptr;
    ThemedText* syncTitle_ = nullptr;
    ThemedText* syncTitlePending_ = nullptr;
    ThemedText* syncBody_ = nullptr;
    QWidget* problem_ = nullptr;
    ThemedText* problemText_ = nullptr;
    QWidget* problemRetry_ = nullptr;
    QWidget* error_ = nullptr;
    ThemedText* errorText_ = nullptr;
    NextStepRow* continue_ = nullptr;
    QWidget* continueDivider_ = nullptr;
    NextStepRow* retest_ = nullptr;
    QWidget* retestDivider_ = nullptr;
    NextStepRow* restart_ = nullptr;
    QWidget* answersPanel_ = nullptr;
    SorvelKeyedBox* answerRows_ = nullptr;
    // The questions the Answers tab's rows stand for, in their order.
    TaskHandle polling_;
    QString pollingScope_;
    std::optional<SubjectPlanTask> nextTask_;
    std::optional<bool> lookedUpFor_;
    quint64 lookup_ = 0;
    // Owned here, not by the sheet: a creation under way runs to its end when the sheet goes.
    NewQuizOnTopicsViewModel* retestModel_ = nullptr;
    bool retestCreated_ = false;
    // Last: the sheet goes before what it reads.
    SorvelHeldSheet retestSheet_;
};

} // namespace sorvel
