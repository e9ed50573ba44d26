/*
 * Relays the set-file reads to `base` and returns what comes back. Nothing is kept between calls,
 * so reading twice asks the inner repository twice.
 */
#include "SorvelDomain/Repositories/ForwardingSetFilesRepository.h"

namespace sorvel {

std::optional<PdfUploadPlanStatus>
ForwardingSetFilesRepository::fetchUploadPlanStatus(const QString& setId, const QString& requestId)
{
    return base->fetchUploadPlanStatus(setId, requestId);
}

std::optional<SubjectBuildMetadata> ForwardingSetFilesRepository::fetchSubjectBuildMetadata(const QString& setId)
{
    return base->fetchSubjectBuildMetadata(setId);
}

QList<SetFile> ForwardingSetFilesRepository::fetchSetFilesWithPlanConfig(const QString& setId)
{
    return base->fetchSetFilesWithPlanConfig(setId);
}

std::optional<UploadIngestProgress>
ForwardingSetFilesRepository::fetchUploadIngestProgress(const QString& setId, const QString& fileHash)
{
    return base->fetchUploadIngestProgress(setId, fileHash);
}

std::optional<LearningPlanConfig> ForwardingSetFilesRepository::fetchLearningPlanConfig(const QString& setId)
{
    return base->fetchLearningPlanConfig(setId);
}

// Forwarded as one call, not put together from fetchSetFilesWithPlanConfig and
// fetchLearningPlanConfig, so overriding those two in a decorator does not change this result.
SetFilesAndPlanConfig ForwardingSetFilesRepository::readFilesAndPlanConfig(const QString& setId)
{
    return base->readFilesAndPlanConfig(setId);
}

} // namespace sorvel
