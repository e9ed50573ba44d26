#pragma once

#include <QLocale>
#include <QString>

namespace sorvel {

// The shortest text that reads back to the same double; whole numbers keep one decimal place
// ("17.0").
inline QString shortestDecimal(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n') && !text.contains(u'i'))
        text += QStringLiteral(".0");
    return text;
}

} // namespace sorvel
