/*
 * Checks how a card's sides pass between stored HTML, the plain text an editor shows and the JSON
 * document that a save sends, along with the parsing of tags. The tables pair an input with its
 * exact expected output and run it through functions of FlashcardPlainText. The last test sends a
 * document through a repository to a loopback server and compares the body with the same
 * exampleDocument that the pure conversion is held to, so both ends must agree on one text.
 */
#include "SorvelData/DocumentStores/CardsStore.h"
#include "SorvelData/Repositories/LiveFlashcardsRepository.h"
#include "SorvelData/Repositories/QuickStatsCache.h"
#include "SorvelData/Rest/RestService.h"
#include "SorvelData/Rest/TokenProvider.h"
#include "SorvelDomain/Core/BuildConfig.h"
#include "SorvelFeatureFlashcards/CardEditor/FlashcardPlainText.h"
#include "support/LoopbackServer.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace sorvel;

namespace {

// Sides left out stay nullopt, a missing side rather than an empty one, so a case can check how a
// card without a question is treated.
Flashcard sides(std::optional<QString> question, std::optional<QString> answer = std::nullopt,
                std::optional<QString> extras = std::nullopt)
{
    Flashcard card;
    card.id = QStringLiteral("c1");
    card.questionHTML = std::move(question);
    card.answerHTML = std::move(answer);
    card.extrasHTML = std::move(extras);
    return card;
}

// The document of the question "Question", the answer "Answer" and a line feed, and no extras.
const char* const exampleDocument =
    R"({"content":[{"attrs":{"sectionType":"front"},"content":[{"content":[{"text":"Question","type":"text"}],"type":"paragraph"}],"type":"section"},{"attrs":{"sectionType":"back"},"content":[{"content":[{"text":"Answer","type":"text"}],"type":"paragraph"},{"type":"paragraph"}],"type":"section"},{"attrs":{"sectionType":"extras"},"content":[],"type":"section"}],"type":"doc"})";

} // namespace

// A card is editable when its sides hold nothing that plain text would lose. Any one of the three
// sides can rule it out, tag names match in either case (IMG, Table), and whole names are matched,
// so imgx and undata-blanked pass. The word data-blank rules a card out even as ordinary text: the
// check errs towards refusing. Bold, links and lists pass.
TEST(FlashcardPlainText, OnlyPlainCardsAreEditable)
{
    const struct {
        Flashcard card;
        bool editable;
    } cases[] = {
        {sides("<p>Q</p>", "<p>A</p>", "<IMG src=x>"), false},
        {sides("<p>What does data-blank mean?</p>"), false},
        {sides("<pre>x</pre>"), false},
        {sides("<p>a</p>", "<Table><tr><td>1</td></tr></table>"), false},
        {sides(std::nullopt, "<audio src=a>"), false},
        {sides("<p><code>x</code></p>"), false},
        {sides("<math><mi>x</mi></math>"), false},
        {sides("<span data-blank=\"1\">x</span>"), false},
        {sides("<p><b>bold</b> <i>it</i><br></p><ul><li><a href=\"https://a\">l</a></li></ul><h2>h</h2><span>s</span>"), true},
        {sides("<p>an image tag reads <imgx> and precode</p>", "<p>undata-blanked</p>"), true},
        {sides(std::nullopt), true},
        // Text that is not valid UTF-16 hides nothing.
        {sides(QStringLiteral("<p>a") + QChar(0xD800) + QStringLiteral("</p><img src=x>")), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FlashcardPlainText::isEditable(c.card), c.editable) << c.card.questionHTML.value_or("-").toStdString();
}

// Block ends and br become line feeds, an empty paragraph adds no blank line, and each line is
// trimmed, no-break spaces included. References are decoded once, so &amp;lt; ends as &lt; and not
// as a less-than sign.
TEST(FlashcardPlainText, HTMLBecomesEditableText)
{
    const struct {
        const char16_t* html;
        const char16_t* text;
    } cases[] = {
        {u"<p>A &amp; B</p><p></p><p>C<br/>D</p>", u"A & B\nC\nD"},
        {u"<p><br></p>", u""},
        {u"<h1>T</h1><div>  x\t</div><li>y</li><BR >z", u"T\nx\ny\nz"},
        {u"<p>&NBSP;a&nbsp;</p><p>&LT;&Gt;&quot;&#39;&apos;</p>", u"a\n<>\"''"},
        // Every other reference too, so an untouched side keeps its letters when saved.
        {u"<p>caf&eacute; &#8211; &hellip;</p>", u"café – …"},
        {u"a\r\nb\u2028c\u0085d\u00A0\u00A0\ne", u"a\nb\nc\nd\ne"},
        {u"<p>&amp;lt;</p>", u"&lt;"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FlashcardPlainText::textFromHTML(QString::fromUtf16(c.html)), QString::fromUtf16(c.text))
            << QString::fromUtf16(c.html).toStdString();
    // A lone surrogate reads as the replacement character, and the tags around it still go.
    EXPECT_EQ(FlashcardPlainText::textFromHTML(QStringLiteral("<p>a") + QChar(0xDC00) + QStringLiteral("&lt;</p><p>b</p>")),
              QStringLiteral("a") + QChar(QChar::ReplacementCharacter) + QStringLiteral("<\nb"));
}

// Each line becomes one paragraph and an empty line becomes a paragraph holding a br. A carriage
// return and a line feed each split here, which is why x\r\ny gains an empty paragraph in the
// middle. Spaces at the ends of a line are kept, unlike in textFromHTML.
TEST(FlashcardPlainText, TextBecomesParagraphs)
{
    const struct {
        const char16_t* text;
        const char16_t* html;
    } cases[] = {
        {u"", u"<p><br></p>"},
        {u"a < b\n\nc", u"<p>a &lt; b</p><p><br></p><p>c</p>"},
        {u"line\n", u"<p>line</p><p><br></p>"},
        {u"x\r\ny", u"<p>x</p><p><br></p><p>y</p>"},
        {u"  \"q\" & 'a' > ", u"<p>  &quot;q&quot; &amp; &#39;a&#39; &gt; </p>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FlashcardPlainText::htmlFromText(QString::fromUtf16(c.text)), QString::fromUtf16(c.html));
    // Once saved, a side with a reference beyond the seven shows its letters, not the reference.
    const QString side = QStringLiteral("<p>caf&eacute;</p>");
    EXPECT_EQ(FlashcardPlainText::htmlFromText(FlashcardPlainText::textFromHTML(side)), QStringLiteral("<p>café</p>"));
}

TEST(FlashcardPlainText, TagsTextBecomesTags)
{
    // Split at the commas this gives a, b, a, an empty piece and c; pieces are trimmed, empty ones
    // are dropped and a repeated tag keeps its first place.
    EXPECT_EQ(FlashcardPlainText::parseTags(QStringLiteral("a, b,\n a ,,c")), (QList<QString>{"a", "b", "c"}));
    EXPECT_EQ(FlashcardPlainText::parseTags(QStringLiteral(" , \n,\t,")), QList<QString>{});
    // A semicolon does not separate tags, and case counts when repeats are removed.
    EXPECT_EQ(FlashcardPlainText::parseTags(QStringLiteral("Bio::Cell; x, bio::cell")),
              (QList<QString>{"Bio::Cell; x", "bio::cell"}));
}

TEST(FlashcardPlainText, TheDocumentHoldsThreeSectionsOfParagraphs)
{
    // Strings are compared, so key order and spacing count as well as structure. The line feed
    // that ends the answer gives a last paragraph without content, while empty extras give a
    // section with no paragraph at all.
    EXPECT_EQ(FlashcardPlainText::documentJSON("Question", "Answer\n", ""), QString::fromUtf8(exampleDocument));

    // A lone carriage return stays inside its line in the document; the HTML splits there.
    const QJsonArray paragraphs = FlashcardPlainText::paragraphNodes(QStringLiteral("a\rb\r\nc/d"));
    // Two paragraphs, not three: a carriage return with its line feed is one break here, unlike in
    // htmlFromText.
    ASSERT_EQ(paragraphs.size(), 2);
    EXPECT_EQ(paragraphs[0]["content"][0]["text"].toString(), QStringLiteral("a\rb"));
    EXPECT_EQ(FlashcardPlainText::htmlFromText(QStringLiteral("a\rb")), QStringLiteral("<p>a</p><p>b</p>"));
    const QString document = *FlashcardPlainText::documentJSON("a/b", "", "");
    EXPECT_TRUE(document.contains(QStringLiteral("\"text\":\"a/b\""))) << "slashes stay unescaped";

    // Text that cannot be written as UTF-8 gives no document.
    EXPECT_EQ(FlashcardPlainText::documentJSON(QString(QChar(0xD800)), "", ""), std::nullopt);
}

TEST(FlashcardPlainText, OneSaveSendsTheDocumentAsItsDoc)
{
    sorvel::testing::LoopbackServer server;
    server.respond("POST", "/api/flashcard-set/s1/flashcard", 200, R"({"ok":true,"created":true})");
    BuildConfig config;
    config.environment = BuildConfig::EnvironmentName::development;
    // Points the service at the loopback server, whose canned path carries the set id s1 that
    // saveCard is given below.
    config.apiBaseURL = server.baseUrl();
    auto clock = std::make_shared<ManualClock>();
    RestService rest(config, FunctionTokenProvider::make([](bool) { return std::optional<QString>("token"); }),
                     QStringLiteral("test-1.0"), Clock::system());
    LiveFlashcardsRepository repository(CardsStore(QStringLiteral("u1"), HostedServices::shared(), Clock::system()),
                                        std::make_shared<QuickStatsCache>(clock), rest,
                                        clock);
    const QString document = *FlashcardPlainText::documentJSON("Question", "Answer\n", "");
    repository.saveCard("s1", "c1", document, {"bio"});

    // Read without waiting, so saveCard must have finished its request when it returns. The assert
    // also guards the dereference of lastRequest().
    ASSERT_EQ(server.requestCount(), 1u);
    const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(server.lastRequest()->body)).object();
    const QJsonObject card = body["flashcard"].toObject();
    // The document travels as a nested object: had it been sent as a string, toObject() would give
    // an empty object and the compact text would differ.
    EXPECT_EQ(QJsonDocument(card["doc"].toObject()).toJson(QJsonDocument::Compact), QByteArray(exampleDocument));
    EXPECT_EQ(card["id"].toString(), QStringLiteral("c1"));
    EXPECT_EQ(card["tags"].toArray(), QJsonArray{"bio"});
}
