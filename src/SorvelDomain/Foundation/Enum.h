#pragma once

#include <QAnyStringView>
#include <QString>
#include <QStringView>
#include <array>
#include <concepts>
#include <optional>
#include <string_view>
#include <utility>

// String-valued closed vocabularies. An enum declares its raw strings once, next to its definition:
//
//   enum class TaskKind { read, review, unknown };
//   SORVEL_ENUM_STRINGS(TaskKind, {TaskKind::read, "read"}, {TaskKind::review, "review"})
//   SORVEL_ENUM_FALLBACK(TaskKind, TaskKind::unknown)   // optional: lenient decoding
//
// and then gets toRaw / fromRaw and JSON coding (strict, or lenient where a fallback exists).
#define SORVEL_ENUM_STRINGS(E, ...)                                                   \
    [[maybe_unused]] inline constexpr auto sorvelEnumTable(E)                          \
    {                                                                                  \
        return std::to_array<std::pair<E, std::string_view>>({__VA_ARGS__});           \
    }

#define SORVEL_ENUM_FALLBACK(E, value)                                                 \
    [[maybe_unused]] inline constexpr E sorvelEnumFallback(E) { return value; }

namespace sorvel {

template <class E>
concept StringEnum = std::is_enum_v<E> && requires(E e) { sorvelEnumTable(e); };

template <class E>
concept LenientStringEnum = StringEnum<E> && requires(E e) { { sorvelEnumFallback(e) } -> std::same_as<E>; };

template <StringEnum E>
QString toRaw(E value)
{
    for (const auto& [candidate, raw] : sorvelEnumTable(E{}))
        if (candidate == value)
            return QString::fromUtf8(raw.data(), qsizetype(raw.size()));
    return {};
}

// Whether every raw string of E is ASCII: its UTF-16 text then has one unit per byte.
template <StringEnum E>
inline constexpr bool asciiRawStrings = [] {
    for (const auto& entry : sorvelEnumTable(E{}))
        for (const char c : entry.second)
            if (static_cast<unsigned char>(c) >= 0x80)
                return false;
    return true;
}();

// Exact, case-sensitive match against the declared raw strings.
template <StringEnum E>
std::optional<E> fromRaw(QStringView raw)
{
    for (const auto& [candidate, text] : sorvelEnumTable(E{})) {
        if constexpr (asciiRawStrings<E>) {
            // Read for every decoded value: ASCII is its own Latin-1, compared without the UTF-8
            // conversion.
            if (raw == QLatin1StringView(text.data(), qsizetype(text.size())))
                return candidate;
        } else if (QAnyStringView::equal(raw, QUtf8StringView(text.data(), qsizetype(text.size())))) {
            return candidate;
        }
    }
    return std::nullopt;
}

template <LenientStringEnum E>
E fromRawOrFallback(QStringView raw)
{
    return fromRaw<E>(raw).value_or(sorvelEnumFallback(E{}));
}

// A lenient vocabulary value that remembers the raw text it came from, for values that are
// shown or sent on even when this build does not know them.
template <LenientStringEnum E>
struct RawEnum {
    E value = sorvelEnumFallback(E{});
    QString raw;

    static RawEnum fromRawText(const QString& text) { return {fromRawOrFallback<E>(text), text}; }
    static RawEnum of(E known) { return {known, toRaw(known)}; }
    bool operator==(const RawEnum&) const = default;
};

} // namespace sorvel
