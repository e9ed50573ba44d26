/*
 * Turns one upload item, together with the file, ingest, plan and generation values held by the
 * state, into the status shown for it. Control enters at status(): an open durable phase answers
 * first through durableStatus(), then the item's own state, then a retry in flight, and what is
 * left is gathered for MaterialPreparationStatus::build. Files and ingest progress are matched to
 * the item by file hash, plans by request id. The static functions at the end read no state: one
 * sums the bytes sent, the other sets that sum against a baseline to get a rate.
 */
#include "SorvelFeatureGeneration/Upload/UploadPreparationState.h"

#include "SorvelDomain/Onboarding/OnboardingMaterialFile.h"
#include "SorvelDomain/Subjects/ProcessingGeneration.h"

#include <QCoreApplication>
#include <algorithm>

namespace sorvel {

namespace {

QString text(const char* source) { return QCoreApplication::translate("Upload", source); }

using Step = MaterialPreparationStep;

// Every phase but accepted returns from inside the switch. Sent bytes count as 0 while the item
// has no transfer, and a deck is passed on without later steps.
MaterialPreparationStatus durableStatus(const UploadItem& item, DurableUploadPhase phase)
{
    const qint64 sent = item.transfer ? item.transfer->sent : 0;
    const qint64 size = item.expectedSize();
    const bool laterSteps = !item.isDeck();
    switch (phase) {
    // The sent share is given as 0 here, even if the item carries a transfer.
    case DurableUploadPhase::preparing:
        return MaterialPreparationStatus::transferring(Step::State::queued, 0, size, text("Preparing…"), std::nullopt, laterSteps);
    case DurableUploadPhase::queued:
        return MaterialPreparationStatus::transferring(Step::State::queued, sent, size,
                                                       item.message.value_or(text("Waiting to upload…")), std::nullopt,
                                                       laterSteps);
    case DurableUploadPhase::transferring:
        return MaterialPreparationStatus::transferring(
            Step::State::running, sent, size, std::nullopt,
            item.handedOff ? std::optional(text("You can leave this screen; the upload goes on while Sorvel is open."))
                           : std::nullopt,
            laterSteps);
    // The size stands for both sent and total, so a last measurement short of the end does not
    // show: 900 of 1000 measured is given as 1000 of 1000.
    case DurableUploadPhase::finishing:
        return MaterialPreparationStatus::transferring(Step::State::finalizing, size, size, std::nullopt,
                                                       text("Confirming receipt"), laterSteps);
    case DurableUploadPhase::accepted:
        break;
    case DurableUploadPhase::blocked:
        return MaterialPreparationStatus::transferring(Step::State::failed, sent, size,
                                                       item.message.value_or(text("This upload stopped.")), std::nullopt,
                                                       laterSteps);
    case DurableUploadPhase::cancelled:
        return MaterialPreparationStatus::transferring(Step::State::failed, sent, size, text("Upload cancelled"),
                                                       std::nullopt, laterSteps);
    }
    // Reached by accepted alone, and status() sends that phase here only while the item has no
    // file hash. There is then no file record to look up, so the deck status gets none.
    if (item.isDeck())
        return MaterialPreparationStatus::deckImport(size, std::nullopt);
    return MaterialPreparationStatus::awaitingProgress(size, text("Uploaded. Preparing your material…"));
}

} // namespace

// The pointer leads into `files`, as the one from plan() leads into `plans`: use it before the
// list changes, and copy what has to last. status() copies both into optionals.
const SetFile* UploadPreparationState::setFile(const UploadItem& item) const
{
    if (!item.fileHash)
        return nullptr;
    const auto found = std::find_if(files.cbegin(), files.cend(), [&](const SetFile& file) { return file.id == *item.fileHash; });
    return found == files.cend() ? nullptr : &*found;
}

const PdfUploadPlanStatus* UploadPreparationState::plan(const UploadItem& item) const
{
    const auto found = std::find_if(plans.cbegin(), plans.cend(),
                                    [&](const PdfUploadPlanStatus& plan) { return plan.requestId == item.requestId; });
    return found == plans.cend() ? nullptr : &*found;
}

// Empty in two cases the caller cannot tell apart: no file record matches, or the record has no
// first look.
std::optional<SetFileFirstLook> UploadPreparationState::firstLook(const UploadItem& item) const
{
    const SetFile* file = setFile(item);
    return file ? file->firstLook : std::nullopt;
}

bool UploadPreparationState::isFileReady(const QString& fileHash) const
{
    return std::any_of(files.cbegin(), files.cend(), [&](const SetFile& file) {
        return file.id == fileHash && file.ingestState == SetFileIngestState::ready;
    });
}

// A retry needs a file hash and none already in flight for the item. A record that is ready or has
// no study content rules it out whatever else is known; otherwise one sign of failure is enough.
bool UploadPreparationState::canRetryIndexing(const UploadItem& item) const
{
    if (!item.fileHash || rebuilding.contains(item.id))
        return false;
    const QString& hash = *item.fileHash;
    bool failedFile = false;
    // Goes through all records with this hash instead of stopping at the first, as setFile() does.
    // With one failed and one ready record the answer is false in either order.
    for (const SetFile& file : files) {
        if (file.id != hash)
            continue;
        if (file.ingestState == SetFileIngestState::ready || file.hasNoStudyContent())
            return false;
        failedFile = failedFile || file.ingestState == SetFileIngestState::failed;
    }
    // Ingest progress can report a failed index while no file record says so, or before any record
    // is there, and that alone allows a retry.
    const auto progress = ingest.constFind(hash);
    if (progress != ingest.cend() && progress->indexStatus == QLatin1String("failed"))
        return true;
    return failedFile;
}

// The order of the checks decides which source wins when several apply, so moving one changes what
// is shown.
MaterialPreparationStatus UploadPreparationState::status(const UploadItem& item, const QDateTime& now) const
{
    // Accepted with a file hash passes on to the checks below, where the hash finds the server's
    // records. Accepted without one still gets its answer from the phase.
    if (item.phase && !(*item.phase == DurableUploadPhase::accepted && item.fileHash))
        return durableStatus(item, *item.phase);
    const qint64 size = item.expectedSize();
    const SetFile* file = setFile(item);
    if (item.state == UploadItem::State::succeeded && item.isDeck())
        return MaterialPreparationStatus::deckImport(size, file ? std::optional(*file) : std::nullopt);
    if (item.state == UploadItem::State::failed)
        return MaterialPreparationStatus::transferring(Step::State::failed, item.transfer ? item.transfer->sent : 0, size,
                                                       text("Upload failed"), std::nullopt, !item.isDeck());
    // Comes before the file record and ingest progress are used, so the failure that led to the
    // retry is not shown again while the retry runs.
    if (rebuilding.contains(item.id))
        return MaterialPreparationStatus::awaitingProgress(size, text("Retrying file preparation"));

    // Dismissed outputs leave the description without a request id.
    const OnboardingMaterialFile description{
        .id = item.id,
        .fileName = item.fileName(),
        .localURL = item.url,
        .byteCount = size,
        .fileHash = item.fileHash,
        .requestId = item.outputsDismissed ? std::nullopt : item.requestId,
    };
    // Stays empty without a file hash or without a provider. A generation has to match both hash
    // and subject, so the same file used in another subject adds nothing here.
    QList<ProcessingGeneration> matching;
    if (item.fileHash && generations) {
        for (const ProcessingGeneration& generation : generations()) {
            if (generation.fileHash == *item.fileHash && generation.flashcardSetId == setId)
                matching.append(generation);
        }
    }
    std::optional<UploadIngestProgress> progress;
    if (item.fileHash) {
        if (const auto found = ingest.constFind(*item.fileHash); found != ingest.cend())
            progress = *found;
    }
    const PdfUploadPlanStatus* planStatus = plan(item);
    return MaterialPreparationStatus::build(description, item.transfer, file ? std::optional(*file) : std::nullopt, matching,
                                            progress, planStatus ? std::optional(*planStatus) : std::nullopt, now);
}

qint64 UploadPreparationState::transferredBytes(const QList<UploadItem>& items)
{
    qint64 total = 0;
    for (const UploadItem& item : items) {
        // The whole size counts even if the last measurement was lower or there is no transfer at
        // all, as with a restored item.
        if (item.state == UploadItem::State::succeeded)
            total += item.expectedSize();
        else if (item.transfer)
            total += std::min(item.transfer->sent, item.expectedSize());
    }
    return total;
}

std::optional<double> UploadPreparationState::transferRate(const QList<UploadItem>& items,
                                                           const std::optional<QDateTime>& startedAt, qint64 baseline)
{
    if (!startedAt)
        return std::nullopt;
    // Time runs to the newest measurement over all items, not to the present, so the rate stands
    // still between two reports.
    std::optional<QDateTime> latest;
    for (const UploadItem& item : items) {
        if (item.transfer && (!latest || item.transfer->measuredAt > *latest))
            latest = item.transfer->measuredAt;
    }
    if (!latest)
        return std::nullopt;
    const double elapsed = double(startedAt->msecsTo(*latest)) / 1000.0;
    const qint64 delta = transferredBytes(items) - baseline;
    // Guards the division, and also covers a newest measurement taken before this run began.
    // Otherwise, with a baseline of 1000, a total of 5000 and a measurement 2000 ms after the
    // start, the rate is 4000 / 2.0 = 2000 bytes per second.
    if (elapsed <= 0 || delta <= 0)
        return std::nullopt;
    return double(delta) / elapsed;
}

} // namespace sorvel
