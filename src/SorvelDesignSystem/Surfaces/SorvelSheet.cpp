/*
 * Puts questions and alerts on a sheet for a widget that may be gone by the time they are
 * answered. Both askToConfirm overloads and leaveOrAskFirst end in the one that takes a
 * SorvelConfirmation, which guards the callbacks and calls presentConfirmationSheet;
 * showSorvelAlert guards its own and calls presentAlertSheet. The parent also serves as the
 * sheet's anchor, so it must not be null when a sheet is shown.
 */
#include "SorvelDesignSystem/Surfaces/SorvelSheet.h"

#include "SorvelDesignSystem/Surfaces/SorvelConfirmationSheet.h"

#include <QCoreApplication>
#include <QPointer>

namespace sorvel {

SorvelSheetHost* askToConfirm(QWidget* parent, const QString& objectName, const QString& title, const QString& action,
                              std::function<void()> confirmed, std::function<void()> dismissed)
{
    return askToConfirm(parent,
                        SorvelConfirmation{.objectName = objectName,
                                           .title = title,
                                           .action = action,
                                           .cancel = QCoreApplication::translate("Sheets", "Cancel")},
                        std::move(confirmed), std::move(dismissed));
}

SorvelSheetHost* leaveOrAskFirst(QWidget* parent, const QString& objectName, bool unsaved, std::function<void()> leave,
                                 const QString& message)
{
    if (!unsaved) {
        // With nothing to lose no sheet is made, so `leave` has already run when null is returned.
        if (leave)
            leave();
        return nullptr;
    }
    // No `dismissed` is passed: keeping on editing just closes the question.
    return askToConfirm(parent,
                        SorvelConfirmation{.objectName = objectName,
                                           .title = QCoreApplication::translate("Sheets", "Discard changes?"),
                                           .message = message.isEmpty()
                                                          ? QCoreApplication::translate("Sheets", "What you changed here is not saved.")
                                                          : message,
                                           .action = QCoreApplication::translate("Sheets", "Discard"),
                                           .cancel = QCoreApplication::translate("Sheets", "Keep Editing")},
                        std::move(leave));
}

SorvelSheetHost* showSorvelAlert(QWidget* parent, const QString& objectName, const QString& title, std::function<void()> dismissed)
{
    const QPointer<QWidget> asker = parent;
    // The wrapper itself is a non-empty function even when `dismissed` is empty, so the test for
    // an empty one has to be in here.
    return presentAlertSheet(parent, objectName, title, [asker, dismissed = std::move(dismissed)] {
        if (asker && dismissed)
            dismissed();
    });
}

SorvelSheetHost* askToConfirm(QWidget* parent, const SorvelConfirmation& question, std::function<void()> confirmed,
                              std::function<void()> dismissed)
{
    // Neither answer runs for an asker that has gone meanwhile.
    const QPointer<QWidget> asker = parent;
    // Wraps one answer so that it checks the asker at the moment it runs, not when the question is
    // put. The answer is moved into the closure, which keeps what it captured alive as long as the
    // sheet holds it.
    const auto whileAsked = [asker](std::function<void()> answer) {
        return [asker, answer = std::move(answer)] {
            if (asker && answer)
                answer();
        };
    };
    return presentConfirmationSheet(parent, question, whileAsked(std::move(confirmed)), whileAsked(std::move(dismissed)));
}

} // namespace sorvel
