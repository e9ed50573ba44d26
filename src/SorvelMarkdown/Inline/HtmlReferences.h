#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace sorvel {

// The text of one character reference, given what stands between "&" and ";": a named reference
// (case-sensitive, as HTML names them) or a numeric one ("#233", "#xE9"). A number a browser would
// not show as itself (zero, a surrogate, beyond U+10FFFF) gives U+FFFD, and 128 to 159 give the
// Windows-1252 characters browsers show for them. Nothing for anything else.
std::optional<QString> htmlCharacterReference(QStringView body);

// Decodes every character reference of `text` in one pass, so a decoded "&" never starts another
// reference. `first` is asked before the standard rules and wins when it answers. References
// without their ";" and unknown names stay as written.
QString decodeHtmlReferences(QStringView text, std::optional<QString> (*first)(QStringView body) = nullptr);

} // namespace sorvel
