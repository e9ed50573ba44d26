#pragma once

#include "SorvelData/DocumentStores/SavedExhibitsStore.h"
#include "SorvelDomain/Repositories/SavedExhibitsRepository.h"

#include <QHash>
#include <mutex>

namespace sorvel {

// Saved exhibits as documents of the subject's "savedExhibits" collection, one per file hash and
// image id (saving the same pair again replaces it). Tag and note changes are merge writes of the
// one field, sent without reading the document first. Database errors pass through unchanged.
class LiveSavedExhibitsRepository final : public SavedExhibitsRepository {
public:
    explicit LiveSavedExhibitsRepository(SavedExhibitsStore store) : store_(std::move(store)) {}

    QList<SavedExhibit> fetchSavedExhibits(const QString& setId) override;
    void saveExhibit(const SavedExhibit& exhibit) override;
    void deleteExhibit(const QString& setId, const QString& fileHash, const QString& imageId) override;
    // Normalised: trimmed, lower-cased, at most 8 distinct tags of at most 32 UTF-16 units.
    void updateExhibitTags(const QString& setId, const QString& fileHash, const QString& imageId,
                           const QList<QString>& tags) override;
    // A note that normalises to nothing clears it (null).
    void updateExhibitNote(const QString& setId, const QString& fileHash, const QString& imageId,
                           const std::optional<QString>& note) override;

private:
    SavedExhibitsStore store_;
};

// Saved exhibits of the demo session, in memory, starting empty. Changes to an exhibit that is not
// there are ignored. Never fails.
class DemoSavedExhibitsRepository final : public SavedExhibitsRepository {
public:
    // Largest savedAtMs first; equal times in no particular order.
    QList<SavedExhibit> fetchSavedExhibits(const QString& setId) override;
    // Stored as given.
    void saveExhibit(const SavedExhibit& exhibit) override;
    void deleteExhibit(const QString& setId, const QString& fileHash, const QString& imageId) override;
    void updateExhibitTags(const QString& setId, const QString& fileHash, const QString& imageId,
                           const QList<QString>& tags) override;
    void updateExhibitNote(const QString& setId, const QString& fileHash, const QString& imageId,
                           const std::optional<QString>& note) override;

private:
    // The stored exhibit, or null; the lock must be held.
    SavedExhibit* exhibitLocked(const QString& setId, const QString& fileHash, const QString& imageId);

    mutable std::mutex mutex_;
    // Set id -> document id -> exhibit.
    QHash<QString, QHash<QString, SavedExhibit>> exhibitsBySet_;
};

} // namespace sorvel
