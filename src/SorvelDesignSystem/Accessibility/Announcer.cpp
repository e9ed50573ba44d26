#include "SorvelDesignSystem/Accessibility/Announcer.h"

#include <QAccessible>
#include <QApplication>
#include <QWidget>

namespace sorvel {

namespace {

// Qt has no announcement call: the text becomes the active window's accessible description and an
// alert tells assistive technologies to read it.
class AlertAnnouncer final : public Announcer {
public:
    void announce(const QString& text) override
    {
        QWidget* window = QApplication::activeWindow();
        if (!window || !QAccessible::isActive())
            return;
        window->setAccessibleDescription(text);
        QAccessibleEvent event(window, QAccessible::Alert);
        QAccessible::updateAccessibility(&event);
    }
};

std::shared_ptr<Announcer>& current()
{
    static std::shared_ptr<Announcer> announcer = std::make_shared<AlertAnnouncer>();
    return announcer;
}

} // namespace

Announcer& Announcer::shared() { return *current(); }

void Announcer::setShared(std::shared_ptr<Announcer> announcer)
{
    current() = announcer ? std::move(announcer) : std::make_shared<AlertAnnouncer>();
}

} // namespace sorvel
