#include "SorvelFeatureOnboarding/Flow/OnboardingPreparation.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/Cancellation.h"
#include "SorvelDomain/Foundation/ModelFlow.h"
#include "SorvelDomain/Repositories/DocumentsRepository.h"
#include "SorvelDomain/Repositories/QuizzesRepository.h"
#include "SorvelDomain/Repositories/SetFilesRepository.h"
#include "SorvelDomain/SubjectBuild/SubjectBuildMetadata.h"
#include "SorvelFeatureOnboarding/Flow/OnboardingContainerViewModel.h"
#include "SorvelFeatureOnboarding/Flow/OnboardingFlowSupport.h"
#include "SorvelFeatureOnboarding/Flow/OnboardingMaterialTransfer.h"

#include <algorithm>

namespace sorvel {

using Model = OnboardingContainerViewModel;

namespace {

const QString warmupPrefix = QStringLiteral("warmup:");
constexpr std::chrono::seconds watchInterval{2};
constexpr qint64 readyWindowMilliseconds = 120'000;

QSet<QString> batchHashes(const Model& m)
{
    QSet<QString> hashes;
    for (const OnboardingMaterialFile& file : m.draft().materialBatch())
        if (file.fileHash)
            hashes.insert(*file.fileHash);
    return hashes;
}

// The files whose status no longer feeds warm-up quizzes: not a study source, or failed unready.
QSet<QString> withdrawnHashes(const Model& m)
{
    QSet<QString> withdrawn;
    for (const OnboardingMaterialFile& file : m.draft().materialBatch())
        if (file.fileHash && !m.materialRowStatus(file).feedsStudy())
            withdrawn.insert(*file.fileHash);
    return withdrawn;
}

bool isServed(const std::optional<SubjectBuildMetadata>& metadata)
{
    return metadata->buildStatus && metadata->buildStatus->plan && metadata->buildStatus->plan->state == QLatin1String("served");
}

} // namespace

void OnboardingPreparation::refresh(const QPointer<Model>& model)
{
    struct Start {
        QString setId;
        std::shared_ptr<SetFilesRepository> setFiles;
        std::shared_ptr<DocumentsRepository> documents;
        std::shared_ptr<QuizzesRepository> quizzes;
        QSet<QString> hashes;
    };
    const auto start = onModel(model, [](Model& m) -> std::optional<Start> {
        const auto& setId = m.draft_.firstUploadedSetId();
        if (!setId || !m.dependencies_.setFilesRepository)
            return std::nullopt;
        return Start{*setId, m.dependencies_.setFilesRepository, m.dependencies_.documentsRepository,
                     m.dependencies_.quizDependencies ? m.dependencies_.quizDependencies->quizzesRepository : nullptr,
                     batchHashes(m)};
    });
    if (!start)
        return;
    const QString& setId = start->setId;

    QList<SetFile> files;
    QMap<QString, UploadIngestProgress> ingest;
    // Reads one after another, never in parallel: the watch's cadence bounds how often.
    if (const std::exception_ptr failure = failureOf([&] {
            if (start->documents)
                start->documents->listDocuments(setId);
            files = start->setFiles->fetchSetFilesWithPlanConfig(setId);
            for (const QString& hash : start->hashes)
                if (const auto progress = start->setFiles->fetchUploadIngestProgress(setId, hash))
                    ingest.insert(hash, *progress);
        })) {
        const QString message = FeatureLog::userMessage(failure);
        onModel(model, [&](Model& m) {
            m.preparationIngest_.clear();
            m.preparationError_ = message;
            emit m.changed();
        });
        return;
    }
    if (isCancelled())
        return;

    const bool checksPlan = onModel(model, [&](Model& m) {
        m.preparationIngest_ = ingest;
        m.preparationFiles_ = files;
        m.materialSession_.filesLoaded = true;
        m.preparationError_.reset();
        emit m.changed();
        m.syncMaterialPreparationComplete();
        return m.currentStep_ == Model::Step::materials && m.hasFirstLook() && !m.planServed_;
    });
    if (checksPlan) {
        std::optional<SubjectBuildMetadata> metadata;
        failureOf([&] { metadata = start->setFiles->fetchSubjectBuildMetadata(setId); });
        if (metadata)
            onModel(model, [&](Model& m) {
                m.planServed_ = isServed(metadata);
                emit m.changed();
            });
    }

    const QSet<QString> candidates = onModel(model, [](Model& m) {
        const QSet<QString> withdrawn = withdrawnHashes(m);
        const QMap<QString, Quiz> loaded = m.warmupQuizzes_;
        for (auto entry = loaded.begin(); entry != loaded.end(); ++entry) {
            if (!withdrawn.contains(entry.key()))
                continue;
            m.warmupQuizzes_.remove(entry.key());
            if (m.warmupQuiz_ && m.warmupQuiz_->id == entry->id)
                m.warmupQuiz_.reset();
        }
        emit m.changed();
        QSet<QString> wanted = batchHashes(m) - withdrawn;
        // Before any first look only one warm-up quiz is offered at a time.
        if (m.hasFirstLook())
            wanted = m.hashesWithoutWarmup(wanted);
        else if (m.warmupQuiz_)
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
        const bool considered = onModel(model, [&](Model& m) {
            return !m.finishedWarmupIds_.contains(quiz.id) && !m.warmupQuizzes_.contains(hash);
        });
        if (!considered)
            continue;
        Quiz full;
        if (failureOf([&] { full = start->quizzes->readQuiz(setId, quiz.id); }) || !full.isReady())
            continue;
        if (start->quizzes->isAttemptCompleted(setId, quiz.id)) {
            onModel(model, [&](Model& m) { m.finishedWarmupIds_.insert(quiz.id); });
            continue;
        }
        const std::optional<bool> goesOn = onModel(model, [&](Model& m) -> std::optional<bool> {
            const auto& batch = m.draft_.materialBatch();
            const bool usable = std::any_of(batch.begin(), batch.end(), [&](const OnboardingMaterialFile& file) {
                return file.fileHash == hash && m.materialRowStatus(file).feedsStudy();
            });
            if (!usable)
                return std::nullopt;
            m.warmupQuizzes_.insert(hash, full);
            if (!m.warmupQuiz_)
                m.warmupQuiz_ = full;
            emit m.changed();
            // Before any first look one warm-up quiz per run.
            return m.hasFirstLook();
        });
        if (goesOn && !*goesOn)
            return;
    }
}

void OnboardingPreparation::sweepFinishedWarmups(const QPointer<Model>& model)
{
    struct Start {
        QString setId;
        std::shared_ptr<QuizzesRepository> quizzes;
        QMap<QString, Quiz> loaded;
    };
    const auto start = onModel(model, [](Model& m) -> std::optional<Start> {
        const auto& setId = m.draft_.firstUploadedSetId();
        if (!setId || !m.dependencies_.quizDependencies || !m.dependencies_.quizDependencies->quizzesRepository)
            return std::nullopt;
        return Start{*setId, m.dependencies_.quizDependencies->quizzesRepository, m.warmupQuizzes_};
    });
    if (!start)
        return;
    bool finished = false;
    for (auto entry = start->loaded.begin(); entry != start->loaded.end(); ++entry) {
        if (!start->quizzes->isAttemptCompleted(start->setId, entry->id))
            continue;
        finished = true;
        onModel(model, [&](Model& m) {
            m.finishedWarmupIds_.insert(entry->id);
            m.warmupQuizzes_.remove(entry.key());
            if (m.warmupQuiz_ && m.warmupQuiz_->id == entry->id)
                m.warmupQuiz_.reset();
            emit m.changed();
        });
    }
    if (finished)
        refresh(model);
}

void OnboardingPreparation::watch(const QPointer<Model>& model)
{
    const auto start = onModel(model, [](Model& m) -> std::optional<bool> {
        const auto& batch = m.draft_.materialBatch();
        if (batch.isEmpty())
            return std::nullopt;
        const bool allSent =
            std::all_of(batch.begin(), batch.end(), [](const OnboardingMaterialFile& file) { return file.fileHash.has_value(); });
        if (!m.uploadIdentityTask_.isValid() && allSent)
            m.scheduleUploadIdentityPoll(Model::pollInterval, Model::pollWindow);
        return !allSent;
    });
    if (!start)
        return;
    if (*start)
        OnboardingMaterialTransfer::run(model);
    const auto clock = onModel(model, [](Model& m) { return m.services_.clock; });
    std::optional<QDateTime> readyAt;
    for (;;) {
        checkCancellation();
        if (onModel(model, [](Model& m) { return m.currentStep_ != Model::Step::materials; }))
            return;
        refresh(model);
        const bool done = onModel(model, [&](Model& m) {
            const auto& batch = m.draft_.materialBatch();
            const bool ready = m.draft_.materialPreparationComplete &&
                               std::all_of(batch.begin(), batch.end(), [&](const OnboardingMaterialFile& file) {
                                   const MaterialPreparationStatus status = m.materialRowStatus(file);
                                   return !status.studySource || status.fileReady;
                               });
            if (!ready) {
                readyAt.reset();
                return false;
            }
            if (!readyAt)
                readyAt = m.now();
            return m.warmupQuiz_.has_value() || !m.finishedWarmupIds_.isEmpty() ||
                   readyAt->msecsTo(m.now()) > readyWindowMilliseconds;
        });
        if (done)
            return;
        clock->sleep(watchInterval);
    }
}

} // namespace sorvel
