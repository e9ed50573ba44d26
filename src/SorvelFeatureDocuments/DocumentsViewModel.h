#pragma once

#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelDomain/SetFiles/SetDocument.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

namespace sorvel {

// The notes and study guides of one subject for its documents place: loads them newest first and
// deletes them. Lives on the GUI thread; `changed()` follows every change. Loads are not counted:
// the first to end clears `isLoading`, the last to end decides the list.
class DocumentsViewModel : public QObject {
    Q_OBJECT
public:
    DocumentsViewModel(DocumentsFeatureDependencies dependencies, QString setId, QObject* parent = nullptr);
    ~DocumentsViewModel() override;

    const QString& setId() const { return setId_; }
    const DocumentsFeatureDependencies& dependencies() const { return dependencies_; }
    bool isLoading() const { return isLoading_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    const QList<SetDocumentListItem>& documents() const { return documents_; }

    // `done` runs on this model's thread when the load ended, while the model lives.
    void load(std::function<void()> done = {});
    // Deletes the documents at these positions one after another. Those the server deleted leave
    // the list even when a later one fails; that failure's sentence stays shown.
    void deleteAtOffsets(const QSet<int>& offsets, std::function<void()> done = {});

signals:
    void changed();

private:
    DocumentsFeatureDependencies dependencies_;
    QString setId_;
    bool isLoading_ = false;
    std::optional<QString> errorMessage_;
    QList<SetDocumentListItem> documents_;
    TaskBag tasks_;
};

} // namespace sorvel
