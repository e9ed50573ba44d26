/*
 * Works out which file tile a drawer shows, which tiles lie beside it, and the words around its
 * cards. A tile's place is found by its scope in the drawer's list, and stepping wraps around at
 * both ends. The texts depend on the tile's kind, its page count and the card counts passed in.
 */
#include "SorvelFeatureFlashcards/CardList/FlashcardFileDrawer.h"

#include "SorvelFeatureFlashcards/Shelf/FlashcardBuckets.h"
#include "SorvelFeatureFlashcards/Support/FlashcardsText.h"

namespace sorvel {

namespace {

// Tiles are matched by scope alone, so a tile whose other details have changed since is still
// found.
qsizetype indexOf(const QList<FlashcardShelfTile>& tiles, const FlashcardFileScope& scope)
{
    for (qsizetype i = 0; i < tiles.size(); ++i) {
        if (tiles[i].scope == scope)
            return i;
    }
    return -1;
}

} // namespace

FlashcardShelfTile FlashcardFileDrawer::currentTile(const std::optional<FlashcardFileScope>& scope) const
{
    // The initial tile stands in both when no scope is chosen and when the chosen one is not in
    // the list.
    if (scope) {
        const qsizetype at = indexOf(tiles, *scope);
        if (at >= 0)
            return tiles[at];
    }
    return initialTile;
}

std::optional<FlashcardShelfTile> FlashcardFileDrawer::adjacentTile(const FlashcardShelfTile& tile, int offset) const
{
    const qsizetype n = tiles.size();
    // A single tile has no neighbour but itself, and an empty list would make the remainder below
    // divide by zero.
    if (n < 2)
        return std::nullopt;
    const qsizetype at = indexOf(tiles, tile.scope);
    if (at < 0)
        return std::nullopt;
    // The remainder of a negative number is negative in C++, hence the added n. With three tiles,
    // stepping -1 from 0 gives -1, then 2, the last tile; stepping +1 from 2 gives 0.
    return tiles[((at + offset) % n + n) % n];
}

QString FlashcardFileDrawer::subtitle(const FlashcardShelfTile& tile, qint64 cardCount) const
{
    // Positions are shown from one, so index 2 of five tiles reads "3 of 5". A tile not in the
    // list is shown as the first.
    const qsizetype at = indexOf(tiles, tile.scope);
    return flashcardsText("%1 · %2 of %3")
        .arg(FlashcardShelfTile::cardsSummary(cardCount, tile))
        .arg(at < 0 ? 1 : at + 1)
        .arg(tiles.size());
}

QString FlashcardFileDrawer::stepLabel(const std::optional<FlashcardShelfTile>& target, int offset)
{
    const QString verb = offset < 0 ? flashcardsText("Previous") : flashcardsText("Next");
    if (!target)
        return verb;
    // Both values go in through one arg call, so a file name that contains "%1" is not itself
    // filled in.
    return flashcardsText("%1: %2").arg(verb, target->name);
}

QString FlashcardFileDrawer::emptyTitle(const FlashcardShelfTile& tile)
{
    return tile.kind == FlashcardShelfTile::Kind::pdf ? flashcardsText("No cards from this PDF yet")
                                                      : flashcardsText("No cards here yet");
}

QString FlashcardFileDrawer::emptyMessage(const FlashcardShelfTile& tile)
{
    if (tile.kind != FlashcardShelfTile::Kind::pdf)
        return flashcardsText("Cards made from this file appear here.");
    // A PDF whose page count is not known gets the same advice without the sentence that names it
    // and its pages.
    if (!tile.pageCount)
        return flashcardsText("Choose the pages to cover; the cards land here, grouped by page, as they are made.");
    return flashcardsText("%1 has %2 pages. Choose the pages to cover; the cards land here, grouped by page, as they are made.")
        .arg(tile.name)
        .arg(*tile.pageCount);
}

QString FlashcardFileDrawer::searchPrompt(const FlashcardShelfTile& tile)
{
    switch (tile.kind) {
    case FlashcardShelfTile::Kind::pdf:
        return flashcardsText("Search in this PDF");
    case FlashcardShelfTile::Kind::ankiDeck:
        return flashcardsText("Search in this deck");
    case FlashcardShelfTile::Kind::document:
        return flashcardsText("Search in this file");
    // Cards without a source have no file to name, so they share the general prompt after the
    // switch.
    case FlashcardShelfTile::Kind::unsourced:
        break;
    }
    return flashcardsText("Search your cards");
}

QList<FlashcardBucketStyle> FlashcardFileDrawer::setAsideStyles(const QuickStats& stats)
{
    // Suspended comes before buried, and a style with no cards is left out, so the list is empty
    // when nothing is set aside.
    QList<FlashcardBucketStyle> out;
    if (stats.suspended > 0)
        out.append(FlashcardBucketStyle::suspended);
    if (stats.buried > 0)
        out.append(FlashcardBucketStyle::buried);
    return out;
}

QString FlashcardFileDrawer::setAsideLabel(FlashcardBucketStyle style, qint64 count)
{
    return style == FlashcardBucketStyle::suspended ? flashcardsText("%1 Buried").arg(count)
                                                    : flashcardsText("%1 Suspended").arg(count);
}

QString FlashcardFileDrawer::pageTitle(const std::optional<qint64>& pageIndex)
{
    // Page indexes count from zero, so index 0 reads "Page 1".
    return pageIndex ? flashcardsText("Page %1").arg(*pageIndex + 1) : flashcardsText("No page");
}

} // namespace sorvel
