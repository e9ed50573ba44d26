/*
 * Writes paired begin and end lines to a logging category. The caller keeps the interval that
 * begin() returns and passes it to end(), since no list of open intervals is held here.
 */
#include "SorvelDomain/Diagnostics/Signposts.h"

#include <QLoggingCategory>
#include <atomic>

Q_LOGGING_CATEGORY(sorvelSignposts, "app.sorvel.desktop.signposts", QtWarningMsg)

namespace sorvel {

namespace {
// Relaxed increments are enough because only uniqueness matters. Counting from 1 leaves 0 to a
// default-made interval.
std::atomic<quint64> nextId{1};
} // namespace

const QLoggingCategory& Signposts::category()
{
    return sorvelSignposts();
}

Signposts::Interval Signposts::begin(const QString& name)
{
    // The id is drawn even while logging is off, so the interval is complete if the category is
    // turned on before its end.
    const Interval interval{name, nextId.fetch_add(1, std::memory_order_relaxed)};
    if (sorvelSignposts().isDebugEnabled())
        qCDebug(sorvelSignposts).noquote() << QStringLiteral("begin %1 id=%2").arg(interval.name).arg(interval.id);
    return interval;
}

void Signposts::end(const Interval& interval)
{
    if (sorvelSignposts().isDebugEnabled())
        qCDebug(sorvelSignposts).noquote() << QStringLiteral("end %1 id=%2").arg(interval.name).arg(interval.id);
}

} // namespace sorvel
