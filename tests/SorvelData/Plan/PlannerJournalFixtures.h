/*
 * Builds ready-made journal records, plan tasks, snapshots and acknowledgements, and opens
 * journals in a temporary folder. The record helpers all go through journalRecord, which derives
 * the id from the payload, so equal operation keys give equal ids. Tasks and snapshots start from
 * minimal JSON and have a few fields replaced. Journals opened from one fixture share its path,
 * preferences, clock and random source.
 */
#pragma once

#include "SorvelData/Plan/PlannerMutationJournal.h"
#include "SorvelData/Stores/PreferencesFile.h"
#include "SorvelDomain/Plan/PlanFixtures.h"

#include <QDir>
#include <QTemporaryDir>
#include <memory>

// Records, snapshots and a journal in a temporary folder, for the planner journal's tests.
namespace sorvel::testing {

using JournalRecord = PlannerMutationJournalRecord;
using JournalPayload = PlannerMutationJournalRecord::Payload;

// A new record as the plan repository builds it: the id from the payload's operation key.
inline JournalRecord journalRecord(JournalPayload payload, qint64 createdAtMs = 1767614400000)
{
    JournalRecord record;
    // The id must be taken before the payload is moved into the record below, as a moved-from
    // payload has no dependable key.
    record.id = JournalRecord::idForOperationKey(payload.operationKey());
    record.createdAtMs = createdAtMs;
    record.payload = std::move(payload);
    return record;
}

// Without a status the field stays unset, which differs from sending one. The completion time is
// fixed so that records compare equal between runs.
inline CompletePlanTaskInput completionInput(std::optional<qint64> generation, std::optional<QString> status = std::nullopt)
{
    CompletePlanTaskInput input;
    input.status = std::move(status);
    input.completedAt = QStringLiteral("2026-01-05T12:00:00Z");
    input.observedProgressResetGeneration = generation;
    return input;
}

inline JournalRecord completion(const QString& setId, const QString& taskId, std::optional<qint64> generation = std::nullopt,
                                std::optional<QString> status = std::nullopt)
{
    return journalRecord(JournalPayload::complete(setId, taskId, completionInput(generation, std::move(status))));
}

// A skip is a completion whose status is "skipped", so it uses the same kind of payload.
inline JournalRecord skip(const QString& setId, const QString& taskId, std::optional<qint64> generation = std::nullopt)
{
    return completion(setId, taskId, generation, QStringLiteral("skipped"));
}

inline JournalRecord taskStart(const QString& setId, const QString& taskId, std::optional<qint64> generation = std::nullopt)
{
    StartPlanTaskInput input;
    // Follows from the task id, so two starts of "t1" both carry "request-t1".
    input.clientRequestId = QStringLiteral("request-") + taskId;
    input.observedProgressResetGeneration = generation;
    return journalRecord(JournalPayload::startTask(setId, taskId, input));
}

inline JournalRecord admission(const QString& setId, const QString& activityId)
{
    return journalRecord(JournalPayload::admitAssessment(
        setId, activityId,
        {.offer = QStringLiteral("offer"), .operationId = QStringLiteral("op-") + activityId, .quizId = QStringLiteral("quiz")}));
}

inline JournalRecord nextStart(const QString& setId, const QString& requestId)
{
    JournalRecord record = journalRecord(JournalPayload::startNext(setId, {}));
    // Replaces the id set by journalRecord, whose key knows no request. With the request id in the
    // key, separate requests for one subject can be told apart.
    record.id = JournalRecord::idForOperationKey(record.payload.operationKey(requestId));
    return record;
}

inline SubjectPlanTask planTask(const QString& id, PlanTaskStatusCase status = PlanTaskStatusCase::todo)
{
    SubjectPlanTask task = json::decodeBytes<SubjectPlanTask>(minimalTaskJson);
    task.id = id;
    task.status = PlanTaskStatus::of(status);
    return task;
}

inline SubjectPlanSnapshot planSnapshot(QList<SubjectPlanTask> tasks = {}, std::optional<qint64> generation = std::nullopt)
{
    SubjectPlanSnapshot snapshot = json::decodeBytes<SubjectPlanSnapshot>(minimalSnapshotJson);
    snapshot.tasks = std::move(tasks);
    // Overwrites the generation even when none is given, so the value in the minimal JSON does not
    // show through.
    snapshot.progressResetGeneration = generation;
    return snapshot;
}

// An attempt attachment of the run, as an admission's acknowledgement carries it.
inline PlannerMutationAcknowledgement admittedInRun(const QString& runId, qint64 generation = 0)
{
    PlanTaskAttemptAttachment attachment;
    attachment.runId = runId;
    attachment.progressResetGeneration = generation;
    return {.assessmentAdmission = PlanTaskStartResult{.attachment = attachment}};
}

// A journal of user "u1" in a temporary folder, on a manual clock and seeded ids.
struct JournalFixture {
    // Has to stay first, since the path and the preferences below are built from it.
    QTemporaryDir directory;
    QString path = directory.path() + QStringLiteral("/planner-v2.json");
    std::shared_ptr<PreferencesFile> preferences =
        std::make_shared<PreferencesFile>(directory.path() + QStringLiteral("/preferences.json"));
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<SeededRandom> random = std::make_shared<SeededRandom>(7);

    // An empty base gives a template in the system's temporary folder, where QTemporaryDir
    // replaces the XXXXXX with a unique ending.
    explicit JournalFixture(const QString& base = {}) : directory(base.isEmpty() ? QDir::tempPath() + QStringLiteral("/sorvel-journal-XXXXXX") : base) {}

    std::unique_ptr<PlannerMutationJournal> open(const QString& uid = QStringLiteral("u1")) const
    {
        // Each call creates a new journal over the same file, so opening a second one shows what
        // the first left on disk.
        return std::make_unique<PlannerMutationJournal>(preferences, uid, path,
                                                        PlannerMutationJournalEnvironment{clock, random, directory.path()});
    }
};

} // namespace sorvel::testing
