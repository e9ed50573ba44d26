/*
 * Turns list positions into document ids, deletes those one after the other on a worker, and
 * prunes the list by id afterwards. The ids are fixed before the task starts, because positions
 * may point at other documents by the time it ends. A partial failure still takes the documents
 * already deleted out of the list.
 */
#include "SorvelFeatureDocuments/SetDocuments/SetDocumentDeletes.h"

#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Repositories/DocumentsRepository.h"

#include <algorithm>

namespace sorvel {

QList<QString> SetDocumentDeletes::idsAt(const QList<SetDocumentListItem>& documents, const QSet<int>& offsets)
{
    // A QSet has no order, hence the sort. With four documents, the offsets {9, 3, 0} give the ids
    // at 0 and 3.
    QList<int> positions(offsets.cbegin(), offsets.cend());
    std::sort(positions.begin(), positions.end());
    QList<QString> ids;
    for (int position : positions) {
        if (position >= 0 && position < documents.size())
            ids.append(documents[position].id);
    }
    return ids;
}

SetDocumentDeletes SetDocumentDeletes::run(DocumentsRepository& repository, const QString& setId,
                                           const QList<QString>& ids)
{
    SetDocumentDeletes outcome;
    for (const QString& id : ids) {
        try {
            repository.deleteDocument(setId, id);
        } catch (const CancellationError&) {
            // Passed on ahead of the catch-all, which would otherwise record a cancellation as a
            // failed delete.
            throw;
        } catch (...) {
            // For a, b and c with b failing, `deleted` holds only a, and c is not tried.
            outcome.error = std::current_exception();
            break;
        }
        outcome.deleted.append(id);
    }
    return outcome;
}

void SetDocumentDeletes::deleteAtOffsets(QObject* owner, TaskBag& tasks, std::shared_ptr<DocumentsRepository> repository,
                                         const QString& setId, QList<SetDocumentListItem>& list,
                                         std::optional<QString>& errorMessage, const QSet<int>& offsets,
                                         std::function<void()> finished)
{
    const QList<QString> ids = idsAt(list, offsets);
    if (ids.isEmpty()) {
        finished();
        return;
    }
    // Holds `list` and `errorMessage` by reference, so both must live as long as `owner`. A delete
    // without an error leaves an earlier message standing.
    auto apply = [&list, &errorMessage, finished](const SetDocumentDeletes& outcome) {
        // By id, from the list held now (a load may have replaced it meanwhile).
        list = outcome.remaining(list);
        if (outcome.error)
            errorMessage = FeatureLog::userMessage(outcome.error);
        finished();
    };
    tasks.add(runTask(
        owner, [repository = std::move(repository), setId, ids] { return run(*repository, setId, ids); }, apply,
        [apply](const std::exception_ptr& error) { apply({.deleted = {}, .error = error}); }));
}

QList<SetDocumentListItem> SetDocumentDeletes::remaining(const QList<SetDocumentListItem>& documents) const
{
    QList<SetDocumentListItem> kept;
    for (const SetDocumentListItem& document : documents) {
        if (!deleted.contains(document.id))
            kept.append(document);
    }
    return kept;
}

} // namespace sorvel
