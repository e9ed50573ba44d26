#include "SorvelData/QuizSync/QuizJournalSupport.h"

#include "SorvelData/Journal/JournalSupport.h"

namespace sorvel::quiz_journal {

QString lastErrorText(const std::exception& error)
{
    return journal::describe(error).left(500);
}

} // namespace sorvel::quiz_journal
