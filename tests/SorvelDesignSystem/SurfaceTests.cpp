#include "DesignSystemTesting.h"
#include "support/QtFileDialogDriver.h"
#include "support/Settle.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/Support/FileDialogs.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/MenuPlacement.h"
#include "SorvelDesignSystem/Support/DatePickerConventions.h"
#include "SorvelDesignSystem/Support/PageLayout.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/ChromeBars.h"
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"
#include "SorvelDesignSystem/Surfaces/SorvelCallout.h"
#include "SorvelDesignSystem/Surfaces/SorvelScrim.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheet.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheetBar.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelDesignSystem/Surfaces/SorvelToastSlot.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/ApplicationStyle.h"
#include "SorvelDesignSystem/Theme/Elevation.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QTemporaryDir>
#include <QTreeView>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScopeGuard>
#include <QScreen>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleFactory>
#include <QDateEdit>
#include <QCalendarWidget>
#include <QTest>
#include <QToolButton>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <utility>
#include <vector>

namespace sorvel {
namespace {

using SurfaceTest = testing::DesignSystemTest;
using testing::processEventsUntil;
namespace C = Theme::Colors;
using Theme::ColorScheme;

// The app's questions and alerts are sheets of the window they are asked over, on the one sheet
// road: a scrim over the whole window, the sheet inside it, no window of their own; each answer runs
// its own callback once.
TEST_F(SurfaceTest, QuestionsAndAlertsAreSheetsOfTheirWindowOverAScrim)
{
    QWidget window;
    window.resize(600, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto windows = [] {
        int shown = 0;
        for (QWidget* top : QApplication::topLevelWidgets())
            shown += top->isVisible() ? 1 : 0;
        return shown;
    };
    const int before = windows();
    int confirmed = 0, dismissed = 0, read = 0;
    for (const bool confirm : {true, false}) {
        SCOPED_TRACE(confirm ? "confirmed" : "dismissed by Escape");
        QPointer<SorvelSheetHost> question = askToConfirm(&window, QStringLiteral("test.question"), QStringLiteral("Delete conversation?"),
                                                          QStringLiteral("Delete"), [&] { ++confirmed; }, [&] { ++dismissed; });
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->parentWidget(), &window);
        EXPECT_EQ(question->geometry(), window.rect()) << "the scrim covers the whole window";
        EXPECT_TRUE(window.rect().contains(question->sheetGeometry()));
        EXPECT_EQ(windows(), before) << "a window of its own";
        auto* title = window.findChild<ThemedText*>(QStringLiteral("test.question.title"));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), QStringLiteral("Delete conversation?"));
        if (confirm)
            QTest::mouseClick(window.findChild<QAbstractButton*>(QStringLiteral("test.question.confirm")), Qt::LeftButton);
        else
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_EQ(SorvelSheetHost::topmost(&window), nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(question.isNull());
    }
    EXPECT_EQ(confirmed, 1);
    EXPECT_EQ(dismissed, 1);

    QPointer<SorvelSheetHost> alert = showSorvelAlert(&window, QStringLiteral("test.alert"), QStringLiteral("Saved elsewhere."), [&] { ++read; });
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->geometry(), window.rect());
    EXPECT_EQ(window.findChild<ThemedText*>(QStringLiteral("test.alert.title"))->text(), QStringLiteral("Saved elsewhere."));
    QTest::mouseClick(window.findChild<QAbstractButton*>(QStringLiteral("test.alert.ok")), Qt::LeftButton);
    EXPECT_EQ(SorvelSheetHost::topmost(&window), nullptr);
    EXPECT_EQ(read, 1);
}

// A sheet's own Escape (a step back, a question before its work goes) runs wherever the keyboard
// is, on one of its controls or on the host itself (where a click that hid the focused control
// leaves it); only an Escape the sheet leaves dismisses it, once.
TEST_F(SurfaceTest, EscapeGoesToTheSheetFirstWhereverTheKeyboardIs)
{
    class EscapeTaker final : public QWidget {
    public:
        // Counts into `taken`, which outlives the sheet: one the host dismisses is deleted with it.
        EscapeTaker(bool takes, int& taken) : takes_(takes), taken_(taken)
        {
            auto* layout = new QVBoxLayout(this);
            auto* field = new QPushButton(QStringLiteral("Control"));
            field->setObjectName(QStringLiteral("test.control"));
            layout->addWidget(field);
        }
    protected:
        void keyPressEvent(QKeyEvent* event) override
        {
            if (takes_ && event->key() == Qt::Key_Escape) {
                ++taken_;
                return event->accept();
            }
            QWidget::keyPressEvent(event);
        }

    private:
        bool takes_;
        int& taken_;
    };
    QWidget window;
    window.resize(600, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    for (const bool onHost : {true, false})
        for (const bool takes : {true, false}) {
            SCOPED_TRACE(std::string(onHost ? "on the host" : "on a control") + (takes ? ", taken" : ", left"));
            int taken = 0;
            auto* sheet = new EscapeTaker(takes, taken);
            int dismissed = 0;
            QPointer<SorvelSheetHost> host = SorvelSheetHost::present(&window, sheet, [&] { ++dismissed; });
            if (onHost)
                host->setFocus(Qt::OtherFocusReason);
            else
                sheet->findChild<QWidget*>(QStringLiteral("test.control"))->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(processEventsUntil([&] { return QApplication::focusWidget() == (onHost ? host.data() : sheet->findChild<QWidget*>(QStringLiteral("test.control"))); }));
            QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
            EXPECT_EQ(taken, takes ? 1 : 0);
            EXPECT_EQ(dismissed, takes ? 0 : 1);
            if (host)
                host->dismiss();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
}

// A click on a part of a sheet that takes no keyboard (a mark drawn over a picture, a field turned
// off, a plain text) or on the scrim beside it leaves the keyboard on the sheet's control that had
// it, never on the host itself, where it would ring the whole window.
TEST_F(SurfaceTest, AClickOnWhatTakesNoKeyboardLeavesItOnTheSheetsControl)
{
    QWidget window;
    window.resize(600, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* sheet = new QWidget;
    auto* layout = new QVBoxLayout(sheet);
    auto* control = new QPushButton(QStringLiteral("Control"));
    auto* mark = new QPushButton(QStringLiteral("Mark"));
    mark->setFocusPolicy(Qt::NoFocus);
    auto* off = new QLineEdit;
    off->setEnabled(false);
    auto* text = new QLabel(QStringLiteral("Some words"));
    for (QWidget* part : {static_cast<QWidget*>(control), static_cast<QWidget*>(mark), static_cast<QWidget*>(off),
                          static_cast<QWidget*>(text)})
        layout->addWidget(part);
    QPointer<SorvelSheetHost> host = SorvelSheetHost::present(&window, sheet);
    ASSERT_NE(host, nullptr);
    const std::vector<std::pair<const char*, std::function<void()>>> clicks = {
        {"a control that takes no keyboard", [&] { QTest::mouseClick(mark, Qt::LeftButton); }},
        {"a field turned off", [&] { QTest::mouseClick(off, Qt::LeftButton); }},
        {"a plain text", [&] { QTest::mouseClick(text, Qt::LeftButton); }},
        {"the scrim beside the sheet", [&] { QTest::mouseClick(host, Qt::LeftButton, {}, QPoint(4, 4)); }},
    };
    for (const auto& [where, clickIt] : clicks) {
        SCOPED_TRACE(where);
        control->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(processEventsUntil([&] { return QApplication::focusWidget() == control; }));
        clickIt();
        testing::settleOrFail();
        EXPECT_EQ(QApplication::focusWidget(), control)
            << "on " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    }
    host->dismiss();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A control of a sheet turned off under the keyboard leaves it on the host while the sheet's work
// runs; when the control goes instead of coming back on (its page left for another), the keyboard
// goes on into the sheet, to the page that came, not staying on the host.
TEST_F(SurfaceTest, AControlTurnedOffThenGoneHandsTheHostsKeyboardOnIntoTheSheet)
{
    QWidget window;
    window.resize(600, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    for (const bool marked : {true, false}) {
        SCOPED_TRACE(marked ? "the page that comes marks its landing" : "it marks none");
        auto* sheet = new QWidget;
        auto* layout = new QVBoxLayout(sheet);
        auto* first = new QWidget;
        auto* firstLayout = new QVBoxLayout(first);
        auto* working = new QPushButton(QStringLiteral("Working"));
        firstLayout->addWidget(working);
        auto* next = new QWidget;
        auto* nextLayout = new QVBoxLayout(next);
        auto* other = new QPushButton(QStringLiteral("Other"));
        auto* done = new QPushButton(QStringLiteral("Done"));
        nextLayout->addWidget(other);
        nextLayout->addWidget(done);
        if (marked)
            KeyboardConventions::markLanding(done);
        next->hide();
        layout->addWidget(first);
        layout->addWidget(next);
        QPointer<SorvelSheetHost> host = SorvelSheetHost::present(&window, sheet);
        working->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(processEventsUntil([&] { return QApplication::focusWidget() == working; }));
        working->setEnabled(false);
        testing::settleOrFail();
        ASSERT_EQ(QApplication::focusWidget(), host.data()) << "the host holds it while the work runs";
        first->hide();
        next->show();
        testing::settleOrFail();
        EXPECT_EQ(QApplication::focusWidget(), marked ? static_cast<QWidget*>(done) : static_cast<QWidget*>(other))
            << "on " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
        host->dismiss();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A sheet with a title shows it inside, over a scrim covering the window, with no window of its
// own; a sheet that grows past the window scrolls inside it; the close button dismisses it.
TEST_F(SurfaceTest, ATitledSheetShowsItsTitleInsideAndStaysInsideItsWindow)
{
    QWidget window;
    window.resize(900, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto windows = [] {
        int shown = 0;
        for (QWidget* top : QApplication::topLevelWidgets())
            shown += top->isVisible() ? 1 : 0;
        return shown;
    };
    const int before = windows();
    for (const int contentHeight : {120, 2000}) {
        SCOPED_TRACE(contentHeight);
        auto* content = new QWidget;
        content->setMinimumHeight(contentHeight);
        int dismissed = 0;
        QPointer<SorvelSheetHost> host = presentTitledSheet(&window, QStringLiteral("test.sheet"),
                                                            QStringLiteral("Finish 3.3 Cell organelles by"), content, [&] { ++dismissed; });
        ASSERT_NE(host, nullptr);
        EXPECT_EQ(windows(), before) << "a window of its own";
        EXPECT_EQ(host->geometry(), window.rect()) << "the scrim covers the whole window";
        EXPECT_EQ(host->sheet()->objectName(), QStringLiteral("test.sheet"));
        auto* title = host->sheet()->findChild<ThemedText*>(QStringLiteral("sheet.title"));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), QStringLiteral("Finish 3.3 Cell organelles by"));
        EXPECT_TRUE(title->isVisible());
        EXPECT_TRUE(window.rect().contains(host->sheetGeometry()));
        if (contentHeight < 200)
            EXPECT_LT(host->sheetGeometry().height(), window.height() / 2) << "a short sheet takes its content's height";
        QTest::mouseClick(host->sheet()->findChild<QAbstractButton*>(QStringLiteral("sheet.close")), Qt::LeftButton);
        EXPECT_EQ(dismissed, 1);
        EXPECT_EQ(SorvelSheetHost::topmost(&window), nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(host.isNull());
    }
}

// A sheet that marks no main control lands on its first control that does not close it (a Space or
// Return meant for the sheet would close it there); a sheet of nothing but its close lands there.
TEST_F(SurfaceTest, ASheetLandsOnItsFirstControlNotOnItsClose)
{
    QWidget window;
    window.resize(900, 600);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const auto content = [](bool withControl) {
        auto* widget = new QWidget;
        auto* column = new QVBoxLayout(widget);
        column->addWidget(new QLabel(QStringLiteral("Pick what to add")));
        if (withControl) {
            auto* pick = new SorvelButton(QStringLiteral("Demo.pdf"), SorvelSecondaryButtonStyle{});
            pick->setObjectName(QStringLiteral("test.pick"));
            column->addWidget(pick);
        }
        return widget;
    };
    const struct {
        const char* name;
        bool withControl;
        bool peek;
        const char* lands;
    } cases[] = {
        {"a titled sheet", true, false, "test.pick"},
        {"a titled sheet of its close alone", false, false, "sheet.close"},
        {"a peek sheet", true, true, "test.pick"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        QPointer<SorvelSheetHost> host;
        if (each.peek)
            host = SorvelSheetHost::present(&window, new SorvelPeekSheet(QStringLiteral("Add to context"), std::nullopt, content(each.withControl)));
        else
            host = presentTitledSheet(&window, QStringLiteral("test.sheet"), QStringLiteral("Add to context"), content(each.withControl), [] {});
        ASSERT_NE(host, nullptr);
        EXPECT_TRUE(processEventsUntil([&] { return QApplication::focusWidget() && host->isAncestorOf(QApplication::focusWidget()); }));
        QWidget* focus = QApplication::focusWidget();
        EXPECT_EQ(focus ? focus->objectName() : QString(), QString::fromUtf8(each.lands));
        host->dismiss();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The rows a sheet's read brings come after it opened on its close: the first takes the keyboard.
    auto* later = content(false);
    QPointer<SorvelSheetHost> host = presentTitledSheet(&window, QStringLiteral("test.sheet"), QStringLiteral("Add to context"), later, [] {});
    ASSERT_TRUE(processEventsUntil([] { return QApplication::focusWidget() != nullptr; }));
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("sheet.close"));
    auto* row = new SorvelButton(QStringLiteral("Demo.pdf"), SorvelSecondaryButtonStyle{});
    row->setObjectName(QStringLiteral("test.pick"));
    later->layout()->addWidget(row);
    EXPECT_TRUE(processEventsUntil([&] { return row->hasFocus(); })) << "the keyboard stays on "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : std::string("nothing"));
    host->dismiss();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A sheet with its own header bar lands past the bar's ways out (its Cancel and its Done) on what
// the learner acts on, and on an action the bar leads with; its Done dismisses the sheet unless it
// is given its own action; a sheet of its bar alone lands on Done.
TEST_F(SurfaceTest, ASheetsOwnBarLandsPastItsWaysOutAndItsDoneEndsTheSheet)
{
    QWidget window;
    window.resize(900, 600);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    enum class Leads { nothing, wayOut, action };
    const struct {
        const char* name;
        Leads leads;
        bool withField;
        bool ownDone;
        const char* lands;
        bool doneLeads = false;
        bool trails = false;
    } cases[] = {
        {"a bar over a field", Leads::nothing, true, false, "test.field"},
        {"a Cancel, the title and Done over a field", Leads::wayOut, true, false, "test.field"},
        {"an action that stays in the sheet", Leads::action, true, true, "test.leading"},
        {"the bar alone", Leads::nothing, false, true, "test.done"},
        {"a Close that leads, a Back after it, over a field", Leads::wayOut, true, false, "test.field", true},
        {"a Close that leads and an action after the title", Leads::nothing, true, true, "test.trailing", true, true},
        {"an action on each side, Done at the end", Leads::action, true, false, "test.leading", false, true},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        int ownDones = 0;
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        auto* bar = new SorvelSheetBar({.title = QStringLiteral("Filter"),
                                        .doneText = QStringLiteral("Done"),
                                        .doneName = QStringLiteral("test.done"),
                                        .onDone = each.ownDone ? std::function<void()>([&] { ++ownDones; }) : std::function<void()>(),
                                        .doneLeads = each.doneLeads});
        if (each.trails) {
            auto* trailing = new SorvelButton(QStringLiteral("Copy"), SorvelTextButtonStyle{});
            trailing->setObjectName(QStringLiteral("test.trailing"));
            bar->addTrailingAction(trailing);
        }
        if (each.leads != Leads::nothing) {
            auto* leading = new SorvelButton(QStringLiteral("Cancel"), SorvelTextButtonStyle{});
            leading->setObjectName(QStringLiteral("test.leading"));
            if (each.leads == Leads::wayOut)
                bar->addLeadingWayOut(leading);
            else
                bar->addLeadingAction(leading);
        }
        column->addWidget(bar);
        if (each.withField) {
            auto* field = new QLineEdit;
            field->setObjectName(QStringLiteral("test.field"));
            column->addWidget(field);
        }
        QPointer<SorvelSheetHost> host = SorvelSheetHost::present(&window, content);
        ASSERT_NE(host, nullptr);
        EXPECT_TRUE(processEventsUntil([&] { return QApplication::focusWidget() && host->isAncestorOf(QApplication::focusWidget()); }));
        QWidget* focus = QApplication::focusWidget();
        EXPECT_EQ(focus ? focus->objectName() : QString(), QString::fromUtf8(each.lands));
        if (auto* leading = bar->findChild<QWidget*>(QStringLiteral("test.leading"))) {
            leading->setFocus(Qt::TabFocusReason);
            QTest::keyClick(leading, Qt::Key_Tab);
            if (!each.doneLeads && !each.trails)
                EXPECT_EQ(QApplication::focusWidget(), bar->done()) << "Tab does not go as the bar reads";
        }
        // Tab walks the bar's buttons as they stand, from its start to its end.
        QList<QWidget*> buttons;
        for (auto* button : bar->findChildren<SorvelButton*>())
            buttons << button;
        std::sort(buttons.begin(), buttons.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
        ASSERT_EQ(buttons.size(), 1 + (each.leads != Leads::nothing) + each.trails);
        EXPECT_EQ(each.doneLeads ? buttons.front() : buttons.back(), bar->done()) << "Done stands at the wrong end";
        buttons.front()->setFocus(Qt::TabFocusReason);
        for (qsizetype i = 1; i < buttons.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), buttons[i]) << "Tab leaves the bar's order at its button " << i;
        }

        QTest::mouseClick(bar->done(), Qt::LeftButton, {}, bar->done()->rect().center());
        if (each.ownDone) {
            EXPECT_EQ(ownDones, 1);
            testing::settleOrFail();
            EXPECT_TRUE(host && host->isVisible()) << "its own Done also dismissed the sheet";
            host->dismiss();
        } else {
            EXPECT_TRUE(processEventsUntil([&] { return !host || !host->isVisible(); })) << "Done left the sheet open";
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A centred title stands in the middle of its bar whatever each side holds, and stays there as a
// side's button shows later; one that fits only off the middle stands whole beside the wider side;
// a longer one is cut to one line, neither widening the bar nor growing it.
TEST_F(SurfaceTest, ASheetBarsCentredTitleStandsInTheMiddleWhateverItsSidesHold)
{
    enum class Stands { inTheMiddle, wholeOffIt, cut };
    const struct {
        const char* name;
        QStringList leading;
        int trailingButtons;
        bool doneLeads;
        bool subtitled;
        bool leadingShowsLater;
        const char* title;
        int width;
        Stands stands;
    } cases[] = {
        {"two steps before it, Close after", {QStringLiteral("<"), QStringLiteral(">")}, 0, false, true, false, "Biology.pdf", 600, Stands::inTheMiddle},
        {"a Close that leads, nothing after", {}, 0, true, false, false, "Talk to the team", 600, Stands::inTheMiddle},
        {"a Close and an action before it", {QStringLiteral("Past chats")}, 0, true, false, false, "Ask about this PDF", 600, Stands::inTheMiddle},
        {"a Back that shows once a level opens", {QStringLiteral("Back")}, 0, false, false, true, "Add to context", 600, Stands::inTheMiddle},
        {"a title that fits only off the middle", {QStringLiteral("Past chats"), QStringLiteral("Earlier")}, 0, true, false, false,
         "Ask about this PDF", 480, Stands::wholeOffIt},
        {"a title longer than its room", {QStringLiteral("Back")}, 1, false, true, false,
         "A very long file name that could never fit in the bar of a sheet of this width at all.pdf", 420, Stands::cut},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* bar = new SorvelSheetBar({.title = QString::fromUtf8(each.title),
                                        .doneText = QStringLiteral("Close"),
                                        .doneName = QStringLiteral("test.done"),
                                        .centresTitle = true,
                                        .doneLeads = each.doneLeads,
                                        .subtitled = each.subtitled});
        if (bar->subtitle())
            bar->subtitle()->setText(QStringLiteral("12 cards"));
        QList<QWidget*> leading;
        for (const QString& text : each.leading) {
            auto* button = new SorvelButton(text, SorvelTextButtonStyle{});
            bar->addLeadingAction(button);
            leading << button;
        }
        for (int i = 0; i < each.trailingButtons; ++i)
            bar->addTrailingAction(new SorvelButton(QStringLiteral("Copy"), SorvelTextButtonStyle{}));
        if (each.leadingShowsLater)
            for (QWidget* button : leading)
                button->hide();
        column->addWidget(bar);
        column->addStretch(1);
        window.resize(each.width, 200);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const auto centred = [&](QWidget* text) {
            const QRect box = bar->row()->contentsRect();
            const QRect at(text->mapTo(bar, QPoint(0, 0)), text->size());
            return std::abs((at.left() + at.right()) - (box.left() + box.right())) <= 2;
        };
        const auto settledCentred = [&] {
            return processEventsUntil([&] { return centred(bar->title()) && (!bar->subtitle() || centred(bar->subtitle())); });
        };
        testing::settleOrFail();
        const int barHeight = bar->height();
        if (each.stands == Stands::inTheMiddle)
            EXPECT_TRUE(settledCentred()) << "the title stands at " << bar->title()->mapTo(bar, QPoint(0, 0)).x() << " of "
                                          << bar->width();
        if (each.leadingShowsLater) {
            for (QWidget* button : leading)
                button->show();
            EXPECT_TRUE(settledCentred()) << "the title left the middle as Back showed";
        }
        testing::settleOrFail();
        EXPECT_LE(bar->minimumSizeHint().width(), each.width) << "the title widens the bar";
        EXPECT_EQ(bar->height(), barHeight) << "the bar grew";
        EXPECT_EQ(bar->title()->isCut(), each.stands == Stands::cut) << "a title that fits is cut, or a long one runs on: " << bar->title()->width() << " of " << bar->title()->sizeHint().width() << " at " << bar->title()->x() << " in " << bar->width();
        for (QWidget* button : leading)
            EXPECT_GE(bar->title()->mapTo(bar, QPoint(0, 0)).x(), button->geometry().right()) << "the title runs under a button";
    }
}

// A sheet of its content's height rests on the window's bottom edge: a line that goes from it
// leaves its top, and the buttons there, where they were; one that comes raises it.
TEST_F(SurfaceTest, ASheetOfItsContentsHeightNeverShrinksFromUnderThePointer)
{
    struct Case {
        const char* name;
        bool lineShownFirst;
        int topMoves; // sign of the top's move once the line is toggled
    };
    for (const Case& c : {Case{"a line that goes", true, 0}, Case{"a line that comes", false, -1}}) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(700, 600);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        auto* sheet = new QWidget;
        sheet->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        auto* column = new QVBoxLayout(sheet);
        auto* button = new QPushButton(QStringLiteral("Save"), sheet);
        column->addWidget(button);
        auto* line = new QWidget(sheet);
        line->setFixedHeight(40);
        line->setVisible(c.lineShownFirst);
        column->addWidget(line);
        column->addStretch(1);
        QPointer<SorvelSheetHost> host = SorvelSheetHost::present(&window, sheet);
        ASSERT_TRUE(processEventsUntil([&] { return host->isVisible(); }));
        const int top = button->mapTo(&window, QPoint()).y();
        line->setVisible(!c.lineShownFirst);
        // The layout requests it posts, and those they post in turn, delivered now.
        for (int level = 0; level < 4; ++level)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const int moved = button->mapTo(&window, QPoint()).y() - top;
        EXPECT_EQ(moved < 0 ? -1 : moved > 0 ? 1 : 0, c.topMoves) << "moved " << moved << " px";
        EXPECT_EQ(host->sheetGeometry().bottom(), window.rect().bottom()) << "it rests on the bottom edge";
        host->dismiss();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A presenter holds its sheet in a member declared after what the sheet reads: as the presenter is
// deleted the sheet's content goes before those members, and its dismissal does not run.
TEST_F(SurfaceTest, AHeldSheetsContentIsGoneBeforeItsPresentersMembers)
{
    QWidget window;
    window.resize(600, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QStringList order;
    struct Read {
        QStringList* order;
        ~Read() { order->append(QStringLiteral("member")); }
    };
    class Content : public QWidget {
    public:
        explicit Content(QStringList* order) : order_(order) {}
        ~Content() override { order_->append(QStringLiteral("content")); }

    private:
        QStringList* order_;
    };
    class Presenter : public QWidget {
    public:
        Presenter(QWidget* parent, QStringList* order) : QWidget(parent), read{order}
        {
            sheet = presentTitledSheet(this, QStringLiteral("test.held"), QStringLiteral("Held"), new Content(order), [this] { ++dismissals; });
        }
        int dismissals = 0;
        Read read;
        SorvelHeldSheet sheet;
    };
    auto* presenter = new Presenter(&window, &order);
    presenter->show();
    ASSERT_TRUE(presenter->sheet.isUp());
    delete presenter;
    EXPECT_EQ(order, (QStringList{QStringLiteral("content"), QStringLiteral("member")}));
    EXPECT_EQ(SorvelSheetHost::topmost(&window), nullptr);

    // Holding another sheet ends the one held before without its dismissal; dismiss() runs it.
    Presenter again(&window, &order);
    again.show();
    QPointer<SorvelSheetHost> first = again.sheet.get();
    again.sheet = presentTitledSheet(&again, QStringLiteral("test.second"), QString(), new QWidget, [&again] { again.dismissals += 10; });
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(again.dismissals, 0);
    again.sheet.dismiss();
    EXPECT_EQ(again.dismissals, 10);
    EXPECT_FALSE(again.sheet.isUp());
}

// Qt's own file dialog opens where the learner keeps files: the folder they last took one from,
// else their documents or home, never the folder the program was started from; and wide enough for
// the columns of its file list.
TEST_F(SurfaceTest, AFileDialogOpensInTheLastFolderUsedElseHomeWithItsColumnsWhole)
{
    QTemporaryDir home, started, picked;
    ASSERT_TRUE(home.isValid() && started.isValid() && picked.isValid());
    const QByteArray previousHome = qgetenv("HOME");
    const QString previousFolder = QDir::currentPath();
    qputenv("HOME", QFile::encodeName(home.path()));
    QDir::setCurrent(started.path());
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", previousHome);
        QDir::setCurrent(previousFolder);
    });
    QFile file(picked.filePath(QStringLiteral("cells.pdf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    QWidget window;
    window.resize(1300, 860);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // What the dialog hands over, kept past the call that opened it: the answer comes later.
    QList<QUrl> taken;
    const auto open = [&] {
        auto* dialog = new QFileDialog(&window, QStringLiteral("Choose PDFs"));
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->setFileMode(QFileDialog::ExistingFiles);
        openFileDialog(dialog, [&taken](const QList<QUrl>& files) { taken = files; });
        return dialog;
    };
    QFileDialog* first = open();
    EXPECT_EQ(QDir(first->directory()).canonicalPath(), QDir(home.path()).canonicalPath()) << "not the program's folder";
    auto* details = first->findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_TRUE(details && processEventsUntil([&] { return details->isVisible(); }));
    int columns = 0;
    for (int section = 0; section < details->header()->count(); ++section)
        if (!details->header()->isSectionHidden(section))
            columns += details->header()->sectionSize(section);
    EXPECT_LE(columns, details->viewport()->width()) << "the columns are cut";
    ASSERT_TRUE(testing::takeFilesInOpenDialog({file.fileName()}));
    EXPECT_TRUE(processEventsUntil([&] { return taken.size() == 1; })) << "the file is handed over";

    QFileDialog* second = open();
    EXPECT_EQ(QDir(second->directory()).canonicalPath(), QDir(picked.path()).canonicalPath()) << "the last folder used";
    second->reject();
}

// In a folder of files, the size, type and date columns are as wide as what they show (nothing
// of them is cut while the dialog has room), and a file typed by name that the dialog's filter
// leaves out is still handed over, for the caller to say why it does not take it.
TEST_F(SurfaceTest, AFileDialogsColumnsFitAndEveryTypedNameIsHandedOver)
{
    QTemporaryDir picked;
    ASSERT_TRUE(picked.isValid());
    for (const QString& name : {QStringLiteral("Thermodynamics reader.pdf"), QStringLiteral("photo.png")}) {
        QFile file(picked.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(729000, 'x'));
    }
    QWidget window;
    window.resize(1300, 860);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QList<QUrl> taken;
    auto* dialog = new QFileDialog(&window, QStringLiteral("Choose PDFs"));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setNameFilter(QStringLiteral("PDF files (*.pdf)"));
    openFileDialog(dialog, [&taken](const QList<QUrl>& files) { taken = files; });
    dialog->setDirectory(picked.path());
    auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(details, nullptr);
    QHeaderView* header = details->header();
    const QAbstractItemView* view = details;
    // The folder's entries are read on a thread of the model's own.
    ASSERT_TRUE(processEventsUntil([&] { return details->model()->rowCount(details->rootIndex()) == 1; }));
    EXPECT_TRUE(processEventsUntil([&] {
        for (int column = 1; column < header->count(); ++column)
            if (!header->isSectionHidden(column) && header->sectionSize(column) < view->sizeHintForColumn(column))
                return false;
        return true;
    })) << "size " << header->sectionSize(1) << " of " << view->sizeHintForColumn(1) << ", type " << header->sectionSize(2)
        << " of " << view->sizeHintForColumn(2) << ", date " << header->sectionSize(3) << " of " << view->sizeHintForColumn(3);
    // Typed as the learner types them, by name in the folder shown.
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    QApplication::setActiveWindow(dialog);
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("\"Thermodynamics reader.pdf\" \"photo.png\""));
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return !taken.isEmpty(); }));
    QStringList names;
    for (const QUrl& url : taken)
        names << QFileInfo(url.toLocalFile()).fileName();
    EXPECT_EQ(names, (QStringList{"Thermodynamics reader.pdf", "photo.png"}));
}

// The columns are fitted a moment after a folder loads; a dialog closed in that moment (a file
// taken as soon as the dialog shows) is gone before then, and the fitting goes with it.
TEST_F(SurfaceTest, AFileDialogClosedAsItsFolderLoadsLeavesNothingToRunAfterIt)
{
    QTemporaryDir picked;
    ASSERT_TRUE(picked.isValid());
    QFile file(picked.filePath(QStringLiteral("cells.pdf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QWidget window;
    window.resize(1300, 860);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* dialog = new QFileDialog(&window, QStringLiteral("Choose PDFs"));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    openFileDialog(dialog, [](const QList<QUrl>&) {});
    QPointer<QFileDialog> alive(dialog);
    auto* model = dialog->findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    // Connected after the dialog's own: the learner closes it right as the folder comes in.
    QObject::connect(model, &QFileSystemModel::directoryLoaded, &window, [alive] {
        if (alive)
            alive->reject();
    });
    dialog->setDirectory(picked.path());
    ASSERT_TRUE(processEventsUntil([&] { return alive.isNull(); })) << "the dialog is deleted once closed";
    // Whatever the dialog left waiting comes before a call queued now.
    bool settled = false;
    QTimer::singleShot(0, &window, [&settled] { settled = true; });
    EXPECT_TRUE(processEventsUntil([&] { return settled; }));
}

TEST_F(SurfaceTest, GlassFallbacksFillByVariantAndSetting)
{
    const auto style = [](SorvelGlassFallback fallback, SorvelGlassVariant variant) {
        return SorvelGlassSurfaceStyle{SorvelShape::roundedRect(12), C::surfaceGlass(), true, std::move(fallback), variant};
    };
    const SorvelGlassSurfaceStyle clear = style(SorvelGlassFallback::color(C::surface()), SorvelGlassVariant::clear);
    const SorvelGlassSurfaceStyle regular = style(SorvelGlassFallback::color(C::danger()), SorvelGlassVariant::regular);
    EXPECT_EQ(clear.fillColor(false), C::surface().current());
    EXPECT_EQ(clear.fillColor(true), C::surface().current());
    EXPECT_FALSE(clear.castsShadow());
    EXPECT_EQ(regular.fillColor(false), C::surfaceGlass().current()); // the material, whatever the fallback
    EXPECT_EQ(regular.fillColor(true), C::surface().current());
    EXPECT_TRUE(regular.castsShadow());
    EXPECT_EQ(style(SorvelGlassFallback::primaryGradient(), SorvelGlassVariant::clear).fillColor(false), C::tint().current());
    SorvelGlassSurfaceStyle still = clear;
    still.interactive = false;
    EXPECT_EQ(still.fillColor(false), clear.fillColor(false));
}

TEST_F(SurfaceTest, CalloutFillsByToneAndScheme)
{
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        setScheme(scheme);
        SorvelCallout success("Saved.", std::nullopt, std::nullopt, SorvelCalloutTone::success);
        SorvelCallout caution("Stale.", QString("Heads up"), QString("clock"), SorvelCalloutTone::caution,
                              {new SorvelButton("Retry", SorvelSecondaryButtonStyle{})});
        EXPECT_EQ(success.fillColor(), C::surfaceMuted().current());
        EXPECT_NEAR(caution.fillColor().alphaF(), scheme == ColorScheme::dark ? 0.16 : 0.12, 0.002);
        EXPECT_EQ(caution.icon()->symbol(), QStringLiteral("clock"));
        EXPECT_TRUE(caution.icon()->color().isSameObject(C::highlight()));
        EXPECT_EQ(caution.accessibleName(), QStringLiteral("Heads up, Stale."));
        success.resize(400, success.heightForWidth(400));
        const QImage image = render(success);
        EXPECT_COLOR_NEAR(image.pixelColor(200, success.height() - 3), C::surfaceMuted().current());
    }
    SorvelCallout critical("Failed.", std::nullopt, std::nullopt, SorvelCalloutTone::critical);
    EXPECT_EQ(critical.icon()->symbol(), QStringLiteral("exclamationmark.triangle.fill"));
    EXPECT_EQ(critical.layout()->contentsMargins(), QMargins(10, 10, 10, 10));
}

TEST_F(SurfaceTest, ToastHugsItsMessageUnlessItHasAnAction)
{
    SorvelToast plain("Saved.");
    plain.show();
    EXPECT_EQ(plain.sizeHint().width(), plain.message()->sizeHint().width() + 32);
    EXPECT_EQ(plain.sizeHint().height(), 44);
    EXPECT_EQ(plain.sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);

    auto* undo = new SorvelButton("Undo", SorvelTextButtonStyle{});
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    auto* toast = new SorvelToast("Removed.", undo);
    column->addWidget(toast);
    page.resize(500, 120);
    page.show();
    column->activate();
    EXPECT_EQ(toast->width(), 500 - column->contentsMargins().left() - column->contentsMargins().right());
    EXPECT_EQ(undo->geometry().right(), toast->width() - 16 - 1);

    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        setScheme(scheme);
        EXPECT_COLOR_NEAR(render(*toast).pixelColor(toast->width() / 2, 3), C::surfaceMuted().resolve(scheme));
    }
}

// A screen's toast strip keeps its room whether or not a toast shows: toasts coming and going move
// none of the controls around it and lie inside it, side by side at their own widths, a long
// message on its one line.
// A toast made when it shows, after the controls below the strip, takes its Tab stop where the strip
// stands: Tab goes from the control above to its Undo, then to the bar below, never back up.
TEST_F(SurfaceTest, AToastMadeLaterTakesItsTabStopWhereTheStripStands)
{
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    auto* above = new SorvelButton("Above", SorvelSecondaryButtonStyle{});
    auto* strip = new SorvelToastSlot;
    auto* holder = new QWidget;
    new QHBoxLayout(holder);
    auto* bury = new SorvelButton("Bury", SorvelSecondaryButtonStyle{});
    auto* more = new SorvelButton("More", SorvelSecondaryButtonStyle{});
    column->addWidget(above);
    column->addWidget(strip);
    column->addWidget(bury);
    column->addWidget(more);
    strip->add(holder);
    page.resize(520, 400);
    page.show();
    QApplication::setActiveWindow(&page);
    // Made now, as a screen's undo toast makes its pill each time it shows.
    auto* undo = new SorvelButton("Undo", SorvelTextButtonStyle{});
    auto* toast = new SorvelToast("2 cards suspended", undo);
    holder->layout()->addWidget(toast);
    toast->show();
    QCoreApplication::processEvents();
    const auto tabbed = [&](QWidget* from, Qt::Key key) {
        from->setFocus(Qt::TabFocusReason);
        QTest::keyClick(from, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        return QApplication::focusWidget();
    };
    EXPECT_EQ(tabbed(above, Qt::Key_Tab), undo);
    EXPECT_EQ(tabbed(undo, Qt::Key_Tab), bury);
    EXPECT_EQ(tabbed(more, Qt::Key_Tab), above) << "round the window, not back to the Undo";
    EXPECT_EQ(tabbed(bury, Qt::Key_Backtab), undo);
}

TEST_F(SurfaceTest, TheToastStripKeepsItsRoomAndHoldsItsToastsInside)
{
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    auto* above = new SorvelButton("Show Answer", SorvelPrimaryButtonStyle{});
    auto* strip = new SorvelToastSlot;
    auto* below = new SorvelButton("Review 2", SorvelSecondaryButtonStyle{});
    column->addWidget(above);
    column->addStretch(1);
    column->addWidget(strip);
    column->addWidget(below);
    page.resize(520, 400);
    page.show();
    column->activate();
    const QRect aboveAt = above->geometry();
    const QRect belowAt = below->geometry();
    EXPECT_EQ(strip->height(), SorvelToastSlot::stripHeight());

    auto* first = new SorvelToast("Rated Good", new SorvelButton("Undo", SorvelTextButtonStyle{}));
    strip->add(first);
    auto* second = new SorvelToast(QString(200, QLatin1Char('x')));
    strip->add(second);
    first->show();
    second->show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    column->activate();
    EXPECT_EQ(above->geometry(), aboveAt);
    EXPECT_EQ(below->geometry(), belowAt);
    for (const SorvelToast* toast : {first, second}) {
        const QRect at(toast->mapTo(&page, QPoint(0, 0)), toast->size());
        EXPECT_TRUE(strip->geometry().contains(at)) << at.x() << "," << at.y() << " " << at.width() << "x" << at.height();
        EXPECT_FALSE(at.intersects(aboveAt) || at.intersects(belowAt));
    }
    EXPECT_LT(first->width(), strip->width() / 2) << "a toast with an action hugs it too";
    EXPECT_LT(second->message()->height(), QFontMetrics(second->message()->block().font).height() * 3 / 2) << "one line";

    delete first;
    second->hide();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    column->activate();
    EXPECT_EQ(above->geometry(), aboveAt);
    EXPECT_EQ(below->geometry(), belowAt);
    EXPECT_EQ(strip->height(), SorvelToastSlot::stripHeight());
}

// A menu opened near the window's right or bottom edge opens to the left or above, inside the
// window, even where the screen goes on past it.
TEST_F(SurfaceTest, AMenuOpensInsideItsWindow)
{
    QWidget window;
    window.resize(600, 400);
    window.show();
    const QPoint origin = window.mapToGlobal(QPoint(0, 0));
    const QSize menu(180, 120);
    const struct {
        const char* name;
        QPoint wanted;
        QPoint placed;
    } cases[] = {
        {"room enough", {100, 100}, {100, 100}},
        {"at the right edge", {560, 100}, {560 - 180, 100}},
        {"past the right edge", {640, 100}, {600 - 180, 100}},
        {"at the bottom edge", {100, 350}, {100, 350 - 120}},
        {"at the bottom right corner", {590, 390}, {590 - 180, 390 - 120}},
        {"left of the window", {-50, 10}, {0, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(positionInsideWindow(&window, origin + c.wanted, menu), origin + c.placed);
    }
}

// A menu opened by a plain popup near the window's right and bottom edges comes on screen inside
// the window all the same, as one opened by popupInsideWindow does (the dashboard's Today menu ran
// past the window's edge).
TEST_F(SurfaceTest, EveryMenuComesOnScreenInsideItsWindow)
{
    keepMenusInsideTheirWindows();
    QWidget window;
    window.setGeometry(100, 100, 600, 400);
    auto* button = new QPushButton(QStringLiteral("..."), &window);
    button->setGeometry(560, 350, 36, 36);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QMenu menu(button);
    for (const char* entry : {"Daily time across subjects\u2026", "Another entry", "A third one"})
        menu.addAction(QString::fromUtf8(entry));
    menu.popup(button->mapToGlobal(QPoint(0, button->height())));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    const QRect inside(window.mapToGlobal(QPoint(0, 0)), window.size());
    EXPECT_TRUE(testing::processEventsUntil([&] { return inside.contains(menu.geometry()); }))
        << menu.geometry().x() << "," << menu.geometry().y() << " " << menu.width() << "x" << menu.height();
    menu.close();
}

// A menu opened by a key has its first entry that can be chosen current, so one Return chooses
// it; one opened by a click has none, and a first entry that leads on does not open its submenu.
TEST_F(SurfaceTest, AMenuOpenedByAKeyComesWithItsFirstChoosableEntryCurrent)
{
    keepMenusInsideTheirWindows();
    QWidget window;
    window.setGeometry(100, 100, 600, 400);
    auto* button = new QPushButton(QStringLiteral("Make"), &window);
    button->setGeometry(20, 20, 120, 36);
    QMenu plain(button);
    plain.addAction(QStringLiteral("Not now"))->setEnabled(false);
    plain.addSeparator();
    QAction* chosen = plain.addAction(QStringLiteral("Cards"));
    plain.addAction(QStringLiteral("Quiz"));
    QMenu leading(button);
    QMenu* more = leading.addMenu(QStringLiteral("More"));
    more->addAction(QStringLiteral("Inside"));
    leading.addAction(QStringLiteral("After"));
    QMenu* shown = &plain;
    QObject::connect(button, &QPushButton::clicked, &window, [&] { popupInsideWindow(shown, button, button->mapToGlobal(QPoint(0, 36))); });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);
    const struct {
        const char* name;
        QMenu* menu;
        bool byKey;
        QAction* current;
    } cases[] = {
        {"by Space", &plain, true, chosen},
        {"by a click", &plain, false, nullptr},
        {"by Space, a submenu first", &leading, true, more->menuAction()},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        shown = each.menu;
        KeyboardConventions::giveKeyboardWithRing(button);
        if (each.byKey)
            QTest::keyClick(button, Qt::Key_Space);
        else
            QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(each.menu));
        testing::settleOrFail();
        EXPECT_EQ(each.menu->activeAction(), each.current);
        EXPECT_FALSE(more->isVisible()) << "no submenu opens by itself";
        each.menu->close();
        testing::settleOrFail();
    }
}

// A row's own menu opens under the row's trailing end, where its value is, not under the label at
// its leading end; a button narrower than its menu opens it under itself, as Qt does.
TEST_F(SurfaceTest, ARowsMenuOpensUnderItsValue)
{
    keepMenusInsideTheirWindows();
    QWidget window;
    window.setGeometry(100, 100, 600, 400);
    auto* row = new QToolButton(&window);
    row->setGeometry(20, 40, 500, 52);
    auto* narrow = new QToolButton(&window);
    narrow->setGeometry(20, 200, 40, 30);
    // The menu of the narrow one belongs to the window, as a box's menus may.
    QMenu rowMenu(row);
    QMenu narrowMenu(&window);
    for (QMenu* menu : {&rowMenu, &narrowMenu})
        for (const char* entry : {"Whole file", "Pages", "Section"})
            menu->addAction(QString::fromUtf8(entry));
    row->setMenu(&rowMenu);
    narrow->setMenu(&narrowMenu);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const struct {
        const char* name;
        QToolButton* button;
        QMenu* menu;
        bool trailing;
    } cases[] = {{"a row", row, &rowMenu, true}, {"a narrow button", narrow, &narrowMenu, false}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // Where Qt's own button opens its menu: under the button's leading end.
        each.menu->popup(each.button->mapToGlobal(QPoint(0, each.button->height())));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(each.menu));
        const QRect button(each.button->mapToGlobal(QPoint()), each.button->size());
        EXPECT_EQ(each.menu->geometry().top(), button.bottom() + 1) << "under the button";
        if (each.trailing)
            EXPECT_EQ(each.menu->geometry().right(), button.right()) << "at the row's value";
        else
            EXPECT_EQ(each.menu->geometry().left(), button.left());
        each.menu->close();
    }
}

// A date field as wide as its row opens its calendar under its trailing end, where its arrow is,
// and inside its window.
TEST_F(SurfaceTest, ARowWideDateFieldOpensItsCalendarUnderItsArrow)
{
    DatePickerConventions::ensureInstalled();
    QWidget window;
    window.setGeometry(100, 100, 600, 400);
    auto* field = new QDateEdit(QDate(2027, 1, 2), &window);
    field->setCalendarPopup(true);
    field->setGeometry(20, 300, 560, 36);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    field->setFocus(Qt::TabFocusReason);
    DatePickerConventions::openCalendar(field);
    QWidget* popup = field->calendarWidget()->window();
    ASSERT_TRUE(testing::processEventsUntil([&] { return popup->isVisible(); }));
    const QRect placed = popup->geometry();
    const QRect row(field->mapToGlobal(QPoint()), field->size());
    const QRect inside(window.mapToGlobal(QPoint()), window.size());
    EXPECT_EQ(placed.right(), row.right()) << "under the field's arrow, not its leading end";
    EXPECT_TRUE(inside.contains(placed)) << "inside the window";
    popup->hide();
}

// A menu of a control in a sheet narrower than its window lies over the sheet, however it was
// opened (the occlusion make menu ran past its sheet's right edge); one wider than the sheet
// still keeps inside the window.
TEST_F(SurfaceTest, AMenuOfASheetOpensInsideTheSheet)
{
    keepMenusInsideTheirWindows();
    QWidget window;
    window.setGeometry(100, 100, 1400, 600);
    auto* presenter = new QWidget(&window);
    presenter->setGeometry(window.rect());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* sheet = new QWidget;
    auto* column = new QVBoxLayout(sheet);
    column->addStretch(1);
    auto* button = new QPushButton(QStringLiteral("Hide all · Flashcards"));
    column->addWidget(button, 0, Qt::AlignRight);
    SorvelSheetHost* host = SorvelSheetHost::present(presenter, sheet);
    ASSERT_NE(host, nullptr);
    testing::settleOrFail();
    const QRect inSheet(sheet->mapToGlobal(QPoint(0, 0)), sheet->size());
    const QRect inWindow(window.mapToGlobal(QPoint(0, 0)), window.size());
    ASSERT_LT(inSheet.width(), inWindow.width() - 200);
    // Asked for at the sheet's right edge, as a menu opened from the right of its control is.
    const QPoint wanted(inSheet.right() - 20, button->mapToGlobal(QPoint(0, 0)).y());
    const struct {
        const char* name;
        QSize size;
        QRect inside;
    } cases[] = {{"fits the sheet", QSize(inSheet.width() / 2, 120), inSheet},
                 {"wider than the sheet", QSize(inSheet.width() + 100, 120), inWindow}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.inside.contains(QRect(positionInsideWindow(button, wanted, c.size), c.size)));
    }
    QMenu menu(button);
    menu.addAction(QStringLiteral("Hide all, guess one"));
    menu.addAction(QStringLiteral("A quiz needs two different labels, and a little more."));
    menu.popup(wanted);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    EXPECT_TRUE(testing::processEventsUntil([&] { return inSheet.contains(menu.geometry()); }))
        << menu.geometry().x() << "," << menu.geometry().y() << " " << menu.width() << "x" << menu.height() << " in "
        << inSheet.x() << "," << inSheet.y() << " " << inSheet.width() << "x" << inSheet.height();
    menu.close();
    host->dismiss();
}

TEST_F(SurfaceTest, PanelAndSurfacePadTheirContentAndDrawTheirFill)
{
    auto* content = new QWidget;
    content->setFixedSize(100, 40);
    SorvelPanelModifier* surface = sorvelSurface(content, 16);
    surface->resize(surface->sizeHint());
    EXPECT_EQ(surface->sizeHint(), QSize(132, 72));
    EXPECT_COLOR_NEAR(render(*surface).pixelColor(8, 36), C::surface().current());
    std::unique_ptr<SorvelPanelModifier> tight(sorvelPanel(new QWidget, 0));
    EXPECT_EQ(tight->layout()->contentsMargins(), QMargins());
    EXPECT_NE(tight->graphicsEffect(), nullptr);
    delete surface;
}

// What records where on its device it was painted.
class DeviceProbe : public QWidget {
public:
    using QWidget::QWidget;
    QPoint paintedAt;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintedAt = painter.deviceTransform().map(QPoint(0, 0));
        painter.fillRect(rect(), Qt::black);
    }
};

// A panel's shadow is Qt's drop shadow of it, and the content above it paints straight onto the
// window: Qt's own drop shadow renders everything under it into a fresh picture at every paint,
// where a web view (the card preview) draws nothing and a button's shadow is an effect inside an
// effect.
TEST_F(SurfaceTest, APanelsShadowLetsItsContentPaintStraightOntoTheWindow)
{
    QWidget window;
    window.resize(300, 200);
    auto* probe = new DeviceProbe;
    probe->setFixedSize(100, 40);
    SorvelPanelModifier* panel = sorvelPanel(probe, 16);
    panel->setParent(&window);
    panel->setGeometry(60, 40, 132, 72);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.repaint();
    EXPECT_EQ(probe->paintedAt, probe->mapTo(&window, QPoint())) << "painted into the window, not a picture of the effect's";
    const QImage shown = window.screen()->grabWindow(window.winId()).toImage();

    // The same panel under Qt's drop shadow of the same values.
    QWidget reference;
    reference.resize(300, 200);
    auto* plain = new SorvelPanelModifier(new DeviceProbe, 16);
    plain->setParent(&reference);
    plain->setGeometry(60, 40, 132, 72);
    auto* qtShadow = new QGraphicsDropShadowEffect(plain);
    qtShadow->setBlurRadius(Theme::Elevation::low().radius);
    qtShadow->setOffset(Theme::Elevation::low().x, Theme::Elevation::low().y);
    qtShadow->setColor(Theme::Elevation::low().color.current());
    plain->setGraphicsEffect(qtShadow);
    const QImage expected = render(reference, reference.palette().color(QPalette::Window));
    for (const QPoint below : {QPoint(126, 40 + 72 + 1), QPoint(126, 40 + 72 + 3), QPoint(60 + 132 + 1, 80)})
        EXPECT_TRUE(near(shown.pixelColor(below), expected.pixelColor(below), 4))
            << below.x() << "," << below.y() << " " << shown.pixelColor(below).name().toStdString() << " "
            << expected.pixelColor(below).name().toStdString();
}

// A glass surface's shadow is cast from its fill, which turns opaque where transparency is
// reduced: after the setting changes it falls as from a surface made under the new setting.
TEST_F(SurfaceTest, AGlassShadowFollowsTheReduceTransparencySetting)
{
    const auto shownBelow = [](QWidget& window) {
        window.resize(300, 200);
        auto* content = new QWidget;
        content->setFixedSize(200, 60);
        auto* glass = sorvelGlassSurface(content, SorvelShape::roundedRect(12), C::surfaceGlass(), false,
                                         SorvelGlassFallback::color(C::surface()), SorvelGlassVariant::regular);
        glass->setParent(&window);
        glass->setGeometry(50, 40, 200, 60);
        return glass;
    };
    const auto painted = [](QWidget& window) {
        window.repaint();
        return window.screen()->grabWindow(window.winId()).toImage();
    };
    ThemeEnvironment::shared().setReduceTransparency(false);
    QWidget changed;
    shownBelow(changed);
    changed.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&changed));
    const QImage before = painted(changed);
    ThemeEnvironment::shared().setReduceTransparency(true);
    const QImage after = painted(changed);
    QWidget fresh;
    shownBelow(fresh);
    fresh.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh));
    const QImage expected = painted(fresh);
    ThemeEnvironment::shared().setReduceTransparency(false);
    // The band below the surface holds only its shadow.
    int stale = 0;
    int moved = 0;
    for (int y = 101; y < 130; ++y)
        for (int x = 40; x < 260; ++x) {
            stale += after.pixel(x, y) == expected.pixel(x, y) ? 0 : 1;
            moved += before.pixel(x, y) == expected.pixel(x, y) ? 0 : 1;
        }
    EXPECT_GT(moved, 0) << "the two settings cast different shadows";
    EXPECT_EQ(stale, 0);
}

// What paints itself as told: an opaque fill, a rounded one with clear corners, or nothing.
class Fill : public QWidget {
public:
    enum class Kind { opaque, rounded, none };
    Fill(Kind kind, QColor color) : kind_(kind), color_(std::move(color)) {}
    void setColor(QColor color)
    {
        color_ = std::move(color);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (kind_ == Kind::opaque)
            painter.fillRect(rect(), color_);
        else if (kind_ == Kind::rounded)
            painter.fillPath(continuousRoundedRect(QRectF(rect()), 16), color_);
    }

private:
    Kind kind_;
    QColor color_;
};

// A themed shadow is cast from what the widget and its children paint, as Qt's drop shadow is, also
// where a child paints over a part the widget leaves clear (its rounded corners, or all of it).
TEST_F(SurfaceTest, AThemedShadowFallsFromTheWidgetAndItsChildrenAsQtsDoes)
{
    struct Case {
        const char* name;
        Fill::Kind parent;
        QRect child;
    };
    const Case cases[] = {
        {"opaque card, child inside", Fill::Kind::opaque, QRect(12, 12, 60, 20)},
        {"rounded card, child inside", Fill::Kind::rounded, QRect(20, 16, 60, 20)},
        {"rounded card, child in its corner", Fill::Kind::rounded, QRect(0, 36, 30, 20)},
        {"clear parent, child alone", Fill::Kind::none, QRect(10, 10, 80, 30)},
    };
    const Theme::Elevation::Shadow& shadow = Theme::Elevation::medium();
    for (const Case& c : cases) {
        const auto make = [&](QWidget& window) {
            window.resize(260, 180);
            auto* card = new Fill(c.parent, Qt::white);
            card->setParent(&window);
            card->setGeometry(60, 40, 120, 56);
            auto* child = new Fill(Fill::Kind::opaque, Qt::black);
            child->setParent(card);
            child->setGeometry(c.child);
            return card;
        };
        QWidget ours;
        sorvelShadow(make(ours), shadow);
        QWidget reference;
        auto* qtShadow = new QGraphicsDropShadowEffect;
        qtShadow->setBlurRadius(shadow.radius);
        qtShadow->setOffset(shadow.x, shadow.y);
        qtShadow->setColor(shadow.color.current());
        make(reference)->setGraphicsEffect(qtShadow);
        const QColor backdrop(0xE0, 0xE8, 0xF0);
        const QImage shown = render(ours, backdrop);
        const QImage expected = render(reference, backdrop);
        // Below what is painted only the shadow differs from the backdrop.
        const int paintedBottom = 40 + (c.parent == Fill::Kind::none ? c.child.bottom() : 55);
        int differing = 0;
        int shaded = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                differing += near(shown.pixelColor(x, y), expected.pixelColor(x, y), 4) ? 0 : 1;
                shaded += y > paintedBottom && shown.pixelColor(x, y) != backdrop ? 1 : 0;
            }
        }
        EXPECT_EQ(differing, 0) << c.name;
        EXPECT_GT(shaded, 0) << c.name << ": a shadow falls below";
    }
}

// A widget whose children paint over what it leaves clear is drawn with them for its silhouette;
// every paint after shows what they paint then, at the widget's size then, as a widget made so
// shows it.
TEST_F(SurfaceTest, AThemedShadowsWidgetShowsItsChildrenAsTheyPaintNow)
{
    struct Case {
        const char* name;
        QColor color;
        QSize size;
    };
    const Case cases[] = {
        {"a child painting another colour", Qt::red, QSize(120, 56)},
        {"a taller widget", Qt::black, QSize(120, 80)},
    };
    const QColor backdrop(0xE0, 0xE8, 0xF0);
    for (const Case& c : cases) {
        const auto make = [](QWidget& window, QColor color, QSize size) {
            window.resize(260, 180);
            auto* card = new Fill(Fill::Kind::none, Qt::white);
            card->setParent(&window);
            card->setGeometry(QRect(QPoint(60, 40), size));
            auto* child = new Fill(Fill::Kind::opaque, color);
            child->setParent(card);
            child->setGeometry(10, 10, 80, size.height() - 20);
            sorvelShadow(card, Theme::Elevation::medium());
            return std::pair(card, child);
        };
        QWidget ours;
        const auto [card, child] = make(ours, Qt::black, QSize(120, 56));
        render(ours, backdrop);
        child->setColor(c.color);
        card->resize(c.size);
        child->resize(80, c.size.height() - 20);
        const QImage shown = render(ours, backdrop);
        QWidget fresh;
        make(fresh, c.color, c.size);
        const QImage expected = render(fresh, backdrop);
        int differing = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                differing += shown.pixel(x, y) == expected.pixel(x, y) ? 0 : 1;
        EXPECT_EQ(differing, 0) << c.name;
    }
}

// A widget with an effect inside it is drawn from a picture of its own, with its children: its
// shadow falls as where it paints straight onto the window and only the widget alone is drawn for
// the silhouette.
TEST_F(SurfaceTest, AThemedShadowFallsAlikeWhetherItsWidgetPaintsStraightOrFromItsPicture)
{
    const Fill::Kind kinds[] = {Fill::Kind::opaque, Fill::Kind::rounded};
    for (const Fill::Kind kind : kinds) {
        const auto shown = [kind](bool childEffect) {
            QWidget window;
            window.resize(260, 180);
            auto* card = new Fill(kind, Qt::white);
            card->setParent(&window);
            card->setGeometry(60, 40, 120, 56);
            auto* child = new Fill(Fill::Kind::opaque, Qt::black);
            child->setParent(card);
            child->setGeometry(20, 16, 60, 20);
            if (childEffect)
                child->setGraphicsEffect(new QGraphicsOpacityEffect); // fully opaque: draws the child as it is
            sorvelShadow(card, Theme::Elevation::medium());
            window.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
            window.repaint();
            return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        };
        const QImage straight = shown(false);
        const QImage fromPicture = shown(true);
        // The band below the card holds only its shadow.
        int differing = 0;
        int shaded = 0;
        for (int y = 40 + 56; y < 180; ++y)
            for (int x = 0; x < 260; ++x) {
                differing += straight.pixel(x, y) == fromPicture.pixel(x, y) ? 0 : 1;
                shaded += straight.pixel(x, y) == straight.pixel(0, 179) ? 0 : 1;
            }
        EXPECT_GT(shaded, 0) << int(kind);
        EXPECT_EQ(differing, 0) << int(kind);
    }
}

TEST_F(SurfaceTest, ChromeBarBackgroundFadesTowardsTheContentAndPassesClicks)
{
    for (const bool reduce : {false, true}) {
        ThemeEnvironment::shared().setReduceTransparency(reduce);
        auto* scroll = new QScrollArea;
        auto* inner = new QWidget;
        scroll->setWidget(inner);
        auto* bar = new QWidget;
        bar->setFixedHeight(60);
        SorvelChromeBarModifier* chrome = sorvelTopBar(scroll, bar);
        chrome->resize(300, 400);
        chrome->show();
        EXPECT_EQ(bar->geometry(), QRect(0, 0, 300, 60));
        EXPECT_EQ(inner->contentsMargins().top(), 60); // the content scrolls under the bar
        EXPECT_TRUE(chrome->background()->testAttribute(Qt::WA_TransparentForMouseEvents));
        QImage image(60, 60, QImage::Format_ARGB32);
        image.fill(Qt::white);
        chrome->background()->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        const QColor solid = (reduce ? C::background() : C::backgroundTranslucent()).current();
        EXPECT_COLOR_NEAR(image.pixelColor(30, 10), over(solid));
        EXPECT_COLOR_NEAR(image.pixelColor(30, 59), QColor(Qt::white));
        delete chrome;
    }
}

TEST(FloatingOverlayTest, BottomPaddingKeepsClearOfTheTopmostControl)
{
    using SorvelBottomControlAvoidance::bottomPadding;
    EXPECT_EQ(bottomPadding({}, 800, 12, 16), 12);
    EXPECT_EQ(bottomPadding({}, 800, -5, 16), 0);
    EXPECT_EQ(bottomPadding({QRectF(0, 700, 100, 60)}, 800, 12, 16), 116);
    EXPECT_EQ(bottomPadding({QRectF(0, 790, 100, 60)}, 800, 12, 16), 26);
    EXPECT_EQ(bottomPadding({QRectF(0, 850, 100, 60)}, 800, 12, 16), 16);
    EXPECT_EQ(bottomPadding({QRectF(0, -20, 100, 60)}, 800, 12, 16), 816);
    EXPECT_EQ(bottomPadding({QRectF(0, 750, 10, 10), QRectF(0, 700, 10, 10)}, 800, 12, -4), 100);
    EXPECT_EQ(bottomPadding({QRectF(0, 700, 10, 10)}, -10, 12, 16), 16);
}

TEST(FloatingOverlayTest, MarksTravelUpInTreeOrderAndTheLaterImmersiveValueWins)
{
    QWidget root;
    auto* first = new QWidget(&root);
    auto* second = new QWidget(&root);
    auto* anchorA = new QWidget(first);
    auto* anchorB = new QWidget(second);
    auto* hidden = new QWidget(second);
    sorvelFloatingOverlayAnchor(anchorA);
    sorvelFloatingOverlayAnchor(anchorB);
    sorvelFloatingOverlayAnchor(hidden);
    hidden->hide();
    sorvelFloatingOverlayPreference(first);
    SorvelFloatingOverlayPreferences value = SorvelFloatingOverlayPreferenceKey::collect(&root);
    ASSERT_EQ(value.bottomControlAnchors.size(), 2);
    EXPECT_EQ(value.bottomControlAnchors[0], anchorA);
    EXPECT_EQ(value.bottomControlAnchors[1], anchorB);
    EXPECT_EQ(value.isImmersive, false);

    SorvelFloatingOverlayPreferences acc{true, {}};
    SorvelFloatingOverlayPreferenceKey::reduce(acc, {std::nullopt, {}});
    EXPECT_EQ(acc.isImmersive, true); // an absent value keeps the earlier one
    SorvelFloatingOverlayPreferenceKey::reduce(acc, {false, {}});
    EXPECT_EQ(acc.isImmersive, false);
    EXPECT_EQ(SorvelFloatingOverlayPreferenceKey::defaultValue().isImmersive, std::nullopt);
}

TEST_F(SurfaceTest, SearchableShowsThePromptVerbatimAndWritesTheBinding)
{
    QString text;
    std::unique_ptr<SorvelSearchable> search(sorvelSearchable(new QWidget, {[&] { return text; }, [&](const QString& t) { text = t; }},
                                                              QString("planLane.new")));
    EXPECT_EQ(search->field()->placeholderText(), QStringLiteral("planLane.new"));
    QTest::keyClicks(search->field(), "bio");
    EXPECT_EQ(text, QStringLiteral("bio"));
    std::unique_ptr<SorvelSearchable> plain(sorvelSearchable(nullptr, {[] { return QString(); }, [](const QString&) {}}, std::nullopt));
    EXPECT_EQ(plain->field()->placeholderText(), QStringLiteral("Search"));
}

} // namespace
} // namespace sorvel

namespace sorvel {
namespace {

// The scrim under a sheet visibly dims the page in either appearance.
TEST_F(SurfaceTest, TheScrimDimsThePageInBothAppearances)
{
    for (const Theme::ColorScheme scheme : {Theme::ColorScheme::light, Theme::ColorScheme::dark}) {
        setScheme(scheme);
        const QColor page = Theme::Colors::background().current();
        QImage dimmed(1, 1, QImage::Format_ARGB32);
        dimmed.fill(page);
        QPainter(&dimmed).fillRect(0, 0, 1, 1, SorvelScrim::color());
        EXPECT_GE(page.lightness() - dimmed.pixelColor(0, 0).lightness(), 14)
            << (scheme == Theme::ColorScheme::dark ? "dark" : "light") << " " << page.name().toStdString() << " -> "
            << dimmed.pixelColor(0, 0).name().toStdString();
    }
}

// The overlay scroll bar draws a tall bar a band of rows at a time: every pixel must be the one a
// plain scroll bar of the same style, size, range and value draws, alone and placed inside a
// window, under the default style and the program's, and with Qt's pool held it must paint
// without waiting for it.
TEST_F(SurfaceTest, AnOverlayScrollBarDrawsAsAPlainBarWithoutWaitingForQtsThreadPool)
{
    const QString defaultStyle = QApplication::style()->name();
    const auto restore = qScopeGuard([&] { QApplication::setStyle(QStyleFactory::create(defaultStyle)); });
    for (const bool program : {false, true}) {
        if (program)
            QApplication::setStyle(new ApplicationStyle);
        for (const std::optional<QPoint> placed : {std::optional<QPoint>(), std::optional(QPoint(17, 9))})
            for (const int height : {50, 130, 700})
                for (const int value : {0, 370, 800}) {
                    SCOPED_TRACE(::testing::Message() << (program ? "program's style" : "default style") << " height " << height
                                                      << " value " << value << (placed ? " in a window" : ""));
                    QScrollArea area;
                    area.resize(300, height + 4);
                    QScrollBar* overlay = overlayScrollBar(&area, QStringLiteral("test.bar"));
                    QWidget windowOfOurs, windowOfPlain;
                    auto* plain = new QScrollBar(Qt::Vertical, &windowOfPlain);
                    plain->setAutoFillBackground(true);
                    plain->setBackgroundRole(QPalette::Window);
                    plain->setPalette(overlay->palette());
                    if (placed)
                        overlay->setParent(&windowOfOurs);
                    for (QScrollBar* bar : {overlay, plain}) {
                        bar->setGeometry(QRect(placed.value_or(QPoint()), QSize(overlay->sizeHint().width(), height)));
                        bar->setRange(0, 800);
                        bar->setPageStep(200);
                        bar->setValue(value);
                        bar->show();
                    }
                    if (placed)
                        for (QWidget* window : {&windowOfOurs, &windowOfPlain})
                            window->resize(plain->geometry().right() + 11, plain->geometry().bottom() + 13);
                    // Placed in a window, the bar is painted on the window's own picture, where the
                    // window's painter carries the bar's place.
                    const auto shown = [](QWidget& window) {
                        window.show();
                        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
                        window.repaint();
                        return window.screen()->grabWindow(window.winId()).toImage();
                    };
                    const QImage expected = placed ? shown(windowOfPlain) : render(*plain);
                    QImage drawn;
                    {
                        const testing::HeldThreadPool pool;
                        drawn = placed ? shown(windowOfOurs) : render(*overlay);
                        EXPECT_LT(pool.took(), 1500) << "the bar waited for the held thread";
                    }
                    EXPECT_TRUE(drawn == expected);
                }
    }
}

// The overlay bar keeps what it drew for the next paint over the same pixels in the same state:
// drawn again after each change of its value, range, enabled state, the appearance or the pixels
// beneath, it still shows what a plain bar in that state shows.
TEST_F(SurfaceTest, AnOverlayScrollBarDrawnAgainFollowsEveryChange)
{
    const QString defaultStyle = QApplication::style()->name();
    const auto restore = qScopeGuard([&] { QApplication::setStyle(QStyleFactory::create(defaultStyle)); });
    const std::vector<std::pair<const char*, std::function<void(QScrollBar&)>>> steps{
        {"shown", [](QScrollBar&) {}},
        {"shown again", [](QScrollBar&) {}},
        {"moved", [](QScrollBar& bar) { bar.setValue(800); }},
        {"moved back", [](QScrollBar& bar) { bar.setValue(370); }},
        {"a longer range", [](QScrollBar& bar) { bar.setRange(0, 3000); }},
        {"dark", [](QScrollBar&) { setScheme(Theme::ColorScheme::dark); }},
        {"another colour beneath",
         [](QScrollBar& bar) {
             QPalette palette = bar.palette();
             palette.setColor(QPalette::Window, QColor(200, 40, 40));
             bar.setPalette(palette);
         }},
        {"disabled", [](QScrollBar& bar) { bar.setEnabled(false); }},
    };
    for (const bool program : {false, true}) {
        if (program)
            QApplication::setStyle(new ApplicationStyle);
        setScheme(Theme::ColorScheme::light);
        QScrollArea area;
        QScrollBar* overlay = overlayScrollBar(&area, QStringLiteral("test.bar"));
        QWidget windowOfOurs, windowOfPlain;
        auto* plain = new QScrollBar(Qt::Vertical, &windowOfPlain);
        plain->setAutoFillBackground(true);
        plain->setBackgroundRole(QPalette::Window);
        overlay->setParent(&windowOfOurs);
        for (QScrollBar* bar : {overlay, plain}) {
            bar->setGeometry(QRect(QPoint(17, 9), QSize(overlay->sizeHint().width(), 700)));
            bar->setRange(0, 800);
            bar->setPageStep(200);
            bar->setValue(370);
            bar->show();
        }
        for (QWidget* window : {&windowOfOurs, &windowOfPlain})
            window->resize(plain->geometry().right() + 11, plain->geometry().bottom() + 13);
        for (const auto& [name, change] : steps) {
            SCOPED_TRACE(::testing::Message() << (program ? "program's style, " : "default style, ") << name);
            change(*overlay);
            change(*plain);
            plain->setPalette(overlay->palette());
            const auto shown = [](QWidget& window) {
                window.show();
                EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
                window.repaint();
                return window.screen()->grabWindow(window.winId()).toImage();
            };
            EXPECT_TRUE(shown(windowOfOurs) == shown(windowOfPlain));
        }
    }
}

} // namespace
} // namespace sorvel
