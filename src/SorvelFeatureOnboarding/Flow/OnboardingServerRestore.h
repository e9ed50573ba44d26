#pragma once

#include "SorvelDomain/Foundation/Task.h"

#include <QObject>
#include <QPointer>

namespace sorvel {

class OnboardingFlowPort;

// Rebuilds the material batch of a learner who has no local draft from the server's onboarding
// record and the first subject's files, unless the learner changed the draft meanwhile. Every
// failure leaves the draft as it was. Runs on the worker pool, once per model.
//
// Owned by the onboarding model; it reaches the draft and the identity poll through the model's port.
class OnboardingServerRestore : public QObject {
    Q_OBJECT
public:
    OnboardingServerRestore(OnboardingFlowPort& home, QObject* parent);

    // No draft was stored: the next resume rebuilds the batch from the server.
    void expectResume() { resumesFromServer_ = true; }
    TaskHandle resumeIfNeeded();

private:
    static void run(const QPointer<OnboardingServerRestore>& part);

    OnboardingFlowPort& home_;
    bool resumesFromServer_ = false;
};

} // namespace sorvel
