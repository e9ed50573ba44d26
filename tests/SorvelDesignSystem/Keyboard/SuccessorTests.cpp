#include "SorvelDesignSystem/Keyboard/KeyboardTesting.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Surfaces/SorvelCallout.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "support/Settle.h"

#include <QApplication>
#include <QMap>
#include <QPointer>
#include <QTest>
#include <QHBoxLayout>
#include <QVBoxLayout>

// Successors: where the keyboard goes when the control holding it goes.
namespace sorvel {
namespace {

using KeyboardSuccessors = testing::DesignSystemTest;

// The sheet keeps the keyboard until it goes: its focused control hidden (an error took its place)
// or a focus put on the page under the scrim comes back into the sheet, where Escape closes it; once
// closed the focus is where it was before the sheet came.
TEST_F(KeyboardSuccessors, ASheetKeepsTheKeyboardUntilItGoesAndEscapeClosesIt)
{
    QWidget window;
    SorvelButton* below = testing::showWithTheKeyboardOnAButton(window);

    auto* sheet = new QWidget;
    auto* sheetColumn = new QVBoxLayout(sheet);
    auto* save = new SorvelButton("Save", SorvelPrimaryButtonStyle{});
    auto* cancel = new SorvelButton("Cancel", SorvelSecondaryButtonStyle{});
    sheetColumn->addWidget(save);
    sheetColumn->addWidget(cancel);
    bool dismissed = false;
    SorvelSheetHost* host = SorvelSheetHost::present(&window, sheet, [&] { dismissed = true; });
    const QPointer<SorvelSheetHost> alive(host);
    ASSERT_TRUE(save->hasFocus()) << "a sheet opens on its first control";

    save->hide();
    QCoreApplication::processEvents();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(host->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == host)
        << "the hidden control's focus stays in the sheet";
    below->setFocus();
    QCoreApplication::processEvents();
    EXPECT_FALSE(below->hasFocus()) << "the page under the scrim does not get the keyboard";
    // One control left: Tab stays on it rather than leave for the page.
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Tab}) {
        QTest::keyClick(QApplication::focusWidget(), key);
        EXPECT_TRUE(host->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == host);
    }

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(dismissed);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive);
    EXPECT_TRUE(below->hasFocus()) << "the focus is back where it was";
}

// The page behind a sheet may draw itself again while the sheet is up (a saved choice shown): the
// keyboard goes back to the control of the opener's name, not to wherever Qt hands it.
// A sheet whose opener went while it was up (its row deleted) gives the keyboard to the main
// control of the screen that presented it, never to the window's first control.
TEST_F(KeyboardSuccessors, AClosingSheetWhoseOpenerWentGivesTheKeyboardToItsPresentersMainControl)
{
    QWidget window;
    SorvelButton* first = testing::showWithTheKeyboardOnAButton(window);
    auto* screen = new QWidget;
    auto* column = new QVBoxLayout(screen);
    auto* opener = new SorvelButton("Add", SorvelSecondaryButtonStyle{});
    auto* main = new SorvelButton("Search", SorvelSecondaryButtonStyle{});
    KeyboardConventions::markLanding(main);
    column->addWidget(opener);
    column->addWidget(main);
    window.layout()->addWidget(screen);
    screen->show();
    opener->setFocus();
    auto* sheet = new QWidget;
    (new QVBoxLayout(sheet))->addWidget(new SorvelButton("Save", SorvelPrimaryButtonStyle{}));
    SorvelSheetHost* host = SorvelSheetHost::present(screen, sheet);
    QCoreApplication::processEvents();
    delete opener;
    host->dismiss();
    QCoreApplication::processEvents();
    EXPECT_TRUE(main->hasFocus()) << "the keyboard is on " << (QApplication::focusWidget() ? qPrintable(QApplication::focusWidget()->objectName()) : "nothing");
    EXPECT_FALSE(first->hasFocus());
}

// A transient that goes with the keyboard (a pill's Undo, a toast's button, a part) gives it to
// the successor its area names, else to the main control of the nearest area around it, ringed as
// it was; never to the window's first control.
// A toast the learner came to (by Tab, by a click on its Undo) hands the keyboard back where they
// came from as it goes, ringed: not to the window's first control, nor to the next in the chain.
TEST_F(KeyboardSuccessors, AToastThatGoesGivesTheKeyboardBackWhereTheLearnerCameFrom)
{
    QWidget window;
    SorvelButton* first = testing::showWithTheKeyboardOnAButton(window);
    auto* work = new SorvelButton("Work", SorvelSecondaryButtonStyle{});
    auto* after = new SorvelButton("After", SorvelSecondaryButtonStyle{});
    window.layout()->addWidget(work);
    window.layout()->addWidget(after);
    work->show();
    after->show();
    for (const bool byAClick : {false, true}) {
        SCOPED_TRACE(byAClick ? "by a click" : "by Tab");
        auto* undo = new SorvelButton("Undo", SorvelTextButtonStyle{});
        auto* toast = new SorvelToast("1 card suspended", undo);
        window.layout()->addWidget(toast);
        toast->show();
        work->setFocus(Qt::MouseFocusReason);
        if (byAClick)
            QTest::mouseClick(undo, Qt::LeftButton);
        else
            undo->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(undo->hasFocus());
        toast->hide();
        QCoreApplication::processEvents();
        EXPECT_TRUE(work->hasFocus()) << "on " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
        EXPECT_TRUE(KeyboardConventions::hasRing(work)) << "its ring shows where the keyboard went";
        EXPECT_FALSE(first->hasFocus());
        delete toast;
    }
}

TEST_F(KeyboardSuccessors, WhatGoesWithTheKeyboardHandsItToItsSuccessor)
{
    QWidget window;
    SorvelButton* first = testing::showWithTheKeyboardOnAButton(window);
    auto* screen = new QWidget;
    auto* column = new QVBoxLayout(screen);
    auto* list = new SorvelButton("List", SorvelSecondaryButtonStyle{});
    auto* main = new SorvelButton("Main", SorvelSecondaryButtonStyle{});
    KeyboardConventions::markLanding(main);
    column->addWidget(list);
    column->addWidget(main);
    window.layout()->addWidget(screen);
    screen->show();
    const auto transient = [&](bool named) {
        auto* pill = new QWidget;
        auto* undo = new SorvelButton("Undo", SorvelTextButtonStyle{});
        (new QHBoxLayout(pill))->addWidget(undo);
        column->addWidget(pill);
        pill->show();
        if (named)
            KeyboardConventions::setSuccessor(pill, [list] { return list; });
        return std::pair(pill, undo);
    };

    auto [named, undo] = transient(true);
    KeyboardConventions::giveKeyboardWithRing(undo);
    named->hide();
    EXPECT_TRUE(list->hasFocus()) << "the named successor";
    EXPECT_TRUE(KeyboardConventions::hasRing(list)) << "ringed, as the Undo was";

    auto [unnamed, undo2] = transient(false);
    QTest::mouseClick(undo2, Qt::LeftButton);
    ASSERT_TRUE(undo2->hasFocus());
    unnamed->hide();
    EXPECT_TRUE(main->hasFocus()) << "the screen's main control";
    EXPECT_TRUE(KeyboardConventions::hasRing(main)) << "ringed after a click too: the learner clicked the Undo, not it";
    EXPECT_FALSE(first->hasFocus());

    // A successor that went as well is passed over for the next rule out.
    auto [third, undo3] = transient(true);
    list->hide();
    undo3->setFocus();
    third->hide();
    EXPECT_TRUE(main->hasFocus());
}

// A control turned off under the keyboard (a bar's Suspend once nothing is ticked): Qt would hand
// the keyboard to the next control of the window's Tab chain (an Undo made last, at the window's
// top); it goes to the control beside it in its row that is on, after it first, else to the stop
// its area names, ringed however it was pressed (the learner pressed none of these). A question
// that came over the window as it turned off keeps the keyboard, and a successor the control or
// its row names wins.
TEST_F(KeyboardSuccessors, AControlTurnedOffHandsTheKeyboardToTheOneBesideItElseToItsAreasStop)
{
    const struct {
        const char* name;
        QStringList off; // the bar's other controls off as it turns off
        bool byAClick;
        bool question; // a question over the window takes the keyboard in that turn
        const char* named; // "control" or "row": what names the successor, Top
        const char* expected;
    } cases[] = {
        {"the one after it is on", {}, false, false, nullptr, "More"},
        {"the one after it is off", {"More"}, false, false, nullptr, "Bury"},
        {"nothing beside it is on", {"Bury", "More"}, false, false, nullptr, "Stop"},
        {"pressed by a click", {"More"}, true, false, nullptr, "Bury"},
        {"a question came", {}, false, true, nullptr, "OK"},
        {"it names its own", {}, false, false, "control", "Top"},
        {"its row names it", {}, false, false, "row", "Top"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* area = new QWidget;
        auto* inArea = new QVBoxLayout(area);
        auto* top = new SorvelButton("Top", SorvelSecondaryButtonStyle{});
        auto* stop = new SorvelButton("Stop", SorvelSecondaryButtonStyle{});
        auto* bar = new QWidget;
        auto* line = new QHBoxLayout(bar);
        QMap<QString, SorvelButton*> buttons;
        for (const char* name : {"Bury", "Suspend", "More"}) {
            buttons[QString::fromLatin1(name)] = new SorvelButton(name, SorvelSecondaryButtonStyle{});
            line->addWidget(buttons[QString::fromLatin1(name)]);
        }
        inArea->addWidget(top);
        inArea->addWidget(stop);
        inArea->addWidget(bar);
        column->addWidget(area);
        // Made last, so the window's Tab chain has it right after the bar.
        auto* undo = new SorvelButton("Undo", SorvelTextButtonStyle{});
        column->insertWidget(0, undo);
        KeyboardConventions::setSuccessor(area, [stop] { return stop; });
        SorvelButton* suspend = buttons["Suspend"];
        if (c.named)
            KeyboardConventions::setSuccessor(qstrcmp(c.named, "row") == 0 ? bar : static_cast<QWidget*>(suspend), [top] { return top; });
        window.resize(400, 300);
        window.show();
        QApplication::setActiveWindow(&window);
        if (c.byAClick) {
            QTest::mouseClick(suspend, Qt::LeftButton);
        } else {
            KeyboardConventions::giveKeyboardWithRing(suspend);
        }
        ASSERT_TRUE(suspend->hasFocus());
        for (const QString& other : c.off)
            buttons[other]->setEnabled(false);
        suspend->setEnabled(false);
        if (c.question) {
            auto* question = new QWidget;
            auto* inside = new QVBoxLayout(question);
            auto* ok = new SorvelButton("OK", SorvelPrimaryButtonStyle{});
            inside->addWidget(ok);
            SorvelSheetHost::present(&window, question);
            ok->setFocus(Qt::OtherFocusReason);
        }
        QCoreApplication::processEvents();
        auto* focus = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
        ASSERT_NE(focus, nullptr);
        EXPECT_EQ(focus->text(), QString::fromLatin1(c.expected));
        if (!c.question)
            EXPECT_TRUE(KeyboardConventions::hasRing(focus)) << "the ring shows where it went";
    }
}

// A control turned off under the keyboard, its bar naming nothing that is on (the quiz's footer
// while an answer is saved) and the screen around it holding the keyboard itself: the keyboard
// stays in the screen, where its owner put it, never on a landing past it (the sidebar's); a screen
// that does not hold it hands it to that landing, the nearest main control around.
TEST_F(KeyboardSuccessors, AControlTurnedOffInAScreenThatHoldsTheKeyboardLeavesItInTheScreen)
{
    const struct {
        const char* name;
        bool screenHoldsIt;
        const char* expected;
    } cases[] = {
        {"the screen holds it", true, "bar"},
        {"the screen does not", false, "Sidebar"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto* row = new QHBoxLayout(&window);
        // Taking clicks alone: Qt's Tab chain passes over it, the landing rules do not.
        auto* sidebar = new SorvelButton("Sidebar", SorvelTextButtonStyle{});
        sidebar->setFocusPolicy(Qt::ClickFocus);
        KeyboardConventions::markLanding(sidebar);
        auto* screen = new QWidget;
        if (c.screenHoldsIt)
            KeyboardConventions::markHoldsKeyboard(screen);
        auto* inScreen = new QVBoxLayout(screen);
        auto* bar = new QWidget;
        bar->setObjectName(QStringLiteral("bar"));
        auto* line = new QHBoxLayout(bar);
        auto* sure = new SorvelButton("Sure", SorvelPrimaryButtonStyle{});
        line->addWidget(sure);
        inScreen->addWidget(bar);
        row->addWidget(sidebar);
        row->addWidget(screen);
        KeyboardConventions::setSuccessor(bar, [] { return nullptr; });
        window.resize(400, 300);
        window.show();
        QApplication::setActiveWindow(&window);
        KeyboardConventions::giveKeyboardWithRing(sure);
        ASSERT_TRUE(sure->hasFocus());
        sure->setEnabled(false);
        // The owner holds the keyboard in the bar until the answer is saved.
        if (!QApplication::focusWidget())
            bar->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        const auto* button = qobject_cast<QAbstractButton*>(focus);
        EXPECT_EQ(button ? button->text() : focus->objectName(), QString::fromLatin1(c.expected));
    }
}

// A place's control shown before its read (a pre-load Review) goes as the read's own controls come,
// with the keyboard: it stays in the place, on the place's landing as soon as that can take it,
// never on a landing of the window around the place (the sidebar's), whichever comes first.
TEST_F(KeyboardSuccessors, AControlThatGoesInAPlaceLeavesTheKeyboardInThePlace)
{
    enum class Main { shownOn, shownOff, shownAfter };
    const struct {
        const char* name;
        Main main;
    } cases[] = {
        {"the read's main control comes on", Main::shownOn},
        {"the read's main control comes off, turned on later", Main::shownOff},
        {"the read's main control comes after the pre-load one went", Main::shownAfter},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto* row = new QHBoxLayout(&window);
        auto* sidebar = new SorvelButton("Library", SorvelSecondaryButtonStyle{});
        KeyboardConventions::markLanding(sidebar);
        row->addWidget(sidebar);
        auto* place = new QWidget;
        KeyboardConventions::markPlace(place);
        auto* column = new QVBoxLayout(place);
        auto* header = new QWidget;
        auto* preLoad = new SorvelButton("Review", SorvelPrimaryButtonStyle{});
        KeyboardConventions::markLanding(preLoad);
        (new QVBoxLayout(header))->addWidget(preLoad);
        column->addWidget(header);
        auto* band = new QWidget;
        auto* bandColumn = new QVBoxLayout(band);
        auto* main = new SorvelButton("Review now", SorvelPrimaryButtonStyle{});
        KeyboardConventions::markLanding(main);
        auto* make = new SorvelButton("Make", SorvelSecondaryButtonStyle{});
        bandColumn->addWidget(main);
        bandColumn->addWidget(make);
        column->addWidget(band);
        band->hide();
        row->addWidget(place);
        window.resize(600, 400);
        window.show();
        QApplication::setActiveWindow(&window);
        preLoad->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(preLoad->hasFocus());

        main->setEnabled(c.main != Main::shownOff);
        if (c.main != Main::shownAfter)
            band->show();
        header->hide();
        if (c.main == Main::shownAfter)
            band->show();
        testing::settleOrFail();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_TRUE(place->isAncestorOf(focus) || focus == place) << "the keyboard left the place for " << qPrintable(focus->objectName() + focus->metaObject()->className());
        if (c.main == Main::shownOff) {
            main->setEnabled(true);
            testing::settleOrFail();
        }
        EXPECT_TRUE(main->hasFocus()) << "the place's landing does not have the keyboard";
    }
}


// What goes with the keyboard (deleted, or hidden) hands it on as it goes, in that very turn, not
// once a later turn finds it nowhere: to the successor its area names, else the main control
// around it, else the control beside it as the learner reads them (after it, else before it),
// never to the window's first control Qt's Tab chain would come round to, nor into a part being
// deleted. Beside what a click took away it is unringed, as the click's; else ringed.
TEST_F(KeyboardSuccessors, WhatGoesWithTheKeyboardHandsItOnInTheSameTurn)
{
    enum class How { deleted, hidden, areaDeleted };
    const struct {
        const char* name;
        const char* going; // the control holding the keyboard
        How how;
        const char* named; // what the area around it names, if anything
        const char* landing; // the window's main control, if any
        bool byAClick;
        const char* expected;
    } cases[] = {
        {"deleted: the control after it", "Going", How::deleted, nullptr, nullptr, false, "B"},
        {"the last control deleted: the one before it", "Last", How::deleted, nullptr, nullptr, false, "B"},
        {"the last control hidden: the one before it, not the window's top", "Last", How::hidden, nullptr, nullptr, false, "B"},
        {"its area deleted: the control after the area", "Going", How::areaDeleted, nullptr, nullptr, false, "Last"},
        {"deleted, its area naming the successor", "Going", How::deleted, "Top", nullptr, false, "Top"},
        {"deleted, the window's main control", "Going", How::deleted, nullptr, "A", false, "A"},
        {"its area deleted, the area naming one inside it", "Going", How::areaDeleted, "B", nullptr, false, "Last"},
        {"deleted after a click: beside it, unringed", "Going", How::deleted, nullptr, nullptr, true, "B"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* panel = new QWidget;
        auto* inPanel = new QVBoxLayout(panel);
        QMap<QString, SorvelButton*> buttons;
        const auto button = [&](const char* name, QVBoxLayout* layout) {
            auto* made = new SorvelButton(name, SorvelSecondaryButtonStyle{});
            made->setObjectName(QString::fromLatin1(name));
            layout->addWidget(made);
            buttons[QString::fromLatin1(name)] = made;
        };
        for (const char* name : {"A", "Going", "B"})
            button(name, inPanel);
        column->addWidget(panel);
        button("Last", column);
        // Made last but standing first: Qt's Tab chain comes round to it after the last control.
        button("Top", column);
        column->insertWidget(0, buttons["Top"]);
        if (c.named)
            KeyboardConventions::setSuccessor(panel, [&buttons, name = QString::fromLatin1(c.named)] { return buttons[name]; });
        if (c.landing)
            KeyboardConventions::markLanding(buttons[QString::fromLatin1(c.landing)]);
        window.resize(400, 400);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        SorvelButton* going = buttons[QString::fromLatin1(c.going)];
        if (c.byAClick) {
            QTest::mouseClick(going, Qt::LeftButton);
        } else {
            // The learner's last input a key of theirs (one that does nothing here).
            KeyboardConventions::giveKeyboardWithRing(going);
            QTest::keyClick(going, Qt::Key_Escape);
        }
        ASSERT_TRUE(going->hasFocus());
        switch (c.how) {
        case How::deleted:
            buttons.remove(QString::fromLatin1(c.going));
            delete going;
            break;
        case How::hidden:
            going->hide();
            break;
        case How::areaDeleted:
            for (const char* name : {"A", "Going", "B"})
                buttons.remove(QString::fromLatin1(name));
            delete panel;
            break;
        }
        QWidget* focus = QApplication::focusWidget();
        EXPECT_EQ(focus ? focus->objectName() : QStringLiteral("nowhere"), QString::fromLatin1(c.expected));
        if (!focus)
            continue;
        EXPECT_EQ(KeyboardConventions::hasRing(focus), !c.byAClick);
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), focus) << "and it stays there";
    }
}

// A control that goes with the keyboard in a place whose next stop as the learner reads is a timed
// notice's Undo (a review's Show Answer hidden as the answer comes, its ratings turned off while a
// card is saved, the last rating's Undo still standing under them): the keyboard stays with the
// work, on the stop before it, never on the Undo a key meant for the next step would press. From
// inside the notice it goes where the learner came from, as any toast's does.
TEST_F(KeyboardSuccessors, WhatGoesBesideATimedNoticeNeverHandsTheKeyboardToItsAction)
{
    enum class Goes { hidden, turnedOff, fromTheNotice };
    const struct {
        const char* name;
        Goes goes;
        const char* expected;
    } cases[] = {
        {"the control hides", Goes::hidden, "Card"},
        {"its bar turns off", Goes::turnedOff, "Card"},
        {"the notice's own Undo goes", Goes::fromTheNotice, "Card"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto* row = new QHBoxLayout(&window);
        row->addWidget(new SorvelButton("Library", SorvelSecondaryButtonStyle{}));
        auto* place = new QWidget;
        KeyboardConventions::markPlace(place);
        auto* column = new QVBoxLayout(place);
        auto* card = new SorvelButton("Card", SorvelSecondaryButtonStyle{});
        auto* bar = new QWidget;
        auto* reveal = new SorvelButton("Show Answer", SorvelPrimaryButtonStyle{});
        KeyboardConventions::markLanding(reveal);
        (new QHBoxLayout(bar))->addWidget(reveal);
        auto* undo = new SorvelButton("Undo", SorvelTextButtonStyle{});
        auto* notice = new SorvelToast("Rated Good", undo);
        KeyboardConventions::holdWhileReached(notice, [](bool) {});
        column->addWidget(card);
        column->addWidget(bar);
        column->addWidget(notice);
        row->addWidget(place, 1);
        window.resize(600, 400);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        card->setFocus(Qt::TabFocusReason);
        QWidget* holder = c.goes == Goes::fromTheNotice ? static_cast<QWidget*>(undo) : reveal;
        KeyboardConventions::giveKeyboardWithRing(holder);
        ASSERT_TRUE(holder->hasFocus());
        switch (c.goes) {
        case Goes::hidden: reveal->hide(); break;
        case Goes::turnedOff: bar->setEnabled(false); break;
        case Goes::fromTheNotice: notice->hide(); break;
        }
        testing::settleOrFail();
        auto* focus = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
        ASSERT_NE(focus, nullptr);
        EXPECT_EQ(focus->text(), QString::fromLatin1(c.expected));
    }
}

} // namespace
} // namespace sorvel
