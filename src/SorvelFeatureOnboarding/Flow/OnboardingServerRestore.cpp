#include "SorvelFeatureOnboarding/Flow/OnboardingServerRestore.h"

#include "SorvelDomain/Foundation/BestEffort.h"
#include "SorvelDomain/Foundation/ModelFlow.h"
#include "SorvelDomain/Repositories/OnboardingRepository.h"
#include "SorvelDomain/Repositories/SetFilesRepository.h"
#include "SorvelFeatureOnboarding/Flow/OnboardingContainerViewModel.h"
#include "SorvelFeatureOnboarding/Flow/OnboardingStagingFolder.h"

#include <QFileInfo>
#include <algorithm>

namespace sorvel {

void OnboardingServerRestore::run(const QPointer<OnboardingContainerViewModel>& model)
{
    struct Start {
        OnboardingDraft draft;
        std::shared_ptr<OnboardingRepository> onboarding;
        std::shared_ptr<SetFilesRepository> setFiles;
    };
    const auto start = onModel(model, [](OnboardingContainerViewModel& m) -> std::optional<Start> {
        if (!m.resumesFromServer_)
            return std::nullopt;
        m.resumesFromServer_ = false;
        return Start{m.draft_, m.dependencies_.onboardingRepository, m.dependencies_.setFilesRepository};
    });
    if (!start || !start->onboarding)
        return;
    std::optional<OnboardingResponse> response;
    bestEffort("onboarding.restore.record", [&] { response = start->onboarding->fetchOnboarding(); });
    if (!response || !response->firstUploadSetId || !start->setFiles)
        return;
    const QString setId = *response->firstUploadSetId;
    QList<SetFile> files;
    bestEffort("onboarding.restore.files", [&] { files = start->setFiles->fetchSetFilesWithPlanConfig(setId); });
    if (files.isEmpty())
        return;
    // A file without an upload date counts as the oldest; equal dates keep the server's order.
    std::stable_sort(files.begin(), files.end(), [](const SetFile& a, const SetFile& b) {
        if (!a.uploadDate || !b.uploadDate)
            return !a.uploadDate && b.uploadDate;
        return *a.uploadDate < *b.uploadDate;
    });
    onModel(model, [&](OnboardingContainerViewModel& m) {
        if (m.draft_ != start->draft)
            return;
        if (m.services_.stagingRoot.isEmpty())
            return;
        RandomSource& random = *m.services_.random;
        // Placeholder paths: the files live on the server only, nothing is written here.
        const QString batchFolder = OnboardingStagingFolder::child(m.services_.stagingRoot, randomUuidText(random));
        QList<OnboardingMaterialFile> batch;
        for (const SetFile& file : files)
            batch.append(OnboardingMaterialFile{
                .id = QUuid::fromString(randomUuidText(random)),
                .fileName = file.fileName,
                .localURL = QUrl::fromLocalFile(OnboardingStagingFolder::child(batchFolder, randomUuidText(random))),
                .byteCount = 0,
                .fileHash = file.id,
            });
        m.draft_.setFirstUploadedSetId(setId);
        m.draft_.setMaterialBatch(batch);
        m.draft_.courseSchedules = {OnboardingSubjectSchedule::manual(QFileInfo(files.first().fileName).completeBaseName(), {})};
        m.saveDraft();
        m.scheduleUploadIdentityPoll(OnboardingContainerViewModel::pollInterval, OnboardingContainerViewModel::pollWindow);
    });
}

} // namespace sorvel
