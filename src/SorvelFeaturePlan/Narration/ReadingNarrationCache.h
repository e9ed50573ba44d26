#pragma once

#include "SorvelDomain/Plan/PlanTaskNarration.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <memory>

namespace sorvel {

class UrlFetching;
struct PlanTaskArtifactResponse;

// The narrations of plan tasks on disk: per artifact a manifest (".json", the server's document as
// sent) and a WAV audio file (".wav"), named by the artifact id and the server's fingerprints, so a
// new fingerprint gives a new file. The folder belongs to one user, so accounts never share a file.
// Every operation blocks (run it off the GUI thread) and keeps no state in memory.
//
// Only https URLs are fetched (plain http to this machine too, when the cache is made for tests or a
// development build): a reply naming another scheme or host kind is refused like a missing URL.
//
// Files are written through AtomicFileWriter in its cache mode (private files and folders, renamed
// into place, no fsync).
//
// Failures are CodedError of the domain "NarrationCache": 1 missing artifact id, 2 missing audio URL,
// 3 missing manifest URL, 4 a download answered outside 200-299, 5 an empty manifest, 6 audio that is
// not WAV. File-system (PosixError) and transport errors pass through unchanged.
class ReadingNarrationCache {
public:
    struct Loaded {
        // The local WAV file, or the remote stream when the reply offers one.
        QUrl audioURL;
        PlanTaskNarrationManifest manifest;
    };

    ReadingNarrationCache(QString directory, std::shared_ptr<UrlFetching> fetcher, bool allowLoopbackHttp = false);

    // "<cachesRoot>/planner-narration/<the user's id as one safe name>".
    static QString userDirectory(const QString& cachesRoot, const QString& userId);

    // The folder, created with its parents (owner only); throws PosixError when it cannot be.
    QString cacheDirectory() const;
    // The manifest and a playable audio location for a narration artifact reply.
    Loaded load(const PlanTaskArtifactResponse& reply) const;
    // The cached manifest when it decodes; else (an invalid one is logged and removed) the download,
    // written atomically and decoded.
    PlanTaskNarrationManifest loadManifest(const QString& manifestFile, const QUrl& manifestUrl) const;
    // Keeps a valid cached WAV; else downloads and places it only once it passed the WAV check.
    void downloadAudio(const QString& audioFile, const QUrl& audioUrl) const;
    // The body of a GET; codes 4 and 5.
    QByteArray downloadData(const QUrl& url, const QString& label) const;

    bool isAllowedUrl(const QUrl& url) const;
    // At least 45 bytes with "RIFF" at 0 and "WAVE" at 8.
    static bool isValidWAV(const QString& path);
    // At least 12 bytes with "RIFF" at 0 and "WAVE" at 8.
    static bool hasWAVHeader(const QByteArray& bytes);
    // Every character outside A-Z, a-z, 0-9, ".", "_" and "-" becomes "-"; a very long text is cut
    // and ends in a hash of the whole, so a name always fits the file system.
    static QString safeName(const QString& text);

private:
    std::optional<QUrl> allowedUrl(const std::optional<QString>& text) const;

    QString directory_;
    std::shared_ptr<UrlFetching> fetcher_;
    bool allowLoopbackHttp_;
};

} // namespace sorvel
