/*
 * Converts between plain text and text with HTML character references, where unescapedHtml undoes
 * exactly what escapedHtml wrote.
 */
#include "SorvelDomain/Foundation/HtmlText.h"

namespace sorvel::text {

QString escapedHtml(const QString& value)
{
    QString escaped;
    escaped.reserve(value.size());
    // One pass over the input, so the "&" of a reference just written is not escaped again.
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'&': escaped += QStringLiteral("&amp;"); break;
        case u'<': escaped += QStringLiteral("&lt;"); break;
        case u'>': escaped += QStringLiteral("&gt;"); break;
        case u'"': escaped += QStringLiteral("&quot;"); break;
        case u'\'': escaped += QStringLiteral("&#39;"); break;
        default: escaped += c;
        }
    }
    return escaped;
}

QString unescapedHtml(QString value)
{
    value.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    value.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    value.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    value.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    // This must come last: "&amp;lt;" has to read back as "&lt;", and replacing "&amp;" first
    // would turn it into "<".
    value.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return value;
}

} // namespace sorvel::text
