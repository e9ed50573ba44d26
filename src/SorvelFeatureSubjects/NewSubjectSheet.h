#pragma once

#include "SorvelDesignSystem/Surfaces/SorvelFormSheet.h"
#include "SorvelFeatureSubjects/NewSubjectViewModel.h"

#include <QPointer>
#include <functional>

class QLineEdit;

namespace sorvel {

class ThemedText;

// The sheet that creates a subject over the session's new-subject view model: the subject's name
// and Create. It reports a created subject through `onCreated`; choosing an existing subject of the
// same name (`onOpenExisting`) comes with the duplicate check. It can be closed without either.
// Its host tells it when it has gone (`didDisappear`).
class NewSubjectSheet : public SorvelFormSheet {
    Q_OBJECT
public:
    NewSubjectSheet(NewSubjectViewModel& viewModel, std::function<void(const NewSubjectViewModel::Outcome& outcome)> onCreated,
                    std::function<void(const FlashcardSet& subject)> onOpenExisting, QWidget* parent = nullptr);

    void didDisappear();

private:
    void create();
    void refresh();

    QPointer<NewSubjectViewModel> viewModel_;
    std::function<void(const NewSubjectViewModel::Outcome&)> onCreated_;
    std::function<void(const FlashcardSet&)> onOpenExisting_;
    QLineEdit* name_;
    ThemedText* error_;
    bool handedOver_ = false;
};

} // namespace sorvel
