#pragma once

#include "SorvelDomain/Foundation/CompactJson.h"
#include "SorvelDomain/Foundation/Enum.h"
#include "SorvelDomain/Quiz/LongAnswerGrade.h"
#include "SorvelDomain/Quiz/QuizAttemptAnswers.h"
#include "SorvelDomain/Quiz/QuizAttemptCursorWrite.h"
#include "SorvelDomain/Quiz/QuizAttemptSubmission.h"

#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <array>
#include <optional>
#include <variant>

namespace sorvel {

enum class QuizAnswerMutationDeliveryState { delivered, recovery };
SORVEL_ENUM_STRINGS(QuizAnswerMutationDeliveryState, {QuizAnswerMutationDeliveryState::delivered, "delivered"},
                    {QuizAnswerMutationDeliveryState::recovery, "recovery"})

// One quiz action that has to reach the server across crashes and offline spells: an answer, a
// typed long answer, the marker that an answer waits for its photo, or the end of an attempt. The
// quiz answer journal keeps a user's records as one JSON array, possibly read back by a newer
// release, so the form is fixed: keys are the field names, absent optionals are left out, a missing
// key and null read alike, and a present value of the wrong type fails the whole record (and with
// it the whole list).
struct QuizAnswerMutationRecord {
    using DeliveryState = QuizAnswerMutationDeliveryState;

    // One JSON object with exactly one member named after the case; members of other names are
    // ignored on reading, so a file with a case this release does not know fails to decode.
    struct Payload {
        struct Answer {
            QString setId;
            QString quizId;
            QString questionId;
            QuizAttemptUserAnswer userAnswer;
            // No initialiser here: the enclosing record's default constructor needs this case's.
            std::optional<QuizAttemptCursor> cursor;
            bool operator==(const Answer&) const = default;
        };
        // Carries what the long-answer question says, so it can be sent without the quiz at hand.
        struct LongAnswer {
            QString setId;
            QString quizId;
            QString questionId;
            QString question;
            QString userAnswer;
            std::optional<qint64> scoreCount{};
            std::optional<QString> modelAnswer{};
            std::optional<QuestionRubric> rubric{};
            std::optional<QuizAttemptCursor> cursor{};
            bool operator==(const LongAnswer&) const = default;
        };
        // While pending, the question counts as unanswered on the server.
        struct ImageDependency {
            QString setId;
            QString quizId;
            QString questionId;
            bool operator==(const ImageDependency&) const = default;
        };
        struct Completion {
            QString setId;
            QString quizId;
            QuizAttemptCursorCommand command;
            std::optional<QuizAttemptPlannedCompletion> plannedCompletion{};
            bool operator==(const Completion&) const = default;
        };

        std::variant<Answer, LongAnswer, ImageDependency, Completion> value;

        static constexpr std::array<const char*, 4> caseNames{"answer", "longAnswer", "imageDependency", "completion"};

        const QString& setId() const;
        const QString& quizId() const;
        // Nothing for a completion.
        std::optional<QString> questionId() const;
        template <class Case>
        const Case* as() const
        {
            return std::get_if<Case>(&value);
        }
        // The generation the action was taken under: that of an answer's cursor, of a completion
        // command's authority; none for an image dependency.
        std::optional<qint64> observedProgressResetGeneration() const;

        // Anything but exactly one case member fails with "Invalid number of keys found, expected one.".
        static Payload fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        // The same member, written straight (json::CompactWriter).
        void toJson(json::CompactWriter& out) const;
        bool operator==(const Payload&) const = default;
    };

    // Absent: pending.
    std::optional<DeliveryState> deliveryState{};
    // Only on a completion journalled with the answers it completes: their record ids, and the
    // answer each question must hold before the completion goes.
    std::optional<QList<QString>> answerDependencies{};
    std::optional<QMap<QString, QuizAttemptUserAnswer>> expectedAnswers{};
    QString id;
    QString commandId;
    quint64 sequence = 0;
    qint64 createdAtMs = 0;
    qint64 attemptCount = 0;
    std::optional<QString> lastError{};
    // When missing on reading: the payload's; the authority, when missing, is epoch 0 with that
    // generation (a negative one as 0).
    std::optional<qint64> observedProgressResetGeneration{};
    QuizAttemptAuthorityContext authority{};
    std::optional<QuizAnswerTelemetry> telemetry{};
    std::optional<qint64> acknowledgedRevision{};
    Payload payload;

    bool isPending() const { return !deliveryState; }

    static QuizAnswerMutationRecord fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    // The same object, written straight (json::CompactWriter): what the journal's file holds.
    void toJson(json::CompactWriter& out) const;
    bool operator==(const QuizAnswerMutationRecord&) const = default;

    // Every sequence made non-zero and unique, sorted: a 0, or a number an earlier record holds,
    // gets the next number above the largest; the rest keep theirs.
    static QList<QuizAnswerMutationRecord> normalizedSequences(QList<QuizAnswerMutationRecord> records);
};

size_t qHash(const QuizAnswerMutationRecord::Payload& payload, size_t seed = 0);
size_t qHash(const QuizAnswerMutationRecord& record, size_t seed = 0);

} // namespace sorvel
