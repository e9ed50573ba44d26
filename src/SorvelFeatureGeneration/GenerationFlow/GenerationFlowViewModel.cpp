#include "SorvelFeatureGeneration/GenerationFlow/GenerationFlowViewModel.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDesignSystemCore/Text/CountedText.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Quiz/Quiz.h"
#include "SorvelDomain/Repositories/GenerationRepository.h"
#include "SorvelDomain/Repositories/QuizzesRepository.h"
#include "SorvelDomain/Repositories/SetFilesRepository.h"
#include "SorvelDomain/Repositories/UploadsRepository.h"
#include "SorvelFeatureContracts/Stores/PendingGenerationsStore.h"

#include <QCollator>
#include <QCoreApplication>
#include <QPointer>
#include <algorithm>
#include <set>

namespace sorvel {

namespace {

QString text(const char* source, const char* comment = nullptr)
{
    return QCoreApplication::translate("Generation", source, comment);
}

// Trims spaces and tabs but keeps line breaks, which make a page or count text invalid.
QStringView trimmedInline(QStringView text)
{
    auto inlineSpace = [](QChar c) { return c.isSpace() && c != u'\n' && c != u'\r'; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && inlineSpace(text[begin]))
        ++begin;
    while (end > begin && inlineSpace(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

// A decimal number of ASCII digits after an optional "+" (or "-" where a sign may go negative).
std::optional<qint64> decimal(QStringView text, bool minusAllowed)
{
    bool negative = false;
    if (!text.isEmpty() && (text[0] == u'+' || (minusAllowed && text[0] == u'-'))) {
        negative = text[0] == u'-';
        text = text.mid(1);
    }
    if (text.isEmpty() || text.size() > 15)
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return negative ? -value : value;
}

QString pagesText(qint64 count)
{
    return countedText("Generation", "%n page", "%n pages", count);
}

bool isCancellation(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const CancellationError&) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

QList<GenerationFlowViewModel::ScopeChoice> GenerationFlowViewModel::allScopeChoices()
{
    return {ScopeChoice::whole, ScopeChoice::pages, ScopeChoice::chapter, ScopeChoice::semantic};
}

QList<GenerationFlowViewModel::QuestionCountChoice> GenerationFlowViewModel::allQuestionCounts()
{
    return {QuestionCountChoice::of(8), QuestionCountChoice::of(20), QuestionCountChoice::of(50),
            QuestionCountChoice::of(150), QuestionCountChoice::custom()};
}

QList<GenerationFlowViewModel::CognitivePreset> GenerationFlowViewModel::allCognitivePresets()
{
    return {CognitivePreset::automatic, CognitivePreset::balanced, CognitivePreset::knowledge,
            CognitivePreset::understanding, CognitivePreset::thinking};
}

QString GenerationFlowViewModel::title(ScopeChoice choice)
{
    switch (choice) {
    case ScopeChoice::whole:
        return text("Whole PDF");
    case ScopeChoice::pages:
        return text("Pages");
    case ScopeChoice::chapter:
        return text("Sections");
    case ScopeChoice::semantic:
        return text("Concept-based search");
    }
    return {};
}

QString GenerationFlowViewModel::title(QuestionCountChoice choice)
{
    return choice.preset ? QString::number(*choice.preset) : text("Custom");
}

QString GenerationFlowViewModel::title(QuizQuestionFormat format)
{
    return format == QuizQuestionFormat::mcq ? text("Multiple choice") : text("Short answer");
}

QString GenerationFlowViewModel::title(QuizAnswerMode mode)
{
    switch (mode) {
    case QuizAnswerMode::single:
        return text("Single", "Quiz option: one correct answer per question");
    case QuizAnswerMode::multiple:
        return text("Multi", "Quiz option: several correct answers per question");
    case QuizAnswerMode::mixed:
        return text("Mixed", "Quiz option: mix of one and several correct answers");
    }
    return {};
}

QString GenerationFlowViewModel::title(QuizRevealMode mode)
{
    return mode == QuizRevealMode::onSelect ? text("As soon as I pick") : text("After I submit");
}

QString GenerationFlowViewModel::title(QuizDifficulty difficulty)
{
    switch (difficulty) {
    case QuizDifficulty::supportive:
        return text("Supportive");
    case QuizDifficulty::calibrated:
        return text("Calibrated");
    case QuizDifficulty::stretch:
        return text("Stretch");
    }
    return {};
}

QString GenerationFlowViewModel::title(CognitivePreset preset)
{
    switch (preset) {
    case CognitivePreset::automatic:
        return text("Auto");
    case CognitivePreset::balanced:
        return text("Balanced");
    case CognitivePreset::knowledge:
        return text("Recall-heavy");
    case CognitivePreset::understanding:
        return text("Explain-heavy");
    case CognitivePreset::thinking:
        return text("Application-heavy");
    }
    return {};
}

QString GenerationFlowViewModel::title(ReasoningTier tier)
{
    return tier == ReasoningTier::fast ? text("Fast", "AI strength option (faster, lighter model)") : text("Pro");
}

QString GenerationFlowViewModel::note(QuizRevealMode mode)
{
    return mode == QuizRevealMode::onSelect ? text("Graded as you pick; no changing your answer.")
                                            : text("Pick, then submit to see if you were right.");
}

QString GenerationFlowViewModel::note(QuizDifficulty difficulty)
{
    switch (difficulty) {
    case QuizDifficulty::supportive:
        return text("Direct questions, about 80% correct");
    case QuizDifficulty::calibrated:
        return text("Fair but demanding, about 65% correct");
    case QuizDifficulty::stretch:
        return text("Transfer and multi-step reasoning, about 50% correct");
    }
    return {};
}

QString GenerationFlowViewModel::note(CognitivePreset preset)
{
    switch (preset) {
    case CognitivePreset::automatic:
        return text("Let Sorvel balance recall, explanation, and application.");
    case CognitivePreset::balanced:
        return text("Even mix across recall, explanation, and application.");
    case CognitivePreset::knowledge:
        return text("Bias toward direct retrieval and recognition.");
    case CognitivePreset::understanding:
        return text("Bias toward interpretation, explanation, and comparison.");
    case CognitivePreset::thinking:
        return text("Bias toward transfer and multi-step reasoning.");
    }
    return {};
}

std::optional<CognitiveMix> GenerationFlowViewModel::mix(CognitivePreset preset)
{
    switch (preset) {
    case CognitivePreset::automatic:
        return std::nullopt;
    case CognitivePreset::balanced:
        return CognitiveMix{1, 1, 1};
    case CognitivePreset::knowledge:
        return CognitiveMix{2, 1, 1};
    case CognitivePreset::understanding:
        return CognitiveMix{1, 2, 1};
    case CognitivePreset::thinking:
        return CognitiveMix{1, 1, 2};
    }
    return std::nullopt;
}

QString GenerationFlowViewModel::pageText(QList<qint64> indices)
{
    std::sort(indices.begin(), indices.end());
    QStringList runs;
    for (qsizetype i = 0; i < indices.size();) {
        qsizetype last = i;
        while (last + 1 < indices.size() && indices[last + 1] == indices[last] + 1)
            ++last;
        runs << (last == i ? QString::number(indices[i] + 1)
                           : QString::number(indices[i] + 1) + u'\u2013' + QString::number(indices[last] + 1));
        i = last + 1;
    }
    return runs.join(QStringLiteral(", "));
}

QString GenerationFlowViewModel::rangeLabel(const PdfChapter& chapter)
{
    return text("%1 (%2–%3)", "Section title with its PDF page range")
        .arg(chapter.title, QString::number(chapter.startPage), QString::number(chapter.endPage));
}

GenerationFlowViewModel::GenerationFlowViewModel(Inputs inputs, QObject* parent)
    : QObject(parent), inputs_(std::move(inputs)), importQuestions_(inputs_.importQuestions)
{
    const auto& request = inputs_.prefilledRequest;
    if (inputs_.preselectedFileHash)
        selectedFileHash_ = inputs_.preselectedFileHash;
    else if (request)
        selectedFileHash_ = request->scope.fileHash;
    if (request && request->pageIndices && !request->pageIndices->isEmpty()) {
        scopeChoice_ = ScopeChoice::pages;
        pageSelectionText_ = pageText(*request->pageIndices);
    } else if (request && request->scope.mode == GenerationScopeMode::chapter) {
        scopeChoice_ = ScopeChoice::chapter;
        selectedChapterId_ = request->scope.chapterId;
    }
}

GenerationFlowViewModel::~GenerationFlowViewModel()
{
    chapterLoad_.cancel();
    tasks_.cancelAll();
}

template <class T>
void GenerationFlowViewModel::assign(T& member, const T& value)
{
    if (member == value)
        return;
    member = value;
    emit changed();
}

void GenerationFlowViewModel::setSelectedFileHash(const std::optional<QString>& id)
{
    if (selectedFileHash_ == id)
        return;
    selectedFileHash_ = id;
    errorMessage_.reset();
    emit changed();
}

void GenerationFlowViewModel::setScopeChoice(ScopeChoice choice) { assign(scopeChoice_, choice); }
void GenerationFlowViewModel::setSelectedChapterId(const std::optional<QString>& id) { assign(selectedChapterId_, id); }
void GenerationFlowViewModel::setSemanticQuery(const QString& text) { assign(semanticQuery_, text); }
void GenerationFlowViewModel::setPageSelectionText(const QString& text) { assign(pageSelectionText_, text); }
void GenerationFlowViewModel::setReasoningTier(ReasoningTier tier) { assign(reasoningTier_, tier); }
void GenerationFlowViewModel::setPromptInjection(const QString& text) { assign(promptInjection_, text); }
void GenerationFlowViewModel::setQuizQuestionCountChoice(QuestionCountChoice choice) { assign(countChoice_, choice); }
void GenerationFlowViewModel::setQuizCustomQuestionCountText(const QString& text) { assign(customCountText_, text); }
void GenerationFlowViewModel::setQuizQuestionFormat(QuizQuestionFormat format) { assign(format_, format); }
void GenerationFlowViewModel::setQuizAnswerMode(QuizAnswerMode mode) { assign(answerMode_, mode); }
void GenerationFlowViewModel::setQuizRevealMode(QuizRevealMode mode) { assign(revealMode_, mode); }
void GenerationFlowViewModel::setQuizDifficulty(QuizDifficulty difficulty) { assign(difficulty_, difficulty); }
void GenerationFlowViewModel::setQuizCognitivePreset(CognitivePreset preset) { assign(cognitivePreset_, preset); }
void GenerationFlowViewModel::setQuizGrouped(bool on) { assign(grouped_, on); }
void GenerationFlowViewModel::setQuizTargetGroupSize(int size) { assign(groupSize_, std::clamp(size, 2, 5)); }
void GenerationFlowViewModel::setImportQuestions(bool on) { assign(importQuestions_, on); }
void GenerationFlowViewModel::setFlashcardsCopyVerbatim(bool on) { assign(flashcardsCopyVerbatim_, on); }
void GenerationFlowViewModel::setFlashcardsUseKeywordGen(bool on) { assign(flashcardsKeywords_, on); }
void GenerationFlowViewModel::setFlashcardsBiteSize(bool on) { assign(flashcardsBiteSize_, on); }
void GenerationFlowViewModel::setStudyGuideCopyVerbatim(bool on) { assign(studyGuideCopyVerbatim_, on); }

QList<SetFile> GenerationFlowViewModel::eligibleFiles() const
{
    QList<SetFile> eligible;
    for (const SetFile& file : files_)
        if (file.ingestState != SetFileIngestState::processing
            && !file.fileName.toLower().endsWith(QStringLiteral(".apkg")))
            eligible.append(file);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(eligible.begin(), eligible.end(), [&collator](const SetFile& a, const SetFile& b) {
        // A file without a date counts as the oldest.
        if (a.uploadDate != b.uploadDate)
            return b.uploadDate ? (a.uploadDate && *a.uploadDate > *b.uploadDate) : true;
        return collator.compare(a.fileName, b.fileName) < 0;
    });
    return eligible;
}

std::optional<SetFile> GenerationFlowViewModel::selectedFile() const
{
    if (!selectedFileHash_)
        return std::nullopt;
    for (const SetFile& file : eligibleFiles())
        if (file.id == *selectedFileHash_)
            return file;
    return std::nullopt;
}

int GenerationFlowViewModel::effectiveQuestionCount() const
{
    if (countChoice_.preset)
        return *countChoice_.preset;
    const auto value = decimal(trimmedInline(customCountText_), true);
    if (!value || *value < 1)
        return 1;
    return int(std::min<qint64>(*value, std::numeric_limits<int>::max()));
}

std::optional<QList<qint64>> GenerationFlowViewModel::parsedPageIndices() const
{
    if (scopeChoice_ != ScopeChoice::pages)
        return std::nullopt;
    QString typed = pageSelectionText_;
    typed.replace(u'\u2013', u'-');
    const std::optional<SetFile> file = selectedFile();
    if (!file || !file->pageCount)
        return QList<qint64>{};
    std::set<qint64> pages;
    for (const QString& part : typed.split(u',')) {
        const QList<QStringView> pieces = trimmedInline(part).split(u'-');
        if (pieces.size() > 2)
            return QList<qint64>{};
        const auto first = decimal(trimmedInline(pieces.first()), false);
        const auto last = decimal(trimmedInline(pieces.last()), false);
        if (!first || !last || *first < 1 || *last < *first || *last > *file->pageCount)
            return QList<qint64>{};
        for (qint64 page = *first; page <= *last; ++page)
            pages.insert(page - 1);
    }
    return QList<qint64>(pages.begin(), pages.end());
}

std::optional<qint64> GenerationFlowViewModel::importableQuestionCount() const
{
    if (!importQuestions_ || !selectedFileHash_)
        return std::nullopt;
    const auto found = importedCounts_.constFind(*selectedFileHash_);
    return found == importedCounts_.cend() ? std::nullopt : std::optional<qint64>(*found);
}

std::optional<QString> GenerationFlowViewModel::trimmedPromptInjection() const
{
    const QString trimmed = promptInjection_.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

bool GenerationFlowViewModel::canSubmit() const
{
    if (importQuestions_ && scopeChoice_ == ScopeChoice::semantic)
        return false;
    if (!selectedFile())
        return scope_.has_value();
    switch (scopeChoice_) {
    case ScopeChoice::whole:
        return true;
    case ScopeChoice::pages:
        return !parsedPageIndices().value_or(QList<qint64>{}).isEmpty();
    case ScopeChoice::chapter:
        return selectedChapterId_.has_value();
    case ScopeChoice::semantic:
        return !semanticQuery_.trimmed().isEmpty();
    }
    return false;
}

bool GenerationFlowViewModel::hasProcessingUpload() const
{
    if (std::any_of(files_.cbegin(), files_.cend(),
                    [](const SetFile& file) { return file.ingestState == SetFileIngestState::processing; }))
        return true;
    const auto& provider = inputs_.dependencies.scopeSelection.processingGenerationsProvider;
    if (!provider)
        return false;
    const QList<ProcessingGeneration> running = provider();
    return std::any_of(running.cbegin(), running.cend(),
                       [this](const ProcessingGeneration& generation) { return generation.flashcardSetId == setId(); });
}

std::optional<QString> GenerationFlowViewModel::chapterLoadKey() const
{
    return scopeChoice_ == ScopeChoice::chapter ? selectedFileHash_ : std::nullopt;
}

QList<GenerationFlowViewModel::ScopeChoice> GenerationFlowViewModel::availableScopeChoices() const
{
    if (importQuestions_)
        return {ScopeChoice::whole, ScopeChoice::pages, ScopeChoice::chapter};
    return allScopeChoices();
}

std::optional<QString> GenerationFlowViewModel::fileNote(const SetFile& file) const
{
    const QList<SetFile> eligible = eligibleFiles();
    if (eligible.size() > 1 && file.id == eligible.first().id) {
        if (!file.pageCount)
            return text("Newest");
        return text("%1 · %2").arg(text("Newest"), pagesText(*file.pageCount));
    }
    if (!file.pageCount)
        return std::nullopt;
    return pagesText(*file.pageCount);
}

void GenerationFlowViewModel::loadFiles()
{
    loadingFiles_ = true;
    errorMessage_.reset();
    emit changed();
    tasks_.add(runTask(
        this,
        [repository = inputs_.dependencies.scopeSelection.setFilesRepository, setId = setId()] {
            if (!repository)
                throw SorvelError::notConfigured(QStringLiteral("SetFilesRepository"));
            return repository->fetchSetFilesWithPlanConfig(setId);
        },
        [this](const QList<SetFile>& files) {
            files_ = files;
            if (selectedFileHash_ && !selectedFile())
                errorMessage_ = text("The selected source is unavailable. Choose a source to continue.");
            if (!selectedFileHash_) {
                const QList<SetFile> eligible = eligibleFiles();
                if (!eligible.isEmpty())
                    selectedFileHash_ = eligible.first().id;
            }
            loadingFiles_ = false;
            emit changed();
        },
        [this](const std::exception_ptr& error) {
            errorMessage_ = FeatureLog::userMessage(error);
            loadingFiles_ = false;
            emit changed();
        }));
}

void GenerationFlowViewModel::cancelChapterLoad()
{
    chapterLoad_.cancel();
    chapterLoad_ = {};
}

void GenerationFlowViewModel::loadChapters()
{
    cancelChapterLoad();
    const QUuid token = QUuid::createUuid();
    chapterLoadToken_ = token;
    const std::optional<QString> previous = selectedChapterId_;
    const bool hadState = !chapters_.isEmpty() || loadingChapters_;
    chapters_.clear();
    loadingChapters_ = false;
    const std::optional<SetFile> file = selectedFile();
    if (scopeChoice_ != ScopeChoice::chapter || !file || !file->isPdf()) {
        if (hadState)
            emit changed();
        return;
    }
    loadingChapters_ = true;
    errorMessage_.reset();
    emit changed();
    chapterLoad_ = runTask(
        this,
        [repository = inputs_.dependencies.scopeSelection.uploadsRepository, setId = setId(), fileId = file->id] {
            if (!repository)
                throw SorvelError::notConfigured(QStringLiteral("UploadsRepository"));
            return repository->fetchOutlines(setId, fileId);
        },
        [this, token, previous](const QList<PdfChapter>& chapters) {
            if (chapterLoadToken_ != token)
                return;
            chapters_ = chapters;
            const bool kept = previous && std::any_of(chapters.cbegin(), chapters.cend(),
                                                      [&](const PdfChapter& chapter) { return chapter.id == *previous; });
            selectedChapterId_ = kept ? previous
                                      : (chapters.isEmpty() ? std::nullopt : std::optional<QString>(chapters.first().id));
            loadingChapters_ = false;
            emit changed();
        },
        [this, token](const std::exception_ptr& error) {
            if (chapterLoadToken_ != token)
                return;
            if (!isCancellation(error))
                errorMessage_ = FeatureLog::userMessage(error);
            loadingChapters_ = false;
            emit changed();
        });
}

void GenerationFlowViewModel::loadImportedQuestionCounts()
{
    const auto& repository = inputs_.dependencies.quizzesRepository;
    if (!repository)
        return;
    tasks_.add(runTask(
        this, [repository, setId = setId()] { return indexImportedQuizzes(repository->listImportQuizzes(setId)); },
        [this](const QMap<QString, qint64>& counts) { assign(importedCounts_, counts); },
        [](const std::exception_ptr&) {}));
}

void GenerationFlowViewModel::updateScope()
{
    const std::optional<SetFile> file = selectedFile();
    if (!file)
        return;
    switch (scopeChoice_) {
    case ScopeChoice::whole:
    case ScopeChoice::pages:
        scope_ = Scope{.fileHash = file->id, .mode = GenerationScopeMode::whole, .label = file->fileName};
        break;
    case ScopeChoice::chapter: {
        const auto chapter = std::find_if(chapters_.cbegin(), chapters_.cend(), [this](const PdfChapter& c) {
            return selectedChapterId_ && c.id == *selectedChapterId_;
        });
        if (chapter == chapters_.cend())
            return;
        scope_ = Scope{.fileHash = file->id, .mode = GenerationScopeMode::chapter, .chapterId = chapter->id,
                       .label = chapter->title};
        break;
    }
    case ScopeChoice::semantic: {
        const QString query = semanticQuery_.trimmed();
        if (query.isEmpty())
            return;
        scope_ = Scope{.fileHash = file->id, .mode = GenerationScopeMode::semantic, .query = query,
                       .label = file->fileName};
        break;
    }
    }
    emit changed();
}

GenerationRequestScope GenerationFlowViewModel::requestScope(bool withPages) const
{
    GenerationRequestScope scope{.fileHash = scope_->fileHash,
                                 .sourceSetDocumentId = scope_->sourceSetDocumentId,
                                 .mode = scope_->mode,
                                 .chapterId = scope_->chapterId,
                                 .query = scope_->query,
                                 .topK = scope_->topK};
    if (withPages)
        scope.pageIndices = parsedPageIndices();
    return scope;
}

bool GenerationFlowViewModel::beginStart()
{
    // A second Return can arrive before the button shows the start: it must not start a second job.
    if (submitting_)
        return false;
    errorMessage_.reset();
    successMessage_.reset();
    if (!scope_) {
        errorMessage_ = text("Pick a scope first.");
        emit changed();
        return false;
    }
    return true;
}

template <class Request, class Start>
void GenerationFlowViewModel::start(Request request, Start startCall, PendingGenerationKind kind, const QString& success)
{
    submitting_ = true;
    emit changed();
    // The job runs on even when the sheet closes meanwhile: its placeholder still belongs in the list.
    PendingGenerationsStore* store = inputs_.pendingStore ? inputs_.pendingStore : &PendingGenerationsStore::shared();
    QPointer<GenerationFlowViewModel> self(this);
    runTask(
        store,
        [repository = inputs_.dependencies.generationRepository, request, startCall] {
            if (!repository)
                throw SorvelError::notConfigured(QStringLiteral("GenerationRepository"));
            startCall(*repository, request);
        },
        [self, store, setId = setId(), label = scope_->label, kind, success] {
            if (self)
                self->successMessage_ = success;
            store->begin(setId, kind, label);
            if (self) {
                self->submitting_ = false;
                emit self->changed();
            }
        },
        [self](const std::exception_ptr& error) {
            if (!self)
                return;
            self->errorMessage_ = FeatureLog::userMessage(error);
            self->submitting_ = false;
            emit self->changed();
        });
}

void GenerationFlowViewModel::submitFlashcards()
{
    if (!beginStart())
        return;
    FlashcardsGenerationRequest request{
        .setId = setId(),
        .scope = requestScope(true),
        .reasoningTier = toRaw(reasoningTier_),
        .chosenLanguage = std::nullopt,
        .promptInjection = trimmedPromptInjection(),
        .copyVerbatim = flashcardsCopyVerbatim_,
        .useKeywordGen = flashcardsKeywords_,
        .isBiteSizeMode = flashcardsCopyVerbatim_ ? true : flashcardsBiteSize_,
        .makeClozeCards = flashcardsCopyVerbatim_ ? std::optional<bool>(false) : std::nullopt,
    };
    start(std::move(request),
          [](GenerationRepository& repository, const FlashcardsGenerationRequest& r) { repository.startFlashcardsGeneration(r); },
          PendingGenerationKind::flashcards, text("Flashcard generation started."));
}

void GenerationFlowViewModel::submitQuiz()
{
    if (!beginStart())
        return;
    if (importQuestions_ && scope_->mode == GenerationScopeMode::semantic) {
        errorMessage_ = text("Choose Whole PDF, pages, or a section to import existing questions.");
        emit changed();
        return;
    }
    const std::optional<QList<qint64>> pages = parsedPageIndices();
    if (scopeChoice_ == ScopeChoice::pages && (!pages || pages->isEmpty())) {
        errorMessage_ = text("Enter valid PDF page numbers.");
        emit changed();
        return;
    }
    QuizGenerationRequest request{.setId = setId(), .scope = requestScope(false), .reasoningTier = toRaw(reasoningTier_),
                                  .pageIndices = pages};
    if (importQuestions_) {
        request.intent = QStringLiteral("import");
        request.revealMode = toRaw(revealMode_);
        submitting_ = true;
        emit changed();
        PendingGenerationsStore* store = inputs_.pendingStore ? inputs_.pendingStore : &PendingGenerationsStore::shared();
        QPointer<GenerationFlowViewModel> self(this);
        store->track(setId(), scope_->label, request, inputs_.dependencies.generationRepository,
                     [self](const std::exception_ptr& error) {
                         if (!self)
                             return;
                         if (error)
                             self->errorMessage_ = FeatureLog::userMessage(error);
                         else
                             self->successMessage_ = text("Question import started.");
                         self->submitting_ = false;
                         emit self->changed();
                     });
        return;
    }
    request.intent = QStringLiteral("generate");
    request.promptInjection = trimmedPromptInjection();
    request.questionCount = effectiveQuestionCount();
    request.answerMode = toRaw(answerMode_);
    request.questionFormat = toRaw(format_);
    request.difficulty = toRaw(difficulty_);
    request.revealMode = toRaw(revealMode_);
    request.grouped = grouped_;
    request.targetGroupSize = groupSize_;
    request.targetCognitiveMix = mix(cognitivePreset_);
    start(std::move(request),
          [](GenerationRepository& repository, const QuizGenerationRequest& r) { repository.startQuizGeneration(r); },
          PendingGenerationKind::quiz, text("Quiz generation started."));
}

void GenerationFlowViewModel::submitStudyGuide()
{
    if (!beginStart())
        return;
    if (!scope_->fileHash || scope_->fileHash->isEmpty()) {
        errorMessage_ = text("Study guides require a PDF scope.");
        emit changed();
        return;
    }
    StudyGuideGenerationRequest request{
        .setId = setId(),
        .scope = requestScope(true),
        .reasoningTier = toRaw(reasoningTier_),
        .chosenLanguage = std::nullopt,
        .promptInjection = trimmedPromptInjection(),
        .copyVerbatim = studyGuideCopyVerbatim_,
    };
    start(std::move(request),
          [](GenerationRepository& repository, const StudyGuideGenerationRequest& r) { repository.startStudyGuideGeneration(r); },
          PendingGenerationKind::studyGuide, text("Study guide generation started."));
}

} // namespace sorvel

#include "moc_GenerationFlowViewModel.cpp"
