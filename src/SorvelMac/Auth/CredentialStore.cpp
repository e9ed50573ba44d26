#include "SorvelMac/Auth/CredentialStore.h"

#include "SorvelDomain/Foundation/Task.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <condition_variable>
#include <qt6keychain/keychain.h>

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
    secrets_.insert(account, secret);
}

void InMemoryCredentialStore::remove(const QString& account)
{
    std::lock_guard lock(mutex_);
    secrets_.remove(account);
}

namespace {

enum class Operation { read, write, remove };

struct Outcome {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    QKeychain::Error error = QKeychain::NoError;
    QString errorString;
    QByteArray data;
};

// Starts the job on the application's thread (where QtKeychain's executor lives); `outcome` is
// filled when it finishes.
void startJob(const QString& service, Operation operation, const QString& account, const QByteArray& secret,
              const std::shared_ptr<Outcome>& outcome, std::function<void()> onFinished = {})
{
    QKeychain::Job* job = nullptr;
    switch (operation) {
    case Operation::read: job = new QKeychain::ReadPasswordJob(service); break;
    case Operation::write: {
        auto* write = new QKeychain::WritePasswordJob(service);
        write->setBinaryData(secret);
        job = write;
        break;
    }
    case Operation::remove: job = new QKeychain::DeletePasswordJob(service); break;
    }
    // Never a plain file beside the settings when the Secret Service is missing.
    job->setInsecureFallback(false);
    job->setAutoDelete(true);
    job->setKey(account);
    QObject::connect(job, &QKeychain::Job::finished, job, [outcome, operation, onFinished](QKeychain::Job* finished) {
        {
            std::lock_guard lock(outcome->mutex);
            outcome->error = finished->error();
            outcome->errorString = finished->errorString();
            if (operation == Operation::read && finished->error() == QKeychain::NoError)
                outcome->data = static_cast<QKeychain::ReadPasswordJob*>(finished)->binaryData();
            outcome->finished = true;
            outcome->done.notify_all();
        }
        if (onFinished)
            onFinished();
    });
    job->start();
}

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
        const QPointer<QEventLoop> waiting(&loop);
        startJob(service, operation, account, secret, outcome, [waiting] {
            if (waiting)
                waiting->quit();
        });
        bool finished = false;
        {
            std::lock_guard lock(outcome->mutex);
            finished = outcome->finished;
        }
        if (!finished)
            loop.exec();
    } else {
        postCall(application, [=] { startJob(service, operation, account, secret, outcome); });
        std::unique_lock lock(outcome->mutex);
        outcome->done.wait_for(lock, timeout, [&] { return outcome->finished; });
    }
    std::lock_guard lock(outcome->mutex);
    if (!outcome->finished)
        throw CredentialStoreUnavailable(QStringLiteral("The Secret Service did not answer."));
    return outcome;
}

void requireSuccess(const Outcome& outcome, bool notFoundIsSuccess)
{
    if (outcome.error == QKeychain::NoError || (notFoundIsSuccess && outcome.error == QKeychain::EntryNotFound))
        return;
    throw CredentialStoreUnavailable(QStringLiteral("Secret Service: ") + outcome.errorString);
}

} // namespace

SecretServiceCredentialStore::SecretServiceCredentialStore(QString service, std::chrono::milliseconds timeout)
    : service_(std::move(service)), timeout_(timeout)
{
}

std::optional<QByteArray> SecretServiceCredentialStore::read(const QString& account)
{
    const auto outcome = runJob(service_, Operation::read, account, {}, timeout_);
    if (outcome->error == QKeychain::EntryNotFound)
        return std::nullopt;
    requireSuccess(*outcome, false);
    return outcome->data;
}

void SecretServiceCredentialStore::write(const QString& account, const QByteArray& secret)
{
    requireSuccess(*runJob(service_, Operation::write, account, secret, timeout_), false);
}

void SecretServiceCredentialStore::remove(const QString& account)
{
    requireSuccess(*runJob(service_, Operation::remove, account, {}, timeout_), true);
}

} // namespace sorvel
