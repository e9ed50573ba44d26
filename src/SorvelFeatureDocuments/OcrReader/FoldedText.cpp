#include "SorvelFeatureDocuments/OcrReader/FoldedText.h"

#include "SorvelDomain/Foundation/Text.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <memory>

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

// A character folds alone, so its folding depends on its units only: a page repeats the same few
// accented letters, and each is folded again only when another character took its slot. The slots
// hold their units inline, so a lookup never allocates.
class FoldMemo {
public:
    // False when the character is not kept (then fold it afresh).
    template <class Append>
    bool fold(QStringView character, Append& out)
    {
        if (character.size() > 2)
            return false;
        const quint32 key = quint32(character[0].unicode()) << 16 | (character.size() == 2 ? character[1].unicode() : 0u);
        Slot& slot = slots_[(key * 2654435761u) >> (32 - slotBits)];
        if (!slot.filled || slot.key != key || slot.pair != (character.size() == 2)) {
            const QString folded = text::foldedForSearch(character);
            if (folded.size() > qsizetype(std::size(slot.units)))
                return false;
            slot = {key, character.size() == 2, true, quint8(folded.size()), {}};
            std::copy(folded.begin(), folded.end(), slot.units);
        }
        for (quint8 i = 0; i < slot.size; ++i)
            out(slot.units[i]);
        return true;
    }

private:
    static constexpr int slotBits = 10;
    struct Slot {
        quint32 key = 0;
        bool pair = false;
        bool filled = false;
        quint8 size = 0;
        QChar units[8];
    };
    std::array<Slot, 1u << slotBits> slots_{};
};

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
    thread_local const std::unique_ptr<FoldMemo> memo = std::make_unique<FoldMemo>();
    if (memo->fold(character, out))
        return;
    for (const QChar unit : text::foldedForSearch(character))
        out(unit);
}

bool isWhiteSpace(QStringView character) { return !character.isEmpty() && character.front().isSpace(); }

// Calls `each(index, character, foldedUnits)` for every character (grapheme cluster) of the source
// and returns where each starts, the source's end last.
template <class Each>
QList<qsizetype> foldEachCharacter(QStringView source, Each&& each)
{
    QList<qsizetype> starts{0};
    starts.reserve(source.size() + 1);
    QVarLengthArray<QChar, 16> units;
    qsizetype index = 0;
    for (const QStringView character : text::graphemes(source)) {
        starts.append(starts.back() + character.size());
        units.clear();
        foldCharacter(character, [&](QChar unit) { units.append(unit); });
        each(index, character, QStringView(units.constData(), units.size()));
        ++index;
    }
    return starts;
}

} // namespace

// Appends the folded characters to one form.
class FoldedText::Builder {
public:
    Builder(FoldedText& into, Form form, qsizetype size) : into_(into), form_(form)
    {
        into_.folded_.reserve(size);
        into_.origin_.reserve(size);
    }

    void add(qsizetype index, QStringView character, QStringView units)
    {
        if (form_ == Form::collapsedWhitespace) {
            if (isWhiteSpace(character)) {
                if (!pendingSpace_)
                    pendingSpace_ = index;
                return;
            }
            endRun(index);
        }
        // Kept or dropped a whole code point at a time: an emoji or an astral letter is two units.
        for (qsizetype at = 0; at < units.size();) {
            const qsizetype length = text::codePointLength(units, at);
            const char32_t codePoint = text::codePointAt(units, at);
            if (form_ != Form::lettersAndDigits || QChar::isLetterOrNumber(codePoint) || QChar::isMark(codePoint)) {
                into_.folded_.append(units.sliced(at, length));
                for (qsizetype k = 0; k < length; ++k)
                    into_.origin_.append({index, index + 1});
            }
            at += length;
        }
    }

    // Trailing white space is dropped with its pending run.
    void finish(const QList<qsizetype>& starts) { into_.starts_ = starts; }

private:
    void endRun(qsizetype at)
    {
        if (pendingSpace_ && !into_.folded_.isEmpty() && !into_.folded_.endsWith(u' ')) {
            into_.folded_.append(u' ');
            into_.origin_.append({*pendingSpace_, at});
        }
        pendingSpace_.reset();
    }

    FoldedText& into_;
    const Form form_;
    std::optional<qsizetype> pendingSpace_; // first character of a run of white space
};

FoldedText FoldedText::make(QStringView source, Form form)
{
    FoldedText folded;
    Builder builder(folded, form, source.size());
    builder.finish(foldEachCharacter(source, [&](qsizetype index, QStringView character, QStringView units) {
        builder.add(index, character, units);
    }));
    return folded;
}

FoldedText::AllForms FoldedText::makeAll(QStringView source)
{
    AllForms forms;
    Builder everything(forms.everything, Form::everything, source.size());
    Builder collapsed(forms.collapsedWhitespace, Form::collapsedWhitespace, source.size());
    Builder letters(forms.lettersAndDigits, Form::lettersAndDigits, source.size());
    const QList<qsizetype> starts =
        foldEachCharacter(source, [&](qsizetype index, QStringView character, QStringView units) {
            everything.add(index, character, units);
            collapsed.add(index, character, units);
            letters.add(index, character, units);
        });
    everything.finish(starts);
    collapsed.finish(starts);
    letters.finish(starts);
    return forms;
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

qsizetype FoldedText::foldedStart(qsizetype character) const
{
    // The folded units follow the source's order, so their first characters never go down.
    return std::lower_bound(origin_.cbegin(), origin_.cend(), character,
                            [](const std::pair<qsizetype, qsizetype>& origin, qsizetype wanted) { return origin.first < wanted; }) -
           origin_.cbegin();
}

} // namespace sorvel
