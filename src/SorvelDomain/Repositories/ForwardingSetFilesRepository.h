#pragma once

#include "SorvelDomain/Repositories/SetFilesRepository.h"

#include <memory>
#include <type_traits>

namespace sorvel {

// Hands every call to `base` unchanged, the operations with a default body included (the inner
// repository's own answer is kept). A decorator derives from it and overrides only the calls it
// changes, so an operation added to the port is forwarded here, where a pure one does not compile
// until it is, rather than in every decorator.
class ForwardingSetFilesRepository : public SetFilesRepository {
public:
    explicit ForwardingSetFilesRepository(std::shared_ptr<SetFilesRepository> base) : base(std::move(base)) {}

    const std::shared_ptr<SetFilesRepository> base;

    std::optional<PdfUploadPlanStatus> fetchUploadPlanStatus(const QString& setId, const QString& requestId) override;
    std::optional<SubjectBuildMetadata> fetchSubjectBuildMetadata(const QString& setId) override;
    QList<SetFile> fetchSetFilesWithPlanConfig(const QString& setId) override;
    std::optional<UploadIngestProgress>
    fetchUploadIngestProgress(const QString& setId, const QString& fileHash) override;
    std::optional<LearningPlanConfig> fetchLearningPlanConfig(const QString& setId) override;
    SetFilesAndPlanConfig readFilesAndPlanConfig(const QString& setId) override;
};

// An operation of the port that is not forwarded leaves the class abstract.
static_assert(!std::is_abstract_v<ForwardingSetFilesRepository>,
              "ForwardingSetFilesRepository forwards every operation of SetFilesRepository");

} // namespace sorvel
