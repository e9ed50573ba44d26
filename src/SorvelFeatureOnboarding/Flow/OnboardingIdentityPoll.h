#pragma once

#include "SorvelDomain/Foundation/Task.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <chrono>
#include <exception>
#include <memory>

namespace sorvel {

class Clock;
class OnboardingFlowPort;
class OnboardingRepository;
struct UploadIdentity;

// Polls the first subject's upload identity once every file of the batch is on the server, for a
// limited time, and applies what the server read from the files: subject and exam names, and a
// goal date from the earliest coming exam or midterm (moved only earlier, and only when a syllabus
// set it). At most one poll runs per model; every schedule replaces the running one.
//
// Owned by the onboarding model; it reaches the draft through the model's port and owns the poll's
// task.
class OnboardingIdentityPoll : public QObject {
    Q_OBJECT
public:
    OnboardingIdentityPoll(OnboardingFlowPort& home, QObject* parent);

    void schedule(std::chrono::nanoseconds interval, std::chrono::nanoseconds window);
    bool isScheduled() const { return uploadIdentityTask_.isValid(); }
    void stop() { uploadIdentityTask_.cancel(); }
    // Applies a record to the draft; true while some batch file is still pending on the server.
    bool apply(const UploadIdentity& identity, QSet<QString>& applied);
    // Rate limits, gateway failures and lost connections pass; everything else ends the poll.
    static bool isTransient(const std::exception& error);

private:
    // The poll's body, on the worker pool: fetches at once, then `interval` after each reply while
    // files are pending, until `end` on the clock's uptime.
    static void pollUploadIdentity(const QPointer<OnboardingIdentityPoll>& part,
                                   const std::shared_ptr<OnboardingRepository>& repository, const std::shared_ptr<Clock>& clock,
                                   const QString& setId, std::chrono::nanoseconds end, std::chrono::nanoseconds interval);

    OnboardingFlowPort& home_;
    TaskHandle uploadIdentityTask_{};
};

} // namespace sorvel
