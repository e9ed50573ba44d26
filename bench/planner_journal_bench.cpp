// Cost of recording one plan action in the planner journal (PlannerMutationJournal::append:
// completion-time fill, the whole file replaced with fsync + rename + folder fsync) while 10, 100
// or 1,000 actions are pending, and how it grows with them.
//
// Each append is followed by an untimed removal of the same record, so the journal keeps its size.
// A disk's speed drifts, so every append is paired with a bare write of the same bytes (temporary
// file + fsync + rename + folder fsync, no journal) in alternating order, and each round gives its
// own ratios: wall-clock, and the processor time of this thread (user and kernel, which waiting for
// the disk does not count), which shows what the journal itself costs beyond putting the same
// bytes on disk. Printed as min / median / max over the rounds, then how the append grows.
//
// Usage: planner_journal_bench [rounds [appends per round]]   (build with CMAKE_BUILD_TYPE=Release)
#include "BenchSupport.h"
#include "SorvelData/Plan/PlannerMutationJournal.h"

#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

using namespace sorvel;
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

bench::CostPairs measure(int pending, int rounds, int appendsPerRound, qint64& fileBytes)
{
    QTemporaryDir dir;
    PlannerMutationJournal journal(nullptr, QStringLiteral("user"), dir.path() + QStringLiteral("/planner-v2.json"),
                                   PlannerMutationJournalEnvironment{.clock = Clock::system()});
    for (int i = 0; i < pending; ++i)
        journal.append(completion(i));
    const QString barePath = dir.path() + QStringLiteral("/bare.json");

    bench::CostPairs out;
    int next = pending;
    for (int round = 0; round < rounds; ++round) {
        bench::Times append;
        bench::Times bare;
        for (int a = 0; a < appendsPerRound; ++a) {
            const Record record = completion(next++);
            QList<Record> after = journal.records();
            after.append(record);
            const QByteArray bytes = AtomicMutationJournalFile<Record>::encode(after); // untimed
            auto runAppend = [&] { bench::timed(append, [&] { journal.append(record); }); };
            auto runBare = [&] { bench::timed(bare, [&] { bareWrite(dir.path(), barePath, bytes); }); };
            if ((round + a) % 2) {
                runAppend();
                runBare();
            } else {
                runBare();
                runAppend();
            }
            fileBytes = bytes.size();
            journal.remove(record.id);
        }
        bench::addRound(out, append, bare, appendsPerRound);
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const int appendsPerRound = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    std::printf("%d rounds of %d appends, each paired with a bare write of the same bytes\n\n", rounds, appendsPerRound);
    std::printf("%-58s %s\n", "append / bare write of the same bytes", "min / median / max");
    std::vector<std::pair<int, bench::CostPairs>> rows;
    for (const int pending : {10, 100, 1000}) {
        qint64 fileBytes = 0;
        rows.emplace_back(pending, measure(pending, rounds, appendsPerRound, fileBytes));
        bench::printCosts(("planner append, " + std::to_string(pending) + " pending (" + std::to_string(fileBytes)
                                 + " bytes)").c_str(), rows.back().second);
    }
    bench::printGrowth("pending", rows);
    return 0;
}
