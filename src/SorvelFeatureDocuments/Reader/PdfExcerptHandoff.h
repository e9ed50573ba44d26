#pragma once

#include "SorvelFeatureDocuments/Reader/PdfSelectionExcerpt.h"

#include <QString>
#include <optional>

namespace sorvel {

// What the learner wants done with a selected excerpt.
enum class PdfExcerptIntent { askSorvel, teach, addToChat, flashcards, quiz };

// A selected excerpt handed by a reading screen to its host, with the prompt the chat opens with.
struct PdfExcerptHandoff {
    PdfExcerptIntent intent = PdfExcerptIntent::askSorvel;
    PdfSelectionExcerpt excerpt{};
    // Content hash of the file the excerpt comes from.
    std::optional<QString> fileHash{};
    QString seedText{};

    bool operator==(const PdfExcerptHandoff&) const = default;
};

} // namespace sorvel
