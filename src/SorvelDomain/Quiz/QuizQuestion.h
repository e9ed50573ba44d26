#pragma once

#include <QJsonObject>
#include <QJsonValue>

namespace sorvel {

// A question of a quiz. Held in its own JSON form until the question kinds are modelled: it must be
// a JSON object and travels on unchanged.
struct QuizQuestion {
    QJsonObject json;

    static QuizQuestion fromJson(const QJsonValue& value);
    QJsonValue toJson() const { return json; }
    bool operator==(const QuizQuestion&) const = default;
};

} // namespace sorvel
