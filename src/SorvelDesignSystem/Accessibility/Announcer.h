#pragma once

#include <QString>
#include <QStringList>
#include <memory>

namespace sorvel {

// Screen-reader announcements. Views and view models announce through the shared announcer; tests
// install a recording one and read what was said.
class Announcer {
public:
    virtual ~Announcer() = default;
    virtual void announce(const QString& text) = 0;

    // The process's announcer: by default it raises an alert event on the active window.
    static Announcer& shared();
    // Replaces the process's announcer (null restores the default).
    static void setShared(std::shared_ptr<Announcer> announcer);
};

// Keeps every announcement, in order.
class RecordingAnnouncer final : public Announcer {
public:
    void announce(const QString& text) override { announcements << text; }
    QStringList announcements;
};

} // namespace sorvel
