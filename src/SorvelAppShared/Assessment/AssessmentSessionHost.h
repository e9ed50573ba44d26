#pragma once

#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"
#include "SorvelFeatureContracts/Navigation/AssessmentLaunchRequest.h"
#include "SorvelFeatureContracts/Navigation/SubjectTabPayload.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

namespace sorvel {

class Clock;
class QuizAttemptView;
class RandomSource;
class UrlFetching;

// Opens and hosts one quiz of a subject. So far a least form: a quiz target shows its attempt
// screen under a "Leave quiz" button; a plan task target shows only that button. Resolving plan
// tasks and handing the finished quiz on come with the assessment host.
class AssessmentSessionHost : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> onExit{};
        std::function<void(const SubjectTabPayload& payload)> onContinueStudying{};
        // May be empty.
        std::function<void(const SubjectTabPayload& payload)> onExcerptHandoff{};
        // May be empty.
        std::function<void(qint64 generation)> onProgressResetGeneration{};
    };
    struct Environment {
        std::shared_ptr<Clock> clock{};
        std::shared_ptr<RandomSource> random{};
        // Figures of the quiz; none shows its placeholder.
        std::shared_ptr<UrlFetching> fetcher{};
    };

    AssessmentSessionHost(QuizFeatureDependencies dependencies, PlanFeatureDependencies planDependencies,
                          ChatFeatureDependencies chatDependencies, DocumentsFeatureDependencies documentsDependencies,
                          QString setId, AssessmentLaunchRequest request, Actions actions, Environment environment,
                          QWidget* parent = nullptr);

    const QString& setId() const { return setId_; }
    const AssessmentLaunchRequest& request() const { return request_; }
    const Actions& actions() const { return actions_; }
    // The attempt screen of a quiz target.
    QuizAttemptView* attemptView() const { return attempt_; }
    // The application came to the front again, or went to the back.
    void setApplicationActive(bool active);

private:
    QuizFeatureDependencies dependencies_;
    PlanFeatureDependencies planDependencies_;
    ChatFeatureDependencies chatDependencies_;
    DocumentsFeatureDependencies documentsDependencies_;
    QString setId_;
    AssessmentLaunchRequest request_;
    Actions actions_;
    QuizAttemptView* attempt_ = nullptr;
};

} // namespace sorvel
