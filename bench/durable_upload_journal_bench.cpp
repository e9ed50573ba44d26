// Cost of one durable upload journal update (find the record, decode, change, encode, durable
// replace) among 10, 100 and 1,000 records of the account, against the bare durable write of the same
// bytes into the same folder (temporary file + fsync + rename + folder fsync). Each update is paired
// with a bare write, the order alternating, and timed on the wall clock and in processor time (the
// calling thread's); each round gives one ratio of each, printed in the common form of
// BenchSupport.h, then how the update's cost grows with the records.
//
// Usage: durable_upload_journal_bench [rounds [updates per round]]
#include "BenchSupport.h"
#include "SorvelData/Uploads/DurableUploadJournal.h"

#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

using namespace sorvel;

namespace {

bench::CostPairs measure(int count, int rounds, int updates)
{
    QTemporaryDir dir;
    DurableUploadJournal journal(dir.path() + QStringLiteral("/DurableUploads"));
    QList<QUuid> ids;
    for (int i = 0; i < count; ++i) {
        DurableUploadRecord record =
            DurableUploadRecord::make(QUuid::createUuid(), QStringLiteral("user-1"), QStringLiteral("set-1"),
                                      QStringLiteral("notes.pdf"), {}, QDateTime::currentDateTimeUtc());
        record.fileSize = 12'345'678;
        record.fileHash = QString(64, u'a');
        ids.append(record.uploadId);
        journal.save(record);
    }
    const QByteArray sample = journal.load(ids.first())->toJsonBytes();
    // Beside the records: what a new file costs the file system grows with the folder it is made in,
    // and the journal pays that too.
    const QString bareDirectory = journal.userDirectory(QStringLiteral("user-1")) + QStringLiteral("/jobs");

    bench::CostPairs out;
    for (int round = 0; round < rounds; ++round) {
        bench::Times ours;
        bench::Times bare;
        for (int i = 0; i < updates; ++i) {
            const QUuid id = ids[(round * updates + i) % count];
            const auto runUpdate = [&] {
                bench::timed(ours, [&] {
                    if (!journal.update(id, DurableUploadUpdates::countRetry()))
                        std::abort();
                });
            };
            const auto runBare = [&] {
                bench::timed(bare, [&] { bench::bareWrite(bareDirectory, bareDirectory + QStringLiteral("/.bare.json"), sample); });
            };
            if ((round + i) % 2) {
                runUpdate();
                runBare();
            } else {
                runBare();
                runUpdate();
            }
        }
        bench::addRound(out, ours, bare, updates);
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const int updates = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
    std::printf("%d rounds of %d updates, each paired with a bare durable write of the same bytes (goal <= 1.2)\n\n", rounds,
                updates);
    bench::printCostsHeader(rounds, updates);
    std::vector<std::pair<int, bench::CostPairs>> rows;
    for (const int count : {10, 100, 1000}) {
        rows.emplace_back(count, measure(count, rounds, updates));
        bench::printCosts(("update among " + std::to_string(count) + " records").c_str(), rows.back().second);
    }
    bench::printGrowth("records", rows);
    return 0;
}
