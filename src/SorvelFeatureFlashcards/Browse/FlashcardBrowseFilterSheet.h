#pragma once

#include "SorvelDomain/Flashcards/FlashcardShelf.h"
#include "SorvelDomain/Foundation/Binding.h"
#include "SorvelFeatureFlashcards/Browse/FlashcardTagNode.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <functional>
#include <optional>

class QLineEdit;
class QVBoxLayout;

namespace sorvel {

class SorvelButton;
class SorvelKeyedBox;
class SymbolView;
class ThemeColor;

// The sheet that narrows the card list by source file, status and tag. Each tap writes straight
// through its binding, so the list changes at once and closing the sheet keeps the choices; the
// counts come from the list's searched cards and stay put while filters change. Only the tag
// search text is its own. Every choice is a row of the one scrolling list, the tags' too (an
// outline whose branches open by their disclosure buttons); a tap marks rows in place, so the
// list and the keyboard stay where they were.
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
    // The rows of the tag outline or of the tag search's results.
    QWidget* tagList() const { return tagList_; }
    // Redraws the marks from the bindings.
    void refresh();

private:
    struct Row {
        QPointer<SorvelButton> button;
        SymbolView* mark = nullptr;
        std::function<bool()> selected;
    };
    struct Branch {
        QWidget* children = nullptr;
        SorvelButton* disclosure = nullptr;
    };

    void buildChoices(QVBoxLayout* column);
    void showTags();
    QWidget* tagNode(const FlashcardTagNode& node, int depth);
    void toggleBranch(const QString& id);
    void toggleTag(const QString& tag);
    SorvelButton* filterRow(const QString& name, std::function<bool()> selected, const QString& symbol,
                            const ThemeColor& symbolColor, const QString& title, qint64 count, std::function<void()> tap);

    Inputs inputs_;
    QLineEdit* tagSearch_ = nullptr;
    QWidget* tagList_ = nullptr;
    QVBoxLayout* tagRows_ = nullptr;
    // The tag outline, and the rows of a query's matches by tag.
    QWidget* outline_ = nullptr;
    int outlineRows_ = 0;
    SorvelKeyedBox* matches_ = nullptr;
    SorvelButton* clear_ = nullptr;
    QList<Row> rows_;
    QHash<QString, Branch> branches_;
    // The outline's open branches, while the sheet is shown.
    QSet<QString> expanded_;
};

} // namespace sorvel
