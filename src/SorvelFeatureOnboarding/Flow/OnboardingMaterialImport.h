#pragma once

#include "SorvelDomain/Foundation/Task.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <optional>

namespace sorvel {

class OnboardingFlowPort;
struct OnboardingFlows;
struct OnboardingMaterialFile;

// Picked PDFs into the batch: screened by type and size, copied into the staging folder (one
// folder per import, one per file), recorded in the draft, then sent by the transfer run. The
// import holds the batch's lock while it copies. File work runs on the worker pool; copies the draft
// never came to record (the model went first) are deleted.
//
// Owned by the onboarding model; it reaches the draft and the other parts through the model's port.
// It keeps no state of its own.
class OnboardingMaterialImport : public QObject {
    Q_OBJECT
public:
    OnboardingMaterialImport(OnboardingFlowPort& home, QObject* parent);

    // Fills an empty batch with the picks and sends it.
    TaskHandle importPdfs(const QStringList& paths);
    // The learner's picks: each checked on the worker pool while the batch's lock is held (a file
    // that never answers holds a worker, never the window), what is refused said in `refused` (one
    // sentence a line; nothing when all pass), the rest imported.
    TaskHandle importPicked(const QStringList& paths, std::function<void(const std::optional<QString>& refusal)> refused);

private:
    static void importFlow(const QPointer<OnboardingMaterialImport>& part, const OnboardingFlows& flows,
                           const QStringList& paths);
    // The copies become the draft's batch, and the answers of an earlier batch go.
    static void record(const QPointer<OnboardingMaterialImport>& part, const QList<OnboardingMaterialFile>& batch,
                       const QString& subjectName);

    OnboardingFlowPort& home_;
};

} // namespace sorvel
