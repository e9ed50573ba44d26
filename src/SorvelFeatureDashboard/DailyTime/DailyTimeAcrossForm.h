#pragma once

#include "SorvelDomain/Foundation/TaskBag.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

class OnboardingRepository;

// The daily study time across subjects as the sheet edits it: the account's minutes per day, read
// when the sheet opens, and the learner's pick, saved in whole quarter hours from 30 minutes to 8
// hours. A read that ends after a newer one began is dropped; a pick survives every read.
class DailyTimeAcrossForm : public QObject {
    Q_OBJECT
public:
    enum class Read { loading, loaded, failed };

    explicit DailyTimeAcrossForm(std::shared_ptr<OnboardingRepository> repository, QObject* parent = nullptr);
    ~DailyTimeAcrossForm() override;

    Read read() const { return read_; }
    const std::optional<qint64>& picked() const { return picked_; }
    bool saving() const { return saving_; }
    bool saveFailed() const { return saveFailed_; }
    bool customOpen() const { return customOpen_; }
    void setCustomOpen(bool open);
    // What the last applied read answered; none when the account has no daily time.
    const std::optional<qint64>& saved() const { return saved_; }

    // The pick, else (once read) the account's value.
    std::optional<qint64> effectiveMinutes() const;
    // The effective minutes in hours, the value of the time control.
    std::optional<double> hours() const;
    // Picks h hours in whole minutes (halves away from zero); clears a save failure.
    void setHours(std::optional<double> hours);
    // Read, not saving, and an effective value from 30 to 480 minutes.
    bool canSave() const;

    void load();
    // `done` hears whether the new time was stored; it runs even when the sheet went meanwhile.
    void save(std::function<void(bool)> done);
    // The minutes sent: the nearest quarter hour (halves away from zero), from 30 to 480.
    static qint64 sentMinutes(qint64 minutes);

    // The sheet went: the form goes too, once a save under way has ended.
    void releaseWhenIdle();

signals:
    void changed();

private:
    std::shared_ptr<OnboardingRepository> repository_;
    Read read_ = Read::loading;
    std::optional<qint64> picked_;
    bool saving_ = false;
    bool saveFailed_ = false;
    bool customOpen_ = false;
    std::optional<qint64> saved_;
    qint64 readGeneration_ = 0;
    bool released_ = false;
    TaskBag tasks_; // last member: cancelled first
};

} // namespace sorvel
