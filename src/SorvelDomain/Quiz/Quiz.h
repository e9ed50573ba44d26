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
// attempt rules. Only `id` and `settings` are always present.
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

    // Strict except for attemptPolicy, whose own decoder never fails. Decoding keeps numbers as sent.
    static Quiz fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const Quiz&) const = default;
};

// Consistent with equality; the parts that have no hash of their own are hashed over their JSON form.
size_t qHash(const Quiz& quiz, size_t seed = 0);

} // namespace sorvel
