#pragma once

#include "SorvelDomain/Repositories/TovoRealtimeClient.h"

#include <QJsonArray>
#include <QString>
#include <optional>

namespace sorvel {

// How the realtime client reads one Socket.IO event of the tutor, from its name and its items:
// "tovo:message:delta" (a reply piece), "tovo:message" ({"threadId", "message"}: a stored message,
// kept only when it names the thread it came for) and "tovo:thread" ({"thread"}: a thread's record).
// Nothing for any other event or a payload that does not read (logged, except a delta, whose gap the
// reducer notices). Never throws.
std::optional<TovoRealtimeEvent> readTovoRealtimeEvent(const QString& name, const QJsonArray& items);

} // namespace sorvel
