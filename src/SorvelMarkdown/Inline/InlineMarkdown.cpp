#include "SorvelMarkdown/Inline/InlineMarkdown.h"

#include "SorvelMarkdown/Inline/InlineSpans.h"
#include "SorvelMarkdown/Support/Characters.h"

#include <algorithm>
#include <vector>

namespace sorvel {

namespace {

bool isBlankChar(QChar c)
{
    return c == u' ' || c == u'\t';
}

bool isBlankLine(QStringView line)
{
    return std::all_of(line.begin(), line.end(), isBlankChar);
}

// Block syntax a line may start with; such a line gets a lead in front (see Paragraph).
bool mayStartBlock(QStringView content, bool firstLine)
{
    if (content.isEmpty())
        return false;
    switch (content.front().unicode()) {
    case u'#':
    case u'>':
    case u'-':
    case u'*':
    case u'+':
    case u'=':
    case u'_':
    case u'`':
    case u'~':
    case u'<':
    case u'|': return true;
    case u'[': return firstLine;
    default: return content.front() >= u'0' && content.front() <= u'9';
    }
}

// The text of every object's run: shared, and never counted, since it is never freed.
const QString& standIn()
{
    static const char16_t character = 0xE000;
    static const QString text = QString::fromRawData(reinterpret_cast<const QChar*>(&character), 1);
    return text;
}

// The runs being built; a piece joins the last run when it looks the same. The pieces of the open
// run are kept as views until the run is closed or the text they view is about to change (flush):
// pieces that follow one another in the parsed text become a stretch of it, others are copied.
class Runs {
public:
    Runs(std::vector<InlineRun>& list, std::vector<QStringView>& pieces, const SourceText& parsed)
        : list_(list), pieces_(pieces), parsed_(parsed)
    {
        list_.clear();
        pieces_.clear();
    }

    void add(QStringView text, unsigned styles = InlineRun::plain, const QString& link = {})
    {
        if (text.isEmpty())
            return;
        if (!open_ || styles_ != styles || link_ != link) {
            close();
            styles_ = styles;
            link_ = link;
            open_ = true;
        }
        pieces_.push_back(text);
        pending_ += text.size();
    }

    void addObject(int object, unsigned styles, const QString& link)
    {
        close();
        list_.emplace_back(standIn(), styles, link, object);
    }

    // Takes the pieces of the open run, which stays open.
    void flush()
    {
        if (pieces_.empty())
            return;
        const QChar* const begin = pieces_.front().data();
        const QChar* end = begin;
        for (const QStringView piece : pieces_) {
            if (piece.data() != end) {
                end = nullptr;
                break;
            }
            end += piece.size();
        }
        if (end && parsed_.holds(QStringView(begin, end))) {
            if (!started_) {
                list_.emplace_back(parsed_.sliced(QStringView(begin, end)), styles_, link_);
                started_ = true;
                pieces_.clear();
                pending_ = 0;
                return;
            }
            const SourceText& text = list_.back().text;
            if (parsed_.holds(text) && text.end() == begin) {
                list_.back().text = parsed_.sliced(QStringView(text.begin(), end));
                pieces_.clear();
                pending_ = 0;
                return;
            }
        }
        if (!started_) {
            // Made at its final size and filled in place: no growth, no per-piece bookkeeping.
            QString text(pending_, Qt::Uninitialized);
            QChar* out = text.data();
            for (const QStringView piece : pieces_) {
                std::copy(piece.begin(), piece.end(), out);
                out += piece.size();
            }
            list_.emplace_back(std::move(text), styles_, link_);
            started_ = true;
        } else {
            SourceText& run = list_.back().text;
            QString text;
            text.reserve(run.size() + pending_);
            text += run.view();
            for (const QStringView piece : pieces_)
                text += piece;
            run = std::move(text);
        }
        pieces_.clear();
        pending_ = 0;
    }

    // Moves the runs into `out`, at their final size.
    template <class List>
    void take(List& out)
    {
        close();
        out.reserve(qsizetype(list_.size()));
        for (InlineRun& run : list_)
            out.emplace_back(std::move(run));
        list_.clear();
    }

private:
    void close()
    {
        flush();
        open_ = started_ = false;
    }

    std::vector<InlineRun>& list_;
    std::vector<QStringView>& pieces_;
    const SourceText& parsed_; // what the pieces of the text as written view
    bool open_ = false;    // a run takes more text
    bool started_ = false; // the open run is in the list already
    unsigned styles_ = InlineRun::plain;
    QString link_;
    qsizetype pending_ = 0;
};

// An embedded object, by position in the normalized text.
struct Object {
    qsizetype position;
    int index;
};

// Storage a parse needs, kept for the next one on the same thread: a view reads many short texts.
struct Scratch {
    struct Special {
        qsizetype offset; // in the buffer
        int object;       // -1: a line's lead
    };

    std::vector<Object> objects;
    std::vector<QStringView> lines;
    std::vector<InlineRun> runs;
    std::vector<QStringView> pieces;
    QString buffer;
    std::vector<InlineSpans::Line> paragraphLines;
    struct Content {
        QStringView text; // a line without its indent
        bool led;         // read behind a lead
    };
    std::vector<Content> contents;
    std::vector<QStringView> leading;  // per line: the white space taken off its start
    std::vector<QStringView> trailing; // per line: the spaces after its last character
    std::vector<Special> specials;     // in the order of what the rules read
    std::vector<QString> decoded;      // characters the buffer does not hold, until the runs copy them
    std::vector<QString> links;
};

// One paragraph's worth of consecutive non-blank lines, read by the span rules so that no line
// starts a block. Each line is read without its leading white space (a paragraph drops it anyway);
// a line that could then start a heading, list, quote, fence, rule, underline, table, HTML block
// or link definition is led by a no-break space, which is not indentation but is white space to
// the emphasis rules, as a line start is. Leads are dropped from the text again, and the white
// space around each line break is put back from the original lines. Only a paragraph that needs a
// lead (or holds a lone surrogate) is copied; the rules read any other where it is.
class Paragraph final : public InlineSpans::Sink {
public:
    Paragraph(Runs& runs, Scratch& scratch, QStringView text, size_t first, size_t last, size_t& objectCursor)
        : runs_(runs), s_(scratch)
    {
        s_.paragraphLines.clear();
        s_.leading.clear();
        s_.trailing.clear();
        s_.specials.clear();
        s_.decoded.clear();
        s_.links.clear();
        s_.contents.clear();
        bool copy = false;
        char16_t surrogates = 0;
        for (size_t k = first; k < last; ++k) {
            const QStringView line = s_.lines[k];
            qsizetype indent = 0;
            while (indent < line.size() && isBlankChar(line[indent]))
                ++indent;
            const QStringView content = line.sliced(indent);
            qsizetype trailingSpaces = 0;
            while (trailingSpaces < content.size() && content[content.size() - 1 - trailingSpaces] == u' ')
                ++trailingSpaces;
            const char16_t* units = content.utf16();
            for (qsizetype j = 0; j < content.size(); ++j)
                surrogates |= char16_t((units[j] & 0xF800) == 0xD800);
            const bool led = mayStartBlock(content, k == first);
            // An indent between two lines would be read where a copy has none (an autolink's "<"
            // may end one line and its scheme start the next).
            copy = copy || led || (k != first && indent > 0);
            s_.contents.push_back({content, led});
            s_.leading.push_back(line.first(indent));
            s_.trailing.push_back(content.last(trailingSpaces));
        }
        if (copy || surrogates)
            copyLines();
        else
            readInPlace(text);
        // Objects inside the lines' contents, where the rules read them.
        const auto offsetOf = [&](size_t k) { return s_.contents[k].text.data() - text.data(); };
        const qsizetype paragraphEnd = offsetOf(s_.contents.size() - 1) + s_.contents.back().text.size();
        const std::vector<Object>& objects = s_.objects;
        size_t k = 0;
        for (; objectCursor < objects.size() && objects[objectCursor].position < paragraphEnd; ++objectCursor) {
            const qsizetype p = objects[objectCursor].position;
            if (p < 0 || text[p] != QChar(0xE000))
                continue;
            while (k < s_.contents.size() && p >= offsetOf(k) + s_.contents[k].text.size())
                ++k;
            if (k < s_.contents.size() && p >= offsetOf(k))
                s_.specials.push_back({contentStart(k) + (p - offsetOf(k)), objects[objectCursor].index});
        }
        std::sort(s_.specials.begin(), s_.specials.end(),
                  [](const Scratch::Special& a, const Scratch::Special& b) { return a.offset < b.offset; });
    }

    void parse()
    {
        runs_.add(s_.leading.front());
        InlineSpans::parse(source_, s_.paragraphLines, *this);
        runs_.add(s_.trailing.back());
        runs_.flush(); // before the buffer is used again
    }

private:
    static constexpr QChar lead{0x00A0};

    // Where line k's content starts in what the rules read.
    qsizetype contentStart(size_t k) const
    {
        const Scratch::Content& content = s_.contents[k];
        return s_.paragraphLines[k].begin + (content.led && copied_ ? 1 : 0);
    }

    // The lines as they are in the text: the rules skip what lies between them (the spaces after a
    // line, its end and the next one's indent) as they skip the line ends of a copy.
    void readInPlace(QStringView text)
    {
        for (const Scratch::Content& content : s_.contents) {
            const qsizetype begin = content.text.data() - text.data();
            s_.paragraphLines.push_back({begin, begin + content.text.size() - trailingSpaces(content.text)});
        }
        // As a copy ends: the last line's spaces and its line end.
        const Scratch::Content& last = s_.contents.back();
        const qsizetype end = last.text.data() - text.data() + last.text.size() + 1;
        source_ = text.first(std::min(text.size(), end));
    }

    void copyLines()
    {
        copied_ = true;
        s_.buffer.resize(0);
        qsizetype size = 0;
        for (const Scratch::Content& content : s_.contents)
            size += content.text.size() + 2;
        s_.buffer.reserve(size);
        for (const Scratch::Content& content : s_.contents) {
            const qsizetype begin = s_.buffer.size();
            if (content.led) {
                s_.specials.push_back({begin, -1});
                s_.buffer += lead;
            }
            s_.buffer += content.text;
            s_.paragraphLines.push_back({begin, s_.buffer.size() - trailingSpaces(content.text)});
            s_.buffer += u'\n';
        }
        replaceLoneSurrogates();
        source_ = s_.buffer;
    }

    static qsizetype trailingSpaces(QStringView content)
    {
        qsizetype n = 0;
        while (n < content.size() && content[content.size() - 1 - n] == u' ')
            ++n;
        return n;
    }

    // Text was always handed to the rules as UTF-8, where a lone surrogate reads as "?"; it still
    // does, so it counts as punctuation where it did.
    void replaceLoneSurrogates()
    {
        const QChar* chars = s_.buffer.constData();
        for (qsizetype k = 0; k < s_.buffer.size(); ++k) {
            if (!chars[k].isSurrogate())
                continue;
            if (chars[k].isHighSurrogate() && k + 1 < s_.buffer.size() && chars[k + 1].isLowSurrogate()) {
                ++k;
                continue;
            }
            s_.buffer[k] = u'?';
            chars = s_.buffer.constData();
        }
    }

    unsigned styles() const
    {
        return (strong_ > 0 ? InlineRun::strong : 0) | (emphasis_ > 0 ? InlineRun::emphasis : 0) |
               (code_ > 0 ? InlineRun::code : 0) | (strikethrough_ > 0 ? InlineRun::strikethrough : 0);
    }

    const QString& link() const
    {
        static const QString none;
        return s_.links.empty() ? none : s_.links.back();
    }

    void add(QStringView text) { runs_.add(text, styles(), link()); }

    void addDecoded(QString text)
    {
        s_.decoded.push_back(std::move(text));
        add(s_.decoded.back());
    }

    void text(qsizetype begin, qsizetype end) override
    {
        const std::vector<Scratch::Special>& specials = s_.specials;
        while (specialCursor_ < specials.size() && specials[specialCursor_].offset < begin)
            ++specialCursor_;
        const QStringView buffer = source_;
        qsizetype from = begin;
        for (; specialCursor_ < specials.size() && specials[specialCursor_].offset < end; ++specialCursor_) {
            const Scratch::Special& special = specials[specialCursor_];
            add(buffer.sliced(from, special.offset - from));
            if (special.object >= 0)
                runs_.addObject(special.object, styles(), link());
            from = special.offset + 1;
        }
        add(buffer.sliced(from, end - from));
    }

    void character(QChar c) override { addDecoded(QString(c)); }

    void reference(QStringView reference) override { addDecoded(InlineSpans::decodeReference(reference)); }

    void lineBreak(qsizetype line) override
    {
        // The trailing spaces, the line end and the next line's indent, as they stand in the text.
        const QStringView trailing = s_.trailing[size_t(line)];
        add(trailing);
        add(QStringView(trailing.end(), 1));
        add(s_.leading[size_t(line) + 1]);
    }

    void enter(InlineSpans::Span span, const QString& destination) override { count(span, +1, destination); }
    void leave(InlineSpans::Span span) override { count(span, -1, {}); }

    void count(InlineSpans::Span span, int step, const QString& destination)
    {
        switch (span) {
        case InlineSpans::Span::emphasis: emphasis_ += step; break;
        case InlineSpans::Span::strong: strong_ += step; break;
        case InlineSpans::Span::code: code_ += step; break;
        case InlineSpans::Span::strikethrough: strikethrough_ += step; break;
        case InlineSpans::Span::link:
            if (step > 0)
                s_.links.push_back(destination);
            else if (!s_.links.empty())
                s_.links.pop_back();
            break;
        case InlineSpans::Span::image: break; // its description shows as plain text; nothing is loaded
        }
    }

    Runs& runs_;
    Scratch& s_;
    QStringView source_; // what the rules read: the text itself or a copy
    bool copied_ = false;
    size_t specialCursor_ = 0;
    int emphasis_ = 0, strong_ = 0, code_ = 0, strikethrough_ = 0;
};

// Most texts a view shows (a heading, a list item, a table cell) hold no markup: such a text is one
// plain run as written, line ends and white space included.
bool isOneRun(QStringView text, const QList<qsizetype>& objectPositions)
{
    return objectPositions.isEmpty() && InlineSpans::isPlain(text);
}

// A text with nothing the span rules act on but the stand-ins of objects is its plain stretches as
// written, cut at them: only when the positions are as the rules read them (ascending, each on a
// stand-in), otherwise the rules decide.
bool isPlainAroundObjects(QStringView text, const QList<qsizetype>& objectPositions)
{
    qsizetype last = -1;
    for (const qsizetype p : objectPositions) {
        if (p <= last || p >= text.size() || text[p] != QChar(0xE000))
            return false;
        last = p;
    }
    return InlineSpans::isPlain(text);
}

template <class List>
void plainAroundObjects(const SourceText& text, const QList<qsizetype>& objectPositions, List& runs)
{
    const QStringView all = text;
    runs.reserve(2 * objectPositions.size() + 1);
    qsizetype from = 0;
    for (qsizetype j = 0; j < objectPositions.size(); ++j) {
        const qsizetype p = objectPositions[j];
        if (p > from)
            runs.emplace_back(text.sliced(all.sliced(from, p - from)));
        runs.append(InlineMarkdown::objectRun(int(j)));
        from = p + 1;
    }
    if (from < all.size())
        runs.emplace_back(text.sliced(all.sliced(from)));
}

template <class Text, class List>
void oneRun(Text&& text, List& runs)
{
    if (text.isEmpty())
        return;
    runs.reserve(1);
    runs.emplace_back(std::forward<Text>(text));
}

template <class List>
void parseRuns(const SourceText& written, const QList<qsizetype>& objectPositions, List& out)
{
    const QStringView input = written;
    thread_local Scratch scratch;
    std::vector<Object>& objects = scratch.objects;
    objects.clear();
    for (qsizetype j = 0; j < objectPositions.size(); ++j)
        objects.push_back({objectPositions[j], int(j)});
    const auto byPosition = [](const Object& a, const Object& b) { return a.position < b.position; };
    if (!std::is_sorted(objects.begin(), objects.end(), byPosition))
        std::stable_sort(objects.begin(), objects.end(), byPosition);

    // Every line end becomes LF, so that each line is led where it needs to be.
    QString normalized;
    QStringView text = input;
    if (input.contains(u'\r')) {
        normalized.reserve(input.size());
        qsizetype dropped = 0, from = 0;
        size_t next = 0;
        for (qsizetype i = input.indexOf(u'\r'); i >= 0; i = input.indexOf(u'\r', from)) {
            for (; next < objects.size() && objects[next].position <= i; ++next)
                objects[next].position -= dropped;
            normalized += input.sliced(from, i - from);
            from = i + 1;
            if (from < input.size() && input[from] == u'\n')
                ++dropped; // CR LF: the LF stays
            else
                normalized += u'\n';
        }
        for (; next < objects.size(); ++next)
            objects[next].position -= dropped;
        normalized += input.sliced(from);
        text = normalized;
    }

    std::vector<QStringView>& lines = scratch.lines;
    lines.clear();
    characters::appendLines(text, lines);

    // A moved string keeps its characters where they are: the views of the text stay good. The text
    // as written is not copied (a copy is a count on the string shared by every text of a view).
    const bool isNormalized = !normalized.isNull();
    const SourceText normalizedText = isNormalized ? SourceText(std::move(normalized)) : SourceText();
    const SourceText& parsed = isNormalized ? normalizedText : written;
    Runs runs(scratch.runs, scratch.pieces, parsed);
    size_t objectCursor = 0;
    for (size_t k = 0; k < lines.size();) {
        size_t next = k + 1;
        if (isBlankLine(lines[k])) {
            runs.add(lines[k]);
        } else {
            while (next < lines.size() && !isBlankLine(lines[next]))
                ++next;
            Paragraph(runs, scratch, text, k, next, objectCursor).parse();
        }
        if (next < lines.size())
            runs.add(QStringView(lines[next - 1].end(), 1)); // its line end
        k = next;
    }
    runs.take(out);
}

template <class Text, class List>
void parseInto(Text&& text, const QList<qsizetype>& objectPositions, List& runs)
{
    runs.clear();
    if (isOneRun(text, objectPositions))
        return oneRun(std::forward<Text>(text), runs);
    // Without objects that is the question just answered.
    if (!objectPositions.isEmpty() && isPlainAroundObjects(text, objectPositions))
        return plainAroundObjects(text, objectPositions, runs);
    parseRuns(text, objectPositions, runs);
}

} // namespace

QList<InlineRun> InlineMarkdown::parse(const SourceText& text, const QList<qsizetype>& objectPositions)
{
    QList<InlineRun> runs;
    parseInto(text, objectPositions, runs);
    return runs;
}

QList<InlineRun> InlineMarkdown::parse(SourceText&& text, const QList<qsizetype>& objectPositions)
{
    QList<InlineRun> runs;
    parseInto(std::move(text), objectPositions, runs);
    return runs;
}

void InlineMarkdown::parse(const SourceText& text, const QList<qsizetype>& objectPositions, InlineRuns& runs)
{
    parseInto(text, objectPositions, runs);
}

void InlineMarkdown::parse(SourceText&& text, const QList<qsizetype>& objectPositions, InlineRuns& runs)
{
    parseInto(std::move(text), objectPositions, runs);
}

InlineRun InlineMarkdown::objectRun(int object)
{
    return InlineRun(standIn(), InlineRun::plain, QString(), object);
}

QString InlineMarkdown::plainText(std::span<const InlineRun> runs)
{
    QString out;
    for (const auto& run : runs)
        out += run.text.view();
    return out;
}

} // namespace sorvel
