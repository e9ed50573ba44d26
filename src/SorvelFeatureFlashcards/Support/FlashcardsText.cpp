/*
 * Binds the flashcard screens' texts to the "Flashcards" translation context and their fonts to
 * the default design.
 */
#include "SorvelFeatureFlashcards/Support/FlashcardsText.h"

#include "SorvelDesignSystemCore/Text/CountedText.h"

#include <QCoreApplication>

namespace sorvel {

QString flashcardsText(const char* text, int n)
{
    return QCoreApplication::translate("Flashcards", text, nullptr, n);
}

QString flashcardsCounted(const char* one, const char* other, qint64 count)
{
    return countedText("Flashcards", one, other, count);
}

// Returns a function, not a font, so each call asks the theme for the current one.
ThemedText::FontSource flashcardsFont(Theme::Typography::TextStyle style, Theme::Typography::Weight weight)
{
    return [style, weight] { return Theme::Typography::font(style, Theme::Typography::Design::default_, weight); };
}

} // namespace sorvel
