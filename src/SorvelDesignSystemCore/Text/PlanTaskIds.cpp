/*
 * Classifies plan task ids by their prefix or separators, and compares two ids that may be
 * percent-encoded to different depths.
 */
#include "SorvelDesignSystemCore/Text/PlanTaskIds.h"

#include "SorvelDomain/Foundation/Text.h"

namespace sorvel {

QString planTaskIdShape(const std::optional<QString>& id)
{
    if (!id)
        return QStringLiteral("nil");
    const QString trimmed = text::trimmed(*id);
    if (trimmed.isEmpty())
        return QStringLiteral("nil");
    if (trimmed.startsWith(QLatin1String("plan_")))
        return QStringLiteral("legacy");
    // Tested before the encoded forms, so "wk%3A7" is "workKey", while "wk%253A7" falls through to
    // "workKeyEncoded".
    if (trimmed.startsWith(QLatin1String("wk:")) || trimmed.startsWith(QLatin1String("wk%3A")))
        return QStringLiteral("workKey");
    if (trimmed.contains(QLatin1String("%3A")) || trimmed.contains(QLatin1String("%253A")))
        return QStringLiteral("workKeyEncoded");
    if (trimmed.contains(QLatin1Char(':')))
        return QStringLiteral("workKeyLike");
    return QStringLiteral("other");
}

bool planTaskIdsMatch(const std::optional<QString>& a, const std::optional<QString>& b)
{
    if (!a || !b)
        return false;
    const QString left = text::trimmed(*a);
    const QString right = text::trimmed(*b);
    if (left.isEmpty() || right.isEmpty())
        return false;
    // Ids equal as written match here without any decoding.
    if (text::canonicallyEqual(left, right))
        return true;
    return text::canonicallyEqual(fullyPercentDecoded(left), fullyPercentDecoded(right));
}

QString fullyPercentDecoded(const QString& text)
{
    QString current = text;
    // "wk%253A7" becomes "wk%3A7", then "wk:7"; the third pass changes nothing and ends the loop.
    // A failed pass keeps the text of the last good one.
    for (int pass = 0; pass < 4; ++pass) {
        const std::optional<QString> next = text::percentDecoded(current);
        if (!next || *next == current)
            break;
        current = *next;
    }
    return current;
}

} // namespace sorvel
