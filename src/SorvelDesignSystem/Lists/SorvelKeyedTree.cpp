/*
 * Reads the flat list of keys as a tree through each node's depth: a row's parent is the nearest
 * earlier row of smaller depth. Opening and folding are requests passed to opening_; nodes_ is not
 * changed here. Walking right opens a closed row and then enters its first child, walking left
 * folds an open row and then goes to its parent.
 */
#include "SorvelDesignSystem/Lists/SorvelKeyedTree.h"

#include "SorvelDesignSystem/Support/KeyboardConventions.h"

namespace sorvel {

SorvelKeyedTree::SorvelKeyedTree(QWidget* parent) : SorvelLazyColumn(parent) {}

void SorvelKeyedTree::setOpen(const QString& key, bool open)
{
    const std::optional<Node> node = nodeOf(key);
    if (node && node->opens && node->open != open && opening_)
        opening_(key, open);
}

std::optional<SorvelKeyedTree::Node> SorvelKeyedTree::nodeOf(const QString& key) const
{
    const auto found = nodes_.constFind(key);
    return found == nodes_.cend() ? std::nullopt : std::optional(*found);
}

std::optional<QString> SorvelKeyedTree::parentOf(const QString& key) const
{
    const qsizetype index = placeOf(key);
    const std::optional<Node> node = nodeOf(key);
    if (index < 0 || !node)
        return std::nullopt;
    // With depths 0, 1, 2, 1, the last row passes the 2 and the equal 1 and finds the 0.
    for (qsizetype at = index - 1; at >= 0; --at)
        if (nodes_.value(keys()[at]).depth < node->depth)
            return keys()[at];
    return std::nullopt;
}

void SorvelKeyedTree::handOnFromWhatFolds(const QHash<QString, Node>& nodes)
{
    if (handsOnNext())
        return;
    const std::optional<QString> holding = keyOf(window()->focusWidget());
    if (!holding || nodes.contains(*holding))
        return;
    // Up the rows it lay in, to the nearest one that stays: folded now, it was folded over it.
    const qsizetype index = placeOf(*holding);
    int depth = nodes_.value(*holding).depth;
    for (qsizetype at = index - 1; at >= 0; --at) {
        const QString& key = keys()[at];
        const Node node = nodes_.value(key);
        if (node.depth >= depth)
            continue;
        // Each ancestor lowers the bound: with depths 0, 1, 2 and the keyboard on the 2, folding
        // the 0 drops the others, so the climb passes the 1 and ends at the 0.
        depth = node.depth;
        const auto now = nodes.constFind(key);
        if (now == nodes.cend())
            continue;
        if (node.open && !now->open)
            handOnTo(*holding, key);
        return;
    }
}

void SorvelKeyedTree::giveKeyboardTo(qsizetype index)
{
    QWidget* row = ensureRow(keys()[index]);
    if (QWidget* control = row ? mainControlIn(row) : nullptr)
        control->setFocus(Qt::OtherFocusReason);
}

bool SorvelKeyedTree::walk(QWidget* from, bool right)
{
    const std::optional<QString> key = keyOf(from);
    const std::optional<Node> node = key ? nodeOf(*key) : std::nullopt;
    if (!node)
        return false;
    const qsizetype index = placeOf(*key);
    if (right && node->opens && !node->open)
        setOpen(*key, true);
    else if (right && node->open && index + 1 < keys().size() && nodes_.value(keys()[index + 1]).depth > node->depth)
        giveKeyboardTo(index + 1);
    else if (!right && node->opens && node->open)
        setOpen(*key, false);
    else if (!right)
        if (const std::optional<QString> parent = parentOf(*key))
            giveKeyboardTo(placeOf(*parent));
    // True even when nothing moved, as for right on a leaf or left on a closed root.
    return true;
}

} // namespace sorvel

#include "moc_SorvelKeyedTree.cpp"
