#pragma once

#include "SorvelData/Rest/RestService.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

namespace sorvel {

// Signing of private media storage paths, one subject at a time.
struct AssetsAPI {
    struct UrlsBatchItem {
        std::optional<QString> key;
        std::optional<QString> kind;
        std::optional<QString> hash;
        std::optional<QString> storagePath;

        static UrlsBatchItem fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        bool operator==(const UrlsBatchItem&) const = default;
    };

    struct UrlsBatchInput {
        QList<UrlsBatchItem> items;
        std::optional<qint64> ttlSeconds;

        static UrlsBatchInput fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        bool operator==(const UrlsBatchInput&) const = default;
    };

    struct UrlsBatchResult {
        QString storagePath;
        QString url;
        // Milliseconds since 1970-01-01 UTC.
        qint64 expiresAt = 0;
        std::optional<QString> fingerprint;

        static UrlsBatchResult fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        bool operator==(const UrlsBatchResult&) const = default;
    };

    struct UrlsBatchNotFound {
        std::optional<QString> key;
        std::optional<QString> kind;
        std::optional<QString> hash;
        std::optional<QString> storagePath;
        QString reason;

        static UrlsBatchNotFound fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        bool operator==(const UrlsBatchNotFound&) const = default;
    };

    struct UrlsBatchResponse {
        QList<UrlsBatchResult> results;
        std::optional<QList<UrlsBatchNotFound>> notFound;

        static UrlsBatchResponse fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        bool operator==(const UrlsBatchResponse&) const = default;
    };

    RestService rest;

    // Signs the paths (as given: blank ones and duplicates dropped) for one subject in one POST to
    // "flashcard-sets/${flashcardSetId}/assets/urls:batch"; nothing left means an empty answer and no
    // request. No size limit: callers split large lists. Blocks; throws the pipeline's errors.
    UrlsBatchResponse fetchUrlsBatch(const QString& flashcardSetId, const QList<QString>& storagePaths,
                                     std::optional<qint64> ttlSeconds) const;
    // The signed URL of one image of the subject named by its content hash, on the same path;
    // nothing when the reply has no result or its text is no URL. Throws the pipeline's errors.
    std::optional<QUrl> fetchImageURL(const QString& flashcardSetId, const QString& imageHash, qint64 ttlSeconds) const;
};

} // namespace sorvel
