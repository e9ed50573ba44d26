#pragma once

#include "SorvelDesignSystem/Buttons/SorvelButton.h"

class QMenu;

namespace sorvel {

// A design-system button that opens its menu under itself when pressed (by the pointer, Space or
// Return), the way a menu of the system's opens from its button. The menu is the button's child;
// whoever fills it does so on its aboutToShow.
class SorvelMenuButton : public SorvelButton {
    Q_OBJECT
public:
    SorvelMenuButton(const QString& title, SorvelButtonStyle style, QWidget* parent = nullptr);

    QMenu* menu() const { return menu_; }

private:
    QMenu* menu_;
};

} // namespace sorvel
