// Cost of one durable upload journal update (find the record, decode, change, encode, durable
// replace) among 10, 100 and 1,000 records of the account, against the bare durable write of the same
// bytes into the same folder (temporary file + fsync + rename + folder fsync). Each update is paired
// with a bare write, the order alternating, and timed on the wall clock and in processor time (the
// calling thread's); each round gives one ratio of each, printed in the common form of
// BenchSupport.h, then how the update's cost grows with the records. A second set of rows puts
// the update beside a bare read of the record file followed by the same bare write: an update must
// read its record before it writes it, which the first baseline leaves out.
//
// Usage: durable_upload_journal_bench [rounds [updates per round]]
#include "BenchSupport.h"
#include "SorvelData/Uploads/DurableUploadJournal.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace sorvel;

namespace {

// Straight from the file, as a bare reader would: open, read until the end, close.
void bareRead(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        std::abort();
    char buffer[8192];
    while (::read(fd, buffer, sizeof buffer) > 0) {
    }
    ::close(fd);
}

bench::CostPairs measure(int count, int rounds, int updates, bool bareReads)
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
            const QString recordFile = bareReads ? bareDirectory + QLatin1Char('/') + durableUploadIdText(id) + QStringLiteral(".json") : QString();
            const auto runBare = [&] {
                bench::timed(bare, [&] {
                    if (bareReads)
                        bareRead(recordFile);
                    bench::bareWrite(bareDirectory, bareDirectory + QStringLiteral("/.bare.json"), sample);
                });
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
        rows.emplace_back(count, measure(count, rounds, updates, false));
        bench::printCosts(("update among " + std::to_string(count) + " records").c_str(), rows.back().second);
    }
    for (const int count : {10, 100, 1000})
        bench::printCosts(("update among " + std::to_string(count) + " records, beside a bare read and write").c_str(),
                          measure(count, rounds, updates, true));
    bench::printGrowth("records", rows);
    return 0;
}
