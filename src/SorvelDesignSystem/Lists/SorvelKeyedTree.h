#pragma once

#include "SorvelDesignSystem/Lists/SorvelLazyColumn.h"

#include <QHash>
#include <functional>
#include <optional>

namespace sorvel {

// A tree of keyed rows shown as a lazy column (SorvelLazyColumn, a keyed piece): the rows shown, in
// the order a tree is read, each at its depth, one that has rows under it open or folded. The tree
// keeps each key's place in it, so its owner finds a row's key from the row (`keyOf`) and never
// from a name; folding is the owner's (it loads what lies under a row as it opens): the tree asks
// it, and the owner gives it the rows again. Left and Right on a row walk the tree as a tree view
// does (`walk`): Right opens a folded row, else goes to its first child; Left folds an open row,
// else goes to the row it lies in. The keyboard on a row that folds away goes to the row folded
// over it, as in a tree view; on a row that goes otherwise, by the keyed rows' rule.
class SorvelKeyedTree : public SorvelLazyColumn {
    Q_OBJECT
public:
    // What the tree knows of a row: how deep it lies (its parent is the nearest row before it one
    // level up), whether it has rows under it to show, and whether they show.
    struct Node {
        int depth = 0;
        bool opens = false;
        bool open = false;
        bool operator==(const Node&) const = default;
    };

    explicit SorvelKeyedTree(QWidget* parent = nullptr);

    // The rows shown, as `setRows` shows them, each with its node by `nodeOf(record)`.
    template <std::ranges::input_range Records, class KeyOf, class NodeOf, class Make, class Update>
    void setTree(const Records& records, KeyOf keyOf, NodeOf nodeOf, Make make, Update update)
    {
        QHash<QString, Node> nodes;
        for (const auto& record : records)
            nodes.insert(keyOf(record), nodeOf(record));
        handOnFromWhatFolds(nodes);
        nodes_ = std::move(nodes);
        setRows(records, std::move(keyOf), std::move(make), std::move(update));
    }
    // Asked to open or fold a row (the learner's Left or Right, or its own chevron through `setOpen`).
    void setOpening(std::function<void(const QString& key, bool open)> open) { opening_ = std::move(open); }
    // Opens or folds the row of `key` through its owner.
    void setOpen(const QString& key, bool open);
    std::optional<Node> nodeOf(const QString& key) const;
    // The key of the row the row of `key` lies in, if any.
    std::optional<QString> parentOf(const QString& key) const;
    // Left (`right` false) or Right on `from`, a control of a row: true when the key was the tree's.
    bool walk(QWidget* from, bool right);

private:
    void giveKeyboardTo(qsizetype index);
    // The row holding the keyboard folding away under a row that stays and folds (given `nodes`,
    // the rows coming): that row takes its place.
    void handOnFromWhatFolds(const QHash<QString, Node>& nodes);

    QHash<QString, Node> nodes_;
    std::function<void(const QString& key, bool open)> opening_;
};

} // namespace sorvel
