#pragma once

#include "SorvelFeatureDocuments/Reader/PdfSelectionExcerpt.h"

#include <QString>
#include <optional>

namespace sorvel {

struct ChatAttachment;

// What the learner wants done with a selected excerpt.
enum class PdfExcerptIntent { askSorvel, teach, addToChat, flashcards, quiz };

// The intent's name ("Explain" for askSorvel).
QString title(PdfExcerptIntent intent);

// A selected excerpt handed by a reading screen to its host, with the prompt the chat opens with.
struct PdfExcerptHandoff {
    PdfExcerptIntent intent = PdfExcerptIntent::askSorvel;
    PdfSelectionExcerpt excerpt{};
    // Content hash of the file the excerpt comes from.
    std::optional<QString> fileHash{};
    QString seedText{};

    bool operator==(const PdfExcerptHandoff&) const = default;

    // The chat's opening message: "Excerpt (p. N):", the selection in [[ ]] between its contexts,
    // quoted, then the intent's instruction (none for addToChat).
    static QString composeSeedText(PdfExcerptIntent intent, const PdfSelectionExcerpt& excerpt);

    // The excerpt's page of its file ("Page N"), which points a chat at it; none without a file hash
    // or a page.
    std::optional<ChatAttachment> chatAttachment() const;
};

} // namespace sorvel
