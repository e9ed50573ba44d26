#pragma once

#include "SorvelData/Rest/TokenProvider.h"
#include "SorvelDomain/Repositories/TovoRealtimeClient.h"

#include <QUrl>
#include <memory>

class QThread;

namespace sorvel {

class Clock;
class RandomSource;

// The tutor's realtime socket for one signed-in user: made with the API base URL, the device
// session id and the token provider, and connected by the session's bootstrap. Creation does not
// connect. The socket, its state, the decoding and the subscribers' calls all live on one thread of
// the client's own, so handlers are called there, in the order the events arrived. The token is
// renewed every 45 minutes and once after the server refuses it; waits run on `clock`.
class LiveTovoRealtimeClient final : public TovoRealtimeClientProtocol {
public:
    LiveTovoRealtimeClient(QUrl baseURL, QString sessionId, std::shared_ptr<TokenProvider> tokenProvider,
                           std::shared_ptr<Clock> clock, std::shared_ptr<RandomSource> random);
    ~LiveTovoRealtimeClient() override;
    LiveTovoRealtimeClient(const LiveTovoRealtimeClient&) = delete;
    LiveTovoRealtimeClient& operator=(const LiveTovoRealtimeClient&) = delete;

    const QUrl& baseURL() const { return baseURL_; }
    const QString& sessionId() const { return sessionId_; }

    void start() override;
    // Closes the socket and forgets the active thread and every subscriber; none of them hears of it.
    void stop() override;
    void setActiveThread(const std::optional<QString>& threadId) override;
    std::shared_ptr<TovoRealtimeSubscription> observe(Handler handler) override;

    // How long the token serves before it is renewed.
    static constexpr std::chrono::seconds tokenRenewalPeriod{2700};

private:
    class Actor;
    struct Link;
    QUrl baseURL_;
    QString sessionId_;
    std::unique_ptr<QThread> thread_;
    Actor* actor_ = nullptr;
    // Lets subscriptions outlive the client: their cancel reaches the actor only while it lives.
    std::shared_ptr<Link> link_;
};

} // namespace sorvel
