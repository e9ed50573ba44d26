#include "SorvelDesignSystem/Surfaces/SorvelSheet.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QScopedValueRollback>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace sorvel {

namespace {

// Keeps a sheet inside the window it is over, `margin` from its edges: no taller than that room
// (its content scrolls instead), and moved back in when it grows past the window's edge.
class KeptInsideWindow : public QObject {
public:
    static constexpr int margin = 24;

    explicit KeptInsideWindow(QDialog* sheet) : QObject(sheet), sheet_(sheet) { sheet->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == sheet_ && !fitting_) {
            switch (event->type()) {
            case QEvent::Show:
            case QEvent::Resize:
            case QEvent::Move:
            case QEvent::LayoutRequest:
                // Once the window system has placed it (over the middle of its window).
                if (!pending_) {
                    pending_ = true;
                    QMetaObject::invokeMethod(this, [this] {
                        pending_ = false;
                        fit();
                    }, Qt::QueuedConnection);
                }
                break;
            default:
                break;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void fit()
    {
        QWidget* over = sheet_->parentWidget() ? sheet_->parentWidget()->window() : nullptr;
        if (!over || !sheet_->isVisible())
            return;
        const QScopedValueRollback<bool> fitting(fitting_, true);
        const QRect room = QRect(over->mapToGlobal(QPoint(0, 0)), over->size()).adjusted(margin, margin, -margin, -margin);
        if (room.height() <= 0)
            return;
        sheet_->setMaximumHeight(std::max(room.height(), sheet_->minimumHeight()));
        if (sheet_->height() > sheet_->maximumHeight())
            sheet_->resize(sheet_->width(), sheet_->maximumHeight());
        // In the sheet's own coordinates: its frame, where it has one, lies outside its geometry.
        const QRect shown = sheet_->geometry();
        const auto within = [](int start, int length, int roomStart, int roomLength) {
            return std::max(std::min(start, roomStart + roomLength - length), roomStart);
        };
        const QPoint at(within(shown.left(), shown.width(), room.left(), room.width()),
                        within(shown.top(), shown.height(), room.top(), room.height()));
        if (at != shown.topLeft())
            sheet_->move(sheet_->pos() + (at - shown.topLeft()));
    }

    QDialog* sheet_;
    bool fitting_ = false;
    bool pending_ = false;
};

} // namespace

QDialog* makeSorvelSheet(QWidget* parent, const QString& objectName, const QString& title, QWidget* content)
{
    auto* sheet = new QDialog(parent);
    sheet->setObjectName(objectName);
    sheet->setWindowTitle(title);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(sheet);
    // Inside the edge the application style draws around a dialog's window.
    layout->setContentsMargins(1, 1, 1, 1);
    if (content)
        layout->addWidget(content);
    new KeptInsideWindow(sheet);
    return sheet;
}

QMessageBox* askToConfirm(QWidget* parent, const QString& objectName, const QString& title, const QString& action,
                          std::function<void()> confirmed, std::function<void()> dismissed)
{
    return askToConfirm(parent,
                        SorvelConfirmation{.objectName = objectName,
                                           .title = title,
                                           .action = action,
                                           .cancel = QCoreApplication::translate("Sheets", "Cancel")},
                        std::move(confirmed), std::move(dismissed));
}

QMessageBox* askToConfirm(QWidget* parent, const SorvelConfirmation& question, std::function<void()> confirmed,
                          std::function<void()> dismissed)
{
    // No stock icon: the question's words and its destructive answer say what is at stake.
    auto* box = new QMessageBox(QMessageBox::NoIcon, question.title, question.title, QMessageBox::NoButton, parent);
    box->setObjectName(question.objectName);
    box->setTextFormat(Qt::PlainText);
    if (!question.message.isEmpty())
        box->setInformativeText(question.message);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* confirm = box->addButton(question.action, QMessageBox::DestructiveRole);
    confirm->setObjectName(question.objectName + QStringLiteral(".confirm"));
    QPushButton* cancel = box->addButton(question.cancel, QMessageBox::RejectRole);
    cancel->setObjectName(question.objectName + QStringLiteral(".cancel"));
    // One of the two runs once it is answered; not when it goes with its window (the owner is going too).
    QObject::connect(box, &QDialog::finished, box,
                     [box, confirm, confirmed = std::move(confirmed), dismissed = std::move(dismissed)] {
                         const auto& answer = box->clickedButton() == confirm ? confirmed : dismissed;
                         if (answer)
                             answer();
                     });
    box->open();
    return box;
}

QMessageBox* showSorvelAlert(QWidget* parent, const QString& objectName, const QString& title, std::function<void()> dismissed)
{
    auto* box = new QMessageBox(QMessageBox::NoIcon, title, title, QMessageBox::NoButton, parent);
    box->setObjectName(objectName);
    box->setTextFormat(Qt::PlainText);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* ok = box->addButton(QCoreApplication::translate("Sheets", "OK"), QMessageBox::RejectRole);
    ok->setObjectName(objectName + QStringLiteral(".ok"));
    QObject::connect(box, &QDialog::finished, box, [dismissed = std::move(dismissed)] {
        if (dismissed)
            dismissed();
    });
    box->open();
    return box;
}

} // namespace sorvel
