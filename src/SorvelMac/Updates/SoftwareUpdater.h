#pragma once

#include <QObject>
#include <memory>

namespace sorvel {

// A software updater: whether it can check for updates now, and the check itself.
class SoftwareUpdater : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool canCheckForUpdates() const = 0;
    virtual void checkForUpdates() = 0;
    // Begins its own schedule of checks.
    virtual void startUpdater() = 0;

signals:
    void canCheckForUpdatesChanged(bool canCheck);
};

// The updater of this build: the app is installed and updated by the system's package manager, so
// it never checks by itself and "Check for Updates…" stays disabled.
class PackageManagedUpdater final : public SoftwareUpdater {
    Q_OBJECT
public:
    using SoftwareUpdater::SoftwareUpdater;
    bool canCheckForUpdates() const override { return false; }
    void checkForUpdates() override {}
    void startUpdater() override {}
};

// Owns the updater for the life of the process and starts it when asked to (production builds).
class StandardUpdaterController {
public:
    StandardUpdaterController(std::shared_ptr<SoftwareUpdater> updater, bool startingUpdater);

    const std::shared_ptr<SoftwareUpdater>& updater() const { return updater_; }
    bool startsUpdaterAutomatically() const { return startingUpdater_; }

private:
    std::shared_ptr<SoftwareUpdater> updater_;
    bool startingUpdater_;
};

// Mirrors the updater's can-check flag: false at first, then the current value and every change.
class UpdateCheckAvailability : public QObject {
    Q_OBJECT
public:
    explicit UpdateCheckAvailability(std::shared_ptr<SoftwareUpdater> updater, QObject* parent = nullptr);
    bool canCheckForUpdates() const { return canCheck_; }

signals:
    void changed(bool canCheck);

private:
    void assign(bool canCheck);

    std::shared_ptr<SoftwareUpdater> updater_;
    bool canCheck_ = false;
};

} // namespace sorvel
