/*
 * Sends the batch's files to the server one at a time and records each result in the draft, so
 * that a later run can go on from there. The work runs in static functions that hold a QPointer to
 * the object: they read and change its state in short visits through onModel or settle, and make
 * the server calls between those visits. A run takes the lock, makes sure a subject exists,
 * uploads the files that have no hash and, when none lacks one, schedules the identity poll and
 * asks for a curriculum guess. A preparation retry works beside the run without taking the lock.
 */
#include "SorvelFeatureOnboarding/Flow/OnboardingMaterialTransfer.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Cancellation.h"
#include "SorvelDomain/Foundation/ModelFlow.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/Repositories/OnboardingRepository.h"
#include "SorvelDomain/Repositories/UploadsRepository.h"
#include "SorvelFeatureOnboarding/Flow/OnboardingFlowPort.h"
#include "SorvelFeatureOnboarding/Flow/OnboardingFlowSupport.h"
#include "SorvelFeatureOnboarding/Flow/OnboardingMaterialFiles.h"

#include <algorithm>

namespace sorvel {

namespace {

// The auto match the curriculum guess applies without asking.
constexpr double autoMatchConfidence = 0.9;
// Counted in graphemes: a subject name of 260 is cut to its first 200 for the guess, a shorter one
// goes whole.
constexpr qsizetype curriculumInputLength = 200;

} // namespace

OnboardingMaterialTransfer::OnboardingMaterialTransfer(OnboardingFlowPort& home, QObject* parent)
    : QObject(parent), home_(home)
{
}

// Takes or gives up the lock for a caller outside the run. It does not check who holds it, so
// false may only be passed by the holder: during a run it would let a second one pass the guard in
// run().
void OnboardingMaterialTransfer::setUploadingMaterials(bool uploading)
{
    if (isUploadingMaterials_ == uploading)
        return;
    isUploadingMaterials_ = uploading;
    emit changed();
}

void OnboardingMaterialTransfer::setMaterialError(const QUuid& id, const QString& message)
{
    materialErrors_.insert(id, message);
    emit changed();
}

// Signals only when the file had an error, so clearing twice causes one update at most.
void OnboardingMaterialTransfer::clearMaterialError(const QUuid& id)
{
    if (materialErrors_.remove(id) > 0)
        emit changed();
}

// Signals without comparing, unlike setUploadingMaterials(), so other changes made in the same
// visit are announced too. A path that leaves the run after taking the lock has to come through
// here, or the next run finds the flag set and returns at once.
void OnboardingMaterialTransfer::endRun()
{
    isUploadingMaterials_ = false;
    emit changed();
}

TaskHandle OnboardingMaterialTransfer::transferMaterials()
{
    return home_.spawn([part = QPointer(this)] { run(part); });
}

// The token exists from the start of a file's turn until its result is recorded. Between two
// files, or with no run under way, this does nothing.
void OnboardingMaterialTransfer::cancelMaterialTransfer()
{
    if (materialTransferTask_)
        materialTransferTask_->cancel();
}

// The file is copied into the task, so the retry uses the hash and request id it had at the call,
// even if the batch changes meanwhile.
TaskHandle OnboardingMaterialTransfer::retryPreparation(const OnboardingMaterialFile& file)
{
    return home_.spawn([part = QPointer(this), flows = home_.flows(), file] { retryPreparationFlow(part, flows, file); });
}

UploadProgressHandler OnboardingMaterialTransfer::progressHandler(const QUuid& fileId)
{
    return progressHandlerOf(QPointer(this), fileId);
}

// Static, so that run() can build a handler on the worker without touching the object. The file is
// looked up by id for each report, and a report for a file no longer in the batch is dropped.
UploadProgressHandler OnboardingMaterialTransfer::progressHandlerOf(const QPointer<OnboardingMaterialTransfer>& part,
                                                                    const QUuid& fileId)
{
    return [part, fileId](qint64 sent, qint64 expected) {
        postToModel(part, [fileId, sent, expected](OnboardingMaterialTransfer& transfer) {
            const auto& batch = transfer.home_.draft().materialBatch();
            const auto file =
                std::find_if(batch.begin(), batch.end(), [&](const OnboardingMaterialFile& f) { return f.id == fileId; });
            // A late report for a file that has its hash changes nothing.
            if (file == batch.end() || file->fileHash)
                return;
            // The time is taken when the posted call runs, not when the bytes went out. Each
            // report replaces the file's previous measurement.
            const MaterialTransfer measured{.sent = sent, .expected = expected, .measuredAt = transfer.home_.now()};
            transfer.materialTelemetry_.insert(fileId, measured);
            emit transfer.changed();
        });
    };
}

void OnboardingMaterialTransfer::run(const QPointer<OnboardingMaterialTransfer>& part)
{
    // Copied out in one visit, so that the worker needs no model during the server calls. The
    // shared pointers keep the repositories alive if the model is released midway.
    struct Start {
        std::optional<QString> setId;
        QString subjectName;
        std::shared_ptr<OnboardingRepository> onboarding;
        OnboardingMaterialFiles::Uploads uploads;
        std::shared_ptr<OnboardingDraftRepository> drafts;
        qsizetype count = 0;
    };
    const auto start = onModel(part, [](OnboardingMaterialTransfer& transfer) -> std::optional<Start> {
        OnboardingFlowPort& home = transfer.home_;
        const OnboardingDraft& draft = home.draft();
        // The check and the taking of the lock share one visit, so two runs started close together
        // cannot both pass: the second sees the flag and returns without changing anything.
        if (draft.materialBatch().isEmpty() || transfer.isUploadingMaterials_)
            return std::nullopt;
        transfer.isUploadingMaterials_ = true;
        QList<OnboardingMaterialFile> batch = draft.materialBatch();
        // Only the first file is given a request id here, and only when it has neither hash nor
        // id. It is saved before anything is sent, so a later run finds the same id instead of
        // making another.
        if (!batch.first().fileHash && !batch.first().requestId) {
            batch.first().requestId = randomUuidText(*home.services().random);
            home.editDraft([&](OnboardingDraft& edited) { edited.setMaterialBatch(batch); });
            home.saveDraft();
        }
        for (const OnboardingMaterialFile& file : draft.materialBatch())
            if (!file.fileHash)
                transfer.materialTelemetry_.remove(file.id);
        // Time and byte total are taken at the same moment, after the partial counts of unsent
        // files were removed. If the total is 30 MB here and 50 MB later, 20 MB belong to this
        // run.
        transfer.materialTransferStartedAt_ = home.now();
        transfer.materialTransferBaseline_ = home.totalSentBytes();
        home.setPreparationError(std::nullopt);
        emit transfer.changed();
        return Start{
            .setId = draft.firstUploadedSetId(),
            .subjectName = draft.courseSchedules.isEmpty() ? draft.materialBatch().first().fileName
                                                           : draft.courseSchedules.first().subjectName,
            .onboarding = home.dependencies().onboardingRepository,
            .uploads = {home.dependencies().durableUploads, home.dependencies().uploadsRepository},
            .drafts = home.dependencies().draftRepository,
            .count = draft.materialBatch().size(),
        };
    });
    if (!start)
        return;
    try {
        std::optional<QString> setId = start->setId;
        // A subject already in the draft is used again, so a repeated run adds its files to the
        // same one.
        if (!setId) {
            QString created;
            // Once asked for, the subject is made and kept in the draft whatever becomes of the
            // screen: a next start must not make a second one.
            if (const std::exception_ptr failure = failureOf([&] {
                    // Thrown inside failureOf, so a missing repository ends the run in the same
                    // way as a failed request, with a message and the lock given up.
                    if (!start->onboarding)
                        throw SorvelError::notConfigured(QStringLiteral("Onboarding"));
                    created = outOfCancellation([&] { return start->onboarding->createMaterialSubject(start->subjectName); });
                })) {
                const QString message = FeatureLog::userMessage(failure);
                onModel(part, [&](OnboardingMaterialTransfer& transfer) {
                    transfer.home_.setPreparationError(message);
                    transfer.endRun();
                });
                return;
            }
            // Unlike the onModel visits, this one is also called when the model has gone, with a
            // null pointer. The new id then goes to the stored draft, setId stays empty and the
            // run ends below.
            settle(part, [&](OnboardingMaterialTransfer* model) {
                if (!model) {
                    if (start->drafts)
                        recordSubject(*start->drafts, created);
                    return;
                }
                OnboardingFlowPort& home = model->home_;
                home.editDraft([&](OnboardingDraft& draft) { draft.setFirstUploadedSetId(created); });
                home.saveDraft();
                if (!home.draft().firstUploadedSetId())
                    model->endRun();
                // Read back from the draft, not taken from the reply, so the files go to the
                // subject the draft really holds.
                setId = home.draft().firstUploadedSetId();
            });
            if (!setId)
                return;
        }

        // The count is the one taken at the start: with 3 files there are at most 3 turns, even if
        // the batch grows meanwhile.
        for (qsizetype index = 0; index < start->count; ++index) {
            checkCancellation();
            struct Turn {
                OnboardingMaterialFile file;
                std::shared_ptr<CancellationToken> token;
            };
            const auto turn = onModel(part, [&](OnboardingMaterialTransfer& transfer) -> std::optional<Turn> {
                // The batch is read afresh at every index and never past its end.
                const auto& batch = transfer.home_.draft().materialBatch();
                // A file with a hash gets no turn, so a second run sends only what is left: with
                // hashes on files 0 and 1 of 3, only index 2 is uploaded.
                if (index >= batch.size() || batch[index].fileHash)
                    return std::nullopt;
                const OnboardingMaterialFile& file = batch[index];
                transfer.materialErrors_.remove(file.id);
                // A fresh token for each file, shared by the object and the worker:
                // cancelMaterialTransfer() reaches this upload, and an earlier cancel cannot touch
                // it.
                transfer.materialTransferTask_ = CancellationToken::make();
                emit transfer.changed();
                return Turn{file, transfer.materialTransferTask_};
            });
            if (!turn)
                continue;
            // Only the file's own token stops its upload: a cancelled run, or a released model,
            // still records what the server accepts and stops before the next file.
            UploadedPdf uploaded;
            std::exception_ptr failure;
            {
                const UntilQuitScope scope(turn->token);
                failure = failureOf([&] {
                    uploaded = OnboardingMaterialFiles::uploadMaterialFile(start->uploads, turn->file, *setId,
                                                                           progressHandlerOf(part, turn->file.id));
                });
            }
            const QString message = failure ? FeatureLog::userMessage(failure) : QString();
            // Stays true unless the visit below changes it. With the model gone, the hash is
            // stored and the run ends.
            bool stop = true;
            settle(part, [&](OnboardingMaterialTransfer* model) {
                const QUuid& id = turn->file.id;
                if (!model) {
                    if (!failure && start->drafts)
                        recordAccepted(*start->drafts, id, uploaded.fileHash);
                    return;
                }
                OnboardingMaterialTransfer& transfer = *model;
                OnboardingFlowPort& home = transfer.home_;
                if (!failure) {
                    transfer.materialTransferTask_.reset();
                    // Fetched again and matched by id, because the batch can change during the
                    // upload. If the file was removed meanwhile, no entry gets the hash, though it
                    // still joins acceptedHashes_.
                    QList<OnboardingMaterialFile> batch = home.draft().materialBatch();
                    for (OnboardingMaterialFile& file : batch)
                        if (file.id == id)
                            file.fileHash = uploaded.fileHash;
                    home.editDraft([&](OnboardingDraft& draft) { draft.setMaterialBatch(batch); });
                    transfer.acceptedHashes_.insert(uploaded.fileHash);
                    home.saveDraft();
                    stop = false;
                    return;
                }
                transfer.materialErrors_.insert(id, message);
                // A plain failure and a cancelled upload both leave an error on the file; only the
                // token tells them apart, so it is read before it is reset. If file 1 of 3 fails
                // by itself, file 2 follows; if it was cancelled, file 2 is not sent.
                bool cancelled = false;
                if (transfer.materialTransferTask_) {
                    cancelled = transfer.materialTransferTask_->isCancelled();
                    transfer.materialTransferTask_.reset();
                }
                emit transfer.changed();
                stop = cancelled;
            });
            if (stop)
                break;
        }
    } catch (const CancellationError&) {
        // The run's own task was cancelled: it still gives up the lock.
        postToModel(part, [](OnboardingMaterialTransfer& transfer) {
            transfer.materialTransferTask_.reset();
            transfer.endRun();
        });
        throw;
    }

    const auto curriculumInput = onModel(part, [](OnboardingMaterialTransfer& transfer) -> std::optional<QString> {
        OnboardingFlowPort& home = transfer.home_;
        const auto& batch = home.draft().materialBatch();
        // Reached after a stopped loop as well as a full one. A file that failed or was never
        // tried ends the run here, so the poll and the guess wait for a run that leaves no file
        // unsent.
        if (std::any_of(batch.begin(), batch.end(), [](const OnboardingMaterialFile& file) { return !file.fileHash; })) {
            transfer.endRun();
            return std::nullopt;
        }
        // Scheduled before the schedule check, so a batch without a course schedule is polled too.
        home.scheduleUploadIdentityPoll(OnboardingFlowPort::pollInterval, OnboardingFlowPort::pollWindow);
        if (home.draft().courseSchedules.isEmpty()) {
            home.saveDraft();
            transfer.endRun();
            return std::nullopt;
        }
        // The guess reads a bounded name; the subject keeps the whole one.
        return text::prefixGraphemes(home.draft().courseSchedules.first().subjectName, curriculumInputLength);
    });
    if (!curriculumInput)
        return;
    std::optional<OnboardingCurriculumResolution> resolution;
    // The guess is optional: a failure leaves the resolution empty, and the draft is still saved
    // and the lock given up.
    failureOf([&] {
        if (start->onboarding)
            resolution = start->onboarding->resolveCurriculum(*curriculumInput);
    });
    onModel(part, [&](OnboardingMaterialTransfer& transfer) {
        OnboardingFlowPort& home = transfer.home_;
        if (resolution) {
            home.editDraft([&](OnboardingDraft& draft) {
                draft.curriculumInference = resolution;
                // The inference is stored at any confidence but applied only from the threshold
                // up: a match of 0.85 is just kept, one of 0.9 is also applied.
                if (resolution->autoMatch && resolution->autoMatch->confidence >= autoMatchConfidence)
                    draft.applyInferredCurriculum(resolution->autoMatch->curriculum);
            });
        }
        home.saveDraft();
        transfer.endRun();
    });
}

void OnboardingMaterialTransfer::recordAccepted(OnboardingDraftRepository& drafts, const QUuid& fileId, const QString& fileHash)
{
    // Edits the stored draft, since no live one is left. Nothing is written when there is no
    // draft, the file is not in it or it already has a hash.
    std::optional<OnboardingDraft> stored = drafts.loadDraft();
    if (!stored)
        return;
    QList<OnboardingMaterialFile> batch = stored->materialBatch();
    const auto file = std::find_if(batch.begin(), batch.end(), [&](const OnboardingMaterialFile& f) { return f.id == fileId; });
    if (file == batch.end() || file->fileHash)
        return;
    file->fileHash = fileHash;
    stored->setMaterialBatch(batch);
    drafts.saveDraft(*stored);
}

void OnboardingMaterialTransfer::recordSubject(OnboardingDraftRepository& drafts, const QString& setId)
{
    std::optional<OnboardingDraft> stored = drafts.loadDraft();
    // The first subject wins: an id already stored is not replaced.
    if (!stored || stored->firstUploadedSetId())
        return;
    stored->setFirstUploadedSetId(setId);
    drafts.saveDraft(*stored);
}

void OnboardingMaterialTransfer::retryPreparationFlow(const QPointer<OnboardingMaterialTransfer>& part,
                                                      const OnboardingFlows& flows, const OnboardingMaterialFile& file)
{
    struct Start {
        QString setId;
        std::shared_ptr<UploadsRepository> uploads;
    };
    const auto start = onModel(part, [&](OnboardingMaterialTransfer& transfer) -> std::optional<Start> {
        const OnboardingFlowPort& home = transfer.home_;
        // Without a subject or a hash there is nothing on the server to prepare again, so the
        // retry ends with no error shown.
        if (!home.draft().firstUploadedSetId() || !file.fileHash)
            return std::nullopt;
        return Start{*home.draft().firstUploadedSetId(), home.dependencies().uploadsRepository};
    });
    if (!start)
        return;
    const std::exception_ptr failure = failureOf([&] {
        if (!start->uploads)
            throw SorvelError::notConfigured(QStringLiteral("Uploads"));
        // Once asked, the server prepares the file again even when onboarding closes meanwhile.
        outOfCancellation([&] { start->uploads->retryPreparation(start->setId, *file.fileHash, file.requestId, std::nullopt); });
    });
    const QString message = failure ? FeatureLog::fileOpenMessage(failure) : QString();
    onModel(part, [&](OnboardingMaterialTransfer& transfer) {
        if (failure)
            transfer.materialErrors_.insert(file.id, message);
        else
            transfer.materialErrors_.remove(file.id);
        emit transfer.changed();
    });
    if (!failure)
        flows.refreshPreparation();
}

} // namespace sorvel
