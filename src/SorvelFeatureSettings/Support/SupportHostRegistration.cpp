/*
 * Turns the Show and Hide events of one widget into appeared and disappeared calls on the view
 * model. The event filter, the constructor and the destructor all go through setHosting, whose
 * flag drops repeats.
 */
#include "SorvelFeatureSettings/Support/SupportHostRegistration.h"

#include "SorvelFeatureSettings/Support/SupportViewModel.h"

#include <QEvent>
#include <QWidget>

namespace sorvel {

SupportHostRegistration::SupportHostRegistration(SupportViewModel& viewModel, QWidget* host, Kind kind)
    : QObject(host), viewModel_(&viewModel), kind_(kind)
{
    host->installEventFilter(this);
    // A host already on screen may get no further Show event, so it is counted here.
    if (host->isVisible())
        setHosting(true);
}

SupportHostRegistration::~SupportHostRegistration() { setHosting(false); }

bool SupportHostRegistration::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show)
        setHosting(true);
    else if (event->type() == QEvent::Hide && !event->spontaneous())
        setHosting(false);
    return QObject::eventFilter(watched, event);
}

void SupportHostRegistration::setHosting(bool hosting)
{
    // Restoring a minimised window sends Show while hosting_ is still true, which must not count
    // the host twice.
    if (hosting == hosting_ || !viewModel_)
        return;
    hosting_ = hosting;
    const bool viewer = kind_ == Kind::conversation;
    if (hosting) {
        viewModel_->hostAppeared(true);
        if (viewer)
            viewModel_->conversationAppeared();
    } else {
        if (viewer)
            viewModel_->conversationDisappeared();
        viewModel_->hostDisappeared();
    }
}

} // namespace sorvel
