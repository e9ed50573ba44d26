#pragma once

#include <QJsonObject>
#include <QJsonValue>

namespace sorvel {

// Shared material that questions refer to. Held in its own JSON form (a JSON object) until stimuli
// are modelled.
struct QuizStimulus {
    QJsonObject json;

    static QuizStimulus fromJson(const QJsonValue& value);
    QJsonValue toJson() const { return json; }
    bool operator==(const QuizStimulus&) const = default;
};

// A group of questions. Held in its own JSON form (a JSON object) until groups are modelled.
struct QuizQuestionGroup {
    QJsonObject json;

    static QuizQuestionGroup fromJson(const QJsonValue& value);
    QJsonValue toJson() const { return json; }
    bool operator==(const QuizQuestionGroup&) const = default;
};

} // namespace sorvel
