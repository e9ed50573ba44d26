/*
 * Reads, writes, compares and hashes plan tasks, and answers which pages, file and title a task
 * refers to. One field table drives the JSON, the hash and the comparison that leaves out the
 * observed reset generation. The page and file questions look at the launcher first and fall back
 * to the source references, because the launcher describes the concrete action and may lack the
 * detail. Nothing is cached: each answer is worked out anew from the task's current members.
 */
#include "SorvelDomain/Plan/PlanTask.h"

#include "SorvelDomain/Foundation/CompactJson.h"
#include "SorvelDomain/Foundation/JsonFields.h"
#include "SorvelDomain/Onboarding/OnboardingDraftGoals.h"

#include <algorithm>

namespace sorvel {

namespace {

// Source ranges are spelled out page by page; a malformed end page must not make that list
// unbounded. No document comes near this many pages.
constexpr qint64 maximumQuizPages = 100000;

// std::unique drops only equal neighbours, so the sort has to come first; erase then cuts off the
// leftover tail.
void sortUnique(QList<qint64>& pages)
{
    std::sort(pages.begin(), pages.end());
    pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
}

} // namespace

namespace {
constexpr auto planTaskReadSliceFields = json::fields(
    json::required("pageStart", &PlanTaskReadSlice::pageStart),
    json::required("pageEnd", &PlanTaskReadSlice::pageEnd),
    json::optional("unitId", &PlanTaskReadSlice::unitId));
} // namespace

PlanTaskReadSlice PlanTaskReadSlice::fromJson(const json::Value& value)
{
    return json::decodeFields(planTaskReadSliceFields, json::Reader(value));
}

QJsonValue PlanTaskReadSlice::toJson() const { return json::encodeFields(planTaskReadSliceFields, *this); }

size_t qHash(const PlanTaskReadSlice& s, size_t seed)
{
    return json::hashFields(planTaskReadSliceFields, s, seed);
}

namespace {
// Apart from JSON and hashing, this table also decides what equalsApartFromObservedGeneration
// compares, so a member without an entry here would go unnoticed by that check too.
constexpr auto subjectPlanTaskFields = json::fields(
    json::optional("admission", &SubjectPlanTask::admission),
    json::required("id", &SubjectPlanTask::id),
    json::optional("workKey", &SubjectPlanTask::workKey),
    json::required("subjectId", &SubjectPlanTask::subjectId),
    json::required("planDate", &SubjectPlanTask::planDate),
    json::optional("workUnitId", &SubjectPlanTask::workUnitId),
    json::optional("workUnitType", &SubjectPlanTask::workUnitType),
    json::required("title", &SubjectPlanTask::title),
    json::optional("subtitle", &SubjectPlanTask::subtitle),
    json::optional("bonusTask", &SubjectPlanTask::bonusTask),
    json::optional("isRevisit", &SubjectPlanTask::isRevisit),
    json::optional("selectionReason", &SubjectPlanTask::selectionReason),
    json::required("kind", &SubjectPlanTask::kind),
    json::required("cognitiveLevel", &SubjectPlanTask::cognitiveLevel),
    json::required("recommendedMinutes", &SubjectPlanTask::recommendedMinutes),
    json::required("effortPoints", &SubjectPlanTask::effortPoints),
    json::required("status", &SubjectPlanTask::status),
    json::required("sourceRefs", &SubjectPlanTask::sourceRefs),
    json::optional("deepLink", &SubjectPlanTask::deepLink),
    json::optional("launcher", &SubjectPlanTask::launcher),
    json::optional("completionRule", &SubjectPlanTask::completionRule),
    json::optional("completedAt", &SubjectPlanTask::completedAt),
    json::optional("earnedEffortPoints", &SubjectPlanTask::earnedEffortPoints),
    json::optional("taskRevision", &SubjectPlanTask::taskRevision),
    json::optional("planRevision", &SubjectPlanTask::planRevision),
    json::optional("artifactStatus", &SubjectPlanTask::artifactStatus),
    json::optional("observedProgressResetGeneration", &SubjectPlanTask::observedProgressResetGeneration),
    json::optional("readSlice", &SubjectPlanTask::readSlice),
    json::optional("lane", &SubjectPlanTask::lane),
    json::optional("focusId", &SubjectPlanTask::focusId));
} // namespace

SubjectPlanTask SubjectPlanTask::fromJson(const json::Value& value)
{
    return json::decodeFields(subjectPlanTaskFields, json::Reader(value));
}

QJsonValue SubjectPlanTask::toJson() const { return json::encodeFields(subjectPlanTaskFields, *this); }

// Writes the fields of the same table to a writer instead of returning a QJsonValue; a new table
// entry reaches both forms.
void SubjectPlanTask::toJson(json::CompactWriter& out) const { json::writeFields(subjectPlanTaskFields, *this, out); }

// Tells whether two tasks differ in anything but the reset generation they were observed under.
// The qHash below still includes that generation, so tasks that are equal in this sense may hash
// differently, and this test cannot serve as the equality of a hashed container.
bool SubjectPlanTask::equalsApartFromObservedGeneration(const SubjectPlanTask& other) const
{
    bool equal = true;
    // The walk visits the whole table; once a difference is found, the check on equal skips the
    // remaining comparisons. The field is left out by its key text, which must stay identical to
    // the key in the table.
    subjectPlanTaskFields.each([&](const auto& field) {
        if (equal && field.key != QLatin1StringView("observedProgressResetGeneration"))
            equal = this->*field.member == other.*field.member;
    });
    return equal;
}

size_t qHash(const SubjectPlanTask& t, size_t seed)
{
    return json::hashFields(subjectPlanTaskFields, t, seed);
}

// Joins the keys from the id with those from the workKey, so a task can be recognised by either.
PlanTaskIdentityKeys SubjectPlanTask::identityKeys() const
{
    PlanTaskIdentityKeys keys = PlanTaskIdentity::parse(id);
    keys.unite(PlanTaskIdentity::parse(workKey));
    return keys;
}

// One shared key is enough for a match, so taskId need not equal the task's id as text.
bool SubjectPlanTask::matchesTaskId(const QString& taskId) const
{
    return !PlanTaskIdentity::isDisjoint(identityKeys(), PlanTaskIdentity::parse(taskId));
}

// Takes the lowest start and the highest end over all sources, even when they come from different
// ones. Sources for pages 3 to 5 and 9 to 12 give 3 to 12, gap included; quizPageIndices keeps
// such gaps.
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
    // Without at least one start and one end there is no range, so a lone source with only a start
    // page gives none. A negative start or an end before the start also gives none.
    if (!first || !last || *first < 0 || *last < *first)
        return std::nullopt;
    return std::pair(*first, *last);
}

std::optional<std::pair<qint64, qint64>> SubjectPlanTask::pageRange() const
{
    // The empty check is needed because minmax_element on an empty list returns end iterators,
    // which must not be dereferenced.
    if (launcher && launcher->quizSettings && launcher->quizSettings->pageIndices
        && !launcher->quizSettings->pageIndices->isEmpty()) {
        const auto& indices = *launcher->quizSettings->pageIndices;
        const auto [low, high] = std::minmax_element(indices.begin(), indices.end());
        return std::pair(*low, *high);
    }
    return sourcePageRange();
}

// A page set on the launcher wins as it stands and is not compared with the page range.
std::optional<qint64> SubjectPlanTask::startPage() const
{
    if (launcher && launcher->page)
        return launcher->page;
    if (const auto range = pageRange())
        return range->first;
    return std::nullopt;
}

// Lists the single pages for a quiz, ascending and without duplicates. Explicit indices count only
// for a generate_quiz launcher; if none of them is zero or above, the source references are used
// instead. The result is empty when neither gives a page.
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
        // A source with only a start page stands for that one page.
        if (!source.pageEnd) {
            if (*source.pageStart >= 0)
                spans.append({*source.pageStart, *source.pageStart});
            continue;
        }
        // A negative start is raised to 0, so -2 to 3 becomes 0 to 3, while a span that ends
        // before its start is dropped.
        const qint64 first = std::max<qint64>(*source.pageStart, 0);
        if (*source.pageEnd >= first)
            spans.append({first, *source.pageEnd});
    }
    // Sorting by first page lets each span be compared with just the last page already listed.
    // Spans 2 to 5, 4 to 7 and 5 to 6 give 2 to 5, then 6 and 7, and the third adds nothing.
    std::sort(spans.begin(), spans.end());
    for (auto [first, last] : spans) {
        if (!pages.isEmpty()) {
            if (last <= pages.last())
                continue;
            first = std::max(first, pages.last() + 1);
        }
        // The limit applies to the whole list, not to each span, so once it is reached later spans
        // add no pages.
        for (qint64 page = first; page <= last && pages.size() < maximumQuizPages; ++page)
            pages.append(page);
    }
    return pages;
}

// A blank hash counts as missing: the search moves from the launcher to the sources in their order
// and takes the first usable one.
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

// Only the sources carry this title, so the launcher is not asked; blank titles are passed over.
std::optional<QString> SubjectPlanTask::primarySourceTitle() const
{
    for (const PlanTaskSourceRef& source : sourceRefs)
        if (auto title = nonEmptyTrimmed(source.sourceTitle))
            return title;
    return std::nullopt;
}

// Tests the decoded kind, so any kind other than these two, including one added later, gives
// false.
bool SubjectPlanTask::isReadingOrReflection() const
{
    return kind.value == PlanTaskKindCase::read_section || kind.value == PlanTaskKindCase::chat_reflection;
}

} // namespace sorvel
