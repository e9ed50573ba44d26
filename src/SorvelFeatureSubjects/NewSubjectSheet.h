#pragma once

#include "SorvelDomain/Subjects/FlashcardSet.h"

#include <QDialog>
#include <functional>

namespace sorvel {

// The sheet that creates a subject. So far a titled sheet that can only be closed; creating a subject
// (reported through `onCreated`) and choosing an existing one of the same name (`onOpenExisting`)
// come with the new-subject view model.
class NewSubjectSheet : public QDialog {
    Q_OBJECT
public:
    NewSubjectSheet(std::function<void(const FlashcardSet& subject)> onCreated,
                    std::function<void(const FlashcardSet& subject)> onOpenExisting, QWidget* parent = nullptr);

private:
    std::function<void(const FlashcardSet&)> onCreated_;
    std::function<void(const FlashcardSet&)> onOpenExisting_;
};

} // namespace sorvel
