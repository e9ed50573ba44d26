#pragma once

#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelDomain/SetFiles/SavedExhibit.h"
#include "SorvelFeatureDocuments/OcrReader/OcrSavedExhibitsContext.h"

#include <QPointer>
#include <QWidget>

class QLineEdit;

namespace sorvel {

class SorvelButton;

// The bookmark of a figure or table in My copy: filled while the exhibit is saved, disabled while
// a change of it runs. A tap saves or removes it through the context; right after a save a small
// prompt offers a note (500 UTF-16 units at most); a refused change shows an alert. It never
// changes the saved or pending ids itself: the context's owner does.
class OcrExhibitBookmarkButton : public QWidget {
    Q_OBJECT
public:
    OcrExhibitBookmarkButton(SavedExhibit exhibit, OcrSavedExhibitsContext context, QWidget* parent = nullptr);
    ~OcrExhibitBookmarkButton() override;

    void setExhibit(const SavedExhibit& exhibit, const OcrSavedExhibitsContext& context);
    bool isSaved() const;
    bool isPending() const;
    SorvelButton* button() const { return button_; }
    // The note prompt while it is open.
    QWidget* notePrompt() const { return prompt_; }
    QLineEdit* noteField() const { return noteField_; }
    SorvelButton* saveNoteButton() const { return saveNote_; }
    SorvelButton* skipButton() const { return skip_; }
    // The failure alert while it shows.
    QWidget* alert() const { return alert_ ? alert_->sheet() : nullptr; }

    QSize sizeHint() const override;

private:
    void refresh();
    void tapped();
    void openPrompt();
    void closePrompt();
    void showFailure();

    SavedExhibit exhibit_;
    OcrSavedExhibitsContext context_;
    SorvelButton* button_;
    QPointer<QWidget> prompt_;
    QLineEdit* noteField_ = nullptr;
    SorvelButton* saveNote_ = nullptr;
    SorvelButton* skip_ = nullptr;
    QString noteDraft_;
    bool working_ = false;
    // Last: the alert goes before what it reads.
    SorvelHeldSheet alert_;
};

} // namespace sorvel
