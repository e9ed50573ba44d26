// A 100 MiB file through the background upload manager (journal, staged copy with its hash,
// admission, part files cut in batches and sent three at a time, finalize) beside the direct
// `ChunkedUploadAPI::uploadFile` of the same file (hash, init, parts streamed from the file three
// at a time, finalize), both to the same loopback uploads server with 8 MiB parts. Wall time from
// the call to the accepted upload (for the manager, its snapshot received on this thread), and the
// whole process's processor time over it (the parts run on threads of their own, the server's
// too, alike on both sides); the two sides alternate within each round; min / median / max of the
// per-round ratios, manager / direct, in the common form of BenchSupport.h.
//
// Usage: upload_manager_bench [rounds]   (build with CMAKE_BUILD_TYPE=Release)

#include "BenchSupport.h"
#include "UploadBenchSupport.h"
#include "SorvelData/APIs/ChunkedUploadAPI.h"
#include "SorvelData/Uploads/BackgroundUploadManager.h"
#include "SorvelData/Uploads/DurableUploadJournal.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "support/LoopbackUploadsServer.h"
#include "support/TestSupport.h"

#include <QEventLoop>
#include <QTemporaryDir>
#include <QUuid>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace sorvel;

namespace {

constexpr qint64 fileSize = 100 * 1024 * 1024;

void forget(testing::LoopbackServer& http, testing::LoopbackUploadsServer& server)
{
    http.clearRequests();
    std::lock_guard lock(server.mutex);
    server.uploads.clear();
    server.stored.clear();
    server.received.clear();
    server.requestsSeen.clear();
    server.puts.clear();
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    testing::ensureCoreApplication();
    testing::LoopbackServer http;
    testing::LoopbackUploadsServer server(http);
    server.partSize = 8 * 1024 * 1024;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.pdf"));
    bench::writePatternedFile(path, fileSize);

    const BuildConfig config = bench::loopbackDevelopmentConfig(http.baseUrl());
    const auto tokens = FunctionTokenProvider::make([](bool) { return std::optional<QString>(QStringLiteral("t")); });
    const ChunkedUploadAPI api{RestService(config, tokens, QStringLiteral("bench"), Clock::system())};
    auto journal = std::make_shared<DurableUploadJournal>(dir.filePath(QStringLiteral("DurableUploads")), Clock::system());
    auto manager = BackgroundUploadManager::make({.journal = journal, .clock = Clock::system(), .random = RandomSource::system()});
    manager->activate(QStringLiteral("bench"), config, tokens, QStringLiteral("bench"));

    // The manager's side ends with the accepted snapshot, delivered to this thread as the
    // application's screens get it.
    QObject context;
    QEventLoop loop;
    QUuid awaited;
    const auto subscription = manager->snapshotsPublisher(&context, [&](const QList<DurableUploadSnapshot>& list) {
        for (const DurableUploadSnapshot& snapshot : list) {
            if (snapshot.uploadId != awaited)
                continue;
            if (snapshot.phase == DurableUploadPhase::blocked)
                std::abort();
            if (snapshot.phase == DurableUploadPhase::accepted)
                loop.quit();
        }
    });
    // What is dropped after each side (the server's log, the finished upload) is not counted.
    const auto runDirect = [&] {
        const bench::Cost cost = bench::costOf([&] {
            if (!api.uploadFile(QStringLiteral("set"), path, QStringLiteral("book.pdf"), std::nullopt))
                std::abort();
        });
        forget(http, server);
        return cost;
    };
    const auto runManaged = [&] {
        awaited = QUuid::createUuid();
        const bench::Cost cost = bench::costOf([&] {
            manager->enqueueUpload(path, QStringLiteral("set"), {}, awaited);
            loop.exec();
        });
        manager->removeUpload(awaited);
        // What the manager still does after the news (its flows hold it) ends before the next
        // side starts, uncounted, so neither side's disk work falls into the other's time.
        while (manager.use_count() > 1)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        forget(http, server);
        return cost;
    };

    bench::CostPairs pairs;
    for (const auto& [managed, direct] : bench::alternating(rounds, runManaged, runDirect))
        pairs.rounds.emplace_back(managed, direct);
    std::printf("upload manager / direct chunked upload of a 100 MiB file (goal <= 1.3)\n");
    bench::printCostsHeader(rounds, 1);
    bench::printCosts("100 MiB upload, manager / direct", pairs);
    manager->deactivate();
    return 0;
}
