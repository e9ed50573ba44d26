#pragma once

#include <QString>
#include <optional>

namespace sorvel {

// The learner's text selection in a reader, with a little of the text around it.
struct PdfSelectionExcerpt {
    QString selectedText{};
    std::optional<qint64> pageNumber{};
    QString contextBefore{};
    QString contextAfter{};

    bool operator==(const PdfSelectionExcerpt&) const = default;
};

} // namespace sorvel
