#pragma once

#include <QCalendarWidget>

class QDateEdit;

namespace sorvel {

// The app's date picker: a month of days drawn in the design system's look rather than Qt's grid.
// The picked day is a filled accent circle, today is ringed in the accent and set in semibold, and
// a day that cannot be picked (outside the range) or lies outside the shown month is in the
// tertiary text colour; the colours are read at every paint, so they follow the appearance. It
// takes the calendar conventions (no week numbers, keys) like any calendar. A date field shows it
// as its pop-up through `useIn`.
class SorvelCalendar : public QCalendarWidget {
    Q_OBJECT
public:
    explicit SorvelCalendar(QWidget* parent = nullptr);

    // Gives `field` this calendar as its pop-up (the field's own would be Qt's) and the long date's
    // display format of the locale; call before
    // anything connects to the field's calendar.
    static SorvelCalendar* useIn(QDateEdit* field);

    // The days are where the keyboard lands as the area around the calendar opens (a sheet that is
    // there to pick a day), not the Cancel or Save beside them.
    static void markLanding(QCalendarWidget* calendar);

    // The day today is for the calendar (the system's date unless a test sets it).
    static void setToday(const QDate& today);
    static QDate today();

protected:
    void paintCell(QPainter* painter, const QRect& rect, QDate date) const override;
};

} // namespace sorvel
