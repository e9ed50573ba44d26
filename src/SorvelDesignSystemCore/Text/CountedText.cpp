/*
 * Translates a sentence around a count, with an English singular to fall back on.
 */
#include "SorvelDesignSystemCore/Text/CountedText.h"

#include <QCoreApplication>
#include <QLocale>
#include <algorithm>
#include <limits>

namespace sorvel {

QString countedText(const char* context, const char* one, const char* other, qint64 count, const char* key)
{
    // Qt's plural forms count in int.
    const int n = int(std::clamp<qint64>(count, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    const QString translated = QCoreApplication::translate(context, other, key, n);
    QString untranslated = QString::fromUtf8(other);
    untranslated.replace(QLatin1String("%Ln"), QLocale().toString(n));
    // Qt fills in "%Ln" without a translation too, so equal texts count as untranslated: for 1, "1
    // cards" gives way to `one`.
    if (translated != untranslated || n != 1)
        return translated;
    QString single = QString::fromUtf8(one);
    return single.replace(QLatin1String("%Ln"), QLocale().toString(n));
}

} // namespace sorvel
