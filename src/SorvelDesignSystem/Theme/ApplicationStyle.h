#pragma once

#include <QProxyStyle>

namespace sorvel {

// The program's style: the desktop's, with the stock Qt widgets that still show (message boxes,
// menus, check boxes, push buttons, plain line edits, spin boxes, the calendar's parts, scroll
// bars, dialogs in windows of their own) drawn in the design system's colours, shapes and metrics,
// which it reads at every paint, so light and dark follow the appearance like the controls. The
// file dialog stays the desktop's.
//
// Besides, the toolbar and menu bar overflow chevrons are read from their image files when first
// drawn, not when the control is made. Reading an image file loads and asks every image format
// plugin, which the window's first frame would otherwise wait for only to build a menu bar's hidden
// overflow button.
class ApplicationStyle final : public QProxyStyle {
public:
    ApplicationStyle();
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

    void polish(QWidget* widget) override;
    void unpolish(QWidget* widget) override;
    using QProxyStyle::polish;
    using QProxyStyle::unpolish;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                         const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr, const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};

} // namespace sorvel
