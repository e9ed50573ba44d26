#include "SorvelFeatureDocuments/OcrReader/OcrHighlights.h"

#include "SorvelDomain/Foundation/Text.h"
#include "SorvelFeatureDocuments/OcrReader/FoldedText.h"

#include <algorithm>
#include <initializer_list>

namespace sorvel::OcrHighlights {

namespace {

// Where each character (grapheme cluster) of a folded text starts, its end last: prefixes and
// windows are counted in characters, so none ends inside an emoji or a surrogate pair.
QList<qsizetype> characterStarts(QStringView text)
{
    QList<qsizetype> starts{0};
    for (const QStringView character : text::graphemes(text))
        starts.append(starts.back() + character.size());
    return starts;
}

std::optional<TextRange> firstOccurrence(const FoldedText& haystack, QStringView piece)
{
    const qsizetype at = haystack.text().indexOf(piece);
    return at >= 0 ? haystack.sourceRange(at, at + piece.size()) : std::nullopt;
}

// The first `length` characters of the folded needle, when there are at least `minimum`.
std::optional<TextRange> prefixMatch(const FoldedText& haystack, const QString& needle, qsizetype length,
                                     qsizetype minimum)
{
    const QList<qsizetype> starts = characterStarts(needle);
    const qsizetype count = std::min(length, starts.size() - 1);
    if (count == 0 || count < minimum)
        return std::nullopt;
    return firstOccurrence(haystack, QStringView(needle).first(starts[count]));
}

std::optional<TextRange> windowedMatch(const FoldedText& haystack, const QString& needle,
                                       std::initializer_list<qsizetype> windows)
{
    // A character takes at least one unit, so a text of 47 units or fewer has no more characters.
    if (needle.size() <= 47 || haystack.text().size() <= 47 || text::graphemeCount(haystack.text()) <= 47)
        return std::nullopt;
    const QList<qsizetype> starts = characterStarts(needle);
    const qsizetype count = starts.size() - 1;
    if (count <= 47)
        return std::nullopt;
    for (const qsizetype window : windows) {
        if (count < window)
            continue;
        const qsizetype step = window > 31 ? window / 2 : 16;
        for (qsizetype start = 0; start + window <= count; start += step) {
            const QStringView piece = QStringView(needle).sliced(starts[start], starts[start + window] - starts[start]);
            if (const auto range = firstOccurrence(haystack, piece))
                return range;
        }
    }
    return std::nullopt;
}

} // namespace

QList<TextRange> searchMatches(const QString& text, const QString& query)
{
    QList<TextRange> matches;
    const QString needle = FoldedText::make(text::trimmed(query)).text();
    if (needle.isEmpty() || text.isEmpty())
        return matches;
    const FoldedText haystack = FoldedText::make(text);
    for (qsizetype at = haystack.text().indexOf(needle); at >= 0;
         at = haystack.text().indexOf(needle, at + needle.size())) {
        if (const auto range = haystack.sourceRange(at, at + needle.size()))
            matches.append(*range);
    }
    return matches;
}

std::optional<TextRange> narrationRange(const QString& text, const QString& narration)
{
    // Each text is folded once for all three stages: the grapheme walk and the folding cost more
    // than the searches.
    const FoldedText::AllForms page = FoldedText::makeAll(text);
    const FoldedText::AllForms spoken = FoldedText::makeAll(narration);
    // The first 180 characters of the narration itself, folded.
    const QString& spokenFolded = spoken.everything.text();
    const qsizetype directEnd = spoken.everything.foldedStart(std::min<qsizetype>(180, spoken.everything.characterCount()));
    if (directEnd > 0)
        if (auto direct = firstOccurrence(page.everything, QStringView(spokenFolded).first(directEnd)))
            return direct;
    const QString& spokenCollapsed = spoken.collapsedWhitespace.text();
    if (auto found = prefixMatch(page.collapsedWhitespace, spokenCollapsed, 220, 12))
        return found;
    if (auto found = windowedMatch(page.collapsedWhitespace, spokenCollapsed, {180, 140, 100, 72}))
        return found;
    const QString& spokenLetters = spoken.lettersAndDigits.text();
    if (auto found = prefixMatch(page.lettersAndDigits, spokenLetters, 140, 12))
        return found;
    return windowedMatch(page.lettersAndDigits, spokenLetters, {120, 96, 72, 48});
}

} // namespace sorvel::OcrHighlights
