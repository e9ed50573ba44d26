/*
 * Keeps a subject's saved exhibits either in the document store or in a hash in memory, behind the
 * same operations. The live methods turn each change into one store call on the document addressed
 * by set id, file hash and image id, and hold no state of their own. The demo methods take the
 * mutex first and then work on the nested hash, keyed by the id that SavedExhibitRules builds from
 * the hash and image id. Both sides pass tags and notes through the same normalising rules, so an
 * edit gives the same values in either session.
 */
#include "SorvelData/Repositories/SavedExhibitsRepositories.h"

#include <algorithm>

namespace sorvel {

// ---- live ----

QList<SavedExhibit> LiveSavedExhibitsRepository::fetchSavedExhibits(const QString& setId)
{
    return store_.listSavedExhibits(setId);
}

void LiveSavedExhibitsRepository::saveExhibit(const SavedExhibit& exhibit)
{
    store_.setData(store_.document(exhibit.flashcardSetId, exhibit.fileHash, exhibit.imageId),
                   SavedExhibitsStore::documentFields(exhibit), true);
}

void LiveSavedExhibitsRepository::deleteExhibit(const QString& setId, const QString& fileHash, const QString& imageId)
{
    store_.deleteDocument(store_.document(setId, fileHash, imageId));
}

void LiveSavedExhibitsRepository::updateExhibitTags(const QString& setId, const QString& fileHash,
                                                    const QString& imageId, const QList<QString>& tags)
{
    // The normalised list becomes the whole new value of the field, so a tag missing from `tags`
    // is gone afterwards, and an empty list writes an empty array.
    DocumentValue::Array values;
    for (const QString& tag : SavedExhibitRules::normalizedTags(tags))
        values.append(DocumentValue::string(tag));
    store_.setData(store_.document(setId, fileHash, imageId), {{QStringLiteral("tags"), DocumentValue::array(values)}},
                   true);
}

void LiveSavedExhibitsRepository::updateExhibitNote(const QString& setId, const QString& fileHash,
                                                    const QString& imageId, const std::optional<QString>& note)
{
    const auto normalized = SavedExhibitRules::normalizedNote(note);
    // The cleared note is written as an explicit null, because a merge write leaves a field that
    // is not sent as it was.
    store_.setData(store_.document(setId, fileHash, imageId),
                   {{QStringLiteral("note"), normalized ? DocumentValue::string(*normalized) : DocumentValue::null()}},
                   true);
}

// ---- demo ----

QList<SavedExhibit> DemoSavedExhibitsRepository::fetchSavedExhibits(const QString& setId)
{
    std::lock_guard lock(mutex_);
    // `value` gives a copy, or an empty hash for an unknown subject without adding one, so the
    // sort below never touches the stored exhibits.
    QList<SavedExhibit> exhibits = exhibitsBySet_.value(setId).values();
    std::sort(exhibits.begin(), exhibits.end(),
              [](const SavedExhibit& a, const SavedExhibit& b) { return a.savedAtMs > b.savedAtMs; });
    return exhibits;
}

void DemoSavedExhibitsRepository::saveExhibit(const SavedExhibit& exhibit)
{
    std::lock_guard lock(mutex_);
    // The index operator creates the subject's inner hash on its first save.
    exhibitsBySet_[exhibit.flashcardSetId].insert(SavedExhibitRules::documentId(exhibit.fileHash, exhibit.imageId),
                                                  exhibit);
}

void DemoSavedExhibitsRepository::deleteExhibit(const QString& setId, const QString& fileHash, const QString& imageId)
{
    std::lock_guard lock(mutex_);
    // Looked up with `find`, since the index operator would leave an empty entry behind for an
    // unknown subject.
    const auto subject = exhibitsBySet_.find(setId);
    if (subject != exhibitsBySet_.end())
        subject->remove(SavedExhibitRules::documentId(fileHash, imageId));
}

// The pointer leads into the hash itself, so use it before the lock is released and before
// anything is inserted or removed. It takes no lock of its own: the mutex is not recursive, and
// the callers hold it already.
SavedExhibit* DemoSavedExhibitsRepository::exhibitLocked(const QString& setId, const QString& fileHash,
                                                         const QString& imageId)
{
    const auto subject = exhibitsBySet_.find(setId);
    if (subject == exhibitsBySet_.end())
        return nullptr;
    const auto exhibit = subject->find(SavedExhibitRules::documentId(fileHash, imageId));
    return exhibit == subject->end() ? nullptr : &*exhibit;
}

void DemoSavedExhibitsRepository::updateExhibitTags(const QString& setId, const QString& fileHash,
                                                    const QString& imageId, const QList<QString>& tags)
{
    std::lock_guard lock(mutex_);
    if (SavedExhibit* exhibit = exhibitLocked(setId, fileHash, imageId))
        exhibit->tags = SavedExhibitRules::normalizedTags(tags);
}

void DemoSavedExhibitsRepository::updateExhibitNote(const QString& setId, const QString& fileHash,
                                                    const QString& imageId, const std::optional<QString>& note)
{
    std::lock_guard lock(mutex_);
    if (SavedExhibit* exhibit = exhibitLocked(setId, fileHash, imageId))
        exhibit->note = SavedExhibitRules::normalizedNote(note);
}

} // namespace sorvel
