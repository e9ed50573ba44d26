// Helpers shared by the benchmarks: the reference durable write, a median, processor time and
// ratios taken over interleaved rounds.
#pragma once

#include <QFile>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>
#include <string>
#include <utility>
#include <vector>

namespace sorvel::bench {

// The least a durable replace costs: temporary file + fsync + rename + folder fsync, no encoding or
// bookkeeping. Benchmarks compare their writer against it.
inline void bareWrite(const QString& directory, const QString& path, const QByteArray& bytes)
{
    const QString temporary = directory + "/.bare.tmp";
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
        if (round % 2) {
            runOurs();
            runBaseline();
        } else {
            runBaseline();
            runOurs();
        }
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
        if (round % 2) {
            mine = ours();
            theirs = baseline();
        } else {
            theirs = baseline();
            mine = ours();
        }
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

// The per-round ratios of ours against the baseline, wall-clock and processor time, and the mean
// times of one call of each in every round; printed in the form every durable-write benchmark
// shares, so one script reads them all:
//   "<label>, wall            <min> / <median> / <max>   (<ours> / <baseline> us)"
//   "<label>, processor time  <min> / <median> / <max>   (<ours> / <baseline> us)"
struct PairedRounds {
    std::vector<double> wallRatios;
    std::vector<double> cpuRatios;
    std::vector<double> oursWall;
    std::vector<double> baselineWall;
    std::vector<double> oursCpu;
    std::vector<double> baselineCpu;

    // One round of `calls` calls on each side.
    void add(const Times& ours, const Times& baseline, int calls)
    {
        wallRatios.push_back(ours.wall / baseline.wall);
        cpuRatios.push_back(ours.cpu / baseline.cpu);
        oursWall.push_back(ours.wall / calls);
        baselineWall.push_back(baseline.wall / calls);
        oursCpu.push_back(ours.cpu / calls);
        baselineCpu.push_back(baseline.cpu / calls);
    }

    void print(const std::string& label) const
    {
        auto line = [&](const char* kind, const std::vector<double>& ratios, const std::vector<double>& ours,
                        const std::vector<double>& baseline) {
            const Spread s = spread(ratios);
            const std::string text = label + ", " + kind;
            std::printf("%-58s %6.2f / %6.2f / %6.2f   (%.1f / %.1f us)\n", text.c_str(), s.min, s.median, s.max,
                        bench::median(ours), bench::median(baseline));
        };
        line("wall", wallRatios, oursWall, baselineWall);
        line("processor time", cpuRatios, oursCpu, baselineCpu);
    }
};

// How ours grows with the size: per size, the median ratios (flat when they stay), the processor
// time of one call of ours and what ours costs beyond the baseline (the baseline grows with the
// bytes it writes; a cost of ours linear in the size shows here), with its growth from the first
// size.
inline void printGrowth(const char* what, const std::vector<std::pair<int, PairedRounds>>& rows)
{
    if (rows.empty())
        return;
    auto beyond = [](const PairedRounds& r) {
        std::vector<double> extra;
        for (size_t i = 0; i < r.oursCpu.size(); ++i)
            extra.push_back(r.oursCpu[i] - r.baselineCpu[i]);
        return bench::median(extra);
    };
    const double first = beyond(rows.front().second);
    std::printf("\ngrowth with %s: median ratios (wall, processor time); processor time of ours, and beyond the baseline\n", what);
    for (const auto& [size, r] : rows) {
        const double extra = beyond(r);
        std::printf("  %6d %-16s %6.2f, %6.2f   %8.1f us, %8.1f us (x%.2f)\n", size, what, bench::median(r.wallRatios),
                    bench::median(r.cpuRatios), bench::median(r.oursCpu), extra, first > 0 ? extra / first : 0.0);
    }
}

// Wall times in milliseconds of the two phases one side of a screen benchmark goes through (a first
// paint, then one action).
struct TwoPhases {
    double first = 0;
    double second = 0;
};

// Runs `ours` and `bare` (each giving TwoPhases) once each round, in alternating order, and prints
// each phase's ratios ours / bare with both sides' median times.
template <class Ours, class Bare>
void compareTwoPhases(int rounds, Ours&& ours, Bare&& bare, const char* firstLabel, const char* secondLabel)
{
    std::vector<double> firstRatios, secondRatios, oursFirst, bareFirst, oursSecond, bareSecond;
    for (int round = 0; round < rounds; ++round) {
        TwoPhases mine, theirs;
        if (round % 2) {
            mine = ours();
            theirs = bare();
        } else {
            theirs = bare();
            mine = ours();
        }
        firstRatios.push_back(mine.first / theirs.first);
        secondRatios.push_back(mine.second / theirs.second);
        oursFirst.push_back(mine.first);
        bareFirst.push_back(theirs.first);
        oursSecond.push_back(mine.second);
        bareSecond.push_back(theirs.second);
    }
    printRatios(firstLabel, firstRatios);
    std::printf("  median ms: %.1f / %.1f\n", median(oursFirst), median(bareFirst));
    printRatios(secondLabel, secondRatios);
    std::printf("  median ms: %.1f / %.1f\n", median(oursSecond), median(bareSecond));
}

} // namespace sorvel::bench
