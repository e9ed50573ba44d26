/*
 * Builds the content of two short sheets, a notice with one OK and a question with a cancel and a
 * destructive answer, and hands it to SorvelSheetHost::present. Both get their title, message and
 * button row from questionSheet. A click on a button dismisses the host, and the caller's callback
 * runs from that dismissal, as it does after Escape. The question tells its outcomes apart by a
 * shared flag that the destructive button sets before it dismisses.
 */
#include "SorvelDesignSystem/Surfaces/SorvelConfirmationSheet.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <memory>

namespace sorvel {

namespace {

// A sheet as tall as what it says: its title (and message) above a row of answers.
QWidget* questionSheet(const QString& objectName, const QString& titleText, const QString& message, QHBoxLayout* buttons)
{
    auto* sheet = new QWidget;
    sheet->setObjectName(objectName);
    // Maximum carries no grow flag, so the host sizes the sheet by its hint; with that flag it
    // would be given all the height the window has room for.
    sheet->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    auto* title = new ThemedText(titleText, [] { return Theme::Typography::subheadline().font(); },
                                 Theme::Colors::textPrimary(), sheet);
    title->setObjectName(objectName + QStringLiteral(".title"));
    column->addWidget(title);
    if (!message.isEmpty())
        column->addWidget(new ThemedText(message, [] { return Theme::Typography::footnote().font(); },
                                         Theme::Colors::textSecondary(), sheet));
    // Adopts the row with the buttons already in it: a button made without a parent, as the
    // alert's OK is, belongs to the sheet from here.
    column->addLayout(buttons);
    return sheet;
}

} // namespace

SorvelSheetHost* presentAlertSheet(QWidget* anchor, const QString& objectName, const QString& title,
                                   std::function<void()> dismissed)
{
    auto* buttons = new QHBoxLayout;
    auto* ok = new SorvelButton(QCoreApplication::translate("Sheets", "OK"), SorvelPrimaryButtonStyle{});
    ok->setObjectName(objectName + QStringLiteral(".ok"));
    ok->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    QWidget* sheet = questionSheet(objectName, title, QString(), buttons);
    SorvelSheetHost* host = SorvelSheetHost::present(anchor, sheet, std::move(dismissed));
    QObject::connect(ok, &QAbstractButton::clicked, host, &SorvelSheetHost::dismiss);
    return host;
}

SorvelSheetHost* presentConfirmationSheet(QWidget* anchor, const SorvelConfirmation& question,
                                          std::function<void()> confirmed, std::function<void()> dismissed)
{
    auto* buttons = new QHBoxLayout;
    QWidget* sheet = questionSheet(question.objectName, question.title, question.message, buttons);
    auto* cancel = new SorvelButton(question.cancel, SorvelSecondaryButtonStyle{}, sheet);
    cancel->setObjectName(question.cancelName.isEmpty() ? question.objectName + QStringLiteral(".cancel") : question.cancelName);
    cancel->setRole(SorvelButton::Role::cancel);
    auto* confirm = new SorvelButton(question.action, SorvelDestructiveButtonStyle{}, sheet);
    confirm->setObjectName(question.confirmName.isEmpty() ? question.objectName + QStringLiteral(".confirm") : question.confirmName);
    confirm->setRole(SorvelButton::Role::destructive);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);

    // Which answer closed it, read when it goes.
    auto answered = std::make_shared<bool>(false);
    // Runs inside dismiss(): Cancel or Escape leaves the flag false and picks `dismissed`, the
    // destructive click picks `confirmed`. The flag is shared because this closure and the click
    // handler both outlive the call. An empty function is skipped, since calling one throws.
    SorvelSheetHost* host = SorvelSheetHost::present(anchor, sheet, [answered, confirmed = std::move(confirmed),
                                                                     dismissed = std::move(dismissed)] {
        const auto& answer = *answered ? confirmed : dismissed;
        if (answer)
            answer();
    });
    const QPointer<SorvelSheetHost> shown = host;
    QObject::connect(cancel, &QAbstractButton::clicked, host, &SorvelSheetHost::dismiss);
    // The flag is set first because dismiss() runs the closing callback before it returns; set
    // afterwards, the callback would read false and run `dismissed`.
    QObject::connect(confirm, &QAbstractButton::clicked, host, [shown, answered] {
        *answered = true;
        if (shown)
            shown->dismiss();
    });
    return host;
}

} // namespace sorvel
