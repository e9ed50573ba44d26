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
    setPath({Route(Route::Subject{setId, tab, payload})});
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
        if (const auto* top = path_.last().as<Route::Assessment>();
            top && top->setId == setId && top->request.target.isSameTarget(request.target))
            return;
    }
    push(Route(Route::Assessment{setId, request}));
}

void AppRouter::returnToRoot()
{
    setSelectedMainTab(AppMainTab::study);
    setPath({});
}

} // namespace sorvel
