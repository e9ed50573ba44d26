#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"

#include "SorvelDesignSystem/Support/DatePickerConventions.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/PageLayout.h"
#include "SorvelDesignSystem/Support/MenuPlacement.h"
#include "SorvelDesignSystem/Support/PressHold.h"
#include "SorvelDesignSystem/Theme/SystemColorScheme.h"
#include "SorvelDesignSystem/Theme/ThemeColor.h"
#include "SorvelDesignSystem/Theme/ThemePalette.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelDomain/Foundation/Clock.h"

#include <QApplication>
#include <QWidget>

namespace sorvel {

bool isAccessibilitySize(TextSize size) { return size >= TextSize::accessibility1; }

double textScale(TextSize size)
{
    // Body text of 17 points grows through these sizes (14 to 53 points).
    static constexpr double body[] = {14, 15, 16, 17, 19, 21, 23, 28, 33, 40, 47, 53};
    return body[int(size)] / 17.0;
}

ThemeEnvironment& ThemeEnvironment::shared()
{
    static ThemeEnvironment* environment = new ThemeEnvironment; // lives as long as the process
    return *environment;
}

ThemeEnvironment::ThemeEnvironment() : clock_(Clock::system())
{
    connect(&AppearanceSetting::shared(), &AppearanceSetting::changed, this, &ThemeEnvironment::changed);
}

Theme::ColorScheme ThemeEnvironment::colorScheme() const
{
    return Theme::colorScheme(AppearanceSetting::shared().appearance()).value_or(systemScheme_);
}

void ThemeEnvironment::setSystemColorScheme(Theme::ColorScheme scheme)
{
    if (systemScheme_ == scheme)
        return;
    systemScheme_ = scheme;
    emit changed();
}

void ThemeEnvironment::followSystemColorScheme()
{
    if (following_)
        return;
    following_ = true;
    auto* watcher = new SystemColorSchemeWatcher(this);
    connect(watcher, &SystemColorSchemeWatcher::schemeChanged, this, &ThemeEnvironment::setSystemColorScheme);
    watcher->start();
}

void ThemeEnvironment::applyToApplication()
{
    if (appliedScheme_ || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    desktopPaletteScheme_ = SystemColorSchemeWatcher::fromPalette();
    const auto apply = [this] {
        // The screens set their own fonts; this one serves the menu bar, menus, tooltips and
        // dialogs. A line edit also lays out in it as it is made, so with the desktop's font the
        // first window would load a font it never draws with.
        const QFont font = Theme::Typography::font(Theme::Typography::TextStyle::footnote);
        if (QApplication::font() != font)
            QApplication::setFont(font);
        const Theme::ColorScheme scheme = colorScheme();
        if (appliedScheme_ == scheme)
            return;
        appliedScheme_ = scheme;
        QApplication::setPalette(Theme::palette(scheme));
    };
    apply();
    connect(this, &ThemeEnvironment::changed, this, apply);
    DatePickerConventions::ensureInstalled();
}

Theme::ColorScheme ThemeEnvironment::desktopPaletteScheme() const
{
    return desktopPaletteScheme_.value_or(SystemColorSchemeWatcher::fromPalette());
}

void ThemeEnvironment::setTextSize(TextSize size)
{
    if (textSize_ == size)
        return;
    textSize_ = size;
    emit changed();
}

void ThemeEnvironment::setReduceTransparency(bool on)
{
    if (reduceTransparency_ == on)
        return;
    reduceTransparency_ = on;
    emit changed();
}

void ThemeEnvironment::setReduceMotion(bool on)
{
    if (reduceMotion_ == on)
        return;
    reduceMotion_ = on;
    emit changed();
}

void ThemeEnvironment::setClock(std::shared_ptr<Clock> clock)
{
    clock_ = clock ? std::move(clock) : Clock::system();
    emit changed();
}

void onThemeChange(QWidget* context, std::function<void()> apply)
{
    ensureLayoutsSettleTogether();
    PressHold::ensureInstalled();
    keepMenusInsideTheirWindows();
    // The keyboard's rules hold from the first themed widget on, not from the first button: a
    // window holding no button yet (a bubble, a rail) rings and hands on the keyboard as any other.
    KeyboardConventions::ensureInstalled();
    // Likewise every calendar and date field, not only those made after the theme's start-up.
    DatePickerConventions::ensureInstalled();
    apply();
    QObject::connect(&ThemeEnvironment::shared(), &ThemeEnvironment::changed, context, [context, apply = std::move(apply)] {
        apply();
        context->update();
    });
}

void fillWithThemeColor(QWidget* widget, const ThemeColor& color, QPalette::ColorRole role)
{
    widget->setAutoFillBackground(true);
    onThemeChange(widget, [widget, color, role] {
        QPalette palette = widget->palette();
        palette.setColor(role, color.current());
        widget->setPalette(palette);
    });
}

} // namespace sorvel
