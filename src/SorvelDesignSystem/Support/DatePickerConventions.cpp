#include "SorvelDesignSystem/Support/DatePickerConventions.h"

#include "SorvelDesignSystem/Support/MenuPlacement.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QStyleOptionComboBox>
#include <QTextCharFormat>

namespace sorvel::DatePickerConventions {

namespace {

const char* const conformedProperty = "sorvel.datePickerConformed";

// Marks the widget once; false when it was already.
bool firstTime(QWidget* widget)
{
    if (widget->property(conformedProperty).toBool())
        return false;
    widget->setProperty(conformedProperty, true);
    return true;
}

// The days of the shown page (the month and the weeks around it) outside the range, greyed; the
// other days keep the calendar's own formats. Today keeps its mark (bold), greyed too when it
// cannot be picked (an exam date from tomorrow on), so it does not look like the one day to pick.
void greyOutOfRange(QCalendarWidget* calendar)
{
    const QDate today = QDate::currentDate();
    QTextCharFormat todays = calendar->dateTextFormat(today);
    calendar->setDateTextFormat(QDate(), QTextCharFormat());
    const QDate first(calendar->yearShown(), calendar->monthShown(), 1);
    if (!first.isValid())
        return;
    const auto outOfRange = [calendar](QDate day) { return day < calendar->minimumDate() || day > calendar->maximumDate(); };
    QTextCharFormat off;
    off.setForeground(Theme::Colors::textTertiary().current());
    for (QDate day = first.addDays(-7); day <= first.addMonths(1).addDays(14); day = day.addDays(1))
        if (outOfRange(day))
            calendar->setDateTextFormat(day, off);
    if (todays.isValid()) {
        if (outOfRange(today))
            todays.setForeground(off.foreground());
        calendar->setDateTextFormat(today, todays);
    }
}

bool opensCalendar(const QKeyEvent& key)
{
    return key.key() == Qt::Key_F4 || key.key() == Qt::Key_Space
           || (key.key() == Qt::Key_Down && key.modifiers() & Qt::AltModifier);
}

// On the application: every calendar is conformed as it is polished and greyed again whenever it
// comes on screen (for a range set while it was hidden); F4, Alt+Down and Space open a date field's
// calendar.
// Qt keeps a field's calendar on the screen only: at the smallest window it would hang past the
// window's bottom edge. It goes above the field when below has no room, and inside the window's
// sides.
void keepInsideTheWindow(QWidget* popup, QDateEdit* field)
{
    const QWidget* host = field->window();
    const QRect inside(host->mapToGlobal(QPoint(0, 0)), host->size());
    const QRect fieldArea(field->mapToGlobal(QPoint(0, 0)), field->size());
    QRect area(popup->pos(), popup->size());
    // A field as wide as its row has its arrow at the row's trailing end: the calendar opens
    // under it, as a row's menu opens under its value.
    if (fieldArea.width() > area.width())
        area.moveTopLeft(QPoint(menuUnderRowValue(field, area.size()).x(), area.top()));
    if (area.height() > inside.height() || area.width() > inside.width())
        return;
    if (area.bottom() > inside.bottom()) {
        const int above = fieldArea.top() - area.height();
        area.moveTop(above >= inside.top() ? above : inside.bottom() - area.height() + 1);
    }
    if (area.top() < inside.top())
        area.moveTop(inside.top());
    if (area.right() > inside.right())
        area.moveRight(inside.right());
    if (area.left() < inside.left())
        area.moveLeft(inside.left());
    if (area.topLeft() != popup->pos())
        popup->move(area.topLeft());
}

class Watch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Polish:
            if (auto* calendar = qobject_cast<QCalendarWidget*>(watched))
                conformCalendar(calendar);
            break;
        case QEvent::Show:
            if (auto* calendar = qobject_cast<QCalendarWidget*>(watched))
                greyOutOfRange(calendar);
            else if (auto* popup = qobject_cast<QWidget*>(watched); popup && popup->isWindow()
                     && popup->windowType() == Qt::Popup && qobject_cast<QDateEdit*>(popup->parentWidget()))
                keepInsideTheWindow(popup, static_cast<QDateEdit*>(popup->parentWidget()));
            break;
        case QEvent::FocusIn:
            // One value, as the platform's compact picker is: the keyboard coming to it chooses the
            // whole date, not its first or last part, once the field has placed its own selection
            // (before any key that follows). Its first part stays the one the arrows step.
            if (auto* field = qobject_cast<QDateEdit*>(watched); field && field->calendarPopup()) {
                const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
                if (reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason)
                    QMetaObject::invokeMethod(field, [field = QPointer<QDateEdit>(field)] {
                        if (auto* edit = field && field->hasFocus() ? field->findChild<QLineEdit*>() : nullptr)
                            edit->setSelection(int(edit->text().size()), -int(edit->text().size()));
                    }, Qt::QueuedConnection);
            }
            break;
        case QEvent::MouseButtonPress:
            // A click on the date's text opens the calendar, as one on its arrow does.
            if (auto* edit = qobject_cast<QLineEdit*>(watched);
                edit && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                if (auto* field = qobject_cast<QDateEdit*>(edit->parentWidget()); field && field->calendarPopup() && field->isEnabled()) {
                    field->setFocus(Qt::MouseFocusReason);
                    openCalendar(field);
                    return true;
                }
            }
            break;
        case QEvent::KeyPress:
            if (auto* field = qobject_cast<QDateEdit*>(watched);
                field && field->calendarPopup() && opensCalendar(*static_cast<QKeyEvent*>(event))) {
                openCalendar(field);
                return true;
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void ensureInstalled()
{
    static QPointer<Watch> watch;
    if (watch || !qApp)
        return;
    watch = new Watch(qApp);
    qApp->installEventFilter(watch);
}

void conformCalendar(QCalendarWidget* calendar)
{
    if (!calendar || !firstTime(calendar))
        return;
    ensureInstalled();
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    QObject::connect(calendar, &QCalendarWidget::currentPageChanged, calendar, [calendar] { greyOutOfRange(calendar); });
    onThemeChange(calendar, [calendar] { greyOutOfRange(calendar); });
}

void openCalendar(QDateEdit* field)
{
    if (!field || !field->calendarPopup() || !field->isEnabled())
        return;
    // The field opens its pop-up for a press on its arrow, wherever the style draws that.
    QStyleOptionComboBox option;
    option.initFrom(field);
    option.editable = true;
    option.frame = field->hasFrame();
    option.subControls = QStyle::SC_All;
    const QPoint arrow =
        field->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, field).center();
    QMouseEvent press(QEvent::MouseButtonPress, arrow, field->mapToGlobal(arrow), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(field, &press);
    if (QCalendarWidget* calendar = field->calendarWidget(); calendar && calendar->isVisible())
        calendar->setFocus(Qt::PopupFocusReason);
}

} // namespace sorvel::DatePickerConventions
