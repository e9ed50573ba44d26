#pragma once

#include "SorvelDomain/Quiz/Quiz.h"
#include "SorvelFeatureGeneration/Upload/UploadFlowPort.h"
#include "SorvelFeatureGeneration/Upload/UploadPreparationState.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <chrono>
#include <optional>

namespace sorvel {

// Follows the server's preparation of a subject's uploaded files while an upload surface is shown:
// one pass reads the documents (only whether that fails), the files, the upload plans and each
// file's ingest progress, reconciles the list, learns once whether the plan is served, and looks for
// warm-up quizzes. Passes run 3 s apart on the model's clock until every uploaded file is ready or
// failed, or no surface is shown. A failed pass shows its sentence and keeps polling.
//
// Owned by the upload model; it keeps what the server last said (with the retries in flight), the
// preparation's error, the warm-up quizzes on offer and whether the monitor runs, and reconciles the
// list through the model's port.
class UploadPreparationMonitor : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds interval{3};

    UploadPreparationMonitor(UploadFlowPort& home, QObject* parent);

    const UploadPreparationState& preparation() const { return server_; }
    const std::optional<QString>& error() const { return preparationError_; }
    // A sentence shown until the next good read clears it (a save of the list that failed).
    void setError(std::optional<QString> message) { preparationError_ = std::move(message); }
    const std::optional<Quiz>& warmupQuiz() const { return warmupQuiz_; }
    const QMap<QString, Quiz>& warmupQuizzes() const { return warmupQuizzes_; }
    const QSet<QString>& finishedWarmupIds() const { return finishedWarmupIds_; }
    bool planServed() const { return planServed_; }
    bool isRunning() const { return monitorRunning_; }

    MaterialPreparationStatus status(const UploadItem& item) const { return server_.status(item, home_.now()); }
    bool hasFirstLook() const;
    // Some uploaded file is neither ready nor failed.
    bool isPending() const;

    void startIfNeeded();
    // Moves warm-up quizzes whose attempt is completed out of the offer and restarts the monitor.
    void refreshFinishedWarmups();
    // The files to seek a warm-up quiz for; drops the quizzes of files that stopped being study
    // material or failed before they were ready.
    QSet<QString> warmupCandidates(const QSet<QString>& itemHashes);
    void dropOfferedWarmup() { warmupQuiz_.reset(); }
    // Asks the server to prepare the item's file again (one tool of it, or all); the item's message
    // or the error line tells a failure.
    void retryIndexing(const QUuid& itemId);
    void retryTool(const QUuid& itemId, const QString& tool);

private:
    struct Inputs {
        UploadFeatureDependencies dependencies;
        QString setId;
        quint64 generation = 0;
    };
    void start(quint64 generation);
    // One pass on the worker pool; answers whether to poll again (and ends the monitor when not).
    static bool refresh(const QPointer<UploadPreparationMonitor>& part, const Inputs& in);
    static void searchWarmups(const QPointer<UploadPreparationMonitor>& part, const Inputs& in,
                              const QSet<QString>& itemHashes);
    bool finish(quint64 generation);

    UploadFlowPort& home_;
    UploadPreparationState server_;
    std::optional<QString> preparationError_;
    std::optional<Quiz> warmupQuiz_;
    QMap<QString, Quiz> warmupQuizzes_;
    QSet<QString> finishedWarmupIds_;
    bool planServed_ = false;
    bool monitorRunning_ = false;
    quint64 monitorGeneration_ = 0;
};

} // namespace sorvel
