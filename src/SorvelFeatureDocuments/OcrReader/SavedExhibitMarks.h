#pragma once

#include "SorvelFeatureDocuments/OcrReader/OcrSavedExhibitsContext.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>

namespace sorvel {

class SavedExhibitsRepository;
class TaskBag;

// The saved and pending exhibit ids behind a reader's bookmarks: loaded once per owner (a failed
// load may be tried again), changed at once by a save or removal and put back when the store
// refuses, one change per exhibit at a time. Lives on the owner's thread; the repository is called
// on the worker pool, the load in the owner's task bag, a change outside it (it reaches the store
// when the owner goes first); `changed` follows every change of either set.
class SavedExhibitMarks {
public:
    SavedExhibitMarks(QObject* owner, TaskBag& tasks, std::shared_ptr<SavedExhibitsRepository> repository,
                      std::function<void()> changed);

    bool hasRepository() const { return bool(repository_); }
    bool isReady() const { return ready_; }
    const QSet<QString>& savedIds() const { return savedIds_; }
    const QSet<QString>& pendingIds() const { return pendingIds_; }

    // The ids of every exhibit of the subject; a failure is logged as `failureEvent` with the set id.
    void load(const QString& setId, const QString& failureEvent, std::function<void()> done = {});
    // Each answers through `done` whether the store took the change; false at once without a
    // repository or while the exhibit has a change in flight.
    void save(const SavedExhibit& exhibit, std::function<void(bool)> done);
    void remove(const SavedExhibit& exhibit, std::function<void(bool)> done);
    // Only a saved exhibit carries a note.
    void updateNote(const SavedExhibit& exhibit, const std::optional<QString>& note, std::function<void(bool)> done);
    // An exhibit removed elsewhere (the library) no longer shows as saved.
    void forget(const QString& documentId);

    // What a My copy reader needs, its actions reaching these marks while `owner` lives.
    OcrSavedExhibitsContext context(const QString& setId, const QString& fileHash, const QString& fileName,
                                    qint64 imageUrlsExpireAt);

private:
    bool canChange(const QString& id, const std::function<void(bool)>& done) const;
    void run(const QString& id, std::function<void(SavedExhibitsRepository&)> change, std::function<void()> rollback,
             std::function<void(bool)> done);

    QPointer<QObject> owner_;
    TaskBag& tasks_;
    std::shared_ptr<SavedExhibitsRepository> repository_;
    std::function<void()> changed_;
    QSet<QString> savedIds_;
    QSet<QString> pendingIds_;
    bool ready_ = false;
    bool loading_ = false;
};

} // namespace sorvel
