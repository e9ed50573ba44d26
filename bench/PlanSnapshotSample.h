// A 500-task plan snapshot as the server sends it, shared by the plan benchmarks.
#pragma once

#include "SorvelDomain/Plan/PlanSnapshot.h"

#include <QJsonDocument>

namespace sorvel::bench {

inline constexpr int taskCount = 500;

// Turns an index into 40 zero-padded hex digits; the same index gives the same text, which is how
// tasks, sources and milestones come to name the same file. The quint64 cast keeps the product
// from wrapping at 32 bits, which it would do from i = 2. Index 1 gives 32 zeros and then
// 9e3779b1.
inline QString sampleHash(int i) { return QStringLiteral("%1").arg(quint64(i) * 2654435761u % 0xffffffffffull, 40, 16, QLatin1Char('0')); }

// File, chapter title and section number all come from task % 12, so tasks 0 and 12 cite the same
// file. The unit id carries both task and n, which keeps two references of one task apart.
inline PlanTaskSourceRef sampleSource(int task, int n)
{
    // Starts stay within 1 to 400. Task 0 gets pages 1 to 7 for n = 0 and 8 to 14 for n = 1, one
    // directly after the other; task 132 starts at 397 for n = 0 and wraps to 4 for n = 1.
    const qint64 start = (task * 3 + n * 7) % 400 + 1;
    return {.kind = QStringLiteral("document_section"),
            .fileHash = sampleHash(task % 12),
            .sourceTitle = QStringLiteral("Principles of Physiology, chapter %1").arg(task % 12 + 1),
            .moduleLabel = QStringLiteral("Module %1").arg(task % 5 + 1),
            .headingPath = QList<QString>{QStringLiteral("Part II"), QStringLiteral("Membranes and transport"),
                                          QStringLiteral("Section %1.%2").arg(task % 12 + 1).arg(n + 1)},
            .pageStart = start,
            .pageEnd = start + 6,
            .coverageUnitIds = QList<QString>{QStringLiteral("unit-%1-%2").arg(task).arg(n)}};
}

// Derives each field from i alone through remainders of different lengths, so kinds, statuses,
// lanes and files mix while the result stays repeatable. Task 2, for example, is a quiz that is
// done, in the "new" lane, without a focus, and earned 10 + 2 = 12 points.
inline SubjectPlanTask sampleTask(int i)
{
    // Position matters: i % 5 selects the kind, so a fifth of the tasks are quizzes. "quiz" and
    // "read_section" are also compared as text below, so renaming either here would silently drop
    // the optional parts that hang on it.
    static const char* kinds[] = {"read_section", "review_flashcards", "quiz", "understanding_check", "chat_reflection"};
    static const char* statuses[] = {"todo", "todo", "done", "skipped"};
    const QString kind = QString::fromLatin1(kinds[i % 5]);
    // Decides together whether the admission, quiz id, artifact hash and status, quiz settings and
    // minimum accuracy are present, and which tab, launcher and completion rule go with them. The
    // artifact hash uses i + 1000, an index apart from the 0 to 11 used for files.
    const bool quiz = kind == QLatin1StringView("quiz");
    // Becomes the workKey, not the task's id, which is "plan_" and the number. Only twelve hashes
    // occur, so the trailing i is what makes the key unique.
    const QString id = QStringLiteral("wk:section:%1:%2").arg(sampleHash(i % 12)).arg(i);
    // Designated initializers must follow the order in which the struct declares its members, so a
    // new field goes at its declared place. Days run from 01 to 28 and then repeat, with task 28
    // back on 01, so each date is a real one. Optional values that do not apply are left absent;
    // bonusTask, for instance, is true or missing, never false.
    SubjectPlanTask t{
        .admission = quiz ? std::optional(PlannerActivityOffer{.state = QStringLiteral("released"),
                                                                .activityId = QStringLiteral("act-%1").arg(i),
                                                                .offer = QStringLiteral("offer-token-%1").arg(i)})
                          : std::nullopt,
        .id = QStringLiteral("plan_%1").arg(i),
        .workKey = id,
        .subjectId = QStringLiteral("set-8f2c1d"),
        .planDate = QStringLiteral("2025-03-%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0')),
        .workUnitId = QStringLiteral("unit-%1").arg(i),
        .workUnitType = QStringLiteral("section"),
        .title = QStringLiteral("Read: Active transport across membranes, part %1").arg(i),
        .subtitle = QStringLiteral("Chapter %1, pages %2 to %3").arg(i % 12 + 1).arg(i % 400 + 1).arg(i % 400 + 7),
        .bonusTask = i % 9 == 0 ? std::optional(true) : std::nullopt,
        .isRevisit = i % 4 == 0,
        .selectionReason = QStringLiteral("next_in_sequence"),
        .kind = PlanTaskKind::fromRawText(kind),
        .cognitiveLevel = CognitiveLevel::fromRawText(QString::fromLatin1(i % 2 ? "understanding" : "knowledge")),
        .recommendedMinutes = 15 + i % 20,
        .effortPoints = 10 + i % 30,
        .status = PlanTaskStatus::fromRawText(QString::fromLatin1(statuses[i % 4])),
        .sourceRefs = {sampleSource(i, 0)},
        .deepLink = PlanTaskDeepLink{.tab = QString::fromLatin1(quiz ? "quizzes" : "read"),
                                     .fileHash = sampleHash(i % 12),
                                     .page = i % 400 + 1,
                                     .quizId = quiz ? std::optional(QStringLiteral("quiz-%1").arg(i)) : std::nullopt,
                                     .artifactSpecHash = quiz ? std::optional(sampleHash(i + 1000)) : std::nullopt,
                                     .taskRevision = 3,
                                     .planRevision = 41,
                                     .deepLinkIsCurrent = true},
        .launcher = SubjectPlanTaskLauncher{
            .kind = QString::fromLatin1(quiz ? "generate_quiz" : "open_reader"),
            .fileHash = sampleHash(i % 12),
            .page = i % 400 + 1,
            .quizSettings = quiz ? std::optional(PlanTaskQuizLauncherSettings{
                                       .questionCount = 8,
                                       .questionFormat = QStringLiteral("mixed"),
                                       .pageIndices = QList<qint64>{i % 400, i % 400 + 1, i % 400 + 2}})
                                 : std::nullopt},
        .completionRule = PlanTaskCompletionRule{.type = QString::fromLatin1(quiz ? "quiz_accuracy" : "read_pages"),
                                                 .targetCount = 8,
                                                 .minAccuracy = quiz ? std::optional(0.7) : std::nullopt},
        .completedAt = i % 4 == 2 ? std::optional(QStringLiteral("2025-03-04T09:15:22.481Z")) : std::nullopt,
        .earnedEffortPoints = i % 4 == 2 ? std::optional<qint64>(10 + i % 30) : std::nullopt,
        .taskRevision = 3,
        .planRevision = 41,
        .artifactStatus = quiz ? std::optional(PlanTaskArtifactStatus::fromRawText(QStringLiteral("ready"))) : std::nullopt,
        .observedProgressResetGeneration = 2,
        .readSlice = kind == QLatin1StringView("read_section")
                         ? std::optional(PlanTaskReadSlice{.pageStart = i % 400 + 1, .pageEnd = i % 400 + 7,
                                                           .unitId = QStringLiteral("unit-%1").arg(i)})
                         : std::nullopt,
        .lane = PlanTaskLane::fromRawText(QString::fromLatin1(i % 3 ? "new" : "review")),
        .focusId = i % 2 ? std::optional(QStringLiteral("focus-%1").arg(i % 4)) : std::nullopt};
    // Tasks 0, 3, 6 and so on get a second reference, 167 of the 500, so the snapshot holds 667 in
    // all. These are the same tasks that are in the "review" lane.
    if (i % 3 == 0)
        t.sourceRefs.append(sampleSource(i, 1));
    return t;
}

// A snapshot as the server sends it for a subject in its review phase: 500 tasks, a coverage
// projection over a dozen files, weak topics and every summary.
inline SubjectPlanSnapshot planSnapshotSample()
{
    using S = SubjectPlanSnapshot;
    // The summaries are fixed figures, not totals of the tasks appended below, so changing
    // taskCount leaves them as they are. Some values are repeated elsewhere and need to change
    // together: planRevision 41 and progressResetGeneration 2 appear in every task, and weekday 6
    // stands in both review fields. Dates are literals too, which keeps the sample independent of
    // the day it runs.
    S snapshot{
        .subjectId = QStringLiteral("set-8f2c1d"),
        .asOf = QStringLiteral("2025-03-04T08:00:00.000Z"),
        .date = QStringLiteral("2025-03-04"),
        .timeZone = QStringLiteral("Europe/Berlin"),
        .lastActivityDate = QStringLiteral("2025-03-03"),
        .planStatus = SubjectPlanStatus::fromRawText(QStringLiteral("stable")),
        .milestones = S::Milestones{.reviewStartDate = QStringLiteral("2025-05-01"),
                                    .examDate = QStringLiteral("2025-06-10"),
                                    .activePhase = SubjectPlanPhase::fromRawText(QStringLiteral("coverage"))},
        .today = {.targetEffortPoints = 60, .completedEffortPoints = 20, .remainingEffortPoints = 40,
                  .recommendedMinutes = 45, .doneMinutes = 15},
        .pace = {.daysRemaining = 97, .effortPointsRemaining = 4200, .requiredEffortPerStudyDay = 55,
                 .recommendedEffortToday = 60, .paceMultiplier = 1.1},
        .mastery = {.overallMastery = 0.62, .weakSkillCount = 4, .atRiskSkillCount = 2},
        .coverage = {.totalUnits = 180, .coveredUnits = 74, .completedUnits = 70},
        .nextSessionPreview = S::NextSessionPreview{.taskTitle = QStringLiteral("Read: Osmosis"),
                                                    .estimatedMinutes = 20},
        .planRevision = 41, .coverageRevision = 17, .artifactRevision = 9, .projectionRevision = 122,
        .inputsRevision = 12, .plannerInputRevision = 5, .progressResetGeneration = 2,
        .serverGeneratedAt = QStringLiteral("2025-03-04T08:00:01.250Z"),
        .reviewWeekday = PlanServedValue<int>::make(true, 6),
        .reviewSchedule = S::ReviewSchedule{.weekday = 6, .mode = PlanReviewScheduleMode::weekly,
                                            .nextReviewDate = QStringLiteral("2025-03-08")}};
    for (int i = 0; i < taskCount; ++i)
        snapshot.tasks.append(sampleTask(i));
    // Both optional lists are given an empty value here because the loop appends through ->, which
    // needs them to hold one.
    S::CoverageProjection projection{.sourceMilestones = QList<S::SourceMilestone>{},
                                     .reviewDueUnitIds = QList<QString>{}};
    // Twelve matches the i % 12 of the tasks, so every file a task names has a milestone and every
    // milestone has tasks.
    for (int f = 0; f < 12; ++f) {
        // Adding 10 keeps the day at two digits without padding: 2025-04-10 to 2025-04-21.
        projection.sourceMilestones->append({.sourceId = sampleHash(f),
                                             .sourceTitle = QStringLiteral("Chapter %1").arg(f + 1),
                                             .projectedCompletionDate = QStringLiteral("2025-04-%1").arg(f + 10),
                                             .finishByStatus = PlanFinishByStatus::onTrack,
                                             .remainingPages = 40 + f});
        // These ids equal the workUnitId of tasks 0 to 11; the units in the source references have
        // a second number and do not match them.
        projection.reviewDueUnitIds->append(QStringLiteral("unit-%1").arg(f));
    }
    // Assignment copies the projection, so it has to come after the loop that fills it.
    snapshot.coverageProjection = projection;
    // Mastery climbs from 0.30 to 0.49; dividing by 100.0 rather than 100 keeps the step from
    // being cut to zero.
    for (int w = 0; w < 20; ++w)
        snapshot.weakTopics.append({.topicId = QStringLiteral("topic-%1").arg(w),
                                    .title = QStringLiteral("Membrane potential %1").arg(w),
                                    .mastery = 0.3 + w / 100.0});
    return snapshot;
}

// The sample as the server sends it: compact JSON.
inline const QByteArray& planSnapshotDocument()
{
    // Built on the first call and kept until the program ends, so later calls cost almost nothing
    // and the returned reference stays valid. The first call pays for building and encoding the
    // whole sample, which counts in a measurement if it happens while the clock runs.
    static const QByteArray bytes =
        QJsonDocument(planSnapshotSample().toJson().toObject()).toJson(QJsonDocument::Compact);
    return bytes;
}

} // namespace sorvel::bench
