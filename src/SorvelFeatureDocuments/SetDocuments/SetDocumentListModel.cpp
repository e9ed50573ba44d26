/*
 * Ends loads and runs deletes for a list of set documents. A delete turns the chosen positions
 * into ids at once, hands the ids to a background task, and afterwards removes from the current
 * list those ids the server deleted. Both paths leave a failure's sentence in `errorMessage_`,
 * emit `changed()` and only then call `done`, so the caller finds the new state already in place.
 */
#include "SorvelFeatureDocuments/SetDocuments/SetDocumentListModel.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Repositories/DocumentsRepository.h"

#include <algorithm>

namespace sorvel {

namespace {

// The ids the server deleted, in order, and the error that stopped the deletes, if one did.
struct Deletes {
    QList<QString> deleted;
    std::exception_ptr error;
};

// A QSet has no order, so the positions are sorted to delete in list order; positions outside the
// list are dropped, so {5, 0} on a list of three gives just the first id.
QList<QString> idsAt(const QList<SetDocumentListItem>& documents, const QSet<int>& offsets)
{
    QList<int> positions(offsets.cbegin(), offsets.cend());
    std::sort(positions.begin(), positions.end());
    QList<QString> ids;
    for (int position : positions) {
        if (position >= 0 && position < documents.size())
            ids.append(documents[position].id);
    }
    return ids;
}

Deletes deleteEach(DocumentsRepository& repository, const QString& setId, const QList<QString>& ids)
{
    Deletes outcome;
    for (const QString& id : ids) {
        try {
            repository.deleteDocument(setId, id);
        } catch (const CancellationError&) {
            // Cancellation leaves as an exception, so it is not recorded as a failed delete in the
            // outcome.
            throw;
        } catch (...) {
            outcome.error = std::current_exception();
            break;
        }
        outcome.deleted.append(id);
    }
    return outcome;
}

} // namespace

SetDocumentListModel::SetDocumentListModel(DocumentsFeatureDependencies dependencies, QString setId, QObject* parent)
    : QObject(parent), dependencies_(std::move(dependencies)), setId_(std::move(setId))
{
}

SetDocumentListModel::~SetDocumentListModel() { tasks_.cancelAll(); }

void SetDocumentListModel::endLoad(const std::exception_ptr& error, const std::function<void()>& done)
{
    if (error)
        errorMessage_ = FeatureLog::userMessage(error);
    isLoading_ = false;
    // Set after a failed load too.
    hasLoaded_ = true;
    emit changed();
    if (done)
        done();
}

void SetDocumentListModel::deleteAtOffsets(const QSet<int>& offsets, std::function<void()> done)
{
    errorMessage_.reset();
    emit changed();
    // Ids are taken before the task starts, because a load ending meanwhile may replace the list
    // and shift its positions.
    const QList<QString> ids = idsAt(items_, offsets);
    auto apply = [this, done](const Deletes& outcome) {
        items_.removeIf([&](const SetDocumentListItem& item) { return outcome.deleted.contains(item.id); });
        if (outcome.error)
            errorMessage_ = FeatureLog::userMessage(outcome.error);
        emit changed();
        if (done)
            done();
    };
    // With nothing to delete no task starts, and `done` runs before this method returns.
    if (ids.isEmpty()) {
        if (done)
            done();
        return;
    }
    // Not in the task bag: the deletes the learner asked for all reach the server when the list
    // closes meanwhile; only the list's update waits for the model.
    runTask(
        this, [repository = dependencies_.documentsRepository, setId = setId_, ids] { return deleteEach(*repository, setId, ids); },
        apply, [apply](const std::exception_ptr& error) { apply({.deleted = {}, .error = error}); });
}

} // namespace sorvel

#include "moc_SetDocumentListModel.cpp"
