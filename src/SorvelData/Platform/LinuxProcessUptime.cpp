#include "SorvelData/Platform/LinuxProcessUptime.h"

#include <QFile>
#include <unistd.h>

namespace sorvel {

namespace {

std::optional<std::chrono::nanoseconds> readStartAfterBoot(const QString& statFilePath)
{
    QFile stat(statFilePath);
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = stat.readAll();
    // The command name may hold spaces and parentheses; the fields resume after the last ")".
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    // Field 3 (the state) is at index 0, so field 22 (start time in clock ticks) is at index 19.
    if (fields.size() <= 19)
        return std::nullopt;
    bool ok = false;
    const qint64 ticks = fields.at(19).toLongLong(&ok);
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    if (!ok || ticks < 0 || ticksPerSecond <= 0)
        return std::nullopt;
    constexpr qint64 nanosPerSecond = 1'000'000'000;
    return std::chrono::nanoseconds(ticks / ticksPerSecond * nanosPerSecond
                                    + ticks % ticksPerSecond * nanosPerSecond / ticksPerSecond);
}

} // namespace

LinuxProcessUptime::LinuxProcessUptime(std::shared_ptr<Clock> clock, const QString& statFilePath)
    : clock_(std::move(clock)), startedAfterBoot_(readStartAfterBoot(statFilePath))
{
}

std::optional<std::chrono::milliseconds> LinuxProcessUptime::sinceStart() const
{
    if (!startedAfterBoot_)
        return std::nullopt;
    return std::chrono::duration_cast<std::chrono::milliseconds>(clock_->uptime() - *startedAfterBoot_);
}

} // namespace sorvel
