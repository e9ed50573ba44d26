#pragma once

#include "SorvelDomain/Foundation/Enum.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>
#include <variant>

namespace sorvel {

// The learner's own rating of an answer.
enum class QuizAnswerConfidence { sure, unsure };
SORVEL_ENUM_STRINGS(QuizAnswerConfidence, {QuizAnswerConfidence::sure, "sure"},
                    {QuizAnswerConfidence::unsure, "unsure"})

// What the learner answered: the typed text of a long answer, or the ids of the chosen options.
struct QuizAttemptUserAnswer {
    struct Text {
        QString text;
        bool operator==(const Text&) const = default;
    };
    struct Options {
        QList<QString> ids;
        bool operator==(const Options&) const = default;
    };
    std::variant<Text, Options> value;

    static QuizAttemptUserAnswer text(QString text) { return {Text{std::move(text)}}; }
    static QuizAttemptUserAnswer options(QList<QString> ids) { return {Options{std::move(ids)}}; }

    // The text itself, or the option ids joined by line feeds.
    QString displayText() const;

    // A bare JSON string (text) or array of strings (options). Never fails: anything else reads as
    // an empty text.
    static QuizAttemptUserAnswer fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const QuizAttemptUserAnswer&) const = default;
};

// What travels with an answer: hints used, self-rated confidence and time spent.
struct QuizAnswerTelemetry {
    qint64 hintsUsed = 0;
    std::optional<QuizAnswerConfidence> confidence;
    qint64 elapsedMs = 0;

    bool operator==(const QuizAnswerTelemetry&) const = default;
};

// The server's record of one answer of an attempt. Kept in its JSON form until it is modelled: any
// object decodes and is written back whole.
struct QuizAttemptAnswerRecord {
    QJsonObject json;

    static QuizAttemptAnswerRecord fromJson(const QJsonValue& value);
    QJsonValue toJson() const { return json; }
    bool operator==(const QuizAttemptAnswerRecord&) const = default;
};

inline size_t qHash(const QuizAttemptAnswerRecord& record, size_t seed = 0) { return qHash(record.json, seed); }

} // namespace sorvel
