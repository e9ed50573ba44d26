#pragma once

#include <memory>

class QWidget;

namespace sorvel {

class MoveTracker;

// Makes `view` a host of the tracker's move sheet and notice: while it is on screen it is registered
// (the host shown last is the tracker's last), a sheet the tracker presents on it opens as a
// window-modal dialog over its window (closing the dialog dismisses the sheet), and the tracker's
// notice stands at its bottom edge while it is the last host. Without a tracker nothing is added.
// The host lives as long as `view`.
void installMoveTrackerHost(QWidget* view, const std::shared_ptr<MoveTracker>& tracker);

} // namespace sorvel
