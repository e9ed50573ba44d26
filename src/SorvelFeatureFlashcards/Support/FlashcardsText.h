#pragma once

#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Typography.h"

#include <QString>

namespace sorvel {

// The flashcard screens' user texts, looked up in their one translation context; `n` fills "%Ln".
QString flashcardsText(const char* text, int n = -1);
// A text around a count in the same context; English without a translation takes `one` for 1.
QString flashcardsCounted(const char* one, const char* other, qint64 count);

// A theme font of the default design, as the flashcard screens use them.
ThemedText::FontSource flashcardsFont(Theme::Typography::TextStyle style, Theme::Typography::Weight weight);

} // namespace sorvel
