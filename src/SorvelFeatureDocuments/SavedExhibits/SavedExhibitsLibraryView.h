#pragma once

#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/SetFiles/SavedExhibit.h"
#include "SorvelFeatureDocuments/OcrReader/OcrImageSource.h"
#include "SorvelFeatureDocuments/SavedExhibits/SavedExhibitDetailView.h"

#include <QPointer>
#include <QSet>
#include <QWidget>
#include <functional>
#include <memory>

class QStackedWidget;
class QVBoxLayout;

namespace sorvel {

class SorvelKeyedBox;
class SorvelKeyedSlot;

class SavedExhibitsLibraryViewModel;
class SavedExhibitsRepository;
class SorvelButton;
class UploadsRepository;

// The saved exhibits of a subject, meant for a sheet with its own stack and "Done": newest first,
// narrowed by tag chips (any of the chosen tags; "Clear"), each row opening its detail; a row's
// context menu and Delete remove it; F5 and Ctrl+R reload. Which page an exhibit's "Open page"
// opens and what follows a removal is the presenter's.
class SavedExhibitsLibraryView : public QWidget {
    Q_OBJECT
public:
    struct Input {
        std::shared_ptr<SavedExhibitsRepository> repository{};
        std::shared_ptr<UploadsRepository> uploadsRepository{};
        QString setId{};
        std::function<void(const SavedExhibit&)> onOpenSource{};
        std::function<void(const SavedExhibit&)> onRemoved{};
        // "Done".
        std::function<void()> onDone{};
        std::shared_ptr<Clock> clock{};
        OcrImageSource images{};
    };

    explicit SavedExhibitsLibraryView(Input input, QWidget* parent = nullptr);
    ~SavedExhibitsLibraryView() override;

    SavedExhibitsLibraryViewModel& viewModel() const { return *viewModel_; }
    const QSet<QString>& selectedTags() const { return selectedTags_; }
    // The chips' tags, in order, and those that filter.
    QStringList allTags() const;
    QSet<QString> activeTags() const;
    QList<SavedExhibit> filteredExhibits() const;
    // The open detail, if any.
    SavedExhibitDetailView* detail() const { return detail_; }
    void openDetail(const SavedExhibit& exhibit);
    void removeExhibit(const SavedExhibit& exhibit);
    void toggleTag(const QString& tag);
    QWidget* makeContent(const QString& shows);
    void clearTags();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();
    void closeDetail();

    Input input_;
    std::unique_ptr<SavedExhibitsLibraryViewModel> viewModel_;
    QSet<QString> selectedTags_;
    QStackedWidget* pages_;
    QWidget* listPage_;
    QVBoxLayout* listLayout_;
    // What the list page shows (its loading, failed and empty states, or the list), and the
    // list's parts: its tags and its exhibits, each keyed by what it shows, so a refresh or a
    // removal leaves the others, and the keyboard on them, where they are.
    SorvelKeyedSlot* content_ = nullptr;
    QPointer<SorvelKeyedBox> parts_;
    QString shownKey_;
    QPointer<SavedExhibitDetailView> detail_;
    SorvelButton* done_;
    SorvelButton* back_;
    bool loaded_ = false;
};

} // namespace sorvel
