/*
 * Derives a repeatable shuffle from text alone: each item is hashed together with a seed and the
 * items are sorted by that key. No random source or stored order is involved, so the same session
 * id gives the same order again.
 */
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptOrder.h"

#include <QByteArray>
#include <algorithm>

namespace sorvel::QuizAttemptOrder {

namespace {

constexpr quint64 startValue = 0x14650fb0739d0383ULL;
constexpr quint64 prime = 0x100000001b3ULL;

quint64 keyOf(const QString& seed, const QString& text)
{
    return answerOrderHash(QString(seed + QLatin1Char(':') + text));
}

} // namespace

quint64 answerOrderHash(QStringView text)
{
    quint64 value = startValue;
    for (const char byte : text.toUtf8()) {
        // The cast to quint8 matters where char is signed: byte 0xC3 would otherwise be
        // sign-extended and flip the upper 56 bits too.
        value ^= quint64(quint8(byte));
        // Unsigned overflow wraps modulo 2^64, which the hash relies on.
        value *= prime;
    }
    return value;
}

bool answerOrderPrecedes(const QString& seed, const QString& a, const QString& b)
{
    const quint64 left = keyOf(seed, a);
    const quint64 right = keyOf(seed, b);
    return left != right ? left < right : a < b;
}

QList<QString> seededOrder(QList<QString> items, const QString& seed)
{
    QList<std::pair<quint64, QString>> keyed;
    keyed.reserve(items.size());
    // Braced initialisers run left to right, so the key is computed before the item is moved away.
    for (auto& item : items)
        keyed.append({keyOf(seed, item), std::move(item)});
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second < b.second;
    });
    QList<QString> ordered;
    ordered.reserve(keyed.size());
    for (auto& [key, item] : keyed)
        ordered.append(std::move(item));
    return ordered;
}

QString questionSeed(const QString& sessionId) { return sessionId + QStringLiteral(":questions"); }

QList<QString> optionOrder(QList<QString> options, const QString& sessionId, const QString& questionId, bool shuffled)
{
    if (!shuffled)
        return options;
    // The question id is part of the seed, so questions with identical options are shuffled
    // independently: option "B" is hashed as "s1:q7:answers:B".
    return seededOrder(std::move(options), sessionId + QLatin1Char(':') + questionId + QStringLiteral(":answers"));
}

} // namespace sorvel::QuizAttemptOrder
