#pragma once

#include "SorvelDomain/Foundation/Json.h"

#include <QHashFunctions>
#include <array>
#include <cstddef>
#include <type_traits>
#include <utility>

// A record's fields written once. A table names each member with its key and its reading rule, and
// decoding, encoding and hashing are generated from it, so a member cannot be read but forgotten
// when writing or hashing:
//
//   namespace {
//   constexpr auto cardFields = json::fields(json::required("id", &Card::id),
//                                            json::optional("due", &Card::due),
//                                            json::lossyList("tags", &Card::tags));
//   }
//   Card Card::fromJson(const QJsonValue& value) { return json::decodeFields(cardFields, value); }
//   QJsonValue Card::toJson() const { return json::encodeFields(cardFields, *this); }
//   size_t qHash(const Card& card, size_t seed) { return json::hashFields(cardFields, card, seed); }
//
// Each rule reads with the json::Reader helper of the same name and writes as the matching Writer
// call, so decoding fails with the same kinds and coding paths and the output is the same:
//
//   rule                          member              read                    written
//   required(key, &R::m)          T                   required<T>             set
//   optional(key, &R::m)          std::optional<T>    optional<T>             setIfPresent
//   nullable(key, &R::m)          std::optional<T>    optional<T>             setOrNull
//   value(key, &R::m[, fallback]) T                   value<T> (T{} default)  set
//   lenient(key, &R::m)           std::optional<T>    lenient<T>              setIfPresent
//   lenientValue(key, &R::m[, f]) T                   lenientValue<T>         set
//   lossyList(key, &R::m)         QList<T>            lossyList<T>            set
//   served(key, &R::m)            json::Served<T>     served<T>               setServed
//   custom(key, &R::m, read)      T                   read(reader, key)       set (setIfPresent for an optional,
//                                                                             setServed(m.toServed()) where it has one)
//
// Members are read in table order. json::fields checks while compiling that the table names every
// member of the record exactly once; a record with members of its own beyond its JSON keeps a
// hand-written codec. A hashed member whose type has no qHash is hashed over its JSON form.
namespace sorvel::json {

enum class FieldRule { required, optional, nullable, value, lenient, lenientValue, lossyList, served, custom };

namespace fields_detail {

struct NoExtra {
};

template <class T>
inline constexpr bool isOptional = false;
template <class T>
inline constexpr bool isOptional<std::optional<T>> = true;

} // namespace fields_detail

// One row of a table: the key, the member and how it is read and written. Built by the functions
// below, never by hand.
template <FieldRule rule, class R, class M, class Extra = fields_detail::NoExtra>
struct Field {
    using Record = R;
    using Member = M;

    QLatin1StringView key;
    M R::*member;
    [[no_unique_address]] Extra extra;

    M read(const Reader& in, const Key& k) const
    {
        if constexpr (rule == FieldRule::required)
            return in.required<M>(k);
        else if constexpr (rule == FieldRule::optional || rule == FieldRule::nullable)
            return in.optional<typename M::value_type>(k);
        else if constexpr (rule == FieldRule::lenient)
            return in.lenient<typename M::value_type>(k);
        else if constexpr (rule == FieldRule::value)
            return in.value<M>(k, fallback());
        else if constexpr (rule == FieldRule::lenientValue)
            return in.lenientValue<M>(k, fallback());
        else if constexpr (rule == FieldRule::lossyList)
            return in.lossyList<typename M::value_type>(k);
        else if constexpr (rule == FieldRule::served)
            return in.served<typename decltype(M::content)::value_type>(k);
        else
            return extra(in, k);
    }

    // To json::Writer or json::CompactWriter (same calls, same output).
    template <class Out>
    void write(Out& out, const R& record) const
    {
        const QLatin1StringView k = key;
        const M& v = record.*member;
        if constexpr (rule == FieldRule::optional || rule == FieldRule::lenient
                      || (rule == FieldRule::custom && fields_detail::isOptional<M>))
            out.setIfPresent(k, v);
        else if constexpr (rule == FieldRule::nullable)
            out.setOrNull(k, v);
        else if constexpr (rule == FieldRule::served)
            out.setServed(k, v);
        else if constexpr (rule == FieldRule::custom && requires { v.toServed(); })
            out.setServed(k, v.toServed());
        else
            out.set(k, v);
    }

private:
    M fallback() const
    {
        if constexpr (std::is_same_v<Extra, fields_detail::NoExtra>)
            return M{};
        else
            return M(extra);
    }
};

namespace fields_detail {

template <size_t I, class F>
struct Slot {
    F field;
};

template <class Indices, class... F>
struct Slots;

// Flat storage: one base per row, so a long table costs no recursive instantiation.
template <size_t... I, class... F>
struct Slots<std::index_sequence<I...>, F...> : Slot<I, F>... {
    template <class Fn>
    constexpr void each(Fn&& fn) const
    {
        (fn(static_cast<const Slot<I, F>&>(*this).field), ...);
    }
    // With each row's place in the table.
    template <class Fn>
    constexpr void eachAt(Fn&& fn) const
    {
        (fn(static_cast<const Slot<I, F>&>(*this).field, I), ...);
    }
};

// Converts to any member type, to count a record's members by aggregate initialisation.
struct AnyMember {
    template <class T>
    operator T() const;
};

template <class R, size_t... I>
consteval bool hasMoreMembersThan(std::index_sequence<I...>)
{
    return requires { R{(void(I), AnyMember())..., AnyMember()}; };
}

template <class A, class B>
constexpr bool sameMember(const A& a, const B& b)
{
    if constexpr (std::is_same_v<decltype(a.member), decltype(b.member)>)
        return a.member == b.member;
    else
        return false;
}

// Not constexpr: calling it stops the compiler with this name in the message.
void aMemberIsListedTwiceInItsTable();

} // namespace fields_detail

template <class R, class... F>
struct FieldTable : fields_detail::Slots<std::index_sequence_for<F...>, F...> {
    using Record = R;
    // The rows' keys, for finding them in a Tree object at once.
    MemberNames<sizeof...(F)> names{};
};

template <class First, class... Rest>
consteval FieldTable<typename First::Record, First, Rest...> fields(First first, Rest... rest)
{
    using R = typename First::Record;
    static_assert((std::is_same_v<typename Rest::Record, R> && ...), "a table lists the members of one record");
    static_assert(!fields_detail::hasMoreMembersThan<R>(std::make_index_sequence<1 + sizeof...(Rest)>()),
                  "a member of the record is missing from its table");
    FieldTable<R, First, Rest...> table{{{first}, {rest}...}};
    table.names = MemberNames<1 + sizeof...(Rest)>({first.key, rest.key...});
    int matches = 0;
    table.each([&](const auto& a) { table.each([&](const auto& b) { matches += fields_detail::sameMember(a, b); }); });
    if (matches != 1 + int(sizeof...(Rest)))
        fields_detail::aMemberIsListedTwiceInItsTable();
    return table;
}

// ---- rows ----

template <class R, class M, size_t N>
constexpr Field<FieldRule::required, R, M> required(const char (&key)[N], M R::*member)
{
    return {QLatin1StringView(key, N - 1), member, {}};
}

template <class R, class T, size_t N>
constexpr Field<FieldRule::optional, R, std::optional<T>> optional(const char (&key)[N], std::optional<T> R::*member)
{
    return {QLatin1StringView(key, N - 1), member, {}};
}

template <class R, class T, size_t N>
constexpr Field<FieldRule::nullable, R, std::optional<T>> nullable(const char (&key)[N], std::optional<T> R::*member)
{
    return {QLatin1StringView(key, N - 1), member, {}};
}

template <class R, class M, size_t N>
constexpr Field<FieldRule::value, R, M> value(const char (&key)[N], M R::*member)
{
    return {QLatin1StringView(key, N - 1), member, {}};
}

template <class R, class M, size_t N>
constexpr Field<FieldRule::value, R, M, M> value(const char (&key)[N], M R::*member, std::type_identity_t<M> fallback)
{
    return {QLatin1StringView(key, N - 1), member, fallback};
}

template <class R, class T, size_t N>
constexpr Field<FieldRule::lenient, R, std::optional<T>> lenient(const char (&key)[N], std::optional<T> R::*member)
{
    return {QLatin1StringView(key, N - 1), member, {}};
}

template <class R, class M, size_t N>
constexpr Field<FieldRule::lenientValue, R, M> lenientValue(const char (&key)[N], M R::*member)
{
    return {QLatin1StringView(key, N - 1), member, {}};
}

template <class R, class M, size_t N>
constexpr Field<FieldRule::lenientValue, R, M, M> lenientValue(const char (&key)[N], M R::*member,
                                                               std::type_identity_t<M> fallback)
{
    return {QLatin1StringView(key, N - 1), member, fallback};
}

template <class R, class T, size_t N>
constexpr Field<FieldRule::lossyList, R, QList<T>> lossyList(const char (&key)[N], QList<T> R::*member)
{
    return {QLatin1StringView(key, N - 1), member, {}};
}

// Also takes a type built on json::Served, for writing (reading gives the json::Served itself).
template <class R, class M, size_t N>
    requires std::is_base_of_v<Served<typename decltype(M::content)::value_type>, M>
constexpr Field<FieldRule::served, R, M> served(const char (&key)[N], M R::*member)
{
    return {QLatin1StringView(key, N - 1), member, {}};
}

template <class R, class M, size_t N>
constexpr Field<FieldRule::custom, R, M, M (*)(const Reader&, const Key&)>
custom(const char (&key)[N], M R::*member, M (*read)(const Reader&, const Key&))
{
    return {QLatin1StringView(key, N - 1), member, read};
}

// ---- what a table generates ----

template <class R, class... F>
R decodeFields(const FieldTable<R, F...>& table, const Reader& in)
{
    R record{};
    if (const Node* object = in.node()) {
        // A Tree object's members are found in one walk, before the rows read them in order.
        std::array<std::optional<Node>, sizeof...(F)> found;
        object->members(table.names, found.data());
        table.eachAt([&](const auto& field, size_t i) {
            record.*field.member = field.read(in, Key(field.key, *object, found[i]));
        });
        return record;
    }
    table.each([&](const auto& field) { record.*field.member = field.read(in, Key(field.key)); });
    return record;
}

template <class R, class... F>
R decodeFields(const FieldTable<R, F...>& table, const QJsonValue& value)
{
    return decodeFields(table, Reader(value));
}

// `out` is a json::Writer or a json::CompactWriter.
template <class R, class Out, class... F>
void writeFields(const FieldTable<R, F...>& table, const R& record, Out& out)
{
    table.each([&](const auto& field) { field.write(out, record); });
}

template <class R, class... F>
QJsonValue encodeFields(const FieldTable<R, F...>& table, const R& record)
{
    Writer out;
    writeFields(table, record, out);
    return out.value();
}

namespace fields_detail {

using ::qHash;

template <class T>
concept HasQHash = requires(const T& v, size_t seed) {
    { qHash(v, seed) } -> std::convertible_to<size_t>;
};

// Consistent with equality: an absent value differs from every present one, lists and maps hash
// their size and elements in order.
template <class T>
size_t hashMember(const T& v, size_t seed);
template <class T>
size_t hashMember(const std::optional<T>& v, size_t seed);
template <class T>
size_t hashMember(const QList<T>& v, size_t seed);
template <class K, class V>
size_t hashMember(const QMap<K, V>& v, size_t seed);
template <StringMap M>
size_t hashMember(const M& v, size_t seed);
template <class T>
size_t hashMember(const Served<T>& v, size_t seed);

template <class T>
size_t hashMember(const T& v, size_t seed)
{
    if constexpr (std::is_enum_v<T>)
        return qHashMulti(seed, std::underlying_type_t<T>(v));
    else if constexpr (HasQHash<T>)
        return qHashMulti(seed, v);
    else
        return qHashMulti(seed, Codec<T>::encode(v));
}

template <class T>
size_t hashMember(const std::optional<T>& v, size_t seed)
{
    return v ? hashMember(*v, qHashMulti(seed, true)) : qHashMulti(seed, false);
}

template <class T>
size_t hashMember(const QList<T>& v, size_t seed)
{
    seed = qHashMulti(seed, v.size());
    for (const T& element : v)
        seed = hashMember(element, seed);
    return seed;
}

template <class K, class V>
size_t hashMember(const QMap<K, V>& v, size_t seed)
{
    seed = qHashMulti(seed, v.size());
    for (auto it = v.cbegin(); it != v.cend(); ++it)
        seed = hashMember(it.value(), hashMember(it.key(), seed));
    return seed;
}

template <StringMap M>
size_t hashMember(const M& v, size_t seed)
{
    seed = qHashMulti(seed, v.size());
    for (auto it = v.cbegin(); it != v.cend(); ++it)
        seed = hashMember(it.value(), hashMember(it.key(), seed));
    return seed;
}

template <class T>
size_t hashMember(const Served<T>& v, size_t seed)
{
    seed = qHashMulti(seed, int(v.state));
    return v.content ? hashMember(*v.content, seed) : seed;
}

} // namespace fields_detail

template <class R, class... F>
size_t hashFields(const FieldTable<R, F...>& table, const R& record, size_t seed)
{
    table.each([&](const auto& field) { seed = fields_detail::hashMember(record.*field.member, seed); });
    return seed;
}

} // namespace sorvel::json
