#pragma once

#include "SorvelDomain/SetFiles/SetDocument.h"

#include <QList>
#include <QString>

namespace sorvel {

// A subject's documents (study guides and notes). Every operation may block and throws the
// implementation's error; never call it on the GUI thread.
class DocumentsRepository {
public:
    virtual ~DocumentsRepository() = default;

    // The subject's documents in the order the back end gives.
    virtual QList<SetDocumentListItem> listDocuments(const QString& setId) = 0;
};

} // namespace sorvel
