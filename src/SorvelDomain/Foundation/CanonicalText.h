#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

// Equality and hashing of record texts by canonical equivalence: a precomposed "é" and "e" with a
// combining acute are one text, and hash alike because the hash is taken of the composed form.
namespace sorvel {

struct CanonicalTextHashKey {
    QStringView text;
};

struct OptionalCanonicalTextHashKey {
    const std::optional<QString>& text;
};

struct OptionalCanonicalTextListHashKey {
    const std::optional<QList<QString>>& texts;
};

// A text as one argument of qHashMulti: qHashMulti(seed, hashCanonical(record.id), ...).
inline CanonicalTextHashKey hashCanonical(QStringView text) { return {text}; }
// An optional text, with a presence marker as hashOptional gives one.
inline OptionalCanonicalTextHashKey hashCanonicalOptional(const std::optional<QString>& text) { return {text}; }
// An optional list of texts: presence, count, then the elements.
inline OptionalCanonicalTextListHashKey hashCanonicalOptional(const std::optional<QList<QString>>& texts)
{
    return {texts};
}

size_t qHash(CanonicalTextHashKey key, size_t seed = 0);
size_t qHash(const OptionalCanonicalTextHashKey& key, size_t seed = 0);
size_t qHash(const OptionalCanonicalTextListHashKey& key, size_t seed = 0);

namespace text {

// Absent equals only absent; present texts compare by canonical equivalence.
bool canonicallyEqualOptional(const std::optional<QString>& a, const std::optional<QString>& b);
// Element by element, in order.
bool canonicallyEqualOptional(const std::optional<QList<QString>>& a, const std::optional<QList<QString>>& b);

} // namespace text

} // namespace sorvel
