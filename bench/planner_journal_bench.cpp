// Cost of recording one plan action in the planner journal (PlannerMutationJournal::append: copy of
// the list, completion-time fill, the whole file encoded and replaced with fsync + rename + folder
// fsync) while 10, 100 or 1,000 actions are pending, and how it grows with them.
//
// Each append is followed by an untimed removal of the same record, so the journal keeps its size.
// A disk's speed drifts, so every append is paired with a bare write of the same bytes (temporary
// file + fsync + rename + folder fsync, no journal) in alternating order, and each round gives its
// own figures; the table shows medians over the rounds. The processor time of this thread ("cpu",
// user and kernel, which waiting for the disk does not count) shows what the journal itself costs:
// "journal cpu" is the append's processor time minus the bare write's, i.e. copying, encoding and
// bookkeeping beyond putting the same bytes on disk. The lines after the table give min / median /
// max over the rounds of the append / bare ratio, wall-clock and processor time.
//
// Usage: planner_journal_bench [rounds [appends per round]]   (build with CMAKE_BUILD_TYPE=Release)
#include "BenchSupport.h"
#include "SorvelData/Plan/PlannerMutationJournal.h"

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

using namespace sorvel;
using bench::median;
using bench::bareWrite;

namespace {

using Record = PlannerMutationJournalRecord;
using Payload = Record::Payload;

// A completion as the plan repository records it: a full body with evidence.
Record completion(int n)
{
    CompletePlanTaskInput input;
    input.status = QStringLiteral("done");
    input.completedAt = QStringLiteral("2026-01-05T12:00:00Z");
    input.startedAt = QStringLiteral("2026-01-05T11:35:00Z");
    input.actualDurationMs = 1500000;
    input.actualSeconds = 1500;
    input.actualMinutes = 25;
    input.observedProgressResetGeneration = 3;
    input.evidence = PlanTaskCompletionEvidence{.actualDurationMs = 1500000, .actualSeconds = 1500, .minutesSpent = 25,
                                                .wordCount = 4200, .timerSource = QStringLiteral("measured"),
                                                .timerReliability = QStringLiteral("reliable")};
    Record record;
    record.payload = Payload::complete(QStringLiteral("set-%1").arg(n % 4), QStringLiteral("task-%1-reading").arg(n), input);
    record.id = Record::idForOperationKey(record.payload.operationKey());
    record.createdAtMs = 1767614400000 + n;
    return record;
}

// Wall-clock and processor time of `work` on this thread (waiting for the disk takes no processor
// time, so the second is what the journal itself costs).
template <class Work>
std::pair<double, double> microseconds(Work&& work)
{
    const double cpuStart = bench::threadCpuMicroseconds();
    const auto start = std::chrono::steady_clock::now();
    work();
    const double wall = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    return {wall, bench::threadCpuMicroseconds() - cpuStart};
}

struct Rounds {
    // Mean times of one write in the round, in microseconds.
    std::vector<double> append;
    std::vector<double> bare;
    std::vector<double> appendCpu;
    std::vector<double> bareCpu;
    std::vector<double> ratio; // append / bare within the round, wall-clock
    std::vector<double> cpuRatio; // the same, processor time
    qint64 fileBytes = 0;
};

Rounds measure(int pending, int rounds, int appendsPerRound)
{
    QTemporaryDir dir;
    PlannerMutationJournal journal(nullptr, QStringLiteral("user"), dir.path() + "/planner-v2.json",
                                   PlannerMutationJournalEnvironment{.clock = Clock::system()});
    for (int i = 0; i < pending; ++i)
        journal.append(completion(i));
    const QString barePath = dir.path() + "/bare.json";

    Rounds out;
    int next = pending;
    for (int round = 0; round < rounds; ++round) {
        double appendTime = 0;
        double bareTime = 0;
        double appendCpu = 0;
        double bareCpu = 0;
        for (int a = 0; a < appendsPerRound; ++a) {
            const Record record = completion(next++);
            QList<Record> after = journal.records();
            after.append(record);
            const QByteArray bytes = AtomicMutationJournalFile<Record>::encode(after); // untimed
            auto runAppend = [&] {
                const auto [wall, cpu] = microseconds([&] { journal.append(record); });
                appendTime += wall;
                appendCpu += cpu;
            };
            auto runBare = [&] {
                const auto [wall, cpu] = microseconds([&] { bareWrite(dir.path(), barePath, bytes); });
                bareTime += wall;
                bareCpu += cpu;
            };
            if ((round + a) % 2) {
                runAppend();
                runBare();
            } else {
                runBare();
                runAppend();
            }
            out.fileBytes = bytes.size();
            journal.remove(record.id);
        }
        out.append.push_back(appendTime / appendsPerRound);
        out.bare.push_back(bareTime / appendsPerRound);
        out.appendCpu.push_back(appendCpu / appendsPerRound);
        out.bareCpu.push_back(bareCpu / appendsPerRound);
        out.ratio.push_back(appendTime / bareTime);
        out.cpuRatio.push_back(appendCpu / bareCpu);
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const int appendsPerRound = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    std::printf("%d rounds of %d appends, each paired with a bare write of the same bytes; medians over the rounds\n\n",
                rounds, appendsPerRound);
    std::printf("%8s %11s | %11s %10s %11s | %11s %10s %11s %10s | %s\n", "pending", "file bytes", "append (us)",
                "bare (us)", "append/bare", "append cpu", "bare cpu", "journal cpu", "per record",
                "growth from 10 pending (append wall, journal cpu)");
    double firstAppend = 0;
    double firstJournalCpu = 0;
    std::vector<std::pair<int, Rounds>> all;
    for (const int pending : {10, 100, 1000}) {
        const Rounds r = measure(pending, rounds, appendsPerRound);
        all.emplace_back(pending, r);
        const double append = median(r.append);
        const double bare = median(r.bare);
        const double appendCpu = median(r.appendCpu);
        const double bareCpu = median(r.bareCpu);
        const double journalCpu = appendCpu - bareCpu;
        if (pending == 10) {
            firstAppend = append;
            firstJournalCpu = journalCpu;
        }
        std::printf("%8d %11lld | %11.1f %10.1f %11.2f | %11.1f %10.1f %11.1f %10.2f | x%.2f, x%.1f\n", pending,
                    qlonglong(r.fileBytes), append, bare, append / bare, appendCpu, bareCpu, journalCpu,
                    journalCpu / (pending + 1), append / firstAppend, journalCpu / firstJournalCpu);
    }
    std::printf("\n%-58s %s\n", "append / bare over the rounds", "min / median / max");
    for (const auto& [pending, r] : all) {
        const QByteArray count = QByteArray::number(pending);
        bench::printRatios(("wall, " + count + " pending").constData(), r.ratio);
        bench::printRatios(("processor time, " + count + " pending").constData(), r.cpuRatio);
    }
    return 0;
}
