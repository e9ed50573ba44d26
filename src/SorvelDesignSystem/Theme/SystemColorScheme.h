#pragma once

#include "SorvelDesignSystemCore/Theme/Appearance.h"

#include <QObject>
#include <functional>

class QDBusVariant;

namespace sorvel {

// The desktop's colour-scheme preference: the freedesktop appearance portal
// ("org.freedesktop.appearance" / "color-scheme": 1 prefers dark, 2 prefers light), read once and
// then followed through its change signal. Without a portal answer the desktop palette decides.
class SystemColorSchemeWatcher : public QObject {
    Q_OBJECT
public:
    explicit SystemColorSchemeWatcher(QObject* parent = nullptr);
    void start();

    // The portal's value read as a scheme; nothing for "no preference" or an unknown value.
    static std::optional<Theme::ColorScheme> fromPortalValue(uint value);
    static Theme::ColorScheme fromPalette();

signals:
    void schemeChanged(Theme::ColorScheme scheme);

private slots:
    void portalSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void announce(std::optional<Theme::ColorScheme> portal);

    std::optional<Theme::ColorScheme> portal_;
};

// Asks the desktop once whether it wants less motion: the settings portal's
// "org.gnome.desktop.interface" / "enable-animations" turned off. `apply` hears the answer while
// `context` lives; without a portal or an answer it is never called.
void readSystemReduceMotion(QObject* context, std::function<void(bool)> apply);

} // namespace sorvel
