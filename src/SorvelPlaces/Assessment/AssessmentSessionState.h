#pragma once

#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelPlaces/Assessment/AssessmentLaunchTypes.h"

#include <QObject>

namespace sorvel {

// The assessment host's state and its launch task, on the GUI thread. The launch runs on the worker
// pool as one flow per launch key (a retry's new attempt cancels the running one); its steps read and
// write this state through onModel, so a cancelled flow never touches it again. Plan launches are
// kept current by the launch token: cancel clears it, which makes a running launch stale.
class AssessmentSessionState : public QObject {
    Q_OBJECT
public:
    struct Values {
        std::optional<AssessmentOpenQuiz> openQuiz{};
        // None shows the default loading text.
        std::optional<QString> launchMessage{};
        // The message is a refusal of what this session does not do: trying again meets it again.
        bool launchRefused = false;
        // "<set>:<task>" of the plan-task launch in flight.
        std::optional<QString> activePlanOpenKey{};
        QSet<QString> cancelledPlanOpenKeys{};
        std::optional<qint64> knownProgressResetGeneration{};
        std::optional<QUuid> activeLaunchToken{};
        AssessmentLaunchKey launch;
    };
    struct Inputs {
        QString setId{};
        AssessmentLaunchRequest request;
        std::shared_ptr<QuizzesRepository> quizzes{};
        std::shared_ptr<SubjectPlanRepository> plan{};
        std::shared_ptr<Clock> clock{};
        std::shared_ptr<RandomSource> random{};
        // Told each generation the launch learns from the plan; may be empty.
        std::function<void(qint64 generation)> onProgressResetGeneration{};
    };

    explicit AssessmentSessionState(Inputs inputs, QObject* parent = nullptr);
    ~AssessmentSessionState() override;

    const Values& values() const { return values_; }
    const QString& setId() const { return inputs_.setId; }
    AssessmentLaunchScope scope();

    // Runs the launch of the current key unless it runs already or a quiz is open.
    void start();
    // A new attempt of the same request: the running launch is cancelled and its claim dropped.
    void retry();
    // Abandons the launch: a plan open key in flight is marked cancelled, the token and the message
    // cleared. Leaving is the caller's.
    void cancel();
    // The launch task of the current key has finished (or none ran).
    bool isLaunchFinished() const;

    // The preparation view's inputs while no quiz is open.
    QString message() const;
    std::optional<qint64> recommendedMinutes() const;
    bool isFailure() const;
    // Whether trying again can end otherwise: not after a refusal of what this session does not do.
    bool canRetry() const { return !values_.launchRefused; }

    // ---- the launch steps' writes, each on the GUI thread ----

    // The host's token is the context's. (A cancelled flow never gets here.)
    bool isCurrentPlanLaunch(const PlanQuizLaunchContext& context) const;
    // A launch for that task is in flight, or the open quiz is that task's planned quiz.
    bool isPlanTaskAlreadyOpen(const QString& taskId) const;
    QString planOpenKey(const QString& taskId) const;
    void claimPlanLaunch(const QString& openKey, const PlanQuizLaunchContext& context);
    // Clears the key and the token only where they are still this launch's.
    void releasePlanLaunch(const QString& openKey, const PlanQuizLaunchContext& context);
    void setActiveLaunchToken(const std::optional<QUuid>& token);
    // Sets the token to none when it is the context's.
    void clearLaunchToken(const PlanQuizLaunchContext& context);
    void setLaunchMessage(const std::optional<QString>& message);
    // The launch's failure `message`, caused by `error`; one that trying again meets again offers
    // no retry.
    void setLaunchFailure(const QString& message, const std::exception_ptr& error);
    // Stores the generation and tells the host's callback.
    void learnProgressResetGeneration(qint64 generation);
    void setOpenQuiz(const std::optional<AssessmentOpenQuiz>& quiz);

signals:
    void changed();

private:
    void publish();

    Inputs inputs_;
    Values values_;
    TaskHandle launchTask_;
    TaskBag tasks_; // last member: cancelled first when the state goes
};

} // namespace sorvel
