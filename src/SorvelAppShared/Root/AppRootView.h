#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QCloseEvent;
class QStackedLayout;

namespace sorvel {

class AppEnvironment;
class AppStateSource;
class AuthView;
class SorvelLoadingView;

// The content of the application window. It takes the look of the design system (the appearance
// setting and the desktop's colour scheme recolour it at once) and shows what the authentication state
// calls for: the loading view, the sign-in screen, or the signed-in root of the current user. Every
// way out of its screens asks before it drops what the learner typed: a link, the sidebar and Sign
// Out through the environment, Quit and the close button of its window here.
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

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void watchClosingOf(QWidget* window);
    // Whether the closing `event` of the window is held back for the question.
    bool asksBeforeClosing(QCloseEvent* event);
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
    // The window whose closing asks first; the learner's Discard lets the next closing through.
    QPointer<QWidget> closingWatched_;
    bool closingAnswered_ = false;
};

} // namespace sorvel
