#pragma once

#include <QString>

class QDateTime;

namespace sorvel {

// A text of the chat's screens in the user's language: the English text is the catalogue key, the
// dotted key (when the text has one) tells texts with the same words apart, and `n` is the count of
// a "%Ln" text.
QString chatTr(const char* text, const char* key = nullptr, int n = -1);

// When a conversation last changed, as its row shows it: the abbreviated date and the short time
// (no seconds) in this machine's zone and the user's locale.
QString chatConversationTime(const QDateTime& at);

} // namespace sorvel
