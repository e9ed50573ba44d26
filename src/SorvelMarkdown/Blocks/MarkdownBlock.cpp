/*
 * Splits Markdown text into a flat list of blocks and packs the parts of tables and lists.
 * MarkdownBlock::parse() goes by line number: a line's first character picks the rules to try, and
 * the rule that takes it reports the line to go on from. Lines no rule takes wait in a pending
 * list, which becomes a paragraph when the next block starts or the text ends. Lines splits ahead
 * on demand, and Source cuts a block's text out of the parsed string where it is one unbroken
 * stretch. Table cells and list items each share one allocation with the object that counts them.
 */
#include "SorvelMarkdown/Blocks/MarkdownBlock.h"

#include "SorvelMarkdown/Support/Characters.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace sorvel {

// Fills a table in place: cells() and alignments() write straight into the new allocation, and
// take() hands it to a MarkdownTable. Until then the unique_ptr owns it; after take() the builder
// is empty and must not be used again.
struct MarkdownTable::Builder {
    Builder(qsizetype columns, qsizetype rows, qsizetype alignmentCount)
        : data(Data::make(columns, rows, alignmentCount))
    {
    }
    SourceText* cells() const { return data->cells(); }
    Alignment* alignments() const { return data->alignments(); }
    MarkdownTable take()
    {
        MarkdownTable table;
        table.d_.reset(data.release());
        return table;
    }

    std::unique_ptr<Data> data;
};

MarkdownTable::Data* MarkdownTable::Data::make(qsizetype columns, qsizetype rows, qsizetype alignmentCount)
{
    // The cells lie right behind Data and the alignments right behind the cells, with no padding
    // computed, so the sizes have to fit each other's alignment.
    static_assert(sizeof(Data) % alignof(SourceText) == 0 && alignof(SourceText) >= alignof(Alignment));
    // One row more than `rows`, for the header: 3 columns and 2 rows make 9 cells, the first 3 of
    // them the header's.
    const qsizetype cellCount = columns * (rows + 1);
    void* memory = ::operator new(sizeof(Data) + size_t(cellCount) * sizeof(SourceText) + size_t(alignmentCount) * sizeof(Alignment));
    auto* data = new (memory) Data;
    data->columns = columns;
    data->rows = rows;
    data->alignmentCount = alignmentCount;
    // Every cell is constructed here, even one no row will fill, because the destructor destroys
    // them all.
    std::uninitialized_value_construct_n(data->cells(), cellCount);
    std::uninitialized_fill_n(data->alignments(), alignmentCount, Alignment::leading);
    return data;
}

MarkdownTable::Data::~Data()
{
    // The same count as make() constructed, so columns and rows must not change after it.
    std::destroy_n(cells(), columns * (rows + 1));
}

namespace {

using namespace characters;

// The lines of a text split at LF, without it (a text ending in LF ends in an empty line), split as
// the parse reaches them, eight characters at a time where the processor can. The parse never looks
// back at a line it has passed, so those are let go: a long text's lines are never all held at
// once, where a list of them all would be megabytes the allocator maps afresh for each text.
class Lines {
public:
    // Only borrows the characters: the text must outlive this object and the lines taken from it.
    explicit Lines(QStringView text) : chars_(text.utf16()), size_(text.size()) {}

    // Whether the text has line `k`, which must not be before a line passed.
    bool has(size_t k)
    {
        Q_ASSERT(k >= first_);
        // Splits until line `k` is kept or the text has run out. A rule that looks far ahead, such
        // as an unclosed fence, makes all lines from the current one on stay in memory.
        while (k - first_ >= kept_.size()) {
            if (done_)
                return false;
            splitMore();
        }
        return true;
    }
    // Line `k`, which `has` found.
    QStringView operator[](size_t k) const { return kept_[k - first_]; }
    // The lines before `k` are not looked at again.
    void passTo(size_t k)
    {
        // With 1000 lines kept, passing 300 changes nothing and passing 500 drops those 500. Lines
        // handed out earlier stay valid, since they point into the text and not into kept_.
        const size_t passed = k - first_;
        // Dropped in batches, and only once they are most of what is kept, so that each line is
        // moved at most about once.
        if (passed < 256 || passed * 2 < kept_.size())
            return;
        kept_.erase(kept_.begin(), kept_.begin() + std::ptrdiff_t(passed));
        first_ = k;
    }

private:
    // The lines that end in the next stretch of the text; the last line once the text ends.
    void splitMore()
    {
        constexpr qsizetype stretch = 512; // a multiple of eight
        const qsizetype p = std::min(size_, scanned_ + stretch);
        // start_ may lie well before scanned_: a line longer than one stretch stays open over
        // several calls until its LF is met.
        appendLinesEndingIn(chars_, scanned_, p, start_, kept_);
        scanned_ = p;
        if (p == size_) {
            // What follows the last LF is a line even when it is empty, so an empty text has one
            // line and "a\n" has two.
            kept_.emplace_back(chars_ + start_, size_ - start_);
            done_ = true;
        }
    }

    const char16_t* chars_;
    qsizetype size_;
    qsizetype start_ = 0;   // of the line being split
    qsizetype scanned_ = 0; // characters looked at
    bool done_ = false;
    size_t first_ = 0; // the number of the first line kept
    std::vector<QStringView> kept_;
};

constexpr QLatin1StringView fenceMarker{"```"};

bool isBlank(QStringView line)
{
    return trimmedHorizontally(line).isEmpty();
}

// A stretch of the text being read, shared with it.
struct Source {
    // A reference, so the string must live as long as the Source does; parse() makes one for the
    // length of its call.
    const QString& text;

    SourceText slice(QStringView part) const { return SourceText::slice(text, part); }
    // Lines [begin, end) as they stand, line ends included: lines are consecutive stretches of the
    // text, one line end apart.
    QStringView lines(Lines& all, size_t begin, size_t end) const
    {
        // An empty range has no first line to point at; a closing fence right under its opening
        // one asks for such a range.
        if (begin >= end)
            return {};
        // Both end lines must still be kept, so `begin` must not lie before the line last given to
        // passTo().
        const QChar* first = all[begin].data();
        const QStringView last = all[end - 1];
        return QStringView(first, last.data() + last.size() - first);
    }
};

// Made at its final size and filled in place.
template <class Parts>
QString joined(const Parts& parts, QStringView separator)
{
    if (std::empty(parts))
        return {};
    // n parts have n - 1 separators, hence the early return for none. The string starts
    // uninitialised, so the copies below have to fill exactly this size.
    qsizetype size = separator.size() * (qsizetype(std::size(parts)) - 1);
    for (const auto part : parts)
        size += part.size();
    QString out(size, Qt::Uninitialized);
    QChar* at = out.data();
    bool first = true;
    for (const auto part : parts) {
        if (!std::exchange(first, false))
            at = std::copy(separator.begin(), separator.end(), at);
        at = std::copy(part.begin(), part.end(), at);
    }
    return out;
}

bool consistsOf(QStringView t, char16_t c)
{
    // An empty text passes as well, so callers check the length first.
    for (const QChar ch : t)
        if (ch != c)
            return false;
    return true;
}

namespace table {

bool isRow(QStringView t)
{
    // The bars at the two ends must be different ones: a lone "|" is too short, while "||" is a
    // row with one empty cell.
    if (t.size() < 2 || !isCharacter(t, 0, u'|') || t.back() != u'|')
        return false;
    for (qsizetype k = characterEnd(t, 0); k < t.size(); ++k)
        if (isCharacter(t, k, u'|'))
            return true;
    return false;
}

using Cells = QVarLengthArray<QStringView, 16>;

Cells splitRow(QStringView t)
{
    // Needs a text that isRow() took, since the two outer bars are cut off unchecked. "| a | b |"
    // gives " a " and " b ", still untrimmed, and every inner bar ends a cell, even after a
    // backslash.
    QStringView inner = t.sliced(1, t.size() - 2);
    Cells cells;
    qsizetype start = 0;
    for (qsizetype k = 0; k < inner.size(); ++k) {
        if (inner[k] == u'|') {
            cells.push_back(inner.sliced(start, k - start));
            start = k + 1;
        }
    }
    cells.push_back(inner.sliced(start));
    return cells;
}

bool isDelimiterRow(QStringView t)
{
    if (!isRow(t))
        return false;
    const auto cells = splitRow(t);
    if (cells.isEmpty())
        return false;
    // A cell needs at least one dash and may hold only dashes and colons besides outer space: "-"
    // and ":-:" pass, ":" and an empty cell do not.
    for (const auto cell : cells) {
        bool sawDash = false;
        for (const QChar c : trimmedHorizontally(cell)) {
            if (c == u'-')
                sawDash = true;
            else if (c != u':')
                return false;
        }
        if (!sawDash)
            return false;
    }
    return true;
}

// `t`: line i trimmed.
std::optional<size_t> isTableStart(Lines& lines, size_t i, QStringView t)
{
    // Any row can be a header; it is the delimiter row right under it that makes a table. Without
    // one the line is left to the paragraph.
    if (!lines.has(i + 1) || !isRow(t) || !isDelimiterRow(trimmedHorizontally(lines[i + 1])))
        return std::nullopt;
    size_t end = i + 2;
    while (lines.has(end) && isRow(trimmedHorizontally(lines[end])))
        ++end;
    return end;
}

std::optional<MarkdownTable> parse(const Source& source, Lines& lines, size_t begin, size_t end)
{
    if (end - begin < 2)
        return std::nullopt;
    const Cells header = splitRow(trimmedHorizontally(lines[begin]));
    const Cells delimiters = splitRow(trimmedHorizontally(lines[begin + 1]));
    // The header alone fixes the width. The delimiters keep their own count, which may differ from
    // it.
    MarkdownTable::Builder table(header.size(), qsizetype(end - begin - 2), delimiters.size());
    // `cell` runs through header and body without a break, so it has to move on for missing
    // columns too: under three columns, "| x |" fills one cell and steps over two.
    SourceText* cell = table.cells();
    for (const auto text : header)
        *cell++ = source.slice(trimmedHorizontally(text));
    for (size_t k = begin + 2; k < end; ++k) {
        // Cut or padded (the cells start empty) to the header's width.
        const Cells row = splitRow(trimmedHorizontally(lines[k]));
        for (qsizetype c = 0; c < header.size(); ++c, ++cell)
            if (c < row.size())
                *cell = source.slice(trimmedHorizontally(row[c]));
    }
    // Entries start as leading, so only a closing colon changes one: "---" and ":--" stay leading,
    // "--:" is trailing and ":-:" is center.
    MarkdownTable::Alignment* alignment = table.alignments();
    for (const auto text : delimiters) {
        const QStringView c = trimmedHorizontally(text);
        if (c.endsWith(u':'))
            *alignment = c.startsWith(u':') ? MarkdownTable::Alignment::center : MarkdownTable::Alignment::trailing;
        ++alignment;
    }
    return table.take();
}

} // namespace table

// What a rule took: the block's text, and the first line after it, where parse() goes on.
struct Taken {
    SourceText text;
    size_t next = 0;
};

std::optional<Taken> parseCodeFence(const Source& source, Lines& lines, size_t i, QStringView t)
{
    // Whatever follows the opening marker on its line is dropped, and so is the whole closing
    // line. The lines between are kept as they stand, and no other rule sees them.
    if (!t.startsWith(fenceMarker))
        return std::nullopt;
    size_t k = i + 1;
    for (; lines.has(k); ++k) {
        if (trimmedHorizontally(lines[k]).startsWith(fenceMarker))
            return Taken{source.slice(source.lines(lines, i + 1, k)), k + 1};
    }
    // Without a closing fence everything to the end of the text is code, and `next` is one past
    // the last line, which ends the parse.
    return Taken{source.slice(source.lines(lines, i + 1, k)), k};
}

std::optional<Taken> parseDisplayMath(const Source& source, Lines& lines, size_t i, QStringView t)
{
    static constexpr std::pair<QLatin1StringView, QLatin1StringView> pairs[] = {
        {QLatin1StringView("$$"), QLatin1StringView("$$")},
        {QLatin1StringView("\\["), QLatin1StringView("\\]")},
    };
    for (const auto& [open, close] : pairs) {
        if (!hasAsciiAt(t, 0, open))
            continue;
        const QStringView a = t.sliced(open.size());
        // The one-line form: "$$x$$" leaves "x$$" in `a` and "x" in `inner`. "$$x$$ and $$y$$" is
        // refused because its inner text holds another "$$", and the line stays in the paragraph.
        if (a.size() > close.size() && hasAsciiAt(a, a.size() - close.size(), close)) {
            const QStringView inner = trimmedHorizontally(a.first(a.size() - close.size()));
            if (!inner.isEmpty() && !inner.contains(close))
                return Taken{source.slice(inner), i + 1};
        }
        // Only an opener alone on its line can start the form that runs over several lines.
        if (!trimmedHorizontally(a).isEmpty())
            continue;
        // Unlike a code fence, an opener without a closing line takes nothing, and neither does
        // one with only blank lines before the closing one.
        for (size_t k = i + 1; lines.has(k); ++k) {
            if (trimmedHorizontally(lines[k]) == close) {
                const QStringView math = trimmedFully(source.lines(lines, i + 1, k));
                if (math.isEmpty())
                    break;
                return Taken{source.slice(math), k + 1};
            }
        }
    }
    return std::nullopt;
}

std::optional<int> setextHeadingLevel(QStringView t)
{
    // A single "-" or "=" stays text. Whether there is a title above the underline is for the
    // caller to check.
    if (t.size() < 2)
        return std::nullopt;
    if (consistsOf(t, u'='))
        return 1;
    if (consistsOf(t, u'-'))
        return 2;
    return std::nullopt;
}

bool isHorizontalRule(QStringView t)
{
    // The characters must touch: "***" is a rule, while "* * *" is not and goes on to become a
    // list item with the text "* *".
    return t.size() >= 3 && (consistsOf(t, u'-') || consistsOf(t, u'*') || consistsOf(t, u'_'));
}

std::optional<std::pair<int, QStringView>> parseHeading(QStringView t)
{
    if (!t.startsWith(u'#'))
        return std::nullopt;
    qsizetype run = 0;
    // One to six signs give the level, and a space must follow: "## Two" is a level 2 heading,
    // while "#tag" or seven signs stay text.
    while (run < t.size() && t[run] == u'#')
        ++run;
    if (run >= 7 || !isCharacter(t, run, u' '))
        return std::nullopt;
    const QStringView text = trimmedHorizontally(t.sliced(run));
    if (text.isEmpty())
        return std::nullopt;
    return std::pair{int(run), text};
}

struct ListLine {
    QStringView text;
    std::optional<qint64> number; // none for a bullet
};

std::optional<ListLine> parseListItem(QStringView line)
{
    const QStringView t = trimmedHorizontally(line);
    for (const auto bullet : {QLatin1StringView("- "), QLatin1StringView("* "), QLatin1StringView("+ ")}) {
        if (hasAsciiAt(t, 0, bullet)) {
            const QStringView text = trimmedHorizontally(t.sliced(2));
            if (text.isEmpty())
                return std::nullopt;
            return ListLine{text, std::nullopt};
        }
    }
    // The run takes in number characters of every script and is then refused unless all are ASCII
    // digits, because the value below is computed from u'0'.
    qsizetype run = 0;
    bool asciiOnly = true;
    while (run < t.size()) {
        const char32_t cp = codePointAt(t, run);
        if (!QChar::isNumber(cp))
            break;
        asciiOnly = asciiOnly && cp >= u'0' && cp <= u'9';
        run += codePointLength(t, run);
    }
    if (run == 0 || !asciiOnly)
        return std::nullopt;
    if (!hasAsciiAt(t, run, QLatin1StringView(". ")) && !hasAsciiAt(t, run, QLatin1StringView(") ")))
        return std::nullopt;
    qint64 number = 0;
    for (qsizetype k = 0; k < run; ++k) {
        const int digit = t[k].unicode() - u'0';
        // Checked before multiplying, so the sum cannot overflow: 9223372036854775807 is still
        // taken, and a number one larger makes the line no list item.
        if (number > (std::numeric_limits<qint64>::max() - digit) / 10)
            return std::nullopt;
        number = number * 10 + digit;
    }
    // Skips the digits, the "." or ")" and the space after it.
    const QStringView text = trimmedHorizontally(t.sliced(run + 2));
    if (text.isEmpty())
        return std::nullopt;
    return ListLine{text, number};
}

// "12." without building the number first (a list item's number is never negative).
QString numberMarker(qint64 number)
{
    // Most lists count from one and stay short: their markers are written once, and every item
    // shares its marker's characters without counting them (they are never freed).
    constexpr qint64 sharedMarkers = 100;
    using Marker = std::array<char16_t, 3>; // "n." or "nn."
    static constexpr std::array<Marker, sharedMarkers> written = [] {
        std::array<Marker, sharedMarkers> markers{};
        for (qint64 n = 0; n < sharedMarkers; ++n)
            markers[size_t(n)] = n < 10 ? Marker{char16_t(u'0' + n), u'.', 0}
                                        : Marker{char16_t(u'0' + n / 10), char16_t(u'0' + n % 10), u'.'};
        return markers;
    }();
    // The number is the index here, so it must not be negative. 7 uses two characters of its
    // entry, "7.", and 42 uses three, "42.".
    if (number < sharedMarkers) {
        const Marker& marker = written[size_t(number)];
        return QString::fromRawData(reinterpret_cast<const QChar*>(marker.data()), number < 10 ? 2 : 3);
    }
    // Room for the dot and the 19 digits of the largest number. It is filled from the end, since
    // the division yields the last digit first.
    char16_t digits[21];
    qsizetype at = std::size(digits);
    digits[--at] = u'.';
    do {
        digits[--at] = char16_t(u'0' + number % 10);
        number /= 10;
    } while (number > 0);
    return QString(reinterpret_cast<const QChar*>(digits + at), qsizetype(std::size(digits)) - at);
}

using ListItems = QVarLengthArray<MarkdownListItem, 16>; // moved into the block once, at its final size

// The items of the list starting at line `i`, put in `items`, and the line after it.
std::optional<size_t> parseList(const Source& source, Lines& lines, size_t i, ListItems& items)
{
    // The indents of the open levels, smallest first. Items indented by 0, 4 and 2 leave {0}, {0,
    // 4} and {0, 2}, so the second and third both have depth 1.
    QVarLengthArray<qsizetype, 8> indents;
    std::array<std::optional<qint64>, 4> lastNumbers; // by depth
    size_t k = i;
    for (; lines.has(k); ++k) {
        const QStringView line = lines[k];
        const auto item = parseListItem(line);
        // Only the first line can refuse the list. After it, a line that is no item either
        // continues the last one or ends the list.
        if (!item && k == i)
            return std::nullopt;
        if (item) {
            // Only spaces count as indent; a tab ends the count.
            qsizetype indent = 0;
            while (indent < line.size() && line[indent] == u' ')
                ++indent;
            while (!indents.isEmpty() && indents.back() > indent)
                indents.pop_back();
            if (indents.isEmpty() || indents.back() < indent)
                indents.push_back(indent);
            // All levels from the fourth on share depth 3, the last slot of lastNumbers.
            const int depth = std::min(int(indents.size()) - 1, 3);
            // An item further out ends the counts below it, so the next nested list starts from
            // its own written number.
            for (size_t deeper = size_t(depth) + 1; deeper < lastNumbers.size(); ++deeper)
                lastNumbers[deeper].reset();
            QString marker;
            if (item->number) {
                // Only the first number at a depth is taken as written: "3.", "7.", "7." come out
                // as 3, 4 and 5.
                const std::optional<qint64>& last = lastNumbers[size_t(depth)];
                // A continued count that would pass the largest number keeps the written one.
                const qint64 number = last && *last < std::numeric_limits<qint64>::max() ? *last + 1 : *item->number;
                lastNumbers[size_t(depth)] = number;
                marker = numberMarker(number);
            } else {
                // A bullet ends the count at its depth, so a number after it is taken as written
                // again.
                lastNumbers[size_t(depth)].reset();
                marker = depth == 0 ? QStringLiteral("•") : QStringLiteral("◦");
            }
            items.append({source.slice(item->text), depth, std::move(marker)});
        } else if (line.startsWith(u' ') && !isBlank(line) && !items.isEmpty()) {
            // An indented line that is no item itself is added to the last item after one space.
            // The result is a string of its own, since in the source a line end and the indent
            // stand between the two. A blank line does not get here and ends the list.
            SourceText& text = items.back().text;
            const QStringView more = trimmedHorizontally(line);
            QString joined(text.size() + 1 + more.size(), Qt::Uninitialized);
            QChar* at = std::copy(text.begin(), text.end(), joined.data());
            *at++ = u' ';
            std::copy(more.begin(), more.end(), at);
            text = std::move(joined);
        } else {
            break;
        }
    }
    return k;
}

std::optional<Taken> parseQuote(const Source& source, Lines& lines, size_t i)
{
    QVarLengthArray<QStringView, 16> parts;
    size_t k = i;
    for (; lines.has(k); ++k) {
        const QStringView t = trimmedHorizontally(lines[k]);
        // Each line needs its own marker, so plain text under a quote ends it. Just one marker is
        // removed per line: ">> a" leaves "> a".
        if (!isCharacter(t, 0, u'>'))
            break;
        parts.push_back(trimmedHorizontally(t.sliced(1)));
    }
    if (parts.empty())
        return std::nullopt;
    // A single line is one stretch of the source and can be sliced; several have markers between
    // them and need a new string.
    if (parts.size() == 1) {
        const QStringView text = trimmedFully(parts.front());
        if (text.isEmpty())
            return std::nullopt;
        return Taken{source.slice(text), k};
    }
    const QString all = joined(parts, u"\n");
    const QStringView text = trimmedFully(all);
    if (text.isEmpty())
        return std::nullopt;
    // When trimming removed nothing, the joined string is used as it is instead of being copied
    // again.
    return Taken{text.size() == all.size() ? all : text.toString(), k};
}

// Pending lines are consecutive lines of the text.
void flushParagraph(const Source& source, std::vector<QStringView>& pending, QList<MarkdownBlock>& blocks)
{
    if (pending.empty())
        return;
    // Takes everything from the first pending line to the last, blank lines included: "a", "", "b"
    // make one paragraph "a\n\nb". This relies on the lines adjoining, so parse() flushes before
    // each block it appends. Blank lines alone make no block.
    const QChar* first = pending.front().data();
    const QStringView all(first, pending.back().data() + pending.back().size() - first);
    if (const QStringView text = trimmedFully(all); !text.isEmpty())
        blocks.append(MarkdownBlock::paragraph(source.slice(text)));
    pending.clear();
}

// Whether a line whose first character (after horizontal space) is `c` can start anything but
// paragraph text: a table ("|"), a fence ("`"), display math ("$", "\\"), a heading underline ("=",
// "-"), a rule ("-", "*", "_"), a heading ("#"), a list item ("-", "*", "+", an ASCII digit) or a
// quote (">").
bool mayStartBlock(QChar c)
{
    // A filter in front of the rules in parse(): a rule for another first character is not reached
    // until that character is added here too.
    switch (c.unicode()) {
    case u'|':
    case u'`':
    case u'$':
    case u'\\':
    case u'=':
    case u'-':
    case u'*':
    case u'_':
    case u'#':
    case u'+':
    case u'>': return true;
    default: return c.unicode() >= u'0' && c.unicode() <= u'9';
    }
}

} // namespace

MarkdownTable::MarkdownTable(const QList<SourceText>& header, const QList<Alignment>& alignments,
                             const QList<QList<SourceText>>& rows)
{
    // Rows are fitted to the header's width as in table::parse(): extra cells are ignored, and
    // `cell` steps over missing ones, which stay empty.
    Builder table(header.size(), rows.size(), alignments.size());
    SourceText* cell = std::copy(header.begin(), header.end(), table.cells());
    for (const auto& row : rows)
        for (qsizetype c = 0; c < header.size(); ++c, ++cell)
            if (c < row.size())
                *cell = row[c];
    std::copy(alignments.begin(), alignments.end(), table.alignments());
    *this = table.take();
}

bool MarkdownTable::operator==(const MarkdownTable& other) const
{
    const auto cellsOf = [](const MarkdownTable& table) {
        return table.d_ ? Cells(table.d_->cells(), size_t(table.d_->columns * (table.d_->rows + 1))) : Cells();
    };
    // Equal cells do not prove an equal shape: 2 columns with 2 rows and 3 columns with 1 row both
    // have 6 cells, header included. Width and height are therefore compared first.
    return header().size() == other.header().size() && rowCount() == other.rowCount() &&
           std::ranges::equal(cellsOf(*this), cellsOf(other)) && std::ranges::equal(alignments(), other.alignments());
}

// A list's items in the same allocation as the parts, right after them.
struct MarkdownBlock::ListParts final : Parts {
    static ListParts* make(std::span<MarkdownListItem> items)
    {
        // The items start at the first byte behind ListParts, so its size must be a multiple of
        // their alignment.
        static_assert(sizeof(ListParts) % alignof(MarkdownListItem) == 0);
        void* memory = ::operator new(sizeof(ListParts) + items.size() * sizeof(MarkdownListItem));
        auto* parts = new (memory) ListParts;
        MarkdownListItem* out = parts->first();
        // The caller's items are moved from, not copied. `count` grows with each item built, so it
        // covers just those the destructor has to destroy.
        for (MarkdownListItem& item : items) {
            new (out++) MarkdownListItem(std::move(item));
            ++parts->count;
        }
        return parts;
    }
    // The items go first, then the storage through the operator delete below. That one takes no
    // size, as the allocation is larger than sizeof(ListParts).
    ~ListParts() override { std::destroy_n(first(), count); }
    // The allocation `make` made.
    static void operator delete(void* memory) { ::operator delete(memory); }

    Items items() const override { return Items(first(), count); }

private:
    ListParts() = default;
    // One ListParts past `this` is the first item. The const_cast lets the const items() reach it.
    MarkdownListItem* first() const { return reinterpret_cast<MarkdownListItem*>(const_cast<ListParts*>(this) + 1); }

    size_t count = 0;
};

static_assert(sizeof(MarkdownBlock) <= 40);

MarkdownBlock::Items MarkdownBlock::items() const
{
    // list_ and table_ use the same storage, so holdsTable_ has to be asked before list_ is read.
    return !holdsTable_ && list_ ? list_->items() : Items();
}

const MarkdownTable& MarkdownBlock::table() const
{
    // The result is a reference, so blocks without a table need an empty one that outlives the
    // call.
    static const MarkdownTable none;
    return holdsTable_ ? table_ : none;
}

MarkdownBlock MarkdownBlock::list(std::span<MarkdownListItem> items)
{
    MarkdownBlock block = withText(Kind::list, {});
    block.list_.reset(ListParts::make(items));
    return block;
}

MarkdownBlock MarkdownBlock::makeTable(MarkdownTable table)
{
    MarkdownBlock block = withText(Kind::table, {});
    // The new block still holds its list pointer where the table goes. That has to be ended before
    // a table is constructed in the same place, and the flag must change along with it.
    block.destroyParts();
    block.holdsTable_ = true;
    new (&block.table_) MarkdownTable(std::move(table));
    return block;
}

bool MarkdownBlock::operator==(const MarkdownBlock& other) const
{
    return kind == other.kind && level == other.level && text == other.text && std::ranges::equal(items(), other.items()) &&
           table() == other.table();
}

QList<MarkdownBlock> MarkdownBlock::parse(const QString& text)
{
    const Source source{text};
    const QStringView markdown = text;
    Lines lines(markdown);

    QList<MarkdownBlock> blocks;
    // Room for a block every 64 characters, about what prose with lists, tables and code makes: a
    // long text's list then grows once or not at all, where growing from nothing copies it at every
    // step into memory the allocator has just mapped. Only the room used is ever touched.
    blocks.reserve(markdown.size() / 64 + 8);
    std::vector<QStringView> pending;
    size_t i = 0;
    while (lines.has(i)) {
        // Rules only look ahead from line `i`. The pending lines may be older, but they are views
        // into the text and survive the drop.
        lines.passTo(i);
        const QStringView t = trimmedHorizontally(lines[i]);
        // Blank lines are pending too: they do not end a paragraph, but they mark where a
        // heading's title begins.
        if (t.isEmpty() || !mayStartBlock(t.front())) {
            pending.push_back(lines[i]);
            ++i;
            continue;
        }
        // Only the rules that can take a line starting so are tried, in their order.
        const char16_t c = t.front().unicode();
        if (c == u'|') {
            if (const auto end = table::isTableStart(lines, i, t)) {
                // Here and in each branch below, the paragraph above the new block is appended
                // first, which keeps the blocks in the order of the text.
                flushParagraph(source, pending, blocks);
                if (auto parsed = table::parse(source, lines, i, *end))
                    blocks.append(MarkdownBlock::makeTable(std::move(*parsed)));
                i = *end;
                continue;
            }
        }
        if (c == u'`') {
            if (auto code = parseCodeFence(source, lines, i, t)) {
                flushParagraph(source, pending, blocks);
                blocks.append(MarkdownBlock::code(std::move(code->text)));
                i = code->next;
                continue;
            }
        }
        if (c == u'$' || c == u'\\') {
            if (auto math = parseDisplayMath(source, lines, i, t)) {
                flushParagraph(source, pending, blocks);
                blocks.append(MarkdownBlock::math(std::move(math->text)));
                i = math->next;
                continue;
            }
        }
        if (c == u'=' || c == u'-') {
            // Tried before the horizontal rule: "---" right under paragraph text makes that text a
            // heading, while after a blank line or another block it is a rule.
            if (const auto level = setextHeadingLevel(t); level && !pending.empty() && !isBlank(pending.back())) {
                // The title reaches back to the last blank line. "Intro", "", "My", "Title", "==="
                // give a paragraph "Intro" and a level 1 heading "My Title".
                size_t first = pending.size();
                while (first > 0 && !isBlank(pending[first - 1]))
                    --first;
                QVarLengthArray<QStringView, 8> title;
                for (size_t k = first; k < pending.size(); ++k)
                    title.push_back(trimmedHorizontally(pending[k]));
                // The title's lines have to leave `pending` before the flush, or they would appear
                // in the paragraph as well.
                pending.resize(first);
                flushParagraph(source, pending, blocks);
                blocks.append(MarkdownBlock::heading(*level, title.size() == 1 ? source.slice(title.front())
                                                                               : SourceText(joined(title, u" "))));
                ++i;
                continue;
            }
        }
        if ((c == u'-' || c == u'*' || c == u'_') && isHorizontalRule(t)) {
            flushParagraph(source, pending, blocks);
            blocks.append(MarkdownBlock::rule());
            ++i;
            continue;
        }
        if (c == u'#') {
            if (auto heading = parseHeading(t)) {
                flushParagraph(source, pending, blocks);
                blocks.append(MarkdownBlock::heading(heading->first, source.slice(heading->second)));
                ++i;
                continue;
            }
        }
        // A "-" or "*" line gets here only when it is neither an underline nor a rule, so "---" is
        // not tried as a list.
        if (c == u'-' || c == u'*' || c == u'+' || (c >= u'0' && c <= u'9')) {
            ListItems items;
            if (const auto end = parseList(source, lines, i, items)) {
                flushParagraph(source, pending, blocks);
                blocks.append(MarkdownBlock::list(std::span(items.data(), size_t(items.size()))));
                i = *end;
                continue;
            }
        }
        if (c == u'>') {
            if (auto quote = parseQuote(source, lines, i)) {
                flushParagraph(source, pending, blocks);
                blocks.append(MarkdownBlock::quote(std::move(quote->text)));
                i = quote->next;
                continue;
            }
        }
        // The first character promised a block but no rule took the line, as with "#tag" or a lone
        // ">", so it is paragraph text.
        pending.push_back(lines[i]);
        ++i;
    }
    // Text after the last block has no following block to flush it.
    flushParagraph(source, pending, blocks);
    return blocks;
}

} // namespace sorvel
