#pragma once

#include "SorvelData/APIs/ContentAddressedUpload.h"
#include "SorvelData/Rest/RestService.h"
#include "SorvelDomain/Materials/MaterialRecords.h"

#include <QJsonValue>
#include <QString>

namespace sorvel {

// An Anki deck brought into a subject: stored by content hash (sent only when the back end lacks
// it), registered with the subject and imported by the back end. Each step is sent once, in order;
// the first failure ends the import unchanged and nothing is undone. Blocking.
struct AnkiUploadAPI {
    // The reasoning tier the back end imports every deck with.
    static inline const QString reasoningTier = QStringLiteral("standard");

    // The import request: the deck and the fixed choices every import makes.
    static QJsonValue importBody(const QString& flashcardSetId, const QString& fileHash);

    RestService rest;

    // The deck's hash and the name the back end registered it under (else the local file name).
    UploadedPdf importDeck(const QString& flashcardSetId, const QString& filePath,
                           const ContentAddressedUpload::Progress& onProgress = {}) const;
};

} // namespace sorvel
