/*
 * Starts the updater when the controller is asked to, and copies its can-check flag into an object
 * that announces each value it gets.
 */
#include "SorvelMac/Updates/SoftwareUpdater.h"

namespace sorvel {

StandardUpdaterController::StandardUpdaterController(std::shared_ptr<SoftwareUpdater> updater, bool startingUpdater)
    : updater_(std::move(updater)), startingUpdater_(startingUpdater)
{
    if (startingUpdater_)
        updater_->startUpdater();
}

UpdateCheckAvailability::UpdateCheckAvailability(std::shared_ptr<SoftwareUpdater> updater, QObject* parent)
    : QObject(parent), updater_(std::move(updater))
{
    // Connected before the first read. The assign() below emits too, but nobody can be connected
    // to changed() yet.
    connect(updater_.get(), &SoftwareUpdater::canCheckForUpdatesChanged, this, &UpdateCheckAvailability::assign);
    assign(updater_->canCheckForUpdates());
}

void UpdateCheckAvailability::assign(bool canCheck)
{
    canCheck_ = canCheck;
    emit changed(canCheck);
}

} // namespace sorvel
