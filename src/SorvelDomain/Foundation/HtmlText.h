#pragma once

#include <QString>

namespace sorvel::text {

// `value` safe inside HTML text and inside a double- or single-quoted attribute value: "&", "<",
// ">", the double and the single quote become character references, in that order of precedence.
QString escapedHtml(const QString& value);
// The text `escapedHtml` wrote, read back (its five entities only).
QString unescapedHtml(QString value);

} // namespace sorvel::text
