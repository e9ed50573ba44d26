#include "SorvelAppShared/Root/AppMainView.h"

#include "SorvelAppShared/Environment/AppEnvironment.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPalette>
#include <QVBoxLayout>

namespace sorvel {

namespace C = Theme::Colors;

AppMainView::AppMainView(AppEnvironment* environment, QWidget* parent) : QWidget(parent), environment_(environment)
{
    setObjectName(QStringLiteral("app.main"));
    auto* sidebar = new QWidget;
    sidebar->setObjectName(QStringLiteral("nav.sidebar"));
    sidebar->setFixedWidth(260);
    sidebar->setAutoFillBackground(true);
    onThemeChange(sidebar, [sidebar] {
        QPalette palette = sidebar->palette();
        palette.setColor(QPalette::Window, C::surfaceMuted().current());
        sidebar->setPalette(palette);
    });
    auto* menu = new QVBoxLayout(sidebar);
    menu->setContentsMargins(12, 16, 12, 16);
    menu->addStretch();

    signOut_ = new SorvelButton(
        QCoreApplication::translate("Navigation", "Sign out"),
        [](const SorvelButton& button) {
            ButtonLook look = buttonLook(SorvelActionRowButtonStyle{}, button);
            look.labelColor = C::dangerText();
            look.iconColor = C::dangerText();
            return look;
        },
        sidebar);
    signOut_->setObjectName(QStringLiteral("nav.signOut"));
    signOut_->setSymbol(QStringLiteral("rectangle.portrait.and.arrow.right"));
    menu->addWidget(signOut_);
    connect(signOut_, &QAbstractButton::clicked, this, [this] { environment_->signOut(); });

    auto* detail = new QWidget;
    detail->setObjectName(QStringLiteral("app.detail"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(sidebar);
    layout->addWidget(detail, 1);
}

} // namespace sorvel
