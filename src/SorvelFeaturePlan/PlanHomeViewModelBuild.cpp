#include "SorvelDomain/Core/PreferencesStore.h"
#include "SorvelFeaturePlan/PlanHomeViewModel.h"

#include <QSet>
#include <algorithm>

// What the build screen reads while a subject has no usable plan: the stage, the steps, the
// elapsed time with the build start kept across launches, and the warm-up credit dismissal.
namespace sorvel {

namespace {

constexpr double stallSeconds = 90;

bool isBuildGeneration(const QString& type)
{
    static const QSet<QString> types{QStringLiteral("ocr"),     QStringLiteral("flashcard"),
                                     QStringLiteral("quiz"),    QStringLiteral("tagging"),
                                     QStringLiteral("syllabusExtraction"), QStringLiteral("anki")};
    return types.contains(type);
}

} // namespace

QString PlanHomeViewModel::buildStartKey() const
{
    return QStringLiteral("plan.buildStart.") + dependencies_.userId.value_or(QStringLiteral("anonymous")) + u'.' + setId_;
}

QString PlanHomeViewModel::warmupCreditDismissedKey() const
{
    return QStringLiteral("warmupCreditDismissed.") + dependencies_.userId.value_or(QStringLiteral("anonymous")) + u'.'
        + setId_;
}

void PlanHomeViewModel::dismissWarmupCredit()
{
    if (dependencies_.preferences)
        dependencies_.preferences->setBool(true, warmupCreditDismissedKey());
    assign(warmupCreditText_, std::optional<QString>(), &PlanHomeViewModel::warmupCreditTextChanged);
}

void PlanHomeViewModel::restoreBuildStart()
{
    if (!dependencies_.preferences)
        return;
    const auto seconds = dependencies_.preferences->number(buildStartKey());
    const double now = double(platform_.clock->now().toMSecsSinceEpoch()) / 1000.0;
    if (seconds && *seconds > 0 && *seconds <= now)
        buildStartedAt_ = QDateTime::fromMSecsSinceEpoch(qint64(*seconds * 1000.0), QTimeZone::utc());
}

void PlanHomeViewModel::clearBuildStart()
{
    if (dependencies_.preferences)
        dependencies_.preferences->remove(buildStartKey());
    buildStartedAt_.reset();
    sawActiveIngest_ = false;
}

void PlanHomeViewModel::advanceBuildClock()
{
    assign(buildClock_, platform_.clock->now(), &PlanHomeViewModel::buildClockChanged);
}

std::optional<QList<SetFile>> PlanHomeViewModel::studyBuildFiles() const
{
    if (!buildFiles_)
        return std::nullopt;
    QList<SetFile> files;
    for (const SetFile& file : *buildFiles_)
        if (file.isStudySource())
            files.append(file);
    return files;
}

SetFileIngestSummary PlanHomeViewModel::studyCounts() const
{
    const auto files = studyBuildFiles();
    return files ? SetFileIngestSummary::summarize(*files) : SetFileIngestSummary{};
}

QList<ProcessingGeneration> PlanHomeViewModel::processingGenerations() const
{
    QList<ProcessingGeneration> running;
    if (!dependencies_.processingGenerationsProvider)
        return running;
    for (const ProcessingGeneration& generation : dependencies_.processingGenerationsProvider()) {
        if (generation.flashcardSetId != setId_ || !isBuildGeneration(generation.generationType))
            continue;
        const bool stillRunning = generation.overallTotal && *generation.overallTotal > 0
            ? generation.overallDone.value_or(0) < *generation.overallTotal
            : generation.totalChunks < 1 || generation.processedChunks < generation.totalChunks;
        if (stillRunning)
            running.append(generation);
    }
    return running;
}

bool PlanHomeViewModel::isBuildStatusLive() const
{
    return buildMetadata_ && buildMetadata_->buildStatus && buildMetadata_->buildStatus->isLive(buildClock_);
}

bool PlanHomeViewModel::isBuildActive() const
{
    return !processingGenerations().isEmpty() || studyCounts().processing > 0 || planStillConverging_
        || isBuildStatusLive();
}

double PlanHomeViewModel::buildElapsedSeconds() const
{
    if (!buildStartedAt_)
        return 0;
    return std::max(0.0, double(buildStartedAt_->msecsTo(buildClock_)) / 1000.0);
}

PlanBuildStage PlanHomeViewModel::buildStage() const
{
    if (snapshot_ && !snapshot_->tasks.isEmpty())
        return PlanBuildStage::ready;
    const bool hasStudyFiles = buildFiles_.has_value();
    const SetFileIngestSummary counts = studyCounts();
    const bool active = !processingGenerations().isEmpty() || counts.processing > 0;
    const bool live = isBuildStatusLive();
    const bool slow = buildElapsedSeconds() >= stallSeconds;
    const bool failedRead = planReadPresentation_.value == PlanReadPresentation::Case::persistentError;

    if (hasStudyFiles && counts.total > 0 && counts.failed == counts.total && !active)
        return PlanBuildStage::stalled;
    if (hasStudyFiles && counts.total == 0 && !active)
        return PlanBuildStage::waitingForMaterial;
    if (planNotConfigured_ && !active)
        return PlanBuildStage::waitingForMaterial;
    if (active || planStillConverging_)
        return failedRead && !live && !planStillConverging_ && slow ? PlanBuildStage::stalled : PlanBuildStage::building;
    if (!live && sawActiveIngest_ && slow)
        return PlanBuildStage::stalled;
    if (failedRead && slow)
        return live ? PlanBuildStage::building : PlanBuildStage::stalled;
    if (live || sawActiveIngest_)
        return PlanBuildStage::building;
    return PlanBuildStage::waitingForMaterial;
}

QList<PlanBuildStep> PlanHomeViewModel::buildSteps() const
{
    const std::optional<SubjectBuildStatus> status = buildMetadata_ ? buildMetadata_->buildStatus : std::nullopt;
    return PlanBuildSteps::steps(studyBuildFiles().value_or(QList<SetFile>()), buildIngest_, status);
}

std::optional<QString> PlanHomeViewModel::buildRemainingTimeNote() const
{
    if (buildMetadata_ && buildMetadata_->hasCorpusBinding())
        return std::nullopt;
    for (const PlanBuildStep& step : buildSteps())
        if (step.key == PlanBuildStep::Key::compose && step.state == PlanBuildStep::State::done)
            return std::nullopt;
    QList<SetFile> readable;
    for (const SetFile& file : studyBuildFiles().value_or(QList<SetFile>())) {
        const auto entry = buildIngest_.constFind(file.id);
        const auto ingest = entry == buildIngest_.cend() ? std::nullopt : std::optional(*entry);
        if (PlanBuildSteps::fileState(file, ingest) != PlanBuildSteps::FileState::failed)
            readable.append(file);
    }
    return PlanBuildSteps::remainingTimeNote(readable.size(), PlanBuildSteps::totalPages(readable, buildIngest_),
                                             buildElapsedSeconds());
}

bool PlanHomeViewModel::onlyGenerationsPending() const
{
    if (!buildFiles_ || buildFiles_->isEmpty() || !studyBuildFiles()->isEmpty())
        return false;
    QSet<QString> ids;
    for (const SetFile& file : *buildFiles_)
        ids.insert(file.id);
    const QList<ProcessingGeneration> running = processingGenerations();
    return std::all_of(running.cbegin(), running.cend(),
                       [&](const ProcessingGeneration& generation) { return ids.contains(generation.fileHash); });
}

bool PlanHomeViewModel::canStartPlanBuild() const
{
    const auto files = studyBuildFiles();
    return buildStage() == PlanBuildStage::waitingForMaterial && files && SetFileIngestSummary::summarize(*files).ready > 0
        && !planNotConfigured_ && !planStillConverging_;
}

} // namespace sorvel
