#pragma once

#include "SorvelDesignSystemCore/Theme/Appearance.h"

#include <QObject>
#include <QPalette>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace sorvel {

class Clock;
class ThemeColor;

// The user's text size. The five accessibility sizes switch several controls from rows to stacks
// and drop their decorative parts.
enum class TextSize {
    xSmall,
    small,
    medium,
    large, // the default
    xLarge,
    xxLarge,
    xxxLarge,
    accessibility1,
    accessibility2,
    accessibility3,
    accessibility4,
    accessibility5,
};

bool isAccessibilitySize(TextSize size);
// How much text of that size is scaled relative to the default size.
double textScale(TextSize size);

// What every control reads when it paints or lays itself out: the colour scheme in force, the
// text size and the accessibility settings, and the clock that drives its animations. A change of
// any of them is announced once; `onThemeChange` hooks a widget to it.
class ThemeEnvironment : public QObject {
    Q_OBJECT
public:
    static ThemeEnvironment& shared();

    // The forced scheme of the appearance setting, else the desktop's.
    Theme::ColorScheme colorScheme() const;
    Theme::ColorScheme systemColorScheme() const { return systemScheme_; }
    void setSystemColorScheme(Theme::ColorScheme scheme);
    // Follows the desktop's colour-scheme setting from now on: the freedesktop appearance portal
    // when the session has one, else the lightness of the desktop palette.
    void followSystemColorScheme();
    // Makes the application palette follow the scheme in force from now on, so plain Qt widgets,
    // popups and dialogs paint with the tokens like the controls, and gives them the app font at
    // the footnote size (the text size applies) in place of the desktop's. Call it after
    // followSystemColorScheme: from then on the desktop palette is the one read before it was
    // replaced (desktop changes still arrive through the appearance portal).
    void applyToApplication();
    // The desktop palette's scheme by its window colour's lightness.
    Theme::ColorScheme desktopPaletteScheme() const;

    TextSize textSize() const { return textSize_; }
    void setTextSize(TextSize size);
    bool isAccessibilitySize() const { return sorvel::isAccessibilitySize(textSize_); }

    bool reduceTransparency() const { return reduceTransparency_; }
    void setReduceTransparency(bool on);
    bool reduceMotion() const { return reduceMotion_; }
    void setReduceMotion(bool on);

    const std::shared_ptr<Clock>& clock() const { return clock_; }
    void setClock(std::shared_ptr<Clock> clock);

signals:
    void changed();

private:
    ThemeEnvironment();

    Theme::ColorScheme systemScheme_ = Theme::ColorScheme::light;
    TextSize textSize_ = TextSize::large;
    bool reduceTransparency_ = false;
    bool reduceMotion_ = false;
    bool following_ = false;
    std::optional<Theme::ColorScheme> desktopPaletteScheme_;
    std::optional<Theme::ColorScheme> appliedScheme_;
    std::shared_ptr<Clock> clock_;
};

// Calls `apply` now and after every change of the theme environment, while `context` lives. The
// first call installs what the whole application keeps (the keyboard's rules, menus kept in their
// windows, press holds, layouts settled together), so no widget meets a world made by the one before.
void onThemeChange(QWidget* context, std::function<void()> apply);

// Fills `widget`'s background with `color` (its palette's `role`), again after every change of
// appearance: a colour resolved once stays in the scheme it was read in.
void fillWithThemeColor(QWidget* widget, const ThemeColor& color, QPalette::ColorRole role = QPalette::Window);

} // namespace sorvel
