/*
 * Collects the files, ingest progress, build metadata and running generations of one subject and
 * derives the build's stage, steps, elapsed time and notices from them. A polling task repeats a
 * load flow that reads the repositories in child tasks and stores the results through onPart
 * steps. The getters compute from those stored fields on every call, so they are only as fresh as
 * the last pass. Each pass ends with updateBuildClock, because the elapsed time and the stall
 * decisions rest on the clock and the start time it keeps.
 */
#include "SorvelFeaturePlan/PlanHomeBuild.h"

#include "SorvelDomain/Core/PreferencesStore.h"
#include "SorvelDomain/Foundation/ChildTask.h"
#include "SorvelDomain/Repositories/DocumentsRepository.h"
#include "SorvelDomain/Repositories/QuizzesRepository.h"
#include "SorvelDomain/Repositories/SetFilesRepository.h"
#include "SorvelFeaturePlan/PlanHomeFlowContext.h"
#include "SorvelFeaturePlan/PlanHomePort.h"
#include "SorvelFeaturePlan/PlanReadPresentation.h"

#include <QSet>
#include <algorithm>
#include <chrono>

namespace sorvel {

namespace {

using namespace std::chrono_literals;

constexpr double stallSeconds = 90;
constexpr auto buildClockPause = 10s;
// Bounds one polling run: with 10 s pauses that is at most 270 passes, and fewer once the time of
// the reads is added.
constexpr auto buildClockSpan = 2700s;

bool isBuildGeneration(const QString& type)
{
    static const QSet<QString> types{QStringLiteral("ocr"),     QStringLiteral("flashcard"),
                                     QStringLiteral("quiz"),    QStringLiteral("tagging"),
                                     QStringLiteral("syllabusExtraction"), QStringLiteral("anki")};
    return types.contains(type);
}

} // namespace

PlanHomeBuild::PlanHomeBuild(PlanHomePort& home, QObject* parent) : QObject(parent), home_(home)
{
    buildClock_ = home_.platform().clock->now();
    restoreBuildStart();
}

PlanHomeBuild::~PlanHomeBuild() = default;

bool PlanHomeBuild::hasPlanTasks() const
{
    const std::optional<SubjectPlanSnapshot>& shown = home_.snapshot();
    return shown && !shown->tasks.isEmpty();
}

// The key holds both user and set, so accounts sharing the same preferences keep separate start
// times. Without a user id the middle part is "anonymous".
QString PlanHomeBuild::buildStartKey() const
{
    return QStringLiteral("plan.buildStart.") + home_.dependencies().userId.value_or(QStringLiteral("anonymous")) + u'.' + home_.setId();
}

void PlanHomeBuild::restoreBuildStart()
{
    if (!home_.dependencies().preferences)
        return;
    const auto seconds = home_.dependencies().preferences->number(PreferenceKey{buildStartKey()});
    const double now = double(home_.platform().clock->now().toMSecsSinceEpoch()) / 1000.0;
    // The value is in seconds since the epoch. Zero, negative and future values are ignored, so a
    // restored start is never later than the present.
    if (seconds && *seconds > 0 && *seconds <= now)
        buildStartedAt_ = QDateTime::fromMSecsSinceEpoch(qint64(*seconds * 1000.0), QTimeZone::utc());
}

void PlanHomeBuild::clearBuildStart()
{
    if (home_.dependencies().preferences)
        home_.dependencies().preferences->remove(PreferenceKey{buildStartKey()});
    buildStartedAt_.reset();
    // The flag has to go along with the start time. If it stayed set, the next updateBuildClock
    // would pass its early return and store a new start although nothing is running.
    sawActiveIngest_ = false;
}

void PlanHomeBuild::advanceBuildClock() { updateBuildClock(home_.platform().clock->now()); }

void PlanHomeBuild::updateBuildClock(const QDateTime& now)
{
    // The clock moves first, since isBuildActive below judges the live status against buildClock_.
    // It also moves when no build is running.
    setPublished(*this, buildClock_, now);
    const QList<ProcessingGeneration> running = processingGenerations();
    if (!running.isEmpty() || studyCounts().processing > 0)
        sawActiveIngest_ = true;
    if (!isBuildActive() && !sawActiveIngest_)
        return;
    // The candidate is the earliest valid start among the running generations, or now if there is
    // none. Starts in the future are skipped.
    QDateTime candidate = now;
    for (const ProcessingGeneration& generation : running)
        if (generation.startedAt.isValid() && generation.startedAt <= now && generation.startedAt < candidate)
            candidate = generation.startedAt;
    // A known start only gives way to an earlier one. With 10:05 stored, a generation started at
    // 10:02 moves it to 10:02, while one started at 10:07 changes nothing, so the elapsed time
    // does not restart with each new generation.
    if (!buildStartedAt_ || candidate < *buildStartedAt_)
        buildStartedAt_ = candidate;
    if (home_.dependencies().preferences)
        home_.dependencies().preferences->setNumber(PreferenceKey{buildStartKey()}, double(buildStartedAt_->toMSecsSinceEpoch()) / 1000.0);
}

void PlanHomeBuild::loadBuildFiles()
{
    home_.spawn([context = home_.flowContext(this), flows = home_.flows()] { loadBuildFilesFlow(context, flows); });
}

void PlanHomeBuild::loadBuildFilesFlow(const FlowContext& context, const PlanHomeFlows& flows)
{
    struct Repositories {
        std::shared_ptr<SetFilesRepository> files;
        std::shared_ptr<DocumentsRepository> documents;
        std::shared_ptr<QuizzesRepository> quizzes;
    };
    // The loading flag is checked and set in the same step, so overlapping runs do not both
    // proceed. Empty repositories tell the flow to leave.
    const Repositories taken = onPart(context, [](PlanHomeBuild& build) {
        if (build.buildFilesLoading_ || !build.home_.dependencies().setFilesRepository)
            return Repositories{};
        build.buildFilesLoading_ = true;
        return Repositories{build.home_.dependencies().setFilesRepository, build.home_.dependencies().documentsRepository,
                            build.home_.dependencies().quizzesRepository};
    });
    const auto& files = taken.files;
    const auto& documents = taken.documents;
    // This return must stay ahead of endOfRun. A run turned away here would otherwise clear the
    // flag that belongs to the run still in progress.
    if (!files)
        return;
    // The run ends on every path, a cancelled one included, so the next run is not locked out.
    struct EndOfRun {
        QPointer<PlanHomeBuild> part;
        ~EndOfRun() { postToModel(part, [](PlanHomeBuild& build) { build.buildFilesLoading_ = false; }); }
    } endOfRun{context.part};

    // All three reads are set up before the first result is collected. Each one turns its own
    // failure into an empty optional, so one failed read does not discard what the others bring.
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

    // After a failed file read the previous list and ingest map stay in place. An empty list, by
    // contrast, is a result and replaces them.
    if (fileList) {
        const auto [hasPlan, fallback] = onPart(context, [](PlanHomeBuild& build) {
            return std::make_pair(build.hasPlanTasks(), build.buildIngest_);
        });
        // Once the plan has tasks, per-file progress is no longer read and the stored map is
        // emptied.
        const IngestMap ingest = hasPlan ? IngestMap() : loadIngestProgress(context, files, *fileList, fallback);
        checkCancellation();
        onPart(context, [fileList, ingest](PlanHomeBuild& build) {
            setPublished(build, build.buildFiles_, fileList);
            setPublished(build, build.buildIngest_, ingest);
        });
    }
    checkCancellation();
    const bool objectivesMoved = onPart(context, [metadata](PlanHomeBuild& build) {
        const auto fingerprint = [](const std::optional<SubjectBuildMetadata>& read) {
            return PlanBuildSteps::objectivesFingerprint(read ? read->buildStatus : std::nullopt);
        };
        // The fingerprint must be taken before the new metadata is stored, or the comparison below
        // would never see a change. A failed metadata read leaves both fingerprints equal, so only
        // a pending overview then triggers the refresh.
        const auto before = fingerprint(build.buildMetadata_);
        if (metadata)
            setPublished(build, build.buildMetadata_, metadata);
        return build.home_.objectivesAwaitingOverview()
            || fingerprint(build.buildMetadata_) != before;
    });
    if (objectivesMoved)
        flows.refreshObjectives(true);
    // Schedules matter only for an idle subject without a plan; filesOutOfPlanCount returns 0
    // while a build is active.
    const bool readSchedules = onPart(context, [hasDocuments = bool(documents)](PlanHomeBuild& build) {
        return hasDocuments && !build.hasPlanTasks() && !build.isBuildActive();
    });
    if (readSchedules) {
        try {
            const QMap<QString, SetFileSchedule> schedules = documents->fileSchedules(context.setId);
            onPart(context, [schedules](PlanHomeBuild& build) { build.setBuildSchedules(schedules); });
        } catch (...) {
            checkCancellation();
        }
    }
    flows.warmupPass(taken.quizzes, quizList);
    // Comes last because the clock update decides from the files and metadata stored above whether
    // a build is under way.
    onPart(context, [](PlanHomeBuild& build) {
        build.updateBuildClock(build.home_.platform().clock->now());
        build.home_.refreshWarmupCredit();
    });
}

PlanHomeBuild::IngestMap PlanHomeBuild::loadIngestProgress(const FlowContext& context,
                                                           const std::shared_ptr<SetFilesRepository>& repository,
                                                           const QList<SetFile>& files, const IngestMap& fallback)
{
    std::vector<std::pair<QString, ChildTask<std::optional<UploadIngestProgress>>>> reads;
    for (const SetFile& file : files) {
        // Files that are ready or failed have no progress left to follow, so only the study files
        // in between cost a request.
        if (!file.isStudySource() || file.ingestState == SetFileIngestState::ready || file.ingestState == SetFileIngestState::failed)
            continue;
        reads.emplace_back(file.id, ChildTask<std::optional<UploadIngestProgress>>(
                                        [repository, setId = context.setId, id = file.id, fallback]() -> std::optional<UploadIngestProgress> {
                                            try {
                                                return repository->fetchUploadIngestProgress(setId, id);
                                            } catch (...) {
                                                checkCancellation();
                                                // A failed read keeps the progress known from the
                                                // previous pass, so a passing error does not make a
                                                // file's progress vanish. A file without an earlier
                                                // entry is left out of the map.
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

// Runs the load flow at once and then after each pause, until the deadline passes or the state
// just loaded gives no reason to go on. The caller gets the handle of the spawned task.
TaskHandle PlanHomeBuild::runBuildClock()
{
    return home_.spawn([context = home_.flowContext(this), flows = home_.flows()] {
        const auto deadline = context.clock->uptime() + std::chrono::nanoseconds(buildClockSpan);
        for (;;) {
            checkCancellation();
            if (context.clock->uptime() >= deadline)
                return;
            loadBuildFilesFlow(context, flows);
            checkCancellation();
            const bool goOn = onPart(context, [](PlanHomeBuild& build) {
                // With tasks present, polling goes on only for the objectives: while some are in
                // flight or their overview is awaited.
                if (build.hasPlanTasks()) {
                    const auto& status = build.buildMetadata_ ? build.buildMetadata_->buildStatus : std::nullopt;
                    return (status && status->objectives && status->objectives->hasActiveInflight())
                        || build.home_.objectivesAwaitingOverview();
                }
                // Without tasks, polling ends only when the subject waits for material, the file
                // list has been read and the home is not loading. A file list that has never been
                // read therefore keeps the polling alive.
                return !(build.buildStage() == PlanBuildStage::waitingForMaterial && build.buildFiles_
                         && !build.home_.isLoading());
            });
            if (!goOn)
                return;
            context.clock->sleep(buildClockPause);
        }
    });
}

// An empty optional means the files have not been read yet, while an empty list means none of them
// is a study source. buildStage needs that difference, so the two must not be merged.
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
    if (!home_.dependencies().processingGenerationsProvider)
        return running;
    for (const ProcessingGeneration& generation : home_.dependencies().processingGenerationsProvider()) {
        if (generation.flashcardSetId != home_.setId() || !isBuildGeneration(generation.generationType))
            continue;
        // A positive overall total takes precedence over the chunk counters: 5 of 8 done is
        // running, 8 of 8 is finished whatever the chunks say. Without one, a generation with no
        // chunks yet counts as running, and 3 of 3 chunks as finished.
        const bool stillRunning = generation.overallTotal && *generation.overallTotal > 0
            ? generation.overallDone.value_or(0) < *generation.overallTotal
            : generation.totalChunks < 1 || generation.processedChunks < generation.totalChunks;
        if (stillRunning)
            running.append(generation);
    }
    return running;
}

// Liveness is measured against buildClock_ and not the current time, so the answer can go stale
// between clock updates.
bool PlanHomeBuild::isBuildStatusLive() const
{
    return buildMetadata_ && buildMetadata_->buildStatus && buildMetadata_->buildStatus->isLive(buildClock_);
}

bool PlanHomeBuild::isBuildActive() const
{
    return !processingGenerations().isEmpty() || studyCounts().processing > 0 || home_.planStillConverging()
        || isBuildStatusLive();
}

double PlanHomeBuild::buildElapsedSeconds() const
{
    if (!buildStartedAt_)
        return 0;
    // Clamped at zero, as the start can lie after the last clock update.
    return std::max(0.0, double(buildStartedAt_->msecsTo(buildClock_)) / 1000.0);
}

// The checks are ordered and the first match wins: tasks settle it as ready, then come the cases
// decided by the files alone, then activity, and last the status and the remembered ingest. Moving
// one changes the stage wherever several conditions hold together.
PlanBuildStage PlanHomeBuild::buildStage() const
{
    if (hasPlanTasks())
        return PlanBuildStage::ready;
    const bool hasStudyFiles = buildFiles_.has_value();
    const SetFileIngestSummary counts = studyCounts();
    const bool active = !processingGenerations().isEmpty() || counts.processing > 0;
    const bool live = isBuildStatusLive();
    // The limit is inclusive: 90.0 s is slow, 89.9 s is not. Without a start time the elapsed time
    // is 0, so such a build is never slow.
    const bool slow = buildElapsedSeconds() >= stallSeconds;
    const bool failedRead = home_.planReadPresentation().value == PlanReadPresentation::Case::persistentError;

    if (hasStudyFiles && counts.total > 0 && counts.failed == counts.total && !active)
        return PlanBuildStage::stalled;
    if (hasStudyFiles && counts.total == 0 && !active)
        return PlanBuildStage::waitingForMaterial;
    if (home_.planNotConfigured() && !active)
        return PlanBuildStage::waitingForMaterial;
    // Activity normally means building. With a failed plan read, no live status and no converging
    // plan, an active build at 60 s is still building, but at 120 s it is stalled.
    if (active || home_.planStillConverging())
        return failedRead && !live && !home_.planStillConverging() && slow ? PlanBuildStage::stalled : PlanBuildStage::building;
    if (!live && sawActiveIngest_ && slow)
        return PlanBuildStage::stalled;
    // A status that is not live gets here only if no active ingest was seen, for example when the
    // start time was restored from preferences and nothing has run since.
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
    // The note disappears once the corpus is bound or the compose step is done.
    if (buildMetadata_ && buildMetadata_->hasCorpusBinding())
        return std::nullopt;
    for (const PlanBuildStep& step : buildSteps())
        if (step.key == PlanBuildStep::Key::compose && step.state == PlanBuildStep::State::done)
            return std::nullopt;
    QList<SetFile> readable;
    for (const SetFile& file : studyBuildFiles().value_or(QList<SetFile>())) {
        const auto entry = buildIngest_.constFind(file.id);
        const auto ingest = entry == buildIngest_.cend() ? std::nullopt : std::optional(*entry);
        // Failed files are left out of both the file count and the page total: with 5 study files
        // of which 2 failed, the estimate rests on 3.
        if (PlanBuildSteps::fileState(file, ingest) != PlanBuildSteps::FileState::failed)
            readable.append(file);
    }
    return PlanBuildSteps::remainingTimeNote(readable.size(), PlanBuildSteps::totalPages(readable, buildIngest_),
                                             buildElapsedSeconds());
}

bool PlanHomeBuild::onlyGenerationsPending() const
{
    // The order of the tests matters: studyBuildFiles has a value only when buildFiles_ does, so
    // the dereference relies on the first test.
    if (!buildFiles_ || buildFiles_->isEmpty() || !studyBuildFiles()->isEmpty())
        return false;
    QSet<QString> ids;
    for (const SetFile& file : *buildFiles_)
        ids.insert(file.id);
    const QList<ProcessingGeneration> running = processingGenerations();
    // A generation is matched to a file by comparing its fileHash with the file's id. With nothing
    // running, all_of is true and so is the result.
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
    // Without a manifest the file count is reported as it is. With one, existing cards suppress
    // the notice.
    const auto& manifest = buildMetadata_->cardsManifest;
    if (!manifest)
        return filesOutOfPlanCount();
    const qint64 cards = manifest->count.value_or(0);
    // The larger of the two numbers decides: a missing count with a review total of 12 gives
    // max(0, 12), so cards exist and the result is 0.
    const bool hasCards = manifest->reviewSummaryV1 && manifest->reviewSummaryV1->total
        ? std::max(cards, *manifest->reviewSummaryV1->total) != 0
        : cards > 0;
    return hasCards ? 0 : filesOutOfPlanCount();
}

bool PlanHomeBuild::canStartPlanBuild() const
{
    const auto files = studyBuildFiles();
    // The unconfigured plan is tested separately because buildStage also reports
    // waitingForMaterial for it, even when files are ready.
    return buildStage() == PlanBuildStage::waitingForMaterial && files && SetFileIngestSummary::summarize(*files).ready > 0
        && !home_.planNotConfigured() && !home_.planStillConverging();
}

} // namespace sorvel

#include "moc_PlanHomeBuild.cpp"
