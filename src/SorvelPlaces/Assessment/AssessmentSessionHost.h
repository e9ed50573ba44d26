#pragma once

#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"
#include "SorvelFeatureContracts/Navigation/SubjectTabPayload.h"
#include "SorvelPlaces/Assessment/AssessmentLaunchTypes.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

namespace sorvel {

class AssessmentSessionState;
class PlannedQuizPreparationView;
class QuizAttemptView;
class QuizSupportSheets;
class SorvelButton;
class SubjectChatDrafts;
class UrlFetching;

// Opens one quiz of a subject from a launch request and hosts its attempt screen. While no quiz is
// open it shows the preparation view (loading, progress or the failure with "Try again"); its
// launch runs in `state()`. Once a quiz is open the attempt screen shows, its help and source
// requests open the support sheets, continuing to study hands a start-next payload to the caller,
// and going home leaves. "Leave quiz" abandons whatever is shown, a launch in flight included.
class AssessmentSessionHost : public QWidget {
    Q_OBJECT
public:
    using OpenQuiz = AssessmentOpenQuiz;
    using LaunchKey = AssessmentLaunchKey;

    struct Actions {
        std::function<void()> onExit{};
        std::function<void(const SubjectTabPayload& payload)> onContinueStudying{};
        // May be empty.
        std::function<void(const SubjectTabPayload& payload)> onExcerptHandoff{};
        // May be empty.
        std::function<void(qint64 generation)> onProgressResetGeneration{};
        // "Leave quiz", the desktop's way back; onExit when empty.
        std::function<void()> onLeave{};
    };
    struct Environment {
        std::shared_ptr<Clock> clock{};
        std::shared_ptr<RandomSource> random{};
        // Figures of the quiz and page images of its sources; none shows their placeholders.
        std::shared_ptr<UrlFetching> fetcher{};
        // The subject's chat drafts, where a question's help chat keeps what the learner left unsent.
        std::shared_ptr<SubjectChatDrafts> drafts{};
    };

    AssessmentSessionHost(QuizFeatureDependencies dependencies, PlanFeatureDependencies planDependencies,
                          ChatFeatureDependencies chatDependencies, DocumentsFeatureDependencies documentsDependencies,
                          QString setId, AssessmentLaunchRequest request, Actions actions, Environment environment,
                          QWidget* parent = nullptr);
    ~AssessmentSessionHost() override;

    const QString& setId() const { return setId_; }
    const AssessmentLaunchRequest& request() const { return request_; }
    const Actions& actions() const { return actions_; }
    AssessmentSessionState* state() const { return state_; }
    QuizSupportSheets* supportSheets() const { return sheets_; }
    // The attempt screen while a quiz is open, else the preparation view.
    QuizAttemptView* attemptView() const;
    PlannedQuizPreparationView* preparationView() const { return preparation_; }
    // The application came to the front again, or went to the back.
    void setApplicationActive(bool active);
    // Answers, later on the GUI thread, whether the subject still has the file of that content
    // hash; a failed read answers true, so a network problem never hides a question's source.
    void checkSourceFile(const QString& fileHash, std::function<void(bool)> answer);

    // What continuing to study from a finished quiz asks of the plan: only the generation and the
    // start of the next task, keyed by the completion's continuation key.
    static SubjectTabPayload continueStudyingPayload(const QString& continuationKey, std::optional<qint64> generation,
                                                     const QDateTime& now);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();
    // "Leave quiz"; the host's row has one, and each attempt screen's toolbar its own.
    SorvelButton* exitButton();
    // "Leave quiz", and the attempt screen closing itself: back where the quiz was opened from.
    void goBack();
    void showAttempt(const OpenQuiz& quiz);
    void leave();

    QuizFeatureDependencies dependencies_;
    PlanFeatureDependencies planDependencies_;
    DocumentsFeatureDependencies documentsDependencies_;
    QString setId_;
    AssessmentLaunchRequest request_;
    Actions actions_;
    Environment environment_;
    AssessmentSessionState* state_;
    QuizSupportSheets* sheets_;
    QWidget* bar_;
    QWidget* body_;
    QPointer<QuizAttemptView> attempt_;
    std::optional<OpenQuiz> shownQuiz_;
    PlannedQuizPreparationView* preparation_ = nullptr;
    bool left_ = false;
    TaskBag tasks_; // last member: cancelled first when the host goes
};

} // namespace sorvel
