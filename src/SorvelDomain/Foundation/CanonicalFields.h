#pragma once

#include "SorvelDomain/Foundation/CanonicalText.h"
#include "SorvelDomain/Foundation/JsonFields.h"
#include "SorvelDomain/Foundation/Text.h"

#include <QHashFunctions>
#include <QList>
#include <QMap>
#include <QString>
#include <algorithm>
#include <optional>
#include <type_traits>
#include <utility>

// Equality and hashing of records whose texts compare by canonical equivalence, generated from the
// record's field table, so a member cannot be coded but forgotten when comparing:
//
//   bool Card::operator==(const Card& other) const { return json::canonicallyEqualFields(cardFields, *this, other); }
//   size_t qHash(const Card& card, size_t seed) { return json::hashCanonicalFields(cardFields, card, seed); }
//
// Texts compare by canonical equivalence and hash in their composed form; optionals, lists and maps
// compare member by member (a map by its keys, themselves compared canonically, and values); a
// nested record by its own operator== and qHash; anything else by operator==. Numbers compare by
// value, so 0 and -0 are one number and hash alike.
namespace sorvel::canonical {

template <class T>
bool equal(const T& a, const T& b);
inline bool equal(const QString& a, const QString& b) { return text::canonicallyEqual(a, b); }
template <class T>
bool equal(const std::optional<T>& a, const std::optional<T>& b);
template <class T>
bool equal(const QList<T>& a, const QList<T>& b);
template <json::StringMap M>
bool equal(const M& a, const M& b);

template <class T>
size_t hash(const T& value, size_t seed);
inline size_t hash(const QString& value, size_t seed) { return qHash(hashCanonical(value), seed); }
template <class T>
size_t hash(const std::optional<T>& value, size_t seed);
template <class T>
size_t hash(const QList<T>& value, size_t seed);
template <json::StringMap M>
size_t hash(const M& value, size_t seed);

namespace detail {

using ::qHash;

template <class T>
concept HasQHash = requires(const T& v, size_t seed) {
    { qHash(v, seed) } -> std::convertible_to<size_t>;
};

// The entries ordered by composed key (ties by the key as stored), so that maps whose keys differ
// only in composition line up.
template <class M>
QList<std::pair<QString, const typename M::mapped_type*>> composedEntries(const M& map)
{
    QList<std::pair<QString, const typename M::mapped_type*>> entries;
    entries.reserve(map.size());
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        entries.append({it.key().normalized(QString::NormalizationForm_C), &it.value()});
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return entries;
}

} // namespace detail

template <class T>
bool equal(const T& a, const T& b)
{
    return a == b;
}

template <class T>
bool equal(const std::optional<T>& a, const std::optional<T>& b)
{
    if (!a || !b)
        return !a && !b;
    return equal(*a, *b);
}

template <class T>
bool equal(const QList<T>& a, const QList<T>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!equal(a.at(i), b.at(i)))
            return false;
    return true;
}

template <json::StringMap M>
bool equal(const M& a, const M& b)
{
    if (a.size() != b.size())
        return false;
    const auto left = detail::composedEntries(a);
    const auto right = detail::composedEntries(b);
    for (qsizetype i = 0; i < left.size(); ++i)
        if (left[i].first != right[i].first || !equal(*left[i].second, *right[i].second))
            return false;
    return true;
}

template <class T>
size_t hash(const T& value, size_t seed)
{
    if constexpr (std::is_enum_v<T>)
        return qHashMulti(seed, std::underlying_type_t<T>(value));
    else if constexpr (std::is_floating_point_v<T>)
        return qHashMulti(seed, value == 0 ? T(0) : value); // -0 hashes as 0
    else if constexpr (detail::HasQHash<T>)
        return qHashMulti(seed, value);
    else
        return qHashMulti(seed, json::Codec<T>::encode(value));
}

template <class T>
size_t hash(const std::optional<T>& value, size_t seed)
{
    return value ? hash(*value, qHashMulti(seed, true)) : qHashMulti(seed, false);
}

template <class T>
size_t hash(const QList<T>& value, size_t seed)
{
    seed = qHashMulti(seed, value.size());
    for (const T& element : value)
        seed = hash(element, seed);
    return seed;
}

template <json::StringMap M>
size_t hash(const M& value, size_t seed)
{
    seed = qHashMulti(seed, value.size());
    for (const auto& [key, element] : detail::composedEntries(value))
        seed = hash(*element, qHashMulti(seed, key));
    return seed;
}

} // namespace sorvel::canonical

namespace sorvel::json {

template <class R, class... F>
bool canonicallyEqualFields(const FieldTable<R, F...>& table, const R& a, const R& b)
{
    bool same = true;
    table.each([&](const auto& field) { same = same && canonical::equal(a.*field.member, b.*field.member); });
    return same;
}

template <class R, class... F>
size_t hashCanonicalFields(const FieldTable<R, F...>& table, const R& record, size_t seed)
{
    table.each([&](const auto& field) { seed = canonical::hash(record.*field.member, seed); });
    return seed;
}

} // namespace sorvel::json
