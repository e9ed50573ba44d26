#pragma once

#include "SorvelFeatureDocuments/SetDocuments/SetDocumentListModel.h"

#include <QMap>

namespace sorvel {

// The study guides of one subject (documents generated as "studyGuide"), optionally only those made
// from one file, with the name of the file behind each. Lives on the GUI thread; `changed()`
// follows every change.
class StudyGuidesListViewModel : public SetDocumentListModel {
    Q_OBJECT
public:
    // An empty file hash counts as none: every guide of the subject.
    StudyGuidesListViewModel(DocumentsFeatureDependencies documentsDependencies, QString setId,
                             std::optional<QString> fileHash, QObject* parent = nullptr);

    const DocumentsFeatureDependencies& documentsDependencies() const { return dependencies(); }
    const QList<SetDocumentListItem>& guides() const { return items(); }
    // File names by file id (the file hash).
    const QMap<QString, QString>& fileNamesByHash() const { return fileNamesByHash_; }

    // A failed file list is dropped silently: the guides show with the names of before.
    void load(std::function<void()> done = {});
    bool isStudyGuide(const SetDocumentListItem& item) const;

private:
    std::optional<QString> fileHash_;
    QMap<QString, QString> fileNamesByHash_;
};

} // namespace sorvel
