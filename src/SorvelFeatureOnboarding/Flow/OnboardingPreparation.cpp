/*
 * Keeps the picture of how far the server has got with the batch, and finds warm-up quizzes made
 * from its files. A refresh reads the files and their progress, then the plan if needed, then the
 * quizzes; a sweep drops quizzes whose attempt is complete and refreshes; the watch repeats the
 * refresh until the batch is ready or the learner leaves the step. These flows make their server
 * calls on copied values and store results in short visits through onModel. They share the loaded
 * quizzes, the finished ids and the one current quiz, which have to change together.
 */
#include "SorvelFeatureOnboarding/Flow/OnboardingPreparation.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/Cancellation.h"
#include "SorvelDomain/Foundation/ModelFlow.h"
#include "SorvelDomain/Repositories/DocumentsRepository.h"
#include "SorvelDomain/Repositories/QuizzesRepository.h"
#include "SorvelDomain/Repositories/SetFilesRepository.h"
#include "SorvelDomain/SubjectBuild/SubjectBuildMetadata.h"
#include "SorvelFeatureOnboarding/Flow/OnboardingFlowPort.h"
#include "SorvelFeatureOnboarding/Flow/OnboardingFlowSupport.h"

#include <algorithm>

namespace sorvel {

namespace {

const QString warmupPrefix = QStringLiteral("warmup:");
// The pause between the end of one refresh and the start of the next: if a refresh takes 3
// seconds, one starts about every 5.
constexpr std::chrono::seconds watchInterval{2};
// Two minutes: how long the watch goes on after the batch is ready while no warm-up quiz has
// turned up.
constexpr qint64 readyWindowMilliseconds = 120'000;

// Files not yet sent have no hash and are left out.
QSet<QString> batchHashes(const OnboardingFlowPort& home)
{
    QSet<QString> hashes;
    for (const OnboardingMaterialFile& file : home.draft().materialBatch())
        if (file.fileHash)
            hashes.insert(*file.fileHash);
    return hashes;
}

// The files whose status no longer feeds warm-up quizzes: not a study source, or failed unready.
QSet<QString> withdrawnHashes(const OnboardingFlowPort& home)
{
    QSet<QString> withdrawn;
    for (const OnboardingMaterialFile& file : home.draft().materialBatch())
        if (file.fileHash && !home.materialRowStatus(file).feedsStudy())
            withdrawn.insert(*file.fileHash);
    return withdrawn;
}

// The caller must pass metadata that holds a value, as only the build status and the plan inside
// it are checked. If either is absent, the plan counts as not served.
bool isServed(const std::optional<SubjectBuildMetadata>& metadata)
{
    return metadata->buildStatus && metadata->buildStatus->plan && metadata->buildStatus->plan->state == QLatin1String("served");
}

} // namespace

OnboardingPreparation::OnboardingPreparation(OnboardingFlowPort& home, QObject* parent) : QObject(parent), home_(home) {}

std::optional<Quiz> OnboardingPreparation::warmupQuizForFile(const OnboardingMaterialFile& file) const
{
    // Checked first because value() returns a default Quiz for an unknown hash, which a caller
    // could take for a real one.
    if (!file.fileHash || !warmupQuizzes_.contains(*file.fileHash))
        return std::nullopt;
    return warmupQuizzes_.value(*file.fileHash);
}

QSet<QString> OnboardingPreparation::hashesWithoutWarmup(const QSet<QString>& hashes) const
{
    QSet<QString> without;
    for (const QString& hash : hashes)
        if (!warmupQuizzes_.contains(hash))
            without.insert(hash);
    return without;
}

void OnboardingPreparation::setPreparationError(std::optional<QString> message)
{
    if (preparationError_ == message)
        return;
    preparationError_ = std::move(message);
    emit changed();
}

// Leaves filesLoaded_ alone; that flag is set by a refresh whose reads succeeded.
void OnboardingPreparation::setPreparationFiles(QList<SetFile> files)
{
    preparationFiles_ = std::move(files);
    emit changed();
}

TaskHandle OnboardingPreparation::refresh()
{
    return home_.spawn([part = QPointer(this)] { refreshFlow(part); });
}

TaskHandle OnboardingPreparation::sweepFinishedWarmups()
{
    return home_.spawn([part = QPointer(this)] { sweepFlow(part); });
}

TaskHandle OnboardingPreparation::watch()
{
    return home_.spawn([part = QPointer(this), flows = home_.flows()] { watchFlow(part, flows); });
}

// Also called directly by the sweep and the watch, inside their own tasks. A failure while reading
// the files ends it with a message, while failures in the plan and quiz reads pass silently and
// are tried again by a later refresh.
void OnboardingPreparation::refreshFlow(const QPointer<OnboardingPreparation>& part)
{
    struct Start {
        QString setId;
        std::shared_ptr<SetFilesRepository> setFiles;
        std::shared_ptr<DocumentsRepository> documents;
        std::shared_ptr<QuizzesRepository> quizzes;
        QSet<QString> hashes;
    };
    const auto start = onModel(part, [](OnboardingPreparation& preparation) -> std::optional<Start> {
        const OnboardingFlowPort& home = preparation.home_;
        const OnboardingFeatureDependencies& dependencies = home.dependencies();
        const auto& setId = home.draft().firstUploadedSetId();
        // Only the subject and the set files repository are required. Without a quiz repository
        // the files are still refreshed and the quiz part is skipped.
        if (!setId || !dependencies.setFilesRepository)
            return std::nullopt;
        return Start{*setId, dependencies.setFilesRepository, dependencies.documentsRepository,
                     dependencies.quizDependencies ? dependencies.quizDependencies->quizzesRepository : nullptr,
                     batchHashes(home)};
    });
    if (!start)
        return;
    const QString& setId = start->setId;

    QList<SetFile> files;
    QMap<QString, UploadIngestProgress> ingest;
    // Reads one after another, never in parallel: the watch's cadence bounds how often.
    if (const std::exception_ptr failure = failureOf([&] {
            // The list itself is not used here, but a failure ends the refresh like one in the
            // other reads.
            if (start->documents)
                start->documents->listDocuments(setId);
            files = start->setFiles->fetchSetFilesWithPlanConfig(setId);
            for (const QString& hash : start->hashes)
                if (const auto progress = start->setFiles->fetchUploadIngestProgress(setId, hash))
                    ingest.insert(hash, *progress);
        })) {
        const QString message = FeatureLog::userMessage(failure);
        onModel(part, [&](OnboardingPreparation& preparation) {
            // The progress is cleared, while the last file list and the loaded quizzes stay as
            // they were.
            preparation.preparationIngest_.clear();
            preparation.preparationError_ = message;
            emit preparation.changed();
        });
        return;
    }
    // The reads can end after the task was cancelled; their results are then dropped before they
    // replace anything.
    if (isCancelled())
        return;

    const bool checksPlan = onModel(part, [&](OnboardingPreparation& preparation) {
        OnboardingFlowPort& home = preparation.home_;
        preparation.preparationIngest_ = ingest;
        preparation.preparationFiles_ = files;
        preparation.filesLoaded_ = true;
        preparation.preparationError_.reset();
        emit preparation.changed();
        // Called after the new files and progress are stored, so that it judges the fresh state.
        // The plan is then asked for only on the materials step, after a first look, and until it
        // has been served once.
        home.syncMaterialPreparationComplete();
        return home.currentStep() == OnboardingStep::materials && home.hasFirstLook() && !preparation.planServed_;
    });
    if (checksPlan) {
        std::optional<SubjectBuildMetadata> metadata;
        // On failure planServed_ keeps its value, so the next refresh asks again.
        failureOf([&] { metadata = start->setFiles->fetchSubjectBuildMetadata(setId); });
        if (metadata)
            onModel(part, [&](OnboardingPreparation& preparation) {
                preparation.planServed_ = isServed(metadata);
                emit preparation.changed();
            });
    }

    const QSet<QString> candidates = onModel(part, [](OnboardingPreparation& preparation) {
        const OnboardingFlowPort& home = preparation.home_;
        const QSet<QString> withdrawn = withdrawnHashes(home);
        // A copy, because the loop removes entries from the member map while it walks.
        const QMap<QString, Quiz> loaded = preparation.warmupQuizzes_;
        for (auto entry = loaded.begin(); entry != loaded.end(); ++entry) {
            if (!withdrawn.contains(entry.key()))
                continue;
            preparation.warmupQuizzes_.remove(entry.key());
            if (preparation.warmupQuiz_ && preparation.warmupQuiz_->id == entry->id)
                preparation.warmupQuiz_.reset();
        }
        emit preparation.changed();
        // Take hashes a, b and c, with c withdrawn and a's quiz loaded. After a first look only b
        // is wanted; before one, nothing is while a's quiz is the current one.
        QSet<QString> wanted = batchHashes(home) - withdrawn;
        // Before any first look only one warm-up quiz is offered at a time.
        if (home.hasFirstLook())
            wanted = preparation.hashesWithoutWarmup(wanted);
        else if (preparation.warmupQuiz_)
            wanted.clear();
        return wanted;
    });
    if (candidates.isEmpty() || !start->quizzes)
        return;
    QList<Quiz> listed;
    if (failureOf([&] { listed = start->quizzes->listQuizzes(setId); }))
        return;

    for (const Quiz& quiz : listed) {
        if (!quiz.id.startsWith(warmupPrefix) || !quiz.fileHash || !candidates.contains(*quiz.fileHash))
            continue;
        const QString hash = *quiz.fileHash;
        // Asked afresh for each quiz, since a sweep or another refresh may have loaded or finished
        // one while this flow was reading.
        const bool considered = onModel(part, [&](OnboardingPreparation& preparation) {
            return !preparation.finishedWarmupIds_.contains(quiz.id) && !preparation.warmupQuizzes_.contains(hash);
        });
        if (!considered)
            continue;
        Quiz full;
        // A quiz that cannot be read or is not ready is passed over without a mark, so a later
        // refresh looks at it again.
        if (failureOf([&] { full = start->quizzes->readQuiz(setId, quiz.id); }) || !full.isReady())
            continue;
        if (start->quizzes->isAttemptCompleted(setId, quiz.id)) {
            // Remembered so that later refreshes skip the quiz without reading it. A finished id
            // also lets the watch end once the batch is ready.
            onModel(part, [&](OnboardingPreparation& preparation) { preparation.finishedWarmupIds_.insert(quiz.id); });
            continue;
        }
        // The file may have left the batch or been withdrawn during the read, so it is checked
        // again before the quiz is kept. Empty means not kept, try the next; false means kept,
        // stop here; true means kept, look for more.
        const std::optional<bool> goesOn = onModel(part, [&](OnboardingPreparation& preparation) -> std::optional<bool> {
            const OnboardingFlowPort& home = preparation.home_;
            const auto& batch = home.draft().materialBatch();
            const bool usable = std::any_of(batch.begin(), batch.end(), [&](const OnboardingMaterialFile& file) {
                return file.fileHash == hash && home.materialRowStatus(file).feedsStudy();
            });
            if (!usable)
                return std::nullopt;
            preparation.warmupQuizzes_.insert(hash, full);
            // The first quiz kept becomes the current one, and later ones do not push it aside.
            if (!preparation.warmupQuiz_)
                preparation.warmupQuiz_ = full;
            emit preparation.changed();
            // Before any first look one warm-up quiz per run.
            return home.hasFirstLook();
        });
        if (goesOn && !*goesOn)
            return;
    }
}

void OnboardingPreparation::sweepFlow(const QPointer<OnboardingPreparation>& part)
{
    struct Start {
        QString setId;
        std::shared_ptr<QuizzesRepository> quizzes;
        QMap<QString, Quiz> loaded;
    };
    const auto start = onModel(part, [](OnboardingPreparation& preparation) -> std::optional<Start> {
        const OnboardingFeatureDependencies& dependencies = preparation.home_.dependencies();
        const auto& setId = preparation.home_.draft().firstUploadedSetId();
        if (!setId || !dependencies.quizDependencies || !dependencies.quizDependencies->quizzesRepository)
            return std::nullopt;
        // The loaded quizzes are copied, so the attempts can be checked outside the model while
        // other flows change the map.
        return Start{*setId, dependencies.quizDependencies->quizzesRepository, preparation.warmupQuizzes_};
    });
    if (!start)
        return;
    bool finished = false;
    for (auto entry = start->loaded.begin(); entry != start->loaded.end(); ++entry) {
        if (!start->quizzes->isAttemptCompleted(start->setId, entry->id))
            continue;
        finished = true;
        onModel(part, [&](OnboardingPreparation& preparation) {
            // Marked and removed in one visit, so no refresh can find the quiz gone but not yet
            // known as finished.
            preparation.finishedWarmupIds_.insert(entry->id);
            preparation.warmupQuizzes_.remove(entry.key());
            if (preparation.warmupQuiz_ && preparation.warmupQuiz_->id == entry->id)
                preparation.warmupQuiz_.reset();
            emit preparation.changed();
        });
    }
    // One refresh after the whole loop, to look for quizzes in place of the finished ones. If none
    // was finished, there is nothing to replace.
    if (finished)
        refreshFlow(part);
}

void OnboardingPreparation::watchFlow(const QPointer<OnboardingPreparation>& part, const OnboardingFlows& flows)
{
    // Empty means there is no batch to watch, true that some file is still unsent, false that all
    // are sent.
    const auto start = onModel(part, [](OnboardingPreparation& preparation) -> std::optional<bool> {
        OnboardingFlowPort& home = preparation.home_;
        const auto& batch = home.draft().materialBatch();
        if (batch.isEmpty())
            return std::nullopt;
        const bool allSent =
            std::all_of(batch.begin(), batch.end(), [](const OnboardingMaterialFile& file) { return file.fileHash.has_value(); });
        // With every file sent no transfer is started below, so the poll that a transfer would
        // schedule is scheduled here, unless one already is.
        if (!home.uploadIdentityPollScheduled() && allSent)
            home.scheduleUploadIdentityPoll(OnboardingFlowPort::pollInterval, OnboardingFlowPort::pollWindow);
        return !allSent;
    });
    if (!start)
        return;
    if (*start)
        flows.transferMaterials();
    const auto clock = onModel(part, [](OnboardingPreparation& preparation) { return preparation.home_.services().clock; });
    std::optional<QDateTime> readyAt;
    for (;;) {
        checkCancellation();
        // Checked before the refresh, so that a learner who has left the step causes no further
        // reads.
        const bool left = onModel(part, [](OnboardingPreparation& preparation) {
            return preparation.home_.currentStep() != OnboardingStep::materials;
        });
        if (left)
            return;
        // Called directly and not through refresh(), so the round waits for it and the check below
        // judges its result.
        refreshFlow(part);
        const bool done = onModel(part, [&](OnboardingPreparation& preparation) {
            const OnboardingFlowPort& home = preparation.home_;
            const auto& batch = home.draft().materialBatch();
            // Files that are not a study source do not hold the batch back; the others must be
            // ready, and the draft must be marked complete as well.
            const bool ready = home.draft().materialPreparationComplete &&
                               std::all_of(batch.begin(), batch.end(), [&](const OnboardingMaterialFile& file) {
                                   const MaterialPreparationStatus status = home.materialRowStatus(file);
                                   return !status.studySource || status.fileReady;
                               });
            if (!ready) {
                // Forgets the earlier moment, so the window counts from the latest time the batch
                // became ready. Ready at 10 s, not at 30 s and ready again at 40 s, it runs out
                // after 160 s.
                readyAt.reset();
                return false;
            }
            if (!readyAt)
                readyAt = home.now();
            // Once ready, the watch ends as soon as a warm-up quiz is there or one was finished.
            // Failing both, it ends when more than 120000 ms have passed; at exactly 120000 it
            // goes one more round.
            return preparation.warmupQuiz_.has_value() || !preparation.finishedWarmupIds_.isEmpty() ||
                   readyAt->msecsTo(home.now()) > readyWindowMilliseconds;
        });
        if (done)
            return;
        clock->sleep(watchInterval);
    }
}

} // namespace sorvel
