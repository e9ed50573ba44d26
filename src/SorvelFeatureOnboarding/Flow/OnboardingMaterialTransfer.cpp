#include "SorvelFeatureOnboarding/Flow/OnboardingMaterialTransfer.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Cancellation.h"
#include "SorvelDomain/Foundation/ModelFlow.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/Repositories/OnboardingRepository.h"
#include "SorvelDomain/Repositories/UploadsRepository.h"
#include "SorvelFeatureOnboarding/Flow/OnboardingContainerViewModel.h"
#include "SorvelFeatureOnboarding/Flow/OnboardingFlowSupport.h"
#include "SorvelFeatureOnboarding/Flow/OnboardingMaterialImport.h"
#include "SorvelFeatureOnboarding/Flow/OnboardingPreparation.h"

#include <algorithm>

namespace sorvel {

using Model = OnboardingContainerViewModel;

namespace {

// The auto match the curriculum guess applies without asking.
constexpr double autoMatchConfidence = 0.9;
constexpr qsizetype curriculumInputLength = 200;

} // namespace

void OnboardingMaterialTransfer::endRun(Model& m)
{
    m.isUploadingMaterials_ = false;
    emit m.changed();
}

void OnboardingMaterialTransfer::run(const QPointer<Model>& model)
{
    struct Start {
        std::optional<QString> setId;
        QString subjectName;
        std::shared_ptr<OnboardingRepository> onboarding;
        OnboardingMaterialImport::Uploads uploads;
        qsizetype count = 0;
    };
    const auto start = onModel(model, [](Model& m) -> std::optional<Start> {
        OnboardingDraft& draft = m.draft_;
        if (draft.materialBatch().isEmpty() || m.isUploadingMaterials_)
            return std::nullopt;
        m.isUploadingMaterials_ = true;
        QList<OnboardingMaterialFile> batch = draft.materialBatch();
        if (!batch.first().fileHash && !batch.first().requestId) {
            batch.first().requestId = randomUuidText(*m.services_.random);
            draft.setMaterialBatch(batch);
            m.saveDraft();
        }
        for (const OnboardingMaterialFile& file : draft.materialBatch())
            if (!file.fileHash)
                m.materialTelemetry_.remove(file.id);
        m.materialTransferStartedAt_ = m.now();
        m.materialTransferBaseline_ = m.totalSentBytes();
        m.preparationError_.reset();
        emit m.changed();
        return Start{
            .setId = draft.firstUploadedSetId(),
            .subjectName = draft.courseSchedules.isEmpty() ? draft.materialBatch().first().fileName
                                                           : draft.courseSchedules.first().subjectName,
            .onboarding = m.dependencies_.onboardingRepository,
            .uploads = {m.dependencies_.durableUploads, m.dependencies_.uploadsRepository},
            .count = draft.materialBatch().size(),
        };
    });
    if (!start)
        return;
    try {
        std::optional<QString> setId = start->setId;
        if (!setId) {
            QString created;
            if (const std::exception_ptr failure = failureOf([&] {
                    if (!start->onboarding)
                        throw SorvelError::notConfigured(QStringLiteral("Onboarding"));
                    created = start->onboarding->createMaterialSubject(start->subjectName);
                })) {
                const QString message = FeatureLog::userMessage(failure);
                onModel(model, [&](Model& m) {
                    m.preparationError_ = message;
                    endRun(m);
                });
                return;
            }
            setId = onModel(model, [&](Model& m) -> std::optional<QString> {
                m.draft_.setFirstUploadedSetId(created);
                m.saveDraft();
                if (!m.draft_.firstUploadedSetId())
                    endRun(m);
                return m.draft_.firstUploadedSetId();
            });
            if (!setId)
                return;
        }

        for (qsizetype index = 0; index < start->count; ++index) {
            checkCancellation();
            struct Turn {
                OnboardingMaterialFile file;
                std::shared_ptr<CancellationToken> token;
            };
            const auto turn = onModel(model, [&](Model& m) -> std::optional<Turn> {
                // The batch is read afresh at every index and never past its end.
                const auto& batch = m.draft_.materialBatch();
                if (index >= batch.size() || batch[index].fileHash)
                    return std::nullopt;
                const OnboardingMaterialFile& file = batch[index];
                m.materialErrors_.remove(file.id);
                m.materialTransferTask_ = CancellationToken::make();
                emit m.changed();
                return Turn{file, m.materialTransferTask_};
            });
            if (!turn)
                continue;
            // The run's cancellation reaches the file's upload too; the file's own stops only it.
            const auto runToken = currentCancellationToken();
            CancellationToken::Registration link;
            if (runToken)
                link = runToken->onCancel([token = turn->token] { token->cancel(); });
            UploadedPdf uploaded;
            std::exception_ptr failure;
            {
                CancellationScope scope(turn->token);
                failure = failureOf([&] {
                    uploaded = OnboardingMaterialImport::uploadMaterialFile(
                        start->uploads, turn->file, *setId, OnboardingMaterialImport::progressHandler(model, turn->file.id));
                });
            }
            const QString message = failure ? FeatureLog::userMessage(failure) : QString();
            const bool stop = onModel(model, [&](Model& m) {
                const QUuid& id = turn->file.id;
                if (!failure) {
                    m.materialTransferTask_.reset();
                    QList<OnboardingMaterialFile> batch = m.draft_.materialBatch();
                    for (OnboardingMaterialFile& file : batch)
                        if (file.id == id)
                            file.fileHash = uploaded.fileHash;
                    m.draft_.setMaterialBatch(batch);
                    m.materialSession_.accepted.insert(uploaded.fileHash);
                    m.saveDraft();
                    return false;
                }
                m.materialErrors_.insert(id, message);
                bool cancelled = false;
                if (m.materialTransferTask_) {
                    cancelled = m.materialTransferTask_->isCancelled();
                    m.materialTransferTask_.reset();
                }
                emit m.changed();
                return cancelled;
            });
            if (stop)
                break;
        }
    } catch (const CancellationError&) {
        // The run's own task was cancelled: it still gives up the lock.
        postToModel(model, [](Model& m) {
            m.materialTransferTask_.reset();
            endRun(m);
        });
        throw;
    }

    const auto curriculumInput = onModel(model, [](Model& m) -> std::optional<QString> {
        const auto& batch = m.draft_.materialBatch();
        if (std::any_of(batch.begin(), batch.end(), [](const OnboardingMaterialFile& file) { return !file.fileHash; })) {
            endRun(m);
            return std::nullopt;
        }
        m.scheduleUploadIdentityPoll(Model::pollInterval, Model::pollWindow);
        if (m.draft_.courseSchedules.isEmpty()) {
            m.saveDraft();
            endRun(m);
            return std::nullopt;
        }
        // The guess reads a bounded name; the subject keeps the whole one.
        return text::prefixGraphemes(m.draft_.courseSchedules.first().subjectName, curriculumInputLength);
    });
    if (!curriculumInput)
        return;
    std::optional<OnboardingCurriculumResolution> resolution;
    failureOf([&] {
        if (start->onboarding)
            resolution = start->onboarding->resolveCurriculum(*curriculumInput);
    });
    onModel(model, [&](Model& m) {
        if (resolution) {
            m.draft_.curriculumInference = resolution;
            if (resolution->autoMatch && resolution->autoMatch->confidence >= autoMatchConfidence)
                m.draft_.applyInferredCurriculum(resolution->autoMatch->curriculum);
        }
        m.saveDraft();
        endRun(m);
    });
}

void OnboardingMaterialTransfer::retryPreparation(const QPointer<Model>& model, const OnboardingMaterialFile& file)
{
    struct Start {
        QString setId;
        std::shared_ptr<UploadsRepository> uploads;
    };
    const auto start = onModel(model, [&](Model& m) -> std::optional<Start> {
        if (!m.draft_.firstUploadedSetId() || !file.fileHash)
            return std::nullopt;
        return Start{*m.draft_.firstUploadedSetId(), m.dependencies_.uploadsRepository};
    });
    if (!start)
        return;
    const std::exception_ptr failure = failureOf([&] {
        if (!start->uploads)
            throw SorvelError::notConfigured(QStringLiteral("Uploads"));
        start->uploads->retryPreparation(start->setId, *file.fileHash, file.requestId, std::nullopt);
    });
    const QString message = failure ? FeatureLog::fileOpenMessage(failure) : QString();
    onModel(model, [&](Model& m) {
        if (failure)
            m.materialErrors_.insert(file.id, message);
        else
            m.materialErrors_.remove(file.id);
        emit m.changed();
    });
    if (!failure)
        OnboardingPreparation::refresh(model);
}

} // namespace sorvel
