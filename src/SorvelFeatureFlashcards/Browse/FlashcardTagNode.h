#pragma once

#include "SorvelFeatureFlashcards/CardList/FlashcardListItem.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace sorvel {

// One node of the tag tree built from tags written as "::"-separated paths: the full path, its
// last component, how many items carry it or a path below it, and the nodes one level below
// (nothing, not an empty list, for a leaf).
struct FlashcardTagNode {
    QString id;
    QString name;
    qint64 count = 0;
    std::optional<QList<FlashcardTagNode>> children;

    // The roots of the items' visible tags; siblings in the locale's order, numbers by value.
    static QList<FlashcardTagNode> tree(const QList<FlashcardListItem>& items);
    // The nodes directly below `parent` (the roots for nothing), each with its children.
    static QList<FlashcardTagNode> level(const std::optional<QString>& parent, const QHash<QString, qint64>& counts);
    // Depth first, each node before its children.
    static QList<FlashcardTagNode> flattened(const QList<FlashcardTagNode>& nodes);
    bool operator==(const FlashcardTagNode&) const = default;
};

// The tag filter of the card list.
namespace FlashcardTagFilter {
// The reserved filter value for the cards without visible tags: NUL, then "untagged".
const QString& untaggedTag();
// An empty choice keeps every item; an untagged item matches only through untaggedTag(); any other
// matches when one of its visible tags is a chosen tag or lies below one ("A::B" under "A").
bool matches(const FlashcardListItem& item, const QSet<QString>& chosen);
qint64 untaggedCount(const QList<FlashcardListItem>& items);
// The nodes of the items' tree whose path holds the query (case and diacritics ignored), in tree
// order; the query is trimmed of spaces and tabs, and an empty one gives nothing.
QList<FlashcardTagNode> matchingNodes(const QList<FlashcardListItem>& items, const QString& query);
// A path as a search result shows it: "A › B".
QString displayPath(const QString& path);
// What a chip of a chosen tag reads: "No tags" for the reserved value, else the last component.
QString chipLabel(const QString& tag);
} // namespace FlashcardTagFilter

} // namespace sorvel
