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
#include "SorvelFeatureOnboarding/Flow/OnboardingMaterialImport.h"
#include "SorvelFeatureOnboarding/Flow/OnboardingMaterialTransfer.h"
#include "SorvelFeatureOnboarding/Flow/OnboardingStagingFolder.h"

#include <algorithm>
#include <cmath>

namespace sorvel {

using Model = OnboardingContainerViewModel;

namespace {

const OnboardingMaterialFile* entryOf(const Model& m, const QUuid& id)
{
    const auto& batch = m.draft().materialBatch();
    const auto found = std::find_if(batch.begin(), batch.end(), [&](const OnboardingMaterialFile& file) { return file.id == id; });
    return found == batch.end() ? nullptr : &*found;
}

// What outside onboarding knows the file's preparation by.
QString preparationKey(const OnboardingMaterialFile& file)
{
    if (file.requestId)
        return *file.requestId;
    if (file.fileHash)
        return *file.fileHash;
    return file.id.toString(QUuid::WithoutBraces).toUpper();
}

void dismissPreparation(const Model& m, const OnboardingMaterialFile& file)
{
    const auto& setId = m.draft().firstUploadedSetId();
    if (setId && m.dependencies().onDismissPreparation)
        m.dependencies().onDismissPreparation(*setId, preparationKey(file));
}

} // namespace

void OnboardingMaterialDecisions::removeMaterial(const QPointer<Model>& model, const QUuid& id)
{
    const auto serverCopy = onModel(model, [&](Model& m) -> std::optional<QString> {
        if (m.isUploadingMaterials_ || m.materialSession_.removing.contains(id))
            return std::nullopt;
        const OnboardingMaterialFile* entry = entryOf(m, id);
        const auto copy = m.serverCopyToDelete(entry ? std::optional(*entry) : std::nullopt);
        if (!copy) {
            m.removeFromBatch(id);
            return std::nullopt;
        }
        m.materialSession_.removing.insert(id);
        emit m.changed();
        return copy;
    });
    if (!serverCopy)
        return;
    std::optional<QString> message;
    try {
        message = deleteServerCopy(model, *serverCopy);
        onModel(model, [&](Model& m) {
            m.materialSession_.removing.remove(id);
            if (message) {
                m.materialErrors_.insert(id, *message);
                emit m.changed();
            } else {
                m.removeFromBatch(id);
            }
        });
    } catch (const CancellationError&) {
        postToModel(model, [id](Model& m) {
            m.materialSession_.removing.remove(id);
            emit m.changed();
        });
        throw;
    }
}

void OnboardingMaterialDecisions::removeFromBatch(Model& model, const QUuid& id)
{
    if (const OnboardingMaterialFile* entry = entryOf(model, id))
        dismissPreparation(model, *entry);
    QList<OnboardingMaterialFile> batch = model.draft_.materialBatch();
    batch.removeIf([&](const OnboardingMaterialFile& file) { return file.id == id; });
    model.draft_.setMaterialBatch(batch);
    model.scheduleUploadIdentityPoll(Model::pollInterval, Model::pollWindow);
    model.clearMaterialsError();
    model.materialErrors_.remove(id);
    model.draft_.materialPreparationComplete = false;
    model.syncMaterialPreparationComplete();
    model.saveDraft();
}

std::optional<QString> OnboardingMaterialDecisions::deleteServerCopy(const QPointer<Model>& model, const QString& fileHash)
{
    struct Target {
        QString setId;
        std::shared_ptr<DocumentsRepository> documents;
    };
    const auto target = onModel(model, [](Model& m) -> std::optional<Target> {
        const auto& setId = m.draft_.firstUploadedSetId();
        if (!setId || !m.dependencies_.documentsRepository)
            return std::nullopt;
        return Target{*setId, m.dependencies_.documentsRepository};
    });
    if (!target)
        return std::nullopt;
    const std::exception_ptr failure = failureOf([&] { target->documents->deleteUploadedFile(target->setId, fileHash); });
    if (!failure)
        return std::nullopt;
    bool alreadyGone = false;
    inspectError(failure, [&](const std::exception& error) {
        const auto* rejection = dynamic_cast<const ServerRejectionError*>(&error);
        alreadyGone = rejection && rejection->statusCode() == 404;
    });
    if (alreadyGone)
        return std::nullopt;
    return FeatureLog::userMessage(failure);
}

TaskHandle OnboardingMaterialDecisions::chooseQuestionBank(Model& model, SetFileQuestionBank::Mode mode, const QString& fileHash)
{
    const auto& setId = model.draft_.firstUploadedSetId();
    if (!setId)
        return {};
    // A second tap does not send twice.
    if (model.questionBankChoices_.answered.contains(fileHash))
        return {};
    model.questionBankChoices_.answered.insert(fileHash);
    model.questionBankChoices_.lost.reset();
    emit model.changed();
    return model.spawn([guard = QPointer(&model), uploads = model.dependencies_.uploadsRepository, setId = *setId, fileHash, mode] {
        const std::exception_ptr failure = failureOf([&] {
            if (!uploads)
                throw SorvelError::notConfigured(QStringLiteral("Uploads"));
            uploads->setQuestionBankMode(setId, fileHash, mode);
        });
        // A lost "generate" is offered again; a lost "verbatim" keeps the file's own questions anyway.
        if (!failure || mode != SetFileQuestionBank::Mode::generate)
            return;
        onModel(guard, [&](Model& m) {
            m.questionBankChoices_.answered.remove(fileHash);
            m.questionBankChoices_.lost = fileHash;
            emit m.changed();
        });
    });
}

QString OnboardingMaterialDecisions::bankOfferMark(const QString& setId, const QString& fileHash, double uploadSeconds)
{
    // Whole milliseconds, halves away from zero.
    const auto milliseconds = qint64(std::round(uploadSeconds * 1000.0));
    return QStringLiteral("bankOffer:%1:%2:%3").arg(setId, fileHash, QString::number(milliseconds));
}

void OnboardingMaterialDecisions::markQuestionBankOfferSeen(const QPointer<Model>& model, const QString& fileHash)
{
    struct Mark {
        QString key;
        std::shared_ptr<OnboardingRepository> repository;
    };
    const auto mark = onModel(model, [&](Model& m) -> std::optional<Mark> {
        const auto& setId = m.draft_.firstUploadedSetId();
        if (!setId)
            return std::nullopt;
        const auto record = std::find_if(m.preparationFiles_.begin(), m.preparationFiles_.end(),
                                         [&](const SetFile& file) { return file.id == fileHash; });
        if (record == m.preparationFiles_.end() || !record->uploadDate)
            return std::nullopt;
        return Mark{bankOfferMark(*setId, fileHash, double(record->uploadDate->toMSecsSinceEpoch()) / 1000.0),
                    m.dependencies_.onboardingRepository};
    });
    if (mark && mark->repository)
        failureOf([&] { mark->repository->addGuideMarks({mark->key}); });
}

void OnboardingMaterialDecisions::replaceMaterial(const QPointer<Model>& model, const QUuid& id, const QString& path)
{
    struct Start {
        OnboardingMaterialFile replaced;
        QString folder;
        QUuid newId;
    };
    const auto start = onModel(model, [&](Model& m) -> std::optional<Start> {
        const OnboardingMaterialFile* entry = entryOf(m, id);
        if (m.isUploadingMaterials_ || m.materialSession_.removing.contains(id) || !entry)
            return std::nullopt;
        // A replacement enters the batch on the import's terms.
        if (const auto refusal = OnboardingMaterialImport::refusalOf(path)) {
            m.materialErrors_.insert(id, *refusal);
            emit m.changed();
            return std::nullopt;
        }
        RandomSource& random = *m.services_.random;
        // The old copy's path comes back from the stored draft: the new folder is made only inside
        // the staging folder.
        const QString folder = OnboardingStagingFolder::replacementFolder(m.services_.stagingRoot, entry->localURL,
                                                                          randomUuidText(random), randomUuidText(random));
        return Start{*entry, folder, QUuid::fromString(randomUuidText(random))};
    });
    if (!start)
        return;
    OnboardingMaterialFile replacement;
    if (const std::exception_ptr failure =
            failureOf([&] { replacement = OnboardingMaterialImport::stageCopy(path, start->folder, start->newId); })) {
        const QString message = FeatureLog::userMessage(failure);
        onModel(model, [&](Model& m) {
            m.materialErrors_.insert(id, message);
            emit m.changed();
        });
        return;
    }

    struct Placed {
        bool placed = false;
        std::optional<QString> serverCopy;
    };
    const Placed placed = onModel(model, [&](Model& m) {
        const OnboardingMaterialFile* entry = entryOf(m, id);
        // The batch may have changed while the copy was made; the copy then stays unused.
        if (!entry || m.isUploadingMaterials_ || m.materialSession_.removing.contains(id))
            return Placed{};
        const OnboardingMaterialFile old = *entry;
        const auto serverCopy = m.serverCopyToDelete(old);
        dismissPreparation(m, old);
        if (old.requestId)
            replacement.requestId = randomUuidText(*m.services_.random);
        m.clearMaterialsError();
        QList<OnboardingMaterialFile> batch = m.draft_.materialBatch();
        for (OnboardingMaterialFile& file : batch)
            if (file.id == id)
                file = replacement;
        m.draft_.setMaterialBatch(batch);
        m.scheduleUploadIdentityPoll(Model::pollInterval, Model::pollWindow);
        m.materialErrors_.remove(id);
        m.draft_.materialPreparationComplete = false;
        m.saveDraft();
        return Placed{true, serverCopy};
    });
    if (!placed.placed)
        return;
    OnboardingMaterialTransfer::run(model);
    if (!placed.serverCopy)
        return;
    // The old server copy goes only once its successor is on the server under another hash.
    const bool successorSent = onModel(model, [&](Model& m) {
        const OnboardingMaterialFile* entry = entryOf(m, start->newId);
        return entry && entry->fileHash && *entry->fileHash != *placed.serverCopy;
    });
    if (!successorSent)
        return;
    if (const auto message = deleteServerCopy(model, *placed.serverCopy))
        FeatureLog::warn(QStringLiteral("onboarding.materials.replace.refused_delete_failed"), {{QStringLiteral("error"), *message}});
}

} // namespace sorvel
