/*
 * Hands out one shared upload view model per subject and works out where each keeps its saved
 * session. viewModelForSet() creates a model on first request with the path from stateFile(), and
 * later requests for the same id return that same object. pauseAllTransfers() goes over the models
 * created up to then.
 */
#include "SorvelFeatureGeneration/Upload/UploadSessions.h"

#include "SorvelDomain/Foundation/Text.h"

#include <QDir>
#include <QStandardPaths>

namespace sorvel {

UploadSessions::UploadSessions(UploadFeatureDependencies dependencies, QString userId, std::optional<QString> root,
                               UploadViewModelServices services)
    : dependencies_(std::move(dependencies)), userId_(std::move(userId)), root_(std::move(root)), services_(std::move(services))
{
}

std::optional<QString> UploadSessions::defaultRoot()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (data.isEmpty())
        return std::nullopt;
    return QDir(data).filePath(QStringLiteral("UploadSessions"));
}

std::optional<QString> UploadSessions::stateFile(const QString& setId) const
{
    if (!root_)
        return std::nullopt;
    // Both ids come from the server: each becomes one safe name, so neither can leave the folder.
    const QString suffix = QStringLiteral(".json");
    // The suffix counts towards the length of the file name: ".json" takes 5, which leaves 250 of
    // the 255 for the subject's part.
    return QDir(*root_).filePath(text::safePathComponent(userId_) + QLatin1Char('/') +
                                 text::safePathComponent(setId, 255 - suffix.size()) + suffix);
}

std::shared_ptr<UploadViewModel> UploadSessions::viewModelForSet(const QString& setId)
{
    // Indexing adds an empty pointer for a new id, and the reference lets the new model be stored
    // in that same entry.
    auto& viewModel = viewModels_[setId];
    if (!viewModel)
        viewModel = std::make_shared<UploadViewModel>(dependencies_, setId, stateFile(setId), services_);
    return viewModel;
}

void UploadSessions::pauseAllTransfers()
{
    for (const auto& viewModel : std::as_const(viewModels_))
        viewModel->pauseLocalTransfers();
}

} // namespace sorvel
