#pragma once

#include "SorvelDomain/Plan/PlanTaskArtifact.h"
#include "SorvelDomain/Plan/PlanTaskCompletionRule.h"
#include "SorvelDomain/Plan/PlanTaskIdentity.h"
#include "SorvelDomain/Plan/PlanTaskLane.h"
#include "SorvelDomain/Plan/PlanTaskLauncher.h"
#include "SorvelDomain/Plan/PlanTaskSourceRef.h"
#include "SorvelDomain/Plan/PlanVocabulary.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace sorvel {

namespace json {
class CompactWriter;
class Value;
}

// The page slice a reading task covers, in page numbers.
struct PlanTaskReadSlice {
    qint64 pageStart = 0;
    qint64 pageEnd = 0;
    std::optional<QString> unitId{};

    static PlanTaskReadSlice fromJson(const json::Value& value);
    QJsonValue toJson() const;
    bool operator==(const PlanTaskReadSlice&) const = default;
};

size_t qHash(const PlanTaskReadSlice& slice, size_t seed = 0);

// One task of a subject's plan as the server plans it. The client reads it strictly (plain JSON
// types, no lenient numbers, one bad source fails the task), keeps it and writes it back unchanged;
// unknown vocabulary values keep their text. Only the local edits of the snapshot change a copy.
struct SubjectPlanTask {
    std::optional<PlannerActivityOffer> admission{};
    QString id{};
    // A second key of the unit of work the task stands for; part of the task's identity.
    std::optional<QString> workKey{};
    QString subjectId{};
    // The server's date text.
    QString planDate{};
    std::optional<QString> workUnitId{};
    std::optional<QString> workUnitType{};
    QString title{};
    std::optional<QString> subtitle{};
    std::optional<bool> bonusTask{};
    std::optional<bool> isRevisit{};
    std::optional<QString> selectionReason{};
    PlanTaskKind kind{};
    CognitiveLevel cognitiveLevel{};
    // Whole minutes of study time.
    qint64 recommendedMinutes = 0;
    // The task's planned size in effort points.
    qint64 effortPoints = 0;
    PlanTaskStatus status{};
    QList<PlanTaskSourceRef> sourceRefs{};
    std::optional<PlanTaskDeepLink> deepLink{};
    std::optional<SubjectPlanTaskLauncher> launcher{};
    std::optional<PlanTaskCompletionRule> completionRule{};
    // Timestamp text as received (or as a local completion wrote it).
    std::optional<QString> completedAt{};
    std::optional<qint64> earnedEffortPoints{};
    std::optional<qint64> taskRevision{};
    std::optional<qint64> planRevision{};
    std::optional<PlanTaskArtifactStatus> artifactStatus{};
    std::optional<qint64> observedProgressResetGeneration{};
    std::optional<PlanTaskReadSlice> readSlice{};
    std::optional<PlanTaskLane> lane{};
    std::optional<QString> focusId{};

    static SubjectPlanTask fromJson(const json::Value& value);
    QJsonValue toJson() const;
    void toJson(json::CompactWriter& out) const;
    bool operator==(const SubjectPlanTask&) const = default;
    // Equal in every field but observedProgressResetGeneration, the one a stored snapshot stamps.
    bool equalsApartFromObservedGeneration(const SubjectPlanTask& other) const;

    // The keys of `id` together with those of `workKey`.
    PlanTaskIdentityKeys identityKeys() const;
    bool matchesTaskId(const QString& taskId) const;

    // (first page, last page): the launcher's quiz page indices when it has some, else the
    // sources' range.
    std::optional<std::pair<qint64, qint64>> pageRange() const;
    // From the sources' start and end pages alone; none when they give no sound range.
    std::optional<std::pair<qint64, qint64>> sourcePageRange() const;
    // The launcher's page, else the first page of pageRange.
    std::optional<qint64> startPage() const;
    // The pages a planned quiz of the task covers, ascending, without repeats.
    QList<qint64> quizPageIndices() const;
    // The file the task reads: the launcher's, else the first source's (trimmed, not blank).
    std::optional<QString> primaryFileHash() const;
    // The trimmed title of the first source that has one.
    std::optional<QString> primarySourceTitle() const;
    bool isReadingOrReflection() const;
};

size_t qHash(const SubjectPlanTask& task, size_t seed = 0);

} // namespace sorvel
