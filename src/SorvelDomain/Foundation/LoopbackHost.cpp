#include "SorvelDomain/Foundation/LoopbackHost.h"

#include <QStringList>

namespace sorvel {

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || host == QLatin1String("::1"))
        return true;
    const QStringList parts = host.split(u'.');
    if (parts.size() != 4 || parts.first() != QLatin1String("127"))
        return false;
    for (const QString& part : parts) {
        bool number = false;
        const int value = part.toInt(&number);
        if (!number || part.isEmpty() || part.size() > 3 || !part.front().isDigit() || value > 255)
            return false;
    }
    return true;
}

} // namespace sorvel
