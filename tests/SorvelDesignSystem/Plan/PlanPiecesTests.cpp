/*
 * Checks what is worked out about one subject's plan, and the sheet that shows all subjects or
 * one. The facts tests pass in the moment and the zone, so their results do not depend on the day
 * or the machine. The sheet tests keep the chosen segment in a local variable, give the sheet a
 * getter and a setter over it, and drive the sheet by clicks, keys and direct calls. The last two
 * push a page onto the sheet and follow where the keyboard lands, going in and coming back.
 */
#include "SorvelDesignSystem/Plan/PlanSheetView.h"
#include "SorvelDesignSystem/Plan/PlanSubjectFacts.h"

#include "SorvelDesignSystem/Controls/SorvelSegmentedControl.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <gtest/gtest.h>

using namespace sorvel;

namespace {

const QTimeZone utc(QTimeZone::utc());

// Only the day of June 2026 varies, so an expected count is a difference of two day numbers: an
// exam on the 10th seen from the 3rd gives 7.
QDateTime at(int day, int hour, int minute = 0) { return QDateTime(QDate(2026, 6, day), QTime(hour, minute), utc); }

} // namespace

// The date and the count must be set or missing together, so an exam that is past or cannot be
// read as a date leaves neither behind.
TEST(PlanSubjectFacts, ExamDaysCountCalendarDaysInTheGivenZone)
{
    // An empty `days` means no countdown at all, which differs from 0, the exam's own day.
    struct Case {
        const char* name;
        std::optional<QString> exam;
        QDateTime now;
        QTimeZone zone;
        std::optional<qint64> days;
    };
    // Dates are subtracted, not hours: 3 June gives 0 at 00:01 and at 23:59, while 2 June at 23:59
    // gives 1 with a minute to go. A past exam gives nothing rather than a negative count.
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

// factsLine() is factTexts() joined by middle dots; the row text is a shorter form that leaves out
// the due count.
TEST(PlanSubjectFacts, FactTextsAndRowTextFollowThePlanAndCounts)
{
    // Negative counts become 0, and a count of 0 adds no fact, so the list is empty while the row
    // still shows its number.
    const PlanSubjectFacts negative = PlanSubjectFacts::make(std::nullopt, -3, -1, true, at(3, 9), utc);
    EXPECT_EQ(negative.today, 0);
    EXPECT_EQ(negative.due, 0);
    EXPECT_TRUE(negative.factTexts().isEmpty());
    EXPECT_EQ(negative.factsLine(), QString());
    EXPECT_EQ(negative.subjectRowText(), QStringLiteral("0 today"));

    // Without a plan the 5 for today shows up nowhere: "No plan yet" takes its place, and the 2
    // due stay among the facts.
    const PlanSubjectFacts noPlan = PlanSubjectFacts::make(std::nullopt, 5, 2, false, at(3, 9), utc);
    EXPECT_EQ(noPlan.factTexts(), (QStringList{"No plan yet", "2 due"}));
    EXPECT_EQ(noPlan.subjectRowText(), QStringLiteral("No plan yet"));

    // From 3 to 12 June is 9 days. The long text has date and countdown, the chip only the
    // countdown, the row only the date.
    const PlanSubjectFacts full = PlanSubjectFacts::make(QStringLiteral("2026-06-12"), 3, 12, true, at(3, 9), utc);
    const QString exam = QStringLiteral("Exam Fri, Jun 12 · in 9 days");
    EXPECT_EQ(full.factTexts(), (QStringList{exam, "3 today", "12 due"}));
    EXPECT_EQ(full.factsLine(), exam + QStringLiteral(" · 3 today · 12 due"));
    EXPECT_EQ(full.examChipText(), QStringLiteral("Exam in 9 days"));
    EXPECT_EQ(full.subjectRowText(), QStringLiteral("Exam Fri, Jun 12 · 3 today"));
    EXPECT_EQ(PlanSubjectFacts::make(QStringLiteral("2026-06-04"), 0, 0, true, at(3, 9), utc).examChipText(),
              QStringLiteral("Exam in 1 days"))
        << "one English wording for every count";
}

TEST(PlanSheetView, SegmentsJoinOnceAndKeepTheirStateWhileHidden)
{
    // Starts on the subject although the first sheet has none, so that sheet has to fall back to
    // `all` by itself.
    PlanSheetSegment segment = PlanSheetSegment::subject;
    int built = 0;
    int dismissed = 0;
    // After the binding come the subject's name, the subtitle, the maker of the content for all
    // subjects, the maker of the subject's content, and what runs on dismissal.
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
    // No page has been pushed, so there is nothing to go back to and the button dismisses the
    // sheet.
    noSubject.findChild<QAbstractButton*>(QStringLiteral("plan.sheet.back"))->click();
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(noSubject.findChild<ThemedText*>(QStringLiteral("plan.sheet.subtitle"))->text(), QStringLiteral("20 of 60 min"));

    // Set again because both sheets can write to this variable.
    segment = PlanSheetSegment::subject;
    PlanSheetView sheet(Binding<PlanSheetSegment>{[&] { return segment; }, [&](const PlanSheetSegment& s) { segment = s; }},
                        QStringLiteral(""), QString(), [] { return new QWidget; }, [] { return new QLineEdit; }, [] {});
    sheet.show();
    // A segment is mounted once it is shown: one at first, two after the picker has been used.
    EXPECT_EQ(sheet.mounted(), (QSet<PlanSheetSegment>{PlanSheetSegment::subject}));
    EXPECT_FALSE(sheet.isInLayer(PlanSheetSegment::all));
    // The typed text is a marker: a line edit made afresh would come back without it.
    auto* subject = qobject_cast<QLineEdit*>(sheet.subjectContent());
    subject->setText(QStringLiteral("kept"));
    auto* picker = sheet.findChild<SorvelSegmentedControl*>(QStringLiteral("plan.sheet.segment"));
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->segments().at(1)->text(), QString()) << "an empty name is used unchanged";
    picker->segments().at(0)->click();
    EXPECT_EQ(segment, PlanSheetSegment::all);
    // Leaving a segment hides its content but keeps it in the layer, which is what preserves its
    // state.
    EXPECT_TRUE(sheet.isInLayer(PlanSheetSegment::subject));
    EXPECT_FALSE(subject->isVisible()) << "inactive content is hidden and takes no clicks";
    picker->segments().at(1)->click();
    EXPECT_EQ(sheet.subjectContent(), subject);
    EXPECT_EQ(subject->text(), QStringLiteral("kept"));
    EXPECT_EQ(sheet.mounted().size(), 2);

    // Removing the name while the sheet is up moves it to `all` and takes the subject out of the
    // layer. The content is still read below, so it must not be deleted at that point.
    sheet.setSubjectName(std::nullopt);
    EXPECT_EQ(sheet.shownSegment(), PlanSheetSegment::all);
    EXPECT_FALSE(sheet.isInLayer(PlanSheetSegment::subject));
    EXPECT_FALSE(subject->isVisible());
}

// The sheet's Back and a pushed page's Back leave it: the keyboard lands on what the page offers.
TEST(PlanSheetView, TheKeyboardLandsPastTheSheetsBack)
{
    PlanSheetSegment segment = PlanSheetSegment::all;
    // Filled in by the content maker, since the row does not exist until the sheet asks for its
    // content.
    QPointer<QPushButton> row;
    PlanSheetView sheet(Binding<PlanSheetSegment>{[&] { return segment; }, [&](const PlanSheetSegment& s) { segment = s; }},
                        std::nullopt, QString(),
                        [&] {
                            auto* across = new QWidget;
                            row = new QPushButton(QStringLiteral("Biology"), across);
                            (new QVBoxLayout(across))->addWidget(row);
                            return across;
                        },
                        {}, [] {});
    sheet.resize(480, 600);
    sheet.show();
    EXPECT_EQ(KeyboardConventions::landingStopIn(&sheet), row.data());
    auto* page = new QWidget;
    auto* inside = new QPushButton(QStringLiteral("Today"), page);
    (new QVBoxLayout(page))->addWidget(inside);
    sheet.push(page, QStringLiteral("Biology"), {});
    // The page may need some turns of the event loop to appear, so its landing is looked up only
    // afterwards.
    EXPECT_TRUE(sorvel::testing::processEventsUntil([&] { return page->isVisible(); }));
    EXPECT_EQ(KeyboardConventions::landingStopIn(page->parentWidget()), inside);
}

// Escape on a page pushed onto the sheet (a subject's plan, its sections) goes back to the page
// under it, as its back button does, and the keyboard goes back to the row that opened it; only
// on the sheet's first page does Escape go on to close the sheet.
TEST(PlanSheetView, EscapeOnAPushedPageGoesBackToThePageThatOpenedIt)
{
    PlanSheetSegment segment = PlanSheetSegment::all;
    QPointer<QPushButton> opener;
    PlanSheetView sheet(Binding<PlanSheetSegment>{[&] { return segment; }, [&](const PlanSheetSegment& s) { segment = s; }},
                        std::nullopt, QString(),
                        [&] {
                            auto* across = new QWidget;
                            auto* column = new QVBoxLayout(across);
                            opener = new QPushButton(QStringLiteral("Biology"), across);
                            column->addWidget(opener);
                            return across;
                        },
                        {}, [] {});
    sheet.resize(480, 600);
    sheet.show();
    sheet.activateWindow();
    // Keyboard focus needs an active window; without one the focus checks below would mean
    // nothing, so the test stops here.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    // The row must hold the keyboard before the push, as this is where it has to return.
    opener->setFocus(Qt::TabFocusReason);
    int backs = 0;
    auto* page = new QWidget;
    auto* inside = new QPushButton(QStringLiteral("Today"), page);
    (new QVBoxLayout(page))->addWidget(inside);
    sheet.push(page, QStringLiteral("Biology"), [&] { ++backs; });
    inside->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(inside->hasFocus());
    // A push button that is not held down ignores Escape, so the key can travel up through its
    // parents.
    QTest::keyClick(inside, Qt::Key_Escape);
    EXPECT_EQ(sheet.depth(), 0) << "back on the sheet's first page";
    EXPECT_EQ(backs, 1);
    // Depth and callback are checked at once, but focus may return later and is awaited. `opener`
    // is tested first because it turns null if the row is deleted.
    EXPECT_TRUE(sorvel::testing::processEventsUntil([&] { return opener && opener->hasFocus(); }))
        << "on " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
}
