#pragma once

#include "SorvelDomain/Foundation/Enum.h"
#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelFeatureAuth/AuthSessionManaging.h"

#include <QObject>
#include <exception>
#include <memory>
#include <optional>
#include <variant>

namespace sorvel {

class PasswordResetting;

// The state and logic of the sign-in screen: signing in or creating an account with e-mail and
// password (after looking at the sign-in methods the address already has), Google and Apple
// sign-in, and the password-reset mail. It never navigates: a successful sign-in changes the
// session's state and the window replaces the screen. Lives on the GUI thread; the port calls run
// on the worker pool and their outcomes come back while the model lives. changed() follows every
// change of what the screen shows.
class AuthViewModel : public QObject {
    Q_OBJECT
public:
    enum class Mode { login, signup };
    // What the Apple button reports: the identity token, or the failure.
    using AppleSignInResult = std::variant<QString, std::exception_ptr>;

    AuthViewModel(std::shared_ptr<AuthSessionManaging> authSession, std::shared_ptr<PasswordResetting> passwordResetter,
                  QObject* parent = nullptr);
    ~AuthViewModel() override;

    Mode mode() const { return mode_; }
    void setMode(Mode mode);
    const QString& email() const { return email_; }
    void setEmail(const QString& email);
    // Used as typed, never trimmed.
    const QString& password() const { return password_; }
    void setPassword(const QString& password);
    bool isWorking() const { return working_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    const std::optional<QString>& noticeMessage() const { return noticeMessage_; }
    // The raw nonce of the Apple attempt in flight.
    const std::optional<QString>& currentAppleNonce() const { return appleNonce_; }

    void submit();
    void signInWithGoogle();
    void sendPasswordReset();
    // Starts an Apple attempt: keeps a new raw nonce and returns its hash, which is all the sign-in
    // page receives.
    QString prepareAppleSignIn();
    void handleAppleSignIn(AppleSignInResult result);

    // "Google", "Apple", both as an or-list, or nothing, from the sign-in methods of an address.
    static std::optional<QString> providerDisplayName(const QStringList& methods);
    // `length` characters of the 64-character nonce alphabet, from the system's secure generator.
    static QString randomNonce(int length);
    // SHA-256 of the UTF-8 text as 64 lower-case hexadecimal digits.
    static QString sha256(const QString& text);

signals:
    void changed();
    // A password reset refused for the empty email: the email is what to put right.
    void emailNeeded();

private:
    void finishWithError(const std::exception_ptr& error);
    void setWorking(bool working);
    void signInOrUp(const QString& email, const QString& password);
    void methodsArrived(const QString& email, const QString& password, const std::optional<QStringList>& methods);

    std::shared_ptr<AuthSessionManaging> authSession_;
    std::shared_ptr<PasswordResetting> passwordResetter_;
    Mode mode_ = Mode::login;
    QString email_;
    QString password_;
    bool working_ = false;
    std::optional<QString> errorMessage_;
    std::optional<QString> noticeMessage_;
    std::optional<QString> appleNonce_;
    TaskBag tasks_;
};

SORVEL_ENUM_STRINGS(AuthViewModel::Mode, {AuthViewModel::Mode::login, "login"}, {AuthViewModel::Mode::signup, "signup"})

} // namespace sorvel
