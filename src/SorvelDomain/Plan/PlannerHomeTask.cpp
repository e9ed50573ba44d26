#include "SorvelDomain/Plan/PlannerHomeTask.h"

#include "SorvelDomain/Foundation/Hash.h"
#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Plan/PlanDecoding.h"

#include <QCoreApplication>

namespace sorvel {

using namespace Qt::Literals::StringLiterals;

PlannerHomeTaskLaunch PlannerHomeTaskLaunch::fromJson(const QJsonValue& value)
{
    const PlanDecoding::Reader in(value);
    return {.activityId = in.required<QString>("activityId"_L1),
            .offer = in.required<QString>("offer"_L1),
            .quizId = in.required<QString>("quizId"_L1),
            .artifactSpecHash = in.optional<QString>("artifactSpecHash"_L1)};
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
    const PlanDecoding::Reader in(value);
    return {.id = in.required<QString>("id"_L1),
            .title = in.required<QString>("title"_L1),
            .subtitle = in.optional<QString>("subtitle"_L1),
            .kind = in.required<PlanTaskKind>("kind"_L1),
            .status = in.required<PlanTaskStatus>("status"_L1),
            .recommendedMinutes = in.required<qint64>("recommendedMinutes"_L1),
            .effortPoints = in.required<qint64>("effortPoints"_L1),
            .sourceTitle = in.optional<QString>("sourceTitle"_L1),
            .fileHash = in.optional<QString>("fileHash"_L1),
            .pageStart = in.optional<qint64>("pageStart"_L1),
            .pageEnd = in.optional<qint64>("pageEnd"_L1),
            .launcher = in.optional<SubjectPlanTaskLauncher>("launcher"_L1),
            .deepLink = in.optional<PlanTaskDeepLink>("deepLink"_L1),
            .artifactStatus = in.optional<PlanTaskArtifactStatus>("artifactStatus"_L1),
            .taskRevision = in.optional<qint64>("taskRevision"_L1),
            .planRevision = in.optional<qint64>("planRevision"_L1),
            .launch = in.optional<PlannerHomeTaskLaunch>("launch"_L1)};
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
