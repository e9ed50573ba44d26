/*
 * Keeps one anchor per pair of set id and tab in a hash: a pair that was never set or was removed
 * reads as nothing, and a new anchor replaces the old.
 */
#include "SorvelFeatureContracts/Stores/TabScrollAnchorStore.h"

namespace sorvel {

TabScrollAnchorStore& TabScrollAnchorStore::shared()
{
    static TabScrollAnchorStore store;
    return store;
}

std::optional<QString> TabScrollAnchorStore::anchor(const QString& setId, const QString& tab) const
{
    const auto it = anchors_.constFind({setId, tab});
    if (it == anchors_.cend())
        return std::nullopt;
    return *it;
}

void TabScrollAnchorStore::setAnchor(const std::optional<QString>& anchor, const QString& setId, const QString& tab)
{
    if (anchor)
        anchors_.insert({setId, tab}, *anchor);
    else
        anchors_.remove({setId, tab});
}

} // namespace sorvel
