// Card HTML as the editor reads it into text, and text as HTML, over any UTF-16 text: the escape
// leaves no character that could open a tag or close an attribute and decodes back to the text;
// the editor's text of any HTML is trimmed lines without blank ones; and a side saved from text
// and read again gives that text's trimmed, non-blank lines.
#include "FeatureFuzzSupport.h"

#include "SorvelDomain/Foundation/HtmlText.h"
#include "SorvelFeatureFlashcards/CardEditor/FlashcardPlainText.h"
#include "SorvelMarkdown/Inline/HtmlReferences.h"

using namespace sorvel;

namespace {

bool isNewline(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

bool isHorizontalSpace(QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }

QStringView trimmedHorizontally(QStringView text)
{
    while (!text.isEmpty() && isHorizontalSpace(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isHorizontalSpace(text.back()))
        text.chop(1);
    return text;
}

// What the editor keeps of typed text: each line trimmed, blank lines dropped, a lone surrogate
// read as U+FFFD.
QString keptLines(QString text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || isNewline(text[i])) {
            const QStringView line = trimmedHorizontally(QStringView(text).sliced(start, i - start));
            if (!line.isEmpty())
                lines.append(line.toString());
            start = i + 1;
        }
    }
    return lines.join(u'\n').trimmed();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUpFeatures();
    const QString text = fuzz::utf16(data, size);

    const QString escaped = text::escapedHtml(text);
    for (const QChar c : {u'<', u'>', u'"', u'\''})
        FUZZ_CHECK(!escaped.contains(c));
    FUZZ_CHECK(decodeHtmlReferences(escaped) == text);

    const QString read = FlashcardPlainText::textFromHTML(text);
    FUZZ_CHECK(read == read.trimmed() && !read.contains(QStringLiteral("\n\n")));
    for (const QString& line : read.split(u'\n', Qt::SkipEmptyParts))
        FUZZ_CHECK(!line.isEmpty() && trimmedHorizontally(line) == line);

    FUZZ_CHECK(FlashcardPlainText::textFromHTML(FlashcardPlainText::htmlFromText(text)) == keptLines(text));
    return 0;
}
