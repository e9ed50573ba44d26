#pragma once

#include "SorvelDomain/SubjectBuild/SubjectBuildMetadata.h"

#include <QString>
#include <optional>

namespace sorvel {

// Reads of a subject's files and build metadata. Every operation may block and throws the
// implementation's error; never call it on the GUI thread.
class SetFilesRepository {
public:
    virtual ~SetFilesRepository() = default;

    // Nothing when the subject's document does not exist.
    virtual std::optional<SubjectBuildMetadata> fetchSubjectBuildMetadata(const QString& setId) = 0;
};

} // namespace sorvel
