#include "SorvelDomain/Plan/PlanTaskLauncher.h"

#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Plan/PlanDecoding.h"
#include "SorvelDomain/SubjectBuild/HashSupport.h"

namespace sorvel {

using namespace Qt::Literals::StringLiterals;

using detail::hashOptional;

PlanTaskQuizLauncherSettings PlanTaskQuizLauncherSettings::fromJson(const QJsonValue& value)
{
    const PlanDecoding::Reader in(value);
    return {.questionCount = in.optional<qint64>("questionCount"_L1),
            .questionFormat = in.optional<QString>("questionFormat"_L1),
            .answerMode = in.optional<QString>("answerMode"_L1),
            .copyVerbatim = in.optional<bool>("copyVerbatim"_L1),
            .grouped = in.optional<bool>("grouped"_L1),
            .targetGroupSize = in.optional<qint64>("targetGroupSize"_L1),
            .targetCognitiveMix = in.optional<CognitiveMix>("targetCognitiveMix"_L1),
            .scope = in.optional<QString>("scope"_L1),
            .chapterId = in.optional<QString>("chapterId"_L1),
            .query = in.optional<QString>("query"_L1),
            .topK = in.optional<qint64>("topK"_L1),
            .pageIndices = in.optional<QList<qint64>>("pageIndices"_L1)};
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
    seed = hashOptional(s.questionCount, seed);
    seed = hashOptional(s.questionFormat, seed);
    seed = hashOptional(s.answerMode, seed);
    seed = hashOptional(s.copyVerbatim, seed);
    seed = hashOptional(s.grouped, seed);
    seed = hashOptional(s.targetGroupSize, seed);
    seed = hashOptional(s.targetCognitiveMix, seed);
    seed = hashOptional(s.scope, seed);
    seed = hashOptional(s.chapterId, seed);
    seed = hashOptional(s.query, seed);
    seed = hashOptional(s.topK, seed);
    return hashOptional(s.pageIndices, seed);
}

SubjectPlanTaskLauncher SubjectPlanTaskLauncher::fromJson(const QJsonValue& value)
{
    const PlanDecoding::Reader in(value);
    return {.kind = in.required<QString>("kind"_L1),
            .fileHash = in.optional<QString>("fileHash"_L1),
            .page = in.optional<qint64>("page"_L1),
            .topicId = in.optional<QString>("topicId"_L1),
            .prompt = in.optional<QString>("prompt"_L1),
            .quizSettings = in.optional<PlanTaskQuizLauncherSettings>("quizSettings"_L1)};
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
    seed = hashOptional(l.fileHash, seed);
    seed = hashOptional(l.page, seed);
    seed = hashOptional(l.topicId, seed);
    seed = hashOptional(l.prompt, seed);
    return hashOptional(l.quizSettings, seed);
}

PlanTaskDeepLink PlanTaskDeepLink::fromJson(const QJsonValue& value)
{
    const PlanDecoding::Reader in(value);
    return {.tab = in.optional<QString>("tab"_L1),
            .fileHash = in.optional<QString>("fileHash"_L1),
            .page = in.optional<qint64>("page"_L1),
            .quizId = in.optional<QString>("quizId"_L1),
            .topicId = in.optional<QString>("topicId"_L1),
            .artifactSpecHash = in.optional<QString>("artifactSpecHash"_L1),
            .taskRevision = in.optional<qint64>("taskRevision"_L1),
            .planRevision = in.optional<qint64>("planRevision"_L1),
            .deepLinkIsCurrent = in.optional<bool>("deepLinkIsCurrent"_L1)};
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
    seed = hashOptional(l.tab, seed);
    seed = hashOptional(l.fileHash, seed);
    seed = hashOptional(l.page, seed);
    seed = hashOptional(l.quizId, seed);
    seed = hashOptional(l.topicId, seed);
    seed = hashOptional(l.artifactSpecHash, seed);
    seed = hashOptional(l.taskRevision, seed);
    seed = hashOptional(l.planRevision, seed);
    return hashOptional(l.deepLinkIsCurrent, seed);
}

} // namespace sorvel
