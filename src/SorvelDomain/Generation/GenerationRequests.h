#pragma once

#include "SorvelDomain/Chat/GenerationRequestScope.h"
#include "SorvelDomain/Plan/CognitiveMix.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// What quiz to generate, from which material of which subject, with which settings. A started
// quiz generation is remembered across launches with its request, and a finished one is matched to
// it by comparing requests, so the request has a JSON form: every key is a field name; "setId" and
// "scope" are required, the others written only when present (null reads as absent).
struct QuizGenerationRequest {
    // "generate" or "import".
    std::optional<QString> intent{};
    std::optional<QString> requestId{};
    QString setId{};
    GenerationRequestScope scope{};
    std::optional<QString> reasoningTier{};
    std::optional<QString> chosenLanguage{};
    // The learner's extra instructions.
    std::optional<QString> promptInjection{};
    std::optional<QString> quizName{};
    std::optional<qint64> questionCount{};
    std::optional<QString> answerMode{};
    // Take the questions from the material as written.
    std::optional<bool> copyVerbatim{};
    std::optional<QString> generationInstruction{};
    std::optional<bool> instructionDriven{};
    std::optional<QString> questionFormat{};
    std::optional<QString> difficulty{};
    std::optional<QString> revealMode{};
    std::optional<bool> grouped{};
    std::optional<qint64> targetGroupSize{};
    std::optional<CognitiveMix> targetCognitiveMix{};
    std::optional<QList<qint64>> pageIndices{};

    static QuizGenerationRequest fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const QuizGenerationRequest&) const = default;
};

// What flashcards to generate.
struct FlashcardsGenerationRequest {
    QString setId;
    GenerationRequestScope scope;
    std::optional<QString> reasoningTier;
    std::optional<QString> chosenLanguage;
    std::optional<QString> promptInjection;
    std::optional<bool> copyVerbatim;
    std::optional<bool> useKeywordGen;
    std::optional<bool> isBiteSizeMode;
    std::optional<bool> makeClozeCards;
};

// What study guide to generate; the scope must name a file.
struct StudyGuideGenerationRequest {
    QString setId;
    GenerationRequestScope scope;
    std::optional<QString> reasoningTier;
    std::optional<QString> chosenLanguage;
    std::optional<QString> promptInjection;
    std::optional<bool> copyVerbatim;
};

} // namespace sorvel
