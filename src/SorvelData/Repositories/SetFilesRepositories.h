#pragma once

#include "SorvelData/DocumentStores/FlashcardSetFilesStore.h"
#include "SorvelData/Repositories/DemoLaunchArguments.h"
#include "SorvelData/Repositories/DemoMadeSubjects.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Repositories/FlashcardSetsRepository.h"
#include "SorvelDomain/Repositories/SetFilesRepository.h"

#include <memory>

namespace sorvel {

// A subject's files and what the server records about them, read from the document database for
// the signed-in learner. Errors pass unchanged.
class LiveSetFilesRepository final : public SetFilesRepository {
public:
    explicit LiveSetFilesRepository(FlashcardSetFilesStore store);

    // From the server; an empty status when the request document does not exist.
    std::optional<PdfUploadPlanStatus> fetchUploadPlanStatus(const QString& setId, const QString& requestId) override;
    std::optional<SubjectBuildMetadata> fetchSubjectBuildMetadata(const QString& setId) override;
    QList<SetFile> fetchSetFilesWithPlanConfig(const QString& setId) override;
    std::optional<UploadIngestProgress> fetchUploadIngestProgress(const QString& setId, const QString& fileHash) override;
    std::optional<LearningPlanConfig> fetchLearningPlanConfig(const QString& setId) override;
    // One listing gives both; when it fails, both outcomes hold its error.
    SetFilesAndPlanConfig readFilesAndPlanConfig(const QString& setId) override;

private:
    FlashcardSetFilesStore store_;
};

// The files of every demo subject: "Demo.pdf" (a long name with the launch argument
// "-ui-testing-long-file-name") and, with "-ui-testing-card-moves", the demo deck after it, both
// uploaded at the time of the call, the PDF read already (it stands for every PDF sent); a subject
// the learner made lists only that PDF, once one was sent to it. Build metadata has every default for a subject the demo's
// subjects list and is absent for any other id, so a link to an unknown subject finds it missing.
// The upload-plan status is empty, and there is no ingest progress and no plan settings. Nothing
// fails.
class DemoSetFilesRepository final : public SetFilesRepository {
public:
    // The launch arguments are asked for on every listing (the application's when no function is
    // given). `subjects` are the demo session's subjects (the fixed ones when none are given), `made`
    // those the learner made in it (none when not given).
    DemoSetFilesRepository(DemoLaunchArguments launchArguments, std::shared_ptr<Clock> clock,
                           std::shared_ptr<FlashcardSetsRepository> subjects = nullptr,
                           std::shared_ptr<const DemoMadeSubjects> made = nullptr);

    std::optional<PdfUploadPlanStatus> fetchUploadPlanStatus(const QString& setId, const QString& requestId) override;
    std::optional<SubjectBuildMetadata> fetchSubjectBuildMetadata(const QString& setId) override;
    QList<SetFile> fetchSetFilesWithPlanConfig(const QString& setId) override;

private:
    DemoLaunchArguments launchArguments_;
    std::shared_ptr<Clock> clock_;
    std::shared_ptr<FlashcardSetsRepository> subjects_;
    std::shared_ptr<const DemoMadeSubjects> made_;
};

} // namespace sorvel
