/*
 * Loads a set's files, works out which of them can be a source and keeps the choice among them.
 * The record holds the files as fetched and the chosen hash; eligibleFiles filters and sorts them
 * anew on each call, and selectedFile looks the hash up in that result, so a hash can be set while
 * no file answers to it. loadFiles fills in a choice only if there is none yet. The counts of
 * imported questions load separately, and their failure is only logged.
 */
#include "SorvelFeatureGeneration/GenerationFlow/GenerationFlowSources.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDesignSystemCore/Text/CountedText.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelDomain/Quiz/Quiz.h"
#include "SorvelDomain/Repositories/QuizzesRepository.h"
#include "SorvelDomain/Repositories/SetFilesRepository.h"
#include "SorvelFeatureGeneration/GenerationFlow/GenerationFlowRecords.h"

#include <QCollator>
#include <QCoreApplication>
#include <algorithm>

namespace sorvel {

namespace {

QString text(const char* source) { return QCoreApplication::translate("Generation", source); }

// countedText gets both forms and the count, so that 1 gives "1 page" and 12 gives "12 pages".
QString pagesText(qint64 count)
{
    return countedText("Generation", "%Ln page", "%Ln pages", count);
}

} // namespace

GenerationFlowSources::GenerationFlowSources(const GenerationFlowContext& context, GenerationFlowSourceRecord& record)
    : GenerationFlowPart(context), record_(record)
{
    const GenerationFlowInputs& inputs = owner_.inputs();
    // A preselected file wins over the prefilled request, whose scope may itself name no file; the
    // choice then stays open until loadFiles.
    if (inputs.preselectedFileHash)
        record_.selectedFileHash = inputs.preselectedFileHash;
    else if (inputs.prefilledRequest)
        record_.selectedFileHash = inputs.prefilledRequest->scope.fileHash;
}

// Does not use assign, because the error has to be cleared before the change is told. Choosing the
// same file again leaves a shown error standing.
void GenerationFlowSources::setSelectedFileHash(const std::optional<QString>& id)
{
    if (record_.selectedFileHash == id)
        return;
    record_.selectedFileHash = id;
    owner_.setError(std::nullopt);
    notify();
}

QList<SetFile> GenerationFlowSources::eligibleFiles() const
{
    QList<SetFile> eligible;
    for (const SetFile& file : record_.files)
        if (file.ingestState != SetFileIngestState::processing && !file.isDeck())
            eligible.append(file);
    // Compares names by the rules of the locale and without regard to case, so "cells" and "Cells"
    // count as equal; the stable sort then keeps them in their fetched order.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(eligible.begin(), eligible.end(), [&collator](const SetFile& a, const SetFile& b) {
        // A file without a date counts as the oldest.
        if (a.uploadDate != b.uploadDate)
            return b.uploadDate ? (a.uploadDate && *a.uploadDate > *b.uploadDate) : true;
        // Reached only for equal dates or when both files have none. A dated file has already been
        // put before an undated one.
        return collator.compare(a.fileName, b.fileName) < 0;
    });
    return eligible;
}

// Gives nothing for a hash whose file is still processing, is a deck or is not in the list, though
// the hash itself stays in the record.
std::optional<SetFile> GenerationFlowSources::selectedFile() const
{
    if (!record_.selectedFileHash)
        return std::nullopt;
    for (const SetFile& file : eligibleFiles())
        if (file.id == *record_.selectedFileHash)
            return file;
    return std::nullopt;
}

std::optional<qint64> GenerationFlowSources::importableQuestionCount() const
{
    if (!owner_.options().importQuestions || !record_.selectedFileHash)
        return std::nullopt;
    const auto found = record_.importedCounts.constFind(*record_.selectedFileHash);
    // No entry gives nothing rather than 0, so a caller can tell a file without a known count from
    // one that counted none.
    return found == record_.importedCounts.cend() ? std::nullopt : std::optional<qint64>(*found);
}

bool GenerationFlowSources::hasProcessingUpload() const
{
    // The set's own files are asked first; the provider's running generations count only when they
    // belong to this set.
    if (std::any_of(record_.files.cbegin(), record_.files.cend(),
                    [](const SetFile& file) { return file.ingestState == SetFileIngestState::processing; }))
        return true;
    const auto& provider = owner_.inputs().dependencies.scopeSelection.processingGenerationsProvider;
    if (!provider)
        return false;
    // Kept in a local so that both iterators below come from the same list.
    const QList<ProcessingGeneration> running = provider();
    return std::any_of(running.cbegin(), running.cend(), [setId = owner_.inputs().setId](const ProcessingGeneration& generation) {
        return generation.flashcardSetId == setId;
    });
}

std::optional<QString> GenerationFlowSources::fileNote(const SetFile& file) const
{
    const QList<SetFile> eligible = eligibleFiles();
    // Only the first of several files is marked, even if others share its date. With two files the
    // first may read "Newest · 12 pages"; alone it reads "12 pages".
    if (eligible.size() > 1 && file.id == eligible.first().id) {
        if (!file.pageCount)
            return text("Newest");
        return text("%1 · %2").arg(text("Newest"), pagesText(*file.pageCount));
    }
    if (!file.pageCount)
        return std::nullopt;
    return pagesText(*file.pageCount);
}

void GenerationFlowSources::loadFiles()
{
    // Set and told before the task starts, so the sheet can show the load at once; both callbacks
    // below reset it.
    record_.loadingFiles = true;
    owner_.setError(std::nullopt);
    notify();
    tasks_.add(runTask(
        this,
        [repository = owner_.inputs().dependencies.scopeSelection.setFilesRepository, setId = owner_.inputs().setId] {
            if (!repository)
                throw SorvelError::notConfigured(QStringLiteral("SetFilesRepository"));
            return repository->fetchSetFilesWithPlanConfig(setId);
        },
        [this](const QList<SetFile>& files) {
            record_.files = files;
            // Must follow the new list, which selectedFile searches. The hash is kept, so an
            // unavailable source is reported and not silently replaced by another.
            if (record_.selectedFileHash && !selectedFile())
                owner_.setError(text("The selected source is unavailable. Choose a source to continue."));
            // Runs only with no choice at all, and the first eligible file is the newest one. With
            // no eligible file the choice stays empty.
            if (!record_.selectedFileHash) {
                const QList<SetFile> eligible = eligibleFiles();
                if (!eligible.isEmpty())
                    record_.selectedFileHash = eligible.first().id;
            }
            record_.loadingFiles = false;
            notify();
        },
        [this](const std::exception_ptr& error) {
            // The files of an earlier load stay in the record; only the error and the loading
            // state change.
            owner_.setError(FeatureLog::userMessage(error));
            record_.loadingFiles = false;
            notify();
        }));
}

void GenerationFlowSources::loadImportedQuestionCounts()
{
    // Without this repository there are simply no counts, whereas loadFiles reports a missing one
    // as an error.
    const auto& repository = owner_.inputs().dependencies.quizzesRepository;
    if (!repository)
        return;
    // Listing and indexing both happen inside the task, and assign tells of a change only when the
    // new counts differ.
    tasks_.add(runTask(
        this, [repository, setId = owner_.inputs().setId] { return indexImportedQuizzes(repository->listImportQuizzes(setId)); },
        [this](const QMap<QString, qint64>& counts) { assign(record_.importedCounts, counts); },
        [](const std::exception_ptr& error) {
            // Without the counts the sheet only leaves out how many questions an import brings.
            FeatureLog::warn(QStringLiteral("generation.imported-counts.failed"),
                             {{QStringLiteral("error"), FeatureLog::errorText(error)}});
        }));
}

} // namespace sorvel

#include "moc_GenerationFlowSources.cpp"
