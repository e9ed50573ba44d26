/*
 * Finds a query in the text of the pages and cuts one preview for each page that has a match. A
 * page goes from markdown to plain text and then to a normalised form, in which the matches are
 * counted. The preview is cut from the plain text, so it keeps its case and accents; offsets in
 * the normalised form don't fit that text, and the excerpt looks the query up again with its own
 * folding.
 */
#include "SorvelFeatureDocuments/OcrReader/OcrSearch.h"

#include "SorvelDomain/Foundation/Text.h"
#include "SorvelFeatureDocuments/OcrReader/FoldedText.h"
#include "SorvelMarkdown/Plain/MarkdownPlainText.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace sorvel {

namespace {

constexpr qsizetype charactersBefore = 70;
constexpr qsizetype charactersAfter = 110;

} // namespace

QList<OcrSearchHit> searchOcrPages(const QList<OcrPage>& pages, const QList<qint64>& pageNumbers, const QString& query,
                                   qsizetype limit)
{
    QList<OcrSearchHit> hits;
    const QString needle = normalizedOcrSearchText(query);
    if (needle.isEmpty() || limit <= 0)
        return hits;
    for (qsizetype position = 0; position < pages.size() && position < pageNumbers.size(); ++position) {
        const QString plain = ocrPlainText(pages[position].markdown);
        const QString haystack = normalizedOcrSearchText(plain);
        if (haystack.isEmpty())
            continue;
        std::optional<QString> excerpt;
        qint64 match = 0;
        // Moves on by the whole needle, so "aa" is found twice in "aaaa", at 0 and 2. The early
        // return for an empty needle matters here too: with a step of zero the loop would not
        // advance.
        for (qsizetype at = haystack.indexOf(needle); at >= 0; at = haystack.indexOf(needle, at + needle.size())) {
            if (!excerpt)
                excerpt = ocrSearchExcerpt(plain, query);
            hits.append({.pageNumber = pageNumbers[position], .matchIndexInPage = match++, .excerpt = *excerpt});
            if (hits.size() >= limit)
                return hits;
        }
    }
    return hits;
}

QString stripMarkdownImages(const QString& markdown)
{
    static const QRegularExpression image(QStringLiteral("!\\[[^\\]]*\\]\\([^\\)]*\\)"));
    return text::trimmed(QString(markdown).replace(image, QString()));
}

QString ocrPlainText(const QString& markdown)
{
    const QString stripped = stripMarkdownImages(markdown);
    if (auto text = MarkdownPlainText::textContent(stripped))
        return *text;
    static const QRegularExpression tag(QStringLiteral("<[^>]+>"));
    // Line starts after the first are matched through the white space before them, which \1 puts
    // back. A hyphen inside a word, as in "well-known", has none before it and stays.
    static const QRegularExpression markers(QStringLiteral("(^|\\s)[#>*_`~-]+"), QRegularExpression::UseUnicodePropertiesOption);
    return QString(stripped).replace(tag, QStringLiteral(" ")).replace(markers, QStringLiteral("\\1"));
}

QString normalizedOcrSearchText(const QString& text)
{
    static const QRegularExpression hyphenated(QStringLiteral("(\\p{L})-\\s+(\\p{L})"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    QString normalized = text;
    // These go before the join below, because one of them between a hyphen and the line break
    // would keep the pattern from matching. "exam-", a line break and "ple" become "example"; a
    // hyphen with no white space after it is kept.
    normalized.remove(QChar(0x00AD)).remove(QChar(0x200B)).remove(QChar(0x200C)).remove(QChar(0x200D));
    normalized.replace(hyphenated, QStringLiteral("\\1\\2"));
    return text::foldedForSearch(text::trimmed(text::collapsedWhitespace(normalized)));
}

QString ocrSearchExcerpt(const QString& plainText, const QString& query)
{
    const QString trimmed = text::trimmed(plainText);
    if (trimmed.isEmpty())
        return QCoreApplication::translate("Documents", "No text preview.");
    const FoldedText folded = FoldedText::make(trimmed);
    const qsizetype count = folded.characterCount();
    qsizetype first = 0;
    qsizetype last = std::min(count, charactersAfter);
    const QString needle = FoldedText::make(text::trimmed(query)).text();
    if (!needle.isEmpty()) {
        const qsizetype at = folded.text().indexOf(needle);
        if (const auto match = at >= 0 ? folded.characters(at, at + needle.size()) : std::nullopt) {
            // Counted in characters of the folded text, not in string offsets: a match from 100 to
            // 105 in a text of 300 gives 30 to 215, with an ellipsis at both ends. characterStart
            // turns the bounds into offsets for the cut.
            first = std::max<qsizetype>(0, match->first - charactersBefore);
            last = std::min(count, match->second + charactersAfter);
        }
    }
    const qsizetype from = folded.characterStart(first);
    QString excerpt = text::collapsedWhitespace(trimmed.mid(from, folded.characterStart(last) - from));
    if (first > 0)
        excerpt.prepend(QChar(0x2026));
    if (last < count)
        excerpt.append(QChar(0x2026));
    return excerpt;
}

} // namespace sorvel
