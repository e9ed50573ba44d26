#include "SorvelDomain/Diagnostics/LaunchTrace.h"

#include <QFile>
#include <QSet>
#include <ctime>
#include <mutex>
#include <optional>
#include <unistd.h>

namespace sorvel {

namespace {

struct State {
    std::mutex mutex;
    QSet<LaunchTrace::Milestone> open;
    QMap<QString, qint64> reachedMs;
    bool began = false;
    bool reported = false;
};

State& state()
{
    static State instance;
    return instance;
}

} // namespace

qint64 LaunchTrace::millisecondsSinceProcessStart()
{
    // Field 22 of /proc/self/stat is the start time in clock ticks after boot.
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0)
        return -1;
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    // After the command name, field 3 is at index 0, so field 22 is at index 19.
    if (fields.size() <= 19)
        return -1;
    bool ok = false;
    const qint64 startTicks = fields.at(19).toLongLong(&ok);
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    timespec now{};
    if (!ok || ticksPerSecond <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return -1;
    const double nowMs = double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
    return qint64(nowMs - double(startTicks) * 1000.0 / double(ticksPerSecond));
}

void LaunchTrace::begin()
{
    const qint64 t = millisecondsSinceProcessStart();
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.began)
        return;
    s.began = true;
    s.reachedMs.insert(QStringLiteral("init"), t);
    s.open = {Milestone::auth, Milestone::firstResponse, Milestone::homeCached, Milestone::home};
}

void LaunchTrace::mark(Milestone milestone)
{
    std::optional<Report> report;
    {
        State& s = state();
        std::lock_guard lock(s.mutex);
        if (!s.open.remove(milestone))
            return;
        s.reachedMs.insert(toRaw(milestone), millisecondsSinceProcessStart());
        if (milestone == Milestone::home && !s.reported) {
            s.reported = true;
            report = Report{s.reachedMs, qEnvironmentVariable("ActivePrewarm") == QLatin1String("1")};
        }
    }
    if (report)
        sink().deliver(*report);
}

void LaunchTrace::suppressReport()
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.reported = true;
}

DiagnosticSink<LaunchTrace::Report>& LaunchTrace::sink()
{
    static DiagnosticSink<Report> instance;
    return instance;
}

} // namespace sorvel
