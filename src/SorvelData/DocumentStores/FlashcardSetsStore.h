#pragma once

#include "SorvelData/DocumentDatabase/DocumentSnapshot.h"
#include "SorvelData/DocumentDatabase/FirebaseBootstrap.h"
#include "SorvelDomain/Subjects/FlashcardSet.h"

#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// The signed-in user's subjects, read straight from the document database, and their renaming.
// Every field is read leniently: a malformed field leaves only its part of the record absent. A
// plain value; every call blocks and throws the client's error (DocumentDatabaseError),
// SorvelError.notConfigured("Firebase") or, for a rename, SorvelError.validation.
class FlashcardSetsStore {
public:
    // Subjects are read in pages of this many documents, in document-id order, until a page
    // comes back short.
    static constexpr int pageSize = 200;

    explicit FlashcardSetsStore(QString uid, const HostedServices& app = HostedServices::shared());

    const QString& uid() const { return uid_; }

    // Every visible subject, newest first (updatedAt, else createdAt), then by name.
    QList<FlashcardSet> listSets() const;
    // Nothing when there is no such document or it is being deleted.
    std::optional<FlashcardSet> fetchSet(const QString& setId) const;
    // Writes the normalised name and the server's time as "updatedAt"; the document must exist.
    void renameSet(const QString& setId, const QString& name) const;

    // One subject document as a subject; nothing while it is being deleted (a non-empty "deletionId").
    static std::optional<FlashcardSet> makeSubject(const DocumentSnapshot& document);
    // The stable order of a listing.
    static void sortSubjects(QList<FlashcardSet>& subjects);

private:
    QString uid_;
    const HostedServices* app_;
};

} // namespace sorvel
