#pragma once

#include "SorvelDomain/Core/AnyCodable.h"

#include <QString>

// A set document's body is a rich-text tree ("doc" at the root, typed nodes below, each with
// "type", "content" and, for text, "text"); the editor shows and edits it as plain text. These
// conversions are pure and read only those three keys.
namespace sorvel::SetDocumentRichText {

// The document's top-level blocks as text, trimmed, empty ones dropped, joined by a blank line.
QString plainTextFromDoc(const AnyCodable::Object& doc);
// One node's text: a text node's characters as written, a hard break as a line feed, any other
// node its children run together; paragraphs, headings, quotes and list items are trimmed.
QString plainTextOfNode(const AnyCodable& node);
// A "doc" of one paragraph (one text node) per piece of the text between blank lines.
AnyCodable::Object docFromPlainText(const QString& text);

} // namespace sorvel::SetDocumentRichText
