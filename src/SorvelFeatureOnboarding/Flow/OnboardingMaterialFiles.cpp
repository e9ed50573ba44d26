/*
 * Screens picked PDFs, copies them into the staging folder and uploads the copies. partitionBySize
 * sorts a list of picks into accepted paths and refusal sentences, while refusalOf judges a single
 * pick. stageCopy turns a path into a batch file whose localURL names the copy, and
 * uploadMaterialFile sends that copy, waiting in awaitDurableUpload when a durable coordinator is
 * given. The functions share no state: what one finds reaches the next through its return value,
 * and failures leave as exceptions.
 */
#include "SorvelFeatureOnboarding/Flow/OnboardingMaterialFiles.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Channel.h"
#include "SorvelDomain/Foundation/OutsideText.h"
#include "SorvelDomain/Materials/PickedFileContent.h"
#include "SorvelDomain/Repositories/DurableUploadCoordinating.h"
#include "SorvelDomain/Repositories/UploadsRepository.h"
#include "SorvelFeatureOnboarding/Flow/OnboardingStagingFolder.h"
#include "SorvelStorage/AtomicFileWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cerrno>

namespace sorvel {

namespace {

QString say(const char* text) { return QCoreApplication::translate("Onboarding", text); }

QString tooLarge(const QString& fileName)
{
    return say("%1: choose a PDF no larger than 500 MB.").arg(shownInSentence(fileName));
}

QString faultSentence(const QString& fileName, PickedFileFault fault)
{
    const QString name = shownInSentence(fileName);
    switch (fault) {
    case PickedFileFault::empty: return say("%1: this file is empty. Choose a PDF with pages.").arg(name);
    case PickedFileFault::notOfItsKind: return say("%1: this file is not a PDF. Choose a PDF.").arg(name);
    case PickedFileFault::unreadable: return say("%1: this file can't be read. Choose another PDF.").arg(name);
    // Leaves the switch for the sentence after it, which thus also serves a value that no case
    // names.
    case PickedFileFault::alreadyAdded: break;
    }
    return say("%1: this file is already added.").arg(name);
}

// An empty pick, or one whose bytes are no PDF whatever its name, would only fail on the server;
// one that is no regular file that can be read would wait in the batch for good.
std::optional<QString> contentFault(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    switch (pickedFileContent(path, PickedFileKind::pdf)) {
    case PickedFileContent::fine: return std::nullopt;
    case PickedFileContent::empty: return faultSentence(name, PickedFileFault::empty);
    case PickedFileContent::notOfItsKind: return faultSentence(name, PickedFileFault::notOfItsKind);
    case PickedFileContent::unreadable: return faultSentence(name, PickedFileFault::unreadable);
    }
    return std::nullopt;
}

} // namespace

// Two passes: size first, then content for what is left, so the messages list the oversized picks
// before the other refusals. With a.pdf, b.txt and an empty c.pdf, the accepted list is a.pdf and
// b.txt, and the one message is about c.pdf.
OnboardingPdfPartition OnboardingMaterialFiles::partitionBySize(const QStringList& paths)
{
    OnboardingPdfPartition partition;
    QStringList pdfs;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        // A size that cannot be read lets the pick through; the import records the copy's size.
        if (info.exists() && info.size() > maximumPdfBytes)
            partition.messages.append(tooLarge(info.fileName()));
        else
            pdfs.append(path);
    }
    // Each PDF judged on its own, as every pick of several files is; a pick of another extension
    // passes on to the import, which refuses the whole batch for it.
    QStringList named;
    // The last suffix decides, in lower case: "Notes.PDF" goes to named, "notes.pdf.txt" to
    // others.
    QStringList others;
    for (const QString& path : pdfs)
        (QFileInfo(path).suffix().toLower() == QLatin1String("pdf") ? named : others).append(path);
    const PickedFileBatch screened = PickedFileBatch::screen(named, PickedFileKind::pdf);
    for (const PickedFileRefusal& refusal : screened.refused)
        partition.messages.append(faultSentence(QFileInfo(refusal.path).fileName(), refusal.fault));
    // The accepted PDFs keep the pick's order: one pass puts them back among the others.
    qsizetype next = 0;
    // A merge that relies on screened.accepted being in the order of named. With picks a.pdf,
    // b.txt, c.pdf, d.pdf and c.pdf refused, next stands at d.pdf when c.pdf comes by, so c.pdf is
    // dropped and d.pdf still matches.
    for (const QString& path : pdfs) {
        if (others.contains(path)) {
            partition.accepted.append(path);
        } else if (next < screened.accepted.size() && screened.accepted[next] == path) {
            partition.accepted.append(path);
            ++next;
        }
    }
    return partition;
}

// Checks run from cheap to costly: the name, the size, and last the content. Unlike
// partitionBySize, a pick of another extension is refused here at once.
std::optional<QString> OnboardingMaterialFiles::refusalOf(const QString& path)
{
    const QFileInfo info(path);
    if (info.suffix().toLower() != QLatin1String("pdf"))
        return say("Choose PDF files.");
    // A path that does not exist skips the size check and is left to contentFault.
    if (info.exists() && info.size() > maximumPdfBytes)
        return tooLarge(info.fileName());
    return contentFault(path);
}

namespace {

// Why a copy into the staging folder failed, in the one sentence the learner reads: the cause when
// the system named one that the learner can act on, else to try again.
QString copyFailure(const QString& fileName, int code)
{
    const QString name = shownInSentence(fileName);
    switch (code) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return say("Sorvel could not copy %1: the disk is full. Free some space and try again.").arg(name);
    case EROFS:
    case EACCES:
    case EPERM:
        return say("Sorvel could not copy %1: its folder cannot be written. Check that Sorvel may write to your "
                   "data folder, then try again.")
            .arg(name);
    default:
        return say("Sorvel could not copy %1. Try again.").arg(name);
    }
}

} // namespace

// The order matters: the folder must exist before the copy, and the copy must be complete before
// its size is read.
OnboardingMaterialFile OnboardingMaterialFiles::stageCopy(const QString& path, const QString& folder, const QUuid& id)
{
    const QString fileName = QFileInfo(path).fileName();
    if (!QDir().mkpath(folder)) {
        // errno is saved first, because the calls that build the sentence may overwrite it.
        const int code = errno;
        throw Error(copyFailure(fileName, code));
    }
    const QString destination = OnboardingStagingFolder::child(folder, fileName);
    try {
        AtomicFileWriter(destination).copyIn(path);
    } catch (const UnreadableCopySource& error) {
        FeatureLog::error(QStringLiteral("onboarding.material.copy.failed"), FeatureLog::errorFields(error));
        throw Error(say("Sorvel could not read %1. Choose it again.").arg(shownInSentence(fileName)));
    } catch (const PosixError& error) {
        FeatureLog::error(QStringLiteral("onboarding.material.copy.failed"), FeatureLog::errorFields(error));
        throw Error(copyFailure(fileName, error.code()));
    } catch (const Error& error) {
        // The first matching handler wins, so the general Error stands last. It gives no system
        // code here, and 0 selects the plain "Try again" sentence in copyFailure.
        FeatureLog::error(QStringLiteral("onboarding.material.copy.failed"), FeatureLog::errorFields(error));
        throw Error(copyFailure(fileName, 0));
    }
    // The size is that of the copy, not of the pick, so it matches the bytes that will be sent
    // even if the learner's file changes later.
    return OnboardingMaterialFile{
        .id = id, .fileName = fileName, .localURL = QUrl::fromLocalFile(destination), .byteCount = QFileInfo(destination).size()};
}

// Only DurableUploadNotAdmitted leads on to the direct upload. Another failure of the durable
// path, a cancellation included, goes to the caller, so a file the coordinator took on is not sent
// a second time from here.
UploadedPdf OnboardingMaterialFiles::uploadMaterialFile(const Uploads& uploads, const OnboardingMaterialFile& file,
                                                        const QString& setId, const UploadProgressHandler& onProgress)
{
    if (uploads.durableUploads) {
        try {
            return awaitDurableUpload(*uploads.durableUploads, setId, file, onProgress);
        } catch (const DurableUploadNotAdmitted&) {
            FeatureLog::error(QStringLiteral("onboarding.durable.not-admitted"));
        }
    }
    if (!uploads.uploadsRepository)
        throw SorvelError::notConfigured(QStringLiteral("Uploads"));
    const QString path = file.localURL.toLocalFile();
    // The request id picks the onboarding upload over the plain one, the same choice that
    // awaitDurableUpload expresses through UploadIntent.
    if (file.requestId)
        return uploads.uploadsRepository->uploadOnboardingPdf(setId, path, *file.requestId, onProgress);
    return uploads.uploadsRepository->uploadPdf(setId, path, onProgress);
}

// Makes sure the coordinator has the upload, then turns its published snapshots into a blocking
// loop through a channel. It returns on acceptance and throws on a block or a cancellation.
UploadedPdf OnboardingMaterialFiles::awaitDurableUpload(DurableUploadCoordinating& coordinator, const QString& setId,
                                                        const OnboardingMaterialFile& file,
                                                        const UploadProgressHandler& onProgress)
{
    // Finds this file's snapshot by file.id, which is also the id given to enqueueUpload. The
    // result points into the list passed in, so it must not outlive that list; the call on a fresh
    // snapshots() result below only tests it for null.
    const auto ofFile = [&](const QList<DurableUploadSnapshot>& snapshots) -> const DurableUploadSnapshot* {
        for (const DurableUploadSnapshot& snapshot : snapshots)
            if (snapshot.uploadId == file.id)
                return &snapshot;
        return nullptr;
    };
    // An upload the coordinator already knows is reconciled, never queued twice.
    if (ofFile(coordinator.snapshots()))
        coordinator.reconcileUploads();
    else
        coordinator.enqueueUpload(file.localURL.toLocalFile(), setId,
                                  file.requestId ? UploadIntent::onboardingPlan(*file.requestId) : UploadIntent{}, file.id);

    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        throw CancellationError();
    // The callback owns its own sender and does nothing but forward, while this thread waits in
    // next(). The subscription stays in a local so that it lasts as long as the loop.
    Channel<QList<DurableUploadSnapshot>> published;
    const auto subscription = coordinator.snapshotsPublisher(
        app, [sender = published.sender()](const QList<DurableUploadSnapshot>& snapshots) { sender.send(snapshots); });
    while (const auto snapshots = published.next()) {
        const DurableUploadSnapshot* snapshot = ofFile(*snapshots);
        // A list without this file is no failure; the loop waits for the next one.
        if (!snapshot)
            continue;
        // Reported before the phase is looked at, so the byte counts of a final snapshot still
        // reach the caller.
        if (onProgress)
            onProgress(snapshot->confirmedBytes, snapshot->totalBytes);
        switch (snapshot->phase) {
        case DurableUploadPhase::preparing:
        case DurableUploadPhase::queued:
        case DurableUploadPhase::transferring:
        case DurableUploadPhase::finishing:
            break;
        case DurableUploadPhase::accepted:
            // Acceptance without a hash does not end the wait, since the result cannot be built
            // without one; a later snapshot has to bring it.
            if (snapshot->fileHash)
                return UploadedPdf{.fileHash = *snapshot->fileHash, .fileName = snapshot->fileName};
            break;
        case DurableUploadPhase::blocked:
            throw SorvelError::validation(snapshot->message.value_or(say("This upload stopped. Try again.")));
        case DurableUploadPhase::cancelled:
            throw CancellationError();
        }
    }
    // The channel ended before the upload reached a final phase, so the outcome is unknown and the
    // wait counts as cancelled.
    throw CancellationError();
}

} // namespace sorvel
