/*
 * Stands in for the hosted authentication client without any network: accounts live in a map, and
 * a sign-in, an account creation or a sign-out ends in one shared step that stores the current
 * user and tells the listeners. A single non-recursive mutex guards accounts, user and listeners.
 * Listeners are called after it is released, so they may call back into the client; failures are
 * thrown before any state changes.
 */
#pragma once

#include "SorvelDomain/Core/ErrorPorts.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelMac/Auth/AuthenticationClient.h"

#include <QMap>
#include <mutex>

namespace sorvel::testing {

// Offers the code through the error port as well as in the text, so a caller can tell failures
// apart without parsing the message.
class LocalAuthenticationError : public Error, public AuthenticationErrorProviding {
public:
    explicit LocalAuthenticationError(qint64 code) : Error(QStringLiteral("authentication error %1").arg(code)), code_(code) {}
    qint64 authenticationErrorCode() const override { return code_; }

private:
    qint64 code_;
};

// An authentication service kept in memory: e-mail and password accounts with generated uids. It
// reports the user to its listeners like the hosted service does (once at registration, then after
// every change), from the calling thread.
class LocalAuthenticationClient final : public AuthenticationClient {
public:
    quint64 addStateListener(StateListener listener) override
    {
        std::optional<User> user;
        quint64 handle = 0;
        {
            std::lock_guard lock(mutex_);
            handle = nextHandle_++;
            listeners_.insert(handle, listener);
            user = user_;
        }
        // Called outside the lock: a listener that asks for currentUser() would otherwise deadlock
        // on the same mutex.
        listener(user);
        return handle;
    }
    void removeStateListener(quint64 handle) override
    {
        std::lock_guard lock(mutex_);
        // A report already under way works on its own copy of the list, so a listener removed
        // meanwhile may still get that call.
        listeners_.remove(handle);
    }
    std::optional<User> currentUser() const override
    {
        std::lock_guard lock(mutex_);
        return user_;
    }
    QStringList fetchSignInMethods(const QString& email) override
    {
        std::lock_guard lock(mutex_);
        return accounts_.contains(email) ? QStringList{"password"} : QStringList();
    }
    void signIn(const QString& email, const QString& password) override
    {
        QString uid;
        {
            std::lock_guard lock(mutex_);
            // An unknown address and a wrong password give the same code, so the caller cannot
            // tell which it was.
            if (!accounts_.contains(email) || accounts_.value(email).second != password)
                throw LocalAuthenticationError(17009);
            uid = accounts_.value(email).first;
        }
        // The inner block has ended by now because report() takes the mutex itself.
        report(User{uid, email});
    }
    void createUser(const QString& email, const QString& password) override
    {
        const QString uid = nextUid.isEmpty() ? QStringLiteral("uid-%1").arg(email) : nextUid;
        {
            std::lock_guard lock(mutex_);
            if (accounts_.contains(email))
                throw LocalAuthenticationError(17007);
            accounts_.insert(email, {uid, password});
        }
        report(User{uid, email});
    }
    void signInWithGoogleCredential(const QString&, const QString&) override { throw LocalAuthenticationError(17006); }
    void signInWithOAuthCredential(const QString&, const QString&, const QString&) override { throw LocalAuthenticationError(17006); }
    // Reports "no user" to the listeners even if nobody was signed in.
    void signOut() override { report(std::nullopt); }
    std::optional<QString> idToken(bool forceRefresh) override
    {
        std::lock_guard lock(mutex_);
        if (!user_)
            return std::nullopt;
        // For uid "u1" this gives "token-u1", or "fresh-u1" when a refresh is forced, so a test
        // can see which kind was requested.
        return (forceRefresh ? QStringLiteral("fresh-") : QStringLiteral("token-")) + user_->uid;
    }
    void setLanguageCode(const QString& languageCode) override { language = languageCode; }
    void sendPasswordReset(const QString& email) override { resetMails << email; }

    // The uid the next account gets.
    QString nextUid;
    QString language;
    QStringList resetMails;

private:
    void report(const std::optional<User>& user)
    {
        QList<StateListener> listeners;
        {
            std::lock_guard lock(mutex_);
            user_ = user;
            // The copy lets listeners add or remove registrations during the loop without
            // disturbing it.
            listeners = listeners_.values();
        }
        for (const auto& listener : listeners)
            listener(user);
    }

    mutable std::mutex mutex_;
    std::optional<User> user_;
    // E-mail address -> uid and password.
    QMap<QString, std::pair<QString, QString>> accounts_;
    QMap<quint64, StateListener> listeners_;
    // Starts at 1, so 0 is not handed out as a handle.
    quint64 nextHandle_ = 1;
};

} // namespace sorvel::testing
