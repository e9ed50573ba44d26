#pragma once

#include "SorvelDomain/Diagnostics/NarrationHighlightSummary.h"

#include <QJsonValue>
#include <QMap>
#include <QString>
#include <memory>
#include <mutex>
#include <optional>

namespace sorvel {

// Identifies this run of the program in every "client-log" payload: a random UUID, upper case,
// made once.
const QString& clientLogSessionId();

// How many slow-request reports this run has let through; at most `limit`. Shared by every user's
// service in the process (signing out does not reset it).
class SlowReportBudget {
public:
    static constexpr int limit = 10;
    static std::shared_ptr<SlowReportBudget> shared();

    // True (and counted) while fewer than `limit` reports went out.
    bool take();
    int reported() const;

private:
    mutable std::mutex mutex_;
    int reported_ = 0;
};

// One "client-log" body: always exactly one event, with the run's session id and the app version.
struct ClientLogPayload {
    enum class Kind { slowRequest, launch, narration };
    Kind kind = Kind::slowRequest;
    QJsonValue event;
    QString sessionId;
    QString appVersion;

    QJsonValue toJson() const;
};

// The launch event: "measure" / "ios launch" with the milestones reached.
struct LaunchMeasureBeacon {
    struct Extra {
        std::optional<qint64> init;
        std::optional<qint64> auth;
        std::optional<qint64> firstResponse;
        std::optional<qint64> homeCached;
        std::optional<qint64> home;
        bool prewarmed = false;
        QJsonValue toJson() const;
    };
    struct Event {
        Extra extra;
        QJsonValue toJson() const;
    };
    static Event make(const QMap<QString, qint64>& ms, bool prewarmed);
};

// The narration event: "measure" / "narration.highlight.summary" with the summary as extra.
struct NarrationHighlightBeacon {
    struct Event {
        NarrationHighlightSummary extra;
        QJsonValue toJson() const;
    };
};

} // namespace sorvel
