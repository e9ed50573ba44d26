#include "SorvelDomain/Quiz/QuizAttemptCursorWrite.h"

namespace sorvel {

QuizAttemptCursor QuizAttemptCursorCommand::requestCursor() const
{
    QuizAttemptCursor request = cursor;
    request.baseRevision = baseRevision;
    request.commandId = commandId;
    request.clientSessionId = clientSessionId;
    request.observedProgressResetGeneration.reset();
    return request;
}

} // namespace sorvel
