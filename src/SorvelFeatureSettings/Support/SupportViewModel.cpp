#include "SorvelFeatureSettings/Support/SupportViewModel.h"

#include <algorithm>

namespace sorvel {

SupportViewModel::SupportViewModel(std::shared_ptr<SupportRepository> repository, std::chrono::seconds closedPollingInterval,
                                   std::chrono::seconds openPollingInterval, QObject* parent)
    : QObject(parent), repository_(std::move(repository)), closedPollingInterval_(closedPollingInterval),
      openPollingInterval_(std::max(openPollingInterval, std::chrono::seconds(1)))
{
}

void SupportViewModel::hostAppeared()
{
    ++hostCount_;
    emit changed();
}

void SupportViewModel::hostDisappeared()
{
    hostCount_ = std::max(0, hostCount_ - 1);
    if (hostCount_ == 0)
        tasks_.cancelAll();
    emit changed();
}

void SupportViewModel::setAppActive(bool active)
{
    appActive_ = active;
    emit changed();
}

void SupportViewModel::resetForSignOut()
{
    hostCount_ = 1;
    hostDisappeared();
}

} // namespace sorvel
