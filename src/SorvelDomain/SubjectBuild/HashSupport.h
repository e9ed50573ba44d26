#pragma once

#include <QHash>
#include <optional>

namespace sorvel::detail {

// Hash of an optional value with a presence marker, so absent and a default value differ.
template <class T>
size_t hashOptional(const std::optional<T>& value, size_t seed)
{
    return value ? qHashMulti(seed, true, *value) : qHashMulti(seed, false);
}

// Hash of a map that does not depend on the order of its entries.
template <class Map>
size_t hashUnordered(const Map& map, size_t seed)
{
    size_t combined = 0;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        combined += qHashMulti(0, it.key(), it.value());
    return qHashMulti(seed, map.size(), combined);
}

} // namespace sorvel::detail
