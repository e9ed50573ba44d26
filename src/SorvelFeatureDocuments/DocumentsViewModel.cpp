#include "SorvelFeatureDocuments/DocumentsViewModel.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/UseCases/StudyUseCases.h"
#include "SorvelFeatureDocuments/SetDocuments/SetDocumentDeletes.h"

namespace sorvel {

DocumentsViewModel::DocumentsViewModel(DocumentsFeatureDependencies dependencies, QString setId, QObject* parent)
    : QObject(parent), dependencies_(std::move(dependencies)), setId_(std::move(setId))
{
}

DocumentsViewModel::~DocumentsViewModel() { tasks_.cancelAll(); }

void DocumentsViewModel::load(std::function<void()> done)
{
    isLoading_ = true;
    errorMessage_.reset();
    emit changed();
    tasks_.add(runTask(
        this,
        [repository = dependencies_.documentsRepository, setId = setId_] {
            return LoadSetDocuments(repository).execute(setId);
        },
        [this, done](const QList<SetDocumentListItem>& documents) {
            documents_ = documents;
            isLoading_ = false;
            emit changed();
            if (done)
                done();
        },
        [this, done](const std::exception_ptr& error) {
            errorMessage_ = FeatureLog::userMessage(error);
            isLoading_ = false;
            emit changed();
            if (done)
                done();
        }));
}

void DocumentsViewModel::deleteAtOffsets(const QSet<int>& offsets, std::function<void()> done)
{
    errorMessage_.reset();
    emit changed();
    SetDocumentDeletes::deleteAtOffsets(this, tasks_, dependencies_.documentsRepository, setId_, documents_, errorMessage_,
                                        offsets, [this, done] {
                                            emit changed();
                                            if (done)
                                                done();
                                        });
}

} // namespace sorvel

#include "moc_DocumentsViewModel.cpp"
