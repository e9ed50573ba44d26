#pragma once

#include "SorvelAppShared/Navigation/Route.h"
#include "SorvelDomain/Foundation/Enum.h"

#include <QList>
#include <QObject>

namespace sorvel {

enum class AppMainTab { study, you };
SORVEL_ENUM_STRINGS(AppMainTab, {AppMainTab::study, "study"}, {AppMainTab::you, "you"})

// The navigation state of the signed-in window: the top-level tab and the screens pushed above the
// dashboard (bottom first). One per app environment, on the GUI thread; changed() follows every
// change of either value.
class AppRouter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    AppMainTab selectedMainTab() const { return selectedMainTab_; }
    void setSelectedMainTab(AppMainTab tab);
    const QList<Route>& path() const { return path_; }
    void setPath(QList<Route> path);

    // Selects the study tab and makes the subject the only screen above the dashboard. When that
    // subject is the only screen already, the path stays and subjectAskedAgain() tells the window,
    // so a link or a menu choice still takes the shown workspace to its tab.
    void showSubject(const QString& setId, SubjectTab tab, const std::optional<SubjectTabPayload>& payload);
    // Puts one screen on top; any route but the dashboard also selects the study tab.
    void push(const Route& route);
    // Opens a quiz on top, unless the top screen is already an assessment of that subject and target.
    void showAssessment(const QString& setId, const AssessmentLaunchRequest& request);
    // Closes the quiz on top; nothing when the top screen is not a quiz.
    void dismissAssessment();
    // Pushes the route in place of a quiz on top (a plain push when the top is not a quiz).
    void pushReplacingAssessment(const Route& route);
    // The study tab with an empty path.
    void returnToRoot();

signals:
    void changed();
    void subjectAskedAgain(const Route& route);

private:
    AppMainTab selectedMainTab_ = AppMainTab::study;
    QList<Route> path_;
};

} // namespace sorvel
