/*
 * Loads a subject's documents, keeps those that are study guides and pairs them with file names.
 * load() hands startLoad() two steps: a read that works on captured copies and touches no member,
 * and an apply step that filters the result and stores it. The documents are required, while the
 * file list may fail without failing the load.
 */
#include "SorvelFeatureDocuments/StudyGuides/StudyGuidesListViewModel.h"

#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Repositories/SetFilesRepository.h"
#include "SorvelDomain/UseCases/StudyUseCases.h"

namespace sorvel {

namespace {

// What one read brings back. Files without a value means the file list could not be read, which
// differs from an empty list: the empty list clears the known names, the missing one keeps them.
struct GuidesRead {
    QList<SetDocumentListItem> documents{};
    std::optional<QList<SetFile>> files{};
};

} // namespace

StudyGuidesListViewModel::StudyGuidesListViewModel(DocumentsFeatureDependencies documentsDependencies, QString setId,
                                                   std::optional<QString> fileHash, QObject* parent)
    : SetDocumentListModel(std::move(documentsDependencies), std::move(setId), parent)
    , fileHash_(fileHash && !fileHash->isEmpty() ? std::move(fileHash) : std::nullopt)
{
}

bool StudyGuidesListViewModel::isStudyGuide(const SetDocumentListItem& item) const
{
    if (!item.generation || item.generation->kind != QLatin1String("studyGuide"))
        return false;
    // With a filter set, a guide that has no file hash does not match and is left out.
    return !fileHash_ || item.fileHash == fileHash_;
}

void StudyGuidesListViewModel::load(std::function<void()> done)
{
    startLoad(
        [documents = dependencies().documentsRepository, files = dependencies().setFilesRepository, setId = setId()] {
            GuidesRead read{.documents = LoadSetDocuments(documents).execute(setId)};
            try {
                read.files = files->fetchSetFilesWithPlanConfig(setId);
            } catch (const CancellationError&) {
                // Passed on ahead of the catch-all below, which would otherwise turn a cancelled
                // load into a finished one.
                throw;
            } catch (...) {
                // The names stay as they were; the guides still show.
            }
            return read;
        },
        [this](const GuidesRead& read) {
            QList<SetDocumentListItem> guides;
            for (const SetDocumentListItem& item : read.documents) {
                if (isStudyGuide(item))
                    guides.append(item);
            }
            setItems(std::move(guides));
            if (read.files) {
                QMap<QString, QString> names;
                for (const SetFile& file : *read.files) {
                    // QMap::insert replaces an existing value, so this check makes the first file
                    // win when an id occurs twice.
                    if (!names.contains(file.id))
                        names.insert(file.id, file.fileName);
                }
                fileNamesByHash_ = std::move(names);
            }
        },
        std::move(done));
}

} // namespace sorvel

#include "moc_StudyGuidesListViewModel.cpp"
