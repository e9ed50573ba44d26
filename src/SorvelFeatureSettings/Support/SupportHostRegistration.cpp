#include "SorvelFeatureSettings/Support/SupportHostRegistration.h"

#include "SorvelFeatureSettings/Support/SupportViewModel.h"

#include <QEvent>
#include <QWidget>

namespace sorvel {

SupportHostRegistration::SupportHostRegistration(SupportViewModel& viewModel, QWidget* host)
    : QObject(host), viewModel_(&viewModel)
{
    host->installEventFilter(this);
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
    if (hosting == hosting_ || !viewModel_)
        return;
    hosting_ = hosting;
    if (hosting)
        viewModel_->hostAppeared(true);
    else
        viewModel_->hostDisappeared();
}

} // namespace sorvel
