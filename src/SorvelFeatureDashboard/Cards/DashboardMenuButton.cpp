/*
 * Makes a button whose look comes from a callback and whose click builds a new menu, has `fill`
 * add the entries and opens it under the button.
 */
#include "SorvelFeatureDashboard/Cards/DashboardMenuButton.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Theme/Colors.h"

#include <QMenu>

namespace sorvel {

SorvelButton* makeDashboardMenuButton(const QString& objectName, const QString& accessibleName,
                                      Theme::Typography::TextStyle textStyle, std::function<void(QMenu*)> fill,
                                      QWidget* parent)
{
    auto* button = new SorvelButton(QString(), [textStyle](const SorvelButton&) {
        ButtonLook look;
        look.textStyle = textStyle;
        look.weight = Theme::Typography::Weight::semibold;
        look.labelColor = Theme::Colors::textSecondary();
        look.fixedSize = QSizeF(44, 44);
        look.pressedFill = Theme::Colors::hoverOverlay();
        look.fillsWhilePressedOnly = true;
        look.dims = true;
        return look;
    }, parent);
    button->setSymbol(QStringLiteral("ellipsis"));
    button->setObjectName(objectName);
    button->setAccessibleName(accessibleName);
    // `fill` must hold a function, since each click calls it without a check. `popup` returns at
    // once, so the menu lives on the heap: it deletes itself when closed, or goes with the button,
    // its parent, if that is deleted first.
    QObject::connect(button, &QAbstractButton::clicked, button, [button, objectName, fill = std::move(fill)] {
        auto* menu = new QMenu(button);
        menu->setObjectName(objectName + QStringLiteral(".items"));
        menu->setAttribute(Qt::WA_DeleteOnClose);
        fill(menu);
        menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    });
    return button;
}

} // namespace sorvel
