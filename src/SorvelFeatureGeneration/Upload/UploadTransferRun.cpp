#include "SorvelFeatureGeneration/Upload/UploadTransferRun.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/ModelFlow.h"
#include "SorvelDomain/Repositories/UploadsRepository.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace sorvel {

void UploadTransferRun::start(UploadViewModel& model)
{
    if (model.isUploading_)
        return;
    model.isUploading_ = true;
    model.errorMessage_.reset();
    model.uploadedFileHash_.reset();
    model.uploadedFileName_.reset();
    model.transferStartedAt_ = model.now();
    model.transferBaseline_ = model.transferredBytes();
    model.publish();
    Inputs in{.dependencies = model.dependencies_, .setId = model.setId_, .clock = model.services_.clock};
    spawnFlow(&model, model.tasks_, [guard = QPointer(&model), in] {
        QSet<QUuid> attempted;
        for (;;) {
            const QList<QUuid> ids = onModel(guard, [attempted](UploadViewModel& m) {
                QList<QUuid> ids;
                for (const UploadItem& item : std::as_const(m.items_)) {
                    if (item.state == UploadItem::State::waiting && !item.uploadId && !attempted.contains(item.id))
                        ids.append(item.id);
                }
                return ids;
            });
            if (ids.isEmpty())
                break;
            for (const QUuid& id : ids) {
                attempted.insert(id);
                send(guard, in, id);
            }
        }
        onModel(guard, [](UploadViewModel& m) {
            m.isUploading_ = false;
            m.startMonitorIfNeeded();
            m.publish();
        });
    });
}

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

void UploadTransferRun::send(const QPointer<UploadViewModel>& model, const Inputs& in, const QUuid& itemId)
{
    const auto token = CancellationToken::make();
    const std::optional<QUrl> url = onModel(model, [itemId, token](UploadViewModel& m) -> std::optional<QUrl> {
        UploadItem* item = m.item(itemId);
        if (!item || item->state != UploadItem::State::waiting)
            return std::nullopt;
        item->state = UploadItem::State::uploading;
        item->transfer.reset();
        m.transfers_.insert(itemId, token);
        m.publish();
        return item->url;
    });
    if (!url)
        return;
    const QString path = url->isLocalFile() ? url->toLocalFile() : url->path();
    // Pausing cancels this file's token; the run's own cancellation reaches it too.
    CancellationToken::Registration link;
    if (const auto run = currentCancellationToken())
        link = run->onCancel([token] { token->cancel(); });
    const auto progress = [model, itemId, clock = in.clock](qint64 sent, qint64 expected) {
        const QDateTime at = clock->now();
        postToModel(model, [itemId, sent, expected, at](UploadViewModel& m) {
            UploadItem* item = m.item(itemId);
            if (!item || item->state != UploadItem::State::uploading)
                return;
            item->transfer = MaterialTransfer{.sent = sent, .expected = expected, .measuredAt = at};
            m.publish();
        });
    };
    std::optional<UploadedPdf> uploaded;
    std::exception_ptr failure;
    {
        CancellationScope scope(token);
        try {
            uploaded = uploadFile(*in.dependencies.uploadsRepository, in.setId, path, progress);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    checkCancellation();
    if (!uploaded) {
        const QString message = FeatureLog::userMessage(failure);
        onModel(model, [itemId, message](UploadViewModel& m) {
            m.transfers_.remove(itemId);
            UploadItem* item = m.item(itemId);
            if (!item)
                return;
            item->state = UploadItem::State::failed;
            item->message = message;
            m.errorMessage_ = message;
            m.persistSession();
            m.publish();
        });
        return;
    }
    const bool present = onModel(model, [itemId](UploadViewModel& m) {
        m.transfers_.remove(itemId);
        return m.item(itemId) != nullptr;
    });
    if (!present)
        return;
    const UploadedPdf result = *uploaded;
    if (QFileInfo(path).suffix().toLower() == QLatin1String("pdf")) {
        try {
            in.dependencies.localDocumentStore.storeLocalPdf(*url, result.fileHash, result.fileName);
        } catch (const CancellationError&) {
            throw;
        } catch (...) {
            FeatureLog::warn(QStringLiteral("upload.pdf.local-cache.failed"), {{QStringLiteral("fileHash"), result.fileHash}});
        }
    }
    onModel(model, [itemId, result](UploadViewModel& m) {
        UploadItem* item = m.item(itemId);
        if (!item)
            return;
        item->state = UploadItem::State::succeeded;
        item->fileHash = result.fileHash;
        const UploadItem sent = *item;
        m.persistSession();
        m.startMonitorIfNeeded();
        m.uploadedFileHash_ = result.fileHash;
        m.uploadedFileName_ = result.fileName;
        // Sent and kept for the reader: the staged copy has done its work.
        m.forgetStagedCopies({sent});
        m.publish();
    });
}

} // namespace sorvel
