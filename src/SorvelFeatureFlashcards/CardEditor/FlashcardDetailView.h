#pragma once

#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelFeatureFlashcards/CardEditor/FlashcardDetailViewModel.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QLineEdit;
class QVBoxLayout;

namespace sorvel {

class CardSideSection;
class DraftEditorSection;
class SorvelButton;
class SorvelKeyedSlot;
class TagChips;
class ThemedText;

// The screen of one flashcard: the card's sides as card pages (with its tags and, for a card that
// cannot be edited as text, a lock notice), or the plain-text edit form; an error callout above
// either; a title bar with Cancel and Save while editing, Edit while viewing an editable card. All
// state and work live in its FlashcardDetailViewModel. Loads whenever shown; a save still runs to
// its end (and reports it) when the screen goes.
class FlashcardDetailView : public QWidget {
    Q_OBJECT
public:
    struct Options {
        // Closes the screen: Cancel on a new card, and the back button shown outside editing.
        std::function<void()> dismiss;
    };

    FlashcardDetailView(FlashcardDetailInputs inputs, FlashcardDetailEnvironment environment, Options options,
                        QWidget* parent = nullptr);
    // Over a view model the opener made (an existing card it may have begun editing); the screen
    // takes it over.
    FlashcardDetailView(FlashcardDetailViewModel* viewModel, Options options, QWidget* parent = nullptr);
    ~FlashcardDetailView() override;

    FlashcardDetailViewModel* viewModel() const { return model_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void build();
    QWidget* buildCardView();
    QWidget* buildEditForm();
    void refresh();
    void refreshCallout();
    void fillEditors();
    void cancel();
    void save();

    FlashcardDetailViewModel* model_ = nullptr;
    Options options_;
    bool wasEditing_ = false;
    bool shownOnce_ = false;

    SorvelButton* back_ = nullptr;
    SorvelButton* cancel_ = nullptr;
    ThemedText* title_ = nullptr;
    SorvelButton* edit_ = nullptr;
    SorvelButton* save_ = nullptr;
    QWidget* saving_ = nullptr;
    QVBoxLayout* calloutSlot_ = nullptr;
    SorvelKeyedSlot* callout_ = nullptr;
    QWidget* loading_ = nullptr;
    // The card shown or its edit form, one at a time, as tall as the one shown.
    QWidget* content_ = nullptr;
    QWidget* cardView_ = nullptr;
    CardSideSection* question_ = nullptr;
    CardSideSection* answer_ = nullptr;
    CardSideSection* extras_ = nullptr;
    TagChips* tags_ = nullptr;
    QWidget* lock_ = nullptr;
    QWidget* form_ = nullptr;
    DraftEditorSection* draftQuestion_ = nullptr;
    DraftEditorSection* draftAnswer_ = nullptr;
    DraftEditorSection* draftExtras_ = nullptr;
    QLineEdit* draftTags_ = nullptr;
    QWidget* kcNote_ = nullptr;
    // Last: the sheet goes before what it reads.
    SorvelHeldSheet discardQuestion_;
};

} // namespace sorvel
