#pragma once

#include "SorvelDomain/Foundation/Enum.h"
#include "SorvelDomain/Quiz/LongAnswerGrade.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>
#include <variant>

// One answer of a quiz attempt as it travels between the screens, the durable answer journal and
// the server. Texts compare as stored.
namespace sorvel {

namespace json {
class CompactWriter;
}

// Grading state of an answer on the server.
enum class QuizAttemptAnswerStatus { pending, grading, graded, failed };
SORVEL_ENUM_STRINGS(QuizAttemptAnswerStatus, {QuizAttemptAnswerStatus::pending, "pending"},
                    {QuizAttemptAnswerStatus::grading, "grading"}, {QuizAttemptAnswerStatus::graded, "graded"},
                    {QuizAttemptAnswerStatus::failed, "failed"})

// How well the server could read a photographed answer.
enum class QuizAttemptAnswerImageQuality { readable, partial, unreadable };
SORVEL_ENUM_STRINGS(QuizAttemptAnswerImageQuality, {QuizAttemptAnswerImageQuality::readable, "readable"},
                    {QuizAttemptAnswerImageQuality::partial, "partial"},
                    {QuizAttemptAnswerImageQuality::unreadable, "unreadable"})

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

    // The option ids; for a text, the text alone, or nothing when it is empty.
    QList<QString> answerValues() const;
    // The text itself, or the option ids joined by line feeds.
    QString displayText() const;

    // A bare JSON string (text) or array of strings (options). Never fails: anything else reads as
    // an empty text.
    static QuizAttemptUserAnswer fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const QuizAttemptUserAnswer&) const = default;
};

size_t qHash(const QuizAttemptUserAnswer& answer, size_t seed = 0);

// What travels with an answer: hints used, self-rated confidence and time spent. Read strictly and
// as sent; the initialiser counts negative numbers as 0.
struct QuizAnswerTelemetry {
    qint64 hintsUsed = 0;
    std::optional<QuizAnswerConfidence> confidence;
    qint64 elapsedMs = 0;

    QuizAnswerTelemetry() = default;
    QuizAnswerTelemetry(qint64 hintsUsed, std::optional<QuizAnswerConfidence> confidence, qint64 elapsedMs);

    // No hints, no confidence, no time.
    static const QuizAnswerTelemetry empty;

    static QuizAnswerTelemetry fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    // The same object, written straight (json::CompactWriter).
    void toJson(json::CompactWriter& out) const;
    bool operator==(const QuizAnswerTelemetry&) const = default;
};

inline const QuizAnswerTelemetry QuizAnswerTelemetry::empty{};

size_t qHash(const QuizAnswerTelemetry& telemetry, size_t seed = 0);

// The photographed page an answer was read from. Read on its own it is strict; inside an answer
// source every field has a fallback.
struct QuizAttemptImageAnswerSource {
    QString imageHash;
    QString storagePath;
    QString contentType;
    // Bytes.
    qint64 size = 0;
    std::optional<QString> imageUrl;
    // The answer text the server read from the image.
    std::optional<QString> interpretedAnswer;
    std::optional<QuizAttemptAnswerImageQuality> imageQuality;

    static QuizAttemptImageAnswerSource fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const QuizAttemptImageAnswerSource&) const = default;
};

size_t qHash(const QuizAttemptImageAnswerSource& source, size_t seed = 0);

// Where an answer came from: typed (or chosen), or read from a photographed page. One flat object
// with "type"; only a value that is not an object fails to read, and anything but the type "image"
// reads as typed.
struct QuizAttemptAnswerSource {
    struct Text {
        bool operator==(const Text&) const = default;
    };
    std::variant<Text, QuizAttemptImageAnswerSource> value;

    static QuizAttemptAnswerSource text() { return {Text{}}; }
    static QuizAttemptAnswerSource image(QuizAttemptImageAnswerSource source) { return {std::move(source)}; }
    const QuizAttemptImageAnswerSource* imageSource() const { return std::get_if<QuizAttemptImageAnswerSource>(&value); }

    static QuizAttemptAnswerSource fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const QuizAttemptAnswerSource&) const = default;
};

size_t qHash(const QuizAttemptAnswerSource& source, size_t seed = 0);

// The server's record of one answer of an attempt. Read leniently, every field with its fallback
// (a bad status reads as graded); only a value that is not an object fails. The times stay the
// server's text. Hints and time are never negative.
struct QuizAttemptAnswerRecord {
    QString questionId{};
    QuizAttemptUserAnswer userAnswer = QuizAttemptUserAnswer::text(QString());
    std::optional<QString> answerHash{};
    QuizAttemptAnswerStatus status = QuizAttemptAnswerStatus::graded;
    std::optional<LongAnswerGrade> grading{};
    QuizAttemptAnswerSource answerSource{};
    std::optional<QString> questionText{};
    std::optional<QString> modelAnswer{};
    std::optional<qint64> scoreCount{};
    std::optional<QuestionRubric> rubric{};
    std::optional<QString> submittedAt{};
    std::optional<QString> gradedAt{};
    std::optional<QString> updatedAt{};
    std::optional<QString> error{};
    std::optional<qint64> hintsUsed{};
    std::optional<QuizAnswerConfidence> confidence{};
    std::optional<qint64> elapsedMs{};

    // The initialiser: stores every field unchanged, except that negative hints and time become 0.
    static QuizAttemptAnswerRecord make(QuizAttemptAnswerRecord fields);

    static QuizAttemptAnswerRecord fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const QuizAttemptAnswerRecord&) const = default;
};

size_t qHash(const QuizAttemptAnswerRecord& record, size_t seed = 0);

} // namespace sorvel
