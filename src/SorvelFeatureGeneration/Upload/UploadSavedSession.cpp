#include "SorvelFeatureGeneration/Upload/UploadSavedSession.h"

#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Foundation/JsonFields.h"
#include "SorvelStorage/AtomicFileWriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <algorithm>

namespace sorvel {

namespace {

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
        item.state = file.fileHash ? UploadItem::State::succeeded : UploadItem::State::failed;
        if (!file.fileHash)
            item.message = pausedMessage();
        items.append(item);
    }
    return items;
}

std::optional<UploadSavedSession> UploadSavedSession::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    try {
        return fromJson(document.isObject() ? QJsonValue(document.object()) : QJsonValue());
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

void UploadSavedSession::write(const QString& path) const
{
    AtomicFileWriter(path).write(json::toCompactJson(toJson()));
}

} // namespace sorvel
