#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <utility>

namespace sorvel::socketio {

// One WebSocket client link, made by the "SorvelWebSocket" plugin (Qt WebSockets) so that the
// program starts without Qt Network. It lives on its context's thread and calls its handlers there.
class WebSocketLink {
public:
    struct Handlers {
        std::function<void(const QString& frame)> text;
        std::function<void()> binary;
        std::function<void(const QString& detail)> error;
        // The link is down (refused, lost or closed by the server).
        std::function<void()> closed;
    };

    // Opens the link to `url` with the given request headers.
    virtual void open(const QUrl& url, const QList<std::pair<QByteArray, QByteArray>>& headers) = 0;
    // Sends a text frame; nothing once the link is down.
    virtual void sendText(const QString& frame) = 0;
    // Sends `lastFrame` (when not empty), closes the link and goes; no handler is called afterwards.
    virtual void close(const QString& lastFrame) = 0;
    // Drops the link at once and goes; no handler is called afterwards.
    virtual void abort() = 0;

protected:
    ~WebSocketLink() = default;
};

// The plugin's root: makes links.
class WebSocketLinks {
public:
    virtual ~WebSocketLinks() = default;
    // A link not yet opened, owned by `context` until it closes.
    virtual WebSocketLink* create(QObject* context, WebSocketLink::Handlers handlers) = 0;
};

} // namespace sorvel::socketio

#define SORVEL_WEB_SOCKET_LINKS_IID "app.sorvel.desktop.WebSocketLinks/1"
Q_DECLARE_INTERFACE(sorvel::socketio::WebSocketLinks, SORVEL_WEB_SOCKET_LINKS_IID)
