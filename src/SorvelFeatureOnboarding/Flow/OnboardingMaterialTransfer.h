#pragma once

#include <QPointer>

namespace sorvel {

class OnboardingContainerViewModel;
struct OnboardingMaterialFile;

// Moves the batch to the server: makes sure the first subject exists, sends the unsent files one at
// a time (a failed file does not stop the others; a cancelled one stops the run), and once every
// file is accepted starts the identity poll and a curriculum guess from the course schedule. One
// run at a time, guarded by `isUploadingMaterials`. Runs on the worker pool.
class OnboardingMaterialTransfer {
public:
    static void run(const QPointer<OnboardingContainerViewModel>& model);
    // Asks the server to prepare one sent file again, then refreshes the preparation picture.
    static void retryPreparation(const QPointer<OnboardingContainerViewModel>& model, const OnboardingMaterialFile& file);

private:
    // Gives up the run's lock.
    static void endRun(OnboardingContainerViewModel& model);
};

} // namespace sorvel
