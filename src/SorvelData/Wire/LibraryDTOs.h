#pragma once

#include "SorvelData/Wire/ReplyRecord.h"
#include "SorvelDomain/Chat/ChatActionProposal.h"
#include "SorvelDomain/Chat/ChatActionProposal.h"
#include "SorvelDomain/Library/LibraryRecords.h"
#include "SorvelDomain/SubjectBuild/SubjectMoves.h"

#include <QList>
#include <QString>
#include <optional>

// The replies of the library endpoints. Reading is forgiving: a list element that cannot be read
// is dropped, a missing flag is false, a missing or unusable number takes a fixed default, and
// most records never fail once the body is JSON.
namespace sorvel {

// A list element that reads as nothing instead of failing.
template <class T>
struct Lenient {
    std::optional<T> value;

    static Lenient fromJson(const QJsonValue& element)
    {
        try {
            return {json::decode<T>(element)};
        } catch (const DecodingError&) {
            return {};
        }
    }
};

// The library: a JSON object, else it fails.
struct LibraryDTO {
    LibraryState state;
    static LibraryDTO fromJson(const QJsonValue& value);
};

// One folder; fails without a non-empty "id" or a "name".
struct FolderDTO {
    LibraryFolder folder;
    static FolderDTO fromJson(const QJsonValue& value);
};

// Strict: "setId" and "order" required.
struct PlacementDTO {
    QString setId;
    std::optional<QString> folderId;
    double order = 0;
    static PlacementDTO fromJson(const QJsonValue& value);
};

// The reply of a folder write; never fails.
struct WriteDTO {
    struct FolderRef {
        QString id;
        static FolderRef fromJson(const QJsonValue& value);
    };
    LibraryWriteReply reply;
    static WriteDTO fromJson(const QJsonValue& value);
};

// A move's card; never fails (no card when the payload is not an action proposal).
struct MoveCardDTO {
    std::optional<ChatActionProposal> card;
    static MoveCardDTO fromJson(const QJsonValue& value);
};

// The body of a refused move: an object whose "error" and "message" are text when present.
struct MoveRefusalDTO {
    std::optional<QString> error;
    std::optional<QString> message;
    static MoveRefusalDTO fromJson(const QJsonValue& value);
};

// The reply to a move decision; never fails. The card payload stays raw.
struct MoveDecisionDTO {
    std::optional<QString> outcome;
    std::optional<QString> error;
    std::optional<ChatMessagePayload> card;
    static MoveDecisionDTO fromJson(const QJsonValue& value);
};

// The moves that can still be undone, in reply order; never fails.
struct UndoableMovesDTO {
    // A row without the three ids or a readable card holds no move.
    struct Row {
        std::optional<UndoableSubjectMove> move;
        static Row fromJson(const QJsonValue& value);
    };
    QList<UndoableSubjectMove> moves;
    static UndoableMovesDTO fromJson(const QJsonValue& value);
};

} // namespace sorvel
