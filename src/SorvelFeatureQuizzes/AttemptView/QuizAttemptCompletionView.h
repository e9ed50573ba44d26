#pragma once

#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Plan/PlanTask.h"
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
class SorvelSegmentedControl;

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
    QWidget* retestSheet() const { return retestSheet_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // One part of the screen, made again only when what it shows changes, so that news the
    // learner did not cause (the next plan task, a sync) leaves the rest, the keyboard and what is
    // under the pointer as they were.
    class Part {
    public:
        explicit Part(QVBoxLayout* column);
        // `make` returns none when the part shows nothing.
        void update(const QVariant& key, const std::function<QWidget*()>& make);

    private:
        QWidget* holder_;
        QWidget* content_ = nullptr;
        std::optional<QVariant> key_;
    };
    void build();
    void updateParts();
    void updateObjectives();
    void lookUpNextTask();
    QWidget* syncBanner(bool pending, bool recording);
    QWidget* problem(const QString& message, bool recording);
    QWidget* whatsNext(bool continuation, bool retest, bool restarting);
    QWidget* answers();

    Inputs inputs_;
    QPointer<QuizAttemptViewModel> model_;
    QVBoxLayout* column_;
    SorvelSegmentedControl* tabsControl_ = nullptr;
    QWidget* summaryPage_ = nullptr;
    QWidget* answersPage_ = nullptr;
    std::unique_ptr<Part> tabs_, score_, objectivesPart_, sync_, problem_, error_, next_, answers_;
    QuizResultsObjectivesPanel* objectives_ = nullptr;
    TaskHandle polling_;
    QString pollingScope_;
    std::optional<SubjectPlanTask> nextTask_;
    std::optional<bool> lookedUpFor_;
    quint64 lookup_ = 0;
    QPointer<QWidget> retestSheet_;
    // Owned here, not by the sheet: a creation under way runs to its end when the sheet goes.
    NewQuizOnTopicsViewModel* retestModel_ = nullptr;
    bool retestCreated_ = false;
};

} // namespace sorvel
