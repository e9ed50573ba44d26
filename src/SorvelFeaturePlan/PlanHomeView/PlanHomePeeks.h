#pragma once

#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelDomain/Quiz/QuizCompletion.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomePeekSheet.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeReactions.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

namespace sorvel {

class Clock;
class PlanHomeScreenPort;
class SorvelSheetHost;

// Shows the peek sheet of the screen's `peek` and, once it is gone (closed by the learner, by an
// action chosen in it, or by the peek being cleared), carries out the follow-up it left and clears
// it. Nothing chosen in a sheet starts before the sheet has closed.
class PlanHomePeeks : public QObject {
    Q_OBJECT
public:
    using OpenQuizResults = std::function<void(const QuizCompletionReference&)>;

    // `anchor`: the screen, over whose window the sheet is shown.
    PlanHomePeeks(PlanHomeModels models, PlanHomeScreenPort& screen, QWidget* anchor, std::shared_ptr<Clock> clock,
                  OpenQuizResults onOpenQuizResults, PlanHomePeekSheet::DoneTodayFactory doneToday = {},
                  PlanHomePeekSheet::OpenObjectives openObjectives = {}, QObject* parent = nullptr);

    // The screen calls this after every change of its peek: a new identity replaces the sheet, none
    // closes it.
    void peekChanged();
    // Carries out the recorded follow-up (if any) and clears it.
    void handlePeekFollowUp();

    PlanHomePeekSheet* sheet() const { return sheet_; }
    SorvelSheetHost* host() const;

private:
    void present(const PlanHomePeek& peek);
    void sheetGone();

    PlanHomeModels models_;
    PlanHomeScreenPort& screen_;
    QPointer<QWidget> anchor_;
    std::shared_ptr<Clock> clock_;
    OpenQuizResults onOpenQuizResults_;
    PlanHomePeekSheet::DoneTodayFactory doneToday_;
    PlanHomePeekSheet::OpenObjectives openObjectives_;
    QPointer<PlanHomePeekSheet> sheet_;
    std::optional<QString> shownId_;
    // Last: the sheet goes first as the screen goes, without running anything.
    SorvelHeldSheet host_;
};

} // namespace sorvel
