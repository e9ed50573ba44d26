/*
 * Converts card sides between HTML, editable text and the JSON card document. On the way in,
 * isEditable decides whether text can stand for the card and textFromHTML flattens each side. On
 * the way out, htmlFromText rebuilds HTML for display, while documentJSON joins three sections,
 * each either taken over from the stored document or built from text. Lone surrogates are replaced
 * when reading HTML but make documentJSON give nothing when writing.
 */
#include "SorvelFeatureFlashcards/CardEditor/FlashcardPlainText.h"

#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelMarkdown/Inline/HtmlReferences.h"

#include <QRegularExpression>
#include <QSet>

namespace sorvel {

namespace {

// With Unicode properties \b and \s know letters and spaces beyond ASCII, so a no-break space
// inside a tag counts as space.
constexpr auto regexOptions = QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption;

// Line feed, vertical tab, form feed, carriage return, next line, line and paragraph separators:
// each one ends a line on its own.
bool isNewline(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// Text with n line ends gives n + 1 pieces, so empty text gives one empty piece and a CR LF pair
// leaves an empty piece between its two characters. The pieces are views: the text must outlive
// them and stay unchanged meanwhile.
QList<QStringView> newlineSeparated(QStringView text)
{
    QList<QStringView> pieces;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isNewline(text[i])) {
            pieces.append(text.sliced(start, i - start));
            start = i + 1;
        }
    }
    pieces.append(text.sliced(start));
    return pieces;
}

// The seven references the editor has always decoded keep their own results: any letter case, and
// a no-break space becomes a plain space.
std::optional<QString> editorReference(QStringView body)
{
    // The names stand without ampersand and semicolon, so the body has to come in the same bare
    // form.
    static const std::pair<QStringView, QStringView> seven[] = {
        {u"nbsp", u" "}, {u"amp", u"&"}, {u"lt", u"<"}, {u"gt", u">"}, {u"quot", u"\""}, {u"#39", u"'"}, {u"apos", u"'"},
    };
    for (const auto& [name, text] : seven)
        if (body.compare(name, Qt::CaseInsensitive) == 0)
            return text.toString();
    return std::nullopt;
}

bool hasUnpairedSurrogate(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A high surrogate directly followed by a low one is a valid pair and is stepped over
        // whole; any other surrogate is unpaired.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return true;
    }
    return false;
}

// The regular expressions match nothing in text that is not valid UTF-16, which would keep every
// tag of such a side and hide its rich content: a lone surrogate reads as U+FFFD, as a text view
// shows it.
QString withLoneSurrogatesReplaced(const QString& text)
{
    // Valid text, the usual case, is returned without being rewritten.
    if (!hasUnpairedSurrogate(text))
        return text;
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (out[i].isHighSurrogate() && i + 1 < out.size() && out[i + 1].isLowSurrogate())
            ++i;
        else if (out[i].isSurrogate())
            out[i] = QChar::ReplacementCharacter;
    }
    return out;
}

} // namespace

bool FlashcardPlainText::isEditable(const Flashcard& card)
{
    // The \b after the names keeps longer ones out: "<pre>" and "<pre class" match, "<preface>"
    // does not. The word data-blank counts wherever it stands, in visible text too.
    static const QRegularExpression richContent(
        QStringLiteral("<(?:img|audio|video|table|math|pre|code)\\b|\\bdata-blank\\b"), regexOptions);
    QStringList sides;
    for (const auto* side : {&card.questionHTML, &card.answerHTML, &card.extrasHTML})
        if (*side)
            sides.append(**side);
    // Joining with a line feed lets one search cover all sides without the end of one and the
    // start of the next forming a match. A card with no sides is editable.
    return !withLoneSurrogatesReplaced(sides.join(u'\n')).contains(richContent);
}

QString FlashcardPlainText::textFromHTML(const QString& html)
{
    static const QRegularExpression lineBreak(QStringLiteral("<br\\s*/?>"), regexOptions);
    static const QRegularExpression blockEnd(QStringLiteral("</(?:p|div|li|h[1-6])\\s*>"), regexOptions);
    static const QRegularExpression tag(QStringLiteral("<[^>]+>"));
    QString text = withLoneSurrogatesReplaced(html);
    // Line breaks and block ends must be turned into line feeds before the tags are removed, or
    // the lines would run together.
    text.replace(lineBreak, QStringLiteral("\n"));
    text.replace(blockEnd, QStringLiteral("\n"));
    text.remove(tag);
    // Decoding comes after tag removal so that written-out markup survives: "<p>a
    // &lt;b&gt;</p><p>c</p>" ends as "a <b>" and "c" on two lines. Decoded first, the "<b>" would
    // be removed as a tag.
    text = decodeHtmlReferences(text, editorReference);
    QStringList lines;
    for (QStringView piece : newlineSeparated(text)) {
        piece = text::trimmedHorizontally(piece);
        if (!piece.isEmpty())
            lines.append(piece.toString());
    }
    return lines.join(u'\n').trimmed();
}

QString FlashcardPlainText::htmlFromText(const QString& text)
{
    QString escaped = text;
    // The ampersand goes first; later it would escape the references made by the other
    // replacements, turning "&lt;" into "&amp;lt;".
    escaped.replace(u'&', QStringLiteral("&amp;"))
        .replace(u'<', QStringLiteral("&lt;"))
        .replace(u'>', QStringLiteral("&gt;"))
        .replace(u'"', QStringLiteral("&quot;"))
        .replace(u'\'', QStringLiteral("&#39;"));
    QString html;
    // Escaping adds no line ends, so the lines are those of the typed text. Empty text still gives
    // one piece and thus "<p><br></p>".
    for (QStringView piece : newlineSeparated(escaped)) {
        html += QStringLiteral("<p>");
        html += piece.isEmpty() ? QStringView(u"<br>") : piece;
        html += QStringLiteral("</p>");
    }
    return html;
}

QList<QString> FlashcardPlainText::parseTags(const QString& text)
{
    QList<QString> tags;
    QSet<QString> seen;
    static const QRegularExpression separators(QStringLiteral("[,\\n]"));
    for (const QString& piece : text.split(separators)) {
        const QString tag = piece.trimmed();
        // The comparison is exact after trimming, so "Bio, bio, Bio" gives "Bio" and "bio".
        if (!tag.isEmpty() && !seen.contains(tag)) {
            seen.insert(tag);
            tags.append(tag);
        }
    }
    return tags;
}

QJsonArray FlashcardPlainText::paragraphNodes(const QString& text)
{
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QJsonArray nodes;
    // Without this return, splitting the empty text would give one empty paragraph.
    if (lines.isEmpty())
        return nodes;
    // "a", an empty line and "b" give three nodes, the middle one without content. Only line feeds
    // split here; the other line ends known to isNewline stay inside the text.
    for (const QString& line : lines.split(u'\n')) {
        QJsonObject paragraph{{QStringLiteral("type"), QStringLiteral("paragraph")}};
        if (!line.isEmpty())
            paragraph.insert(QStringLiteral("content"),
                             QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("text")},
                                                    {QStringLiteral("text"), line}}});
        nodes.append(paragraph);
    }
    return nodes;
}

QJsonObject FlashcardPlainText::sectionNode(const QString& sectionType, const QString& text)
{
    // storedSection finds a section again by this type and sectionType, so the two must keep the
    // same shape.
    return {{QStringLiteral("type"), QStringLiteral("section")},
            {QStringLiteral("attrs"), QJsonObject{{QStringLiteral("sectionType"), sectionType}}},
            {QStringLiteral("content"), paragraphNodes(text)}};
}

std::optional<QJsonObject> FlashcardPlainText::storedSection(const std::optional<QString>& documentJSON,
                                                             const QString& sectionType)
{
    const std::optional<QJsonValue> document = documentJSON ? json::parse(documentJSON->toUtf8()) : std::nullopt;
    if (!document || !document->isObject())
        return std::nullopt;
    // Missing or wrongly typed parts read as empty values and simply do not match. With several
    // sections of one type the first is taken.
    for (const QJsonValue& value : document->toObject().value(QStringLiteral("content")).toArray()) {
        const QJsonObject section = value.toObject();
        if (section.value(QStringLiteral("type")).toString() == QStringLiteral("section")
            && section.value(QStringLiteral("attrs")).toObject().value(QStringLiteral("sectionType")).toString() == sectionType)
            return section;
    }
    return std::nullopt;
}

std::optional<QString> FlashcardPlainText::documentJSON(const DocumentSide& question, const DocumentSide& answer,
                                                        const DocumentSide& extras)
{
    // The three sections are written in this fixed order, and an empty side still gets its
    // section, with empty content.
    QJsonArray sections;
    for (const auto& [side, type] : {std::pair{&question, QStringLiteral("front")}, std::pair{&answer, QStringLiteral("back")},
                                     std::pair{&extras, QStringLiteral("extras")}}) {
        // A stored section goes in as it is: the side's text is then neither used nor checked.
        if (side->storedSection) {
            sections.append(*side->storedSection);
            continue;
        }
        // One such side refuses the whole document, so a card is never written with a side
        // missing.
        if (hasUnpairedSurrogate(side->text))
            return std::nullopt;
        sections.append(sectionNode(type, side->text));
    }
    const QJsonObject document{{QStringLiteral("type"), QStringLiteral("doc")}, {QStringLiteral("content"), sections}};
    return QString::fromUtf8(json::toCompactJson(document));
}

std::optional<QString> FlashcardPlainText::documentJSON(const QString& question, const QString& answer,
                                                        const QString& extras)
{
    // No stored sections are given, so each side is built from its text and any earlier formatting
    // is left out.
    return documentJSON(DocumentSide{question}, DocumentSide{answer}, DocumentSide{extras});
}

} // namespace sorvel
