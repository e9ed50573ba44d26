/*
 * Runs one read, write or remove of a stored secret as a QtKeychain job and reports through a
 * callback. `start` returns without the outcome; `finished` receives it when the job ends.
 */
#include "SorvelSecretService/SecretServicePlugin.h"

#include <qt6keychain/keychain.h>

namespace sorvel {

void SecretServicePlugin::start(Operation operation, const QString& service, const QString& account,
                                const QByteArray& secret, std::function<void(const Result&)> finished)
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
    // The job deletes itself after finishing, so nothing here frees it and its pointer must not be
    // kept.
    job->setAutoDelete(true);
    job->setKey(account);
    // Connected before `start` so that the end of the job cannot be missed. A missing entry is
    // reported apart from a failure, letting callers tell "nothing stored" from "could not ask".
    QObject::connect(job, &QKeychain::Job::finished, job, [operation, finished = std::move(finished)](QKeychain::Job* done) {
        Result result;
        result.errorString = done->errorString();
        switch (done->error()) {
        case QKeychain::NoError: result.outcome = Result::Outcome::done; break;
        case QKeychain::EntryNotFound: result.outcome = Result::Outcome::notFound; break;
        default: result.outcome = Result::Outcome::failed; break;
        }
        // The cast relies on `operation` being read, the one case that made a `ReadPasswordJob`.
        // The secret is copied out while the job still exists.
        if (operation == Operation::read && result.outcome == Result::Outcome::done)
            result.secret = static_cast<QKeychain::ReadPasswordJob*>(done)->binaryData();
        finished(result);
    });
    job->start();
}

} // namespace sorvel
