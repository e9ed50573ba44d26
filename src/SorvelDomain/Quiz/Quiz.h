#pragma once

#include "SorvelDomain/Quiz/QuizQuestion.h"
#include "SorvelDomain/Quiz/QuizSettings.h"
#include "SorvelDomain/Quiz/QuizStimulus.h"

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace sorvel {

// One quiz of a subject: its source, settings, questions, plan-task link, import outcome and
// attempt rules. Only `id` and `settings` are always present. Texts compare by canonical
// equivalence; `id` identifies the quiz in lists.
struct Quiz {
    QString id;
    std::optional<QString> name;
    std::optional<QString> fileHash;
    std::optional<QString> sourceSetDocumentId;
    std::optional<QuizGeneration> generation;
    QuizSettings settings;
    std::optional<QList<QuizQuestion>> questions;
    std::optional<qint64> questionCount;
    std::optional<bool> reasonsPending;
    std::optional<QDateTime> createdAt;
    std::optional<QList<QuizStimulus>> stimuli;
    std::optional<QList<QuizQuestionGroup>> questionGroups;
    std::optional<QString> planTaskId;
    std::optional<QString> planTaskArtifactId;
    std::optional<QString> planTaskArtifactSpecHash;
    std::optional<QString> planTaskKind;
    std::optional<QString> importRetryRequestId;
    std::optional<QMap<QString, QString>> suggestedAnswers;
    std::optional<QuizImportSummary> importSummary;
    std::optional<QString> generationError;
    std::optional<qint64> restartsRemaining;
    std::optional<QuizSliceLineage> questionSliceOf;
    std::optional<QuizAttemptPolicy> attemptPolicy;

    // The initializer: stores every field unchanged, except that a negative restartsRemaining
    // becomes 0.
    static Quiz make(Quiz fields);

    // A non-blank plan-task kind decides alone ("practice_set", exactly); otherwise a quiz linked to
    // a plan task is a practice set when its questions were copied verbatim.
    bool isPracticeSet() const;
    // The attempt policy's rule when it states one, else any quiz but a practice set.
    bool allowsTestMode() const;
    // A non-blank name and at least one question.
    bool isReady() const;

    // Strict except for attemptPolicy, whose own decoder never fails. Decoding keeps numbers as sent.
    static Quiz fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const Quiz& other) const;
};

size_t qHash(const Quiz& quiz, size_t seed = 0);

// The largest imported question count per source file: quizzes of intent "import" with a file hash,
// no plan task and no generation error, counting questionCount when present, else the questions.
QMap<QString, qint64> indexImportedQuizzes(const QList<Quiz>& quizzes);

} // namespace sorvel
