/*
 * Keeps the plan home screen's state in public members, which a test sets and reads directly while
 * the code under test goes through the port's methods. Setters just store their value, except that
 * setPeek and setShowingPlanSettings then call their callback. Writing a member directly calls
 * neither.
 */
#pragma once

#include "SorvelFeaturePlan/PlanHomeView/PlanHomeScreenPort.h"

#include <functional>

namespace sorvel::testing {

// The screen's view state as plain members; `onPeekChanged` stands for the screen's redraw.
class FakePlanHomeScreen final : public PlanHomeScreenPort {
public:
    std::optional<PlanHomePeek> peekValue;
    std::optional<PlanHomePeekFollowUp> followUpValue;
    bool settings = false;
    PlanView view = PlanView::today;
    // This class has a setter for it but no getter, so a test reads the member.
    bool barObjectivesOpen = true;
    std::optional<CoveragePreviewLoaded> coverageValue;
    bool onlyFocus = false;
    std::function<void()> onPeekChanged;
    std::function<void()> onSettingsChanged;

    std::optional<PlanHomePeek> peek() const override { return peekValue; }
    // The value is stored before the callback runs, so a callback that calls peek() sees the new
    // one. It also runs when the peek is cleared or set to an equal value.
    void setPeek(std::optional<PlanHomePeek> peek) override
    {
        peekValue = std::move(peek);
        if (onPeekChanged)
            onPeekChanged();
    }
    std::optional<PlanHomePeekFollowUp> peekFollowUp() const override { return followUpValue; }
    void setPeekFollowUp(std::optional<PlanHomePeekFollowUp> followUp) override { followUpValue = std::move(followUp); }
    bool showingPlanSettings() const override { return settings; }
    void setShowingPlanSettings(bool showing) override
    {
        settings = showing;
        if (onSettingsChanged)
            onSettingsChanged();
    }
    PlanView planView() const override { return view; }
    void setPlanView(PlanView planView) override { view = planView; }
    void setBarObjectivesOpen(bool open) override { barObjectivesOpen = open; }
    std::optional<CoveragePreviewLoaded> coverage() const override { return coverageValue; }
    void setCoverage(std::optional<CoveragePreviewLoaded> coverage) override { coverageValue = std::move(coverage); }
    bool focusOnly() const override { return onlyFocus; }
};

} // namespace sorvel::testing
