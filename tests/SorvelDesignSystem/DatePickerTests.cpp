#include "DesignSystemTesting.h"

#include "SorvelDesignSystem/Support/DatePickerConventions.h"
#include "SorvelDesignSystem/Theme/Colors.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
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

} // namespace
} // namespace sorvel
