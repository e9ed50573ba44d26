#pragma once

#include "SorvelDomain/Foundation/Binding.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Onboarding/OnboardingDraft.h"

#include <QTimeZone>
#include <memory>

namespace sorvel {

// What every step edits and reads the day from: the draft through its binding (each edit reads the
// whole draft, changes it and writes it back, so a compound action is a row of separate writes),
// the flow's clock and the learner's calendar zone.
struct OnboardingStepContext {
    Binding<OnboardingDraft> draft;
    std::shared_ptr<Clock> clock;
    QTimeZone zone;

    OnboardingDraft read() const { return draft.get(); }
    QDateTime now() const { return clock->now(); }
    template <class Change>
    void edit(Change change) const
    {
        OnboardingDraft copy = draft.get();
        change(copy);
        draft.set(copy);
    }
};

} // namespace sorvel
