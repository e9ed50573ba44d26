#pragma once

#include "SorvelDomain/Flashcards/Flashcard.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// How the card editor edits cards as plain text while they are stored as HTML sides and a card
// document: which cards it may edit at all, the conversions between a side's HTML and its text,
// the tags text, and the document a save sends. Pure functions.
namespace FlashcardPlainText {

// False when any side holds an image, audio, video, table, math, preformatted or code element, or
// the word data-blank (a cloze): plain text would lose them.
bool isEditable(const Flashcard& card);

// A side's HTML as editable text: block ends and line breaks become line breaks, tags go, character
// references are decoded, each line is trimmed and blank lines are dropped. A lone surrogate
// becomes U+FFFD.
QString textFromHTML(const QString& html);

// A side's text as HTML: escaped, one paragraph per line (an empty line is "<p><br></p>"); lines are
// kept as typed.
QString htmlFromText(const QString& text);

// The tags of a tags text: split at commas and line feeds, trimmed, without empty pieces and
// repeats, in typed order.
QList<QString> parseTags(const QString& text);

// The paragraph nodes of one side: one per line (CR LF counts as one break), none for empty text.
QJsonArray paragraphNodes(const QString& text);
QJsonObject sectionNode(const QString& sectionType, const QString& text);

// The section of `sectionType` ("front", "back" or "extras") in a stored card document; nothing
// when the document is absent, unreadable or without it.
std::optional<QJsonObject> storedSection(const std::optional<QString>& documentJSON, const QString& sectionType);

// One side of the document a save sends: the section the card's document stores for it (a side
// the learner left as it was keeps its headings and marks), else one made of its text.
struct DocumentSide {
    QString text;
    std::optional<QJsonObject> storedSection = std::nullopt;
};

// The card document of the three sides as compact JSON with sorted keys; nothing when a side made
// of its text holds text that cannot be written as UTF-8 (an unpaired surrogate).
std::optional<QString> documentJSON(const DocumentSide& question, const DocumentSide& answer, const DocumentSide& extras);
std::optional<QString> documentJSON(const QString& question, const QString& answer, const QString& extras);

} // namespace FlashcardPlainText

} // namespace sorvel
