#pragma once

#include "SorvelDomain/SetFiles/SetDocument.h"
#include "SorvelDomain/SetFiles/SetFile.h"
#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"

#include <QList>
#include <QObject>
#include <QString>
#include <optional>

namespace sorvel {

// What the "Add to context" sheet lists for one subject: its PDFs, its set documents (newest
// first) and how many files it has of every kind. A load reads the files, then the documents; a
// failure of either shows one sentence and keeps what the load had not replaced yet. Loads are not
// serialised. Reads only; lives on the GUI thread, the reads on the worker pool.
class ChatAttachmentPickerViewModel final : public QObject {
    Q_OBJECT
public:
    ChatAttachmentPickerViewModel(ScopeSelectionDependencies dependencies, QString setId, QObject* parent = nullptr);
    ~ChatAttachmentPickerViewModel() override;

    const ScopeSelectionDependencies& dependencies() const { return dependencies_; }
    const QString& setId() const { return setId_; }
    bool isLoading() const { return loading_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    const QList<SetFile>& pdfs() const { return pdfs_; }
    const QList<SetDocumentListItem>& documents() const { return documents_; }
    qsizetype fileCount() const { return fileCount_; }
    // "N of M files ready — …" while some of the PDFs are still being processed.
    std::optional<QString> readinessNote() const;

    void load();

signals:
    void changed();

private:
    void fail(const std::exception_ptr& error);

    const ScopeSelectionDependencies dependencies_;
    const QString setId_;
    bool loading_ = false;
    std::optional<QString> errorMessage_;
    QList<SetFile> pdfs_;
    QList<SetDocumentListItem> documents_;
    qsizetype fileCount_ = 0;
    TaskBag tasks_; // last member: cancelled first when the model goes
};

} // namespace sorvel
