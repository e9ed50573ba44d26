/*
 * Turns an artifact reply into a decoded manifest and a playable audio URL, downloading only what
 * the disk does not hold in usable form. load() is the entry point: it checks the reply, derives
 * file names from the id and fingerprints, and then either returns the remote stream or fetches
 * the audio file in a child task alongside the manifest. The methods share nothing but the folder,
 * the URL rule and the fetcher, which both downloads use.
 */
#include "SorvelFeaturePlan/Narration/ReadingNarrationCache.h"

#include "SorvelDomain/Core/CodedError.h"
#include "SorvelDomain/Core/UrlFetching.h"
#include "SorvelDomain/Foundation/ChildTask.h"
#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Foundation/LoopbackHost.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/Plan/PlanTaskArtifact.h"
#include "SorvelFeaturePlan/Narration/NarrationRecords.h"
#include "SorvelStorage/AtomicFileWriter.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace sorvel {

namespace {

const QString errorDomain = QStringLiteral("NarrationCache");
// Applies to each part of a name. Two parts, a hyphen and ".json" make at most 100 + 1 + 100 + 5 =
// 206 characters.
constexpr qsizetype longestNamePart = 100;

[[noreturn]] void fail(qint64 code, const QString& description) { throw CodedError(errorDomain, code, description); }

void writeAtomically(const QString& path, const QByteArray& bytes)
{
    AtomicFileWriter(path, {.durability = Durability::cache}).write(bytes);
}

} // namespace

ReadingNarrationCache::ReadingNarrationCache(QString directory, std::shared_ptr<UrlFetching> fetcher,
                                             bool allowLoopbackHttp)
    : directory_(std::move(directory)), fetcher_(std::move(fetcher)), allowLoopbackHttp_(allowLoopbackHttp)
{
}

QString ReadingNarrationCache::userDirectory(const QString& cachesRoot, const QString& userId)
{
    return cachesRoot + QStringLiteral("/planner-narration/") + text::safePathComponent(userId);
}

// Each load() comes through here, so a folder deleted between two loads is created again.
QString ReadingNarrationCache::cacheDirectory() const
{
    posix::makeDirectories(directory_, Durability::cache);
    return directory_;
}

QString ReadingNarrationCache::safeName(const QString& text)
{
    // One hyphen for each code point outside the allowed ones: an emoji is one, not two.
    QString safe;
    safe.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); i += text::codePointLength(text, i)) {
        // The first unit is enough to decide, because a surrogate lies outside all the allowed
        // ranges.
        const char16_t u = text[i].unicode();
        const bool allowed = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') ||
                             u == u'.' || u == u'_' || u == u'-';
        safe += allowed ? QChar(u) : QChar(u'-');
    }
    if (safe.size() > longestNamePart) {
        // The hash is taken from the original text, so long texts that agree in their first 83
        // characters still get different names. The length comes to 83 + 1 + 16 = 100.
        const QByteArray digest = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
        safe = safe.left(longestNamePart - 17) + u'-' + QString::fromLatin1(digest);
    }
    return safe;
}

bool ReadingNarrationCache::isAllowedUrl(const QUrl& url) const
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https")
        return true;
    if (scheme != u"http" || !allowLoopbackHttp_)
        return false;
    return isLoopbackHost(url.host());
}

std::optional<QUrl> ReadingNarrationCache::allowedUrl(const std::optional<QString>& text) const
{
    if (!text)
        return std::nullopt;
    // Strict mode makes a malformed address invalid, where the tolerant default would try to
    // repair it.
    const QUrl url(*text, QUrl::StrictMode);
    return isAllowedUrl(url) ? std::optional(url) : std::nullopt;
}

ReadingNarrationCache::Loaded ReadingNarrationCache::load(const PlanTaskArtifactResponse& reply) const
{
    // The id and the manifest URL are checked before the folder is created, so a reply without
    // them leaves the disk untouched.
    if (!reply.artifactId || reply.artifactId->isEmpty())
        fail(1, QStringLiteral("Missing narration artifact id."));
    const auto manifestUrl = allowedUrl(reply.manifestUrl);
    if (!manifestUrl)
        fail(3, QStringLiteral("Missing narration manifest URL."));
    const QString folder = cacheDirectory();
    const QString safeId = safeName(*reply.artifactId);
    // The reply's own fingerprint wins over the nested artifact's. For id "a1" and fingerprint
    // "f/2" the file is "a1-f-2.json"; with neither fingerprint it is "a1-manifest.json".
    std::optional<QString> manifestVersion = reply.manifestFingerprint;
    if (!manifestVersion && reply.artifact)
        manifestVersion = reply.artifact->manifestFingerprint;
    const QString manifestFile =
        folder + u'/' + safeId + u'-' + safeName(manifestVersion.value_or(QStringLiteral("manifest"))) + QStringLiteral(".json");

    // A usable stream makes the audio URL unnecessary and no WAV is stored. A stream URL that is
    // refused falls through to the audio file.
    if (const auto stream = allowedUrl(reply.audioStreamUrl))
        return {.audioURL = *stream, .manifest = loadManifest(manifestFile, *manifestUrl)};
    const auto audioUrl = allowedUrl(reply.audioUrl);
    if (!audioUrl)
        fail(2, QStringLiteral("Missing narration audio URL."));
    const QString audioFile =
        folder + u'/' + safeId + u'-' + safeName(reply.audioFingerprint.value_or(QStringLiteral("audio"))) + QStringLiteral(".wav");
    // The file name and URL are captured by value, so the child does not depend on these locals.
    ChildTask<bool> audio([this, audioFile, url = *audioUrl] {
        downloadAudio(audioFile, url);
        return true;
    });
    PlanTaskNarrationManifest manifest;
    try {
        manifest = loadManifest(manifestFile, *manifestUrl);
    } catch (...) {
        // Without the cancel, a manifest failure would first have to sit out the whole audio
        // download.
        audio.cancel();
        throw; // the child is waited for when it goes out of scope
    }
    // Must come before the return, so that the local URL is handed out only after the audio work
    // has finished.
    audio.get();
    return {.audioURL = QUrl::fromLocalFile(audioFile), .manifest = std::move(manifest)};
}

PlanTaskNarrationManifest ReadingNarrationCache::loadManifest(const QString& manifestFile, const QUrl& manifestUrl) const
{
    // Opened first: a file that is there costs no look-up of its own.
    if (QFile file(manifestFile); file.open(QIODevice::ReadOnly) || file.exists()) {
        try {
            // A file that exists but cannot be opened is treated like a corrupt one: logged,
            // removed and downloaded again.
            if (!file.isOpen())
                throw Error(file.errorString());
            return json::decodeBytes<PlanTaskNarrationManifest>(file.readAll());
        } catch (const Error& error) {
            logNarrationError(QStringLiteral("narration.cache.manifest.invalid"),
                              {{QStringLiteral("file"), QFileInfo(manifestFile).fileName()},
                               {QStringLiteral("error"), error.description()}});
            file.close();
            QFile::remove(manifestFile);
        }
    }
    const QByteArray bytes = downloadData(manifestUrl, QStringLiteral("manifest"));
    // Stored before it is decoded. Bytes that do not decode make this call throw, and the next
    // call finds the file, logs it, removes it and downloads afresh.
    writeAtomically(manifestFile, bytes);
    // The file now holds these bytes: no need to read them back.
    return json::decodeBytes<PlanTaskNarrationManifest>(bytes);
}

void ReadingNarrationCache::downloadAudio(const QString& audioFile, const QUrl& audioUrl) const
{
    if (QFileInfo::exists(audioFile)) {
        if (isValidWAV(audioFile))
            return;
        logNarrationError(QStringLiteral("narration.cache.audio.invalid"),
                          {{QStringLiteral("file"), QFileInfo(audioFile).fileName()}});
        // Removed before the request, so a failed download leaves no invalid file behind.
        QFile::remove(audioFile);
    }
    const UrlFetching::Reply reply = fetcher_->get(audioUrl);
    // A status of 0 is let through like 200 to 299. A 204 passes here too and then fails the body
    // check, while a 304 fails with code 4.
    if (reply.statusCode != 0 && (reply.statusCode < 200 || reply.statusCode > 299))
        fail(4, QStringLiteral("Narration audio download failed with HTTP %1.").arg(reply.statusCode));
    // The same minimum size and header test as in isValidWAV(). If the two differed, a stored file
    // could be rejected and downloaded again on every load.
    if (reply.body.size() < 45 || !hasWAVHeader(reply.body))
        fail(6, QStringLiteral("Downloaded narration audio was not a WAV file."));
    writeAtomically(audioFile, reply.body);
}

QByteArray ReadingNarrationCache::downloadData(const QUrl& url, const QString& label) const
{
    const UrlFetching::Reply reply = fetcher_->get(url);
    if (reply.statusCode != 0 && (reply.statusCode < 200 || reply.statusCode > 299))
        fail(4, QStringLiteral("Narration %1 download failed with HTTP %2.").arg(label).arg(reply.statusCode));
    if (reply.body.isEmpty())
        fail(5, QStringLiteral("Narration %1 download returned an empty response.").arg(label));
    return reply.body;
}

bool ReadingNarrationCache::isValidWAV(const QString& path)
{
    QFile file(path);
    // QFile::size() is 0 for a missing file, so that case returns false without an open. Only the
    // first 12 bytes are read, however large the file is.
    if (file.size() < 45 || !file.open(QIODevice::ReadOnly))
        return false;
    return hasWAVHeader(file.read(12));
}

bool ReadingNarrationCache::hasWAVHeader(const QByteArray& bytes)
{
    // Bytes 4 to 7 hold the RIFF chunk size, which differs from file to file and is not compared.
    return bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WAVE";
}

} // namespace sorvel
