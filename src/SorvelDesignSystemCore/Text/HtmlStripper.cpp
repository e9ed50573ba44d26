#include "SorvelDesignSystemCore/Text/HtmlStripper.h"

#include "SorvelDomain/Foundation/Text.h"

namespace sorvel::HtmlStripper {

// One pass by hand rather than a regular expression: lists strip thousands of previews per load.
// A tag is "<", at least one character other than ">", then ">"; it becomes one space.
QString strip(const QString& html)
{
    QString text;
    text.reserve(html.size());
    const qsizetype size = html.size();
    for (qsizetype i = 0; i < size; ++i) {
        if (html[i] == u'<' && i + 1 < size && html[i + 1] != u'>') {
            const qsizetype close = html.indexOf(u'>', i + 2);
            if (close >= 0) {
                text.append(u' ');
                i = close;
                continue;
            }
        }
        text.append(html[i]);
    }
    if (text.contains(u'\r'))
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.contains(QStringLiteral("\n\n\n")))
        text.replace(QStringLiteral("\n\n\n"), QStringLiteral("\n\n"));
    return text::trimmed(text);
}

} // namespace sorvel::HtmlStripper
