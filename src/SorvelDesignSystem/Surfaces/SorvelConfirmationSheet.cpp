#include "SorvelDesignSystem/Surfaces/SorvelConfirmationSheet.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <memory>

namespace sorvel {

SorvelSheetHost* presentConfirmationSheet(QWidget* anchor, const SorvelConfirmation& question,
                                          std::function<void()> confirmed, std::function<void()> dismissed)
{
    auto* sheet = new QWidget;
    sheet->setObjectName(question.objectName);
    sheet->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    auto* title = new ThemedText(question.title, [] { return Theme::Typography::subheadline().font(); },
                                 Theme::Colors::textPrimary(), sheet);
    title->setObjectName(question.objectName + QStringLiteral(".title"));
    column->addWidget(title);
    if (!question.message.isEmpty())
        column->addWidget(new ThemedText(question.message, [] { return Theme::Typography::footnote().font(); },
                                         Theme::Colors::textSecondary(), sheet));
    auto* buttons = new QHBoxLayout;
    auto* cancel = new SorvelButton(question.cancel, SorvelSecondaryButtonStyle{}, sheet);
    cancel->setObjectName(question.objectName + QStringLiteral(".cancel"));
    cancel->setRole(SorvelButton::Role::cancel);
    auto* confirm = new SorvelButton(question.action, SorvelDestructiveButtonStyle{}, sheet);
    confirm->setObjectName(question.objectName + QStringLiteral(".confirm"));
    confirm->setRole(SorvelButton::Role::destructive);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    column->addLayout(buttons);

    // Which answer closed it, read when it goes.
    auto answered = std::make_shared<bool>(false);
    SorvelSheetHost* host = SorvelSheetHost::present(anchor, sheet, [answered, confirmed = std::move(confirmed),
                                                                     dismissed = std::move(dismissed)] {
        const auto& answer = *answered ? confirmed : dismissed;
        if (answer)
            answer();
    });
    const QPointer<SorvelSheetHost> shown = host;
    QObject::connect(cancel, &QAbstractButton::clicked, host, &SorvelSheetHost::dismiss);
    QObject::connect(confirm, &QAbstractButton::clicked, host, [shown, answered] {
        *answered = true;
        if (shown)
            shown->dismiss();
    });
    return host;
}

} // namespace sorvel
