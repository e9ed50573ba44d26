#include "SorvelFeaturePlan/PlanHomeBuild.h"

#include "SorvelDomain/Core/PreferencesStore.h"
#include "SorvelDomain/Foundation/ChildTask.h"
#include "SorvelDomain/Repositories/DocumentsRepository.h"
#include "SorvelDomain/Repositories/QuizzesRepository.h"
#include "SorvelDomain/Repositories/SetFilesRepository.h"
#include "SorvelFeaturePlan/PlanHomeFlowContext.h"
#include "SorvelFeaturePlan/PlanHomeObjectives.h"
#include "SorvelFeaturePlan/PlanHomeReads.h"
#include "SorvelFeaturePlan/PlanHomeViewModel.h"

#include <QSet>
#include <algorithm>
#include <chrono>

namespace sorvel {

namespace {

using namespace std::chrono_literals;

constexpr double stallSeconds = 90;
constexpr auto buildClockPause = 10s;
constexpr auto buildClockSpan = 2700s;

bool isBuildGeneration(const QString& type)
{
    static const QSet<QString> types{QStringLiteral("ocr"),     QStringLiteral("flashcard"),
                                     QStringLiteral("quiz"),    QStringLiteral("tagging"),
                                     QStringLiteral("syllabusExtraction"), QStringLiteral("anki")};
    return types.contains(type);
}

} // namespace

PlanHomeBuild::PlanHomeBuild(PlanHomeViewModel& owner) : QObject(&owner), owner_(owner)
{
    buildClock_ = owner_.platform_.clock->now();
    restoreBuildStart();
}

PlanHomeBuild::~PlanHomeBuild() = default;

PlanHomeBuild& PlanHomeBuild::of(PlanHomeViewModel& model) { return model.build(); }

bool PlanHomeBuild::hasPlanTasks() const { return owner_.snapshot_ && !owner_.snapshot_->tasks.isEmpty(); }

QString PlanHomeBuild::buildStartKey() const
{
    return QStringLiteral("plan.buildStart.") + owner_.dependencies_.userId.value_or(QStringLiteral("anonymous")) + u'.' + owner_.setId_;
}

void PlanHomeBuild::restoreBuildStart()
{
    if (!owner_.dependencies_.preferences)
        return;
    const auto seconds = owner_.dependencies_.preferences->number(PreferenceKey{buildStartKey()});
    const double now = double(owner_.platform_.clock->now().toMSecsSinceEpoch()) / 1000.0;
    if (seconds && *seconds > 0 && *seconds <= now)
        buildStartedAt_ = QDateTime::fromMSecsSinceEpoch(qint64(*seconds * 1000.0), QTimeZone::utc());
}

void PlanHomeBuild::clearBuildStart()
{
    if (owner_.dependencies_.preferences)
        owner_.dependencies_.preferences->remove(PreferenceKey{buildStartKey()});
    buildStartedAt_.reset();
    sawActiveIngest_ = false;
}

void PlanHomeBuild::advanceBuildClock() { updateBuildClock(owner_.platform_.clock->now()); }

void PlanHomeBuild::updateBuildClock(const QDateTime& now)
{
    setPublished(*this, buildClock_, now);
    const QList<ProcessingGeneration> running = processingGenerations();
    if (!running.isEmpty() || studyCounts().processing > 0)
        sawActiveIngest_ = true;
    if (!isBuildActive() && !sawActiveIngest_)
        return;
    QDateTime candidate = now;
    for (const ProcessingGeneration& generation : running)
        if (generation.startedAt.isValid() && generation.startedAt <= now && generation.startedAt < candidate)
            candidate = generation.startedAt;
    if (!buildStartedAt_ || candidate < *buildStartedAt_)
        buildStartedAt_ = candidate;
    if (owner_.dependencies_.preferences)
        owner_.dependencies_.preferences->setNumber(PreferenceKey{buildStartKey()}, double(buildStartedAt_->toMSecsSinceEpoch()) / 1000.0);
}

void PlanHomeBuild::loadBuildFiles()
{
    owner_.spawn([context = owner_.flowContext()] { loadBuildFilesFlow(context); });
}

void PlanHomeBuild::loadBuildFilesFlow(const PlanHomeFlowContext& context)
{
    struct Repositories {
        std::shared_ptr<SetFilesRepository> files;
        std::shared_ptr<DocumentsRepository> documents;
        std::shared_ptr<QuizzesRepository> quizzes;
    };
    const Repositories taken = onPart<PlanHomeBuild>(context, [](PlanHomeBuild& build) {
        if (build.buildFilesLoading_ || !build.owner_.dependencies_.setFilesRepository)
            return Repositories{};
        build.buildFilesLoading_ = true;
        return Repositories{build.owner_.dependencies_.setFilesRepository, build.owner_.dependencies_.documentsRepository,
                            build.owner_.dependencies_.quizzesRepository};
    });
    const auto& files = taken.files;
    const auto& documents = taken.documents;
    if (!files)
        return;
    // The run ends on every path, a cancelled one included, so the next run is not locked out.
    struct EndOfRun {
        QPointer<PlanHomeViewModel> model;
        ~EndOfRun() { postToModel(model, [](PlanHomeViewModel& m) { PlanHomeBuild::of(m).buildFilesLoading_ = false; }); }
    } endOfRun{context.model};

    ChildTask<std::optional<QList<SetFile>>> fileRead([files, setId = context.setId]() -> std::optional<QList<SetFile>> {
        try {
            return files->fetchSetFilesWithPlanConfig(setId);
        } catch (...) {
            checkCancellation();
            return std::nullopt;
        }
    });
    ChildTask<std::optional<SubjectBuildMetadata>> metadataRead([files, setId = context.setId]() -> std::optional<SubjectBuildMetadata> {
        try {
            return files->fetchSubjectBuildMetadata(setId);
        } catch (...) {
            checkCancellation();
            return std::nullopt;
        }
    });
    ChildTask<std::optional<QList<Quiz>>> quizRead([quizzes = taken.quizzes, setId = context.setId]() -> std::optional<QList<Quiz>> {
        if (!quizzes)
            return std::nullopt;
        try {
            return quizzes->listQuizzes(setId);
        } catch (...) {
            checkCancellation();
            return std::nullopt;
        }
    });
    const std::optional<QList<SetFile>> fileList = fileRead.get();
    const std::optional<SubjectBuildMetadata> metadata = metadataRead.get();
    const std::optional<QList<Quiz>> quizList = quizRead.get();

    if (fileList) {
        const auto [hasPlan, fallback] = onPart<PlanHomeBuild>(context, [](PlanHomeBuild& build) {
            return std::make_pair(build.hasPlanTasks(), build.buildIngest_);
        });
        const IngestMap ingest = hasPlan ? IngestMap() : loadIngestProgress(context, files, *fileList, fallback);
        checkCancellation();
        onPart<PlanHomeBuild>(context, [fileList, ingest](PlanHomeBuild& build) {
            setPublished(build, build.buildFiles_, fileList);
            setPublished(build, build.buildIngest_, ingest);
        });
    }
    checkCancellation();
    const bool objectivesMoved = onPart<PlanHomeBuild>(context, [metadata](PlanHomeBuild& build) {
        const auto before = PlanHomeObjectives::objectivesFingerprint(build.buildMetadata_);
        if (metadata)
            setPublished(build, build.buildMetadata_, metadata);
        return build.owner_.objectives_->objectivesAwaitingOverview()
            || PlanHomeObjectives::objectivesFingerprint(build.buildMetadata_) != before;
    });
    if (objectivesMoved)
        PlanHomeObjectives::refreshObjectivesFlow(context, true);
    const bool readSchedules = onPart<PlanHomeBuild>(context, [hasDocuments = bool(documents)](PlanHomeBuild& build) {
        return hasDocuments && !build.hasPlanTasks() && !build.isBuildActive();
    });
    if (readSchedules) {
        try {
            const QMap<QString, SetFileSchedule> schedules = documents->fileSchedules(context.setId);
            onPart<PlanHomeBuild>(context, [schedules](PlanHomeBuild& build) { build.setBuildSchedules(schedules); });
        } catch (...) {
            checkCancellation();
        }
    }
    PlanHomeObjectives::warmupPass(context, taken.quizzes, quizList);
    onPart<PlanHomeBuild>(context, [](PlanHomeBuild& build) {
        build.updateBuildClock(build.owner_.platform_.clock->now());
        build.owner_.objectives_->refreshWarmupCredit();
    });
}

PlanHomeBuild::IngestMap PlanHomeBuild::loadIngestProgress(const PlanHomeFlowContext& context,
                                                           const std::shared_ptr<SetFilesRepository>& repository,
                                                           const QList<SetFile>& files, const IngestMap& fallback)
{
    std::vector<std::pair<QString, ChildTask<std::optional<UploadIngestProgress>>>> reads;
    for (const SetFile& file : files) {
        if (!file.isStudySource() || file.ingestState == SetFileIngestState::ready || file.ingestState == SetFileIngestState::failed)
            continue;
        reads.emplace_back(file.id, ChildTask<std::optional<UploadIngestProgress>>(
                                        [repository, setId = context.setId, id = file.id, fallback]() -> std::optional<UploadIngestProgress> {
                                            try {
                                                return repository->fetchUploadIngestProgress(setId, id);
                                            } catch (...) {
                                                checkCancellation();
                                                const auto kept = fallback.constFind(id);
                                                return kept == fallback.cend() ? std::nullopt : std::optional(*kept);
                                            }
                                        }));
    }
    IngestMap progress;
    for (auto& [id, read] : reads)
        if (const auto value = read.get())
            progress.insert(id, *value);
    return progress;
}

void PlanHomeBuild::setBuildSchedules(std::optional<QMap<QString, SetFileSchedule>> schedules)
{
    setPublished(*this, buildSchedules_, std::move(schedules));
}

TaskHandle PlanHomeBuild::runBuildClock()
{
    return owner_.spawn([context = owner_.flowContext()] {
        const auto deadline = context.clock->uptime() + std::chrono::nanoseconds(buildClockSpan);
        for (;;) {
            checkCancellation();
            if (context.clock->uptime() >= deadline)
                return;
            loadBuildFilesFlow(context);
            checkCancellation();
            const bool goOn = onPart<PlanHomeBuild>(context, [](PlanHomeBuild& build) {
                if (build.hasPlanTasks()) {
                    const auto& status = build.buildMetadata_ ? build.buildMetadata_->buildStatus : std::nullopt;
                    return (status && status->objectives && status->objectives->hasActiveInflight())
                        || build.owner_.objectives_->objectivesAwaitingOverview();
                }
                return !(build.buildStage() == PlanBuildStage::waitingForMaterial && build.buildFiles_
                         && !build.owner_.reads_->isLoading());
            });
            if (!goOn)
                return;
            context.clock->sleep(buildClockPause);
        }
    });
}

std::optional<QList<SetFile>> PlanHomeBuild::studyBuildFiles() const
{
    if (!buildFiles_)
        return std::nullopt;
    QList<SetFile> files;
    for (const SetFile& file : *buildFiles_)
        if (file.isStudySource())
            files.append(file);
    return files;
}

SetFileIngestSummary PlanHomeBuild::studyCounts() const
{
    const auto files = studyBuildFiles();
    return files ? SetFileIngestSummary::summarize(*files) : SetFileIngestSummary{};
}

QList<ProcessingGeneration> PlanHomeBuild::processingGenerations() const
{
    QList<ProcessingGeneration> running;
    if (!owner_.dependencies_.processingGenerationsProvider)
        return running;
    for (const ProcessingGeneration& generation : owner_.dependencies_.processingGenerationsProvider()) {
        if (generation.flashcardSetId != owner_.setId_ || !isBuildGeneration(generation.generationType))
            continue;
        const bool stillRunning = generation.overallTotal && *generation.overallTotal > 0
            ? generation.overallDone.value_or(0) < *generation.overallTotal
            : generation.totalChunks < 1 || generation.processedChunks < generation.totalChunks;
        if (stillRunning)
            running.append(generation);
    }
    return running;
}

bool PlanHomeBuild::isBuildStatusLive() const
{
    return buildMetadata_ && buildMetadata_->buildStatus && buildMetadata_->buildStatus->isLive(buildClock_);
}

bool PlanHomeBuild::isBuildActive() const
{
    return !processingGenerations().isEmpty() || studyCounts().processing > 0 || owner_.reads_->planStillConverging()
        || isBuildStatusLive();
}

double PlanHomeBuild::buildElapsedSeconds() const
{
    if (!buildStartedAt_)
        return 0;
    return std::max(0.0, double(buildStartedAt_->msecsTo(buildClock_)) / 1000.0);
}

PlanBuildStage PlanHomeBuild::buildStage() const
{
    const PlanHomeReads& reads = *owner_.reads_;
    if (hasPlanTasks())
        return PlanBuildStage::ready;
    const bool hasStudyFiles = buildFiles_.has_value();
    const SetFileIngestSummary counts = studyCounts();
    const bool active = !processingGenerations().isEmpty() || counts.processing > 0;
    const bool live = isBuildStatusLive();
    const bool slow = buildElapsedSeconds() >= stallSeconds;
    const bool failedRead = reads.planReadPresentation().value == PlanReadPresentation::Case::persistentError;

    if (hasStudyFiles && counts.total > 0 && counts.failed == counts.total && !active)
        return PlanBuildStage::stalled;
    if (hasStudyFiles && counts.total == 0 && !active)
        return PlanBuildStage::waitingForMaterial;
    if (reads.planNotConfigured() && !active)
        return PlanBuildStage::waitingForMaterial;
    if (active || reads.planStillConverging())
        return failedRead && !live && !reads.planStillConverging() && slow ? PlanBuildStage::stalled : PlanBuildStage::building;
    if (!live && sawActiveIngest_ && slow)
        return PlanBuildStage::stalled;
    if (failedRead && slow)
        return live ? PlanBuildStage::building : PlanBuildStage::stalled;
    if (live || sawActiveIngest_)
        return PlanBuildStage::building;
    return PlanBuildStage::waitingForMaterial;
}

QList<PlanBuildStep> PlanHomeBuild::buildSteps() const
{
    const std::optional<SubjectBuildStatus> status = buildMetadata_ ? buildMetadata_->buildStatus : std::nullopt;
    return PlanBuildSteps::steps(studyBuildFiles().value_or(QList<SetFile>()), buildIngest_, status);
}

std::optional<QString> PlanHomeBuild::buildRemainingTimeNote() const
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

bool PlanHomeBuild::onlyGenerationsPending() const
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

qint64 PlanHomeBuild::filesOutOfPlanCount() const
{
    if (!buildFiles_ || !buildSchedules_ || isBuildActive())
        return 0;
    return SetFile::excludedStudyFileCount(*buildFiles_, *buildSchedules_);
}

qint64 PlanHomeBuild::outOfPlanNoticeCount() const
{
    if (!buildMetadata_)
        return 0;
    const auto& manifest = buildMetadata_->cardsManifest;
    if (!manifest)
        return filesOutOfPlanCount();
    const qint64 cards = manifest->count.value_or(0);
    const bool hasCards = manifest->reviewSummaryV1 && manifest->reviewSummaryV1->total
        ? std::max(cards, *manifest->reviewSummaryV1->total) != 0
        : cards > 0;
    return hasCards ? 0 : filesOutOfPlanCount();
}

bool PlanHomeBuild::canStartPlanBuild() const
{
    const auto files = studyBuildFiles();
    return buildStage() == PlanBuildStage::waitingForMaterial && files && SetFileIngestSummary::summarize(*files).ready > 0
        && !owner_.reads_->planNotConfigured() && !owner_.reads_->planStillConverging();
}

} // namespace sorvel

#include "moc_PlanHomeBuild.cpp"
