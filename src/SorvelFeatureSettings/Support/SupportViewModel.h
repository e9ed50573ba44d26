#pragma once

#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelDomain/Repositories/SupportRepository.h"

#include <QObject>
#include <chrono>
#include <memory>

namespace sorvel {

// The support conversation, shared by every place that shows it during one session. It polls the
// thread while a host shows it (every openPollingInterval) and less often otherwise. So far it
// holds its settings and the count of hosts; the conversation itself comes with the support screen.
class SupportViewModel : public QObject {
    Q_OBJECT
public:
    SupportViewModel(std::shared_ptr<SupportRepository> repository, std::chrono::seconds closedPollingInterval,
                     std::chrono::seconds openPollingInterval, QObject* parent = nullptr);

    std::chrono::seconds closedPollingInterval() const { return closedPollingInterval_; }
    // Never below one second.
    std::chrono::seconds openPollingInterval() const { return openPollingInterval_; }
    int hostCount() const { return hostCount_; }
    bool isAppActive() const { return appActive_; }

    void hostAppeared();
    void hostDisappeared();
    void setAppActive(bool active);
    // Sign-out: no host shows the conversation any more, and the scheduled poll and read stop.
    void resetForSignOut();

signals:
    void changed();

private:
    std::shared_ptr<SupportRepository> repository_;
    std::chrono::seconds closedPollingInterval_;
    std::chrono::seconds openPollingInterval_;
    int hostCount_ = 0;
    bool appActive_ = true;
    TaskBag tasks_;
};

} // namespace sorvel
