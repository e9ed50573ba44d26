#pragma once

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelFeatureAuth/AuthViewModel.h"
#include "SorvelFeatureAuth/SignInRedirects.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

class Clock;
class RandomSource;

// The identity token of a valid Apple sign-in callback ("sorvel-mac://apple-sign-in#state=..&id_token=..")
// answering the attempt with `expectedState`; anything else fails with the invalid-response sentence.
QString parseAppleSignInCallback(const std::optional<QUrl>& url, const QString& expectedState);
// The sign-in page's address with the fragment "nonce=<hashed nonce>&state=<state>".
QUrl appleSignInRequestUrl(const QUrl& page, const QString& hashedNonce, const QString& state);

// Where the Apple sign-in page lives and how the attempt reaches the browser.
struct AppleSignInSettings {
    // The product's sign-in page; the host is a build setting.
    QUrl page = defaultPage();
    // Opens the page in the system browser; false when it could not. When empty, the desktop's
    // browser is opened off the GUI thread and a browser that could not be opened ends the attempt.
    std::function<bool(const QUrl&)> openBrowser{};
    // Where the callback URL arrives; the process's when null.
    SignInRedirects* redirects = nullptr;
    // The system clock when null.
    std::shared_ptr<Clock> clock{};
    // The system generator when null (the attempt's state).
    std::shared_ptr<RandomSource> random{};
    // An attempt nobody finished ends as cancelled after this long.
    std::chrono::milliseconds timeout = std::chrono::minutes(10);
    // How often a waiting attempt looks at the clock.
    std::chrono::milliseconds pollInterval = std::chrono::milliseconds(250);

    static QUrl defaultPage();
};

// Runs one Apple sign-in at a time through the browser: the page gets the hashed nonce and a fresh
// state, and answers with a "sorvel-mac" callback URL that the app is opened with. A second start
// while one runs is ignored. The learner's Cancel (SignInRedirects::cancelWaiting) and the time-out
// end the attempt with the cancelled-login error, so the screen never stays busy. Lives on the
// GUI thread; callbacks run there.
class AppleSignInCoordinator : public QObject {
    Q_OBJECT
public:
    using Start = std::function<QString()>;
    using Completion = std::function<void(AuthViewModel::AppleSignInResult result)>;

    AppleSignInCoordinator(Start onStart, Completion onCompletion, AppleSignInSettings settings = {}, QObject* parent = nullptr);
    ~AppleSignInCoordinator() override;

    void start();
    bool isRunning() const { return bool(expectation_); }

private:
    void finish(AuthViewModel::AppleSignInResult result);
    void checkDeadline();
    static SorvelError unableToOpen();

    Start onStart_;
    Completion onCompletion_;
    AppleSignInSettings settings_;
    std::unique_ptr<SignInRedirects::Expectation> expectation_;
    QString state_;
    std::chrono::nanoseconds deadline_{0};
    QTimer poll_;
    TaskHandle opening_;
};

// The "Sign in with Apple" button of the sign-in screen: black, white label, the given corner
// radius; pressing it starts an attempt through its coordinator.
class MacAppleSignInButton : public SorvelButton {
    Q_OBJECT
public:
    MacAppleSignInButton(double cornerRadius, AppleSignInCoordinator::Start onStart,
                         AppleSignInCoordinator::Completion onCompletion, AppleSignInSettings settings = {},
                         QWidget* parent = nullptr);

    AppleSignInCoordinator* coordinator() const { return coordinator_; }

private:
    AppleSignInCoordinator* coordinator_;
};

} // namespace sorvel
