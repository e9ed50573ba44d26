#pragma once

#include "SorvelDesignSystem/Theme/Typography.h"

#include <QString>
#include <functional>

class QMenu;
class QWidget;

namespace sorvel {

class SorvelButton;

// The dashboard's "ellipsis" button, 44 by 44: a click (or the menu key) opens a menu that `fill`
// builds afresh, with the menu's object name `objectName` + ".items".
SorvelButton* makeDashboardMenuButton(const QString& objectName, const QString& accessibleName,
                                      Theme::Typography::TextStyle textStyle, std::function<void(QMenu*)> fill,
                                      QWidget* parent);

} // namespace sorvel
