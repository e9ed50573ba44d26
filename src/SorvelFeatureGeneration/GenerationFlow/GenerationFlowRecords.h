#pragma once

#include "SorvelDomain/Generation/GenerationRequests.h"
#include "SorvelDomain/Materials/MaterialRecords.h"
#include "SorvelDomain/SetFiles/SetFile.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"
#include "SorvelFeatureGeneration/GenerationFlow/GenerationFlowChoices.h"

#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace sorvel {

class PendingGenerationsStore;

// What one generation sheet is made for.
struct GenerationFlowInputs {
    GenerationFeatureDependencies dependencies{};
    QString setId{};
    std::optional<QString> preselectedFileHash{};
    bool importQuestions = false;
    std::optional<QuizGenerationRequest> prefilledRequest{};
    PendingGenerationsStore* pendingStore = nullptr;
};

// The sheet's state is one record per writer: each is handed to its part alone, everyone reads it
// through the owner's getters, and a field changes only through its part's actions.

// The files the sheet offers, the one chosen and the questions earlier imports found in each
// (GenerationFlowSources).
struct GenerationFlowSourceRecord {
    QList<SetFile> files{};
    bool loadingFiles = false;
    std::optional<QString> selectedFileHash{};
    QMap<QString, qint64> importedCounts{};
};

// What of the chosen file the next start works on: the kind of scope, the file's sections, the
// typed pages and concept, and the scope itself once made (GenerationFlowScoping).
struct GenerationFlowScopeRecord {
    GenerationFlowChoices::ScopeChoice scopeChoice = GenerationFlowChoices::ScopeChoice::whole;
    QList<PdfChapter> chapters{};
    bool loadingChapters = false;
    std::optional<QString> selectedChapterId{};
    QString semanticQuery{};
    QString pageSelectionText{};
    std::optional<GenerationFlowChoices::Scope> scope{};
};

// The tools' options, which the model writes itself through its setters.
struct GenerationFlowOptions {
    GenerationFlowChoices::ReasoningTier reasoningTier = GenerationFlowChoices::ReasoningTier::pro;
    QString promptInjection{};
    GenerationFlowChoices::QuestionCountChoice countChoice = GenerationFlowChoices::QuestionCountChoice::of(20);
    QString customCountText = QStringLiteral("20");
    GenerationFlowChoices::QuizQuestionFormat format = GenerationFlowChoices::QuizQuestionFormat::shortAnswer;
    GenerationFlowChoices::QuizAnswerMode answerMode = GenerationFlowChoices::QuizAnswerMode::single;
    GenerationFlowChoices::QuizRevealMode revealMode = GenerationFlowChoices::QuizRevealMode::afterSubmit;
    GenerationFlowChoices::QuizDifficulty difficulty = GenerationFlowChoices::QuizDifficulty::calibrated;
    GenerationFlowChoices::CognitivePreset cognitivePreset = GenerationFlowChoices::CognitivePreset::automatic;
    bool grouped = false;
    int groupSize = 3;
    bool importQuestions = false;
    bool flashcardsCopyVerbatim = false;
    bool flashcardsKeywords = false;
    bool flashcardsBiteSize = true;
    bool studyGuideCopyVerbatim = false;

    qint64 effectiveQuestionCount() const
    {
        return countChoice.preset ? *countChoice.preset : GenerationFlowChoices::typedQuestionCount(customCountText);
    }
    std::optional<QString> trimmedPromptInjection() const
    {
        const QString trimmed = promptInjection.trimmed();
        return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    }
};

// A start on its way and the sentence of the last one that began (GenerationFlowStarts).
struct GenerationFlowStartRecord {
    bool submitting = false;
    std::optional<QString> successMessage{};
};

} // namespace sorvel
