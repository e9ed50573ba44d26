#include "SorvelFeatureDocuments/OcrReader/FoldedText.h"

#include "SorvelDomain/Foundation/Text.h"

#include <QTextBoundaryFinder>

namespace sorvel {

namespace {

bool isAscii(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0x7f)
            return false;
    }
    return true;
}

// Appends the character folded, unit by unit, to `out`. Plain ASCII needs no decomposition, and most
// text is made of it: those units are lowered in place, without a string of their own.
template <class Append>
void foldCharacter(QStringView character, Append&& out)
{
    if (isAscii(character)) {
        for (const QChar unit : character) {
            const char16_t code = unit.unicode();
            out(QChar(code >= u'A' && code <= u'Z' ? char16_t(code + 32) : code));
        }
        return;
    }
    for (const QChar unit : text::foldedForSearch(character))
        out(unit);
}

bool isWhiteSpace(QStringView character) { return !character.isEmpty() && character.front().isSpace(); }

} // namespace

FoldedText FoldedText::make(QStringView source, Form form)
{
    FoldedText folded;
    folded.folded_.reserve(source.size());
    folded.origin_.reserve(source.size());
    folded.starts_.reserve(source.size() + 1);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, source.data(), source.size());
    qsizetype start = 0;
    qsizetype index = 0;
    std::optional<qsizetype> pendingSpace; // first character of a run of white space
    const auto endRun = [&](qsizetype at) {
        if (pendingSpace && !folded.folded_.isEmpty() && !folded.folded_.endsWith(u' ')) {
            folded.folded_.append(u' ');
            folded.origin_.append({*pendingSpace, at});
        }
        pendingSpace.reset();
    };
    while (start < source.size()) {
        qsizetype end = finder.toNextBoundary();
        if (end < 0)
            end = source.size();
        const QStringView character = source.sliced(start, end - start);
        folded.starts_.append(end);
        const bool space = isWhiteSpace(character);
        if (form == Form::collapsedWhitespace && space) {
            if (!pendingSpace)
                pendingSpace = index;
        } else {
            if (form == Form::collapsedWhitespace)
                endRun(index);
            foldCharacter(character, [&](QChar unit) {
                if (form == Form::lettersAndDigits && !unit.isLetterOrNumber() && !unit.isMark() && !unit.isSurrogate())
                    return;
                folded.folded_.append(unit);
                folded.origin_.append({index, index + 1});
            });
        }
        start = end;
        ++index;
    }
    // Trailing white space is dropped with its pending run.
    return folded;
}

std::optional<std::pair<qsizetype, qsizetype>> FoldedText::characters(qsizetype from, qsizetype to) const
{
    if (from < 0 || from >= to || to > origin_.size())
        return std::nullopt;
    return std::pair(origin_[from].first, origin_[to - 1].second);
}

std::optional<std::pair<qsizetype, qsizetype>> FoldedText::sourceRange(qsizetype from, qsizetype to) const
{
    const auto range = characters(from, to);
    if (!range)
        return std::nullopt;
    return std::pair(starts_[range->first], starts_[range->second]);
}

} // namespace sorvel
