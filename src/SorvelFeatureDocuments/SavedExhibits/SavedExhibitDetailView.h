#pragma once

#include "SorvelDomain/SetFiles/SavedExhibit.h"
#include "SorvelFeatureDocuments/OcrReader/OcrImageSource.h"

#include <QWidget>
#include <functional>

class QHBoxLayout;
class QLineEdit;
class QPlainTextEdit;

namespace sorvel {

class SavedExhibitsLibraryViewModel;
class SorvelButton;
class ThemedText;

// One saved exhibit large, with its note and tags to edit and save (each on its own), "Open page"
// and "Remove". It keeps only its drafts; everything else is the library's view model's, which
// it follows (an exhibit no longer listed shows as it was opened). At most 8 tags; a note of at
// most 500 UTF-16 units.
class SavedExhibitDetailView : public QWidget {
    Q_OBJECT
public:
    struct Input {
        SavedExhibit exhibit{};
        std::function<void(const SavedExhibit&)> onOpenSource{};
        std::function<void(const SavedExhibit&)> onRemoved{};
        // Back to the list.
        std::function<void()> onClose{};
        OcrImageSource images{};
    };

    SavedExhibitDetailView(Input input, SavedExhibitsLibraryViewModel& viewModel, QWidget* parent = nullptr);

    SavedExhibit currentExhibit() const;
    const QStringList& tagsDraft() const { return tagsDraft_; }
    QPlainTextEdit* noteEditor() const { return note_; }
    QLineEdit* tagField() const { return tagField_; }
    SorvelButton* addTagButton() const { return addTag_; }
    SorvelButton* saveTagsButton() const { return saveTags_; }
    SorvelButton* saveNoteButton() const { return saveNote_; }
    SorvelButton* removeButton() const { return remove_; }
    SorvelButton* openPageButton() const { return openPage_; }
    QWidget* truncationLabel() const { return truncated_; }
    // Adds the field's tag (normalised) unless there are 8 or it is there already.
    void addTag();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void refreshChips();

    Input input_;
    SavedExhibitsLibraryViewModel& viewModel_;
    QString exhibitId_;
    QStringList tagsDraft_;
    ThemedText* title_;
    ThemedText* place_;
    QWidget* truncated_;
    QPlainTextEdit* note_;
    SorvelButton* saveNote_;
    QWidget* chips_;
    QHBoxLayout* chipsLayout_;
    QLineEdit* tagField_;
    SorvelButton* addTag_;
    SorvelButton* saveTags_;
    SorvelButton* remove_;
    SorvelButton* openPage_;
};

} // namespace sorvel
