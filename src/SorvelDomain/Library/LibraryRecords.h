#pragma once

#include "SorvelDomain/Foundation/Enum.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/SetFiles/SetFile.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace sorvel {

// One file as the subject library lists it under a subject.
struct LibraryFileEntry {
    QString hash;
    QString fileName;
    std::optional<QDateTime> uploadDate;
    std::optional<QString> contentType;
    std::optional<QString> kind;
    std::optional<QString> documentLibraryVisibility;
    std::optional<QString> sourceKind;
    std::optional<QString> sourceFileHash;
    std::optional<qint64> pageCount;
    std::optional<qint64> processedPageCount;
    std::optional<SetFileIngestState> ingestState;
    std::optional<QString> plannerParticipation;

    // Opens as a PDF document: never a deck; else by a given content type, else by the name's ending.
    bool isPdf() const;

    static LibraryFileEntry fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const LibraryFileEntry&) const = default;
};

// The review summary of a subject that the library keeps.
struct LibraryReviewSummary {
    qint64 schemaVersion = 0;
    qint64 startedNoDue = 0;
    // Epoch hour in decimal to the number of reviews falling due in it.
    QMap<QString, qint64> reviewDueByEpochHour;
    bool needsRecompute = false;

    static LibraryReviewSummary fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const LibraryReviewSummary&) const = default;
};

// A folder of the learner's library.
struct LibraryFolder {
    QString id;
    QString name;
    // Absent for a folder at the top level.
    std::optional<QString> parentId;
    // Sort key among the folder's siblings.
    double order = 0;
    std::optional<QDateTime> createdAt;

    static LibraryFolder fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const LibraryFolder&) const = default;
};

// The library's folders and the server's library settings.
struct LibraryState {
    QList<LibraryFolder> folders;
    // How many levels deep folders may nest.
    qint64 maxDepth = 3;
    bool libraryHome = false;
    bool bookMapPickers = false;
    bool libraryMoves = false;

    // No folders, depth 3, every flag off.
    static const LibraryState& empty();
    bool operator==(const LibraryState&) const = default;
};

// Why the server refused a change to the library.
enum class LibraryErrorCode { folderDepth, folderCycle, folderNameTaken, folderLimit, notFound, invalid, unavailable };
SORVEL_ENUM_STRINGS(LibraryErrorCode, {LibraryErrorCode::folderDepth, "folder_depth"},
                    {LibraryErrorCode::folderCycle, "folder_cycle"},
                    {LibraryErrorCode::folderNameTaken, "folder_name_taken"},
                    {LibraryErrorCode::folderLimit, "folder_limit"}, {LibraryErrorCode::notFound, "not_found"},
                    {LibraryErrorCode::invalid, "invalid"}, {LibraryErrorCode::unavailable, "unavailable"})

class LibraryError : public Error {
public:
    explicit LibraryError(LibraryErrorCode code) : Error(toRaw(code)), code(code) {}
    LibraryErrorCode code;
    bool operator==(const LibraryError& other) const { return code == other.code; }
};

enum class LibraryItemKind { folder, subject };
SORVEL_ENUM_STRINGS(LibraryItemKind, {LibraryItemKind::folder, "folder"}, {LibraryItemKind::subject, "subject"})

// Moving a folder or a subject to a place in the tree.
struct LibraryPlacementRequest {
    LibraryItemKind kind = LibraryItemKind::subject;
    // The folder's id, or the subject's set id.
    QString id;
    // Absent: the top level.
    std::optional<QString> parentId;
    // Position among the new siblings; absent when the caller names none.
    std::optional<qint64> index;

    bool operator==(const LibraryPlacementRequest&) const = default;
};

// Where one subject sits after a change.
struct LibraryPlacement {
    QString setId;
    std::optional<QString> folderId;
    double order = 0;

    bool operator==(const LibraryPlacement&) const = default;
};

// The server's reply to any library change.
struct LibraryWriteReply {
    std::optional<LibraryState> library;
    // The folder the change created or changed, when the server names one.
    std::optional<QString> folderId;
    QList<LibraryPlacement> placements;

    bool operator==(const LibraryWriteReply&) const = default;
};

// A subject shown as a preview of the public tools: the path "/public-tools", the tag
// "public-tool" (both exact) or a public expiry.
bool isLibraryPreviewSubject(const std::optional<QString>& path, const QStringList& tags, bool hasPublicExpiry);

size_t qHash(const LibraryFolder& folder, size_t seed = 0);
size_t qHash(const LibraryFileEntry& entry, size_t seed = 0);
size_t qHash(const LibraryReviewSummary& summary, size_t seed = 0);

} // namespace sorvel
