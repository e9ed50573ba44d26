#pragma once

#include "SorvelDomain/Foundation/Clock.h"
#include "support/LoopbackServer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sorvel::testing {

// The hosted planner back end in memory, answering every planner endpoint under "/api/" of a
// loopback server: plan reads (entity tags, 304, 404 without a plan, availability replies), the
// planner home and today, done-today, settings (revision conflicts), task start, completion and
// skip, assessment admission and finalize (runs, attempts, settlement receipts), coverage and plan
// activity, study focuses (digest conflicts, issue codes), section and file schedules (issue
// codes), task artifacts and narration, recompute, progress reset and more tasks.
//
// Every request needs a bearer token (else 401) and "X-Planner-Protocol: 5" (else 426
// "planner_protocol_retired"). A route it does not know is 404 without an "error" text; a missing
// plan, task, run or narration is 404 with one. "Today" is the clock's UTC day.
//
// Mutations that carry an identity are applied once: a repeat is answered with the first reply and
// changes nothing. The identities, also what appliedCount and appliedActions name:
//   "start:<set>:<task>:<clientRequestId>", "start-next:<set>:<clientRequestId>",
//   "complete:<set>:<task>", "skip:<set>:<task>", "admit:<set>:<activity>:<operationId>",
//   "finalize:<set>:<operationId>", "reset:<set>:<clientOperationId>", "activity:<set>:<activityId>",
//   "prepare-quiz:<set>:<task>:<clientRequestId>". Mutations without one are logged as
//   "<action>:<set>" (a start without a request id as "start:<set>:<task>").
//
// Faults: a hook (or a queue filled by failNext) may answer a request itself, delay it, drop the
// connection before anything happens, or apply the request and then drop the reply (a lost
// acknowledgement). libcurl re-sends once when a reused connection dies before any reply, so a
// drop may reach the server twice; identities keep that harmless.
class LoopbackPlannerServer {
public:
    struct Fault {
        enum class Kind {
            answer,        // reply with status, body and headers; the state is untouched
            drop,          // close the connection unanswered; the state is untouched
            serveThenDrop, // apply the request, then close the connection unanswered
            serve,         // serve normally (after the delay)
        };
        Kind kind = Kind::answer;
        int status = 503;
        std::string body;
        std::vector<std::pair<std::string, std::string>> headers;
        // Real time waited before the fault acts.
        std::chrono::milliseconds delay{0};

        static Fault answer(int status, std::string body = {}) { return {Kind::answer, status, std::move(body), {}, {}}; }
        static Fault drop() { return {Kind::drop, 0, {}, {}, {}}; }
        static Fault serveThenDrop() { return {Kind::serveThenDrop, 0, {}, {}, {}}; }
        static Fault delayed(std::chrono::milliseconds delay) { return {Kind::serve, 0, {}, {}, delay}; }
    };
    using FaultHook = std::function<std::optional<Fault>(const LoopbackRequest&)>;

    // Installs itself as the handler of every "/api/" request of `http`.
    LoopbackPlannerServer(LoopbackServer& http, std::shared_ptr<Clock> clock);
    ~LoopbackPlannerServer();
    LoopbackPlannerServer(const LoopbackPlannerServer&) = delete;
    LoopbackPlannerServer& operator=(const LoopbackPlannerServer&) = delete;

    // ---- building blocks ----

    // A task as plan replies carry it ("todo").
    static QJsonObject task(const QString& id, const QString& kind = QStringLiteral("quiz"), qint64 effortPoints = 3);
    // A snapshot of the subject with these tasks and every other required member at its zero.
    static QJsonObject snapshot(const QString& setId, const QJsonArray& tasks);
    // A file the plan structure lists: plan dates and section rows start empty.
    static QJsonObject source(const QString& id, const QString& fileHash, qint64 pageCount);
    // A complete availability reply of the "v3" contract for a status.
    static QJsonObject availability(const QString& status);

    // ---- the server's state, as another device or the back end would change it ----

    void putPlan(const QString& setId, const QJsonObject& snapshot);
    // No plan: reads answer this reply.
    void putAvailability(const QString& setId, const QJsonObject& reply);
    // No plan and nothing to say: reads answer 404.
    void removePlan(const QString& setId);

    void putSources(const QString& setId, const QJsonArray& sources);
    void putSettings(const QString& setId, const QJsonObject& settings);
    void putFocuses(const QString& setId, const QJsonArray& focuses);
    void putCoverageUnits(const QString& setId, const QJsonObject& reply);
    // What the server holds of a subject: "plan" (left out without one), "progressResetGeneration",
    // "settings", "sources", "focuses", "focusesDigest", "coverage" and "doneToday".
    QJsonObject subject(const QString& setId) const;
    // `kind` is "quiz" or "narration".
    void putArtifact(const QString& setId, const QString& taskId, const QString& kind, const QJsonObject& response);
    void putNarrationPage(const QString& setId, const QString& fileHash, qint64 pageIndex, const QJsonObject& response);
    void putPlannerHome(const QJsonObject& reply);
    // None: planner/today answers 404.
    void putPlannerToday(const std::optional<QJsonObject>& reply);

    // ---- faults ----

    void setFaultHook(FaultHook hook);
    // The next requests of that method ("*" for any) whose path matches the regular expression take
    // these faults in turn, before the hook is asked.
    void failNext(const std::string& method, const std::string& pathPattern, std::vector<Fault> faults);

    // ---- what was applied ----

    int appliedCount(const QString& identity) const;
    QStringList appliedActions() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace sorvel::testing
