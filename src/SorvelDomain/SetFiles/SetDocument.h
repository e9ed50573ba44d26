#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// How a generated document came about. `kind` and `status` are the back end's free words
// ("studyGuide" marks a generated study guide).
struct SetDocumentGeneration {
    QString kind{};
    QString status{};
    std::optional<QString> mode{};
    std::optional<QString> chapterId{};
    std::optional<QString> query{};
    std::optional<bool> copyVerbatim{};

    static SetDocumentGeneration fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const SetDocumentGeneration&) const = default;
};

// One row of a subject's document list; identified by `id`.
struct SetDocumentListItem {
    QString id{};
    std::optional<QString> title{};
    std::optional<QList<QString>> tags{};
    std::optional<QString> fileHash{};
    std::optional<SetDocumentGeneration> generation{};
    std::optional<QDateTime> createdAt{};
    std::optional<QDateTime> updatedAt{};

    // The document's name wherever it is listed: its title trimmed, or "Untitled document" while it
    // has none (a blank title included: a note saved without one would list as an empty row).
    QString displayTitle() const;

    static SetDocumentListItem fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const SetDocumentListItem&) const = default;
};

// One study guide or note with its body and its links to the source material.
struct SetDocument {
    QString id{};
    std::optional<QString> title{};
    std::optional<QList<QString>> tags{};
    std::optional<QString> fileHash{};
    std::optional<SetDocumentGeneration> generation{};
    std::optional<QDateTime> createdAt{};
    std::optional<QDateTime> updatedAt{};
    // The body as JSON text of a rich-text tree of typed nodes.
    std::optional<QString> docJSON{};
    std::optional<QString> docHtml{};
    std::optional<QString> docFmt{};
    std::optional<QString> docStoragePath{};
    std::optional<qint64> docSizeBytes{};
    std::optional<QString> chunkId{};
    std::optional<QList<qint64>> pageIndices{};
    std::optional<QList<QString>> imageIds{};
    std::optional<QList<QString>> audioIds{};
    std::optional<QList<QString>> videoIds{};
    std::optional<QList<QString>> sourceChunkIds{};
    std::optional<QList<qint64>> sourcePageIndices{};
    // Each entry is one heading path, outermost heading first.
    std::optional<QList<QList<QString>>> sourceHeadingPaths{};

    static SetDocument fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const SetDocument&) const = default;
};

// What creating a document sets; an absent field is not set.
struct CreateSetDocumentInput {
    std::optional<QString> title{};
    std::optional<QString> docJSON{};
    std::optional<QList<QString>> tags{};
    std::optional<QString> fileHash{};
    std::optional<QString> chunkId{};
    std::optional<QList<qint64>> pageIndices{};

    static CreateSetDocumentInput fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const CreateSetDocumentInput&) const = default;
};

// What a patch of a document sets; an absent field is left unchanged.
struct UpdateSetDocumentInput {
    std::optional<QString> title{};
    std::optional<QString> docJSON{};
    std::optional<QList<QString>> tags{};
    std::optional<QString> fileHash{};
    std::optional<QString> chunkId{};
    std::optional<QList<qint64>> pageIndices{};

    static UpdateSetDocumentInput fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const UpdateSetDocumentInput&) const = default;
};

} // namespace sorvel
