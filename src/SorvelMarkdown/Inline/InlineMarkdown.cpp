#include "SorvelMarkdown/Inline/InlineMarkdown.h"

#include "SorvelMarkdown/Inline/InlineSpans.h"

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
    const char16_t c = content.front().unicode();
    return (c >= u'0' && c <= u'9') || QStringView(u"#>-*+=_`~<|").contains(QChar(c)) || (firstLine && c == u'[');
}

// The runs being built; a piece joins the last run when it looks the same.
class Runs {
public:
    void add(QStringView text, unsigned styles = InlineRun::plain, const QString& link = {})
    {
        if (text.isEmpty())
            return;
        if (open_ && list_.last().styles == styles && list_.last().link == link) {
            list_.last().text += text;
            return;
        }
        list_.append(InlineRun(text.toString(), styles, link));
        open_ = true;
    }

    void addObject(int object, unsigned styles, const QString& link)
    {
        list_.append(InlineRun(QString(QChar(0xE000)), styles, link, object));
        open_ = false;
    }

    QList<InlineRun> take() { return std::move(list_); }

private:
    QList<InlineRun> list_;
    bool open_ = false; // the last run takes more text
};

// An embedded object, by position in the normalized text.
struct Object {
    qsizetype position;
    int index;
};

// One paragraph's worth of consecutive non-blank lines, read by the span rules so that no line
// starts a block. Each line goes in without its leading white space (a paragraph drops it anyway);
// a line that could then start a heading, list, quote, fence, rule, underline, table, HTML block
// or link definition is led by a no-break space, which is not indentation but is white space to
// the emphasis rules, as a line start is. Leads are dropped from the text again, and the white
// space around each line break is put back from the original lines.
class Paragraph final : public InlineSpans::Sink {
public:
    Paragraph(Runs& runs, QStringView text, const std::vector<QStringView>& lines, size_t first, size_t last,
              const std::vector<Object>& objects, size_t& objectCursor)
        : runs_(runs)
    {
        qsizetype size = 0;
        for (size_t k = first; k < last; ++k)
            size += lines[k].size() + 2;
        buffer_.reserve(size);
        for (size_t k = first; k < last; ++k) {
            const QStringView line = lines[k];
            qsizetype indent = 0;
            while (indent < line.size() && isBlankChar(line[indent]))
                ++indent;
            const QStringView content = line.sliced(indent);
            qsizetype trailingSpaces = 0;
            while (trailingSpaces < content.size() && content[content.size() - 1 - trailingSpaces] == u' ')
                ++trailingSpaces;
            const qsizetype begin = buffer_.size();
            if (mayStartBlock(content, k == first)) {
                specials_.push_back({begin, -1});
                buffer_ += lead;
            }
            const qsizetype start = buffer_.size();
            const qsizetype contentOffset = content.data() - text.data();
            for (; objectCursor < objects.size() && objects[objectCursor].position < contentOffset + content.size(); ++objectCursor) {
                const qsizetype p = objects[objectCursor].position - contentOffset;
                if (p >= 0 && content[p] == QChar(0xE000))
                    specials_.push_back({start + p, objects[objectCursor].index});
            }
            buffer_ += content;
            lines_.push_back({begin, buffer_.size() - trailingSpaces});
            leading_.push_back(line.first(indent));
            trailing_.push_back(content.last(trailingSpaces));
            buffer_ += u'\n';
        }
        replaceLoneSurrogates();
    }

    void parse()
    {
        runs_.add(leading_.front());
        InlineSpans::parse(buffer_, lines_, *this);
        runs_.add(trailing_.back());
    }

private:
    struct Special {
        qsizetype offset; // in the buffer
        int object;       // -1: a line's lead
    };

    static constexpr QChar lead{0x00A0};

    // Text was always handed to the rules as UTF-8, where a lone surrogate reads as "?"; it still
    // does, so it counts as punctuation where it did.
    void replaceLoneSurrogates()
    {
        QChar* data = nullptr;
        for (qsizetype k = 0; k < buffer_.size(); ++k) {
            const QChar c = buffer_.at(k);
            if (!c.isSurrogate())
                continue;
            if (c.isHighSurrogate() && k + 1 < buffer_.size() && buffer_.at(k + 1).isLowSurrogate()) {
                ++k;
                continue;
            }
            if (!data)
                data = buffer_.data();
            data[k] = u'?';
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
        return links_.empty() ? none : links_.back();
    }

    void add(QStringView text) { runs_.add(text, styles(), link()); }

    void text(qsizetype begin, qsizetype end) override
    {
        while (specialCursor_ < specials_.size() && specials_[specialCursor_].offset < begin)
            ++specialCursor_;
        qsizetype from = begin;
        for (; specialCursor_ < specials_.size() && specials_[specialCursor_].offset < end; ++specialCursor_) {
            const Special& special = specials_[specialCursor_];
            add(QStringView(buffer_).sliced(from, special.offset - from));
            if (special.object >= 0)
                runs_.addObject(special.object, styles(), link());
            from = special.offset + 1;
        }
        add(QStringView(buffer_).sliced(from, end - from));
    }

    void character(QChar c) override { add(QStringView(&c, 1)); }

    void reference(QStringView reference) override { add(InlineSpans::decodeReference(reference)); }

    void lineBreak(qsizetype line) override
    {
        add(trailing_[size_t(line)]);
        add(u"\n");
        add(leading_[size_t(line) + 1]);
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
                links_.push_back(destination);
            else if (!links_.empty())
                links_.pop_back();
            break;
        case InlineSpans::Span::image: break; // its description shows as plain text; nothing is loaded
        }
    }

    Runs& runs_;
    QString buffer_;
    std::vector<InlineSpans::Line> lines_;
    std::vector<QStringView> leading_;  // per line: the white space taken off its start
    std::vector<QStringView> trailing_; // per line: the spaces after its last character
    std::vector<Special> specials_;     // in buffer order
    size_t specialCursor_ = 0;
    int emphasis_ = 0, strong_ = 0, code_ = 0, strikethrough_ = 0;
    std::vector<QString> links_;
};

} // namespace

QList<InlineRun> InlineMarkdown::parse(QStringView input, const QList<qsizetype>& objectPositions)
{
    std::vector<Object> objects;
    objects.reserve(size_t(objectPositions.size()));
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

    std::vector<QStringView> lines;
    for (qsizetype start = 0;;) {
        const qsizetype end = text.indexOf(u'\n', start);
        lines.push_back(text.sliced(start, (end < 0 ? text.size() : end) - start));
        if (end < 0)
            break;
        start = end + 1;
    }

    Runs runs;
    size_t objectCursor = 0;
    for (size_t k = 0; k < lines.size();) {
        size_t next = k + 1;
        if (isBlankLine(lines[k])) {
            runs.add(lines[k]);
        } else {
            while (next < lines.size() && !isBlankLine(lines[next]))
                ++next;
            Paragraph(runs, text, lines, k, next, objects, objectCursor).parse();
        }
        if (next < lines.size())
            runs.add(u"\n");
        k = next;
    }
    return runs.take();
}

QString InlineMarkdown::plainText(const QList<InlineRun>& runs)
{
    QString out;
    for (const auto& run : runs)
        out += run.text;
    return out;
}

} // namespace sorvel
