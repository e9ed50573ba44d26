/*
 * Cuts the text journal::describe gives to at most 500 graphemes; a shorter one stays whole.
 */
#include "SorvelData/QuizSync/QuizJournalSupport.h"

#include "SorvelData/Journal/JournalSupport.h"
#include "SorvelDomain/Foundation/Text.h"

namespace sorvel::quiz_journal {

QString lastErrorText(const std::exception& error)
{
    return text::prefixGraphemes(journal::describe(error), 500);
}

} // namespace sorvel::quiz_journal
