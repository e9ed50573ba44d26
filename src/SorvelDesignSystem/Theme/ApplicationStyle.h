#pragma once

#include <QProxyStyle>

namespace sorvel {

// The desktop's style with one change: the toolbar and menu bar overflow chevrons are read from
// their image files when first drawn, not when the control is made. Reading an image file loads and
// asks every image format plugin, which the window's first frame would otherwise wait for only to
// build a menu bar's hidden overflow button.
class ApplicationStyle final : public QProxyStyle {
public:
    ApplicationStyle();
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

} // namespace sorvel
