/*
 * Hashes and compares texts, optional texts and optional lists by canonical equivalence. Each hash
 * overload normalizes to the composed form first, so equivalent spellings give equal hashes under
 * the same seed.
 */
#include "SorvelDomain/Foundation/CanonicalText.h"

#include "SorvelDomain/Foundation/Text.h"

#include <QHash>

namespace sorvel {

namespace {

size_t hashComposed(QStringView text, size_t seed)
{
    return qHash(text.toString().normalized(QString::NormalizationForm_C), seed);
}

} // namespace

size_t qHash(CanonicalTextHashKey key, size_t seed) { return hashComposed(key.text, seed); }

size_t qHash(const OptionalCanonicalTextHashKey& key, size_t seed)
{
    // The presence marker goes into the seed, so an absent text is hashed differently from a
    // present but empty one.
    if (!key.text)
        return qHashMulti(seed, false);
    return hashComposed(*key.text, qHashMulti(seed, true));
}

size_t qHash(const OptionalCanonicalTextListHashKey& key, size_t seed)
{
    if (!key.texts)
        return qHashMulti(seed, false);
    // Each element's hash seeds the next, so order matters; the count is mixed in first, and an
    // empty list still differs from an absent one.
    size_t hash = qHashMulti(seed, true, key.texts->size());
    for (const QString& text : *key.texts)
        hash = hashComposed(text, hash);
    return hash;
}

namespace text {

bool canonicallyEqualOptional(const std::optional<QString>& a, const std::optional<QString>& b)
{
    if (!a || !b)
        return !a && !b;
    return canonicallyEqual(QStringView(*a), QStringView(*b));
}

bool canonicallyEqualOptional(const std::optional<QList<QString>>& a, const std::optional<QList<QString>>& b)
{
    if (!a || !b)
        return !a && !b;
    if (a->size() != b->size())
        return false;
    for (qsizetype i = 0; i < a->size(); ++i)
        if (!canonicallyEqual(QStringView(a->at(i)), QStringView(b->at(i))))
            return false;
    return true;
}

} // namespace text

} // namespace sorvel
