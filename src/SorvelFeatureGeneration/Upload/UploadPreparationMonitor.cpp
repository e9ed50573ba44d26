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
        throw;
    } catch (...) {
        failure = std::current_exception();
        return false;
    }
}

bool isWarmupQuizId(const QString& id) { return id.startsWith(QLatin1String("warmup:")); }

} // namespace

bool UploadPreparationMonitor::isPending(const UploadViewModel& model)
{
    return std::any_of(model.items_.cbegin(), model.items_.cend(), [&](const UploadItem& item) {
        if (!item.fileHash)
            return false;
        const MaterialPreparationStatus status = model.preparationStatus(item);
        return status.stage != MaterialPreparationStatus::Stage::ready && !status.failed;
    });
}

bool UploadPreparationMonitor::finish(UploadViewModel& model, quint64 generation)
{
    const bool pending = isPending(model);
    if (!pending && model.monitorGeneration_ == generation)
        model.monitorRunning_ = false;
    return pending;
}

void UploadPreparationMonitor::start(UploadViewModel& model, quint64 generation)
{
    Inputs in{.dependencies = model.dependencies_, .setId = model.setId_, .generation = generation};
    spawnFlow(&model, model.tasks_, [guard = QPointer(&model), in, clock = model.services_.clock] {
        for (;;) {
            const bool shown = onModel(guard, [generation = in.generation](UploadViewModel& m) {
                if (m.shownSurfaces_ > 0)
                    return true;
                if (m.monitorGeneration_ == generation)
                    m.monitorRunning_ = false;
                return false;
            });
            if (!shown || !refresh(guard, in))
                return;
            clock->sleep(interval);
        }
    });
}

bool UploadPreparationMonitor::refresh(const QPointer<UploadViewModel>& model, const Inputs& in)
{
    const auto& setFiles = in.dependencies.setFilesRepository;
    const QString& setId = in.setId;
    const quint64 generation = in.generation;
    if (!setFiles)
        return onModel(model, [generation](UploadViewModel& m) {
            if (m.monitorGeneration_ == generation)
                m.monitorRunning_ = false;
            return false;
        });
    const auto failed = [&](const std::exception_ptr& error) {
        const QString message = FeatureLog::userMessage(error);
        return onModel(model, [message, generation](UploadViewModel& m) {
            m.preparationError_ = message;
            m.publish();
            return finish(m, generation);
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

    const QSet<QString> hashes = onModel(model, [files, plans](UploadViewModel& m) {
        m.server_.plans = plans;
        m.items_ = UploadItemReconciliation::reconcileWithServer(m.items_, files, plans, m.dismissed_, m.isUploading_,
                                                                 [&m] { return m.newId(); });
        m.persistSession();
        m.publish();
        QSet<QString> hashes;
        for (const UploadItem& item : std::as_const(m.items_)) {
            if (item.fileHash)
                hashes.insert(*item.fileHash);
        }
        return hashes;
    });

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

    const bool asksPlan = onModel(model, [files, ingest](UploadViewModel& m) {
        m.server_.files = files;
        m.server_.ingest = ingest;
        m.preparationError_.reset();
        m.publish();
        return m.hasFirstLook() && !m.planServed_;
    });
    if (asksPlan) {
        std::optional<SubjectBuildMetadata> metadata;
        if (attempt([&] { metadata = setFiles->fetchSubjectBuildMetadata(setId); }, failure) && metadata) {
            const bool served = metadata->buildStatus && metadata->buildStatus->plan &&
                                metadata->buildStatus->plan->state == QLatin1String("served");
            if (served)
                onModel(model, [](UploadViewModel& m) {
                    m.planServed_ = true;
                    m.publish();
                });
        }
    }
    searchWarmups(model, in, hashes);
    return onModel(model, [generation](UploadViewModel& m) { return finish(m, generation); });
}

QSet<QString> UploadPreparationMonitor::warmupCandidates(UploadViewModel& model, const QSet<QString>& itemHashes)
{
    QSet<QString> excluded;
    for (const UploadItem& item : std::as_const(model.items_)) {
        const MaterialPreparationStatus status = model.preparationStatus(item);
        if (item.fileHash && (!status.studySource || (status.failed && !status.fileReady)))
            excluded.insert(*item.fileHash);
    }
    const QMap<QString, Quiz> kept = model.warmupQuizzes_;
    for (auto entry = kept.cbegin(); entry != kept.cend(); ++entry) {
        if (!excluded.contains(entry.key()))
            continue;
        model.warmupQuizzes_.remove(entry.key());
        if (model.warmupQuiz_ && model.warmupQuiz_->id == entry->id)
            model.warmupQuiz_.reset();
    }
    QSet<QString> candidates = itemHashes - excluded;
    if (model.hasFirstLook()) {
        for (auto hash = candidates.begin(); hash != candidates.end();)
            hash = model.warmupQuizzes_.contains(*hash) ? candidates.erase(hash) : std::next(hash);
        return candidates;
    }
    return model.warmupQuiz_ ? QSet<QString>() : candidates;
}

void UploadPreparationMonitor::searchWarmups(const QPointer<UploadViewModel>& model, const Inputs& in,
                                             const QSet<QString>& itemHashes)
{
    const QSet<QString> candidates = onModel(model, [itemHashes](UploadViewModel& m) {
        const QSet<QString> found = warmupCandidates(m, itemHashes);
        m.publish();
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
        if (!isWarmupQuizId(quiz.id) || !quiz.fileHash || !candidates.contains(*quiz.fileHash))
            continue;
        const bool skip = onModel(model, [id = quiz.id, hash = *quiz.fileHash](UploadViewModel& m) {
            return m.finishedWarmupIds_.contains(id) || m.warmupQuizzes_.contains(hash);
        });
        if (skip)
            continue;
        Quiz full;
        if (!attempt([&] { full = quizzes->readQuiz(in.setId, quiz.id); }, failure) || !full.isReady())
            continue;
        const bool completed = quizzes->isAttemptCompleted(in.setId, quiz.id);
        const bool enough = onModel(model, [completed, full, id = quiz.id, hash = *quiz.fileHash](UploadViewModel& m) {
            if (completed) {
                m.finishedWarmupIds_.insert(id);
                return false;
            }
            m.warmupQuizzes_.insert(hash, full);
            if (!m.warmupQuiz_)
                m.warmupQuiz_ = full;
            m.publish();
            // Before any first look, one offered quiz is enough.
            return !m.hasFirstLook();
        });
        if (enough)
            return;
    }
}

void UploadPreparationMonitor::refreshFinishedWarmups(UploadViewModel& model)
{
    const auto quizzes = model.dependencies_.quizzesRepository;
    if (!quizzes || model.warmupQuizzes_.isEmpty())
        return;
    spawnFlow(&model, model.tasks_, [guard = QPointer(&model), quizzes, setId = model.setId_, kept = model.warmupQuizzes_] {
        bool changed = false;
        for (auto entry = kept.cbegin(); entry != kept.cend(); ++entry) {
            if (!quizzes->isAttemptCompleted(setId, entry->id))
                continue;
            changed = true;
            onModel(guard, [key = entry.key(), id = entry->id](UploadViewModel& m) {
                m.finishedWarmupIds_.insert(id);
                m.warmupQuizzes_.remove(key);
                if (m.warmupQuiz_ && m.warmupQuiz_->id == id)
                    m.warmupQuiz_.reset();
                m.publish();
            });
        }
        if (changed)
            onModel(guard, [](UploadViewModel& m) { m.startMonitorIfNeeded(); });
    });
}

} // namespace sorvel
