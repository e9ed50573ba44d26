#include "SorvelDomain/Plan/PlanTask.h"

#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Onboarding/OnboardingDraftGoals.h"
#include "SorvelDomain/Foundation/Hash.h"

#include <algorithm>

namespace sorvel {

namespace {

// Source ranges are spelled out page by page; a malformed end page must not make that list
// unbounded. No document comes near this many pages.
constexpr qint64 maximumQuizPages = 100000;

void sortUnique(QList<qint64>& pages)
{
    std::sort(pages.begin(), pages.end());
    pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
}

} // namespace

PlanTaskReadSlice PlanTaskReadSlice::fromJson(const json::Value& value)
{
    const json::Reader in(value);
    return {.pageStart = in.required<qint64>("pageStart"),
            .pageEnd = in.required<qint64>("pageEnd"),
            .unitId = in.optional<QString>("unitId")};
}

QJsonValue PlanTaskReadSlice::toJson() const
{
    return json::Writer().set("pageStart", pageStart).set("pageEnd", pageEnd).setIfPresent("unitId", unitId).value();
}

size_t qHash(const PlanTaskReadSlice& s, size_t seed)
{
    return qHash(hashOptional(s.unitId), qHashMulti(seed, s.pageStart, s.pageEnd));
}

SubjectPlanTask SubjectPlanTask::fromJson(const json::Value& value)
{
    const json::Reader in(value);
    return {.admission = in.optional<PlannerActivityOffer>("admission"),
            .id = in.required<QString>("id"),
            .workKey = in.optional<QString>("workKey"),
            .subjectId = in.required<QString>("subjectId"),
            .planDate = in.required<QString>("planDate"),
            .workUnitId = in.optional<QString>("workUnitId"),
            .workUnitType = in.optional<QString>("workUnitType"),
            .title = in.required<QString>("title"),
            .subtitle = in.optional<QString>("subtitle"),
            .bonusTask = in.optional<bool>("bonusTask"),
            .isRevisit = in.optional<bool>("isRevisit"),
            .selectionReason = in.optional<QString>("selectionReason"),
            .kind = in.required<PlanTaskKind>("kind"),
            .cognitiveLevel = in.required<CognitiveLevel>("cognitiveLevel"),
            .recommendedMinutes = in.required<qint64>("recommendedMinutes"),
            .effortPoints = in.required<qint64>("effortPoints"),
            .status = in.required<PlanTaskStatus>("status"),
            .sourceRefs = in.required<QList<PlanTaskSourceRef>>("sourceRefs"),
            .deepLink = in.optional<PlanTaskDeepLink>("deepLink"),
            .launcher = in.optional<SubjectPlanTaskLauncher>("launcher"),
            .completionRule = in.optional<PlanTaskCompletionRule>("completionRule"),
            .completedAt = in.optional<QString>("completedAt"),
            .earnedEffortPoints = in.optional<qint64>("earnedEffortPoints"),
            .taskRevision = in.optional<qint64>("taskRevision"),
            .planRevision = in.optional<qint64>("planRevision"),
            .artifactStatus = in.optional<PlanTaskArtifactStatus>("artifactStatus"),
            .observedProgressResetGeneration = in.optional<qint64>("observedProgressResetGeneration"),
            .readSlice = in.optional<PlanTaskReadSlice>("readSlice"),
            .lane = in.optional<PlanTaskLane>("lane"),
            .focusId = in.optional<QString>("focusId")};
}

QJsonValue SubjectPlanTask::toJson() const
{
    return json::Writer()
        .setIfPresent("admission", admission)
        .set("id", id)
        .setIfPresent("workKey", workKey)
        .set("subjectId", subjectId)
        .set("planDate", planDate)
        .setIfPresent("workUnitId", workUnitId)
        .setIfPresent("workUnitType", workUnitType)
        .set("title", title)
        .setIfPresent("subtitle", subtitle)
        .setIfPresent("bonusTask", bonusTask)
        .setIfPresent("isRevisit", isRevisit)
        .setIfPresent("selectionReason", selectionReason)
        .set("kind", kind)
        .set("cognitiveLevel", cognitiveLevel)
        .set("recommendedMinutes", recommendedMinutes)
        .set("effortPoints", effortPoints)
        .set("status", status)
        .set("sourceRefs", sourceRefs)
        .setIfPresent("deepLink", deepLink)
        .setIfPresent("launcher", launcher)
        .setIfPresent("completionRule", completionRule)
        .setIfPresent("completedAt", completedAt)
        .setIfPresent("earnedEffortPoints", earnedEffortPoints)
        .setIfPresent("taskRevision", taskRevision)
        .setIfPresent("planRevision", planRevision)
        .setIfPresent("artifactStatus", artifactStatus)
        .setIfPresent("observedProgressResetGeneration", observedProgressResetGeneration)
        .setIfPresent("readSlice", readSlice)
        .setIfPresent("lane", lane)
        .setIfPresent("focusId", focusId)
        .value();
}

size_t qHash(const SubjectPlanTask& t, size_t seed)
{
    seed = qHash(hashOptional(t.admission), seed);
    seed = qHashMulti(seed, t.id);
    seed = qHash(hashOptional(t.workKey), seed);
    seed = qHashMulti(seed, t.subjectId, t.planDate);
    seed = qHash(hashOptional(t.workUnitId), seed);
    seed = qHash(hashOptional(t.workUnitType), seed);
    seed = qHashMulti(seed, t.title);
    seed = qHash(hashOptional(t.subtitle), seed);
    seed = qHash(hashOptional(t.bonusTask), seed);
    seed = qHash(hashOptional(t.isRevisit), seed);
    seed = qHash(hashOptional(t.selectionReason), seed);
    seed = qHashMulti(seed, t.kind, t.cognitiveLevel, t.recommendedMinutes, t.effortPoints, t.status, t.sourceRefs);
    seed = qHash(hashOptional(t.deepLink), seed);
    seed = qHash(hashOptional(t.launcher), seed);
    seed = qHash(hashOptional(t.completionRule), seed);
    seed = qHash(hashOptional(t.completedAt), seed);
    seed = qHash(hashOptional(t.earnedEffortPoints), seed);
    seed = qHash(hashOptional(t.taskRevision), seed);
    seed = qHash(hashOptional(t.planRevision), seed);
    seed = qHash(hashOptional(t.artifactStatus), seed);
    seed = qHash(hashOptional(t.observedProgressResetGeneration), seed);
    seed = qHash(hashOptional(t.readSlice), seed);
    seed = qHash(hashOptional(t.lane), seed);
    return qHash(hashOptional(t.focusId), seed);
}

PlanTaskIdentityKeys SubjectPlanTask::identityKeys() const
{
    PlanTaskIdentityKeys keys = PlanTaskIdentity::parse(id);
    keys.unite(PlanTaskIdentity::parse(workKey));
    return keys;
}

bool SubjectPlanTask::matchesTaskId(const QString& taskId) const
{
    return !PlanTaskIdentity::isDisjoint(identityKeys(), PlanTaskIdentity::parse(taskId));
}

std::optional<std::pair<qint64, qint64>> SubjectPlanTask::sourcePageRange() const
{
    std::optional<qint64> first;
    std::optional<qint64> last;
    for (const PlanTaskSourceRef& source : sourceRefs) {
        if (source.pageStart)
            first = first ? std::min(*first, *source.pageStart) : *source.pageStart;
        if (source.pageEnd)
            last = last ? std::max(*last, *source.pageEnd) : *source.pageEnd;
    }
    if (!first || !last || *first < 0 || *last < *first)
        return std::nullopt;
    return std::pair(*first, *last);
}

std::optional<std::pair<qint64, qint64>> SubjectPlanTask::pageRange() const
{
    if (launcher && launcher->quizSettings && launcher->quizSettings->pageIndices
        && !launcher->quizSettings->pageIndices->isEmpty()) {
        const auto& indices = *launcher->quizSettings->pageIndices;
        const auto [low, high] = std::minmax_element(indices.begin(), indices.end());
        return std::pair(*low, *high);
    }
    return sourcePageRange();
}

std::optional<qint64> SubjectPlanTask::startPage() const
{
    if (launcher && launcher->page)
        return launcher->page;
    if (const auto range = pageRange())
        return range->first;
    return std::nullopt;
}

QList<qint64> SubjectPlanTask::quizPageIndices() const
{
    QList<qint64> pages;
    if (launcher && launcher->kind == QLatin1StringView("generate_quiz") && launcher->quizSettings
        && launcher->quizSettings->pageIndices) {
        for (const qint64 index : *launcher->quizSettings->pageIndices)
            if (index >= 0)
                pages.append(index);
        sortUnique(pages);
        if (!pages.isEmpty())
            return pages;
    }
    // Each source adds a span of pages; the spans are merged in order so the list is built sorted.
    QList<std::pair<qint64, qint64>> spans;
    for (const PlanTaskSourceRef& source : sourceRefs) {
        if (!source.pageStart)
            continue;
        if (!source.pageEnd) {
            if (*source.pageStart >= 0)
                spans.append({*source.pageStart, *source.pageStart});
            continue;
        }
        const qint64 first = std::max<qint64>(*source.pageStart, 0);
        if (*source.pageEnd >= first)
            spans.append({first, *source.pageEnd});
    }
    std::sort(spans.begin(), spans.end());
    for (auto [first, last] : spans) {
        if (!pages.isEmpty()) {
            if (last <= pages.last())
                continue;
            first = std::max(first, pages.last() + 1);
        }
        for (qint64 page = first; page <= last && pages.size() < maximumQuizPages; ++page)
            pages.append(page);
    }
    return pages;
}

std::optional<QString> SubjectPlanTask::primaryFileHash() const
{
    if (launcher)
        if (auto hash = nonEmptyTrimmed(launcher->fileHash))
            return hash;
    for (const PlanTaskSourceRef& source : sourceRefs)
        if (auto hash = nonEmptyTrimmed(source.fileHash))
            return hash;
    return std::nullopt;
}

std::optional<QString> SubjectPlanTask::primarySourceTitle() const
{
    for (const PlanTaskSourceRef& source : sourceRefs)
        if (auto title = nonEmptyTrimmed(source.sourceTitle))
            return title;
    return std::nullopt;
}

bool SubjectPlanTask::isReadingOrReflection() const
{
    return kind.value == PlanTaskKindCase::read_section || kind.value == PlanTaskKindCase::chat_reflection;
}

} // namespace sorvel
