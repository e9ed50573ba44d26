#pragma once

#include "SorvelData/DocumentDatabase/DocumentDatabase.h"
#include "SorvelData/DocumentDatabase/FirestoreFailureLog.h"
#include "SorvelDomain/Foundation/Error.h"

#include <memory>

namespace sorvel {

// Where the stores' documents live in database "(default)". Ids are used as given: the path
// types refuse one that is empty or holds "/".
namespace StorePaths {

// userFlashcardSets/{uid}/flashcardSets
CollectionPath subjects(const QString& uid);
// userFlashcardSets/{uid}/flashcardSets/{setId}
DocumentPath subject(const QString& uid, const QString& setId);
// users/{uid}
DocumentPath user(const QString& uid);

} // namespace StorePaths

// The database "(default)" of the hosted services, asked again for every call. Only called after
// the configured-flag gate has passed.
std::shared_ptr<DocumentDatabase> storeDatabase(const HostedServices& app);

// Commits one write of the fields: merged into the stored ones, or replacing the document.
void writeDocument(const HostedServices& app, const DocumentPath& path, const WriteFields& fields, bool merge);

// Runs one client call; when it fails, writes the one failure log of the call and rethrows the
// error unchanged. A cancelled call is not a failure of the database and is not logged.
template <class Call>
auto callLoggingFailure(const HostedServices& app, const QString& event, const QString& uid, const QString& path,
                        const Log::Attributes& extra, Call&& call) -> decltype(call())
{
    try {
        return call();
    } catch (const CancellationError&) {
        throw;
    } catch (const std::exception& error) {
        logFirestoreFailure(error, event, uid, path, extra, app);
        throw;
    }
}

} // namespace sorvel
