#include "SorvelDomain/Chat/ChatSendRecords.h"

#include "SorvelDomain/Foundation/CanonicalText.h"
#include "SorvelDomain/Foundation/JsonFields.h"
#include "SorvelDomain/Foundation/Text.h"

namespace sorvel {

ChatAttachment ChatAttachment::fromJson(const QJsonValue& value)
{
    return {json::decode<QJsonObject>(value)};
}

ChatSendResult ChatSendResult::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    // The three parts are required even while their content is not modelled.
    in.required<QJsonObject>("user");
    in.required<QJsonObject>("assistant");
    in.required<QJsonObject>("quota");
    return {in.object()};
}

namespace {
constexpr auto chatScopeRecordFields = json::fields(
    json::required("kind", &ChatScopeRecord::kind),
    json::optional("subjectId", &ChatScopeRecord::subjectId),
    json::optional("folderId", &ChatScopeRecord::folderId),
    json::optional("fileHash", &ChatScopeRecord::fileHash),
    json::optional("subjectIds", &ChatScopeRecord::subjectIds),
    json::optional("label", &ChatScopeRecord::label));
} // namespace

ChatScopeRecord ChatScopeRecord::fromJson(const QJsonValue& value)
{
    return json::decodeFields(chatScopeRecordFields, value);
}

QJsonValue ChatScopeRecord::toJson() const
{
    return json::encodeFields(chatScopeRecordFields, *this);
}

bool ChatScopeRecord::operator==(const ChatScopeRecord& other) const
{
    return text::canonicallyEqual(kind, other.kind) && text::canonicallyEqualOptional(subjectId, other.subjectId) &&
           text::canonicallyEqualOptional(folderId, other.folderId) &&
           text::canonicallyEqualOptional(fileHash, other.fileHash) &&
           text::canonicallyEqualOptional(subjectIds, other.subjectIds) &&
           text::canonicallyEqualOptional(label, other.label);
}

size_t qHash(const ChatScopeRecord& scope, size_t seed)
{
    return qHashMulti(seed, hashCanonical(scope.kind), hashCanonicalOptional(scope.subjectId),
                      hashCanonicalOptional(scope.folderId), hashCanonicalOptional(scope.fileHash),
                      hashCanonicalOptional(scope.subjectIds), hashCanonicalOptional(scope.label));
}

} // namespace sorvel
