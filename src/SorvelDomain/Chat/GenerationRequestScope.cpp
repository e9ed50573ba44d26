#include "SorvelDomain/Chat/GenerationRequestScope.h"

#include "SorvelDomain/Foundation/JsonFields.h"

namespace sorvel {

namespace {
constexpr auto generationRequestScopeFields = json::fields(
    json::optional("fileHash", &GenerationRequestScope::fileHash),
    json::optional("sourceSetDocumentId", &GenerationRequestScope::sourceSetDocumentId),
    json::optional("mode", &GenerationRequestScope::mode),
    json::optional("chapterId", &GenerationRequestScope::chapterId),
    json::optional("query", &GenerationRequestScope::query),
    json::optional("topK", &GenerationRequestScope::topK),
    json::optional("pageIndices", &GenerationRequestScope::pageIndices));
} // namespace

GenerationRequestScope GenerationRequestScope::fromJson(const QJsonValue& value)
{
    return json::decodeFields(generationRequestScopeFields, value);
}

QJsonValue GenerationRequestScope::toJson() const
{
    return json::encodeFields(generationRequestScopeFields, *this);
}

} // namespace sorvel
