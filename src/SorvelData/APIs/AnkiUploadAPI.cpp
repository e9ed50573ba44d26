/*
 * Brings a deck file to the back end in three stages: the bytes go to content-addressed storage, a
 * registration ties them to a flashcard set, and a last request asks for the import. One digest of
 * the file, taken first, feeds the whole chain. The storage path answered by the upload is part of
 * the registration, so those two steps cannot be swapped.
 */
#include "SorvelData/APIs/AnkiUploadAPI.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace sorvel {

namespace {
// Decoded from the registration reply. The name is optional, so a reply without one still counts
// as success.
struct Registered {
    std::optional<QString> fileName;
    static Registered fromJson(const QJsonValue& value) { return {json::Reader(value).optional<QString>("fileName")}; }
    QJsonValue toJson() const { return json::Writer().setIfPresent("fileName", fileName).value(); }
};
} // namespace

// Names the deck by set and hash alone; its storage path, file name and size travel in the
// registration instead.
QJsonValue AnkiUploadAPI::importBody(const QString& flashcardSetId, const QString& fileHash)
{
    return json::Writer()
        .set("flashcardSetId", flashcardSetId)
        .set("fileHash", fileHash)
        .set("isMedicalDeck", false)
        .set("useKeywordGen", false)
        .set(QStringLiteral("chosenLanguage"), QStringLiteral(""))
        .set(QStringLiteral("promptInjection"), QStringLiteral(""))
        .set(QStringLiteral("transformPrompt"), QStringLiteral(""))
        .set("preserveOriginalTags", true)
        .set("preserveScheduling", false)
        .set("testRun", false)
        .set("reasoningTier", reasoningTier)
        .value();
}

UploadedPdf AnkiUploadAPI::importDeck(const QString& flashcardSetId, const QString& filePath,
                                      const ContentAddressedUpload::Progress& onProgress) const
{
    // Read before any request, so an unreadable file fails with nothing sent.
    const auto digest = ContentAddressedUpload::contentHash(filePath);
    const QString localName = QFileInfo(filePath).fileName();
    const QString storagePath = ContentAddressedUpload{rest}.upload(
        ContentAddressedUpload::Kind::deck, digest.hash, digest.size, QStringLiteral("application/octet-stream"),
        QStringLiteral("apkg"), ContentAddressedUpload::Body::file(filePath, onProgress),
        QCoreApplication::translate("Uploads", "Failed to sign deck upload"));
    const QJsonValue registration = json::Writer()
                                        .set("flashcardSetId", flashcardSetId)
                                        .set("fileHash", digest.hash)
                                        .set("fileName", localName)
                                        .set("storagePath", storagePath)
                                        .set("size", digest.size)
                                        .value();
    const auto registered = rest.send<Registered>(QStringLiteral("anki/register-deck"), HTTPMethod::post,
                                                  json::toCompactJson(registration));
    // Reached once registration has returned; the reply carries nothing that is used.
    rest.send<EmptyResponse>(QStringLiteral("anki/import-from-hash"), HTTPMethod::post,
                             json::toCompactJson(importBody(flashcardSetId, digest.hash)));
    // The local name stands in when "fileName" is absent; an empty name from the back end is kept.
    return {digest.hash, registered.fileName.value_or(localName)};
}

} // namespace sorvel
