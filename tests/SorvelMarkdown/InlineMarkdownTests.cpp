/*
 * Checks how inline markdown becomes runs of text, each with style bits, a link and an object
 * index. A table of texts and expected runs drives the main test and is read again by the test
 * that parses into an existing list, so a new row reaches both. Further tests move marks across
 * scan groups and drop the source text after parsing. The last test gets the CommonMark examples
 * from a Node script, turns their HTML and the parser's runs into one flat form, and compares the
 * two.
 */
#include "SorvelMarkdown/Inline/InlineMarkdown.h"
#include "support/CaseNames.h"
#include "support/NodePeer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>

namespace sorvel {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// InlineRun and outside the unnamed one. Styles print as the raw bit sum.
void PrintTo(const InlineRun& run, std::ostream* os)
{
    *os << "{\"" << run.text.toStdString() << "\" " << run.styles;
    if (!run.link.isEmpty())
        *os << " link " << run.link.toStdString();
    // Zero is a valid object index, so only a negative one means that the run is no object.
    if (run.object >= 0)
        *os << " object " << run.object;
    *os << "}";
}

namespace {

// Each is a bit, so styles combine with |, as in S | E for text that is both strong and
// emphasized; 0 is plain text.
constexpr unsigned S = InlineRun::strong, E = InlineRun::emphasis, C = InlineRun::code, D = InlineRun::strikethrough;

struct Case {
    const char* name;
    QString text;
    QList<InlineRun> runs;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class InlineParse : public ::testing::TestWithParam<Case> {};

TEST_P(InlineParse, GivesTheRuns)
{
    EXPECT_EQ(InlineMarkdown::parse(GetParam().text), GetParam().runs) << GetParam().name;
}

// Expected runs leave out trailing fields: {"plain"} has no style, link or object. Neighbouring
// text of the same look is expected as one run, so "\\*x\\* &copy;" and what follows it give a
// single run although escapes and references are decoded inside it.
const Case cases[] = {
    {"empty", "", {}},
    {"plain", "plain", {{"plain"}}},
    {"block syntax stays text", "# x\n- y\n1. z\n> q\n```\n  ~~~\n---\n===\n[a]: /u\n    code\n| a |\n|---|",
     {{"# x\n- y\n1. z\n> q\n```\n  ~~~\n---\n===\n[a]: /u\n    code\n| a |\n|---|"}}},
    {"indents and runs of spaces stay", "  a    b\n    c  \n\td", {{"  a    b\n    c  \n\td"}}},
    {"blank lines stay", "a\n\n  \nb", {{"a\n\n  \nb"}}},
    {"raw html is text", "<b>x</b> <div>", {{"<b>x</b> <div>"}}},
    {"CR LF becomes LF", "a\r\n# b\rc", {{"a\n# b\nc"}}},
    {"emphasis", "*a* **b** ***c*** _d_ ~~e~~",
     {{"a", E}, {" "}, {"b", S}, {" "}, {"c", S | E}, {" "}, {"d", E}, {" "}, {"e", D}}},
    {"emphasis across a line break keeps the indent", "*a\n   b*", {{"a\n   b", E}}},
    {"code span", "`*x*` and ``a`b``", {{"*x*", C}, {" and "}, {"a`b", C}}},
    {"link", "[go *now*](https://example.com/a?b=1&amp;c) after",
     {{"go ", 0, "https://example.com/a?b=1&c"}, {"now", E, "https://example.com/a?b=1&c"}, {" after"}}},
    {"autolink", "<https://x.org>", {{"https://x.org", 0, "https://x.org"}}},
    {"image shows its description", "![a cat](cat.png)", {{"a cat"}}},
    {"hard breaks", "a  \nb\\\nc", {{"a  \nb\nc"}}},
    {"escapes and references", "\\*x\\* &copy; &#65; &#0; &bogus;", {{"*x* © A \uFFFD &bogus;"}}},
    {"list marker after a break stays text", "a\n- b\n  2. c", {{"a\n- b\n  2. c"}}},
    {"a line's trailing tab is kept once", "a\t\nb\t", {{"a\t\nb\t"}}},
    {"white space around a break before a line that shows nothing", "a \n  ![](x)  ", {{"a \n    "}}},
    // The link's opener is inside the image's destination, so only its end is met.
    {"a link whose start is passed over", "![](\n[)\na](u) b", {{"\na b"}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, InlineParse, ::testing::ValuesIn(cases), testing::CaseName());

TEST(InlineMarkdownObjects, OnlyTheGivenPositionsAreObjects)
{
    // A U+E000 already in the text stays a character; the given positions keep their own index.
    const QString text = QStringLiteral("\uE000 *\uE000* [\uE000](u) \uE000 &#xE000;");
    // Positions are QChar indexes into the markdown as written, marks included: 3 lies between the
    // stars, 7 between the brackets, 13 after the link. The U+E000 at 0 is not listed, and the one
    // at the end comes from a reference, so both stay text.
    const auto runs = InlineMarkdown::parse(text, {3, 7, 13});
    // The last field is the place in the position list, not in the text: position 7 is the second
    // entry and gives object 1. An object also takes the style or link around it.
    const QList<InlineRun> expected = {{"\uE000 "}, {"\uE000", E, {}, 0}, {" "}, {"\uE000", 0, "u", 1}, {" "},
                                       {"\uE000", 0, {}, 2}, {" \uE000"}};
    EXPECT_EQ(runs, expected);
    // Positions survive CR LF being folded.
    EXPECT_EQ(InlineMarkdown::parse(u"a\r\n\uE000", {3}), (QList<InlineRun>{{"a\n"}, {"\uE000", 0, {}, 0}}));
}

// Runs put in a list held in place are the runs of the returned list, whether they fit in its place
// or spill out of it, and replace what the list held.
TEST(InlineMarkdownInPlace, SameRunsAsTheReturnedList)
{
    struct WithObjects {
        QString text;
        QList<qsizetype> objects;
    };
    QList<WithObjects> texts = {{"", {}},           {"plain", {}},          {"\uE000", {0}},
                                {"a \uE000", {2}}, {"a \uE000 b", {2}},   {"*a* \uE000 b", {4}},
                                {"a\r\n\uE000", {3}}, {"\uE000\uE000\uE000", {0, 1, 2}}};
    for (const Case& c : cases)
        texts.append({c.text, {}});
    for (const auto& [text, objects] : std::as_const(texts)) {
        const QList<InlineRun> expected = InlineMarkdown::parse(text, objects);
        // The list starts with none, one or five stale runs; a parse that appended, or overwrote
        // only as many runs as it made, would leave some of them behind.
        for (const qsizetype held : {0, 1, 5}) {
            InlineRuns runs(held, InlineRun("stale"));
            InlineMarkdown::parse(SourceText(text), objects, runs);
            EXPECT_EQ(QList<InlineRun>(runs.begin(), runs.end()), expected) << text.toStdString() << " held " << held;
            // Moving has to carry the runs along both when they lie inside the list object and
            // when they lie in storage outside it.
            InlineRuns moved = std::move(runs);
            EXPECT_EQ(QList<InlineRun>(moved.begin(), moved.end()), expected) << text.toStdString() << " held " << held;
        }
    }
}

// Marks, CRs and surrogates are looked for eight characters at a time: each is found at every place
// in and across those groups, in a line and in a text that would otherwise be one plain run.
TEST(InlineMarkdownScan, FindsWhatItReadsWhereverItFalls)
{
    // Drops expected runs without text, since the parser gives none: at 0 there is nothing before
    // the code span, and at 17 nothing after it.
    const auto nonEmpty = [](QList<InlineRun> runs) {
        runs.removeIf([](const InlineRun& run) { return run.text.isEmpty(); });
        return runs;
    };
    // With 17 filler characters the mark visits each place of two whole groups and one beyond. At
    // 7, for example, the CR is the eighth character and its LF the ninth, so the pair is split
    // between groups.
    for (qsizetype at = 0; at <= 17; ++at) {
        const QString before(at, u'a'), after(17 - at, u'a');
        EXPECT_EQ(InlineMarkdown::parse(before + QStringLiteral("`b`") + after), nonEmpty({{before}, {"b", C}, {after}})) << at;
        EXPECT_EQ(InlineMarkdown::parse(before + QStringLiteral("\r\n") + after), nonEmpty({{before + u'\n' + after}})) << at;
        // A lone surrogate is read as it always was, as "?".
        EXPECT_EQ(InlineMarkdown::parse(before + QChar(0xD800) + after), nonEmpty({{before + u'?' + after}})) << at;
    }
}

// Runs share the text they were read from (or its copy with LF line ends): changing or dropping
// that text afterwards leaves them as they were.
TEST(InlineMarkdownSharing, RunsKeepTheirTextsWhenTheSourceChangesOrGoes)
{
    // The same text with LF and with CR LF must give equal runs. The reference makes the last run
    // " e&f", which appears nowhere in the source as one stretch.
    for (const QString& written : {QStringLiteral("a *b*\n  c `d` e&amp;f"), QStringLiteral("a *b*\r\n  c `d` e&amp;f")}) {
        const QList<InlineRun> expected = {{"a "}, {"b", E}, {"\n  c "}, {"d", C}, {" e&f"}};
        auto source = std::make_unique<QString>(written);
        const QList<InlineRun> fromString = InlineMarkdown::parse(*source);
        // A view has no share in the string's storage, so this parse must secure the characters in
        // its own way to outlive the string.
        const QList<InlineRun> fromView = InlineMarkdown::parse(QStringView(*source));
        // Qt strings are shared until written to: fill gives the source a buffer of its own when
        // others hold the old one, and they keep the old characters.
        source->fill(u'x');
        EXPECT_EQ(fromString, expected) << written.toStdString();
        EXPECT_EQ(fromView, expected) << written.toStdString();
        source.reset();
        EXPECT_EQ(fromString, expected) << written.toStdString();
        EXPECT_EQ(fromView, expected) << written.toStdString();
    }
}

// The CommonMark examples of the inline sections, where neither block context nor white space at
// line ends decides the result, compared as flat runs (text, emphasis, strong, code, link).
struct Flat {
    QString text;
    unsigned styles = 0;
    // Percent-decoded bytes rather than a string, because decoded escapes need not form valid
    // UTF-8.
    QByteArray link;
    bool operator==(const Flat&) const = default;
};


// Applied to the links of both sides, so that the spelling of an address does not matter: "%C3%A4"
// and "ä" both become the bytes C3 A4.
QByteArray normalizedLink(const QString& link)
{
    return QByteArray::fromPercentEncoding(link.toUtf8());
}

// Brings both sides to one form: spaces and tabs around breaks go, neighbours with equal style and
// link are joined, and spaces at the outer ends are cut. {"a  \nb"} and {"c"}, both plain, become
// {"a\nbc"}. It takes the list by value because it edits the runs.
QList<Flat> flatten(QList<Flat> runs)
{
    static const QRegularExpression aroundBreaks(QStringLiteral("[ \\t]*\\n[ \\t]*"));
    QList<Flat> out;
    for (auto& run : runs) {
        run.text.replace(aroundBreaks, QStringLiteral("\n"));
        // Two tags side by side leave an empty run between them; kept, it would stop the runs
        // around it from being joined.
        if (run.text.isEmpty())
            continue;
        if (!out.isEmpty() && out.last().styles == run.styles && out.last().link == run.link)
            out.last().text += run.text;
        else
            out.append(run);
    }
    // first() and last() need a non-empty list.
    if (!out.isEmpty()) {
        while (out.first().text.startsWith(u' '))
            out.first().text.remove(0, 1);
        while (out.last().text.endsWith(u' '))
            out.last().text.chop(1);
    }
    return out;
}

QString unescapeHtml(QString text)
{
    text.replace(QLatin1StringView("&lt;"), QLatin1StringView("<"));
    text.replace(QLatin1StringView("&gt;"), QLatin1StringView(">"));
    text.replace(QLatin1StringView("&quot;"), QLatin1StringView("\""));
    // The ampersand must come last: "&amp;lt;" stands for the text "&lt;", and decoding it first
    // would turn that into "<".
    text.replace(QLatin1StringView("&amp;"), QLatin1StringView("&"));
    return text;
}

// Nothing when the HTML holds a tag inline markdown here does not make.
std::optional<QList<Flat>> flatRunsOfHtml(const QString& html)
{
    static const QRegularExpression tag(QStringLiteral("<(/?)([a-z]+)([^>]*)>"));
    static const QRegularExpression href(QStringLiteral("href=\"([^\"]*)\""));
    QList<Flat> runs;
    // Counts open tags, since the same one can nest: in <em>a <em>b</em> c</em> the first closing
    // tag brings the depth from 2 to 1, and " c" stays emphasized.
    int depth[3] = {0, 0, 0}; // strong, emphasis, code
    unsigned styles = 0;
    QStringList links;
    qsizetype at = 0;
    // Adds the text from the last tag up to end, with the styles and link in force there. It reads
    // them by reference, so it has to run before the tag at end changes them.
    auto text = [&](qsizetype end) {
        runs.append({unescapeHtml(html.sliced(at, end - at)), styles,
                     links.isEmpty() ? QByteArray() : normalizedLink(links.last())});
    };
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        text(m.capturedStart());
        at = m.capturedEnd();
        const bool closing = !m.captured(1).isEmpty();
        const QString name = m.captured(2);
        const unsigned style = name == "em" ? E : name == "strong" ? S : name == "code" ? C : 0;
        if (style) {
            int& d = depth[style == S ? 0 : style == E ? 1 : 2];
            d += closing ? -1 : 1;
            styles = d > 0 ? styles | style : styles & ~style;
        }
        else if (name == "a" && closing)
            links.removeLast();
        else if (name == "a")
            links.append(unescapeHtml(href.match(m.captured(3)).captured(1)));
        else if (name == "br")
            continue;
        else
            return std::nullopt;
    }
    // The loop adds text only when it meets a tag, so what follows the last one is still due.
    text(html.size());
    return flatten(runs);
}

TEST(InlineMarkdownCommonMark, InlineSectionsMatchTheSpecification)
{
    const testing::NodePeer peer(QStringLiteral("commonmark-examples.cjs"));
    if (const auto reason = peer.unavailableReason(QStringLiteral("commonmark-spec"))) {
        // Where peers are required, a missing script or package fails the test instead of skipping
        // it.
        if (testing::peersRequired())
            FAIL() << reason->toStdString();
        GTEST_SKIP() << reason->toStdString();
    }
    const QByteArray output = peer.run({});
    const QJsonArray examples = QJsonDocument::fromJson(output).array();
    // Output that is not JSON parses to an empty array, which would otherwise pass with nothing
    // compared.
    ASSERT_GT(examples.size(), 600);

    const QStringList sections = {"Backslash escapes", "Entity and numeric character references", "Code spans",
                                  "Emphasis and strong emphasis", "Links", "Autolinks", "Hard line breaks",
                                  "Soft line breaks", "Textual content"};
    // Accepts HTML that is exactly one paragraph: the lookahead refuses a second <p> anywhere
    // inside. Group 1 is the inner HTML.
    static const QRegularExpression paragraph(QStringLiteral("^<p>((?:(?!<p>)[\\s\\S])*)</p>\\n$"));
    // Finds link reference definitions, which only a block parser resolves; the parser tested here
    // leaves "[a]: /u" as text.
    static const QRegularExpression definition(QStringLiteral("(^|\\n) {0,3}\\[[^\\]]+\\]:"));
    static const QRegularExpression rawHtml(QStringLiteral("<(?![A-Za-z][A-Za-z0-9+.-]{1,31}:[^<>\\s]*>)"
                                                           "(?![A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]+@[A-Za-z0-9.-]+>)[A-Za-z/!?]"));
    int compared = 0;
    QStringList failures;
    for (const auto& value : examples) {
        const QJsonObject example = value.toObject();
        QString markdown = example["markdown"].toString();
        const auto html = paragraph.match(example["html"].toString());
        // The spec's HTML writes tabs as arrows.
        if (!sections.contains(example["section"].toString()) || !html.hasMatch() || markdown.contains(u'\t') ||
            html.captured(1).contains(QChar(0x2192)) ||
            markdown.contains(u'~') || definition.match(markdown).hasMatch() || rawHtml.match(markdown).hasMatch())
            continue;
        const auto expected = flatRunsOfHtml(html.captured(1));
        if (!expected)
            continue;
        markdown.chop(1); // the example's final line end ends the paragraph
        QList<Flat> ours;
        for (const auto& run : InlineMarkdown::parse(markdown))
            ours.append({run.text.toString(), run.styles, normalizedLink(run.link)});
        ++compared;
        if (flatten(ours) != *expected) {
            failures.append(QString::number(example["number"].toInt()));
        }
    }
    // Guards the filters above: if they let too few examples through, an empty failure list would
    // prove little.
    EXPECT_GT(compared, 220);
    EXPECT_TRUE(failures.isEmpty()) << compared << " compared; failing examples: " << failures.join(", ").toStdString();
}

} // namespace
} // namespace sorvel
