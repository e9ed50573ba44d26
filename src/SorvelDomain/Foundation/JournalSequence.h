#pragma once

#include <QJsonValue>

namespace sorvel::journal {

// A journal record's sequence: an unsigned 64-bit number in JSON. Absent or null reads as 0;
// beyond the signed range a JSON number arrives as a double and the nearest one in range is taken.
quint64 decodeSequence(const QJsonValue& value);
QJsonValue encodeSequence(quint64 sequence);

} // namespace sorvel::journal
