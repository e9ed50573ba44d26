/*
 * Holds the state behind the generation sheet and hands most of the work to three parts: one for
 * the source files, one for the scope and one for starting the job. The constructor makes the
 * parts and gives each the record it writes, and the destructor deletes them before those records
 * go. Loads, submits and most queries are passed straight to a part, while the generation options
 * are stored here through assign. Both routes end in the same changed() signal, so a listener has
 * one signal to follow and then reads the getters again.
 */
#include "SorvelFeatureGeneration/GenerationFlow/GenerationFlowViewModel.h"

#include "SorvelFeatureGeneration/GenerationFlow/GenerationFlowScoping.h"
#include "SorvelFeatureGeneration/GenerationFlow/GenerationFlowSources.h"
#include "SorvelFeatureGeneration/GenerationFlow/GenerationFlowStarts.h"

#include <algorithm>

namespace sorvel {

namespace {

// Makes a part of `model` whose changed() the model passes on; `record` is the record it keeps.
template <class Part, class Record>
Part* makePart(GenerationFlowViewModel& model, const GenerationFlowContext& context, Record& record)
{
    auto* part = new Part(context, record);
    // Signal to signal: a part's changed() comes out as the model's own with no slot between.
    // Naming the signal on the base class lets one template serve the three parts, so a Part has
    // to derive from GenerationFlowPart.
    QObject::connect(part, &GenerationFlowPart::changed, &model, &GenerationFlowViewModel::changed);
    return part;
}

} // namespace

GenerationFlowViewModel::GenerationFlowViewModel(Inputs inputs, QObject* parent)
    : QObject(parent), inputs_(std::move(inputs))
{
    // Read from the member, as the parameter has already been moved from. A plain assignment is
    // enough, since nobody can be connected to changed() yet.
    options_.importQuestions = inputs_.importQuestions;
    // Each record has one writer, the part it is handed to.
    const GenerationFlowContext context{*this, *this, tasks_};
    // Each part receives the model while it is still being built. A part's constructor must
    // therefore not call a method passed on to a later part: canSubmit(), for one, goes through
    // starts_, which is set last.
    sources_ = makePart<GenerationFlowSources>(*this, context, source_);
    scoping_ = makePart<GenerationFlowScoping>(*this, context, scope_);
    starts_ = makePart<GenerationFlowStarts>(*this, context, start_);
}

GenerationFlowViewModel::~GenerationFlowViewModel()
{
    // Every load stops first, while all it reaches still stands; then the parts go, newest first,
    // before the records they write.
    tasks_.cancelAll();
    // Deleted by hand because QObject deletes its children only after this class's members are
    // gone, which would leave the parts standing without their records.
    QObject* const parts[] = {starts_, scoping_, sources_};
    for (QObject* part : parts)
        delete part;
}

// The one way an option is written: compare, store, then announce, so that a listener reading back
// from changed() finds the new value.
template <class T, class U>
void GenerationFlowViewModel::assign(T& member, U&& value)
{
    // An equal value ends here in silence. This also stops a loop when a control that was set from
    // changed() calls its setter again with the same value.
    if (member == value)
        return;
    member = std::forward<U>(value);
    emit changed();
}

// Emits nothing itself, unlike assign, so a listener learns of the message at the next changed().
// An empty optional clears it.
void GenerationFlowViewModel::setError(std::optional<QString> message) { errorMessage_ = std::move(message); }

void GenerationFlowViewModel::loadFiles() { sources_->loadFiles(); }
void GenerationFlowViewModel::loadChapters() { scoping_->loadChapters(); }
void GenerationFlowViewModel::loadImportedQuestionCounts() { sources_->loadImportedQuestionCounts(); }
void GenerationFlowViewModel::cancelChapterLoad() { scoping_->cancelChapterLoad(); }
void GenerationFlowViewModel::updateScope() { scoping_->updateScope(); }
void GenerationFlowViewModel::submitFlashcards() { starts_->submitFlashcards(); }
void GenerationFlowViewModel::submitQuiz() { starts_->submitQuiz(); }
void GenerationFlowViewModel::submitStudyGuide() { starts_->submitStudyGuide(); }

void GenerationFlowViewModel::setSelectedFileHash(const std::optional<QString>& id) { sources_->setSelectedFileHash(id); }
void GenerationFlowViewModel::setScopeChoice(ScopeChoice choice) { scoping_->setScopeChoice(choice); }
void GenerationFlowViewModel::setSelectedChapterId(const std::optional<QString>& id) { scoping_->setSelectedChapterId(id); }
void GenerationFlowViewModel::setSemanticQuery(const QString& text) { scoping_->setSemanticQuery(text); }
void GenerationFlowViewModel::setPageSelectionText(const QString& text) { scoping_->setPageSelectionText(text); }
void GenerationFlowViewModel::setReasoningTier(ReasoningTier tier) { assign(options_.reasoningTier, tier); }
void GenerationFlowViewModel::setPromptInjection(const QString& text) { assign(options_.promptInjection, text); }
void GenerationFlowViewModel::setQuizQuestionCountChoice(QuestionCountChoice choice) { assign(options_.countChoice, choice); }
// Kept exactly as typed, number or not, and apart from the choice, so switching the choice leaves
// the text in place.
void GenerationFlowViewModel::setQuizCustomQuestionCountText(const QString& text) { assign(options_.customCountText, text); }
void GenerationFlowViewModel::setQuizQuestionFormat(QuizQuestionFormat format) { assign(options_.format, format); }
void GenerationFlowViewModel::setQuizAnswerMode(QuizAnswerMode mode) { assign(options_.answerMode, mode); }
void GenerationFlowViewModel::setQuizRevealMode(QuizRevealMode mode) { assign(options_.revealMode, mode); }
void GenerationFlowViewModel::setQuizDifficulty(QuizDifficulty difficulty) { assign(options_.difficulty, difficulty); }
void GenerationFlowViewModel::setQuizCognitivePreset(CognitivePreset preset) { assign(options_.cognitivePreset, preset); }
void GenerationFlowViewModel::setQuizGrouped(bool on) { assign(options_.grouped, on); }
// Clamped before the comparison: 1 is stored as 2, 4 stays 4 and 9 becomes 5. Asking for 9 when
// the size is already 5 thus changes nothing and emits nothing.
void GenerationFlowViewModel::setQuizTargetGroupSize(int size) { assign(options_.groupSize, std::clamp(size, 2, 5)); }
void GenerationFlowViewModel::setImportQuestions(bool on) { assign(options_.importQuestions, on); }
void GenerationFlowViewModel::setFlashcardsCopyVerbatim(bool on) { assign(options_.flashcardsCopyVerbatim, on); }
void GenerationFlowViewModel::setFlashcardsUseKeywordGen(bool on) { assign(options_.flashcardsKeywords, on); }
void GenerationFlowViewModel::setFlashcardsBiteSize(bool on) { assign(options_.flashcardsBiteSize, on); }
void GenerationFlowViewModel::setStudyGuideCopyVerbatim(bool on) { assign(options_.studyGuideCopyVerbatim, on); }

QList<SetFile> GenerationFlowViewModel::eligibleFiles() const { return sources_->eligibleFiles(); }
std::optional<SetFile> GenerationFlowViewModel::selectedFile() const { return sources_->selectedFile(); }
std::optional<QList<qint64>> GenerationFlowViewModel::parsedPageIndices() const { return scoping_->parsedPageIndices(); }
std::optional<qint64> GenerationFlowViewModel::importableQuestionCount() const { return sources_->importableQuestionCount(); }
bool GenerationFlowViewModel::canSubmit() const { return starts_->canSubmit(); }
bool GenerationFlowViewModel::hasProcessingUpload() const { return sources_->hasProcessingUpload(); }
std::optional<QString> GenerationFlowViewModel::chapterLoadKey() const { return scoping_->chapterLoadKey(); }
QList<GenerationFlowViewModel::ScopeChoice> GenerationFlowViewModel::availableScopeChoices() const
{
    return scoping_->availableScopeChoices();
}
std::optional<QString> GenerationFlowViewModel::fileNote(const SetFile& file) const { return sources_->fileNote(file); }

GenerationRequestScope GenerationFlowViewModel::requestScope(bool withPages) const
{
    return scoping_->requestScope(withPages);
}

// Asked of the options on each call, since the setters store only the choice and the typed text.
qint64 GenerationFlowViewModel::effectiveQuestionCount() const { return options_.effectiveQuestionCount(); }

// Trimming happens on reading, as the setter stores the text untouched; a space just typed is not
// lost when the stored text is shown again.
std::optional<QString> GenerationFlowViewModel::trimmedPromptInjection() const
{
    return options_.trimmedPromptInjection();
}

} // namespace sorvel

#include "moc_GenerationFlowViewModel.cpp"
