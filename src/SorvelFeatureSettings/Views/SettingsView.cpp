#include "SorvelFeatureSettings/Views/SettingsView.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/States/SorvelEmptyState.h"

#include <QCoreApplication>
#include <QVBoxLayout>

namespace sorvel {

namespace {
QString localized(const char* text) { return QCoreApplication::translate("Settings", text); }

SorvelButton* actionButton(const QString& title, const QString& name, SorvelButtonStyle style,
                           std::function<void()> action, QObject* context)
{
    auto* button = new SorvelButton(title, style);
    button->setObjectName(name);
    QObject::connect(button, &QAbstractButton::clicked, context, [action = std::move(action)] {
        if (action)
            action();
    });
    return button;
}
} // namespace

SettingsView::SettingsView(SettingsFeatureDependencies dependencies, SupportViewModel&, bool,
                           std::function<void()> onSignOut, QWidget* parent)
    : QWidget(parent), dependencies_(std::move(dependencies))
{
    setObjectName(QStringLiteral("settings"));
    setWindowTitle(localized("Account Settings"));
    auto* signOut = actionButton(localized("Sign out"), QStringLiteral("settings.signOut"), SorvelDestructiveButtonStyle{},
                                 std::move(onSignOut), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new SorvelEmptyState(localized("Account Settings"), std::nullopt, QStringLiteral("gearshape"), {signOut}));
}

ChatSettingsView::ChatSettingsView(SettingsFeatureDependencies dependencies, std::function<void()> onDone, QWidget* parent)
    : QWidget(parent), dependencies_(std::move(dependencies))
{
    setObjectName(QStringLiteral("chatSettings"));
    auto* done = actionButton(localized("Done"), QStringLiteral("chatSettings.done"), SorvelPrimaryButtonStyle{},
                              std::move(onDone), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new SorvelEmptyState(localized("Chat Settings"), std::nullopt,
                                           QStringLiteral("bubble.left.and.bubble.right"), {done}));
}

} // namespace sorvel
