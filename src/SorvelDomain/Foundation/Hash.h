#pragma once

#include <QHash>
#include <optional>
#include <type_traits>

namespace sorvel {

template <class T>
struct OptionalHashKey {
    const std::optional<T>& value;
};

// An optional as one argument of qHashMulti, hashed with a presence marker so that absent and a
// default value differ: qHashMulti(seed, record.id, hashOptional(record.title)).
template <class T>
OptionalHashKey<T> hashOptional(const std::optional<T>& value)
{
    return {value};
}

template <class T>
size_t qHash(const OptionalHashKey<T>& key, size_t seed = 0)
{
    if (!key.value)
        return qHashMulti(seed, false);
    if constexpr (std::is_enum_v<T>)
        return qHashMulti(seed, true, std::underlying_type_t<T>(*key.value));
    else
        return qHashMulti(seed, true, *key.value);
}

// Hash of a map that does not depend on the order of its entries.
template <class Map>
size_t hashUnordered(const Map& map, size_t seed = 0)
{
    size_t combined = 0;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        combined += qHashMulti(0, it.key(), it.value());
    return qHashMulti(seed, map.size(), combined);
}

} // namespace sorvel
