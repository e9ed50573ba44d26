// Cost of one durable upload journal update (find the record, decode, change, encode, durable
// replace) among 10, 100 and 1,000 records of the account, against the bare durable write of the same
// bytes (temporary file + fsync + rename + folder fsync). Both sides are bound by the disk, so they
// are timed on the wall clock, alternating within each round; each round gives one ratio.
//
// Usage: durable_upload_journal_bench [rounds [updates per round]]
#include "BenchSupport.h"
#include "SorvelData/Uploads/DurableUploadJournal.h"

#include <QDir>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace sorvel;

namespace {

double microsecondsOf(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 15;
    const int updates = argc > 2 ? std::atoi(argv[2]) : 20;
    std::printf("update / bare durable write, wall clock, min / median / max over %d rounds of %d\n", rounds, updates);
    for (int count : {10, 100, 1000}) {
        QTemporaryDir dir;
        DurableUploadJournal journal(dir.path() + "/DurableUploads");
        QList<QUuid> ids;
        for (int i = 0; i < count; ++i) {
            DurableUploadRecord record = DurableUploadRecord::make(QUuid::createUuid(), "user-1", "set-1", "notes.pdf", {},
                                                                   QDateTime::currentDateTimeUtc());
            record.fileSize = 12'345'678;
            record.fileHash = QString(64, 'a');
            ids.append(record.uploadId);
            journal.save(record);
        }
        const QByteArray sample = journal.load(ids.first())->toJsonBytes();
        const QString bareDirectory = dir.path() + "/bare";
        QDir().mkpath(bareDirectory);

        std::vector<double> ratios;
        for (int round = 0; round < rounds; ++round) {
            double ours = 0;
            double bare = 0;
            for (int i = 0; i < updates; ++i) {
                const QUuid id = ids[(round * updates + i) % count];
                auto update = [&] {
                    if (!journal.update(id, DurableUploadUpdates::countRetry()))
                        std::abort();
                };
                auto baseline = [&] { bench::bareWrite(bareDirectory, bareDirectory + "/record.json", sample); };
                if (i % 2) {
                    ours += microsecondsOf(update);
                    bare += microsecondsOf(baseline);
                } else {
                    bare += microsecondsOf(baseline);
                    ours += microsecondsOf(update);
                }
            }
            ratios.push_back(ours / bare);
        }
        const QString label = QString("update among %1 records").arg(count);
        bench::printRatios(label.toUtf8().constData(), ratios);
    }
    return 0;
}
