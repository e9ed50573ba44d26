#pragma once

#include "SorvelDomain/Core/AnyCodable.h"
#include "SorvelDomain/SetFiles/SetDocument.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// The generation that produced a set document; kind and status are the server's words.
struct SetDocumentGenerationDTO {
    QString kind;
    QString status;
    std::optional<QString> mode;
    std::optional<QString> chapterId;
    std::optional<QString> query;
    std::optional<bool> copyVerbatim;

    static SetDocumentGenerationDTO fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const SetDocumentGenerationDTO&) const = default;

    SetDocumentGeneration toDomain() const;
};

// A set document as listed.
struct SetDocumentListItemDTO {
    QString id;
    std::optional<QString> title;
    std::optional<QList<QString>> tags;
    std::optional<QString> fileHash;
    std::optional<SetDocumentGenerationDTO> generation;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;

    static SetDocumentListItemDTO fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const SetDocumentListItemDTO&) const = default;

    // Dates that do not parse become absent; never fails.
    SetDocumentListItem toDomain() const;
};

// A whole set document.
struct SetDocumentDTO {
    struct SourceHeadingPathDTO {
        QList<QString> path;

        static SourceHeadingPathDTO fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        bool operator==(const SourceHeadingPathDTO&) const = default;
    };

    QString id;
    std::optional<QString> title;
    std::optional<QList<QString>> tags;
    std::optional<QString> fileHash;
    std::optional<SetDocumentGenerationDTO> generation;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;
    std::optional<AnyCodable::Object> doc;
    std::optional<QString> docHtml;
    std::optional<QString> docFmt;
    std::optional<QString> docStoragePath;
    std::optional<qint64> docSizeBytes;
    std::optional<QString> chunkId;
    std::optional<QList<qint64>> pageIndices;
    std::optional<QList<QString>> imageIds;
    std::optional<QList<QString>> audioIds;
    std::optional<QList<QString>> videoIds;
    std::optional<QList<QString>> sourceChunkIds;
    std::optional<QList<qint64>> sourcePageIndices;
    std::optional<QList<SourceHeadingPathDTO>> sourceHeadingPaths;

    static SetDocumentDTO fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const SetDocumentDTO&) const = default;

    // The body becomes JSON text with sorted keys and unescaped slashes; dates that do not parse
    // become absent; never fails.
    SetDocument toDomain() const;
};

// Body of a document creation; absent fields are not sent.
struct CreateSetDocumentRequestDTO {
    std::optional<QString> title;
    std::optional<AnyCodable::Object> doc;
    std::optional<QList<QString>> tags;
    std::optional<QString> fileHash;
    std::optional<QString> chunkId;
    std::optional<QList<qint64>> pageIndices;

    static CreateSetDocumentRequestDTO fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const CreateSetDocumentRequestDTO&) const = default;
};

// Body of a document change: a partial update, only present fields are sent.
struct UpdateSetDocumentRequestDTO {
    std::optional<QString> title;
    std::optional<AnyCodable::Object> doc;
    std::optional<QList<QString>> tags;
    std::optional<QString> fileHash;
    std::optional<QString> chunkId;
    std::optional<QList<qint64>> pageIndices;

    static UpdateSetDocumentRequestDTO fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const UpdateSetDocumentRequestDTO&) const = default;
};

// The body a document request sends for the domain's JSON text: only text that parses to a JSON
// object becomes "doc"; anything else leaves it out.
std::optional<AnyCodable::Object> setDocumentBody(const std::optional<QString>& docJSON);

} // namespace sorvel
