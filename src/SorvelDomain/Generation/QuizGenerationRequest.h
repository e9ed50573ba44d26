#pragma once

#include "SorvelDomain/Chat/GenerationRequestScope.h"
#include "SorvelDomain/Plan/CognitiveMix.h"

#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// What quiz to generate (or import from questions that stand in the material), from which part
// of which subject, with which settings.
struct QuizGenerationRequest {
    QString setId{};
    GenerationRequestScope scope{};
    std::optional<QString> reasoningTier{};
    std::optional<QString> chosenLanguage{};
    std::optional<QString> promptInjection{};
    std::optional<QString> quizName{};
    std::optional<qint64> questionCount{};
    std::optional<QString> answerMode{};
    // Take the questions as written in the material instead of generating them.
    std::optional<bool> copyVerbatim{};
    std::optional<QString> generationInstruction{};
    std::optional<bool> instructionDriven{};
    std::optional<QString> questionFormat{};
    std::optional<QString> difficulty{};
    std::optional<QString> revealMode{};
    std::optional<bool> grouped{};
    std::optional<qint64> targetGroupSize{};
    std::optional<CognitiveMix> targetCognitiveMix{};
    // The request's own pages, beside the scope's.
    std::optional<QList<qint64>> pageIndices{};
    // "generate" or "import".
    std::optional<QString> intent{};
    std::optional<QString> requestId{};

    bool operator==(const QuizGenerationRequest&) const = default;
};

} // namespace sorvel
