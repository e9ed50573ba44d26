#include "SorvelDomain/Plan/PlanTaskLauncher.h"

#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Foundation/Hash.h"

namespace sorvel {

PlanTaskQuizLauncherSettings PlanTaskQuizLauncherSettings::fromJson(const json::Value& value)
{
    const json::Reader in(value);
    return {.questionCount = in.optional<qint64>("questionCount"),
            .questionFormat = in.optional<QString>("questionFormat"),
            .answerMode = in.optional<QString>("answerMode"),
            .copyVerbatim = in.optional<bool>("copyVerbatim"),
            .grouped = in.optional<bool>("grouped"),
            .targetGroupSize = in.optional<qint64>("targetGroupSize"),
            .targetCognitiveMix = in.optional<CognitiveMix>("targetCognitiveMix"),
            .scope = in.optional<QString>("scope"),
            .chapterId = in.optional<QString>("chapterId"),
            .query = in.optional<QString>("query"),
            .topK = in.optional<qint64>("topK"),
            .pageIndices = in.optional<QList<qint64>>("pageIndices")};
}

QJsonValue PlanTaskQuizLauncherSettings::toJson() const
{
    return json::Writer()
        .setIfPresent("questionCount", questionCount)
        .setIfPresent("questionFormat", questionFormat)
        .setIfPresent("answerMode", answerMode)
        .setIfPresent("copyVerbatim", copyVerbatim)
        .setIfPresent("grouped", grouped)
        .setIfPresent("targetGroupSize", targetGroupSize)
        .setIfPresent("targetCognitiveMix", targetCognitiveMix)
        .setIfPresent("scope", scope)
        .setIfPresent("chapterId", chapterId)
        .setIfPresent("query", query)
        .setIfPresent("topK", topK)
        .setIfPresent("pageIndices", pageIndices)
        .value();
}

size_t qHash(const PlanTaskQuizLauncherSettings& s, size_t seed)
{
    seed = qHash(hashOptional(s.questionCount), seed);
    seed = qHash(hashOptional(s.questionFormat), seed);
    seed = qHash(hashOptional(s.answerMode), seed);
    seed = qHash(hashOptional(s.copyVerbatim), seed);
    seed = qHash(hashOptional(s.grouped), seed);
    seed = qHash(hashOptional(s.targetGroupSize), seed);
    seed = qHash(hashOptional(s.targetCognitiveMix), seed);
    seed = qHash(hashOptional(s.scope), seed);
    seed = qHash(hashOptional(s.chapterId), seed);
    seed = qHash(hashOptional(s.query), seed);
    seed = qHash(hashOptional(s.topK), seed);
    return qHash(hashOptional(s.pageIndices), seed);
}

SubjectPlanTaskLauncher SubjectPlanTaskLauncher::fromJson(const json::Value& value)
{
    const json::Reader in(value);
    return {.kind = in.required<QString>("kind"),
            .fileHash = in.optional<QString>("fileHash"),
            .page = in.optional<qint64>("page"),
            .topicId = in.optional<QString>("topicId"),
            .prompt = in.optional<QString>("prompt"),
            .quizSettings = in.optional<PlanTaskQuizLauncherSettings>("quizSettings")};
}

QJsonValue SubjectPlanTaskLauncher::toJson() const
{
    return json::Writer()
        .set("kind", kind)
        .setIfPresent("fileHash", fileHash)
        .setIfPresent("page", page)
        .setIfPresent("topicId", topicId)
        .setIfPresent("prompt", prompt)
        .setIfPresent("quizSettings", quizSettings)
        .value();
}

size_t qHash(const SubjectPlanTaskLauncher& l, size_t seed)
{
    seed = qHashMulti(seed, l.kind);
    seed = qHash(hashOptional(l.fileHash), seed);
    seed = qHash(hashOptional(l.page), seed);
    seed = qHash(hashOptional(l.topicId), seed);
    seed = qHash(hashOptional(l.prompt), seed);
    return qHash(hashOptional(l.quizSettings), seed);
}

PlanTaskDeepLink PlanTaskDeepLink::fromJson(const json::Value& value)
{
    const json::Reader in(value);
    return {.tab = in.optional<QString>("tab"),
            .fileHash = in.optional<QString>("fileHash"),
            .page = in.optional<qint64>("page"),
            .quizId = in.optional<QString>("quizId"),
            .topicId = in.optional<QString>("topicId"),
            .artifactSpecHash = in.optional<QString>("artifactSpecHash"),
            .taskRevision = in.optional<qint64>("taskRevision"),
            .planRevision = in.optional<qint64>("planRevision"),
            .deepLinkIsCurrent = in.optional<bool>("deepLinkIsCurrent")};
}

QJsonValue PlanTaskDeepLink::toJson() const
{
    return json::Writer()
        .setIfPresent("tab", tab)
        .setIfPresent("fileHash", fileHash)
        .setIfPresent("page", page)
        .setIfPresent("quizId", quizId)
        .setIfPresent("topicId", topicId)
        .setIfPresent("artifactSpecHash", artifactSpecHash)
        .setIfPresent("taskRevision", taskRevision)
        .setIfPresent("planRevision", planRevision)
        .setIfPresent("deepLinkIsCurrent", deepLinkIsCurrent)
        .value();
}

size_t qHash(const PlanTaskDeepLink& l, size_t seed)
{
    seed = qHash(hashOptional(l.tab), seed);
    seed = qHash(hashOptional(l.fileHash), seed);
    seed = qHash(hashOptional(l.page), seed);
    seed = qHash(hashOptional(l.quizId), seed);
    seed = qHash(hashOptional(l.topicId), seed);
    seed = qHash(hashOptional(l.artifactSpecHash), seed);
    seed = qHash(hashOptional(l.taskRevision), seed);
    seed = qHash(hashOptional(l.planRevision), seed);
    return qHash(hashOptional(l.deepLinkIsCurrent), seed);
}

} // namespace sorvel
