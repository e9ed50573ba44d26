/*
 * Runs every server call as a task: the work lambda uses captured copies only, and the outcome
 * lambdas write the result into the model. A started attempt sets working and ends in
 * setWorking(false), directly or through finishWithError. E-mail sign-in takes two tasks in a row:
 * submit looks up the address's methods, then methodsArrived either goes on to signInOrUp or stops
 * with a message. Apple sign-in comes in two calls instead, joined by the raw nonce that
 * prepareAppleSignIn keeps and handleAppleSignIn uses up. Messages are set before setWorking,
 * because its changed() is what announces them.
 */
#include "SorvelFeatureAuth/AuthViewModel.h"
#include "SorvelDomain/Foundation/Error.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Repositories/AccountRepository.h"
#include "SorvelFeatureAuth/WebAuthenticationSessionError.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QRandomGenerator>

namespace sorvel {

namespace {
// True only for a WebAuthenticationSessionError whose code is canceledLogin; another exception
// type makes the cast null and gives false.
bool isCanceledWebLogin(const std::exception_ptr& error)
{
    bool canceled = false;
    inspectError(error, [&](const std::exception& failure) {
        const auto* web = dynamic_cast<const WebAuthenticationSessionError*>(&failure);
        canceled = web && web->code() == WebAuthenticationSessionError::canceledLogin;
    });
    return canceled;
}
} // namespace

// passwordResetter may be null, which sendPasswordReset reports as a failure; authSession is used
// without a check, so it must be set.
AuthViewModel::AuthViewModel(std::shared_ptr<AuthSessionManaging> authSession,
                             std::shared_ptr<PasswordResetting> passwordResetter, QObject* parent)
    : QObject(parent), authSession_(std::move(authSession)), passwordResetter_(std::move(passwordResetter))
{
}

// The outcome lambdas hold a bare this, so outstanding tasks are cancelled while the members they
// write to still exist.
AuthViewModel::~AuthViewModel() { tasks_.cancelAll(); }

void AuthViewModel::setMode(Mode mode)
{
    // An unchanged value emits nothing, so a view that writes its fields back while handling
    // changed() does not start an endless round. The other setters do the same.
    if (mode_ == mode)
        return;
    mode_ = mode;
    emit changed();
}

void AuthViewModel::setEmail(const QString& email)
{
    if (email_ == email)
        return;
    email_ = email;
    emit changed();
}

void AuthViewModel::setPassword(const QString& password)
{
    if (password_ == password)
        return;
    password_ = password;
    emit changed();
}

// Emits even when the value stays the same: submit with an empty field calls this with working
// already false, and that changed() is what brings the message out.
void AuthViewModel::setWorking(bool working)
{
    working_ = working;
    emit changed();
}

void AuthViewModel::finishWithError(const std::exception_ptr& error)
{
    errorMessage_ = FeatureLog::userMessage(error);
    setWorking(false);
}

void AuthViewModel::submit()
{
    errorMessage_.reset();
    noticeMessage_.reset();
    const QString email = text::trimmed(email_);
    const QString password = password_;
    if (email.isEmpty() || password.isEmpty()) {
        errorMessage_ = QCoreApplication::translate("Auth", "Email and password are required.");
        setWorking(false);
        return;
    }
    setWorking(true);
    // The mode is read when the answer arrives, so a switch made meanwhile counts.
    tasks_.add(runTask(
        this, [session = authSession_, email] { return session->fetchSignInMethods(email); },
        [this, email, password](const QStringList& methods) { methodsArrived(email, password, methods); },
        [this, email, password](const std::exception_ptr&) { methodsArrived(email, password, std::nullopt); }));
}

// `methods` is nullopt when the lookup failed and empty when it named no method; both go on to
// signInOrUp. Working is still true from submit, so each branch that stops here has to clear it.
void AuthViewModel::methodsArrived(const QString& email, const QString& password, const std::optional<QStringList>& methods)
{
    // A failed lookup is not reported: the call the mode asks for goes ahead and reports its own failure.
    if (!methods || methods->isEmpty()) {
        signInOrUp(email, password);
        return;
    }
    const bool hasPassword = methods->contains(QLatin1String(SignInMethod::password));
    const std::optional<QString> name = providerDisplayName(*methods);
    if (mode_ == Mode::signup) {
        // Assigned directly, not through setMode, so that the new mode and its message go out
        // together in the changed() of setWorking below. Signing up with a Google-only address
        // ends in login mode with "Continue with Google."
        mode_ = Mode::login;
        if (hasPassword)
            errorMessage_ = QCoreApplication::translate("Auth", "An account already exists for this email. Please sign in.");
        else if (name)
            errorMessage_ = QCoreApplication::translate("Auth", "This email is linked to %1 sign-in. Continue with %1.").arg(*name);
        else
            errorMessage_ = QCoreApplication::translate("Auth", "This email is linked to a provider sign-in. Continue with your original sign-in method.");
        setWorking(false);
        return;
    }
    // In login mode a password method is enough, whatever providers are listed beside it.
    if (hasPassword) {
        signInOrUp(email, password);
        return;
    }
    errorMessage_ = name ? QCoreApplication::translate("Auth", "This email can\u2019t sign in with a password. Continue with %1.").arg(*name)
                         : QCoreApplication::translate("Auth", "This email can\u2019t sign in with a password. Continue with your original sign-in provider.");
    setWorking(false);
}

void AuthViewModel::signInOrUp(const QString& email, const QString& password)
{
    // Read here on the model's thread, so the work lambda carries a plain bool and never touches
    // mode_.
    const bool signUp = mode_ == Mode::signup;
    tasks_.add(runTask(
        this,
        [session = authSession_, email, password, signUp] {
            if (signUp)
                session->signUp(email, password);
            else
                session->signIn(email, password);
        },
        [this] { setWorking(false); }, [this](const std::exception_ptr& error) { finishWithError(error); }));
}

// Working lasts until the session's call returns or throws, so the screen stays busy for the whole
// browser visit.
void AuthViewModel::signInWithGoogle()
{
    errorMessage_.reset();
    setWorking(true);
    tasks_.add(runTask(
        this, [session = authSession_] { session->signInWithGoogle(); }, [this] { setWorking(false); },
        [this](const std::exception_ptr& error) { finishWithError(error); }));
}

void AuthViewModel::sendPasswordReset()
{
    errorMessage_.reset();
    noticeMessage_.reset();
    const QString email = text::trimmed(email_);
    if (email.isEmpty()) {
        errorMessage_ = QCoreApplication::translate("Auth", "Enter your email above to get a reset link.");
        // Working has not changed on this path, so changed() is emitted by hand, and before
        // emailNeeded() so that the message is in place when listeners react.
        emit changed();
        emit emailNeeded();
        return;
    }
    setWorking(true);
    tasks_.add(runTask(
        this,
        [resetter = passwordResetter_, email] {
            // Thrown inside the work, so a missing resetter takes the same route as a failed
            // request and working is cleared by finishWithError.
            if (!resetter)
                throw SorvelError::notConfigured(QStringLiteral("Password reset"));
            resetter->sendPasswordReset(email);
        },
        [this, email] {
            // The wording holds whether or not the address has an account, so the answer does not
            // give that away.
            noticeMessage_ = QCoreApplication::translate("Auth", "If an account exists for %1, a password reset link is on its way.").arg(email);
            setWorking(false);
        },
        [this](const std::exception_ptr& error) { finishWithError(error); }));
}

QString AuthViewModel::prepareAppleSignIn()
{
    errorMessage_.reset();
    // A new nonce replaces the previous one, so a token obtained with an earlier hash no longer
    // matches what is kept here.
    appleNonce_ = randomNonce(32);
    setWorking(true);
    return sha256(*appleNonce_);
}

void AuthViewModel::handleAppleSignIn(AppleSignInResult result)
{
    // Shared by the early exits and the task's failure. A cancelled login leaves the error empty,
    // as prepareAppleSignIn left it, but still drops the nonce and ends working.
    const auto fail = [this](const std::exception_ptr& error) {
        if (!isCanceledWebLogin(error))
            errorMessage_ = FeatureLog::userMessage(error);
        appleNonce_.reset();
        setWorking(false);
    };
    if (const auto* error = std::get_if<std::exception_ptr>(&result)) {
        fail(*error);
        return;
    }
    // Reached when a token comes without a prepareAppleSignIn before it, or after an earlier
    // outcome has already dropped the nonce.
    if (!appleNonce_) {
        fail(std::make_exception_ptr(SorvelError::validation(QCoreApplication::translate("Auth", "Apple sign-in missing nonce."))));
        return;
    }
    tasks_.add(runTask(
        this,
        [session = authSession_, token = std::get<QString>(result), nonce = *appleNonce_] {
            session->signInWithApple(token, nonce);
        },
        [this] {
            appleNonce_.reset();
            setWorking(false);
        },
        fail));
}

std::optional<QString> AuthViewModel::providerDisplayName(const QStringList& methods)
{
    // Names are added in a fixed order, whatever the order in `methods`: Apple listed before
    // Google still gives "Google or Apple". There are at most two, so the or-list below is
    // complete.
    QStringList names;
    if (methods.contains(QLatin1String(SignInMethod::google)))
        names << QStringLiteral("Google");
    if (methods.contains(QLatin1String(SignInMethod::apple)))
        names << QStringLiteral("Apple");
    if (names.isEmpty())
        return std::nullopt;
    if (names.size() == 1)
        return names.first();
    return QCoreApplication::translate("Auth", "%1 or %2").arg(names.at(0), names.at(1));
}

QString AuthViewModel::randomNonce(int length)
{
    // 64 characters: the upper-case run has no W. Bytes of 64 and above are drawn again, so every
    // character is equally likely.
    static constexpr char alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVXYZabcdefghijklmnopqrstuvwxyz-._";
    // sizeof counts the closing zero, hence the minus one.
    static_assert(sizeof(alphabet) - 1 == 64);
    QString nonce;
    // A negative length reserves nothing, skips the loop and returns an empty string.
    nonce.reserve(std::max(length, 0));
    while (nonce.size() < length) {
        // The mask leaves 0 to 255, of which a quarter is accepted: 10 appends 'A', 200 is drawn
        // again. A nonce of 32 characters takes about 128 draws on average.
        const quint32 byte = QRandomGenerator::system()->generate() & 0xFF;
        if (byte < 64)
            nonce.append(QLatin1Char(alphabet[byte]));
    }
    return nonce;
}

QString AuthViewModel::sha256(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

} // namespace sorvel
