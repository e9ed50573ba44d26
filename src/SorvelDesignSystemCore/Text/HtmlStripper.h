#pragma once

#include <QString>

namespace sorvel::HtmlStripper {

// Plain text of an HTML fragment: every tag becomes one space, CRLF becomes LF, each run of three
// line feeds becomes two (one pass), and the ends are trimmed. Character entities stay as written.
QString strip(const QString& html);

} // namespace sorvel::HtmlStripper
