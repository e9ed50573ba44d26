/*
 * Decides what of the chosen file a start works on and turns that choice into request data. The
 * setters only write the record and tell of the change; updateScope then makes the scope from the
 * choice, the file and its sections, and requestScope copies it into a request, so a start needs
 * updateScope to have run first. Typed pages stay text until parsedPageIndices reads them against
 * the file's page count. Sections come from loadChapters, which marks each load with a token so
 * that a late answer of an older one changes nothing.
 */
#include "SorvelFeatureGeneration/GenerationFlow/GenerationFlowScoping.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelDomain/Repositories/UploadsRepository.h"
#include "SorvelFeatureGeneration/GenerationFlow/GenerationFlowRecords.h"

#include <algorithm>

namespace sorvel {

// Prefilled pages win over a prefilled chapter; a request with neither leaves the record at its
// defaults. The owner must already answer inputs() at this point.
GenerationFlowScoping::GenerationFlowScoping(const GenerationFlowContext& context, GenerationFlowScopeRecord& record)
    : GenerationFlowPart(context), record_(record)
{
    const auto& request = owner_.inputs().prefilledRequest;
    if (request && request->pageIndices && !request->pageIndices->isEmpty()) {
        record_.scopeChoice = ScopeChoice::pages;
        record_.pageSelectionText = GenerationFlowChoices::pageText(*request->pageIndices);
    } else if (request && request->scope.mode == GenerationScopeMode::chapter) {
        record_.scopeChoice = ScopeChoice::chapter;
        record_.selectedChapterId = request->scope.chapterId;
    }
}

// The load's handle is kept here and not in the owner's task bag, so the part has to cancel it
// itself.
GenerationFlowScoping::~GenerationFlowScoping() { chapterLoad_.cancel(); }

void GenerationFlowScoping::setScopeChoice(ScopeChoice choice) { assign(record_.scopeChoice, choice); }

void GenerationFlowScoping::setSelectedChapterId(const std::optional<QString>& id)
{
    assign(record_.selectedChapterId, id);
}

void GenerationFlowScoping::setSemanticQuery(const QString& text) { assign(record_.semanticQuery, text); }

void GenerationFlowScoping::setPageSelectionText(const QString& text) { assign(record_.pageSelectionText, text); }

std::optional<QList<qint64>> GenerationFlowScoping::parsedPageIndices() const
{
    // No list at all means the scope takes no pages, while an empty list means pages are wanted
    // but none is valid: submitQuiz lets the first through and refuses the second.
    if (record_.scopeChoice != ScopeChoice::pages)
        return std::nullopt;
    const std::optional<SetFile> file = owner_.selectedFile();
    // Without a page count there is no bound to check the text against, so no page counts as
    // valid.
    if (!file || !file->pageCount)
        return QList<qint64>{};
    return GenerationFlowChoices::typedPageIndices(record_.pageSelectionText, *file->pageCount);
}

std::optional<QString> GenerationFlowScoping::chapterLoadKey() const
{
    // The file's hash under the chapter scope alone, so the key changes when that scope is entered
    // or left and when another file is chosen within it.
    return record_.scopeChoice == ScopeChoice::chapter ? owner_.sourceRecord().selectedFileHash : std::nullopt;
}

QList<GenerationFlowScoping::ScopeChoice> GenerationFlowScoping::availableScopeChoices() const
{
    // An import cannot work on a concept: canSubmit and submitQuiz refuse the semantic scope for
    // it too.
    if (owner_.options().importQuestions)
        return {ScopeChoice::whole, ScopeChoice::pages, ScopeChoice::chapter};
    return GenerationFlowChoices::allScopeChoices();
}

// Leaves the token and loadingChapters as they are: a cancelled load that reports
// CancellationError while its token is still current ends the loading state in its error callback,
// without a message.
void GenerationFlowScoping::cancelChapterLoad()
{
    chapterLoad_.cancel();
    chapterLoad_ = {};
}

void GenerationFlowScoping::loadChapters()
{
    cancelChapterLoad();
    // The token changes before the early return below, so an older load still under way is dropped
    // even when this call loads nothing.
    const QUuid token = QUuid::createUuid();
    chapterLoadToken_ = token;
    const std::optional<QString> previous = record_.selectedChapterId;
    // Read before both fields are cleared, so a call with nothing to load tells of a change only
    // if there was one.
    const bool hadState = !record_.chapters.isEmpty() || record_.loadingChapters;
    record_.chapters.clear();
    record_.loadingChapters = false;
    const std::optional<SetFile> file = owner_.selectedFile();
    if (record_.scopeChoice != ScopeChoice::chapter || !file || !file->isPdf()) {
        if (hadState)
            notify();
        return;
    }
    record_.loadingChapters = true;
    owner_.setError(std::nullopt);
    notify();
    chapterLoad_ = runTask(
        this,
        [repository = owner_.inputs().dependencies.scopeSelection.uploadsRepository, setId = owner_.inputs().setId,
         fileId = file->id] {
            if (!repository)
                throw SorvelError::notConfigured(QStringLiteral("UploadsRepository"));
            return repository->fetchOutlines(setId, fileId);
        },
        [this, token, previous](const QList<PdfChapter>& chapters) {
            if (chapterLoadToken_ != token)
                return;
            record_.chapters = chapters;
            // A chosen section survives a reload while its id is still in the list. With "b"
            // chosen, sections a and b keep "b", sections a and c give "a", and an empty list
            // leaves no choice.
            const bool kept = previous && std::any_of(chapters.cbegin(), chapters.cend(),
                                                      [&](const PdfChapter& chapter) { return chapter.id == *previous; });
            record_.selectedChapterId =
                kept ? previous : (chapters.isEmpty() ? std::nullopt : std::optional<QString>(chapters.first().id));
            record_.loadingChapters = false;
            notify();
        },
        [this, token](const std::exception_ptr& error) {
            if (chapterLoadToken_ != token)
                return;
            if (!isError<CancellationError>(error))
                owner_.setError(FeatureLog::userMessage(error));
            record_.loadingChapters = false;
            notify();
        });
}

void GenerationFlowScoping::updateScope()
{
    // Without a chosen file the scope made earlier stays, and canSubmit then goes by that scope.
    const std::optional<SetFile> file = owner_.selectedFile();
    if (!file)
        return;
    switch (record_.scopeChoice) {
    case ScopeChoice::whole:
    case ScopeChoice::pages:
        // Pages share the whole file's mode because Scope has no field for them; they join the
        // request later, read from the typed text.
        record_.scope = Scope{.fileHash = file->id, .mode = GenerationScopeMode::whole, .label = file->fileName};
        break;
    case ScopeChoice::chapter: {
        const auto& chapters = record_.chapters;
        const auto chapter = std::find_if(chapters.cbegin(), chapters.cend(), [this](const PdfChapter& c) {
            return record_.selectedChapterId && c.id == *record_.selectedChapterId;
        });
        if (chapter == chapters.cend())
            return;
        record_.scope = Scope{.fileHash = file->id, .mode = GenerationScopeMode::chapter, .chapterId = chapter->id,
                              .label = chapter->title};
        break;
    }
    case ScopeChoice::semantic: {
        // Trimmed first, so a query of blanks makes no scope, in step with the test in canSubmit.
        const QString query = record_.semanticQuery.trimmed();
        if (query.isEmpty())
            return;
        record_.scope = Scope{.fileHash = file->id, .mode = GenerationScopeMode::semantic, .query = query,
                              .label = file->fileName};
        break;
    }
    }
    notify();
}

GenerationRequestScope GenerationFlowScoping::requestScope(bool withPages) const
{
    // Read without a check, so a scope must exist; the submits call beginStart first, which stops
    // them when there is none.
    const Scope& scope = *record_.scope;
    GenerationRequestScope request{.fileHash = scope.fileHash,
                                   .sourceSetDocumentId = scope.sourceSetDocumentId,
                                   .mode = scope.mode,
                                   .chapterId = scope.chapterId,
                                   .query = scope.query,
                                   .topK = scope.topK};
    // Outside the pages scope this still sets nothing, since parsedPageIndices then gives no list.
    if (withPages)
        request.pageIndices = parsedPageIndices();
    return request;
}

} // namespace sorvel

#include "moc_GenerationFlowScoping.cpp"
