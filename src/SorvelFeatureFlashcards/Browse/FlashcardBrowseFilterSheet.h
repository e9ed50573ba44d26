#pragma once

#include "SorvelDomain/Flashcards/FlashcardShelf.h"
#include "SorvelDomain/Foundation/Binding.h"
#include "SorvelFeatureFlashcards/Browse/FlashcardTagNode.h"

#include <QSet>
#include <QWidget>
#include <functional>
#include <optional>

class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

namespace sorvel {

class SorvelButton;
class ThemeColor;

// The sheet that narrows the card list by source file, status and tag. Each tap writes straight
// through its binding, so the list changes at once and closing the sheet keeps the choices; the
// counts come from the list's searched cards and stay put while filters change. Only the tag
// search text is its own.
class FlashcardBrowseFilterSheet : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QList<FlashcardListItem> items{};
        QList<FlashcardShelfTile> files{};
        Binding<std::optional<FlashcardFileScope>> file{};
        Binding<QSet<FlashcardBucketStyle>> statuses{};
        Binding<QSet<QString>> tags{};
        std::function<void()> dismiss{};
    };

    explicit FlashcardBrowseFilterSheet(Inputs inputs, QWidget* parent = nullptr);

    static const QString& untaggedTag() { return FlashcardTagFilter::untaggedTag(); }
    static bool matchesTagFilter(const FlashcardListItem& item, const QSet<QString>& tags)
    {
        return FlashcardTagFilter::matches(item, tags);
    }
    QLineEdit* tagSearch() const { return tagSearch_; }
    QTreeWidget* tagTree() const { return tagTree_; }
    // Redraws the marks and counts from the bindings.
    void refresh();

private:
    void rebuildChoices();
    void rebuildTags();
    void toggleTag(const QString& tag);
    SorvelButton* filterRow(const QString& name, bool selected, const QString& symbol, const ThemeColor& symbolColor,
                            const QString& title, qint64 count, std::function<void()> tap);

    Inputs inputs_;
    QVBoxLayout* choices_ = nullptr;
    QLineEdit* tagSearch_ = nullptr;
    QTreeWidget* tagTree_ = nullptr;
    QWidget* noTags_ = nullptr;
    QVBoxLayout* noTagsSlot_ = nullptr;
    SorvelButton* clear_ = nullptr;
    bool updatingTree_ = false;
};

} // namespace sorvel
