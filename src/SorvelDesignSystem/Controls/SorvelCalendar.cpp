/*
 * Paints a month calendar's days in the theme's colours and installs the calendar as a date
 * field's pop-up. QCalendarWidget keeps the selection, the range and the shown month; paintCell
 * reads them for the day at hand and adds the look. The weekday header is a stored text format
 * instead, so the theme handler builds it anew. Which day counts as today comes from one override
 * shared by the calendars, or from the system date.
 */
#include "SorvelDesignSystem/Controls/SorvelCalendar.h"

#include "SorvelDesignSystem/Support/Keyboard/Landing.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelDomain/Foundation/LocaleText.h"

#include <QDateEdit>
#include <QPainter>
#include <QTextCharFormat>

namespace sorvel {

namespace {

QDate& calendarTodayOverride()
{
    // A default QDate is invalid, which today() takes as no override, so setToday(QDate()) goes
    // back to the system date.
    static QDate day;
    return day;
}

} // namespace

SorvelCalendar::SorvelCalendar(QWidget* parent) : QCalendarWidget(parent)
{
    setObjectName(QStringLiteral("sorvel.calendar"));
    setGridVisible(false);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // The weekdays above the days small and quiet, in the colours of the appearance in force.
    onThemeChange(this, [this] {
        QTextCharFormat weekdays;
        weekdays.setFont(Theme::Typography::font(Theme::Typography::TextStyle::caption, Theme::Typography::Design::default_,
                                                 Theme::Typography::Weight::semibold));
        weekdays.setForeground(Theme::Colors::textSecondary().current());
        setHeaderTextFormat(weekdays);
        update();
    });
}

SorvelCalendar* SorvelCalendar::useIn(QDateEdit* field)
{
    // A field that already pops up this calendar keeps it, so calling again leaves connections to
    // it intact.
    if (auto* own = qobject_cast<SorvelCalendar*>(field->calendarWidget()); own && field->calendarPopup())
        return own;
    // Qt requires the pop-up to be switched on before a calendar widget is set.
    field->setCalendarPopup(true);
    // The field writes its day as every other date of the program is written.
    field->setDisplayFormat(LocaleText::longDateFieldFormat());
    auto* calendar = new SorvelCalendar;
    field->setCalendarWidget(calendar);
    return calendar;
}

void SorvelCalendar::markLanding(QCalendarWidget* calendar)
{
    // The calendar hands the keyboard to its grid of days, which is the stop the landing finds.
    KeyboardConventions::markLanding(calendar->focusProxy() ? calendar->focusProxy() : calendar);
}

void SorvelCalendar::setToday(const QDate& today) { calendarTodayOverride() = today; }

QDate SorvelCalendar::today() { return calendarTodayOverride().isValid() ? calendarTodayOverride() : QDate::currentDate(); }

void SorvelCalendar::paintCell(QPainter* painter, const QRect& rect, QDate date) const
{
    namespace C = Theme::Colors;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The base paintCell is not called, so the background has to be filled here too.
    painter->fillRect(rect, C::surface().current());
    const bool picked = date == selectedDate();
    const bool isToday = date == today();
    const bool pickable = isEnabled() && date >= minimumDate() && date <= maximumDate();
    const bool inMonth = date.month() == monthShown() && date.year() == yearShown();
    const qreal side = std::min(rect.width(), rect.height()) - 4;
    // QRect::center names a pixel, whose middle lies half a pixel further on, hence the 0.5. A 41
    // by 31 cell has its center at (20, 15) and a side of 27, so the disc runs from 7 to 34 across
    // and from 2 to 29 down.
    const QRectF disc(QPointF(rect.center()) - QPointF(side / 2 - 0.5, side / 2 - 0.5), QSizeF(side, side));
    if (picked) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(pickable ? C::accent().current() : C::textTertiary().current());
        painter->drawEllipse(disc);
    } else if (isToday) {
        painter->setPen(QPen(C::accent().current(), 1.5));
        painter->setBrush(Qt::NoBrush);
        // Half the pen's width of 1.5, so the ring's outer edge matches that of a filled disc.
        painter->drawEllipse(disc.adjusted(0.75, 0.75, -0.75, -0.75));
    }
    QFont font = Theme::Typography::font(Theme::Typography::TextStyle::footnote, Theme::Typography::Design::default_,
                                         picked || isToday ? Theme::Typography::Weight::semibold : Theme::Typography::Weight::regular);
    painter->setFont(font);
    // The first match wins: today outside the range keeps its ring and semibold weight but takes
    // the tertiary ink.
    const ThemeColor& ink = picked ? C::onAccent() : !pickable || !inMonth ? C::textTertiary() : isToday ? C::accent() : C::textPrimary();
    painter->setPen(ink.current());
    painter->drawText(rect, Qt::AlignCenter, QString::number(date.day()));
    painter->restore();
}

} // namespace sorvel

