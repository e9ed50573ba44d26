#pragma once

#include "SorvelDesignSystemCore/Theme/Appearance.h"

#include <QColor>
#include <memory>

namespace sorvel {

// One colour of the theme: fixed, or adaptive (a light and a dark variant), or derived from
// another colour with an opacity factor. The variant is chosen every time the colour is resolved,
// never stored, so a change of appearance recolours everything on its next paint.
class ThemeColor {
public:
    // Red, green, blue (0 to 1, as drawn) and opacity, as 32-bit floats.
    struct Components {
        float red = 0;
        float green = 0;
        float blue = 0;
        float opacity = 0;
        bool operator==(const Components&) const = default;
    };

    ThemeColor(); // fully transparent

    // A fixed colour from 0xRRGGBB; the top byte is ignored.
    static ThemeColor fromHex(quint32 hex, double opacity = 1.0);
    static ThemeColor adaptive(quint32 light, quint32 dark, double opacity = 1.0);
    static ThemeColor adaptive(quint32 light, quint32 dark, double lightOpacity, double darkOpacity);
    static ThemeColor black();
    static ThemeColor white();

    // This colour with its resolved opacity multiplied by `factor`.
    ThemeColor opacity(double factor) const;

    Components resolvedComponents(Theme::ColorScheme scheme) const;
    QColor resolve(Theme::ColorScheme scheme) const;
    // Resolved for the scheme in force (the appearance setting, else the desktop's).
    QColor current() const;

    // True when both are the very same colour object (an alias of a token).
    bool isSameObject(const ThemeColor& other) const { return d_ == other.d_; }

    struct Data;

private:
    explicit ThemeColor(std::shared_ptr<const Data> data) : d_(std::move(data)) {}
    std::shared_ptr<const Data> d_;
};

} // namespace sorvel
