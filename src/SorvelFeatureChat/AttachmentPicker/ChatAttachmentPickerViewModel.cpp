/*
 * Reads one set's files and documents for the attachment sheet and derives a note on how far its
 * PDFs have been processed. load() chains two tasks: the success handler of the file read starts
 * the document read, and a failure of either ends in fail(). State changes are followed by
 * changed(), after which a listener reads the getters again.
 */
#include "SorvelFeatureChat/AttachmentPicker/ChatAttachmentPickerViewModel.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Repositories/SetFilesRepository.h"
#include "SorvelDomain/SetFiles/IngestStatus.h"
#include "SorvelDomain/UseCases/StudyUseCases.h"

#include <QCoreApplication>

namespace sorvel {

ChatAttachmentPickerViewModel::ChatAttachmentPickerViewModel(ScopeSelectionDependencies dependencies, QString setId,
                                                             QObject* parent)
    : QObject(parent), dependencies_(std::move(dependencies)), setId_(std::move(setId))
{
}

ChatAttachmentPickerViewModel::~ChatAttachmentPickerViewModel() { tasks_.cancelAll(); }

std::optional<QString> ChatAttachmentPickerViewModel::readinessNote() const
{
    // With total 5, processing 2 and ready 3 the note reads "3 of 5 files ready"; once processing
    // is 0 there is no note, whatever ready is.
    const SetFileIngestSummary summary = SetFileIngestSummary::summarize(pdfs_);
    if (summary.total < 1 || summary.processing < 1)
        return std::nullopt;
    return QCoreApplication::translate("Chat", "%1 of %2 files ready — answers improve as processing finishes")
        .arg(summary.ready)
        .arg(summary.total);
}

void ChatAttachmentPickerViewModel::load()
{
    loading_ = true;
    errorMessage_.reset();
    emit changed();
    tasks_.add(runTask(
        this,
        [repository = dependencies_.setFilesRepository, setId = setId_] {
            if (!repository)
                throw SorvelError::notConfigured(QStringLiteral("Set files"));
            return repository->fetchSetFilesWithPlanConfig(setId);
        },
        [this](const QList<SetFile>& files) {
            // Counts files of every kind, so it can exceed the size of pdfs_.
            fileCount_ = files.size();
            pdfs_.clear();
            for (const SetFile& file : files)
                if (file.isPdf())
                    pdfs_.append(file);
            // loading_ stays true here: listeners can already show the new PDFs while documents_
            // still holds the previous list until the second read ends.
            emit changed();
            tasks_.add(runTask(
                this,
                [repository = dependencies_.documentsRepository, setId = setId_] {
                    if (!repository)
                        throw SorvelError::notConfigured(QStringLiteral("Documents"));
                    return LoadSetDocuments(repository).execute(setId);
                },
                [this](const QList<SetDocumentListItem>& documents) {
                    documents_ = documents;
                    loading_ = false;
                    emit changed();
                },
                [this](const std::exception_ptr& error) { fail(error); }));
        },
        [this](const std::exception_ptr& error) { fail(error); }));
}

void ChatAttachmentPickerViewModel::fail(const std::exception_ptr& error)
{
    errorMessage_ = FeatureLog::userMessage(error);
    loading_ = false;
    emit changed();
}

} // namespace sorvel

#include "moc_ChatAttachmentPickerViewModel.cpp"
