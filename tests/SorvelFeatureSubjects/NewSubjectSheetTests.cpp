/*
 * Works the new-subject sheet with key presses and mouse clicks and checks its widgets, the view
 * model behind it and what reaches its two callbacks, one for a created subject and one for an
 * existing subject to open. The form's state lives in the view model, so a test can set a value
 * there and see the sheet follow, or type into the sheet and read the model. Creating and loading
 * finish later, so tests process events until a result shows. The last tests put another sheet on
 * the same model inside a window and measure its place, its buttons and its Tab order.
 */
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelFeatureSubjects/NewSubjectSheet.h"
#include "SubjectsFakes.h"
#include "support/TestSupport.h"
#include "support/Settle.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

// The clock, the model and the expected values share this zone. Exam dates are compared as the
// start of a day, which is a different moment in another zone.
const QTimeZone berlin("Europe/Berlin");

// Holds a shown sheet with its model, fakes and clock, and collects what the callbacks receive.
// The order of the fields matters: the model is built from the fakes and the clock, and the sheet
// works on the model, so each is declared after what it uses and the sheet is destroyed before the
// model.
class NewSubjectSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The time is set before the sheet is built. Today is then 10 March, which makes 11 March
        // the earliest exam date throughout.
        clock->setNow(QDateTime(QDate(2026, 3, 10), QTime(12, 0), berlin));
        sheet = std::make_unique<NewSubjectSheet>(
            model, [this](const NewSubjectViewModel::Outcome& outcome) { created << outcome; },
            [this](const FlashcardSet& subject) { opened << subject; });
        sheet->resize(560, 640);
        sheet->show();
        // Focus and key events need a window that is really on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
        // The first showing loads the subjects.
        ASSERT_TRUE(processEventsUntil([&] { return sets->count("fetch") == 1; }));
        settleOrFail();
    }

    // ASSERT_NE cannot be used in a function that returns a value, so a missing name is recorded
    // as a failure and null goes back to the caller. The default type serves callers that need no
    // more than a QWidget.
    template <class T = QWidget>
    T* find(const QString& name) const
    {
        T* widget = sheet->findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }

    QString text(const QString& name) const { return find<ThemedText>(name)->text(); }

    // Types at the cursor without emptying the field first, so a second call adds to the name:
    // "ea" and then "x" gives "eax".
    void typeName(const QString& typed)
    {
        auto* field = find<QLineEdit>("newSubject.name");
        field->setFocus();
        QTest::keyClicks(field, typed);
    }

    // The first exam date the picker offers, as the learner's arrow key from its blank field chooses.
    void pickExamDate()
    {
        auto* picker = find<QDateEdit>("newSubject.examDate");
        picker->setFocus();
        // The Up key changes the section the cursor is in, so the day is selected first. From the
        // blank field the first press gives 11 March, and a second press gives 12 March.
        picker->setCurrentSection(QDateTimeEdit::DaySection);
        QTest::keyClick(picker, Qt::Key_Up);
    }

    // Settles after the key press, so that a test expecting no create has given a wrongly started
    // one time to show up.
    void pressReturnInName()
    {
        auto* field = find<QLineEdit>("newSubject.name");
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        settleOrFail();
    }

    std::shared_ptr<FakeSubjects> sets = std::make_shared<FakeSubjects>();
    std::shared_ptr<FakeSubjectPlan> plan = std::make_shared<FakeSubjectPlan>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    NewSubjectViewModel model{SubjectsFeatureDependencies{sets, plan}, berlin, clock};
    std::unique_ptr<NewSubjectSheet> sheet;
    QList<NewSubjectViewModel::Outcome> created;
    QList<FlashcardSet> opened;
};

} // namespace

TEST_F(NewSubjectSheetTest, ReturnCreatesOnlyWhenTheFormAllowsIt)
{
    auto* create = find<SorvelButton>("newSubject.create");
    // Return on an untouched form must do nothing, and the footer keeps its calm wording. The
    // warning about the date comes only once there is a name.
    pressReturnInName();
    EXPECT_FALSE(create->isEnabled());
    EXPECT_EQ(text("newSubject.examFooter"),
              QString::fromUtf16(u"Not set in stone \u2014 your best guess works, and you can change it anytime."));

    typeName("Biology");
    EXPECT_FALSE(create->isEnabled()) << "no exam date yet";
    EXPECT_EQ(text("newSubject.examFooter"), model.examDateHint());
    EXPECT_EQ(find<ThemedText>("newSubject.examFooter")->color().current(), Theme::Colors::warning().current());
    // Return in the field is a second way to create beside the button, so it has to respect the
    // same condition as the button's enabled state.
    pressReturnInName();
    EXPECT_EQ(sets->count("create"), 0);

    pickExamDate();
    // A blank picker already stands on the earliest day inside, so a plain step up would land on
    // 12 March. The first step has to choose the day it stands on.
    ASSERT_EQ(model.examDate(), QDate(2026, 3, 11).startOfDay(berlin)) << "the earliest day, not one past it";
    EXPECT_TRUE(create->isEnabled());
    EXPECT_EQ(text("newSubject.examFooter"), QString::fromUtf16(u"\u2248 in 1 day \u00B7 you can change it anytime"));
    pickExamDate();
    EXPECT_EQ(model.examDate(), QDate(2026, 3, 12).startOfDay(berlin)) << "from a chosen day, a step is a day";
    pressReturnInName();
    ASSERT_TRUE(processEventsUntil([&] { return created.size() == 1; }));
    EXPECT_EQ(created.first().subject.name, "Biology");
    EXPECT_EQ(sets->count("create"), 1);
    EXPECT_TRUE(sheet->isVisible()) << "the host closes the sheet";
    // Called by hand in the host's place. The form is emptied at this point and not at the moment
    // of creation, while the sheet is still visible.
    sheet->didDisappear();
    EXPECT_TRUE(model.name().isEmpty()) << "handed over";
}

// The picker shows the earliest day before any choice; that day is chosen by clicking it in the
// calendar, though the picker's date stays the same.
TEST_F(NewSubjectSheetTest, TheDayShownFirstCanBeChosen)
{
    typeName("Biology");
    auto* picker = find<QDateEdit>("newSubject.examDate");
    const QDate earliest = picker->date();
    ASSERT_EQ(earliest, QDate(2026, 3, 11));
    // The picker holds 11 March while the model has no date, so the picker's own date must not be
    // read as a choice.
    ASSERT_FALSE(model.examDate().has_value());
    QCalendarWidget* calendar = picker->calendarWidget();
    ASSERT_NE(calendar, nullptr);
    // Choosing the date a QDateEdit already has sends no date change. The choice can be noticed
    // only through the calendar's click, so that signal is sent here.
    emit calendar->clicked(earliest);
    EXPECT_EQ(model.examDate(), earliest.startOfDay(berlin));
    EXPECT_TRUE(find<SorvelButton>("newSubject.create")->isEnabled());
    EXPECT_EQ(text("newSubject.examFooter"), QString::fromUtf16(u"\u2248 in 1 day \u00B7 you can change it anytime"));
}

TEST_F(NewSubjectSheetTest, TheReviewStartAndTheCorpusAppearWhenTheyApply)
{
    typeName("ea");
    auto* corpus = find<QCheckBox>("newSubject.corpus");
    EXPECT_TRUE(corpus->isVisible());
    EXPECT_TRUE(corpus->isChecked());
    EXPECT_TRUE(corpus->text().contains("Enrolled Agent (EA)"));
    // A QCheckBox reacts only on its box and label, and the widget may be wider than both. A click
    // 8 px from the left edge hits the box, where one in the middle might miss.
    QTest::mouseClick(corpus, Qt::LeftButton, {}, QPoint(8, corpus->height() / 2));
    EXPECT_TRUE(model.corpusOptOut());

    auto* toggle = find<QCheckBox>("newSubject.reviewStart");
    EXPECT_FALSE(toggle->isVisible()) << "no future exam yet";
    // Set through the model, which also shows that the sheet follows changes it did not make
    // itself. From 10 March to 20 May is 71 days, shown as 2 months.
    model.setExamDate(QDate(2026, 5, 20).startOfDay(berlin));
    EXPECT_TRUE(toggle->isVisible());
    EXPECT_EQ(text("newSubject.examFooter"), QString::fromUtf16(u"\u2248 in 2 months \u00B7 you can change it anytime"));
    auto* review = find<QDateEdit>("newSubject.reviewStartDate");
    EXPECT_FALSE(review->isVisible());
    QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(8, toggle->height() / 2));
    // Ticking the box sets a date at once, the earliest allowed one, and the picker then accepts
    // 11 March up to the exam day, 20 May. Unticking removes the date again, so a hidden picker
    // leaves no value behind.
    EXPECT_EQ(model.reviewStartDate(), model.earliestExamDate());
    EXPECT_TRUE(review->isVisible());
    EXPECT_EQ(review->minimumDate(), QDate(2026, 3, 11));
    EXPECT_EQ(review->maximumDate(), QDate(2026, 5, 20));
    QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(8, toggle->height() / 2));
    EXPECT_EQ(model.reviewStartDate(), std::nullopt);
    EXPECT_FALSE(review->isVisible());

    typeName("x");
    EXPECT_FALSE(corpus->isVisible()) << "\"eax\" names no exam";
}

TEST_F(NewSubjectSheetTest, ADuplicateOffersToOpenTheExistingSubject)
{
    FlashcardSet existing;
    existing.id = "bio";
    existing.name = "Biology";
    existing.path = QString();
    sets->sets = {existing};
    // The sheet read the subjects once during set-up, when the fake had none, so the model has to
    // load again to learn of this one.
    model.load();
    ASSERT_TRUE(processEventsUntil([&] { return model.existingSets().size() == 1; }));
    typeName("Biology");
    // Without an exam date Return would do nothing, and the duplicate would never be looked for.
    model.setExamDate(QDate(2026, 5, 20).startOfDay(berlin));
    pressReturnInName();
    ASSERT_TRUE(processEventsUntil([&] { return model.duplicate().has_value(); }));
    EXPECT_EQ(text("newSubject.nameFooter"), QString::fromUtf16(u"You already have a subject named \u201CBiology\u201D."));
    auto* openExisting = find<SorvelButton>("newSubject.openExisting");
    ASSERT_TRUE(openExisting->isVisible());

    // One more character takes the notice away; the name back brings it only with a new attempt.
    typeName("s");
    // The name is now "Biologys", which matches no subject, so the button goes and the footer
    // returns to its usual text.
    EXPECT_FALSE(openExisting->isVisible());
    EXPECT_EQ(text("newSubject.nameFooter"), QString::fromUtf16(u"Upload your PDFs \u2014 sorvel turns them into a day-by-day plan."));
    QTest::keyClick(find<QLineEdit>("newSubject.name"), Qt::Key_Backspace);
    pressReturnInName();
    ASSERT_TRUE(processEventsUntil([&] { return openExisting->isVisible(); }));
    QTest::mouseClick(openExisting, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().id, "bio");
    // Opening the existing subject uses the other callback, and no create request has gone out at
    // any point in the test.
    EXPECT_TRUE(created.isEmpty());
    EXPECT_EQ(sets->count("create"), 0);
    sheet->didDisappear();
    EXPECT_TRUE(model.name().isEmpty()) << "an existing subject handed over empties the form";
}

TEST_F(NewSubjectSheetTest, ANoticeHandsTheSubjectOverOnOkOnly)
{
    // Only the plan step after the create fails. The subject exists by then, so this ends in a
    // notice and not in a failed creation.
    plan->fail("anchor", offline());
    typeName("Physics");
    pickExamDate();
    QTest::mouseClick(find<SorvelButton>("newSubject.create"), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return sheet->noticeAlert() != nullptr; }));
    SorvelSheetHost* alert = sheet->noticeAlert();
    EXPECT_EQ(alert->findChild<ThemedText*>("newSubject.notice.title")->text(), NewSubjectViewModel::basisFailedNotice());
    // The outcome is held back while the alert is open: a host that closed the sheet on receiving
    // it would take the notice away unread.
    EXPECT_TRUE(created.isEmpty()) << "waits for OK";
    auto* ok = alert->findChild<QAbstractButton*>("newSubject.notice.ok");
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return sheet->noticeAlert() == nullptr; }));
    ASSERT_EQ(created.size(), 1);
    // The notice also travels with the outcome, so whoever receives the subject knows that its
    // plan step failed.
    EXPECT_EQ(created.first().basisNotice, NewSubjectViewModel::basisFailedNotice());
}

TEST_F(NewSubjectSheetTest, NothingClosesOrChangesTheNameWhileCreating)
{
    auto gate = std::make_shared<Gate>();
    // The create request waits at the gate, which keeps the sheet in its busy state for as long as
    // the checks need.
    sets->hold("create", gate);
    typeName("Physics");
    pickExamDate();
    QTest::mouseClick(find<SorvelButton>("newSubject.create"), Qt::LeftButton);
    ASSERT_TRUE(gate->waitForArrivals(1));
    // The create is still held here on purpose, so the settling is told that work is outstanding.
    settleOrFail(Settling::Held::work);
    EXPECT_FALSE(find<QLineEdit>("newSubject.name")->isEnabled());
    EXPECT_FALSE(find<SorvelButton>("newSubject.cancel")->isEnabled());
    // The Create button gives its place to the progress display, and so cannot be pressed a second
    // time.
    EXPECT_FALSE(find<SorvelButton>("newSubject.create")->isVisible());
    EXPECT_TRUE(find("newSubject.creating")->isVisible());
    gate->open();
    ASSERT_TRUE(processEventsUntil([&] { return created.size() == 1; }));
    // The sheet is still open because the host has not closed it, so its normal button has to come
    // back.
    EXPECT_TRUE(find<SorvelButton>("newSubject.create")->isVisible());
}

// Over the window the sheet is as tall as its form, so what it is over stays in sight above it.
TEST_F(NewSubjectSheetTest, OverTheWindowTheSheetIsAsTallAsItsForm)
{
    QWidget window;
    window.resize(1360, 860);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The callbacks are left empty because nothing is created in this window.
    SorvelSheetHost* host = SorvelSheetHost::present(&window, new NewSubjectSheet(model, {}, {}));
    settleOrFail();
    // The window is 860 px high and 860 / 3 is 286 in whole numbers, so the sheet's top edge must
    // lie more than 286 px down.
    EXPECT_GT(host->sheetGeometry().top(), window.height() / 3) << "the dashboard's column stays in sight above it";
    host->dismiss();
}

// Over a window the size of a small screen's, the exam date shows nothing until one is picked, and
// what an exam date brings (the review start and its day, the note on it) comes in room kept for
// it: Cancel and Create stay where they were.
TEST_F(NewSubjectSheetTest, TheExamDateShowsOnlyWhatIsSetAndTheButtonsStayAsTheFormFills)
{
    QWidget window;
    window.resize(1080, 720);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The new sheet shares its model with the one from the set-up, so the form is put back to
    // blank before the button positions are taken.
    model.setName(QString());
    model.setExamDate(std::nullopt);
    SorvelSheetHost* host = SorvelSheetHost::present(&window, new NewSubjectSheet(model, {}, {}));
    settleOrFail();
    auto* picker = host->findChild<QDateEdit*>("newSubject.examDate");
    auto* create = host->findChild<SorvelButton*>("newSubject.create");
    auto* cancel = host->findChild<SorvelButton*>("newSubject.cancel");
    ASSERT_TRUE(picker && create && cancel);
    // Measured in the window's coordinates. A position within the button's parent would stay the
    // same even if the whole sheet moved.
    const auto where = [&](const QWidget* button) { return button->mapTo(&window, QPoint(0, 0)); };
    const QPoint createAt = where(create);
    const QPoint cancelAt = where(cancel);
    EXPECT_EQ(picker->text(), "Pick a date") << "no day is shown as if it were chosen";
    // In a blank field there is no day, month or year to step through, so a single Tab has to
    // leave it.
    picker->setFocus();
    QTest::keyClick(picker, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), picker) << "Tab stays in the blank field";

    // The steps run in order on one form, each on top of the one before. The last takes the review
    // start away again, so shrinking is checked as well as growing.
    const struct {
        const char* step;
        std::function<void()> act;
    } steps[] = {
        {"a name", [&] { model.setName(QStringLiteral("Physics")); }},
        {"an exam date", [&] { model.setExamDate(QDate(2026, 6, 1).startOfDay(berlin)); }},
        {"a review start", [&] { model.setReviewStartDate(QDate(2026, 5, 1).startOfDay(berlin)); }},
        {"no review start", [&] { model.setReviewStartDate(std::nullopt); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        step.act();
        // The layout has to come to rest before measuring, or the old position could be read and a
        // later shift missed.
        settleOrFail();
        EXPECT_EQ(where(create), createAt);
        EXPECT_EQ(where(cancel), cancelAt);
    }
    EXPECT_EQ(picker->date(), QDate(2026, 6, 1));
    EXPECT_NE(picker->text(), "Pick a date");
    EXPECT_TRUE(create->isEnabled());
    host->dismiss();
}

// In a small window the sheet stays inside it however much of the form shows (the review start
// with its picker, an error), and Tab follows the form as it reads: the name, the exam date and the
// rest of the form, then Cancel and Create.
TEST_F(NewSubjectSheetTest, InASmallWindowTheFormStaysInsideAndTabFollowsIt)
{
    // One form to fill in and the object names Tab should visit in it, from the name to Create. A
    // review start adds one more stop, its date picker.
    struct Case {
        const char* form;
        bool reviewStart;
        QStringList order;
    };
    const QList<Case> cases{
        {"a name and an exam date", false,
         {"newSubject.name", "newSubject.examDate", "newSubject.reviewStart", "newSubject.cancel", "newSubject.create"}},
        {"with a review start", true,
         {"newSubject.name", "newSubject.examDate", "newSubject.reviewStart", "newSubject.reviewStartDate",
          "newSubject.cancel", "newSubject.create"}},
    };
    QWidget window;
    window.resize(1000, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        // The model outlives the sheet of the previous round, so its values are removed before the
        // next sheet opens.
        model.setName(QString());
        model.setExamDate(std::nullopt);
        SorvelSheetHost* host = SorvelSheetHost::present(&window, new NewSubjectSheet(model, {}, {}));
        settleOrFail();
        // The form grows while it is open, as the learner fills it in.
        model.setName(QStringLiteral("Biology"));
        model.setExamDate(QDate(2026, 6, 1).startOfDay(berlin));
        model.setReviewStartDate(c.reviewStart ? std::optional<QDateTime>(QDate(2026, 5, 1).startOfDay(berlin)) : std::nullopt);
        // It scrolls only when the window has no more room: above it the window's margin is reached.
        // The sheet is sized again once its new rows are laid out, which a slow build does late.
        const QScrollBar* scrolls = qobject_cast<NewSubjectSheet*>(host->sheet())->scrollArea()->verticalScrollBar();
        // The result of this wait is not used. The two checks after it ask the same conditions
        // again, and on a failure they print the sizes, which tells more than a timeout.
        processEventsUntil([&] {
            return window.rect().contains(host->sheetGeometry())
                   && (scrolls->maximum() == 0 || host->sheetGeometry().top() <= SorvelSheetHost::margin);
        });
        EXPECT_TRUE(window.rect().contains(host->sheetGeometry()))
            << host->sheetGeometry().y() << " + " << host->sheetGeometry().height() << " in " << window.height();
        EXPECT_TRUE(scrolls->maximum() == 0 || host->sheetGeometry().top() <= SorvelSheetHost::margin)
            << "scrolls " << scrolls->maximum() << " px with its top at " << host->sheetGeometry().top();

        auto* name = host->findChild<QLineEdit*>("newSubject.name");
        ASSERT_NE(name, nullptr);
        name->setFocus();
        // A date's Tab first steps through its day, month and year; each control is named once.
        QStringList order{name->objectName()};
        // The limit of 30 ends the test with a wrong order, not an endless loop, if Tab gets stuck
        // or never comes back to the name.
        for (int tabs = 0; tabs < 30; ++tabs) {
            // The key goes to whatever has the focus now, since that changes with each press.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* at = QApplication::focusWidget();
            // The focus may be on an unnamed or inner widget of a control, so the search climbs to
            // the nearest parent with a form name. If there is none, focus has left the form and
            // "(outside)" is noted, which fails the comparison.
            while (at && !at->objectName().startsWith(QLatin1String("newSubject.")))
                at = at->parentWidget();
            const QString named = at ? at->objectName() : QStringLiteral("(outside)");
            if (named == name->objectName())
                break;
            // Only repeats in a row are dropped. Day, month and year of one date give a single
            // entry, while a control visited again later would appear twice and fail the test.
            if (order.last() != named)
                order << named;
        }
        EXPECT_EQ(order, c.order) << "round to the name after Create";
        host->dismiss();
        // Lets the dismissed sheet finish closing before the next round puts another one over the
        // same window.
        settleOrFail();
    }
}
