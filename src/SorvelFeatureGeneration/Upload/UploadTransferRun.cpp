/*
 * Sends waiting items one at a time from a spawned task, while the items themselves are read and
 * changed only in functions handed to the model. start() collects the ids of waiting items and
 * calls send() for each, then looks again until a pass finds none. send() marks the item, uploads
 * under a token of its own, and records success or failure on it. The tokens in transfers_ link
 * the two sides: cancel() and cancelAll() signal them, and send() takes them out.
 */
#include "SorvelFeatureGeneration/Upload/UploadTransferRun.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/ModelFlow.h"
#include "SorvelDomain/Repositories/UploadsRepository.h"
#include "SorvelFeatureGeneration/Upload/UploadPreparationState.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace sorvel {

UploadTransferRun::UploadTransferRun(UploadFlowPort& home, QObject* parent) : QObject(parent), home_(home) {}

std::optional<double> UploadTransferRun::transferRate() const
{
    if (!isUploading_)
        return std::nullopt;
    return UploadPreparationState::transferRate(home_.items(), transferStartedAt_, transferBaseline_);
}

// True means the signal was given, not that the transfer has ended. The token stays in the map
// until send() takes it out.
bool UploadTransferRun::cancel(const QUuid& itemId)
{
    const auto token = transfers_.value(itemId);
    if (!token)
        return false;
    token->cancel();
    return true;
}

void UploadTransferRun::cancelAll()
{
    for (const auto& token : std::as_const(transfers_))
        token->cancel();
}

void UploadTransferRun::start()
{
    if (isUploading_)
        return;
    isUploading_ = true;
    home_.setError(std::nullopt);
    home_.setUploadedFile(std::nullopt, std::nullopt);
    // Start time and baseline are taken together, so files sent earlier do not raise the rate:
    // with two finished files of 1000 bytes the baseline is 2000, and only bytes beyond that
    // count.
    transferStartedAt_ = home_.now();
    transferBaseline_ = UploadPreparationState::transferredBytes(home_.items());
    home_.publish();
    // Copied before the task starts, so the task need not reach into home_ for them.
    Inputs in{.dependencies = home_.dependencies(), .setId = home_.setId(), .clock = home_.services().clock};
    home_.spawn([part = QPointer(this), in] {
        // Each id is sent at most once in a run. An item set back to waiting during the run is
        // left for the next one, so the loop cannot go round on the same file.
        QSet<QUuid> attempted;
        // Looks again after each batch. If the first pass finds A and B, and C is staged while B
        // is sent, the second pass finds C and the third finds nothing and ends the run.
        for (;;) {
            const QList<QUuid> ids = onModel(part, [attempted](UploadTransferRun& run) {
                QList<QUuid> ids;
                for (const UploadItem& item : run.home_.items()) {
                    if (item.state == UploadItem::State::waiting && !item.uploadId && !attempted.contains(item.id))
                        ids.append(item.id);
                }
                return ids;
            });
            if (ids.isEmpty())
                break;
            for (const QUuid& id : ids) {
                attempted.insert(id);
                send(part, in, id);
            }
        }
        // The flag is cleared before publish(), so whoever reads isUploading() on that notice sees
        // the run as over.
        onModel(part, [](UploadTransferRun& run) {
            run.isUploading_ = false;
            run.home_.startMonitorIfNeeded();
            run.home_.publish();
        });
    });
}

// The extension decides, in any letter case: "Deck.APKG" is imported as a deck. For another
// extension it throws before any repository call, and send() turns that into a failed item.
UploadedPdf UploadTransferRun::uploadFile(UploadsRepository& repository, const QString& setId, const QString& path,
                                          const std::function<void(qint64, qint64)>& onProgress)
{
    const QString kind = QFileInfo(path).suffix().toLower();
    if (kind == QLatin1String("apkg"))
        return repository.importAnki(setId, path, onProgress);
    if (kind == QLatin1String("pdf"))
        return repository.uploadPdf(setId, path, onProgress);
    throw SorvelError::validation(QCoreApplication::translate("Upload", "Choose a PDF or Anki deck (.apkg)."));
}

void UploadTransferRun::send(const QPointer<UploadTransferRun>& part, const Inputs& in, const QUuid& itemId)
{
    const auto token = CancellationToken::make();
    // The id was listed before earlier files were sent, so the item may be gone or no longer
    // waiting by now; it is then skipped. State and token are set in one step, so an item seen as
    // uploading can be cancelled.
    const std::optional<QUrl> url = onModel(part, [itemId, token](UploadTransferRun& run) -> std::optional<QUrl> {
        UploadItem* item = run.home_.item(itemId);
        if (!item || item->state != UploadItem::State::waiting)
            return std::nullopt;
        item->state = UploadItem::State::uploading;
        // Drops figures from an earlier attempt, which would otherwise count towards the bytes
        // sent.
        item->transfer.reset();
        run.transfers_.insert(itemId, token);
        run.home_.publish();
        return item->url;
    });
    if (!url)
        return;
    const QString path = url->isLocalFile() ? url->toLocalFile() : url->path();
    // Pausing cancels this file's token; the run's own cancellation reaches it too.
    CancellationToken::Registration link;
    if (const auto run = currentCancellationToken())
        link = run->onCancel([token] { token->cancel(); });
    const auto progress = [part, itemId, clock = in.clock](qint64 sent, qint64 expected) {
        // The time is taken when the bytes are reported, not when the model gets to the posted
        // update, so a busy model does not distort the rate.
        const QDateTime at = clock->now();
        postToModel(part, [itemId, sent, expected, at](UploadTransferRun& run) {
            UploadItem* item = run.home_.item(itemId);
            // A posted report may arrive after the outcome was recorded; it must not bring back a
            // transfer on an item that has finished.
            if (!item || item->state != UploadItem::State::uploading)
                return;
            item->transfer = MaterialTransfer{.sent = sent, .expected = expected, .measuredAt = at};
            run.home_.publish();
        });
    };
    std::optional<UploadedPdf> uploaded;
    std::exception_ptr failure;
    {
        // The file's token is current only for the upload itself. Once the scope ends, the check
        // below concerns the run again: a paused file is recorded as failed and the run goes on,
        // while a cancelled run leaves here without recording an outcome.
        CancellationScope scope(token);
        try {
            uploaded = uploadFile(*in.dependencies.uploadsRepository, in.setId, path, progress);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    checkCancellation();
    // No result means `failure` is set, since the try block either assigns `uploaded` or ends in
    // the catch.
    if (!uploaded) {
        const QString message = FeatureLog::userMessage(failure);
        onModel(part, [itemId, message](UploadTransferRun& run) {
            run.transfers_.remove(itemId);
            UploadItem* item = run.home_.item(itemId);
            if (!item)
                return;
            item->state = UploadItem::State::failed;
            item->message = message;
            run.home_.setError(message);
            run.home_.persistSession();
            run.home_.publish();
        });
        return;
    }
    // From here cancel() finds no token for the item and returns false. An item removed during its
    // upload ends here, with no local copy made.
    const bool present = onModel(part, [itemId](UploadTransferRun& run) {
        run.transfers_.remove(itemId);
        return run.home_.item(itemId) != nullptr;
    });
    if (!present)
        return;
    const UploadedPdf result = *uploaded;
    // A local copy that fails is only logged, and the item still succeeds because the server has
    // the file. Cancellation is passed on, so it is not mistaken for such a failure.
    if (QFileInfo(path).suffix().toLower() == QLatin1String("pdf")) {
        try {
            in.dependencies.localDocumentStore.storeLocalPdf(*url, result.fileHash, result.fileName);
        } catch (const CancellationError&) {
            throw;
        } catch (...) {
            FeatureLog::warn(QStringLiteral("upload.pdf.local-cache.failed"), {{QStringLiteral("fileHash"), result.fileHash}});
        }
    }
    // The item is looked up again because it may have been removed while the local copy was
    // written.
    onModel(part, [itemId, result](UploadTransferRun& run) {
        UploadItem* item = run.home_.item(itemId);
        if (!item)
            return;
        item->state = UploadItem::State::succeeded;
        item->fileHash = result.fileHash;
        // A copy that already holds the new state and hash, independent of the item pointer during
        // the calls below. The session is saved with the hash before the staged copy is given up.
        const UploadItem sent = *item;
        run.home_.persistSession();
        run.home_.startMonitorIfNeeded();
        run.home_.setUploadedFile(result.fileHash, result.fileName);
        // Sent and kept for the reader: the staged copy has done its work.
        run.home_.forgetStagedCopies({sent});
        run.home_.publish();
    });
}

} // namespace sorvel

#include "moc_UploadTransferRun.cpp"
