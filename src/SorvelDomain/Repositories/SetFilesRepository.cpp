/*
 * Supplies defaults for the optional file reads, which answer with nothing, and a combined read
 * that turns exceptions into outcomes.
 */
#include "SorvelDomain/Repositories/SetFilesRepository.h"

namespace sorvel {

namespace {

// T appears only in the result, so callers must name it. The exception is captured inside the
// handler, where it is still current, and keeps its type for a later rethrow.
template <class T, class Read>
ReadOutcome<T> outcomeOf(Read&& read)
{
    try {
        return ReadOutcome<T>::success(read());
    } catch (...) {
        return ReadOutcome<T>::failure(std::current_exception());
    }
}

} // namespace

std::optional<PdfUploadPlanStatus> SetFilesRepository::fetchUploadPlanStatus(const QString&, const QString&)
{
    return std::nullopt;
}

std::optional<UploadIngestProgress> SetFilesRepository::fetchUploadIngestProgress(const QString&, const QString&)
{
    return std::nullopt;
}

std::optional<LearningPlanConfig> SetFilesRepository::fetchLearningPlanConfig(const QString&)
{
    return std::nullopt;
}

SetFilesAndPlanConfig SetFilesRepository::readFilesAndPlanConfig(const QString& setId)
{
    auto files = outcomeOf<QList<SetFile>>([&] { return fetchSetFilesWithPlanConfig(setId); });
    auto config = outcomeOf<std::optional<LearningPlanConfig>>([&] { return fetchLearningPlanConfig(setId); });
    return {std::move(files), std::move(config)};
}

} // namespace sorvel
