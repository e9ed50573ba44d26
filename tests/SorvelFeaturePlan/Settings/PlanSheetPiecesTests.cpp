/*
 * Checks the small parts that make up the plan's home and sheet: the status line with its rows,
 * the chips and head that state a subject's exam facts, and the sheet that can push the book map.
 * The value types are built through their make functions and then handed to the views, so limits
 * and wording are tested apart from the widgets. Callbacks and bindings write to local variables,
 * which the tests read to see what a click did.
 */
#include "SorvelDesignSystem/Plan/PlanSheetView.h"
#include "SorvelDesignSystem/Plan/PlanSubjectFacts.h"
#include "SorvelFeaturePlan/Settings/PlanFactsViews.h"
#include "SorvelFeaturePlan/Settings/PlanHomeStatus.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Controls/SorvelBadge.h"
#include "SorvelDesignSystem/States/SorvelGlance.h"
#include "SorvelDesignSystem/Support/ThemedText.h"

#include <QLayout>
#include <QTest>
#include <gtest/gtest.h>

using namespace sorvel;

namespace {

// The same zone serves the moments and the facts built from them, so the step from one day to the
// next does not move with the machine's own zone.
const QTimeZone utc(QTimeZone::utc());

// A moment in June 2026: at(3, 9) is 3 June, 09:00.
QDateTime at(int day, int hour, int minute = 0) { return QDateTime(QDate(2026, 6, day), QTime(hour, minute), utc); }

} // namespace

TEST(PlanHomeStatus, ValuesAreClampedAndTextsBuiltFromThem)
{
    EXPECT_TRUE(PlanHomeStatus::make(40, 0, {}, {}).isEmpty()) << "a cap of 0 is none; minutes alone show nothing";
    // A negative cap is dropped as well, not kept as a limit of 0.
    EXPECT_EQ(PlanHomeStatus::make(40, -5, {}, {}).capMinutes, std::nullopt);
    // Minutes below zero count as 0 in both the text and the progress.
    const PlanHomeStatus negative = PlanHomeStatus::make(-5, 30, {}, {});
    EXPECT_EQ(negative.todayText(), QStringLiteral("Today · 0 of 30 min"));
    EXPECT_EQ(negative.todayProgress(), 0.0);
    EXPECT_DOUBLE_EQ(PlanHomeStatus::make(20, 60, {}, {}).todayProgress(), 1.0 / 3.0);
    // Past the cap only the progress is limited: the text still says 75 of 60, while the progress
    // stops at 1.0.
    const PlanHomeStatus over = PlanHomeStatus::make(75, 60, {}, {});
    EXPECT_EQ(over.todayText(), QStringLiteral("Today · 75 of 60 min"));
    EXPECT_EQ(over.todayProgress(), 1.0);
    // The percentage is printed as it is given, even above 100.
    EXPECT_EQ(PlanHomeStatus::fileProgressText(150), QStringLiteral("Getting your file ready · 150%"));
    EXPECT_EQ(PlanHomeStatus::buildingText(QStringLiteral("Physics")), QStringLiteral("Physics · Making your plan…"));
}

TEST(PlanHomeStatusView, RowsComeInOrderAndAllOpenTheSamePlace)
{
    int opened = 0;
    // Minutes without a cap leave nothing to show. The view then has no rows and a maximum size of
    // zero, so it takes up no room in a layout.
    PlanHomeStatusView empty(PlanHomeStatus::make(30, std::nullopt, {}, {}), [&] { ++opened; });
    EXPECT_TRUE(empty.findChildren<QAbstractButton*>().isEmpty());
    EXPECT_EQ(empty.maximumSize(), QSize(0, 0));

    PlanHomeStatusView view(PlanHomeStatus::make(0, std::nullopt,
                                                 {{QStringLiteral("a"), QStringLiteral("A.pdf"), 150},
                                                  {QStringLiteral("b"), QStringLiteral("B.pdf"), 0},
                                                  {QStringLiteral("c"), QStringLiteral("C.pdf"), 40}},
                                                 {QStringLiteral("Physics"), QStringLiteral("Latin")}),
                            [&] { ++opened; });
    QStringList names;
    for (auto* row : view.findChildren<QAbstractButton*>())
        names << row->objectName();
    // Files come first, in the order given, then the subjects being built. The building rows share
    // one object name, so the name alone cannot tell Physics from Latin.
    EXPECT_EQ(names, (QStringList{"chat.home.status.file.a", "chat.home.status.file.b", "chat.home.status.file.c",
                                  "chat.home.status.building", "chat.home.status.building"}));
    const auto bars = view.findChildren<SorvelProgressBar*>();
    ASSERT_EQ(bars.size(), 3);
    // 150 percent reaches the bar as 1.5; the value itself is not cut to 1.
    EXPECT_EQ(bars.at(0)->value(), 1.5) << "the bar draws it full";
    for (auto* row : view.findChildren<QAbstractButton*>())
        row->click();
    // Three files and two subjects make five rows, and each click runs the same callback once.
    EXPECT_EQ(opened, 5);
}

TEST(PlanFactsViews, ChipsAndHeadShowTheFactsTheyAreGiven)
{
    int opened = 0;
    // With no exam date and true as the fourth argument there is nothing to state. The same zeros
    // with false, further down, give "No plan yet".
    const PlanSubjectFacts nothing = PlanSubjectFacts::make(std::nullopt, 0, 0, true, at(3, 9), utc);
    PlanFactsChips emptyChips(nothing, [&] { ++opened; });
    EXPECT_FALSE(emptyChips.button());
    PlanSubjectHead nameOnly(QStringLiteral("Latin"), nothing);
    EXPECT_FALSE(nameOnly.examChip());
    EXPECT_FALSE(nameOnly.factsText());
    EXPECT_EQ(nameOnly.layout()->contentsMargins(), QMargins(16, 6, 16, 6));

    // The exam date is the day of at(3, 9), which makes it an exam today and not one in the past.
    const PlanSubjectFacts examToday = PlanSubjectFacts::make(QStringLiteral("2026-06-03"), 0, 0, false, at(3, 9), utc);
    PlanFactsChips chips(examToday, [&] { ++opened; });
    ASSERT_TRUE(chips.button());
    QStringList badges;
    for (auto* badge : chips.badges())
        badges << badge->text();
    EXPECT_EQ(badges, (QStringList{"Exam today", "No plan yet"}));
    // One button covers all the badges, so its accessible name joins their texts.
    EXPECT_EQ(chips.button()->accessibleName(), QStringLiteral("Exam today · No plan yet"));
    // The click position is worked out from the button's size, so the chips need a size and a
    // layout first.
    chips.resize(600, 60);
    chips.show();
    // The empty space after the last badge is part of the button.
    QTest::mouseClick(chips.button(), Qt::LeftButton, {}, QPoint(chips.button()->width() - 5, chips.button()->height() / 2));
    EXPECT_EQ(opened, 1);

    PlanSubjectHead head(QStringLiteral("History"), examToday);
    ASSERT_TRUE(head.examChip());
    EXPECT_EQ(head.examChip()->text(), QStringLiteral("Exam today"));
    EXPECT_EQ(head.examChip()->style(), SorvelBadge::Style::accent);
    EXPECT_EQ(head.factsText()->text(), QStringLiteral("Exam today · No plan yet"));
    EXPECT_EQ(head.nameText()->block().maximumLines, 2);
}

TEST(PlanSheetView, TheBookMapIsPushedOnlyInTheSheetPresentation)
{
    // The binding reads and writes this variable by reference, so it has to live as long as the
    // sheet uses the binding.
    PlanSheetSegment segment = PlanSheetSegment::all;
    PlanSheetView sheet(Binding<PlanSheetSegment>{[&] { return segment; }, [&](const PlanSheetSegment& s) { segment = s; }},
                        QStringLiteral("Biology"), QString(), [] { return new QWidget; }, [] { return new QWidget; }, [] {});
    bool shown = true;
    const Binding<bool> binding{[&] { return shown; }, [&](const bool& value) { shown = value; }};
    // In the tab presentation the call returns false and leaves the sheet's depth at 0, although
    // the binding says shown.
    EXPECT_FALSE(presentBookMap(PlanHomePresentation::tab, &sheet, binding, [] { return new QWidget; }));
    EXPECT_EQ(sheet.depth(), 0);
    EXPECT_TRUE(presentBookMap(PlanHomePresentation::sheet, &sheet, binding, [] { return new QWidget; }));
    EXPECT_EQ(sheet.depth(), 1);
    EXPECT_EQ(sheet.findChild<ThemedText*>(QStringLiteral("plan.sheet.pushedTitle"))->text(), QStringLiteral("All sections"));
    // Going back with the sheet's own button must also write false through the binding, or the
    // flag would still claim that the map is open.
    sheet.findChild<QAbstractButton*>(QStringLiteral("plan.sheet.pop"))->click();
    EXPECT_EQ(sheet.depth(), 0);
    EXPECT_FALSE(shown);
}
