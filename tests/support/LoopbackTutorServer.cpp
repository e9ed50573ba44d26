/*
 * Plays the tutor back end in memory: one catch-all route under "/api/tovo/" on a loopback HTTP
 * server, with the state that its replies are built from. Each request passes, in this order, a
 * bearer check, the queue of planned faults and then the routing, which reads or changes the
 * stored threads, messages and profile. The route's handler and the accessors that tests call take
 * the same mutex, because handlers run on the HTTP server's worker threads. Replies are
 * deterministic: ids come from one counter, and the timestamp and quota are constants.
 */
#include "support/LoopbackTutorServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <deque>
#include <mutex>
#include <regex>

namespace sorvel::testing {

namespace {

// Stamped on every thread and message built here and never advanced, so an edit leaves "updatedAt"
// as it was. Order has to be read from list positions, not from times.
const QString timestamp = QStringLiteral("2026-03-01T10:00:00Z");

std::string text(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

// Constant figures that agree with each other (1 used + 99 remaining = 100); sending messages does
// not move them.
QJsonObject quota()
{
    return {{"plan", "free"}, {"limit", 100}, {"used", 1}, {"remaining", 99}};
}

} // namespace

// The state shared by the HTTP handler and the accessors. None of its methods lock: the caller
// must already hold the mutex, and locking again inside one would deadlock, as std::mutex is not
// recursive.
struct LoopbackTutorServer::Impl {
    struct QueuedFault {
        std::string method;
        std::regex path;
        Fault fault;
    };

    mutable std::mutex mutex;
    QList<QJsonObject> threads;
    // Keyed by thread id, oldest message first. A thread has no entry until something is stored
    // for it, so reads use value(), which gives an empty list.
    QMap<QString, QList<QJsonObject>> messages;
    // Reply of each client message id's first send.
    QMap<QString, QJsonObject> sends;
    std::optional<QJsonObject> capabilities;
    QJsonObject profile{{"userId", "u1"},
                        {"createdAt", timestamp},
                        {"updatedAt", timestamp},
                        {"defaultAgentId", "mentor"},
                        {"bot",
                         QJsonObject{{"emoji", "*"},
                                     {"tone", "friendly"},
                                     {"teachingStyle", "direct"},
                                     {"capabilities", QJsonArray()},
                                     {"standingInstructions", ""},
                                     {"proactiveEagerness", "balanced"}}},
                        {"reminders", QJsonObject{{"webEnabled", false}}},
                        {"autonomyGrants", QJsonArray()}};
    bool rejectChatActions = false;
    std::deque<QueuedFault> faults;
    // Shared by threads and messages: on a fresh server, creating a thread and sending one message
    // gives "thread-1", "msg-2" and "msg-3".
    int nextId = 1;

    // Removes and returns the oldest queued fault that fits the request, so each one strikes once.
    // Faults for other requests keep their place: with a GET fault queued before a POST fault, a
    // POST takes the second and leaves the first waiting. The pattern must match the whole decoded
    // path, which has no query.
    std::optional<Fault> takeFault(const LoopbackRequest& request)
    {
        for (auto it = faults.begin(); it != faults.end(); ++it) {
            if (it->method == request.method && std::regex_match(request.path, it->path)) {
                Fault fault = it->fault;
                faults.erase(it);
                return fault;
            }
        }
        return std::nullopt;
    }

    QString newId(const char* prefix) { return QString::fromLatin1(prefix) + QString::number(nextId++); }

    // Returns -1 when the id is unknown. Ids are not checked for duplicates when threads are
    // added; the first match counts.
    qsizetype threadIndex(const QString& id) const
    {
        for (qsizetype i = 0; i < threads.size(); ++i) {
            if (threads.at(i).value("id").toString() == id)
                return i;
        }
        return -1;
    }

    // Appends to the thread's list and returns a copy of what was stored. Only the listed optional
    // keys are carried over, and only when the body has them. The append may reallocate the list,
    // so an iterator into that thread's messages must not be used after this call.
    QJsonObject storeMessage(const QString& threadId, const QString& role, const QJsonObject& body)
    {
        QJsonObject message = LoopbackTutorServer::message(newId("msg-"), threadId, role, body.value("text").toString());
        for (const char* key : {"attachments", "subjectId", "ui", "clientMessageId"}) {
            if (body.contains(QLatin1String(key)))
                message.insert(QLatin1String(key), body.value(QLatin1String(key)));
        }
        messages[threadId].append(message);
        return message;
    }

    // The user message is stored first, so it gets the lower id and comes before its reply in the
    // log. A text of "hi" is answered by "Reply to: hi".
    QJsonObject answer(const QString& threadId, const QJsonObject& body)
    {
        const QJsonObject user = storeMessage(threadId, "user", body);
        const QJsonObject assistant =
            storeMessage(threadId, "assistant", {{"text", "Reply to: " + body.value("text").toString()}});
        return {{"user", user}, {"assistant", assistant}, {"quota", quota()}};
    }

    void serve(const LoopbackRequest& request, LoopbackResponse& response);
};

void LoopbackTutorServer::Impl::serve(const LoopbackRequest& request, LoopbackResponse& response)
{
    auto reply = [&](int status, const QJsonObject& body) {
        response.status = status;
        response.setContent(text(body), "application/json");
    };
    auto notFound = [&] { reply(404, {{"error", "not_found"}}); };
    // A body that is empty, malformed or not a JSON object becomes an empty object, so the routes
    // below see missing keys rather than a parse error.
    const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object();
    // Checked before any routing, so the refusal applies to every path and method and leaves the
    // state unchanged. Only the key's presence counts, whatever its value.
    if (rejectChatActions && body.contains("chatActions")) {
        response.status = 400;
        response.setContent(LoopbackTutorServer::chatActionsRefusal(), "application/json");
        return;
    }

    // regex_match needs the whole path to fit and "[^/]+" stays within one segment. So this
    // pattern does not take the message paths, and "messages:log" fits logPath alone.
    static const std::regex threadPath("/api/tovo/threads/([^/]+)");
    static const std::regex messagesPath("/api/tovo/threads/([^/]+)/messages");
    static const std::regex logPath("/api/tovo/threads/([^/]+)/messages:log");
    static const std::regex messagePath("/api/tovo/threads/([^/]+)/messages/([^/]+)(/ui|/file-choice|/action)?");
    static const std::regex assessmentPath("/api/tovo/threads/([^/]+)/assessment/(propose|commit)");
    const std::string& path = request.path;
    const std::string& method = request.method;
    std::smatch match;

    if (path == "/api/tovo/bootstrap" && method == "GET") {
        QJsonObject bootstrap{{"profile", profile},
                              {"projections", QJsonArray()},
                              {"gates", QJsonObject{{"onboardingComplete", true}, {"webReady", true}}}};
        if (capabilities)
            bootstrap.insert("capabilities", *capabilities);
        return reply(200, bootstrap);
    }
    if (path == "/api/tovo/profile" && method == "GET")
        return reply(200, profile);
    // Each of the two sections is replaced whole, not merged: a "bot" holding only "tone" drops
    // the emoji and the other bot settings. Other keys in the body are ignored.
    if (path == "/api/tovo/profile" && method == "PUT") {
        for (const char* key : {"bot", "reminders"}) {
            if (body.contains(QLatin1String(key)))
                profile.insert(QLatin1String(key), body.value(QLatin1String(key)));
        }
        return reply(200, profile);
    }
    if (path == "/api/tovo/profile/file-choice" && method == "PUT") {
        // When the body lacks the key, the value is undefined, and QJsonObject::insert then
        // removes the key; the reply becomes an empty object for the same reason.
        profile.insert("chatFileChoice", body.value("chatFileChoice"));
        return reply(200, {{"chatFileChoice", body.value("chatFileChoice")}});
    }
    if (path == "/api/tovo/threads" && method == "GET") {
        QJsonArray list;
        for (const QJsonObject& thread : threads)
            list.append(thread);
        return reply(200, {{"threads", list}, {"count", list.size()}});
    }
    if (path == "/api/tovo/threads" && method == "POST") {
        QJsonObject thread = LoopbackTutorServer::thread(newId("thread-"), body.value("title").toString("New chat"));
        // Replaces the "study-topic" that thread() fills in; "general" stands in when the body
        // gives no string.
        thread.insert("kind", body.value("kind").toString("general"));
        threads.append(thread);
        return reply(200, {{"thread", thread}});
    }
    // Echoes the step and the payload; nothing is stored for either step.
    if (std::regex_match(path, match, assessmentPath) && method == "POST") {
        if (threadIndex(QString::fromStdString(match[1])) < 0)
            return notFound();
        return reply(200, {{"result", QJsonObject{{"step", QString::fromStdString(match[2])}, {"payload", body}}}});
    }
    if (std::regex_match(path, match, logPath) && method == "POST") {
        const QString threadId = QString::fromStdString(match[1]);
        if (threadIndex(threadId) < 0)
            return notFound();
        // Stores a single message without generating a reply, and does not consult the record of
        // earlier sends.
        return reply(200, {{"message", storeMessage(threadId, body.value("role").toString("user"), body)}});
    }
    if (std::regex_match(path, match, messagesPath)) {
        const QString threadId = QString::fromStdString(match[1]);
        if (threadIndex(threadId) < 0)
            return notFound();
        if (method == "GET") {
            QJsonArray list;
            for (const QJsonObject& message : messages.value(threadId))
                list.append(message);
            return reply(200, {{"messages", list}});
        }
        if (method == "POST") {
            const QString clientId = body.value("clientMessageId").toString();
            // A repeated client id gets the first reply again and stores nothing, so sending "c1"
            // twice leaves two messages, not four. The lookup goes by client id alone, not by
            // thread or text. A send without an id is always treated as new.
            if (!clientId.isEmpty() && sends.contains(clientId))
                return reply(200, sends.value(clientId));
            const QJsonObject answered = answer(threadId, body);
            if (!clientId.isEmpty())
                sends.insert(clientId, answered);
            return reply(200, answered);
        }
    }
    if (std::regex_match(path, match, messagePath)) {
        const QString threadId = QString::fromStdString(match[1]);
        const QString messageId = QString::fromStdString(match[2]);
        // Empty when the optional suffix did not take part in the match, which means the path
        // names the message itself.
        const std::string tail = match[3];
        if (threadIndex(threadId) < 0)
            return notFound();
        QList<QJsonObject>& stored = messages[threadId];
        const auto found = std::find_if(stored.begin(), stored.end(),
                                        [&](const QJsonObject& m) { return m.value("id").toString() == messageId; });
        if (found == stored.end())
            return notFound();
        if (tail.empty() && method == "PATCH") {
            found->insert("text", body.value("text"));
            // Copied before storeMessage() appends to the same list, since that may invalidate
            // `found`.
            QJsonObject edited = *found;
            // The new reply goes to the end of the log; the reply to the earlier text stays where
            // it was.
            const QJsonObject assistant =
                storeMessage(threadId, "assistant", {{"text", "Reply to: " + body.value("text").toString()}});
            return reply(200, {{"user", edited}, {"assistant", assistant}, {"quota", quota()}});
        }
        if (tail == "/ui" && method == "PATCH") {
            if (body.contains("ui"))
                found->insert("ui", body.value("ui"));
            else
                found->remove("ui");
            return reply(200, {{"message", *found}});
        }
        if (tail == "/file-choice" && method == "POST") {
            QJsonObject card = *found;
            card.insert("ui", QJsonObject{{"kind", "file_choice"}, {"state", "confirmed"}, {"answer", body}});
            *found = card;
            const QJsonObject assistant = storeMessage(threadId, "assistant", {{"text", "Searched."}});
            return reply(200, {{"card", card}, {"assistant", assistant}, {"quota", quota()}});
        }
        if (tail == "/action" && method == "POST") {
            // Anything but "cancel" counts as applied, a missing decision included.
            const QString outcome = body.value("decision").toString() == "cancel" ? "cancelled" : "applied";
            const QJsonObject card{{"kind", "action_proposal"},
                                   {"proposalId", body.value("proposalId")},
                                   {"state", outcome}};
            found->insert("ui", card);
            return reply(200, {{"outcome", outcome}, {"card", card}, {"message", *found}});
        }
    }
    if (std::regex_match(path, match, threadPath)) {
        const qsizetype index = threadIndex(QString::fromStdString(match[1]));
        if (index < 0)
            return notFound();
        if (method == "PATCH") {
            threads[index].insert("title", body.value("title"));
            threads[index].insert("titleManuallySet", true);
            return reply(200, {{"thread", threads.at(index)}});
        }
        if (method == "DELETE") {
            // Must come before removeAt(): afterwards the index refers to the next thread or to
            // none, and the id needed here is gone.
            messages.remove(threads.at(index).value("id").toString());
            threads.removeAt(index);
            response.status = 204;
            return;
        }
    }
    // Reached by unknown paths and by known paths with a method they do not serve. The body stays
    // empty, unlike the JSON error sent for an unknown thread or message.
    response.status = 404;
}

LoopbackTutorServer::LoopbackTutorServer(LoopbackServer& http) : impl_(std::make_shared<Impl>())
{
    // The handler holds its own reference to the state, so the route keeps working if this object
    // is destroyed before the HTTP server.
    http.handleRegex("*", "/api/tovo/.*", [impl = impl_](const LoopbackRequest& request, LoopbackResponse& response) {
        // Held for the whole request, so requests are served one at a time and accessors see a
        // request's changes either complete or not at all.
        std::lock_guard lock(impl->mutex);
        // rfind() with position 0 tests for a prefix. A request refused here does not use up a
        // queued fault.
        if (request.header("Authorization").rfind("Bearer ", 0) != 0) {
            response.status = 401;
            return;
        }
        const std::optional<Fault> fault = impl->takeFault(request);
        if (fault && fault->kind == Fault::Kind::answer) {
            response.status = fault->status;
            response.setContent(fault->body, "application/json");
            return;
        }
        impl->serve(request, response);
        // Set after serve(), so the change has taken effect although the client gets only half of
        // the reply. A retry with the same client message id then receives the stored first reply.
        if (fault)
            response.truncateBody = true;
    });
}

LoopbackTutorServer::~LoopbackTutorServer() = default;

QJsonObject LoopbackTutorServer::thread(const QString& id, const QString& title)
{
    return {{"id", id},           {"userId", "u1"},         {"agentId", "mentor"},  {"title", title},
            {"kind", "study-topic"}, {"status", "active"},   {"runtime", "agent"},   {"runtimeSessionId", "rs-" + id},
            {"createdAt", timestamp}, {"updatedAt", timestamp}};
}

// Only the role "user" is inbound; every other role, "assistant" for one, is outbound.
QJsonObject LoopbackTutorServer::message(const QString& id, const QString& threadId, const QString& role,
                                         const QString& text_)
{
    return {{"id", id},
            {"threadId", threadId},
            {"direction", role == "user" ? "inbound" : "outbound"},
            {"role", role},
            {"text", text_},
            {"createdAt", timestamp}};
}

std::string LoopbackTutorServer::chatActionsRefusal()
{
    return R"({"error":"invalid_request","issues":[{"code":"unrecognized_keys","keys":["chatActions"]}]})";
}

void LoopbackTutorServer::addThread(const QJsonObject& thread)
{
    std::lock_guard lock(impl_->mutex);
    impl_->threads.append(thread);
}

QStringList LoopbackTutorServer::threadIds() const
{
    std::lock_guard lock(impl_->mutex);
    QStringList ids;
    for (const QJsonObject& thread : impl_->threads)
        ids.append(thread.value("id").toString());
    return ids;
}

QList<QJsonObject> LoopbackTutorServer::messages(const QString& threadId) const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->messages.value(threadId);
}

// Replaces the whole object; with nullopt, later bootstrap replies leave the key out.
void LoopbackTutorServer::setCapabilities(const std::optional<QJsonObject>& capabilities)
{
    std::lock_guard lock(impl_->mutex);
    impl_->capabilities = capabilities;
}

QJsonObject LoopbackTutorServer::profile() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->profile;
}

void LoopbackTutorServer::setRejectChatActions(bool reject)
{
    std::lock_guard lock(impl_->mutex);
    impl_->rejectChatActions = reject;
}

void LoopbackTutorServer::failNext(const std::string& method, const std::string& pathPattern, Fault fault)
{
    std::lock_guard lock(impl_->mutex);
    // The pattern is compiled here, so an invalid one throws in the caller and queues nothing.
    // Queuing the same fault twice makes the next two matching requests fail.
    impl_->faults.push_back({method, std::regex(pathPattern), std::move(fault)});
}

} // namespace sorvel::testing
