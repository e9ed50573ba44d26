#pragma once

#include "SorvelAppShared/Navigation/Route.h"
#include "SorvelAppShared/Platform/AppStateSource.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelDomain/Foundation/Binding.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>


namespace sorvel {
class NewSubjectSheet;
}
class QSplitter;
class QStackedWidget;

namespace sorvel {

class AppEnvironment;
class AppNavigationMenu;
class MainKeyboard;
class SorvelButton;
class DashboardView;
class SupportLauncherOverlay;
struct AppNavigationAction;

// The window's content while a learner is signed in and onboarded: the navigation menu in the
// sidebar, and beside it the account settings or a stack of screens over the router's path with the
// dashboard at its root (quiz results, subject workspaces, quizzes). It carries out the menu's
// actions, owns the new-subject and chat-settings sheets, and counts changes of the subject list
// for the dashboards. It floats the support launcher over everything and opens the support
// conversation through the flag the signed-in root gives it.
//
// The stack follows the path by position: a screen stays while the route at its position keeps its
// identity (the completion of quiz results, the whole route of a subject or a quiz, nothing for the
// dashboard); from the first position whose identity changed, the screens are built afresh.
class AppMainView : public QWidget {
    Q_OBJECT
public:
    // `showingSupport` presents the support conversation of the signed-in root.
    explicit AppMainView(AppEnvironment* environment, Binding<bool> showingSupport = {}, QWidget* parent = nullptr);

    // The support conversation opened or closed, or the screens beneath changed: shows or hides the
    // launcher and keeps it clear of the bottom controls.
    void refreshSupportLauncher();
    SupportLauncherOverlay* supportLauncher() const { return launcher_; }

    // Tells the screens that reload when the application comes to the front (quiz results).
    void setAppState(AppStateSource* appState);

    // Carries out one action of the navigation menu; one that replaces the screen on show asks
    // first while it holds unsaved typing.
    void perform(const AppNavigationAction& action);

    AppNavigationMenu* menu() const { return menu_; }
    SorvelButton* signOutButton() const;
    bool showingSettings() const { return showingSettings_; }
    // The screens above the dashboard, bottom first, one per route of the path.
    QList<QWidget*> pushedScreens() const;
    // The screen on show in the detail column.
    QWidget* currentScreen() const;
    NewSubjectSheet* newSubjectSheet() const;
    QWidget* chatSettingsSheet() const;

protected:
    // Tab goes round the content before the sidebar (MainKeyboard).
    bool focusNextPrevChild(bool next) override;

private:
    struct Screen {
        Route route;
        QWidget* widget;
    };

    void build();
    void subjectAskedAgain(const Route& route);
    void routerChanged();
    void reconcile();
    QWidget* makeScreen(const Route& route);
    DashboardView* makeDashboard();
    QWidget* makeSubjectWorkspace(const Route::Subject& subject);
    QWidget* makeAssessmentHost(const Route::Assessment& assessment);
    void setShowingSettings(bool showing);
    void showNewSubject();
    void showChatSettings();
    void signOut();
    void go(const AppNavigationAction& action);

    AppEnvironment* environment_;
    QPointer<AppStateSource> appState_;
    Binding<bool> showingSupport_;
    SupportLauncherOverlay* launcher_ = nullptr;
    AppNavigationMenu* menu_ = nullptr;
    MainKeyboard* keyboard_ = nullptr;
    QStackedWidget* detail_ = nullptr;
    QWidget* stackPage_ = nullptr;
    SorvelButton* back_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    DashboardView* root_ = nullptr;
    // The control of the dashboard the learner left it from, while another screen lies over it.
    QPointer<QWidget> dashboardLeftFrom_;
    QList<Screen> screens_;
    QWidget* settingsPage_ = nullptr;
    QList<Route> seenPath_;
    // Set for the next reconcile: the path's last screen is made again though it is shown.
    bool reopensTop_ = false;

    bool showingSettings_ = false;
    std::optional<Route> routeAfterNewSubjectSheet_;
    // Last: the sheets go before what they read.
    SorvelHeldSheet chatSettingsSheet_;
    SorvelHeldSheet newSubjectSheet_;
};

} // namespace sorvel
