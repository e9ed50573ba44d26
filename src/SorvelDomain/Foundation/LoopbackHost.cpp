#include "SorvelDomain/Foundation/LoopbackHost.h"

#include <QStringList>
#include <algorithm>

namespace sorvel {

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || host == QLatin1String("::1"))
        return true;
    const QStringList parts = host.split(u'.');
    if (parts.size() != 4 || parts.first() != QLatin1String("127"))
        return false;
    // Each part one to three ASCII digits up to 255: no sign, space or other notation.
    return std::all_of(parts.cbegin(), parts.cend(), [](const QString& part) {
        return !part.isEmpty() && part.size() <= 3 &&
               std::all_of(part.cbegin(), part.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; }) && part.toInt() <= 255;
    });
}

} // namespace sorvel
