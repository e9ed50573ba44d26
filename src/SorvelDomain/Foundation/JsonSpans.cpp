/*
 * Finds where the elements or members of a JSON text lie, as byte offsets, without decoding them.
 * Both public functions drive one Scanner: they take the outer brackets, commas and colons
 * themselves and let it run over each key and value, all moving its one position forward. Offsets
 * count from the start of the given view, a skipped byte order mark included.
 */
#include "SorvelDomain/Foundation/JsonSpans.h"

#include "SorvelDomain/Foundation/JsonTree.h"

namespace sorvel::json {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Walks the text of one value, an array or an object at a time.
class Scanner {
public:
    // A byte order mark at the very start is passed over, as the parsers pass over it.
    explicit Scanner(QByteArrayView text) : at(byteOrderMarkLength(text)), text_(text.data()), size_(text.size()) {}

    // May end up one past the size when the text breaks off after a backslash, so reads test `at <
    // size_` first.
    qsizetype at;

    void skipSpace()
    {
        while (at < size_ && isSpace(text_[at]))
            ++at;
    }
    bool done() const { return at == size_; }
    bool take(char c)
    {
        if (at < size_ && text_[at] == c) {
            ++at;
            return true;
        }
        return false;
    }
    char peek() const { return at < size_ ? text_[at] : '\0'; }

    // A string's text between its quotes; `at` is on the opening quote.
    std::optional<TextSpan> string()
    {
        if (!take('"'))
            return std::nullopt;
        const qsizetype begin = at;
        for (; at < size_; ++at) {
            // The byte after a backslash is stepped over, so an escaped quote does not end the
            // string: "a\"b" gives {1, 5}.
            if (text_[at] == '\\')
                ++at;
            else if (text_[at] == '"')
                return TextSpan{begin, at++};
        }
        return std::nullopt;
    }

    // One value, up to the "," or the closing bracket that ends it (white space left out).
    std::optional<TextSpan> value()
    {
        skipSpace();
        const qsizetype begin = at;
        int depth = 0;
        bool inString = false;
        for (; at < size_; ++at) {
            const char c = text_[at];
            if (inString) {
                if (c == '\\')
                    ++at;
                else if (c == '"')
                    inString = false;
            } else if (c == '"') {
                inString = true;
            } else if (c == '{' || c == '[') {
                ++depth;
            } else if (c == '}' || c == ']') {
                // This bracket closes the enclosing array or object, so it is left for the caller
                // to take.
                if (depth == 0)
                    break;
                --depth;
            } else if (c == ',' && depth == 0) {
                break;
            }
        }
        // A value must be followed by its comma or closing bracket; one that runs to the end of
        // the text is refused.
        if (at >= size_ || inString || depth != 0)
            return std::nullopt;
        // Only the end is drawn back over white space; `at` stays on the delimiter. In [1 , 2] the
        // first span is {1, 2} with `at` on 3.
        qsizetype end = at;
        while (end > begin && isSpace(text_[end - 1]))
            --end;
        // Refuses a missing element, as after the comma in [1,].
        if (end == begin)
            return std::nullopt;
        return TextSpan{begin, end};
    }

private:
    const char* text_;
    qsizetype size_;
};

} // namespace

std::optional<QList<TextSpan>> arrayElementSpans(QByteArrayView text)
{
    Scanner in(text);
    in.skipSpace();
    if (!in.take('['))
        return std::nullopt;
    QList<TextSpan> elements;
    in.skipSpace();
    // Tested before the loop because value() refuses emptiness; [] gives an empty list, not
    // nothing.
    if (!in.take(']')) {
        for (;;) {
            const std::optional<TextSpan> element = in.value();
            if (!element)
                return std::nullopt;
            elements.append(*element);
            if (in.take(']'))
                break;
            if (!in.take(','))
                return std::nullopt;
        }
    }
    in.skipSpace();
    return in.done() ? std::optional(elements) : std::nullopt;
}

// A repeated name gets an entry for each occurrence.
std::optional<QList<MemberSpan>> objectMemberSpans(QByteArrayView text)
{
    Scanner in(text);
    in.skipSpace();
    if (!in.take('{'))
        return std::nullopt;
    QList<MemberSpan> members;
    in.skipSpace();
    if (!in.take('}')) {
        for (;;) {
            // string() skips no white space itself, unlike value().
            in.skipSpace();
            const qsizetype begin = in.at;
            const std::optional<TextSpan> key = in.string();
            in.skipSpace();
            if (!key || !in.take(':'))
                return std::nullopt;
            const std::optional<TextSpan> value = in.value();
            if (!value)
                return std::nullopt;
            // {"a": 1} gives member {1, 7}, key {2, 3} and value {6, 7}.
            members.append({{begin, value->second}, *key, *value});
            if (in.take('}'))
                break;
            if (!in.take(','))
                return std::nullopt;
        }
    }
    in.skipSpace();
    return in.done() ? std::optional(members) : std::nullopt;
}

} // namespace sorvel::json
