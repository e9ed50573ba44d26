#pragma once

#include "SorvelFeaturePlan/StatusCards/AddAllToPlanModel.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace sorvel {

class SorvelButton;

// The sheet that confirms adding every out-of-plan document: how many, how many practised as
// question banks and how many read by sections (after the files are checked), "Add to plan" and
// "Cancel". It keeps no state of its own and redraws whenever the model changes.
class AddAllToPlanSheet : public QWidget {
    Q_OBJECT
public:
    explicit AddAllToPlanSheet(AddAllToPlanModel* model, QWidget* parent = nullptr);

    SorvelButton* confirmButton() const { return confirm_; }
    SorvelButton* cancelButton() const { return cancel_; }

private:
    void rebuild();

    QPointer<AddAllToPlanModel> model_;
    QVBoxLayout* column_ = nullptr;
    QWidget* body_ = nullptr;
    SorvelButton* confirm_ = nullptr;
    SorvelButton* cancel_ = nullptr;
};

// The toast after an add, with "Undo"; while the undo is being sent a spinner stands in for the
// button, so it cannot be pressed twice.
class AddAllToPlanUndoToast : public QWidget {
    Q_OBJECT
public:
    AddAllToPlanUndoToast(AddAllToPlanUndo undo, bool sending, std::function<void()> onUndo, QWidget* parent = nullptr);

    SorvelButton* undoButton() const { return undoButton_; }

private:
    SorvelButton* undoButton_ = nullptr;
};

} // namespace sorvel
