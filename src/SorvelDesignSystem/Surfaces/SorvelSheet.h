#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace sorvel {

class SorvelSheetHost;

// A question on a sheet over `parent`'s window (the one sheet road, with its scrim), its title
// always shown, with one destructive answer and "Cancel" ("<objectName>.confirm",
// "<objectName>.cancel"). It is up when returned and goes once answered: `confirmed` runs for the
// destructive answer, `dismissed` for any other answer (Cancel, Escape); neither once `parent` went.
SorvelSheetHost* askToConfirm(QWidget* parent, const QString& objectName, const QString& title, const QString& action,
                              std::function<void()> confirmed, std::function<void()> dismissed = {});

// The same question with a message under the title and a cancel answer of the caller's words; its
// answers may carry names of their own.
struct SorvelConfirmation {
    QString objectName;
    QString title;
    QString message = {};
    QString action;
    QString cancel;
    QString confirmName = {}; // "<objectName>.confirm" when empty
    QString cancelName = {};  // "<objectName>.cancel" when empty
};
SorvelSheetHost* askToConfirm(QWidget* parent, const SorvelConfirmation& question, std::function<void()> confirmed,
                              std::function<void()> dismissed = {});

// The one way typing the learner has not saved is left: with nothing unsaved `leave` runs at once;
// otherwise "Discard changes?" is asked first (as ending a review is), "Discard"
// ("<objectName>.confirm") running `leave` and "Keep Editing" (or Escape) leaving the typing as it
// was. Returns the question while it is up, else null.
SorvelSheetHost* leaveOrAskFirst(QWidget* parent, const QString& objectName, bool unsaved, std::function<void()> leave,
                                 const QString& message = {});

// An alert on a sheet over `parent`'s window whose title is `title` as given (plain text) and whose
// one button is "OK" ("<objectName>.ok"), its content named `objectName`; `dismissed` runs once it
// went (OK, Escape), unless `parent` went first.
SorvelSheetHost* showSorvelAlert(QWidget* parent, const QString& objectName, const QString& title,
                                 std::function<void()> dismissed = {});

} // namespace sorvel
