#include "SorvelFeatureOnboarding/Flow/OnboardingMaterialStatus.h"

#include "SorvelDomain/Subjects/ProcessingGeneration.h"

#include <QCoreApplication>
#include <algorithm>

namespace sorvel {

namespace {
QString say(const char* text, int n = -1) { return QCoreApplication::translate("Onboarding", text, nullptr, n); }
} // namespace

const SetFile* OnboardingMaterialStatus::record(const Model& model, const OnboardingMaterialFile& file)
{
    if (!file.fileHash)
        return nullptr;
    for (const SetFile& setFile : model.preparationFiles_)
        if (setFile.id == *file.fileHash)
            return &setFile;
    return nullptr;
}

MaterialPreparationStatus OnboardingMaterialStatus::rowStatus(const Model& model, const OnboardingMaterialFile& file)
{
    if (isRemovedFromSubject(model, file))
        return MaterialPreparationStatus::removed(file.byteCount);
    const auto telemetry = model.materialTelemetry_.constFind(file.id);
    const std::optional<MaterialTransfer> transfer =
        telemetry == model.materialTelemetry_.constEnd() ? std::nullopt : std::optional(*telemetry);
    if (!file.fileHash && model.materialErrors_.contains(file.id))
        return MaterialPreparationStatus::transferring(MaterialPreparationStep::State::failed, transfer ? transfer->sent : 0,
                                                       file.byteCount, say("Transfer failed. Retry or replace this file."),
                                                       std::nullopt, true);
    OnboardingMaterialFile shown = file;
    shown.requestId.reset();
    const SetFile* setFile = record(model, file);
    QList<ProcessingGeneration> generations;
    const auto& setId = model.draft_.firstUploadedSetId();
    if (file.fileHash && setId && model.dependencies_.processingGenerationsProvider)
        for (const ProcessingGeneration& generation : model.dependencies_.processingGenerationsProvider())
            if (generation.fileHash == *file.fileHash && generation.flashcardSetId == *setId)
                generations.append(generation);
    std::optional<UploadIngestProgress> ingest;
    if (file.fileHash && model.preparationIngest_.contains(*file.fileHash))
        ingest = model.preparationIngest_.value(*file.fileHash);
    return MaterialPreparationStatus::build(shown, transfer, setFile ? std::optional(*setFile) : std::nullopt, generations,
                                            ingest, PdfUploadPlanStatus{}, model.now());
}

bool OnboardingMaterialStatus::isRemovedFromSubject(const Model& model, const OnboardingMaterialFile& file)
{
    // A file this session just sent is never shown removed before the server's list catches up.
    return file.fileHash && model.materialSession_.filesLoaded && !model.materialSession_.accepted.contains(*file.fileHash) &&
           !record(model, file);
}

bool OnboardingMaterialStatus::hasFirstLook(const Model& model)
{
    const auto& batch = model.draft_.materialBatch();
    return std::any_of(batch.begin(), batch.end(), [&](const OnboardingMaterialFile& file) {
        const SetFile* setFile = record(model, file);
        return setFile && setFile->firstLook;
    });
}

qint64 OnboardingMaterialStatus::totalSentBytes(const Model& model)
{
    qint64 total = 0;
    for (const OnboardingMaterialFile& file : model.draft_.materialBatch()) {
        if (file.fileHash) {
            total += file.byteCount;
            continue;
        }
        const qint64 sent = model.materialTelemetry_.contains(file.id) ? model.materialTelemetry_.value(file.id).sent : 0;
        total += std::min(sent, file.byteCount);
    }
    return total;
}

std::optional<double> OnboardingMaterialStatus::transferRate(const Model& model)
{
    const auto& batch = model.draft_.materialBatch();
    if (!model.isUploadingMaterials_ || !model.materialTransferStartedAt_ || model.materialTelemetry_.isEmpty())
        return std::nullopt;
    if (std::all_of(batch.begin(), batch.end(), [](const OnboardingMaterialFile& file) { return file.fileHash.has_value(); }))
        return std::nullopt;
    QDateTime latest;
    for (const MaterialTransfer& transfer : model.materialTelemetry_)
        if (!latest.isValid() || transfer.measuredAt > latest)
            latest = transfer.measuredAt;
    const double elapsed = double(model.materialTransferStartedAt_->msecsTo(latest)) / 1000.0;
    const qint64 sent = totalSentBytes(model) - model.materialTransferBaseline_;
    if (sent <= 0 || elapsed <= 0)
        return std::nullopt;
    return double(sent) / elapsed;
}

OnboardingContainerViewModel::BatchDecisionStatus OnboardingMaterialStatus::batchDecisionStatus(const Model& model)
{
    const auto& batch = model.draft_.materialBatch();
    if (batch.isEmpty())
        return {};
    qint64 decisions = 0;
    bool retryable = false;
    for (const OnboardingMaterialFile& file : batch) {
        const MaterialPreparationStatus status = rowStatus(model, file);
        if (!status.failed || status.fileReady)
            continue;
        ++decisions;
        if (!status.noStudyContent && !status.removedFromSubject)
            retryable = true;
    }
    if (decisions > 0)
        return {.title = say("%n files need a decision before the next step", int(decisions)),
                .detail = retryable ? say("Retry it, replace it, or remove it from this batch. Your other files keep their progress.")
                                    : say("Replace it or remove it from this batch. Your other files keep their progress.")};
    if (std::any_of(batch.begin(), batch.end(), [](const OnboardingMaterialFile& file) { return !file.fileHash; }))
        return {.title = say("The next setup step unlocks once every file is uploaded")};
    if (model.isUploadingMaterials_)
        return {.title = say("Checking your files…")};
    QList<SetFile> matched;
    for (const OnboardingMaterialFile& file : batch)
        if (const SetFile* setFile = record(model, file))
            matched.append(*setFile);
    if (matched.size() != batch.size())
        return {.title = say("Checking your files…")};
    if (SetFile::allStudySourcesFailed(matched))
        return {.title = say("Errata recognized · add study material"),
                .detail = say("Errata only corrects your material. Remove %n and upload the PDF you study from.", int(batch.size()))};
    return {};
}

std::optional<QString> OnboardingMaterialStatus::continueNote(const Model& model)
{
    if (!model.hasMaterialsInFlight() || !model.draft_.materialPreparationComplete)
        return std::nullopt;
    bool waiting = false;
    bool ready = false;
    for (const OnboardingMaterialFile& file : model.draft_.materialBatch()) {
        const MaterialPreparationStatus status = rowStatus(model, file);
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

std::optional<SetFileFirstLook> OnboardingMaterialStatus::firstLook(const Model& model, const OnboardingMaterialFile& file)
{
    const SetFile* setFile = record(model, file);
    return setFile ? setFile->firstLook : std::nullopt;
}

std::optional<QString> OnboardingMaterialStatus::serverCopyToDelete(const Model& model,
                                                                    const std::optional<OnboardingMaterialFile>& file)
{
    if (!file || !file->fileHash)
        return std::nullopt;
    for (const SetFile& setFile : model.preparationFiles_)
        if (setFile.id == *file->fileHash && setFile.hasNoStudyContent())
            return file->fileHash;
    return std::nullopt;
}

std::optional<OnboardingContainerViewModel::PendingQuestionBankFile> OnboardingMaterialStatus::pendingQuestionBankFile(const Model& model)
{
    for (const OnboardingMaterialFile& file : model.draft_.materialBatch()) {
        if (!file.fileHash || model.questionBankChoices_.answered.contains(*file.fileHash))
            continue;
        const SetFile* setFile = record(model, file);
        if (setFile && setFile->questionBank && !setFile->questionBank->mode)
            return Model::PendingQuestionBankFile{.fileHash = *file.fileHash, .fileName = file.fileName,
                                                  .questionBank = *setFile->questionBank};
    }
    return std::nullopt;
}

} // namespace sorvel
