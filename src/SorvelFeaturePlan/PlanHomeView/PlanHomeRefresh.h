#pragma once

#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelDomain/Quiz/QuizCompletion.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeReactions.h"
#include "SorvelFeaturePlan/PlanHomePlatform.h"

#include <QObject>
#include <chrono>
#include <functional>
#include <memory>

namespace sorvel {

class OnboardingRepository;
class PlanHomeScreenPort;
struct CoveragePreviewRequest;

// The plan home's refreshes (the Refresh action and the loads its plan content starts) and the
// coverage card's preview: loaded once per subject, while the plan is in its coverage phase, and
// marked seen when the learner dismisses or saves it. Lives on the GUI thread beside the screen.
class PlanHomeRefresh : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void()>;
    // How long a coverage preview may stay pending.
    static constexpr std::chrono::seconds coverageTimeLimit{600};

    PlanHomeRefresh(PlanHomeModels models, PlanHomeScreenPort& screen, PlanHomePlatform platform,
                    QObject* parent = nullptr);
    ~PlanHomeRefresh() override;

    // The Refresh action: the plan, then the objectives (forced) and, unless the screen shows only
    // the focused plan, the focuses. `done` once the plan and the focuses are read.
    void refreshEverything(Done done = {});
    void refreshObjectivesQuietly();
    void loadFocuses(Done done = {});
    void loadBudgetPausedSubjects();
    // Loads the coverage card's preview when the screen has none, the plan is in its coverage phase
    // and the card was never shown for this subject. `done` when it has ended, whichever way.
    void loadCoverageCard(Done done = {});
    // The preview for `request`; a ready one fills the screen's coverage, nothing leaves it as it was.
    void loadCoverage(const CoveragePreviewRequest& request, std::shared_ptr<OnboardingRepository> repository,
                      Done done = {});
    // The card was dismissed or saved: it goes at once and counts as seen for this subject (on this
    // device first, then on the account).
    void dismissCoverageCard();
    // What the coverage card calls when the learner is done with it; safe to call once the plan home
    // is gone.
    std::function<void()> coverageDismissal();

    // A quiz result chosen in the done-today list of a peek: opens after the peek has closed.
    void openReceiptFollowUp(const QuizCompletionReference& reference);

private:
    PlanHomeModels models_;
    PlanHomeScreenPort& screen_;
    PlanHomePlatform platform_;
    TaskBag tasks_;
};

} // namespace sorvel
