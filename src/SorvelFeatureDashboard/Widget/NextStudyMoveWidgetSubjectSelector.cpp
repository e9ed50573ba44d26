/*
 * Chooses the subject the widget shows and builds the link that opens it. select tries its sources
 * in turn: the server's proposal, the counted study events, the latest readable stamp and finally
 * the first subject; the first source that gives an answer ends the search and supplies the reason
 * text. routeURLString turns a subject and its optional task into a sorvel link, with isQuizTask
 * deciding the tab before the task's own deep link is asked.
 */
#include "SorvelFeatureDashboard/Widget/NextStudyMoveWidgetSubjectSelector.h"

#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/Plan/PlannerTime.h"
#include "SorvelFeatureDashboard/Cards/DashboardText.h"
#include "SorvelFeatureDashboard/Cards/DayKeys.h"

#include <QCoreApplication>
#include <QHash>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <limits>

namespace sorvel::NextStudyMoveWidgetSubjectSelector {

using DashboardText::localized;

namespace {

// Seconds since 1970 of a planner stamp, or of a bare day (midnight UTC); nothing when neither reads.
std::optional<double> stampSeconds(const std::optional<QString>& stamp)
{
    if (!stamp || stamp->isEmpty())
        return std::nullopt;
    // The full stamp is tried before the bare day. Dividing as a double keeps the fraction: 1500
    // ms gives 1.5.
    if (const std::optional<qint64> milliseconds = PlannerTimestampParser::parse(stamp))
        return double(*milliseconds) / 1000.0;
    if (const std::optional<QDate> day = DayKeys::date(*stamp))
        return double(QDateTime(*day, QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch());
    return std::nullopt;
}

// Gives the latest of the three stamps, or 0 when none can be read. The read flag lets a lone
// stamp from before 1970 stay negative instead of losing to the initial 0.
double activitySeconds(const PlannerHomeSubjectSummary& subject)
{
    double latest = 0;
    bool read = false;
    for (const std::optional<QString>* stamp : {&subject.lastActivityDate, &subject.updatedAt, &subject.nextAssessmentDate}) {
        if (const std::optional<double> seconds = stampSeconds(*stamp)) {
            latest = read ? std::max(latest, *seconds) : *seconds;
            read = true;
        }
    }
    return read ? latest : 0;
}

std::optional<QString> nonBlank(const std::optional<QString>& value)
{
    if (!value)
        return std::nullopt;
    QString trimmed = text::trimmed(*value);
    return trimmed.isEmpty() ? std::nullopt : std::optional(std::move(trimmed));
}

} // namespace

bool isQuizTask(const PlannerHomeTaskSummary& task)
{
    // The launcher outranks the kind: a reading task that launches "generate_quiz" counts as a
    // quiz.
    if (task.launcher && task.launcher->kind == QLatin1String("generate_quiz"))
        return true;
    switch (task.kind.value) {
    case PlanTaskKindCase::quiz:
    case PlanTaskKindCase::understanding_check:
    case PlanTaskKindCase::thinking_check:
    case PlanTaskKindCase::practice_set:
        return true;
    default:
        return false;
    }
}

std::optional<Selection> select(const PlannerHomeResponse& home, const QList<StudyActivityEvent>& events)
{
    // The calls to first() further down rely on the list not being empty.
    if (home.subjects.isEmpty())
        return std::nullopt;
    QHash<QString, qsizetype> index;
    for (qsizetype i = 0; i < home.subjects.size(); ++i) {
        // insert would overwrite an earlier entry, so this test keeps a repeated id pointing at
        // its first place in the reply.
        if (!index.contains(home.subjects.at(i).subjectId))
            index.insert(home.subjects.at(i).subjectId, i);
    }
    // A proposed id that is not in the list is ignored and the search goes on with the events.
    if (home.nextSubjectId) {
        if (const auto found = index.constFind(*home.nextSubjectId); found != index.constEnd())
            return Selection{home.subjects.at(*found), localized("Next up")};
    }

    struct Usage {
        qint64 count = 0;
        qint64 latestAt = 0;
    };
    QHash<qsizetype, Usage> usage;
    for (const StudyActivityEvent& event : events) {
        const auto found = index.constFind(event.item.setId());
        if (found == index.constEnd())
            continue;
        // operator[] creates a zeroed tally for a subject's first event. Events of sets outside
        // the reply never get here, so usage holds valid subject indexes only.
        Usage& tally = usage[*found];
        ++tally.count;
        tally.latestAt = std::max(tally.latestAt, event.at);
    }
    if (!usage.isEmpty()) {
        // Walked in reply order, so a full tie keeps the subject listed first.
        std::optional<qsizetype> best;
        for (qsizetype i = 0; i < home.subjects.size(); ++i) {
            const auto tally = usage.constFind(i);
            if (tally == usage.constEnd())
                continue;
            if (!best) {
                best = i;
                continue;
            }
            // value returns a copy, whose life this const reference extends to the end of the loop
            // step.
            const Usage& leader = usage.value(*best);
            // More events win, then the later last event. Counts 3, 5, 5 with last times 90, 40,
            // 70 choose the third subject.
            if (tally->count > leader.count || (tally->count == leader.count && tally->latestAt > leader.latestAt))
                best = i;
        }
        // best is set by now, since usage has an entry and its keys all lie within the range
        // walked.
        return Selection{home.subjects.at(*best), localized("Most used")};
    }

    qsizetype recent = 0;
    double recentSeconds = activitySeconds(home.subjects.first());
    for (qsizetype i = 1; i < home.subjects.size(); ++i) {
        const double seconds = activitySeconds(home.subjects.at(i));
        // Strictly greater, so subjects with equal stamps leave the earlier one chosen.
        if (seconds > recentSeconds) {
            recent = i;
            recentSeconds = seconds;
        }
    }
    // 0 also stands for no readable stamp, so only a time after 1970 counts as recent.
    if (recentSeconds > 0)
        return Selection{home.subjects.at(recent), localized("Recent")};
    return Selection{home.subjects.first(), localized("Subject")};
}

QString routeURLString(const PlannerHomeSubjectSummary& subject, const std::optional<PlannerHomeTaskSummary>& nextTask)
{
    QString tab = QStringLiteral("home");
    if (nextTask) {
        if (isQuizTask(*nextTask))
            tab = QStringLiteral("quizzes");
        else if (nextTask->deepLink && nextTask->deepLink->tab)
            tab = *nextTask->deepLink->tab;
    }
    QUrlQuery query;
    const auto add = [&](const QString& key, const QString& value) {
        // Encoded here so that "&", "=", "+" and "#" inside a value stay part of it.
        query.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    };
    add(QStringLiteral("tab"), tab);
    if (nextTask) {
        const PlannerHomeTaskSummary& task = *nextTask;
        add(QStringLiteral("planTaskId"), task.id);
        if (subject.progressResetGeneration && *subject.progressResetGeneration >= 0)
            add(QStringLiteral("planResetGeneration"), QString::number(*subject.progressResetGeneration));
        const std::optional<QString> linkHash = task.deepLink ? task.deepLink->fileHash : std::nullopt;
        // The task's own hash is used when the link has none; a link hash that is present but
        // blank still takes precedence, and the item is then left out.
        if (const auto fileHash = nonBlank(linkHash ? linkHash : task.fileHash))
            add(QStringLiteral("fileHash"), *fileHash);
        const std::optional<qint64> linkPage = task.deepLink ? task.deepLink->page : std::nullopt;
        // The link's page comes before the task's start page. Index 4 is sent as 5, and a negative
        // index such as -3 is raised to 1.
        if (const std::optional<qint64> page = linkPage ? linkPage : task.pageStart) {
            // Page indexes count from 0, the link from 1; the largest index cannot step past the limit.
            const qint64 number = *page >= std::numeric_limits<qint64>::max() ? *page : std::max<qint64>(*page + 1, 1);
            add(QStringLiteral("page"), QString::number(number));
        }
        if (const auto topicId = nonBlank(task.deepLink ? task.deepLink->topicId : std::nullopt))
            add(QStringLiteral("topicId"), *topicId);
    }
    QUrl url;
    url.setScheme(QStringLiteral("sorvel"));
    url.setHost(QStringLiteral("subjects"));
    // setPath takes decoded text, so a "?" or "#" in the id is encoded rather than ending the
    // path.
    url.setPath(QLatin1Char('/') + subject.subjectId);
    // The values are already percent-encoded; strict mode takes the query as it is and makes the
    // URL invalid if it is malformed.
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    // The fallback still opens the subject but carries none of the task's details.
    if (!url.isValid())
        return QStringLiteral("sorvel://subjects/") + subject.subjectId + QStringLiteral("?tab=home");
    return url.toString(QUrl::FullyEncoded);
}

} // namespace sorvel::NextStudyMoveWidgetSubjectSelector
