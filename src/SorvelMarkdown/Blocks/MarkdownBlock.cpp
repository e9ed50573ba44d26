#include "SorvelMarkdown/Blocks/MarkdownBlock.h"

#include "SorvelMarkdown/Support/Characters.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <iterator>
#include <limits>
#include <optional>
#include <vector>

namespace sorvel {

namespace {

using namespace characters;
using Lines = std::vector<QStringView>;

constexpr QLatin1StringView fenceMarker{"```"};

bool isBlank(QStringView line)
{
    return trimmedHorizontal(line).isEmpty();
}

QString joined(const std::vector<QStringView>& parts, QStringView separator)
{
    qsizetype size = 0;
    for (const auto part : parts)
        size += part.size() + separator.size();
    QString out;
    out.reserve(size);
    for (size_t k = 0; k < parts.size(); ++k) {
        if (k > 0)
            out += separator;
        out += parts[k];
    }
    return out;
}

bool consistsOf(QStringView t, char16_t c)
{
    for (const QChar ch : t)
        if (ch != c)
            return false;
    return true;
}

namespace table {

bool isRow(QStringView t)
{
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
    for (const auto cell : cells) {
        bool sawDash = false;
        for (const QChar c : trimmedHorizontal(cell)) {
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

std::optional<size_t> isTableStart(const Lines& lines, size_t i)
{
    if (i + 1 >= lines.size() || !isRow(trimmedHorizontal(lines[i])) ||
        !isDelimiterRow(trimmedHorizontal(lines[i + 1])))
        return std::nullopt;
    size_t end = i + 2;
    while (end < lines.size() && isRow(trimmedHorizontal(lines[end])))
        ++end;
    return end;
}

QStringList trimmedCells(QStringView t)
{
    const Cells cells = splitRow(t);
    QStringList out;
    out.reserve(cells.size());
    for (const auto cell : cells)
        out.append(trimmedHorizontal(cell).toString());
    return out;
}

std::optional<MarkdownTable> parse(const Lines& lines, size_t begin, size_t end)
{
    if (end - begin < 2)
        return std::nullopt;
    MarkdownTable result;
    result.header = trimmedCells(trimmedHorizontal(lines[begin]));
    for (const auto cell : splitRow(trimmedHorizontal(lines[begin + 1]))) {
        const QStringView c = trimmedHorizontal(cell);
        if (c.endsWith(u':'))
            result.alignments.append(c.startsWith(u':') ? MarkdownTable::Alignment::center
                                                        : MarkdownTable::Alignment::trailing);
        else
            result.alignments.append(MarkdownTable::Alignment::leading);
    }
    for (size_t k = begin + 2; k < end; ++k) {
        QStringList row = trimmedCells(trimmedHorizontal(lines[k]));
        row.resize(result.header.size());
        result.rows.append(std::move(row));
    }
    return result;
}

} // namespace table

struct Taken {
    QString text;
    size_t next = 0;
};

std::optional<Taken> parseCodeFence(const Lines& lines, size_t i)
{
    if (!trimmedHorizontal(lines[i]).startsWith(fenceMarker))
        return std::nullopt;
    std::vector<QStringView> code;
    size_t k = i + 1;
    for (; k < lines.size(); ++k) {
        if (trimmedHorizontal(lines[k]).startsWith(fenceMarker))
            return Taken{joined(code, u"\n"), k + 1};
        code.push_back(lines[k]);
    }
    return Taken{joined(code, u"\n"), lines.size()};
}

std::optional<Taken> parseDisplayMath(const Lines& lines, size_t i)
{
    static constexpr std::pair<QLatin1StringView, QLatin1StringView> pairs[] = {
        {QLatin1StringView("$$"), QLatin1StringView("$$")},
        {QLatin1StringView("\\["), QLatin1StringView("\\]")},
    };
    const QStringView t = trimmedHorizontal(lines[i]);
    for (const auto& [open, close] : pairs) {
        if (!hasAsciiAt(t, 0, open))
            continue;
        const QStringView a = t.sliced(open.size());
        if (a.size() > close.size() && hasAsciiAt(a, a.size() - close.size(), close)) {
            const QStringView inner = trimmedHorizontal(a.first(a.size() - close.size()));
            if (!inner.isEmpty() && !inner.contains(close))
                return Taken{inner.toString(), i + 1};
        }
        if (!trimmedHorizontal(a).isEmpty())
            continue;
        for (size_t k = i + 1; k < lines.size(); ++k) {
            if (trimmedHorizontal(lines[k]) == close) {
                std::vector<QStringView> body(lines.begin() + qsizetype(i) + 1, lines.begin() + qsizetype(k));
                const QString math = trimmedFully(joined(body, u"\n")).toString();
                if (math.isEmpty())
                    break;
                return Taken{math, k + 1};
            }
        }
    }
    return std::nullopt;
}

std::optional<int> setextHeadingLevel(QStringView t)
{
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
    return t.size() >= 3 && (consistsOf(t, u'-') || consistsOf(t, u'*') || consistsOf(t, u'_'));
}

std::optional<std::pair<int, QString>> parseHeading(QStringView t)
{
    if (!t.startsWith(u'#'))
        return std::nullopt;
    qsizetype run = 0;
    while (run < t.size() && t[run] == u'#')
        ++run;
    if (run >= 7 || !isCharacter(t, run, u' '))
        return std::nullopt;
    const QStringView text = trimmedHorizontal(t.sliced(run));
    if (text.isEmpty())
        return std::nullopt;
    return std::pair{int(run), text.toString()};
}

struct ListLine {
    QStringView text;
    std::optional<qint64> number; // none for a bullet
};

std::optional<ListLine> parseListItem(QStringView line)
{
    const QStringView t = trimmedHorizontal(line);
    for (const auto bullet : {QLatin1StringView("- "), QLatin1StringView("* "), QLatin1StringView("+ ")}) {
        if (hasAsciiAt(t, 0, bullet)) {
            const QStringView text = trimmedHorizontal(t.sliced(2));
            if (text.isEmpty())
                return std::nullopt;
            return ListLine{text, std::nullopt};
        }
    }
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
        if (number > (std::numeric_limits<qint64>::max() - digit) / 10)
            return std::nullopt;
        number = number * 10 + digit;
    }
    const QStringView text = trimmedHorizontal(t.sliced(run + 2));
    if (text.isEmpty())
        return std::nullopt;
    return ListLine{text, number};
}

// "12." without building the number first (a list item's number is never negative).
QString numberMarker(qint64 number)
{
    char16_t digits[21];
    qsizetype at = std::size(digits);
    digits[--at] = u'.';
    do {
        digits[--at] = char16_t(u'0' + number % 10);
        number /= 10;
    } while (number > 0);
    return QString(reinterpret_cast<const QChar*>(digits + at), qsizetype(std::size(digits)) - at);
}

std::optional<std::pair<QList<MarkdownListItem>, size_t>> parseList(const Lines& lines, size_t i)
{
    if (!parseListItem(lines[i]))
        return std::nullopt;
    QVarLengthArray<qsizetype, 8> indents;
    std::array<std::optional<qint64>, 4> lastNumbers; // by depth
    QList<MarkdownListItem> items;
    size_t k = i;
    for (; k < lines.size(); ++k) {
        const QStringView line = lines[k];
        if (const auto item = parseListItem(line)) {
            qsizetype indent = 0;
            while (indent < line.size() && line[indent] == u' ')
                ++indent;
            while (!indents.isEmpty() && indents.back() > indent)
                indents.pop_back();
            if (indents.isEmpty() || indents.back() < indent)
                indents.push_back(indent);
            const int depth = std::min(int(indents.size()) - 1, 3);
            for (size_t deeper = size_t(depth) + 1; deeper < lastNumbers.size(); ++deeper)
                lastNumbers[deeper].reset();
            QString marker;
            if (item->number) {
                const std::optional<qint64>& last = lastNumbers[size_t(depth)];
                // A continued count that would pass the largest number keeps the written one.
                const qint64 number = last && *last < std::numeric_limits<qint64>::max() ? *last + 1 : *item->number;
                lastNumbers[size_t(depth)] = number;
                marker = numberMarker(number);
            } else {
                lastNumbers[size_t(depth)].reset();
                marker = depth == 0 ? QStringLiteral("•") : QStringLiteral("◦");
            }
            items.append({item->text.toString(), depth, std::move(marker)});
        } else if (line.startsWith(u' ') && !isBlank(line) && !items.isEmpty()) {
            QString& text = items.last().text;
            text += u' ';
            text += trimmedHorizontal(line);
        } else {
            break;
        }
    }
    return std::pair{std::move(items), k};
}

std::optional<Taken> parseQuote(const Lines& lines, size_t i)
{
    std::vector<QStringView> parts;
    size_t k = i;
    for (; k < lines.size(); ++k) {
        const QStringView t = trimmedHorizontal(lines[k]);
        if (!isCharacter(t, 0, u'>'))
            break;
        parts.push_back(trimmedHorizontal(t.sliced(1)));
    }
    if (parts.empty())
        return std::nullopt;
    const QString text = trimmedFully(joined(parts, u"\n")).toString();
    if (text.isEmpty())
        return std::nullopt;
    return Taken{text, k};
}

void flushParagraph(std::vector<QStringView>& pending, QList<MarkdownBlock>& blocks)
{
    if (pending.size() == 1) {
        if (const QStringView text = trimmedFully(pending.front()); !text.isEmpty())
            blocks.append(MarkdownBlock::paragraph(text.toString()));
    } else if (!pending.empty()) {
        const QString all = joined(pending, u"\n");
        const QStringView text = trimmedFully(all);
        if (!text.isEmpty())
            blocks.append(MarkdownBlock::paragraph(text.size() == all.size() ? all : text.toString()));
    }
    pending.clear();
}

// Whether a line whose first character (after horizontal space) is `c` can start anything but
// paragraph text: a table ("|"), a fence ("`"), display math ("$", "\\"), a heading underline ("=",
// "-"), a rule ("-", "*", "_"), a heading ("#"), a list item ("-", "*", "+", an ASCII digit) or a
// quote (">").
bool mayStartBlock(QChar c)
{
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

QList<MarkdownBlock> MarkdownBlock::parse(QStringView markdown)
{
    Lines lines;
    lines.reserve(size_t(markdown.size() / 48) + 16); // a guess: lines of some 50 characters
    const char16_t* units = markdown.utf16();
    for (qsizetype start = 0, end = 0;; start = end + 1) {
        end = std::find(units + start, units + markdown.size(), u'\n') - units;
        lines.push_back(markdown.sliced(start, end - start));
        if (end == markdown.size())
            break;
    }

    QList<MarkdownBlock> blocks;
    std::vector<QStringView> pending;
    size_t i = 0;
    while (i < lines.size()) {
        const QStringView t = trimmedHorizontal(lines[i]);
        if (t.isEmpty() || !mayStartBlock(t.front())) {
            pending.push_back(lines[i]);
            ++i;
            continue;
        }
        if (const auto end = table::isTableStart(lines, i)) {
            flushParagraph(pending, blocks);
            if (auto parsed = table::parse(lines, i, *end))
                blocks.append(MarkdownBlock::makeTable(std::move(*parsed)));
            i = *end;
            continue;
        }
        if (auto code = parseCodeFence(lines, i)) {
            flushParagraph(pending, blocks);
            blocks.append(MarkdownBlock::code(std::move(code->text)));
            i = code->next;
            continue;
        }
        if (auto math = parseDisplayMath(lines, i)) {
            flushParagraph(pending, blocks);
            blocks.append(MarkdownBlock::math(std::move(math->text)));
            i = math->next;
            continue;
        }
        if (const auto level = setextHeadingLevel(t); level && !pending.empty() && !isBlank(pending.back())) {
            size_t first = pending.size();
            while (first > 0 && !isBlank(pending[first - 1]))
                --first;
            std::vector<QStringView> title;
            for (size_t k = first; k < pending.size(); ++k)
                title.push_back(trimmedHorizontal(pending[k]));
            pending.resize(first);
            flushParagraph(pending, blocks);
            blocks.append(MarkdownBlock::heading(*level, joined(title, u" ")));
            ++i;
            continue;
        }
        if (isHorizontalRule(t)) {
            flushParagraph(pending, blocks);
            blocks.append(MarkdownBlock::rule());
            ++i;
            continue;
        }
        if (auto heading = parseHeading(t)) {
            flushParagraph(pending, blocks);
            blocks.append(MarkdownBlock::heading(heading->first, std::move(heading->second)));
            ++i;
            continue;
        }
        if (auto list = parseList(lines, i)) {
            flushParagraph(pending, blocks);
            blocks.append(MarkdownBlock::list(std::move(list->first)));
            i = list->second;
            continue;
        }
        if (auto quote = parseQuote(lines, i)) {
            flushParagraph(pending, blocks);
            blocks.append(MarkdownBlock::quote(std::move(quote->text)));
            i = quote->next;
            continue;
        }
        pending.push_back(lines[i]);
        ++i;
    }
    flushParagraph(pending, blocks);
    return blocks;
}

} // namespace sorvel
