#pragma once

#include <QString>
#include <QStringView>
#include <vector>

namespace sorvel {

// The span rules of inline markdown over one paragraph, as md4c applies them with raw HTML off and
// strikethrough on (the rules the text views were written against): code spans, autolinks,
// character references and escapes first, then links, then emphasis, strong emphasis and
// strikethrough by md4c's delimiter runs, rule of three and roll-backs included. No link reference
// is ever defined, so only inline links and autolinks become links.
//
// The paragraph is UTF-16 text in which every line is followed by its trailing spaces and "\n";
// lines hold no leading white space. What the rules make of it goes to a sink, in text order.
class InlineSpans {
public:
    struct Line {
        qsizetype begin; // first character
        qsizetype end;   // just after the last character that is not a trailing space
    };

    enum class Span { emphasis, strong, code, strikethrough, link, image };

    class Sink {
    public:
        virtual ~Sink() = default;
        // A stretch of the paragraph as written, inside one line (inside a code span, the line's
        // trailing spaces too).
        virtual void text(qsizetype begin, qsizetype end) = 0;
        // A character the paragraph does not hold there: the space a line end becomes inside a
        // code span, U+FFFD for a NUL.
        virtual void character(QChar c) = 0;
        // A character reference ("&name;", "&#...;"), as written.
        virtual void reference(QStringView reference) = 0;
        // The end of that line ends a line of the result.
        virtual void lineBreak(qsizetype line) = 0;
        // `destination` is set for links only.
        virtual void enter(Span span, const QString& destination) = 0;
        virtual void leave(Span span) = 0;
    };

    static void parse(QStringView paragraph, const std::vector<Line>& lines, Sink& sink);

    // The character a reference stands for; an unknown name stays as written, an invalid number
    // is U+FFFD.
    static QString decodeReference(QStringView reference);

    // Whether the text is plain as it stands: no rule can act anywhere in it (it holds no character
    // that may start or end a span, nor a NUL), and it holds no CR and no surrogate, which are read
    // otherwise than written.
    static bool isPlain(QStringView text);
    // Whether it is plain and holds no `other` either, in the same one look at each character.
    static bool isPlainWithout(QStringView text, char16_t other);
};

} // namespace sorvel
