#pragma once

#include "SorvelDomain/Flashcards/FlashcardShelf.h"
#include "SorvelDomain/Repositories/FlashcardsRepository.h"
#include "SorvelFeatureContracts/Moves/MoveTracker.h"
#include "SorvelFeatureFlashcards/CardList/FlashcardFileDrawer.h"
#include "SorvelFeatureFlashcards/CardList/FlashcardListItem.h"

#include <QSet>
#include <optional>
#include <utility>

namespace sorvel {

class FlashcardListViewModel;

// The card list's decisions that need no screen: which cards the bar acts on, what a review takes,
// which cards a state change touches, the chips, the options and the export's card list.
namespace FlashcardListRules {

// The visible items, or those of them selected; selected cards hidden by a search stay out.
QList<FlashcardListItem> targetItems(const QList<FlashcardListItem>& visible, const std::optional<QSet<QString>>& selected);
// Empty while browsing.
QList<QString> selectedCardIds(const QList<FlashcardListItem>& visible, const std::optional<QSet<QString>>& selected);
// Due targets and new ones within the allowance.
qint64 reviewableCount(const QList<FlashcardListItem>& targets, qint64 newCardAllowance);
// The tile a review from the list hands over: in a drawer without selection or filters the current
// tile as it is; otherwise one over the new and due targets, counted at `now`.
FlashcardShelfTile reviewTile(const QList<FlashcardListItem>& targets, const FlashcardFileDrawer* drawer,
                              const FlashcardShelfTile& currentTile, bool selecting, bool hasActiveFilters,
                              qint64 newCardAllowance, const QDateTime& now, const QTimeZone& timeZone);
// The loaded cards among `ids` that the change applies to, each once, in the loaded order.
QList<QString> applicableIds(const FlashcardStateChange& change, const QList<FlashcardListItem>& cards,
                             const QList<QString>& ids);
// Status chips in the fixed order new, due, done, buried ("suspended"), suspended ("buried").
QList<FlashcardBucketStyle> statusChips(const QSet<FlashcardBucketStyle>& filter);
// Tag chips by plain text order (the reserved untagged value first), with their labels.
QList<std::pair<QString, QString>> tagChips(const QSet<QString>& filter);
qint64 filterCount(const FlashcardListViewModel& model);
// No card list for the whole deck: only with filters or in a drawer are the visible ids sent.
std::optional<QList<QString>> exportIds(bool hasActiveFilters, bool inDrawer, const QList<FlashcardListItem>& visible);
// The 1-based page "Open PDF" opens: the jumped page, else the first page with cards, else 1.
qint64 openPdfPage(const std::optional<qint64>& jumpedPage, const QList<FlashcardListItem>& scoped);

// What the options menu holds besides the switches and the export.
struct Options {
    bool openPdf = false;
    bool generate = false;
    bool share = false;
    bool operator==(const Options&) const = default;
};
Options options(const FlashcardFileDrawer* drawer, const FlashcardShelfTile& currentTile);

// The move entries of the options menu; nothing without a tracker.
MoveMenuEntries moveEntries(const MoveTracker& tracker, const QString& setId, const FlashcardFileDrawer* drawer,
                            const FlashcardShelfTile& currentTile, const QList<FlashcardListItem>& visible,
                            bool hasActiveFilters);

QString deleteTitle(qsizetype count);

struct EmptyState {
    QString title;
    QString message;
    QString symbol;
    bool offersClearSearch = false;
    bool operator==(const EmptyState&) const = default;
};
EmptyState emptyState(const QString& searchText, bool hasActiveFilters, const std::optional<FlashcardShelfTile>& drawerTile);

} // namespace FlashcardListRules

} // namespace sorvel
