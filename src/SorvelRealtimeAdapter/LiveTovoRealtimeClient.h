#pragma once

#include "SorvelData/Rest/TokenProvider.h"
#include "SorvelDomain/Repositories/TovoRealtimeClient.h"

#include <QUrl>
#include <QUuid>
#include <map>
#include <mutex>

namespace sorvel {

// The tutor's realtime socket for one signed-in user: made with the API base URL, the device
// session id and the token provider, and connected by the session's bootstrap. Creation does not
// connect. The socket itself comes with the realtime adapter; until then start() only records that
// the channel was asked for, and no event is delivered.
class LiveTovoRealtimeClient final : public TovoRealtimeClientProtocol {
public:
    LiveTovoRealtimeClient(QUrl baseURL, QString sessionId, std::shared_ptr<TokenProvider> tokenProvider);

    const QUrl& baseURL() const { return baseURL_; }
    const QString& sessionId() const { return sessionId_; }
    bool isStarted() const;
    std::optional<QString> activeThreadId() const;
    qsizetype observerCount() const;

    void start() override;
    void stop() override;
    void setActiveThread(const std::optional<QString>& threadId) override;
    std::shared_ptr<TovoRealtimeSubscription> observe(Handler handler) override;

private:
    struct State {
        std::mutex mutex;
        bool started = false;
        std::optional<QString> activeThread;
        std::map<QUuid, Handler> handlers;
    };
    QUrl baseURL_;
    QString sessionId_;
    std::shared_ptr<TokenProvider> tokenProvider_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace sorvel
