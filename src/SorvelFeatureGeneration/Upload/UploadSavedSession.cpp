/*
 * Carries a subject's in-app upload list through a JSON file and back. Saving goes from of() to
 * write(), which encodes through toJson(); restoring goes from read() or load() to
 * restoredItems(). Both readers share readFile(), which tells a missing file from one that cannot
 * be read, and load() alone acts on that difference.
 */
#include "SorvelFeatureGeneration/Upload/UploadSavedSession.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Foundation/JsonFields.h"
#include "SorvelStorage/AtomicFileWriter.h"
#include "SorvelStorage/FileStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <algorithm>

namespace sorvel {

namespace {

// One table serves both decoding and encoding, so the keys written are the keys read. A field
// added as required would make files saved earlier fail to decode.
constexpr auto savedSessionFields = json::fields(json::required("files", &UploadSavedSession::files),
                                                 json::required("dismissed", &UploadSavedSession::dismissed));

} // namespace

UploadSavedSession UploadSavedSession::fromJson(const QJsonValue& value)
{
    return json::decodeFields(savedSessionFields, value);
}

QJsonValue UploadSavedSession::toJson() const { return json::encodeFields(savedSessionFields, *this); }

QString UploadSavedSession::pausedMessage()
{
    return QCoreApplication::translate("Upload", "Transfer paused. Retry this file.");
}

UploadSavedSession UploadSavedSession::of(const QList<UploadItem>& items, const QSet<QString>& dismissed)
{
    UploadSavedSession session;
    for (const UploadItem& item : items) {
        if (item.uploadId)
            continue;
        // The item's own byte count wins when above 0. With 0 and a transfer that expects 5000,
        // 5000 is saved; with no transfer either, 0 is.
        session.files.append(OnboardingMaterialFile{
            .id = item.id,
            .fileName = item.fileName(),
            .localURL = item.url,
            .byteCount = item.byteCount > 0 ? item.byteCount : (item.transfer ? item.transfer->expected : 0),
            .fileHash = item.fileHash,
            .requestId = item.requestId,
            .outputsDismissed = item.outputsDismissed,
            .membershipConfirmed = item.membershipConfirmed,
        });
    }
    // A QSet has no stable order, so the list is sorted before it is kept.
    session.dismissed = QList<QString>(dismissed.cbegin(), dismissed.cend());
    std::sort(session.dismissed.begin(), session.dismissed.end());
    return session;
}

QList<UploadItem> UploadSavedSession::restoredItems() const
{
    QList<UploadItem> items;
    items.reserve(files.size());
    for (const OnboardingMaterialFile& file : files) {
        UploadItem item;
        item.id = file.id;
        item.url = file.localURL;
        item.byteCount = file.byteCount;
        item.fileHash = file.fileHash;
        item.requestId = file.requestId;
        item.membershipConfirmed = file.membershipConfirmed.value_or(false);
        item.outputsDismissed = file.outputsDismissed.value_or(false);
        // The session holds no state, only the hash to judge by. An item saved while waiting or
        // uploading has none and comes back failed, so UploadTransferRun, which picks up waiting
        // items only, does not send it unasked.
        item.state = file.fileHash ? UploadItem::State::succeeded : UploadItem::State::failed;
        if (!file.fileHash)
            item.message = pausedMessage();
        items.append(item);
    }
    return items;
}

namespace {

struct Reading {
    std::optional<UploadSavedSession> session;
    // Why a file that is there gave no session; empty when it is missing or was read.
    QString problem;
};

// Gives a session, a problem, or neither when the file does not exist. Callers tell the last two
// apart by whether `problem` is empty.
Reading readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, file.exists() ? file.errorString() : QString()};
    QJsonParseError error{};
    const QJsonDocument document = json::parseDocument(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError)
        return {std::nullopt, error.errorString()};
    // A document that is not an object, such as an array, is decoded as a null value, so it takes
    // the same path as an object with the wrong fields.
    try {
        return {UploadSavedSession::fromJson(document.isObject() ? QJsonValue(document.object()) : QJsonValue()), {}};
    } catch (const DecodingError& decoding) {
        return {std::nullopt, decoding.description()};
    }
}

} // namespace

std::optional<UploadSavedSession> UploadSavedSession::read(const QString& path) { return readFile(path).session; }

std::optional<UploadSavedSession> UploadSavedSession::load(const QString& path, const Clock& clock)
{
    Reading reading = readFile(path);
    // True both for a session that was read and for a missing file; the latter returns an empty
    // optional, and nothing is moved or logged.
    if (reading.problem.isEmpty())
        return std::move(reading.session);
    const FileStore& files = *FileStore::disk();
    const QString aside = unreadableCopyName(files, path, clock.now());
    FeatureLog::Fields fields{{QStringLiteral("error"), reading.problem}};
    // A failed rename does not reach the caller: the file stays where it was, and the log entry
    // carries "moveFailed" in place of "keptAs".
    try {
        files.rename(path, aside);
        fields.insert(QStringLiteral("keptAs"), QFileInfo(aside).fileName());
    } catch (const Error& error) {
        fields.insert(QStringLiteral("moveFailed"), error.description());
    }
    FeatureLog::error(QStringLiteral("upload.session.unreadable"), fields);
    return std::nullopt;
}

void UploadSavedSession::write(const QString& path) const
{
    AtomicFileWriter(path).write(json::toCompactJson(toJson()));
}

} // namespace sorvel
