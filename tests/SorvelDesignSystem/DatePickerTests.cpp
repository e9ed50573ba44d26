#include "DesignSystemTesting.h"

#include "SorvelDesignSystem/Controls/SorvelCalendar.h"
#include "SorvelDesignSystem/Support/DatePickerConventions.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/ApplicationStyle.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "support/Settle.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>
#include <QTextCharFormat>
#include <QVBoxLayout>

// Calendars and date fields alike everywhere: no week numbers, days out of reach look so, and the
// keyboard opens a field's calendar and picks in it.
namespace sorvel {
namespace {

using DatePickerTest = testing::DesignSystemTest;

TEST_F(DatePickerTest, EveryCalendarHidesWeekNumbersAndGreysTheDaysOutOfItsRange)
{
    DatePickerConventions::ensureInstalled();

    QCalendarWidget calendar;
    calendar.setDateRange(QDate(2026, 12, 10), QDate(2027, 6, 30));
    calendar.setSelectedDate(QDate(2026, 12, 12));
    calendar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&calendar));
    EXPECT_EQ(calendar.verticalHeaderFormat(), QCalendarWidget::NoVerticalHeader);
    const QColor off = Theme::Colors::textTertiary().current();
    EXPECT_EQ(calendar.dateTextFormat(QDate(2026, 12, 9)).foreground().color(), off) << "before the range";
    EXPECT_NE(calendar.dateTextFormat(QDate(2026, 12, 10)).foreground().color(), off) << "the first day that can be picked";
    calendar.setCurrentPage(2027, 7);
    EXPECT_EQ(calendar.dateTextFormat(QDate(2027, 7, 1)).foreground().color(), off) << "after the range, on a later page";

    QDateEdit field;
    field.setCalendarPopup(true);
    EXPECT_EQ(field.calendarWidget()->verticalHeaderFormat(), QCalendarWidget::NoVerticalHeader)
        << "a date field's calendar is one of them";
}

// A calendar whose days start tomorrow (an exam date) marks today as today, bold, but greyed as
// the other days it cannot pick, as it comes on screen and after an appearance switch; one that
// can pick today shows it in the accent.
TEST_F(DatePickerTest, TodayOutOfTheRangeIsGreyedAsTheOtherDaysThatCannotBePicked)
{
    // Under the program's style, which marks today, as in a whole run.
    const QString previous = QApplication::style()->name();
    QApplication::setStyle(new ApplicationStyle);
    const auto restore = qScopeGuard([previous] { QApplication::setStyle(previous); });
    ThemeEnvironment::shared().applyToApplication();
    DatePickerConventions::ensureInstalled();
    const QDate today = QDate::currentDate();
    const struct {
        const char* name;
        QDate first;
        bool picksToday;
    } cases[] = {{"from tomorrow on", today.addDays(1), false}, {"from today on", today, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QCalendarWidget calendar;
        calendar.setDateRange(c.first, today.addYears(1));
        calendar.setSelectedDate(today.addDays(14));
        calendar.setCurrentPage(today.year(), today.month());
        calendar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&calendar));
        const QColor expected = c.picksToday ? Theme::Colors::accentText().current() : Theme::Colors::textTertiary().current();
        EXPECT_EQ(calendar.dateTextFormat(today).foreground().color(), expected);
        EXPECT_EQ(calendar.dateTextFormat(today).fontWeight(), QFont::Bold);
        setScheme(Theme::ColorScheme::dark);
        QCoreApplication::processEvents();
        EXPECT_EQ(calendar.dateTextFormat(today).foreground().color(),
                  c.picksToday ? Theme::Colors::accentText().current() : Theme::Colors::textTertiary().current())
            << "after the switch to dark";
        setScheme(Theme::ColorScheme::light);
        QCoreApplication::processEvents();
    }
}

// The calendar rules hold from the first themed widget on, as the keyboard's do: a window whose
// calendar comes before any theme start-up or app calendar has no week numbers either.
TEST_F(DatePickerTest, TheRulesHoldFromTheFirstThemedWidget)
{
    ThemedText heading(QStringLiteral("Exam"), [] { return QFont(); }, Theme::Colors::textPrimary());
    QCalendarWidget calendar;
    calendar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&calendar));
    EXPECT_EQ(calendar.verticalHeaderFormat(), QCalendarWidget::NoVerticalHeader);
}

// The app's date picker draws its days in the design system's look, in light and dark: the picked
// day a filled accent circle, today ringed in the accent, the other days on the surface; a date
// field shows it as its pop-up.
TEST_F(DatePickerTest, TheAppsCalendarFillsThePickedDayAndRingsToday)
{
    // In the program's world, its fonts set by the theme's start-up, alone as in a whole run.
    ThemeEnvironment::shared().applyToApplication();
    SorvelCalendar::setToday(QDate(2026, 12, 15));
    const auto restore = qScopeGuard([] { SorvelCalendar::setToday(QDate()); });
    SorvelCalendar calendar;
    calendar.setDateRange(QDate(2026, 12, 10), QDate(2027, 6, 30));
    calendar.setSelectedDate(QDate(2026, 12, 20));
    calendar.resize(320, 280);
    calendar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&calendar));
    auto* days = calendar.findChild<QTableView*>();
    ASSERT_NE(days, nullptr);
    const auto cellOf = [&](const QString& day) {
        for (int row = 0; row < days->model()->rowCount(); ++row)
            for (int column = 0; column < days->model()->columnCount(); ++column)
                if (const QModelIndex index = days->model()->index(row, column); index.data().toString() == day)
                    return days->visualRect(index);
        return QRect();
    };
    for (const Theme::ColorScheme scheme : {Theme::ColorScheme::light, Theme::ColorScheme::dark}) {
        SCOPED_TRACE(scheme == Theme::ColorScheme::dark ? "dark" : "light");
        setScheme(scheme);
        const QImage shown = days->viewport()->grab().toImage();
        const qreal ratio = shown.devicePixelRatio();
        // Inside the disc above the number, clear of the ring's edge at any cell size, and on the
        // ring at the disc's leftmost edge.
        const auto above = [&](const QRect& cell) {
            const int side = std::min(cell.width(), cell.height()) - 4;
            return shown.pixelColor((cell.center() - QPoint(0, side / 2 - 5)) * ratio);
        };
        const QColor accent = Theme::Colors::accent().current();
        const auto distance = [](const QColor& a, const QColor& b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
        };
        // The pixel nearest the accent across the disc's leftmost edge.
        const auto onTheRing = [&](const QRect& cell) {
            const int side = std::min(cell.width(), cell.height()) - 4;
            QColor nearest = shown.pixelColor((cell.center() - QPoint(side / 2 + 2, 0)) * ratio);
            for (int x = -2; x <= 3; ++x)
                if (const QColor at = shown.pixelColor((cell.center() - QPoint(side / 2 - x, 0)) * ratio); distance(at, accent) < distance(nearest, accent))
                    nearest = at;
            return nearest;
        };
        const QColor surface = Theme::Colors::surface().current();
        const QRect picked = cellOf(QStringLiteral("20")), today = cellOf(QStringLiteral("15")), plain = cellOf(QStringLiteral("22"));
        ASSERT_FALSE(picked.isEmpty() || today.isEmpty() || plain.isEmpty());
        EXPECT_EQ(above(picked), accent) << "the picked day";
        EXPECT_EQ(above(today), surface) << "today is not filled";
        const QColor ring = onTheRing(today);
        EXPECT_LT(distance(ring, accent), 60) << "today is ringed: " << ring.name().toStdString();
        EXPECT_EQ(onTheRing(plain), surface) << "another day has no ring";
    }

    QDateEdit field;
    SorvelCalendar::useIn(&field);
    EXPECT_TRUE(field.calendarPopup());
    EXPECT_NE(qobject_cast<SorvelCalendar*>(field.calendarWidget()), nullptr) << "a date field's pop-up is the app's";
}

// A sheet that is there to pick a day lands the keyboard on its days, past the Cancel and the Save
// of its bar above them, and arrows move the day at once.
TEST_F(DatePickerTest, ACalendarMarkedAsTheLandingTakesTheKeyboardAsItsSheetOpens)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    auto* save = new QPushButton(QStringLiteral("Save"));
    column->addWidget(cancel);
    column->addWidget(save);
    auto* calendar = new SorvelCalendar;
    calendar->setSelectedDate(QDate(2026, 12, 15));
    SorvelCalendar::markLanding(calendar);
    column->addWidget(calendar);
    window.resize(400, 400);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    KeyboardConventions::landIn(&window);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus && calendar->isAncestorOf(focus))
        << "on " << (focus ? qPrintable(focus->objectName() + QLatin1Char(' ') + focus->metaObject()->className()) : "nothing");
    QTest::keyClick(focus, Qt::Key_Right);
    EXPECT_EQ(calendar->selectedDate(), QDate(2026, 12, 16));
}

TEST_F(DatePickerTest, TheKeyboardOpensADateFieldsCalendarAndPicksInIt)
{
    DatePickerConventions::ensureInstalled();

    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* field = new QDateEdit;
    field->setCalendarPopup(true);
    field->setDateRange(QDate(2026, 12, 30), QDate(2030, 1, 1));
    field->setDate(QDate(2026, 12, 30));
    column->addWidget(field);
    window.resize(300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    field->setFocus();
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_F4, Qt::NoModifier}, {Qt::Key_Down, Qt::AltModifier},
                                         {Qt::Key_Space, Qt::NoModifier}}) {
        QTest::keyClick(field, key, modifiers);
        QCalendarWidget* calendar = field->calendarWidget();
        ASSERT_TRUE(processEventsUntil([&] { return calendar->isVisible(); })) << key;
        EXPECT_TRUE(calendar->hasFocus() || calendar->isAncestorOf(QApplication::focusWidget())) << key;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        ASSERT_TRUE(processEventsUntil([&] { return !calendar->isVisible(); })) << key;
    }

    // In the calendar the arrows move and Return picks.
    QTest::keyClick(field, Qt::Key_F4);
    ASSERT_TRUE(processEventsUntil([&] { return field->calendarWidget()->isVisible(); }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(processEventsUntil([&] { return !field->calendarWidget()->isVisible(); }));
    EXPECT_EQ(field->date(), QDate(2027, 1, 7));
}

// A field near the window's bottom edge (the smallest window's sheets put the exam date there)
// opens its calendar above itself, whole inside the window; one near the right edge keeps it
// inside that side too.
TEST_F(DatePickerTest, ADateFieldsCalendarOpensInsideItsWindow)
{
    DatePickerConventions::ensureInstalled();
    const struct {
        const char* where;
        Qt::Alignment alignment;
        bool above;
    } cases[] = {{"at the bottom", Qt::AlignBottom | Qt::AlignLeft, true},
                 {"at the top right", Qt::AlignTop | Qt::AlignRight, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        QWidget window;
        window.setGeometry(40, 40, 520, 380);
        auto* column = new QVBoxLayout(&window);
        auto* field = new QDateEdit(QDate(2027, 1, 1));
        field->setFixedWidth(140);
        SorvelCalendar::useIn(field);
        column->addWidget(field, 0, c.alignment);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        DatePickerConventions::openCalendar(field);
        QWidget* popup = field->calendarWidget()->window();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
        const QRect inside(window.mapToGlobal(QPoint(0, 0)), window.size());
        const QRect shown(popup->mapToGlobal(QPoint(0, 0)), popup->size());
        EXPECT_TRUE(inside.contains(shown)) << "the calendar at " << shown.x() << "," << shown.y() << " " << shown.width()
                                            << "x" << shown.height() << " in a window at " << inside.x() << ","
                                            << inside.y();
        const int fieldTop = field->mapToGlobal(QPoint(0, 0)).y();
        EXPECT_EQ(shown.bottom() < fieldTop, c.above);
        popup->hide();
    }
}

} // namespace
} // namespace sorvel

namespace sorvel {
namespace {

// The app's date field is one value, as the platform's compact picker is: coming to it by Tab
// chooses the whole date, and a click anywhere on it, its text as well as its arrow, opens its
// calendar.
TEST_F(DatePickerTest, TheAppsDateFieldIsChosenWholeAndOpensItsCalendarFromItsText)
{
    DatePickerConventions::ensureInstalled();
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* before = new QLineEdit;
    auto* field = new QDateEdit(QDate(2027, 2, 1));
    SorvelCalendar::useIn(field);
    auto* after = new QLineEdit;
    column->addWidget(before);
    column->addWidget(field);
    column->addWidget(after);
    window.resize(320, 200);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const auto edit = [&] { return field->findChild<QLineEdit*>(); };
    for (const auto& [way, from, key] : {std::tuple{"Tab", before, Qt::Key_Tab}, {"Shift+Tab", after, Qt::Key_Backtab}}) {
        SCOPED_TRACE(way);
        from->setFocus(Qt::TabFocusReason);
        QTest::keyClick(from, key);
        testing::settleOrFail();
        ASSERT_TRUE(field->hasFocus());
        EXPECT_EQ(edit()->selectedText(), edit()->text());
        // The arrows step its first part, as before.
        QTest::keyClick(field, Qt::Key_Up);
        EXPECT_EQ(field->date(), QDate(2027, 3, 1));
        field->setDate(QDate(2027, 2, 1));
    }
    for (const auto& [part, at] : {std::pair{"its text's start", QPoint(12, 0)}, {"its text's middle", QPoint(field->width() / 3, 0)}}) {
        SCOPED_TRACE(part);
        QTest::mouseClick(edit(), Qt::LeftButton, {}, QPoint(at.x(), edit()->height() / 2));
        QCalendarWidget* calendar = field->calendarWidget();
        ASSERT_TRUE(processEventsUntil([&] { return calendar->isVisible(); }));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        ASSERT_TRUE(processEventsUntil([&] { return !calendar->isVisible(); }));
    }
}

} // namespace
} // namespace sorvel

namespace sorvel {
namespace {

// A month arrow that cannot go on (the range ends at the month shown) is drawn off, in light and in
// dark, in the app's calendar in a date field's pop-up and in Qt's own; the other arrow is drawn on.
TEST_F(DatePickerTest, AMonthArrowThatCannotGoOnIsDrawnOff)
{
    // Under the program's style, as in a whole run.
    const QString previous = QApplication::style()->name();
    QApplication::setStyle(new ApplicationStyle);
    const auto restore = qScopeGuard([previous] { QApplication::setStyle(previous); });
    ThemeEnvironment::shared().applyToApplication();
    DatePickerConventions::ensureInstalled();
    const struct {
        const char* what;
        bool ours;
    } kinds[] = {{"the app's calendar", true}, {"Qt's calendar", false}};
    for (const auto& kind : kinds)
        for (const Theme::ColorScheme scheme : {Theme::ColorScheme::light, Theme::ColorScheme::dark}) {
            SCOPED_TRACE(kind.what);
            SCOPED_TRACE(scheme == Theme::ColorScheme::light ? "light" : "dark");
            setScheme(scheme);
            QWidget window;
            window.setGeometry(40, 40, 520, 420);
            auto* column = new QVBoxLayout(&window);
            auto* field = new QDateEdit(QDate(2027, 1, 12));
            field->setDateRange(QDate(2027, 1, 3), QDate(2027, 6, 30));
            if (kind.ours)
                SorvelCalendar::useIn(field);
            else
                field->setCalendarPopup(true);
            column->addWidget(field, 0, Qt::AlignTop);
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            DatePickerConventions::openCalendar(field);
            QCalendarWidget* calendar = field->calendarWidget();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(calendar->window()));
            testing::settleOrFail();
            auto* back = calendar->findChild<QAbstractButton*>(QStringLiteral("qt_calendar_prevmonth"));
            auto* on = calendar->findChild<QAbstractButton*>(QStringLiteral("qt_calendar_nextmonth"));
            ASSERT_NE(back, nullptr);
            ASSERT_NE(on, nullptr);
            EXPECT_FALSE(back->isEnabled()) << "the first month of the range goes back no further";
            EXPECT_TRUE(on->isEnabled());
            const QImage off = back->grab().toImage();
            back->setEnabled(true);
            const QImage drawnOn = back->grab().toImage();
            back->setEnabled(false);
            EXPECT_NE(off, drawnOn) << "the arrow that is off is drawn as if it could be pressed";
            calendar->window()->hide();
        }
}

} // namespace
} // namespace sorvel
