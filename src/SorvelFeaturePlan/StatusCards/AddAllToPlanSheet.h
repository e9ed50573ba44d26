#pragma once

#include "SorvelFeaturePlan/StatusCards/AddAllToPlanModel.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace sorvel {

class SorvelButton;
class ThemedText;

// The sheet that confirms adding every out-of-plan document: how many, how many practised as
// question banks and how many read by sections (after the files are checked), "Add to plan" and
// "Cancel". It keeps no state of its own and shows the model as it stands whenever it changes.
class AddAllToPlanSheet : public QWidget {
    Q_OBJECT
public:
    explicit AddAllToPlanSheet(AddAllToPlanModel* model, QWidget* parent = nullptr);

    SorvelButton* confirmButton() const { return confirm_; }
    SorvelButton* cancelButton() const { return cancel_; }

private:
    // One class of files: its symbol, how many and how the plan serves them; shown while there are
    // files of the class.
    struct ClassRow {
        QWidget* panel = nullptr;
        ThemedText* title = nullptr;
        ThemedText* detail = nullptr;
        QWidget* row = nullptr;
        void set(qint64 count, const QString& titleText, const QString& detailText) const;
    };
    static ClassRow classRow(const QString& symbol);
    void render();

    QPointer<AddAllToPlanModel> model_;
    QVBoxLayout* column_ = nullptr;
    QWidget* body_ = nullptr;
    ThemedText* title_ = nullptr;
    QWidget* checking_ = nullptr;
    QWidget* rows_ = nullptr;
    ThemedText* note_ = nullptr;
    ClassRow banks_;
    ClassRow readings_;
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
