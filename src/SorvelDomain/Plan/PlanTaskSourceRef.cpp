#include "SorvelDomain/Plan/PlanTaskSourceRef.h"

#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Plan/PlanDecoding.h"
#include "SorvelDomain/SubjectBuild/HashSupport.h"

namespace sorvel {

using namespace Qt::Literals::StringLiterals;

PlanTaskSourceRef PlanTaskSourceRef::fromJson(const QJsonValue& value)
{
    const PlanDecoding::Reader in(value);
    return {.kind = in.required<QString>("kind"_L1),
            .fileHash = in.optional<QString>("fileHash"_L1),
            .topicId = in.optional<QString>("topicId"_L1),
            .sourceTitle = in.optional<QString>("sourceTitle"_L1),
            .moduleLabel = in.optional<QString>("moduleLabel"_L1),
            .headingPath = in.optional<QList<QString>>("headingPath"_L1),
            .pageStart = in.optional<qint64>("pageStart"_L1),
            .pageEnd = in.optional<qint64>("pageEnd"_L1),
            .coverageUnitIds = in.optional<QList<QString>>("coverageUnitIds"_L1)};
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
    using detail::hashOptional;
    seed = qHashMulti(seed, r.kind);
    seed = hashOptional(r.fileHash, seed);
    seed = hashOptional(r.topicId, seed);
    seed = hashOptional(r.sourceTitle, seed);
    seed = hashOptional(r.moduleLabel, seed);
    seed = hashOptional(r.headingPath, seed);
    seed = hashOptional(r.pageStart, seed);
    seed = hashOptional(r.pageEnd, seed);
    return hashOptional(r.coverageUnitIds, seed);
}

} // namespace sorvel
