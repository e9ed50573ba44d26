#pragma once

#include "SorvelDomain/Foundation/JsonTree.h"

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <chrono>
#include <optional>

// The OCR output of an uploaded document as the server writes it, the signed-URL reply that says
// where to read it, and the bundle the client keeps of both (the OCR bundle cache stores bundles in
// exactly this coding, so a bundle reads back as it was written).
namespace sorvel {

// One image region found on a page; the bundle holds its signed image URL under `id`.
struct OcrPageImage {
    QString id{};
    std::optional<double> topLeftX{};
    std::optional<double> topLeftY{};
    std::optional<double> bottomRightX{};
    std::optional<double> bottomRightY{};

    static OcrPageImage fromJson(const json::Value& value);
    QJsonValue toJson() const;
    bool operator==(const OcrPageImage&) const = default;
};

struct OcrPage {
    // The page's index in the PDF as the OCR service reports it, counted from 0. The service writes
    // it in several forms; one that is not a whole number leaves it absent and never fails the page.
    std::optional<qint64> index{};
    QString markdown{};
    QList<OcrPageImage> images{};

    static OcrPage fromJson(const json::Value& value);
    QJsonValue toJson() const;
    bool operator==(const OcrPage&) const = default;

    // An index as the service wrote it: a whole number in the 64-bit range (a number without a
    // fraction, or text of digits with one optional sign and blanks around it); none otherwise.
    static std::optional<qint64> indexFrom(const QJsonValue& value);
};

struct OcrDocument {
    QList<OcrPage> pages{};

    static OcrDocument fromJson(const json::Value& value);
    QJsonValue toJson() const;
    bool operator==(const OcrDocument&) const = default;
};

// Where the OCR output can be read: the document's signed URL, the page images' signed URLs and
// when the signatures expire (milliseconds since 1970-01-01 UTC).
struct OcrSignedURLInfo {
    QString url{};
    std::optional<QString> storagePath{};
    qint64 expiresAt = 0;
    std::optional<QString> fingerprint{};
    // Absent when the reply has none, which is not the same as an empty map when refreshing.
    std::optional<QMap<QString, QString>> imageUrls{};

    // The expiry comes as a whole number, a number (its fraction dropped) or text of digits; anything
    // else fails at "expiresAt" with "Expected a millisecond expiry timestamp.".
    static OcrSignedURLInfo fromJson(const json::Value& value);
    QJsonValue toJson() const;
    bool operator==(const OcrSignedURLInfo&) const = default;
};

struct OcrBundle {
    OcrDocument document{};
    QMap<QString, QString> imageUrls{};
    // Milliseconds since 1970-01-01 UTC when the image URLs stop working.
    qint64 expiresAt = 0;
    std::optional<QString> storagePath{};
    std::optional<QString> fingerprint{};

    static OcrBundle fromJson(const json::Value& value);
    QJsonValue toJson() const;
    bool operator==(const OcrBundle&) const = default;

    // The same document under renewed signatures; what the reply leaves out stays as it was.
    OcrBundle refreshed(const OcrSignedURLInfo& info) const;
    // How long the image URLs last beyond `margin` (0 once they are due for renewal); nothing for a
    // bundle without image URLs, which has nothing to renew.
    std::optional<std::chrono::duration<double>> remainingImageUrlLifetime(const QDateTime& now,
                                                                          std::chrono::duration<double> margin) const;
};

size_t qHash(const OcrPageImage& image, size_t seed = 0);
size_t qHash(const OcrPage& page, size_t seed = 0);
size_t qHash(const OcrDocument& document, size_t seed = 0);
size_t qHash(const OcrSignedURLInfo& info, size_t seed = 0);
size_t qHash(const OcrBundle& bundle, size_t seed = 0);

} // namespace sorvel
