#pragma once

#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelFeatureGeneration/GenerationFlow/GenerationFlowChoices.h"
#include "SorvelFeatureGeneration/GenerationFlow/GenerationFlowPart.h"
#include "SorvelFeatureGeneration/GenerationFlow/GenerationFlowRecords.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <optional>

namespace sorvel {

class GenerationFlowScoping;
class GenerationFlowSources;
class GenerationFlowStarts;

// The state of one generation sheet: the source file, the part of it to use, every option of the
// three tools, the loads the sheet offers (files, sections, earlier imports) and the starts. Made
// fresh for every presentation; started work is recorded in the pending store, nothing else is kept.
//
// A thin owner of the sheet's records (GenerationFlowRecords.h), of which it writes the options and
// the error itself, and of its parts, each a child with its own record and changed(), which the model
// passes on: the files and the chosen one (`sources()`), the scope of the next start (`scoping()`)
// and the starts (`starts()`). The parts reach the model and each other only through the port
// (GenerationFlowPort), which the model implements. The option names and their words are
// GenerationFlowChoices'.
class GenerationFlowViewModel : public QObject, public GenerationFlowChoices, private GenerationFlowPort {
    Q_OBJECT
public:
    using Inputs = GenerationFlowInputs;

    explicit GenerationFlowViewModel(Inputs inputs, QObject* parent = nullptr);
    ~GenerationFlowViewModel() override;
    const Inputs& inputs() const override { return inputs_; }
    const QString& setId() const { return inputs_.setId; }

    // ---- owned parts ----
    GenerationFlowSources& sources() const { return *sources_; }
    GenerationFlowScoping& scoping() const { return *scoping_; }
    GenerationFlowStarts& starts() const { return *starts_; }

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

    const std::optional<Scope>& scope() const { return scope_.scope; }
    const QList<SetFile>& files() const { return source_.files; }
    bool isLoadingFiles() const { return source_.loadingFiles; }
    const std::optional<QString>& selectedFileHash() const { return source_.selectedFileHash; }
    ScopeChoice scopeChoice() const { return scope_.scopeChoice; }
    const QList<PdfChapter>& chapters() const { return scope_.chapters; }
    bool isLoadingChapters() const { return scope_.loadingChapters; }
    const std::optional<QString>& selectedChapterId() const { return scope_.selectedChapterId; }
    const QString& semanticQuery() const { return scope_.semanticQuery; }
    const QString& pageSelectionText() const { return scope_.pageSelectionText; }
    ReasoningTier reasoningTier() const { return options_.reasoningTier; }
    const QString& promptInjection() const { return options_.promptInjection; }
    QuestionCountChoice quizQuestionCountChoice() const { return options_.countChoice; }
    const QString& quizCustomQuestionCountText() const { return options_.customCountText; }
    QuizQuestionFormat quizQuestionFormat() const { return options_.format; }
    QuizAnswerMode quizAnswerMode() const { return options_.answerMode; }
    QuizRevealMode quizRevealMode() const { return options_.revealMode; }
    QuizDifficulty quizDifficulty() const { return options_.difficulty; }
    CognitivePreset quizCognitivePreset() const { return options_.cognitivePreset; }
    bool quizGrouped() const { return options_.grouped; }
    int quizTargetGroupSize() const { return options_.groupSize; }
    bool importQuestions() const { return options_.importQuestions; }
    const QMap<QString, qint64>& importedQuestionCounts() const { return source_.importedCounts; }
    bool flashcardsCopyVerbatim() const { return options_.flashcardsCopyVerbatim; }
    bool flashcardsUseKeywordGen() const { return options_.flashcardsKeywords; }
    bool flashcardsBiteSize() const { return options_.flashcardsBiteSize; }
    bool studyGuideCopyVerbatim() const { return options_.studyGuideCopyVerbatim; }
    bool isSubmitting() const { return start_.submitting; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    const std::optional<QString>& successMessage() const { return start_.successMessage; }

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
    std::optional<SetFile> selectedFile() const override;
    qint64 effectiveQuestionCount() const;
    // Nothing unless the pages scope is chosen; an empty list for text that names no valid page.
    std::optional<QList<qint64>> parsedPageIndices() const override;
    std::optional<qint64> importableQuestionCount() const;
    std::optional<QString> trimmedPromptInjection() const;
    bool canSubmit() const;
    bool hasProcessingUpload() const;
    std::optional<QString> chapterLoadKey() const;
    QList<ScopeChoice> availableScopeChoices() const;
    // The second line of a source in the file menu.
    std::optional<QString> fileNote(const SetFile& file) const;

    // The learner's sentence of what went wrong, or none; the caller's change follows.
    void setError(std::optional<QString> message) override;

signals:
    void changed();

private:
    const GenerationFlowOptions& options() const override { return options_; }
    const GenerationFlowSourceRecord& sourceRecord() const override { return source_; }
    const GenerationFlowScopeRecord& scopeRecord() const override { return scope_; }
    GenerationRequestScope requestScope(bool withPages) const override;
    template <class T, class U>
    void assign(T& member, U&& value);

    Inputs inputs_;
    GenerationFlowOptions options_;
    std::optional<QString> errorMessage_;
    GenerationFlowSourceRecord source_;
    GenerationFlowScopeRecord scope_;
    GenerationFlowStartRecord start_;
    TaskBag tasks_;
    // Made after the records they write and deleted before them.
    GenerationFlowSources* sources_ = nullptr;
    GenerationFlowScoping* scoping_ = nullptr;
    GenerationFlowStarts* starts_ = nullptr;
};

} // namespace sorvel
