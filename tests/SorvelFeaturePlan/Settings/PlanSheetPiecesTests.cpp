#include "SorvelFeaturePlan/Settings/PlanFactsViews.h"
#include "SorvelFeaturePlan/Settings/PlanHomeStatus.h"
#include "SorvelFeaturePlan/Settings/PlanSheetView.h"
#include "SorvelFeaturePlan/Settings/PlanSubjectFacts.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Controls/SorvelBadge.h"
#include "SorvelDesignSystem/Controls/SorvelSegmentedControl.h"
#include "SorvelDesignSystem/States/SorvelGlance.h"
#include "SorvelDesignSystem/Support/ThemedText.h"

#include <QLayout>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace sorvel;

namespace {

const QTimeZone utc(QTimeZone::utc());

QDateTime at(int day, int hour, int minute = 0) { return QDateTime(QDate(2026, 6, day), QTime(hour, minute), utc); }

QString examOn(QDate day) { return QLocale().toString(day, QStringLiteral("ddd d MMM")); }

} // namespace

TEST(PlanSubjectFacts, ExamDaysCountCalendarDaysInTheGivenZone)
{
    struct Case {
        const char* name;
        std::optional<QString> exam;
        QDateTime now;
        QTimeZone zone;
        std::optional<qint64> days;
    };
    const Case cases[] = {
        {"exam today in the morning", QStringLiteral("2026-06-03"), at(3, 0, 1), utc, 0},
        {"exam today late at night", QStringLiteral("2026-06-03"), at(3, 23, 59), utc, 0},
        {"exam tomorrow just before midnight", QStringLiteral("2026-06-03"), at(2, 23, 59), utc, 1},
        {"exam yesterday", QStringLiteral("2026-06-03"), at(4, 9), utc, std::nullopt},
        {"a timestamp reads as its day", QStringLiteral("2026-06-10T08:00:00Z"), at(3, 9), utc, 7},
        {"empty", QStringLiteral(""), at(3, 9), utc, std::nullopt},
        {"a word", QStringLiteral("tomorrow"), at(3, 9), utc, std::nullopt},
        {"month 13", QStringLiteral("2026-13-01"), at(3, 9), utc, std::nullopt},
        {"day 40", QStringLiteral("2026-06-40"), at(3, 9), utc, std::nullopt},
        {"no exam", std::nullopt, at(3, 9), utc, std::nullopt},
        // 23:30 UTC on 2 June is already 3 June in Tokyo.
        {"another zone's day", QStringLiteral("2026-06-03"), at(2, 23, 30), QTimeZone("Asia/Tokyo"), 0},
    };
    for (const Case& c : cases) {
        const PlanSubjectFacts facts = PlanSubjectFacts::make(c.exam, 1, 1, true, c.now, c.zone);
        EXPECT_EQ(facts.examDays, c.days) << c.name;
        EXPECT_EQ(facts.examDate.has_value(), c.days.has_value()) << c.name;
    }
    const PlanSubjectFacts today = PlanSubjectFacts::make(QStringLiteral("2026-06-03"), 0, 0, true, at(3, 12), utc);
    EXPECT_EQ(today.examText(), QStringLiteral("Exam today"));
    EXPECT_EQ(today.examChipText(), QStringLiteral("Exam today"));
}

TEST(PlanSubjectFacts, FactTextsAndRowTextFollowThePlanAndCounts)
{
    const PlanSubjectFacts negative = PlanSubjectFacts::make(std::nullopt, -3, -1, true, at(3, 9), utc);
    EXPECT_EQ(negative.today, 0);
    EXPECT_EQ(negative.due, 0);
    EXPECT_TRUE(negative.factTexts().isEmpty());
    EXPECT_EQ(negative.factsLine(), QString());
    EXPECT_EQ(negative.subjectRowText(), QStringLiteral("0 today"));

    const PlanSubjectFacts noPlan = PlanSubjectFacts::make(std::nullopt, 5, 2, false, at(3, 9), utc);
    EXPECT_EQ(noPlan.factTexts(), (QStringList{"No plan yet", "2 due"}));
    EXPECT_EQ(noPlan.subjectRowText(), QStringLiteral("No plan yet"));

    const PlanSubjectFacts full = PlanSubjectFacts::make(QStringLiteral("2026-06-12"), 3, 12, true, at(3, 9), utc);
    const QString exam = QStringLiteral("Exam %1 · in 9 days").arg(examOn(QDate(2026, 6, 12)));
    EXPECT_EQ(full.factTexts(), (QStringList{exam, "3 today", "12 due"}));
    EXPECT_EQ(full.factsLine(), exam + QStringLiteral(" · 3 today · 12 due"));
    EXPECT_EQ(full.examChipText(), QStringLiteral("Exam in 9 days"));
    EXPECT_EQ(full.subjectRowText(), QStringLiteral("Exam %1 · 3 today").arg(examOn(QDate(2026, 6, 12))));
    EXPECT_EQ(PlanSubjectFacts::make(QStringLiteral("2026-06-04"), 0, 0, true, at(3, 9), utc).examChipText(),
              QStringLiteral("Exam in 1 days"))
        << "one English wording for every count";
}

TEST(PlanHomeStatus, ValuesAreClampedAndTextsBuiltFromThem)
{
    EXPECT_TRUE(PlanHomeStatus::make(40, 0, {}, {}).isEmpty()) << "a cap of 0 is none; minutes alone show nothing";
    EXPECT_EQ(PlanHomeStatus::make(40, -5, {}, {}).capMinutes, std::nullopt);
    const PlanHomeStatus negative = PlanHomeStatus::make(-5, 30, {}, {});
    EXPECT_EQ(negative.todayText(), QStringLiteral("Today · 0 of 30 min"));
    EXPECT_EQ(negative.todayProgress(), 0.0);
    EXPECT_DOUBLE_EQ(PlanHomeStatus::make(20, 60, {}, {}).todayProgress(), 1.0 / 3.0);
    const PlanHomeStatus over = PlanHomeStatus::make(75, 60, {}, {});
    EXPECT_EQ(over.todayText(), QStringLiteral("Today · 75 of 60 min"));
    EXPECT_EQ(over.todayProgress(), 1.0);
    EXPECT_EQ(PlanHomeStatus::fileProgressText(150), QStringLiteral("Getting your file ready · 150%"));
    EXPECT_EQ(PlanHomeStatus::buildingText(QStringLiteral("Physics")), QStringLiteral("Physics · Making your plan…"));
}

TEST(PlanHomeStatusView, RowsComeInOrderAndAllOpenTheSamePlace)
{
    int opened = 0;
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
    EXPECT_EQ(names, (QStringList{"chat.home.status.file.a", "chat.home.status.file.b", "chat.home.status.file.c",
                                  "chat.home.status.building", "chat.home.status.building"}));
    const auto bars = view.findChildren<SorvelProgressBar*>();
    ASSERT_EQ(bars.size(), 3);
    EXPECT_EQ(bars.at(0)->value(), 1.5) << "the bar draws it full";
    for (auto* row : view.findChildren<QAbstractButton*>())
        row->click();
    EXPECT_EQ(opened, 5);
}

TEST(PlanFactsViews, ChipsAndHeadShowTheFactsTheyAreGiven)
{
    int opened = 0;
    const PlanSubjectFacts nothing = PlanSubjectFacts::make(std::nullopt, 0, 0, true, at(3, 9), utc);
    PlanFactsChips emptyChips(nothing, [&] { ++opened; });
    EXPECT_FALSE(emptyChips.button());
    PlanSubjectHead nameOnly(QStringLiteral("Latin"), nothing);
    EXPECT_FALSE(nameOnly.examChip());
    EXPECT_FALSE(nameOnly.factsText());
    EXPECT_EQ(nameOnly.layout()->contentsMargins(), QMargins(16, 6, 16, 6));

    const PlanSubjectFacts examToday = PlanSubjectFacts::make(QStringLiteral("2026-06-03"), 0, 0, false, at(3, 9), utc);
    PlanFactsChips chips(examToday, [&] { ++opened; });
    ASSERT_TRUE(chips.button());
    QStringList badges;
    for (auto* badge : chips.badges())
        badges << badge->text();
    EXPECT_EQ(badges, (QStringList{"Exam today", "No plan yet"}));
    EXPECT_EQ(chips.button()->accessibleName(), QStringLiteral("Exam today · No plan yet"));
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

TEST(PlanSheetView, SegmentsJoinOnceAndKeepTheirStateWhileHidden)
{
    PlanSheetSegment segment = PlanSheetSegment::subject;
    int built = 0;
    int dismissed = 0;
    PlanSheetView noSubject(Binding<PlanSheetSegment>{[&] { return segment; }, [&](const PlanSheetSegment& s) { segment = s; }},
                            std::nullopt, QStringLiteral("20 of 60 min"), [] { return new QWidget; },
                            [&] {
                                ++built;
                                return new QLineEdit;
                            },
                            [&] { ++dismissed; });
    noSubject.show();
    EXPECT_EQ(noSubject.shownSegment(), PlanSheetSegment::all);
    EXPECT_FALSE(noSubject.findChild<QWidget*>(QStringLiteral("plan.sheet.segment")));
    EXPECT_FALSE(noSubject.isInLayer(PlanSheetSegment::subject));
    EXPECT_TRUE(noSubject.acrossContent()->isVisible());
    noSubject.findChild<QAbstractButton*>(QStringLiteral("plan.sheet.back"))->click();
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(noSubject.findChild<ThemedText*>(QStringLiteral("plan.sheet.subtitle"))->text(), QStringLiteral("20 of 60 min"));

    segment = PlanSheetSegment::subject;
    PlanSheetView sheet(Binding<PlanSheetSegment>{[&] { return segment; }, [&](const PlanSheetSegment& s) { segment = s; }},
                        QStringLiteral(""), QString(), [] { return new QWidget; }, [] { return new QLineEdit; }, [] {});
    sheet.show();
    EXPECT_EQ(sheet.mounted(), (QSet<PlanSheetSegment>{PlanSheetSegment::subject}));
    EXPECT_FALSE(sheet.isInLayer(PlanSheetSegment::all));
    auto* subject = qobject_cast<QLineEdit*>(sheet.subjectContent());
    subject->setText(QStringLiteral("kept"));
    auto* picker = sheet.findChild<SorvelSegmentedControl*>(QStringLiteral("plan.sheet.segment"));
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->segments().at(1)->text(), QString()) << "an empty name is used unchanged";
    picker->segments().at(0)->click();
    EXPECT_EQ(segment, PlanSheetSegment::all);
    EXPECT_TRUE(sheet.isInLayer(PlanSheetSegment::subject));
    EXPECT_FALSE(subject->isVisible()) << "inactive content is hidden and takes no clicks";
    picker->segments().at(1)->click();
    EXPECT_EQ(sheet.subjectContent(), subject);
    EXPECT_EQ(subject->text(), QStringLiteral("kept"));
    EXPECT_EQ(sheet.mounted().size(), 2);

    sheet.setSubjectName(std::nullopt);
    EXPECT_EQ(sheet.shownSegment(), PlanSheetSegment::all);
    EXPECT_FALSE(sheet.isInLayer(PlanSheetSegment::subject));
    EXPECT_FALSE(subject->isVisible());
}

TEST(PlanSheetView, TheBookMapIsPushedOnlyInTheSheetPresentation)
{
    PlanSheetSegment segment = PlanSheetSegment::all;
    PlanSheetView sheet(Binding<PlanSheetSegment>{[&] { return segment; }, [&](const PlanSheetSegment& s) { segment = s; }},
                        QStringLiteral("Biology"), QString(), [] { return new QWidget; }, [] { return new QWidget; }, [] {});
    bool shown = true;
    const Binding<bool> binding{[&] { return shown; }, [&](const bool& value) { shown = value; }};
    EXPECT_FALSE(presentBookMap(PlanHomePresentation::tab, &sheet, binding, [] { return new QWidget; }));
    EXPECT_EQ(sheet.depth(), 0);
    EXPECT_TRUE(presentBookMap(PlanHomePresentation::sheet, &sheet, binding, [] { return new QWidget; }));
    EXPECT_EQ(sheet.depth(), 1);
    EXPECT_EQ(sheet.findChild<ThemedText*>(QStringLiteral("plan.sheet.pushedTitle"))->text(), QStringLiteral("All sections"));
    sheet.findChild<QAbstractButton*>(QStringLiteral("plan.sheet.pop"))->click();
    EXPECT_EQ(sheet.depth(), 0);
    EXPECT_FALSE(shown);
}
