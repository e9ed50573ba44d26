/*
 * Exercises OcrBundleCache as a memory layer over a folder of JSON files, plus its sharing of
 * concurrent loads. Store and lookup calls take the current time as an argument, so tests age
 * entries by moving a ManualClock. To reach the disk layer, a test opens a second cache on the
 * same folder: its memory is empty, so a hit has to come from a file. The threaded tests use
 * latches and the in-flight and waiter counts to fix the order of events before they release a
 * loader.
 */
#include "SorvelData/Caches/OcrBundleCache.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <latch>
#include <sys/stat.h>
#include <thread>

using namespace sorvel;
using namespace std::chrono_literals;

namespace {

// The tag goes into the text, the image URL and the fingerprint, so bundles with different tags
// compare unequal and a test can tell which one it got back.
OcrBundle bundle(const QString& tag)
{
    OcrBundle b;
    b.document = OcrDocument{.pages = {OcrPage{.markdown = tag}}};
    b.imageUrls = {{"img-1", "https://example.invalid/" + tag}};
    b.expiresAt = 1767614400000;
    b.fingerprint = tag;
    return b;
}

qint64 mtime(const QString& path)
{
    // A new QFileInfo is made for each call because an existing one may answer from cached file
    // details.
    return QFileInfo(path).lastModified().toMSecsSinceEpoch();
}

class OcrBundleCacheTest : public ::testing::Test {
protected:
    QDateTime now() const { return clock.now(); }
    // Puts raw bytes in the cache folder, bypassing the cache's own encoding. QFile creates no
    // parent folders, so the directory must already exist. A failed ASSERT_TRUE leaves just this
    // helper, and the calling test runs on.
    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(cache.directory() + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Declared before `cache`, which needs its path, and so destroyed after it, when the folder is
    // removed.
    QTemporaryDir dir;
    ManualClock clock;
    OcrBundleCache cache{OcrBundleCache::userDirectory("user-1", dir.path())};
};

} // namespace

TEST_F(OcrBundleCacheTest, FilesLiveInAPerUserFolderNamedBySafeComponents)
{
    EXPECT_EQ(cache.directory(), dir.path() + "/ocr-cache/" + text::safePathComponent(u"user-1"));
    EXPECT_NE(OcrBundleCache::userDirectory("user-2", dir.path()), cache.directory());
    // The parent is still "ocr-cache", so a user id with "../" cannot lead out of that folder.
    EXPECT_EQ(QFileInfo(OcrBundleCache::userDirectory("../../etc", dir.path())).path(), dir.path() + "/ocr-cache");
    EXPECT_EQ(QFileInfo(cache.fileURL("set1:ab12")).fileName(), "c2V0MTphYjEy.json");
    // File names are the key in URL-safe Base64 without padding: plain Base64 would give
    // "cz8+On4=", whose '+' becomes '-' and whose '=' is dropped.
    EXPECT_EQ(QFileInfo(cache.fileURL("s?>:~")).fileName(), "cz8-On4.json");
    EXPECT_EQ(QFileInfo(cache.fileURL("../../x/y")).path(), cache.directory());

    cache.storeBundle(bundle("a"), "set/1:../h", now());
    OcrBundleCache second(OcrBundleCache::userDirectory("user-2", dir.path()));
    EXPECT_EQ(second.cachedBundle("set/1:../h", now()), std::nullopt) << "another user never sees the file";
    OcrBundleCache reopened(cache.directory());
    EXPECT_EQ(reopened.cachedBundle("set/1:../h", now()), bundle("a")) << "the same user does, after a restart";

    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(cache.fileURL("set/1:../h")).constData(), &st), 0);
    // The mask strips the file type bits; what remains is read and write for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(OcrBundleCacheTest, ABundleThatCannotBeEncodedStaysInMemoryOnly)
{
    OcrBundle odd = bundle("odd");
    // JSON has no form for NaN, so this bundle cannot be written to a file.
    odd.document.pages = {OcrPage{.images = {OcrPageImage{.id = "i", .topLeftX = std::nan("")}}}};
    EXPECT_NO_THROW(cache.storeBundle(odd, "k", now()));
    EXPECT_TRUE(cache.cachedBundle("k", now()));
    EXPECT_FALSE(QFile::exists(cache.fileURL("k")));
}

TEST_F(OcrBundleCacheTest, MemoryEvictsTheLeastRecentlyUsedWithTiesBySmallerKey)
{
    // Eight entries fill the memory layer, all with the same time because the clock stands still.
    // `storeInMemory` writes no file, so an evicted entry cannot return from disk.
    for (int i = 0; i < 8; ++i)
        cache.storeInMemory(bundle(QString::number(i)), "k" + QString::number(i), now());
    clock.advance(1s);
    cache.cachedBundle("k0", now()); // k0 is now the most recent; k1..k7 tie, k1 sorts first
    cache.storeInMemory(bundle("8"), "k8", now());
    EXPECT_TRUE(cache.cachedBundle("k0", now()));
    EXPECT_FALSE(cache.cachedBundle("k1", now())) << "only in memory, so gone";
    EXPECT_TRUE(cache.cachedBundle("k2", now()));
}

TEST_F(OcrBundleCacheTest, DiskHitsRefreshTheFileMemoryHitsDoNot)
{
    cache.storeBundle(bundle("a"), "k", now());
    const QString file = cache.fileURL("k");
    const qint64 written = mtime(file);
    // The file's date comes from the time passed in, not from the system clock, which is what lets
    // manual time drive ageing.
    EXPECT_EQ(written, now().toMSecsSinceEpoch());

    clock.advance(1h);
    EXPECT_EQ(cache.cachedBundle("k", now()), bundle("a"));
    EXPECT_EQ(mtime(file), written) << "a memory hit touches no file";

    // An empty memory layer forces this lookup to read the file.
    OcrBundleCache fresh(cache.directory());
    clock.advance(1h);
    EXPECT_EQ(fresh.cachedBundle("k", now()), bundle("a"));
    EXPECT_EQ(mtime(file), now().toMSecsSinceEpoch()) << "a disk hit sets the file's date to the hit";
}

TEST_F(OcrBundleCacheTest, FilesAgeOutAfterSixtyDays)
{
    cache.storeBundle(bundle("a"), "old", now());
    cache.storeBundle(bundle("b"), "older", now());
    // 60 days are 60 × 86,400 = 5,184,000 s; the extra second takes both files past the limit.
    clock.advance(std::chrono::seconds(5'184'000 + 1));
    OcrBundleCache fresh(cache.directory());
    EXPECT_EQ(fresh.cachedBundle("old", now()), std::nullopt);
    EXPECT_FALSE(QFile::exists(cache.fileURL("old")));
    fresh.storeBundle(bundle("c"), "new", now());
    EXPECT_FALSE(QFile::exists(cache.fileURL("older"))) << "a store of any key prunes expired files";

    // The limits are memory entries, files and maximum age. An age of zero switches expiry off, so
    // a file 400 days old survives the next store.
    OcrBundleCache ageless(cache.directory(), {8, 40, 0s});
    ageless.storeBundle(bundle("d"), "kept", now());
    clock.advance(std::chrono::hours(24 * 400));
    ageless.storeBundle(bundle("e"), "other", now());
    EXPECT_TRUE(QFile::exists(cache.fileURL("kept")));
    EXPECT_EQ(OcrBundleCache(cache.directory(), {8, 40, 0s}).cachedBundle("kept", now()), bundle("d"));
}

TEST_F(OcrBundleCacheTest, AtMostFortyFilesOldestFirstTiesByName)
{
    // Neither file counts towards the limit of 40 or is pruned: one has another extension, the
    // other is hidden.
    write("notes.txt", "x");
    write(".hidden.json", "x");
    for (int i = 0; i < 40; ++i) {
        // The first two files share a date and the rest are 2 to 39 s newer, so the next store has
        // to break a tie.
        cache.storeBundle(bundle("b"), QString("key-%1").arg(i, 2, 10, QLatin1Char('0')), i < 2 ? now() : now().addSecs(i));
    }
    EXPECT_EQ(cache.persistedFileURLs().size(), 40);
    // key-00 and key-01 share the oldest date; the one whose file name sorts first goes.
    const QString first = QFileInfo(cache.fileURL("key-00")).fileName() < QFileInfo(cache.fileURL("key-01")).fileName() ? "key-00" : "key-01";
    const QString second = first == "key-00" ? "key-01" : "key-00";
    cache.storeBundle(bundle("c"), "key-40", now().addSecs(100));
    EXPECT_EQ(cache.persistedFileURLs().size(), 40);
    EXPECT_FALSE(QFile::exists(cache.fileURL(first)));
    EXPECT_TRUE(QFile::exists(cache.fileURL(second)));
    EXPECT_TRUE(QFile::exists(cache.directory() + "/notes.txt"));
    EXPECT_TRUE(QFile::exists(cache.directory() + "/.hidden.json"));
}

TEST_F(OcrBundleCacheTest, BadFilesAreDeletedOnLookup)
{
    cache.storeBundle(bundle("a"), "other", now());
    // A well-formed file under the wrong name: the key inside is still "other", so it must not
    // answer for "asked".
    QFile::copy(cache.fileURL("other"), cache.fileURL("asked"));
    write(QFileInfo(cache.fileURL("empty")).fileName(), "");
    write(QFileInfo(cache.fileURL("text")).fileName(), "not json");
    // The key matches, but the bundle lacks its fields, so decoding has to fail.
    write(QFileInfo(cache.fileURL("partial")).fileName(), R"({"key":"partial","bundle":{}})");
    for (const char* key : {"asked", "empty", "text", "partial"}) {
        SCOPED_TRACE(key);
        OcrBundleCache fresh(cache.directory());
        EXPECT_EQ(fresh.cachedBundle(key, now()), std::nullopt);
        EXPECT_FALSE(QFile::exists(cache.fileURL(key)));
    }
}

TEST_F(OcrBundleCacheTest, ConcurrentLoadsShareOneLoader)
{
    std::atomic<int> calls = 0;
    std::latch release(1);
    // Blocks until released, which keeps the load in flight while the second caller joins.
    auto loader = [&] {
        ++calls;
        release.wait();
        return bundle("loaded");
    };
    std::optional<OcrBundle> first, second;
    std::thread a([&] { first = cache.loadBundle("k", loader); });
    while (cache.inFlightCount() == 0)
        std::this_thread::yield();
    std::thread b([&] { second = cache.loadBundle("k", loader); });
    // Both callers must be waiting before the release. Since a load stores nothing, a caller
    // arriving after its end would run the loader a second time.
    while (cache.waiterCount("k") < 2)
        std::this_thread::yield();
    release.count_down();
    a.join();
    b.join();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(first, bundle("loaded"));
    EXPECT_EQ(second, bundle("loaded"));
    EXPECT_EQ(cache.inFlightCount(), 0);
    EXPECT_EQ(cache.cachedBundle("k", now()), std::nullopt) << "the load itself stores nothing";

    // A failure reaches every waiter and nothing is kept, so the next load runs again.
    std::latch failLater(1);
    auto failing = [&] {
        ++calls;
        failLater.wait();
        throw SorvelError::network();
        // Not reached, but it gives the lambda its return type; with the throw alone that would be
        // void.
        return OcrBundle{};
    };
    std::atomic<int> failures = 0;
    auto expectFailure = [&] {
        try {
            cache.loadBundle("k", failing);
        } catch (const SorvelError&) {
            ++failures;
        }
    };
    std::thread c(expectFailure);
    while (cache.inFlightCount() == 0)
        std::this_thread::yield();
    std::thread d(expectFailure);
    while (cache.waiterCount("k") < 2)
        std::this_thread::yield();
    failLater.count_down();
    c.join();
    d.join();
    // The counter runs on from the first part: one successful load plus one failed load shared by
    // two callers.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(failures, 2);
    EXPECT_EQ(cache.loadBundle("k", [] { return bundle("again"); }), bundle("again"));
}

TEST_F(OcrBundleCacheTest, ClearDuringALoadCancelsItAndEmptiesTheFolder)
{
    cache.storeBundle(bundle("a"), "stored", now());
    std::atomic<bool> sawCancellation = false;
    std::latch started(1);
    auto slowLoader = [&]() -> OcrBundle {
        started.count_down();
        try {
            ManualClock idle;
            idle.sleep(24h); // wakes only through cancellation
        } catch (const CancellationError&) {
            sawCancellation = true;
            throw;
        }
        return bundle("late");
    };
    bool waiterGotCancellation = false;
    std::thread waiter([&] {
        try {
            cache.loadBundle("k", slowLoader);
        } catch (const CancellationError&) {
            waiterGotCancellation = true;
        }
    });
    // Makes sure the loader is running, so that `clear` meets a load in progress and not one yet
    // to start.
    started.wait();
    cache.clear();
    waiter.join();
    // Both flags are read after the join, when the waiter's outcome is settled. The loader
    // rethrows, so the cancellation also reaches the caller of `loadBundle`.
    EXPECT_TRUE(sawCancellation);
    EXPECT_TRUE(waiterGotCancellation);
    EXPECT_TRUE(QDir(cache.directory()).exists());
    EXPECT_TRUE(cache.persistedFileURLs().isEmpty());
    EXPECT_EQ(cache.cachedBundle("stored", now()), std::nullopt);
    EXPECT_EQ(cache.loadBundle("k", [] { return bundle("fresh"); }), bundle("fresh")) << "a new load runs after clear";
}
