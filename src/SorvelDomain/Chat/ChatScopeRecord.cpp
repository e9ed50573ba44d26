/*
 * Maps a chat scope to and from JSON through one field table, and compares and hashes it by
 * canonical text, so it can serve as a key in Qt's hash containers.
 */
#include "SorvelDomain/Chat/ChatScopeRecord.h"

#include "SorvelDomain/Foundation/CanonicalText.h"
#include "SorvelDomain/Foundation/JsonFields.h"
#include "SorvelDomain/Foundation/Text.h"

namespace sorvel {

namespace {
constexpr auto chatScopeRecordFields = json::fields(
    json::required("kind", &ChatScopeRecord::kind),
    json::optional("subjectId", &ChatScopeRecord::subjectId),
    json::optional("folderId", &ChatScopeRecord::folderId),
    json::optional("fileHash", &ChatScopeRecord::fileHash),
    json::optional("subjectIds", &ChatScopeRecord::subjectIds),
    json::optional("label", &ChatScopeRecord::label));
} // namespace

ChatScopeRecord ChatScopeRecord::fromJson(const json::Value& value)
{
    return json::decodeFields(chatScopeRecordFields, json::Reader(value));
}

QJsonValue ChatScopeRecord::toJson() const
{
    return json::encodeFields(chatScopeRecordFields, *this);
}

// Canonical equivalence makes "é" as one code point equal to "e" with a combining accent, which a
// plain QString comparison would tell apart.
bool ChatScopeRecord::operator==(const ChatScopeRecord& other) const
{
    return text::canonicallyEqual(kind, other.kind) && text::canonicallyEqualOptional(subjectId, other.subjectId) &&
           text::canonicallyEqualOptional(folderId, other.folderId) &&
           text::canonicallyEqualOptional(fileHash, other.fileHash) &&
           text::canonicallyEqualOptional(subjectIds, other.subjectIds) &&
           text::canonicallyEqualOptional(label, other.label);
}

// Covers the same fields as operator== and hashes them canonically too. Equal scopes must hash
// alike, or a QHash lookup would miss them; a field added to the comparison may be left out here,
// but not the reverse.
size_t qHash(const ChatScopeRecord& scope, size_t seed)
{
    return qHashMulti(seed, hashCanonical(scope.kind), hashCanonicalOptional(scope.subjectId),
                      hashCanonicalOptional(scope.folderId), hashCanonicalOptional(scope.fileHash),
                      hashCanonicalOptional(scope.subjectIds), hashCanonicalOptional(scope.label));
}

} // namespace sorvel
