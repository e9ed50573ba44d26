#pragma once

class QCalendarWidget;
class QDateEdit;

namespace sorvel::DatePickerConventions {

// What every calendar and date field of the program does alike, once installed on the application
// (the theme does it as it applies itself):
//  - a calendar shows no week numbers, and draws the days outside its date range in the tertiary
//    text colour, so a day that cannot be picked looks so (again at each page and appearance);
//  - a date field with a calendar pop-up opens it from the keyboard too (F4, Alt+Down or Space),
//    as its arrow does; the calendar then takes the arrow keys, Return picks and Escape closes;
//  - such a field is one value: the keyboard coming to it chooses the whole date, and a click on
//    its text opens the calendar as its arrow does.
void ensureInstalled();
// One calendar now (installing the conventions for the rest).
void conformCalendar(QCalendarWidget* calendar);

// Opens the field's calendar pop-up as a click on its arrow does (nothing without a pop-up).
void openCalendar(QDateEdit* field);

} // namespace sorvel::DatePickerConventions
