#include "SorvelPlaces/Support/PushedScreenPage.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"

#include <QCoreApplication>
#include <QVBoxLayout>

namespace sorvel {

QWidget* pushedScreenPage(QWidget* screen, const QString& backName, std::function<void()> back)
{
    auto* page = new QWidget;
    page->setObjectName(screen->objectName() + QStringLiteral(".page"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 12, 16, 0);
    column->setSpacing(8);
    auto* button = new SorvelButton(QCoreApplication::translate("Navigation", "Back"), SorvelTextButtonStyle{});
    button->setSymbol(QStringLiteral("chevron.left"));
    button->setObjectName(backName);
    QObject::connect(button, &QAbstractButton::clicked, page, [back = std::move(back)] { back(); });
    column->addWidget(button, 0, Qt::AlignLeft);
    column->addWidget(screen, 1);
    return page;
}

} // namespace sorvel
