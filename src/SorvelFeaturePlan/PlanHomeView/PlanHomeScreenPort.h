#pragma once

#include "SorvelDesignSystem/Coverage/CoveragePreviewLoading.h"
#include "SorvelFeaturePlan/BookMap/SectionMapGroups.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomePeek.h"

#include <optional>

namespace sorvel {

// The plan home screen's own view state, as the screen's helpers (actions, reactions, sheets, the
// Book map mode) read and write it. The screen implements it over its members and redraws after
// each write.
class PlanHomeScreenPort {
public:
    virtual ~PlanHomeScreenPort() = default;

    virtual std::optional<PlanHomePeek> peek() const = 0;
    virtual void setPeek(std::optional<PlanHomePeek> peek) = 0;
    virtual std::optional<PlanHomePeekFollowUp> peekFollowUp() const = 0;
    virtual void setPeekFollowUp(std::optional<PlanHomePeekFollowUp> followUp) = 0;
    virtual bool showingPlanSettings() const = 0;
    virtual void setShowingPlanSettings(bool showing) = 0;
    virtual PlanView planView() const = 0;
    virtual void setPlanView(PlanView view) = 0;
    virtual void setBarObjectivesOpen(bool open) = 0;
    // The coverage card's preview and the request it answers.
    virtual std::optional<CoveragePreviewLoaded> coverage() const = 0;
    virtual void setCoverage(std::optional<CoveragePreviewLoaded> coverage) = 0;
    // The screen shows only the focused part of the plan (no focuses, no coverage card).
    virtual bool focusOnly() const = 0;
};

} // namespace sorvel
