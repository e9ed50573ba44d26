/*
 * Answers questions about mastery either from the mastery API or, in the demo, from a fixed table
 * of two objectives. The table is built once, and the demo's average, weak topics, weak count,
 * snapshot and overview are worked out from it, so their figures agree. Whether a subject was
 * reset is asked through a callback on each request, and the effect is applied to a copy or to the
 * reply, which leaves the shared table as it was. Page ranges of the objectives come from the demo
 * plan's coverage units.
 */
#include "SorvelData/Repositories/MasteryRepositories.h"

#include "SorvelData/Plan/DemoSubjectPlanRepository.h"
#include "SorvelData/Repositories/UploadsRepositories.h"

#include <algorithm>


namespace sorvel {

// ---- live ----

SubjectMasterySnapshot LiveMasteryRepository::fetchMasterySnapshot(const QString& setId)
{
    return api_.fetchMastery(setId);
}

QuizLoProgress LiveMasteryRepository::fetchQuizLoProgress(const QString& setId, const QString& quizId)
{
    return api_.fetchObjectiveProgress(setId, quizId);
}

std::optional<SubjectLoOverview> LiveMasteryRepository::fetchLoOverview(const QString& setId)
{
    return api_.fetchObjectiveOverview(setId);
}

std::optional<SpanObjectives> LiveMasteryRepository::fetchSpanObjectives(const QString& setId,
                                                                         const QList<QString>& spans)
{
    // An empty result and nullopt mean different things to the caller: empty says that no spans
    // were asked for, nullopt says that the server answered 404.
    if (spans.isEmpty())
        return SpanObjectives{};
    try {
        return api_.fetchSpanObjectives(setId, spans);
    } catch (const HTTPError& error) {
        // Only this status is turned into a value. Other statuses are rethrown as the same
        // exception, and errors that are not HTTPError do not enter this handler.
        if (error.statusCode == 404)
            return std::nullopt;
        throw;
    }
}

// ---- demo ----

DemoMasteryRepository::DemoMasteryRepository(std::function<bool(const QString&)> progressReset, DemoLaunchArguments launchArguments)
    : progressReset_(std::move(progressReset)), launchArguments_(orApplicationArguments(std::move(launchArguments)))
{
}

// The launch arguments are read on each call, so the title is worked out afresh and not stored.
QString DemoMasteryRepository::sourceTitle() const { return DemoUploadsRepository::demoPdfName(launchArguments_()); }

QList<SubjectLoOverview::Objective> DemoMasteryRepository::objectivesOf(const QString& setId) const
{
    // This is a copy of the static list. Writing to its elements detaches it from the shared data,
    // so a reset of one subject does not show in another.
    QList<SubjectLoOverview::Objective> list = objectives();
    if (wasReset(setId))
        for (SubjectLoOverview::Objective& objective : list) {
            // The mastery of 0 needs the flag beside it: the flag is what tells "not measured"
            // apart from "measured, and nothing mastered".
            objective.mastery = 0;
            objective.masteryMeasured = false;
        }
    return list;
}

// Every id other than "s1" falls to "demo-unit-2", so a third objective would need its own case
// here and in demoTopicOf.
QString DemoMasteryRepository::sectionOf(const QString& objectiveId)
{
    return objectiveId == QLatin1String("s1") ? QStringLiteral("demo-unit-4") : QStringLiteral("demo-unit-2");
}

const QList<SubjectLoOverview::Objective>& DemoMasteryRepository::objectives()
{
    // Built on the first call and then shared by reference for the life of the process; the
    // language makes that first initialization happen once even with several threads. The order
    // counts, because fetchMasterySnapshot picks the objectives by position.
    static const QList<SubjectLoOverview::Objective> list = [] {
        QList<SubjectLoOverview::Objective> made{
            {QStringLiteral("s1"), QStringLiteral("Describe the phases of mitosis"), QStringLiteral("Describe"), 0.35, true, 0, 4},
            {QStringLiteral("s2"), QStringLiteral("Explain cell membrane function"), QStringLiteral("Explain"), 0.72, true, 5, 9},
        };
        // Each objective spans the pages of the section that teaches it, inside the chapter the
        // module names, so no screen sends the learner to pages outside it.
        for (SubjectLoOverview::Objective& objective : made)
            for (const CoverageUnitsFile& file : DemoSubjectPlanRepository::demoCoverageUnits({}, QString()).files)
                for (const CoverageUnit& unit : file.units)
                    if (unit.id == sectionOf(objective.loId)) {
                        // An objective whose section is not among the units keeps the values it
                        // was made with in the list above.
                        objective.pageStart = unit.pageStart;
                        objective.pageEnd = unit.pageEnd;
                    }
        return made;
    }();
    return list;
}

namespace {

// The comparison is strict, so a mastery of exactly 0.5 is not weak. Of the demo's values 0.35 is
// under it and 0.72 is not, which makes weakSkillCount 1.
constexpr double weakBelow = 0.5;
// The demo chapter's pages, counted from 0: its sections, 3.1 to 3.6, where the two objectives are
// taught.
constexpr qint64 chapterFirstPage = 44;
constexpr qint64 chapterLastPage = 71;

// The topic each demo objective belongs to, by objective id.
QString demoTopicOf(const QString& objectiveId)
{
    return objectiveId == QLatin1String("s1") ? QStringLiteral("Mitosis") : QStringLiteral("Cell Membrane");
}

} // namespace

// With the two demo objectives this is (0.35 + 0.72) / 2 = 0.535. It reads the shared table and
// knows nothing of resets, so the callers that have a subject check for a reset themselves. The
// empty check avoids a division by zero.
double DemoMasteryRepository::overallMastery()
{
    double sum = 0;
    for (const SubjectLoOverview::Objective& objective : objectives())
        sum += objective.mastery;
    return objectives().isEmpty() ? 0 : sum / double(objectives().size());
}

QList<SubjectPlanWeakTopic> DemoMasteryRepository::weakTopics()
{
    QList<SubjectPlanWeakTopic> topics;
    for (const SubjectLoOverview::Objective& objective : objectives())
        topics.append({.topicId = objective.loId, .title = demoTopicOf(objective.loId), .mastery = objective.mastery});
    // The comparison dereferences the optional mastery, which relies on the loop above having set
    // it for each topic. Equal masteries keep the order of the table; here "s1" at 0.35 comes
    // before "s2" at 0.72.
    std::stable_sort(topics.begin(), topics.end(),
                     [](const SubjectPlanWeakTopic& a, const SubjectPlanWeakTopic& b) { return *a.mastery < *b.mastery; });
    return topics;
}

qint64 DemoMasteryRepository::weakSkillCount()
{
    return std::count_if(objectives().cbegin(), objectives().cend(),
                         [](const SubjectLoOverview::Objective& objective) { return objective.mastery < weakBelow; });
}

SubjectMasterySnapshot DemoMasteryRepository::fetchMasterySnapshot(const QString& setId)
{
    // After a reset the subject still has its two skills, so their count is given, while the other
    // figures keep their defaults and the skill lists stay empty.
    if (wasReset(setId)) {
        SubjectMasterySnapshot nothing;
        nothing.summary.skillCount = objectives().size();
        return nothing;
    }
    // The objective's id goes into both halves of the record, the description and the state, so
    // the two can be matched.
    const auto skill = [](const SubjectLoOverview::Objective& objective, double confidence, qint64 attempts) {
        return SubjectMasterySkillRecord{
            .lo = {.id = objective.loId,
                   .revision = 1,
                   .text = objective.text,
                   .commandWord = QString(),
                   .moduleLabel = QStringLiteral("Cell Biology"),
                   .status = QStringLiteral("active")},
            .state = {.loId = objective.loId, .mastery = objective.mastery, .confidence = confidence, .attempts = attempts}};
    };
    const SubjectMasterySkillRecord mitosis = skill(objectives().at(0), 0.6, 4);
    const SubjectMasterySkillRecord membrane = skill(objectives().at(1), 0.8, 6);
    // Some figures are written by hand and have to follow the table: the counts of 2, the 10
    // recent attempts, which are the 4 and 6 given above, and the weak list, which holds mitosis
    // alone to match a weak count of 1.
    return {.summary = {.skillCount = 2,
                        .assessedSkillCount = 2,
                        .overallMastery = overallMastery(),
                        .coverage = 0.5,
                        .weakSkillCount = weakSkillCount(),
                        .recentAttemptCount = 10},
            .skills = {mitosis, membrane},
            .weakSkills = {mitosis}};
}

QuizLoProgress DemoMasteryRepository::fetchQuizLoProgress(const QString&, const QString&)
{
    return {.projectionPending = false, .los = {}};
}

std::optional<SubjectLoOverview> DemoMasteryRepository::fetchLoOverview(const QString& setId)
{
    const bool reset = wasReset(setId);
    SubjectLoOverview::Module module;
    module.moduleId = QStringLiteral("demo::cell");
    module.moduleLabel = QStringLiteral("Cell Biology");
    // The demo subject's own document, as its files list it.
    module.sourceLabel = sourceTitle();
    module.fileHash = QStringLiteral("demo-file-hash");
    module.ordinal = 1;
    module.pageStart = chapterFirstPage;
    module.pageEnd = chapterLastPage;
    module.loCount = 2;
    module.measuredLoCount = reset ? 0 : 2;
    // An absent average says that nothing was measured; a 0 here would read as a measured result.
    module.avgMastery = reset ? std::nullopt : std::optional(overallMastery());
    module.los = objectivesOf(setId);
    // There is one module, so its measured count serves as the subject's total as well.
    return SubjectLoOverview{.moduleCount = 1, .loCount = 2, .measuredLoCount = module.measuredLoCount, .modules = {module}};
}

std::optional<SpanObjectives> DemoMasteryRepository::fetchSpanObjectives(const QString& setId, const QList<QString>& spans)
{
    // Built once and copied under each key. The subject affects only the done count and the
    // objectives, both through the reset check; the keys themselves do not change the content.
    const SpanObjectives::Entry entry{.status = SpanObjectives::Status::ready,
                                      .sourceTitle = sourceTitle(),
                                      .module = SpanObjectives::Module{.ordinal = 1,
                                                                       .label = QStringLiteral("Cell Biology"),
                                                                       .pageStart = chapterFirstPage,
                                                                       .pageEnd = chapterLastPage},
                                      .moduleCount = 1,
                                      .doneModuleCount = wasReset(setId) ? 0 : 1,
                                      .objectives = objectivesOf(setId)};
    SpanObjectives reply;
    for (const QString& span : spans)
        reply.spans.insert(span, entry);
    return reply;
}

} // namespace sorvel
