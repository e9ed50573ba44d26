/*
 * Formats a duration in milliseconds as short translated text.
 */
#include "SorvelDesignSystemCore/Text/DurationText.h"

#include <QCoreApplication>

namespace sorvel {

QString reviewDurationText(qint64 milliseconds)
{
    const auto text = [](const char* source) { return QCoreApplication::translate("Text", source); };
    if (milliseconds < 0)
        return text("%1s").arg(QStringLiteral("0"));
    // Integer division drops the rest: 59,999 reads "59s", and 125,900 gives 2 minutes and 125 %
    // 60 = 5 seconds.
    if (milliseconds >= 60'000)
        return text("%1m %2s").arg(QString::number(milliseconds / 60'000), QString::number((milliseconds / 1000) % 60));
    return text("%1s").arg(QString::number(milliseconds / 1000));
}

} // namespace sorvel
