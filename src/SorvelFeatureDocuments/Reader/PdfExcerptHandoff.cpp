/*
 * Turns a selected excerpt and the learner's intent into what a chat needs: a name for the intent,
 * an opening text and a pointer to the excerpt's page. The opening text varies with the intent,
 * while the attachment depends only on the file hash and the page number. Nothing here keeps
 * state.
 */
#include "SorvelFeatureDocuments/Reader/PdfExcerptHandoff.h"

#include "SorvelDomain/Chat/ChatAttachment.h"

#include <QCoreApplication>

namespace sorvel {

namespace {

QString documentsText(const char* text) { return QCoreApplication::translate("Documents", text); }

// There is no default case, so a compiler that warns about unhandled enumerators points here when
// an intent is added. The return after the switch serves only values outside the enum.
std::optional<QString> instruction(PdfExcerptIntent intent)
{
    switch (intent) {
    case PdfExcerptIntent::askSorvel:
        return documentsText("Explain what this excerpt is saying.");
    case PdfExcerptIntent::teach:
        return documentsText("Teach me this step by step.");
    case PdfExcerptIntent::addToChat:
        return std::nullopt;
    case PdfExcerptIntent::flashcards:
        return documentsText("Turn this excerpt into flashcards.");
    case PdfExcerptIntent::quiz:
        return documentsText("Make a quiz from this excerpt.");
    }
    return std::nullopt;
}

} // namespace

QString title(PdfExcerptIntent intent)
{
    switch (intent) {
    case PdfExcerptIntent::askSorvel:
        return documentsText("Explain");
    case PdfExcerptIntent::teach:
        return documentsText("Teach");
    case PdfExcerptIntent::addToChat:
        return documentsText("Add to Chat");
    case PdfExcerptIntent::flashcards:
        return documentsText("Flashcards");
    case PdfExcerptIntent::quiz:
        return documentsText("Quiz");
    }
    return {};
}

QString PdfExcerptHandoff::composeSeedText(PdfExcerptIntent intent, const PdfSelectionExcerpt& excerpt)
{
    QString seed = documentsText("Excerpt");
    if (excerpt.pageNumber)
        seed += QStringLiteral(" (p. ") + QString::number(*excerpt.pageNumber) + u')';
    // For teach, page 12 and the selection osmosis without contexts, the seed reads: Excerpt (p.
    // 12):, a new line, “…[[osmosis]]…”, a blank line, then the instruction. The ellipses are
    // written even when a context is empty.
    seed += QStringLiteral(":\n\u201C\u2026") + excerpt.contextBefore + QStringLiteral("[[") + excerpt.selectedText +
            QStringLiteral("]]") + excerpt.contextAfter + QStringLiteral("\u2026\u201D");
    if (const auto line = instruction(intent))
        seed += QStringLiteral("\n\n") + *line;
    return seed;
}

std::optional<ChatAttachment> PdfExcerptHandoff::chatAttachment() const
{
    // An empty hash counts as no hash. The range below is one page long, so start and end are the
    // same 1-based number.
    if (!fileHash || fileHash->isEmpty() || !excerpt.pageNumber)
        return std::nullopt;
    const qint64 page = *excerpt.pageNumber;
    return ChatAttachment{ChatAttachment::PdfPages{
        .fileHash = *fileHash,
        .startPage = page,
        .endPage = page,
        .label = QCoreApplication::translate("Documents", "Page %1").arg(QString::number(page)),
        .query = std::nullopt,
    }};
}

} // namespace sorvel
