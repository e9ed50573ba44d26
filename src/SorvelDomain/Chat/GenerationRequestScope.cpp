#include "SorvelDomain/Chat/GenerationRequestScope.h"

#include "SorvelDomain/Foundation/Json.h"

namespace sorvel {

GenerationRequestScope GenerationRequestScope::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.fileHash = in.optional<QString>("fileHash"),
            .sourceSetDocumentId = in.optional<QString>("sourceSetDocumentId"),
            .mode = in.optional<GenerationScopeMode>("mode"),
            .chapterId = in.optional<QString>("chapterId"),
            .query = in.optional<QString>("query"),
            .topK = in.optional<qint64>("topK"),
            .pageIndices = in.optional<QList<qint64>>("pageIndices")};
}

QJsonValue GenerationRequestScope::toJson() const
{
    return json::Writer()
        .setIfPresent("fileHash", fileHash)
        .setIfPresent("sourceSetDocumentId", sourceSetDocumentId)
        .setIfPresent("mode", mode)
        .setIfPresent("chapterId", chapterId)
        .setIfPresent("query", query)
        .setIfPresent("topK", topK)
        .setIfPresent("pageIndices", pageIndices)
        .value();
}

} // namespace sorvel
