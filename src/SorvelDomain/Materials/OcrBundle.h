#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <optional>

namespace sorvel {

// The OCR output of one uploaded document with the signed URLs of its page images. The recognised
// document is kept in its JSON form until the OCR page records are modelled.
struct OcrBundle {
    QJsonObject document;
    QMap<QString, QString> imageUrls;
    // Milliseconds since 1970-01-01 UTC when the image URLs stop working.
    qint64 expiresAt = 0;
    std::optional<QString> storagePath;
    std::optional<QString> fingerprint;

    static OcrBundle fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const OcrBundle&) const = default;
};

} // namespace sorvel
