// The inline reader against md4c, through the reader it replaced, on generated text: the same runs.
#include "Md4cInlineReference.h"
#include "SorvelMarkdown/Inline/InlineMarkdown.h"

#include <gtest/gtest.h>
#include <random>

namespace sorvel {
namespace {

// What the span rules react to, alone and in the combinations that make spans, with plain text,
// Unicode white space and punctuation, a surrogate pair, a lone surrogate, NUL, CR and the
// stand-in of an embedded object.
const QStringList pieces = {
    "*", "*", "_", "_", "~", "`", "`", "[", "]", "(", ")", "<", ">", "!", "\\", "&", ";", "#", " ", " ", " ", "\t",
    "\n", "\n", "a", "a", "b", "bc", "1", ":", "/", ".", "@", "\"", "'", "-", "+", "=", "|", QString(QChar(0xA0)),
    QString(QChar(0x3000)), QString(QChar(0xA1)), QString(QChar(0x2014)), QString(QChar(0x201C)), QString(QChar(0xE9)),
    QString(QChar(0x301)), QStringLiteral("\U0001F600"), QString(QChar(0xE000)), QString(QChar(0xE000)),
    QString(QChar(0xD800)), QString(QChar(0)), "\r", "&amp;", "&#65;", "&#x41;", "&#0;", "&bogus;", "http://x.y",
    "a@b.co", "](u)", "](<u v>)", "](u \"t\")", "](\n", "![", "``", "**", "__", "~~", "  \n", "\\\n", "\n\n",
    "\n- ", "\n1. ", "\n# ", "\n> ", "\n    ", "\n=", "[x]", "<http://a>", "<a@b.c>", "\\*", "\\[", "*a*", "_a_",
    "**a**", "`a`",
};

QString generated(std::mt19937& random)
{
    std::uniform_int_distribution<int> count(1, 40);
    std::uniform_int_distribution<qsizetype> piece(0, pieces.size() - 1);
    QString text;
    for (int n = count(random); n > 0; --n)
        text += pieces[piece(random)];
    return text;
}

struct Flat {
    QChar c;
    unsigned styles;
    QString link;
    int object;
    bool operator==(const Flat&) const = default;
};

std::vector<Flat> flat(const QList<InlineRun>& runs)
{
    std::vector<Flat> out;
    for (const auto& run : runs)
        for (const QChar c : run.text)
            out.push_back({c, run.styles, run.link, run.object});
    return out;
}

// Spaces and tabs next to a line end or at either end dropped: where md4c's line ends could not
// all be told apart, the old reader put them back by a guess.
std::vector<Flat> withoutBreakSpace(std::vector<Flat> chars)
{
    const auto blank = [](const Flat& f) { return f.object < 0 && (f.c == u' ' || f.c == u'\t'); };
    std::vector<bool> drop(chars.size(), false);
    for (size_t k = 0; k < chars.size(); ++k) {
        if (chars[k].c != u'\n' && k != 0 && k + 1 != chars.size())
            continue;
        for (size_t j = k + 1; j < chars.size() && blank(chars[j]); ++j)
            drop[j] = true;
        for (size_t j = k; j-- > 0 && blank(chars[j]);)
            drop[j] = true;
        if (k == 0 && blank(chars[0]))
            drop[0] = true;
        if (k + 1 == chars.size() && blank(chars[k]))
            drop[k] = true;
    }
    std::vector<Flat> out;
    for (size_t k = 0; k < chars.size(); ++k)
        if (!drop[k])
            out.push_back(chars[k]);
    return out;
}

std::string escaped(QString text)
{
    return text.replace(QChar(0), QStringLiteral("\\0"))
        .replace(u'\n', QStringLiteral("\\n"))
        .replace(u'\r', QStringLiteral("\\r"))
        .replace(u'\t', QStringLiteral("\\t"))
        .toStdString();
}

std::string described(const QList<InlineRun>& runs)
{
    std::string out;
    for (const auto& run : runs) {
        out += "{\"" + escaped(run.text.toString()) + "\" " + std::to_string(run.styles);
        if (!run.link.isEmpty())
            out += " link " + run.link.toStdString();
        if (run.object >= 0)
            out += " object " + std::to_string(run.object);
        out += "} ";
    }
    return out;
}

// Whether the runs of a text with objects at those positions are md4c's (wholly, or where md4c's
// line ends could not all be told apart, as far as they can be compared); counts the latter.
::testing::AssertionResult givesMd4cRuns(const QString& text, const QList<qsizetype>& objects, int& guessed)
{
    bool approximate = false;
    const QList<InlineRun> expected = testing::md4cInlineReference(text, objects, approximate);
    const QList<InlineRun> actual = InlineMarkdown::parse(text, objects);
    if (approximate)
        ++guessed;
    if (approximate ? withoutBreakSpace(flat(actual)) == withoutBreakSpace(flat(expected)) : actual == expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "text: " << escaped(text) << "\nours: " << described(actual)
                                         << "\nmd4c: " << described(expected);
}

TEST(InlineMarkdownReference, GivesMd4cRunsOnGeneratedText)
{
    std::mt19937 random(48);
    std::bernoulli_distribution isObject(0.7);
    int guessed = 0;
    for (int n = 0; n < 6000; ++n) {
        const QString text = generated(random);
        QList<qsizetype> objects;
        for (qsizetype k = 0; k < text.size(); ++k)
            if (text[k] == QChar(0xE000) && isObject(random))
                objects.append(k);
        ASSERT_TRUE(givesMd4cRuns(text, objects, guessed));
    }
    EXPECT_LT(guessed, 60); // nearly all texts are compared whole
}

// Text that nothing but its objects' stand-ins breaks up (block syntax at line starts, indents,
// blank lines, trailing spaces, stand-ins that are no object) reads as md4c reads it too.
TEST(InlineMarkdownReference, GivesMd4cRunsAroundObjectsInPlainText)
{
    const QStringList plain = {" ", "  ", "\t", "\n", "\n\n", "a", "bc", "1", "#", "-", "+", "=", "|", ".", ":",
                               QString(QChar(0xA0)), QString(QChar(0xE9)), QString(QChar(0xE000)), QString(QChar(0xE000)),
                               QString(QChar(0xE000)), "\n- ", "\n1. ", "\n# ", "\n    ", "\n=", "  \n"};
    std::mt19937 random(7);
    std::uniform_int_distribution<int> count(1, 16);
    std::uniform_int_distribution<qsizetype> piece(0, plain.size() - 1);
    std::bernoulli_distribution isObject(0.8);
    int guessed = 0;
    for (int n = 0; n < 3000; ++n) {
        QString text;
        for (int k = count(random); k > 0; --k)
            text += plain[piece(random)];
        QList<qsizetype> objects;
        for (qsizetype k = 0; k < text.size(); ++k)
            if (text[k] == QChar(0xE000) && isObject(random))
                objects.append(k);
        ASSERT_TRUE(givesMd4cRuns(text, objects, guessed));
    }
    EXPECT_LT(guessed, 300);
}

} // namespace
} // namespace sorvel
