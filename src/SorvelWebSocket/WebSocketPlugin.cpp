/*
 * Turns a QWebSocket into a link that reports through four handlers: text, binary, error and
 * closed. The constructor wires the socket's signals to them and open() connects with the caller's
 * headers. Either close() or abort() ends the link: it goes silent and is deleted later, so its
 * pointer must not be used afterwards.
 */
#include "SorvelWebSocket/WebSocketPlugin.h"

#include <QNetworkRequest>
#include <QWebSocket>

namespace sorvel {

namespace {

class QtWebSocketLink final : public QWebSocket, public socketio::WebSocketLink {
public:
    QtWebSocketLink(QObject* context, Handlers handlers)
        : QWebSocket(QString(), QWebSocketProtocol::VersionLatest, context), handlers_(std::move(handlers))
    {
        connect(this, &QWebSocket::textMessageReceived, this, [this](const QString& frame) { handlers_.text(frame); });
        // Only the arrival of a binary frame is passed on; its bytes are dropped.
        connect(this, &QWebSocket::binaryMessageReceived, this, [this](const QByteArray&) { handlers_.binary(); });
        connect(this, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                [this](QAbstractSocket::SocketError) { handlers_.error(errorString()); });
        connect(this, &QWebSocket::stateChanged, this, [this](QAbstractSocket::SocketState state) {
            if (state == QAbstractSocket::UnconnectedState)
                handlers_.closed();
        });
    }

    void open(const QUrl& url, const QList<std::pair<QByteArray, QByteArray>>& headers) override
    {
        QNetworkRequest request(url);
        for (const auto& [name, value] : headers)
            request.setRawHeader(name, value);
        QWebSocket::open(request);
    }

    void sendText(const QString& frame) override { sendTextMessage(frame); }

    void close(const QString& lastFrame) override
    {
        // Drops the signal connections first, so the change to UnconnectedState caused by this
        // close does not call the closed handler.
        disconnect();
        // Frames keep their order on the link: the last one goes before the close.
        if (!lastFrame.isEmpty())
            sendTextMessage(lastFrame);
        flush();
        QWebSocket::close();
        // Deferred, because a handler may call this while the socket is still emitting the signal
        // that led to it.
        deleteLater();
    }

    void abort() override
    {
        disconnect();
        QWebSocket::abort();
        deleteLater();
    }

private:
    Handlers handlers_;
};

} // namespace

socketio::WebSocketLink* WebSocketPlugin::create(QObject* context, socketio::WebSocketLink::Handlers handlers)
{
    // The context becomes the QObject parent and deletes a link that is still alive when it goes
    // itself.
    return new QtWebSocketLink(context, std::move(handlers));
}

} // namespace sorvel
