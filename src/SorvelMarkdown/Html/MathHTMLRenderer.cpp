/*
 * Replaces the TeX formulas in an HTML fragment with inline PNG images and leaves the tags and the
 * text of raw-text elements as they were. The fragment is walked twice with the same splitting:
 * the first walk gathers a typesetting request per formula and hands them over as one batch, the
 * second writes the output and asks for each image by an equal request. Formula text is
 * entity-decoded on its way to TeX and escaped again for the alt attribute. A formula that yields
 * no image goes back into the page as its source between dollar signs.
 */
#include "SorvelMarkdown/Html/MathHTMLRenderer.h"

#include "SorvelDomain/Foundation/Text.h"
#include "SorvelMarkdown/Math/MathSegment.h"
#include "SorvelMarkdown/Math/MathTypesetter.h"
#include "SorvelMarkdown/Support/Decimal.h"

#include <QBuffer>

#include <functional>

namespace sorvel {

namespace {

// Formula images carry twice the pixels of their point size, for sharp pages on dense screens.
constexpr qreal imageDensity = 2;

QString escapedAttribute(QString text)
{
    // The ampersand goes first: after the quote, it would turn the new "&quot;" into "&amp;quot;".
    text.replace(u'&', QLatin1StringView("&amp;"));
    text.replace(u'"', QLatin1StringView("&quot;"));
    text.replace(u'<', QLatin1StringView("&lt;"));
    text.replace(u'>', QLatin1StringView("&gt;"));
    return text;
}

// Walks the fragment; `onRun` gets each run of text between tags and whether it lies inside a
// raw-text element, and returns what to write for it.
QString walk(QStringView html, const std::function<QString(QStringView, bool)>& onRun)
{
    QString out;
    out.reserve(html.size());
    QString pending;
    int depth = 0;
    bool closesLeft = true; // once a "<" has no ">" after it, none later has
    auto flush = [&] {
        if (!pending.isEmpty())
            out += onRun(pending, depth > 0);
        pending.clear();
    };
    for (qsizetype i = 0; i < html.size(); ++i) {
        // A "<" with no ">" after it is ordinary text, and so is the rest of the fragment; the
        // flag spares a search to the end for each later "<".
        if (html[i] == u'<' && closesLeft) {
            const qsizetype close = html.indexOf(u'>', i);
            closesLeft = close >= 0;
            if (close >= 0) {
                // Flushed before the depth changes, so the text ahead of a tag is judged by the
                // elements open there. A tag also ends the run, so a formula cannot span one.
                flush();
                const QStringView tag = html.sliced(i, close - i + 1);
                out += tag;
                // Depth counts open raw-text elements of whatever name: in "<pre><code>" it is 2,
                // and text counts as ordinary again after both close. The floor of 0 keeps a stray
                // "</pre>" from cancelling out the next "<pre>".
                if (const auto name = MathHTMLRenderer::tagName(tag); name && MathHTMLRenderer::rawTextElements().contains(*name))
                    depth = tag.startsWith(u"</") ? std::max(0, depth - 1) : depth + 1;
                i = close;
                continue;
            }
        }
        pending += html[i];
    }
    flush();
    return out;
}

// Both walks build their requests here, so they match for the same segment. The content is HTML
// text, so "a &lt; b" must become "a < b" before TeX sees it.
MathTypesetter::Request requestFor(const MathSegment& segment, const QColor& color, double fontSize)
{
    return {MathHTMLRenderer::decodeEntities(segment.content), fontSize, color,
            segment.kind == MathSegment::Kind::blockMath, imageDensity};
}

} // namespace

const QSet<QString>& MathHTMLRenderer::rawTextElements()
{
    static const QSet<QString> names = {QStringLiteral("code"), QStringLiteral("pre"), QStringLiteral("script"),
                                        QStringLiteral("style")};
    return names;
}

QString MathHTMLRenderer::render(const QString& html, double fontSize, const QColor& glyphColor)
{
    if (!MathSegment::containsMath(html))
        return html;
    // Ask for every formula first, so that they share TeX runs, then write the page.
    QList<MathTypesetter::Request> requests;
    // This walk is run for its side effect on the list; its string is dropped.
    walk(html, [&](QStringView run, bool raw) {
        if (!raw)
            for (const auto& segment : MathSegment::split(run))
                if (segment.isMath())
                    requests.append(requestFor(segment, glyphColor, fontSize));
        return QString();
    });
    MathTypesetEngine::shared().request(requests);
    return walk(html, [&](QStringView run, bool raw) {
        return raw ? run.toString() : renderTextRun(run, glyphColor, fontSize);
    });
}

QString MathHTMLRenderer::renderTextRun(QStringView run, const QColor& glyphColor, double fontSize)
{
    QString out;
    for (const auto& segment : MathSegment::split(run)) {
        if (!segment.isMath()) {
            out += segment.content;
            continue;
        }
        const bool display = segment.kind == MathSegment::Kind::blockMath;
        const auto request = requestFor(segment, glyphColor, fontSize);
        const auto rendered = MathTypesetEngine::shared().render(request);
        QByteArray png;
        if (rendered) {
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            // A failed save may leave part of an image in the array; emptying it sends both
            // failures down the same path below.
            if (!rendered->image.save(&buffer, "PNG"))
                png.clear();
        }
        if (png.isEmpty()) {
            const QString fence = display ? QStringLiteral("$$") : QStringLiteral("$");
            // The undecoded content is written, so an "&lt;" in the formula stays valid HTML.
            out += fence + segment.content + fence;
            continue;
        }
        const QSizeF size = rendered->size();
        out += QStringLiteral("<img class=\"sorvel-math\" alt=\"") + escapedAttribute(request.latex) +
               QStringLiteral("\" style=\"");
        // A display formula is a centred block; an inline one is lowered by its descent so that
        // its baseline meets that of the text.
        if (display)
            out += QStringLiteral("display:block;margin:0.6em auto;");
        else
            out += QStringLiteral("vertical-align:-") + shortestDecimal(rendered->descent) + QStringLiteral("px;");
        out += QStringLiteral("width:") + shortestDecimal(size.width()) + QStringLiteral("px;height:") +
               shortestDecimal(size.height()) + QStringLiteral("px\" src=\"data:image/png;base64,") +
               QString::fromLatin1(png.toBase64()) + QStringLiteral("\">");
    }
    return out;
}

// Expects the tag with its brackets: "</PRE>" gives "pre", lowercased to match the raw-text names,
// while "<>" and "<!--" give nothing.
std::optional<QString> MathHTMLRenderer::tagName(QStringView tag)
{
    if (tag.size() < 2)
        return std::nullopt;
    QStringView inner = tag.sliced(1, tag.size() - 2);
    if (inner.startsWith(u'/'))
        inner = inner.sliced(1);
    // A run of whole letters: an astral letter, or a letter with its accent, does not end the name.
    qsizetype end = 0;
    for (const QStringView character : text::graphemes(inner)) {
        if (!QChar::isLetter(text::firstCodePoint(character)))
            break;
        end += character.size();
    }
    if (end == 0)
        return std::nullopt;
    return inner.first(end).toString().toLower();
}

QString MathHTMLRenderer::decodeEntities(QStringView source)
{
    if (!source.contains(u'&'))
        return source.toString();
    QString out;
    out.reserve(source.size());
    for (qsizetype i = 0; i < source.size(); ++i) {
        if (source[i] == u'&') {
            // The window of ten characters, from "&" to ";", just fits "&#x10FFFF;". A lone
            // ampersand thus costs a short look ahead, not a scan of the text.
            const qsizetype semicolon = source.sliced(i, std::min<qsizetype>(10, source.size() - i)).indexOf(u';');
            if (semicolon > 0) {
                if (const auto decoded = decodeEntity(source.sliced(i + 1, semicolon - 1))) {
                    out += *decoded;
                    // Skips past the semicolon, so decoded text is not decoded again: "&amp;lt;"
                    // gives "&lt;", not "<".
                    i += semicolon;
                    continue;
                }
            }
        }
        out += source[i];
    }
    return out;
}

std::optional<QString> MathHTMLRenderer::decodeEntity(QStringView name)
{
    static const std::pair<QStringView, QStringView> table[] = {
        {u"lt", u"<"}, {u"gt", u">"}, {u"amp", u"&"}, {u"quot", u"\""}, {u"apos", u"'"}, {u"#39", u"'"}, {u"nbsp", u" "},
    };
    for (const auto& [entity, text] : table)
        if (name == entity)
            return text.toString();
    if (!name.startsWith(u'#'))
        return std::nullopt;
    // For "#x41" the digits are "41", read in base 16 as 65, which is "A"; "#" and "#x" alone have
    // no digits and are refused.
    const bool hex = name.size() > 1 && (name[1] == u'x' || name[1] == u'X');
    const QStringView digits = name.sliced(hex ? 2 : 1);
    if (digits.isEmpty())
        return std::nullopt;
    // Checked by hand because toUInt would also take a sign or surrounding spaces, and isDigit
    // accepts digits of other scripts.
    for (const QChar c : digits)
        if (!(c.isDigit() && c.unicode() < 128) && !(hex && QStringView(u"abcdefABCDEF").contains(c)))
            return std::nullopt;
    bool ok = false;
    const uint value = digits.toUInt(&ok, hex ? 16 : 10);
    // Refuses overflow, values past the last Unicode code point and surrogate halves, which are
    // not characters by themselves; the caller then keeps the entity as written.
    if (!ok || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return std::nullopt;
    const char32_t cp = value;
    return QString::fromUcs4(&cp, 1);
}

} // namespace sorvel
