/*
 * Runs ReadingNarrationCache against a loopback HTTP server and a temporary folder, so real
 * requests and real files are checked. load() takes a reply holding the manifest and audio
 * addresses and gives back the parsed manifest with an address to play. The tests count requests
 * to prove when the disk copy is used, look for files by their derived names, and compare error
 * codes to tell at which step a load failed. The last test covers file names and address rules
 * without a server.
 */
#include "SorvelData/Rest/TransportUrlFetcher.h"
#include "SorvelDomain/Core/CodedError.h"
#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Plan/PlanTaskArtifact.h"
#include "SorvelFeaturePlan/Narration/ReadingNarrationCache.h"
#include "support/LoopbackServer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace sorvel;
using sorvel::testing::LoopbackServer;

namespace {

std::string manifestJson()
{
    PlanTaskNarrationManifest manifest;
    manifest.artifactId = QStringLiteral("a/b c");
    manifest.audio.totalDurationMs = 3000;
    manifest.segments = {{.id = QStringLiteral("s1"), .text = QStringLiteral("Hello"), .startMs = 0, .endMs = 3000}};
    return json::toCompactJson(manifest.toJson()).toStdString();
}

// A WAV file opens with RIFF, a four-byte size and then WAVE, hence offsets 0 and 8. The size
// field and the rest stay zero. Pass at least 12, or the second tag makes the result longer than
// asked.
std::string wav(int size = 64)
{
    std::string bytes(size, '\0');
    bytes.replace(0, 4, "RIFF");
    bytes.replace(8, 4, "WAVE");
    return bytes;
}

struct NarrationCacheTest : ::testing::Test {
    LoopbackServer server;
    QTemporaryDir dir;
    ReadingNarrationCache cache{dir.filePath(QStringLiteral("narration")), std::make_shared<TransportUrlFetcher>(), true};

    // The id and fingerprints contain a slash, spaces and a colon on purpose, so file names show
    // the replacement: "a/b c" with "w:1" becomes a-b-c-w-1.wav.
    PlanTaskArtifactResponse reply()
    {
        PlanTaskArtifactResponse r;
        r.artifactId = QStringLiteral("a/b c");
        r.manifestUrl = QString::fromStdString(server.url("/manifest"));
        r.audioUrl = QString::fromStdString(server.url("/audio"));
        r.manifestFingerprint = QStringLiteral("m 1");
        r.audioFingerprint = QStringLiteral("w:1");
        return r;
    }
    size_t hits(const std::string& path)
    {
        size_t n = 0;
        for (const auto& request : server.requests())
            n += request.path == path;
        return n;
    }
    // Returns 0 when nothing is thrown, which matches none of the codes expected here. Exceptions
    // of other types pass through and fail the test.
    qint64 codeOf(const std::function<void()>& call)
    {
        try {
            call();
        } catch (const CodedError& error) {
            return error.code();
        }
        return 0;
    }
};

} // namespace

TEST_F(NarrationCacheTest, FetchesManifestAndAudioOnceThenPlaysFromDisk)
{
    server.respond("GET", "/manifest", 200, manifestJson());
    server.respond("GET", "/audio", 200, wav(), "audio/wav");
    const auto first = cache.load(reply());
    EXPECT_EQ(first.audioURL, QUrl::fromLocalFile(dir.filePath(QStringLiteral("narration/a-b-c-w-1.wav"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("narration/a-b-c-m-1.json"))));
    EXPECT_EQ(first.manifest.segments.size(), 1);

    const auto second = cache.load(reply());
    EXPECT_EQ(second.manifest, first.manifest);
    // The counts are still 1 after two loads, so the second one was served from disk.
    EXPECT_EQ(hits("/manifest"), 1u);
    EXPECT_EQ(hits("/audio"), 1u);
}

TEST_F(NarrationCacheTest, StreamsWithoutDownloadingAudioAndNamesTheManifestAfterTheArtifact)
{
    server.respond("GET", "/manifest", 200, manifestJson());
    auto r = reply();
    r.audioStreamUrl = QString::fromStdString(server.url("/stream"));
    // With no fingerprint on the reply itself, the one on its artifact names the manifest file:
    // "rec" gives a-b-c-rec.json.
    r.manifestFingerprint.reset();
    r.artifact = PlanTaskArtifact{};
    r.artifact->manifestFingerprint = QStringLiteral("rec");
    EXPECT_EQ(cache.load(r).audioURL.toString(), *r.audioStreamUrl);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("narration/a-b-c-rec.json"))));
    EXPECT_EQ(hits("/audio") + hits("/stream"), 0u);
}

TEST_F(NarrationCacheTest, RefusesTruncatedOrForeignAudioAndLeavesNothingBehind)
{
    server.respond("GET", "/manifest", 200, manifestJson());
    // The two bodies fail for different reasons under the same code: 44 bytes with a correct
    // header are too short, and 64 bytes of x have the length accepted elsewhere but no header.
    for (const std::string& body : {wav(44), std::string(64, 'x')}) {
        server.respond("GET", "/audio", 200, body, "audio/wav");
        EXPECT_EQ(codeOf([&] { cache.load(reply()); }), 6);
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("narration/a-b-c-w-1.wav"))));
    }
    // The header check alone is content with 12 bytes, so the length rule is applied separately.
    EXPECT_TRUE(ReadingNarrationCache::hasWAVHeader(QByteArray::fromStdString(wav(12))));
}

TEST_F(NarrationCacheTest, ReplacesAnInvalidCachedManifestAndCodesEachFailure)
{
    server.respond("GET", "/manifest", 200, manifestJson());
    server.respond("GET", "/audio", 500);
    QDir().mkpath(dir.filePath(QStringLiteral("narration")));
    QFile bad(dir.filePath(QStringLiteral("narration/a-b-c-m-1.json")));
    bad.open(QIODevice::WriteOnly);
    bad.write("{not json");
    // Closing flushes the broken text to disk before the cache reads it.
    bad.close();
    // Audio answers 500, so code 4 shows that the load got past the broken manifest and failed at
    // the next step.
    EXPECT_EQ(codeOf([&] { cache.load(reply()); }), 4);
    EXPECT_EQ(hits("/manifest"), 1u) << "the invalid copy was fetched again";
    auto r = reply();
    r.audioUrl = QStringLiteral("ftp://example.com/a.wav");
    EXPECT_EQ(codeOf([&] { cache.load(r); }), 2);
    // The changes to r pile up, which also fixes the order of the checks: the bad audio address is
    // still there, yet the manifest's code 3 wins, and the empty id below wins over both.
    r.manifestUrl = QStringLiteral("http://example.com/m.json");
    EXPECT_EQ(codeOf([&] { cache.load(r); }), 3) << "plain http beyond this machine is refused";
    r.artifactId = QString();
    EXPECT_EQ(codeOf([&] { cache.load(r); }), 1);

    server.respond("GET", "/empty", 200, "");
    server.respond("GET", "/gone", 404);
    EXPECT_EQ(codeOf([&] { cache.downloadData(QUrl(QString::fromStdString(server.url("/empty"))), QStringLiteral("manifest")); }), 5);
    // Caught by hand because the message is compared here, not the code. The label passed to
    // downloadData appears in it, and FAIL() covers the case where nothing is thrown.
    try {
        cache.downloadData(QUrl(QString::fromStdString(server.url("/gone"))), QStringLiteral("manifest"));
        FAIL();
    } catch (const CodedError& error) {
        EXPECT_EQ(error.description(), QStringLiteral("Narration manifest download failed with HTTP 404."));
    }
}

TEST(NarrationCacheNames, UnsafeCharactersBecomeHyphensAndLongNamesFit)
{
    // One hyphen per code point, however many units it takes.
    const std::pair<QString, QString> names[] = {
        {QStringLiteral("a b/c..d_é"), QStringLiteral("a-b-c..d_-")},
        {QStringLiteral("id\U0001F600x"), QStringLiteral("id-x")},
        {QStringLiteral("\U0001D400\U0001D401"), QStringLiteral("--")},
        {QStringLiteral("re\u0301v"), QStringLiteral("re-v")},
        {QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b"), QStringLiteral("a-b")},
    };
    // Dots and underscores survive, while é is replaced. The emoji takes two UTF-16 units but
    // yields one hyphen, a combining accent is replaced apart from its letter, and a lone
    // surrogate counts as one code point.
    for (const auto& [name, safe] : names)
        EXPECT_EQ(ReadingNarrationCache::safeName(name), safe) << name.toStdString();
    EXPECT_EQ(ReadingNarrationCache::safeName(QString(400, u'x')).size(), 100);
    // The null fetcher is enough because only the address rule is asked, and nothing is
    // downloaded.
    const ReadingNarrationCache strict(QStringLiteral("/tmp/x"), nullptr);
    EXPECT_TRUE(strict.isAllowedUrl(QUrl(QStringLiteral("https://cdn.example.com/a.wav"))));
    EXPECT_FALSE(strict.isAllowedUrl(QUrl(QStringLiteral("http://127.0.0.1/a.wav"))));
    EXPECT_FALSE(strict.isAllowedUrl(QUrl(QStringLiteral("file:///etc/passwd"))));
}
