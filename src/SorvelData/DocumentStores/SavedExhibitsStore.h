#pragma once

#include "SorvelData/DocumentDatabase/DocumentSnapshot.h"
#include "SorvelData/DocumentDatabase/FirebaseBootstrap.h"
#include "SorvelData/DocumentDatabase/WriteBatch.h"
#include "SorvelDomain/SetFiles/SavedExhibit.h"

#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// The saved exhibits of a subject in the document database: their collection, the reading of an
// exhibit document, the fields written for a whole exhibit, and the two writes. Nothing is
// logged; every call blocks and throws the client's error or SorvelError.notConfigured("Firebase").
class SavedExhibitsStore {
public:
    explicit SavedExhibitsStore(QString uid, const HostedServices& app = HostedServices::shared());

    const QString& uid() const { return uid_; }

    // userFlashcardSets/{uid}/flashcardSets/{setId}/savedExhibits
    CollectionPath collection(const QString& setId) const;
    // The exhibit's document in its subject's collection, named by its file hash and image id.
    DocumentPath document(const QString& setId, const QString& fileHash, const QString& imageId) const;

    // Every readable exhibit, most recently saved first.
    QList<SavedExhibit> listSavedExhibits(const QString& setId) const;
    // A whole exhibit; optional fields absent are written as null, so a merge clears them.
    static WriteFields documentFields(const SavedExhibit& exhibit);
    // Nothing without a non-empty "fileHash", "imageId" and "flashcardSetId".
    static std::optional<SavedExhibit> decodeExhibit(const DocumentFields& fields);

    // Writes the fields, merged into the stored ones or replacing the document.
    void setData(const DocumentPath& path, const WriteFields& fields, bool merge) const;
    void deleteDocument(const DocumentPath& path) const;

    // A number floored when finite and in range, an integer as it is.
    static std::optional<qint64> readInt(const DocumentValue* value);
    // A number cut toward zero when finite and in range, an integer as it is.
    static std::optional<qint64> readInt64(const DocumentValue* value);

private:
    QString uid_;
    const HostedServices* app_;
};

} // namespace sorvel
