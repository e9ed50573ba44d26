/*
 * Fills an empty draft from the server in three stages. A first turn on the model uses up the
 * resume flag and copies the draft and repositories. The worker then fetches the onboarding record
 * and the files of its first subject, with the model free meanwhile. A last turn writes the batch,
 * but only if the draft still equals the copy taken at the start. An early return at any stage
 * leaves the draft unedited and starts no identity poll.
 */
#include "SorvelFeatureOnboarding/Flow/OnboardingServerRestore.h"

#include "SorvelDomain/Foundation/BestEffort.h"
#include "SorvelDomain/Foundation/ModelFlow.h"
#include "SorvelDomain/Repositories/OnboardingRepository.h"
#include "SorvelDomain/Repositories/SetFilesRepository.h"
#include "SorvelFeatureOnboarding/Flow/OnboardingFlowPort.h"
#include "SorvelFeatureOnboarding/Flow/OnboardingStagingFolder.h"

#include <QFileInfo>
#include <algorithm>

namespace sorvel {

OnboardingServerRestore::OnboardingServerRestore(OnboardingFlowPort& home, QObject* parent) : QObject(parent), home_(home) {}

TaskHandle OnboardingServerRestore::resumeIfNeeded()
{
    return home_.spawn([part = QPointer(this)] { run(part); });
}

void OnboardingServerRestore::run(const QPointer<OnboardingServerRestore>& part)
{
    struct Start {
        OnboardingDraft draft;
        std::shared_ptr<OnboardingRepository> onboarding;
        std::shared_ptr<SetFilesRepository> setFiles;
    };
    const auto start = onModel(part, [](OnboardingServerRestore& restore) -> std::optional<Start> {
        if (!restore.resumesFromServer_)
            return std::nullopt;
        // Cleared in the same turn that reads it, so a second resume finds it false and ends. A
        // fetch that fails later does not set it again.
        restore.resumesFromServer_ = false;
        const OnboardingFlowPort& home = restore.home_;
        return Start{home.draft(), home.dependencies().onboardingRepository, home.dependencies().setFilesRepository};
    });
    if (!start || !start->onboarding)
        return;
    std::optional<OnboardingResponse> response;
    // A failed fetch leaves the response empty, which the check below treats like a record that
    // names no first subject.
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
        // Two missing dates compare as equal. Files dated 3 May, none and 1 May end up as none, 1
        // May, 3 May.
        if (!a.uploadDate || !b.uploadDate)
            return !a.uploadDate && b.uploadDate;
        return *a.uploadDate < *b.uploadDate;
    });
    onModel(part, [&](OnboardingServerRestore& restore) {
        OnboardingFlowPort& home = restore.home_;
        // The fetches take time, so an edit made during them shows up here as a difference and
        // wins over the server's files.
        if (home.draft() != start->draft)
            return;
        if (home.services().stagingRoot.isEmpty())
            return;
        RandomSource& random = *home.services().random;
        // Placeholder paths: the files live on the server only, nothing is written here.
        const QString batchFolder = OnboardingStagingFolder::child(home.services().stagingRoot, randomUuidText(random));
        // The server file's id goes into fileHash, the field the submission later compares with
        // server ids. Batch order is upload order, and the first file also names the subject:
        // "Algebra.week1.pdf" gives "Algebra.week1".
        QList<OnboardingMaterialFile> batch;
        for (const SetFile& file : files)
            batch.append(OnboardingMaterialFile{
                .id = QUuid::fromString(randomUuidText(random)),
                .fileName = file.fileName,
                .localURL = QUrl::fromLocalFile(OnboardingStagingFolder::child(batchFolder, randomUuidText(random))),
                .byteCount = 0,
                .fileHash = file.id,
            });
        home.editDraft([&](OnboardingDraft& draft) {
            draft.setFirstUploadedSetId(setId);
            draft.setMaterialBatch(batch);
            draft.courseSchedules = {OnboardingSubjectSchedule::manual(QFileInfo(files.first().fileName).completeBaseName(), {})};
        });
        home.saveDraft();
        home.scheduleUploadIdentityPoll(OnboardingFlowPort::pollInterval, OnboardingFlowPort::pollWindow);
    });
}

} // namespace sorvel
