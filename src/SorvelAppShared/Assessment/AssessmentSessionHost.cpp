/*
 * Chooses in the constructor, once, between two layouts: the quiz attempt under a bar with the
 * leave button, or an empty state that holds that button. The attempt needs a quiz target, a clock
 * and a random source. Both the button and the attempt's dismissal end in `actions_.onExit`, so
 * leaving is up to the owner. Later calls reach the attempt through `attempt_`, which stays null
 * in the empty layout.
 */
#include "SorvelAppShared/Assessment/AssessmentSessionHost.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/States/SorvelEmptyState.h"
#include "SorvelFeatureQuizzes/QuizAttemptView.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace sorvel {

AssessmentSessionHost::AssessmentSessionHost(QuizFeatureDependencies dependencies, PlanFeatureDependencies planDependencies,
                                             ChatFeatureDependencies chatDependencies,
                                             DocumentsFeatureDependencies documentsDependencies, QString setId,
                                             AssessmentLaunchRequest request, Actions actions, Environment environment,
                                             QWidget* parent)
    : QWidget(parent), dependencies_(std::move(dependencies)), planDependencies_(std::move(planDependencies)),
      chatDependencies_(std::move(chatDependencies)), documentsDependencies_(std::move(documentsDependencies)),
      setId_(std::move(setId)), request_(std::move(request)), actions_(std::move(actions))
{
    // The parameters except `environment` have been moved into the members by now, so the code
    // below must read `request_`, `dependencies_` and the like, never the parameters.
    setObjectName(QStringLiteral("assessment.host"));
    auto* exit = new SorvelButton(QCoreApplication::translate("Assessment", "Leave quiz"), SorvelGhostButtonStyle{});
    exit->setObjectName(QStringLiteral("assessment.exit"));
    connect(exit, &QAbstractButton::clicked, this, [this] {
        if (actions_.onExit)
            actions_.onExit();
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const auto* quiz = request_.target.quiz();
    // A missing clock or random source counts like a missing quiz. A missing fetcher does not stop
    // the attempt.
    if (!quiz || !environment.clock || !environment.random) {
        layout->addWidget(new SorvelEmptyState(QCoreApplication::translate("Assessment", "Quiz"), std::nullopt,
                                               QStringLiteral("list.clipboard"), {exit}));
        return;
    }
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 8, 8, 0);
    bar->addWidget(exit);
    bar->addStretch(1);
    layout->addLayout(bar);
    // The attempt keeps `leave` as a plain function that no signal connection cuts off when the
    // host goes. The guarded pointer turns null then, and the call does nothing.
    const QPointer<AssessmentSessionHost> self(this);
    const auto leave = [self] {
        if (self && self->actions_.onExit)
            self->actions_.onExit();
    };
    // Designated initializers must keep the order in which the fields are declared. A quiz id such
    // as "warmup:12" starts on load, while "12" does not; an invalid tap time is passed on as no
    // time.
    QuizAttemptViewInputs inputs{
        .model = {.dependencies = dependencies_,
                  .setId = setId_,
                  .quizId = quiz->quizId,
                  .planDependencies = planDependencies_,
                  .planTaskId = std::nullopt,
                  .plannedQuizContext = std::nullopt,
                  .sessionProgressResetGeneration = quiz->observedProgressResetGeneration,
                  .autoStartOnLoad = quiz->quizId.startsWith(QLatin1String("warmup:")),
                  .launchStartedAt = request_.tappedAt.isValid() ? std::optional<QDateTime>(request_.tappedAt) : std::nullopt,
                  .clock = environment.clock,
                  .random = environment.random},
        .photoAnswerQuestionId = request_.photoAnswerQuestionId,
        .dismiss = leave,
        .imageSource = {.fetcher = environment.fetcher},
    };
    attempt_ = new QuizAttemptView(std::move(inputs));
    layout->addWidget(attempt_, 1);
}

void AssessmentSessionHost::setApplicationActive(bool active)
{
    if (attempt_)
        attempt_->setApplicationActive(active);
}

} // namespace sorvel
