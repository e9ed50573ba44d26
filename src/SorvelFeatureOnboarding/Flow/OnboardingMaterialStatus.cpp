/*
 * Works out what the materials step shows about the batch, fresh on each call, from the draft, the
 * transfer telemetry and the server's file list behind the port. record joins a batch file to its
 * server entry by hash, and rowStatus builds the state of one row on that. batchDecisionStatus and
 * continueNote sum up the rows, while transferRate measures progress through totalSentBytes. The
 * methods change nothing, so their answers are as current as the port's data.
 */
#include "SorvelFeatureOnboarding/Flow/OnboardingMaterialStatus.h"
#include "SorvelDomain/Foundation/LocaleText.h"

#include "SorvelDesignSystemCore/Text/CountedText.h"
#include "SorvelDomain/Subjects/ProcessingGeneration.h"

#include <QCoreApplication>
#include <algorithm>

namespace sorvel {

namespace {
QString say(const char* text, int n = -1) { return QCoreApplication::translate("Onboarding", text, nullptr, n); }
} // namespace

// Null means either not uploaded yet (no hash) or not in the server's list; isRemovedFromSubject
// tells the two apart. The pointer leads into the port's list, so use it at once and do not keep
// it.
const SetFile* OnboardingMaterialStatus::record(const OnboardingMaterialFile& file) const
{
    if (!file.fileHash)
        return nullptr;
    for (const SetFile& setFile : home_.preparationFiles())
        if (setFile.id == *file.fileHash)
            return &setFile;
    return nullptr;
}

// The first match wins: removed from the subject, then a failed transfer, then the state built
// from telemetry, server record, generations and ingest progress.
MaterialPreparationStatus OnboardingMaterialStatus::rowStatus(const OnboardingMaterialFile& file) const
{
    if (isRemovedFromSubject(file))
        return MaterialPreparationStatus::removed(file.byteCount);
    const auto telemetry = home_.materialTelemetry().constFind(file.id);
    const std::optional<MaterialTransfer> transfer =
        telemetry == home_.materialTelemetry().constEnd() ? std::nullopt : std::optional(*telemetry);
    // An error counts only while the file has no hash; once it is uploaded, a leftover error no
    // longer marks the row as failed. Without telemetry the row shows 0 bytes sent.
    if (!file.fileHash && home_.materialErrors().contains(file.id))
        return MaterialPreparationStatus::transferring(MaterialPreparationStep::State::failed, transfer ? transfer->sent : 0,
                                                       file.byteCount, say("Transfer failed. Retry or replace this file."),
                                                       std::nullopt, true);
    // Only this copy loses its request id. The batch's file keeps it, as uploadMaterialFile
    // chooses the kind of upload by it.
    OnboardingMaterialFile shown = file;
    shown.requestId.reset();
    const SetFile* setFile = record(file);
    QList<ProcessingGeneration> generations;
    const auto& setId = home_.draft().firstUploadedSetId();
    // Both hash and set must match, so a generation for the same PDF in another set does not show
    // on this row.
    if (file.fileHash && setId && home_.dependencies().processingGenerationsProvider)
        for (const ProcessingGeneration& generation : home_.dependencies().processingGenerationsProvider())
            if (generation.fileHash == *file.fileHash && generation.flashcardSetId == *setId)
                generations.append(generation);
    std::optional<UploadIngestProgress> ingest;
    if (file.fileHash && home_.preparationIngest().contains(*file.fileHash))
        ingest = home_.preparationIngest().value(*file.fileHash);
    return MaterialPreparationStatus::build(shown, transfer, setFile ? std::optional(*setFile) : std::nullopt, generations,
                                            ingest, PdfUploadPlanStatus{}, home_.now());
}

// A missing record means removal only once the server's list has loaded; before that, each
// uploaded file would look removed.
bool OnboardingMaterialStatus::isRemovedFromSubject(const OnboardingMaterialFile& file) const
{
    // A file this session just sent is never shown removed before the server's list catches up.
    return file.fileHash && home_.preparationFilesLoaded() && !home_.acceptedHashes().contains(*file.fileHash) &&
           !record(file);
}

bool OnboardingMaterialStatus::hasFirstLook() const
{
    const auto& batch = home_.draft().materialBatch();
    return std::any_of(batch.begin(), batch.end(), [&](const OnboardingMaterialFile& file) {
        const SetFile* setFile = record(file);
        return setFile && setFile->firstLook;
    });
}

// An uploaded file counts in full, with or without telemetry. Others count what was sent, capped
// at the file's size: a 10-byte file that is uploaded and an 8-byte file with 9 bytes reported
// sent give 18.
qint64 OnboardingMaterialStatus::totalSentBytes() const
{
    qint64 total = 0;
    for (const OnboardingMaterialFile& file : home_.draft().materialBatch()) {
        if (file.fileHash) {
            total += file.byteCount;
            continue;
        }
        const qint64 sent = home_.materialTelemetry().contains(file.id) ? home_.materialTelemetry().value(file.id).sent : 0;
        total += std::min(sent, file.byteCount);
    }
    return total;
}

// The average rate of the run in bytes per second. With a baseline of 2,000,000, a total of
// 8,000,000 and 3 seconds between start and latest measurement, it gives 2,000,000.
std::optional<double> OnboardingMaterialStatus::transferRate() const
{
    const auto& batch = home_.draft().materialBatch();
    if (!home_.isUploadingMaterials() || !home_.materialTransferStartedAt() || home_.materialTelemetry().isEmpty())
        return std::nullopt;
    // Also true for an empty batch, which has no rate either.
    if (std::all_of(batch.begin(), batch.end(), [](const OnboardingMaterialFile& file) { return file.fileHash.has_value(); }))
        return std::nullopt;
    // Time runs to the newest measurement and not to now, so the rate holds still between
    // measurements.
    QDateTime latest;
    for (const MaterialTransfer& transfer : home_.materialTelemetry())
        if (!latest.isValid() || transfer.measuredAt > latest)
            latest = transfer.measuredAt;
    const double elapsed = double(home_.materialTransferStartedAt()->msecsTo(latest)) / 1000.0;
    const qint64 sent = totalSentBytes() - home_.materialTransferBaseline();
    // Keeps out a division by zero and a negative rate, for example when the total has fallen
    // below the baseline.
    if (sent <= 0 || elapsed <= 0)
        return std::nullopt;
    return double(sent) / elapsed;
}

// The first obstacle found gives the text, in the order failed files, missing uploads, a running
// transfer, missing server records, errata alone. An empty result means none of these applies.
OnboardingBatchDecisionStatus OnboardingMaterialStatus::batchDecisionStatus() const
{
    const auto& batch = home_.draft().materialBatch();
    if (batch.isEmpty())
        return {};
    qint64 decisions = 0;
    bool retryable = false;
    for (const OnboardingMaterialFile& file : batch) {
        const MaterialPreparationStatus status = rowStatus(file);
        // A row that failed but whose file is ready needs no decision.
        if (!status.failed || status.fileReady)
            continue;
        ++decisions;
        // One file worth retrying is enough to offer Retry. With two files without study content
        // and one failed transfer, the title counts 3 and the detail still mentions Retry.
        if (!status.noStudyContent && !status.removedFromSubject)
            retryable = true;
    }
    if (decisions > 0)
        return {.title = countedText("Onboarding", "%Ln file needs a decision before the next step",
                                         "%Ln files need a decision before the next step", decisions),
                .detail = retryable ? say("Retry it, replace it, or remove it from this batch. Your other files keep their progress.")
                                    : say("Replace it or remove it from this batch. Your other files keep their progress.")};
    if (std::any_of(batch.begin(), batch.end(), [](const OnboardingMaterialFile& file) { return !file.fileHash; }))
        return {.title = say("The next setup step unlocks once every file is uploaded")};
    if (home_.isUploadingMaterials())
        return {.title = say("Checking your files…")};
    QList<SetFile> matched;
    for (const OnboardingMaterialFile& file : batch)
        if (const SetFile* setFile = record(file))
            matched.append(*setFile);
    // The errata verdict below needs a record for each file; with 2 of 3 found, the batch is still
    // being checked.
    if (matched.size() != batch.size())
        return {.title = say("Checking your files…")};
    if (SetFile::allStudySourcesFailed(matched))
        return {.title = say("Errata recognized · add study material"),
                .detail = QCoreApplication::translate("Onboarding", "Errata only corrects your material. Remove %Ln and upload the PDF you study from.", nullptr, pluralCount(batch.size()))};
    return {};
}

// Speaks up only while a study source is still being read. One ready and one waiting file give the
// first sentence, waiting files alone the second, and ready files alone nothing.
std::optional<QString> OnboardingMaterialStatus::continueNote() const
{
    if (!home_.hasMaterialsInFlight() || !home_.draft().materialPreparationComplete)
        return std::nullopt;
    bool waiting = false;
    bool ready = false;
    for (const OnboardingMaterialFile& file : home_.draft().materialBatch()) {
        const MaterialPreparationStatus status = rowStatus(file);
        // Files that are no study source count neither as ready nor as waiting.
        if (!status.studySource)
            continue;
        (status.fileReady ? ready : waiting) = true;
    }
    if (!waiting)
        return std::nullopt;
    if (ready)
        return say("You can continue · the rest join your plan when ready");
    return say("You can continue now. We keep reading your files while you finish setup.");
}

std::optional<SetFileFirstLook> OnboardingMaterialStatus::firstLook(const OnboardingMaterialFile& file) const
{
    const SetFile* setFile = record(file);
    return setFile ? setFile->firstLook : std::nullopt;
}

// Gives the hash only when the server's record says the file has no study content. Without a file,
// a hash or such a record there is no copy to delete.
std::optional<QString> OnboardingMaterialStatus::serverCopyToDelete(const std::optional<OnboardingMaterialFile>& file) const
{
    if (!file || !file->fileHash)
        return std::nullopt;
    for (const SetFile& setFile : home_.preparationFiles())
        if (setFile.id == *file->fileHash && setFile.hasNoStudyContent())
            return file->fileHash;
    return std::nullopt;
}

// Returns the first undecided file in batch order, so questions come one at a time.
std::optional<OnboardingPendingQuestionBankFile> OnboardingMaterialStatus::pendingQuestionBankFile() const
{
    for (const OnboardingMaterialFile& file : home_.draft().materialBatch()) {
        // A local answer settles the file at once, even while the server's record still has no
        // mode.
        if (!file.fileHash || home_.questionBankChoices().answered.contains(*file.fileHash))
            continue;
        const SetFile* setFile = record(file);
        if (setFile && setFile->questionBank && !setFile->questionBank->mode)
            return OnboardingPendingQuestionBankFile{.fileHash = *file.fileHash, .fileName = file.fileName,
                                                  .questionBank = *setFile->questionBank};
    }
    return std::nullopt;
}

} // namespace sorvel
