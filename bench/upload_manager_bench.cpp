// A 100 MiB file through the background upload manager (journal, staged copy with its hash,
// admission, part files cut in batches and sent three at a time, finalize) beside the direct
// `ChunkedUploadAPI::uploadFile` of the same file (hash, init, parts streamed from the file three
// at a time, finalize), both to the same loopback uploads server with 8 MiB parts. Wall time from
// the call to the accepted upload (for the manager, its snapshot received on this thread), and the
// whole process's processor time over it (the parts run on threads of their own, the server's
// too, alike on both sides); the two sides alternate within each round; min / median / max of the
// per-round ratios, manager / direct, in the common form of BenchSupport.h.
//
// The manager's copy and part files are flushed to the disk before it goes on (its crash
// guarantee), which the direct upload never writes: 200 MiB of flushed writes that the disk alone
// takes most of the direct upload's time for. A second row sets beside the manager the same
// durable writes done plainly (the copy written and flushed, renamed into place; each part cut from
// it with copy_file_range, flushed, renamed into place; the folders flushed), then the direct
// upload, one after another.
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

#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QUuid>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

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

void check(bool ok)
{
    if (!ok)
        std::abort();
}

void syncFolder(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    check(fd >= 0 && ::fsync(fd) == 0);
    ::close(fd);
}

// Written beside `target`, flushed, renamed over it, its folder flushed.
void commit(int fd, const std::string& temporary, const std::string& target, const std::string& folder)
{
    check(::fsync(fd) == 0 && ::close(fd) == 0 && ::rename(temporary.c_str(), target.c_str()) == 0);
    syncFolder(folder);
}

// The manager's durable writes done plainly: the copy of `source` in `folder`, then its parts.
void writeDurably(const QString& source, const QString& folder, qint64 partSize)
{
    const std::string base = QFile::encodeName(folder).toStdString();
    check(::mkdir(base.c_str(), 0700) == 0);
    const std::string copy = base + "/book.pdf";
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    const int out = ::open((copy + ".tmp").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    check(in >= 0 && out >= 0);
    std::string chunk(1 << 20, '\0');
    for (ssize_t got; (got = ::read(in, chunk.data(), chunk.size())) != 0;)
        check(got > 0 && ::write(out, chunk.data(), size_t(got)) == got);
    ::close(in);
    commit(out, copy + ".tmp", copy, base);

    const std::string parts = base + "/parts";
    check(::mkdir(parts.c_str(), 0700) == 0);
    syncFolder(base);
    const int from = ::open(copy.c_str(), O_RDONLY | O_CLOEXEC);
    check(from >= 0);
    for (qint64 part = 0; part * partSize < fileSize; ++part) {
        const std::string name = parts + "/" + std::to_string(part) + ".part";
        const int cut = ::open((name + ".cut").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        check(cut >= 0);
        loff_t offset = part * partSize;
        for (qint64 left = std::min(partSize, fileSize - offset); left > 0;) {
            const ssize_t n = ::copy_file_range(from, &offset, cut, nullptr, size_t(left), 0);
            check(n > 0);
            left -= n;
        }
        commit(cut, name + ".cut", name, parts);
    }
    ::close(from);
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

    // The same writes as the manager's, plainly, then the direct upload; the files go afterwards,
    // uncounted.
    const QString written = dir.filePath(QStringLiteral("written"));
    const auto runWrittenThenDirect = [&] {
        const bench::Cost cost = bench::costOf([&] {
            writeDurably(path, written, server.partSize);
            if (!api.uploadFile(QStringLiteral("set"), path, QStringLiteral("book.pdf"), std::nullopt))
                std::abort();
        });
        QDir(written).removeRecursively();
        forget(http, server);
        return cost;
    };

    bench::CostPairs pairs;
    for (const auto& [managed, direct] : bench::alternating(rounds, runManaged, runDirect))
        pairs.rounds.emplace_back(managed, direct);
    bench::CostPairs afterWrites;
    for (const auto& [managed, direct] : bench::alternating(rounds, runManaged, runWrittenThenDirect))
        afterWrites.rounds.emplace_back(managed, direct);
    std::printf("upload manager / direct chunked upload of a 100 MiB file (goal <= 1.3); the second row's baseline "
                "first makes the manager's flushed copy and part files\n");
    bench::printCostsHeader(rounds, 1);
    bench::printCosts("100 MiB upload, manager / direct", pairs);
    bench::printCosts("100 MiB, manager / flushed writes then direct", afterWrites);
    manager->deactivate();
    return 0;
}
