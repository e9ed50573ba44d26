/*
 * Turns the "::"-separated tags of the list's items into a counted tree and answers the tag
 * filter's questions. tree() first counts the paths and their ancestors in a flat hash, then
 * level() builds the nodes from that hash by recursion, one level per call. Search flattens that
 * same tree and tests full paths, while matches() works on an item's tags directly and needs no
 * tree. Results are computed afresh from the arguments; the only lasting state is constant
 * strings.
 */
#include "SorvelFeatureFlashcards/Browse/FlashcardTagNode.h"

#include "SorvelDomain/Foundation/LocalizedText.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelFeatureFlashcards/Support/FlashcardsText.h"

#include <algorithm>

namespace sorvel {

namespace {

const QString separator = QStringLiteral("::");

QString lastComponent(const QString& path)
{
    const qsizetype at = path.lastIndexOf(separator);
    return at < 0 ? path : path.mid(at + separator.size());
}

} // namespace

QList<FlashcardTagNode> FlashcardTagNode::tree(const QList<FlashcardListItem>& items)
{
    QHash<QString, qint64> counts;
    for (const FlashcardListItem& item : items) {
        // A set per item, so tags "A::B" and "A::C" on one item add 1 to "A", not 2.
        QSet<QString> paths;
        for (const QString& tag : item.visibleTags) {
            const QList<QString> parts = tag.split(separator);
            QString path;
            for (const QString& part : parts) {
                path = path.isNull() ? part : path + separator + part;
                paths.insert(path);
            }
        }
        for (const QString& path : paths)
            ++counts[path];
    }
    return level(std::nullopt, counts);
}

// Relies on counts holding each ancestor as well, as tree() makes it: a path whose parent is
// missing would not be reached.
QList<FlashcardTagNode> FlashcardTagNode::level(const std::optional<QString>& parent, const QHash<QString, qint64>& counts)
{
    QList<QString> paths;
    const QString prefix = parent ? *parent + separator : QString();
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const QString& path = it.key();
        if (parent) {
            // Under "A" the prefix is "A::", so "AB" is left out, and "A::B::C" waits for the call
            // for "A::B".
            if (!path.startsWith(prefix) || path.mid(prefix.size()).contains(separator))
                continue;
        } else if (path.contains(separator)) {
            continue;
        }
        paths.append(path);
    }
    // Hash order is arbitrary, so paths the locale calls equal fall back to plain comparison to
    // keep the order fixed.
    std::sort(paths.begin(), paths.end(), [](const QString& a, const QString& b) {
        const int order = localizedStandardCompare(a, b);
        return order != 0 ? order < 0 : a < b;
    });
    QList<FlashcardTagNode> nodes;
    nodes.reserve(paths.size());
    for (const QString& path : paths) {
        QList<FlashcardTagNode> below = level(path, counts);
        nodes.append({path, lastComponent(path), counts.value(path),
                      below.isEmpty() ? std::nullopt : std::optional(std::move(below))});
    }
    return nodes;
}

QList<FlashcardTagNode> FlashcardTagNode::flattened(const QList<FlashcardTagNode>& nodes)
{
    QList<FlashcardTagNode> out;
    for (const FlashcardTagNode& node : nodes) {
        out.append(node);
        if (node.children)
            out.append(flattened(*node.children));
    }
    return out;
}

namespace FlashcardTagFilter {

const QString& untaggedTag()
{
    static const QString tag = QChar(0) + QStringLiteral("untagged");
    return tag;
}

bool matches(const FlashcardListItem& item, const QSet<QString>& chosen)
{
    if (chosen.isEmpty())
        return true;
    if (item.visibleTags.isEmpty())
        return chosen.contains(untaggedTag());
    for (const QString& tag : item.visibleTags) {
        for (const QString& choice : chosen) {
            // "A" takes "A::B" but not "AB", since the separator must follow the choice.
            if (tag == choice || (tag.startsWith(choice) && QStringView(tag).mid(choice.size()).startsWith(separator)))
                return true;
        }
    }
    return false;
}

qint64 untaggedCount(const QList<FlashcardListItem>& items)
{
    return std::count_if(items.cbegin(), items.cend(), [](const FlashcardListItem& item) { return item.visibleTags.isEmpty(); });
}

QList<FlashcardTagNode> matchingNodes(const QList<FlashcardListItem>& items, const QString& query)
{
    const QString trimmed = text::trimmedHorizontally(query).toString();
    if (trimmed.isEmpty())
        return {};
    const LocalizedContains contains(trimmed);
    QList<FlashcardTagNode> out;
    // flattened() returns copies, so nodes can be moved out of the result. A hit on "Bio" brings
    // "Bio::Cell" too, as its path holds the same text.
    for (FlashcardTagNode& node : FlashcardTagNode::flattened(FlashcardTagNode::tree(items))) {
        if (contains(node.id))
            out.append(std::move(node));
    }
    return out;
}

QString displayPath(const QString& path)
{
    QString shown = path;
    return shown.replace(separator, QStringLiteral(" \u203A "));
}

QString chipLabel(const QString& tag)
{
    return tag == untaggedTag() ? flashcardsText("No tags") : lastComponent(tag);
}

} // namespace FlashcardTagFilter

} // namespace sorvel
