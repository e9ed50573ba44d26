/*
 * Builds the widget's snapshot from a subject summary and converts it to and from the stored JSON.
 * make takes the title, subtitle and pace line from the local helpers and the link from
 * NextStudyMoveWidgetSubjectSelector. toJson and fromJson must name the same members and use the
 * same epoch for the date. Clamping happens in make alone, so fromJson returns the counts as they
 * were stored. A new field has to be added to make, both JSON directions and, where it helps
 * spread values, qHash.
 */
#include "SorvelFeatureDashboard/Widget/NextStudyMoveWidgetSnapshot.h"

#include "SorvelDesignSystemCore/Text/CountedText.h"
#include "SorvelDomain/Foundation/Hash.h"
#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelFeatureDashboard/Cards/DashboardText.h"
#include "SorvelFeatureDashboard/Widget/NextStudyMoveWidgetSubjectSelector.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTimeZone>
#include <algorithm>
#include <cmath>
#include <limits>

namespace sorvel {

using DashboardText::localized;

namespace {

qint64 clamped(qint64 value) { return std::max<qint64>(value, 0); }

// Absent and blank text both come back as nullopt, so callers need one test to move on to their
// next choice; other text comes back trimmed.
std::optional<QString> nonBlank(const std::optional<QString>& value)
{
    if (!value)
        return std::nullopt;
    QString trimmed = text::trimmed(*value);
    return trimmed.isEmpty() ? std::nullopt : std::optional(std::move(trimmed));
}

QString titleFor(const PlannerHomeSubjectSummary& subject)
{
    if (!subject.nextTask) {
        const PlannerHomeSubjectSummary::Today& today = subject.today;
        // No task left to do is not enough for "All set": something must have been completed too.
        // With 0 to do and 3 completed the title is "All set for today"; with 0 and 0 it depends
        // on hasPlan.
        if (today.todoTaskCount != 0 || today.completedTaskCount <= 0)
            return subject.hasPlan ? localized("Open today's plan") : localized("Set up today's plan");
        return localized("All set for today");
    }
    const PlannerHomeTaskSummary& task = *subject.nextTask;
    // Other tasks keep their title exactly as given. A quiz task with a blank title falls back to
    // its source title, then to fixed words.
    if (!NextStudyMoveWidgetSubjectSelector::isQuizTask(task))
        return task.title;
    if (const auto title = nonBlank(task.title))
        return *title;
    if (const auto source = nonBlank(task.sourceTitle))
        return *source;
    return localized("today's material");
}

// The task's own subtitle wins. Otherwise the known parts are joined: 20 minutes, source "Notes"
// and page indexes 4 to 6 give "20m · Notes · pp. 5-7", and no parts at all give nullopt.
std::optional<QString> subtitleFor(const PlannerHomeTaskSummary& task)
{
    if (const auto subtitle = nonBlank(task.subtitle))
        return subtitle;
    QStringList parts;
    if (task.recommendedMinutes >= 1)
        parts << localized("%1m").arg(task.recommendedMinutes);
    if (const auto source = nonBlank(task.sourceTitle))
        parts << *source;
    // A range needs both ends, a start of at least 0 and an end not before the start; otherwise
    // the pages are left out.
    if (task.pageStart && task.pageEnd && *task.pageStart >= 0 && *task.pageEnd >= *task.pageStart) {
        // Shown from 1; the largest index stays as it is rather than wrapping.
        const auto shown = [](qint64 index) { return index < std::numeric_limits<qint64>::max() ? index + 1 : index; };
        const qint64 first = shown(*task.pageStart);
        const qint64 last = shown(*task.pageEnd);
        // Compared after the shift: indexes 4 and 4 give "p. 5", and the two largest indexes,
        // which are both shown as the maximum, also read as one page.
        parts << (first < last ? localized("pp. %1-%2").arg(first).arg(last) : localized("p. %1").arg(first));
    }
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(" \u00B7 "));
}

// The order of the tests is the priority. At risk and blocked outrank the days left, and a count
// of days from 0 up outranks the on-pace flag. A negative count is passed over.
QString paceFor(const PlannerHomeSubjectSummary& subject)
{
    if (subject.planStatus && subject.planStatus->value == SubjectPlanStatusCase::at_risk)
        return localized("At risk");
    if (subject.planStatus && subject.planStatus->value == SubjectPlanStatusCase::blocked)
        return localized("Blocked");
    if (subject.pace.daysRemaining && *subject.pace.daysRemaining >= 0)
        return countedText("Dashboard", "%Ln day left", "%Ln days left", *subject.pace.daysRemaining);
    return subject.today.onPace ? localized("On pace") : localized("Needs work");
}

QDateTime fromReferenceSeconds(double seconds)
{
    // Moves from the 2001 epoch to 1970 and then to milliseconds: 0.25 becomes 978307200250.
    // Rounding absorbs the small error of binary fractions, which the integer cast below would
    // otherwise cut down to the millisecond before.
    const double milliseconds = std::round((seconds + double(NextStudyMoveWidgetSnapshot::referenceEpochSeconds)) * 1000.0);
    // Far outside any real stamp; refused rather than wrapped.
    if (!std::isfinite(milliseconds) || std::abs(milliseconds) > 8.64e15)
        throw DecodingError::dataCorrupted(QStringLiteral("The date is outside the supported range."));
    // The range check has to come before this cast, because converting a double that does not fit
    // the integer type is undefined.
    return QDateTime::fromMSecsSinceEpoch(qint64(milliseconds), QTimeZone::utc());
}

} // namespace

NextStudyMoveWidgetSnapshot NextStudyMoveWidgetSnapshot::make(const PlannerHomeSubjectSummary& subject,
                                                              const QString& selectionReason, qint64 dueCardCount,
                                                              const QDateTime& now)
{
    const PlannerHomeSubjectSummary::Today& today = subject.today;
    const std::optional<PlannerHomeTaskSummary>& task = subject.nextTask;
    NextStudyMoveWidgetSnapshot snapshot;
    snapshot.subjectId = subject.subjectId;
    snapshot.subjectTitle = subject.title;
    snapshot.selectionReason = selectionReason;
    snapshot.taskTitle = titleFor(subject);
    // Without a task both fields stay absent, and toJson then omits them.
    if (task) {
        snapshot.taskSubtitle = subtitleFor(*task);
        // The raw text is preferred, so a kind whose value is unknown still keeps its own name;
        // the enum's name serves when the raw text is empty.
        snapshot.taskKind = task->kind.raw.isEmpty() ? toRaw(task->kind.value) : task->kind.raw;
    }
    // The task's minutes replace the day's rather than add to them: a task of 20 on a day of 90
    // gives 20. A task of 0 gives 0, not the day's figure.
    snapshot.recommendedMinutes = clamped(task ? task->recommendedMinutes : today.recommendedMinutes);
    snapshot.dueCardCount = clamped(dueCardCount);
    snapshot.targetEffortPoints = clamped(today.targetEffortPoints);
    snapshot.completedEffortPoints = clamped(today.completedEffortPoints);
    snapshot.remainingEffortPoints = clamped(today.remainingEffortPoints);
    snapshot.progressPercent = std::clamp<qint64>(today.progressPercent, 0, 100);
    snapshot.completedTaskCount = clamped(today.completedTaskCount);
    snapshot.totalTaskCount = clamped(today.totalTaskCount);
    snapshot.paceText = paceFor(subject);
    snapshot.routeURLString = NextStudyMoveWidgetSubjectSelector::routeURLString(subject, task);
    snapshot.updatedAt = now;
    return snapshot;
}

NextStudyMoveWidgetSnapshot NextStudyMoveWidgetSnapshot::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    NextStudyMoveWidgetSnapshot snapshot;
    snapshot.subjectId = in.required<QString>("subjectId");
    snapshot.subjectTitle = in.required<QString>("subjectTitle");
    snapshot.selectionReason = in.required<QString>("selectionReason");
    snapshot.taskTitle = in.required<QString>("taskTitle");
    snapshot.taskSubtitle = in.optional<QString>("taskSubtitle");
    snapshot.taskKind = in.optional<QString>("taskKind");
    snapshot.recommendedMinutes = in.required<qint64>("recommendedMinutes");
    snapshot.dueCardCount = in.required<qint64>("dueCardCount");
    // Older or partial data may lack these three, so they default to 0 where the neighbouring
    // members are required.
    snapshot.targetEffortPoints = in.value<qint64>("targetEffortPoints", 0);
    snapshot.completedEffortPoints = in.value<qint64>("completedEffortPoints", 0);
    snapshot.remainingEffortPoints = in.value<qint64>("remainingEffortPoints", 0);
    snapshot.progressPercent = in.required<qint64>("progressPercent");
    snapshot.completedTaskCount = in.required<qint64>("completedTaskCount");
    snapshot.totalTaskCount = in.required<qint64>("totalTaskCount");
    snapshot.paceText = in.required<QString>("paceText");
    snapshot.routeURLString = in.required<QString>("routeURLString");
    try {
        snapshot.updatedAt = fromReferenceSeconds(in.required<double>("updatedAt"));
    } catch (DecodingError& error) {
        // fromReferenceSeconds sees only a number, so the member's name is added to its error here
        // before the error goes on to the caller.
        error.prependKey(QStringLiteral("updatedAt"));
        throw;
    }
    return snapshot;
}

QJsonValue NextStudyMoveWidgetSnapshot::toJson() const
{
    json::Writer out;
    // The date reverses fromReferenceSeconds: 978307201500 ms becomes 978307201.5 s since 1970 and
    // is stored as 1.5.
    out.set("subjectId", subjectId)
        .set("subjectTitle", subjectTitle)
        .set("selectionReason", selectionReason)
        .set("taskTitle", taskTitle)
        .setIfPresent("taskSubtitle", taskSubtitle)
        .setIfPresent("taskKind", taskKind)
        .set("recommendedMinutes", recommendedMinutes)
        .set("dueCardCount", dueCardCount)
        .set("targetEffortPoints", targetEffortPoints)
        .set("completedEffortPoints", completedEffortPoints)
        .set("remainingEffortPoints", remainingEffortPoints)
        .set("progressPercent", progressPercent)
        .set("completedTaskCount", completedTaskCount)
        .set("totalTaskCount", totalTaskCount)
        .set("paceText", paceText)
        .set("routeURLString", routeURLString)
        .set("updatedAt", double(updatedAt.toMSecsSinceEpoch()) / 1000.0 - double(referenceEpochSeconds));
    return out.value();
}

// Equal snapshots must hash alike. QDateTime equality compares instants, so the date is hashed as
// milliseconds since 1970, which do not depend on the time zone it is expressed in.
size_t qHash(const NextStudyMoveWidgetSnapshot& s, size_t seed)
{
    return qHashMulti(seed, s.subjectId, s.subjectTitle, s.selectionReason, s.taskTitle, hashOptional(s.taskSubtitle),
                      hashOptional(s.taskKind), s.recommendedMinutes, s.dueCardCount, s.targetEffortPoints,
                      s.completedEffortPoints, s.remainingEffortPoints, s.progressPercent, s.completedTaskCount,
                      s.totalTaskCount, s.paceText, s.routeURLString, s.updatedAt.toMSecsSinceEpoch());
}

} // namespace sorvel
