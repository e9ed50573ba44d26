/*
 * Tests the search over OCR pages, the excerpt shown with a hit, and the plain text taken from a
 * page's markdown. The search cases go through a helper that turns a list of markdown strings into
 * numbered pages, so an expected page number follows from a string's place in the list. The
 * excerpt cases call the excerpt function directly with a text and a query. Plain text is checked
 * twice: against a short table of exact results, and against reference HTML that a Node script
 * delivers.
 */
#include "SorvelFeatureDocuments/OcrReader/OcrSearch.h"
#include "support/NodePeer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <gtest/gtest.h>

using namespace sorvel;

namespace {

OcrPage page(const QString& markdown)
{
    OcrPage made;
    made.markdown = markdown;
    return made;
}

// Numbers and pages are built in step, since the search pairs them by position. The default limit
// of 200 is the one the limit test below counts against.
QList<OcrSearchHit> search(const QStringList& markdowns, const QString& query, qsizetype limit = 200)
{
    QList<OcrPage> pages;
    QList<qint64> numbers;
    for (const QString& markdown : markdowns) {
        pages.append(page(markdown));
        // The size is read before the append, so the first page becomes 11 and the second 12.
        // Starting away from 0 and 1 keeps a page number from being mistaken for a list index.
        numbers.append(numbers.size() + 11);
    }
    return searchOcrPages(pages, numbers, query, limit);
}

QString repeated(const QString& text, int times)
{
    QString joined;
    for (int k = 0; k < times; ++k)
        joined += text;
    return joined;
}

} // namespace

// The query is normalised like the page: capitals, accents, soft hyphens and outer white space
// make no difference, and a query that is blank after trimming finds nothing. Matches do not
// overlap, so "aa" in "aaaa" is found at 0 and at 2 but not at 1.
TEST(OcrSearch, FindsEveryOccurrenceInItsNormalisedForm)
{
    const struct {
        const char* name;
        QString page;
        QString query;
        qsizetype hits;
    } cases[] = {
        {"hyphenated across a line end", QStringLiteral("The photo-\nsynthesis of plants"), QStringLiteral("PHOTOSYNTHESIS"), 1},
        {"soft hyphen and zero-width space", QStringLiteral("mito\u00ADchon\u200Bdria"), QStringLiteral("mitochondria"), 1},
        {"accents and capitals", QStringLiteral("Le café crème"), QStringLiteral("CAFE CREME"), 1},
        {"white space runs", QStringLiteral("cell\n\n  wall"), QStringLiteral(" cell wall "), 1},
        {"no overlap", QStringLiteral("aaaa"), QStringLiteral("aa"), 2},
        {"markdown markers ignored", QStringLiteral("**bold** and _it_"), QStringLiteral("bold and it"), 1},
        {"blank query", QStringLiteral("text"), QStringLiteral(" \n "), 0},
        {"image target not searched", QStringLiteral("![alt](img-1.png) rest"), QStringLiteral("img-1"), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(search({c.page}, c.query).size(), c.hits) << c.name;

    // The first page has no match, so the three hits must carry the second page's number, 11 + 1 =
    // 12. The match index starts at 0 within the page, and the id joins the two, giving "12:0",
    // "12:1" and "12:2".
    const auto hits = search({QStringLiteral("x"), QStringLiteral("cell, cell and cell")}, QStringLiteral("Cell"));
    // An assertion rather than an expectation, because the loop below indexes three hits.
    ASSERT_EQ(hits.size(), 3);
    for (qsizetype k = 0; k < 3; ++k) {
        EXPECT_EQ(hits[k].pageNumber, 12);
        EXPECT_EQ(hits[k].matchIndexInPage, k);
        EXPECT_EQ(hits[k].id(), QStringLiteral("12:%1").arg(k));
        EXPECT_EQ(hits[k].excerpt, QStringLiteral("cell, cell and cell"));
    }
}

TEST(OcrSearch, StopsAtTheLimitAndSkipsPagesWithoutANumber)
{
    // Five pages of 50 matches offer 250 hits. The limit of 200 is used up exactly at the end of
    // the fourth page, so the last hit is on page 11 + 3 = 14 with index 49.
    const QString fifty = repeated(QStringLiteral("atp "), 50);
    const auto hits = search({fifty, fifty, fifty, fifty, fifty}, QStringLiteral("atp"));
    ASSERT_EQ(hits.size(), 200);
    EXPECT_EQ(hits.back().pageNumber, 14);
    EXPECT_EQ(hits.back().matchIndexInPage, 49);
    // A limit of zero means no hits, not an unlimited search.
    EXPECT_TRUE(search({fifty}, QStringLiteral("atp"), 0).isEmpty());

    // Two pages but a single number: the page left without one is passed over, although it
    // contains the query.
    const QList<OcrPage> pages = {page(QStringLiteral("atp")), page(QStringLiteral("atp"))};
    EXPECT_EQ(searchOcrPages(pages, {5}, QStringLiteral("atp"), 10).size(), 1) << "the second page has no number";
}

TEST(OcrSearch, ExcerptShowsAWindowAroundTheFirstOccurrence)
{
    // Longer than the window on either side, so that both ends have to be cut: 70 characters stay
    // before the match and 110 after its end.
    const QString before = repeated(QStringLiteral("b"), 200);
    const QString after = repeated(QStringLiteral("a"), 200);
    const QChar ellipsis(0x2026);
    const struct {
        const char* name;
        QString text;
        QString query;
        // An ellipsis stands only at an end where text was cut off. With ten characters before the
        // match there is none in front. When the query matches only across a joined hyphen, no
        // place in the written text can be centred on, and the excerpt is the first 110
        // characters.
        QString excerpt;
    } cases[] = {
        {"in the middle", before + QStringLiteral("MATCH") + after, QStringLiteral("match"),
         ellipsis + repeated(QStringLiteral("b"), 70) + QStringLiteral("MATCH") + repeated(QStringLiteral("a"), 110) + ellipsis},
        {"near the start", repeated(QStringLiteral("b"), 10) + QStringLiteral("MATCH") + after, QStringLiteral("match"),
         repeated(QStringLiteral("b"), 10) + QStringLiteral("MATCH") + repeated(QStringLiteral("a"), 110) + ellipsis},
        {"only in the normalised form", QStringLiteral("photo-\nsynthesis ") + after, QStringLiteral("photosynthesis"),
         (QStringLiteral("photo- synthesis ") + after).left(110) + ellipsis},
        {"accents ignored, text as written", QStringLiteral("Le café"), QStringLiteral("CAFE"), QStringLiteral("Le café")},
        {"white space collapsed", QStringLiteral("  a\n\tb  "), QStringLiteral("b"), QStringLiteral("a b")},
        {"empty page", QStringLiteral(" \n"), QStringLiteral("x"), QStringLiteral("No text preview.")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ocrSearchExcerpt(c.text, c.query), c.excerpt) << c.name;

    // Characters are user-perceived ones: a flag before the match counts once.
    const QString flag = QStringLiteral("\U0001F1EB\U0001F1F7");
    // Each flag takes four UTF-16 units. Counting units would keep 70 / 4 = 17.5 flags and split
    // one in half, while counting characters keeps 70 whole flags. No ellipsis follows, because
    // the match ends the text.
    EXPECT_EQ(ocrSearchExcerpt(repeated(flag, 80) + QStringLiteral("x"), QStringLiteral("x")),
              ellipsis + repeated(flag, 70) + QStringLiteral("x"));
}

// An image goes together with its alternative text, so a page holding just an image becomes empty.
// Table cells are joined by a space and rows by a line break, and raw HTML tags are kept as
// ordinary text.
TEST(OcrPlainText, DropsImagesAndMarkupAndKeepsTheText)
{
    const struct {
        QString markdown;
        QString plain;
    } cases[] = {
        {QStringLiteral("![Figure](img-0.jpeg)\nCells **divide** by *mitosis*."), QStringLiteral("Cells divide by mitosis.")},
        {QStringLiteral("# Heading\n\n- one\n- two"), QStringLiteral("Heading\none\ntwo")},
        {QStringLiteral("See [the link](https://example.com) &amp; `code`"), QStringLiteral("See the link & code")},
        {QStringLiteral("| A | B |\n|---|---|\n| 1 | 2 |"), QStringLiteral("A B\n1 2")},
        {QStringLiteral("x <b>bold</b> y"), QStringLiteral("x <b>bold</b> y")},
        {QStringLiteral("![only](img.png)"), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ocrPlainText(c.markdown), c.plain) << c.markdown.toStdString();
}

// The reference examples of CommonMark: the plain text holds the text content of the reference
// HTML, in order (white space aside, where block elements meet).
TEST(OcrPlainText, MatchesTheTextContentOfTheCommonMarkExamples)
{
    const sorvel::testing::NodePeer peer(QStringLiteral("commonmark-examples.cjs"));
    // Without the peer the test is skipped, unless the run demands peers; then the same reason
    // makes it fail, so the comparison cannot drop out unnoticed.
    if (const auto reason = peer.unavailableReason(QStringLiteral("commonmark-spec"))) {
        if (sorvel::testing::peersRequired())
            FAIL() << reason->toStdString();
        GTEST_SKIP() << reason->toStdString();
    }
    const QJsonArray examples = QJsonDocument::fromJson(peer.run({})).array();
    // Output that is not valid JSON parses to an empty array, which stops the test here.
    ASSERT_GT(examples.size(), 600);
    static const QRegularExpression space(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    // Works on its own copy of the text. Removing white space altogether also means that a lost
    // space between two words goes unnoticed by this test.
    const auto squeezed = [](QString text) { return text.remove(space); };
    // Raw HTML stays text here but is markup to the reference, so those examples prove nothing; images
    // are dropped before parsing; the CommonMark examples draw tabs as arrows.
    static const QRegularExpression markup(QStringLiteral("<[A-Za-z/!?]|!\\[|\\t"));
    int compared = 0;
    QStringList failures;
    for (const auto& value : examples) {
        const QJsonObject example = value.toObject();
        const QString markdown = example["markdown"].toString();
        if (markup.match(markdown).hasMatch() || example["html"].toString().contains(QChar(0x2192)))
            continue;
        const QString expected = QTextDocumentFragment::fromHtml(example["html"].toString()).toPlainText();
        ++compared;
        if (squeezed(ocrPlainText(markdown)) != squeezed(expected))
            failures.append(QString::number(example["number"].toInt()));
    }
    // Guards the filter above: if it skipped too many examples, a low failure count would mean
    // little.
    EXPECT_GT(compared, 350);
    // Fewer than one in twenty may differ. With 400 compared that allows at most 19 failures, and
    // the message lists the numbers of the examples that differ.
    EXPECT_LT(failures.size(), compared / 20) << failures.join(u' ').toStdString();
}
