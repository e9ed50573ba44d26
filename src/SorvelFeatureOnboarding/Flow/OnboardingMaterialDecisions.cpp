/*
 * Carries out the learner's choices about single files of the batch: removing one, replacing one,
 * answering its question bank offer and marking that offer as seen. The flows alternate between
 * worker code, which talks to the server and the disk, and short steps on the GUI thread, which
 * check and change the draft. Since the batch can change between two steps, a replacement checks
 * its file again before it is placed. Removal and replacement also carry a Settling, with which
 * they can finish against the stored draft when the model is gone.
 */
#include "SorvelFeatureOnboarding/Flow/OnboardingMaterialDecisions.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Cancellation.h"
#include "SorvelDomain/Foundation/ModelFlow.h"
#include "SorvelDomain/Repositories/DocumentsRepository.h"
#include "SorvelDomain/Repositories/OnboardingRepository.h"
#include "SorvelDomain/Repositories/UploadsRepository.h"
#include "SorvelDomain/SubjectBuild/ServerRejection.h"
#include "SorvelFeatureOnboarding/Flow/OnboardingFlowSupport.h"
#include "SorvelFeatureOnboarding/Flow/OnboardingMaterialFiles.h"
#include "SorvelFeatureOnboarding/Flow/OnboardingStagingFolder.h"

#include <algorithm>
#include <cmath>

namespace sorvel {

namespace {

// The result points into the draft's own batch, so it holds only until the batch is next edited;
// callers use or copy the entry before that. Null when no file has the id.
const OnboardingMaterialFile* entryOf(const OnboardingFlowPort& home, const QUuid& id)
{
    const auto& batch = home.draft().materialBatch();
    const auto found = std::find_if(batch.begin(), batch.end(), [&](const OnboardingMaterialFile& file) { return file.id == id; });
    return found == batch.end() ? nullptr : &*found;
}

// What outside onboarding knows the file's preparation by.
QString preparationKey(const OnboardingMaterialFile& file)
{
    // The first value present wins: a file with both a request id and a hash is known by its
    // request id, and the local id serves only when neither exists.
    if (file.requestId)
        return *file.requestId;
    if (file.fileHash)
        return *file.fileHash;
    return file.id.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

OnboardingMaterialDecisions::OnboardingMaterialDecisions(OnboardingFlowPort& home, QObject* parent)
    : QObject(parent), home_(home)
{
}

void OnboardingMaterialDecisions::dismissPreparation(const OnboardingMaterialFile& file) const
{
    const auto& setId = home_.draft().firstUploadedSetId();
    if (setId && home_.dependencies().onDismissPreparation)
        home_.dependencies().onDismissPreparation(*setId, preparationKey(file));
}

TaskHandle OnboardingMaterialDecisions::removeMaterial(const QUuid& id)
{
    // Releasing the model does not stop it: a copy the server deleted leaves the stored draft too.
    return home_.spawnOutliving([part = Guard(this), id] { removeFlow(part, id); });
}

// Taken in a step on the GUI thread while the model still exists, because the rest of the flow may
// have no port left to ask.
OnboardingMaterialDecisions::Settling OnboardingMaterialDecisions::settling() const
{
    const OnboardingFeatureDependencies& dependencies = home_.dependencies();
    return {home_.draft().firstUploadedSetId(), dependencies.documentsRepository, dependencies.draftRepository,
            dependencies.onDismissPreparation};
}

void OnboardingMaterialDecisions::removeFlow(const Guard& part, const QUuid& id)
{
    struct Removal {
        QString serverCopy;
        Settling settling;
    };
    // The first step decides alone. A running upload or a removal already under way ends the flow
    // without a change; a file with no server copy to delete leaves the batch right here, and only
    // the remaining case goes on to the server.
    const auto removal = onModel(part, [&](OnboardingMaterialDecisions& decisions) -> std::optional<Removal> {
        const OnboardingFlowPort& home = decisions.home_;
        if (home.isUploadingMaterials() || decisions.removing_.contains(id))
            return std::nullopt;
        const OnboardingMaterialFile* entry = entryOf(home, id);
        const auto copy = home.serverCopyToDelete(entry ? std::optional(*entry) : std::nullopt);
        if (!copy) {
            decisions.removeFromBatch(id);
            return std::nullopt;
        }
        // Blocks a second removal or a replacement of this file until the settling step takes the
        // id out again.
        decisions.removing_.insert(id);
        emit decisions.changed();
        return Removal{*copy, decisions.settling()};
    });
    if (!removal)
        return;
    const std::exception_ptr refused = deleteServerCopy(removal->settling, removal->serverCopy);
    // Set for every refusal, so below an empty `message` means that the server copy is gone or
    // that there was nothing to delete.
    const std::optional<QString> message = refused ? std::optional(FeatureLog::userMessage(refused)) : std::nullopt;
    // A deletion cut off by cancelling this task says nothing to the learner.
    const bool cut = isCancelled();
    // This step also runs without a model, with a null pointer. A successful deletion must then
    // still take the file out of the stored draft, or the next session would list a file the
    // server no longer has; after a refusal the stored draft stays as it is.
    settle(part, [&](OnboardingMaterialDecisions* decisions) {
        if (!decisions) {
            if (!message)
                removeFromStoredDraft(removal->settling, id);
            return;
        }
        // Released whatever the outcome, so the learner can try again after a refusal. The file
        // then stays in the batch, with an error unless the task was cancelled.
        decisions->removing_.remove(id);
        emit decisions->changed();
        if (!message)
            decisions->removeFromBatch(id);
        else if (!cut)
            decisions->home_.setMaterialError(id, *message);
    });
}

void OnboardingMaterialDecisions::removeFromStoredDraft(const Settling& settling, const QUuid& id)
{
    if (!settling.drafts)
        return;
    // Works on the draft as stored, not on a copy from the flow's start, so changes saved in the
    // meantime survive. With no draft or no such file, nothing is written.
    std::optional<OnboardingDraft> stored = settling.drafts->loadDraft();
    if (!stored)
        return;
    QList<OnboardingMaterialFile> batch = stored->materialBatch();
    const auto entry = std::find_if(batch.begin(), batch.end(), [&](const OnboardingMaterialFile& file) { return file.id == id; });
    if (entry == batch.end())
        return;
    // Must come before removeIf, which invalidates `entry`; the subject is the stored draft's own.
    if (const auto& setId = stored->firstUploadedSetId(); setId && settling.onDismiss)
        settling.onDismiss(*setId, preparationKey(*entry));
    batch.removeIf([&](const OnboardingMaterialFile& file) { return file.id == id; });
    stored->setMaterialBatch(batch);
    stored->materialPreparationComplete = false;
    settling.drafts->saveDraft(*stored);
}

void OnboardingMaterialDecisions::removeFromBatch(const QUuid& id)
{
    // The dismissal needs the entry's ids, so it comes before the entry leaves the batch.
    if (const OnboardingMaterialFile* entry = entryOf(home_, id))
        dismissPreparation(*entry);
    QList<OnboardingMaterialFile> batch = home_.draft().materialBatch();
    batch.removeIf([&](const OnboardingMaterialFile& file) { return file.id == id; });
    home_.editDraft([&](OnboardingDraft& draft) { draft.setMaterialBatch(batch); });
    // Follows the edit because scheduling looks at the batch as it now is: if the removed file was
    // the only one without a hash, the poll can start now.
    home_.scheduleUploadIdentityPoll(OnboardingFlowPort::pollInterval, OnboardingFlowPort::pollWindow);
    home_.clearMaterialsError();
    home_.clearMaterialError(id);
    // Cleared before the sync, so that completeness is judged anew for the smaller batch; the save
    // comes last because editDraft alone stores nothing.
    home_.editDraft([](OnboardingDraft& draft) { draft.materialPreparationComplete = false; });
    home_.syncMaterialPreparationComplete();
    home_.saveDraft();
}

// Returns null when the copy needs no more work: deleted now, already missing, or nowhere to
// delete it because there is no subject or no repository. Otherwise the caller gets the error and
// keeps its record of the file.
std::exception_ptr OnboardingMaterialDecisions::deleteServerCopy(const Settling& settling, const QString& fileHash)
{
    if (!settling.setId || !settling.documents)
        return nullptr;
    const std::exception_ptr failure = failureOf([&] { settling.documents->deleteUploadedFile(*settling.setId, fileHash); });
    if (!failure)
        return nullptr;
    bool alreadyGone = false;
    inspectError(failure, [&](const std::exception& error) {
        const auto* rejection = dynamic_cast<const ServerRejectionError*>(&error);
        // A 404 means the goal is already reached, so repeating a deletion whose reply was lost
        // succeeds. A 500, or an error that is no server rejection, is handed back.
        alreadyGone = rejection && rejection->statusCode() == 404;
    });
    if (alreadyGone)
        return nullptr;
    return failure;
}

TaskHandle OnboardingMaterialDecisions::chooseQuestionBank(SetFileQuestionBank::Mode mode, const QString& fileHash)
{
    const auto& setId = home_.draft().firstUploadedSetId();
    if (!setId)
        return {};
    // A second tap does not send twice.
    if (questionBankChoices_.answered.contains(fileHash))
        return {};
    // Recorded before the request is sent; this is what stops the second tap. It also withdraws
    // the notice of an earlier lost choice, of which only one is kept, whichever file it was for.
    questionBankChoices_.answered.insert(fileHash);
    questionBankChoices_.lost.reset();
    emit changed();
    // The learner's choice reaches the server even when onboarding closes meanwhile.
    return home_.spawnOutliving([part = Guard(this), uploads = home_.dependencies().uploadsRepository, setId = *setId, fileHash,
                                 mode] {
        // A missing repository is turned into an error inside failureOf, so it takes the same path
        // as a failed request.
        const std::exception_ptr failure = failureOf([&] {
            if (!uploads)
                throw SorvelError::notConfigured(QStringLiteral("Uploads"));
            uploads->setQuestionBankMode(setId, fileHash, mode);
        });
        // A lost "generate" is offered again; a lost "verbatim" keeps the file's own questions anyway.
        if (!failure || mode != SetFileQuestionBank::Mode::generate)
            return;
        onModel(part, [&](OnboardingMaterialDecisions& decisions) {
            // Taking the hash out again lets the next tap pass the check at the top; otherwise the
            // renewed offer could not be answered.
            decisions.questionBankChoices_.answered.remove(fileHash);
            decisions.questionBankChoices_.lost = fileHash;
            emit decisions.changed();
        });
    });
}

// The upload time is part of the mark, so a file uploaded again gets a mark of its own. For set
// "s", hash "h" and 12.0625 seconds the product is 12062.5, which rounds to 12063 and gives
// "bankOffer:s:h:12063".
QString OnboardingMaterialDecisions::bankOfferMark(const QString& setId, const QString& fileHash, double uploadSeconds)
{
    // Whole milliseconds, halves away from zero.
    const auto milliseconds = qint64(std::round(uploadSeconds * 1000.0));
    return QStringLiteral("bankOffer:%1:%2:%3").arg(setId, fileHash, QString::number(milliseconds));
}

TaskHandle OnboardingMaterialDecisions::markQuestionBankOfferSeen(const QString& fileHash)
{
    // Once read, the mark is sent even when onboarding closes meanwhile.
    return home_.spawnOutliving([part = Guard(this), fileHash] { markOfferSeenFlow(part, fileHash); });
}

void OnboardingMaterialDecisions::markOfferSeenFlow(const Guard& part, const QString& fileHash)
{
    struct Mark {
        QString key;
        std::shared_ptr<OnboardingRepository> repository;
    };
    // Key and repository are both taken in this step, so the request needs no model any more.
    // Without a subject, a listed file or its upload date no key can be built and nothing is sent.
    const auto mark = onModel(part, [&](OnboardingMaterialDecisions& decisions) -> std::optional<Mark> {
        const OnboardingFlowPort& home = decisions.home_;
        const auto& setId = home.draft().firstUploadedSetId();
        if (!setId)
            return std::nullopt;
        const QList<SetFile>& files = home.preparationFiles();
        const auto record = std::find_if(files.begin(), files.end(), [&](const SetFile& file) { return file.id == fileHash; });
        if (record == files.end() || !record->uploadDate)
            return std::nullopt;
        // The division may not be exact; the rounding in bankOfferMark brings back the whole
        // milliseconds where cutting off could lose one.
        return Mark{bankOfferMark(*setId, fileHash, double(record->uploadDate->toMSecsSinceEpoch()) / 1000.0),
                    home.dependencies().onboardingRepository};
    });
    // The result of failureOf is dropped on purpose: a mark that fails to arrive is not reported
    // to the learner.
    if (mark && mark->repository)
        failureOf([&] { mark->repository->addGuideMarks({mark->key}); });
}

// flows() is called here because the port may only be used on the GUI thread; the worker gets the
// finished functions.
TaskHandle OnboardingMaterialDecisions::replaceMaterial(const QUuid& id, const QString& path)
{
    // Releasing the model does not stop it: the successor's upload is recorded and the old server
    // copy deleted whether or not the screen still shows.
    return home_.spawnOutliving([part = Guard(this), flows = home_.flows(), id, path] { replaceFlow(part, flows, id, path); });
}

// Works in five stages: check and name the new copy, make it on disk, swap it into the batch, send
// it, and then delete the old server copy if its successor arrived. Until the swap the old entry
// stays in place, so a refusal or a failed copy only puts an error on it.
void OnboardingMaterialDecisions::replaceFlow(const Guard& part, const OnboardingFlows& flows, const QUuid& id,
                                              const QString& path)
{
    struct Start {
        OnboardingMaterialFile replaced;
        QString folder;
        QUuid newId;
    };
    // A replacement enters the batch on the import's terms, its file read here, off the GUI thread.
    const std::optional<QString> refusal = OnboardingMaterialFiles::refusalOf(path);
    const auto start = onModel(part, [&](OnboardingMaterialDecisions& decisions) -> std::optional<Start> {
        OnboardingFlowPort& home = decisions.home_;
        const OnboardingMaterialFile* entry = entryOf(home, id);
        if (home.isUploadingMaterials() || decisions.removing_.contains(id) || !entry)
            return std::nullopt;
        if (refusal) {
            home.setMaterialError(id, *refusal);
            return std::nullopt;
        }
        RandomSource& random = *home.services().random;
        // The old copy's path comes back from the stored draft: the new folder is made only inside
        // the staging folder.
        const QString folder = OnboardingStagingFolder::replacementFolder(home.services().stagingRoot, entry->localURL,
                                                                          randomUuidText(random), randomUuidText(random));
        // The new id is chosen before the copy exists; the last stage uses it to find the
        // successor, even in the stored draft.
        return Start{*entry, folder, QUuid::fromString(randomUuidText(random))};
    });
    if (!start)
        return;
    OnboardingMaterialFile replacement;
    if (const std::exception_ptr failure =
            failureOf([&] { replacement = OnboardingMaterialFiles::stageCopy(path, start->folder, start->newId); })) {
        const QString message = FeatureLog::userMessage(failure);
        onModel(part, [&](OnboardingMaterialDecisions& decisions) { decisions.home_.setMaterialError(id, message); });
        return;
    }

    struct Placed {
        bool placed = false;
        std::optional<QString> serverCopy;
        Settling settling;
    };
    const Placed placed = onModel(part, [&](OnboardingMaterialDecisions& decisions) {
        OnboardingFlowPort& home = decisions.home_;
        const OnboardingMaterialFile* entry = entryOf(home, id);
        // The batch may have changed while the copy was made; the copy then stays unused.
        if (!entry || home.isUploadingMaterials() || decisions.removing_.contains(id))
            return Placed{};
        // A copy, since editing the batch below invalidates `entry`. The server copy is also
        // looked up now, while the old file is still in the batch.
        const OnboardingMaterialFile old = *entry;
        const auto serverCopy = home.serverCopyToDelete(old);
        decisions.dismissPreparation(old);
        // A fresh request id keeps the new file's preparation apart from the one just dismissed;
        // without one before, none is given.
        if (old.requestId)
            replacement.requestId = randomUuidText(*home.services().random);
        home.clearMaterialsError();
        QList<OnboardingMaterialFile> batch = home.draft().materialBatch();
        for (OnboardingMaterialFile& file : batch)
            if (file.id == id)
                file = replacement;
        home.editDraft([&](OnboardingDraft& draft) { draft.setMaterialBatch(batch); });
        home.scheduleUploadIdentityPoll(OnboardingFlowPort::pollInterval, OnboardingFlowPort::pollWindow);
        home.clearMaterialError(id);
        home.editDraft([](OnboardingDraft& draft) { draft.materialPreparationComplete = false; });
        // Saved before the transfer starts, so the stored draft already lists the new id should
        // the model go away while the file is sent.
        home.saveDraft();
        return Placed{true, serverCopy, decisions.settling()};
    });
    if (!placed.placed)
        return;
    // A model gone during the transfer ends it; the old copy is still settled below.
    std::exception_ptr ended;
    // Only a cancellation is held back, to be thrown again at the end; another exception leaves
    // the flow here, and the old server copy stays.
    try {
        flows.transferMaterials();
    } catch (const CancellationError&) {
        ended = std::current_exception();
    }
    if (placed.serverCopy) {
        // The old server copy goes only once its successor is on the server under another hash.
        bool successorSent = false;
        settle(part, [&](OnboardingMaterialDecisions* decisions) {
            std::optional<OnboardingDraft> stored;
            if (!decisions && placed.settling.drafts)
                stored = placed.settling.drafts->loadDraft();
            // The live draft is preferred; the stored one stands in when the model is gone. With
            // neither, `successorSent` stays false and the old copy is kept.
            const OnboardingDraft* draft = decisions ? &decisions->home_.draft() : stored ? &*stored : nullptr;
            if (!draft)
                return;
            const auto& batch = draft->materialBatch();
            const auto entry = std::find_if(batch.begin(), batch.end(),
                                            [&](const OnboardingMaterialFile& file) { return file.id == start->newId; });
            // The hashes must differ because the server deletes by hash: if the learner picks a
            // file with the same content, old and new share hash A, and deleting A would remove
            // the successor as well.
            successorSent = entry != batch.end() && entry->fileHash && *entry->fileHash != *placed.serverCopy;
        });
        if (successorSent)
            if (const std::exception_ptr refused = deleteServerCopy(placed.settling, *placed.serverCopy))
                FeatureLog::warn(QStringLiteral("onboarding.materials.replace.refused_delete_failed"),
                                 {{QStringLiteral("error"), FeatureLog::aboutError(FeatureLog::userMessage(refused), refused)}});
    }
    // Thrown only now, so that the task still ends as cancelled after the old copy has been dealt
    // with.
    if (ended)
        std::rethrow_exception(ended);
}

} // namespace sorvel
