#pragma once

#include "SorvelFeatureGeneration/GenerationFlow/GenerationFlowPart.h"

#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

struct GenerationFlowSourceRecord;
struct SetFile;

// The files a generation sheet offers as sources, the one chosen (the preselected one, else the
// prefilled request's, else the newest once the files are in) and the questions earlier imports
// found in each. Keeps GenerationFlowSourceRecord.
class GenerationFlowSources : public GenerationFlowPart {
    Q_OBJECT
public:
    GenerationFlowSources(const GenerationFlowContext& context, GenerationFlowSourceRecord& record);

    // The files that can be a source: not processing, not an Anki deck; newest first, then by name.
    QList<SetFile> eligibleFiles() const;
    std::optional<SetFile> selectedFile() const;
    // The second line of a source in the file menu.
    std::optional<QString> fileNote(const SetFile& file) const;
    bool hasProcessingUpload() const;
    // What an import of the chosen file would bring in, when questions are imported.
    std::optional<qint64> importableQuestionCount() const;

    void loadFiles();
    void loadImportedQuestionCounts();
    void setSelectedFileHash(const std::optional<QString>& id);

private:
    GenerationFlowSourceRecord& record_;
};

} // namespace sorvel
