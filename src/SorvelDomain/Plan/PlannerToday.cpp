/*
 * Reads, writes and hashes the planner-today reply, its items and its subjects. Subjects and the
 * reply go through field tables, where the kind of row decides whether a bad value fails the read
 * or takes a default. Items are read by hand instead, because their task summary may have to be
 * built from the fields read before it. Numbers pass through the small lenient helpers, which
 * differ only in what stands in for an unusable value.
 */
#include "SorvelDomain/Plan/PlannerToday.h"

#include "SorvelDomain/Foundation/Hash.h"
#include "SorvelDomain/Foundation/JsonFields.h"
#include "SorvelDomain/Plan/PlanDecoding.h"

#include <algorithm>

namespace sorvel {

namespace {

// The lenient number rule, where a value that is no number counts as not served.
std::optional<qint64> lenientNumber(const json::Reader& in, const json::Key& key)
{
    // The decoder reports a value it cannot use by throwing, and that is turned into "not served"
    // here. Only DecodingError is caught; another exception still reaches the caller.
    try {
        return PlanDecoding::decodeLenientNumber(key.toString(), in.object());
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

// For totals where absent and 0 may read alike. A negative number passes through, as nothing is
// clamped here.
qint64 lenientNumberOrZero(const json::Reader& in, const json::Key& key) { return lenientNumber(in, key).value_or(0); }

// The default of 1 matches the struct's own initial value, so a reply without a version equals a
// freshly made one in that field.
qint64 lenientVersion(const json::Reader& in, const json::Key& key) { return lenientNumber(in, key).value_or(1); }

} // namespace

// The strings are taken by value and moved into the item, so past the initialiser the parameters
// are spent and only the item's members may be read.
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
    // Has to follow the filling of the item, since fallbackTask() reads its members. A given
    // summary is taken whole and is not checked against the item's id, title or minutes.
    item.task = task ? std::move(*task) : item.fallbackTask();
    return item;
}

PlannerHomeTaskSummary PlannerTodayItem::fallbackTask() const
{
    // Members not named here keep the defaults of the summary type. The result is a copy, so later
    // changes to the item do not reach it.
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
    // Throws when the id is missing or not a text, before another key is looked at.
    item.taskId = in.required<QString>("taskId");
    item.title = in.lenientValue<QString>("title", {});
    item.kind = in.lenientValue<PlanTaskKind>("kind", {});
    item.status = in.lenientValue<PlanTaskStatus>("status", {});
    item.subtitle = in.lenient<QString>("subtitle");
    // An absent or unreadable number gives 0 and so does a negative one: -5 reads as 0, 25 stays
    // 25. The clamp belongs to reading alone; make() would keep the -5.
    item.minutes = std::max<qint64>(lenientNumber(in, json::Key("minutes")).value_or(0), 0);
    item.subjectId = in.required<QString>("subjectId");
    item.subjectTitle = in.lenientValue<QString>("subjectTitle", {});
    item.lane = in.lenient<PlanTaskLane>("lane");
    item.finishBy = in.lenient<QString>("finishBy");
    item.examDate = in.lenient<QString>("examDate");
    auto task = in.lenient<PlannerHomeTaskSummary>("task");
    // Comes last because the fallback copies the id, title, subtitle, kind, status and minutes
    // read above; the minutes it recommends are therefore the clamped ones.
    item.task = task ? std::move(*task) : item.fallbackTask();
    return item;
}

QJsonValue PlannerTodayItem::toJson() const
{
    // The task is written even when it is the fallback, so once read back a built summary can no
    // longer be told from a served one.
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
    // The ids are fed in as two values, not joined: subject "a:b" with task "c" and subject "a"
    // with task "b:c" would both give "a:b:c" as one text.
    return qHashMulti(seed, id.subjectId, id.taskId);
}

size_t qHash(const PlannerTodayItem& i, size_t seed)
{
    // Listed by hand, as items have no field table. A member added to the struct has to be added
    // here, in toJson(), in fromJson() and, if the summary shows it, in fallbackTask().
    return qHashMulti(seed, i.subjectId, i.subjectTitle, i.taskId, hashOptional(i.lane), i.kind, i.title,
                      hashOptional(i.subtitle), i.minutes, i.status, hashOptional(i.finishBy),
                      hashOptional(i.examDate), i.task);
}

namespace {
// The custom rows name the function that reads the number. An unusable reset generation stays
// absent, so it cannot be mistaken for generation 0, while unusable minutes become 0.
constexpr auto plannerTodaySubjectFields = json::fields(
    json::required("subjectId", &PlannerTodaySubject::subjectId),
    json::lenientValue("title", &PlannerTodaySubject::title),
    json::lenient("examDate", &PlannerTodaySubject::examDate),
    json::lenient("planState", &PlannerTodaySubject::planState),
    json::lenient("planDate", &PlannerTodaySubject::planDate),
    json::custom("todayMinutes", &PlannerTodaySubject::todayMinutes, &lenientNumberOrZero),
    json::custom("progressResetGeneration", &PlannerTodaySubject::progressResetGeneration, &lenientNumber));
} // namespace

PlannerTodaySubject PlannerTodaySubject::fromJson(const QJsonValue& value)
{
    return json::decodeFields(plannerTodaySubjectFields, value);
}

QJsonValue PlannerTodaySubject::toJson() const { return json::encodeFields(plannerTodaySubjectFields, *this); }

size_t qHash(const PlannerTodaySubject& s, size_t seed)
{
    return json::hashFields(plannerTodaySubjectFields, s, seed);
}

namespace {
// Items use the strict row, so one item without its ids fails the whole reply, while the lenient
// row for subjects gives way to an empty list. The cap and the overflow position stay absent when
// unusable, because 0 would mean something else: no budget at all, or an overflow from the first
// item on.
constexpr auto plannerTodayResponseFields = json::fields(
    json::custom("version", &PlannerTodayResponse::version, &lenientVersion),
    json::required("date", &PlannerTodayResponse::date),
    json::lenientValue("timeZone", &PlannerTodayResponse::timeZone),
    json::custom("capMinutes", &PlannerTodayResponse::capMinutes, &lenientNumber),
    json::custom("plannedMinutes", &PlannerTodayResponse::plannedMinutes, &lenientNumberOrZero),
    json::custom("doneMinutes", &PlannerTodayResponse::doneMinutes, &lenientNumberOrZero),
    json::value("items", &PlannerTodayResponse::items),
    json::custom("overflowFrom", &PlannerTodayResponse::overflowFrom, &lenientNumber),
    json::lenientValue("truncated", &PlannerTodayResponse::truncated),
    json::lenientValue("subjects", &PlannerTodayResponse::subjects));
} // namespace

PlannerTodayResponse PlannerTodayResponse::fromJson(const QJsonValue& value)
{
    return json::decodeFields(plannerTodayResponseFields, value);
}

QJsonValue PlannerTodayResponse::toJson() const { return json::encodeFields(plannerTodayResponseFields, *this); }

size_t qHash(const PlannerTodayResponse& r, size_t seed)
{
    return json::hashFields(plannerTodayResponseFields, r, seed);
}

} // namespace sorvel
