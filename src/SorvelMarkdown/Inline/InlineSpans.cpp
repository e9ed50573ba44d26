/*
 * Turns one paragraph, given as a text view and the ranges of its lines, into a stream of sink
 * calls for text, spans, references and line breaks. A single pass collects the characters that
 * could delimit a span as marks in text order, settling escapes, code spans and autolinks on the
 * spot. Later passes over the same vector resolve references, then links and images, then emphasis
 * and tildes, so a pass can rely on the resolved flags left by the ones before it. The last step
 * walks lines and resolved marks side by side and reports what it meets; marks still unresolved
 * come out as ordinary text. The passes share their state through mark flags and through indices
 * into the vector, whose size stays fixed once collecting is done.
 */
#include "SorvelMarkdown/Inline/InlineSpans.h"

#include "SorvelMarkdown/Inline/HtmlEntities.h"

#include <QtAlgorithms>

#include <algorithm>
#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sorvel {

namespace {

// What a mark may be, and what it turned out to be.
enum : quint8 {
    // The first five bits mean the same for every mark. The bits from 0x20 up are shared between
    // kinds of mark, so look at a mark's character before reading them.
    potentialOpener = 0x01,
    potentialCloser = 0x02,
    isOpener = 0x04,
    isCloser = 0x08,
    resolved = 0x10,
    // Emphasis: whether the run sits inside a word, and its original length modulo three (the
    // rule of three still needs it after a run is split).
    intraword = 0x20,
    // These are values of a two-bit field, not separate flags: 0xC0 contains both 0x40 and 0x80.
    // Mask with lengthMod3 and compare; a run of four has 4 % 3 = 1 and stores 0x80.
    lengthMod3Is0 = 0x40,
    lengthMod3Is1 = 0x80,
    lengthMod3Is2 = 0xC0,
    lengthMod3 = 0xC0,
    // '<' and '>': an autolink.
    autolinkMark = 0x20,
};

// A character (or run) that may start or end a span. Openers waiting for a closer are chained
// through prev/next; once paired, an opener's next and its closer's prev point at each other. A
// link's destination is kept in the placeholder mark that follows its opener; the placeholders
// after an emphasis run make room for splitting it.
struct Mark {
    // Offsets are UTF-16 units into the paragraph, with end one past the last unit. Resolving may
    // widen a mark: a link's closer grows over its "(...)" and a reference's "&" over the whole
    // reference.
    qsizetype begin;
    qsizetype end;
    // Both links are indices into the mark vector, with -1 for none. What they mean depends on the
    // stage: neighbours in a chain while waiting, partners once paired, and for a paired bracket
    // opener prev is the next entry in the list of pairs.
    int prev;
    int next;
    // Usually the character found in the text, but an e-mail autolink's "<" is stored as "@" so
    // that the output step can tell the two kinds of autolink apart.
    char16_t ch;
    quint8 flags;
};

// A letter is not among the characters collected as marks, so a placeholder cannot be mistaken for
// one. It starts with no flags, which makes the analysis and the output pass over it.
constexpr char16_t placeholder = u'D';
// Stored resolved at the very end of the text. The output loops that look for the next resolved
// mark have no bounds check and rely on this one to stop them.
constexpr char16_t endMark = 127;

// A list of waiting openers, threaded through the marks themselves. Head and tail are both -1 when
// it is empty.
struct Chain {
    int head = -1;
    int tail = -1;
};

// The order is part of the logic. The length modulo three is added to the first entry of an
// asterisk group, and the rule-of-three table in analyzeEmphasis is indexed in the same order as
// the first six.
enum ChainId {
    asteriskIntraword0,
    asteriskIntraword1,
    asteriskIntraword2,
    asteriskExtraword0,
    asteriskExtraword1,
    asteriskExtraword2,
    underscoreOpeners,
    tildeOpeners1,
    tildeOpeners2,
    bracketOpeners,
    chainCount
};

// Longer backtick runs are plain text. The value also sizes the table of runs seen, which is
// indexed by length minus one.
constexpr qsizetype longestCodeSpanMark = 32;

bool isAsciiPunctuation(char16_t c)
{
    return (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 126);
}

bool isNewline(char16_t c) { return c == u'\r' || c == u'\n'; }
bool isBlank(char16_t c) { return c == u' ' || c == u'\t'; }
// Line ends are left out on purpose of this test: code that may cross a line has to step through
// the line list, not over the newline characters.
bool isWhitespace(char16_t c) { return isBlank(c) || c == u'\v' || c == u'\f'; }
bool isControl(char16_t c) { return c <= 31 || c == 127; }
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool isAlpha(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isAlnum(char16_t c) { return isAlpha(c) || isDigit(c); }
bool isHexDigit(char16_t c) { return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

// The space separators, and the ASCII white space the rules count.
bool isUnicodeWhitespace(char32_t cp)
{
    if (cp <= 0x7F)
        return isWhitespace(char16_t(cp));
    return cp == 0xA0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

// Punctuation is Unicode 13's, as the rules have always read it: what later versions made
// punctuation still counts as a letter.
bool isUnicodePunctuation(char32_t cp)
{
    // ASCII has to be settled before the category lookup, because characters such as "$", "+" and
    // "<" are punctuation to Markdown but symbols to Unicode.
    if (cp <= 0x7F)
        return isAsciiPunctuation(char16_t(cp));
    if (cp == 0x061D || cp == 0x1B7D || cp == 0x1B7E || (cp >= 0x2E53 && cp <= 0x2E5D) || (cp >= 0x10F86 && cp <= 0x10F89) ||
        cp == 0x116B9 || cp == 0x12FF1 || cp == 0x12FF2)
        return false;
    switch (QChar::category(cp)) {
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
        return true;
    default:
        return false;
    }
}

// The characters that may start or end a span (and NUL), as a list and by ASCII code.
constexpr char16_t marks[] = {u'\\', u'*', u'_', u'`', u'&', u';', u'<', u'>', u'[', u'!', u']', u'~', 0};
// Built at compile time from the same list the vector loop compares against, so both scans stop at
// the same characters. Each entry of the list must be below 128 to index the table.
constexpr std::array<bool, 128> markCharacters = [] {
    std::array<bool, 128> table{};
    for (const char16_t c : marks)
        table[c] = true;
    return table;
}();

bool isMarkCharacter(char16_t c)
{
    return c < 128 && markCharacters[c];
}

// The first offset at or after `p`, before `end`, whose character may start or end a span (or, with
// `unread`, is a CR or a surrogate), or `end`. Most text is none of them: eight characters are
// looked at a time where the processor can.
// With `withOther`, `other` as well.
template <bool unread = false, bool withOther = false>
qsizetype nextMark(const char16_t* chars, qsizetype p, qsizetype end, char16_t other = 0)
{
#if defined(__SSE2__)
    // Runs while eight whole units remain before `end`, so nothing past it is read. The last few
    // units, up to seven, are left to the plain loop below.
    for (; p + 8 <= end; p += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + p));
        __m128i hits = withOther ? _mm_cmpeq_epi16(units, _mm_set1_epi16(short(other))) : _mm_setzero_si128();
        for (const char16_t mark : marks)
            hits = _mm_or_si128(hits, _mm_cmpeq_epi16(units, _mm_set1_epi16(short(mark))));
        if constexpr (unread) {
            hits = _mm_or_si128(hits, _mm_cmpeq_epi16(units, _mm_set1_epi16(short(u'\r'))));
            // All surrogates, 0xD800 to 0xDFFF, share their top five bits, so one mask and one
            // comparison find both halves: 0xDC12 & 0xF800 is 0xD800.
            const __m128i high5 = _mm_and_si128(units, _mm_set1_epi16(short(0xF800)));
            hits = _mm_or_si128(hits, _mm_cmpeq_epi16(high5, _mm_set1_epi16(short(0xD800))));
        }
        // The mask has two bits for each 16-bit unit, hence the division. A first hit in the third
        // unit sets bits 4 and 5, and four trailing zeros halved give offset 2.
        if (const int mask = _mm_movemask_epi8(hits))
            return p + qCountTrailingZeroBits(uint(mask)) / 2;
    }
#endif
    for (; p < end; ++p) {
        const char16_t c = chars[p];
        if ((withOther && c == other) || (c < 128 ? markCharacters[c] || (unread && c == u'\r') : unread && (c & 0xF800) == 0xD800))
            return p;
    }
    return end;
}

bool isEmailLocalCharacter(char16_t c)
{
    switch (c) {
    case u'.': case u'!': case u'#': case u'$': case u'%': case u'&': case u'\'': case u'*': case u'+': case u'/':
    case u'=': case u'?': case u'^': case u'_': case u'`': case u'{': case u'|': case u'}': case u'~': case u'-':
        return true;
    default:
        return isAlnum(c);
    }
}

// "&" then a name of 2 to 48 letters and digits, "#" and 1 to 7 digits or "#x" and 1 to 6 hex
// digits, then ";". Reads `text` up to `limit`; gives the end of the reference.
qsizetype referenceEnd(QStringView text, qsizetype begin, qsizetype limit)
{
    // For "&lt;" at 0 the name starts at 1 and stops at 3, a length of 2; the ";" at 3 then makes
    // the result 4. The result is -1 when no reference starts here.
    qsizetype off = begin + 1;
    auto at = [&](qsizetype i) { return i < limit ? text[i].unicode() : char16_t(0); };
    bool valid = false;
    // Needs a character after the "x". A bare "&#x" falls to the decimal case, finds no digit
    // there and is refused.
    if (off + 2 < limit && at(off) == u'#' && (at(off + 1) == u'x' || at(off + 1) == u'X')) {
        const qsizetype digits = off + 2;
        off = digits;
        // The count in the loop only bounds how far an overlong number is read; the exact limit is
        // checked after it. Stopping early is enough, since more than six digits are refused
        // anyway.
        while (off < limit && isHexDigit(at(off)) && off - digits <= 8)
            ++off;
        valid = off - digits >= 1 && off - digits <= 6;
    } else if (off + 1 < limit && at(off) == u'#') {
        const qsizetype digits = off + 1;
        off = digits;
        while (off < limit && isDigit(at(off)) && off - digits <= 8)
            ++off;
        valid = off - digits >= 1 && off - digits <= 7;
    } else if (off < limit && isAlpha(at(off))) {
        const qsizetype name = off;
        ++off;
        while (off < limit && isAlnum(at(off)) && off - name <= 48)
            ++off;
        valid = off - name >= 2 && off - name <= 48;
    }
    if (!valid || off >= limit || at(off) != u';')
        return -1;
    return off + 1;
}

// Good for one run over one paragraph. It keeps references to the lines, the sink and the mark
// storage, so these must outlive it, and there must be at least one line because the first and
// last are read without a check.
class Parser {
public:
    Parser(QStringView text, const std::vector<InlineSpans::Line>& lines, InlineSpans::Sink& sink, std::vector<Mark>& marks)
        : text_(text), size_(text.size()), lines_(lines), sink_(sink), marks_(marks)
    {
        // The storage still holds the marks of the paragraph before; clearing drops them but keeps
        // the capacity.
        marks_.clear();
    }

    // The order carries the precedence. Brackets are all paired before any is tried as a link,
    // because a link needs to know what its inner pairs became, and emphasis comes last so that it
    // cannot reach across a link's edge.
    void run()
    {
        collectMarks();
        analyze(0, int(marks_.size()), Phase::references);
        analyze(0, int(marks_.size()), Phase::brackets);
        resolveLinks();
        // Brackets that found no partner are text from here on, so the emphasis pass starts with
        // this chain as empty as the others.
        chains_[bracketOpeners] = {};
        analyzeLinkContents(0, int(marks_.size()));
        process();
    }

private:
    // Reads NUL past the end, so looking ahead needs no bounds check. A real NUL in the text looks
    // the same, and a negative offset is not caught.
    char16_t ch(qsizetype i) const { return i < size_ ? text_[i].unicode() : char16_t(0); }

    char32_t codePointAt(qsizetype i) const
    {
        const char16_t c = ch(i);
        if (QChar::isHighSurrogate(c) && QChar::isLowSurrogate(ch(i + 1)))
            return QChar::surrogateToUcs4(c, ch(i + 1));
        return c;
    }

    // Needs i to be at least 1. Callers therefore test for the start of the line first, where
    // there is no character before to judge.
    char32_t codePointBefore(qsizetype i) const
    {
        const char16_t c = ch(i - 1);
        if (QChar::isLowSurrogate(c) && i >= 2 && QChar::isHighSurrogate(ch(i - 2)))
            return QChar::surrogateToUcs4(ch(i - 2), c);
        return c;
    }

    // Marks must be pushed in text order, since the analysis and the output both walk them by
    // index. Pushing happens only while collecting; the later passes hold references into the
    // vector, which growth would invalidate.
    int push(char16_t c, qsizetype begin, qsizetype end, quint8 flags)
    {
        marks_.push_back({begin, end, -1, -1, c, flags});
        return int(marks_.size()) - 1;
    }

    // Links the two without touching their flags. Code spans and autolinks are pushed already
    // resolved, while a bracket pair made here is still just a candidate.
    void pair(int opener, int closer)
    {
        marks_[size_t(opener)].next = closer;
        marks_[size_t(closer)].prev = opener;
    }

    // ---- collecting ----

    void collectMarks()
    {
        // Indexed by run length minus one and shared by every code span attempt in the paragraph;
        // 0 means no run of that length has been noted.
        std::array<qsizetype, longestCodeSpanMark> lastPotentialClosers{};
        bool codeSpansScannedToEnd = false;
        const qsizetype lastEnd = lines_.back().end;
        for (size_t i = 0; i < lines_.size(); ++i) {
            qsizetype off = lines_[i].begin;
            // Not constant, because a code span may end on a later line, and then both this and
            // the line index move on.
            qsizetype lineEnd = lines_[i].end;
            for (;;) {
                // Plain text, quickly: every offset before the line's end is inside the text.
                const char16_t* chars = text_.utf16();
                off = nextMark(chars, off, lineEnd);
                if (off >= lineEnd)
                    break;
                const char16_t c = ch(off);

                // An escape may reach past the line's end: an escaped line end is a hard break,
                // which the last line cannot have.
                if (c == u'\\' && off + 1 < size_ && (isAsciiPunctuation(ch(off + 1)) || isNewline(ch(off + 1)))) {
                    // On the last line an escaped line end gets no mark, so its backslash stays
                    // visible as text.
                    if (!isNewline(ch(off + 1)) || i + 1 < lines_.size())
                        push(c, off, off + 2, resolved);
                    // After an escaped line end this lies beyond lineEnd. The next nextMark call
                    // then simply returns lineEnd, and the line is finished.
                    off += 2;
                    continue;
                }

                if (c == u'*' || c == u'_') {
                    qsizetype runEnd = off + 1;
                    while (runEnd < lineEnd && ch(runEnd) == c)
                        ++runEnd;
                    // What precedes and follows: 0 white space, 1 punctuation, 2 anything else.
                    int left = 2, right = 2;
                    if (off == lines_[i].begin || isUnicodeWhitespace(codePointBefore(off)))
                        left = 0;
                    else if (isUnicodePunctuation(codePointBefore(off)))
                        left = 1;
                    if (runEnd == lineEnd || isUnicodeWhitespace(codePointAt(runEnd)))
                        right = 0;
                    else if (isUnicodePunctuation(codePointAt(runEnd)))
                        right = 1;
                    // An underscore run between two letters can neither open nor close, so the one
                    // in "snake_case" remains text. Asterisks have no such exception.
                    if (c == u'_' && left == 2 && right == 2)
                        left = right = 0;
                    if (left != 0 || right != 0) {
                        quint8 flags = 0;
                        // A run closes when what precedes it is at least as word-like as what
                        // follows, and opens in the mirrored case. In "(*a" left is 1 and right is
                        // 2, so it may only open; in "a*b" both are 2 and it may do either.
                        if (left > 0 && left >= right)
                            flags |= potentialCloser;
                        if (right > 0 && right >= left)
                            flags |= potentialOpener;
                        if (left == 2 && right == 2)
                            flags |= intraword;
                        static constexpr quint8 mod3[] = {lengthMod3Is0, lengthMod3Is1, lengthMod3Is2};
                        flags |= mod3[(runEnd - off) % 3];
                        push(c, off, runEnd, flags);
                        // One placeholder for each character after the first, so a run of n fills
                        // n consecutive slots. split() relies on this to find the slot for a tail
                        // by plain arithmetic. The loop also leaves `off` at the end of the run.
                        for (++off; off < runEnd; ++off)
                            push(placeholder, off, off, 0);
                        continue;
                    }
                    off = runEnd;
                    continue;
                }

                if (c == u'`') {
                    qsizetype openerEnd = off, closerBegin = 0, closerEnd = 0;
                    if (isCodeSpan(i, off, openerEnd, closerBegin, closerEnd, lastPotentialClosers, codeSpansScannedToEnd)) {
                        // Both ends go in resolved and with nothing between them: scanning resumes
                        // after the closer, so no character inside the span becomes a mark.
                        const int opener = push(c, off, openerEnd, isOpener | resolved);
                        pair(opener, push(c, closerBegin, closerEnd, isCloser | resolved));
                        off = closerEnd;
                        // Brings the line index and its end to the line that holds the closer, or
                        // the scan would go on with the wrong limit.
                        while (off > lineEnd)
                            lineEnd = lines_[++i].end;
                        continue;
                    }
                    // The whole run is skipped, not just one backtick. Otherwise the rest of an
                    // unmatched "```" would be tried again as a shorter opener.
                    off = openerEnd;
                    continue;
                }

                if (c == u'&') {
                    push(c, off, off + 1, potentialOpener);
                    ++off;
                    continue;
                }
                if (c == u';') {
                    // The "&" must be the mark directly before. Anything collected in between,
                    // such as a "*" or a bracket, could not be part of a reference, so the ";" is
                    // then plain text.
                    if (!marks_.empty() && marks_.back().ch == u'&')
                        push(c, off, off + 1, potentialCloser);
                    ++off;
                    continue;
                }

                if (c == u'<') {
                    bool email = false;
                    const qsizetype end = autolinkEnd(off, lastEnd, email);
                    if (end >= 0) {
                        // The opener covers just "<" and the closer just ">", so the address
                        // between them is reported as the link's text, while process() builds the
                        // target from the same range.
                        const int opener = push(email ? u'@' : u'<', off, off + 1, isOpener | resolved | autolinkMark);
                        pair(opener, push(u'>', end - 1, end, isCloser | resolved | autolinkMark));
                        off = end;
                        continue;
                    }
                    ++off;
                    continue;
                }

                if (c == u'[' || (c == u'!' && off + 1 < lineEnd && ch(off + 1) == u'[')) {
                    // An image's opener takes in both characters of "![", so neither of them shows
                    // up as text once the image is resolved.
                    const qsizetype end = c == u'[' ? off + 1 : off + 2;
                    push(c, off, end, potentialOpener);
                    off = end;
                    // Room for the destination of a link.
                    push(placeholder, off, off, 0);
                    push(placeholder, off, off, 0);
                    continue;
                }
                if (c == u']') {
                    push(c, off, off + 1, potentialCloser);
                    ++off;
                    continue;
                }

                // Runs of one or two tildes; longer runs are text.
                if (c == u'~') {
                    qsizetype runEnd = off + 1;
                    while (runEnd < lineEnd && ch(runEnd) == u'~')
                        ++runEnd;
                    if (runEnd - off < 3) {
                        quint8 flags = 0;
                        // Tildes look just at white space, not at punctuation as emphasis does. A
                        // run with white space or a line edge on both sides gets no mark at all.
                        if (runEnd < lineEnd && !isUnicodeWhitespace(codePointAt(runEnd)))
                            flags |= potentialOpener;
                        if (off > lines_[i].begin && !isUnicodeWhitespace(codePointBefore(off)))
                            flags |= potentialCloser;
                        if (flags != 0)
                            push(c, off, runEnd, flags);
                    }
                    off = runEnd;
                    continue;
                }

                if (c == 0) {
                    push(c, off, off + 1, resolved);
                    ++off;
                    continue;
                }
                // Reached by a backslash that escapes nothing and by a "!" without "[" after it;
                // both are ordinary text.
                ++off;
            }
        }
        push(endMark, size_, size_, resolved);
    }

    // A code span opened by the backtick run at `begin` on line `line`: its closing run of the same
    // length may be on a later line. One space (or line end) inside each side is dropped when both
    // sides have one and the span is not only spaces. `lastPotentialClosers` remembers, per
    // length, the last run seen that closed nothing, so no text is scanned twice in vain.
    bool isCodeSpan(size_t line, qsizetype begin, qsizetype& openerEnd, qsizetype& closerBegin, qsizetype& closerEnd,
                    std::array<qsizetype, longestCodeSpanMark>& lastPotentialClosers, bool& scannedToEnd) const
    {
        qsizetype lineEnd = lines_[line].end;
        openerEnd = begin;
        while (openerEnd < lineEnd && ch(openerEnd) == u'`')
            ++openerEnd;
        const bool spaceAfterOpener = openerEnd < lineEnd && ch(openerEnd) == u' ';
        const bool lineEndAfterOpener = openerEnd == lineEnd;
        const qsizetype length = openerEnd - begin;
        if (length > longestCodeSpanMark)
            return false;
        // Once a scan has reached the end of the text, a length whose last noted run starts before
        // this opener is given up at once. In "`a ``b" the first attempt notes the double run at 3
        // and hits the end; the attempt at 3 then sees 3 < 5 and does not scan again.
        const qsizetype known = lastPotentialClosers[size_t(length - 1)];
        if (known >= lines_.back().end || (scannedToEnd && known < openerEnd))
            return false;

        bool onlySpaces = true;
        bool spaceBeforeCloser = false, lineEndBeforeCloser = false;
        size_t closerLine = line;
        closerBegin = openerEnd;
        for (;;) {
            while (closerBegin < lineEnd && ch(closerBegin) != u'`') {
                if (ch(closerBegin) != u' ')
                    onlySpaces = false;
                ++closerBegin;
            }
            closerEnd = closerBegin;
            while (closerEnd < lineEnd && ch(closerEnd) == u'`')
                ++closerEnd;
            // The lengths must be equal. A longer run does not close the span with a part of
            // itself but is stepped over whole as content.
            if (closerEnd - closerBegin == length) {
                spaceBeforeCloser = closerBegin > lines_[closerLine].begin && ch(closerBegin - 1) == u' ';
                lineEndBeforeCloser = closerBegin == lines_[closerLine].begin;
                break;
            }
            // Any other run counts as content that is not a space. Its position is noted, moving
            // only forward, for the shortcut above.
            if (closerEnd > closerBegin) {
                onlySpaces = false;
                const qsizetype run = closerEnd - closerBegin;
                if (run < longestCodeSpanMark && closerBegin > lastPotentialClosers[size_t(run - 1)])
                    lastPotentialClosers[size_t(run - 1)] = closerBegin;
            }
            if (closerEnd >= lineEnd) {
                if (++closerLine >= lines_.size()) {
                    scannedToEnd = true;
                    return false;
                }
                lineEnd = lines_[closerLine].end;
                closerBegin = lines_[closerLine].begin;
            } else {
                closerBegin = closerEnd;
            }
        }

        // For "`` a ``" the opener's end moves from 2 to 3 and the closer's begin from 5 to 4,
        // leaving just "a". The dropped spaces become part of the marks, so the output needs no
        // special case for them.
        if (!onlySpaces && (spaceAfterOpener || lineEndAfterOpener) && (spaceBeforeCloser || lineEndBeforeCloser)) {
            // When the opener ends its line, its mark is stretched to the start of the next one.
            // That line exists, because the closer was found after this point and cannot be on the
            // opener's line.
            openerEnd = spaceAfterOpener ? openerEnd + 1 : lines_[line + 1].begin;
            if (spaceBeforeCloser) {
                --closerBegin;
            } else {
                // From the line end before it, keeping the trailing spaces in the span.
                closerBegin = lines_[closerLine - 1].end;
                while (closerBegin < size_ && isBlank(ch(closerBegin)))
                    ++closerBegin;
            }
        }
        return true;
    }

    // The end of the autolink "<scheme:...>" or "<user@host>" at `begin`, or -1.
    qsizetype autolinkEnd(qsizetype begin, qsizetype limit, bool& email) const
    {
        // A scheme: an ASCII character, then 1 to 31 letters, digits, "+", "-" or ".", then ":".
        qsizetype off = begin + 1;
        if (off < limit && ch(off) <= 127) {
            ++off;
            for (;;) {
                if (off >= limit || off - begin > 32)
                    break;
                // The distance of 3 demands two characters before the colon. In "<a:b>" the colon
                // is at distance 2, so the scheme reading fails there; in "<ab:c>" it is at 3 and
                // passes.
                if (ch(off) == u':' && off - begin >= 3) {
                    while (off < limit && ch(off) != u'>') {
                        // A line end is a control character, so although the limit is the end of
                        // the last line, an autolink cannot run from one line into another.
                        if (isWhitespace(ch(off)) || isControl(ch(off)) || ch(off) == u'<')
                            break;
                        ++off;
                    }
                    if (off < limit && ch(off) == u'>') {
                        email = false;
                        return off + 1;
                    }
                    break;
                }
                if (!isAlnum(ch(off)) && ch(off) != u'+' && ch(off) != u'-' && ch(off) != u'.')
                    break;
                ++off;
            }
        }

        // The scheme reading failed, so the same text is read from its start again as an e-mail
        // address.
        off = begin + 1;
        while (off < limit && isEmailLocalCharacter(ch(off)))
            ++off;
        if (off <= begin + 1 || off >= limit || ch(off) != u'@')
            return -1;
        ++off;
        // Labels of 1 to 63 letters, digits and inner "-", separated by ".".
        int label = 0;
        for (; off < limit; ++off) {
            if (isAlnum(ch(off)))
                ++label;
            else if (ch(off) == u'-' && label > 0)
                ++label;
            else if (ch(off) == u'.' && label > 0 && ch(off - 1) != u'-')
                label = 0;
            else
                break;
            if (label > 63)
                return -1;
        }
        // A final "." leaves the label at zero and a final "-" is looked at directly, so neither
        // "<a@b.>" nor "<a@b->" is accepted.
        if (label <= 0 || off >= limit || ch(off) != u'>' || ch(off - 1) == u'-')
            return -1;
        email = true;
        return off + 1;
    }

    // ---- analysis ----

    // The marks are analyzed in groups, by precedence, each skipping what an earlier group resolved.
    enum class Phase { references, brackets, emphasis };

    // Handles the unresolved marks in [begin, end) that belong to `phase`, from left to right, so
    // each closer meets the openers that came before it.
    void analyze(int begin, int end, Phase phase)
    {
        for (int i = begin; i < end;) {
            const Mark& mark = marks_[size_t(i)];
            if (mark.flags & resolved) {
                // A resolved opener jumps past its closer, taking the contents with it. A link's
                // contents were analyzed by their own call, and looking at them again from outside
                // would let emphasis cross the link's edge.
                i = (mark.flags & isOpener) ? mark.next + 1 : i + 1;
                continue;
            }
            switch (mark.ch) {
            case u'[':
            case u'!':
            case u']':
                if (phase == Phase::brackets)
                    analyzeBracket(i);
                break;
            case u'&':
                if (phase == Phase::references)
                    analyzeReference(i);
                break;
            case u'_':
            case u'*':
                if (phase == Phase::emphasis)
                    analyzeEmphasis(i);
                break;
            case u'~':
                if (phase == Phase::emphasis)
                    analyzeTilde(i);
                break;
            default: break;
            }
            ++i;
        }
    }

    void analyzeReference(int index)
    {
        // A reference's ";" must be the very next mark, as collectMarks stores it. An "&" without
        // one stays text.
        if (size_t(index) + 1 >= marks_.size() || marks_[size_t(index) + 1].ch != u';')
            return;
        Mark& opener = marks_[size_t(index)];
        const qsizetype closerEnd = marks_[size_t(index) + 1].end;
        // The reference has to end exactly at this ";". Anything shorter or malformed gives
        // another offset or -1 and resolves nothing.
        if (referenceEnd(text_, opener.begin, closerEnd) == closerEnd) {
            resolveRange(nullptr, index, index + 1);
            // The "&" mark now stands for the whole reference. The ";" mark then begins before the
            // output position, and process() passes it over.
            opener.end = closerEnd;
        }
    }

    // Pairs brackets (innermost first, ordered by their closers) for resolveLinks; openers wait in
    // their chain, pairs in a list threaded through the openers' prev.
    void analyzeBracket(int index)
    {
        Mark& mark = marks_[size_t(index)];
        if (mark.flags & potentialOpener) {
            append(chains_[bracketOpeners], index);
            return;
        }
        Chain& openers = chains_[bracketOpeners];
        if (openers.tail < 0)
            return;
        // The tail is the latest opener still waiting, which gives the innermost pair. In "[a [b]
        // c]" the inner pair is listed first and the outer one after it.
        const int openerIndex = openers.tail;
        Mark& opener = marks_[size_t(openerIndex)];
        if (opener.prev >= 0)
            marks_[size_t(opener.prev)].next = -1;
        else
            openers.head = -1;
        // The opener has to leave the chain before its links are reused: next is about to point at
        // the closer and prev to thread the list of pairs.
        openers.tail = opener.prev;
        pair(openerIndex, index);
        if (unresolvedLinksTail_ >= 0)
            marks_[size_t(unresolvedLinksTail_)].prev = openerIndex;
        else
            unresolvedLinksHead_ = openerIndex;
        unresolvedLinksTail_ = openerIndex;
        // Ends the list at this pair. It must come after the lines that still read prev as the
        // chain's link.
        opener.prev = -1;
    }

    void resolveLinks()
    {
        // The ranges of the last link and the last image made. Pairs arrive ordered by closer, so
        // an outer pair is tried after its inner ones and can be compared with them.
        qsizetype lastLinkBegin = 0, lastLinkEnd = 0, lastImageBegin = 0, lastImageEnd = 0;
        for (int openerIndex = unresolvedLinksHead_; openerIndex >= 0;) {
            Mark& opener = marks_[size_t(openerIndex)];
            const int closerIndex = opener.next;
            Mark& closer = marks_[size_t(closerIndex)];
            const int nextIndex = opener.prev;

            // A link cannot contain a link, and an outer pair cannot end inside an inner link.
            if ((opener.begin < lastLinkBegin && closer.end < lastLinkEnd) ||
                (opener.begin < lastImageBegin && closer.end < lastImageEnd) ||
                (opener.begin < lastLinkEnd && opener.ch == u'[')) {
                // Skipped brackets stay unresolved and come out as text. In "[a [b](c) d](e)" the
                // inner link wins and the outer brackets are text, but "![a [b](c)](d)" passes,
                // since an image may contain a link.
                openerIndex = nextIndex;
                continue;
            }

            bool isLink = false;
            qsizetype destinationBegin = 0, destinationEnd = 0;
            const bool followedByBrackets = nextIndex >= 0 && marks_[size_t(nextIndex)].begin == closer.end;
            // A reference link would need a definition; there are none.
            if (!followedByBrackets && closer.end < size_ && ch(closer.end) == u'(') {
                qsizetype linkEnd = 0;
                isLink = isInlineLink(closer.end, linkEnd, destinationBegin, destinationEnd);
                // Its ")" may not be inside a span resolved before links (a code span, an autolink).
                for (size_t i = size_t(closerIndex) + 1; isLink && i < marks_.size();) {
                    const Mark& mark = marks_[i];
                    if (mark.begin >= linkEnd)
                        break;
                    // In "[a](`)`" the ")" at 5 would end the link at 6, but it lies in a code
                    // span whose closer begins at 6. That span was settled earlier and takes
                    // precedence, so the pair is not a link.
                    if ((mark.flags & (isOpener | resolved)) == (isOpener | resolved)) {
                        if (marks_[size_t(mark.next)].begin >= linkEnd)
                            isLink = false;
                        i = size_t(mark.next) + 1;
                    } else {
                        ++i;
                    }
                }
                if (isLink)
                    closer.end = linkEnd;
            }

            if (isLink) {
                // By now the closer's end may lie after the "(...)", which is how the output jumps
                // over destination and title without reporting them.
                opener.flags |= isOpener | resolved;
                closer.flags |= isCloser | resolved;
                marks_[size_t(openerIndex) + 1].begin = destinationBegin;
                marks_[size_t(openerIndex) + 1].end = destinationEnd;
                if (opener.ch == u'[') {
                    lastLinkBegin = opener.begin;
                    lastLinkEnd = closer.end;
                } else {
                    lastImageBegin = opener.begin;
                    lastImageEnd = closer.end;
                }
                // The contents are paired on their own, between opener and closer, so a run inside
                // the link cannot match one outside it.
                analyzeLinkContents(openerIndex + 1, closerIndex);
            }
            openerIndex = nextIndex;
        }
        unresolvedLinksHead_ = unresolvedLinksTail_ = -1;
    }

    // Counts up from the first line with no bound of its own, so `off` must lie before the end of
    // the last line.
    size_t lineAt(qsizetype off) const
    {
        size_t line = 0;
        while (off >= lines_[line].end)
            ++line;
        return line;
    }

    // White space with at most one line end.
    bool skipSpaceAcrossLine(qsizetype& off, size_t& line) const
    {
        while (off < lines_[line].end && isWhitespace(ch(off)))
            ++off;
        // Goes to where the next line's range begins, keeping `line` and `off` in step, which the
        // checks after it depend on. False means that the lines ran out.
        if (off >= lines_[line].end && isNewline(ch(off))) {
            if (++line >= lines_.size())
                return false;
            off = lines_[line].begin;
        }
        return true;
    }

    // "(destination "title")" at `begin`.
    bool isInlineLink(qsizetype begin, qsizetype& end, qsizetype& destinationBegin, qsizetype& destinationEnd) const
    {
        size_t line = lineAt(begin);
        qsizetype off = begin + 1;
        if (!skipSpaceAcrossLine(off, line))
            return false;
        // "()" is a link with an empty destination. It is handled here because isDestination
        // refuses an empty one.
        if (off < size_ && ch(off) == u')') {
            destinationBegin = destinationEnd = off;
            end = off + 1;
            return true;
        }
        if (!isDestination(off, lines_[line].end, off, destinationBegin, destinationEnd))
            return false;
        // The title is stepped over and not kept. Without one, `off` is unchanged and the ")" is
        // looked for right after the destination.
        titleEnd(line, off);
        if (!skipSpaceAcrossLine(off, line) || ch(off) != u')')
            return false;
        end = off + 1;
        return true;
    }

    // "<...>" on one line, or a run without spaces or controls whose parentheses balance (at most
    // 32 deep).
    bool isDestination(qsizetype begin, qsizetype limit, qsizetype& end, qsizetype& contentBegin, qsizetype& contentEnd) const
    {
        qsizetype off = begin;
        if (ch(begin) == u'<') {
            if (off >= limit)
                return false;
            for (++off; off < limit; ++off) {
                if (ch(off) == u'\\' && off + 1 < limit && isAsciiPunctuation(ch(off + 1))) {
                    ++off;
                    continue;
                }
                if (isNewline(ch(off)) || ch(off) == u'<')
                    return false;
                if (ch(off) == u'>') {
                    // The content leaves out the angle brackets while `end` lies after them. That
                    // is why "<>" can give an empty destination here, though the bare form below
                    // cannot.
                    contentBegin = begin + 1;
                    contentEnd = off;
                    end = off + 1;
                    return true;
                }
            }
            return false;
        }
        int depth = 0;
        while (off < limit) {
            if (ch(off) == u'\\' && off + 1 < limit && isAsciiPunctuation(ch(off + 1))) {
                off += 2;
                continue;
            }
            if (isWhitespace(ch(off)) || isControl(ch(off)))
                break;
            if (ch(off) == u'(') {
                if (++depth > 32)
                    return false;
            } else if (ch(off) == u')') {
                // A ")" with no open parenthesis belongs to the link itself. For "(a(b)c)" the
                // depth goes to 1 and back, the last ")" meets depth 0, and the destination is
                // "a(b)c".
                if (depth == 0)
                    break;
                --depth;
            }
            ++off;
        }
        if (depth != 0 || off == begin)
            return false;
        contentBegin = begin;
        contentEnd = off;
        end = off;
        return true;
    }

    // A title after white space (at most one line end): "...", '...' or (...), which may span
    // lines. Moves `off` and `line` past it when there is one.
    void titleEnd(size_t& line, qsizetype& off) const
    {
        size_t at = line;
        qsizetype p = off;
        while (p < lines_[at].end && isWhitespace(ch(p)))
            ++p;
        if (p >= lines_[at].end) {
            if (++at >= lines_.size())
                return;
            p = lines_[at].begin;
        }
        // Without white space after the destination there can be no title, however the next
        // character looks.
        if (p == off)
            return;
        char16_t closing;
        switch (ch(p)) {
        case u'"': closing = u'"'; break;
        case u'\'': closing = u'\''; break;
        case u'(': closing = u')'; break;
        default: return;
        }
        // `p` is not set back at a new line; it runs on through the line end, so an escape there
        // is seen too. The caller's position changes only when the closing character is found, so
        // an unclosed title leaves it as it was.
        for (++p; at < lines_.size(); ++at) {
            for (; p < lines_[at].end; ++p) {
                if (ch(p) == u'\\' && p + 1 < size_ && (isAsciiPunctuation(ch(p + 1)) || isNewline(ch(p + 1)))) {
                    ++p;
                } else if (ch(p) == closing) {
                    off = p + 1;
                    line = at;
                    return;
                } else if (closing == u')' && ch(p) == u'(') {
                    // A title in parentheses cannot hold an unescaped "(", so this is no title at
                    // all.
                    return;
                }
            }
        }
    }

    void analyzeLinkContents(int begin, int end)
    {
        analyze(begin, end, Phase::emphasis);
        // Openers left waiting in this range must not be found by a closer outside it, so each
        // range ends with every chain empty.
        for (int c = 0; c < chainCount; ++c)
            chains_[c] = {};
    }

    // Chooses where an opener waits by its character and, for asterisks and tildes, its length. A
    // "**" between letters has length 2 modulo 3 and goes to asteriskIntraword2. The modulo comes
    // from the flags, so a split run stays in the class of its original length.
    Chain* chainOf(int index)
    {
        const Mark& mark = marks_[size_t(index)];
        switch (mark.ch) {
        case u'*': {
            const int mod3 = (mark.flags & lengthMod3) == lengthMod3Is0 ? 0 : (mark.flags & lengthMod3) == lengthMod3Is1 ? 1 : 2;
            return &chains_[(mark.flags & intraword ? asteriskIntraword0 : asteriskExtraword0) + mod3];
        }
        case u'_': return &chains_[underscoreOpeners];
        case u'~': return &chains_[mark.end - mark.begin == 1 ? tildeOpeners1 : tildeOpeners2];
        case u'[': return &chains_[bracketOpeners];
        default: return nullptr;
        }
    }

    void append(Chain& chain, int index)
    {
        if (chain.tail >= 0)
            marks_[size_t(chain.tail)].next = index;
        else
            chain.head = index;
        marks_[size_t(index)].prev = chain.tail;
        marks_[size_t(index)].next = -1;
        chain.tail = index;
    }

    void resolveRange(Chain* chain, int openerIndex, int closerIndex)
    {
        Mark& opener = marks_[size_t(openerIndex)];
        Mark& closer = marks_[size_t(closerIndex)];
        // References pass no chain, because their "&" was not waiting in one.
        if (chain) {
            if (opener.prev >= 0)
                marks_[size_t(opener.prev)].next = opener.next;
            else
                chain->head = opener.next;
            if (opener.next >= 0)
                marks_[size_t(opener.next)].prev = opener.prev;
            else
                chain->tail = opener.prev;
        }
        // Overwrites the chain link with the partner, so it must come after the unlinking above,
        // which still reads next.
        opener.next = closerIndex;
        opener.flags |= isOpener | resolved;
        closer.prev = openerIndex;
        closer.flags |= isCloser | resolved;
    }

    // Undoes the pairs that cross the range being resolved: openers before it get their chance
    // again (in the chain of the range's opener, as md4c has it), their closers inside it are
    // unresolved, pairs wholly inside it stay.
    void rollBackCrossing(int openerIndex, int closerIndex)
    {
        // Openers at or after the range's own opener are enclosed by the new pair and can no
        // longer be closed from outside, so every chain is cut back to before it.
        for (auto& chain : chains_) {
            while (chain.tail >= openerIndex)
                chain.tail = marks_[size_t(chain.tail)].prev;
            if (chain.tail >= 0)
                marks_[size_t(chain.tail)].next = -1;
            else
                chain.head = -1;
        }
        for (int index = closerIndex - 1; index > openerIndex;) {
            Mark& mark = marks_[size_t(index)];
            // The flags are copied first because undoing a pair changes them, and the step at the
            // end of the loop must go by what the mark was.
            const quint8 flags = mark.flags;
            if ((flags & isCloser) && mark.prev < openerIndex) {
                Mark& opener = marks_[size_t(mark.prev)];
                // Only the outcome is cleared. The potential flags and the length class remain, so
                // the mark can take part in pairing again.
                opener.flags &= quint8(~(isOpener | isCloser | resolved));
                if (Chain* chain = chainOf(openerIndex)) {
                    append(*chain, mark.prev);
                    mark.flags &= quint8(~(isOpener | isCloser | resolved));
                }
            }
            // A pair wholly inside the range is skipped in one jump, with its contents.
            if ((flags & isCloser) && mark.prev > openerIndex)
                index = mark.prev;
            else
                --index;
        }
    }

    // Splits the last `length` characters of an emphasis run off into the placeholder there.
    int split(int index, qsizetype length)
    {
        Mark& mark = marks_[size_t(index)];
        // For a run of 5 with length 2 the tail goes to index + 3, a slot set aside while
        // collecting; the run keeps its first three characters. `length` must be above zero and
        // below the run's length, or the slot would be the run's own or outside it.
        const int newIndex = index + int(mark.end - mark.begin - length);
        // Copies the flags too, so both parts keep the original run's abilities and its length
        // modulo three.
        marks_[size_t(newIndex)] = mark;
        mark.end -= length;
        marks_[size_t(newIndex)].begin = mark.end;
        return newIndex;
    }

    void analyzeEmphasis(int index)
    {
        Chain* chain = chainOf(index);
        const Mark& mark = marks_[size_t(index)];
        if (mark.flags & potentialCloser) {
            int openerIndex = -1;
            if (mark.ch == u'*') {
                // The rule of three: which openers a closer may take, by their lengths modulo 3.
                const quint8 mod3 = mark.flags & lengthMod3;
                const bool inWord = mark.flags & intraword;
                // Lengths of 1 and 2 modulo 3 may not pair when either run sits inside a word. In
                // "a**b*c" the closer is 1 and the opener waits in the intraword chain for 2, so
                // allowed[2] is false and nothing pairs.
                const bool allowed[] = {true, mod3 != lengthMod3Is2, mod3 != lengthMod3Is1,
                                        true, !inWord || mod3 != lengthMod3Is2, !inWord || mod3 != lengthMod3Is1};
                for (int c = 0; c < 6; ++c) {
                    const int candidate = chains_[asteriskIntraword0 + c].tail;
                    // Of the permitted chains' latest openers, the one ending furthest right is
                    // nearest to the closer and wins.
                    if (allowed[c] && candidate >= 0 &&
                        (openerIndex < 0 || marks_[size_t(candidate)].end > marks_[size_t(openerIndex)].end))
                        openerIndex = candidate;
                }
            } else if (chain->tail >= 0) {
                openerIndex = chain->tail;
            }
            if (openerIndex >= 0) {
                const qsizetype openerLength = marks_[size_t(openerIndex)].end - marks_[size_t(openerIndex)].begin;
                const qsizetype closerLength = mark.end - mark.begin;
                Chain* openerChain = chainOf(openerIndex);
                if (openerLength > closerLength) {
                    // The opener gives up its last characters, those next to the content, and the
                    // shorter rest goes on waiting. The new part is put in the chain at once
                    // because resolveRange expects to unlink it from there.
                    openerIndex = split(openerIndex, closerLength);
                    append(*openerChain, openerIndex);
                } else if (openerLength < closerLength) {
                    // The closer keeps its first characters, and the rest becomes a mark of its
                    // own that analyze() soon reaches. In "*a **b***" the closer at index 3 takes
                    // "**", its last character moves to index 5, and that closes the "*".
                    split(index, closerLength - openerLength);
                }
                rollBackCrossing(openerIndex, index);
                resolveRange(openerChain, openerIndex, index);
                return;
            }
        }
        // Reached also by a run that could close but found no opener, so a run able to do both
        // gets its second chance here.
        if (marks_[size_t(index)].flags & potentialOpener)
            append(*chain, index);
    }

    // Tildes close the oldest waiting run of their length.
    void analyzeTilde(int index)
    {
        Chain* chain = chainOf(index);
        if ((marks_[size_t(index)].flags & potentialCloser) && chain->head >= 0) {
            const int openerIndex = chain->head;
            rollBackCrossing(openerIndex, index);
            resolveRange(chain, openerIndex, index);
            return;
        }
        if (marks_[size_t(index)].flags & potentialOpener)
            append(*chain, index);
    }

    // ---- output ----

    QString destination(qsizetype begin, qsizetype end, bool escapes) const
    {
        QString out;
        out.reserve(end - begin);
        for (qsizetype off = begin; off < end;) {
            // Characters that stand for themselves go over in one stretch.
            qsizetype plain = off;
            while (plain < end && ch(plain) != 0 && ch(plain) != u'&' && ch(plain) != u'\\')
                ++plain;
            if (plain > off) {
                out += text_.sliced(off, plain - off);
                off = plain;
                continue;
            }
            const char16_t c = ch(off);
            if (c == 0) {
                out += QChar(0xFFFD);
                ++off;
                continue;
            }
            if (c == u'&') {
                // The text is cut at `end`, so a reference cannot borrow a ";" from after the
                // destination.
                const qsizetype referenceStop = referenceEnd(text_.first(end), off, end);
                if (referenceStop >= 0) {
                    out += InlineSpans::decodeReference(text_.sliced(off, referenceStop - off));
                    off = referenceStop;
                    continue;
                }
            }
            // Autolinks pass false for `escapes` because a backslash is literal in them. An
            // escaped "&" is copied without being tried as a reference: "\&amp;" gives "&amp;".
            if (escapes && c == u'\\' && off + 1 < end && (isAsciiPunctuation(ch(off + 1)) || isNewline(ch(off + 1))))
                ++off;
            out += QChar(ch(off));
            ++off;
        }
        return out;
    }

    // Moves three positions forward together: the text offset, the current line and the next
    // resolved mark. Each round reports text up to the nearer of line end and mark, then handles
    // the mark, then the line end if it has been reached.
    void process()
    {
        using Span = InlineSpans::Span;
        size_t line = 0;
        qsizetype off = lines_.front().begin;
        const qsizetype end = lines_.back().end;
        bool inCode = false;
        size_t m = 0;
        while (!(marks_[m].flags & resolved))
            ++m;
        size_t previous = m;
        for (;;) {
            const qsizetype stop = std::min(lines_[line].end, marks_[m].begin);
            // After a mark that reaches past the line's end, `off` may already be beyond `stop`;
            // there is then no text to report.
            if (stop > off) {
                sink_.text(off, stop);
                off = stop;
            }
            if (off >= marks_[m].begin) {
                const Mark& mark = marks_[m];
                switch (mark.ch) {
                case u'\\':
                    // An escaped line end is a hard break, which reads as any other line break.
                    if (!isNewline(ch(mark.begin + 1)))
                        sink_.text(mark.begin + 1, mark.begin + 2);
                    break;
                case u'`':
                    // Remembered for the line ends, which are treated differently inside a code
                    // span.
                    inCode = mark.flags & isOpener;
                    inCode ? sink_.enter(Span::code, {}) : sink_.leave(Span::code);
                    break;
                case u'_':
                case u'*':
                    if (mark.flags & isOpener) {
                        // An odd run is emphasis around strong, and the closer undoes that in
                        // reverse. "***a***" gives enter emphasis, enter strong, the text, leave
                        // strong, leave emphasis, so the sink sees properly nested spans.
                        if ((mark.end - off) % 2) {
                            sink_.enter(Span::emphasis, {});
                            ++off;
                        }
                        for (; off + 1 < mark.end; off += 2)
                            sink_.enter(Span::strong, {});
                    } else {
                        for (; off + 1 < mark.end; off += 2)
                            sink_.leave(Span::strong);
                        if ((mark.end - off) % 2) {
                            sink_.leave(Span::emphasis);
                            ++off;
                        }
                    }
                    break;
                case u'~':
                    (mark.flags & isOpener) ? sink_.enter(Span::strikethrough, {}) : sink_.leave(Span::strikethrough);
                    break;
                case u'[':
                case u'!':
                case u']': {
                    // A "]" does not know whether it ends a link or an image; the opener it is
                    // paired with does.
                    const int openerIndex = mark.ch != u']' ? int(m) : mark.prev;
                    const Span span = marks_[size_t(openerIndex)].ch == u'!' ? Span::image : Span::link;
                    if (mark.ch == u']') {
                        sink_.leave(span);
                        // The closer takes in "(...)", which may span lines.
                        while (mark.end > lines_[line].end)
                            ++line;
                    } else {
                        // The slot after the opener is the placeholder where resolveLinks stored
                        // the range of the destination.
                        const Mark& target = marks_[size_t(openerIndex) + 1];
                        sink_.enter(span, span == Span::link ? destination(target.begin, target.end, true) : QString());
                    }
                    break;
                }
                case u'<':
                case u'>':
                case u'@': {
                    if (mark.flags & isOpener) {
                        const Mark& closer = marks_[size_t(mark.next)];
                        QString target = destination(mark.end, closer.begin, false);
                        if (mark.ch == u'@')
                            target.prepend(QLatin1StringView("mailto:"));
                        sink_.enter(Span::link, target);
                    } else {
                        sink_.leave(Span::link);
                    }
                    break;
                }
                case u'&': sink_.reference(text_.sliced(mark.begin, mark.end - mark.begin)); break;
                case 0: sink_.character(QChar(0xFFFD)); break;
                case endMark: return;
                default: break;
                }
                off = mark.end;
                previous = m;
                // Besides unresolved marks this passes over those that begin inside what was just
                // consumed, such as marks in a link's "(...)" or the ";" of a reference.
                for (++m; !(marks_[m].flags & resolved) || marks_[m].begin < off;)
                    ++m;
            }
            if (off >= lines_[line].end) {
                if (off >= end)
                    return;
                if (inCode) {
                    // Inside a code span a line's trailing spaces stay and its end is a space.
                    const qsizetype from = off;
                    while (off < size_ && isBlank(ch(off)))
                        ++off;
                    if (off > from)
                        sink_.text(from, off);
                    // No space when the line end belongs to a mark. An opener stretched to the
                    // next line ends exactly at `off`, and a closer that took in the line end
                    // begins there.
                    if (marks_[previous].end < off && off < marks_[m].begin)
                        sink_.character(u' ');
                } else {
                    // Gives the index of the line that has just ended, before `line` moves on.
                    sink_.lineBreak(qsizetype(line));
                }
                ++line;
                // Jumps straight to the next line's range, so the line end and anything before
                // that range is not reported as text.
                off = lines_[line].begin;
            }
        }
    }

    QStringView text_;
    qsizetype size_;
    const std::vector<InlineSpans::Line>& lines_;
    InlineSpans::Sink& sink_;
    std::vector<Mark>& marks_; // kept for the next paragraph
    // Used by the bracket pass and then by each emphasis pass, which leaves all of them empty when
    // it is done.
    std::array<Chain, chainCount> chains_;
    int unresolvedLinksHead_ = -1;
    int unresolvedLinksTail_ = -1;
};

// CommonMark's numeric references: invalid code points become U+FFFD.
QString numericReference(QStringView body)
{
    // `body` has lost its "&" and ";" but still starts with "#". For "#x41" the digits start at 2
    // and are read in base 16, for "#65" at 1 in base 10.
    const bool hex = body.size() > 1 && (body[1] == u'x' || body[1] == u'X');
    bool ok = false;
    const uint value = body.sliced(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
    // Seven decimal digits can go beyond Unicode: "&#1114112;" is 0x110000, one past the last code
    // point, and becomes U+FFFD, as do zero and the surrogates.
    if (!ok || value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return QString(QChar(0xFFFD));
    const char32_t cp = value;
    return QString::fromUcs4(&cp, 1);
}

} // namespace

void InlineSpans::parse(QStringView paragraph, const std::vector<Line>& lines, Sink& sink)
{
    // One vector per thread, reused so that most paragraphs need no new storage. The sink is
    // called while it is in use, so a sink must not call parse() again on the same thread.
    thread_local std::vector<Mark> marks;
    if (!lines.empty())
        Parser(paragraph, lines, sink, marks).run();
}

bool InlineSpans::isPlain(QStringView text)
{
    // True when a whole scan finds nothing that could start a span, no CR and no surrogate. Empty
    // text counts as plain, and a line feed does not stop the scan.
    return nextMark<true>(text.utf16(), 0, text.size()) == text.size();
}

bool InlineSpans::isPlainWithout(QStringView text, char16_t other)
{
    // The same test, which also fails when `other` occurs in the text.
    return nextMark<true, true>(text.utf16(), 0, text.size(), other) == text.size();
}

QString InlineSpans::decodeReference(QStringView reference)
{
    // Expects the whole reference with its "&" and ";": "&lt;" has size 4 and leaves the two
    // characters "lt". Anything shorter than two characters would give a negative length.
    const QStringView body = reference.sliced(1, reference.size() - 2);
    if (body.startsWith(u'#'))
        return numericReference(body);
    char name[64];
    // Names accepted by referenceEnd have at most 48 ASCII letters and digits, so they fit the
    // buffer and lose nothing when narrowed to char. A longer name passed in directly is looked up
    // by its first 64 characters.
    const qsizetype length = std::min<qsizetype>(body.size(), sizeof name);
    for (qsizetype k = 0; k < length; ++k)
        name[k] = char(body[k].unicode());
    if (auto decoded = htmlNamedEntity(QLatin1StringView(name, length)))
        return *decoded;
    // A well-formed reference with an unknown name is given back as it was written, delimiters
    // included.
    return reference.toString();
}

} // namespace sorvel
