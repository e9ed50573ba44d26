#include "SorvelDomain/Plan/PlannerToday.h"

#include "SorvelDomain/Foundation/Hash.h"
#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Plan/PlanDecoding.h"

#include <algorithm>

namespace sorvel {

namespace {

// The lenient number rule, where a value that is no number counts as not served.
std::optional<qint64> lenientNumber(const json::Reader& in, const char* key)
{
    try {
        return PlanDecoding::decodeLenientNumber(QString::fromLatin1(key), in.object());
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

} // namespace

PlannerTodayItem PlannerTodayItem::make(QString subjectId, QString subjectTitle, QString taskId,
                                        std::optional<PlanTaskLane> lane, PlanTaskKind kind, QString title,
                                        std::optional<QString> subtitle, qint64 minutes, PlanTaskStatus status,
                                        std::optional<QString> finishBy, std::optional<QString> examDate,
                                        std::optional<PlannerHomeTaskSummary> task)
{
    PlannerTodayItem item{.subjectId = std::move(subjectId),
                          .subjectTitle = std::move(subjectTitle),
                          .taskId = std::move(taskId),
                          .lane = std::move(lane),
                          .kind = std::move(kind),
                          .title = std::move(title),
                          .subtitle = std::move(subtitle),
                          .minutes = minutes,
                          .status = std::move(status),
                          .finishBy = std::move(finishBy),
                          .examDate = std::move(examDate)};
    item.task = task ? std::move(*task) : item.fallbackTask();
    return item;
}

PlannerHomeTaskSummary PlannerTodayItem::fallbackTask() const
{
    return {.id = taskId,
            .title = title,
            .subtitle = subtitle,
            .kind = kind,
            .status = status,
            .recommendedMinutes = minutes,
            .effortPoints = 0};
}

PlannerTodayItem PlannerTodayItem::fromJson(const QJsonValue& value)
{
    // Read in this order, so that an item missing both ids reports the task id.
    const json::Reader in(value);
    PlannerTodayItem item;
    item.taskId = in.required<QString>("taskId");
    item.title = in.lenientValue<QString>("title", {});
    item.kind = in.lenientValue<PlanTaskKind>("kind", {});
    item.status = in.lenientValue<PlanTaskStatus>("status", {});
    item.subtitle = in.lenient<QString>("subtitle");
    item.minutes = std::max<qint64>(lenientNumber(in, "minutes").value_or(0), 0);
    item.subjectId = in.required<QString>("subjectId");
    item.subjectTitle = in.lenientValue<QString>("subjectTitle", {});
    item.lane = in.lenient<PlanTaskLane>("lane");
    item.finishBy = in.lenient<QString>("finishBy");
    item.examDate = in.lenient<QString>("examDate");
    auto task = in.lenient<PlannerHomeTaskSummary>("task");
    item.task = task ? std::move(*task) : item.fallbackTask();
    return item;
}

QJsonValue PlannerTodayItem::toJson() const
{
    return json::Writer()
        .set("subjectId", subjectId)
        .set("subjectTitle", subjectTitle)
        .set("taskId", taskId)
        .setIfPresent("lane", lane)
        .set("kind", kind)
        .set("title", title)
        .setIfPresent("subtitle", subtitle)
        .set("minutes", minutes)
        .set("status", status)
        .setIfPresent("finishBy", finishBy)
        .setIfPresent("examDate", examDate)
        .set("task", task)
        .value();
}

size_t qHash(const PlannerTodayItem::Id& id, size_t seed)
{
    return qHashMulti(seed, id.subjectId, id.taskId);
}

size_t qHash(const PlannerTodayItem& i, size_t seed)
{
    return qHashMulti(seed, i.subjectId, i.subjectTitle, i.taskId, hashOptional(i.lane), i.kind, i.title,
                      hashOptional(i.subtitle), i.minutes, i.status, hashOptional(i.finishBy),
                      hashOptional(i.examDate), i.task);
}

PlannerTodaySubject PlannerTodaySubject::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    PlannerTodaySubject subject;
    subject.subjectId = in.required<QString>("subjectId");
    subject.title = in.lenientValue<QString>("title", {});
    subject.examDate = in.lenient<QString>("examDate");
    subject.planState = in.lenient<QString>("planState");
    subject.planDate = in.lenient<QString>("planDate");
    subject.todayMinutes = lenientNumber(in, "todayMinutes").value_or(0);
    subject.progressResetGeneration = lenientNumber(in, "progressResetGeneration");
    return subject;
}

QJsonValue PlannerTodaySubject::toJson() const
{
    return json::Writer()
        .set("subjectId", subjectId)
        .set("title", title)
        .setIfPresent("examDate", examDate)
        .setIfPresent("planState", planState)
        .setIfPresent("planDate", planDate)
        .set("todayMinutes", todayMinutes)
        .setIfPresent("progressResetGeneration", progressResetGeneration)
        .value();
}

size_t qHash(const PlannerTodaySubject& s, size_t seed)
{
    return qHashMulti(seed, s.subjectId, s.title, hashOptional(s.examDate), hashOptional(s.planState),
                      hashOptional(s.planDate), s.todayMinutes, hashOptional(s.progressResetGeneration));
}

PlannerTodayResponse PlannerTodayResponse::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    PlannerTodayResponse response;
    response.version = lenientNumber(in, "version").value_or(1);
    response.date = in.required<QString>("date");
    response.timeZone = in.lenientValue<QString>("timeZone", {});
    response.capMinutes = lenientNumber(in, "capMinutes");
    response.plannedMinutes = lenientNumber(in, "plannedMinutes").value_or(0);
    response.doneMinutes = lenientNumber(in, "doneMinutes").value_or(0);
    response.items = in.value<QList<PlannerTodayItem>>("items", {});
    response.overflowFrom = lenientNumber(in, "overflowFrom");
    response.truncated = in.lenientValue<bool>("truncated", false);
    response.subjects = in.lenientValue<QList<PlannerTodaySubject>>("subjects", {});
    return response;
}

QJsonValue PlannerTodayResponse::toJson() const
{
    return json::Writer()
        .set("version", version)
        .set("date", date)
        .set("timeZone", timeZone)
        .setIfPresent("capMinutes", capMinutes)
        .set("plannedMinutes", plannedMinutes)
        .set("doneMinutes", doneMinutes)
        .set("items", items)
        .setIfPresent("overflowFrom", overflowFrom)
        .set("truncated", truncated)
        .set("subjects", subjects)
        .value();
}

size_t qHash(const PlannerTodayResponse& r, size_t seed)
{
    return qHashMulti(seed, r.version, r.date, r.timeZone, hashOptional(r.capMinutes), r.plannedMinutes,
                      r.doneMinutes, r.items, hashOptional(r.overflowFrom), r.truncated, r.subjects);
}

} // namespace sorvel
