/*
 * Keeps secrets by account name, in a mutex-guarded map or in the desktop's Secret Service. For
 * the latter, runJob has startJob start the backend's job on the application's thread and waits
 * for the result: in a nested event loop when the caller is on that thread, on a condition
 * variable otherwise. Both sides share one Outcome, and requireSuccess turns a failed one into an
 * exception.
 */
#include "SorvelMac/Auth/CredentialStore.h"

#include "SorvelDomain/Foundation/Task.h"
#include "SorvelFeatureContracts/Plugins/ProgramPlugins.h"
#include "SorvelMac/Auth/SecretServiceBackend.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <condition_variable>

namespace sorvel {

std::optional<QByteArray> InMemoryCredentialStore::read(const QString& account)
{
    std::lock_guard lock(mutex_);
    const auto found = secrets_.constFind(account);
    if (found == secrets_.cend())
        return std::nullopt;
    return *found;
}

void InMemoryCredentialStore::write(const QString& account, const QByteArray& secret)
{
    std::lock_guard lock(mutex_);
    // An existing secret for the account is replaced.
    secrets_.insert(account, secret);
}

void InMemoryCredentialStore::remove(const QString& account)
{
    std::lock_guard lock(mutex_);
    secrets_.remove(account);
}

namespace {

using Operation = SecretServiceBackend::Operation;
using Result = SecretServiceBackend::Result;

// Shared by the waiting caller and the job's callback. `result` means something only once
// `finished` is true, and both are set under the mutex. It is held by shared_ptr because a job may
// finish after its caller has timed out and thrown; the late result then still has somewhere to
// go.
struct Outcome {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    Result result;
};

// Starts the job on the application's thread (where QtKeychain's executor lives); `outcome` is
// filled when it finishes.
void startJob(const QString& service, Operation operation, const QString& account, const QByteArray& secret,
              const std::shared_ptr<Outcome>& outcome, std::function<void()> onFinished = {})
{
    const auto finish = [outcome, onFinished](const Result& result) {
        {
            std::lock_guard lock(outcome->mutex);
            outcome->result = result;
            outcome->finished = true;
            outcome->done.notify_all();
        }
        // Runs after the inner scope has released the mutex, so the callback is free to do work
        // that needs the lock.
        if (onFinished)
            onFinished();
    };
    // The cast gives null both for a missing plugin and for one of another type. Finishing with a
    // failure right away spares the caller the full timeout.
    auto* backend = qobject_cast<SecretServiceBackend*>(ProgramPlugins::instance(QStringLiteral("SorvelSecretService")));
    if (!backend) {
        finish({Result::Outcome::failed, QStringLiteral("the Secret Service client is not installed"), {}});
        return;
    }
    backend->start(operation, service, account, secret, finish);
}

// Returns only a finished outcome, which may still be a failure; the callers check that. Without
// an application object there is no thread to run the job on, so it throws at once.
std::shared_ptr<Outcome> runJob(const QString& service, Operation operation, const QString& account, const QByteArray& secret,
                                std::chrono::milliseconds timeout)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        throw CredentialStoreUnavailable(QStringLiteral("No application to reach the Secret Service from."));
    auto outcome = std::make_shared<Outcome>();
    if (QThread::currentThread() == application->thread()) {
        QEventLoop loop;
        QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
        // If the timeout ends the loop first, the loop is destroyed while the job is still
        // running. The QPointer is then null, and the late callback does not touch a dead stack
        // object.
        const QPointer<QEventLoop> waiting(&loop);
        startJob(service, operation, account, secret, outcome, [waiting] {
            if (waiting)
                waiting->quit();
        });
        // startJob may finish before it returns, as it does when the plugin is missing. A quit()
        // sent before exec() has no effect, so entering the loop then would wait out the whole
        // timeout.
        bool finished = false;
        {
            std::lock_guard lock(outcome->mutex);
            finished = outcome->finished;
        }
        if (!finished)
            loop.exec();
    } else {
        // Captures copies, since the caller may have timed out and returned before the job starts.
        postCall(application, [=] { startJob(service, operation, account, secret, outcome); });
        std::unique_lock lock(outcome->mutex);
        // The predicate covers spurious wake-ups and a job that finished before the wait began.
        outcome->done.wait_for(lock, timeout, [&] { return outcome->finished; });
    }
    std::lock_guard lock(outcome->mutex);
    if (!outcome->finished)
        throw CredentialStoreUnavailable(QStringLiteral("The Secret Service did not answer."));
    return outcome;
}

void requireSuccess(const Outcome& outcome, bool notFoundIsSuccess)
{
    if (outcome.result.outcome == Result::Outcome::done || (notFoundIsSuccess && outcome.result.outcome == Result::Outcome::notFound))
        return;
    throw CredentialStoreUnavailable(QStringLiteral("Secret Service: ") + outcome.result.errorString);
}

} // namespace

SecretServiceCredentialStore::SecretServiceCredentialStore(QString service, std::chrono::milliseconds timeout)
    : service_(std::move(service)), timeout_(timeout)
{
}

std::optional<QByteArray> SecretServiceCredentialStore::read(const QString& account)
{
    const auto outcome = runJob(service_, Operation::read, account, {}, timeout_);
    // Tested before requireSuccess, which would throw for it: a missing secret is an ordinary
    // answer to a read.
    if (outcome->result.outcome == Result::Outcome::notFound)
        return std::nullopt;
    requireSuccess(*outcome, false);
    return outcome->result.secret;
}

void SecretServiceCredentialStore::write(const QString& account, const QByteArray& secret)
{
    requireSuccess(*runJob(service_, Operation::write, account, secret, timeout_), false);
}

void SecretServiceCredentialStore::remove(const QString& account)
{
    // `true` lets notFound pass, so removing an absent secret succeeds.
    requireSuccess(*runJob(service_, Operation::remove, account, {}, timeout_), true);
}

} // namespace sorvel
