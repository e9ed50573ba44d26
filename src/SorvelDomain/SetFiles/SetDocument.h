#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// How a generated document came about and how far its generation is. Kind and status are the
// server's free words.
struct SetDocumentGeneration {
    QString kind;
    QString status;
    std::optional<QString> mode;
    std::optional<QString> chapterId;
    std::optional<QString> query;
    std::optional<bool> copyVerbatim;

    bool operator==(const SetDocumentGeneration&) const = default;
};

// A document of a subject as listed.
struct SetDocumentListItem {
    QString id;
    std::optional<QString> title;
    std::optional<QList<QString>> tags;
    std::optional<QString> fileHash;
    std::optional<SetDocumentGeneration> generation;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;

    bool operator==(const SetDocumentListItem&) const = default;
};

// A whole document of a subject: a generated study guide or a learner's note.
struct SetDocument {
    QString id;
    std::optional<QString> title;
    std::optional<QList<QString>> tags;
    std::optional<QString> fileHash;
    std::optional<SetDocumentGeneration> generation;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;
    // The rich-text body as JSON text (sorted keys, unescaped slashes).
    std::optional<QString> docJSON;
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
    std::optional<QList<QList<QString>>> sourceHeadingPaths;

    bool operator==(const SetDocument&) const = default;
};

} // namespace sorvel
