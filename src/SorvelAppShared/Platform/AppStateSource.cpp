/*
 * Turns Qt's application state into a three-valued scene phase, and offers a hand-set phase with
 * the same signal; both store the new phase before announcing it, and neither announces an
 * unchanged one.
 */
#include "SorvelAppShared/Platform/AppStateSource.h"

#include <QGuiApplication>

namespace sorvel {

ApplicationStateSource::ApplicationStateSource(QObject* parent)
    : AppStateSource(parent), phase_(phaseOf(QGuiApplication::applicationState()))
{
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        const ScenePhase next = phaseOf(state);
        // Hidden and suspended both map to background, so going from one to the other announces
        // nothing.
        if (next == phase_)
            return;
        phase_ = next;
        emit phaseChanged(next);
    });
}

ScenePhase ApplicationStateSource::phaseOf(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationActive:
        return ScenePhase::active;
    case Qt::ApplicationInactive:
        return ScenePhase::inactive;
    case Qt::ApplicationHidden:
    case Qt::ApplicationSuspended:
        break;
    }
    return ScenePhase::background;
}

void ManualAppStateSource::setPhase(ScenePhase phase)
{
    if (phase == phase_)
        return;
    phase_ = phase;
    emit phaseChanged(phase);
}

} // namespace sorvel
