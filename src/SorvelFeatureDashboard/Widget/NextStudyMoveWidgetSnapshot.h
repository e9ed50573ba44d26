#pragma once

#include "SorvelDomain/Plan/PlannerHomeSubjectSummary.h"

#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <optional>

namespace sorvel {

// The learner's next study move as the next-study-move widget reads it: one subject, why it was
// chosen, its next task, today's counts, a pace line and the link that opens it. The stored JSON is
// the widget's contract: members named as the fields, `taskSubtitle` and `taskKind` left out when
// absent, `updatedAt` in seconds since 2001-01-01T00:00:00Z.
struct NextStudyMoveWidgetSnapshot {
    QString subjectId{};
    QString subjectTitle{};
    QString selectionReason{};
    QString taskTitle{};
    std::optional<QString> taskSubtitle{};
    std::optional<QString> taskKind{};
    qint64 recommendedMinutes = 0;
    qint64 dueCardCount = 0;
    qint64 targetEffortPoints = 0;
    qint64 completedEffortPoints = 0;
    qint64 remainingEffortPoints = 0;
    qint64 progressPercent = 0;
    qint64 completedTaskCount = 0;
    qint64 totalTaskCount = 0;
    QString paceText{};
    QString routeURLString{};
    QDateTime updatedAt{};

    // Every count clamped at 0 (the percent to 0..100); texts localised in the current locale.
    static NextStudyMoveWidgetSnapshot make(const PlannerHomeSubjectSummary& subject, const QString& selectionReason,
                                            qint64 dueCardCount, const QDateTime& now);

    // The effort points may be missing or null (0); every other required member must be there.
    static NextStudyMoveWidgetSnapshot fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const NextStudyMoveWidgetSnapshot&) const = default;

    // Seconds between 1970-01-01 and 2001-01-01, the epoch of `updatedAt` in the stored form.
    static constexpr qint64 referenceEpochSeconds = 978'307'200;
};

size_t qHash(const NextStudyMoveWidgetSnapshot& snapshot, size_t seed = 0);

} // namespace sorvel
