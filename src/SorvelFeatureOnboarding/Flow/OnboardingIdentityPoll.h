#pragma once

#include <QPointer>
#include <QSet>
#include <QString>
#include <chrono>
#include <exception>
#include <memory>

namespace sorvel {

class Clock;
class OnboardingContainerViewModel;
class OnboardingRepository;
struct UploadIdentity;

// Polls the first subject's upload identity once every file of the batch is on the server, for a
// limited time, and applies what the server read from the files: subject and exam names, and a
// goal date from the earliest coming exam or midterm (moved only earlier, and only when a syllabus
// set it). At most one poll runs per model; every schedule replaces the running one.
class OnboardingIdentityPoll {
public:
    static void schedule(OnboardingContainerViewModel& model, std::chrono::nanoseconds interval,
                         std::chrono::nanoseconds window);
    // The poll's body, on the worker pool: fetches at once, then `interval` after each reply while
    // files are pending, until `end` on the clock's uptime.
    static void pollUploadIdentity(const QPointer<OnboardingContainerViewModel>& model,
                                   const std::shared_ptr<OnboardingRepository>& repository, const std::shared_ptr<Clock>& clock,
                                   const QString& setId, std::chrono::nanoseconds end, std::chrono::nanoseconds interval);
    static bool apply(OnboardingContainerViewModel& model, const UploadIdentity& identity, QSet<QString>& applied);
    // Rate limits, gateway failures and lost connections pass; everything else ends the poll.
    static bool isTransient(const std::exception& error);
};

} // namespace sorvel
