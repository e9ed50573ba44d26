#include "SorvelDesignSystem/Keyboard/KeyboardTesting.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedBox.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <vector>

// Parking: a control turned off while the learner works on it keeps the keyboard for when it is on.
namespace sorvel {
namespace {

using KeyboardParking = testing::DesignSystemTest;

// While a sheet's work runs its controls are disabled (a rename being saved); its keyboard stays in
// the sheet, and once they are enabled again (the save failed and says why) the keyboard is back
// on the control it was on, Tab goes round the sheet and Escape closes it.
TEST_F(KeyboardParking, ASheetKeepsTheKeyboardWhileItsControlsAreDisabledAndGivesItBackAfter)
{
    QWidget window;
    SorvelButton* below = testing::showWithTheKeyboardOnAButton(window);

    auto* sheet = new QWidget;
    auto* sheetColumn = new QVBoxLayout(sheet);
    auto* field = new QLineEdit;
    auto* cancel = new SorvelButton("Cancel", SorvelSecondaryButtonStyle{});
    auto* save = new SorvelButton("Save", SorvelPrimaryButtonStyle{});
    sheetColumn->addWidget(sorvelFieldStyle(field));
    sheetColumn->addWidget(cancel);
    sheetColumn->addWidget(save);
    sheet->setFocusProxy(field);
    bool dismissed = false;
    SorvelSheetHost* host = SorvelSheetHost::present(&window, sheet, [&] { dismissed = true; });
    ASSERT_TRUE(field->hasFocus());
    const auto inSheet = [&] {
        QWidget* focus = QApplication::focusWidget();
        return focus && (focus == host || host->isAncestorOf(focus));
    };

    // Saving: everything disabled, in the order a screen does it.
    host->setInteractiveDismissDisabled(true);
    for (QWidget* control : {static_cast<QWidget*>(field), static_cast<QWidget*>(cancel), static_cast<QWidget*>(save)})
        control->setEnabled(false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(inSheet()) << "the keyboard stays in the sheet while its work runs";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(inSheet()) << "Tab does not leave for the page under the scrim";

    // The save failed: all enabled again.
    for (QWidget* control : {static_cast<QWidget*>(field), static_cast<QWidget*>(cancel), static_cast<QWidget*>(save)})
        control->setEnabled(true);
    host->setInteractiveDismissDisabled(false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(field->hasFocus()) << "the keyboard is back on the field it was on";
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(inSheet()) << "Tab " << i + 1 << " goes round the sheet";
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(dismissed) << "Escape closes it";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(below->hasFocus()) << "the focus is back where it was";
}

// A control turned off while it has the keyboard (Choose PDFs during an upload) keeps it: once it
// is on again it has it back, with its ring; Tab meanwhile goes on from where it stands.
TEST_F(KeyboardParking, AControlTurnedOffKeepsTheKeyboardAndTakesItBackOnceOn)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* top = new SorvelButton("Top", SorvelSecondaryButtonStyle{});
    auto* page = new QWidget;
    auto* inside = new QVBoxLayout(page);
    auto* choose = new SorvelButton("Choose PDFs", SorvelSecondaryButtonStyle{});
    auto* after = new SorvelButton("After", SorvelSecondaryButtonStyle{});
    inside->addWidget(choose);
    inside->addWidget(after);
    column->addWidget(top);
    column->addWidget(page);
    KeyboardConventions::keepKeyboardWhileOff(choose);
    window.resize(300, 300);
    window.show();
    QApplication::setActiveWindow(&window);
    top->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(top, Qt::Key_Tab);
    ASSERT_TRUE(choose->hasFocus());

    choose->setEnabled(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), page) << "held where Choose PDFs stands";
    choose->setEnabled(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(choose->hasFocus());
    EXPECT_TRUE(KeyboardConventions::hasRing(choose));

    // Moved on by the learner meanwhile: it stays where the learner put it.
    choose->setEnabled(false);
    QCoreApplication::processEvents();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(after->hasFocus());
    choose->setEnabled(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(after->hasFocus());
}

// A decision sent turns its card's buttons off, the keyboard waiting in the card for Confirm; the
// card is decided before the answer comes and shows Undo, off until the decision's answer, where
// Confirm stood. The keyboard waits for Undo instead and has it, ringed, once Undo is on; a learner
// who moved it meanwhile keeps it where they put it, and an Undo that does not keep the keyboard
// while off is not waited for.
TEST_F(KeyboardParking, AControlThatGoesWhileTheKeyboardWaitsForItHandsTheWaitToTheOneInItsPlace)
{
    struct Case {
        const char* name;
        bool undoKeepsIt;
        bool learnerMovesOn;
        QString expected;
    };
    for (const Case& c : {Case{"Undo in its place", true, false, QStringLiteral("undo")},
                          Case{"moved on by the learner", true, true, QStringLiteral("outside")},
                          Case{"an Undo that keeps nothing", false, false, QString()}}) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* outside = new SorvelButton("Outside", SorvelSecondaryButtonStyle{});
        outside->setObjectName(QStringLiteral("outside"));
        auto* footer = new SorvelKeyedBox;
        column->addWidget(outside);
        column->addWidget(footer);
        column->addStretch(1);
        bool working = false;
        const auto make = [&](const QString& key) -> QWidget* {
            auto* button = new SorvelButton(key, SorvelSecondaryButtonStyle{});
            button->setObjectName(key);
            if (key != u"cancel" && (key != u"undo" || c.undoKeepsIt))
                KeyboardConventions::keepKeyboardWhileOff(button);
            button->setEnabled(!working);
            return button;
        };
        const auto show = [&](const QList<QString>& keys) {
            footer->setRows(keys, [&, keys](qsizetype index) { return make(keys[index]); }, [&](QWidget* row, qsizetype) {
                row->setEnabled(!working);
                return true;
            });
        };
        show({QStringLiteral("confirm"), QStringLiteral("cancel")});
        window.resize(300, 300);
        window.show();
        QApplication::setActiveWindow(&window);
        auto* confirm = footer->row<SorvelButton>(QStringLiteral("confirm"));
        KeyboardConventions::giveKeyboardWithRing(confirm);
        ASSERT_TRUE(confirm->hasFocus());

        // Sent: Cancel goes off first, Confirm, with the keyboard, last.
        working = true;
        footer->row<QWidget>(QStringLiteral("cancel"))->setEnabled(false);
        confirm->setEnabled(false);
        QCoreApplication::processEvents();
        ASSERT_EQ(KeyboardConventions::controlWaitingForTheKeyboard(), confirm);
        // Decided while the answer is on its way.
        show({QStringLiteral("status"), QStringLiteral("undo")});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        if (c.learnerMovesOn)
            outside->setFocus(Qt::MouseFocusReason);
        // The answer: the card's controls on again.
        working = false;
        show({QStringLiteral("status"), QStringLiteral("undo")});
        QCoreApplication::processEvents();
        QWidget* focus = QApplication::focusWidget();
        if (c.expected.isEmpty()) {
            EXPECT_NE(focus, footer->rowWidget(QStringLiteral("undo"))) << "an Undo that keeps nothing is not waited for";
            continue;
        }
        ASSERT_NE(focus, nullptr) << "the keyboard is nowhere";
        EXPECT_EQ(focus->objectName(), c.expected) << "the keyboard is on " << focus->metaObject()->className();
        if (!c.learnerMovesOn)
            EXPECT_TRUE(KeyboardConventions::hasRing(focus)) << "it was ringed";
    }
}

// A window behind a dialog hears nothing of its keyboard: Qt drops or moves its focus as a control
// there turns off (the upload the dialog started). When the window is back, the keyboard is where
// it would be had the window been active all along: a control kept while off has it back, ringed,
// once on; one turned off alone hands it to the control beside it. Whether the control is on
// again before or after the window comes back does not matter.
TEST_F(KeyboardParking, AControlTurnedOffBehindADialogHasTheKeyboardWhereItWouldInAnActiveWindow)
{
    struct Case {
        const char* name;
        bool keptWhileOff;
        bool onBeforeTheWindowIsBack;
    };
    for (const Case c : {Case{"kept, on first", true, true}, Case{"kept, window first", true, false},
                         Case{"alone, on first", false, true}, Case{"alone, window first", false, false}}) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        auto* choose = new SorvelButton("Choose PDFs", SorvelSecondaryButtonStyle{});
        auto* beside = new SorvelButton("Beside", SorvelSecondaryButtonStyle{});
        line->addWidget(choose);
        line->addWidget(beside);
        column->addWidget(new SorvelButton("Top", SorvelSecondaryButtonStyle{}));
        column->addWidget(row);
        if (c.keptWhileOff)
            KeyboardConventions::keepKeyboardWhileOff(choose);
        window.resize(300, 300);
        window.show();
        QApplication::setActiveWindow(&window);
        KeyboardConventions::giveKeyboardWithRing(choose);
        ASSERT_TRUE(choose->hasFocus());

        QWidget dialog;
        dialog.resize(200, 100);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        ASSERT_FALSE(window.isActiveWindow());
        choose->setEnabled(false);
        QCoreApplication::processEvents();
        if (c.onBeforeTheWindowIsBack)
            choose->setEnabled(true);
        dialog.hide();
        QApplication::setActiveWindow(&window);
        QCoreApplication::processEvents();
        if (!c.onBeforeTheWindowIsBack) {
            choose->setEnabled(true);
            QCoreApplication::processEvents();
        }
        QWidget* expected = c.keptWhileOff ? choose : beside;
        ASSERT_NE(QApplication::focusWidget(), nullptr) << "the keyboard is nowhere";
        EXPECT_EQ(QApplication::focusWidget(), expected) << "the keyboard is on " << QApplication::focusWidget()->objectName().toStdString();
        EXPECT_TRUE(KeyboardConventions::hasRing(QApplication::focusWidget()));
    }
}

// A row turned off as a whole while its "…" has the keyboard (its file being deleted), then a
// sheet over the window (the refusal) and the row on again: whichever of these ends first, and
// whether the keyboard meanwhile is nowhere, in the row's area, or on the next row (where the
// window's own rule puts a keyboard gone nowhere), the "…" has it back, ringed, once the sheet has
// gone.
TEST_F(KeyboardParking, ARowTurnedOffAndASheetOverItGiveTheKeyboardBackToItsControlInAnyOrder)
{
    enum Step { off, standIn, settle, sheet, on, dismiss };
    const struct {
        const char* name;
        std::vector<Step> steps;
    } orders[] = {
        {"the area takes it, the sheet comes, the row is on, the sheet goes", {off, settle, sheet, settle, on, settle, dismiss}},
        {"the sheet comes while the next row stands in", {off, standIn, sheet, settle, on, settle, dismiss}},
        {"the sheet comes and the row is on in one turn", {off, standIn, sheet, on, settle, dismiss}},
        {"the row is on while the next row stands in, then the sheet", {off, standIn, on, settle, sheet, settle, dismiss}},
        {"the next row stood in, the area took it, the row is on, then the sheet", {off, standIn, settle, on, sheet, dismiss}},
        {"the sheet goes while the row is still off", {off, sheet, settle, dismiss, settle, on}},
    };
    for (const auto& order : orders) {
        SCOPED_TRACE(order.name);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        const auto addRow = [&](const char* title) {
            auto* padded = new QWidget;
            auto* outer = new QVBoxLayout(padded);
            auto* row = new QWidget;
            auto* line = new QHBoxLayout(row);
            auto* main = new SorvelButton(title, SorvelSecondaryButtonStyle{});
            auto* more = new SorvelButton("…", SorvelSecondaryButtonStyle{});
            line->addWidget(main);
            line->addWidget(more);
            outer->addWidget(row);
            column->addWidget(padded);
            KeyboardConventions::keepKeyboardWhileOff(more);
            return std::pair{row, more};
        };
        const auto [row, more] = addRow("First file");
        QWidget* next = addRow("Second file").first->findChild<SorvelButton*>();
        window.resize(400, 300);
        window.show();
        QApplication::setActiveWindow(&window);
        more->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(more->hasFocus());

        SorvelSheetHost* host = nullptr;
        for (const Step step : order.steps) {
            switch (step) {
            case off:
                row->setEnabled(false);
                break;
            case standIn:
                next->setFocus(Qt::OtherFocusReason);
                break;
            case settle:
                QCoreApplication::processEvents();
                break;
            case sheet: {
                auto* alert = new QWidget;
                auto* inside = new QVBoxLayout(alert);
                inside->addWidget(new SorvelButton("OK", SorvelPrimaryButtonStyle{}));
                host = SorvelSheetHost::present(&window, alert);
                break;
            }
            case on:
                row->setEnabled(true);
                break;
            case dismiss:
                ASSERT_NE(QApplication::focusWidget(), nullptr);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                ASSERT_TRUE(host->isDismissing());
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                break;
            }
        }
        QCoreApplication::processEvents();
        EXPECT_TRUE(more->hasFocus()) << "the keyboard is on " << (QApplication::focusWidget() ? qPrintable(QApplication::focusWidget()->metaObject()->className()) : "nothing");
        EXPECT_TRUE(KeyboardConventions::hasRing(more));
    }
}

} // namespace
} // namespace sorvel
