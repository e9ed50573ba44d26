#pragma once

#include "SorvelDomain/Subjects/FlashcardSet.h"

#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// The signed-in learner's subjects. Every operation may block and throws the implementation's
// error; never call it on the GUI thread.
class FlashcardSetsRepository {
public:
    virtual ~FlashcardSetsRepository() = default;

    virtual QList<FlashcardSet> fetchFlashcardSets() = 0;

    // The first subject of fetchFlashcardSets with this id (canonically equal), or nothing.
    virtual std::optional<FlashcardSet> fetchFlashcardSet(const QString& setId);
};

} // namespace sorvel
