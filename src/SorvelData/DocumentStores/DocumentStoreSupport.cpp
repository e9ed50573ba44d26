/*
 * Builds the document paths shared by the stores and carries out their single-document writes. A
 * subject's path extends the subjects collection, so both keep the same root.
 */
#include "SorvelData/DocumentStores/DocumentStoreSupport.h"

namespace sorvel {

namespace StorePaths {

CollectionPath subjects(const QString& uid)
{
    return CollectionPath(QStringLiteral("userFlashcardSets")).document(uid).collection(QStringLiteral("flashcardSets"));
}

DocumentPath subject(const QString& uid, const QString& setId) { return subjects(uid).document(setId); }

DocumentPath user(const QString& uid) { return CollectionPath(QStringLiteral("users")).document(uid); }

} // namespace StorePaths

std::shared_ptr<DocumentDatabase> storeDatabase(const HostedServices& app)
{
    auto database = app.firestore();
    // Turning a null database into an exception lets callers use the returned pointer without a
    // check.
    if (!database)
        throw FirebaseBootstrap::notConfiguredError();
    return database;
}

void writeDocument(const HostedServices& app, const DocumentPath& path, const WriteFields& fields, bool merge)
{
    // Even a single write goes through a batch, the form that commit takes.
    WriteBatch batch;
    if (merge)
        batch.setMerge(path, fields);
    else
        batch.set(path, fields);
    storeDatabase(app)->commit(batch);
}

} // namespace sorvel
