#include "SorvelDomain/Plan/PlannerHomeTask.h"

#include "SorvelDomain/Foundation/Hash.h"
#include "SorvelDomain/Foundation/Json.h"

#include <QCoreApplication>

namespace sorvel {

PlannerHomeTaskLaunch PlannerHomeTaskLaunch::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.activityId = in.required<QString>("activityId"),
            .offer = in.required<QString>("offer"),
            .quizId = in.required<QString>("quizId"),
            .artifactSpecHash = in.optional<QString>("artifactSpecHash")};
}

QJsonValue PlannerHomeTaskLaunch::toJson() const
{
    return json::Writer()
        .set("activityId", activityId)
        .set("offer", offer)
        .set("quizId", quizId)
        .setIfPresent("artifactSpecHash", artifactSpecHash)
        .value();
}

size_t qHash(const PlannerHomeTaskLaunch& l, size_t seed)
{
    return qHashMulti(seed, l.activityId, l.offer, l.quizId, hashOptional(l.artifactSpecHash));
}

PlannerHomeTaskSummary PlannerHomeTaskSummary::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.id = in.required<QString>("id"),
            .title = in.required<QString>("title"),
            .subtitle = in.optional<QString>("subtitle"),
            .kind = in.required<PlanTaskKind>("kind"),
            .status = in.required<PlanTaskStatus>("status"),
            .recommendedMinutes = in.required<qint64>("recommendedMinutes"),
            .effortPoints = in.required<qint64>("effortPoints"),
            .sourceTitle = in.optional<QString>("sourceTitle"),
            .fileHash = in.optional<QString>("fileHash"),
            .pageStart = in.optional<qint64>("pageStart"),
            .pageEnd = in.optional<qint64>("pageEnd"),
            .launcher = in.optional<SubjectPlanTaskLauncher>("launcher"),
            .deepLink = in.optional<PlanTaskDeepLink>("deepLink"),
            .artifactStatus = in.optional<PlanTaskArtifactStatus>("artifactStatus"),
            .taskRevision = in.optional<qint64>("taskRevision"),
            .planRevision = in.optional<qint64>("planRevision"),
            .launch = in.optional<PlannerHomeTaskLaunch>("launch")};
}

QJsonValue PlannerHomeTaskSummary::toJson() const
{
    return json::Writer()
        .set("id", id)
        .set("title", title)
        .setIfPresent("subtitle", subtitle)
        .set("kind", kind)
        .set("status", status)
        .set("recommendedMinutes", recommendedMinutes)
        .set("effortPoints", effortPoints)
        .setIfPresent("sourceTitle", sourceTitle)
        .setIfPresent("fileHash", fileHash)
        .setIfPresent("pageStart", pageStart)
        .setIfPresent("pageEnd", pageEnd)
        .setIfPresent("launcher", launcher)
        .setIfPresent("deepLink", deepLink)
        .setIfPresent("artifactStatus", artifactStatus)
        .setIfPresent("taskRevision", taskRevision)
        .setIfPresent("planRevision", planRevision)
        .setIfPresent("launch", launch)
        .value();
}

QString PlannerHomeTaskSummary::kindLabel() const
{
    switch (kind.value) {
    case PlanTaskKindCase::read_section:
        return QCoreApplication::translate("Plan", "Reading");
    case PlanTaskKindCase::review_flashcards:
        return QCoreApplication::translate("Plan", "Flashcards");
    case PlanTaskKindCase::quiz:
    case PlanTaskKindCase::understanding_check:
    case PlanTaskKindCase::thinking_check:
    case PlanTaskKindCase::practice_set:
        return QCoreApplication::translate("Plan", "Quiz");
    case PlanTaskKindCase::chat_reflection:
        return QCoreApplication::translate("Plan", "Chat");
    case PlanTaskKindCase::unknown:
        break;
    }
    return QCoreApplication::translate("Plan", "Task");
}

size_t qHash(const PlannerHomeTaskSummary& t, size_t seed)
{
    seed = qHashMulti(seed, t.id, t.title, hashOptional(t.subtitle), t.kind, t.status, t.recommendedMinutes,
                      t.effortPoints, hashOptional(t.sourceTitle), hashOptional(t.fileHash));
    return qHashMulti(seed, hashOptional(t.pageStart), hashOptional(t.pageEnd), hashOptional(t.launcher),
                      hashOptional(t.deepLink), hashOptional(t.artifactStatus), hashOptional(t.taskRevision),
                      hashOptional(t.planRevision), hashOptional(t.launch));
}

} // namespace sorvel
