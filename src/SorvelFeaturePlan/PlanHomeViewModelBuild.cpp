/*
 * Polls a subject's files, build metadata and quizzes, and derives from them what the build screen
 * shows. runBuildClock repeats loadBuildFilesFlow, which reads in parallel child tasks, stores the
 * results on the model through onModel and ends by moving the build clock. Stage, steps and time
 * note are computed anew at each call from those stored fields and the provider's list of
 * generations. Two values carry memory from run to run, buildStartedAt_ and sawActiveIngest_, and
 * clearBuildStart resets both.
 */
#include "SorvelDomain/Core/PreferencesStore.h"
#include "SorvelDomain/Foundation/ChildTask.h"
#include "SorvelDomain/Repositories/DocumentsRepository.h"
#include "SorvelDomain/Repositories/QuizzesRepository.h"
#include "SorvelDomain/Repositories/SetFilesRepository.h"
#include "SorvelDomain/Foundation/ModelFlow.h"
#include "SorvelFeaturePlan/PlanHomeViewModel.h"

#include <QSet>
#include <algorithm>
#include <chrono>

// What the build screen reads while a subject has no usable plan: the stage, the steps, the
// elapsed time with the build start kept across launches, and the warm-up credit dismissal.
namespace sorvel {

namespace {

using namespace std::chrono_literals;

// From this many elapsed seconds a build counts as slow; buildStage() calls it stalled only
// together with other signs.
constexpr double stallSeconds = 90;
constexpr auto buildClockPause = 10s;
// The pause follows each load, so a span of 2700 s with pauses of 10 s allows at most 270 runs.
constexpr auto buildClockSpan = 2700s;

// A generation of a type not listed here does not count as build work in processingGenerations().
bool isBuildGeneration(const QString& type)
{
    static const QSet<QString> types{QStringLiteral("ocr"),     QStringLiteral("flashcard"),
                                     QStringLiteral("quiz"),    QStringLiteral("tagging"),
                                     QStringLiteral("syllabusExtraction"), QStringLiteral("anki")};
    return types.contains(type);
}

} // namespace

// User and subject are both in the key, so two accounts on one device keep separate build starts;
// without a user id they go under "anonymous".
QString PlanHomeViewModel::buildStartKey() const
{
    return QStringLiteral("plan.buildStart.") + dependencies_.userId.value_or(QStringLiteral("anonymous")) + u'.' + setId_;
}

QString PlanHomeViewModel::warmupCreditDismissedKey() const
{
    return QStringLiteral("warmupCreditDismissed.") + dependencies_.userId.value_or(QStringLiteral("anonymous")) + u'.'
        + setId_;
}

// The choice is stored before the text is hidden. Without preferences the text is still hidden,
// but nothing is stored.
void PlanHomeViewModel::dismissWarmupCredit()
{
    if (dependencies_.preferences)
        dependencies_.preferences->setBool(PreferenceKey{warmupCreditDismissedKey()}, true);
    assign(warmupCreditText_, std::optional<QString>(), &PlanHomeViewModel::warmupCreditTextChanged);
}

void PlanHomeViewModel::restoreBuildStart()
{
    if (!dependencies_.preferences)
        return;
    const auto seconds = dependencies_.preferences->number(PreferenceKey{buildStartKey()});
    const double now = double(platform_.clock->now().toMSecsSinceEpoch()) / 1000.0;
    // The value is in seconds since the epoch. Zero, a negative number or a time in the future, as
    // after the device clock was set back, is ignored and leaves the start unset.
    if (seconds && *seconds > 0 && *seconds <= now)
        buildStartedAt_ = QDateTime::fromMSecsSinceEpoch(qint64(*seconds * 1000.0), QTimeZone::utc());
}

// Stored and held values go together. A start left behind would make the next build look older
// than stallSeconds at once, and a flag left set would let it count as stalled.
void PlanHomeViewModel::clearBuildStart()
{
    if (dependencies_.preferences)
        dependencies_.preferences->remove(PreferenceKey{buildStartKey()});
    buildStartedAt_.reset();
    sawActiveIngest_ = false;
}

void PlanHomeViewModel::advanceBuildClock() { updateBuildClock(platform_.clock->now()); }

void PlanHomeViewModel::updateBuildClock(const QDateTime& now)
{
    // Set first, because isBuildActive() below judges the live status against buildClock_.
    assign(buildClock_, now, &PlanHomeViewModel::buildClockChanged);
    const QList<ProcessingGeneration> running = processingGenerations();
    // Stays set once work was seen, so a quiet moment between two steps does not look like a build
    // that never began.
    if (!running.isEmpty() || studyCounts().processing > 0)
        sawActiveIngest_ = true;
    // No start is recorded before there is a sign of work, so waiting for material does not count
    // as build time.
    if (!isBuildActive() && !sawActiveIngest_)
        return;
    // The start can only move back. At 100 s with a generation begun at 40 s it becomes 40; the
    // tick at 110 s keeps 40, and a generation begun at 20 s moves it to 20. Invalid or future
    // start times are passed over.
    QDateTime candidate = now;
    for (const ProcessingGeneration& generation : running)
        if (generation.startedAt.isValid() && generation.startedAt <= now && generation.startedAt < candidate)
            candidate = generation.startedAt;
    if (!buildStartedAt_ || candidate < *buildStartedAt_)
        buildStartedAt_ = candidate;
    // Written in seconds, the unit restoreBuildStart() reads.
    if (dependencies_.preferences)
        dependencies_.preferences->setNumber(PreferenceKey{buildStartKey()}, double(buildStartedAt_->toMSecsSinceEpoch()) / 1000.0);
}

void PlanHomeViewModel::loadBuildFiles()
{
    spawn([context = flowContext()] { loadBuildFilesFlow(context); });
}

void PlanHomeViewModel::loadBuildFilesFlow(const FlowContext& context)
{
    struct Repositories {
        std::shared_ptr<SetFilesRepository> files;
        std::shared_ptr<DocumentsRepository> documents;
        std::shared_ptr<QuizzesRepository> quizzes;
    };
    // The flag is tested and set in one visit to the model, so two runs cannot both get through.
    // The shared pointers taken here keep the repositories alive for the reads, whatever happens
    // to the model.
    const Repositories taken = onModel(context.model, [](PlanHomeViewModel& model) {
        if (model.buildFilesLoading_ || !model.dependencies_.setFilesRepository)
            return Repositories{};
        model.buildFilesLoading_ = true;
        return Repositories{model.dependencies_.setFilesRepository, model.dependencies_.documentsRepository,
                            model.dependencies_.quizzesRepository};
    });
    const auto& files = taken.files;
    const auto& documents = taken.documents;
    // Leaves before endOfRun exists; otherwise a refused run would clear the flag of the run still
    // going.
    if (!files)
        return;
    // The run ends on every path, a cancelled one included, so the next run is not locked out.
    struct EndOfRun {
        QPointer<PlanHomeViewModel> model;
        ~EndOfRun() { postToModel(model, [](PlanHomeViewModel& m) { m.buildFilesLoading_ = false; }); }
    } endOfRun{context.model};

    // The three reads run side by side. A failed one yields no value instead of ending the run,
    // and checkCancellation() in the handler keeps a cancelled read from passing as a failed one.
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

    // When the file read failed, the last known files and their progress stay on screen.
    if (fileList) {
        const auto [hasPlan, fallback] = onModel(context.model, [](PlanHomeViewModel& model) {
            return std::make_pair(model.snapshot_ && !model.snapshot_->tasks.isEmpty(), model.buildIngest_);
        });
        // With a plan that has tasks, progress per file is no longer read and the map is emptied.
        const IngestMap ingest = hasPlan ? IngestMap() : loadIngestProgress(context, files, *fileList, fallback);
        checkCancellation();
        onModel(context.model, [fileList, ingest](PlanHomeViewModel& model) {
            model.assign(model.buildFiles_, fileList, &PlanHomeViewModel::buildFilesChanged);
            model.assign(model.buildIngest_, ingest, &PlanHomeViewModel::buildIngestChanged);
        });
    }
    checkCancellation();
    // The fingerprint is taken before the new metadata goes in. After a failed metadata read both
    // are equal, and only a missing overview still asks for a refresh.
    const bool objectivesMoved = onModel(context.model, [metadata](PlanHomeViewModel& model) {
        const auto before = objectivesFingerprint(model.buildMetadata_);
        if (metadata)
            model.assign(model.buildMetadata_, metadata, &PlanHomeViewModel::buildMetadataChanged);
        return model.objectivesAwaitingOverview() || objectivesFingerprint(model.buildMetadata_) != before;
    });
    if (objectivesMoved)
        refreshObjectivesFlow(context, true);
    // Schedules serve only filesOutOfPlanCount(), which gives 0 during an active build, so they
    // are read only when the build is quiet and no plan has tasks.
    const bool readSchedules = onModel(context.model, [hasDocuments = bool(documents)](PlanHomeViewModel& model) {
        return hasDocuments && !(model.snapshot_ && !model.snapshot_->tasks.isEmpty()) && !model.isBuildActive();
    });
    if (readSchedules) {
        try {
            const QMap<QString, SetFileSchedule> schedules = documents->fileSchedules(context.setId);
            onModel(context.model, [schedules](PlanHomeViewModel& model) { model.setBuildSchedules(schedules); });
        } catch (...) {
            checkCancellation();
        }
    }
    warmupPass(context, taken.quizzes, quizList);
    // The clock moves last, so it judges activity by the files and metadata stored in this run.
    onModel(context.model, [](PlanHomeViewModel& model) {
        model.updateBuildClock(model.platform_.clock->now());
        model.startWarmupCreditRefresh();
    });
}

// Starts one read for each study file that is neither ready nor failed, all before waiting for the
// first, so the wait is close to that of the slowest read and not the sum.
PlanHomeViewModel::IngestMap PlanHomeViewModel::loadIngestProgress(const FlowContext& context,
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
                                                // A failed read keeps the last known progress, so a
                                                // step does not fall back to nothing over one lost
                                                // request. A file without an earlier value is left
                                                // out of the map.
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

void PlanHomeViewModel::setBuildSchedules(std::optional<QMap<QString, SetFileSchedule>> schedules)
{
    assign(buildSchedules_, std::move(schedules), &PlanHomeViewModel::buildSchedulesChanged);
}

TaskHandle PlanHomeViewModel::runBuildClock()
{
    // The task captures the context and not the model, so the loop does not depend on the model's
    // lifetime between visits.
    return spawn([context = flowContext()] {
        const auto deadline = context.clock->uptime() + std::chrono::nanoseconds(buildClockSpan);
        for (;;) {
            checkCancellation();
            if (context.clock->uptime() >= deadline)
                return;
            // Called directly and not through loadBuildFiles(), so the pause begins after the load
            // has ended. If another run holds the flag, this returns at once and the loop tries
            // again after the pause.
            loadBuildFilesFlow(context);
            checkCancellation();
            // With tasks in the plan, polling goes on only while objectives are in work or their
            // overview is awaited. Without, it stops once the files are known, the stage is
            // waiting for material and no plan read is running.
            const bool goOn = onModel(context.model, [](PlanHomeViewModel& model) {
                if (model.snapshot_ && !model.snapshot_->tasks.isEmpty()) {
                    const auto& status = model.buildMetadata_ ? model.buildMetadata_->buildStatus : std::nullopt;
                    return (status && status->objectives && status->objectives->hasActiveInflight())
                        || model.objectivesAwaitingOverview();
                }
                return !(model.buildStage() == PlanBuildStage::waitingForMaterial && model.buildFiles_ && !model.isLoading_);
            });
            if (!goOn)
                return;
            context.clock->sleep(buildClockPause);
        }
    });
}

// No value means the files were not read yet; an empty list means they were read and hold no study
// source. buildStage() depends on the difference.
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

// Gives zeros also when the files are not read yet, so a zero total means something only once
// buildFiles_ has a value.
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
        // An overall total decides when there is one: 3 of 5 is running, 5 of 5 is finished
        // whatever the chunks say. Otherwise the chunks decide, and fewer than one chunk in total
        // counts as running.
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
    // Measured against the last tick and not the present moment, so a status can only go stale
    // when updateBuildClock() runs.
    return buildMetadata_ && buildMetadata_->buildStatus && buildMetadata_->buildStatus->isLive(buildClock_);
}

bool PlanHomeViewModel::isBuildActive() const
{
    return !processingGenerations().isEmpty() || studyCounts().processing > 0 || planStillConverging_
        || isBuildStatusLive();
}

// Zero before a start is known, and never negative when the start lies after the last tick.
double PlanHomeViewModel::buildElapsedSeconds() const
{
    if (!buildStartedAt_)
        return 0;
    return std::max(0.0, double(buildStartedAt_->msecsTo(buildClock_)) / 1000.0);
}

// The order of the checks decides: a plan with tasks wins over everything, then what the files
// alone prove, then activity, then time and failed reads.
PlanBuildStage PlanHomeViewModel::buildStage() const
{
    if (snapshot_ && !snapshot_->tasks.isEmpty())
        return PlanBuildStage::ready;
    const bool hasStudyFiles = buildFiles_.has_value();
    const SetFileIngestSummary counts = studyCounts();
    // Narrower than isBuildActive(): converging and live status are left out here because the
    // checks below weigh them separately.
    const bool active = !processingGenerations().isEmpty() || counts.processing > 0;
    const bool live = isBuildStatusLive();
    const bool slow = buildElapsedSeconds() >= stallSeconds;
    const bool failedRead = planReadPresentation_.value == PlanReadPresentation::Case::persistentError;

    // Needs no waiting time: when every study file has failed and nothing runs, the build is
    // stalled at once.
    if (hasStudyFiles && counts.total > 0 && counts.failed == counts.total && !active)
        return PlanBuildStage::stalled;
    if (hasStudyFiles && counts.total == 0 && !active)
        return PlanBuildStage::waitingForMaterial;
    if (planNotConfigured_ && !active)
        return PlanBuildStage::waitingForMaterial;
    // Work under way counts as stalled only when the plan read failed, the status is not live, the
    // plan is not converging and the build is slow. With a failed read and a file in processing,
    // 60 s gives building and 95 s stalled.
    if (active || planStillConverging_)
        return failedRead && !live && !planStillConverging_ && slow ? PlanBuildStage::stalled : PlanBuildStage::building;
    // Work was seen but has gone quiet. Before 90 s this falls through and is still shown as
    // building below.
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

// Gives no estimate once the metadata has a corpus binding or the compose step is done.
std::optional<QString> PlanHomeViewModel::buildRemainingTimeNote() const
{
    if (buildMetadata_ && buildMetadata_->hasCorpusBinding())
        return std::nullopt;
    for (const PlanBuildStep& step : buildSteps())
        if (step.key == PlanBuildStep::Key::compose && step.state == PlanBuildStep::State::done)
            return std::nullopt;
    QList<SetFile> readable;
    // Failed files are left out, so neither their number nor their pages lengthen the estimate.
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
    // The earlier test of buildFiles_ is what allows studyBuildFiles() to be dereferenced here.
    if (!buildFiles_ || buildFiles_->isEmpty() || !studyBuildFiles()->isEmpty())
        return false;
    QSet<QString> ids;
    for (const SetFile& file : *buildFiles_)
        ids.insert(file.id);
    const QList<ProcessingGeneration> running = processingGenerations();
    // Also true when nothing is running, since all_of accepts an empty list; one generation for a
    // file outside the list makes it false.
    return std::all_of(running.cbegin(), running.cend(),
                       [&](const ProcessingGeneration& generation) { return ids.contains(generation.fileHash); });
}

qint64 PlanHomeViewModel::filesOutOfPlanCount() const
{
    // Zero while files or schedules are unknown, and during an active build, so a count appears
    // only once the build is quiet.
    if (!buildFiles_ || !buildSchedules_ || isBuildActive())
        return 0;
    return SetFile::excludedStudyFileCount(*buildFiles_, *buildSchedules_);
}

qint64 PlanHomeViewModel::outOfPlanNoticeCount() const
{
    if (!buildMetadata_)
        return 0;
    const auto& manifest = buildMetadata_->cardsManifest;
    if (!manifest)
        return filesOutOfPlanCount();
    const qint64 cards = manifest->count.value_or(0);
    // The larger of the two counts decides when the summary has a total: a count of 0 with a total
    // of 12 means there are cards and the notice stays at 0. With no manifest at all, the file
    // count is used directly.
    const bool hasCards = manifest->reviewSummaryV1 && manifest->reviewSummaryV1->total
        ? std::max(cards, *manifest->reviewSummaryV1->total) != 0
        : cards > 0;
    return hasCards ? 0 : filesOutOfPlanCount();
}

bool PlanHomeViewModel::canStartPlanBuild() const
{
    const auto files = studyBuildFiles();
    // The stage is also waiting for material when the plan is not configured, so it is not enough
    // alone; at least one study file has to be ready as well.
    return buildStage() == PlanBuildStage::waitingForMaterial && files && SetFileIngestSummary::summarize(*files).ready > 0
        && !planNotConfigured_ && !planStillConverging_;
}

} // namespace sorvel
