#pragma once

#include "support/LoopbackServer.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace sorvel::testing {

// The tutor back end in memory, answering every endpoint under "/api/tovo/" of a loopback server:
// bootstrap and profile (with the file-choice preference), threads (create, list, rename, delete),
// messages (list, send, edit, log, interface update), file-choice answers, action decisions and
// assessment propose and commit. Every request needs a bearer token (else 401); an unknown thread
// is 404 {"error":"not_found"}.
//
// A send is kept once per client message id: a repeat answers the first reply and stores nothing.
// The assistant answers "Reply to: <text>". With rejectChatActions set, a body holding
// "chatActions" is refused with 400 and the server's unknown-key refusal.
//
// Faults: failNext queues one fault for the next request of a method whose path matches a regular
// expression; it answers in the server's place, or serves the request and cuts its reply off
// midway (the state changes, the client loses the answer).
class LoopbackTutorServer {
public:
    struct Fault {
        enum class Kind { answer, serveThenTruncate };
        Kind kind = Kind::answer;
        int status = 500;
        std::string body;

        static Fault answer(int status, std::string body = {}) { return {Kind::answer, status, std::move(body)}; }
        static Fault serveThenTruncate() { return {Kind::serveThenTruncate, 0, {}}; }
    };

    // Installs itself as the handler of every "/api/tovo/" request of `http`.
    explicit LoopbackTutorServer(LoopbackServer& http);
    ~LoopbackTutorServer();
    LoopbackTutorServer(const LoopbackTutorServer&) = delete;
    LoopbackTutorServer& operator=(const LoopbackTutorServer&) = delete;

    // ---- building blocks ----

    // A thread with every required member.
    static QJsonObject thread(const QString& id, const QString& title = QStringLiteral("Thread"));
    // A message with every required member; role "user", "assistant", "system" or "tool".
    static QJsonObject message(const QString& id, const QString& threadId, const QString& role, const QString& text);
    // The refusal of a body that holds "chatActions".
    static std::string chatActionsRefusal();

    // ---- state ----

    void addThread(const QJsonObject& thread);
    QStringList threadIds() const;
    // Stored messages of a thread, in order.
    QList<QJsonObject> messages(const QString& threadId) const;
    // The bootstrap's "capabilities"; nothing leaves the key out.
    void setCapabilities(const std::optional<QJsonObject>& capabilities);
    QJsonObject profile() const;
    void setRejectChatActions(bool reject);

    void failNext(const std::string& method, const std::string& pathPattern, Fault fault);

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

} // namespace sorvel::testing
