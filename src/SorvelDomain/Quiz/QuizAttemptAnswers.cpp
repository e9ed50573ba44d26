#include "SorvelDomain/Quiz/QuizAttemptAnswers.h"

namespace sorvel {

QString QuizAttemptUserAnswer::displayText() const
{
    if (const auto* options = std::get_if<Options>(&value))
        return QStringList(options->ids).join(QLatin1Char('\n'));
    return std::get<Text>(value).text;
}

} // namespace sorvel
