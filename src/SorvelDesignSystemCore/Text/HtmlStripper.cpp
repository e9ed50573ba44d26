#include "SorvelDesignSystemCore/Text/HtmlStripper.h"

#include <algorithm>

namespace sorvel::HtmlStripper {

// One pass by hand into a buffer of the input's size, rather than a regular expression or a
// string grown character by character: lists strip thousands of previews per load. A tag is "<",
// at least one character other than ">", then ">"; it becomes one space.
QString strip(const QString& html)
{
    QString text;
    strip(html, text);
    return text;
}

void strip(const QString& html, QString& text)
{
    const qsizetype size = html.size();
    const char16_t* in = reinterpret_cast<const char16_t*>(html.constData());
    text.resize(size);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    qsizetype length = 0;
    // Once no ">" is left, no later "<" can open a tag either.
    bool closes = true;
    // Most previews hold neither a carriage return nor a line feed, and skip the line-break rules.
    bool breaks = false;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = in[i];
        if (c == u'<' && closes && i + 1 < size && in[i + 1] != u'>') {
            qsizetype close = i + 2;
            while (close < size && in[close] != u'>')
                ++close;
            if (close < size) {
                out[length++] = u' ';
                i = close;
                continue;
            }
            closes = false;
        }
        breaks = breaks || c == u'\r' || c == u'\n';
        out[length++] = c;
    }
    text.truncate(length);
    if (breaks) {
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(QStringLiteral("\n\n\n"), QStringLiteral("\n\n"));
    }
    // QChar::isSpace covers the Unicode separators and the line-break controls, as trimming does
    // everywhere; trimmed in place, without a copy. The kept text moves to the buffer's start
    // rather than the buffer's start moving past the spaces: a fragment opening with a tag leaves
    // one, and a reused buffer with room taken at its front is made anew at the next resize.
    const QStringView kept = QStringView(text).trimmed();
    const qsizetype start = kept.isEmpty() ? 0 : kept.utf16() - reinterpret_cast<const char16_t*>(text.constData());
    if (start > 0) {
        char16_t* data = reinterpret_cast<char16_t*>(text.data());
        std::copy(data + start, data + start + kept.size(), data);
    }
    text.truncate(kept.size());
}

} // namespace sorvel::HtmlStripper
