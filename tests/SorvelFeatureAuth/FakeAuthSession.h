/*
 * Fakes for the session and password reset ports, which note their calls as text and then answer
 * or throw as the test has set them up. Calls can run on another thread while the test looks on,
 * so the recorded calls and the gate are kept under a mutex. The answers a test sets, methods and
 * failure, are plain fields and have to be set while no call is running.
 */
#pragma once

#include "SorvelDomain/Core/ErrorPorts.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Repositories/AccountRepository.h"
#include "SorvelFeatureAuth/AuthSessionManaging.h"

#include <QStringList>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>

namespace sorvel::testing {

// An error of the authentication service with its code.
class ServiceAuthError : public Error, public AuthenticationErrorProviding {
public:
    // The error has two faces: Error carries the text, and AuthenticationErrorProviding hands out
    // the bare code.
    explicit ServiceAuthError(qint64 code) : Error(QStringLiteral("auth error %1").arg(code)), code_(code) {}
    qint64 authenticationErrorCode() const override { return code_; }

private:
    qint64 code_;
};

// A session port that records its calls ("signIn a@b.c pw") and answers as told. A gate holds
// every call until it is opened, so a test can look at the screen while an operation runs.
class FakeAuthSession final : public AuthSessionManaging {
public:
    // Nothing: the lookup fails.
    std::optional<QStringList> methods = QStringList();
    // Null lets the calls succeed. Once set it stays, so later calls throw it too until the test
    // replaces it. Lookups and the demo entry ignore it.
    std::exception_ptr failure;

    void enterDemoMode() override { record(QStringLiteral("enterDemoMode")); }
    QStringList fetchSignInMethods(const QString& email) override
    {
        // Noted before the throw, so a failed lookup still shows in calls(). It doesn't wait at
        // the gate either: with the gate closed, a submit gets as far as signIn and is held there.
        record(QStringLiteral("fetchSignInMethods ") + email);
        if (!methods)
            throw ServiceAuthError(17020);
        return *methods;
    }
    void signIn(const QString& email, const QString& password) override { answer(QStringLiteral("signIn %1 %2").arg(email, password)); }
    void signUp(const QString& email, const QString& password) override { answer(QStringLiteral("signUp %1 %2").arg(email, password)); }
    void signInWithGoogle() override { answer(QStringLiteral("signInWithGoogle")); }
    void signInWithApple(const QString& idToken, const QString& rawNonce) override
    {
        answer(QStringLiteral("signInWithApple %1 %2").arg(idToken, rawNonce));
    }

    QStringList calls() const
    {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    void closeGate()
    {
        std::lock_guard lock(mutex_);
        gateOpen_ = false;
    }
    void openGate()
    {
        {
            std::lock_guard lock(mutex_);
            gateOpen_ = true;
        }
        // Notified after the lock is released, so a woken call can take the mutex at once.
        opened_.notify_all();
    }

private:
    void record(const QString& call)
    {
        std::lock_guard lock(mutex_);
        calls_ << call;
    }
    void answer(const QString& call)
    {
        std::unique_lock lock(mutex_);
        // Noted before the wait, so a test can see that the call has arrived while it is still
        // held. The wait gives up the mutex, which lets calls() and openGate() run meanwhile.
        calls_ << call;
        opened_.wait(lock, [this] { return gateOpen_; });
        if (failure)
            std::rethrow_exception(failure);
    }

    mutable std::mutex mutex_;
    std::condition_variable opened_;
    // Open from the start, so tests that don't use the gate never block.
    bool gateOpen_ = true;
    QStringList calls_;
};

class FakePasswordResetter final : public PasswordResetting {
public:
    std::exception_ptr failure;
    void sendPasswordReset(const QString& email) override
    {
        std::lock_guard lock(mutex_);
        // The address is kept even when the call then fails.
        emails_ << email;
        if (failure)
            std::rethrow_exception(failure);
    }
    QStringList emails() const
    {
        std::lock_guard lock(mutex_);
        return emails_;
    }

private:
    mutable std::mutex mutex_;
    QStringList emails_;
};

} // namespace sorvel::testing
