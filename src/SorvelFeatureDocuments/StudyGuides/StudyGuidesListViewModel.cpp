#include "SorvelFeatureDocuments/StudyGuides/StudyGuidesListViewModel.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Repositories/SetFilesRepository.h"
#include "SorvelDomain/UseCases/StudyUseCases.h"
#include "SorvelFeatureDocuments/SetDocuments/SetDocumentDeletes.h"

namespace sorvel {

namespace {

struct GuidesRead {
    QList<SetDocumentListItem> documents;
    std::optional<QList<SetFile>> files;
};

} // namespace

StudyGuidesListViewModel::StudyGuidesListViewModel(DocumentsFeatureDependencies documentsDependencies, QString setId,
                                                   std::optional<QString> fileHash, QObject* parent)
    : QObject(parent)
    , dependencies_(std::move(documentsDependencies))
    , setId_(std::move(setId))
    , fileHash_(fileHash && !fileHash->isEmpty() ? std::move(fileHash) : std::nullopt)
{
}

StudyGuidesListViewModel::~StudyGuidesListViewModel() { tasks_.cancelAll(); }

bool StudyGuidesListViewModel::isStudyGuide(const SetDocumentListItem& item) const
{
    if (!item.generation || item.generation->kind != QLatin1String("studyGuide"))
        return false;
    return !fileHash_ || item.fileHash == fileHash_;
}

void StudyGuidesListViewModel::load(std::function<void()> done)
{
    isLoading_ = true;
    errorMessage_.reset();
    emit changed();
    tasks_.add(runTask(
        this,
        [documents = dependencies_.documentsRepository, files = dependencies_.setFilesRepository, setId = setId_] {
            GuidesRead read{.documents = LoadSetDocuments(documents).execute(setId)};
            try {
                read.files = files->fetchSetFilesWithPlanConfig(setId);
            } catch (const CancellationError&) {
                throw;
            } catch (...) {
                // The names stay as they were; the guides still show.
            }
            return read;
        },
        [this, done](const GuidesRead& read) {
            QList<SetDocumentListItem> guides;
            for (const SetDocumentListItem& item : read.documents) {
                if (isStudyGuide(item))
                    guides.append(item);
            }
            guides_ = std::move(guides);
            if (read.files) {
                QMap<QString, QString> names;
                for (const SetFile& file : *read.files) {
                    if (!names.contains(file.id))
                        names.insert(file.id, file.fileName);
                }
                fileNamesByHash_ = std::move(names);
            }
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

void StudyGuidesListViewModel::deleteAtOffsets(const QSet<int>& offsets, std::function<void()> done)
{
    errorMessage_.reset();
    emit changed();
    SetDocumentDeletes::deleteAtOffsets(this, tasks_, dependencies_.documentsRepository, setId_, guides_, errorMessage_,
                                        offsets, [this, done] {
                                            emit changed();
                                            if (done)
                                                done();
                                        });
}

} // namespace sorvel

#include "moc_StudyGuidesListViewModel.cpp"
