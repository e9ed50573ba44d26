#pragma once

#include "SorvelDomain/Onboarding/OnboardingMaterialFile.h"
#include "SorvelFeatureGeneration/Upload/UploadItem.h"

#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace sorvel {

class Clock;

// What survives a restart of one subject's upload list: the files sent (or interrupted) from the app
// and the keys of the dismissed ones. Durable uploads are not kept here; their snapshots bring them
// back. Both keys are required, and each file needs "id", "fileName", "localURL" and "byteCount".
struct UploadSavedSession {
    QList<OnboardingMaterialFile> files{};
    // Sorted, so the same list writes the same bytes.
    QList<QString> dismissed{};

    static UploadSavedSession fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const UploadSavedSession&) const = default;

    // The items without a durable upload, in order; both flags always written.
    static UploadSavedSession of(const QList<UploadItem>& items, const QSet<QString>& dismissed);
    // A file with a hash comes back succeeded; one without, failed with the retry hint.
    QList<UploadItem> restoredItems() const;

    // Nothing when the file is missing, unreadable or not a saved session.
    static std::optional<UploadSavedSession> read(const QString& path);
    // As read, except that a file that is there but does not read as a saved session is moved aside
    // as "<file>.unreadable-<UTC time>" and logged, so the next save does not replace the list it held.
    static std::optional<UploadSavedSession> load(const QString& path, const Clock& clock);
    // Writes atomically, creating the folder; throws the failed step's error.
    void write(const QString& path) const;

    static QString pausedMessage();
};

} // namespace sorvel
