#pragma once

#include "SorvelFeatureAuth/AuthViewModel.h"
#include "SorvelFeatureAuth/MacAppleSignInButton.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class QKeyEvent;
class QLineEdit;
class QScrollArea;
class QStackedLayout;

namespace sorvel {

class SorvelButton;
class SorvelSegmentedControl;
class ThemedText;

// The sign-in screen: one centred column (at most 420 wide, scrolling when the window is shorter)
// with the header, the sign-in/sign-up switch, Google sign-in, the e-mail form, "Forgot password?",
// the message line and the submit button, and the way into the demo session. While a Google or Apple
// attempt waits for the browser, a Cancel button (and Escape) ends it. It owns its view model
// for its whole life and never navigates: the window replaces it once the session is signed in.
// Widgets carry object names ("auth.email", "auth.password", "auth.submit", ...).
class AuthView : public QWidget {
    Q_OBJECT
public:
    AuthView(std::shared_ptr<AuthSessionManaging> authSession, std::shared_ptr<PasswordResetting> passwordResetter,
             QWidget* parent = nullptr, AppleSignInSettings appleSignIn = {});

    AuthViewModel* viewModel() const { return viewModel_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    std::shared_ptr<AuthSessionManaging> authSession_;
    AuthViewModel* viewModel_;
    QScrollArea* scroll_ = nullptr;
    SorvelSegmentedControl* mode_ = nullptr;
    SorvelButton* google_ = nullptr;
    MacAppleSignInButton* apple_ = nullptr;
    SorvelButton* cancelBrowser_ = nullptr;
    QStackedLayout* lastLine_ = nullptr; // "Explore the Demo", or Cancel while a browser attempt runs
    SignInRedirects* redirects_ = nullptr;
    // A Google or Apple attempt is (or was last) under way: Cancel shows while it works.
    bool browserAttempt_ = false;
    QPointer<SorvelButton> starterOfWait_;
    QLineEdit* email_ = nullptr;
    QLineEdit* password_ = nullptr;
    QWidget* forgotRow_ = nullptr;
    SorvelButton* forgot_ = nullptr;
    ThemedText* message_ = nullptr;
    SorvelButton* submit_ = nullptr;
    SorvelButton* demo_ = nullptr;
    bool shownOnce_ = false;
};

} // namespace sorvel
