/*
 * Matches a host by whole name, so "api." in front of a listed host is refused.
 */
#include "SorvelDomain/Core/InfoDictionary.h"

namespace sorvel {

bool ProductWebHosts::accepts(const QString& host) const
{
    const QString lower = host.toLower();
    for (const QString& own : hosts) {
        if (lower == own || lower == QStringLiteral("www.") + own)
            return true;
    }
    return false;
}

} // namespace sorvel
