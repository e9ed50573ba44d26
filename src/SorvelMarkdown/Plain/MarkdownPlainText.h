#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace sorvel::MarkdownPlainText {

// The text content of markdown read with the whole CommonMark syntax (blocks and inline, with
// tables and strikethrough), as md4c parses it: markers and link syntax go, link and code texts
// stay, raw HTML stays as the text it is (never interpreted), character references are decoded, block elements and line breaks meet at a line feed
// and table cells at a space. None when the parser gives up.
std::optional<QString> textContent(QStringView markdown);

} // namespace sorvel::MarkdownPlainText
