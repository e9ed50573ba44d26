#pragma once

#include "SorvelData/DocumentStores/StudyActivityStore.h"
#include "SorvelData/Rest/RestService.h"
#include "SorvelData/Stores/StudyActivityLocalStore.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Repositories/StudyActivityRepository.h"

#include <memory>
#include <mutex>
#include <optional>

namespace sorvel {

// Study activity of one learner, for the live and the demo session. Every event is kept on the
// device (at most 300 events of the last 120 days) and, when a remote store is given, mirrored to
// the learner's event collection; reads merge the two. A remote write that fails is logged and
// its event id queued beside the device's events; the queue is sent again after the next remote
// write or read that succeeds, and an event the device store has pruned leaves the queue with it.
// The server's summary comes over REST when a service is given. Device reads and writes run under
// one lock, never held while the network is waited on.
class DefaultStudyActivityRepository final : public StudyActivityRepository {
public:
    // Remote reads never ask for fewer events than this.
    static constexpr int remoteReadMinimum = 300;

    // The demo session gives neither a remote store nor a service.
    DefaultStudyActivityRepository(UserDefaultsStore defaults, const QString& uid,
                                   std::optional<StudyActivityStore> remote, std::optional<RestService> rest,
                                   std::shared_ptr<Clock> clock);

    // Never fails.
    void recordEvent(const StudyActivityEvent& event) override;
    // Newest first (equal times: the larger id first), at most `limit`. Never fails: without the
    // remote copy the device's events are returned.
    QList<StudyActivityEvent> loadRecentEvents(qint64 limit) override;
    // Without a REST service (the demo session): the summary of the device's own events, the
    // streak the session has earned, over the last `deviceSummaryDays` days.
    StudyActivityResponse fetchStudyActivity(const QString& timeZone) override;
    static constexpr int deviceSummaryDays = 35;

    // Ids of events kept on the device that the remote store has not received yet.
    QList<QString> pendingRemoteIds() const;

private:
    struct PendingIds {
        QList<QString> ids;
        static PendingIds fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
    };

    StudyActivityResponse summaryOfTheDevice(const QString& timeZone);
    void queueRemote(const QString& eventId);
    // Sends the queued events again, oldest first, until one fails.
    void sendPending();

    UserDefaultsStore defaults_;
    StudyActivityLocalStore local_;
    std::optional<StudyActivityStore> remote_;
    std::optional<RestService> rest_;
    std::shared_ptr<Clock> clock_;
    PreferenceKey pendingKey_;
    mutable std::mutex mutex_;
};

} // namespace sorvel
