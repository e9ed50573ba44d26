#pragma once

#include "SorvelDomain/Foundation/Binding.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Onboarding/OnboardingDraft.h"

#include <QTimeZone>
#include <functional>
#include <memory>

namespace sorvel {

// What every step edits and reads the day from: the draft through its binding (each edit reads the
// whole draft, changes it and writes it back, so a compound action is a row of separate writes),
// the flow's clock and the learner's calendar zone.
struct OnboardingStepContext {
    using Change = std::function<void(OnboardingDraft& draft)>;

    Binding<OnboardingDraft> draft;
    std::shared_ptr<Clock> clock;
    QTimeZone zone;
    // Where a reply goes that came after its step closed (or the whole flow): the flow's draft while
    // the flow lives, else the stored draft. Unset, such a change goes through the binding.
    std::function<void(const Change& change)> keep;
    // The footer's Continue, where Return in a step's last field leaves the keyboard (Back, the
    // control Tab reaches after it, would take a second Return out of the step).
    std::function<QWidget*()> continueControl;

    OnboardingDraft read() const { return draft.get(); }
    QDateTime now() const { return clock->now(); }
    template <class Change>
    void edit(Change change) const
    {
        OnboardingDraft copy = draft.get();
        change(copy);
        draft.set(copy);
    }
    // One write of a reply the server gave, whether or not the step that asked still shows.
    void editOutliving(const Change& change) const
    {
        if (keep)
            keep(change);
        else
            edit(change);
    }
};

} // namespace sorvel
