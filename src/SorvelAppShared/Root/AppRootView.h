#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QStackedLayout;

namespace sorvel {

class AppEnvironment;
class AppStateSource;
class AuthView;
class LeaveQuestion;
class SorvelLoadingView;

// The content of the application window. It takes the look of the design system (the appearance
// setting and the desktop's colour scheme recolour it at once) and shows what the authentication state
// calls for: the loading view, the sign-in screen, or the signed-in root of the current user.
class SorvelAppRootView : public QWidget {
    Q_OBJECT
public:
    // `appState` tells the signed-in root when the application comes to the front or goes to the
    // background; without it the application counts as always in front.
    explicit SorvelAppRootView(AppEnvironment* environment, AppStateSource* appState = nullptr, QWidget* parent = nullptr);
    ~SorvelAppRootView() override;

    // The screen shown now.
    QWidget* currentScreen() const;
    // The sign-in screen while it is shown.
    AuthView* authView() const { return auth_; }

signals:
    // The shown screen changed (after it was replaced).
    void screenChanged(QWidget* screen);

private:
    void refresh();
    void showScreen(QWidget* screen);
    QWidget* loadingScreen();

    AppEnvironment* environment_;
    AppStateSource* appState_;
    QStackedLayout* stack_;
    // Made when first shown: a signed-out start goes straight to the sign-in screen.
    SorvelLoadingView* loading_ = nullptr;
    AuthView* auth_ = nullptr;
    QWidget* signedIn_ = nullptr;
    QString signedInUid_;
    // Made at the first link that asks: the window is the root's by then.
    QPointer<LeaveQuestion> leaveQuestion_;
};

} // namespace sorvel
