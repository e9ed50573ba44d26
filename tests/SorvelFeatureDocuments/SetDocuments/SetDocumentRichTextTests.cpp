/*
 * Checks the conversion between a document's node tree and plain text in both directions.
 * Hand-written cases fix how blocks become text and how text splits into paragraphs. A randomised
 * test then joins the two, turning generated documents into text and back and predicting which of
 * them come out equal.
 */
#include "SorvelFeatureDocuments/SetDocuments/SetDocumentRichText.h"

#include "SorvelDomain/Foundation/Clock.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

namespace sorvel {
namespace {

// Bad JSON in a case is reported as a failure and yields an empty object, so the test carries on
// without dereferencing a missing value.
AnyCodable::Object object(const char* json)
{
    const auto parsed = AnyCodable::parse(QString::fromUtf8(json));
    EXPECT_TRUE(parsed && parsed->asObject()) << json;
    return parsed && parsed->asObject() ? *parsed->asObject() : AnyCodable::Object();
}

struct PlainTextCase {
    const char* name;
    const char* doc;
    const char* text;
};

class DocPlainText : public ::testing::TestWithParam<PlainTextCase> {};

TEST_P(DocPlainText, ReadsTheBlocks)
{
    EXPECT_EQ(SetDocumentRichText::plainTextFromDoc(object(GetParam().doc)), QString::fromUtf8(GetParam().text));
}

// Each top-level block is trimmed, empty ones are skipped and the rest are joined by a blank line,
// so an empty paragraph between "Hello" and "Title" adds nothing. Inside a block the text runs
// together with no separator, which is why two list items give "ab"; only a hard break adds a line
// feed. Nodes of the wrong shape, such as the number 7 or text that is not a string, are passed
// over without stopping the rest.
INSTANTIATE_TEST_SUITE_P(
    Cases, DocPlainText,
    ::testing::Values(
        PlainTextCase{"empty block leaves no extra blank line",
                      R"({"type":"doc","content":[{"type":"paragraph","content":[{"type":"text","text":"Hello"}]},
                          {"type":"paragraph"},
                          {"type":"heading","attrs":{"level":1},"content":[{"type":"text","text":"Title"}]}]})",
                      "Hello\n\nTitle"},
        PlainTextCase{"hard break",
                      R"({"type":"doc","content":[{"type":"paragraph","content":[{"type":"text","text":"a"},
                          {"type":"hardBreak"},{"type":"text","text":"b"}]}]})",
                      "a\nb"},
        PlainTextCase{"block trimmed",
                      R"({"type":"doc","content":[{"type":"paragraph","content":[{"type":"text","text":"  a  "}]}]})",
                      "a"},
        PlainTextCase{"inner spaces kept",
                      R"({"type":"doc","content":[{"type":"paragraph","content":[{"type":"text","text":"a "},
                          {"type":"text","text":"b"}]}]})",
                      "a b"},
        PlainTextCase{"list items run together",
                      R"({"type":"doc","content":[{"type":"bulletList","content":[
                          {"type":"listItem","content":[{"type":"paragraph","content":[{"type":"text","text":"a"}]}]},
                          {"type":"listItem","content":[{"type":"paragraph","content":[{"type":"text","text":"b"}]}]}]}]})",
                      "ab"},
        PlainTextCase{"unusable nodes contribute nothing",
                      R"({"type":"doc","content":[{"type":"paragraph","content":"x"},{"type":"text","text":5},
                          7,"loose",{"type":"paragraph","content":[{"type":"text","text":"kept"}]}]})",
                      "kept"},
        PlainTextCase{"root without content", R"({"type":"paragraph","text":"x"})", ""},
        PlainTextCase{"root type ignored",
                      R"({"type":"notadoc","content":[{"type":"paragraph","content":[{"type":"text","text":"x"}]}]})",
                      "x"},
        PlainTextCase{"blockquote and unknown containers",
                      R"({"type":"doc","content":[{"type":"blockquote","content":[{"content":[{"type":"text","text":" q "}]}]},
                          {"type":"codeBlock","content":[{"type":"text","text":"c\n"}]}]})",
                      "q\n\nc"}),
    testing::CaseName());

// The pieces serve twice: as the paragraphs expected in the document and, joined by blank lines,
// as the text read back from it. An empty list stands for a document with an empty content array.
struct DocCase {
    const char* name;
    const char* text;
    QStringList paragraphs;
};

class PlainTextDoc : public ::testing::TestWithParam<DocCase> {};

TEST_P(PlainTextDoc, BuildsOneParagraphPerPiece)
{
    // The expected tree is put together by hand, so the comparison does not depend on the
    // converter being tested.
    AnyCodable::Array paragraphs;
    for (const QString& piece : GetParam().paragraphs)
        paragraphs.append(AnyCodable::object(
            {{"type", AnyCodable::string("paragraph")},
             {"content", AnyCodable::array({AnyCodable::object({{"type", AnyCodable::string("text")},
                                                                {"text", AnyCodable::string(piece)}})})}}));
    const AnyCodable::Object expected{{"type", AnyCodable::string("doc")}, {"content", AnyCodable::array(paragraphs)}};
    const auto doc = SetDocumentRichText::docFromPlainText(QString::fromUtf8(GetParam().text));
    EXPECT_EQ(AnyCodable::object(doc), AnyCodable::object(expected));
    // Back to text gives the pieces joined by a blank line.
    EXPECT_EQ(SetDocumentRichText::plainTextFromDoc(doc), GetParam().paragraphs.join("\n\n"));
}

// Text is split at two adjacent line feeds after CRLF is turned into LF. "a\n\n\n\nb" splits into
// "a", "" and "b", and the empty piece is dropped. In "a\n \nb" a space keeps the line feeds
// apart, so it stays one paragraph, and a lone CR is left as it is.
INSTANTIATE_TEST_SUITE_P(Cases, PlainTextDoc,
                         ::testing::Values(DocCase{"empty", "", {}}, DocCase{"only blanks", "  \n \n\n ", {}},
                                           DocCase{"crlf blank line", "a\r\n\r\nb", {"a", "b"}},
                                           DocCase{"four line feeds", "a\n\n\n\nb", {"a", "b"}},
                                           DocCase{"space between line feeds", "a\n \nb", {"a\n \nb"}},
                                           DocCase{"lone cr stays", "a\rb", {"a\rb"}},
                                           DocCase{"pieces trimmed", "  a \n\n\tb  ", {"a", "b"}}),
                         testing::CaseName());

// The rule the editor relies on: a stored document is rebuilt equal to itself exactly when it is
// plain paragraphs of one trimmed, non-empty text node without blank lines.
TEST(SetDocumentRichText, RoundTripsExactlyThePlainParagraphDocuments)
{
    // The fixed seed makes a failing round repeatable. Every pick takes the next number, so adding
    // or moving one changes the documents generated after it.
    SeededRandom random(20261219);
    auto pick = [&](int count) { return int(random.next64() % quint64(count)); };
    // Half of these survive the trip: "a", "Week 3", "x y" and "line\nbreak". Of the others, "
    // padded" loses its space, the blank line splits one block in two, the empty text vanishes and
    // CRLF becomes LF.
    const QStringList texts{"a", "Week 3", "x y", " padded", "two\n\nblocks", "line\nbreak", "", "crlf\r\nx"};
    int plain = 0;
    for (int round = 0; round < 400; ++round) {
        // Starts true and is only ever cleared, so one unsuitable block or key is enough to expect
        // a difference.
        bool expectPlain = true;
        AnyCodable::Array blocks;
        // Zero to three blocks. A document with none is plain as well: it reads as "" and is
        // rebuilt with the same empty content array.
        const int count = pick(4);
        for (int i = 0; i < count; ++i) {
            const QString text = texts[pick(texts.size())];
            if (text.isEmpty() || text != text.trimmed() || text.contains("\n\n") || text.contains("\r\n"))
                expectPlain = false;
            AnyCodable::Object node{{"type", AnyCodable::string("text")}, {"text", AnyCodable::string(text)}};
            AnyCodable::Array children{AnyCodable::object(node)};
            AnyCodable::Object block{{"type", AnyCodable::string("paragraph")}};
            // Five of the eight draws add something plain text cannot carry; the rest leave the
            // block as it is. Even empty attrs or marks count, because the rebuilt node lacks the
            // key. A doubled text node comes back merged into one, and a trailing hard break is
            // trimmed away.
            switch (pick(8)) {
            case 0: block["type"] = AnyCodable::string("heading"); expectPlain = false; break;
            // The children already contain the node as it was, so they are built again to include
            // the marks.
            case 1: node["marks"] = AnyCodable::array({}); children = {AnyCodable::object(node)}; expectPlain = false; break;
            case 2: block["attrs"] = AnyCodable::object({}); expectPlain = false; break;
            case 3: children.append(AnyCodable::object(node)); expectPlain = false; break;
            case 4: children.append(AnyCodable::object({{"type", AnyCodable::string("hardBreak")}})); expectPlain = false; break;
            default: break;
            }
            block["content"] = AnyCodable::array(children);
            blocks.append(AnyCodable::object(block));
        }
        AnyCodable::Object doc{{"type", AnyCodable::string("doc")}, {"content", AnyCodable::array(blocks)}};
        // An extra key on the root is lost in the rebuild, even when every block is plain.
        if (pick(10) == 0) {
            doc["id"] = AnyCodable::string("extra");
            expectPlain = false;
        }
        const auto rebuilt = SetDocumentRichText::docFromPlainText(SetDocumentRichText::plainTextFromDoc(doc));
        // Tests both directions: plain documents must come back equal, and all others must come
        // back different.
        EXPECT_EQ(AnyCodable::object(rebuilt) == AnyCodable::object(doc), expectPlain)
            << "round " << round << ": " << AnyCodable::object(doc).jsonString().value_or("?").toStdString();
        plain += expectPlain ? 1 : 0;
    }
    EXPECT_GT(plain, 20); // the property saw both sides
}

} // namespace
} // namespace sorvel
