#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>
#include <optional>

namespace sorvel {

// The moment a wall-clock time of `day` names in `zone`. A time skipped by a clock change gives the
// first moment after the gap; a time that happens twice gives its first occurrence. Nothing when the
// zone cannot tell.
std::optional<QDateTime> resolveWallTime(QDate day, QTime time, const QTimeZone& zone);

} // namespace sorvel
