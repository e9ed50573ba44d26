/*
 * Layout constants as inline constexpr qreal values, so including files share one object for each
 * and can use it in constant expressions; the icon name is a QString and is instead built during
 * static initialisation.
 */
#pragma once

#include <QString>

namespace sorvel::Theme {

namespace Spacing {
// The number in a name is its value, so editing one in place would make the name wrong wherever it
// is used; a new distance needs a new constant.
inline constexpr qreal s0 = 0;
inline constexpr qreal s2 = 2;
inline constexpr qreal s4 = 4;
inline constexpr qreal s6 = 6;
inline constexpr qreal s8 = 8;
inline constexpr qreal s10 = 10;
inline constexpr qreal s12 = 12;
inline constexpr qreal s16 = 16;
inline constexpr qreal s20 = 20;
inline constexpr qreal s24 = 24;
inline constexpr qreal s32 = 32;
inline constexpr qreal s40 = 40;
inline constexpr qreal s48 = 48;
inline constexpr qreal s72 = 72;
} // namespace Spacing

namespace Radius {
inline constexpr qreal r14 = 14;
inline constexpr qreal r12 = 12;
inline constexpr qreal r10 = 10;
inline constexpr qreal r18 = 18;
inline constexpr qreal r26 = 26;
inline constexpr qreal r20 = 20;
} // namespace Radius

namespace Icons {
// The symbol of a text document.
inline const QString document = QStringLiteral("doc.text");
} // namespace Icons

namespace Controls {
inline constexpr qreal minTapHeight = 44;
inline constexpr qreal disabledOpacity = 0.5;
} // namespace Controls

namespace Navigation {
inline constexpr qreal metric64 = 64;
inline constexpr qreal metric52 = 52;
inline constexpr qreal actionBarMinHeight = 60;
inline constexpr qreal actionBarMaxWidth = 544;
} // namespace Navigation

} // namespace sorvel::Theme
