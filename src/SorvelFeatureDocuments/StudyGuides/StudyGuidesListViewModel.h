#pragma once

#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelDomain/SetFiles/SetDocument.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

namespace sorvel {

// The study guides of one subject (documents generated as "studyGuide"), optionally only those made
// from one file, with the name of the file behind each. Lives on the GUI thread; `changed()`
// follows every change.
class StudyGuidesListViewModel : public QObject {
    Q_OBJECT
public:
    // An empty file hash counts as none: every guide of the subject.
    StudyGuidesListViewModel(DocumentsFeatureDependencies documentsDependencies, QString setId,
                             std::optional<QString> fileHash, QObject* parent = nullptr);
    ~StudyGuidesListViewModel() override;

    const DocumentsFeatureDependencies& documentsDependencies() const { return dependencies_; }
    const QString& setId() const { return setId_; }
    bool isLoading() const { return isLoading_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    const QList<SetDocumentListItem>& guides() const { return guides_; }
    // File names by file id (the file hash).
    const QMap<QString, QString>& fileNamesByHash() const { return fileNamesByHash_; }

    // A failed file list is dropped silently: the guides show with the names of before.
    void load(std::function<void()> done = {});
    // As the documents list deletes: guides the server deleted leave even when a later one fails.
    void deleteAtOffsets(const QSet<int>& offsets, std::function<void()> done = {});

    bool isStudyGuide(const SetDocumentListItem& item) const;

signals:
    void changed();

private:
    DocumentsFeatureDependencies dependencies_;
    QString setId_;
    std::optional<QString> fileHash_;
    bool isLoading_ = false;
    std::optional<QString> errorMessage_;
    QList<SetDocumentListItem> guides_;
    QMap<QString, QString> fileNamesByHash_;
    TaskBag tasks_;
};

} // namespace sorvel
