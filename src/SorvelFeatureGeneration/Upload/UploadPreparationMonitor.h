#pragma once

#include "SorvelFeatureGeneration/Upload/UploadViewModel.h"

#include <QPointer>
#include <QSet>
#include <chrono>

namespace sorvel {

// Follows the server's preparation of a subject's uploaded files while an upload surface is shown:
// one pass reads the documents (only whether that fails), the files, the upload plans and each
// file's ingest progress, reconciles the list, learns once whether the plan is served, and looks for
// warm-up quizzes. Passes run 3 s apart on the model's clock until every uploaded file is ready or
// failed, or no surface is shown. A failed pass shows its sentence and keeps polling.
class UploadPreparationMonitor {
public:
    static constexpr std::chrono::seconds interval{3};

    static void start(UploadViewModel& model, quint64 generation);
    // Moves warm-up quizzes whose attempt is completed out of the offer and restarts the monitor.
    static void refreshFinishedWarmups(UploadViewModel& model);
    // The files to seek a warm-up quiz for; drops the quizzes of files that stopped being study
    // material or failed before they were ready.
    static QSet<QString> warmupCandidates(UploadViewModel& model, const QSet<QString>& itemHashes);
    // Some uploaded file is neither ready nor failed.
    static bool isPending(const UploadViewModel& model);

private:
    struct Inputs {
        UploadFeatureDependencies dependencies;
        QString setId;
        quint64 generation = 0;
    };
    // One pass on the worker pool; answers whether to poll again (and ends the monitor when not).
    static bool refresh(const QPointer<UploadViewModel>& model, const Inputs& in);
    static void searchWarmups(const QPointer<UploadViewModel>& model, const Inputs& in, const QSet<QString>& itemHashes);
    static bool finish(UploadViewModel& model, quint64 generation);
};

} // namespace sorvel
