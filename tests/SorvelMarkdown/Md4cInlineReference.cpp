// The inline reader as it was before it had span rules of its own: md4c over each paragraph's
// UTF-8, with the white space around line breaks put back by counting line ends. Two faults it had
// are mended here, as the reader now mends them: a line's trailing tabs were put back although md4c
// keeps them, and the last line's end was counted as one that breaks a line. A third crashed it: md4c
// may end a link it never started (a link whose "[" sits in an image's destination).
#include "Md4cInlineReference.h"

#include "SorvelMarkdown/Inline/HtmlEntities.h"

#include <md4c.h>

#include <algorithm>
#include <vector>

namespace sorvel::testing {

namespace {


bool isBlankChar(QChar c)
{
    return c == u' ' || c == u'\t';
}

bool isBlankLine(QStringView line)
{
    return std::all_of(line.begin(), line.end(), isBlankChar);
}

// CommonMark's numeric references: invalid code points become U+FFFD.
QString numericReference(QLatin1StringView body)
{
    const bool hex = body.size() > 1 && (body[1] == 'x' || body[1] == 'X');
    bool ok = false;
    const uint value = QString(body.sliced(hex ? 2 : 1)).toUInt(&ok, hex ? 16 : 10);
    if (!ok || value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return QString(QChar(0xFFFD));
    const char32_t cp = value;
    return QString::fromUcs4(&cp, 1);
}

QString decodeEntity(const char* text, qsizetype size)
{
    const QLatin1StringView entity(text, size); // "&name;" or "&#...;", ASCII only
    const QLatin1StringView body = entity.sliced(1, size - 2);
    if (body.startsWith('#'))
        return numericReference(body);
    if (auto decoded = htmlNamedEntity(body))
        return *decoded;
    return QString(entity);
}

QString attributeText(const MD_ATTRIBUTE& attribute)
{
    QString out;
    for (int k = 0; attribute.substr_offsets[k] < attribute.size; ++k) {
        const MD_OFFSET begin = attribute.substr_offsets[k];
        const MD_SIZE length = attribute.substr_offsets[k + 1] - begin;
        switch (attribute.substr_types[k]) {
        case MD_TEXT_ENTITY: out += decodeEntity(attribute.text + begin, length); break;
        case MD_TEXT_NULLCHAR: out += QChar(0xFFFD); break;
        default: out += QString::fromUtf8(attribute.text + begin, length); break;
        }
    }
    return out;
}

// Block syntax a line may start with; such a line gets a lead in front (see Unit).
bool mayStartBlock(QStringView content, bool firstLine)
{
    if (content.isEmpty())
        return false;
    const char16_t c = content.front().unicode();
    return (c >= u'0' && c <= u'9') || QStringView(u"#>-*+=_`~<|").contains(QChar(c)) || (firstLine && c == u'[');
}

// One paragraph's worth of consecutive non-blank lines, handed to md4c so that no line starts a
// block. Each line goes in without its leading white space (CommonMark drops it inside a paragraph
// anyway); a line that could then start a heading, list, quote, fence, rule, underline, table,
// HTML block or link definition is led by a no-break space, which is not indentation but is white
// space to the emphasis rules, as a line start is. Leads are dropped from the text again, and the
// white space md4c drops around each line break is put back from the original lines.
class Unit {
public:
    Unit(QList<InlineRun>& out, QStringView text, const std::vector<QStringView>& lines, size_t first, size_t last,
         const QList<qsizetype>& objectPositions, bool& approximate)
        : out_(out), approximate_(approximate)
    {
        for (size_t k = first; k < last; ++k) {
            const QStringView line = lines[k];
            qsizetype indent = 0, trail = line.size();
            while (indent < line.size() && isBlankChar(line[indent]))
                ++indent;
            while (trail > indent && line[trail - 1] == u' ') // md4c keeps a line's trailing tabs
                --trail;
            const QStringView content = line.sliced(indent);
            if (mayStartBlock(content, k == first)) {
                markers_.push_back({buffer_.size(), qsizetype(sizeof(lead) - 1), -1});
                buffer_ += lead;
            }
            const qsizetype start = buffer_.size();
            const qsizetype contentOffset = content.data() - text.data();
            for (qsizetype j = 0; j < objectPositions.size(); ++j) {
                const qsizetype p = objectPositions[j] - contentOffset;
                if (p >= 0 && p < content.size() && content[p] == QChar(0xE000))
                    markers_.push_back({start + content.first(p).toUtf8().size(), 3, int(j)}); // U+E000: 3 bytes
            }
            buffer_ += content.toUtf8();
            lines_.push_back({start, buffer_.size(), line.first(indent).toString(), line.sliced(trail).toString()});
            buffer_ += '\n';
        }
    }

    void parse()
    {
        MD_PARSER parser{};
        parser.abi_version = 0;
        parser.flags = MD_FLAG_NOHTML | MD_FLAG_STRIKETHROUGH;
        parser.enter_block = [](MD_BLOCKTYPE, void*, void*) { return 0; };
        parser.leave_block = [](MD_BLOCKTYPE, void*, void*) { return 0; };
        parser.enter_span = [](MD_SPANTYPE type, void* detail, void* self) {
            static_cast<Unit*>(self)->enterSpan(type, detail, +1);
            return 0;
        };
        parser.leave_span = [](MD_SPANTYPE type, void* detail, void* self) {
            static_cast<Unit*>(self)->enterSpan(type, detail, -1);
            return 0;
        };
        parser.text = [](MD_TEXTTYPE type, const MD_CHAR* text, MD_SIZE size, void* self) {
            static_cast<Unit*>(self)->text(type, text, size);
            return 0;
        };
        out_.append(InlineRun(lines_.front().leading));
        if (md_parse(buffer_.constData(), MD_SIZE(buffer_.size()), &parser, this) != 0) {
            // md4c fails only when out of memory: the lines as plain text.
            out_.erase(out_.begin() + firstRun_, out_.end());
            for (size_t k = 0; k < lines_.size(); ++k) {
                out_.append(InlineRun(lines_[k].leading +
                                      QString::fromUtf8(buffer_.constData() + lines_[k].start, lines_[k].end - lines_[k].start) +
                                      lines_[k].trailing));
                if (k + 1 < lines_.size())
                    out_.append(InlineRun(QStringLiteral("\n")));
            }
            return;
        }
        resolveBreaks(buffer_.size() - 1); // not the last line's end, which ends no line
        out_.append(InlineRun(lines_.back().trailing));
    }

private:
    struct Line {
        qsizetype start; // in the buffer, after the lead
        qsizetype end;   // the line's "\n"
        QString leading;
        QString trailing;
    };

    // Bytes of the buffer that are not the text's own characters: a line's lead (object -1) or
    // the stand-in of an embedded object.
    struct Marker {
        qsizetype offset;
        qsizetype length;
        int object;
    };

    void enterSpan(MD_SPANTYPE type, void* detail, int step)
    {
        switch (type) {
        case MD_SPAN_EM: emphasis_ += step; break;
        case MD_SPAN_STRONG: strong_ += step; break;
        case MD_SPAN_CODE: code_ += step; break;
        case MD_SPAN_DEL: strikethrough_ += step; break;
        case MD_SPAN_A:
            if (step > 0)
                links_.push_back(attributeText(static_cast<MD_SPAN_A_DETAIL*>(detail)->href));
            else if (!links_.empty()) // md4c may leave a link it never entered
                links_.pop_back();
            break;
        default: break; // an image shows its description as plain text; nothing is loaded
        }
    }

    unsigned styles() const
    {
        return (strong_ > 0 ? InlineRun::strong : 0) | (emphasis_ > 0 ? InlineRun::emphasis : 0) |
               (code_ > 0 ? InlineRun::code : 0) | (strikethrough_ > 0 ? InlineRun::strikethrough : 0);
    }

    void append(QString text, int object = -1)
    {
        if (!text.isEmpty())
            out_.append(InlineRun(std::move(text), styles(), links_.empty() ? QString() : links_.back(), object));
    }

    void text(MD_TEXTTYPE type, const MD_CHAR* text, MD_SIZE size)
    {
        const bool inBuffer = text >= buffer_.constData() && text < buffer_.constData() + buffer_.size();
        const qsizetype offset = inBuffer ? text - buffer_.constData() : -1;
        switch (type) {
        case MD_TEXT_BR:
        case MD_TEXT_SOFTBR:
            pendingBreaks_.push_back(out_.size());
            append(QStringLiteral("\n")); // its white space comes once the line is known
            return;
        default: break;
        }
        if (inBuffer)
            resolveBreaks(offset);
        switch (type) {
        case MD_TEXT_ENTITY: append(decodeEntity(text, size)); break;
        case MD_TEXT_NULLCHAR: append(QString(QChar(0xFFFD))); break;
        default: {
            qsizetype from = 0;
            if (inBuffer) {
                for (const auto& marker : markers_) {
                    if (marker.offset < offset || marker.offset >= offset + qsizetype(size))
                        continue;
                    append(QString::fromUtf8(text + from, marker.offset - offset - from));
                    if (marker.object >= 0)
                        append(QString(QChar(0xE000)), marker.object);
                    from = marker.offset - offset + marker.length;
                }
            }
            append(QString::fromUtf8(text + from, qsizetype(size) - from));
        }
        }
        if (inBuffer)
            lastEnd_ = std::max(lastEnd_, offset + qsizetype(size));
    }

    // The breaks met since the last text stand for the last line ends before `until`; each gets
    // the white space around its line end.
    void resolveBreaks(qsizetype until)
    {
        if (pendingBreaks_.empty())
            return;
        std::vector<qsizetype> newlines;
        for (qsizetype k = lastEnd_; k < until; ++k)
            if (buffer_[k] == '\n')
                newlines.push_back(k);
        // Line ends that break nothing (inside a code span or a link) make the guess below uncertain.
        approximate_ = approximate_ || newlines.size() != pendingBreaks_.size();
        const size_t skip = newlines.size() > pendingBreaks_.size() ? newlines.size() - pendingBreaks_.size() : 0;
        for (size_t b = 0; b + skip < newlines.size() && b < pendingBreaks_.size(); ++b) {
            const auto line = std::find_if(lines_.begin(), lines_.end(), [&](const Line& l) { return l.end == newlines[skip + b]; });
            if (line != lines_.end()) {
                InlineRun& run = out_[pendingBreaks_[b]];
                QString text = run.text.toString();
                text.prepend(line->trailing);
                if (line + 1 != lines_.end())
                    text += (line + 1)->leading;
                run.text = std::move(text);
            }
        }
        pendingBreaks_.clear();
    }

    static constexpr char lead[] = "\xC2\xA0"; // U+00A0

    QList<InlineRun>& out_;
    bool& approximate_;
    qsizetype firstRun_ = out_.size();
    QByteArray buffer_;
    std::vector<Line> lines_;
    std::vector<Marker> markers_; // in buffer order
    std::vector<qsizetype> pendingBreaks_;           // indexes of empty runs in out_
    qsizetype lastEnd_ = 0;
    int emphasis_ = 0, strong_ = 0, code_ = 0, strikethrough_ = 0;
    std::vector<QString> links_;
};

QList<InlineRun> merged(QList<InlineRun> runs)
{
    QList<InlineRun> out;
    out.reserve(runs.size());
    for (auto& run : runs) {
        if (run.text.isEmpty())
            continue;
        if (!out.isEmpty() && run.object < 0 && out.last().object < 0 && out.last().styles == run.styles &&
            out.last().link == run.link)
            out.last().text = out.last().text.toString() + run.text.toString();
        else
            out.append(std::move(run));
    }
    return out;
}

} // namespace

QList<InlineRun> md4cInlineReference(QStringView input, const QList<qsizetype>& objectPositions, bool& approximate)
{
    // md4c ends a line at CR too; every line end becomes LF so that each line is prefixed.
    QString normalized;
    QList<qsizetype> objects = objectPositions;
    QStringView text = input;
    if (input.contains(u'\r')) {
        normalized.reserve(input.size());
        qsizetype j = 0;
        for (qsizetype i = 0; i < input.size(); ++i) {
            while (j < objectPositions.size() && objectPositions[j] == i)
                objects[j++] = normalized.size();
            if (input[i] == u'\r')
                normalized += (i + 1 < input.size() && input[i + 1] == u'\n') ? QString() : QStringLiteral("\n");
            else
                normalized += input[i];
        }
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

    approximate = false;
    QList<InlineRun> runs;
    for (size_t k = 0; k < lines.size();) {
        size_t next = k + 1;
        if (isBlankLine(lines[k])) {
            runs.append(InlineRun(lines[k].toString()));
        } else {
            while (next < lines.size() && !isBlankLine(lines[next]))
                ++next;
            Unit(runs, text, lines, k, next, objects, approximate).parse();
        }
        if (next < lines.size())
            runs.append(InlineRun(QStringLiteral("\n")));
        k = next;
    }
    return merged(std::move(runs));
}

} // namespace sorvel::testing
