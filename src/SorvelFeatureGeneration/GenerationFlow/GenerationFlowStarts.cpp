/*
 * Turns the sheet's options and scope into a request for flashcards, a quiz or a study guide and
 * sends it. Each submit passes beginStart first, which refuses a second start and a missing scope,
 * then builds its request from the owner's records. Generations go through start, which uses the
 * pending store or, without one, a task of its own; a question import goes straight to the store.
 * The record stays in the submitting state until the answer comes, which leaves either a success
 * sentence in the record or an error with the owner.
 */
#include "SorvelFeatureGeneration/GenerationFlow/GenerationFlowStarts.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Repositories/GenerationRepository.h"
#include "SorvelFeatureContracts/Stores/PendingGenerationsStore.h"
#include "SorvelFeatureGeneration/GenerationFlow/GenerationFlowRecords.h"

#include <QCoreApplication>
#include <QPointer>

namespace sorvel {

namespace {

QString text(const char* source) { return QCoreApplication::translate("Generation", source); }

using ScopeChoice = GenerationFlowChoices::ScopeChoice;

} // namespace

GenerationFlowStarts::GenerationFlowStarts(const GenerationFlowContext& context, GenerationFlowStartRecord& record)
    : GenerationFlowPart(context), record_(record)
{
}

// The sheet's own store wins over the one in the dependencies. The result can be null: start then
// sends the job itself, while an import ends with an error. The caller does not own it.
PendingGenerationsStore* GenerationFlowStarts::store() const
{
    const GenerationFlowInputs& inputs = owner_.inputs();
    return inputs.pendingStore ? inputs.pendingStore : inputs.dependencies.pendingGenerations.get();
}

// Does not look at a start already under way; beginStart checks that.
bool GenerationFlowStarts::canSubmit() const
{
    const GenerationFlowScopeRecord& scoping = owner_.scopeRecord();
    const ScopeChoice choice = scoping.scopeChoice;
    if (owner_.options().importQuestions && choice == ScopeChoice::semantic)
        return false;
    // With no usable file chosen, a scope made earlier is enough to start from.
    if (!owner_.selectedFile())
        return scoping.scope.has_value();
    switch (choice) {
    case ScopeChoice::whole:
        return true;
    case ScopeChoice::pages:
        // No list and an empty list both count as no pages, so text without a valid page cannot be
        // submitted.
        return !owner_.parsedPageIndices().value_or(QList<qint64>{}).isEmpty();
    case ScopeChoice::chapter:
        return scoping.selectedChapterId.has_value();
    case ScopeChoice::semantic:
        return !scoping.semanticQuery.trimmed().isEmpty();
    }
    return false;
}

// On success the old messages are cleared without telling of it, so the caller has to call notify
// on whichever way it goes on; start does so first thing.
bool GenerationFlowStarts::beginStart()
{
    // A second Return can arrive before the button shows the start: it must not start a second job.
    if (record_.submitting)
        return false;
    // Comes after the check above, so a refused second start leaves the messages of the running
    // one untouched.
    owner_.setError(std::nullopt);
    record_.successMessage.reset();
    if (!owner_.scopeRecord().scope) {
        owner_.setError(text("Pick a scope first."));
        notify();
        return false;
    }
    return true;
}

// Shared by the three generations. Needs a successful beginStart before it, since it reads the
// scope's label unchecked. The job holds its own copies of the repository, the request and the
// call, so it can outlive this part.
template <class Request, class Start>
void GenerationFlowStarts::start(Request request, Start startCall, PendingGenerationKind kind, const QString& success)
{
    // Set before the job is handed over, so a further submit is refused until the answer resets
    // it.
    record_.submitting = true;
    notify();
    // The session's store runs the job: its row shows from now until its result or its error,
    // whether or not this sheet is still open.
    PendingGenerationsStore::Job job{
        .send =
            [repository = owner_.inputs().dependencies.generationRepository, request, startCall] {
                // Thrown inside the job and not here, so a missing repository comes back as the
                // job's error like any other failure.
                if (!repository)
                    throw SorvelError::notConfigured(QStringLiteral("GenerationRepository"));
                startCall(*repository, request);
            },
        .describe = [](const std::exception_ptr& error) { return FeatureLog::userMessage(error); },
    };
    // The job may answer after the sheet is closed. QPointer turns null when this part is deleted,
    // and the callback then does nothing.
    QPointer<GenerationFlowStarts> self(this);
    auto done = [self, success](const std::exception_ptr& error) {
        if (!self)
            return;
        // An empty exception pointer stands for success; the path without a store passes nullptr
        // for the same reason.
        if (error)
            self->owner_.setError(FeatureLog::userMessage(error));
        else
            self->record_.successMessage = success;
        self->record_.submitting = false;
        self->notify();
    };
    if (PendingGenerationsStore* pending = store()) {
        pending->start(owner_.inputs().setId, kind, owner_.scopeRecord().scope->label, std::move(job), std::move(done));
        return;
    }
    // A sheet made without a store (a tool) sends the job and shows only its own answer.
    runTask(
        this, [send = job.send] { send(); }, [done] { done(nullptr); },
        [done](const std::exception_ptr& error) { done(error); });
}

void GenerationFlowStarts::submitFlashcards()
{
    if (!beginStart())
        return;
    const GenerationFlowOptions& options = owner_.options();
    // Copying verbatim overrides two options: with it on and bite size off, the request still has
    // isBiteSizeMode true, and makeClozeCards is false. With it off, bite size follows the option
    // and makeClozeCards is left unset. Typed pages travel inside the scope here.
    FlashcardsGenerationRequest request{
        .setId = owner_.inputs().setId,
        .scope = owner_.requestScope(true),
        .reasoningTier = toRaw(options.reasoningTier),
        .chosenLanguage = std::nullopt,
        .promptInjection = options.trimmedPromptInjection(),
        .copyVerbatim = options.flashcardsCopyVerbatim,
        .useKeywordGen = options.flashcardsKeywords,
        .isBiteSizeMode = options.flashcardsCopyVerbatim ? true : options.flashcardsBiteSize,
        .makeClozeCards = options.flashcardsCopyVerbatim ? std::optional<bool>(false) : std::nullopt,
    };
    start(std::move(request),
          [](GenerationRepository& repository, const FlashcardsGenerationRequest& r) { repository.startFlashcardsGeneration(r); },
          PendingGenerationKind::flashcards, text("Flashcard generation started."));
}

void GenerationFlowStarts::submitQuiz()
{
    if (!beginStart())
        return;
    const GenerationFlowOptions& options = owner_.options();
    const GenerationFlowScopeRecord& scoping = owner_.scopeRecord();
    const QString& setId = owner_.inputs().setId;
    // Tests the mode of the scope already made, not the present choice, because that scope is what
    // the request would carry.
    if (options.importQuestions && scoping.scope->mode == GenerationScopeMode::semantic) {
        owner_.setError(text("Choose Whole PDF, pages, or a section to import existing questions."));
        notify();
        return;
    }
    // Nothing for any scope but pages, so the test below stops only a pages scope without a valid
    // page.
    const std::optional<QList<qint64>> pages = owner_.parsedPageIndices();
    if (scoping.scopeChoice == ScopeChoice::pages && (!pages || pages->isEmpty())) {
        owner_.setError(text("Enter valid PDF page numbers."));
        notify();
        return;
    }
    // A quiz carries its pages in its own pageIndices field, so the scope is asked for without
    // them.
    QuizGenerationRequest request{.setId = setId, .scope = owner_.requestScope(false),
                                  .reasoningTier = toRaw(options.reasoningTier), .pageIndices = pages};
    // An import takes over existing questions, so only the scope, the pages, the tier and the
    // reveal mode go with it; count, difficulty, format and the other generating options are left
    // out.
    if (options.importQuestions) {
        request.intent = QStringLiteral("import");
        request.revealMode = toRaw(options.revealMode);
        record_.submitting = true;
        notify();
        QPointer<GenerationFlowStarts> self(this);
        PendingGenerationsStore* pending = store();
        // Unlike start, an import has no way to run without a store, so the submitting state just
        // set is taken back along with the error.
        if (!pending) {
            owner_.setError(FeatureLog::userMessage(
                std::make_exception_ptr(SorvelError::notConfigured(QStringLiteral("PendingGenerationsStore")))));
            record_.submitting = false;
            notify();
            return;
        }
        // Gets the whole request and the repository instead of a prepared job. The callback guards
        // against a closed sheet in the same way as the one in start.
        pending->track(setId, scoping.scope->label, request, owner_.inputs().dependencies.generationRepository,
                      [self](const std::exception_ptr& error) {
                          if (!self)
                              return;
                          if (error)
                              self->owner_.setError(FeatureLog::userMessage(error));
                          else
                              self->record_.successMessage = text("Question import started.");
                          self->record_.submitting = false;
                          self->notify();
                      });
        return;
    }
    request.intent = QStringLiteral("generate");
    request.promptInjection = options.trimmedPromptInjection();
    // A preset count of 20 gives 20. With the custom choice the typed text counts: "35" gives 35,
    // and "abc" gives 1.
    request.questionCount = options.effectiveQuestionCount();
    request.answerMode = toRaw(options.answerMode);
    request.questionFormat = toRaw(options.format);
    request.difficulty = toRaw(options.difficulty);
    request.revealMode = toRaw(options.revealMode);
    request.grouped = options.grouped;
    // Sent even when grouped is false.
    request.targetGroupSize = options.groupSize;
    // The automatic preset gives no mix, so the field stays empty and the request asks for no
    // weights.
    request.targetCognitiveMix = GenerationFlowChoices::mix(options.cognitivePreset);
    start(std::move(request),
          [](GenerationRepository& repository, const QuizGenerationRequest& r) { repository.startQuizGeneration(r); },
          PendingGenerationKind::quiz, text("Quiz generation started."));
}

void GenerationFlowStarts::submitStudyGuide()
{
    if (!beginStart())
        return;
    const GenerationFlowOptions& options = owner_.options();
    const std::optional<QString>& fileHash = owner_.scopeRecord().scope->fileHash;
    // A scope may exist without a file, for instance with only a sourceSetDocumentId; a study
    // guide refuses it, while flashcards and quizzes have no such test.
    if (!fileHash || fileHash->isEmpty()) {
        owner_.setError(text("Study guides require a PDF scope."));
        notify();
        return;
    }
    // As with flashcards, the typed pages go inside the scope; copying verbatim changes no other
    // field here.
    StudyGuideGenerationRequest request{
        .setId = owner_.inputs().setId,
        .scope = owner_.requestScope(true),
        .reasoningTier = toRaw(options.reasoningTier),
        .chosenLanguage = std::nullopt,
        .promptInjection = options.trimmedPromptInjection(),
        .copyVerbatim = options.studyGuideCopyVerbatim,
    };
    start(std::move(request),
          [](GenerationRepository& repository, const StudyGuideGenerationRequest& r) { repository.startStudyGuideGeneration(r); },
          PendingGenerationKind::studyGuide, text("Study guide generation started."));
}

} // namespace sorvel

#include "moc_GenerationFlowStarts.cpp"
