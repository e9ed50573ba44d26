#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace sorvel {

// A stretch of a text in UTF-16 units: start and end.
using TextRange = std::pair<qsizetype, qsizetype>;

// What My copy's text paints: the search query's matches and the words narration reads. Pure.
namespace OcrHighlights {

// Every occurrence of the trimmed query, case and accents ignored, without overlap.
QList<TextRange> searchMatches(const QString& text, const QString& query);

// Where the narrated text stands in the page's text, tolerating case, accents, white space and
// punctuation: its first 180 characters as they are; then with white space collapsed (its first
// 220, or windows of 180, 140, 100 and 72 characters); then letters and digits alone (its first
// 140, or windows of 120, 96, 72 and 48). Windows need more than 47 characters on both sides.
std::optional<TextRange> narrationRange(const QString& text, const QString& narration);

} // namespace OcrHighlights

} // namespace sorvel
