#pragma once

#include "SorvelDomain/Plan/PlanTaskLane.h"
#include "SorvelDomain/Plan/PlannerHomeTask.h"
#include "SorvelDomain/Plan/PlanVocabulary.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

// Today's tasks across all subjects, with the day's time budget and where the list passes it. The
// reply is read leniently: apart from the identifying keys, a missing, null or unreadable value
// takes its default. Order, budget, overflow position and truncation are the server's, unchanged.
namespace sorvel {

// One task planned for today, with the subject it belongs to.
struct PlannerTodayItem {
    // The identity of an item in lists and selections. The two ids stay apart, so ids that hold
    // ":" themselves never make two items one.
    struct Id {
        QString subjectId{};
        QString taskId{};

        bool operator==(const Id&) const = default;
    };

    QString subjectId{};
    QString subjectTitle{};
    QString taskId{};
    std::optional<PlanTaskLane> lane{};
    PlanTaskKind kind{};
    QString title{};
    std::optional<QString> subtitle{};
    qint64 minutes = 0;
    PlanTaskStatus status{};
    std::optional<QString> finishBy{};
    // The subject's exam date, as served.
    std::optional<QString> examDate{};
    // The summary the screens start the task from; built from the item when the server sent none
    // that reads.
    PlannerHomeTaskSummary task{};

    // Without a task summary, the one built from the other fields. Minutes are kept as given.
    static PlannerTodayItem make(QString subjectId, QString subjectTitle, QString taskId,
                                 std::optional<PlanTaskLane> lane, PlanTaskKind kind, QString title,
                                 std::optional<QString> subtitle, qint64 minutes, PlanTaskStatus status,
                                 std::optional<QString> finishBy, std::optional<QString> examDate,
                                 std::optional<PlannerHomeTaskSummary> task = std::nullopt);

    Id id() const { return {subjectId, taskId}; }
    // The summary built from the item's own fields: no effort points, nothing to place or open it.
    PlannerHomeTaskSummary fallbackTask() const;

    // Fails only on a value that is not an object, or a missing or non-text subject or task id.
    // Minutes below 0 read as 0.
    static PlannerTodayItem fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const PlannerTodayItem&) const = default;
};

size_t qHash(const PlannerTodayItem::Id& id, size_t seed = 0);
size_t qHash(const PlannerTodayItem& item, size_t seed = 0);

// A subject that has tasks today. Fails only on a missing or non-text subject id.
struct PlannerTodaySubject {
    QString subjectId{};
    QString title{};
    std::optional<QString> examDate{};
    // The server's word for the plan's state.
    std::optional<QString> planState{};
    // The planner day of the subject's plan; older than the reply's date for carried-over work.
    std::optional<QString> planDate{};
    // Taken as served, negative included.
    qint64 todayMinutes = 0;
    std::optional<qint64> progressResetGeneration{};

    static PlannerTodaySubject fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const PlannerTodaySubject&) const = default;
};

size_t qHash(const PlannerTodaySubject& subject, size_t seed = 0);

// The planner-today reply. Fails on a value that is not an object, a missing or non-text date,
// or items that are not a list or hold an item that fails; a bad subject empties `subjects`.
struct PlannerTodayResponse {
    qint64 version = 1;
    QString date{};
    // The time zone identifier the day was planned in; empty when not served.
    QString timeZone{};
    // The learner's daily budget across subjects, in minutes.
    std::optional<qint64> capMinutes{};
    qint64 plannedMinutes = 0;
    qint64 doneMinutes = 0;
    QList<PlannerTodayItem> items{};
    // Position in `items` of the first item past the budget; carried as served, unchecked.
    std::optional<qint64> overflowFrom{};
    // Some of the learner's subjects are not represented in `items`.
    bool truncated = false;
    // The subjects of the items; when one appears twice, the first counts.
    QList<PlannerTodaySubject> subjects{};

    static PlannerTodayResponse fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const PlannerTodayResponse&) const = default;
};

size_t qHash(const PlannerTodayResponse& response, size_t seed = 0);

} // namespace sorvel
