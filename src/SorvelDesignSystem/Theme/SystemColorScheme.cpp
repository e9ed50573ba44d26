/*
 * Reads desktop preferences from the settings portal over the session bus, without blocking.
 * `start` first announces a scheme taken from the palette, then corrects it when the portal
 * replies or signals a change. `portal_` keeps the last portal preference, so that a later palette
 * change is weighed against it. The reduced-motion query uses the same Read call and unwrapping,
 * but asks once and follows nothing.
 */
#include "SorvelDesignSystem/Theme/SystemColorScheme.h"

#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>

namespace sorvel {

namespace {
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString schemeKey = QStringLiteral("color-scheme");

// The portal answers Read with a variant that may itself hold a variant.
QVariant unwrapVariant(QVariant value)
{
    // A plain value passes through unchanged; the bound ends the loop however deeply the answer is
    // nested.
    for (int depth = 0; depth < 3 && value.canConvert<QDBusVariant>(); ++depth)
        value = value.value<QDBusVariant>().variant();
    return value;
}

std::optional<uint> unwrap(QVariant value)
{
    value = unwrapVariant(std::move(value));
    bool ok = false;
    const uint number = value.toUInt(&ok);
    // Nothing here means "not a number", and callers then keep the preference they had. A readable
    // 0 is different: it yields a number, which `fromPortalValue` turns into no preference,
    // clearing the old one.
    return ok ? std::optional<uint>(number) : std::nullopt;
}
} // namespace

SystemColorSchemeWatcher::SystemColorSchemeWatcher(QObject* parent) : QObject(parent) {}

std::optional<Theme::ColorScheme> SystemColorSchemeWatcher::fromPortalValue(uint value)
{
    switch (value) {
    case 1: return Theme::ColorScheme::dark;
    case 2: return Theme::ColorScheme::light;
    default: return std::nullopt;
    }
}

Theme::ColorScheme SystemColorSchemeWatcher::fromPalette()
{
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    // Exactly 0.5 counts as light; a window colour of #202020 has lightness of about 0.13 and
    // counts as dark.
    return window.lightnessF() < 0.5 ? Theme::ColorScheme::dark : Theme::ColorScheme::light;
}

void SystemColorSchemeWatcher::start()
{
    if (auto* app = QGuiApplication::instance())
        app->installEventFilter(this); // palette changes of the desktop
    // Emitted synchronously, so `schemeChanged` must be connected before `start`. Without a
    // session bus this and later palette changes are the sole sources.
    announce(std::nullopt);

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Subscribed before the first read, so a change made while the reply is on its way is not
    // missed.
    bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                SLOT(portalSettingChanged(QString, QString, QDBusVariant)));
    QDBusMessage read = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
    read << appearanceGroup << schemeKey;
    auto* pending = new QDBusPendingCallWatcher(bus.asyncCall(read), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        const QDBusPendingReply<QVariant> reply = *call;
        if (!reply.isError()) {
            if (const std::optional<uint> value = unwrap(reply.value())) {
                portal_ = fromPortalValue(*value);
                announce(portal_);
            }
        }
        // Deferred because the watcher is still emitting its own signal.
        call->deleteLater();
    });
}

void SystemColorSchemeWatcher::portalSettingChanged(const QString& group, const QString& key, const QDBusVariant& value)
{
    // The signal reports changes of other settings too.
    if (group != appearanceGroup || key != schemeKey)
        return;
    if (const std::optional<uint> number = unwrap(value.variant())) {
        portal_ = fromPortalValue(*number);
        announce(portal_);
    }
}

bool SystemColorSchemeWatcher::eventFilter(QObject* watched, QEvent* event)
{
    // Passes the stored preference, so a palette change cannot override the portal's choice. The
    // event is observed, not consumed.
    if (watched == QGuiApplication::instance() && event->type() == QEvent::ApplicationPaletteChange)
        announce(portal_);
    return QObject::eventFilter(watched, event);
}

void SystemColorSchemeWatcher::announce(std::optional<Theme::ColorScheme> portal)
{
    // Asks the environment, not the live palette: once the application has installed its own
    // palette, the live one would merely echo the scheme already chosen.
    emit schemeChanged(portal.value_or(ThemeEnvironment::shared().desktopPaletteScheme()));
}

void readSystemReduceMotion(QObject* context, std::function<void(bool)> apply)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage read = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
    read << QStringLiteral("org.gnome.desktop.interface") << QStringLiteral("enable-animations");
    // Owned by `context`, so if that dies first the reply is dropped and `apply` is not called.
    auto* pending = new QDBusPendingCallWatcher(bus.asyncCall(read), context);
    QObject::connect(pending, &QDBusPendingCallWatcher::finished, context,
                     [apply = std::move(apply)](QDBusPendingCallWatcher* call) {
                         const QDBusPendingReply<QVariant> reply = *call;
                         if (!reply.isError()) {
                             const QVariant value = unwrapVariant(reply.value());
                             // Other types are ignored, as `toBool` would convert many of them.
                             // The answer is inverted: animations disabled (false) calls
                             // `apply(true)`.
                             if (value.typeId() == QMetaType::Bool)
                                 apply(!value.toBool());
                         }
                         call->deleteLater();
                     });
}

} // namespace sorvel
