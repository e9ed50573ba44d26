/*
 * Times a launch by milestone and hands out at most one report of it. begin() stores the starting
 * time and opens a signpost interval per milestone; mark() closes one interval and stores its
 * time, and marking home copies the times gathered so far into the report. The trace state and the
 * uptime source are shared by all threads, each behind its own lock.
 */
#include "SorvelDomain/Diagnostics/LaunchTrace.h"

#include "SorvelDomain/Diagnostics/Signposts.h"

#include <QMap>
#include <mutex>
#include <optional>

namespace sorvel {

namespace {

struct State {
    std::mutex mutex;
    // The milestones begun and not yet marked, each with its open interval.
    QMap<LaunchTrace::Milestone, Signposts::Interval> open;
    QMap<QString, qint64> reachedMs;
    bool began = false;
    // Also set by suppressReport(), so true means that no further report will be made, not that
    // one was sent.
    bool reported = false;
};

State& state()
{
    static State instance;
    return instance;
}

// Its own lock: mark() asks for the time while it holds the state's.
struct UptimeSource {
    std::mutex mutex;
    std::shared_ptr<const ProcessUptime> uptime;
};

UptimeSource& uptimeSource()
{
    static UptimeSource instance;
    return instance;
}

QString intervalName(LaunchTrace::Milestone milestone)
{
    return QStringLiteral("launch.") + toRaw(milestone);
}

} // namespace

qint64 LaunchTrace::millisecondsSinceProcessStart()
{
    // The source is copied under its lock and asked after the lock is released; the copy keeps it
    // alive if another thread replaces it meanwhile.
    std::shared_ptr<const ProcessUptime> uptime;
    {
        UptimeSource& source = uptimeSource();
        const std::lock_guard lock(source.mutex);
        uptime = source.uptime;
    }
    const auto elapsed = uptime ? uptime->sinceStart() : std::nullopt;
    return elapsed ? qint64(elapsed->count()) : -1;
}

void LaunchTrace::setProcessUptime(std::shared_ptr<const ProcessUptime> uptime)
{
    UptimeSource& source = uptimeSource();
    const std::lock_guard lock(source.mutex);
    source.uptime = std::move(uptime);
}

void LaunchTrace::begin()
{
    // Taken before the lock, so waiting for the lock does not add to the "init" time. A repeated
    // call discards it.
    const qint64 t = millisecondsSinceProcessStart();
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.began)
        return;
    s.began = true;
    s.reachedMs.insert(QStringLiteral("init"), t);
    for (const Milestone milestone : {Milestone::auth, Milestone::firstResponse, Milestone::homeCached, Milestone::home})
        s.open.insert(milestone, Signposts::begin(intervalName(milestone)));
}

void LaunchTrace::mark(Milestone milestone)
{
    std::optional<Report> report;
    {
        State& s = state();
        std::lock_guard lock(s.mutex);
        // No open interval means that begin() has not run or that the milestone was already
        // marked, so the first time stands.
        const auto interval = s.open.constFind(milestone);
        if (interval == s.open.cend())
            return;
        // The iterator points into the map, so the interval has to be ended before its entry is
        // erased.
        Signposts::end(*interval);
        s.open.erase(interval);
        s.reachedMs.insert(toRaw(milestone), millisecondsSinceProcessStart());
        // A milestone marked after home is still recorded but comes too late for the report, which
        // is a copy made here.
        if (milestone == Milestone::home && !s.reported) {
            s.reported = true;
            report = Report{s.reachedMs, qEnvironmentVariable("ActivePrewarm") == QLatin1String("1")};
        }
    }
    // The mutex is not recursive: a receiver that calls back into the trace would deadlock if it
    // ran inside the block above.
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
