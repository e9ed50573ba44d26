#pragma once

#include "SorvelDomain/Quiz/LongAnswerGrade.h"
#include "SorvelDomain/Quiz/QuizAttemptCursor.h"
#include "SorvelDomain/Quiz/QuizQuestion.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptTypes.h"

#include <QSet>
#include <QString>
#include <optional>

namespace sorvel {

// The cursor the server keeps of an attempt, read and compared as this device does.
struct QuizAttemptCursorRecords {
    // Fifteen texts joined with "|": what tells two positions apart (revisions and ids do not).
    static QString signature(const QuizAttemptCursor& cursor);
    // The phase a cursor names; none for a position that is not an attempt under way or done.
    static std::optional<QuizAttemptPhase> phase(const std::optional<QString>& value);
    // The grade of a choice the server recorded, scored here.
    static LongAnswerGrade remoteChoiceGrade(const QuizQuestion& question, const QSet<QString>& chosen);
};

} // namespace sorvel
