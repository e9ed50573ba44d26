#pragma once

#include "SorvelDomain/Flashcards/FlashcardShelf.h"

#include <QWidget>
#include <functional>

class QGridLayout;

namespace sorvel {

class SorvelButton;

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
    static QString symbolName(FlashcardShelfTile::Kind kind);
    QSize sizeHint() const override { return {44, 44}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FlashcardShelfTile::Kind kind_;
};

// The set-aside counts (in the learner's words) followed by the bucket counts.
class FlashcardShelfTotals : public QWidget {
    Q_OBJECT
public:
    explicit FlashcardShelfTotals(const QuickStats& stats, QWidget* parent = nullptr);
};

// One deck: a header that browses it, then its bar, counts, Review and "Browse cards"; a PDF without
// cards offers generation instead.
class FlashcardShelfTileView : public QWidget {
    Q_OBJECT
public:
    FlashcardShelfTileView(const FlashcardShelfTile& tile, std::function<void()> onStartReview,
                           std::function<void()> onBrowse, std::function<void()> onGenerate, QWidget* parent = nullptr);

    // Due cards, or new cards while today's allowance admits some.
    static bool reviewEnabled(const FlashcardShelfTile& tile);
};

// The grid of a subject's decks, in the shelf's order, in columns at least 300 points wide. It keeps
// no state: every choice goes out through an action with the whole tile (or a file's hash).
class FlashcardShelfView : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const FlashcardShelfTile&)> onStartReview{};
        std::function<void(const FlashcardShelfTile&)> onBrowse{};
        std::function<void(const QString& fileHash)> onGenerate{};
    };

    FlashcardShelfView(const FlashcardShelf& shelf, Actions actions, bool showsTotals, QWidget* parent = nullptr);

    static constexpr int minimumColumnWidth = 300;
    static constexpr int spacing = 12;
    int columnCount() const { return columns_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();

    QGridLayout* grid_ = nullptr;
    QList<QWidget*> tiles_;
    int columns_ = 0;
};

} // namespace sorvel
