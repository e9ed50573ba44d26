/*
 * Turns the build status of a subject's objectives, the overview of its modules and the page spans
 * of today's tasks into what the learning-objectives card shows. build() marks the modules that
 * today's tasks touch, then picks one summary state by testing the cases in a fixed order, where
 * the first match wins. The summary is a variant, and its methods derive the headline, the detail
 * text, the working flag and the progress from whichever state it holds. Nothing is kept between
 * calls, so fresh input means building a new model.
 */
#include "SorvelFeaturePlan/StatusCards/LearningObjectivesCardModel.h"

#include "SorvelDomain/Foundation/LocaleText.h"
#include "SorvelDomain/Foundation/Overloaded.h"
#include "SorvelFeaturePlan/StatusCards/StatusCardTexts.h"

#include <algorithm>
#include <limits>

namespace sorvel {

namespace {

using StatusCardTexts::counted;
using StatusCardTexts::text;
using Summary = LearningObjectivesCardModel::Summary;

// Module counts come from the server; a sum past the largest integer stays there.
qint64 saturatingAdd(qint64 a, qint64 b)
{
    // The builtin reports overflow rather than leaving it undefined. A sum can only overflow
    // upwards when b is positive, so the sign of b picks the limit: the largest integer plus 1
    // stays the largest integer.
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

// A missing state matches no word, and the comparison is exact, including case.
bool hasState(const std::optional<QString>& state, QLatin1StringView word)
{
    return state && *state == word;
}

QString publishedHead(qint64 count, qint64 assessed, const QString& phrase)
{
    // Both values go into one arg() call, which fills the places in a single pass. A file name
    // inside the phrase that happens to contain "%1" is therefore left as it is.
    return counted("%Ln objective · %1 assessed · %2", "%Ln objectives · %1 assessed · %2", count)
        .arg(LocaleText::count(assessed), phrase);
}

} // namespace

LearningObjectivesCardModel LearningObjectivesCardModel::build(
    const std::optional<SubjectBuildStatus::Facet>& objectivesFacet, const std::optional<SubjectLoOverview>& overview,
    const QList<TaskSpan>& taskSpans, const QMap<QString, QString>& fileNames)
{
    LearningObjectivesCardModel model;
    if (overview) {
        model.modules = overview->modules;
        for (const SubjectLoOverview::Module& module : overview->modules) {
            // Without a file and both page bounds there is nothing to compare, so such a module
            // stays in the list but never counts as today's.
            if (!module.fileHash || !module.pageStart || !module.pageEnd)
                continue;
            const bool touched = std::any_of(taskSpans.begin(), taskSpans.end(), [&](const TaskSpan& span) {
                // Both ranges include their end pages, so sharing one page is enough. A module on
                // pages 4 to 9 is touched by a span of 9 to 12, as 9 >= 9 and 12 >= 4, but not by
                // one of 10 to 12.
                return span.fileHash == *module.fileHash && *module.pageEnd >= span.pageStart
                    && span.pageEnd >= *module.pageStart;
            });
            if (touched)
                model.todayModuleIds.insert(module.moduleId);
        }
    }

    const QList<SubjectBuildStatus::ActiveInflight> running =
        objectivesFacet ? objectivesFacet->activeInflight() : QList<SubjectBuildStatus::ActiveInflight>{};
    qint64 done = 0;
    qint64 total = 0;
    // Starts false when nothing is running; otherwise an empty list would pass as "all
    // finalizing". One source in another state is enough to clear it.
    bool allFinalizing = !running.isEmpty();
    for (const auto& source : running) {
        // A source that has not reported its counts adds zero.
        done = saturatingAdd(done, source.entry.doneModuleCount.value_or(0));
        total = saturatingAdd(total, source.entry.moduleCount.value_or(0));
        allFinalizing = allFinalizing && hasState(source.entry.state, QLatin1StringView("finalizing"));
    }

    // Objectives that already exist come before every other state, so a blocked or empty source
    // does not hide them.
    if (overview && overview->loCount > 0) {
        if (running.isEmpty()) {
            model.summary.value = Summary::Published{overview->loCount, overview->measuredLoCount};
        } else {
            // The name is that of the first running source, while done and total cover all of
            // them. Its own label comes first, then the file name known for its hash; with
            // neither, the headline speaks of "more objectives".
            const auto& first = running.first();
            std::optional<QString> label = first.entry.sourceLabel;
            if (!label && fileNames.contains(first.fileHash))
                label = fileNames.value(first.fileHash);
            model.summary.value = Summary::PublishedAndCompiling{overview->loCount, overview->measuredLoCount, label,
                                                                 done, total, allFinalizing};
        }
        return model;
    }
    // From here on the overview is missing or has no objectives. This test precedes the one for
    // running sources, which would also match and show a progress count.
    if (allFinalizing) {
        model.summary.value = Summary::Finalizing{total};
        return model;
    }
    if (!running.isEmpty()) {
        model.summary.value = Summary::Compiling{done, total};
        return model;
    }
    // Nothing is running, yet an entry says it is published while the overview still counts zero.
    // Tested before blocked and empty, so one blocked entry beside a published one still reads as
    // finalizing.
    if (awaitsPublishedObjectives(objectivesFacet, overview)) {
        model.summary.value = Summary::Finalizing{0};
        return model;
    }
    if (objectivesFacet) {
        const auto& inflight = objectivesFacet->inflight;
        // Entries, when there are any, decide instead of the facet's own state. The check for an
        // empty list matters to all_of below, which would be true for no entries at all.
        const bool byEntries = inflight && !inflight->isEmpty();
        const bool blocked = byEntries
            ? std::any_of(inflight->begin(), inflight->end(),
                          [](const SubjectBuildStatus::Inflight& entry) { return hasState(entry.state, QLatin1StringView("blocked")); })
            : hasState(objectivesFacet->state, QLatin1StringView("blocked"));
        // One blocked entry is enough for Blocked, while None needs all of them to be empty: one
        // blocked and two empty entries give Blocked.
        if (blocked) {
            model.summary.value = Summary::Blocked{};
            return model;
        }
        const bool none = byEntries
            ? std::all_of(inflight->begin(), inflight->end(),
                          [](const SubjectBuildStatus::Inflight& entry) { return hasState(entry.state, QLatin1StringView("empty")); })
            : hasState(objectivesFacet->state, QLatin1StringView("empty"));
        if (none) {
            model.summary.value = Summary::None{};
            return model;
        }
    }
    model.summary.value = Summary::Empty{};
    return model;
}

bool LearningObjectivesCardModel::awaitsPublishedObjectives(const std::optional<SubjectBuildStatus::Facet>& objectivesFacet,
                                                            const std::optional<SubjectLoOverview>& overview)
{
    // An overview that is absent is not the same as one with zero objectives, and only the latter
    // counts as waiting.
    if (!overview || overview->loCount != 0 || !objectivesFacet || !objectivesFacet->inflight)
        return false;
    const auto& inflight = *objectivesFacet->inflight;
    return std::any_of(inflight.begin(), inflight.end(), [](const SubjectBuildStatus::Inflight& entry) {
        return hasState(entry.state, QLatin1StringView("published"));
    });
}

QString LearningObjectivesCardModel::Summary::headline() const
{
    // There is no catch-all here, so a new state without its own text fails to compile.
    return std::visit(
        Overloaded{
            [](const Compiling& s) {
                // The total chooses between singular and plural, and done fills the other place: 3
                // of 12 reads "Finding · 3 of 12 sections".
                return counted("Finding · %1 of %Ln section", "Finding · %1 of %Ln sections", s.total)
                    .arg(LocaleText::count(s.done));
            },
            [](const Published& s) {
                return counted("%Ln objective · %1 assessed", "%Ln objectives · %1 assessed", s.count)
                    .arg(LocaleText::count(s.assessed));
            },
            [](const PublishedAndCompiling& s) -> QString {
                // Once all running sources are finalizing, the section counts are left out, in
                // line with progress(), which then returns nothing.
                if (s.finalizing) {
                    const QString phrase = s.fileLabel ? text("Finalizing objectives for %1").arg(*s.fileLabel)
                                                       : text("Finalizing more objectives");
                    return publishedHead(s.count, s.assessed, phrase);
                }
                const QString phrase = s.fileLabel ? text("Finding objectives for %1").arg(*s.fileLabel)
                                                   : text("Finding more objectives");
                return publishedHead(s.count, s.assessed, phrase) + QStringLiteral(" · ")
                    + text("%1 of %2").arg(LocaleText::count(s.done), LocaleText::count(s.total));
            },
            [](const Finalizing& s) {
                // The total is zero when build() is waiting for published objectives, or when the
                // running sources reported no section counts.
                if (s.total < 1)
                    return text("Finalizing", "Objectives status: the last sections are being published");
                return counted("Finalizing · %Ln section read", "Finalizing · %Ln sections read", s.total);
            },
            [](const None&) { return text("No objectives found"); },
            [](const Blocked&) { return text("Objectives unavailable"); },
            [](const Empty&) { return text("No objectives yet"); },
        },
        value);
}

std::optional<QString> LearningObjectivesCardModel::Summary::detail() const
{
    // The generic function at the end takes the states without a detail, here Published and Empty.
    // A new state would land there without any compile error, unlike in headline().
    return std::visit(
        Overloaded{
            [](const Compiling&) -> std::optional<QString> {
                return text("Sections are read in document order and objectives appear when the file lands. "
                            "Your plan is not waiting on this.");
            },
            [](const PublishedAndCompiling&) -> std::optional<QString> {
                return text("The new file's objectives are added when it lands. Your plan is not waiting on this.");
            },
            [](const Finalizing&) -> std::optional<QString> {
                return text("Every section has been read; the objectives are being published. "
                            "Your plan is not waiting on this.");
            },
            [](const None&) -> std::optional<QString> { return text("Your tasks and quizzes follow the section headings."); },
            [](const Blocked&) -> std::optional<QString> {
                return text("Learning objectives could not be prepared for these materials. "
                            "Your tasks and quizzes follow the section headings.");
            },
            [](const auto&) -> std::optional<QString> { return std::nullopt; },
        },
        value);
}

// Finalizing counts as working although it has no progress, so the card can show its spinner
// without a bar.
bool LearningObjectivesCardModel::Summary::isWorking() const
{
    return std::holds_alternative<Compiling>(value) || std::holds_alternative<PublishedAndCompiling>(value)
        || std::holds_alternative<Finalizing>(value);
}

std::optional<std::pair<qint64, qint64>> LearningObjectivesCardModel::Summary::progress() const
{
    if (const auto* compiling = std::get_if<Compiling>(&value))
        return std::pair{compiling->done, compiling->total};
    // Finalizing sources have no sections left to count, so the bar goes away in that phase.
    if (const auto* both = std::get_if<PublishedAndCompiling>(&value); both && !both->finalizing)
        return std::pair{both->done, both->total};
    return std::nullopt;
}

} // namespace sorvel
