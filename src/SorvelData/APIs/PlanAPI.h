#pragma once

#include "SorvelData/Rest/RestService.h"
#include "SorvelDomain/Plan/PlanResults.h"
#include "SorvelDomain/Plan/PlannerHome.h"
#include "SorvelDomain/Plan/PlannerToday.h"
#include "SorvelDomain/Quiz/QuizCompletion.h"

#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

namespace sorvel {

struct PlanArtifactsAPI;
struct PlanSchedulesAPI;
struct PlanSnapshotEnvelope;
struct PlanTasksAPI;

// The client of the planner endpoints: the plan read, the cross-subject and done-today reads and the
// whole-plan changes here, the rest in small clients over the same RestService reached from it:
// plan settings and schedules (`schedules()`), task start, completion and skip (`tasks()`), and task
// artifacts with the coverage and activity reports (`artifacts()`). A plain value over a copy of the
// session's RestService; the only state it touches is the process-wide cache of plan reads
// (PlanReadCache). Every call blocks (call it on a worker thread) and throws the REST road's errors
// unless its comment names a mapping. Replies that fail an identity or receipt check are refused
// with SorvelError validation and never retried.
struct PlanAPI {
    // ---- request bodies and replies of this API ----

    struct RecomputePlanInput {
        bool force = false;
        bool preserveTodayTasks = false;

        static RecomputePlanInput fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        bool operator==(const RecomputePlanInput&) const = default;
    };

    // The done-today reply; one item that does not read fails the whole reply.
    struct DoneTodayWire {
        QList<DoneTodayItem> items{};
        static DoneTodayWire fromJson(const QJsonValue& value);
    };

    // ---- the value ----

    RestService rest;
    // When set, every retry of a plan read waits exactly this long instead of the back-off.
    std::optional<std::chrono::nanoseconds> planReadRetryDelayOverrideNanoseconds{};
    // The device's time-zone identifier, asked afresh for every request that sends one.
    std::function<QString()> currentTimeZoneId = systemTimeZoneId;

    static QString systemTimeZoneId();

    // ---- the other planner clients, over the same RestService ----

    PlanSchedulesAPI schedules() const;
    PlanTasksAPI tasks() const;
    PlanArtifactsAPI artifacts() const;

    // The path parameters of a subject's plan endpoints, and of one of its tasks.
    static RestService::Params subjectParams(const QString& flashcardSetId);
    static RestService::Params taskParams(const QString& flashcardSetId, const QString& taskId);

    // ---- plan read ----

    // GET ".../plan?timeZone=...&hydrate=true" (or "&projectionOnly=true"), conditional on the
    // cached entity tag of the same session and form. A 404 gives the empty result; a reply that
    // explains a missing plan must follow the availability contract exactly; a refreshing plan is
    // read again on the back-off curve (at most 10 requests); "not configured" and a refresh that
    // outlasts the retries are SubjectPlanReadError.
    PlanSnapshotReadResult fetchPlan(const QString& flashcardSetId, bool projectionOnly) const;

    // The availability a reply without a plan declares, or none when its status is not one of the
    // four; throws DecodingError "Invalid plan availability response" for a reply that breaks the
    // contract.
    static std::optional<PlanReadAvailability> decodePlanAvailability(const PlanSnapshotEnvelope& envelope);
    // A refresh code under "state", "status" or "code" (first found), retryable unless it says not.
    static bool isRefreshing(const PlanSnapshotEnvelope& envelope);
    // Milliseconds, else seconds x 1000; a negative, non-finite or unrepresentable value is none.
    // Rounded half away from zero.
    static std::optional<qint64> retryAfter(std::optional<double> milliseconds, std::optional<double> seconds);
    static const QSet<QString>& planRefreshingCodes();

    // ---- cross-subject and done-today reads ----

    // An absent value is sent as the empty text. Every error passes on, 404 included.
    PlannerHomeResponse fetchPlannerHome(const std::optional<QString>& date,
                                         const std::optional<QString>& timeZone) const;
    // None when the server answers 404.
    std::optional<PlannerTodayResponse> fetchPlannerToday(const std::optional<QString>& timeZone) const;
    // Today's finished tasks of the subject in the device's time zone.
    QList<DoneTodayItem> fetchDoneToday(const QString& flashcardSetId) const;

    // ---- recompute, reset and more ----

    std::optional<SubjectPlanSnapshot> recomputePlan(const QString& flashcardSetId, bool force,
                                                     bool preserveTodayTasks) const;
    // The generation and time fall back to the snapshot's own.
    PlanProgressResetResult resetProgress(const QString& flashcardSetId, const QString& clientOperationId) const;
    // Sent without any body.
    std::optional<SubjectPlanSnapshot> requestMoreTasks(const QString& flashcardSetId) const;

private:
    PlanSnapshotReadResult readPlanOnce(const QString& flashcardSetId, bool projectionOnly) const;
};

} // namespace sorvel
