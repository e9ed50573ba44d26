#pragma once

#include <QString>

namespace sorvel {

// A text of the chat's screens in the user's language: the English text is the catalogue key, the
// dotted key (when the text has one) tells texts with the same words apart, and `n` is the count of
// a "%n" text.
QString chatTr(const char* text, const char* key = nullptr, int n = -1);

} // namespace sorvel
