#pragma once

#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Plan/PlanTask.h"
#include "SorvelFeatureQuizzes/QuizResults/QuizCompletionTab.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace sorvel {

class NewQuizOnTopicsViewModel;
class PendingGenerationsStore;
class QuizAttemptViewModel;
class QuizResultsObjectivesPanel;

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
    struct Key {
        QuizCompletionTab tab = QuizCompletionTab::summary;
        std::optional<double> score{};
        std::optional<qint64> duration{};
        QList<int> outcomes{};
        bool hidesObjectives = false;
        bool pending = false;
        bool recording = false;
        std::optional<QString> planError{};
        std::optional<QString> error{};
        std::optional<QString> continuation{};
        bool restarting = false;
        bool retest = false;
        bool operator==(const Key&) const = default;
    };
    Key keyNow() const;
    void rebuild(const Key& key);
    void updateObjectives();
    void lookUpNextTask();
    QWidget* summary(const Key& key);
    QWidget* answers();
    QWidget* whatsNext(const Key& key);

    Inputs inputs_;
    QPointer<QuizAttemptViewModel> model_;
    QVBoxLayout* column_;
    std::optional<Key> built_;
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
