/*
 * Drives a real ChatSettingsView by mouse, keyboard and clipboard, and checks both its widgets and
 * its view model. A test sets up the profile first, since the view reads it as it opens, and then
 * builds the view with show() or presents it in a sheet. Because reads and saves finish later, the
 * tests settle or wait for a condition before they look. Widgets are found by object name, so
 * renaming one in the view breaks the tests here. The call log shows which service calls were made
 * and can be told which should fail.
 */
#include "SettingsFakes.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Controls/SorvelSegmentedControl.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelFeatureSettings/Model/SettingsViewModel.h"
#include "SorvelFeatureSettings/Views/ChatSettingsView.h"
#include "support/TestSupport.h"
#include "support/Settle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;

namespace {

class ChatSettingsViewTest : public ::testing::Test, public SettingsFixture {
protected:
    void SetUp() override { ensureCoreApplication(); }

    // Makes a profile whose saved tone need not be among the offered ones. Absent tones and an
    // empty list stay distinct, since both are tested. The instructions are nine characters long,
    // which the counter test relies on.
    static TovoProfile profileWith(const QString& tone, std::optional<QList<QString>> tones, std::optional<QString> defaultTone = {},
                                   std::optional<qint64> maxLength = {})
    {
        TovoProfile profile;
        profile.bot.tone = tone;
        profile.bot.standingInstructions = QStringLiteral("Be brief.");
        profile.options = TovoProfileOptions{
            .tone = TovoProfileOptions::Tone{.values = std::move(tones), .defaultValue = std::move(defaultTone)},
            .customInstructions = TovoProfileOptions::CustomInstructions{.maxLength = maxLength},
        };
        return profile;
    }

    // Returns a view that is on screen and has settled, so callers can look at it at once. The
    // caller owns it, and assigning a second result to the same variable destroys the first view
    // along with its widgets.
    std::unique_ptr<ChatSettingsView> show()
    {
        auto view = std::make_unique<ChatSettingsView>(dependencies(), [this] { ++dones; });
        view->resize(600, 800);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        settle();
        return view;
    }

    static void settle() { settleOrFail(); }

    // Reads the titles in the order the segments are held. A missing control is recorded as a
    // failure and gives an empty list, because a fatal assertion can't be used in a function that
    // returns a value.
    static QStringList segmentTitles(QWidget* view)
    {
        QStringList titles;
        auto* tones = view->findChild<SorvelSegmentedControl*>("chatSettings.tone");
        EXPECT_NE(tones, nullptr);
        if (tones)
            for (QAbstractButton* segment : tones->segments())
                titles << segment->text();
        return titles;
    }

    // Counts how often the view has called its Done callback.
    int dones = 0;
};

} // namespace

TEST_F(ChatSettingsViewTest, OffersTheServersKnownTonesOnceInItsOrder)
{
    struct Case {
        const char* name;
        std::optional<QList<QString>> values;
        QStringList titles;
    };
    // In the first row the server's order puts Tough love ahead of Friendly, the second "friendly"
    // is dropped, and so is the unknown "sarcastic". A list that leaves no known tone gives the
    // same three titles as no list.
    const QList<Case> cases{
        {"known, repeated and unknown", QList<QString>{"brutally_honest", "friendly", "friendly", "sarcastic"}, {"Tough love", "Friendly"}},
        {"empty", QList<QString>{}, {"Friendly", "Pragmatic", "Tough love"}},
        {"absent", std::nullopt, {"Friendly", "Pragmatic", "Tough love"}},
        {"only unknown", QList<QString>{"sarcastic"}, {"Friendly", "Pragmatic", "Tough love"}},
    };
    for (const Case& c : cases) {
        *currentProfile = profileWith("friendly", c.values);
        auto view = show();
        EXPECT_EQ(segmentTitles(view.get()), c.titles) << c.name;
    }
    // This empties the profile that the pointer leads to and keeps the pointer itself, so the next
    // view reads no profile.
    currentProfile->reset();
    auto view = show();
    EXPECT_EQ(segmentTitles(view.get()), (QStringList{"Friendly", "Pragmatic", "Tough love"})) << "no profile";
    // Another raw value takes its first character in upper case, a whole character.
    EXPECT_EQ(ChatSettingsView::toneTitle(QStringLiteral("warm")), QStringLiteral("Warm"));
    // This letter lies beyond U+FFFF and takes two UTF-16 units in a QString. Upper-casing the
    // first unit alone would leave it unchanged.
    EXPECT_EQ(ChatSettingsView::toneTitle(QStringLiteral("\U00010428ove")), QStringLiteral("\U00010400ove"));
    EXPECT_EQ(ChatSettingsView::toneTitle(QString()), QString());
}

TEST_F(ChatSettingsViewTest, ASavedToneThatIsNotOfferedFallsBack)
{
    struct Case {
        QList<QString> offered;
        std::optional<QString> defaultTone;
        QString shown;
    };
    for (const Case& c : {Case{{"friendly", "brutally_honest"}, QStringLiteral("brutally_honest"), "brutally_honest"},
                          Case{{"friendly", "pragmatic"}, QStringLiteral("unknown"), "pragmatic"},
                          Case{{"brutally_honest", "friendly"}, std::nullopt, "brutally_honest"}}) {
        *currentProfile = profileWith("sarcastic", c.offered, c.defaultTone);
        auto view = show();
        EXPECT_EQ(view->viewModel().screenState().tutorTone, c.shown);
        auto* tones = view->findChild<SorvelSegmentedControl*>("chatSettings.tone");
        ASSERT_NE(tones, nullptr);
        // The index counts in the server's order, so the rows expect 1, 1 and 0.
        EXPECT_EQ(tones->selectedIndex(), c.offered.indexOf(c.shown));
        EXPECT_FALSE(view->findChild<QWidget*>("chatSettings.save")->isEnabled()) << "the fallback counts as saved";
    }
}

TEST_F(ChatSettingsViewTest, InstructionsStayWithinTheLimitInCharactersAsSeen)
{
    *currentProfile = profileWith("friendly", std::nullopt, std::nullopt, 10);
    auto view = show();
    auto* instructions = view->findChild<QPlainTextEdit*>("chatSettings.instructions");
    ASSERT_NE(instructions, nullptr);
    // With the old text selected, the paste replaces it and the whole limit is free for the new
    // text.
    instructions->selectAll();
    QApplication::clipboard()->setText(QStringLiteral("Short 👍🏽 answers, please"));
    instructions->setFocus();
    // Pasted with the real shortcut, since a paste can pass the limit in a single step. The text
    // is expected to be cut at the limit, not refused.
    QTest::keyClick(instructions, Qt::Key_V, Qt::ControlModifier);
    settle();
    // "Short" is five, the space six, the emoji seven, the next space eight and "an" makes ten.
    // The same text is 13 UTF-16 units, as the emoji and its skin tone take four, so a limit on
    // QString's size would cut it too early.
    EXPECT_EQ(instructions->toPlainText(), QStringLiteral("Short 👍🏽 an")) << "an emoji with its skin tone is one character";
    EXPECT_EQ(view->findChild<ThemedText*>("chatSettings.counter")->text(), "10 / 10");
    EXPECT_EQ(view->viewModel().screenState().tutorStandingInstructions, QStringLiteral("Short 👍🏽 an"));

    // A maximum of zero, a negative one and none at all each give the limit of 4000. The -100
    // below only marks the absent one in a failure message.
    for (const std::optional<qint64> maximum : {std::optional<qint64>(0), std::optional<qint64>(-3), std::optional<qint64>()}) {
        *currentProfile = profileWith("friendly", std::nullopt, std::nullopt, maximum);
        // The earlier view goes away here, and the instructions pointer with it, so the counter is
        // looked up in the new view.
        view = show();
        EXPECT_EQ(view->findChild<ThemedText*>("chatSettings.counter")->text(), "9 / 4000") << maximum.value_or(-100);
    }
}

TEST_F(ChatSettingsViewTest, DiscardPutsTheProfileBackAndSaveWaitsForChanges)
{
    *currentProfile = profileWith("friendly", std::nullopt);
    auto view = show();
    auto* save = view->findChild<SorvelButton*>("chatSettings.save");
    auto* discard = view->findChild<SorvelButton*>("chatSettings.discard");
    EXPECT_FALSE(save->isEnabled());
    EXPECT_FALSE(discard->isVisible());

    auto* tones = view->findChild<SorvelSegmentedControl*>("chatSettings.tone");
    QAbstractButton* toughLove = tones->segments().at(2);
    QTest::mouseClick(toughLove, Qt::LeftButton, {}, toughLove->rect().center());
    settle();
    EXPECT_TRUE(save->isEnabled());
    ASSERT_TRUE(discard->isVisible());
    QAbstractButton* friendly = tones->segments().at(0);
    QTest::mouseClick(friendly, Qt::LeftButton, {}, friendly->rect().center());
    settle();
    // Going back to the saved tone must switch Save off again, so what counts is the difference
    // from the profile, not that an edit was made.
    EXPECT_FALSE(save->isEnabled()) << "changed and changed back";

    auto* instructions = view->findChild<QPlainTextEdit*>("chatSettings.instructions");
    instructions->setFocus();
    // The edit brings Discard back, which has to be visible before it can be clicked.
    QTest::keyClicks(instructions, " Really.");
    settle();
    ASSERT_TRUE(discard->isVisible());
    QTest::mouseClick(discard, Qt::LeftButton, {}, discard->rect().center());
    settle();
    EXPECT_EQ(instructions->toPlainText(), "Be brief.");
    EXPECT_FALSE(discard->isVisible());

    QTest::mouseClick(view->findChild<QWidget*>("chatSettings.done"), Qt::LeftButton);
    EXPECT_EQ(dones, 1);
    // The log covers the whole test, so this also shows that Discard sent no update.
    EXPECT_FALSE(log->calls().contains("updateTovoProfile")) << "Done saves nothing";
}

// Opened in its sheet, it lands on the tones, which its read brings, not on the Done that closes it.
TEST_F(ChatSettingsViewTest, OpenedInASheetItLandsOnTheTonesNotOnDone)
{
    *currentProfile = profileWith("friendly", std::nullopt);
    QWidget window;
    window.resize(900, 800);
    window.show();
    // Keyboard focus belongs to the active window, so without this focusWidget() could be null or
    // lie elsewhere.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* view = new ChatSettingsView(dependencies(), [this] { ++dones; });
    SorvelSheetHost::present(&window, view);
    auto* tones = view->findChild<SorvelSegmentedControl*>("chatSettings.tone");
    // The segments come with the profile read, so the focus is judged only once they are there. If
    // the control is missing, the condition stays false and the assertion stops the test before
    // the pointer is used.
    ASSERT_TRUE(processEventsUntil([&] { return tones && tones->isVisible() && tones->segments().size() > 2; }));
    // The focus lands on one of the segment buttons inside the control, not on the control itself,
    // hence the ancestor check.
    EXPECT_TRUE(processEventsUntil([&] { return tones->isAncestorOf(QApplication::focusWidget()); }))
        << "the keyboard is on " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
}

// Save changes or Discard by the keyboard in the sheet the app shows it in: the button goes off (or
// away) with the keyboard on it, which stays by the row, in the instructions, ringed; not up on Done.
TEST_F(ChatSettingsViewTest, SavingOrDiscardingByTheKeyboardLeavesItInTheInstructions)
{
    // Each button gets a new window, a new view and a profile set back to Friendly, so the Discard
    // pass doesn't depend on what the save left behind.
    for (const char* button : {"chatSettings.save", "chatSettings.discard"}) {
        SCOPED_TRACE(button);
        *currentProfile = profileWith("friendly", std::nullopt);
        QWidget window;
        window.resize(900, 800);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        auto* view = new ChatSettingsView(dependencies(), [this] { ++dones; });
        SorvelSheetHost::present(&window, view);
        auto* tones = view->findChild<SorvelSegmentedControl*>("chatSettings.tone");
        ASSERT_TRUE(processEventsUntil([&] { return tones && tones->isVisible() && tones->segments().size() > 2; }));
        QAbstractButton* toughLove = tones->segments().at(2);
        // Makes the change that both buttons need: without one, Save is disabled and Discard is
        // hidden.
        QTest::mouseClick(toughLove, Qt::LeftButton, {}, toughLove->rect().center());
        auto* pressed = view->findChild<SorvelButton*>(button);
        // A hidden or disabled widget can't take the keyboard, so the button must be ready before
        // it is given the focus.
        ASSERT_TRUE(processEventsUntil([&] { return pressed->isVisible() && pressed->isEnabled(); }));
        KeyboardConventions::giveKeyboardWithRing(pressed);
        QTest::keyClick(pressed, Qt::Key_Space);
        auto* save = view->findChild<SorvelButton*>("chatSettings.save");
        // Both buttons end in this state, with Save off and no changes left. It may come some time
        // after the key press, and only then does the focus have to move.
        ASSERT_TRUE(processEventsUntil([&] { return !save->isEnabled() && !view->viewModel().hasTutorChanges(); }));
        auto* instructions = view->findChild<QPlainTextEdit*>("chatSettings.instructions");
        EXPECT_TRUE(processEventsUntil([&] { return QApplication::focusWidget() == instructions; }))
            << "the keyboard is on " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
        // Focus alone isn't enough: the ring shows the learner where the keyboard went.
        EXPECT_TRUE(KeyboardConventions::hasRing(instructions));
    }
}

// The save row follows the instructions in the scrolling column, however tall the sheet: not at its
// foot, far below them.
TEST_F(ChatSettingsViewTest, TheSaveRowFollowsTheInstructionsInTheScrollingColumn)
{
    *currentProfile = profileWith("friendly", std::nullopt);
    auto view = show();
    // Much taller than the size show() gives, so a row held at the sheet's foot would lie well
    // away from the counter.
    view->resize(1200, 1040);
    settle();
    auto* save = view->findChild<SorvelButton*>("chatSettings.save");
    auto* counter = view->findChild<QWidget*>("chatSettings.counter");
    auto* scroll = view->findChild<QScrollArea*>();
    ASSERT_TRUE(save && counter && scroll);
    EXPECT_TRUE(scroll->widget()->isAncestorOf(save)) << "it scrolls with the column";
    // From the counter's foot to the button's drawn top (inside the margins its shadow takes).
    const int gap = save->mapTo(view.get(), save->contentsRect().topLeft()).y()
                    - counter->mapTo(view.get(), QPoint(0, counter->height())).y();
    // Both points are mapped to the view, so they compare even if the widgets have different
    // parents. A negative gap would mean that the button is drawn over the counter.
    EXPECT_GE(gap, 0);
    EXPECT_LE(gap, 48) << "right under the instructions' section (its inset and the column's spacing)";
}

// The saved and failed notices head the scrolling column and come into view as they show, however
// far down the learner was when they saved, in the sheet's smallest size and in a short window.
TEST_F(ChatSettingsViewTest, ASavesNoticeHeadsTheColumnAndComesIntoView)
{
    const struct {
        const char* name;
        QSize size;
        bool fails;
        const char* notice;
    } cases[] = {
        {"saved, the sheet's smallest", {560, 480}, false, "chatSettings.status"},
        {"saved, a short window", {1080, 640}, false, "chatSettings.status"},
        {"failed, the sheet's smallest", {560, 480}, true, "chatSettings.error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        *currentProfile = profileWith("friendly", std::nullopt);
        auto view = show();
        view->resize(c.size);
        settle();
        auto* scroll = view->findChild<QScrollArea*>();
        auto* save = view->findChild<SorvelButton*>("chatSettings.save");
        auto* instructions = view->findChild<QPlainTextEdit*>("chatSettings.instructions");
        ASSERT_TRUE(scroll && save && instructions);
        // The notice is made by the save, so before it no widget of that name exists. This also
        // keeps the wait below from finding an old one.
        EXPECT_EQ(view->findChild<QWidget*>(c.notice), nullptr) << "no notice before a save";
        instructions->setFocus();
        // Save is enabled only by a change, so something has to be typed first.
        QTest::keyClicks(instructions, " Really.");
        settle();
        // Goes to the bottom first, so that a notice at the column's head must be scrolled to.
        // Save is then brought into view, since the click has to land on it.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        scroll->ensureWidgetVisible(save);
        settle();
        // Set before the click, so that the update this click sends is the one that fails.
        if (c.fails)
            log->fail({"updateTovoProfile"});
        QTest::mouseClick(save, Qt::LeftButton, {}, save->rect().center());
        QWidget* notice = nullptr;
        // Searched for again on each try, because the widget comes into being while this waits.
        // The pointer set by the last try is used below.
        ASSERT_TRUE(processEventsUntil([&] { return (notice = view->findChild<QWidget*>(c.notice)) && notice->isVisible(); }));
        settle();
        EXPECT_TRUE(scroll->widget()->isAncestorOf(notice)) << "in the scrolling column";
        // The notice's place in the viewport's own coordinates: its top is negative if it lies
        // above what is shown. The check needs the whole rectangle inside, so a notice cut off at
        // an edge fails.
        const QRect inView(notice->mapTo(scroll->viewport(), QPoint(0, 0)), notice->size());
        EXPECT_TRUE(scroll->viewport()->rect().contains(inView))
            << "out of view: at " << inView.y() << ".." << inView.bottom() << " of " << scroll->viewport()->height();
        // The tone control stands for the first section here, and the notice has to start higher
        // than it does.
        auto* personality = view->findChild<QWidget*>("chatSettings.tone");
        ASSERT_NE(personality, nullptr);
        EXPECT_LT(notice->mapTo(view.get(), QPoint(0, 0)).y(), personality->mapTo(view.get(), QPoint(0, 0)).y())
            << "above the sections";
        log->fail({});
    }
}

TEST_F(ChatSettingsViewTest, TheFileSwitchShowsOnceTheChoiceIsKnown)
{
    tovo->stored.chatFileChoice.reset();
    auto view = show();
    // Waits for the profile read, so the switch is found hidden for want of a choice and not
    // because the view had yet to ask.
    ASSERT_TRUE(processEventsUntil([&] { return log->calls().contains("fetchTovoProfile"); }));
    settle();
    auto* ask = view->findChild<QCheckBox*>("chatSettings.askBeforeSearchingFiles");
    ASSERT_NE(ask, nullptr);
    // The switch exists but is hidden, so it is found by name even without a choice.
    EXPECT_FALSE(ask->isVisible()) << "no choice yet";

    tovo->stored.chatFileChoice = QStringLiteral("auto");
    view = show();
    // Looked up again, because the first switch went away with the first view.
    ask = view->findChild<QCheckBox*>("chatSettings.askBeforeSearchingFiles");
    ASSERT_TRUE(processEventsUntil([&] { return ask->isVisible(); }));
    // A stored "auto" shows as off, which is the state that the failed change must return to.
    EXPECT_FALSE(ask->isChecked());
    log->fail({"updateFileChoice"});
    ask->setFocus();
    QTest::keyClick(ask, Qt::Key_Space);
    // The switch was off before the key press as well, so its state alone would prove nothing. The
    // error shows that the change was tried and refused.
    ASSERT_TRUE(processEventsUntil([&] { return view->findChild<QWidget*>("chatSettings.error") != nullptr; }));
    settle();
    EXPECT_FALSE(ask->isChecked()) << "back where it was";
}

// The tone stands in Tab's order where it is drawn, after Done and before the instructions, and
// its Tab stop is the chosen tone; the arrows move the choice.
TEST_F(ChatSettingsViewTest, TabReachesTheChosenToneWhereItStands)
{
    *currentProfile = profileWith("pragmatic", QList<QString>{"friendly", "pragmatic", "brutally_honest"});
    auto view = show();
    auto* tones = view->findChild<SorvelSegmentedControl*>("chatSettings.tone");
    ASSERT_NE(tones, nullptr);
    // The chosen tone is the middle one, so a Tab stop on the first or the last segment would be
    // noticed.
    ASSERT_EQ(tones->selectedIndex(), 1);
    QApplication::setActiveWindow(view.get());
    auto* done = view->findChild<QWidget*>("chatSettings.done");
    done->setFocus(Qt::TabFocusReason);
    QTest::keyClick(done, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), tones->segments().at(1))
        << "Tab from Done rings the chosen tone, not "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : std::string("nothing"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), view->findChild<QWidget*>("chatSettings.instructions"))
        << "the other tones are no Tab stops";
    // Shift+Tab goes back from the instructions to the tones, so the arrow key is pressed there
    // and moves the choice from 1 to 2.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(view->viewModel().screenState().tutorTone, QStringLiteral("brutally_honest")) << "Right chooses the next tone";
    // The focus moves along with the choice, which keeps the Tab stop on the chosen tone.
    EXPECT_EQ(QApplication::focusWidget(), tones->segments().at(2));
}
