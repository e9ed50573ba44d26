#pragma once

#include "SorvelDomain/SetFiles/SavedExhibit.h"

#include <QSet>
#include <QString>
#include <functional>
#include <optional>

namespace sorvel {

// What the My copy reader needs to save exhibits of one file: the current saved and pending ids and
// the actions, each answering through its callback whether the change was stored.
struct OcrSavedExhibitsContext {
    QString flashcardSetId{};
    QString fileHash{};
    QString fileName{};
    // Milliseconds since 1970 when the bundle's image URLs stop working.
    qint64 imageUrlsExpireAt = 0;
    QSet<QString> savedIds{};
    QSet<QString> pendingIds{};
    std::function<void(const SavedExhibit&, std::function<void(bool)>)> save{};
    std::function<void(const SavedExhibit&, std::function<void(bool)>)> remove{};
    std::function<void(const SavedExhibit&, const std::optional<QString>&, std::function<void(bool)>)> updateNote{};
};

} // namespace sorvel
