#include "SorvelFeatureGeneration/Upload/UploadSessions.h"

namespace sorvel {

UploadViewModel::UploadViewModel(UploadFeatureDependencies dependencies, QString setId, QObject* parent)
    : QObject(parent), dependencies_(std::move(dependencies)), setId_(std::move(setId))
{
}

void UploadViewModel::dismissItems(const QString& itemId)
{
    dismissed_.insert(itemId);
    emit changed();
}

void UploadViewModel::pauseTransfers()
{
    paused_ = true;
    emit changed();
}

UploadSessions::UploadSessions(UploadFeatureDependencies dependencies, QString userId)
    : dependencies_(std::move(dependencies)), userId_(std::move(userId))
{
}

std::shared_ptr<UploadViewModel> UploadSessions::viewModelForSet(const QString& setId)
{
    auto& viewModel = viewModels_[setId];
    if (!viewModel)
        viewModel = std::make_shared<UploadViewModel>(dependencies_, setId);
    return viewModel;
}

void UploadSessions::pauseAllTransfers()
{
    for (const auto& viewModel : std::as_const(viewModels_))
        viewModel->pauseTransfers();
}

} // namespace sorvel
