#pragma once

#include <QString>

namespace sorvel::HtmlStripper {

// Plain text of an HTML fragment: every tag becomes one space, CRLF becomes LF, each run of three
// line feeds becomes two (one pass), and the ends are trimmed. Character entities stay as written.
QString strip(const QString& html);
// The same into `text`, whose buffer is reused while no copy of it is kept: one string serves a
// whole list.
void strip(const QString& html, QString& text);

} // namespace sorvel::HtmlStripper
