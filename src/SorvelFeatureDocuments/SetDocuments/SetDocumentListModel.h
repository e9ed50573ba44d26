#pragma once

#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelDomain/SetFiles/SetDocument.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <exception>
#include <functional>
#include <optional>

namespace sorvel {

// What the lists of a subject's set documents share: the loading state, the sentence of the last
// failure and the delete. Loads are not counted: the first to end clears `isLoading`, the last to
// end decides the list. Lives on the GUI thread; `changed()` follows every change.
class SetDocumentListModel : public QObject {
    Q_OBJECT
public:
    ~SetDocumentListModel() override;

    const DocumentsFeatureDependencies& dependencies() const { return dependencies_; }
    const QString& setId() const { return setId_; }
    bool isLoading() const { return isLoading_; }
    // A load has ended once: a refresh after it keeps showing the list it has.
    bool hasLoaded() const { return hasLoaded_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    // The learner has read this sentence where it was shown to them: it is no longer shown here.
    void dismissError(const QString& message)
    {
        if (errorMessage_ == message) {
            errorMessage_.reset();
            emit changed();
        }
    }

    // Deletes the documents at these positions one after another, stopping at the first failure.
    // Those the server deleted leave the list even then (by id, from the list held when the deletes
    // end), and the failure's sentence stays. `done` runs on this model's thread once it ended.
    void deleteAtOffsets(const QSet<int>& offsets, std::function<void()> done = {});

signals:
    void changed();

protected:
    SetDocumentListModel(DocumentsFeatureDependencies dependencies, QString setId, QObject* parent);

    const QList<SetDocumentListItem>& items() const { return items_; }
    void setItems(QList<SetDocumentListItem> items) { items_ = std::move(items); }

    // A load: `read` on the worker pool, then `apply` with its result on this thread, or the
    // failure's sentence; `done` after either.
    template <class Read, class Apply>
    void startLoad(Read read, Apply apply, std::function<void()> done)
    {
        isLoading_ = true;
        errorMessage_.reset();
        emit changed();
        tasks_.add(runTask(
            this, std::move(read),
            [this, apply = std::move(apply), done](const auto& result) {
                apply(result);
                endLoad(nullptr, done);
            },
            [this, done](const std::exception_ptr& error) { endLoad(error, done); }));
    }

private:
    void endLoad(const std::exception_ptr& error, const std::function<void()>& done);

    DocumentsFeatureDependencies dependencies_;
    QString setId_;
    bool isLoading_ = false;
    bool hasLoaded_ = false;
    std::optional<QString> errorMessage_;
    QList<SetDocumentListItem> items_;
    TaskBag tasks_; // last: cancelled first when the model goes
};

} // namespace sorvel
