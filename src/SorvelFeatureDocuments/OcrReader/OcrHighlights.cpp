#include "SorvelFeatureDocuments/OcrReader/OcrHighlights.h"

#include "SorvelDomain/Foundation/Text.h"
#include "SorvelFeatureDocuments/OcrReader/FoldedText.h"

#include <initializer_list>

namespace sorvel::OcrHighlights {

namespace {

std::optional<TextRange> prefixMatch(const FoldedText& haystack, const QString& needle, qsizetype length,
                                     qsizetype minimum)
{
    const QString prefix = needle.left(length);
    if (prefix.isEmpty() || prefix.size() < minimum)
        return std::nullopt;
    const qsizetype at = haystack.text().indexOf(prefix);
    return at >= 0 ? haystack.sourceRange(at, at + prefix.size()) : std::nullopt;
}

std::optional<TextRange> windowedMatch(const FoldedText& haystack, const QString& needle,
                                       std::initializer_list<qsizetype> windows)
{
    if (needle.size() <= 47 || haystack.text().size() <= 47)
        return std::nullopt;
    for (const qsizetype window : windows) {
        if (needle.size() < window)
            continue;
        const qsizetype step = window > 31 ? window / 2 : 16;
        for (qsizetype start = 0; start + window <= needle.size(); start += step) {
            const qsizetype at = haystack.text().indexOf(QStringView(needle).sliced(start, window));
            if (at < 0)
                continue;
            if (const auto range = haystack.sourceRange(at, at + window))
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
    if (auto direct = prefixMatch(page.everything, spoken.everything.text(), 180, 1))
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
