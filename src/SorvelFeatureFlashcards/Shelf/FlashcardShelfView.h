#pragma once

#include "SorvelDomain/Flashcards/FlashcardShelf.h"

#include <QWidget>
#include <functional>
#include <memory>

class QGridLayout;
class QLayout;

namespace sorvel {

class FlashcardBucketBar;
class FlashcardBucketCounts;
class SorvelButton;
class SymbolView;
class ThemedText;

// The label of every button that starts a review: "Review" with the play symbol.
struct FlashcardStartReviewLabel {
    static QString title();
    static QString symbol() { return QStringLiteral("play.fill"); }
    // Gives `button` the label.
    static void apply(SorvelButton* button);
};

// The symbol of a tile's source kind on a muted 44-point square.
class FlashcardFileGlyph : public QWidget {
    Q_OBJECT
public:
    explicit FlashcardFileGlyph(FlashcardShelfTile::Kind kind, QWidget* parent = nullptr);
    void setKind(FlashcardShelfTile::Kind kind);
    static QString symbolName(FlashcardShelfTile::Kind kind);
    QSize sizeHint() const override { return {44, 44}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FlashcardShelfTile::Kind kind_;
};

// The cards set aside, in the learner's words: "3 buried" and "2 suspended", each shown only while
// it counts a card, each after its symbol (`symbolGap` apart).
class FlashcardSetAsideCounts : public QWidget {
    Q_OBJECT
public:
    explicit FlashcardSetAsideCounts(int symbolGap, QWidget* parent = nullptr);
    void setStats(const QuickStats& stats);
    // The shown counts as spoken, one after the other; empty when none shows.
    const QStringList& spoken() const { return spoken_; }

private:
    QWidget* buried_;
    ThemedText* buriedText_;
    QWidget* suspended_;
    ThemedText* suspendedText_;
    QStringList spoken_;
};

// The set-aside counts (in the learner's words) followed by the bucket counts.
class FlashcardShelfTotals : public QWidget {
    Q_OBJECT
public:
    explicit FlashcardShelfTotals(const QuickStats& stats, QWidget* parent = nullptr);
    void setStats(const QuickStats& stats);

private:
    FlashcardSetAsideCounts* setAside_;
    FlashcardBucketCounts* counts_;
};

// What a deck's buttons ask for, with the whole tile (or a file's hash).
struct FlashcardShelfActions {
    std::function<void(const FlashcardShelfTile&)> onStartReview{};
    std::function<void(const FlashcardShelfTile&)> onBrowse{};
    std::function<void(const QString& fileHash)> onGenerate{};
};

// One deck: a header that browses it, then its bar, counts, Review and "Browse cards"; a PDF without
// cards offers generation instead. A new tile of the same deck sets its values on the same widgets.
class FlashcardShelfTileView : public QWidget {
    Q_OBJECT
public:
    FlashcardShelfTileView(const FlashcardShelfTile& tile, std::shared_ptr<const FlashcardShelfActions> actions,
                           QWidget* parent = nullptr);
    void setTile(const FlashcardShelfTile& tile);
    const FlashcardShelfTile& tile() const { return tile_; }
    // The deck's place on the shelf: its file's hash, else "unsourced".
    static QString key(const FlashcardShelfTile& tile);

    // Due cards, or new cards while today's allowance admits some.
    static bool reviewEnabled(const FlashcardShelfTile& tile);

private:
    FlashcardShelfTile tile_;
    std::shared_ptr<const FlashcardShelfActions> actions_;
    SorvelButton* header_;
    FlashcardFileGlyph* glyph_;
    ThemedText* name_;
    ThemedText* subtitle_;
    QWidget* cards_;
    FlashcardBucketBar* bar_;
    FlashcardBucketCounts* counts_;
    SorvelButton* review_;
    SorvelButton* generate_;
};

// The grid of a subject's decks, in the shelf's order, in columns at least 300 points wide. It keeps
// no state: every choice goes out through an action with the whole tile (or a file's hash). A new
// shelf keeps the tile of each deck that stays, with its new values, so the keyboard on one stays.
class FlashcardShelfView : public QWidget {
    Q_OBJECT
public:
    using Actions = FlashcardShelfActions;

    FlashcardShelfView(const FlashcardShelf& shelf, Actions actions, bool showsTotals, QWidget* parent = nullptr);
    void setShelf(const FlashcardShelf& shelf);

    static constexpr int minimumColumnWidth = 300;
    static constexpr int spacing = 12;
    int columnCount() const { return columns_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(bool again = false);

    std::shared_ptr<const Actions> actions_;
    FlashcardShelfTotals* totals_ = nullptr;
    QGridLayout* grid_ = nullptr;
    QList<FlashcardShelfTileView*> tiles_;
    int columns_ = 0;
};

} // namespace sorvel
