#include "SorvelDesignSystem/Keyboard/KeyboardTesting.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/Support/DatePickerConventions.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "support/Settle.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

// The focus ring: round whatever has the keyboard, however it came there, but a click; a field takes
// clicks on its whole chrome, which the ring goes round.
namespace sorvel {
namespace {

using KeyboardRing = testing::DesignSystemTest;

TEST_F(KeyboardRing, AFocusRingFollowsTabbingAndGoesWithAClick)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* field = new QLineEdit;
    SorvelFieldStyle* chrome = sorvelFieldStyle(field);
    auto* first = new SorvelButton("First", SorvelSecondaryButtonStyle{});
    auto* second = new SorvelButton("Second", SorvelSecondaryButtonStyle{});
    column->addWidget(chrome);
    column->addWidget(first);
    column->addWidget(second);
    window.resize(400, 300);
    window.show();
    QApplication::setActiveWindow(&window);
    const auto ring = [&] { return testing::shownRing(window); };

    second->setFocus(Qt::OtherFocusReason);
    field->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(ring(), nullptr) << "focus from a click has no ring";
    QTest::keyClick(field, Qt::Key_Tab);
    ASSERT_TRUE(first->hasFocus());
    ASSERT_NE(ring(), nullptr);
    EXPECT_TRUE(ring()->geometry().contains(first->geometry()));
    EXPECT_GT(ring()->geometry().width(), first->width()) << "drawn around the button, not inside it";

    // A button set off by contents margins is ringed round its shape, as one without them.
    second->setContentsMargins(0, 4, 0, 0);
    column->activate();
    const QRect around = ring()->geometry();
    const QRect shape = first->geometry();
    QTest::keyClick(first, Qt::Key_Tab);
    ASSERT_TRUE(second->hasFocus());
    const QRect within = second->contentsRect().translated(second->pos());
    EXPECT_EQ(ring()->geometry().topLeft() - within.topLeft(), around.topLeft() - shape.topLeft());
    EXPECT_EQ(ring()->geometry().size() - within.size(), around.size() - shape.size());
    QTest::keyClick(second, Qt::Key_Backtab);
    ASSERT_TRUE(first->hasFocus());

    QTest::keyClick(first, Qt::Key_Backtab);
    ASSERT_TRUE(field->hasFocus());
    ASSERT_NE(ring(), nullptr);
    EXPECT_TRUE(ring()->geometry().contains(chrome->geometry())) << "a field is ringed with its chrome";

    QTest::mouseClick(second, Qt::LeftButton);
    EXPECT_EQ(ring(), nullptr);
}

// A control its screen draws again (fresh data) while it has the ring takes the keyboard back under
// its name: the ring comes with it, as it comes with any control the program gives the keyboard.
// A window whose only themed part is a painted widget (no button, no field chrome) has the
// keyboard's rules too, whichever window came first in the program.
TEST_F(KeyboardRing, AWindowWithOnlyAThemedWidgetRingsTheKeyboard)
{
    QWidget window;
    window.resize(300, 200);
    auto* painted = new QWidget(&window);
    painted->setFocusPolicy(Qt::TabFocus);
    painted->setGeometry(40, 40, 60, 60);
    onThemeChange(painted, [painted] { painted->update(); });
    window.show();
    QApplication::setActiveWindow(&window);
    painted->setFocus(Qt::OtherFocusReason);
    testing::settleOrFail();
    ASSERT_NE(testing::shownRing(window), nullptr);
    EXPECT_TRUE(testing::shownRing(window)->geometry().contains(painted->geometry()));
}

TEST_F(KeyboardRing, AControlDrawnAgainUnderItsNameKeepsTheRing)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* first = new SorvelButton("First", SorvelSecondaryButtonStyle{});
    column->addWidget(first);
    const auto made = [&](const char* name) {
        auto* button = new SorvelButton(QString::fromLatin1(name), SorvelSecondaryButtonStyle{});
        button->setObjectName(QString::fromLatin1(name));
        column->addWidget(button);
        button->show();
        return button;
    };
    SorvelButton* row = made("screen.row");
    window.resize(400, 300);
    window.show();
    QApplication::setActiveWindow(&window);
    const auto ring = [&] { return testing::shownRing(window); };

    first->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(first, Qt::Key_Tab);
    ASSERT_TRUE(row->hasFocus());
    ASSERT_NE(ring(), nullptr);
    delete row;
    SorvelButton* again = made("screen.row");
    again->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    ASSERT_NE(ring(), nullptr) << "drawn again, ringed again";
    EXPECT_TRUE(ring()->geometry().contains(again->geometry()));

    delete again;
    SorvelButton* other = made("screen.other");
    other->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    ASSERT_NE(ring(), nullptr) << "another control";
    EXPECT_TRUE(ring()->geometry().contains(other->geometry()));
}

// Where the keyboard is shows however it came there (the program, a screen that handed it on, a
// key), except on a control the learner clicked into, until a key of theirs that is no typing and
// no chord; a page that took the keyboard as a whole hands it to its first control, and an area
// that waits for its controls shows no ring until the first comes and takes the keyboard.
TEST_F(KeyboardRing, TheKeyboardShowsWhereverItCameFromButAClick)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* field = new QLineEdit;
    column->addWidget(sorvelFieldStyle(field));
    auto* first = new SorvelButton("First", SorvelSecondaryButtonStyle{});
    auto* second = new SorvelButton("Second", SorvelSecondaryButtonStyle{});
    column->addWidget(first);
    column->addWidget(second);
    auto* page = new QWidget;
    page->setObjectName("page");
    auto* inPage = new QVBoxLayout(page);
    auto* onPage = new SorvelButton("On the page", SorvelSecondaryButtonStyle{});
    inPage->addWidget(onPage);
    column->addWidget(page);
    auto* waiting = new QWidget;
    waiting->setMinimumHeight(20);
    new QVBoxLayout(waiting);
    column->addWidget(waiting);
    window.resize(400, 400);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const auto ringedRound = [&](const QWidget* control) {
        const QWidget* ring = testing::shownRing(window);
        return ring && QRect(ring->mapTo(&window, QPoint()), ring->size()).contains(QRect(control->mapTo(&window, QPoint()), control->size()));
    };

    second->setFocus(Qt::OtherFocusReason);
    EXPECT_TRUE(ringedRound(second)) << "the program gave it the keyboard";
    QTest::mouseClick(first, Qt::LeftButton);
    ASSERT_TRUE(first->hasFocus());
    EXPECT_EQ(testing::shownRing(window), nullptr) << "clicked into";
    QTest::keyClick(first, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(testing::shownRing(window), nullptr) << "a chord is no key of the learner's";
    QTest::keyClick(first, Qt::Key_Space);
    EXPECT_TRUE(ringedRound(first)) << "a key shows where the keyboard is";

    QTest::mouseClick(field, Qt::LeftButton);
    ASSERT_TRUE(field->hasFocus());
    QTest::keyClicks(field, "typed");
    EXPECT_EQ(testing::shownRing(window), nullptr) << "typing into what was clicked";

    page->setFocus(Qt::OtherFocusReason);
    EXPECT_TRUE(QTest::qWaitFor([&] { return onPage->hasFocus(); }, 1000)) << "the page hands the keyboard on";
    EXPECT_TRUE(ringedRound(onPage));

    KeyboardConventions::landIn(waiting);
    ASSERT_TRUE(waiting->hasFocus());
    EXPECT_EQ(testing::shownRing(window), nullptr) << "an area holding the keyboard is no control";
    auto* come = new SorvelButton("Come", SorvelSecondaryButtonStyle{});
    waiting->layout()->addWidget(come);
    EXPECT_TRUE(QTest::qWaitFor([&] { return come->hasFocus(); }, 1000)) << "the first control to come takes it";
    EXPECT_TRUE(QTest::qWaitFor([&] { return ringedRound(come); }, 1000));

    // A sheet that holds the keyboard on purpose, on none of its controls, takes it neither by Tab
    // nor by a click: no ring goes round all of it, given it or pressed a key on.
    auto* sheet = new QWidget;
    sheet->setMinimumHeight(40);
    new QVBoxLayout(sheet);
    sheet->layout()->addWidget(new SorvelButton("In the sheet", SorvelSecondaryButtonStyle{}));
    KeyboardConventions::markHoldsKeyboard(sheet);
    column->addWidget(sheet);
    sheet->show();
    ASSERT_EQ(sheet->focusPolicy(), Qt::NoFocus);
    sheet->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(sheet->hasFocus());
    EXPECT_EQ(testing::shownRing(window), nullptr) << "the program gave it the keyboard";
    QTest::keyClick(sheet, Qt::Key_Space);
    EXPECT_EQ(testing::shownRing(window), nullptr) << "a key pressed on it";
    KeyboardConventions::giveKeyboardWithRing(sheet);
    EXPECT_EQ(testing::shownRing(window), nullptr) << "given the keyboard with a ring";

    // A date field whose calendar the keyboard opened and closed.
    DatePickerConventions::ensureInstalled();
    auto* date = new QDateEdit(QDate(2027, 1, 4));
    date->setCalendarPopup(true);
    column->addWidget(date);
    date->show();
    date->setFocus(Qt::TabFocusReason);
    QTest::keyClick(date, Qt::Key_F4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return date->calendarWidget()->isVisible(); }, 1000));
    QWidget* keys = QApplication::focusWidget();
    ASSERT_NE(keys, nullptr);
    QTest::keyClick(keys, Qt::Key_Right);
    QTest::keyClick(keys, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !date->calendarWidget()->isVisible(); }, 1000));
    QApplication::setActiveWindow(&window); // as a window manager gives it back
    ASSERT_TRUE(QTest::qWaitFor([&] { return date->hasFocus(); }, 1000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(ringedRound(date)) << "the date field after its calendar";
}

// The ring lies outside what it goes round: round a row that fills its box edge to edge, whose
// texts start at its corners, it crosses none of them; round a list's current row (a focus place)
// it goes round that row and follows it.
TEST_F(KeyboardRing, TheRingLiesOutsideTheControlAndFollowsAListsRow)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(24, 24, 24, 24);
    auto* row = new SorvelButton(QString(), SorvelPressedRowButtonStyle{});
    row->setMinimumHeight(40);
    auto* list = new QWidget;
    list->setFocusPolicy(Qt::StrongFocus);
    list->setFixedHeight(120);
    column->addWidget(row);
    column->addWidget(list);
    window.resize(300, 260);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    row->setFocus(Qt::OtherFocusReason);
    QWidget* ring = testing::shownRing(window);
    ASSERT_NE(ring, nullptr);
    QImage drawn(ring->size(), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    ring->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
    const QRect inside(row->mapTo(ring->parentWidget(), QPoint()) - ring->pos(), row->size());
    int across = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            across += drawn.rect().contains(x, y) && qAlpha(drawn.pixel(x, y)) > 0;
    EXPECT_EQ(across, 0) << "ring pixels inside the row";

    list->setFocus(Qt::OtherFocusReason);
    const auto ringIn = [&] {
        QWidget* shown = testing::shownRing(window);
        return shown ? QRect(list->mapFrom(&window, shown->mapTo(&window, QPoint())), shown->size()) : QRect();
    };
    const QRect first(0, 0, list->width(), 30);
    KeyboardConventions::setFocusPlace(list, first);
    EXPECT_TRUE(ringIn().contains(first));
    EXPECT_LT(ringIn().height(), 50) << "round the row, not the list";
    const QRect second(0, 30, list->width(), 30);
    KeyboardConventions::setFocusPlace(list, second);
    EXPECT_TRUE(ringIn().contains(second)) << "the ring follows the row";
    EXPECT_FALSE(ringIn().contains(first));
    EXPECT_EQ(KeyboardConventions::focusPlace(list), second);
}

// Every kind of row keeps the same room between its ring and its texts at its sides, whether its
// texts start at its edge (a pressed row, a list's current row) or inside its own padding.
TEST_F(KeyboardRing, EveryRowsRingKeepsTheSameRoomFromItsTexts)
{
    constexpr int room = 8;
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(24);
    const auto text = [] {
        auto* label = new QLabel(QStringLiteral("What is a cell?"));
        label->setFixedHeight(30);
        return label;
    };
    auto* pressed = new SorvelButton(QString(), SorvelPressedRowButtonStyle{});
    pressed->setContent(text());
    auto* action = new SorvelButton(QStringLiteral("Chat Settings"), SorvelActionRowButtonStyle{});
    auto* list = new QWidget;
    list->setFocusPolicy(Qt::StrongFocus);
    list->setFixedHeight(60);
    for (QWidget* w : {static_cast<QWidget*>(pressed), static_cast<QWidget*>(action), list})
        column->addWidget(w);
    window.resize(400, 360);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    const struct {
        const char* name;
        QWidget* control;
        std::function<QRect()> texts; // in the window
    } cases[] = {
        {"a pressed row", pressed, [&] { return QRect(pressed->content()->mapTo(&window, QPoint()), pressed->content()->size()); }},
        {"an action row", action, [&] { const QRect label = action->labelRect().toAlignedRect(); return QRect(action->mapTo(&window, label.topLeft()), label.size()); }},
        {"a list's current row", list, [&] { return QRect(list->mapTo(&window, QPoint()), QSize(list->width(), 30)); }},
    };
    KeyboardConventions::setFocusPlace(list, QRect(0, 0, list->width(), 30));
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        each.control->setFocus(Qt::OtherFocusReason);
        testing::settleOrFail();
        QWidget* ring = testing::shownRing(window);
        ASSERT_NE(ring, nullptr);
        const QRect drawn(ring->mapTo(&window, QPoint()), ring->size());
        const QRect texts = each.texts();
        // The stroke lies inside the ring's box.
        EXPECT_GE(texts.left() - (drawn.left() + 2), room) << "at the leading side";
        EXPECT_GE(drawn.right() - 2 - texts.right(), room) << "at the trailing side";
    }
}

// A window hidden as it goes (deleted, closed) hides the ringed control with it: the ring goes, and
// does not measure the control on the way, whose look may read parts of an owner already gone.
TEST_F(KeyboardRing, TheRingGoesWithAHiddenWindowWithoutMeasuringItsControl)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    int looks = 0;
    bool measuring = true;
    auto* row = new SorvelButton(QStringLiteral("A file"), SorvelButton::LookSource([&](const SorvelButton&) {
        if (!measuring)
            ++looks;
        ButtonLook look;
        look.rectangularFill = true;
        return look;
    }));
    column->addWidget(row);
    window.resize(300, 200);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    row->setFocus(Qt::TabFocusReason);
    testing::settleOrFail();
    ASSERT_NE(testing::shownRing(window), nullptr);

    measuring = false;
    window.hide();
    EXPECT_EQ(looks, 0) << "the ring measured its control as the window went";
    EXPECT_EQ(testing::shownRing(window), nullptr);
    measuring = true;
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    row->setFocus(Qt::TabFocusReason);
    testing::settleOrFail();
    EXPECT_NE(testing::shownRing(window), nullptr) << "the ring comes back with the window";
}

TEST_F(KeyboardRing, AFieldTakesClicksOnItsWholeChrome)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* field = new QLineEdit("hello");
    auto* other = new QLineEdit;
    SorvelFieldStyle* chrome = sorvelFieldStyle(field);
    column->addWidget(chrome);
    column->addWidget(other);
    column->addStretch(1);
    window.resize(400, 600);
    window.show();
    QApplication::setActiveWindow(&window);
    column->activate();
    EXPECT_EQ(chrome->height(), chrome->sizeHint().height()) << "no taller than the field and its padding";

    other->setFocus();
    field->setCursorPosition(0);
    // The right end of the padding, 2 points inside the chrome's bottom edge.
    QTest::mouseClick(chrome, Qt::LeftButton, {}, QPoint(chrome->width() - 3, chrome->height() - 2));
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(field->cursorPosition(), 5) << "the caret goes to the nearest point of the text";
    QTest::mouseClick(chrome, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(field->cursorPosition(), 0);
}

// A sheet, a sheet in a window of its own or a menu that the learner closes by a key (Escape, or
// Space or Return on its button or entry) gives the keyboard back to its opener with the ring round
// it at once, however it was opened; closed by a click, the opener shows none.
TEST_F(KeyboardRing, WhatWentByAKeyGivesItsOpenerTheRingAndByAClickNone)
{
    enum class Kind { sheet, dialog, menu };
    enum class Closing { escape, keyOnItsButton, clickOnItsButton };
    const struct {
        const char* what;
        Kind kind;
        bool openedByKey;
        Closing closing;
    } cases[] = {
        {"a sheet opened by a click, Escape", Kind::sheet, false, Closing::escape},
        {"a sheet opened by a click, Space on its button", Kind::sheet, false, Closing::keyOnItsButton},
        {"a sheet opened by a click, a click on its button", Kind::sheet, false, Closing::clickOnItsButton},
        {"a sheet opened by a key, a click on its button", Kind::sheet, true, Closing::clickOnItsButton},
        {"a dialog opened by a click, Escape", Kind::dialog, false, Closing::escape},
        {"a dialog opened by a click, Space on its button", Kind::dialog, false, Closing::keyOnItsButton},
        {"a dialog opened by a click, a click on its button", Kind::dialog, false, Closing::clickOnItsButton},
        {"a dialog opened by a key, a click on its button", Kind::dialog, true, Closing::clickOnItsButton},
        {"a menu opened by a click, Escape", Kind::menu, false, Closing::escape},
        {"a menu opened by a click, Return on its entry", Kind::menu, false, Closing::keyOnItsButton},
        {"a menu opened by a click, a click on its entry", Kind::menu, false, Closing::clickOnItsButton},
        {"a menu opened by a key, a click on its entry", Kind::menu, true, Closing::clickOnItsButton},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        column->addWidget(new SorvelButton("Before", SorvelSecondaryButtonStyle{}));
        auto* opener = new SorvelButton("Open", SorvelSecondaryButtonStyle{});
        column->addWidget(opener);
        window.resize(600, 500);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

        QPointer<QWidget> front;
        SorvelButton* done = nullptr;
        QMenu* menu = nullptr;
        QObject::connect(opener, &QAbstractButton::clicked, &window, [&] {
            switch (c.kind) {
            case Kind::sheet: {
                auto* sheet = new QWidget;
                done = new SorvelButton("Done", SorvelSecondaryButtonStyle{});
                (new QVBoxLayout(sheet))->addWidget(done);
                SorvelSheetHost* host = SorvelSheetHost::present(&window, sheet);
                QObject::connect(done, &QAbstractButton::clicked, host, &SorvelSheetHost::dismiss);
                front = host;
                break;
            }
            case Kind::dialog: {
                // A window of its own over the window (as the system's file dialog is).
                auto* dialog = new QDialog(&window);
                dialog->setWindowModality(Qt::WindowModal);
                dialog->setAttribute(Qt::WA_DeleteOnClose);
                done = new SorvelButton("Done", SorvelSecondaryButtonStyle{});
                (new QVBoxLayout(dialog))->addWidget(done);
                QObject::connect(done, &QAbstractButton::clicked, dialog, &QDialog::reject);
                dialog->open();
                front = dialog;
                break;
            }
            case Kind::menu:
                menu = new QMenu(&window);
                menu->setAttribute(Qt::WA_DeleteOnClose);
                menu->addAction(QStringLiteral("Done"));
                menu->popup(opener->mapToGlobal(QPoint(0, opener->height())));
                front = menu;
                break;
            }
        });
        if (c.openedByKey) {
            opener->setFocus(Qt::TabFocusReason);
            QTest::keyClick(opener, Qt::Key_Space);
        } else {
            QTest::mouseClick(opener, Qt::LeftButton);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return front && front->isVisible(); }, 1000));
        if (c.kind == Kind::dialog)
            ASSERT_TRUE(QTest::qWaitForWindowActive(front));
        if (done)
            ASSERT_TRUE(QTest::qWaitFor([&] { return done->hasFocus(); }, 1000)) << "it opens on its button";

        switch (c.closing) {
        case Closing::escape:
            QTest::keyClick(menu ? static_cast<QWidget*>(menu) : QApplication::focusWidget(), Qt::Key_Escape);
            break;
        case Closing::keyOnItsButton:
            if (menu) {
                QTest::keyClick(menu, Qt::Key_Down);
                QTest::keyClick(menu, Qt::Key_Return);
            } else {
                QTest::keyClick(done, Qt::Key_Space);
            }
            break;
        case Closing::clickOnItsButton:
            if (menu)
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().first()).center());
            else
                QTest::mouseClick(done, Qt::LeftButton);
            break;
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !front || !front->isVisible(); }, 1000));
        if (c.kind == Kind::dialog)
            window.activateWindow(); // as a window manager hands the activation back
        ASSERT_TRUE(QTest::qWaitFor([&] { return opener->hasFocus(); }, 1000)) << "the keyboard is back on the opener";
        QCoreApplication::processEvents();
        const bool byKey = c.closing != Closing::clickOnItsButton;
        EXPECT_EQ(KeyboardConventions::hasRing(opener), byKey);
        EXPECT_EQ(testing::shownRing(window) != nullptr, byKey);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A click that takes away the control holding the keyboard (a panel's hide button, a row's delete)
// hands it on without a ring, as a sheet closed by a click does: to Qt's next control, to the
// program's landing a turn later, also from a field the program had ringed and a button that takes
// no keyboard; pressed by a key, the one that takes it is ringed.
TEST_F(KeyboardRing, WhatAClickTakesAwayHandsTheKeyboardOnUnringedAndAKeyRinged)
{
    enum class Going { panelHidden, controlDeleted, landedLater, fromARingedField };
    const struct {
        const char* what;
        Going going;
        bool byKey;
    } cases[] = {
        {"a panel hidden by its button, clicked", Going::panelHidden, false},
        {"a panel hidden by its button, by Space", Going::panelHidden, true},
        {"a button that deletes itself, clicked", Going::controlDeleted, false},
        {"a button that deletes itself, by Space", Going::controlDeleted, true},
        {"a panel hidden and the screen's landing later, clicked", Going::landedLater, false},
        {"a panel hidden and the screen's landing later, by Space", Going::landedLater, true},
        {"a ringed field's panel hidden by a button that takes no keyboard, clicked", Going::fromARingedField, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* panel = new QWidget;
        auto* inPanel = new QVBoxLayout(panel);
        column->addWidget(panel);
        auto* leave = new SorvelButton("Hide", SorvelSecondaryButtonStyle{});
        inPanel->addWidget(leave);
        auto* field = new QLineEdit;
        inPanel->addWidget(field);
        auto* after = new SorvelButton("After", SorvelSecondaryButtonStyle{});
        column->addWidget(after);
        window.resize(400, 300);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QObject::connect(leave, &QAbstractButton::clicked, &window, [&, leave] {
            switch (c.going) {
            case Going::panelHidden:
            case Going::fromARingedField:
                panel->hide();
                break;
            case Going::controlDeleted:
                // The keyboard goes with it; the screen lands it once it has gone.
                QObject::connect(leave, &QObject::destroyed, after,
                                 [after] { QTimer::singleShot(0, after, [after] { after->setFocus(Qt::OtherFocusReason); }); });
                leave->deleteLater();
                break;
            case Going::landedLater:
                leave->clearFocus();
                panel->hide();
                QTimer::singleShot(0, after, [after] { after->setFocus(Qt::OtherFocusReason); });
                break;
            }
        });
        if (c.going == Going::fromARingedField) {
            leave->setFocusPolicy(Qt::NoFocus);
            field->setFocus(Qt::OtherFocusReason);
            ASSERT_TRUE(KeyboardConventions::hasRing(field));
        }
        if (c.byKey) {
            leave->setFocus(Qt::TabFocusReason);
            QTest::keyClick(leave, Qt::Key_Space);
        } else {
            QTest::mouseClick(leave, Qt::LeftButton);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return after->hasFocus(); }, 1000));
        QCoreApplication::processEvents();
        EXPECT_EQ(KeyboardConventions::hasRing(after), c.byKey);
        if (!c.byKey) {
            QTest::keyClick(after, Qt::Key_A);
            EXPECT_TRUE(KeyboardConventions::hasRing(after)) << "a key shows where the keyboard went";
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A part that changes under the keyboard hands it to what takes its place as it was held: ringed
// after a key, unringed after a click, ringed when parked where no Tab reaches or when the program
// picked the control; nothing when the keyboard was elsewhere.
TEST_F(KeyboardRing, AHandOverGivesTheKeyboardOnAsItWasHeld)
{
    enum class Held { byKey, byClick, parked, elsewhere };
    const struct {
        const char* what;
        Held held;
        bool picked;
        bool handed;
        bool ringed;
    } cases[] = {
        {"held after a key", Held::byKey, false, true, true},
        {"held after a click", Held::byClick, false, true, false},
        {"held after a click, the control picked by the program", Held::byClick, true, true, true},
        {"parked on the part", Held::parked, false, true, true},
        {"on a control outside the part", Held::elsewhere, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* part = new QWidget;
        part->setFocusPolicy(Qt::NoFocus);
        auto* inPart = new QVBoxLayout(part);
        auto* inside = new SorvelButton("Inside", SorvelSecondaryButtonStyle{});
        inPart->addWidget(inside);
        column->addWidget(part);
        auto* outside = new SorvelButton("Outside", SorvelSecondaryButtonStyle{});
        column->addWidget(outside);
        auto* next = new SorvelButton("Next", SorvelSecondaryButtonStyle{});
        column->addWidget(next);
        window.resize(400, 300);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        switch (c.held) {
        case Held::byKey:
            KeyboardConventions::giveKeyboardWithRing(inside);
            break;
        case Held::byClick:
            QTest::mouseClick(inside, Qt::LeftButton);
            break;
        case Held::parked:
            QTest::mouseClick(inside, Qt::LeftButton);
            part->setFocusPolicy(Qt::ClickFocus);
            part->setFocus(Qt::OtherFocusReason);
            break;
        case Held::elsewhere:
            KeyboardConventions::giveKeyboardWithRing(outside);
            break;
        }
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        const KeyboardConventions::KeyboardBefore keyboard(part);
        part->hide();
        EXPECT_EQ(keyboard.handTo(next, c.picked), c.handed);
        QCoreApplication::processEvents();
        if (c.handed) {
            EXPECT_TRUE(next->hasFocus());
            EXPECT_EQ(KeyboardConventions::hasRing(next), c.ringed);
        } else {
            EXPECT_FALSE(next->hasFocus());
        }
    }
}

} // namespace
} // namespace sorvel
