#pragma once

#include "SorvelDomain/Quiz/QuizAttemptConflict.h"
#include "SorvelDomain/Quiz/QuizAttemptCursorWrite.h"

#include <QJsonValue>
#include <QString>
#include <array>
#include <optional>
#include <variant>

namespace sorvel {

// One attempt cursor write or attempt reset that the attempt sync engine has taken but the server
// has not answered yet, as the quiz cursor journal keeps it. The JSON form is fixed: keys are the
// field names, every key is required except "lastError" (left out when none), other keys are
// ignored, and a value of the wrong type fails the whole record.
struct QuizCursorMutationRecord {
    // One JSON object with exactly one member, "cursor" or "reset".
    struct Payload {
        struct Cursor {
            QString setId;
            QString quizId;
            // The engine's content signature of the cursor: a repeated write of the same content is
            // one record.
            QString signature;
            QuizAttemptCursorCommand command;
            bool operator==(const Cursor&) const = default;
        };
        struct Reset {
            QString setId;
            QString quizId;
            QuizAttemptResetCommand command;
            bool operator==(const Reset&) const = default;
        };

        std::variant<Cursor, Reset> value;

        static constexpr std::array<const char*, 2> caseNames{"cursor", "reset"};

        const QString& setId() const;
        const QString& quizId() const;
        const QuizAttemptAuthorityContext& authority() const;
        template <class Case>
        const Case* as() const
        {
            return std::get_if<Case>(&value);
        }

        // Anything but exactly one case member fails with "Invalid number of keys found, expected one.".
        static Payload fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        bool operator==(const Payload&) const = default;
    };

    QString id;
    // Send order within a quiz.
    quint64 sequence = 0;
    qint64 createdAtMs = 0;
    qint64 attemptCount = 0;
    std::optional<QString> lastError{};
    Payload payload;

    // "quiz-cursor:<set>:<quiz>:epoch:<epoch>:generation:<generation or legacy>:session:<trimmed
    // session id or none>": the latest cursor of one attempt session under one authority.
    static QString cursorId(const QString& setId, const QString& quizId, const QuizAttemptCursorCommand& command);
    // "quiz-reset:<set>:<quiz>:<reset command id>".
    static QString resetId(const QString& setId, const QString& quizId, const QuizAttemptResetCommand& command);

    static QuizCursorMutationRecord fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const QuizCursorMutationRecord&) const = default;
};

size_t qHash(const QuizCursorMutationRecord::Payload& payload, size_t seed = 0);
size_t qHash(const QuizCursorMutationRecord& record, size_t seed = 0);

} // namespace sorvel
