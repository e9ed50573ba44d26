#pragma once

#include "SorvelFeatureSubjects/NewSubjectViewModel.h"

#include <QDialog>
#include <QPointer>
#include <functional>

class QLabel;
class QLineEdit;

namespace sorvel {

class SorvelButton;

// The sheet that creates a subject over the session's new-subject view model: the subject's name
// and Create. It reports a created subject through `onCreated`; choosing an existing subject of the
// same name (`onOpenExisting`) comes with the duplicate check. It can be closed without either.
class NewSubjectSheet : public QDialog {
    Q_OBJECT
public:
    NewSubjectSheet(NewSubjectViewModel& viewModel, std::function<void(const NewSubjectViewModel::Outcome& outcome)> onCreated,
                    std::function<void(const FlashcardSet& subject)> onOpenExisting, QWidget* parent = nullptr);

protected:
    void done(int result) override;

private:
    void create();
    void refresh();

    QPointer<NewSubjectViewModel> viewModel_;
    std::function<void(const NewSubjectViewModel::Outcome&)> onCreated_;
    std::function<void(const FlashcardSet&)> onOpenExisting_;
    QLineEdit* name_;
    QLabel* error_;
    SorvelButton* create_;
    bool handedOver_ = false;
};

} // namespace sorvel
