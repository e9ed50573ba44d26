#pragma once

#include "SorvelDomain/Foundation/Enum.h"
#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelDomain/Generation/GenerationOptions.h"
#include "SorvelDomain/Generation/GenerationRequests.h"
#include "SorvelDomain/Materials/MaterialRecords.h"
#include "SorvelDomain/SetFiles/SetFile.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"
#include "SorvelFeatureContracts/Stores/PendingGenerationRecord.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUuid>
#include <optional>

namespace sorvel {

class PendingGenerationsStore;

// The job one generation sheet runs; fixed for the sheet's life.
enum class GenerationFlowTool { flashcards, quiz, studyGuide };
SORVEL_ENUM_STRINGS(GenerationFlowTool, {GenerationFlowTool::flashcards, "flashcards"}, {GenerationFlowTool::quiz, "quiz"},
                    {GenerationFlowTool::studyGuide, "studyGuide"})

// The state of one generation sheet: the source file, the part of it to use, every option of the
// three tools, the loads the sheet offers (files, sections, earlier imports) and the starts. Made
// fresh for every presentation; started work is recorded in the pending store, nothing else is kept.
class GenerationFlowViewModel : public QObject {
    Q_OBJECT
public:
    struct Inputs {
        GenerationFeatureDependencies dependencies{};
        QString setId{};
        std::optional<QString> preselectedFileHash{};
        bool importQuestions = false;
        std::optional<QuizGenerationRequest> prefilledRequest{};
        PendingGenerationsStore* pendingStore = nullptr;
    };

    enum class ScopeChoice { whole, pages, chapter, semantic };
    enum class QuizQuestionFormat { shortAnswer, mcq };
    enum class QuizAnswerMode { single, multiple, mixed };
    enum class QuizRevealMode { afterSubmit, onSelect };
    enum class QuizDifficulty { supportive, calibrated, stretch };
    enum class CognitivePreset { automatic, balanced, knowledge, understanding, thinking };
    enum class ReasoningTier { fast, pro };

    // A preset count, or the typed one.
    struct QuestionCountChoice {
        std::optional<int> preset{};
        static QuestionCountChoice of(int count) { return {count}; }
        static QuestionCountChoice custom() { return {}; }
        bool isCustom() const { return !preset; }
        bool operator==(const QuestionCountChoice&) const = default;
    };

    // What the next start works on; `label` names it in the pending rows.
    struct Scope {
        std::optional<QString> fileHash{};
        std::optional<QString> sourceSetDocumentId{};
        std::optional<GenerationScopeMode> mode{};
        std::optional<QString> chapterId{};
        std::optional<QString> query{};
        std::optional<qint64> topK{};
        QString label{};
        bool operator==(const Scope&) const = default;
    };

    static QList<ScopeChoice> allScopeChoices();
    static QList<QuestionCountChoice> allQuestionCounts();
    static QList<CognitivePreset> allCognitivePresets();
    static QString title(ScopeChoice choice);
    static QString title(QuestionCountChoice choice);
    static QString title(QuizQuestionFormat format);
    static QString title(QuizAnswerMode mode);
    static QString title(QuizRevealMode mode);
    static QString title(QuizDifficulty difficulty);
    static QString title(CognitivePreset preset);
    static QString title(ReasoningTier tier);
    static QString note(QuizRevealMode mode);
    static QString note(QuizDifficulty difficulty);
    static QString note(CognitivePreset preset);
    // The relative weights a preset asks for; nothing for the automatic one.
    static std::optional<CognitiveMix> mix(CognitivePreset preset);
    // Zero-based page indices as one-based runs: 0, 1, 2, 4 give "1–3, 5".
    static QString pageText(QList<qint64> indices);
    // A section with its pages: "Cells (3–9)".
    static QString rangeLabel(const PdfChapter& chapter);

    explicit GenerationFlowViewModel(Inputs inputs, QObject* parent = nullptr);
    ~GenerationFlowViewModel() override;
    const Inputs& inputs() const { return inputs_; }
    const QString& setId() const { return inputs_.setId; }

    // Loads; each runs on the worker pool and reports through changed().
    void loadFiles();
    void loadChapters();
    void loadImportedQuestionCounts();
    // Stops the section load in flight, if any (its result and error are dropped).
    void cancelChapterLoad();

    void updateScope();
    // A start while one is running is ignored.
    void submitFlashcards();
    void submitQuiz();
    void submitStudyGuide();

    const std::optional<Scope>& scope() const { return scope_; }
    const QList<SetFile>& files() const { return files_; }
    bool isLoadingFiles() const { return loadingFiles_; }
    const std::optional<QString>& selectedFileHash() const { return selectedFileHash_; }
    ScopeChoice scopeChoice() const { return scopeChoice_; }
    const QList<PdfChapter>& chapters() const { return chapters_; }
    bool isLoadingChapters() const { return loadingChapters_; }
    const std::optional<QString>& selectedChapterId() const { return selectedChapterId_; }
    const QString& semanticQuery() const { return semanticQuery_; }
    const QString& pageSelectionText() const { return pageSelectionText_; }
    ReasoningTier reasoningTier() const { return reasoningTier_; }
    const QString& promptInjection() const { return promptInjection_; }
    QuestionCountChoice quizQuestionCountChoice() const { return countChoice_; }
    const QString& quizCustomQuestionCountText() const { return customCountText_; }
    QuizQuestionFormat quizQuestionFormat() const { return format_; }
    QuizAnswerMode quizAnswerMode() const { return answerMode_; }
    QuizRevealMode quizRevealMode() const { return revealMode_; }
    QuizDifficulty quizDifficulty() const { return difficulty_; }
    CognitivePreset quizCognitivePreset() const { return cognitivePreset_; }
    bool quizGrouped() const { return grouped_; }
    int quizTargetGroupSize() const { return groupSize_; }
    bool importQuestions() const { return importQuestions_; }
    const QMap<QString, qint64>& importedQuestionCounts() const { return importedCounts_; }
    bool flashcardsCopyVerbatim() const { return flashcardsCopyVerbatim_; }
    bool flashcardsUseKeywordGen() const { return flashcardsKeywords_; }
    bool flashcardsBiteSize() const { return flashcardsBiteSize_; }
    bool studyGuideCopyVerbatim() const { return studyGuideCopyVerbatim_; }
    bool isSubmitting() const { return submitting_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    const std::optional<QString>& successMessage() const { return successMessage_; }

    void setSelectedFileHash(const std::optional<QString>& id);
    void setScopeChoice(ScopeChoice choice);
    void setSelectedChapterId(const std::optional<QString>& id);
    void setSemanticQuery(const QString& text);
    void setPageSelectionText(const QString& text);
    void setReasoningTier(ReasoningTier tier);
    void setPromptInjection(const QString& text);
    void setQuizQuestionCountChoice(QuestionCountChoice choice);
    void setQuizCustomQuestionCountText(const QString& text);
    void setQuizQuestionFormat(QuizQuestionFormat format);
    void setQuizAnswerMode(QuizAnswerMode mode);
    void setQuizRevealMode(QuizRevealMode mode);
    void setQuizDifficulty(QuizDifficulty difficulty);
    void setQuizCognitivePreset(CognitivePreset preset);
    void setQuizGrouped(bool on);
    void setQuizTargetGroupSize(int size);
    void setImportQuestions(bool on);
    void setFlashcardsCopyVerbatim(bool on);
    void setFlashcardsUseKeywordGen(bool on);
    void setFlashcardsBiteSize(bool on);
    void setStudyGuideCopyVerbatim(bool on);

    // The files that can be a source: not processing, not an Anki deck; newest first, then by name.
    QList<SetFile> eligibleFiles() const;
    std::optional<SetFile> selectedFile() const;
    int effectiveQuestionCount() const;
    // Nothing unless the pages scope is chosen; an empty list for text that names no valid page.
    std::optional<QList<qint64>> parsedPageIndices() const;
    std::optional<qint64> importableQuestionCount() const;
    std::optional<QString> trimmedPromptInjection() const;
    bool canSubmit() const;
    bool hasProcessingUpload() const;
    std::optional<QString> chapterLoadKey() const;
    QList<ScopeChoice> availableScopeChoices() const;
    // The second line of a source in the file menu.
    std::optional<QString> fileNote(const SetFile& file) const;

signals:
    void changed();

private:
    template <class T>
    void assign(T& member, const T& value);
    bool beginStart();
    void setError(std::optional<QString> message);
    GenerationRequestScope requestScope(bool withPages) const;
    template <class Request, class Start>
    void start(Request request, Start startCall, PendingGenerationKind kind, const QString& success);

    Inputs inputs_;
    std::optional<Scope> scope_;
    QList<SetFile> files_;
    bool loadingFiles_ = false;
    std::optional<QString> selectedFileHash_;
    ScopeChoice scopeChoice_ = ScopeChoice::whole;
    QList<PdfChapter> chapters_;
    bool loadingChapters_ = false;
    QUuid chapterLoadToken_ = QUuid::createUuid();
    std::optional<QString> selectedChapterId_;
    QString semanticQuery_;
    QString pageSelectionText_;
    ReasoningTier reasoningTier_ = ReasoningTier::pro;
    QString promptInjection_;
    QuestionCountChoice countChoice_ = QuestionCountChoice::of(20);
    QString customCountText_ = QStringLiteral("20");
    QuizQuestionFormat format_ = QuizQuestionFormat::shortAnswer;
    QuizAnswerMode answerMode_ = QuizAnswerMode::single;
    QuizRevealMode revealMode_ = QuizRevealMode::afterSubmit;
    QuizDifficulty difficulty_ = QuizDifficulty::calibrated;
    CognitivePreset cognitivePreset_ = CognitivePreset::automatic;
    bool grouped_ = false;
    int groupSize_ = 3;
    bool importQuestions_ = false;
    QMap<QString, qint64> importedCounts_;
    bool flashcardsCopyVerbatim_ = false;
    bool flashcardsKeywords_ = false;
    bool flashcardsBiteSize_ = true;
    bool studyGuideCopyVerbatim_ = false;
    bool submitting_ = false;
    std::optional<QString> errorMessage_;
    std::optional<QString> successMessage_;
    TaskHandle chapterLoad_;
    TaskBag tasks_;
};

SORVEL_ENUM_STRINGS(GenerationFlowViewModel::ScopeChoice, {GenerationFlowViewModel::ScopeChoice::whole, "whole"},
                    {GenerationFlowViewModel::ScopeChoice::pages, "pages"},
                    {GenerationFlowViewModel::ScopeChoice::chapter, "chapter"},
                    {GenerationFlowViewModel::ScopeChoice::semantic, "semantic"})
SORVEL_ENUM_STRINGS(GenerationFlowViewModel::QuizQuestionFormat,
                    {GenerationFlowViewModel::QuizQuestionFormat::shortAnswer, "shortAnswer"},
                    {GenerationFlowViewModel::QuizQuestionFormat::mcq, "mcq"})
SORVEL_ENUM_STRINGS(GenerationFlowViewModel::QuizAnswerMode, {GenerationFlowViewModel::QuizAnswerMode::single, "single"},
                    {GenerationFlowViewModel::QuizAnswerMode::multiple, "multiple"},
                    {GenerationFlowViewModel::QuizAnswerMode::mixed, "mixed"})
SORVEL_ENUM_STRINGS(GenerationFlowViewModel::QuizRevealMode,
                    {GenerationFlowViewModel::QuizRevealMode::afterSubmit, "afterSubmit"},
                    {GenerationFlowViewModel::QuizRevealMode::onSelect, "onSelect"})
SORVEL_ENUM_STRINGS(GenerationFlowViewModel::QuizDifficulty,
                    {GenerationFlowViewModel::QuizDifficulty::supportive, "supportive"},
                    {GenerationFlowViewModel::QuizDifficulty::calibrated, "calibrated"},
                    {GenerationFlowViewModel::QuizDifficulty::stretch, "stretch"})
SORVEL_ENUM_STRINGS(GenerationFlowViewModel::CognitivePreset,
                    {GenerationFlowViewModel::CognitivePreset::automatic, "auto"},
                    {GenerationFlowViewModel::CognitivePreset::balanced, "balanced"},
                    {GenerationFlowViewModel::CognitivePreset::knowledge, "knowledge"},
                    {GenerationFlowViewModel::CognitivePreset::understanding, "understanding"},
                    {GenerationFlowViewModel::CognitivePreset::thinking, "thinking"})
SORVEL_ENUM_STRINGS(GenerationFlowViewModel::ReasoningTier, {GenerationFlowViewModel::ReasoningTier::fast, "fast"},
                    {GenerationFlowViewModel::ReasoningTier::pro, "pro"})

} // namespace sorvel
