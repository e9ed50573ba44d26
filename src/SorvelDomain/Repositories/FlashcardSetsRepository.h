#pragma once

#include "SorvelDomain/SubjectBuild/ServerRejection.h"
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
    // Default: the first subject of fetchFlashcardSets with this id (canonically equal), or nothing.
    virtual std::optional<FlashcardSet> fetchFlashcardSet(const QString& setId);
    // Default: not configured ("corpus/attach").
    virtual void attachCorpus(const QString& setId, const QString& vertical);
    // Creates a subject described by the text; answers its set id and whether an existing one was reused.
    virtual CreatedFlashcardSet createFlashcardSet(const QString& description) = 0;
    // Default: not configured ("delete-flashcard-set").
    virtual void deleteFlashcardSet(const QString& setId);
    // Why the subject cannot be deleted here, when it cannot: said where the delete is chosen,
    // before the learner is asked to confirm it. Answers at once, on any thread. Default: nothing
    // (subjects are deleted).
    virtual std::optional<QString> deleteRefusal(const QString& setId);
    // Default: not configured ("rename-flashcard-set").
    virtual void renameFlashcardSet(const QString& setId, const QString& name);
};

} // namespace sorvel
