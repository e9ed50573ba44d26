/*
 * Tests what becomes of a text selection taken from a document: the seed text for a chat, the
 * short preview in the action bar, and the attachment that points at the page. The seed text is a
 * quotation followed, for some intents, by an instruction. Page number and file hash are optional,
 * and their absence changes the quotation or leaves the attachment out.
 */
#include "SorvelDomain/Chat/ChatAttachment.h"
#include "SorvelFeatureDocuments/Reader/PdfExcerptActionBar.h"
#include "SorvelFeatureDocuments/Reader/PdfExcerptHandoff.h"

#include <gtest/gtest.h>

using namespace sorvel;

namespace {

TEST(PdfExcerptHandoff, SeedTextQuotesTheSelectionInItsContextThenInstructs)
{
    const PdfSelectionExcerpt fromPdf{.selectedText = QStringLiteral("abc"), .pageNumber = 12};
    const PdfSelectionExcerpt fromMyCopy{.selectedText = QStringLiteral("mitosis"),
                                         .contextBefore = QStringLiteral("In "),
                                         .contextAfter = QStringLiteral(" cells divide")};
    // The selection stands in double square brackets with an ellipsis on both sides, even where
    // there is no context. The page appears in the first line only when the excerpt has a number,
    // as the next quotation shows.
    const QString pdfQuote = QStringLiteral("Excerpt (p. 12):\n\u201C\u2026[[abc]]\u2026\u201D");
    const QString myCopyQuote = QStringLiteral("Excerpt:\n\u201C\u2026In [[mitosis]] cells divide\u2026\u201D");
    struct Case {
        PdfExcerptIntent intent;
        // A reference to one of the two excerpts above, which outlive the table.
        const PdfSelectionExcerpt& excerpt;
        QString expected;
    };
    const Case cases[] = {
        {PdfExcerptIntent::quiz, fromPdf, pdfQuote + QStringLiteral("\n\nMake a quiz from this excerpt.")},
        {PdfExcerptIntent::askSorvel, fromPdf, pdfQuote + QStringLiteral("\n\nExplain what this excerpt is saying.")},
        {PdfExcerptIntent::teach, fromMyCopy, myCopyQuote + QStringLiteral("\n\nTeach me this step by step.")},
        {PdfExcerptIntent::flashcards, fromMyCopy, myCopyQuote + QStringLiteral("\n\nTurn this excerpt into flashcards.")},
        {PdfExcerptIntent::addToChat, fromPdf, pdfQuote},
        {PdfExcerptIntent::addToChat, fromMyCopy, myCopyQuote},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(PdfExcerptHandoff::composeSeedText(c.intent, c.excerpt), c.expected);
    }
    // The title is worded separately from the intent's name: askSorvel is shown as "Explain".
    EXPECT_EQ(title(PdfExcerptIntent::askSorvel), QStringLiteral("Explain"));
    EXPECT_EQ(title(PdfExcerptIntent::addToChat), QStringLiteral("Add to Chat"));
}

TEST(PdfExcerptActionBar, PreviewCutsAfterEightyCharactersNeverInsideOne)
{
    const QString eighty(80, u'a');
    // Exactly 80 characters stay as they are. With 81, the first 80 are kept and the ellipsis is
    // added after them, so the result is again 81 long.
    EXPECT_EQ(PdfExcerptActionBar::previewText(eighty), eighty);
    EXPECT_EQ(PdfExcerptActionBar::previewText(eighty + u'b'), eighty + QChar(0x2026));
    // A flag is two code points and four UTF-16 units, still one character.
    const QString flag = QStringLiteral("\U0001F1EB\U0001F1F7");
    QString flags;
    for (int i = 0; i < 80; ++i)
        flags += flag;
    // 80 flags are 320 UTF-16 units and still fit; a limit counted in units would cut after the
    // twentieth flag.
    EXPECT_EQ(PdfExcerptActionBar::previewText(flags), flags);
    EXPECT_EQ(PdfExcerptActionBar::previewText(flags + flag), flags + QChar(0x2026));
    EXPECT_EQ(PdfExcerptActionBar::previewText(QStringLiteral("two\nlines")), QStringLiteral("two\nlines"));
}

TEST(PdfExcerptHandoff, ChatAttachmentPointsAtTheExcerptsPage)
{
    const PdfSelectionExcerpt onPage7{.selectedText = QStringLiteral("x"), .pageNumber = 7};
    const PdfExcerptHandoff handoff{.excerpt = onPage7, .fileHash = QStringLiteral("abc")};
    // A single page is written as a range that starts and ends on it.
    const ChatAttachment page7{ChatAttachment::PdfPages{
        .fileHash = QStringLiteral("abc"), .startPage = 7, .endPage = 7, .label = QStringLiteral("Page 7")}};
    EXPECT_EQ(handoff.chatAttachment(), page7);
    // An attachment needs both a file hash and a page number. An empty hash, an unset hash and a
    // missing page number each give none.
    EXPECT_FALSE((PdfExcerptHandoff{.excerpt = onPage7, .fileHash = QString()}.chatAttachment()));
    EXPECT_FALSE((PdfExcerptHandoff{.excerpt = onPage7}.chatAttachment()));
    EXPECT_FALSE((PdfExcerptHandoff{.excerpt = {.selectedText = QStringLiteral("x")}, .fileHash = QStringLiteral("abc")}
                      .chatAttachment()));
}

} // namespace
