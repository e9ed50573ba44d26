#include "SorvelDomain/Progress/SubjectLoOverview.h"

#include "SorvelDomain/Foundation/Hash.h"
#include "SorvelDomain/Foundation/Json.h"

namespace sorvel {

SubjectLoOverview::Objective SubjectLoOverview::Objective::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.loId = in.required<QString>("loId"),
            .text = in.required<QString>("text"),
            .commandWord = in.required<QString>("commandWord"),
            .mastery = in.required<double>("mastery"),
            .masteryMeasured = in.required<bool>("masteryMeasured"),
            .pageStart = in.optional<qint64>("pageStart"),
            .pageEnd = in.optional<qint64>("pageEnd")};
}

QJsonValue SubjectLoOverview::Objective::toJson() const
{
    return json::Writer()
        .set("loId", loId)
        .set("text", text)
        .set("commandWord", commandWord)
        .set("mastery", mastery)
        .set("masteryMeasured", masteryMeasured)
        .setIfPresent("pageStart", pageStart)
        .setIfPresent("pageEnd", pageEnd)
        .value();
}

SubjectLoOverview::Module SubjectLoOverview::Module::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.moduleId = in.required<QString>("moduleId"),
            .moduleLabel = in.optional<QString>("moduleLabel"),
            .sourceLabel = in.optional<QString>("sourceLabel"),
            .fileHash = in.optional<QString>("fileHash"),
            .ordinal = in.optional<qint64>("ordinal"),
            .pageStart = in.optional<qint64>("pageStart"),
            .pageEnd = in.optional<qint64>("pageEnd"),
            .loCount = in.required<qint64>("loCount"),
            .measuredLoCount = in.required<qint64>("measuredLoCount"),
            .avgMastery = in.optional<double>("avgMastery"),
            .los = in.required<QList<Objective>>("los")};
}

QJsonValue SubjectLoOverview::Module::toJson() const
{
    return json::Writer()
        .set("moduleId", moduleId)
        .setIfPresent("moduleLabel", moduleLabel)
        .setIfPresent("sourceLabel", sourceLabel)
        .setIfPresent("fileHash", fileHash)
        .setIfPresent("ordinal", ordinal)
        .setIfPresent("pageStart", pageStart)
        .setIfPresent("pageEnd", pageEnd)
        .set("loCount", loCount)
        .set("measuredLoCount", measuredLoCount)
        .setIfPresent("avgMastery", avgMastery)
        .set("los", los)
        .value();
}

SubjectLoOverview SubjectLoOverview::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.moduleCount = in.required<qint64>("moduleCount"),
            .loCount = in.required<qint64>("loCount"),
            .measuredLoCount = in.required<qint64>("measuredLoCount"),
            .modules = in.required<QList<Module>>("modules")};
}

QJsonValue SubjectLoOverview::toJson() const
{
    return json::Writer()
        .set("moduleCount", moduleCount)
        .set("loCount", loCount)
        .set("measuredLoCount", measuredLoCount)
        .set("modules", modules)
        .value();
}

size_t qHash(const SubjectLoOverview::Objective& objective, size_t seed)
{
    return qHashMulti(seed, objective.loId, objective.text, objective.commandWord, objective.mastery,
                      objective.masteryMeasured, hashOptional(objective.pageStart), hashOptional(objective.pageEnd));
}

size_t qHash(const SubjectLoOverview::Module& module, size_t seed)
{
    return qHashMulti(seed, module.moduleId, hashOptional(module.moduleLabel), hashOptional(module.sourceLabel),
                      hashOptional(module.fileHash), hashOptional(module.ordinal), hashOptional(module.pageStart),
                      hashOptional(module.pageEnd), module.loCount, module.measuredLoCount,
                      hashOptional(module.avgMastery), module.los);
}

size_t qHash(const SubjectLoOverview& overview, size_t seed)
{
    return qHashMulti(seed, overview.moduleCount, overview.loCount, overview.measuredLoCount, overview.modules);
}

} // namespace sorvel
