#pragma once

#include "SorvelData/Assembly/SorvelDataRepositoryBundle.h"
#include "SorvelData/Repositories/SorvelDataRuntimeContext.h"
#include "SorvelData/DocumentStores/UserStateListener.h"
#include "SorvelData/Telemetry/TelemetrySinks.h"
#include "SorvelDomain/Repositories/QuizProgressRepository.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>

// The composition root of the data layer: everything one signed-in user's session reads and
// writes through, built once when the session starts. Nothing here sends a request.
namespace sorvel {
class Clock;
class DurableReplayCoordinator;
class TovoCapabilitiesStore;
} // namespace sorvel

namespace sorvel::SorvelDataAssembly {

// The live build: the repositories, and the diagnostic receivers bound to this user's telemetry.
// The session keeps both for its lifetime; dropping the sinks removes the receivers, so reports
// made after the session ended are not sent with its credentials.
struct LiveRepositories {
    SorvelDataRepositoryBundle repositories;
    TelemetrySinks telemetrySinks;
    // Sends the user's journalled plan actions, quiz answers and attempt writes; the session stops
    // it at sign-out, which also ends the session's tokens.
    std::shared_ptr<DurableReplayCoordinator> durableReplay;
    // The tutor's capabilities for this session; the session settles it at sign-out, so a send
    // still waiting for the bootstrap goes on without them.
    std::shared_ptr<TovoCapabilitiesStore> tovoCapabilities;
};

// The live (and durable) repositories of `uid`: one REST service over the shared transport, its
// telemetry and the three diagnostic receivers, the API values, journals, caches and repositories.
// The plan features get the durable plan repository (journal, replay engine and snapshot store in
// front of the live one); the planner home is the live one. The quiz features get the durable
// quizzes repository (answer and cursor journals and their engines in front of the live one).
LiveRepositories makeRepositories(const QString& uid, const SorvelDataRuntimeContext& context);

// How long each read of the demo's repositories takes under the launch argument
// "-ui-testing-slow-reads", for the tests that meet a load ending after the learner moved on: in
// real time (never on the session's clock), slept on the worker that reads and cut short when its
// task is cancelled; writes answer at once.
inline constexpr std::chrono::milliseconds slowReadDelay{300};

// Under "-ui-testing-read-shuffle=<seed>" each read of the demo answers after a pause of its own,
// 0 to 1,000 ms drawn from the seed, in real time as above: reads end out of the order they began,
// so that where a test finds the keyboard cannot hang on which read ends first. The seed, when
// the arguments hold one that reads as a whole number.
std::optional<quint64> readShuffleSeed(const QStringList& launchArguments);
inline constexpr char readShuffleArgument[] = "-ui-testing-read-shuffle=";

// What a demo session's library, support thread and daily time follow: the session's launch arguments (the
// application's when none are given) and its clock (the system's when none is given). The launch
// arguments also tell whether its reads are slow.
struct DemoSessionOptions {
    std::optional<QStringList> launchArguments{};
    std::shared_ptr<Clock> clock{};
};

// The demo repositories (in-memory fixtures) for the demo session. Reads only the preferences and
// the road of the context; no REST service, journal, cache or receiver is made. Everything the
// session keeps lives in the bundle made here and nowhere else, so the next session begins afresh;
// repositories that tell the same thing share it: the library places subjects among the session's
// subjects, the chat offers the subjects' files, figures make cards in the session's deck, and the
// daily time is the plan's.
SorvelDataRepositoryBundle makeDemoRepositories(const QString& uid, const SorvelDataRuntimeContext& context,
                                                const DemoSessionOptions& options = {});

// The watch of the user's state document; nothing when the document database is not configured.
std::unique_ptr<UserStateListener> makeUserStateListener(const QString& uid, qint64 maxAgeSeconds,
                                                         UserStateListener::UpdateHandler onUpdate,
                                                         UserStateListener::FailureHandler onFailure);

// The user's quiz progress kept on this device. The demo user's is kept in memory by the returned
// object alone, so the demo keeps nothing between starts: a session holds one for its whole life.
std::shared_ptr<QuizProgressRepository> makeQuizProgressRepository(const UserDefaultsStore& userDefaults,
                                                                   const std::optional<QString>& uid);

// True exactly for the demo session's user id "demo" (whole and case-sensitive).
bool isDemoUser(const QString& uid);

// Preferences that live in memory only, under `name`: what a demo session keeps goes with it.
UserDefaultsStore demoSessionDefaults(const QString& name);

} // namespace sorvel::SorvelDataAssembly
