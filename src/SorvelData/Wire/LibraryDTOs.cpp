/*
 * Turns library endpoint replies into domain records, tolerating damage where a partial answer is
 * still useful. List elements are read one at a time through Lenient, so a DecodingError in one
 * costs that element and not the reply. The strict element readers rely on this: they throw, and
 * readableElements drops them. Records that must never fail test for an object before building a
 * json::Reader, which rejects other values. Domain values are then moved out of the temporary
 * DTOs.
 */
#include "SorvelData/Wire/LibraryDTOs.h"

#include "SorvelDomain/Foundation/DateTime.h"
#include "SorvelDomain/Foundation/JsonFields.h"

#include <cmath>

namespace sorvel {

namespace {

// The elements of the array under `key` that read; empty when the key holds no array.
template <class T>
QList<T> readableElements(const json::Reader& in, const QString& key)
{
    // Order is kept and gaps close up: of three elements with an unreadable second one, the first
    // and third come back as a list of two.
    QList<T> out;
    for (const Lenient<T>& element : in.lenientValue<QList<Lenient<T>>>(key, {}))
        if (element.value)
            out.append(*element.value);
    return out;
}

// Treats an empty text like a missing or mistyped one, so callers have a single absent case to
// handle.
std::optional<QString> nonEmptyText(const json::Reader& in, const QString& key)
{
    auto text = in.lenient<QString>(key);
    if (text && text->isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

LibraryDTO LibraryDTO::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    LibraryState state;
    for (FolderDTO& folder : readableElements<FolderDTO>(in, QStringLiteral("folders")))
        state.folders.append(std::move(folder.folder));
    // The fallback 0 is no real depth; it falls into the below-1 case next. Missing, 0 and -2 thus
    // all become 3, while 1 and 5 stay as sent.
    const qint64 maxDepth = in.lenientValue<qint64>(QStringLiteral("maxDepth"), 0);
    state.maxDepth = maxDepth < 1 ? 3 : maxDepth;
    state.libraryHome = in.lenientValue(QStringLiteral("libraryHome"), false);
    state.bookMapPickers = in.lenientValue(QStringLiteral("bookMapPickers"), false);
    state.libraryMoves = in.lenientValue(QStringLiteral("libraryMoves"), false);
    return {std::move(state)};
}

FolderDTO FolderDTO::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    LibraryFolder folder;
    folder.id = in.required<QString>(QStringLiteral("id"));
    // An empty id counts as corrupt, since it could not identify the folder. The key is prepended
    // so the error says where it arose. Inside a library reply, the error drops just this folder.
    // The name, by contrast, may be empty.
    if (folder.id.isEmpty())
        throw DecodingError::dataCorrupted(QStringLiteral("empty id")).prependKey(QStringLiteral("id"));
    folder.parentId = nonEmptyText(in, QStringLiteral("parentId"));
    folder.name = in.required<QString>(QStringLiteral("name"));
    // A missing or mistyped order becomes 0, and so does a non-finite one: a NaN compares false
    // with every number and would upset sorting.
    const double order = in.lenientValue(QStringLiteral("order"), 0.0);
    folder.order = std::isfinite(order) ? order : 0;
    folder.createdAt = parseISO8601Date(in.lenient<QString>(QStringLiteral("createdAt")));
    return {std::move(folder)};
}

namespace {
// A "folderId" of the wrong type fails the placement, which a write reply then leaves out.
constexpr auto placementFields = json::fields(json::required("setId", &PlacementDTO::setId),
                                              json::optional("folderId", &PlacementDTO::folderId),
                                              json::required("order", &PlacementDTO::order));
} // namespace

PlacementDTO PlacementDTO::fromJson(const QJsonValue& value)
{
    return json::decodeFields(placementFields, value);
}

namespace {
constexpr auto folderRefFields = json::fields(json::required("id", &WriteDTO::FolderRef::id));
} // namespace

WriteDTO::FolderRef WriteDTO::FolderRef::fromJson(const QJsonValue& value)
{
    return json::decodeFields(folderRefFields, value);
}

WriteDTO WriteDTO::fromJson(const QJsonValue& value)
{
    // A body that is not an object yields an empty reply here, before the Reader could throw.
    if (!value.isObject())
        return {};
    const json::Reader in(value);
    LibraryWriteReply reply;
    for (const PlacementDTO& placement : readableElements<PlacementDTO>(in, QStringLiteral("placements")))
        reply.placements.append({placement.setId, placement.folderId, placement.order});
    // A "library" that is not an object leaves the reply's library unset. An empty object still
    // sets one, with no folders and a depth of 3.
    if (auto library = in.lenient<LibraryDTO>(QStringLiteral("library")))
        reply.library = std::move(library->state);
    // Only the folder's id is taken; a folder without a readable one leaves folderId unset.
    if (auto folder = in.lenient<FolderRef>(QStringLiteral("folder")))
        reply.folderId = std::move(folder->id);
    return {std::move(reply)};
}

MoveCardDTO MoveCardDTO::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return {};
    return {ChatActionProposal::parse(json::Reader(value).lenient<ChatMessagePayload>(QStringLiteral("card")))};
}

namespace {
constexpr auto moveRefusalFields = json::fields(json::optional("error", &MoveRefusalDTO::error),
                                                json::optional("message", &MoveRefusalDTO::message));
} // namespace

// Has no object check, unlike its neighbours, so a body of another kind fails.
MoveRefusalDTO MoveRefusalDTO::fromJson(const QJsonValue& value)
{
    return json::decodeFields(moveRefusalFields, value);
}

namespace {
// Each key is lenient by itself: a numeric "outcome" reads as absent while "error" and "card" are
// still read.
constexpr auto moveDecisionFields = json::fields(json::lenient("outcome", &MoveDecisionDTO::outcome),
                                                 json::lenient("error", &MoveDecisionDTO::error),
                                                 json::lenient("card", &MoveDecisionDTO::card));
} // namespace

MoveDecisionDTO MoveDecisionDTO::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return {};
    return json::decodeFields(moveDecisionFields, value);
}

UndoableMovesDTO::Row UndoableMovesDTO::Row::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    const auto payload = in.lenient<ChatMessagePayload>(QStringLiteral("card"));
    auto proposalId = nonEmptyText(in, QStringLiteral("proposalId"));
    auto sourceSetId = nonEmptyText(in, QStringLiteral("sourceSetId"));
    auto targetSetId = nonEmptyText(in, QStringLiteral("targetSetId"));
    // Must come before the ids are dereferenced below. An empty id counts as missing, so the row
    // holds no move.
    if (!proposalId || !sourceSetId || !targetSetId)
        return {};
    auto card = ChatActionProposal::parse(payload);
    if (!card)
        return {};
    // A missing or empty "kind" becomes "cards". The file hash and undo time may stay absent
    // without costing the row.
    return {UndoableSubjectMove{
        .proposalId = std::move(*proposalId),
        .kind = nonEmptyText(in, QStringLiteral("kind")).value_or(QStringLiteral("cards")),
        .fileHash = nonEmptyText(in, QStringLiteral("fileHash")),
        .sourceSetId = std::move(*sourceSetId),
        .targetSetId = std::move(*targetSetId),
        .undoUntil = parseISO8601Date(nonEmptyText(in, QStringLiteral("undoUntil"))),
        .card = std::move(*card),
    }};
}

UndoableMovesDTO UndoableMovesDTO::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return {};
    UndoableMovesDTO dto;
    // Rows drop out at two points: a non-object row throws and is skipped by readableElements,
    // while one lacking an id or a card arrives with no move and is skipped here.
    for (Row& row : readableElements<Row>(json::Reader(value), QStringLiteral("moves")))
        if (row.move)
            dto.moves.append(std::move(*row.move));
    return dto;
}

} // namespace sorvel
