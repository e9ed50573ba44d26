#pragma once

#include "SorvelDomain/Flashcards/FSRSScheduler.h"

#include <QJsonObject>

namespace sorvel::testing {

// Cards and parameters as the ts-fsrs peers in tests/peers read them (dates in milliseconds since
// the epoch, snake_case keys, the state as its number).
QJsonObject fsrsCardJson(const FSRSScheduler::Card& card);
QJsonObject fsrsParametersJson(const FSRSParameters& parameters);

inline qint64 milliseconds(FSRSInstant instant) { return instant.time_since_epoch().count(); }
inline FSRSInstant fsrsInstant(qint64 milliseconds) { return FSRSInstant(std::chrono::milliseconds(milliseconds)); }

} // namespace sorvel::testing
