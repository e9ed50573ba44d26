/*
 * Fetches the documents of the model's set through the inherited loader and puts the result in the
 * inherited item list.
 */
#include "SorvelFeatureDocuments/DocumentsViewModel.h"

#include "SorvelDomain/UseCases/StudyUseCases.h"

namespace sorvel {

DocumentsViewModel::DocumentsViewModel(DocumentsFeatureDependencies dependencies, QString setId, QObject* parent)
    : SetDocumentListModel(std::move(dependencies), std::move(setId), parent)
{
}

void DocumentsViewModel::load(std::function<void()> done)
{
    // The work holds its own repository and set id, so it need not touch this model while it runs.
    startLoad([repository = dependencies().documentsRepository,
               setId = setId()] { return LoadSetDocuments(repository).execute(setId); },
              [this](const QList<SetDocumentListItem>& documents) { setItems(documents); }, std::move(done));
}

} // namespace sorvel

#include "moc_DocumentsViewModel.cpp"
