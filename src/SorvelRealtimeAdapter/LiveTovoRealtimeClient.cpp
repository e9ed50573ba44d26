/*
 * Keeps a Socket.IO connection on a thread of its own and passes the events read from it to
 * observers. The public methods only post calls to the Actor living on that thread, so its state
 * needs no lock and calls take effect after they return. Starting fetches a token, then opens the
 * connection; a timer renews the token by replacing the connection, and a refused token forces a
 * fresh one. Subscriptions reach the Actor through Link, which the destructor empties before it
 * takes the Actor down.
 */
#include "SorvelRealtimeAdapter/LiveTovoRealtimeClient.h"

#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Log.h"
#include "SorvelRealtimeAdapter/SocketIo/SocketIoConnection.h"
#include "SorvelRealtimeAdapter/TovoRealtimeEvents.h"

#include <QJsonArray>
#include <QThread>
#include <map>
#include <mutex>

namespace sorvel {

namespace {

const QString tokenRefusal = QStringLiteral("tovo-auth-token-invalid");

} // namespace

struct LiveTovoRealtimeClient::Link {
    // Guards actor below, which is null once the client is being destroyed. Subscriptions hold
    // Link weakly and may outlive the client.
    std::mutex mutex;
    Actor* actor = nullptr;
};

class LiveTovoRealtimeClient::Actor final : public QObject {
public:
    Actor(QUrl baseURL, QString sessionId, std::shared_ptr<TokenProvider> tokenProvider, std::shared_ptr<Clock> clock,
          std::shared_ptr<RandomSource> random)
        : baseURL_(std::move(baseURL)), sessionId_(std::move(sessionId)), tokenProvider_(std::move(tokenProvider)),
          clock_(std::move(clock)), random_(std::move(random))
    {
    }

    void connectIfNeeded()
    {
        if (isStarted_) {
            // A server that sent the client away is not retried by itself; asking again does.
            if (serverDisconnected_ && !tokenFetch_.isValid())
                reconnect(false);
            return;
        }
        // Set before the token arrives, so a second start meanwhile does not begin another fetch.
        // It is taken back when the provider has no token, so that a later start tries again.
        isStarted_ = true;
        fetchToken(false, [this](const std::optional<QString>& token) {
            if (token && isStarted_)
                connectWith(*token);
            else
                isStarted_ = false;
        });
    }

    // Returns to the state before the first start. Observers are dropped as well, so whoever wants
    // events after a later start has to observe again.
    void stopAll()
    {
        tokenRefresh_.cancel();
        tokenRefresh_ = {};
        tokenFetch_.cancel();
        tokenFetch_ = {};
        connection_.reset();
        activeThreadId_.reset();
        joinedThreadId_.reset();
        isStarted_ = false;
        serverDisconnected_ = false;
        observers_.clear();
    }

    void setActiveThread(const std::optional<QString>& threadId)
    {
        // Remembered even while disconnected; the join is then sent by the connected handler.
        activeThreadId_ = threadId;
        syncThreadMembership();
    }

    void addObserver(const QUuid& key, Handler handler) { observers_.emplace(key, std::move(handler)); }
    void removeObserver(const QUuid& key) { observers_.erase(key); }

private:
    template <class Then>
    void fetchToken(bool forceRefresh, Then then)
    {
        // One fetch runs at a time: a newer request replaces the one under way, whose continuation
        // is dropped.
        tokenFetch_.cancel();
        tokenFetch_ = runTask(
            this, [provider = tokenProvider_, forceRefresh] { return provider->idToken(forceRefresh); },
            [this, then](const std::optional<QString>& token) {
                // Cleared before the continuation runs, so that connectIfNeeded does not take the
                // finished fetch for one under way.
                tokenFetch_ = {};
                then(token);
            },
            [this](const std::exception_ptr&) { tokenFetch_ = {}; });
    }

    void connectWith(const QString& token)
    {
        serverDisconnected_ = false;
        // The token is fixed in the headers when the connection is made, which is why a renewed
        // token needs a new Connection.
        socketio::ConnectionOptions options{
            .origin = baseURL_,
            .headers = {{QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + token.toUtf8()}},
            .auth = QJsonObject{{QStringLiteral("sessionId"), sessionId_}},
            .clock = clock_,
            .random = random_,
        };
        connection_ = std::make_unique<socketio::Connection>(
            this, std::move(options),
            socketio::Connection::Handlers{
                .connected =
                    [this] {
                        // A successful connection allows one forced refresh again for the next
                        // refusal.
                        authRefreshAttempted_ = false;
                        syncThreadMembership();
                        publish({TovoRealtimeEvent::ConnectionChanged{true}});
                    },
                .disconnected =
                    [this](const QString&, bool willReconnect) {
                        // Forgetting the joined thread makes syncThreadMembership send the join
                        // again once the connection is back.
                        joinedThreadId_.reset();
                        serverDisconnected_ = !willReconnect;
                        publish({TovoRealtimeEvent::ConnectionChanged{false}});
                    },
                .error = [this](const QString& detail) { handleSocketError(detail); },
                .protocolError =
                    [](const QString& detail) {
                        Log::error(QStringLiteral("tovo.realtime.error"), {{QStringLiteral("detail"), detail}});
                    },
                .event = [this](const QString& name, const QJsonArray& items) { handleEvent(name, items); },
            });
        connection_->open();
        restartTokenRefresh();
    }

    void reconnect(bool forceRefresh)
    {
        if (!isStarted_) {
            authRefreshAttempted_ = false;
            return;
        }
        fetchToken(forceRefresh, [this](const std::optional<QString>& token) {
            // Without a token the present connection is left as it is, and a later refusal may
            // force a refresh again.
            if (!token || !isStarted_) {
                authRefreshAttempted_ = false;
                return;
            }
            // Read before the reset, so observers hear of a loss only if they had a live
            // connection to lose.
            const bool wasConnected = connection_ && connection_->isConnected();
            connection_.reset();
            joinedThreadId_.reset();
            if (wasConnected)
                publish({TovoRealtimeEvent::ConnectionChanged{false}});
            connectWith(*token);
        });
    }

    // Each pass schedules the next before renewing, so a renewal that finds no token keeps the
    // loop going; a successful one starts the period over.
    void restartTokenRefresh()
    {
        tokenRefresh_.cancel();
        tokenRefresh_ = runTask(
            this, [clock = clock_] { clock->sleep(LiveTovoRealtimeClient::tokenRenewalPeriod); },
            [this] {
                restartTokenRefresh();
                reconnect(false);
            },
            "tovo.realtime.tokenRenewal.wait");
    }

    void handleSocketError(const QString& detail)
    {
        Log::error(QStringLiteral("tovo.realtime.error"), {{QStringLiteral("detail"), detail}});
        // The first refusal fetches a fresh token; a second one before any successful connection
        // is only logged, which keeps a token that stays refused from causing an endless round of
        // reconnects.
        if (detail.contains(tokenRefusal) && !authRefreshAttempted_) {
            authRefreshAttempted_ = true;
            reconnect(true);
        }
    }

    // Brings the joined thread in line with the active one. With A joined and B active it leaves
    // A, then joins B; with none active it only leaves A; with A active it sends nothing.
    void syncThreadMembership()
    {
        if (!connection_ || !connection_->isConnected())
            return;
        if (joinedThreadId_ && activeThreadId_ != joinedThreadId_) {
            connection_->emitEvent(QStringLiteral("tovo:thread:leave"), *joinedThreadId_);
            joinedThreadId_.reset();
        }
        if (activeThreadId_ && activeThreadId_ != joinedThreadId_) {
            connection_->emitEvent(QStringLiteral("tovo:thread:join"), *activeThreadId_);
            joinedThreadId_ = activeThreadId_;
        }
    }

    void handleEvent(const QString& name, const QJsonArray& items)
    {
        // Events that cannot be read as a TovoRealtimeEvent are dropped without reaching
        // observers.
        const std::optional<TovoRealtimeEvent> event = readTovoRealtimeEvent(name, items);
        if (!event)
            return;
        publish(*event);
    }

    // Handlers run right here on the realtime thread, not on the one that called observe(), so a
    // slow handler holds up the socket's work.
    void publish(const TovoRealtimeEvent& event)
    {
        // Registration and removal are queued to this thread, so the map holds still meanwhile.
        for (const auto& [key, handler] : observers_)
            handler(event);
    }

    QUrl baseURL_;
    QString sessionId_;
    std::shared_ptr<TokenProvider> tokenProvider_;
    std::shared_ptr<Clock> clock_;
    std::shared_ptr<RandomSource> random_;

    std::unique_ptr<socketio::Connection> connection_;
    std::optional<QString> activeThreadId_;
    // The thread last joined on the present connection; activeThreadId_ is the one wanted.
    std::optional<QString> joinedThreadId_;
    bool isStarted_ = false;
    bool authRefreshAttempted_ = false;
    bool serverDisconnected_ = false;
    TaskHandle tokenFetch_;
    TaskHandle tokenRefresh_;
    std::map<QUuid, Handler> observers_;
};

LiveTovoRealtimeClient::LiveTovoRealtimeClient(QUrl baseURL, QString sessionId, std::shared_ptr<TokenProvider> tokenProvider,
                                               std::shared_ptr<Clock> clock, std::shared_ptr<RandomSource> random)
    : baseURL_(baseURL), sessionId_(sessionId), thread_(std::make_unique<QThread>()), link_(std::make_shared<Link>())
{
    thread_->setObjectName(QStringLiteral("tovo.realtime"));
    actor_ = new Actor(std::move(baseURL), std::move(sessionId), std::move(tokenProvider), std::move(clock), std::move(random));
    // Works because the Actor has no parent. It is moved before the thread starts, and calls
    // posted from then on run there.
    actor_->moveToThread(thread_.get());
    link_->actor = actor_;
    thread_->start();
}

LiveTovoRealtimeClient::~LiveTovoRealtimeClient()
{
    {
        // From here on subscriptions find no Actor and post nothing. The lock is released before
        // the blocking call below: a handler on the realtime thread may be waiting for it to drop
        // a subscription, and the two would wait for each other.
        std::lock_guard lock(link_->mutex);
        link_->actor = nullptr;
    }
    Actor* actor = actor_;
    if (QThread::currentThread() == thread_.get()) {
        // Dropped by one of its own subscribers: the thread cannot be waited for from inside.
        actor->stopAll();
        // Carried out as the thread finishes, after the running handler has returned.
        actor->deleteLater();
        thread_->quit();
        // The QThread must outlive its own run, so it is released from the unique_ptr and deletes
        // itself once finished; destroying a running QThread aborts the program.
        QObject::connect(thread_.get(), &QThread::finished, thread_.get(), &QObject::deleteLater);
        (void)thread_.release();
        return;
    }
    // Sockets are deleted on the thread they belong to, before it ends.
    postCall(
        actor,
        [actor] {
            actor->stopAll();
            const QObjectList children = actor->children(); // deleting one edits the list
            qDeleteAll(children);
        },
        Qt::BlockingQueuedConnection);
    // Once the wait is over nothing runs on that thread, so the Actor can be deleted from this
    // one.
    thread_->quit();
    thread_->wait();
    delete actor;
}

void LiveTovoRealtimeClient::start()
{
    postCall(actor_, [actor = actor_] { actor->connectIfNeeded(); });
}

void LiveTovoRealtimeClient::stop()
{
    postCall(actor_, [actor = actor_] { actor->stopAll(); });
}

void LiveTovoRealtimeClient::setActiveThread(const std::optional<QString>& threadId)
{
    postCall(actor_, [actor = actor_, threadId] { actor->setActiveThread(threadId); });
}

std::shared_ptr<TovoRealtimeSubscription> LiveTovoRealtimeClient::observe(Handler handler)
{
    const QUuid key = QUuid::createUuid();
    // Registration is queued, so events published before it runs are missed; calling observe()
    // before start() on the same thread registers the handler first.
    postCall(actor_, [actor = actor_, key, handler = std::move(handler)]() mutable { actor->addObserver(key, std::move(handler)); });
    return std::make_shared<TovoRealtimeSubscription>([link = std::weak_ptr<Link>(link_), key] {
        const std::shared_ptr<Link> live = link.lock();
        if (!live)
            return;
        // Held while posting, so the destructor cannot clear the pointer and delete the Actor
        // between the test and the post. The removal is queued too, so the handler may still be
        // called until it runs.
        std::lock_guard lock(live->mutex);
        if (Actor* actor = live->actor)
            postCall(actor, [actor, key] { actor->removeObserver(key); });
    });
}

} // namespace sorvel
