#pragma once

#include "SorvelDomain/Plan/PlanTask.h"
#include "SorvelDomain/Plan/PlannerHomeTask.h"

#include <QHash>
#include <QJsonValue>
#include <QSet>
#include <QString>
#include <exception>
#include <optional>

// The rules by which a quiz the plan offers is launched: whether a tapped quiz task opens its quiz
// at once, which released offer admits a quiz, whether a re-read task is still the one tapped, and
// how the server's refusals of an admission read. Pure functions of their arguments; no clock,
// storage or network. Texts are trimmed of white space and line breaks where a rule says so and
// compared exactly otherwise (letter case counts, canonically equivalent texts are equal).
namespace sorvel::PlanQuizLaunchPolicy {

// A quiz to open at once, with the offer text and activity id that admit it; trimmed, not empty.
struct DirectLaunch {
    QString quizId;
    QString offer;
    QString activityId;

    bool operator==(const DirectLaunch&) const = default;
};

inline size_t qHash(const DirectLaunch& launch, size_t seed = 0)
{
    return qHashMulti(seed, launch.quizId, launch.offer, launch.activityId);
}

// A released activity offer; both texts trimmed, not empty.
struct ReleasedOffer {
    QString offer;
    QString activityId;

    bool operator==(const ReleasedOffer&) const = default;
};

inline size_t qHash(const ReleasedOffer& offer, size_t seed = 0)
{
    return qHashMulti(seed, offer.offer, offer.activityId);
}

// The server's body of a refused admission. Only ever read: a present value that is not a string
// makes the body unreadable as a refusal.
struct Refusal {
    std::optional<QString> code;
    std::optional<QString> action;
    std::optional<QString> reason;

    static Refusal fromJson(const QJsonValue& value);
    bool operator==(const Refusal&) const = default;
};

// A direct launch of the task's quiz when the tapped id names the task, the task is to do, its deep
// link opens the quizzes tab with a quiz id and an artifact spec hash, and its offer is released
// with an offer text and an activity id. Nothing for a blank or absent tapped id.
std::optional<DirectLaunch> decide(const SubjectPlanTask& task, const std::optional<QString>& tappedTaskId);

// The offer when its state is exactly "released" and its offer text and activity id are not blank.
std::optional<ReleasedOffer> releasedOffer(const std::optional<PlannerActivityOffer>& offer);

// No expected quiz id accepts any quiz id, a blank one included; otherwise a blank quiz id, or one
// that differs from the expected id once both are trimmed, conflicts.
bool quizIdConflicts(const std::optional<QString>& expectedQuizId, const QString& quizId);

// The task's released offer, unless its deep-link quiz id conflicts with `quizId`.
std::optional<ReleasedOffer> releasedOfferForQuiz(const SubjectPlanTask& task, const QString& quizId);

// A re-read task is still the one tapped when it was observed under the generation seen at the tap
// (absent counting as 0 on both sides) and its deep-link quiz id does not conflict with `quizId`.
bool isTaskCurrent(std::optional<qint64> progressResetGeneration, const QString& quizId,
                   const SubjectPlanTask& task);

// The refusal body of an HTTP failure whose status is among `statusCodes`; nothing for any other
// error, another status, no body or a body that is not a refusal object.
std::optional<Refusal> readRefusal(const std::exception& error, const QSet<qint64>& statusCodes);

// 409 refusals: "admission_epoch_stale" never asks for a refresh, "admission_input_stale" always,
// any other code when the action is "refresh_plan".
bool requiresPlanRefresh(const std::exception& error);
// 409 with reason "assessment_artifact_not_ready".
bool isArtifactNotReady(const std::exception& error);
// 409 with reason "question_slice_lineage_missing".
bool isQuestionSliceLineageMissing(const std::exception& error);
// 409 with reason "quiz_task_mismatch".
bool isQuizTaskMismatch(const std::exception& error);
// 409 or 410 with code "stale-revision".
bool isStaleRevision(const std::exception& error);

// The planner home's launch of a task stands for a released offer. It opens at once when its quiz
// id, artifact spec hash, offer text and activity id are all set; no offer state is consulted.
std::optional<DirectLaunch> decideDashboardLaunch(const PlannerHomeTaskLaunch& launch);
// Its offer text and activity id, trimmed, when neither is blank.
std::optional<ReleasedOffer> dashboardReleasedOffer(const PlannerHomeTaskLaunch& launch);
// As dashboardReleasedOffer, unless the launch's quiz id conflicts with `quizId`.
std::optional<ReleasedOffer> dashboardReleasedOfferForQuiz(const PlannerHomeTaskLaunch& launch, const QString& quizId);

} // namespace sorvel::PlanQuizLaunchPolicy
