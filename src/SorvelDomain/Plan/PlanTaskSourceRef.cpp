#include "SorvelDomain/Plan/PlanTaskSourceRef.h"

#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Foundation/Hash.h"

namespace sorvel {

PlanTaskSourceRef PlanTaskSourceRef::fromJson(const json::Value& value)
{
    const json::Reader in(value);
    return {.kind = in.required<QString>("kind"),
            .fileHash = in.optional<QString>("fileHash"),
            .topicId = in.optional<QString>("topicId"),
            .sourceTitle = in.optional<QString>("sourceTitle"),
            .moduleLabel = in.optional<QString>("moduleLabel"),
            .headingPath = in.optional<QList<QString>>("headingPath"),
            .pageStart = in.optional<qint64>("pageStart"),
            .pageEnd = in.optional<qint64>("pageEnd"),
            .coverageUnitIds = in.optional<QList<QString>>("coverageUnitIds")};
}

QJsonValue PlanTaskSourceRef::toJson() const
{
    return json::Writer()
        .set("kind", kind)
        .setIfPresent("fileHash", fileHash)
        .setIfPresent("topicId", topicId)
        .setIfPresent("sourceTitle", sourceTitle)
        .setIfPresent("moduleLabel", moduleLabel)
        .setIfPresent("headingPath", headingPath)
        .setIfPresent("pageStart", pageStart)
        .setIfPresent("pageEnd", pageEnd)
        .setIfPresent("coverageUnitIds", coverageUnitIds)
        .value();
}

size_t qHash(const PlanTaskSourceRef& r, size_t seed)
{
    seed = qHashMulti(seed, r.kind);
    seed = qHash(hashOptional(r.fileHash), seed);
    seed = qHash(hashOptional(r.topicId), seed);
    seed = qHash(hashOptional(r.sourceTitle), seed);
    seed = qHash(hashOptional(r.moduleLabel), seed);
    seed = qHash(hashOptional(r.headingPath), seed);
    seed = qHash(hashOptional(r.pageStart), seed);
    seed = qHash(hashOptional(r.pageEnd), seed);
    return qHash(hashOptional(r.coverageUnitIds), seed);
}

} // namespace sorvel
