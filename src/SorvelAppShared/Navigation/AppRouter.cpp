/*
 * Turns navigation requests into a new tab and a new path. The larger moves go through the two
 * setters, which emit changed() even when the value is the same. A move that sets both emits
 * twice, the tab first, so a listener can briefly see the new tab with the old path.
 */
#include "SorvelAppShared/Navigation/AppRouter.h"

namespace sorvel {

void AppRouter::setSelectedMainTab(AppMainTab tab)
{
    selectedMainTab_ = tab;
    emit changed();
}

void AppRouter::setPath(QList<Route> path)
{
    path_ = std::move(path);
    emit changed();
}

void AppRouter::showSubject(const QString& setId, SubjectTab tab, const std::optional<SubjectTabPayload>& payload)
{
    setSelectedMainTab(AppMainTab::study);
    const Route route(Route::Subject{setId, tab, payload});
    if (path_.size() == 1 && path_.first() == route) {
        emit subjectAskedAgain(route);
        return;
    }
    setPath({route});
}

void AppRouter::push(const Route& route)
{
    if (!route.as<Route::Dashboard>())
        setSelectedMainTab(AppMainTab::study);
    QList<Route> path = path_;
    path.append(route);
    setPath(std::move(path));
}

void AppRouter::showAssessment(const QString& setId, const AssessmentLaunchRequest& request)
{
    if (!path_.isEmpty()) {
        // Just the subject and target are compared; on a match neither the tab nor the path
        // changes.
        if (const auto* top = path_.last().as<Route::Assessment>();
            top && top->setId == setId && top->request.target.isSameTarget(request.target))
            return;
    }
    push(Route(Route::Assessment{setId, request}));
}

void AppRouter::dismissAssessment()
{
    if (!path_.isEmpty() && path_.last().as<Route::Assessment>())
        setPath(path_.first(path_.size() - 1));
}

void AppRouter::pushReplacingAssessment(const Route& route)
{
    // Removing and appending on a copy gives listeners one path change: subject, quiz becomes
    // subject, route, with no step in between.
    QList<Route> path = path_;
    if (!path.isEmpty() && path.last().as<Route::Assessment>())
        path.removeLast();
    if (!route.as<Route::Dashboard>())
        setSelectedMainTab(AppMainTab::study);
    path.append(route);
    setPath(std::move(path));
}

void AppRouter::returnToRoot()
{
    setSelectedMainTab(AppMainTab::study);
    setPath({});
}

} // namespace sorvel
