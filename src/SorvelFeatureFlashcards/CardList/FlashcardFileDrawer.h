#pragma once

#include "SorvelDomain/Flashcards/FlashcardShelf.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace sorvel {

enum class FlashcardBucketStyle;

// The cards of one shelf tile, opened from the shelf: the tiles to switch between, the one opened
// first, and how the drawer is left (review a tile, open the PDF at a page, generate from a file).
struct FlashcardFileDrawer {
    QList<FlashcardShelfTile> tiles{};
    FlashcardShelfTile initialTile{};
    std::function<void(const FlashcardShelfTile&)> onStartReview{};
    // Absent when the host cannot open PDFs. The page counts from 1.
    std::function<void(const QString& fileHash, qint64 page)> onOpenPdf{};
    std::function<void(const QString& fileHash)> onGenerate{};

    // The first tile of that scope, else the tile opened first.
    FlashcardShelfTile currentTile(const std::optional<FlashcardFileScope>& scope) const;
    // One step away, wrapping around; nothing with fewer than two tiles or when `tile` is not listed.
    std::optional<FlashcardShelfTile> adjacentTile(const FlashcardShelfTile& tile, int offset) const;
    // "12 cards · 30 pages · 2 of 5": a tile not listed counts as the first.
    QString subtitle(const FlashcardShelfTile& tile, qint64 cardCount) const;
    // What a step button reads to assistive technology: the verb, then the tile it opens.
    static QString stepLabel(const std::optional<FlashcardShelfTile>& target, int offset);

    static QString emptyTitle(const FlashcardShelfTile& tile);
    static QString emptyMessage(const FlashcardShelfTile& tile);
    static QString searchPrompt(const FlashcardShelfTile& tile);
    // The set-aside buckets with cards: the dated one ("Buried") first, then the flagged one.
    static QList<FlashcardBucketStyle> setAsideStyles(const QuickStats& stats);
    static QString setAsideLabel(FlashcardBucketStyle style, qint64 count);
    // "Page 3" for index 2, "No page" for none.
    static QString pageTitle(const std::optional<qint64>& pageIndex);
};

} // namespace sorvel
