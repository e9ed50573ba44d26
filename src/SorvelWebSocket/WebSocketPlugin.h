/*
 * Makes QWebSocket links available as a Qt plugin: a host that loads it asks create() for each
 * link, parented to a context.
 */
#pragma once

#include "SorvelRealtimeAdapter/SocketIo/WebSocketLink.h"

namespace sorvel {

// QWebSocket behind WebSocketLinks.
class WebSocketPlugin : public QObject, public socketio::WebSocketLinks {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID SORVEL_WEB_SOCKET_LINKS_IID)
    Q_INTERFACES(sorvel::socketio::WebSocketLinks)

public:
    socketio::WebSocketLink* create(QObject* context, socketio::WebSocketLink::Handlers handlers) override;
};

} // namespace sorvel
