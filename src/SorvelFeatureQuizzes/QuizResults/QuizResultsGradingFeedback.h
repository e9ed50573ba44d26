#pragma once

#include "SorvelDomain/Quiz/LongAnswerGrade.h"

#include <QWidget>

namespace sorvel {

// The grade of a long answer: "Score: 8 / 10", where the score came from, the written feedback and
// one card per rubric criterion. A pure picture of the grade.
class QuizResultsGradingFeedback : public QWidget {
    Q_OBJECT
public:
    explicit QuizResultsGradingFeedback(const LongAnswerGrade& grade, QWidget* parent = nullptr);

    // A whole value without a decimal point (8), any other with one fraction digit in the current
    // locale, without grouping (7.5, 6.7).
    static QString gradePointsText(double points);
};

} // namespace sorvel
