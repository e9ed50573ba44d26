#pragma once

#include "SorvelDomain/Quiz/LongAnswerGrade.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// A question of a quiz. Held in its own JSON form until the question kinds are modelled: it must be
// a JSON object and travels on unchanged.
struct QuizQuestion {
    // What a long-answer question carries to grading and submission.
    struct LongAnswer {
        QString id;
        QString question;
        // Points the answer is marked out of.
        std::optional<qint64> scoreCount;
        std::optional<QString> modelAnswer;
        std::optional<QuestionRubric> rubric;

        bool operator==(const LongAnswer&) const = default;
    };

    QJsonObject json;

    static QuizQuestion fromJson(const QJsonValue& value);
    QJsonValue toJson() const { return json; }

    QString id() const;
    // The source pages the question was made from; nothing when absent or not a list of integers.
    std::optional<QList<qint64>> sourcePageIndices() const;
    // Nothing when absent or not text.
    std::optional<QString> cognitiveLevel() const;
    // The kind follows from the correct-answer keys: a text "correctAnswer" or a list
    // "correctAnswers" makes a choice question; anything else is a long answer, whose fields are
    // read leniently (a value of the wrong type is absent).
    std::optional<LongAnswer> longAnswer() const;

    bool operator==(const QuizQuestion&) const = default;
};

} // namespace sorvel
