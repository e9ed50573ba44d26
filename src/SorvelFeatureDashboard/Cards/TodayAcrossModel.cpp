/*
 * Turns the planner's today reply into the rows, flags and label texts the card shows, keeping
 * nothing between calls. `make` joins each reply item with its subject's entry by id, and a row
 * later works out through `startTarget` what a start opens. Both ask `isStartable`, so the
 * any-order flag and the task handed out for a start agree on what the card can start. The label
 * functions stand apart from the rows and turn minutes and day keys into localized text.
 */
#include "SorvelFeatureDashboard/Cards/TodayAcrossModel.h"

#include "SorvelDomain/Foundation/LocaleText.h"
#include "SorvelFeatureDashboard/Cards/DayKeys.h"

#include <QCoreApplication>
#include <QHash>
#include <algorithm>
#include <limits>

namespace sorvel {

namespace {

QString tr(const char* text, qint64 n = -1)
{
    // Qt's plural forms count in int; minutes past that are no real day.
    return QCoreApplication::translate("Dashboard", text, nullptr,
                                       n < 0 ? -1 : int(std::min<qint64>(n, std::numeric_limits<int>::max())));
}

bool isTodo(const PlanTaskStatus& status)
{
    return status.value == PlanTaskStatusCase::todo;
}

bool hasText(const std::optional<QString>& text)
{
    return text && !text->trimmed().isEmpty();
}

} // namespace

std::optional<TodayAcrossModel> TodayAcrossModel::make(const PlannerTodayResponse& response)
{
    if (response.items.isEmpty())
        return std::nullopt;
    // Holds pointers into `response.subjects`, so it must not outlive the reply; rows copy what
    // they need from it.
    QHash<QString, const PlannerTodaySubject*> subjects;
    for (const PlannerTodaySubject& subject : response.subjects)
        if (!subjects.contains(subject.subjectId))
            subjects.insert(subject.subjectId, &subject);

    TodayAcrossModel model;
    model.planned = response.plannedMinutes;
    model.cap = response.capMinutes;
    model.truncated = response.truncated;
    model.anyOrder = true;
    for (qsizetype i = 0; i < response.items.size(); ++i) {
        const PlannerTodayItem& item = response.items[i];
        Row row;
        row.item = item;
        if (const PlannerTodaySubject* subject = subjects.value(item.subjectId)) {
            row.progressResetGeneration = subject->progressResetGeneration;
            // A plan day equal to the reply's day is today's own work and leaves `carriedFrom`
            // empty.
            if (subject->planDate && *subject->planDate < response.date)
                row.carriedFrom = subject->planDate;
        }
        // An index into the items: 2 marks the third row.
        row.startsOverflow = response.overflowFrom == i;
        // Done and skipped items don't affect the flag; one to-do item that can't be started
        // clears it for the whole card.
        if (isTodo(item.status) && !isStartable(item.task))
            model.anyOrder = false;
        model.rows.append(std::move(row));
    }
    return model;
}

bool TodayAcrossModel::isStartable(const PlannerHomeTaskSummary& task)
{
    if (!isTodo(task.status))
        return false;
    if (!task.launcher || task.launcher->kind != QLatin1String("generate_quiz"))
        return true;
    if (task.deepLink && task.deepLink->tab == QStringLiteral("quizzes") && hasText(task.deepLink->quizId))
        return true;
    // A quiz can be generated only from a source file.
    std::optional<QString> fileHash = task.fileHash;
    // The first hash that is set wins, in the order task, launcher, deep link. One that is set but
    // blank also ends the search, and the task then can't be started.
    if (!fileHash)
        fileHash = task.launcher->fileHash;
    if (!fileHash && task.deepLink)
        fileHash = task.deepLink->fileHash;
    return hasText(fileHash);
}

TodayAcrossModel::Row::StartTarget TodayAcrossModel::Row::startTarget(const std::optional<PlannerHomeResponse>& home) const
{
    StartTarget target;
    const PlannerHomeSubjectSummary* listed = nullptr;
    if (home) {
        const auto found = std::find_if(home->subjects.cbegin(), home->subjects.cend(),
                                        [&](const PlannerHomeSubjectSummary& subject) { return subject.subjectId == item.subjectId; });
        if (found != home->subjects.cend())
            listed = &*found;
    }
    if (listed) {
        target.subject = *listed;
    } else {
        target.subject.subjectId = item.subjectId;
        target.subject.title = item.subjectTitle;
        target.subject.hasPlan = true;
    }
    // Applied last, so it replaces the generation of a listed subject as well as that of a bare
    // one.
    if (progressResetGeneration)
        target.subject.progressResetGeneration = progressResetGeneration;
    if (isStartable(item.task))
        target.task = item.task;
    return target;
}

QString TodayAcrossModel::minutesLabel(qint64 minutes)
{
    const qint64 shown = std::max<qint64>(minutes, 0);
    if (minutes <= 59)
        return QCoreApplication::translate("Dashboard", "%Ln min", nullptr, pluralCount(shown));
    const qint64 hours = minutes / 60;
    const qint64 rest = minutes % 60;
    if (rest == 0)
        return QCoreApplication::translate("Dashboard", "%Ln hr", nullptr, pluralCount(hours));
    // The plural form follows the minutes alone; the hours go in afterwards as an already
    // formatted number.
    return QCoreApplication::translate("Dashboard", "%1 hr %Ln min", nullptr, pluralCount(rest)).arg(LocaleText::count(hours));
}

QString TodayAcrossModel::plannedLabel(qint64 planned, std::optional<qint64> cap)
{
    if (!cap)
        return tr("%1 planned").arg(minutesLabel(planned));
    // A cap of zero is still a cap: 45 planned minutes read "45 min of 0 min".
    return tr("%1 of %2").arg(minutesLabel(planned), minutesLabel(*cap));
}

std::optional<QString> TodayAcrossModel::carriedLabel(const QString& dayKey, const QLocale& locale)
{
    const auto day = DayKeys::date(QStringView(dayKey).left(10));
    if (!day)
        return std::nullopt;
    // A calendar day, not an instant: written as the very day in every time zone.
    return tr("From %1").arg(LocaleText::shortDate(*day, locale));
}

} // namespace sorvel
