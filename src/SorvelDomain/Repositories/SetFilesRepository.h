#pragma once

#include "SorvelDomain/Materials/UploadStatus.h"
#include "SorvelDomain/Plan/LearningPlanConfig.h"
#include "SorvelDomain/SetFiles/SetFile.h"
#include "SorvelDomain/SubjectBuild/SubjectBuildMetadata.h"

#include <QList>
#include <QString>
#include <exception>
#include <optional>
#include <variant>

namespace sorvel {

// The outcome of one read: its value, or the error it raised.
template <class T>
class ReadOutcome {
public:
    static ReadOutcome success(T value) { return ReadOutcome(std::move(value)); }
    static ReadOutcome failure(std::exception_ptr error) { return ReadOutcome(std::move(error)); }

    bool succeeded() const { return std::holds_alternative<T>(outcome_); }
    // Nothing when the read failed.
    const T* value() const { return std::get_if<T>(&outcome_); }
    // Empty when the read succeeded; rethrow it with std::rethrow_exception.
    std::exception_ptr error() const
    {
        const auto* error = std::get_if<std::exception_ptr>(&outcome_);
        return error ? *error : std::exception_ptr();
    }

private:
    explicit ReadOutcome(T value) : outcome_(std::move(value)) {}
    explicit ReadOutcome(std::exception_ptr error) : outcome_(std::move(error)) {}

    std::variant<T, std::exception_ptr> outcome_;
};

// A subject's file list and its plan settings, read together, each with its own outcome.
struct SetFilesAndPlanConfig {
    ReadOutcome<QList<SetFile>> files;
    ReadOutcome<std::optional<LearningPlanConfig>> learningPlanConfig;
};

// Reads of a subject's files, build metadata, ingest progress, upload-plan status and plan
// settings. Every operation may block and throws the implementation's error, except
// readFilesAndPlanConfig; never call it on the GUI thread.
class SetFilesRepository {
public:
    virtual ~SetFilesRepository() = default;

    // Default: nothing.
    virtual std::optional<PdfUploadPlanStatus> fetchUploadPlanStatus(const QString& setId, const QString& requestId);
    // Nothing when the subject's document does not exist.
    virtual std::optional<SubjectBuildMetadata> fetchSubjectBuildMetadata(const QString& setId) = 0;
    // The file list only; readFilesAndPlanConfig has the plan settings beside it.
    virtual QList<SetFile> fetchSetFilesWithPlanConfig(const QString& setId) = 0;
    // Default: nothing.
    virtual std::optional<UploadIngestProgress> fetchUploadIngestProgress(const QString& setId,
                                                                          const QString& fileHash);
    // Default: nothing.
    virtual std::optional<LearningPlanConfig> fetchLearningPlanConfig(const QString& setId);
    // Never fails. Default: the file list, then the plan settings, each read whatever the other gave,
    // each error kept in its outcome.
    virtual SetFilesAndPlanConfig readFilesAndPlanConfig(const QString& setId);
};

} // namespace sorvel
