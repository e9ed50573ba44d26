/*
 * Passes each saved-exhibit operation to the same one on `base`, arguments in the same order.
 * Nothing is cached, checked or caught, so results and exceptions reach the caller as the inner
 * repository gave them.
 */
#include "SorvelDomain/Repositories/ForwardingSavedExhibitsRepository.h"

namespace sorvel {

QList<SavedExhibit> ForwardingSavedExhibitsRepository::fetchSavedExhibits(const QString& setId)
{
    return base->fetchSavedExhibits(setId);
}

void ForwardingSavedExhibitsRepository::saveExhibit(const SavedExhibit& exhibit)
{
    base->saveExhibit(exhibit);
}

void ForwardingSavedExhibitsRepository::deleteExhibit(const QString& setId, const QString& fileHash,
                                                      const QString& imageId)
{
    base->deleteExhibit(setId, fileHash, imageId);
}

void ForwardingSavedExhibitsRepository::updateExhibitTags(const QString& setId, const QString& fileHash,
                                                          const QString& imageId, const QList<QString>& tags)
{
    base->updateExhibitTags(setId, fileHash, imageId, tags);
}

// An empty `note` stays empty and is not turned into an empty string, so the inner repository can
// tell the two apart.
void ForwardingSavedExhibitsRepository::updateExhibitNote(const QString& setId, const QString& fileHash,
                                                          const QString& imageId, const std::optional<QString>& note)
{
    base->updateExhibitNote(setId, fileHash, imageId, note);
}

} // namespace sorvel
