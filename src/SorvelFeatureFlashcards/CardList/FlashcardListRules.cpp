/*
 * Turns the list's items, selection and filters into plain values for the bar, chips, menus,
 * review and export, keeping nothing between calls. The selection is an optional set: none means
 * browsing, while an empty set means selecting with nothing chosen yet. `targetItems` settles that
 * difference, and its result is the kind of list the review functions take as `targets`. Bucket
 * decisions rest on the status each item got when it was built, so they agree with the rows on
 * screen.
 */
#include "SorvelFeatureFlashcards/CardList/FlashcardListRules.h"
#include "SorvelDomain/Foundation/LocaleText.h"

#include "SorvelDomain/Flashcards/QuickStats.h"
#include "SorvelFeatureFlashcards/Browse/FlashcardTagNode.h"
#include "SorvelFeatureFlashcards/CardList/FlashcardListViewModel.h"
#include "SorvelFeatureFlashcards/Support/FlashcardsText.h"

#include <QCoreApplication>
#include <algorithm>

namespace sorvel::FlashcardListRules {

// Filters the visible items by the selection, so the result keeps the list's order. With a, b, c
// visible and c, a, z selected it gives a, c.
QList<FlashcardListItem> targetItems(const QList<FlashcardListItem>& visible, const std::optional<QSet<QString>>& selected)
{
    // No set is not the same as an empty one: browsing targets every visible item, selecting
    // nothing targets none.
    if (!selected)
        return visible;
    QList<FlashcardListItem> out;
    for (const FlashcardListItem& item : visible) {
        if (selected->contains(item.id()))
            out.append(item);
    }
    return out;
}

QList<QString> selectedCardIds(const QList<FlashcardListItem>& visible, const std::optional<QSet<QString>>& selected)
{
    // Needed because `targetItems` would return the whole visible list here, and browsing would
    // then pass for having selected every card.
    if (!selected)
        return {};
    QList<QString> out;
    for (const FlashcardListItem& item : targetItems(visible, selected))
        out.append(item.id());
    return out;
}

// Due cards count in full, while new ones are capped by the allowance; other buckets add nothing.
// With 5 due, 30 new and an allowance of 20 the result is 25.
qint64 reviewableCount(const QList<FlashcardListItem>& targets, qint64 newCardAllowance)
{
    qint64 due = 0;
    qint64 fresh = 0;
    for (const FlashcardListItem& item : targets) {
        if (item.status == FlashcardBucketStyle::due)
            ++due;
        else if (item.status == FlashcardBucketStyle::new_)
            ++fresh;
    }
    // A negative allowance is raised to 0 first, so it can't subtract from the due cards: 5 due
    // with an allowance of -3 stays 5.
    return due + std::min(fresh, std::max<qint64>(newCardAllowance, 0));
}

FlashcardShelfTile reviewTile(const QList<FlashcardListItem>& targets, const FlashcardFileDrawer* drawer,
                              const FlashcardShelfTile& currentTile, bool selecting, bool hasActiveFilters,
                              qint64 newCardAllowance, const QDateTime& now, const QTimeZone& timeZone)
{
    // An untouched drawer reviews its tile as a whole, with the tile's own scope, stats and
    // allowance; `targets` and `newCardAllowance` are not read on this path.
    if (drawer && !selecting && !hasActiveFilters)
        return currentTile;
    QSet<QString> ids;
    QList<QuickStatsCardSnapshot> snapshots;
    for (const FlashcardListItem& item : targets) {
        // The scope takes only new and due cards, but the snapshots take every target, so the
        // tile's stats also cover the done and set-aside ones.
        if (item.status == FlashcardBucketStyle::new_ || item.status == FlashcardBucketStyle::due)
            ids.insert(item.id());
        snapshots.append(QuickStatsCardSnapshot::fromMeta(item.card().meta, now));
    }
    FlashcardShelfTile tile;
    // The scope is a fixed set of card ids, so cards outside the current selection or filters stay
    // out of the review.
    tile.scope = FlashcardFileScope::cards(ids);
    // In a drawer the review keeps the tile's name and kind though it covers only some of its
    // cards; outside one there is no tile to borrow from.
    tile.name = drawer ? currentTile.name : flashcardsText("Browse");
    tile.kind = drawer ? currentTile.kind : FlashcardShelfTile::Kind::unsourced;
    tile.pageCount = std::nullopt;
    tile.stats = QuickStatsCalculator::calculate(snapshots, now, timeZone);
    tile.newCardAllowance = newCardAllowance;
    return tile;
}

// Walks the loaded cards rather than `ids`, which gives the loaded order and drops ids that are
// not loaded. With a, b, c loaded and c, a, a asked for, the result is a, c, if the change applies
// to both.
QList<QString> applicableIds(const FlashcardStateChange& change, const QList<FlashcardListItem>& cards,
                             const QList<QString>& ids)
{
    const QSet<QString> wanted(ids.cbegin(), ids.cend());
    const auto applies = [&change](FlashcardBucketStyle status) {
        const bool active = status == FlashcardBucketStyle::new_ || status == FlashcardBucketStyle::due
            || status == FlashcardBucketStyle::done;
        // Setting aside needs a card that is still in play, so one already suspended or buried is
        // passed over instead of moving from one state to the other.
        if (std::holds_alternative<FlashcardStateChange::Suspend>(change.value)
            || std::holds_alternative<FlashcardStateChange::Bury>(change.value))
            return active;
        if (std::holds_alternative<FlashcardStateChange::Unsuspend>(change.value))
            return status == FlashcardBucketStyle::suspended;
        // Reached by any change other than the three tested above; a new kind of change would land
        // here too unless given its own test.
        return status == FlashcardBucketStyle::buried;
    };
    QList<QString> out;
    QSet<QString> seen;
    for (const FlashcardListItem& item : cards) {
        if (wanted.contains(item.id()) && !seen.contains(item.id()) && applies(item.status)) {
            seen.insert(item.id());
            out.append(item.id());
        }
    }
    return out;
}

// A QSet has no dependable order, so the fixed list is walked and the set only asked. A chip
// therefore keeps its place among the others as filters come and go.
QList<FlashcardBucketStyle> statusChips(const QSet<FlashcardBucketStyle>& filter)
{
    QList<FlashcardBucketStyle> out;
    for (const FlashcardBucketStyle style : {FlashcardBucketStyle::new_, FlashcardBucketStyle::due, FlashcardBucketStyle::done,
                                             FlashcardBucketStyle::suspended, FlashcardBucketStyle::buried}) {
        if (filter.contains(style))
            out.append(style);
    }
    return out;
}

QList<std::pair<QString, QString>> tagChips(const QSet<QString>& filter)
{
    QList<QString> tags(filter.cbegin(), filter.cend());
    // Sorts the raw tags, not their labels, and by character code, so "Zebra" comes before
    // "apple". Without it the chips could change order between runs.
    std::sort(tags.begin(), tags.end());
    QList<std::pair<QString, QString>> out;
    // The raw tag travels beside its label, so the chip can still be matched to the filter's
    // value.
    for (const QString& tag : tags)
        out.append({tag, FlashcardTagFilter::chipLabel(tag)});
    return out;
}

// Each chosen status and tag counts as one and a file filter as one more: two statuses, one tag
// and a file give 4. Search text is not counted.
qint64 filterCount(const FlashcardListViewModel& model)
{
    return model.statusFilter().size() + model.tagFilter().size() + (model.fileFilter() ? 1 : 0);
}

std::optional<QList<QString>> exportIds(bool hasActiveFilters, bool inDrawer, const QList<FlashcardListItem>& visible)
{
    // No value and an empty list differ: the first stands for the whole deck, the second comes
    // from filters or a drawer with no visible cards.
    if (!hasActiveFilters && !inDrawer)
        return std::nullopt;
    QList<QString> ids;
    for (const FlashcardListItem& item : visible)
        ids.append(item.id());
    return ids;
}

qint64 openPdfPage(const std::optional<qint64>& jumpedPage, const QList<FlashcardListItem>& scoped)
{
    // Page indexes count from 0 and the result from 1, so a jump to index 0 opens page 1.
    if (jumpedPage)
        return *jumpedPage + 1;
    std::optional<qint64> smallest;
    // The items need not be in page order, so all are looked at, and those without a page are
    // skipped. Indexes 7, none and 4 give 4, which opens page 5.
    for (const FlashcardListItem& item : scoped) {
        if (const auto page = item.pageIndex(); page && (!smallest || *page < *smallest))
            smallest = page;
    }
    return smallest.value_or(0) + 1;
}

Options options(const FlashcardFileDrawer* drawer, const FlashcardShelfTile& currentTile)
{
    if (!drawer)
        return {.share = true};
    // Both tests are needed: the kind says the tile is a PDF, the scope that it stands for one
    // file, whose hash the drawer's callbacks take.
    const bool pdfFile = currentTile.kind == FlashcardShelfTile::Kind::pdf
        && currentTile.scope.kind() == FlashcardFileScope::Kind::file;
    // Opening also needs a host that supplied the callback. Sharing stays off in a drawer.
    return {.openPdf = pdfFile && bool(drawer->onOpenPdf), .generate = pdfFile};
}

MoveMenuEntries moveEntries(const MoveTracker& tracker, const QString& setId, const FlashcardFileDrawer* drawer,
                            const FlashcardShelfTile& currentTile, const QList<FlashcardListItem>& visible,
                            bool hasActiveFilters)
{
    QList<QString> ids;
    for (const FlashcardListItem& item : visible)
        ids.append(item.id());
    if (!drawer) {
        std::optional<SubjectMoveRequest> cards;
        // Built only when something is visible, so an empty list makes no request to move zero
        // cards.
        if (!ids.isEmpty())
            cards = SubjectMoveRequest{SubjectMoveRequest::Kind::cards(SubjectMoveSelector::cardIds(ids)), setId,
                                       flashcardsText("All Cards")};
        return tracker.menuEntries(cards, std::nullopt, std::nullopt, setId, std::nullopt);
    }
    // In a drawer the requests also depend on the tile and on whether filters narrow the visible
    // ids.
    const SubjectMoveEntryRequests requests = SubjectMoves::entryRequests(setId, currentTile, ids, hasActiveFilters);
    // Only a file scope has a hash to pass on; other drawer tiles go without the set and the file.
    if (currentTile.scope.kind() == FlashcardFileScope::Kind::file)
        return tracker.menuEntries(requests.cards, requests.deck, std::nullopt, setId, currentTile.scope.hash());
    return tracker.menuEntries(requests.cards, requests.deck, std::nullopt, std::nullopt, std::nullopt);
}

QString deleteTitle(qsizetype count)
{
    // One card has its own wording; zero and larger counts use the plural text, where %Ln becomes
    // the number in the locale's format.
    return count == 1 ? flashcardsText("Delete card?") : QCoreApplication::translate("Flashcards", "Delete %Ln cards?", nullptr, pluralCount(count));
}

// The title goes to the most specific cause: search text, then filters, then the drawer's tile,
// then an empty deck.
EmptyState emptyState(const QString& searchText, bool hasActiveFilters, const std::optional<FlashcardShelfTile>& drawerTile)
{
    EmptyState out;
    // A search of spaces alone is no reason to quote it, so the title falls through to the next
    // cause.
    const QString trimmed = searchText.trimmed();
    if (!trimmed.isEmpty())
        out.title = flashcardsText("No cards match \u201C%1\u201D.").arg(trimmed);
    else if (hasActiveFilters)
        out.title = flashcardsText("No cards match these filters.");
    else if (drawerTile)
        out.title = FlashcardFileDrawer::emptyTitle(*drawerTile);
    else
        out.title = flashcardsText("No cards yet");
    // With filters active the message stays empty, since cards may exist and advice on making some
    // would mislead.
    if (!hasActiveFilters)
        out.message = drawerTile ? FlashcardFileDrawer::emptyMessage(*drawerTile)
                                 : flashcardsText("Generate flashcards from a PDF or chat to get started.");
    out.symbol = hasActiveFilters ? QStringLiteral("magnifyingglass") : QStringLiteral("rectangle.stack");
    // Tests the untrimmed text, so a field holding only spaces can still be cleared while filters
    // are active.
    out.offersClearSearch = hasActiveFilters && !searchText.isEmpty();
    return out;
}

} // namespace sorvel::FlashcardListRules
