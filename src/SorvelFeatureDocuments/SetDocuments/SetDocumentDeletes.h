#pragma once

#include "SorvelDomain/SetFiles/SetDocument.h"

#include <QList>
#include <QSet>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace sorvel {

class DocumentsRepository;
class TaskBag;

// What one delete of several set documents did: the ids the server deleted, in order, and the
// error that stopped it, if one did (the ids after it were not tried).
struct SetDocumentDeletes {
    QList<QString> deleted;
    std::exception_ptr error;

    // The ids at the positions, in ascending order of position; positions outside the list are
    // skipped.
    static QList<QString> idsAt(const QList<SetDocumentListItem>& documents, const QSet<int>& offsets);
    // Deletes one id after the other; stops at the first failure. Blocks: call it on the worker
    // pool. Cancellation is thrown, not kept.
    static SetDocumentDeletes run(DocumentsRepository& repository, const QString& setId, const QList<QString>& ids);
    // Deletes the documents at `offsets` of `list`, a member of `owner`, on the worker pool; then, on
    // `owner`'s thread while it lives, takes the deleted ones out of `list` (as it is by then), keeps
    // the failure's sentence in `errorMessage` and calls `finished`. Nothing to delete: `finished` at
    // once.
    static void deleteAtOffsets(QObject* owner, TaskBag& tasks, std::shared_ptr<DocumentsRepository> repository,
                                const QString& setId, QList<SetDocumentListItem>& list,
                                std::optional<QString>& errorMessage, const QSet<int>& offsets,
                                std::function<void()> finished);
    // The list without the deleted documents (every entry with a deleted id), order kept.
    QList<SetDocumentListItem> remaining(const QList<SetDocumentListItem>& documents) const;
};

} // namespace sorvel
