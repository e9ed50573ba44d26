// Cost of one durable upload journal update (find the record, decode, change, encode, durable
// replace) among 10, 100 and 1,000 records of the account, against the bare durable write of the same
// bytes into the same folder (temporary file + fsync + rename + folder fsync). Each update is paired with a bare write,
// the order alternating, and timed on the wall clock and in processor time (the calling thread's);
// each round gives one ratio of each.
//
// Usage: durable_upload_journal_bench [rounds [updates per round]]
#include "BenchSupport.h"
#include "SorvelData/Uploads/DurableUploadJournal.h"

#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

using namespace sorvel;

namespace {

// Wall and processor microseconds of one call.
std::pair<double, double> microseconds(const std::function<void()>& work)
{
    const double cpuStart = bench::threadCpuMicroseconds();
    const auto start = std::chrono::steady_clock::now();
    work();
    const double wall = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    return {wall, bench::threadCpuMicroseconds() - cpuStart};
}

struct Rounds {
    std::vector<double> update, bare, updateCpu, bareCpu; // microseconds of one call, per round
    std::vector<double> ratio, cpuRatio;
};

Rounds measure(int count, int rounds, int updates)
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

    Rounds out;
    for (int round = 0; round < rounds; ++round) {
        double ours = 0, oursCpu = 0, bare = 0, bareCpu = 0;
        for (int i = 0; i < updates; ++i) {
            const QUuid id = ids[(round * updates + i) % count];
            const auto runUpdate = [&] {
                const auto [wall, cpu] = microseconds([&] {
                    if (!journal.update(id, DurableUploadUpdates::countRetry()))
                        std::abort();
                });
                ours += wall;
                oursCpu += cpu;
            };
            const auto runBare = [&] {
                const auto [wall, cpu] =
                    microseconds([&] { bench::bareWrite(bareDirectory, bareDirectory + QStringLiteral("/.bare.json"), sample); });
                bare += wall;
                bareCpu += cpu;
            };
            if ((round + i) % 2) {
                runUpdate();
                runBare();
            } else {
                runBare();
                runUpdate();
            }
        }
        out.update.push_back(ours / updates);
        out.bare.push_back(bare / updates);
        out.updateCpu.push_back(oursCpu / updates);
        out.bareCpu.push_back(bareCpu / updates);
        out.ratio.push_back(ours / bare);
        out.cpuRatio.push_back(oursCpu / bareCpu);
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const int updates = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
    std::printf("%d rounds of %d updates, each paired with a bare durable write of the same bytes; medians over the rounds\n\n",
                rounds, updates);
    std::printf("%8s | %11s %10s %12s %10s | %s\n", "records", "update (us)", "bare (us)", "update cpu", "bare cpu",
                "growth from 10 records (update wall, update cpu)");
    std::vector<std::pair<int, Rounds>> all;
    for (const int count : {10, 100, 1000}) {
        const Rounds r = measure(count, rounds, updates);
        all.emplace_back(count, r);
        const Rounds& first = all.front().second;
        std::printf("%8d | %11.1f %10.1f %12.1f %10.1f | x%.2f, x%.2f\n", count, bench::median(r.update),
                    bench::median(r.bare), bench::median(r.updateCpu), bench::median(r.bareCpu),
                    bench::median(r.update) / bench::median(first.update),
                    bench::median(r.updateCpu) / bench::median(first.updateCpu));
    }
    std::printf("\n%-58s %s\n", "update / bare over the rounds", "min / median / max");
    for (const auto& [count, r] : all) {
        const QByteArray records = QByteArray::number(count);
        bench::printRatios(QByteArray("wall, update among " + records + " records").constData(), r.ratio);
        bench::printRatios(QByteArray("processor time, update among " + records + " records").constData(), r.cpuRatio);
    }
    return 0;
}
