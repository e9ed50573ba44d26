#pragma once

#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringView>
#include <array>
#include <optional>

namespace sorvel {

// A piece of text after cutting out LaTeX math: plain text, an inline formula or a display formula.
struct MathSegment {
    enum class Kind { text, inlineMath, blockMath };

    Kind kind = Kind::text;
    QString content; // text with escaped dollars resolved, or a formula's source as written

    static MathSegment text(QString content) { return {Kind::text, std::move(content)}; }
    static MathSegment inlineMath(QString source) { return {Kind::inlineMath, std::move(source)}; }
    static MathSegment blockMath(QString source) { return {Kind::blockMath, std::move(source)}; }

    bool isMath() const { return kind != Kind::text; }
    bool operator==(const MathSegment&) const = default;

    struct Delimiter {
        QLatin1StringView opening;
        QLatin1StringView closing;
        Kind kind;
    };
    // Tried in this order at every position; the first that matches wins.
    static const std::array<Delimiter, 4> delimiters;

    struct Match {
        QStringView content; // views the text searched
        bool display = false;
        qsizetype end = 0; // just after the closing delimiter
    };

    // Never fails: whatever is not recognised stays text. No two text segments are adjacent and
    // none is empty.
    static QList<MathSegment> split(QStringView text);
    // The same walk without building segments: the plain text in pieces, in order (one segment may
    // come in several), and each formula.
    class Visitor {
    public:
        virtual ~Visitor() = default;
        virtual void text(QStringView piece) = 0;
        virtual void formula(const Match& formula) = 0;
    };
    static void visit(QStringView text, Visitor& visitor);
    static bool containsMath(QStringView text);
    static std::optional<Match> matchDelimited(QStringView text, qsizetype position);
    // Just after the code span opened by the backtick run at `position`, or just after that run
    // when nothing closes it.
    static qsizetype codeSpanEnd(QStringView text, qsizetype position);
    // Whether the content of a single-dollar span is a formula rather than prose.
    static bool looksLikeMath(QStringView content);
    static bool looksLikeCurrencyText(QStringView content);
};

} // namespace sorvel
