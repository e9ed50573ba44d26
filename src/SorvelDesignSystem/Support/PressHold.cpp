#include "SorvelDesignSystem/Support/PressHold.h"

#include "SorvelDesignSystem/Support/ThemedText.h"

#include <QApplication>
#include <QList>
#include <QMouseEvent>
#include <QPointer>
#include <QStyleHints>
#include <QWidget>
#include <QWindow>

#include <optional>
#include <utility>

namespace sorvel::PressHold {

namespace {

struct WaitingRun {
    QPointer<QObject> context;
    std::function<void()> run;
};

// What a press lands on, from the widget hit up to its window: which widgets, named and showing what.
struct Under {
    QPointer<QWidget> widget;
    QString name;
    QString shows;

    bool operator==(const Under& other) const = default;
};

QString shownText(const QWidget* widget)
{
    QString text;
    if (auto* themed = qobject_cast<const ThemedText*>(widget))
        text = themed->text();
    else if (const QVariant property = widget->property("text"); property.canConvert<QString>())
        text = property.toString();
    return text + QChar(0x1f) + widget->accessibleName();
}

QList<Under> under(QWidget* hit)
{
    QList<Under> chain;
    for (QWidget* widget = hit; widget; widget = widget->isWindow() ? nullptr : widget->parentWidget())
        chain.append({widget, widget->objectName(), shownText(widget)});
    return chain;
}

// The widget window a window-system press arrives at, and the widget under it there.
QWidget* widgetUnder(QWindow* window, QPointF global)
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->windowHandle() == window) {
            QWidget* hit = top->childAt(top->mapFromGlobal(global.toPoint()));
            return hit ? hit : top;
        }
    return nullptr;
}

// The last press taken, held to compare the next one's target with.
struct TakenPress {
    quint64 time = 0;
    QPointF global;
    QList<Under> chain;
    // Hidden, shown, enabled or disabled since: it no longer is what was pressed.
    bool renewed = false;
};

// On the application: the widget a press went to first, until the last button is released.
class PressWatch : public QObject {
public:
    using QObject::QObject;

    QPointer<QWidget> pressed;
    QList<WaitingRun> waiting;
    std::optional<TakenPress> taken;
    // A press held back: its release and double click are not taken either.
    bool holdingBack = false;

    void runWaitingLater()
    {
        // After the release has reached the control, which clicks on it.
        QMetaObject::invokeMethod(this, [this] {
            if (pressed)
                return;
            for (WaitingRun& entry : std::exchange(waiting, {}))
                if (entry.context)
                    entry.run();
        }, Qt::QueuedConnection);
    }

    // Whether a press arriving at `window` is held back: see ensureInstalled.
    bool holdsBack(QWindow* window, QEvent* event)
    {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            if (mouse->button() != Qt::LeftButton)
                return false;
            QWidget* hit = widgetUnder(window, mouse->globalPosition());
            const QStyleHints* hints = QGuiApplication::styleHints();
            const quint64 time = mouse->timestamp();
            const bool soon = taken && time >= taken->time && time - taken->time < quint64(hints->mouseDoubleClickInterval())
                              && (mouse->globalPosition() - taken->global).manhattanLength() <= hints->mouseDoubleClickDistance();
            if (soon && (taken->renewed || !hit || under(hit) != taken->chain)) {
                // A burst of clicks is one: the next press of it is measured from this one.
                taken->time = time;
                holdingBack = true;
                return true;
            }
            holdingBack = false;
            if (hit)
                taken = TakenPress{time, mouse->globalPosition(), under(hit)};
            else
                taken.reset();
            return false;
        }
        case QEvent::MouseButtonDblClick:
            return holdingBack;
        case QEvent::MouseButtonRelease:
            if (!holdingBack)
                return false;
            if (mouse->buttons() == Qt::NoButton)
                holdingBack = false;
            return true;
        default:
            return false;
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched->isWindowType()) {
            const QEvent::Type type = event->type();
            if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick || type == QEvent::MouseButtonRelease)
                && event->spontaneous())
                return holdsBack(static_cast<QWindow*>(watched), event);
            return false;
        }
        if (taken && !taken->chain.isEmpty() && watched == taken->chain.first().widget
            && (event->type() == QEvent::Show || event->type() == QEvent::Hide || event->type() == QEvent::EnabledChange))
            taken->renewed = true;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // The widget under the pointer receives it first; parents that it passes to come after.
            if (!pressed && watched->isWidgetType())
                pressed = static_cast<QWidget*>(watched);
            break;
        case QEvent::MouseButtonRelease:
            if (pressed && static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton) {
                pressed = nullptr;
                runWaitingLater();
            }
            break;
        default:
            break;
        }
        return false;
    }
};

PressWatch* pressWatch()
{
    static QPointer<PressWatch> shared;
    if (!shared && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        shared = new PressWatch(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(shared);
    }
    return shared;
}

} // namespace

void ensureInstalled() { (void)pressWatch(); }

bool heldWithin(const QWidget* area)
{
    PressWatch* shared = pressWatch();
    // A press whose release went elsewhere (a window that closed under it) holds nothing.
    if (!shared || !shared->pressed || QGuiApplication::mouseButtons() == Qt::NoButton)
        return false;
    return area && (shared->pressed == area || area->isAncestorOf(shared->pressed));
}

void afterRelease(QObject* context, std::function<void()> run)
{
    PressWatch* shared = pressWatch();
    if (!shared)
        return;
    shared->waiting.append({context, std::move(run)});
    if (!shared->pressed || QGuiApplication::mouseButtons() == Qt::NoButton) {
        shared->pressed = nullptr;
        shared->runWaitingLater();
    }
}

} // namespace sorvel::PressHold
