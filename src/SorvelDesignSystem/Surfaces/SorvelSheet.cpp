#include "SorvelDesignSystem/Surfaces/SorvelSheet.h"

#include "SorvelDesignSystem/Surfaces/SorvelConfirmationSheet.h"
#include "SorvelDesignSystem/Surfaces/SorvelScrim.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QScopedValueRollback>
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

// While the sheet is up, the window it is over lies dimmed under a scrim, as under every sheet of
// the window itself.
class DimsItsWindow : public QObject {
public:
    explicit DimsItsWindow(QDialog* sheet) : QObject(sheet), sheet_(sheet) { sheet->installEventFilter(this); }
    ~DimsItsWindow() override { delete scrim_.data(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == sheet_ && event->type() == QEvent::Show)
            dim();
        else if (watched == sheet_ && event->type() == QEvent::Hide)
            delete scrim_.data();
        else if (watched == over_ && event->type() == QEvent::Resize && scrim_)
            scrim_->setGeometry(over_->rect());
        return QObject::eventFilter(watched, event);
    }

private:
    void dim()
    {
        over_ = sheet_->parentWidget() ? sheet_->parentWidget()->window() : nullptr;
        if (!over_ || scrim_)
            return;
        over_->installEventFilter(this);
        scrim_ = new SorvelScrim(over_);
        scrim_->setObjectName(QStringLiteral("sorvel.sheetScrim"));
        scrim_->setGeometry(over_->rect());
        scrim_->show();
        scrim_->raise();
    }

    QDialog* sheet_;
    QPointer<QWidget> over_;
    QPointer<SorvelScrim> scrim_;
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
    new DimsItsWindow(sheet);
    return sheet;
}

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

SorvelSheetHost* showSorvelAlert(QWidget* parent, const QString& objectName, const QString& title, std::function<void()> dismissed)
{
    const QPointer<QWidget> asker = parent;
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
    const auto whileAsked = [asker](std::function<void()> answer) {
        return [asker, answer = std::move(answer)] {
            if (asker && answer)
                answer();
        };
    };
    return presentConfirmationSheet(parent, question, whileAsked(std::move(confirmed)), whileAsked(std::move(dismissed)));
}

} // namespace sorvel
