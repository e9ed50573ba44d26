#pragma once

#include "SorvelDomain/Foundation/Enum.h"
#include "SorvelDomain/Quiz/LongAnswerGrade.h"
#include "SorvelDomain/Quiz/QuizAttemptAnswers.h"

#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace sorvel {

class Clock;

// The mode of a quiz session.
enum class QuizReviewMode { quiz, test };
SORVEL_ENUM_STRINGS(QuizReviewMode, {QuizReviewMode::quiz, "quiz"}, {QuizReviewMode::test, "test"})

// The saved state of one quiz session on this device, to resume where the learner stopped. Times
// are milliseconds since 1970. Reading is lenient field by field: a key that is missing or does not
// read takes its fallback (a map or list as a whole), and only a value that is not a JSON object
// fails. Hints and times per question are never negative.
struct QuizProgressSnapshot {
    // Format version; 1 when the snapshot has none.
    qint64 v = 1;
    // Falls back on the reading clock's time.
    qint64 savedAt = 0;
    // Falls back on savedAt.
    qint64 startedAt = 0;
    std::optional<qint64> activeDurationMs;
    // Start of the active span still open when saved.
    std::optional<qint64> activeStartedAt;
    std::optional<qint64> durationMs;
    QString setId;
    QString quizId;
    std::optional<QString> planTaskId;
    std::optional<QString> artifactSpecHash;
    qint64 index = 0;
    QMap<QString, QList<QString>> selectedOptionsByQuestionId;
    QMap<QString, QList<QString>> eliminatedOptionsByQuestionId;
    QMap<QString, QString> longAnswerByQuestionId;
    QMap<QString, LongAnswerGrade> gradeByQuestionId;
    // The attempt screen's phase.
    QString phase = QStringLiteral("reviewing");
    QuizReviewMode mode = QuizReviewMode::quiz;
    // Falls back on the decimal text of startedAt.
    QString sessionId;
    QList<QString> questionOrderIds;
    QList<QString> queueIds;
    QList<QString> answeredIds;
    QList<QString> skippedQuestionIds;
    QList<QString> hintRevealedQuestionIds;
    QMap<QString, QuizAnswerConfidence> confidenceByQuestionId;
    QMap<QString, qint64> elapsedMsByQuestionId;
    QMap<QString, qint64> hintsUsedByQuestionId;
    std::optional<QString> currentQuestionId;
    bool showingAnswer = false;
    std::optional<qint64> reviewIndex;
    bool shuffleQuestions = false;
    bool shuffleAnswers = false;
    std::optional<qint64> timerDurationMinutes;
    std::optional<qint64> attemptResetEpoch;
    std::optional<qint64> observedProgressResetGeneration;
    std::optional<qint64> acknowledgedRevision;

    // The initialiser: stores every field unchanged, except that negative per-question hints and
    // times become 0.
    static QuizProgressSnapshot make(QuizProgressSnapshot fields);

    // `clock` gives the time of a snapshot saved without one.
    static QuizProgressSnapshot fromJson(const QJsonValue& value, const Clock& clock);
    QJsonValue toJson() const;
    bool operator==(const QuizProgressSnapshot&) const = default;
};

size_t qHash(const QuizProgressSnapshot& snapshot, size_t seed = 0);

} // namespace sorvel
