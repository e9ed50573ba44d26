// Helpers shared by the benchmarks: the reference durable write, a median, processor time and
// ratios taken over interleaved rounds.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <type_traits>
#include <fcntl.h>
#include <functional>
#include <unistd.h>
#include <string>
#include <utility>
#include <vector>

namespace sorvel::bench {

// "[rounds] [sizes...]" from a benchmark's command line, with its defaults for either.
struct RoundsAndSizes {
    int rounds = 0;
    QList<int> sizes;
};

inline RoundsAndSizes roundsAndSizes(int argc, char** argv, int rounds, QList<int> sizes)
{
    RoundsAndSizes out{argc > 1 ? std::atoi(argv[1]) : rounds, {}};
    for (int i = 2; i < argc; ++i)
        out.sizes.append(std::atoi(argv[i]));
    if (out.sizes.isEmpty())
        out.sizes = std::move(sizes);
    return out;
}

// Handles events as they come until `done` holds, as the program's event loop would: a screen's
// loads wake the loop when they post their results, so no polling interval is counted. Exits with
// `what` after a minute.
inline void waitFor(const std::function<bool()>& done, const char* what)
{
    QTimer wake;
    wake.start(50);
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > 60'000) {
            std::fprintf(stderr, "%s\n", what);
            std::exit(1);
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

// The least a durable replace costs: temporary file + fsync + rename + folder fsync, no encoding or
// bookkeeping. Benchmarks compare their writer against it.
inline void bareWrite(const QString& directory, const QString& path, const QByteArray& bytes)
{
    const QString temporary = directory + QStringLiteral("/.bare.tmp");
    const int fd = ::open(QFile::encodeName(temporary).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::write(fd, bytes.constData(), size_t(bytes.size())) != ssize_t(bytes.size()) || ::fsync(fd) != 0)
        std::abort();
    ::close(fd);
    if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0)
        std::abort();
    const int dfd = ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0 || ::fsync(dfd) != 0)
        std::abort();
    ::close(dfd);
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Processor time of the calling thread (user and kernel) in microseconds. Other processes and
// threads do not count, nor does waiting for a disk or a peer.
inline double threadCpuMicroseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

// Keeps the compiler from dropping the computation of `value`.
template <class T>
inline void keep(const T& value)
{
    asm volatile("" : : "g"(&value) : "memory");
}

struct Spread {
    double min = 0;
    double median = 0;
    double max = 0;
};

inline Spread spread(const std::vector<double>& values)
{
    if (values.empty())
        return {};
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return {*low, bench::median(values), *high};
}

// "<label>: min / median / max" of per-round ratios.
inline void printRatios(const char* label, const std::vector<double>& ratios)
{
    const Spread s = spread(ratios);
    std::printf("%-58s %6.2f / %6.2f / %6.2f\n", label, s.min, s.median, s.max);
}

struct Interleaved {
    std::vector<double> ratios;   // ours / baseline, one per round
    std::vector<double> ours;     // processor time of one call, microseconds, one per round
    std::vector<double> baseline;
};

// Runs the two sides of one round, baseline first in even rounds and ours first in odd ones, so
// the machine's drift falls on both alike.
template <class Ours, class Baseline>
void inRoundOrder(int round, Ours&& ours, Baseline&& baseline)
{
    if (round % 2) {
        ours();
        baseline();
    } else {
        baseline();
        ours();
    }
}

// Processor time of `repeats` calls of `ours` against as many of `baseline`, over `rounds` rounds
// whose order alternates (the machine's state drifts; both sides see the same drift).
template <class Ours, class Baseline>
Interleaved interleavedCpu(int rounds, int repeats, Ours&& ours, Baseline&& baseline)
{
    Interleaved out;
    for (int round = 0; round < rounds; ++round) {
        double oursTime = 0;
        double baselineTime = 0;
        auto runOurs = [&] {
            const double start = threadCpuMicroseconds();
            for (int i = 0; i < repeats; ++i)
                ours();
            oursTime += threadCpuMicroseconds() - start;
        };
        auto runBaseline = [&] {
            const double start = threadCpuMicroseconds();
            for (int i = 0; i < repeats; ++i)
                baseline();
            baselineTime += threadCpuMicroseconds() - start;
        };
        inRoundOrder(round, runOurs, runBaseline);
        out.ratios.push_back(oursTime / baselineTime);
        out.ours.push_back(oursTime / repeats);
        out.baseline.push_back(baselineTime / repeats);
    }
    return out;
}

// One call of `ours` and one of `baseline` per round, alternating which goes first (the machine's
// state drifts; both sides see the same drift); the pairs (ours, baseline) in round order.
template <class Ours, class Baseline>
auto alternating(int rounds, Ours&& ours, Baseline&& baseline)
{
    using Result = decltype(ours());
    std::vector<std::pair<Result, Result>> out;
    for (int round = 0; round < rounds; ++round) {
        Result mine{};
        Result theirs{};
        inRoundOrder(round, [&] { mine = ours(); }, [&] { theirs = baseline(); });
        out.emplace_back(mine, theirs);
    }
    return out;
}

// The ratios' min / median / max, then the median time of one call on each side.
inline void printInterleaved(const char* label, const Interleaved& result)
{
    const Spread s = spread(result.ratios);
    std::printf("%-58s %6.2f / %6.2f / %6.2f   (%.1f / %.1f us)\n", label, s.min, s.median, s.max,
                bench::median(result.ours), bench::median(result.baseline));
}

// ---- the common form: wall and processor time of interleaved pairs ----

// Processor time of the whole process (user and kernel, every thread) in milliseconds, so work a
// screen hands to its worker threads counts.
inline double processCpuMilliseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Processor time of the calling thread in milliseconds: for a client whose peer runs on threads of
// the same process (a loopback server), whose time is not the client's.
inline double threadCpuMilliseconds() { return threadCpuMicroseconds() / 1e3; }

inline double wallMilliseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// What one call cost, in milliseconds.
struct Cost {
    double wall = 0;
    double processor = 0;
};

// Reads the processor time counted (the whole process's unless told otherwise), in milliseconds.
using ProcessorClock = double (*)();

// The cost of `repeats` calls of `work`, per call. What a call returns (a screen, say) is kept until
// the clocks have stopped, so taking it down is not counted.
template <class Work>
Cost costOf(Work&& work, int repeats = 1, ProcessorClock processorMilliseconds = processCpuMilliseconds)
{
    using Result = decltype(work());
    const double wall = wallMilliseconds();
    const double processor = processorMilliseconds();
    Cost out;
    if constexpr (std::is_void_v<Result>) {
        for (int i = 0; i < repeats; ++i)
            work();
        out = {wallMilliseconds() - wall, processorMilliseconds() - processor};
    } else {
        std::vector<Result> kept;
        kept.reserve(size_t(repeats));
        for (int i = 0; i < repeats; ++i)
            kept.push_back(work());
        out = {wallMilliseconds() - wall, processorMilliseconds() - processor};
    }
    return {out.wall / repeats, out.processor / repeats};
}

// (ours, baseline) per round, each the cost of one call averaged over `repeats`; the side that goes
// first alternates, since the machine's state drifts.
struct CostPairs {
    std::vector<std::pair<Cost, Cost>> rounds;
};

template <class Ours, class Baseline>
CostPairs interleavedCosts(int rounds, int repeats, Ours&& ours, Baseline&& baseline,
                           ProcessorClock processorMilliseconds = processCpuMilliseconds)
{
    CostPairs out;
    for (int round = 0; round < rounds; ++round) {
        Cost mine, theirs;
        inRoundOrder(
            round, [&] { mine = costOf(ours, repeats, processorMilliseconds); },
            [&] { theirs = costOf(baseline, repeats, processorMilliseconds); });
        out.rounds.emplace_back(mine, theirs);
    }
    return out;
}

// Two lines, "<label>, wall" and "<label>, processor": min / median / max of the per-round ratios
// ours / baseline, then the median milliseconds of one call on each side. Every benchmark of a
// screen or a build beside its baseline prints this form, so one script reads them all.
inline void printCosts(const char* label, const CostPairs& pairs)
{
    for (const bool wall : {true, false}) {
        std::vector<double> ratios, ours, baseline;
        for (const auto& [mine, theirs] : pairs.rounds) {
            const double a = wall ? mine.wall : mine.processor;
            const double b = wall ? theirs.wall : theirs.processor;
            ratios.push_back(a / b);
            ours.push_back(a);
            baseline.push_back(b);
        }
        const Spread s = spread(ratios);
        char name[160];
        std::snprintf(name, sizeof name, "%s, %s", label, wall ? "wall" : "processor");
        std::printf("%-58s %6.2f / %6.2f / %6.2f   (%.3f / %.3f ms)\n", name, s.min, s.median, s.max, median(ours),
                    median(baseline));
    }
}

inline void printCostsHeader(int rounds, int repeats)
{
    std::printf("%-58s %6s / %6s / %6s   (one call, median: ours / baseline)\n", "ratio ours / baseline", "min", "median",
                "max");
    std::printf("%d interleaved rounds of %d call(s) per side\n", rounds, repeats);
}

// What each of the two phases one side of a screen benchmark goes through cost (a first paint, then
// one action), in the common form's wall and processor time.
using PhaseTime = Cost;


// Wall-clock and processor time of this thread, in microseconds.
struct Times {
    double wall = 0;
    double cpu = 0;
};

// Adds the wall-clock and processor time of `work` to `times`.
template <class Work>
void timed(Times& times, Work&& work)
{
    const double cpu = threadCpuMicroseconds();
    const auto start = std::chrono::steady_clock::now();
    work();
    times.wall += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    times.cpu += threadCpuMicroseconds() - cpu;
}

// One round of `calls` calls on each side, their times summed with `timed` (so the two sides can
// alternate call by call within the round), as a pair of the common form: the cost of one call.
inline void addRound(CostPairs& pairs, const Times& ours, const Times& baseline, int calls)
{
    pairs.rounds.emplace_back(Cost{ours.wall / calls / 1e3, ours.cpu / calls / 1e3},
                              Cost{baseline.wall / calls / 1e3, baseline.cpu / calls / 1e3});
}

// How ours grows with the size: per size, the median ratios (flat when they stay), the processor
// time of one call of ours and what ours costs beyond the baseline (the baseline grows with the
// bytes it writes; a cost of ours linear in the size shows here), with its growth from the first
// size.
inline void printGrowth(const char* what, const std::vector<std::pair<int, CostPairs>>& rows)
{
    if (rows.empty())
        return;
    struct Medians {
        double wallRatio, processorRatio, processor, beyond;
    };
    auto medians = [](const CostPairs& pairs) {
        std::vector<double> wallRatios, processorRatios, processor, beyond;
        for (const auto& [mine, theirs] : pairs.rounds) {
            wallRatios.push_back(mine.wall / theirs.wall);
            processorRatios.push_back(mine.processor / theirs.processor);
            processor.push_back(mine.processor);
            beyond.push_back(mine.processor - theirs.processor);
        }
        return Medians{median(wallRatios), median(processorRatios), median(processor), median(beyond)};
    };
    const double first = medians(rows.front().second).beyond;
    std::printf("\ngrowth with %s: median ratios (wall, processor); processor ms of ours, and beyond the baseline\n", what);
    for (const auto& [size, pairs] : rows) {
        const Medians m = medians(pairs);
        std::printf("  %6d %-16s %6.2f, %6.2f   %8.3f ms, %8.3f ms (x%.2f)\n", size, what, m.wallRatio, m.processorRatio,
                    m.processor, m.beyond, first > 0 ? m.beyond / first : 0.0);
    }
}
// Wall times in milliseconds of the two phases one side of a screen benchmark goes through (a first
// paint, then one action).
struct TwoPhases {
    PhaseTime first;
    PhaseTime second;
};

// Times phases one after the other: each lap is what passed since the clock was made or the lap
// before.
class PhaseClock {
public:
    PhaseClock() { restart(); }
    void restart()
    {
        wall_ = wallMilliseconds();
        processor_ = processCpuMilliseconds();
    }
    PhaseTime lap()
    {
        const double wall = wallMilliseconds();
        const double processor = processCpuMilliseconds();
        const PhaseTime out{wall - wall_, processor - processor_};
        wall_ = wall;
        processor_ = processor;
        return out;
    }

private:
    double wall_ = 0;
    double processor_ = 0;
};

inline void printPhaseHeader(int rounds) { printCostsHeader(rounds, 1); }

// Runs `ours` and `bare` (each giving TwoPhases) once each round, in alternating order, and prints
// each phase in the common form.
template <class Ours, class Bare>
void compareTwoPhases(int rounds, Ours&& ours, Bare&& bare, const char* firstLabel, const char* secondLabel)
{
    CostPairs first, second;
    for (const auto& [mine, theirs] : alternating(rounds, ours, bare)) {
        first.rounds.emplace_back(mine.first, theirs.first);
        second.rounds.emplace_back(mine.second, theirs.second);
    }
    printCosts(firstLabel, first);
    printCosts(secondLabel, second);
}

} // namespace sorvel::bench
