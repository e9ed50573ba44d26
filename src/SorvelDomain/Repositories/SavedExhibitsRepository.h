#pragma once

#include "SorvelDomain/SetFiles/SavedExhibit.h"

#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// Figures, tables, charts and excerpts the learner saved from a subject's documents, each identified
// within its subject by file hash and image id. Every operation may block and throws the
// implementation's error; never call it on the GUI thread.
class SavedExhibitsRepository {
public:
    virtual ~SavedExhibitsRepository() = default;

    virtual QList<SavedExhibit> fetchSavedExhibits(const QString& setId) = 0;
    virtual void saveExhibit(const SavedExhibit& exhibit) = 0;
    virtual void deleteExhibit(const QString& setId, const QString& fileHash, const QString& imageId) = 0;
    // Replaces the exhibit's tags.
    virtual void updateExhibitTags(const QString& setId, const QString& fileHash, const QString& imageId,
                                   const QList<QString>& tags) = 0;
    // Sets or clears the exhibit's note.
    virtual void updateExhibitNote(const QString& setId, const QString& fileHash, const QString& imageId,
                                   const std::optional<QString>& note) = 0;
};

} // namespace sorvel
