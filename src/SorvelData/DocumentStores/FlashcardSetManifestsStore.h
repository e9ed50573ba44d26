#pragma once

#include "SorvelData/DocumentDatabase/DocumentValue.h"
#include "SorvelData/DocumentDatabase/FirebaseBootstrap.h"
#include "SorvelDomain/Foundation/Clock.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

namespace sorvel {

// The media manifests of a subject, written by the back end on the subject document: per medium,
// group key -> (media reference as card HTML names it -> storage path).
struct FlashcardSetManifests {
    using Manifest = QMap<QString, QMap<QString, QString>>;

    Manifest image;
    Manifest audio;
    Manifest video;

    // Reads "imageManifest", "audioManifest" and "videoManifest"; malformed parts read as empty
    // groups or are left out. Never fails.
    static FlashcardSetManifests fromDocument(const DocumentFields& fields);
    bool operator==(const FlashcardSetManifests&) const = default;
};

// The manifests of each subject read in the last ten minutes. One per signed-in user, shared by
// its manifests stores; safe from any thread. An entry leaves when a lookup finds it expired.
class FlashcardSetManifestsCache {
public:
    static constexpr std::chrono::seconds ttlSeconds{600};

    // The entry's manifests while `now` is before its expiry; an expired entry is removed.
    std::optional<FlashcardSetManifests> validManifests(const QString& setId, const QDateTime& now);
    // Replaces the entry; it expires ttlSeconds after `now`.
    void store(const QString& setId, FlashcardSetManifests manifests, const QDateTime& now);

private:
    struct Entry {
        FlashcardSetManifests manifests;
        QDateTime expiresAt;
    };
    std::mutex mutex_;
    QMap<QString, Entry> entries_;
};

// Loads a subject's media manifests through the shared cache, reading the subject document at
// most once per ten minutes. A plain value; blocks, and throws the client's error or
// SorvelError.notConfigured("Firebase") after its skip event.
class FlashcardSetManifestsStore {
public:
    FlashcardSetManifestsStore(QString uid, std::shared_ptr<FlashcardSetManifestsCache> cache,
                               std::shared_ptr<Clock> clock,
                               const HostedServices& app = HostedServices::shared());

    const QString& uid() const { return uid_; }

    FlashcardSetManifests loadManifests(const QString& setId) const;

private:
    QString uid_;
    std::shared_ptr<FlashcardSetManifestsCache> cache_;
    std::shared_ptr<Clock> clock_;
    const HostedServices* app_;
};

} // namespace sorvel
