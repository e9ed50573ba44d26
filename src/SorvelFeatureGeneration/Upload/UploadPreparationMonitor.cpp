/*
 * Polls the state of a subject's files in a spawned flow and feeds the results back to the
 * monitor. The loop in start() runs refresh() again and again; its repository reads happen in the
 * flow, and the monitor's fields are touched only inside the onModel() steps, which reach it
 * through a weak pointer. A pass stores plans and the reconciled list first, then files and ingest
 * progress, then looks for warm-up quizzes. The running flag and the generation number together
 * keep one loop current, so whatever needs fresh state calls startIfNeeded().
 */
#include "SorvelFeatureGeneration/Upload/UploadPreparationMonitor.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/ModelFlow.h"
#include "SorvelDomain/Repositories/DocumentsRepository.h"
#include "SorvelDomain/Repositories/QuizzesRepository.h"
#include "SorvelDomain/Repositories/SetFilesRepository.h"
#include "SorvelDomain/Repositories/UploadsRepository.h"
#include "SorvelFeatureGeneration/Upload/UploadItemReconciliation.h"

namespace sorvel {

namespace {

// Runs a read whose failure the pass absorbs; a cancellation still ends the flow.
template <class Read>
bool attempt(Read read, std::exception_ptr& failure)
{
    try {
        read();
        return true;
    } catch (const CancellationError&) {
        // This handler must stand before the catch-all; otherwise a cancelled flow would count as
        // a failed read and go on polling.
        throw;
    } catch (...) {
        // Written only on failure, so callers read it only after a false answer; a later failure
        // overwrites an earlier one.
        failure = std::current_exception();
        return false;
    }
}

// The prefix is matched with its case and colon: "warmup:42" passes, "Warmup:42" and "warmup42" do
// not.
bool isWarmupQuizId(const QString& id) { return id.startsWith(QLatin1String("warmup:")); }

} // namespace

// The port is kept by reference, so it must outlive the monitor.
UploadPreparationMonitor::UploadPreparationMonitor(UploadFlowPort& home, QObject* parent) : QObject(parent), home_(home)
{
    server_.setId = home_.setId();
    server_.generations = home_.dependencies().processingGenerationsProvider;
}

bool UploadPreparationMonitor::hasFirstLook() const
{
    const QList<UploadItem>& items = home_.items();
    return std::any_of(items.cbegin(), items.cend(), [this](const UploadItem& item) { return server_.firstLook(item).has_value(); });
}

bool UploadPreparationMonitor::isPending() const
{
    const QList<UploadItem>& items = home_.items();
    // An item without a hash does not count as pending. A ready file, a failed one and one without
    // a hash give false; a ready file beside one still in preparation gives true.
    return std::any_of(items.cbegin(), items.cend(), [&](const UploadItem& item) {
        if (!item.fileHash)
            return false;
        const MaterialPreparationStatus state = status(item);
        return state.stage != MaterialPreparationStatus::Stage::ready && !state.failed;
    });
}

// Answers whether to poll again. The flag is cleared only by the current loop: one started as
// generation 3 leaves it alone once generation 4 has begun.
bool UploadPreparationMonitor::finish(quint64 generation)
{
    const bool pending = isPending();
    if (!pending && monitorGeneration_ == generation)
        monitorRunning_ = false;
    return pending;
}

void UploadPreparationMonitor::startIfNeeded()
{
    if (monitorRunning_)
        return;
    // Set before the flow is spawned, so further calls, such as those after successful retries,
    // don't add a second loop.
    monitorRunning_ = true;
    start(++monitorGeneration_);
}

void UploadPreparationMonitor::start(quint64 generation)
{
    // The flow works on copies of the dependencies and the id, so it need not go back to the port
    // for them between reads.
    Inputs in{.dependencies = home_.dependencies(), .setId = home_.setId(), .generation = generation};
    home_.spawn([part = QPointer(this), in, clock = home_.services().clock] {
        for (;;) {
            // Asked before each pass, so after the last surface is hidden the loop ends at its
            // next turn and not at once. A surface shown within that time simply keeps it going.
            const bool shown = onModel(part, [generation = in.generation](UploadPreparationMonitor& monitor) {
                if (monitor.home_.shownSurfaces() > 0)
                    return true;
                // Cleared in the same step as the check, so a later startIfNeeded() finds the flag
                // down and starts a new loop.
                if (monitor.monitorGeneration_ == generation)
                    monitor.monitorRunning_ = false;
                return false;
            });
            if (!shown || !refresh(part, in))
                return;
            // The wait comes after the pass, so a pass that takes 2 s puts the starts of two
            // passes 5 s apart.
            clock->sleep(interval);
        }
    });
}

bool UploadPreparationMonitor::refresh(const QPointer<UploadPreparationMonitor>& part, const Inputs& in)
{
    const auto& setFiles = in.dependencies.setFilesRepository;
    const QString& setId = in.setId;
    const quint64 generation = in.generation;
    // Without a files repository there is nothing to follow, so the loop ends without an error.
    if (!setFiles)
        return onModel(part, [generation](UploadPreparationMonitor& monitor) {
            if (monitor.monitorGeneration_ == generation)
                monitor.monitorRunning_ = false;
            return false;
        });
    // Only the error is replaced, so what earlier steps and passes stored stays on view. Polling
    // goes on only if finish() still finds a pending file.
    const auto failed = [&](const std::exception_ptr& error) {
        const QString message = FeatureLog::userMessage(error);
        return onModel(part, [message, generation](UploadPreparationMonitor& monitor) {
            monitor.preparationError_ = message;
            monitor.home_.publish();
            return monitor.finish(generation);
        });
    };

    std::exception_ptr failure;
    if (const auto documents = in.dependencies.documentsRepository) {
        if (!attempt([&] { documents->listDocuments(setId); }, failure))
            return failed(failure);
    }
    QList<SetFile> files;
    if (!attempt([&] { files = setFiles->fetchSetFilesWithPlanConfig(setId); }, failure))
        return failed(failure);
    QList<PdfUploadPlanStatus> plans;
    if (!attempt([&] { plans = in.dependencies.uploadsRepository->preparationPlans(setId); }, failure))
        return failed(failure);

    // Hashes are collected after the reconciliation, because it can change the list and the
    // progress reads below must cover the result. Being a set, it has two items with the same hash
    // read once.
    const QSet<QString> hashes = onModel(part, [files, plans](UploadPreparationMonitor& monitor) {
        UploadFlowPort& home = monitor.home_;
        monitor.server_.plans = plans;
        home.setItems(UploadItemReconciliation::reconcileWithServer(home.items(), files, plans, home.dismissed(),
                                                                    home.isUploading(), [&home] { return home.newId(); }));
        home.persistSession();
        home.publish();
        QSet<QString> hashes;
        for (const UploadItem& item : home.items()) {
            if (item.fileHash)
                hashes.insert(*item.fileHash);
        }
        return hashes;
    });

    // Filled locally and stored only when the whole loop succeeds: if the third of five reads
    // throws, the previous pass's progress stays as it was.
    QMap<QString, UploadIngestProgress> ingest;
    const bool ingestRead = attempt(
        [&] {
            for (const QString& hash : hashes) {
                if (const auto progress = setFiles->fetchUploadIngestProgress(setId, hash))
                    ingest.insert(hash, *progress);
            }
        },
        failure);
    if (!ingestRead)
        return failed(failure);

    // Files, progress and the cleared error are stored in one step, so a publish does not show new
    // files with old progress. The error goes only here, after all the required reads have
    // succeeded.
    const bool asksPlan = onModel(part, [files, ingest](UploadPreparationMonitor& monitor) {
        monitor.server_.files = files;
        monitor.server_.ingest = ingest;
        monitor.preparationError_.reset();
        monitor.home_.publish();
        return monitor.hasFirstLook() && !monitor.planServed_;
    });
    if (asksPlan) {
        std::optional<SubjectBuildMetadata> metadata;
        // A failure here is absorbed without an error line; the flag stays false, so the next pass
        // asks again.
        if (attempt([&] { metadata = setFiles->fetchSubjectBuildMetadata(setId); }, failure) && metadata) {
            const bool served = metadata->buildStatus && metadata->buildStatus->plan &&
                                metadata->buildStatus->plan->state == QLatin1String("served");
            if (served)
                onModel(part, [](UploadPreparationMonitor& monitor) {
                    monitor.planServed_ = true;
                    monitor.home_.publish();
                });
        }
    }
    // Runs before finish(), so the pass that finds the last file done still looks for quizzes
    // before polling stops.
    searchWarmups(part, in, hashes);
    return onModel(part, [generation](UploadPreparationMonitor& monitor) { return monitor.finish(generation); });
}

QSet<QString> UploadPreparationMonitor::warmupCandidates(const QSet<QString>& itemHashes)
{
    QSet<QString> excluded;
    for (const UploadItem& item : home_.items()) {
        const MaterialPreparationStatus state = status(item);
        // A file that failed after it became ready keeps its quiz; one that failed before that, or
        // is not study material, loses it.
        if (item.fileHash && (!state.studySource || (state.failed && !state.fileReady)))
            excluded.insert(*item.fileHash);
    }
    // The loop walks a copy because it removes entries from the member, which would invalidate
    // iterators into it.
    const QMap<QString, Quiz> kept = warmupQuizzes_;
    for (auto entry = kept.cbegin(); entry != kept.cend(); ++entry) {
        if (!excluded.contains(entry.key()))
            continue;
        warmupQuizzes_.remove(entry.key());
        if (warmupQuiz_ && warmupQuiz_->id == entry->id)
            warmupQuiz_.reset();
    }
    QSet<QString> candidates = itemHashes - excluded;
    // Once there is a first look, each file may have its own quiz: with files A, B and C and a
    // quiz for A, B and C remain. Before that, one offered quiz ends the search for all files.
    if (hasFirstLook()) {
        for (auto hash = candidates.begin(); hash != candidates.end();)
            hash = warmupQuizzes_.contains(*hash) ? candidates.erase(hash) : std::next(hash);
        return candidates;
    }
    return warmupQuiz_ ? QSet<QString>() : candidates;
}

void UploadPreparationMonitor::searchWarmups(const QPointer<UploadPreparationMonitor>& part, const Inputs& in,
                                             const QSet<QString>& itemHashes)
{
    // Published even when no candidate is left, because choosing the candidates may have withdrawn
    // quizzes.
    const QSet<QString> candidates = onModel(part, [itemHashes](UploadPreparationMonitor& monitor) {
        const QSet<QString> found = monitor.warmupCandidates(itemHashes);
        monitor.home_.publish();
        return found;
    });
    const auto& quizzes = in.dependencies.quizzesRepository;
    if (candidates.isEmpty() || !quizzes)
        return;
    QList<Quiz> listed;
    std::exception_ptr failure;
    if (!attempt([&] { listed = quizzes->listQuizzes(in.setId); }, failure))
        return;
    for (const Quiz& quiz : std::as_const(listed)) {
        // The cheap tests on the listing come first, so that only quizzes worth offering cost a
        // full read.
        if (!isWarmupQuizId(quiz.id) || !quiz.fileHash || !candidates.contains(*quiz.fileHash))
            continue;
        // Asked anew for each quiz, because an earlier turn of this loop may have filled the
        // file's place: of two quizzes listed for one file, the second is skipped.
        const bool skip = onModel(part, [id = quiz.id, hash = *quiz.fileHash](UploadPreparationMonitor& monitor) {
            return monitor.finishedWarmupIds_.contains(id) || monitor.warmupQuizzes_.contains(hash);
        });
        if (skip)
            continue;
        Quiz full;
        // A quiz that can't be read or isn't ready is not remembered, so a later pass tries it
        // again.
        if (!attempt([&] { full = quizzes->readQuiz(in.setId, quiz.id); }, failure) || !full.isReady())
            continue;
        const bool completed = quizzes->isAttemptCompleted(in.setId, quiz.id);
        const bool enough =
            onModel(part, [completed, full, id = quiz.id, hash = *quiz.fileHash](UploadPreparationMonitor& monitor) {
                // The id is remembered, so later passes skip this quiz before reading it in full.
                if (completed) {
                    monitor.finishedWarmupIds_.insert(id);
                    return false;
                }
                monitor.warmupQuizzes_.insert(hash, full);
                // The first quiz found stays the single offer; later ones only join the map by
                // file.
                if (!monitor.warmupQuiz_)
                    monitor.warmupQuiz_ = full;
                monitor.home_.publish();
                // Before any first look, one offered quiz is enough.
                return !monitor.hasFirstLook();
            });
        if (enough)
            return;
    }
}

void UploadPreparationMonitor::refreshFinishedWarmups()
{
    const auto quizzes = home_.dependencies().quizzesRepository;
    if (!quizzes || warmupQuizzes_.isEmpty())
        return;
    // The flow checks a copy of the offer, so the map may change on the model's side while the
    // attempts are being read.
    home_.spawn([part = QPointer(this), quizzes, setId = home_.setId(), kept = warmupQuizzes_] {
        bool changed = false;
        for (auto entry = kept.cbegin(); entry != kept.cend(); ++entry) {
            if (!quizzes->isAttemptCompleted(setId, entry->id))
                continue;
            changed = true;
            onModel(part, [key = entry.key(), id = entry->id](UploadPreparationMonitor& monitor) {
                monitor.finishedWarmupIds_.insert(id);
                monitor.warmupQuizzes_.remove(key);
                if (monitor.warmupQuiz_ && monitor.warmupQuiz_->id == id)
                    monitor.warmupQuiz_.reset();
                monitor.home_.publish();
            });
        }
        // The restarted loop can look for another quiz for the file just freed; the remembered id
        // keeps the finished one from coming back.
        if (changed)
            onModel(part, [](UploadPreparationMonitor& monitor) { monitor.startIfNeeded(); });
    });
}

void UploadPreparationMonitor::retryIndexing(const QUuid& itemId)
{
    const UploadItem* found = home_.item(itemId);
    // The id stays in the rebuilding set while the request runs, so a second retry of the same
    // item does nothing until the first has succeeded or failed.
    if (server_.rebuilding.contains(itemId) || !found || !found->fileHash)
        return;
    server_.rebuilding.insert(itemId);
    home_.publish();
    home_.keep(runTask(
        this,
        [repository = home_.dependencies().uploadsRepository, setId = home_.setId(), hash = *found->fileHash,
         requestId = found->requestId] { repository->retryPreparation(setId, hash, requestId, std::nullopt); },
        [this, itemId] {
            startIfNeeded();
            server_.rebuilding.remove(itemId);
            // Looked up again, because a pass may have reconciled the list during the request and
            // dropped the item.
            if (UploadItem* again = home_.item(itemId))
                again->message.reset();
            home_.publish();
        },
        [this, itemId](const std::exception_ptr& error) {
            server_.rebuilding.remove(itemId);
            if (UploadItem* again = home_.item(itemId))
                again->message = FeatureLog::fileOpenMessage(error);
            home_.publish();
        }));
}

void UploadPreparationMonitor::retryTool(const QUuid& itemId, const QString& tool)
{
    const UploadItem* found = home_.item(itemId);
    if (!found || !found->fileHash)
        return;
    home_.keep(runTask(
        this,
        [repository = home_.dependencies().uploadsRepository, setId = home_.setId(), hash = *found->fileHash,
         requestId = found->requestId, tool] { repository->retryPreparation(setId, hash, requestId, tool); },
        [this] { startIfNeeded(); },
        [this](const std::exception_ptr& error) {
            // A tool's failure goes to the shared error and not to the item's message, which
            // retryIndexing() uses.
            home_.setError(FeatureLog::fileOpenMessage(error));
            home_.publish();
        }));
}

} // namespace sorvel

#include "moc_UploadPreparationMonitor.cpp"
