#include "support/LoopbackPlannerServer.h"

#include "SorvelDomain/Foundation/DateTime.h"
#include "SorvelDomain/Foundation/Json.h"

#include <QHash>
#include <QMap>
#include <QUrl>
#include <algorithm>
#include <deque>
#include <mutex>
#include <regex>

namespace sorvel::testing {

namespace {

// A reply before it is written: status, JSON body (undefined: none) and header fields.
struct Answer {
    int status = 200;
    QJsonValue body = QJsonValue::Undefined;
    std::vector<std::pair<std::string, std::string>> headers;
};

Answer ok(QJsonValue body)
{
    return {200, std::move(body), {}};
}

Answer refusal(int status, const QJsonObject& body)
{
    return {status, body, {}};
}

Answer notFound(const char* error)
{
    return refusal(404, {{"error", error}});
}

QJsonObject zeroTotals()
{
    QJsonObject totals;
    for (const char* key : {"atRiskSubjectCount", "blockedSubjectCount", "completedEffortPoints", "completedTaskCount",
                            "onPaceSubjectCount", "plannedSubjectCount", "recommendedMinutes", "remainingEffortPoints",
                            "subjectCount", "targetEffortPoints", "todoTaskCount"})
        totals.insert(QLatin1String(key), 0);
    return totals;
}

QJsonArray issueList(const QStringList& codes)
{
    QJsonArray issues;
    for (const QString& code : codes)
        issues.append(QJsonObject{{"code", code}});
    return issues;
}

QString text(const QJsonObject& object, const char* key)
{
    return object.value(QLatin1String(key)).toString();
}

// A served patch key of a schedule write: absent keeps, null clears, a value sets.
void applyServed(QJsonObject& target, const QJsonObject& patch, const char* key)
{
    const QLatin1String name(key);
    if (!patch.contains(name))
        return;
    if (patch.value(name).isNull())
        target.remove(name);
    else
        target.insert(name, patch.value(name));
}

} // namespace

struct LoopbackPlannerServer::State {
    struct Run {
        QString taskId;
        QString activityId;
        QString attemptId;
        QString quizId;
        std::optional<QJsonObject> receipt;
    };
    struct Subject {
        std::optional<QJsonObject> snapshot;
        std::optional<QJsonObject> availability;
        qint64 revision = 1;
        qint64 generation = 0;
        std::optional<QString> resetAt;
        QJsonObject settings{{"plannerInputRevision", 0}};
        QJsonArray focuses;
        qint64 focusRevision = 0;
        QJsonArray sources;
        QJsonObject coverage{{"files", QJsonArray()}};
        QJsonArray doneToday;
        QMap<QString, QJsonObject> artifacts;
        QMap<QString, QJsonObject> narrationPages;
        QMap<QString, Run> runs;
        qint64 nextRun = 1;
        qint64 nextTask = 1;
    };
    struct QueuedFaults {
        std::string method;
        std::regex path;
        std::deque<Fault> faults;
    };

    std::shared_ptr<Clock> clock;
    mutable std::mutex mutex;
    QHash<QString, Subject> subjects;
    std::optional<QJsonObject> plannerHome;
    std::optional<QJsonObject> plannerToday;
    FaultHook hook;
    std::vector<QueuedFaults> queued;
    QHash<QString, Answer> repliesByIdentity;
    QStringList applied;

    // ---- plumbing ----

    std::optional<Fault> faultFor(const LoopbackRequest& request);
    Answer serve(const LoopbackRequest& request);
    Answer route(const QString& method, const QStringList& segments, const LoopbackRequest& request,
                 const QJsonObject& body);

    QString today() const { return clock->now().toUTC().date().toString(Qt::ISODate); }
    QString now() const { return formatInternetDateTime(clock->now()); }

    // Runs `apply` once per identity; a repeat answers the first reply. An empty identity never
    // repeats.
    template <class Apply>
    Answer once(const QString& identity, const QString& logged, Apply apply)
    {
        if (!identity.isEmpty())
            if (const auto found = repliesByIdentity.constFind(identity); found != repliesByIdentity.cend())
                return *found;
        Answer answer = apply();
        if (answer.status >= 200 && answer.status < 300) {
            applied.append(identity.isEmpty() ? logged : identity);
            if (!identity.isEmpty())
                repliesByIdentity.insert(identity, answer);
        }
        return answer;
    }

    // ---- plan ----

    static qsizetype taskIndex(const Subject& subject, const QString& taskId)
    {
        const QJsonArray tasks = subject.snapshot ? subject.snapshot->value("tasks").toArray() : QJsonArray();
        for (qsizetype i = 0; i < tasks.size(); ++i)
            if (text(tasks.at(i).toObject(), "id") == taskId)
                return i;
        return -1;
    }
    static QJsonObject taskAt(const Subject& subject, qsizetype index)
    {
        return subject.snapshot->value("tasks").toArray().at(index).toObject();
    }
    static void setTask(Subject& subject, qsizetype index, const QJsonObject& task)
    {
        QJsonArray tasks = subject.snapshot->value("tasks").toArray();
        tasks.replace(index, task);
        subject.snapshot->insert("tasks", tasks);
        ++subject.revision;
    }
    static QJsonObject servedSnapshot(const Subject& subject)
    {
        QJsonObject snapshot = *subject.snapshot;
        snapshot.insert("progressResetGeneration", subject.generation);
        if (subject.resetAt)
            snapshot.insert("progressResetAt", *subject.resetAt);
        return snapshot;
    }
    static QJsonObject envelope(const Subject& subject)
    {
        QJsonObject out{{"progressResetGeneration", subject.generation}};
        if (subject.snapshot)
            out.insert("snapshot", servedSnapshot(subject));
        if (subject.resetAt)
            out.insert("progressResetAt", *subject.resetAt);
        return out;
    }
    static std::optional<Answer> staleGeneration(const Subject& subject, const QJsonObject& body, const char* code)
    {
        const QJsonValue observed = body.value("observedProgressResetGeneration");
        if (observed.isDouble() && observed.toInteger() < subject.generation)
            return refusal(409, {{"code", code}, {"progressResetGeneration", subject.generation}});
        return std::nullopt;
    }

    Answer readPlan(Subject& subject, const LoopbackRequest& request);
    Answer start(Subject& subject, qsizetype index);
    Answer complete(Subject& subject, const QString& setId, const QString& taskId, const QJsonObject& body, bool skip);
    Answer admit(Subject& subject, const QString& setId, const QString& activityId, const QJsonObject& body);
    Answer finalize(Subject& subject, const QString& setId, const QString& runId, const QString& attemptId,
                    const QJsonObject& body);
    Answer learningPlanConfig(const QJsonObject& body);
    Answer coverageActivity(Subject& subject, const QJsonObject& body);
    Answer planActivity(Subject& subject, const QString& setId, const QJsonObject& body);
    Answer saveFocuses(Subject& subject, const QJsonObject& body);
    Answer saveSections(Subject& subject, const QJsonObject& body);
    Answer saveSourceSchedule(Subject& subject, const QJsonObject& body);
    Answer resetProgress(Subject& subject, const QString& setId, const QJsonObject& body);

    QJsonObject structure(const Subject& subject) const
    {
        return {{"structure", QJsonObject{{"focuses", subject.focuses}, {"expectedSources", subject.sources}}},
                {"focusesDigest", digest(subject)}};
    }
    static QString digest(const Subject& subject) { return QStringLiteral("focuses-%1").arg(subject.focusRevision); }
    static qsizetype sourceIndex(const Subject& subject, const QString& sourceId)
    {
        for (qsizetype i = 0; i < subject.sources.size(); ++i)
            if (text(subject.sources.at(i).toObject(), "id") == sourceId)
                return i;
        return -1;
    }
};

// ---- plumbing ----

std::optional<LoopbackPlannerServer::Fault> LoopbackPlannerServer::State::faultFor(const LoopbackRequest& request)
{
    FaultHook current;
    {
        std::lock_guard lock(mutex);
        for (auto& entry : queued) {
            if (entry.faults.empty() || (entry.method != "*" && entry.method != request.method)
                || !std::regex_match(request.path, entry.path))
                continue;
            Fault fault = entry.faults.front();
            entry.faults.pop_front();
            return fault;
        }
        current = hook;
    }
    return current ? current(request) : std::nullopt;
}

Answer LoopbackPlannerServer::State::serve(const LoopbackRequest& request)
{
    if (request.header("Authorization").rfind("Bearer ", 0) != 0)
        return refusal(401, {{"error", "unauthenticated"}});
    if (request.header("X-Planner-Protocol") != "5")
        return refusal(426, {{"code", "planner_protocol_retired"}, {"message", "This app version is retired."}});

    // Ids are percent-encoded in the path: split first, then decode each segment.
    const std::string rawPath = request.target.substr(0, request.target.find('?'));
    QStringList segments;
    for (const QString& segment : QString::fromStdString(rawPath).split(QLatin1Char('/'), Qt::SkipEmptyParts))
        segments.append(QUrl::fromPercentEncoding(segment.toUtf8()));
    if (segments.isEmpty() || segments.takeFirst() != QLatin1String("api"))
        return refusal(404, {});

    QJsonObject body;
    if (!request.body.empty()) {
        const auto parsed = json::parse(QByteArray::fromStdString(request.body));
        if (!parsed || !parsed->isObject())
            return refusal(400, {{"message", "The request body is not a JSON object."}});
        body = parsed->toObject();
    }
    std::lock_guard lock(mutex);
    return route(QString::fromStdString(request.method), segments, request, body);
}

Answer LoopbackPlannerServer::State::route(const QString& method, const QStringList& s, const LoopbackRequest& request,
                                           const QJsonObject& body)
{
    const auto is = [&](const char* m, std::initializer_list<const char*> tail, qsizetype from) {
        if (method != QLatin1String(m) || s.size() != from + qsizetype(tail.size()))
            return false;
        qsizetype i = from;
        for (const char* part : tail) {
            if (part[0] != '*' && s.at(i) != QLatin1String(part))
                return false;
            ++i;
        }
        return true;
    };
    const auto query = [&](const char* name) {
        const auto it = request.params.find(name);
        return it == request.params.end() ? QString() : QString::fromStdString(it->second);
    };

    if (is("GET", {"planner", "home"}, 0)) {
        if (plannerHome)
            return ok(*plannerHome);
        return ok(QJsonObject{{"date", query("date")},
                              {"timeZone", query("timeZone")},
                              {"generatedAt", now()},
                              {"subjects", QJsonArray()},
                              {"totals", zeroTotals()}});
    }
    if (is("GET", {"planner", "today"}, 0))
        return plannerToday ? ok(*plannerToday) : notFound("planner_today_not_found");
    if (is("POST", {"learning-plan-config"}, 0))
        return learningPlanConfig(body);
    if (s.size() < 3 || s.at(0) != QLatin1String("flashcard-set"))
        return refusal(404, {});

    const QString setId = s.at(1);
    Subject& subject = subjects[setId];
    if (is("GET", {"plan"}, 2))
        return readPlan(subject, request);
    if (is("GET", {"plan", "done-today"}, 2))
        return ok(QJsonObject{{"items", subject.doneToday}});
    if (is("POST", {"plan", "tasks", "*", "*"}, 2) && s.at(5) == QLatin1String("start")) {
        const qsizetype index = taskIndex(subject, s.at(4));
        if (index < 0)
            return notFound("task_not_found");
        if (const auto stale = staleGeneration(subject, body, "completion_predates_progress_reset"))
            return *stale;
        const QString requestId = text(body, "clientRequestId");
        return once(requestId.isEmpty() ? QString() : QStringLiteral("start:%1:%2:%3").arg(setId, s.at(4), requestId),
                    QStringLiteral("start:%1:%2").arg(setId, s.at(4)),
                    [&] { return start(subject, index); });
    }
    if (is("POST", {"plan", "tasks", "*", "*"}, 2)
        && (s.at(5) == QLatin1String("complete") || s.at(5) == QLatin1String("skip")))
        return complete(subject, setId, s.at(4), body, s.at(5) == QLatin1String("skip"));
    if (is("POST", {"plan", "start-next"}, 2)) {
        const QString requestId = text(body, "clientRequestId");
        return once(requestId.isEmpty() ? QString() : QStringLiteral("start-next:%1:%2").arg(setId, requestId),
                    QStringLiteral("start-next:%1").arg(setId), [&] {
                        const QJsonArray tasks = subject.snapshot ? subject.snapshot->value("tasks").toArray()
                                                                  : QJsonArray();
                        for (qsizetype i = 0; i < tasks.size(); ++i)
                            if (text(tasks.at(i).toObject(), "status") == QLatin1String("todo"))
                                return start(subject, i);
                        return ok(QJsonValue::Null);
                    });
    }
    if (is("POST", {"plan", "activities", "*", "assessments", "admit"}, 2))
        return admit(subject, setId, s.at(4), body);
    if (is("POST", {"plan", "runs", "*", "assessments", "*", "finalize"}, 2))
        return finalize(subject, setId, s.at(4), s.at(6), body);
    if (is("GET", {"plan", "tasks", "*", "artifacts", "*"}, 2))
        return ok(subject.artifacts.value(s.at(4) + QLatin1Char('/') + s.at(6), QJsonObject{{"status", "missing"}}));
    if (is("POST", {"plan", "tasks", "*", "artifacts", "*", "prepare"}, 2)) {
        const QString key = s.at(4) + QLatin1Char('/') + s.at(6);
        const bool quiz = s.at(6) == QLatin1String("quiz");
        const QString requestId = text(body, "clientRequestId");
        return once(quiz && !requestId.isEmpty() ? QStringLiteral("prepare-quiz:%1:%2:%3").arg(setId, s.at(4), requestId)
                                                 : QString(),
                    QStringLiteral("prepare-%1:%2:%3").arg(s.at(6), setId, s.at(4)), [&] {
                        QJsonObject artifact = subject.artifacts.value(key, QJsonObject{{"status", "missing"}});
                        // Generation starts in the background; the reply never waits for it.
                        if (text(artifact, "status") == QLatin1String("missing") || body.value("force").toBool())
                            artifact.insert("status", "generating");
                        subject.artifacts.insert(key, artifact);
                        if (quiz) {
                            artifact.insert("requestedTaskId", s.at(4));
                            artifact.insert("superseded", false);
                        }
                        return ok(artifact);
                    });
    }
    if (is("GET", {"plan", "narration", "by-page"}, 2)) {
        const auto found = subject.narrationPages.constFind(query("fileHash") + QLatin1Char('#') + query("pageIndex"));
        return found == subject.narrationPages.cend() ? notFound("narration_not_found") : ok(*found);
    }
    if (is("GET", {"coverage", "units"}, 2))
        return ok(subject.coverage);
    if (is("POST", {"coverage", "activity"}, 2))
        return coverageActivity(subject, body);
    if (is("POST", {"plan", "activity"}, 2))
        return planActivity(subject, setId, body);
    if (is("GET", {"plan", "structure"}, 2))
        return ok(structure(subject));
    if (is("PUT", {"plan", "focuses"}, 2))
        return saveFocuses(subject, body);
    if (is("PUT", {"plan", "section-schedule"}, 2))
        return saveSections(subject, body);
    if (is("PUT", {"plan", "source-schedule"}, 2))
        return saveSourceSchedule(subject, body);
    if (is("POST", {"plan", "recompute"}, 2)) {
        if (!body.value("force").isBool() || !body.value("preserveTodayTasks").isBool())
            return refusal(400, {{"message", "force and preserveTodayTasks are required."}});
        return once({}, QStringLiteral("recompute:%1").arg(setId), [&] {
            ++subject.revision;
            return ok(envelope(subject));
        });
    }
    if (is("POST", {"plan", "reset-progress"}, 2))
        return resetProgress(subject, setId, body);
    if (is("POST", {"plan", "more"}, 2)) {
        if (!request.body.empty())
            return refusal(400, {{"message", "A request for more tasks has no body."}});
        if (!subject.snapshot)
            return notFound("plan_not_found");
        return once({}, QStringLiteral("more:%1").arg(setId), [&] {
            QJsonArray tasks = subject.snapshot->value("tasks").toArray();
            tasks.append(LoopbackPlannerServer::task(QStringLiteral("more-%1").arg(subject.nextTask++)));
            subject.snapshot->insert("tasks", tasks);
            ++subject.revision;
            return ok(envelope(subject));
        });
    }
    return refusal(404, {});
}

// ---- endpoints ----

Answer LoopbackPlannerServer::State::readPlan(Subject& subject, const LoopbackRequest& request)
{
    if (!subject.snapshot) {
        if (subject.availability)
            return ok(*subject.availability);
        return notFound("plan_not_found");
    }
    // The tag names the plan's revision, the same for both forms of the reply.
    const std::string etag = "\"r" + std::to_string(subject.revision) + "\"";
    if (request.header("If-None-Match") == etag)
        return {304, QJsonValue::Undefined, {{"ETag", etag}}};
    QJsonObject reply = envelope(subject);
    if (request.params.count("projectionOnly")) {
        QJsonObject projection = reply.value("snapshot").toObject();
        projection.insert("tasks", QJsonArray());
        reply.insert("snapshot", projection);
    }
    return {200, reply, {{"ETag", etag}}};
}

Answer LoopbackPlannerServer::State::start(Subject& subject, qsizetype index)
{
    const QJsonObject task = taskAt(subject, index);
    const QString runId = QStringLiteral("run-%1").arg(subject.nextRun++);
    subject.runs.insert(runId, Run{text(task, "id"), text(task, "id"), {}, {}, std::nullopt});
    return ok(QJsonObject{{"task", task}, {"launchState", "started"}, {"run", QJsonObject{{"id", runId}}}});
}

Answer LoopbackPlannerServer::State::complete(Subject& subject, const QString& setId, const QString& taskId,
                                              const QJsonObject& body, bool skip)
{
    const qsizetype index = taskIndex(subject, taskId);
    if (index < 0)
        return notFound("task_not_found");
    const QString identity = QStringLiteral("%1:%2:%3").arg(skip ? "skip" : "complete", setId, taskId);
    if (const auto found = repliesByIdentity.constFind(identity); found != repliesByIdentity.cend())
        return *found;
    if (const auto stale = staleGeneration(subject, body, "completion_predates_progress_reset"))
        return *stale;
    return once(identity, identity, [&] {
        QJsonObject task = taskAt(subject, index);
        const QString status = skip ? QStringLiteral("skipped") : body.value("status").toString(QStringLiteral("done"));
        task.insert("status", status);
        setTask(subject, index, task);
        if (skip)
            return ok(envelope(subject));
        if (status == QLatin1String("done"))
            subject.doneToday.append(QJsonObject{{"taskId", taskId},
                                                 {"title", task.value("title")},
                                                 {"effortPoints", task.value("effortPoints")},
                                                 {"completedAt", now()}});
        const QJsonObject receipt{{"version", 1},
                                  {"id", QStringLiteral("receipt-%1").arg(taskId)},
                                  {"completedTaskId", taskId},
                                  {"proofId", QStringLiteral("proof-%1").arg(taskId)},
                                  {"progressResetGeneration", subject.generation}};
        return ok(QJsonObject{{"snapshot", servedSnapshot(subject)}, {"task", task}, {"completionReceipt", receipt}});
    });
}

Answer LoopbackPlannerServer::State::admit(Subject& subject, const QString& setId, const QString& activityId,
                                           const QJsonObject& body)
{
    const qsizetype index = taskIndex(subject, activityId);
    if (index < 0)
        return notFound("activity_not_found");
    const QString operationId = text(body, "operationId");
    if (operationId.isEmpty() || text(body, "offer").isEmpty() || text(body, "quizId").isEmpty())
        return refusal(400, {{"message", "offer, operationId and quizId are required."}});
    return once(QStringLiteral("admit:%1:%2:%3").arg(setId, activityId, operationId), {}, [&] {
        const QJsonObject task = taskAt(subject, index);
        const QString specHash = QStringLiteral("spec-%1").arg(activityId);
        // An activity settled already answers with its receipt instead of a new occurrence.
        for (auto it = subject.runs.cbegin(); it != subject.runs.cend(); ++it)
            if (it->activityId == activityId && it->receipt)
                return ok(QJsonObject{{"operationId", operationId},
                                      {"task", task},
                                      {"run", QJsonObject{{"id", it.key()}}},
                                      {"completionSpecHash", specHash},
                                      {"launchState", "superseded"},
                                      {"completionReceipt", *it->receipt}});
        const qint64 number = subject.nextRun++;
        const QString runId = QStringLiteral("run-%1").arg(number);
        const QString quizId = text(body, "quizId");
        // The client holds an attempt to the run only under "<set>:<quiz>:<session>".
        const QString session = QStringLiteral("session-%1").arg(number);
        const QString attemptId = setId + QLatin1Char(':') + quizId + QLatin1Char(':') + session;
        subject.runs.insert(runId, Run{text(task, "id"), activityId, attemptId, quizId, std::nullopt});
        QJsonObject reply{{"operationId", operationId},
                          {"task", task},
                          {"run", QJsonObject{{"id", runId}}},
                          {"completionSpecHash", specHash},
                          {"launchState", "started"},
                          {"attachment", QJsonObject{{"taskId", text(task, "id")},
                                                     {"runId", runId},
                                                     {"attemptId", attemptId},
                                                     {"quizId", quizId},
                                                     {"completionSpecHash", specHash},
                                                     {"quizSpecDigest", QStringLiteral("digest-%1").arg(quizId)},
                                                     {"attemptSessionId", session},
                                                     {"attemptResetEpoch", 0},
                                                     {"progressResetGeneration", subject.generation}}}};
        if (body.value("includeLaunch").toBool())
            reply.insert("launch",
                         QJsonObject{{"quiz", QJsonObject{{"id", quizId}, {"settings", QJsonObject{{"questionCount", 3}}}}},
                                     {"attempt", QJsonObject{{"answers", QJsonArray()}, {"migratedLegacyProgress", false}}}});
        return ok(reply);
    });
}

Answer LoopbackPlannerServer::State::finalize(Subject& subject, const QString& setId, const QString& runId,
                                              const QString& attemptId, const QJsonObject& body)
{
    const QString operationId = text(body, "operationId");
    const QString identity = QStringLiteral("finalize:%1:%2").arg(setId, operationId);
    if (const auto found = repliesByIdentity.constFind(identity); found != repliesByIdentity.cend())
        return *found;
    const auto run = subject.runs.find(runId);
    if (run == subject.runs.end())
        return notFound("run_not_found");
    if (run->attemptId != attemptId || text(body, "quizId") != run->quizId)
        return refusal(409, {{"code", "attempt_mismatch"}, {"message", "The attempt belongs to another run."}});
    return once(identity, identity, [&] {
        const qsizetype index = taskIndex(subject, run->taskId);
        QJsonObject task = taskAt(subject, index);
        task.insert("status", "done");
        setTask(subject, index, task);
        const QJsonObject receipt{{"version", 1},
                                  {"id", QStringLiteral("receipt-%1").arg(runId)},
                                  {"runId", runId},
                                  {"activityId", run->activityId},
                                  {"completionSpecHash", QStringLiteral("spec-%1").arg(run->activityId)},
                                  {"admittedResetEpoch", subject.generation},
                                  {"operationId", operationId},
                                  {"terminalStatus", "done"},
                                  {"proofId", QStringLiteral("proof-%1").arg(runId)},
                                  {"effortEntryId", QStringLiteral("effort-%1").arg(runId)},
                                  {"effortPoints", task.value("effortPoints")},
                                  {"completedAt", now()}};
        run->receipt = receipt;
        return ok(QJsonObject{{"status", "complete"}, {"run", QJsonObject{{"id", runId}}}, {"completionReceipt", receipt}});
    });
}

Answer LoopbackPlannerServer::State::learningPlanConfig(const QJsonObject& body)
{
    const QString setId = text(body, "setId");
    if (setId.isEmpty())
        return refusal(400, {{"message", "setId is required."}});
    Subject& subject = subjects[setId];
    QJsonObject config = subject.settings.value("learningPlanConfig").toObject();

    if (body.contains("expectedPlannerInputRevision")) {
        const qint64 current = subject.settings.value("plannerInputRevision").toInteger();
        if (body.value("expectedPlannerInputRevision").toInteger() != current) {
            QJsonObject conflict = subject.settings;
            conflict.insert("code", "planner_input_revision_conflict");
            return refusal(409, conflict);
        }
        const QJsonObject update = body.value("learningPlanConfig").toObject();
        for (auto it = update.begin(); it != update.end(); ++it) {
            if (it.value().isNull())
                config.remove(it.key());
            else
                config.insert(it.key(), it.value());
        }
        subject.settings.insert("plannerInputRevision", current + 1);
        if (!config.isEmpty())
            subject.settings.insert("learningPlanConfig", config);
        if (body.contains("targetNewCardsPerDay"))
            subject.settings.insert("targetNewCardsPerDay", body.value("targetNewCardsPerDay"));
        applied.append(QStringLiteral("settings:%1").arg(setId));
        return ok(subject.settings);
    }
    // The exam schedule, and the anchoring of the plan on an exam (which names a curriculum).
    if (text(body, "examDate").isEmpty())
        return refusal(422, {{"message", "  Pick an exam date first.  "}});
    for (const char* key : {"examDate", "reviewStartDate", "timeZone"})
        applyServed(config, body, key);
    subject.settings.insert("learningPlanConfig", config);
    const bool anchor = body.contains("curriculumInput");
    applied.append(QStringLiteral("%1:%2").arg(anchor ? "anchor" : "schedule", setId));
    return ok(QJsonObject{{anchor ? "anchored" : "scheduled", true}});
}

Answer LoopbackPlannerServer::State::coverageActivity(Subject& subject, const QJsonObject& body)
{
    QList<qint64> pages;
    const QString type = text(body, "type");
    if (type == QLatin1String("page_view")) {
        pages.append(body.value("pageNumber").toInteger());
    } else if (type == QLatin1String("quiz_complete")) {
        for (const QJsonValue& question : body.value("questions").toArray())
            for (const QJsonValue& page : question.toObject().value("pageNumbers").toArray())
                pages.append(page.toInteger());
    } else {
        return refusal(400, {{"message", "Unknown activity type."}});
    }
    QJsonArray updated;
    QJsonArray files = subject.coverage.value("files").toArray();
    for (qsizetype f = 0; f < files.size(); ++f) {
        QJsonObject file = files.at(f).toObject();
        if (text(file, "fileHash") != text(body, "fileHash"))
            continue;
        QJsonArray units = file.value("units").toArray();
        for (qsizetype u = 0; u < units.size(); ++u) {
            QJsonObject unit = units.at(u).toObject();
            const qint64 first = unit.value("pageStart").toInteger();
            const qint64 last = unit.value("pageEnd").toInteger();
            if (std::none_of(pages.begin(), pages.end(), [&](qint64 page) { return page >= first && page <= last; }))
                continue;
            unit.insert("status", type == QLatin1String("page_view") ? "started" : "checked");
            units.replace(u, unit);
            updated.append(unit.value("id"));
        }
        file.insert("units", units);
        files.replace(f, file);
    }
    subject.coverage.insert("files", files);
    applied.append(QStringLiteral("coverage-activity:%1").arg(type));
    return ok(QJsonObject{{"updatedUnitCount", updated.size()}, {"updatedUnitIds", updated}});
}

Answer LoopbackPlannerServer::State::planActivity(Subject& subject, const QString& setId, const QJsonObject& body)
{
    const QString activityId = text(body, "activityId");
    const QString identity = QStringLiteral("activity:%1:%2").arg(setId, activityId);
    if (const auto found = repliesByIdentity.constFind(identity); found != repliesByIdentity.cend())
        return *found;
    if (const auto stale = staleGeneration(subject, body, "admission_epoch_stale"))
        return *stale;
    QJsonArray updated;
    if (text(body, "type") == QLatin1String("section_read")) {
        const QString unitId = text(body, "unitId");
        bool found = false;
        for (const QJsonValue& file : subject.coverage.value("files").toArray())
            for (const QJsonValue& unit : file.toObject().value("units").toArray())
                found = found || text(unit.toObject(), "id") == unitId;
        if (!found)
            return refusal(404, {{"code", "section_not_found"}, {"error", "section_not_found"}});
        updated.append(unitId);
    }
    return once(identity, identity, [&] { return ok(QJsonObject{{"updatedUnitIds", updated}, {"projectionPending", false}}); });
}

Answer LoopbackPlannerServer::State::saveFocuses(Subject& subject, const QJsonObject& body)
{
    if (body.contains("expectedFocusesDigest") && text(body, "expectedFocusesDigest") != digest(subject)) {
        QJsonObject conflict = structure(subject);
        conflict.insert("code", "focuses_changed");
        return refusal(409, conflict);
    }
    const QJsonArray focuses = body.value("focuses").toArray();
    QStringList codes;
    if (focuses.size() > 8)
        codes.append(QStringLiteral("too_many_focuses"));
    for (const QJsonValue& value : focuses) {
        const QJsonObject focus = value.toObject();
        const QString title = text(focus, "title");
        if (title.isEmpty() || title.size() > 60)
            codes.append(QStringLiteral("title_invalid"));
        const QJsonArray members = focus.value("members").toArray();
        if (members.isEmpty())
            codes.append(QStringLiteral("focus_empty"));
        for (const QJsonValue& member : members)
            if (sourceIndex(subject, text(member.toObject(), "sourceId")) < 0)
                codes.append(QStringLiteral("member_not_studyable"));
        if (focus.value("finishBy").isString() && text(focus, "finishBy") < today())
            codes.append(QStringLiteral("finish_by_past"));
    }
    if (!codes.isEmpty())
        return refusal(400, {{"issues", issueList(codes)}});

    QJsonArray stored;
    for (const QJsonValue& value : focuses) {
        QJsonObject focus = value.toObject();
        if (!focus.contains("id"))
            focus.insert("id", QStringLiteral("focus-%1-%2").arg(subject.focusRevision + 1).arg(stored.size()));
        if (focus.value("finishBy").isNull())
            focus.remove("finishBy");
        focus.insert("origin", "user");
        focus.insert("createdAt", now());
        stored.append(focus);
    }
    subject.focuses = stored;
    ++subject.focusRevision;
    applied.append(QStringLiteral("focuses:%1").arg(digest(subject)));
    return ok(structure(subject));
}

Answer LoopbackPlannerServer::State::saveSections(Subject& subject, const QJsonObject& body)
{
    const QJsonArray sections = body.value("sections").toArray();
    if (sections.isEmpty() || sections.size() > 200)
        return refusal(400, {{"message", "Send 1 to 200 sections."}});
    QStringList codes;
    for (const QJsonValue& value : sections) {
        const QJsonObject patch = value.toObject();
        const qsizetype index = sourceIndex(subject, text(patch, "sourceId"));
        if (index < 0) {
            codes.append(QStringLiteral("source_not_studyable"));
            continue;
        }
        const QJsonObject source = subject.sources.at(index).toObject();
        const qint64 first = patch.value("start").toInteger();
        const qint64 last = patch.value("end").toInteger();
        if (first < 1 || last < first || last > source.value("pageCount").toInteger()) {
            codes.append(QStringLiteral("range_invalid"));
            continue;
        }
        for (const QJsonValue& row : source.value("sectionSchedule").toArray()) {
            const qint64 rowFirst = row.toObject().value("start").toInteger();
            const qint64 rowLast = row.toObject().value("end").toInteger();
            if ((rowFirst != first || rowLast != last) && rowFirst <= last && first <= rowLast)
                codes.append(QStringLiteral("range_overlaps"));
        }
        if (patch.value("finishBy").isString() && text(patch, "finishBy") < today())
            codes.append(QStringLiteral("finish_by_past"));
    }
    if (!codes.isEmpty())
        return refusal(400, {{"issues", issueList(codes)}, {"message", "Some sections were refused."}});

    for (const QJsonValue& value : sections) {
        const QJsonObject patch = value.toObject();
        const qsizetype index = sourceIndex(subject, text(patch, "sourceId"));
        QJsonObject source = subject.sources.at(index).toObject();
        QJsonArray rows = source.value("sectionSchedule").toArray();
        QJsonObject row{{"start", patch.value("start")}, {"end", patch.value("end")}};
        for (qsizetype i = 0; i < rows.size(); ++i)
            if (rows.at(i).toObject().value("start") == row.value("start")
                && rows.at(i).toObject().value("end") == row.value("end")) {
                row = rows.at(i).toObject();
                rows.removeAt(i);
                break;
            }
        for (const char* key : {"finishBy", "buriedUntil", "suspended"})
            applyServed(row, patch, key);
        if (row.contains("finishBy") || row.contains("buriedUntil") || row.value("suspended").toBool())
            rows.append(row);
        source.insert("sectionSchedule", rows);
        subject.sources.replace(index, source);
    }
    applied.append(QStringLiteral("section-schedule:%1").arg(sections.size()));
    return ok(QJsonObject{{"sources", subject.sources}});
}

Answer LoopbackPlannerServer::State::saveSourceSchedule(Subject& subject, const QJsonObject& body)
{
    const QJsonArray patches = body.value("sources").toArray();
    if (patches.size() != 1)
        return refusal(400, {{"message", "Send exactly one source."}});
    const QJsonObject patch = patches.first().toObject();
    const qsizetype index = sourceIndex(subject, text(patch, "sourceId"));
    QStringList codes;
    if (index < 0)
        codes.append(QStringLiteral("source_not_studyable"));
    if (patch.value("finishBy").isString() && text(patch, "finishBy") < today())
        codes.append(QStringLiteral("finish_by_past"));
    if (patch.value("buriedUntil").isString() && text(patch, "buriedUntil") <= today())
        codes.append(QStringLiteral("buried_until_not_future"));
    if (!codes.isEmpty())
        return refusal(400, {{"issues", issueList(codes)}});
    QJsonObject source = subject.sources.at(index).toObject();
    for (const char* key : {"finishBy", "buriedUntil", "suspended"})
        applyServed(source, patch, key);
    subject.sources.replace(index, source);
    applied.append(QStringLiteral("source-schedule:%1").arg(text(patch, "sourceId")));
    return ok(QJsonObject{{"sources", subject.sources}, {"settings", subject.settings}});
}

Answer LoopbackPlannerServer::State::resetProgress(Subject& subject, const QString& setId, const QJsonObject& body)
{
    const QString operationId = text(body, "clientOperationId");
    if (operationId.isEmpty())
        return refusal(400, {{"message", "clientOperationId is required."}});
    return once(QStringLiteral("reset:%1:%2").arg(setId, operationId), {}, [&] {
        ++subject.generation;
        subject.resetAt = now();
        if (subject.snapshot) {
            QJsonArray tasks = subject.snapshot->value("tasks").toArray();
            for (qsizetype i = 0; i < tasks.size(); ++i) {
                QJsonObject task = tasks.at(i).toObject();
                task.insert("status", "todo");
                tasks.replace(i, task);
            }
            subject.snapshot->insert("tasks", tasks);
        }
        subject.doneToday = {};
        ++subject.revision;
        return ok(envelope(subject));
    });
}

// ---- the server ----

LoopbackPlannerServer::LoopbackPlannerServer(LoopbackServer& http, std::shared_ptr<Clock> clock)
    : state_(std::make_shared<State>())
{
    state_->clock = std::move(clock);
    http.handleRegex("*", "/api/.*", [state = state_, &http](const LoopbackRequest& request, LoopbackResponse& response) {
        const auto fault = state->faultFor(request);
        if (fault && fault->delay.count() > 0)
            http.sleepFor(fault->delay);
        if (fault && fault->kind == Fault::Kind::drop) {
            response.dropConnection = true;
            return;
        }
        if (fault && fault->kind == Fault::Kind::answer) {
            response.status = fault->status;
            response.headers = fault->headers;
            response.setContent(fault->body, "application/json");
            return;
        }
        const Answer answer = state->serve(request);
        if (fault && fault->kind == Fault::Kind::serveThenDrop) {
            response.dropConnection = true;
            return;
        }
        response.status = answer.status;
        response.headers = answer.headers;
        if (!answer.body.isUndefined())
            response.setContent(json::toCompactJson(answer.body).toStdString(), "application/json");
    });
}

LoopbackPlannerServer::~LoopbackPlannerServer() = default;

QJsonObject LoopbackPlannerServer::task(const QString& id, const QString& kind, qint64 effortPoints)
{
    return {{"id", id},
            {"subjectId", "s"},
            {"planDate", "2026-01-05"},
            {"kind", kind},
            {"title", QStringLiteral("Task %1").arg(id)},
            {"status", "todo"},
            {"cognitiveLevel", "knowledge"},
            {"effortPoints", effortPoints},
            {"recommendedMinutes", effortPoints * 10},
            {"sourceRefs", QJsonArray()}};
}

QJsonObject LoopbackPlannerServer::snapshot(const QString& setId, const QJsonArray& tasks)
{
    return {{"subjectId", setId},
            {"date", "2026-01-05"},
            {"timeZone", "Etc/UTC"},
            {"asOf", "2026-01-05T12:00:00Z"},
            {"today", QJsonObject{{"completedEffortPoints", 0},
                                  {"onPace", false},
                                  {"recommendedMinutes", 0},
                                  {"remainingEffortPoints", 0},
                                  {"targetEffortPoints", 0}}},
            {"coverage", QJsonObject{{"completedUnits", 0}, {"coveredUnits", 0}, {"totalUnits", 0}}},
            {"mastery", QJsonObject{{"weakSkillCount", 0}}},
            {"pace", QJsonObject{{"recommendedEffortToday", 0}}},
            {"weakTopics", QJsonArray()},
            {"tasks", tasks}};
}

QJsonObject LoopbackPlannerServer::source(const QString& id, const QString& fileHash, qint64 pageCount)
{
    return {{"id", id},
            {"uploadedFileHash", fileHash},
            {"role", "study"},
            {"suspended", false},
            {"pageCount", pageCount},
            {"sectionSchedule", QJsonArray()}};
}

QJsonObject LoopbackPlannerServer::availability(const QString& status)
{
    static const QHash<QString, std::pair<QString, QString>> contract{
        {"unplanned", {"unplanned", "open_study"}},
        {"setup_required", {"not_configured", "configure_plan"}},
        {"building", {"building", "wait"}},
        {"material_required", {"no_source", "add_material"}},
    };
    const auto [planState, action] = contract.value(status);
    QJsonObject reply{{"status", status},
                      {"planState", planState},
                      {"action", action},
                      {"retryable", false},
                      {"progressResetGeneration", 0},
                      {"resetProjectionPending", false},
                      {"served", "v3"}};
    if (status == QLatin1String("building"))
        reply.insert("nextPollAfterMs", 5000);
    return reply;
}

void LoopbackPlannerServer::putPlan(const QString& setId, const QJsonObject& snapshot)
{
    std::lock_guard lock(state_->mutex);
    auto& subject = state_->subjects[setId];
    subject.snapshot = snapshot;
    subject.availability.reset();
    ++subject.revision;
}

void LoopbackPlannerServer::putAvailability(const QString& setId, const QJsonObject& reply)
{
    std::lock_guard lock(state_->mutex);
    auto& subject = state_->subjects[setId];
    subject.snapshot.reset();
    subject.availability = reply;
}

void LoopbackPlannerServer::removePlan(const QString& setId)
{
    std::lock_guard lock(state_->mutex);
    auto& subject = state_->subjects[setId];
    subject.snapshot.reset();
    subject.availability.reset();
}

void LoopbackPlannerServer::putSources(const QString& setId, const QJsonArray& sources)
{
    std::lock_guard lock(state_->mutex);
    state_->subjects[setId].sources = sources;
}

void LoopbackPlannerServer::putSettings(const QString& setId, const QJsonObject& settings)
{
    std::lock_guard lock(state_->mutex);
    state_->subjects[setId].settings = settings;
}

void LoopbackPlannerServer::putFocuses(const QString& setId, const QJsonArray& focuses)
{
    std::lock_guard lock(state_->mutex);
    auto& subject = state_->subjects[setId];
    subject.focuses = focuses;
    ++subject.focusRevision;
}

QJsonObject LoopbackPlannerServer::subject(const QString& setId) const
{
    std::lock_guard lock(state_->mutex);
    const State::Subject stored = state_->subjects.value(setId);
    QJsonObject held{{"progressResetGeneration", stored.generation},
                     {"settings", stored.settings},
                     {"sources", stored.sources},
                     {"focuses", stored.focuses},
                     {"focusesDigest", State::digest(stored)},
                     {"coverage", stored.coverage},
                     {"doneToday", stored.doneToday}};
    if (stored.snapshot)
        held.insert("plan", *stored.snapshot);
    return held;
}

void LoopbackPlannerServer::putCoverageUnits(const QString& setId, const QJsonObject& reply)
{
    std::lock_guard lock(state_->mutex);
    state_->subjects[setId].coverage = reply;
}

void LoopbackPlannerServer::putArtifact(const QString& setId, const QString& taskId, const QString& kind,
                                        const QJsonObject& response)
{
    std::lock_guard lock(state_->mutex);
    state_->subjects[setId].artifacts.insert(taskId + QLatin1Char('/') + kind, response);
}

void LoopbackPlannerServer::putNarrationPage(const QString& setId, const QString& fileHash, qint64 pageIndex,
                                             const QJsonObject& response)
{
    std::lock_guard lock(state_->mutex);
    state_->subjects[setId].narrationPages.insert(fileHash + QLatin1Char('#') + QString::number(pageIndex), response);
}

void LoopbackPlannerServer::putPlannerHome(const QJsonObject& reply)
{
    std::lock_guard lock(state_->mutex);
    state_->plannerHome = reply;
}

void LoopbackPlannerServer::putPlannerToday(const std::optional<QJsonObject>& reply)
{
    std::lock_guard lock(state_->mutex);
    state_->plannerToday = reply;
}

void LoopbackPlannerServer::setFaultHook(FaultHook hook)
{
    std::lock_guard lock(state_->mutex);
    state_->hook = std::move(hook);
}

void LoopbackPlannerServer::failNext(const std::string& method, const std::string& pathPattern,
                                     std::vector<Fault> faults)
{
    std::lock_guard lock(state_->mutex);
    state_->queued.push_back({method, std::regex(pathPattern), std::deque<Fault>(faults.begin(), faults.end())});
}

int LoopbackPlannerServer::appliedCount(const QString& identity) const
{
    std::lock_guard lock(state_->mutex);
    return int(state_->applied.count(identity));
}

QStringList LoopbackPlannerServer::appliedActions() const
{
    std::lock_guard lock(state_->mutex);
    return state_->applied;
}

} // namespace sorvel::testing
