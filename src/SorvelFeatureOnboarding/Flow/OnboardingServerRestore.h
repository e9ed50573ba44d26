#pragma once

#include <QPointer>

namespace sorvel {

class OnboardingContainerViewModel;

// Rebuilds the material batch of a learner who has no local draft from the server's onboarding
// record and the first subject's files, unless the learner changed the draft meanwhile. Every
// failure leaves the draft as it was. Runs on the worker pool.
class OnboardingServerRestore {
public:
    static void run(const QPointer<OnboardingContainerViewModel>& model);
};

} // namespace sorvel
