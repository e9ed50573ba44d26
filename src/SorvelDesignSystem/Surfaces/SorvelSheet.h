#pragma once

#include <QString>
#include <functional>

class QDialog;
class QMessageBox;
class QWidget;

namespace sorvel {

// A sheet over `parent`'s window: a window-modal dialog that deletes itself once closed, holding
// `content` edge to edge (when given). The caller opens it with open() and hears finished().
QDialog* makeSorvelSheet(QWidget* parent, const QString& objectName, const QString& title, QWidget* content = nullptr);

// A window-modal question over `parent`'s window, its title always shown, with one destructive
// answer and "Cancel" ("<objectName>.confirm", "<objectName>.cancel"). It is open when returned and
// deletes itself once closed: `confirmed` runs for the destructive answer, `dismissed` for any other
// answer (Cancel, Escape); neither runs when it goes with its window.
QMessageBox* askToConfirm(QWidget* parent, const QString& objectName, const QString& title, const QString& action,
                          std::function<void()> confirmed, std::function<void()> dismissed = {});

// The same question with a message under the title and a cancel answer of the caller's words.
struct SorvelConfirmation {
    QString objectName;
    QString title;
    QString message;
    QString action;
    QString cancel;
};
QMessageBox* askToConfirm(QWidget* parent, const SorvelConfirmation& question, std::function<void()> confirmed,
                          std::function<void()> dismissed = {});

// A window-modal alert whose title is `title` as given (plain text) and whose one button is "OK"
// ("<objectName>.ok"); `dismissed` runs once it closed by any way but its window going.
QMessageBox* showSorvelAlert(QWidget* parent, const QString& objectName, const QString& title,
                             std::function<void()> dismissed = {});

} // namespace sorvel
