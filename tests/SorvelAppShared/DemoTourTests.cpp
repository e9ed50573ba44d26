// The demo session walked as a newcomer meets it: the program's root view, the sign-in screen's
// demo entry, then every place and screen the demo reaches today, by mouse clicks and key presses
// delivered to the window (so a leftover scrim or a covered control stops the walk). The walk fails
// on any warning Qt prints, on a window nobody asked for, and on a step that does not arrive.
//
// One step per screen: a screen made reachable later adds its step to the walk below.
#include "SorvelAppShared/Root/AppCommands.h"
#include "SorvelAppShared/Root/AppNavigationMenu.h"
#include "SorvelAppShared/PaintedScreen.h"
#include "SorvelAppShared/Platform/AppStateSource.h"
#include "SorvelAppShared/Platform/ProcessMemory.h"
#include "SorvelAppShared/Root/AppMainView.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/Surfaces/UnsavedWork.h"
#include "SorvelDesignSystem/Support/ChangeFollower.h"
#include "SorvelAppShared/Root/AppRootView.h"
#include "SorvelAppShared/Root/SupportLauncherOverlay.h"
#include "SorvelAppShared/SessionFixture.h"
#include "SorvelAppShared/Session/FeatureDependencyFactory.h"
#include "SorvelFeatureContracts/Chat/SessionDrafts.h"
#include "SorvelFeatureSettings/Support/SupportViewModel.h"
#include "SorvelData/Plan/DemoSubjectPlanRepository.h"
#include "SorvelData/Repositories/PushAndSupportRepositories.h"
#include "SorvelData/Repositories/UploadsRepositories.h"
#include "SorvelDesignSystem/BookMap/SorvelBookMapBrowser.h"
#include "SorvelDesignSystem/BookMap/SorvelBookMapItemModel.h"
#include "SorvelDesignSystem/BookMap/SorvelBookMapTree.h"
#include "SorvelDesignSystem/Surfaces/SorvelCallout.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Controls/DailyStudyTimeControl.h"
#include "SorvelDesignSystem/Controls/SorvelSegmentedControl.h"
#include "SorvelDesignSystem/Lists/SorvelLazyColumn.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheetBar.h"
#include "SorvelDesignSystem/Lists/SorvelLazyRowList.h"
#include "SorvelDesignSystem/Lists/SorvelListRow.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/Settling.h"
#include "support/Settle.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/ApplicationStyle.h"
#include "SorvelDesignSystem/Theme/Motion.h"
#include "SorvelDomain/Occlusion/OcclusionCardHTML.h"
#include "SorvelDesignSystem/Support/PageLayout.h"
#include "SorvelFeatureFlashcards/BrowseActions/FlashcardBrowseUndoToast.h"
#include "SorvelFeatureFlashcards/CardList/FlashcardRowList.h"
#include "SorvelFeatureQuizzes/AttemptView/QuizAttemptFigureView.h"
#include "SorvelFeatureQuizzes/AttemptView/QuizOptionRow.h"
#include "SorvelFeatureQuizzes/AttemptView/QuizQuestionScreen.h"
#include "SorvelFeatureFlashcards/CardRendering/CardHTMLView.h"
#include "SorvelFeatureFlashcards/CardRendering/CardWebSurface.h"
#include "SorvelFeatureFlashcards/CardRendering/OcclusionCardFace.h"
#include "SorvelFeatureFlashcards/Shelf/FlashcardShelfView.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelFeatureChat/SubjectChat/SubjectChatScopeChip.h"
#include "SorvelMarkdown/Views/MarkdownText.h"
#include "SorvelFeatureChat/Support/ChatNavigationStack.h"
#include "SorvelFeatureChat/ChatView/ChatView.h"
#include "SorvelFeatureChat/ViewModel/ChatViewModel.h"
#include "SorvelAppShared/ShownWidgets.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionBoardFigure.h"
#include "SorvelFeatureDocuments/OcrReader/OcrPageView.h"
#include "SorvelFeatureDocuments/OcrReader/OcrReaderView.h"
#include "SorvelFeatureDocuments/Reader/PdfReaderView.h"
#include "SorvelFeatureDocuments/Viewer/PdfViewerView.h"
#include "SorvelFeatureDocuments/SetDocuments/SetDocumentEditorViewModel.h"
#include "SorvelFeatureContracts/Stores/PlannerHomeStore.h"
#include "SorvelDomain/Repositories/FlashcardSetsRepository.h"
#include "SorvelDomain/Library/LibraryTree.h"
#include "SorvelFeatureSubjects/Library/LibraryViewModel.h"
#include "SorvelDesignSystem/Support/UploadFileChooser.h"
#include "SorvelFeatureOnboarding/Pickers/ChipSelections.h"
#include "SorvelFeaturePlan/Reading/ReadingBars.h"
#include "SorvelFeaturePlan/StatusCards/DoneTodaySection.h"
#include "SorvelFeaturePlan/StatusCards/PlanGlance.h"
#include "SorvelFeaturePlan/TaskList/UpcomingDeadlinesCard.h"
#include "SorvelDesignSystem/States/SorvelGlance.h"
#include "SorvelDomain/Foundation/LocaleText.h"
#include "SorvelDomain/Repositories/FlashcardsRepository.h"
#include "SorvelFeatureDashboard/Cards/TodayAcrossModel.h"
#include "SorvelDesignSystem/BookMap/SorvelBookMapText.h"
#include "SorvelDesignSystem/Plan/PlanSubjectFacts.h"
#include "SorvelDesignSystem/Plan/PlanSheetView.h"
#include "SorvelFeatureChat/Support/ChatNavigationStack.h"
#include "SorvelFeatureReviewShell/Views/SubjectReviewView.h"
#include "SorvelDomain/Repositories/SubjectPlanRepository.h"
#include "SorvelFeatureOnboarding/Steps/TrackStepView.h"
#include "SorvelFeatureOnboarding/Support/OnboardingChoiceCard.h"
#include "SorvelFeatureSettings/Support/SupportLauncherButton.h"
#include "support/CaseNames.h"
#include "support/FileSizeLimit.h"
#include "support/PicksThatAreNoFiles.h"
#include "support/QtFileDialogDriver.h"
#include "support/QuickClicks.h"
#include "SorvelDomain/Foundation/Quitting.h"

#include <QDialog>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QMap>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QSet>
#include <QGraphicsEffect>
#include <QScrollArea>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPainter>
#include <QPdfWriter>
#include <QScrollBar>
#include <QScopedValueRollback>
#include <QStackedWidget>
#include <QKeySequence>
#include <QTextCursor>
#include <QTextEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QWheelEvent>
#include <algorithm>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

// The peek sheet that a part of it (its close button, in the sheet's bar) stands in.
template <class Part>
auto* peekSheetHolding(Part* part)
{
    using Sheet = std::conditional_t<std::is_const_v<Part>, const SorvelPeekSheet, SorvelPeekSheet>;
    for (Part* at = part; at; at = at->parentWidget())
        if (auto* sheet = qobject_cast<Sheet*>(at))
            return sheet;
    return static_cast<Sheet*>(nullptr);
}

// A scroll bar that lies over a page rather than beside it, as the sidebar's does.
bool liesOverAPage(const QScrollBar* bar)
{
    return bar->isVisible() && qobject_cast<const QAbstractScrollArea*>(bar->parentWidget());
}

// The visible focus ring round `control` (or round the chrome it sits in), round what shows of it
// beside a scroll bar lying over its page.
const QWidget* ringRound(const QWidget* control)
{
    const QWidget* window = control->window();
    const QRect own = KeyboardConventions::focusPlace(control);
    QRect place(control->mapTo(window, own.topLeft()), own.size());
    for (const QScrollBar* bar : window->findChildren<QScrollBar*>()) {
        const QRect over(bar->mapTo(window, QPoint()), bar->size());
        if (liesOverAPage(bar) && bar->parentWidget()->isAncestorOf(control) && bar->orientation() == Qt::Vertical
            && over.intersects(place))
            place.setRight(std::min(place.right(), over.left() - 1));
    }
    for (QWidget* ring : window->findChildren<QWidget*>(QStringLiteral("sorvel.focusRing")))
        if (ring->isVisible() && QRect(ring->mapTo(window, QPoint()), ring->size()).contains(place))
            return ring;
    return nullptr;
}

bool ringedNow(const QWidget* control) { return ringRound(control); }

// What the views `widget` lies in show of the window, in the window's coordinates.
QRect shownOf(const QWidget* widget)
{
    const QWidget* window = widget->window();
    QRect shown = window->rect();
    for (const QWidget* w = widget->parentWidget(); w && !w->isWindow(); w = w->parentWidget())
        shown &= QRect(w->mapTo(window, QPoint()), w->size());
    return shown;
}

// Whether `control` lies partly or wholly outside the views it is in, though it would fit.
bool outOfItsViews(const QWidget* control)
{
    const QRect shown = shownOf(control);
    const QRect place(control->mapTo(control->window(), QPoint()), control->size());
    return place.width() <= shown.width() && place.height() <= shown.height() && !shown.contains(place);
}

// Whether part of the ring round `control` cannot be seen while the control itself can: beyond
// the edge of a view it lies in, or under a scroll bar that lies over the page.
bool ringCutWhileItsControlShows(const QWidget* control)
{
    const QWidget* ring = ringRound(control);
    if (!ring)
        return false;
    const QWidget* window = ring->window();
    const QRect ringPlace(ring->mapTo(window, QPoint()), ring->size());
    const QRect shown = shownOf(ring);
    const QRect controlPlace(control->mapTo(window, QPoint()), control->size());
    if (shown.contains(controlPlace) && !shown.contains(ringPlace))
        return true;
    for (const QScrollBar* bar : window->findChildren<QScrollBar*>())
        if (liesOverAPage(bar) && bar->parentWidget()->isAncestorOf(ring)
            && QRect(bar->mapTo(window, QPoint()), bar->size()).intersects(ringPlace))
            return true;
    return false;
}

// Every message at warning level or above, from Qt or from us. The app's own event log (categories
// under "app.sorvel.") reports states the demo meets on purpose and is kept apart.
class MessageTrap {
public:
    MessageTrap() { previous_ = qInstallMessageHandler(&MessageTrap::handle); }
    ~MessageTrap() { qInstallMessageHandler(previous_); }

    static QStringList take()
    {
        std::lock_guard lock(mutex_);
        return std::exchange(warnings_, {});
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        const QString category = QString::fromUtf8(context.category ? context.category : "default");
        if (type == QtDebugMsg || type == QtInfoMsg || category.startsWith(QLatin1String("app.sorvel.")))
            return;
        // What the offscreen platform itself lacks (window size hints, native reparenting) is no
        // fault of the program's.
        if (message.startsWith(QLatin1String("This plugin does not support")))
            return;
        // Nor is the OpenGL the web engine of card pages reports once it goes without: card pages
        // draw in software on every platform.
        if (message.trimmed() == QLatin1String("No suitable graphics backend found"))
            return;
        std::lock_guard lock(mutex_);
        warnings_ << category + QStringLiteral(": ") + message;
    }

    static inline std::mutex mutex_;
    static inline QStringList warnings_;
    QtMessageHandler previous_ = nullptr;
};

// The steps of a tour in order; the walk stops at the first that fails fatally.
template <class Tour>
void walkTheSteps(Tour& tour, std::initializer_list<std::pair<const char*, void (Tour::*)()>> steps)
{
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        (tour.*step)();
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

// The file dialog's stand-in: it answers the files it is given.
class PickedFiles : public UploadFileChooser {
public:
    void choose(QWidget*, UploadSourceKind, Chosen chosen, Failed) override
    {
        ++openings;
        chosen(files);
    }
    QList<QUrl> files;
    int openings = 0;
};

// Notes every widget that was shown as a window of its own without being one (a dialog, a menu, a
// popup): a widget shown before a layout gave it its parent flashes up and takes the keyboard
// from the learner's window.
class StrayWindows : public QObject {
public:
    StrayWindows() { qApp->installEventFilter(this); }
    QStringList take() { return std::exchange(seen_, {}); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            const Qt::WindowType type = widget->windowType();
            // The tour's own window elsewhere on the desktop is meant to be one.
            if (widget->isWindow() && !qobject_cast<SorvelAppRootView*>(widget) && widget->objectName() != QStringLiteral("tour.elsewhere")
                && type != Qt::Dialog && type != Qt::Sheet
                && type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen)
                seen_ << QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QStringList seen_;
};

// What the demo says, at once, to a delete of one of its sample subjects.
const QString sampleDeleteRefusal =
    QStringLiteral("The demo doesn't delete its sample subjects. You can delete a subject you made in it.");

class DemoTour : public SessionFixture {
protected:
    // What a walk waits for has a cap against a hang only: on a machine busy with other work (a
    // sanitizer run beside the walks) a screen may take more than a few seconds to come.
    static bool processEventsUntil(const std::function<bool()>& condition,
                                   std::chrono::milliseconds timeout = std::chrono::seconds(30))
    {
        return sorvel::testing::processEventsUntil(condition, timeout);
    }

    // The demo was entered afresh partway through the walk, without what the learner did before.
    bool enteredAfresh = false;

    void SetUp() override
    {
        SessionFixture::SetUp();
        strayWindows = std::make_unique<StrayWindows>();
        ThemeEnvironment::shared().applyToApplication(); // as the program does at start
        UploadFileChooser::setShared(chooser);
        launchArguments << QStringLiteral("-ui-testing-support");
        root = std::make_unique<SorvelAppRootView>(&start(), &appState);
        // As the program's window, which keeps the size it is given whatever its content asks
        // (a window of its own would grow to its content's minimum and hide what squeezes it).
        root->setMinimumSize(1, 1);
        root->resize(tourSize);
        root->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(root.get()));
        giveTheCommands();
    }

    // The window's own commands, as the program's window has them: Quit closes the window first
    // (which asks over typing not saved), Sign Out asks before it ends the session.
    void giveTheCommands()
    {
        new AppCommands(root.get(), {.quit = [this] { quitCommand(); }, .signOut = [this] { signOutCommand(); }});
    }
    virtual void quitCommand() { quits_ += root->close() ? 1 : 0; }
    virtual void signOutCommand() { environment->signOutAskingFirst(); }
    // Whether the commands are carried out (a walk that counts them instead says no).
    virtual bool carriesOutTheCommands() const { return true; }
    // The quits the window let through at once.
    int quits_ = 0;

    void TearDown() override
    {
        root.reset();
        strayWindows.reset();
        UploadFileChooser::setShared(nullptr);
        SessionFixture::TearDown();
        EXPECT_EQ(MessageTrap::take(), QStringList{});
    }

    // ---- finding and waiting ----

    // A visible widget of that name in the window or in a window of its own.
    template <class T = QWidget>
    static T* shown(const QString& name)
    {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible())
                continue;
            if (auto* self = qobject_cast<T*>(window); self && window->objectName() == name)
                return self;
            for (T* widget : window->findChildren<T*>(name)) {
                if (widget->isVisible())
                    return widget;
            }
        }
        return nullptr;
    }

    // The name of a visible widget whose name starts with `prefix`.
    static QString shownNameStartingWith(const QString& prefix)
    {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible())
                continue;
            for (QWidget* widget : window->findChildren<QWidget*>()) {
                if (widget->isVisible() && widget->objectName().startsWith(prefix))
                    return widget->objectName();
            }
        }
        return {};
    }

    // The names of every visible widget whose name starts with `prefix`.
    static QStringList shownNamesStartingWith(const QString& prefix)
    {
        QStringList names;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible())
                continue;
            for (QWidget* widget : window->findChildren<QWidget*>())
                if (widget->isVisible() && widget->objectName().startsWith(prefix))
                    names << widget->objectName();
        }
        return names;
    }

    // The control of that name shows whole where it stands: no scroll or sheet edge cuts it.
    void expectShownWhole(const QString& name)
    {
        QWidget* control = waitFor(name);
        ASSERT_NE(control, nullptr);
        const auto shownPart = [&] { return control->visibleRegion().intersected(control->rect()).boundingRect(); };
        EXPECT_TRUE(processEventsUntil([&] { return shownPart() == control->rect(); }))
            << name.toStdString() << " shows only " << shownPart().height() << " of " << control->height() << " px";
    }

    // The button opens a sheet under its own name: the peek sheet holding `content` is titled with
    // the button's label, so the learner sees the place they asked for.
    void openSheetNamedByItsButton(const QString& button, const QString& content)
    {
        auto* opener = waitFor<QAbstractButton>(button);
        ASSERT_NE(opener, nullptr);
        const QString label = opener->text();
        click(button);
        QWidget* inside = waitFor(content);
        ASSERT_NE(inside, nullptr);
        QWidget* sheet = inside;
        while (sheet && !qobject_cast<SorvelPeekSheet*>(sheet))
            sheet = sheet->parentWidget();
        ASSERT_NE(sheet, nullptr) << content.toStdString() << " is in no peek sheet";
        auto* title = sheet->findChild<ThemedText*>(QStringLiteral("peekSheet.title"));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), label) << button.toStdString() << " opens a sheet named otherwise";
    }

    QString waitForNameStartingWith(const QString& prefix)
    {
        QString name;
        processEventsUntil([&] { return !(name = shownNameStartingWith(prefix)).isEmpty(); });
        EXPECT_FALSE(name.isEmpty()) << "nothing shown named " << prefix.toStdString() << "...";
        return name;
    }

    // The card list paints its rows: a made row is a card on screen.
    void waitForCardRows()
    {
        EXPECT_TRUE(processEventsUntil([&] {
            auto* rows = shown<FlashcardRowList>(QStringLiteral("flashcards.list.rows"));
            return rows && rows->liveRowCount() > 0;
        })) << "no card rows shown";
    }

    template <class T = QWidget>
    T* waitFor(const QString& name)
    {
        T* found = nullptr;
        processEventsUntil([&] { return (found = shown<T>(name)) != nullptr; });
        EXPECT_NE(found, nullptr) << "never shown: " << name.toStdString();
        return found;
    }

    // A timed notice left to go on the session's clock. Its wait may start after it shows (on the
    // pool, once a write has answered): the clock runs on in small steps until it has gone, rather
    // than once, ahead of a wait not yet begun.
    bool runOutOnTheClock(const QString& name)
    {
        const bool gone = runTheClockUntil([&] { return shown(name) == nullptr; });
        EXPECT_TRUE(gone) << "still shown: " << name.toStdString();
        if (gone)
            checkAfterClosing(name);
        return gone;
    }

    // The session's clock runs on in small steps until `done`: a wait on the clock may begin after
    // the step that shows it, so one jump of its whole length can land before it and never end it.
    template <typename Done>
    bool runTheClockUntil(Done done)
    {
        return processEventsUntil([&] {
            clock->advance(std::chrono::milliseconds(100));
            return done();
        });
    }

    bool waitUntilGone(const QString& name)
    {
        const bool gone = processEventsUntil([&] { return shown(name) == nullptr; });
        EXPECT_TRUE(gone) << "still shown: " << name.toStdString();
        if (gone)
            checkAfterClosing(name);
        return gone;
    }

    // The app at rest after the learner's last step: no read in flight, no outcome, landing or
    // layout queued, no motion running. The cap only guards against a hang.
    static void waitUntilSettled(Settling::Held held = Settling::Held::nothing,
                                 std::source_location where = std::source_location::current())
    {
        settleOrFail(held, where);
    }

    // ---- the learner's hands: events go to the window, which finds the widget under them ----

    // End before any rating claims no rating to save; Cancel goes back to the card.
    void askToEndBeforeAnyRating()
    {
        click(QStringLiteral("flashcards.reviewer.end"));
        if (QWidget* question = waitFor(QStringLiteral("flashcards.reviewer.endConfirm"))) {
            const QStringList said = textsIn(question, true);
            EXPECT_TRUE(said.contains(QStringLiteral("Nothing is rated yet. The cards stay available for review.")))
                << said.join(QStringLiteral(" | ")).toStdString();
        }
        click(QStringLiteral("flashcards.reviewer.endConfirm.cancel"));
        waitUntilGone(QStringLiteral("flashcards.reviewer.endConfirm"));
    }

    // A click on a date field's text opens its calendar, as its arrow does; Escape closes it and
    // leaves the keyboard on the field.
    void openAndCloseTheCalendarOf(const QString& name)
    {
        auto* field = waitFor<QDateEdit>(name);
        ASSERT_NE(field, nullptr);
        click(name);
        ASSERT_TRUE(processEventsUntil([&] { return field->calendarWidget()->isVisible(); })) << "a click on the date opened no calendar";
        waitUntilSettled();
        EXPECT_EQ(offButtonsDrawnOn(), QStringList{}) << "the calendar draws a month arrow that is off as on";
        press(Qt::Key_Escape);
        ASSERT_TRUE(processEventsUntil([&] { return !field->calendarWidget()->isVisible(); }));
        EXPECT_TRUE(field->hasFocus()) << "the calendar closed left the keyboard on " << focusName().toStdString();
    }

    void click(const QString& name)
    {
        // A screen may make a control again while the click waits (the review summary's buttons
        // when the next task arrives): the learner clicks the one that is there then.
        for (int attempt = 0; attempt < 3; ++attempt) {
            const QPointer<QWidget> widget = waitFor(name);
            ASSERT_NE(widget, nullptr);
            // Scrolled to first, as the learner would, when it lies in a scrolling column.
            for (QWidget* above = widget->parentWidget(); above; above = above->parentWidget()) {
                if (auto* area = qobject_cast<QScrollArea*>(above)) {
                    area->ensureWidgetVisible(widget);
                    break;
                }
                // A list that places its own rows (the documents list) scrolls by its bar.
                if (auto* list = qobject_cast<QAbstractScrollArea*>(above)) {
                    const QRect place(widget->mapTo(list->viewport(), QPoint()), widget->size());
                    QScrollBar* bar = list->verticalScrollBar();
                    const int by = place.bottom() >= list->viewport()->height() ? place.bottom() - list->viewport()->height() + 1
                                   : place.top() < 0                          ? place.top()
                                                                              : 0;
                    if (by != 0) {
                        bar->setValue(bar->value() + by);
                        waitUntilSettled(); // the list may make the row again as it scrolls
                    }
                    break;
                }
            }
            if (widget && clickOnUnlessRemade(widget, widget->rect().center()))
                return;
        }
        FAIL() << name.toStdString() << " was made again before every click";
    }

    // A click at `point` of `widget`, which must be what the window finds there.
    void clickOn(QWidget* widget, QPoint point)
    {
        if (!clickOnUnlessRemade(widget, point))
            FAIL() << "the widget to click was deleted before the click";
    }

    // The same, or false without a click when the widget is deleted while the click waits.
    bool clickOnUnlessRemade(QWidget* target, QPoint point)
    {
        const QPointer<QWidget> widget = target;
        QWidget* window = widget->window();
        // A window just opened (a dialog) is the one the learner works in.
        if (!window->isActiveWindow()) {
            window->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(window, 1000)) << widget->objectName().toStdString();
        }
        // A control that is off (the chooser tile while an upload runs) takes no click: the learner
        // waits until it is on again.
        processEventsUntil([&] { return !widget || widget->isEnabled(); });
        if (!widget)
            return false;
        if (!widget->isEnabled()) {
            [&] { FAIL() << widget->objectName().toStdString() << " stays disabled"; }();
            return true;
        }
        QPoint at;
        QWidget* hit = nullptr;
        // A widget put aside (taken out of its window before it is deleted) counts as remade.
        bool putAside = false;
        const auto reachable = [&] {
            if (!widget)
                return true;
            if (widget != window && !window->isAncestorOf(widget))
                return putAside = true;
            at = widget->mapTo(window, point);
            hit = window->childAt(at);
            return window->rect().contains(at) && (!hit || hit == widget || widget->isAncestorOf(hit));
        };
        // Layouts still pending may move what lies over the point (a bar placed at the bottom, the
        // launcher kept clear of it), and a bar may still be sliding in from the window's edge:
        // the learner's click comes after them.
        processEventsUntil(reachable, std::chrono::milliseconds(2000));
        if (!widget || putAside)
            return false;
        if (!reachable()) {
            [&] {
                if (!hit)
                    FAIL() << widget->objectName().toStdString() << " is outside its window";
                else
                    FAIL() << widget->objectName().toStdString() << " is covered by " << hit->metaObject()->className()
                           << " " << hit->objectName().toStdString();
            }();
            return true;
        }
        scrolledByHand = false;
        clickAt(window, widget, at);
        waitUntilSettled();
        return true;
    }

    // The learner's click at `at` of `window`, aimed at `widget` (DemoTourDoubleClick clicks more).
    virtual void clickAt(QWidget* window, QWidget* widget, QPoint at)
    {
        (void)widget;
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
    }

    // A key for the window in front: an open menu, an open dialog, else the window with the focus.
    void press(Qt::Key key)
    {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            QTest::keyClick(popup, key);
            waitUntilSettled();
            afterTheKey(key);
            return;
        }
        QWidget* window = QApplication::activeModalWidget();
        if (!window)
            window = QApplication::focusWidget() ? QApplication::focusWidget()->window() : root.get();
        if (!window->isActiveWindow()) {
            window->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(window, 1000)) << window->objectName().toStdString();
        }
        scrolledByHand = false;
        QTest::keyClick(window->windowHandle(), key);
        waitUntilSettled();
        afterTheKey(key);
    }

    // The entry of an open menu picked as the learner would: Down until it is lit, then Return.
    void choose(QMenu* menu, const QString& entry)
    {
        ASSERT_NE(menu, nullptr);
        const QString name = menu->objectName(); // the menu is gone once the entry is taken
        const auto lit = [&] { return menu->activeAction() && menu->activeAction()->objectName() == entry; };
        for (qsizetype steps = 0; !lit() && steps <= menu->actions().size(); ++steps)
            press(Qt::Key_Down);
        ASSERT_TRUE(lit()) << "no entry " << entry.toStdString() << " in " << name.toStdString();
        press(Qt::Key_Return);
        waitUntilGone(name);
    }

    void type(const QString& name, const QString& text)
    {
        click(name);
        auto* field = shown<QLineEdit>(name);
        ASSERT_NE(field, nullptr) << name.toStdString();
        ASSERT_TRUE(field->hasFocus()) << "a click gives " << name.toStdString() << " the keyboard";
        QTest::keyClicks(field, text);
        waitUntilSettled();
    }

    // ---- what every step ends with ----

    // Paints the whole window (so a painting fault shows now), then checks that no message came and
    // that the only windows on screen are the root and the `expected` ones.
    void checkStep(const char* step, const QStringList& expected = {})
    {
        SCOPED_TRACE(step);
        waitUntilSettled();
        checkPainting();
        checkTheStep(step);
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible())
                continue;
            (void)window->grab();
            EXPECT_TRUE(window == root.get() || expected.contains(window->objectName()))
                << "an unexpected window: " << window->metaObject()->className() << " \""
                << window->objectName().toStdString() << "\" " << window->width() << "x" << window->height();
        }
        EXPECT_EQ(strayWindows->take(), QStringList{}) << "widgets that flashed up as windows of their own";
        EXPECT_EQ(drawnOverTheirWindow(), QStringList{}) << "widgets drawn over every sheet of their window";
        EXPECT_EQ(stockDialogsShown(), QStringList{}) << "stock dialogs and calendars where the app's own belong";
        EXPECT_EQ(unsaidRefusals(), QStringList{}) << "what the demo cannot do, said as a fault of the build or of the moment";
        EXPECT_EQ(textsOutOfForm(), QStringList{}) << "texts with the app's name in lower case, a control character or a clock time of their own";
        EXPECT_EQ(noticesOutOfReach(), QStringList{}) << "timed notices with an action the learner cannot reach";
        EXPECT_EQ(sheetsWithTwoCancels(), QStringList{}) << "sheets offering two Cancels at once";
        EXPECT_EQ(newChatsWithNowhereToOpen(), QStringList{}) << "\"New chat\" buttons on no chat stack, which open nothing";
        EXPECT_EQ(offButtonsDrawnOn(), QStringList{}) << "buttons turned off but drawn as if they could be pressed";
        EXPECT_EQ(keyboardOnTheLayerUnderASheet(), QString()) << "the keyboard on no control of the sheet in front";
        EXPECT_EQ(ringRoundNoControl(), QString()) << "a ring round what is no control (neither a Tab stop nor a button)";
        EXPECT_EQ(rowGroupsTabbedRowByRow(), QStringList{}) << "row groups the keyboard crosses a Tab a row";
        EXPECT_EQ(runsWalkedOutOfPlace(), QStringList{}) << "buttons over a picture the arrows walk in reading order";
        EXPECT_EQ(questionsAnsweredInARun(), QStringList{}) << "questions whose answers Tab passes by as one stop of a run";
        EXPECT_EQ(offFieldsDrawnOn(), QStringList{}) << "fields turned off but drawn as if they took typing";
        EXPECT_EQ(fieldsNoWayOutAsksAbout(), QStringList{})
            << "fields the learner can type into that no way out of the screens asks about";
        EXPECT_EQ(pagesWiderThanTheirView(), QStringList{}) << "pages that do not scroll sideways made wider than their view";
        EXPECT_EQ(MessageTrap::take(), QStringList{});
    }

    // Every field on screen the learner can type into whose typing no way out asks about: no
    // `UnsavedWork` holds it (on the field or around it), and it is not one whose typing is kept as
    // typed or is no work of the learner's (`typingKeptOrNoWork`). Its name, by its place.
    // The widget the focus ring goes round when it is no control: not a Tab stop, nor a button of a
    // run made one Tab stop; a ring round a sheet, a card or a footer names nothing to act on.
    static QString ringRoundNoControl()
    {
        QWidget* ringed = KeyboardConventions::ringedControl();
        if (!ringed || (ringed->focusPolicy() & Qt::TabFocus) || qobject_cast<QAbstractButton*>(ringed))
            return {};
        // A field's chrome ringed for the field inside it.
        if (QWidget* focus = QApplication::focusWidget(); focus && focus != ringed && ringed->isAncestorOf(focus)
            && (focus->focusPolicy() & Qt::TabFocus))
            return {};
        return describedWidget(ringed);
    }

    static QStringList fieldsNoWayOutAsksAbout()
    {
        QStringList found;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible())
                continue;
            QSet<const QObject*> holders;
            for (const UnsavedWork* work : window->findChildren<UnsavedWork*>())
                holders << work->parent();
            const auto held = [&](const QWidget* field) {
                for (const QWidget* at = field; at; at = at->parentWidget())
                    if (holders.contains(at))
                        return true;
                return false;
            };
            const auto kept = [](const QWidget* field) {
                for (const QWidget* at = field; at; at = at->parentWidget())
                    if (typingKeptOrNoWork().contains(at->objectName()))
                        return true;
                return false;
            };
            for (QWidget* field : window->findChildren<QWidget*>()) {
                const auto* line = qobject_cast<QLineEdit*>(field);
                const auto* plain = qobject_cast<QPlainTextEdit*>(field);
                const auto* rich = qobject_cast<QTextEdit*>(field);
                const bool typedInto = (line && !line->isReadOnly()) || (plain && !plain->isReadOnly()) || (rich && !rich->isReadOnly());
                if (typedInto && field->isVisible() && field->isEnabled() && !held(field) && !kept(field))
                    found << describedWidget(field);
            }
        }
        found.removeDuplicates();
        return found;
    }

    // The fields (or what they lie in) whose typing no way out needs to ask about, each with why.
    static const QSet<QString>& typingKeptOrNoWork()
    {
        static const QSet<QString> names{
            // Searches and filters: what they find is shown at once, and typed again at no cost.
            QStringLiteral("library.search"),
            QStringLiteral("flashcards.list.search"),
            QStringLiteral("flashcards.filter.tagSearch"),
            QStringLiteral("bookMap.search"),
            QStringLiteral("pdfViewer.search"),
            QStringLiteral("occlusion.search"),
            QStringLiteral("moveTo.search"),
            // The sign-in form: no session yet, nothing of the learner's to keep.
            QStringLiteral("auth"),
            // Onboarding saves its draft at every edit (and its own Sign out asks nothing).
            QStringLiteral("onboarding"),
            // A note saves itself as it is typed, and its last change on a quit.
            QStringLiteral("documents.editor"),
            // A written answer is kept with the quiz's progress as it is typed.
            QStringLiteral("quiz.longAnswer.editor"),
        };
        return names;
    }


    // Every page on screen that does not scroll sideways yet is wider than its view (a long name
    // that widened the sidebar): cut at its side, it slides sideways as the keyboard reaches it.
    static QStringList pagesWiderThanTheirView()
    {
        QStringList found;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible())
                for (QScrollArea* area : window->findChildren<QScrollArea*>())
                    if (area->isVisible() && area->widget() && area->widgetResizable()
                        && area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff
                        && area->widget()->width() > area->viewport()->width())
                        found << describedWidget(area) + QStringLiteral(": ") + QString::number(area->widget()->width())
                                     + QStringLiteral(" in ") + QString::number(area->viewport()->width());
        return found;
    }

    // Every row group on screen whose rows, each one control, take a Tab each: its name.
    static QStringList rowGroupsTabbedRowByRow()
    {
        QStringList found;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible())
                for (SorvelRowGroup* group : sorvelRowGroupsTabbedRowByRow(window))
                    found << describedWidget(group);
        return found;
    }

    // Every run of buttons on screen that lie over a picture in no rows, walked by the arrows in
    // reading order: its name.
    static QStringList runsWalkedOutOfPlace()
    {
        QStringList found;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible())
                for (QWidget* run : KeyboardConventions::runsWalkedOutOfPlace(window))
                    found << describedWidget(run);
        return found;
    }

    // Every question on screen (a text asking, "?" in it) standing among the rows of a run made one
    // Tab stop, whose answers are members of that run that Tab passes by: Tab and Return from
    // "Keep" then press what comes after the run, not the answer the learner meant. Its row's name.
    static QStringList questionsAnsweredInARun()
    {
        QStringList found;
        const auto inAButton = [](const QWidget* widget) {
            for (const QWidget* at = widget->parentWidget(); at && !at->isWindow(); at = at->parentWidget())
                if (qobject_cast<const QAbstractButton*>(at))
                    return true;
            return false;
        };
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible())
                continue;
            QList<std::pair<QWidget*, QString>> texts;
            for (ThemedText* text : window->findChildren<ThemedText*>())
                texts.append({text, text->text()});
            for (QLabel* text : window->findChildren<QLabel*>())
                texts.append({text, text->text()});
            for (const auto& [text, words] : std::as_const(texts)) {
                if (!text->isVisible() || !words.contains(QLatin1Char('?')) || inAButton(text))
                    continue;
                QWidget* row = text->parentWidget();
                int answers = 0;
                int passedBy = 0;
                for (QAbstractButton* button : row->findChildren<QAbstractButton*>()) {
                    const QWidget* run = KeyboardConventions::rowsOneTabStopOf(button);
                    if (button->isVisible() && run && run->isAncestorOf(text) && !KeyboardConventions::arrowsMoveTheChoice(button)) {
                        ++answers;
                        if (!(button->focusPolicy() & Qt::TabFocus))
                            ++passedBy;
                    }
                }
                if (answers >= 2 && passedBy > 0)
                    found << describedWidget(row);
            }
        }
        return found;
    }

    // With a sheet open the keyboard is on one of its controls, never on the sheet's host or the
    // window itself, where it rings the whole window and no key but Tab reaches anything (a click
    // on a part that takes no keyboard put it there): where it is, if so.
    static QString keyboardOnTheLayerUnderASheet()
    {
        QWidget* focus = QApplication::focusWidget();
        if (!focus || QApplication::activePopupWidget() || !SorvelSheetHost::topmost(focus->window()))
            return {};
        if (qobject_cast<SorvelSheetHost*>(focus) || focus->isWindow())
            return describedWidget(focus);
        return {};
    }

    // Every sheet or window on screen that shows more than one Cancel: its name and theirs.
    static QStringList sheetsWithTwoCancels()
    {
        QHash<QWidget*, QStringList> cancels;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible())
                continue;
            for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
                if (!button->isVisible() || button->text().remove(QLatin1Char('&')) != QLatin1String("Cancel"))
                    continue;
                SorvelSheetHost* host = SorvelSheetHost::containing(button);
                cancels[host ? static_cast<QWidget*>(host) : window] << button->objectName();
            }
        }
        QStringList found;
        for (auto it = cancels.cbegin(); it != cancels.cend(); ++it)
            if (it.value().size() > 1)
                found << describedWidget(it.key()) + QStringLiteral(": ") + it.value().join(QLatin1String(", "));
        return found;
    }

    // Every chat's own "New chat" button on screen that no chat stack holds: the chat has nowhere
    // to push the new chat onto, so the button does nothing. (A place's own "New chat", beside
    // the chat rather than in it, starts its new chat itself.) Each by its place.
    static QStringList newChatsWithNowhereToOpen()
    {
        QStringList found;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible())
                continue;
            for (QWidget* button : window->findChildren<QWidget*>(QStringLiteral("chat.newChat"))) {
                if (!button->isVisible() || !qobject_cast<ChatView*>(button->parentWidget()))
                    continue;
                QWidget* holder = button->parentWidget();
                while (holder && !qobject_cast<ChatNavigationStack*>(holder))
                    holder = holder->parentWidget();
                if (!holder)
                    found << describedWidget(button);
            }
        }
        return found;
    }

    // Every button on screen, of a control's own look or a row behind a menu, that is turned off by
    // itself (not by a part around it that is off) and is drawn exactly as it would be on: its name.
    // None is allowed. (Some named styles draw an off button as an on one by design; of the parts Qt
    // makes inside its own widgets, named "qt_...", only a calendar's month arrows are ours to draw.)
    static QStringList offButtonsDrawnOn()
    {
        QStringList found;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible())
                continue;
            for (auto* button : window->findChildren<QAbstractButton*>()) {
                const auto* own = qobject_cast<SorvelButton*>(button);
                if ((own && own->hasNamedStyle()) || (button->objectName().startsWith(QLatin1String("qt_")) && !button->objectName().startsWith(QLatin1String("qt_calendar_"))) || !button->isVisible() || button->isEnabled() || button->size().isEmpty() ||
                    (button->parentWidget() && !button->parentWidget()->isEnabled()))
                    continue;
                // Qt's calendar arrows draw on their bar only: they are read where their window shows them.
                QWidget* drawn = button->objectName().startsWith(QLatin1String("qt_calendar_")) ? button->window() : button;
                const QRect place(button->mapTo(drawn, QPoint(0, 0)), button->size());
                const auto picture = [&] { return drawn->grab(drawn == button ? QRect(QPoint(0, 0), QSize(-1, -1)) : place).toImage(); };
                const QImage off = picture();
                button->setEnabled(true);
                const QImage on = picture();
                button->setEnabled(false);
                if (off == on)
                    found << button->objectName() + QStringLiteral(" (") + button->accessibleName() + QStringLiteral(")");
            }
        }
        return found;
    }

    // Every text field on screen, one line or several, that is turned off by itself and is drawn
    // (with its chrome) exactly as it would be on: its name. None is allowed.
    static QStringList offFieldsDrawnOn()
    {
        QStringList found;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible())
                continue;
            for (QWidget* field : window->findChildren<QWidget*>()) {
                if (!qobject_cast<QLineEdit*>(field) && !qobject_cast<QPlainTextEdit*>(field) && !qobject_cast<QTextEdit*>(field))
                    continue;
                QWidget* drawn = qobject_cast<SorvelFieldStyle*>(field->parentWidget()) ? field->parentWidget() : field;
                if (!field->isVisible() || field->isEnabled() || field->size().isEmpty() ||
                    (drawn->parentWidget() && !drawn->parentWidget()->isEnabled()) || (drawn != field && !drawn->isEnabled()))
                    continue;
                const QImage off = drawn->grab().toImage();
                field->setEnabled(true);
                const QImage on = drawn->grab().toImage();
                field->setEnabled(false);
                if (off == on)
                    found << field->objectName() + QStringLiteral(" (") + field->accessibleName() + QStringLiteral(")");
            }
        }
        return found;
    }

    // Every timed notice with an action on screen (an Undo pill, toast or line) lies whole inside
    // its window, and its action is a Tab stop; one under a question that holds the screen (its
    // notice turned off meanwhile) waits. The notice's name and what is wrong.
    static QStringList noticesOutOfReach()
    {
        QStringList found;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible())
                continue;
            const QRect inside = window->rect();
            for (QWidget* notice : window->findChildren<QWidget*>()) {
                if (!notice->isVisible() || !notice->isEnabled() || !KeyboardConventions::isHeldNotice(notice))
                    continue;
                const QRect place(notice->mapTo(window, QPoint(0, 0)), notice->size());
                if (!inside.contains(place))
                    found << notice->objectName() + QStringLiteral(" lies at %1,%2 %3x%4, past its window's edge")
                                                        .arg(place.x()).arg(place.y()).arg(place.width()).arg(place.height());
                const auto isStop = [](const QWidget* control) {
                    return control->isVisible() && control->isEnabled() && (control->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
                };
                const QList<QWidget*> controls = notice->findChildren<QWidget*>();
                if (!isStop(notice) && std::none_of(controls.cbegin(), controls.cend(), isStop))
                    found << notice->objectName() + QStringLiteral(" has no Tab stop");
            }
        }
        return found;
    }

    // Every text on screen that tells a learner the demo cannot do something as a fault of the
    // build ("not configured in this build") or of the moment ("... right now"), where the demo
    // should say what it does not do: the widget's name and its text. None is allowed.
    static QStringList unsaidRefusals()
    {
        static const QRegularExpression fault(QStringLiteral("not configured in this build|right now\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
        QStringList found;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible())
                continue;
            for (QWidget* widget : window->findChildren<QWidget*>()) {
                if (!widget->isVisible())
                    continue;
                QString text;
                if (auto* label = qobject_cast<QLabel*>(widget))
                    text = label->text();
                else if (auto* themed = qobject_cast<ThemedText*>(widget))
                    text = themed->text();
                else if (auto* button = qobject_cast<QAbstractButton*>(widget))
                    text = button->text();
                if (fault.match(text).hasMatch())
                    found << widget->objectName() + QStringLiteral(": ") + text;
            }
        }
        return found;
    }

    // Every shown text that writes what every screen writes one way, another way: the app's name in
    // lower case (but in the sentences that are the system's own, word for word), a control
    // character (a file's name let in as it came), or a clock time with its seconds in the C
    // locale's form ("03:26:47" where the others write "3:22 AM").
    static QStringList textsOutOfForm()
    {
        static const QRegularExpression lowerName(QStringLiteral("(?<![\\w./:-])sorvel(?![\\w/-]|[.:][\\w/])"));
        static const QRegularExpression control(QStringLiteral("[\\x{0}-\\x{8}\\x{b}-\\x{1f}\\x{7f}-\\x{9f}\\x{202a}-\\x{202e}\\x{2066}-\\x{2069}]"));
        static const QRegularExpression clockWithSeconds(QStringLiteral("\\b\\d{2}:\\d{2}:\\d{2}\\b"));
        static const QStringList systemsOwn{
            QStringLiteral("sorvel"), // the app's line of the reminders step's mock notification
            QStringLiteral("Couldn't reach sorvel. Try again."),
            QStringLiteral("Upload your PDFs \u2014 sorvel turns them into a day-by-day plan."),
            QStringLiteral("Upload a PDF inside a subject and sorvel builds your daily reading, quizzes, and flashcards automatically."),
            QStringLiteral("We'll notify you to stay on track. Here is every reminder sorvel sends, and when."),
            QStringLiteral("We'll email you to stay on track. Here is every reminder sorvel sends, and when."),
            QStringLiteral("\u672C\u8A66\u9A13\u306E\u904E\u53BB\u554F\uFF08\u539A\u751F\u52B4\u50CD\u7701\u516C\u958B\uFF09\u3068 sorvel \u4F5C\u6210\u306E\u6A21\u64EC\u8A66\u9A13\u3092\u3001\u672C\u756A\u3068\u540C\u3058\u6642\u9593\u914D\u5206\u3067\u53D7\u9A13\u3067\u304D\u307E\u3059\u3002"),
        };
        const QString onTheWeb = QStringLiteral(". To confirm this change, open sorvel on the web (reload this page if you're there).");
        QStringList found;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible())
                continue;
            for (QWidget* widget : window->findChildren<QWidget*>()) {
                if (!widget->isVisible())
                    continue;
                QString text;
                if (auto* label = qobject_cast<QLabel*>(widget))
                    text = label->text();
                else if (auto* themed = qobject_cast<ThemedText*>(widget))
                    text = themed->text();
                else if (auto* button = qobject_cast<QAbstractButton*>(widget))
                    text = button->text();
                const bool ownSentence = systemsOwn.contains(text) || text.endsWith(onTheWeb);
                if ((!ownSentence && lowerName.match(text).hasMatch()) || control.match(text).hasMatch()
                    || clockWithSeconds.match(text).hasMatch())
                    found << widget->objectName() + QStringLiteral(": ") + text;
            }
        }
        return found;
    }

    // Scrolls the areas around the widget until the learner would see it.
    void reveal(const QString& name)
    {
        QWidget* widget = waitFor(name);
        ASSERT_NE(widget, nullptr);
        reveal(widget);
    }

    void reveal(QWidget* widget)
    {
        for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(up))
                area->ensureWidgetVisible(widget);
        waitUntilSettled();
        scrolledByHand = true;
    }

    // The learner scrolled the page since their last key or click (the keyboard may lie out of
    // view then).
    bool scrolledByHand = false;

    // The texts a part shows, in their order (only those on screen, when asked).
    static QStringList textsIn(const QWidget* part, bool visibleOnly = false)
    {
        QStringList texts;
        for (const ThemedText* text : part->findChildren<ThemedText*>())
            if (!visibleOnly || text->isVisible())
                texts << text->text();
        return texts;
    }

    QString textOf(const QString& name)
    {
        auto* text = waitFor<ThemedText>(name);
        return text ? text->text() : QString();
    }

    AppMainView* mainView() const { return root->findChild<AppMainView*>(); }

    // What a walk checks of the painted screen at every step besides the above (DemoTourPixels).
    virtual void checkPainting() {}
    // What a walk checks at every step besides the paint (DemoTourSteadiness, DemoTourKeyboard).
    virtual void checkTheStep(const char* step) { (void)step; }
    // What a walk checks once a sheet, picker, message, menu or screen it waited out has gone.
    virtual void checkAfterClosing(const QString& name) { (void)name; }
    // What a walk checks after each key it pressed in the window (DemoTourKeyboard).
    virtual void afterTheKey(Qt::Key key) { (void)key; }
    // What a walk checks of an action that brings a message (an error, a notice, an Undo line) or
    // shows the form another way (a tab): DemoTourSteadiness holds the controls around it still.
    virtual void checkAroundAMessage(const char* step, const std::function<void()>& action)
    {
        (void)step;
        action();
    }

public:
    // ---- the steps ----

    void enterTheDemo()
    {
        session->assign(AuthSessionState::signedOut());
        waitFor(QStringLiteral("auth.demo"));
        checkStep("the sign-in screen");
        // The Sign Up tab, its refusal of an empty form, and back: the form keeps its place.
        const auto tab = [&](int index) {
            auto* mode = waitFor<SorvelSegmentedControl>(QStringLiteral("auth.mode"));
            ASSERT_NE(mode, nullptr);
            clickOn(mode->segments().at(index), mode->segments().at(index)->rect().center());
        };
        checkAroundAMessage("the sign-up tab", [&] { tab(1); });
        checkAroundAMessage("the sign-up form's error", [&] {
            click(QStringLiteral("auth.submit"));
            EXPECT_TRUE(processEventsUntil([&] { return !textOf(QStringLiteral("auth.message")).isEmpty(); }));
        });
        checkStep("the sign-up form's error");
        checkAroundAMessage("the sign-in tab again", [&] { tab(0); });
        click(QStringLiteral("auth.demo"));
        ASSERT_NE(waitFor(QStringLiteral("nav.menu")), nullptr);
        ASSERT_NE(waitFor(QStringLiteral("dashboard")), nullptr);
        checkStep("the dashboard");
    }

    void findTheDemoSubjectsInTheMenu()
    {
        for (const auto& [id, title] : {std::pair{"demo-set-1", "Biology 101"}, {"demo-set-2", "Organic Chem"},
                                        {"demo-set-3", "History: WW2"}}) {
            auto* row = waitFor(QStringLiteral("subjects.select.") + id);
            ASSERT_NE(row, nullptr);
            auto* shownTitle = row->findChild<ThemedText*>(QStringLiteral("subjects.title"));
            ASSERT_NE(shownTitle, nullptr) << id;
            EXPECT_EQ(shownTitle->text(), title);
        }
        checkStep("the menu's subjects");
    }

    // The library in the menu: the folder Science with Biology 101 (opened, its file shows), then the
    // subjects in no folder; the folder's menu opens and closes by the keyboard.
    void browseTheLibraryInTheMenu()
    {
        QWidget* library = waitFor(QStringLiteral("nav.library"));
        ASSERT_NE(library, nullptr);
        const auto rows = [library] {
            QStringList shown;
            for (QWidget* row : library->findChildren<QWidget*>()) {
                if (row->isVisible() && row->objectName().startsWith(QLatin1String("library.row.")))
                    if (auto* title = row->findChild<SorvelButton*>(QStringLiteral("library.title")))
                        shown << title->text();
            }
            return shown;
        };
        EXPECT_TRUE(processEventsUntil([&] {
            return rows() == QStringList{"Science", "Biology 101", "Unfiled", "Organic Chem", "History: WW2"};
        })) << rows().join(", ").toStdString();
        QWidget* biology = waitFor(QStringLiteral("library.row.subject:demo-set-1"));
        ASSERT_NE(biology, nullptr);
        auto* open = biology->findChild<SorvelButton*>(QStringLiteral("library.toggle"));
        ASSERT_NE(open, nullptr);
        clickOn(open, open->rect().center());
        QWidget* file = waitFor(QStringLiteral("library.row.file:demo-set-1:demo-file-hash"));
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->findChild<SorvelButton*>(QStringLiteral("library.title"))->text(), "Demo.pdf");
        // Every subject's Documents list the demo PDF, so the library lists it under each of them too.
        for (const QString setId : {QStringLiteral("demo-set-2"), QStringLiteral("demo-set-3")}) {
            QWidget* subject = waitFor(QStringLiteral("library.row.subject:") + setId);
            ASSERT_NE(subject, nullptr) << setId.toStdString();
            reveal(subject->objectName());
            auto* toggle = subject->findChild<SorvelButton*>(QStringLiteral("library.toggle"));
            ASSERT_NE(toggle, nullptr) << setId.toStdString();
            clickOn(toggle, toggle->rect().center());
            QWidget* pdf = waitFor(QStringLiteral("library.row.file:%1:demo-file-hash").arg(setId));
            ASSERT_NE(pdf, nullptr) << setId.toStdString();
            EXPECT_EQ(pdf->findChild<SorvelButton*>(QStringLiteral("library.title"))->text(), "Demo.pdf");
            clickOn(toggle, toggle->rect().center());
            waitUntilGone(QStringLiteral("library.row.file:%1:demo-file-hash").arg(setId));
        }
        // The library's rows in the look of the subject rows above them: their type and height.
        auto* subjectRow = waitFor(QStringLiteral("subjects.select.demo-set-2"));
        ASSERT_NE(subjectRow, nullptr);
        const QFont subjectFont = subjectRow->findChild<ThemedText*>(QStringLiteral("subjects.title"))->block().font;
        for (SorvelButton* title : library->findChildren<SorvelButton*>(QStringLiteral("library.title"))) {
            if (!title->isVisible())
                continue;
            const ButtonLook look = title->look();
            const QFont font = Theme::Typography::font(look.textStyle, Theme::Typography::Design::default_, look.weight);
            EXPECT_EQ(QFontMetrics(font).height(), QFontMetrics(subjectFont).height()) << title->text().toStdString();
            EXPECT_EQ(font.weight(), subjectFont.weight()) << title->text().toStdString();
            EXPECT_EQ(title->height(), subjectRow->height()) << title->text().toStdString();
        }
        checkStep("the library in the menu");

        QWidget* science = waitFor(QStringLiteral("library.row.folder:demo-folder"));
        ASSERT_NE(science, nullptr);
        reveal(science->objectName());
        QWidget* title = science->findChild<SorvelButton*>(QStringLiteral("library.title"));
        QTest::mouseClick(science->window()->windowHandle(), Qt::RightButton, {},
                          title->mapTo(science->window(), title->rect().center()));
        waitFor(QStringLiteral("library.menu"));
        checkStep("a folder's menu", {QStringLiteral("library.menu")});
        press(Qt::Key_Escape);
        waitUntilGone(QStringLiteral("library.menu"));
    }

    // The demo's day on the dashboard: Biology 101's card, today across subjects and the Up next
    // bar (the streak is the session's own, never "unavailable"). The streak sheet, the card's
    // rename sheet, the daily-time sheet and the plan panel open and close; Start opens the task.
    // Left from its last card and come back to by the keyboard, the dashboard lands where the
    // learner left it: on that card, its page where it was. Left from the play of today's review,
    // the review's way back lands on that play, not on the dashboard's first control.
    void comeBackToTheDashboardFromItsLastCard()
    {
        click(QStringLiteral("nav.dashboard"));
        QWidget* card = waitFor(QStringLiteral("dashboard.openSubject.demo-set-3"));
        auto* page = waitFor<QScrollArea>(QStringLiteral("dashboard.scroll"));
        ASSERT_TRUE(card && page);
        KeyboardConventions::giveKeyboardWithRing(card);
        waitUntilSettled();
        EXPECT_GT(page->verticalScrollBar()->value(), 0) << "the last card lies below the first screenful";
        press(Qt::Key_Space);
        waitFor(QStringLiteral("subject.title"));
        KeyboardConventions::giveKeyboardWithRing(waitFor(QStringLiteral("nav.back")));
        press(Qt::Key_Space);
        waitFor(QStringLiteral("dashboard.planSubject.demo-set-1"));
        waitUntilSettled();
        EXPECT_EQ(QApplication::focusWidget(), card) << "the keyboard came back on " << focusName().toStdString();
        EXPECT_GT(page->verticalScrollBar()->value(), 0) << "the dashboard come back to opened at its top";
        checkStep("the dashboard come back to from its last card");
        page->verticalScrollBar()->setValue(0);
        QWidget* play = waitFor(QStringLiteral("dashboard.today.start.task-3"));
        ASSERT_NE(play, nullptr);
        KeyboardConventions::giveKeyboardWithRing(play);
        press(Qt::Key_Space);
        waitFor(QStringLiteral("flashcards.reviewer.showAnswer"));
        KeyboardConventions::giveKeyboardWithRing(waitFor(QStringLiteral("nav.back")));
        press(Qt::Key_Space);
        waitFor(QStringLiteral("dashboard.planSubject.demo-set-1"));
        waitUntilSettled();
        EXPECT_EQ(QApplication::focusWidget(), play) << "the keyboard came back on " << focusName().toStdString();
        checkStep("the dashboard come back to from a review it opened");
    }

    void visitTheDashboard()
    {
        waitFor(QStringLiteral("dashboard.planSubject.demo-set-1"));
        waitFor(QStringLiteral("dashboard.today"));
        waitFor(QStringLiteral("dashboard.bar"));
        EXPECT_TRUE(processEventsUntil([&] {
            const QString streak = textOf(QStringLiteral("dashboard.streak.text"));
            return !streak.isEmpty() && streak != "Streak unavailable";
        })) << textOf(QStringLiteral("dashboard.streak.text")).toStdString();
        checkStep("the dashboard's day");

        click(QStringLiteral("dashboard.streak.open"));
        waitFor(QStringLiteral("dashboard.streakSheet.sheet"));
        checkStep("the streak sheet");
        closePeek();

        click(QStringLiteral("dashboard.subjectMenu.demo-set-1"));
        press(Qt::Key_Down);
        press(Qt::Key_Return);
        waitFor(QStringLiteral("dashboard.renameSheet.demo-set-1"));
        checkStep("the rename sheet");
        click(QStringLiteral("dashboard.cancelRename.demo-set-1"));
        waitUntilGone(QStringLiteral("dashboard.renameSheet.demo-set-1"));

        // A name too long to save says why; the sheet keeps the keyboard on its field, and Escape
        // closes it for good.
        click(QStringLiteral("dashboard.subjectMenu.demo-set-1"));
        press(Qt::Key_Down);
        press(Qt::Key_Return);
        auto* renameField = waitFor<QLineEdit>(QStringLiteral("dashboard.renameField.demo-set-1"));
        ASSERT_NE(renameField, nullptr);
        ASSERT_TRUE(renameField->hasFocus()) << "the rename sheet starts in its field";
        // The name comes chosen whole; the learner goes to its end to add to it.
        QTest::keyClick(renameField, Qt::Key_End);
        QTest::keyClicks(renameField, QStringLiteral(" and the whole of cell biology, molecules to organisms"));
        press(Qt::Key_Return);
        EXPECT_TRUE(processEventsUntil([&] { return !textOf(QStringLiteral("dashboard.renameError.demo-set-1")).isEmpty(); }));
        EXPECT_TRUE(renameField->hasFocus()) << "after the error the keyboard is on the field again";
        EXPECT_EQ(textOf(QStringLiteral("dashboard.renameError.demo-set-1")), "Keep the name to 60 characters or fewer.");
        checkStep("a rename that failed");
        press(Qt::Key_Escape);
        waitUntilGone(QStringLiteral("dashboard.renameSheet.demo-set-1"));
        checkStep("a failed rename closed with Escape");

        // Today's daily time and its "…" stand side by side, and the "…" with its ring covers
        // neither the time nor the first task's start, in a small window and a large one.
        for (const QSize size : {QSize(1080, 720), QSize(1600, 1000)}) {
            SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
            root->resize(size);
            waitUntilSettled();
            auto* todayMenu = waitFor(QStringLiteral("dashboard.today.menu"));
            auto* time = waitFor(QStringLiteral("dashboard.today.meta"));
            ASSERT_TRUE(todayMenu && time);
            const QWidget* today = shown(QStringLiteral("dashboard.today"));
            ASSERT_NE(today, nullptr);
            QWidget* firstStart = nullptr;
            for (QWidget* start : today->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^dashboard\\.today\\.start\\."))))
                if (start->isVisible() && (!firstStart || start->mapTo(root.get(), QPoint()).y() < firstStart->mapTo(root.get(), QPoint()).y()))
                    firstStart = start;
            ASSERT_NE(firstStart, nullptr) << "no task to start today";
            KeyboardConventions::giveKeyboardWithRing(todayMenu);
            waitUntilSettled();
            const QWidget* ring = ringRound(todayMenu);
            ASSERT_NE(ring, nullptr) << "no ring round the \"…\"";
            const auto place = [&](const QWidget* widget) { return QRect(widget->mapTo(root.get(), QPoint()), widget->size()); };
            EXPECT_FALSE(place(ring).intersects(place(time))) << "the ring covers \"" << textOf(QStringLiteral("dashboard.today.meta")).toStdString() << "\"";
            EXPECT_FALSE(place(todayMenu).intersects(place(time))) << "the \"…\" lies over the time";
            EXPECT_FALSE(place(ring).intersects(place(firstStart))) << "the ring covers the first task's start";
            EXPECT_LE(std::abs(place(todayMenu).center().y() - place(time).center().y()), 1) << "the \"…\" stands off the time's line";
            checkStep(size.width() == 1080 ? "Today's menu with its ring, small window" : "Today's menu with its ring, large window");
        }
        root->resize(tourSize);
        waitUntilSettled();

        click(QStringLiteral("dashboard.today.menu"));
        press(Qt::Key_Down);
        press(Qt::Key_Return);
        waitFor(QStringLiteral("dashboard.todayBudget"));
        checkStep("the daily time across subjects");
        // The daily time loads as the session has it, and one picked is saved.
        const auto times = [&] {
            QWidget* sheet = waitFor(QStringLiteral("dashboard.todayBudget"));
            return sheet ? sheet->findChild<SorvelSegmentedControl*>() : nullptr;
        };
        const auto picked = [&]() -> QString {
            for (QAbstractButton* segment : times() ? times()->segments() : QList<QAbstractButton*>())
                if (segment->isChecked())
                    return segment->text();
            return {};
        };
        ASSERT_NE(times(), nullptr);
        EXPECT_TRUE(processEventsUntil([&] { return !picked().isEmpty(); })) << "the session's daily time, loaded";
        EXPECT_EQ(shown(QStringLiteral("dashboard.todayBudget.loadFailed")), nullptr);
        // An amount typed that the stepper cannot keep (25 minutes: it keeps quarter hours from
        // 30 minutes) is taken as the nearest it keeps, and the line under it says so.
        auto* stepper = waitFor<QAbstractSpinBox>(QStringLiteral("dashboard.todayBudget.time.stepper"));
        ASSERT_NE(stepper, nullptr);
        click(QStringLiteral("dashboard.todayBudget.time.stepper"));
        QTest::keyClick(stepper, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(stepper, QStringLiteral("25"));
        press(Qt::Key_Return);
        EXPECT_TRUE(processEventsUntil([&] {
            return textOf(QStringLiteral("dashboard.todayBudget.time.adjusted"))
                   == "25 min is kept as 30 min: quarter hours from 30 min to 8 hr.";
        })) << textOf(QStringLiteral("dashboard.todayBudget.time.adjusted")).toStdString();
        ASSERT_NE(shown(QStringLiteral("dashboard.todayBudget")), nullptr) << "Return in the stepper closed the sheet";
        checkStep("a daily time typed that the stepper cannot keep");
        // The session's 45 minutes are a custom time: picking a preset closes its stepper, and
        // Save stays where the pointer goes next.
        QWidget* save = waitFor(QStringLiteral("dashboard.todayBudget.save"));
        ASSERT_NE(save, nullptr);
        // Where Save rests once the time read has been laid out, not while the sheet still grows to it.
        waitUntilSettled();
        const QPoint saveAt = save->mapTo(save->window(), save->rect().center());
        QAbstractButton* first = times()->segments().first();
        checkAroundAMessage("a preset picked over a custom time", [&] {
            clickOn(first, first->rect().center());
            waitUntilSettled();
        });
        EXPECT_EQ(save->mapTo(save->window(), save->rect().center()), saveAt) << "Save moved as a preset was picked";
        click(QStringLiteral("dashboard.todayBudget.save"));
        waitUntilGone(QStringLiteral("dashboard.todayBudget"));
        EXPECT_EQ(shown(QStringLiteral("dashboard.todayBudget.saveFailed")), nullptr);
        // The saved time's toast goes after its while, leaving the cards under it free.
        runOutOnTheClock(QStringLiteral("dashboard.today.toast"));

        // The card's queue unfolds and folds by keyboard; the card draws itself again each time and
        // the keyboard stays on the toggle, its ring round it.
        const QString toggle = QStringLiteral("dashboard.queue.demo-set-1");
        const auto onToggle = [&] {
            const QWidget* focus = QApplication::focusWidget();
            return focus && focus->objectName() == toggle && focus->isVisible();
        };
        const auto ringed = [] { return QApplication::focusWidget() && ringedNow(QApplication::focusWidget()); };
        for (const char* shown : {"Show less", "+1 more"}) {
            waitFor(toggle)->setFocus(Qt::TabFocusReason);
            press(Qt::Key_Tab);
            press(Qt::Key_Backtab);
            ASSERT_TRUE(onToggle());
            press(Qt::Key_Return);
            EXPECT_TRUE(processEventsUntil([&] { return textOf(QStringLiteral("dashboard.queue.text.demo-set-1")) == shown; }));
            EXPECT_TRUE(processEventsUntil(onToggle)) << "after " << shown;
            EXPECT_TRUE(processEventsUntil(ringed)) << "after " << shown;
            checkStep(shown);
        }

        click(QStringLiteral("dashboard.plan"));
        waitFor(QStringLiteral("plan.subject.demo-set-1"));
        checkStep("the plan panel");
        click(QStringLiteral("plan.sheet.back"));
        waitUntilGone(QStringLiteral("plan.sheet"));

        // The next task is a reading: its subject opens and starts it.
        click(QStringLiteral("dashboard.bar.start"));
        waitFor(QStringLiteral("reader.content"));
        checkStep("the next task from the dashboard");
        click(QStringLiteral("reader.back"));
        waitUntilGone(QStringLiteral("reader.content"));
        click(QStringLiteral("nav.dashboard"));
        waitFor(QStringLiteral("dashboard.bar"));
    }

    // A sample subject card's Delete is refused at once on a sheet of its own, over the dashboard,
    // with no question first; OK keeps the subject.
    void askToDeleteASubject()
    {
        click(QStringLiteral("dashboard.subjectMenu.demo-set-1"));
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        press(Qt::Key_Return);
        waitFor(QStringLiteral("dashboard.deleteRefusal.demo-set-1"));
        EXPECT_EQ(shown(QStringLiteral("dashboard.deleteConfirmation.demo-set-1")), nullptr) << "asked before the refusal";
        checkStep("the delete refusal of a sample subject");
        click(QStringLiteral("dashboard.deleteRefusal.demo-set-1.ok"));
        waitUntilGone(QStringLiteral("dashboard.deleteRefusal.demo-set-1"));
        waitFor(QStringLiteral("dashboard.planSubject.demo-set-1"));
    }

    void visitAccountSettings()
    {
        click(QStringLiteral("you.tab"));
        waitFor(QStringLiteral("app.settings"));
        EXPECT_EQ(textOf(QStringLiteral("settings.account.uid")), "demo");
        EXPECT_EQ(textOf(QStringLiteral("settings.notificationPermission.status")), "Notifications are simulated in demo mode.");
        checkStep("the account settings");
        // A switch saves at once; the demo says where it keeps room for that, and again for the
        // switch set back.
        for (const char* way : {"a settings toggle", "a settings toggle set back"})
            checkAroundAMessage(way, [&] {
                auto* toggle = waitFor<QAbstractButton>(QStringLiteral("settings.generationCompleteEmail"));
                ASSERT_NE(toggle, nullptr);
                ASSERT_TRUE(processEventsUntil([&] { return toggle->isEnabled(); }));
                const bool was = toggle->isChecked();
                click(QStringLiteral("settings.generationCompleteEmail"));
                EXPECT_TRUE(processEventsUntil([&] { return toggle->isChecked() != was && toggle->isEnabled(); }));
                waitFor(QStringLiteral("settings.status"));
            });
        checkStep("a saved settings toggle");
        // The demo's sessions are empty and its switches save in demo mode.
        reveal(QStringLiteral("settings.sessions.none"));
        checkStep("the account settings' sessions");
        reveal(QStringLiteral("settings.talkToSupport"));
        click(QStringLiteral("settings.talkToSupport"));
        waitFor(QStringLiteral("settings.supportSheet"));
        waitFor(QStringLiteral("support.message.demo-support-reply"));
        checkStep("the support conversation from the settings", {QStringLiteral("settings.supportSheet")});
        click(QStringLiteral("support.close"));
        waitUntilGone(QStringLiteral("settings.supportSheet"));

        // A display name typed and not saved goes with the screen: leaving asks first, Keep Editing
        // stays with the name, Discard leaves.
        auto* name = waitFor<QLineEdit>(QStringLiteral("settings.displayName"));
        ASSERT_NE(name, nullptr);
        reveal(QStringLiteral("settings.displayName"));
        click(QStringLiteral("settings.displayName"));
        QTest::keyClicks(name, QStringLiteral(" Lee"));
        const QString typed = name->text();
        click(QStringLiteral("nav.dashboard"));
        waitFor(QStringLiteral("app.leaveUnsaved"));
        checkStep("Account Settings left over a name not saved", {QStringLiteral("app.leaveUnsaved")});
        click(QStringLiteral("app.leaveUnsaved.cancel"));
        waitUntilGone(QStringLiteral("app.leaveUnsaved"));
        EXPECT_EQ(shown<QLineEdit>(QStringLiteral("settings.displayName")), name) << "Keep Editing left the settings";
        EXPECT_EQ(name->text(), typed);
        click(QStringLiteral("nav.dashboard"));
        waitFor(QStringLiteral("app.leaveUnsaved"));
        click(QStringLiteral("app.leaveUnsaved.confirm"));
        waitFor(QStringLiteral("dashboard"));
    }

    // A switch saved in the demo is what the page shows when it is opened again, within this start
    // of the demo; set back, it shows that again too.
    void openTheAccountSettingsAgainAfterASave()
    {
        const auto openSettings = [&] {
            click(QStringLiteral("you.tab"));
            waitFor(QStringLiteral("app.settings"));
            auto* toggle = waitFor<QAbstractButton>(QStringLiteral("settings.studyReminders"));
            EXPECT_TRUE(toggle && processEventsUntil([&] { return toggle->isEnabled(); }));
            return toggle;
        };
        for (const bool on : {false, true}) {
            SCOPED_TRACE(on ? "set back on" : "turned off");
            QAbstractButton* toggle = openSettings();
            ASSERT_NE(toggle, nullptr);
            ASSERT_NE(toggle->isChecked(), on);
            reveal(QStringLiteral("settings.studyReminders"));
            click(QStringLiteral("settings.studyReminders"));
            const auto said = [this] {
                QStringList texts;
                if (QWidget* callout = shown(QStringLiteral("settings.status")))
                    for (const ThemedText* text : callout->findChildren<ThemedText*>())
                        texts << text->text();
                return texts.join(QLatin1Char(' '));
            };
            EXPECT_TRUE(processEventsUntil([&] { return said() == QStringLiteral("Saved in demo mode."); })) << said().toStdString();
            checkStep(on ? "a demo switch saved on" : "a demo switch saved off");
            click(QStringLiteral("nav.dashboard"));
            waitFor(QStringLiteral("dashboard"));
            toggle = openSettings();
            ASSERT_NE(toggle, nullptr);
            EXPECT_EQ(toggle->isChecked(), on) << "the demo said it saved what it shows no more";
            checkStep(on ? "the demo switch on, opened again" : "the demo switch off, opened again");
            click(QStringLiteral("nav.dashboard"));
            waitFor(QStringLiteral("dashboard"));
        }
    }

    void visitChatSettings()
    {
        click(QStringLiteral("nav.chatSettings"));
        waitFor(QStringLiteral("app.chatSettingsSheet"));
        auto* tones = waitFor<SorvelSegmentedControl>(QStringLiteral("chatSettings.tone"));
        ASSERT_NE(tones, nullptr);
        EXPECT_FALSE(tones->segments().isEmpty());
        // Its save row, in the scrolling column after the instructions, shows whole once scrolled
        // to, at the window's least size too.
        reveal(QStringLiteral("chatSettings.save"));
        expectShownWhole(QStringLiteral("chatSettings.save"));
        checkStep("the chat settings", {QStringLiteral("app.chatSettingsSheet")});

        // Discard by the keyboard (Tab past Save changes, Space) leaves the keyboard by the row it
        // was on, in the instructions, not up on Done.
        {
            auto* field = waitFor<QPlainTextEdit>(QStringLiteral("chatSettings.instructions"));
            ASSERT_NE(field, nullptr);
            const QString before = field->toPlainText();
            click(QStringLiteral("chatSettings.instructions"));
            QTest::keyClicks(field, QStringLiteral(" Draft."));
            press(Qt::Key_Tab);
            EXPECT_EQ(focusName(), QStringLiteral("chatSettings.save"));
            press(Qt::Key_Tab);
            ASSERT_EQ(focusName(), QStringLiteral("chatSettings.discard"));
            press(Qt::Key_Space);
            EXPECT_TRUE(processEventsUntil([&] { return QApplication::focusWidget() == field; }))
                << "the keyboard is on " << focusName().toStdString();
            EXPECT_EQ(field->toPlainText(), before);
            checkStep("chat settings discarded by the keyboard", {QStringLiteral("app.chatSettingsSheet")});
        }

        // A link that comes while Custom instructions holds typing asks first: Keep Editing keeps the
        // sheet and the text, Discard follows the link.
        auto* instructions = waitFor<QPlainTextEdit>(QStringLiteral("chatSettings.instructions"));
        ASSERT_NE(instructions, nullptr);
        click(QStringLiteral("chatSettings.instructions"));
        QTest::keyClicks(instructions, QStringLiteral("Answer in short steps."));
        const QString typed = instructions->toPlainText();
        const QString link = QStringLiteral("sorvel://subjects/demo-set-1?tab=chat");
        environment->handleIncomingURL(QUrl(link));
        waitFor(QStringLiteral("app.leaveUnsaved"));
        checkStep("a link over unsaved chat settings", {QStringLiteral("app.leaveUnsaved")});
        click(QStringLiteral("app.leaveUnsaved.cancel"));
        waitUntilGone(QStringLiteral("app.leaveUnsaved"));
        ASSERT_NE(shown(QStringLiteral("app.chatSettingsSheet")), nullptr) << "the sheet stays";
        EXPECT_EQ(instructions->toPlainText(), typed) << "and so does the typing";
        EXPECT_EQ(shown(QStringLiteral("chat.screen")), nullptr) << "the link was not followed";
        // Quit and Sign Out ask the same question over the typing; Keep Editing stays.
        for (const auto& [way, modifiers] : {std::pair{"Quit", Qt::KeyboardModifiers(Qt::ControlModifier)},
                                             std::pair{"Sign Out", Qt::ControlModifier | Qt::ShiftModifier}}) {
            if (!carriesOutTheCommands())
                break;
            SCOPED_TRACE(way);
            const int signOuts = session->signOutCount;
            QTest::keyClick(instructions, Qt::Key_Q, modifiers);
            waitFor(QStringLiteral("app.leaveUnsaved"));
            checkStep(qstrcmp(way, "Quit") == 0 ? "Quit over unsaved chat settings" : "Sign Out over unsaved chat settings",
                      {QStringLiteral("app.leaveUnsaved")});
            click(QStringLiteral("app.leaveUnsaved.cancel"));
            waitUntilGone(QStringLiteral("app.leaveUnsaved"));
            EXPECT_TRUE(root->isVisible());
            EXPECT_EQ(session->signOutCount, signOuts);
            EXPECT_EQ(instructions->toPlainText(), typed);
        }
        environment->handleIncomingURL(QUrl(link));
        waitFor(QStringLiteral("app.leaveUnsaved"));
        click(QStringLiteral("app.leaveUnsaved.confirm"));
        waitUntilGone(QStringLiteral("app.chatSettingsSheet"));
        waitFor(QStringLiteral("chat.screen"));
        click(QStringLiteral("nav.dashboard"));
        waitFor(QStringLiteral("dashboard"));
    }

    void visitSupport()
    {
        SupportLauncherButton* launcher = mainView()->supportLauncher()->button();
        ASSERT_NE(launcher, nullptr);
        ASSERT_TRUE(processEventsUntil([&] { return launcher->isVisible(); }));
        // The canned reply is the session's own: unread until this start of the demo opened it.
        const SupportSnapshot thread = environment->sessionScope()->dependencies().repositories.supportRepository->fetchThread();
        const bool unread = thread.thread && thread.thread->unreadForUser > 0;
        const std::optional<QString> badge = unread ? std::optional(QStringLiteral("1")) : std::nullopt;
        EXPECT_TRUE(processEventsUntil([&] { return launcher->badgeText() == badge; }))
            << (unread ? "the canned reply is unread" : "the canned reply was read");
        click(launcher->objectName());
        waitFor(QStringLiteral("app.supportSheet"));
        waitFor(QStringLiteral("support.message.demo-support-reply"));
        checkStep("the support conversation", {QStringLiteral("app.supportSheet")});
        // A message left unsent by Escape waits for the next opening; Sign Out asks before it drops
        // it, although no screen shows it, and Keep Editing keeps it.
        auto* field = waitFor<QPlainTextEdit>(QStringLiteral("support.draft"));
        ASSERT_NE(field, nullptr);
        click(QStringLiteral("support.draft"));
        QTest::keyClicks(field, QStringLiteral("Where is my plan?"));
        press(Qt::Key_Escape);
        waitUntilGone(QStringLiteral("app.supportSheet"));
        if (carriesOutTheCommands()) {
            const int signOuts = session->signOutCount;
            QTest::keyClick(root->windowHandle(), Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier);
            QWidget* question = waitFor(QStringLiteral("app.leaveUnsaved"));
            // It names the message no screen shows, not a change "here".
            QStringList said;
            for (const ThemedText* text : question ? question->findChildren<ThemedText*>() : QList<ThemedText*>())
                said << text->text();
            EXPECT_TRUE(said.contains(QStringLiteral("The message to support you typed and did not send is not kept.")))
                << said.join(QStringLiteral(" | ")).toStdString();
            checkStep("Sign Out over an unsent support message", {QStringLiteral("app.leaveUnsaved")});
            click(QStringLiteral("app.leaveUnsaved.cancel"));
            waitUntilGone(QStringLiteral("app.leaveUnsaved"));
            EXPECT_EQ(session->signOutCount, signOuts) << "Keep Editing signed out";
        }
        click(launcher->objectName());
        field = waitFor<QPlainTextEdit>(QStringLiteral("support.draft"));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->toPlainText(), QStringLiteral("Where is my plan?")) << "the message waited for the next opening";
        // Sent by the keyboard (Tab to send, Space): the send button goes off, and the keyboard
        // comes to the message field for the next message, not nowhere with the next Tab on Close.
        field->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Tab);
        ASSERT_EQ(focusName(), QStringLiteral("support.send"));
        press(Qt::Key_Space);
        EXPECT_TRUE(processEventsUntil([&] { return field->toPlainText().isEmpty() && field->isEnabled() && field->hasFocus(); }))
            << "the keyboard is on " << focusName().toStdString();
        checkStep("a support message sent by the keyboard", {QStringLiteral("app.supportSheet")});
        click(QStringLiteral("support.close"));
        waitUntilGone(QStringLiteral("app.supportSheet"));
    }

    void meetAnUnknownSubject()
    {
        environment->handleIncomingURL(QUrl(QStringLiteral("sorvel://subjects/no-such-subject")));
        waitFor(QStringLiteral("subject.missing"));
        checkStep("a subject that does not exist");
        click(QStringLiteral("subject.missing.dashboard"));
        waitFor(QStringLiteral("dashboard"));
    }

    void openBiology()
    {
        // The subject's row clicked while its plan home is already up opens nothing: the keyboard
        // stays on the row the learner clicked.
        const bool alreadyOpen = shown(QStringLiteral("plan.home")) && textOf(QStringLiteral("subject.title")) == "Biology 101";
        click(QStringLiteral("subjects.select.demo-set-1"));
        waitFor(QStringLiteral("plan.home"));
        EXPECT_TRUE(processEventsUntil([&] { return textOf(QStringLiteral("subject.title")) == "Biology 101"; }));
        waitFor(QStringLiteral("plan.nextTaskBar"));
        checkStep(alreadyOpen ? "the plan home clicked again in the sidebar" : "the plan home");
    }

    // A glance tile's peek, closed by its button.
    void peekAt(const QString& tile)
    {
        click(QStringLiteral("plan.glance.") + tile);
        waitFor(QStringLiteral("peekSheet.close"));
        checkStep(qPrintable(tile + " peek"));
    }

    void closePeek()
    {
        click(QStringLiteral("peekSheet.close"));
        waitUntilGone(QStringLiteral("peekSheet.close"));
    }

    void visitThePlanHomeSheets()
    {
        peekAt(QStringLiteral("today"));
        closePeek();
        peekAt(QStringLiteral("focus"));
        closePeek();

        // The exam peek tells the exam's date, with no Set date: the plan settings, which keep it,
        // change it.
        peekAt(QStringLiteral("exam"));
        EXPECT_EQ(shown(QStringLiteral("plan.peek.setDate")), nullptr) << "the demo's exam has a date";
        closePeek();
        click(QStringLiteral("subject.settings"));
        waitFor(QStringLiteral("subjectSettings"));
        selectSettingsPage(1);
        checkStep("the plan settings");
        auto* days = waitFor<SorvelSegmentedControl>(QStringLiteral("subjectSettings.studyDays"));
        ASSERT_NE(days, nullptr);
        ASSERT_TRUE(processEventsUntil([&] { return days->isEnabled(); })) << "the settings load";
        clickOn(days->segments().first(), days->segments().first()->rect().center());
        auto* save = waitFor(QStringLiteral("subjectSettings.save"));
        ASSERT_TRUE(processEventsUntil([&] { return save->isEnabled(); })) << "a change can be saved";
        checkStep("the plan settings changed");
        clickOn(save, save->rect().center());
        // The demo keeps them: the sheet goes a moment after the save is done, on the session's clock.
        EXPECT_TRUE(processEventsUntil([&] {
            clock->advance(std::chrono::milliseconds(100));
            return shown(QStringLiteral("subjectSettings")) == nullptr;
        })) << "the settings are saved";
        checkAfterClosing(QStringLiteral("subjectSettings"));

        // The full mastery opens inside the window, over the peek, and closes back to it.
        peekAt(QStringLiteral("mastery"));
        click(QStringLiteral("plan.mastery.full"));
        auto* mastery = waitFor(QStringLiteral("plan.mastery"));
        ASSERT_NE(mastery, nullptr);
        EXPECT_EQ(mastery->window(), root.get());
        EXPECT_GE(mastery->height(), root->height() / 2);
        checkStep("the full mastery");
        press(Qt::Key_Escape);
        waitUntilGone(QStringLiteral("plan.mastery"));
        closePeek();

        // A task's own sheet, from the next-task bar.
        click(QStringLiteral("plan.bar.open"));
        waitFor(QStringLiteral("plan.taskSheet.start"));
        // The demo narrates nothing: the reading's sheet says so where Generate narration would be.
        auto* narrationRow = waitFor<QAbstractButton>(QStringLiteral("plan.taskSheet.narration"));
        ASSERT_NE(narrationRow, nullptr);
        EXPECT_EQ(narrationRow->text(), QStringLiteral("The demo doesn't narrate readings."));
        EXPECT_FALSE(narrationRow->isEnabled());
        checkStep("a task's sheet");
        // Start lies across the footer; the actions above it are one Tab stop, which Tab enters
        // past the refused narration.
        auto* start = shown<QAbstractButton>(QStringLiteral("plan.taskSheet.start"));
        ASSERT_NE(start, nullptr);
        const QRect footer = start->parentWidget()->layout()->contentsRect();
        EXPECT_EQ(start->geometry().left(), footer.left());
        EXPECT_EQ(start->geometry().right(), footer.right());
        ASSERT_EQ(focusedName(), QStringLiteral("plan.taskSheet.start")) << "the sheet lands on Start";
        press(Qt::Key_Backtab);
        EXPECT_EQ(focusedName(), QStringLiteral("plan.taskSheet.complete")) << "one Tab back from Start";
        press(Qt::Key_Down);
        EXPECT_EQ(focusedName(), QStringLiteral("plan.taskSheet.skip")) << "Down to the next action";
        press(Qt::Key_Tab);
        EXPECT_EQ(focusedName(), QStringLiteral("plan.taskSheet.start")) << "one Tab past the actions";
        closePeek();
    }

    void visitTheFocusEditor()
    {
        click(QStringLiteral("plan.focus.add"));
        waitFor(QStringLiteral("focus.editor"));
        checkStep("the focus editor");
        press(Qt::Key_Escape);
        waitUntilGone(QStringLiteral("focus.editor"));
        checkStep("the plan home after the focus editor");

        // Cancel and Save leave no scrim: the next click reaches the plan home.
        click(QStringLiteral("plan.focus.add"));
        click(QStringLiteral("focus.editor.cancel"));
        waitUntilGone(QStringLiteral("focus.editor"));
        click(QStringLiteral("plan.focus.add"));
        type(QStringLiteral("focus.editor.title"), QStringLiteral("Cells"));
        click(waitForNameStartingWith(QStringLiteral("focus.editor.file.")));
        // The file's sections in the Book map: a section picked off and on again.
        click(waitForNameStartingWith(QStringLiteral("focus.editor.sections.")));
        auto* sections = waitFor<SorvelBookMapTree>(QStringLiteral("bookMap"));
        ASSERT_NE(sections, nullptr);
        const auto picked = [] {
            auto* count = shown<ThemedText>(QStringLiteral("bookMap.count"));
            return count ? count->text() : QString();
        };
        const QString before = picked();
        EXPECT_TRUE(before.endsWith(QStringLiteral(" selected"))) << before.toStdString();
        const auto tapFirstSection = [&] {
            auto* list = shown<SorvelBookMapTree>(QStringLiteral("bookMap"));
            ASSERT_NE(list, nullptr);
            ASSERT_FALSE(sectionRows(list).isEmpty());
            const QModelIndex first = sectionRows(list).first();
            // Scrolled to first, as the learner would, when the sheet's column holds it below its fold.
            for (QWidget* up = list->parentWidget(); up; up = up->parentWidget())
                if (auto* area = qobject_cast<QScrollArea*>(up); area && area->widget()) {
                    const QPoint row = list->viewport()->mapTo(area->widget(), list->visualRect(first).center());
                    area->ensureVisible(row.x(), row.y(), 0, list->visualRect(first).height());
                    waitUntilSettled();
                    break;
                }
            clickOn(list->viewport(), list->visualRect(first).center());
        };
        tapFirstSection();
        EXPECT_TRUE(processEventsUntil([&] { return picked() != before; })) << "the pick count follows the tap";
        checkStep("a section picked in the focus editor");
        tapFirstSection();
        EXPECT_TRUE(processEventsUntil([&] { return picked() == before; }));
        click(QStringLiteral("focus.editor.save"));
        waitUntilGone(QStringLiteral("focus.editor"));
        EXPECT_FALSE(waitForNameStartingWith(QStringLiteral("plan.focus.chip.")).isEmpty());
        // The demo keeps its day as it was, and says so in place of a rebuild it does not do.
        const auto toast = [&] {
            auto* shownToast = shown<SorvelToast>(QStringLiteral("plan.toast"));
            return shownToast ? shownToast->message()->text() : QString();
        };
        EXPECT_TRUE(processEventsUntil([&] {
            return toast() == "Focuses saved. The demo doesn't rebuild Today for focuses: they show on the Book map.";
        })) << toast().toStdString();
        checkStep("a saved focus");
    }

    // In a 900 by 600 window the sheets keep a margin inside it and the status cards their height.
    void useASmallWindow()
    {
        root->resize(900, 600);
        waitUntilSettled();
        for (const char* tile : {"today", "exam", "mastery", "focus"}) {
            ASSERT_NE(waitFor(QStringLiteral("plan.glance.") + tile), nullptr);
            // Read anew each time: a change the road brings draws the tiles again meanwhile.
            const auto whole = [&] {
                QWidget* card = shown(QStringLiteral("plan.glance.") + tile);
                return card && card->height() >= card->layout()->totalHeightForWidth(card->width());
            };
            EXPECT_TRUE(processEventsUntil(whole)) << tile;
        }
        click(QStringLiteral("plan.glance.exam"));
        auto* peek = waitFor(QStringLiteral("peekSheet.close"));
        ASSERT_NE(peek, nullptr);
        const QRect placed(peek->window()->mapFromGlobal(peek->parentWidget()->mapToGlobal(QPoint(0, 0))),
                           peek->parentWidget()->size());
        EXPECT_GE(placed.top(), 24);
        EXPECT_TRUE(root->rect().contains(placed));
        checkStep("a peek in a small window");
        closePeek();
        root->resize(tourSize);
        waitUntilSettled();
    }

    // In the dark appearance a sheet's body is dark too, under light text.
    void lookInTheDark()
    {
        auto* appearance = waitFor<SorvelSegmentedControl>(QStringLiteral("settings.appearance"));
        ASSERT_NE(appearance, nullptr);
        const auto segment = [&](const QString& title) -> QAbstractButton* {
            for (QAbstractButton* button : appearance->segments())
                if (button->text() == title)
                    return button;
            return nullptr;
        };
        QAbstractButton* before = appearance->segments().value(appearance->selectedIndex());
        clickOn(segment(QStringLiteral("Dark")), segment(QStringLiteral("Dark"))->rect().center());
        ASSERT_EQ(ThemeEnvironment::shared().colorScheme(), Theme::ColorScheme::dark);
        EXPECT_NE(qobject_cast<SorvelButton*>(waitFor(QStringLiteral("plan.focus.add"))), nullptr)
            << "the chip is a design-system button";
        click(QStringLiteral("plan.glance.exam"));
        auto* close = waitFor(QStringLiteral("peekSheet.close"));
        ASSERT_NE(close, nullptr);
        auto* sheet = peekSheetHolding(close);
        ASSERT_NE(sheet, nullptr);
        const QImage drawn = sheet->grab().toImage();
        const QPoint body = sheet->scrollArea()->mapTo(sheet, QPoint(8, sheet->scrollArea()->height() - 8));
        EXPECT_LT(drawn.pixelColor(body).lightnessF(), 0.3) << drawn.pixelColor(body).name().toStdString();
        checkStep("a peek in the dark");
        closePeek();
        clickOn(before, before->rect().center());
    }

    // The Book map's list, once its loads have stopped rebuilding it.
    SorvelBookMapTree* bookMapList()
    {
        const auto list = []() -> SorvelBookMapTree* {
            QWidget* map = shown(QStringLiteral("plan.bookMap"));
            auto* tree = map ? map->findChild<SorvelBookMapTree*>(QStringLiteral("bookMap")) : nullptr;
            return tree && tree->isVisible() && tree->model()->rowCount() > 0 ? tree : nullptr;
        };
        SorvelBookMapTree* tree = nullptr;
        int unchanged = 0;
        processEventsUntil([&] {
            SorvelBookMapTree* now = list();
            unchanged = now && now == tree ? unchanged + 1 : 0;
            tree = now;
            return unchanged >= 10;
        });
        EXPECT_NE(tree, nullptr) << "the Book map lists no section";
        return tree;
    }

    // The section rows of a Book map list, in order (notes, headers and bank lines left out).
    static QList<QModelIndex> sectionRows(const SorvelBookMapTree* tree)
    {
        QList<QModelIndex> rows;
        const QAbstractItemModel* lines = tree->model();
        const std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
            for (int i = 0; i < lines->rowCount(parent); ++i) {
                const QModelIndex at = lines->index(i, 0, parent);
                if (at.data(SorvelBookMapItemModel::kindRole).toInt() == int(SorvelBookMapItemModel::Kind::row))
                    rows << at;
                walk(at);
            }
        };
        walk({});
        return rows;
    }

    QStringList bookMapTitles()
    {
        QStringList titles;
        for (const QModelIndex& row : sectionRows(bookMapList()))
            titles << row.data().toString();
        return titles;
    }

    // The Book map's first section, opened with the mouse or with the keyboard.
    void openFirstSection(bool byKeyboard)
    {
        SorvelBookMapTree* tree = bookMapList();
        ASSERT_NE(tree, nullptr);
        ASSERT_FALSE(sectionRows(tree).isEmpty());
        const QModelIndex section = sectionRows(tree).first();
        if (byKeyboard) {
            tree->setFocus();
            tree->setCurrentIndex(section);
            press(Qt::Key_Return);
        } else {
            clickOn(tree->viewport(), tree->visualRect(section).center());
        }
        waitFor(QStringLiteral("map.sheet"));
    }

    void visitTheBookMap()
    {
        click(QStringLiteral("plan.allSections"));
        waitFor(QStringLiteral("plan.bookMap"));
        checkStep("the Book map");

        // The demo file has no outline, contents or headings: its four sections sit right at the top.
        const QStringList sections{"3.1 Cell structure", "3.2 Membranes", "3.3 Organelles", "3.4 Cell division"};
        EXPECT_EQ(bookMapTitles(), sections);
        // A filter chip, then a search 120 ms after typing; Clear and All bring everything back.
        click(QStringLiteral("bookMap.filter.notStarted"));
        EXPECT_TRUE(processEventsUntil([&] {
            auto* chip = shown<QAbstractButton>(QStringLiteral("bookMap.filter.notStarted"));
            return chip && chip->isChecked();
        }));
        click(QStringLiteral("bookMap.filter.all"));
        type(QStringLiteral("bookMap.search"), QStringLiteral("membr"));
        // Each look waits for the list to settle, so a loaded machine needs more than the usual wait.
        EXPECT_TRUE(processEventsUntil([&] { return bookMapTitles() == QStringList{"3.2 Membranes"}; }, std::chrono::seconds(30)));
        checkStep("a Book map search");
        click(QStringLiteral("bookMap.search.clear"));
        EXPECT_EQ(bookMapTitles(), sections);

        openFirstSection(false);
        checkStep("a section's sheet", {QStringLiteral("map.sheet.dialog")});
        click(QStringLiteral("map.action.date"));
        waitFor(QStringLiteral("map.date"));
        checkStep("a section's date", {QStringLiteral("map.sheet.dialog"), QStringLiteral("map.date")});
        click(QStringLiteral("map.date.cancel"));
        waitUntilGone(QStringLiteral("map.date"));
        press(Qt::Key_Escape);
        waitUntilGone(QStringLiteral("map.sheet"));

        // The section read, from the section's sheet.
        openFirstSection(true);
        click(QStringLiteral("map.action.read"));
        waitFor(QStringLiteral("reader.content"));
        checkStep("a section's reading");
        press(Qt::Key_Escape);
        waitUntilGone(QStringLiteral("reader.content"));

        // Escape leaves the map for today's plan, as its Today does.
        press(Qt::Key_Escape);
        EXPECT_TRUE(processEventsUntil([&] { return shown(QStringLiteral("plan.backToToday")) == nullptr; }))
            << "Escape on the Book map left the keyboard on " << focusName().toStdString();
        if (shown(QStringLiteral("plan.backToToday")))
            click(QStringLiteral("plan.backToToday"));
        waitFor(QStringLiteral("plan.nextTaskBar"));
    }

    void readTheNextTask()
    {
        click(waitForNameStartingWith(QStringLiteral("plan.start.read_section.")));
        waitFor(QStringLiteral("reader.content"));
        // The demo's sample PDF opens in the reader.
        EXPECT_TRUE(processEventsUntil([&] {
            const auto* reader = shown<PdfReaderView>(QStringLiteral("reader.pdf"));
            return reader && !reader->documentPath().isEmpty();
        })) << "the reading screen shows the demo PDF";
        // The task's first page (index 45, as the plan counts pages) is in view.
        auto* reader = shown<PdfReaderView>(QStringLiteral("reader.pdf"));
        EXPECT_TRUE(processEventsUntil([&] { return reader->currentPageIndex() == 45; }));
        checkStep("the reading screen");
        // A drag across the page's line of text selects it and raises the excerpt bar.
        raiseTheExcerptBar();
        EXPECT_TRUE(textOf(QStringLiteral("reader.excerpt.preview")).contains(QStringLiteral("basic units")));
        checkStep("a selection's excerpt bar");
        click(QStringLiteral("reader.excerpt.dismiss"));
        waitUntilGone(QStringLiteral("reader.excerptBar"));
        teachOverTheReading();
        askAboutTheReading();
        leaveTheReadingWithAFollowUpTyped();
        // My copy: the demo's readable text.
        auto* mode = waitFor<SorvelSegmentedControl>(QStringLiteral("reader.contentMode"));
        ASSERT_NE(mode, nullptr);
        const auto segments = mode->findChildren<QAbstractButton*>();
        ASSERT_EQ(segments.size(), 2);
        segments[1]->click();
        EXPECT_TRUE(processEventsUntil([&] {
            const auto* copy = shown<OcrReaderView>(QStringLiteral("reader.myCopy"));
            return copy && copy->text().contains(QStringLiteral("This is readable text in My copy."));
        })) << "My copy shows the demo text";
        checkStep("My copy");
        segments[0]->click();
        ASSERT_NE(waitFor(QStringLiteral("reader.pdf")), nullptr);
        // The demo makes no narration, and says so before Play is pressed.
        auto* narration = waitFor(QStringLiteral("reader.narration"));
        ASSERT_NE(narration, nullptr);
        EXPECT_TRUE(processEventsUntil([&] {
            for (const ThemedText* text : narration->findChildren<ThemedText*>())
                if (text->isVisible() && text->text() == QStringLiteral("The demo doesn't narrate readings."))
                    return true;
            return false;
        }));
        EXPECT_FALSE(shown(QStringLiteral("reader.narration.main"))->isEnabled());
        checkStep("narration in the demo");
        // Adding a selection to the chat opens the subject's chat with the excerpt.
        raiseTheExcerptBar();
        click(QStringLiteral("reader.excerpt.addToChat"));
        waitUntilGone(QStringLiteral("reader.content"));
        waitFor(QStringLiteral("chat.subject"));
        EXPECT_TRUE(processEventsUntil([&] {
            return textOf(QStringLiteral("chat.composer.quote.selection")).contains(QStringLiteral("basic units"));
        })) << "the excerpt waits in the composer, quoted as it will be sent";
        EXPECT_FALSE(shown<QPlainTextEdit>(QStringLiteral("chat.composer"))->toPlainText().contains(QStringLiteral("[[")));
        checkStep("an excerpt in the subject chat");
        sendTheExcerpt();
        click(QStringLiteral("chat.newChat"));
        click(QStringLiteral("subject.tab.home"));
        waitFor(QStringLiteral("plan.home"));
    }

    // The excerpt waiting in the composer, sent: its bubble quotes the selection, markers read away.
    void sendTheExcerpt()
    {
        click(QStringLiteral("chat.send"));
        QWidget* quote = waitFor(QStringLiteral("chat.message.quote"));
        ASSERT_NE(quote, nullptr);
        // Send turned off as the question went: the keyboard is back in the field for the next one.
        EXPECT_TRUE(processEventsUntil([] {
            const QWidget* focus = QApplication::focusWidget();
            return focus && focus->objectName() == QStringLiteral("chat.composer");
        }, std::chrono::seconds(30))) << "after Send the keyboard is on " << focusName().toStdString();
        EXPECT_TRUE(textOf(QStringLiteral("chat.message.quote.selection")).contains(QStringLiteral("basic units")));
        QWidget* chat = shown(QStringLiteral("chat.subject"));
        ASSERT_NE(chat, nullptr);
        for (const ThemedText* text : chat->findChildren<ThemedText*>()) {
            if (text->isVisible()) {
                EXPECT_FALSE(text->text().contains(QStringLiteral("[["))) << text->text().toStdString();
            }
        }
        checkStep("a sent excerpt");
    }

    // Teach on a selection answers over the reader: the chip says so with its icon on its label's
    // line, the timer rests above the card rather than over its edge, and "Add to context" is a
    // sheet of the window.
    void teachOverTheReading()
    {
        raiseTheExcerptBar();
        // While a selection waits its bar takes the timer's place (the screen's rule).
        EXPECT_EQ(shown(QStringLiteral("reader.timerBubble")), nullptr);
        click(QStringLiteral("reader.excerpt.teach"));
        waitUntilGone(QStringLiteral("reader.excerptBar"));
        QWidget* chip = waitFor(QStringLiteral("chat.teaching"));
        ASSERT_NE(chip, nullptr);
        EXPECT_TRUE(processEventsUntil([&] { return shown(QStringLiteral("reader.answer.quote")) != nullptr; }));
        waitUntilSettled();
        const auto middle = [&](const char* name) {
            QWidget* part = chip->findChild<QWidget*>(QString::fromLatin1(name));
            return part ? part->mapTo(chip, part->rect().center()).y() : -100;
        };
        EXPECT_NEAR(middle("chat.teaching.icon"), middle("chat.teaching.label"), 1);
        QWidget* bubble = waitFor(QStringLiteral("reader.timerBubble"));
        QWidget* card = shown(QStringLiteral("reader.answer"));
        ASSERT_NE(bubble, nullptr);
        ASSERT_NE(card, nullptr);
        const QRect occupied = card->property(answerCardOccupiedRectProperty).toRect();
        ASSERT_FALSE(occupied.isEmpty());
        const QRect cardInWindow(card->mapTo(card->window(), occupied.topLeft()), occupied.size());
        const QRect bubbleInWindow(bubble->mapTo(bubble->window(), QPoint()), bubble->size());
        EXPECT_FALSE(bubbleInWindow.intersects(cardInWindow)) << "the timer keeps off the card";
        checkStep("teaching over the reading");

        // The composer's "+" waits while the answer comes in.
        EXPECT_TRUE(processEventsUntil([&] {
            auto* plus = shown<QAbstractButton>(QStringLiteral("chat.plus"));
            return plus && plus->isEnabled();
        })) << "the composer's + is enabled";
        click(QStringLiteral("chat.plus"));
        clickMenuEntry(QStringLiteral("chat.plus.menu"), QStringLiteral("chat.plus.addContext"));
        QWidget* picker = waitFor(QStringLiteral("chat.picker"));
        ASSERT_NE(picker, nullptr);
        auto* host = SorvelSheetHost::containing(picker);
        ASSERT_NE(host, nullptr) << "a sheet of the window, over its scrim";
        EXPECT_EQ(host->window(), card->window());
        EXPECT_EQ(host->geometry(), host->window()->rect());
        checkStep("Add to context over the reading");
        click(QStringLiteral("chat.picker.close"));
        waitUntilGone(QStringLiteral("chat.picker"));
    }

    // Explain on a selection answers in the panel over the reader; "Ask" opens the chat about the PDF.
    void askAboutTheReading()
    {
        raiseTheExcerptBar();
        click(QStringLiteral("reader.excerpt.askSorvel"));
        waitUntilGone(QStringLiteral("reader.excerptBar"));
        waitFor(QStringLiteral("reader.answer.thread"));
        EXPECT_TRUE(processEventsUntil([&] { return shown(QStringLiteral("reader.answer.quote")) != nullptr; }))
            << "the question shows as a quote of the selection";
        EXPECT_TRUE(processEventsUntil([&] { return shown(QStringLiteral("reader.answer.text")) != nullptr; }))
            << "the tutor answers";
        checkStep("the answer panel");
        click(QStringLiteral("reader.answer.header"));
        ASSERT_NE(waitFor(QStringLiteral("reader.answer.collapse")), nullptr);
        checkStep("every answer of the reading");
        // Dragged down, the card folds into its capsule.
        click(QStringLiteral("reader.answer.collapse"));
        QWidget* header = waitFor(QStringLiteral("reader.answer.header"));
        ASSERT_NE(header, nullptr);
        QWindow* window = header->window()->windowHandle();
        const QPoint from = header->mapTo(header->window(), header->rect().center());
        QTest::mousePress(window, Qt::LeftButton, {}, from);
        QTest::mouseMove(window, from + QPoint(0, 30));
        QTest::mouseRelease(window, Qt::LeftButton, {}, from + QPoint(0, 60));
        ASSERT_NE(waitFor(QStringLiteral("reader.answer.capsule")), nullptr);
        checkStep("the answers capsule");

        click(QStringLiteral("reader.tool.ask"));
        waitFor(QStringLiteral("reader.ask"));
        waitFor(QStringLiteral("reader.ask.composer"));
        checkStep("the chat about the PDF");
        // A question typed and not sent is there again when the sheet opens again after Close.
        const QString question = QStringLiteral("Summarise this page");
        click(QStringLiteral("chat.composer"));
        QTest::keyClicks(QApplication::focusWidget(), question);
        waitUntilSettled();
        click(QStringLiteral("reader.ask.close"));
        waitUntilGone(QStringLiteral("reader.ask"));
        click(QStringLiteral("reader.tool.ask"));
        waitFor(QStringLiteral("reader.ask"));
        auto* again = waitFor<QPlainTextEdit>(QStringLiteral("chat.composer"));
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->toPlainText(), question) << "Close dropped the question typed";
        // Sent, it is answered; a follow-up typed under the answer and not sent is there again too
        // when the sheet opens again after Escape, in that conversation.
        click(QStringLiteral("chat.send"));
        EXPECT_TRUE(processEventsUntil([&] {
            auto* composer = shown<QPlainTextEdit>(QStringLiteral("chat.composer"));
            return composer && composer->toPlainText().isEmpty() && shown(QStringLiteral("reader.ask.composer")) == nullptr;
        })) << "the question was not sent";
        waitUntilSettled();
        const QString followUp = QStringLiteral("And the next page?");
        click(QStringLiteral("chat.composer"));
        QTest::keyClicks(QApplication::focusWidget(), followUp);
        waitUntilSettled();
        press(Qt::Key_Escape);
        waitUntilGone(QStringLiteral("reader.ask"));
        click(QStringLiteral("reader.tool.ask"));
        waitFor(QStringLiteral("reader.ask"));
        auto* inTheConversation = waitFor<QPlainTextEdit>(QStringLiteral("chat.composer"));
        ASSERT_NE(inTheConversation, nullptr);
        EXPECT_TRUE(processEventsUntil([&] { return inTheConversation->toPlainText() == followUp; }))
            << "Escape dropped the follow-up typed: " << inTheConversation->toPlainText().toStdString();
        checkStep("a follow-up kept in the chat about the PDF");
        inTheConversation->clear();
        waitUntilSettled();
        click(QStringLiteral("reader.ask.close"));
        waitUntilGone(QStringLiteral("reader.ask"));
    }

    // A follow-up typed under the answers and not sent goes with the reading: the reader's Escape and
    // its Back ask first, and Keep Editing stays with the typing.
    void leaveTheReadingWithAFollowUpTyped()
    {
        click(QStringLiteral("reader.answer.capsule"));
        QWidget* thread = waitFor(QStringLiteral("reader.answer.thread"));
        ASSERT_NE(thread, nullptr);
        QPointer<QPlainTextEdit> followUp;
        ASSERT_TRUE(processEventsUntil([&] {
            followUp = thread->findChild<QPlainTextEdit*>(QStringLiteral("chat.composer"));
            return followUp && followUp->isVisible();
        })) << "the answers' follow-up field";
        clickOn(followUp, followUp->rect().center());
        ASSERT_TRUE(followUp->hasFocus());
        const QString typed = QStringLiteral("And in plant cells?");
        QTest::keyClicks(followUp, typed);
        waitUntilSettled();
        const struct {
            const char* name;
            std::function<void()> take;
        } ways[] = {
            {"Escape", [&] { press(Qt::Key_Escape); }},
            {"Back", [&] { click(QStringLiteral("reader.back")); }},
        };
        for (const auto& way : ways) {
            SCOPED_TRACE(way.name);
            way.take();
            ASSERT_NE(waitFor(QStringLiteral("app.leaveUnsaved")), nullptr) << "the reading went with the follow-up typed";
            checkStep("a reading left over a follow-up not sent", {QStringLiteral("app.leaveUnsaved")});
            click(QStringLiteral("app.leaveUnsaved.cancel"));
            waitUntilGone(QStringLiteral("app.leaveUnsaved"));
            ASSERT_NE(shown(QStringLiteral("reader.content")), nullptr) << "Keep Editing left the reading";
            ASSERT_TRUE(followUp);
            EXPECT_EQ(followUp->toPlainText(), typed) << "Keep Editing kept the follow-up";
        }
        // Emptied again by the learner: the reading goes on as before.
        clickOn(followUp, followUp->rect().center());
        QTest::keyClick(followUp, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(followUp, Qt::Key_Backspace);
        waitUntilSettled();
        EXPECT_TRUE(followUp->toPlainText().isEmpty());
    }

    void raiseTheExcerptBar()
    {
        dragAcrossTheReadingLine();
        ASSERT_NE(waitFor(QStringLiteral("reader.excerptBar")), nullptr);
        // The bar slides in from the bottom edge before it can be clicked.
        EXPECT_TRUE(processEventsUntil([&] {
            QWidget* bar = shown(QStringLiteral("reader.excerptBar"));
            return bar && bar->mapTo(bar->window(), QPoint(0, bar->height())).y() <= bar->window()->height();
        }));
    }

    // The demo PDF's pages (612 points wide) carry a line of text 120 points down from their top.
    void dragAcrossTheReadingLine()
    {
        auto* reader = shown<PdfReaderView>(QStringLiteral("reader.pdf"));
        ASSERT_NE(reader, nullptr);
        auto* pages = qobject_cast<QAbstractScrollArea*>(reader->pagesWidget());
        ASSERT_NE(pages, nullptr);
        QWidget* viewport = pages->viewport();
        // The shown page's top at the top of the reader, as the learner would scroll it.
        reader->showPage(reader->currentPageIndex());
        const QRectF page = reader->pageRectInView(reader->currentPageIndex());
        ASSERT_FALSE(page.isEmpty());
        const double scale = page.width() / 612.0;
        const auto at = [&](double x, double y) {
            return viewport->mapTo(viewport->window(),
                                   QPoint(qRound(page.left() + x * scale), qRound(page.top() + y * scale)));
        };
        QWindow* window = viewport->window()->windowHandle();
        QTest::mousePress(window, Qt::LeftButton, {}, at(60, 116));
        QTest::mouseMove(window, at(200, 116));
        QTest::mouseRelease(window, Qt::LeftButton, {}, at(380, 116));
        waitUntilSettled();
    }

    QString cardText()
    {
        auto* card = waitFor<CardHTMLView>(QStringLiteral("flashcards.reviewer.card"));
        return card ? card->shownText() : QString();
    }

    void reviewTheFlashcardsTask()
    {
        // The launcher word of the task leads to the flashcards place.
        click(waitForNameStartingWith(QStringLiteral("plan.start.review_flashcards.")));
        waitFor(QStringLiteral("subject.place.flashcards"));
        waitFor(QStringLiteral("flashcards.reviewer.showAnswer"));
        checkStep("the reviewer");

        // The first card: only its front until the answer is asked for, then the rating buttons
        // with their intervals.
        // (The page's section labels are upper case on screen, so the check reads the back itself.)
        EXPECT_FALSE(cardText().contains(QStringLiteral("smallest unit of life"))) << cardText().toStdString();
        // The Start that went with the plan leaves the keyboard in the review, not on the tab bar
        // (where Space went back to the plan): Space shows the answer.
        EXPECT_TRUE(processEventsUntil([&] {
            QWidget* focus = QApplication::focusWidget();
            return focus && focus->objectName() == QStringLiteral("flashcards.reviewer.showAnswer");
        })) << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
        press(Qt::Key_Space);
        EXPECT_TRUE(processEventsUntil([&] { return cardText().contains(QStringLiteral("smallest unit of life")); }))
            << cardText().toStdString();
        // The answer shown by Space hands the keyboard to Good: a second Space rates it recalled,
        // never Again.
        EXPECT_TRUE(processEventsUntil([&] { return focusName() == QLatin1String("flashcards.reviewer.rate.good"); }))
            << focusName().toStdString();
        for (const char* rating : {"again", "hard", "good", "easy"}) {
            auto* interval = waitFor<ThemedText>(QStringLiteral("flashcards.reviewer.interval.") + rating);
            EXPECT_TRUE(interval && !interval->text().isEmpty()) << rating;
        }
        checkStep("a revealed card");
        askToEndBeforeAnyRating();
        click(QStringLiteral("flashcards.reviewer.rate.good"));
        EXPECT_TRUE(processEventsUntil([&] { return cardText().contains(QStringLiteral("oxidation")); }));
        EXPECT_FALSE(cardText().contains(QStringLiteral("Loss of electrons"))) << "the next card shows its front only";
        // "Rated Good · Undo" is reached by Shift+Tab from Show Answer before the sidebar, as by Tab.
        if (QWidget* showAnswer = waitFor(QStringLiteral("flashcards.reviewer.showAnswer"))) {
            showAnswer->setFocus(Qt::TabFocusReason);
            QStringList passed;
            QWidget* menu = shown(QStringLiteral("mac.sidebar"));
            const auto inTheMenu = [menu] { return menu && menu->isAncestorOf(QApplication::focusWidget()); };
            for (int i = 0; i < 20 && focusName() != QLatin1String("flashcards.reviewer.undoRating") && !inTheMenu(); ++i) {
                press(Qt::Key_Backtab);
                passed << focusName();
            }
            EXPECT_EQ(focusName(), QStringLiteral("flashcards.reviewer.undoRating"))
                << "Shift+Tab from Show Answer went by " << passed.join(", ").toStdString();
            checkStep("the rating's Undo reached by Shift+Tab");
            if (QWidget* again = waitFor(QStringLiteral("flashcards.reviewer.showAnswer")))
                again->setFocus(Qt::TabFocusReason);
        }
        // Space shows the second card's answer while "Rated Good · Undo" may still stand under the
        // ratings: the keyboard goes to Good, never to that Undo, which the next Space would press
        // to take the first rating back.
        press(Qt::Key_Space);
        EXPECT_TRUE(processEventsUntil([&] { return cardText().contains(QStringLiteral("Loss of electrons")); }));
        EXPECT_TRUE(processEventsUntil([&] { return focusName() == QLatin1String("flashcards.reviewer.rate.good"); }))
            << "the answer shown by Space left the keyboard on " << focusName().toStdString()
            << (shown(QStringLiteral("flashcards.reviewer.ratingUndoToast")) ? " with the Undo standing" : "");
        checkStep("the second answer shown by Space");

        // The second card is set aside from the card menu, chosen with the keyboard.
        click(QStringLiteral("flashcards.reviewer.cardActions"));
        waitFor(QStringLiteral("flashcards.reviewer.cardActionsMenu"));
        checkStep("the card menu", {QStringLiteral("flashcards.reviewer.cardActionsMenu")});
        for (Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return})
            press(key);
        waitUntilGone(QStringLiteral("flashcards.reviewer.cardActionsMenu"));
        auto* toast = waitFor(QStringLiteral("flashcards.reviewer.setAsideToast"));
        ASSERT_NE(toast, nullptr);
        const QStringList toastTexts = textsIn(toast);
        EXPECT_TRUE(toastTexts.contains(QStringLiteral("1 card suspended"))) << toastTexts.join(" | ").toStdString();
        waitFor(QStringLiteral("flashcards.reviewer.summary"));
        // Its times come with it, not once the last rating's Undo has gone.
        EXPECT_NE(shown(QStringLiteral("flashcards.reviewer.totalTime")), nullptr) << "the summary came without its times";
        checkStep("the review summary");
        // The plan has not answered the review's end yet: no button is the main one, so a Return
        // cannot start another round while "Next task" is on its way.
        if (auto* more = shown<SorvelButton>(QStringLiteral("flashcards.reviewer.reviewMore"))) {
            EXPECT_FALSE(more->hasFocus()) << "the keyboard landed on Review more before the plan answered";
            EXPECT_FALSE(more->property("sorvel.primary").toBool()) << "Review more is the main button before the plan answered";
        }
        // The summary is laid out once: its times and the plan's next step come into room kept
        // for them. The set-aside toast's Undo, with the keyboard on it, holds the toast past its
        // six seconds; the toast goes as the keyboard leaves it for the summary.
        const auto placeOf = [](const QString& name) {
            QWidget* widget = shown(name);
            return widget ? QRect(widget->mapTo(widget->window(), QPoint()), widget->size()) : QRect();
        };
        const QStringList steady{QStringLiteral("flashcards.reviewer.cardsReviewed"), QStringLiteral("flashcards.reviewer.tile.good"),
                                 QStringLiteral("flashcards.reviewer.backToPlan")};
        QList<QRect> placed;
        for (const QString& name : steady)
            placed << placeOf(name);
        bool onPlan = false;
        if (QWidget* undo = shown(QStringLiteral("flashcards.reviewer.setAsideUndo"))) {
            KeyboardConventions::giveKeyboardWithRing(undo);
            auto* held = shown<FlashcardBrowseUndoToast>(QStringLiteral("flashcards.reviewer.setAsideToast"));
            ASSERT_NE(held, nullptr);
            // Any sleeper will not do: the toast's own wait may not have begun yet.
            EXPECT_TRUE(runTheClockUntil([&] { return held->overdue(); })) << "the toast's six seconds never ran out";
            EXPECT_TRUE(undo->isVisible() && undo->hasFocus()) << "the set-aside toast went with the keyboard on its Undo";
            checkStep("the set-aside Undo held by the keyboard");
            if (QWidget* plan = shown(QStringLiteral("flashcards.reviewer.backToPlan"))) {
                plan->setFocus(Qt::TabFocusReason); // the learner's own move
                onPlan = true;
            }
            EXPECT_TRUE(waitUntilGone(QStringLiteral("flashcards.reviewer.setAsideToast"))) << "it goes as the keyboard leaves";
        }
        waitOutTheReviewerToasts();
        checkStep("the review summary with its times");
        if (onPlan)
            EXPECT_TRUE(processEventsUntil([&] { return focusName().contains(QLatin1String("flashcards.reviewer.backToPlan")); }))
                << "the keyboard put on Plan moved to " << focusName().toStdString() << " as the plan answered";
        for (qsizetype i = 0; i < steady.size(); ++i)
            EXPECT_EQ(placeOf(steady[i]), placed[i]) << steady[i].toStdString() << " moved as the summary filled in";
        EXPECT_TRUE(shown(QStringLiteral("flashcards.reviewer.summary"))->isAncestorOf(QApplication::focusWidget()))
            << "the keyboard left the toast's Undo for " << focusName().toStdString();
        click(QStringLiteral("flashcards.reviewer.backToPlan"));
        waitFor(QStringLiteral("plan.home"));
    }

    // The reviewer's toasts float over its lower edge; the learner reads them out and they go on the
    // clock: the rating's undo window (2 s), then the set-aside's six seconds.
    void waitOutTheReviewerToasts()
    {
        // The rating written at the end of its window completes the summary, which then redraws.
        // On a slow machine a toast may show after the summary, and its window's wait begin on
        // the pool after the toast: the session's clock runs on in small steps until the summary
        // tells its total and the toasts have gone.
        const QStringList toasts{QStringLiteral("flashcards.reviewer.ratingUndoToast"), QStringLiteral("flashcards.reviewer.setAsideToast")};
        QSet<QString> seen;
        EXPECT_TRUE(processEventsUntil([&] {
            clock->advance(std::chrono::milliseconds(100));
            bool toastShown = false;
            for (const QString& toast : toasts)
                if (shown(toast)) {
                    seen.insert(toast);
                    toastShown = true;
                }
            return !toastShown && shown(QStringLiteral("flashcards.reviewer.totalTime"));
        })) << "the summary's total or a toast over it never came or went";
        for (const QString& toast : toasts)
            if (seen.contains(toast))
                checkAfterClosing(toast);
        waitUntilSettled();
    }

    // Start on the quiz task: the demo makes no plan quizzes, and says so at once in the task's own
    // sheet, over the plan, with no Start that could only fail: the keyboard is on the way it
    // offers, the Quiz tab, where its quiz is.
    void startTheQuizTask()
    {
        click(waitForNameStartingWith(QStringLiteral("plan.start.quiz.")));
        EXPECT_TRUE(processEventsUntil([&] {
            return textOf(QStringLiteral("plan.taskSheet.refusal"))
                   == "The demo doesn't make quizzes for its plan. Take Demo Quiz on the Quiz tab, or skip this task.";
        })) << textOf(QStringLiteral("plan.taskSheet.refusal")).toStdString();
        EXPECT_EQ(shown(QStringLiteral("subject.place.quizzes")), nullptr) << "another place opened";
        EXPECT_EQ(shown(QStringLiteral("plan.taskSheet.start")), nullptr) << "a Start that can only fail";
        EXPECT_TRUE(processEventsUntil([] {
            return QApplication::focusWidget() && QApplication::focusWidget()->objectName() == "plan.taskSheet.instead";
        })) << "the keyboard: " << focusedName().toStdString();
        checkStep("the quiz task refused");
        click(QStringLiteral("plan.taskSheet.instead"));
        waitFor(QStringLiteral("subject.place.quizzes"));
        checkStep("the Quiz tab the refusal offers");
        click(QStringLiteral("subject.tab.home"));
        waitFor(QStringLiteral("plan.home"));
    }

    // The name of the control the keyboard is on, for a failure's message.
    static QString focusedName() { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("nothing"); }

    // A skipped task is gone from today's list, and stays gone when the plan is read again.
    void skipATask()
    {
        const auto focusedIs = [](const char* name) {
            return processEventsUntil([name] { return QApplication::focusWidget() && QApplication::focusWidget()->objectName() == name; });
        };
        click(QStringLiteral("plan.task.task-2"));
        click(QStringLiteral("plan.taskSheet.skip"));
        // The question stands where Skip stood: the keyboard is on Keep, not on the sheet's X.
        EXPECT_TRUE(focusedIs("plan.taskSheet.keep")) << "after Skip: " << focusedName().toStdString();
        click(QStringLiteral("plan.taskSheet.keep"));
        EXPECT_TRUE(focusedIs("plan.taskSheet.skip")) << "after Keep: " << focusedName().toStdString();
        // By the keyboard from Skip: Return asks, Tab goes from Keep to Skip task, Return skips.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_TRUE(focusedIs("plan.taskSheet.keep")) << "after Return on Skip: " << focusedName().toStdString();
        checkStep("a task's Skip asking first");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(focusedName(), "plan.taskSheet.skipConfirm") << "Tab from Keep";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        waitUntilGone(QStringLiteral("plan.taskSheet.start"));
        EXPECT_TRUE(waitUntilGone(QStringLiteral("plan.task.task-2")));
        checkStep("a skipped task");
        click(QStringLiteral("nav.dashboard"));
        waitFor(QStringLiteral("dashboard"));
        click(QStringLiteral("subjects.select.demo-set-1"));
        waitFor(QStringLiteral("plan.nextTaskBar"));
        waitForNameStartingWith(QStringLiteral("plan.start.read_section."));
        EXPECT_EQ(shown(QStringLiteral("plan.task.task-2")), nullptr) << "the skip stayed";
    }

    void visitTheOtherPlaces() { walkTheParts(theOtherPlaces()); }

    // Its parts, in order (the checks that take the walk step by step take them one by one).
    static QList<std::pair<const char*, void (DemoTour::*)()>> theOtherPlaces()
    {
        return {
            {"the documents and quizzes tabs", &DemoTour::visitTheDocumentsAndQuizzesTabs},
            {"a quiz from the list", &DemoTour::openAQuizFromTheList},
            {"quizzes to their end", &DemoTour::runQuizzesToTheirEnd},
            {"quiz links", &DemoTour::followQuizLinks},
            {"a quiz made", &DemoTour::makeAQuiz},
            {"the flashcards place", &DemoTour::visitTheFlashcardsPlace},
            {"flashcards made", &DemoTour::makeFlashcards},
            {"a new card", &DemoTour::writeANewCard},
            {"image occlusion cards", &DemoTour::makeImageOcclusionCards},
            {"the occlusion answers hidden", &DemoTour::keepTheOcclusionAnswersHidden},
            {"a quiz from a figure's board", &DemoTour::makeAQuizFromAFiguresBoard},
            {"back to the plan", &DemoTour::goBackToThePlanHome},
        };
    }

    void walkTheParts(const QList<std::pair<const char*, void (DemoTour::*)()>>& parts)
    {
        for (const auto& [name, part] : parts) {
            SCOPED_TRACE(name);
            (this->*part)();
            if (HasFatalFailure())
                return;
        }
    }

    void visitTheDocumentsAndQuizzesTabs()
    {
        for (const char* place : {"documents", "quizzes"}) {
            click(QStringLiteral("subject.tab.") + place);
            waitFor(QStringLiteral("subject.place.") + place);
            checkStep(place);
        }
    }

    void goBackToThePlanHome()
    {
        click(QStringLiteral("subject.tab.home"));
        waitFor(QStringLiteral("plan.home"));
    }

    // From the quizzes place: the demo's quiz is listed and opens in the assessment host, pushed on
    // the place's own stack; leaving it returns to the list.
    void openAQuizFromTheList()
    {
        const QString start = waitForNameStartingWith(QStringLiteral("quiz.list.start."));
        const QString id = start.mid(QStringLiteral("quiz.list.start.").size());
        EXPECT_EQ(textOf(QStringLiteral("quiz.list.title.") + id), "Demo Quiz");
        checkStep("the quiz list");
        click(start);
        waitFor(QStringLiteral("assessment.host"));
        EXPECT_EQ(shown(QStringLiteral("quiz.list")), nullptr) << "the host covers the list";
        checkStep("a quiz opened from the list");
        takeTheQuiz();
        click(QStringLiteral("assessment.exit"));
        waitFor(QStringLiteral("quiz.list"));
        waitUntilGone(QStringLiteral("assessment.host"));
    }

    // A quiz link opens its quiz in the assessment host over the quizzes place; a photo link opens the
    // photo answer's sheet at its question.
    void followQuizLinks()
    {
        const QString link = QStringLiteral("sorvel://subjects/demo-set-1?tab=quizzes&quizId=demo-quiz-1");
        environment->handleIncomingURL(QUrl(link));
        waitFor(QStringLiteral("assessment.host"));
        // The restart before left an attempt that may already be under way: the link resumes it.
        EXPECT_TRUE(processEventsUntil([&] {
            return shown(QStringLiteral("quiz.setup.start")) || shown(QStringLiteral("quiz.questionScreen"));
        })) << "the link's quiz never showed its attempt";
        checkStep("a quiz link");
        click(QStringLiteral("assessment.exit"));
        waitFor(QStringLiteral("quiz.list"));

        environment->handleIncomingURL(QUrl(link + QStringLiteral("&questionId=q2&answerMode=photo")));
        QWidget* sheet = waitFor(QStringLiteral("quiz.photoAnswerSheet"));
        ASSERT_NE(sheet, nullptr);
        bool atItsQuestion = false;
        for (const ThemedText* text : sheet->findChildren<ThemedText*>())
            atItsQuestion = atItsQuestion || text->text() == "Explain the difference between mitosis and meiosis.";
        EXPECT_TRUE(atItsQuestion);
        checkStep("a photo answer link", {QStringLiteral("quiz.photoAnswerSheet")});
        press(Qt::Key_Escape);
        waitUntilGone(QStringLiteral("quiz.photoAnswerSheet"));
        click(QStringLiteral("assessment.exit"));
        waitFor(QStringLiteral("quiz.list"));
        waitUntilGone(QStringLiteral("assessment.host"));
    }

    // A finished quiz reopened through its link shows the results it finished with, and a timed test
    // runs out on the clock. Starts and ends on the quiz list.
    void runQuizzesToTheirEnd()
    {
        // Opened before, the quiz starts at once: its long answer graded, then reopened by its link.
        click(waitForNameStartingWith(QStringLiteral("quiz.list.start.")));
        click(QStringLiteral("quiz.option.q1.Nucleus"));
        click(QStringLiteral("quiz.footer.sure"));
        click(QStringLiteral("quiz.footer.next"));
        click(QStringLiteral("quiz.longAnswer.editor"));
        QTest::keyClicks(waitFor(QStringLiteral("quiz.longAnswer.editor")), QStringLiteral("Two cells, then four."));
        click(QStringLiteral("quiz.footer.sure"));
        waitFor(QStringLiteral("quiz.completed.summary"));
        EXPECT_TRUE(processEventsUntil([&] { return textOf(QStringLiteral("quiz.results.score")) == "85%"; }))
            << "the grade counts in the score: " << textOf(QStringLiteral("quiz.results.score")).toStdString();
        EXPECT_EQ(textOf(QStringLiteral("quiz.results.count.partial")), "1");
        EXPECT_TRUE(waitUntilGone(QStringLiteral("quiz.completed.sync"))) << "the completion is confirmed";
        EXPECT_EQ(shown(QStringLiteral("quiz.completed.problem")), nullptr);
        click(QStringLiteral("assessment.exit"));
        waitFor(QStringLiteral("quiz.list"));
        environment->handleIncomingURL(QUrl(QStringLiteral("sorvel://subjects/demo-set-1?tab=quizzes&quizId=demo-quiz-1")));
        waitFor(QStringLiteral("quiz.completed.summary"));
        EXPECT_EQ(textOf(QStringLiteral("quiz.results.score")), "85%");
        EXPECT_EQ(textOf(QStringLiteral("quiz.results.count.partial")), "1");
        checkStep("a finished quiz reopened through its link");

        // A fresh attempt's setup has Start in view; test mode, five minutes, the first question
        // answered and the second typed and left open when the time runs out.
        click(QStringLiteral("quiz.completed.restart"));
        QWidget* start = waitFor(QStringLiteral("quiz.setup.start"));
        ASSERT_NE(start, nullptr);
        const auto startInView = [&] {
            return shownOf(start).contains(QRect(start->mapTo(start->window(), QPoint()), start->size()));
        };
        EXPECT_TRUE(startInView()) << "Start is in view without scrolling";
        // Test mode's timer row comes, and Start stays where it was, in view.
        checkAroundAMessage("test mode's timer row", [&] {
            click(QStringLiteral("quiz.setup.mode.test"));
            waitFor(QStringLiteral("quiz.setup.timer.5"));
        });
        EXPECT_TRUE(startInView()) << "Start is still in view with the timer row";
        click(QStringLiteral("quiz.setup.timer.5"));
        click(QStringLiteral("quiz.setup.start"));
        click(QStringLiteral("quiz.option.q1.Nucleus"));
        click(QStringLiteral("quiz.footer.sure"));
        click(QStringLiteral("quiz.longAnswer.editor"));
        QTest::keyClicks(waitFor(QStringLiteral("quiz.longAnswer.editor")), QStringLiteral("Two cells, then"));
        checkStep("a timed test under way");
        clock->advance(std::chrono::minutes(5));
        waitFor(QStringLiteral("quiz.completed.summary"));
        // The open question was handed in as it stood: the results count it once its grade is in.
        EXPECT_TRUE(processEventsUntil([&] { return textOf(QStringLiteral("quiz.results.score")) == "85%"; }))
            << "the grade counts in the score: " << textOf(QStringLiteral("quiz.results.score")).toStdString();
        EXPECT_EQ(textOf(QStringLiteral("quiz.results.count.correct")), "1");
        EXPECT_EQ(textOf(QStringLiteral("quiz.results.count.partial")), "1");
        EXPECT_TRUE(waitUntilGone(QStringLiteral("quiz.completed.sync")));
        EXPECT_EQ(shown(QStringLiteral("quiz.completed.problem")), nullptr);
        checkStep("a timed test at its end");
        click(QStringLiteral("quiz.completed.restart"));
        waitFor(QStringLiteral("quiz.setup.start"));
        click(QStringLiteral("assessment.exit"));
        waitFor(QStringLiteral("quiz.list"));
        waitUntilGone(QStringLiteral("assessment.host"));
    }

    // The name of the control with the keyboard; it must lie in the quiz, never in the sidebar.
    QString keyboardInTheQuiz()
    {
        QWidget* focused = QApplication::focusWidget();
        if (focused && mainView()->menu()->isAncestorOf(focused))
            ADD_FAILURE() << "the keyboard went to the sidebar: " << focused->objectName().toStdString();
        return focused ? focused->objectName() : QString();
    }

    bool keyboardLandsOn(const std::function<bool(const QString&)>& wanted)
    {
        const bool landed = processEventsUntil([&] {
            QWidget* focused = QApplication::focusWidget();
            return focused && wanted(focused->objectName());
        });
        EXPECT_TRUE(landed) << "the keyboard is on " << keyboardInTheQuiz().toStdString();
        return landed;
    }

    // The demo quiz by the keyboard alone in the window: at each step the keyboard lands on what the
    // learner acts on next, and Tab goes from the answer to its buttons before anything else.
    void takeAQuizByKeyboard()
    {
        click(QStringLiteral("subject.tab.quizzes"));
        click(waitForNameStartingWith(QStringLiteral("quiz.list.start.")));
        waitFor(QStringLiteral("assessment.host"));
        // Opened before, the quiz goes on where it was, or shows its results: a fresh attempt then.
        ASSERT_TRUE(processEventsUntil([&] {
            return shown(QStringLiteral("quiz.questionScreen")) || shown(QStringLiteral("quiz.setup.start"))
                || shown(QStringLiteral("quiz.completed.restart"));
        }));
        if (shown(QStringLiteral("quiz.completed.restart"))) {
            ASSERT_TRUE(keyboardLandsOn([](const QString& name) { return name.startsWith("quiz.completed."); }));
            click(QStringLiteral("quiz.completed.restart"));
        }
        if (processEventsUntil([&] { return shown(QStringLiteral("quiz.setup.start")) != nullptr; },
                               std::chrono::milliseconds(300))) {
            ASSERT_TRUE(keyboardLandsOn([](const QString& name) { return name == "quiz.setup.start"; }));
            checkStep("a quiz's setup by keyboard");
            press(Qt::Key_Space);
        }
        int presses = 0;
        for (int question = 0; question < 3 && !shown(QStringLiteral("quiz.completed.summary")); ++question) {
            ASSERT_TRUE(keyboardLandsOn([](const QString& name) {
                return name.startsWith("quiz.option.") || name == "quiz.longAnswer.editor" || name == "quiz.footer.next"
                    || name == "quiz.footer.finish";
            }));
            const QString landed = keyboardInTheQuiz();
            if (landed.startsWith(QLatin1String("quiz.option."))) {
                checkStep("a quiz question by keyboard");
                press(Qt::Key_Space);
                ++presses;
                // One answer: the arrows move the choice, as in a radio group, and come back.
                const auto chosenName = [&] {
                    for (QWidget* option : root->findChildren<QWidget*>())
                        if (option->isVisible() && option->objectName().startsWith(QLatin1String("quiz.option."))
                            && option->accessibleDescription() == QLatin1String("Selected"))
                            return option->objectName();
                    return QString();
                };
                EXPECT_EQ(chosenName(), landed);
                press(Qt::Key_Down);
                const QString below = keyboardInTheQuiz();
                EXPECT_TRUE(below != landed && below.startsWith(QLatin1String("quiz.option."))) << below.toStdString();
                EXPECT_EQ(chosenName(), below) << "Down did not move the choice";
                press(Qt::Key_Up);
                EXPECT_EQ(keyboardInTheQuiz(), landed);
                EXPECT_EQ(chosenName(), landed) << "Up did not move the choice back";
                while (keyboardInTheQuiz() != QLatin1String("quiz.footer.sure") && presses < 40) {
                    press(Qt::Key_Tab);
                    ++presses;
                    const QString now = keyboardInTheQuiz();
                    ASSERT_TRUE(now.startsWith(QLatin1String("quiz.option.")) || now.startsWith(QLatin1String("quiz.footer.")))
                        << "Tab left the answer for " << now.toStdString();
                }
                press(Qt::Key_Space);
                ++presses;
                ASSERT_TRUE(keyboardLandsOn([](const QString& name) {
                    return name == "quiz.footer.next" || name == "quiz.footer.finish" || name.startsWith("quiz.completed.");
                }));
            } else if (landed == QLatin1String("quiz.longAnswer.editor")) {
                ASSERT_NE(QApplication::focusWidget(), nullptr);
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Two cells, then four."));
                // The footer as it reads: Previous, Unsure, Sure.
                for (int tab = 0; tab < 3 && keyboardInTheQuiz() != QLatin1String("quiz.footer.sure"); ++tab) {
                    press(Qt::Key_Tab);
                    ++presses;
                }
                ASSERT_EQ(keyboardInTheQuiz(), QStringLiteral("quiz.footer.sure"));
                press(Qt::Key_Space);
                ++presses;
                continue;
            }
            if (keyboardInTheQuiz().startsWith(QLatin1String("quiz.footer."))) {
                press(Qt::Key_Space);
                ++presses;
            }
        }
        waitFor(QStringLiteral("quiz.completed.summary"));
        ASSERT_TRUE(keyboardLandsOn([](const QString& name) { return name.startsWith("quiz.completed."); }));
        EXPECT_LE(presses, 20) << "a few key presses a question";
        // Once the results know the next plan task their rows are made again. From the screen's
        // top bar, where Tab comes back from the sidebar, the results and their next step are a
        // few Tabs away.
        waitFor(QStringLiteral("quiz.completed.continue"));
        waitUntilSettled();
        QWidget* leave = waitFor(QStringLiteral("assessment.exit"));
        ASSERT_NE(leave, nullptr);
        leave->setFocus(Qt::TabFocusReason);
        QStringList reached;
        for (int tab = 0; tab < 8 && !reached.contains(QStringLiteral("quiz.completed.continue")); ++tab) {
            press(Qt::Key_Tab);
            reached << keyboardInTheQuiz();
        }
        const qsizetype summary = reached.indexOf(QRegularExpression(QStringLiteral("^quiz\\.completed\\.tabs.*")));
        EXPECT_TRUE(summary >= 0 && summary <= 2) << reached.join(", ").toStdString();
        EXPECT_GE(reached.indexOf(QStringLiteral("quiz.completed.continue")), 0) << reached.join(", ").toStdString();
        checkStep("a quiz finished by keyboard");
        click(QStringLiteral("assessment.exit"));
        waitFor(QStringLiteral("quiz.list"));
        click(QStringLiteral("subject.tab.home"));
        waitFor(QStringLiteral("plan.home"));
    }

    // The flashcards place by the keyboard once there: a tile's cards opened with Return, walked
    // with the arrows and closed with Escape, the keyboard back on the tile's button; an occlusion
    // run started with Return, its clean labels kept with Return, every label covered with 1 and
    // the cards made with Return, no click on the board.
    void studyByTheKeyboard()
    {
        const auto focusedIs = [](const char* name) {
            QWidget* focus = QApplication::focusWidget();
            return focus && focus->objectName() == QLatin1String(name);
        };
        click(QStringLiteral("subject.tab.flashcards"));
        QWidget* browse = waitFor(QStringLiteral("flashcards.shelf.tile.browse"));
        ASSERT_NE(browse, nullptr);
        browse->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Return);
        waitFor(QStringLiteral("flashcards.drawer"));
        waitForCardRows();
        auto* rows = waitFor<FlashcardRowList>(QStringLiteral("flashcards.list.rows"));
        ASSERT_NE(rows, nullptr);
        for (int tab = 0; tab < 12 && !rows->hasFocus(); ++tab)
            press(Qt::Key_Tab);
        EXPECT_TRUE(rows->hasFocus()) << "Tab reaches the tile's cards";
        checkStep("a tile's cards by the keyboard");
        press(Qt::Key_Down);
        press(Qt::Key_Escape);
        waitUntilGone(QStringLiteral("flashcards.drawer"));
        EXPECT_TRUE(processEventsUntil([&] { return focusedIs("flashcards.shelf.tile.browse"); }))
            << "the keyboard is on " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");

        click(QStringLiteral("flashcards.addCards"));
        click(QStringLiteral("flashcards.addCards.occlusion"));
        click(QStringLiteral("occlusion.pick.3"));
        QWidget* start = waitFor(QStringLiteral("occlusion.start"));
        ASSERT_NE(start, nullptr);
        start->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Return);
        ASSERT_TRUE(processEventsUntil([&] { return focusedIs("occlusion.keepAll"); }))
            << "the board takes the keyboard, on " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
        checkStep("the occlusion board by the keyboard");
        press(Qt::Key_Return);
        // Escape asks before the covers not made yet go: the question keeps Tab to itself, and Keep
        // going (Escape again) gives the keyboard back to the label's Cover.
        press(Qt::Key_1);
        ASSERT_TRUE(processEventsUntil([&] { return focusedIs("occlusion.cover"); }));
        press(Qt::Key_Escape);
        ASSERT_NE(waitFor(QStringLiteral("occlusion.leave.make")), nullptr);
        EXPECT_TRUE(processEventsUntil([&] { return focusedIs("occlusion.leave.make"); }));
        // Its question whole, at the width it is laid out in.
        if (auto* question = waitFor<ThemedText>(QStringLiteral("occlusion.leave.title")))
            EXPECT_GE(question->height(), question->heightForWidth(question->width())) << "the question is cut";
        for (int tab = 0; tab < 3; ++tab) {
            press(Qt::Key_Tab);
            const QString at = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            EXPECT_TRUE(at.startsWith(QLatin1String("occlusion.leave."))) << "Tab stays in the question, not on " << at.toStdString();
        }
        checkStep("the question before leaving the board");
        press(Qt::Key_Escape);
        waitUntilGone(QStringLiteral("occlusion.leave.make"));
        EXPECT_TRUE(processEventsUntil([&] { return focusedIs("occlusion.cover"); }))
            << "Keep going: back on " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
        for (int label = 0; label < 20 && shown(QStringLiteral("occlusion.leftToCheck")); ++label)
            press(Qt::Key_1);
        waitFor(QStringLiteral("occlusion.nothingLeft"));
        EXPECT_TRUE(processEventsUntil([&] { return focusedIs("occlusion.make"); })) << "nothing left: on to Make";
        press(Qt::Key_Return);
        waitFor(QStringLiteral("occlusion.done.title"));
        reveal(QStringLiteral("occlusion.done.openFlashcards"));
        click(QStringLiteral("occlusion.done.openFlashcards"));
        waitUntilGone(QStringLiteral("occlusion.flow"));
        waitFor(QStringLiteral("flashcards.root"));
        click(QStringLiteral("subject.tab.home"));
        waitFor(QStringLiteral("plan.home"));
    }

    // The attempt screen: the setup, a choice answered and shown, a long answer typed, the score.
    void takeTheQuiz()
    {
        click(QStringLiteral("quiz.setup.start"));
        click(QStringLiteral("quiz.option.q1.Nucleus"));
        click(QStringLiteral("quiz.footer.sure"));
        waitFor(QStringLiteral("quiz.feedback"));
        checkStep("a quiz question answered");
        click(QStringLiteral("quiz.footer.next"));
        click(QStringLiteral("quiz.longAnswer.editor"));
        QTest::keyClicks(waitFor(QStringLiteral("quiz.longAnswer.editor")), QStringLiteral("Mitosis copies; meiosis halves."));
        click(QStringLiteral("quiz.footer.sure"));
        waitFor(QStringLiteral("quiz.completed.summary"));
        checkStep("a finished quiz");
        // The answers, the review of one of them, back on the Answers tab, then a fresh attempt.
        // The control is built again with the tab it shows: a tab is its left or right half.
        const auto chooseTab = [this](bool answers) {
            auto* tabs = waitFor<SorvelSegmentedControl>(QStringLiteral("quiz.completed.tabs"));
            ASSERT_NE(tabs, nullptr);
            clickOn(tabs, QPoint(tabs->width() * (answers ? 3 : 1) / 4, tabs->height() / 2));
        };
        chooseTab(true);
        click(QStringLiteral("quiz.completed.answer.q1"));
        waitFor(QStringLiteral("quiz.feedback"));
        checkStep("the answer review");
        click(QStringLiteral("quiz.footer.done"));
        waitFor(QStringLiteral("quiz.completed.answers"));
        // Done goes back to the answer the review was opened from, not to the top of the window.
        EXPECT_TRUE(processEventsUntil([&] {
            QWidget* focus = QApplication::focusWidget();
            return focus && focus->objectName() == QStringLiteral("quiz.completed.answer.q1");
        })) << "after Done the keyboard is on "
            << (QApplication::focusWidget() ? describedWidget(QApplication::focusWidget()).toStdString() : std::string("nothing"));
        // Escape leaves the review for the results as Done does, back on the answer it came from.
        press(Qt::Key_Space);
        waitFor(QStringLiteral("quiz.feedback"));
        press(Qt::Key_Escape);
        EXPECT_TRUE(processEventsUntil([&] {
            QWidget* focus = QApplication::focusWidget();
            return shown(QStringLiteral("quiz.completed.answers")) && focus
                   && focus->objectName() == QStringLiteral("quiz.completed.answer.q1");
        })) << "after Escape in the answer review the keyboard is on "
            << (QApplication::focusWidget() ? describedWidget(QApplication::focusWidget()).toStdString() : std::string("nothing"));
        chooseTab(false);
        click(QStringLiteral("quiz.completed.restart"));
        waitFor(QStringLiteral("quiz.setup.start"));
        checkStep("a restarted quiz");
    }

    // On the open generation sheet: those controls shown and off, and the demo's sentences under
    // them (the AI strength's beside the start).
    void expectOptionsRefused(const QStringList& off, const QStringList& notes)
    {
        for (const QString& name : off) {
            QWidget* control = waitFor(name);
            ASSERT_NE(control, nullptr) << name.toStdString();
            EXPECT_FALSE(control->isEnabled()) << name.toStdString() << " is offered though the demo ignores it";
        }
        for (const QString& note : notes)
            EXPECT_EQ(textOf(note), "The demo doesn't follow these options: it makes its own sample content.") << note.toStdString();
        EXPECT_EQ(textOf(QStringLiteral("generation.aiStrength.refusal")),
                  "The demo has no AI strength: it makes its own sample content.");
    }

    // From the quizzes place: "Make Quizzes" opens the generation sheet over the newest file; the
    // start closes it and the running quiz shows in the list.
    void makeAQuiz()
    {
        openSheetNamedByItsButton(QStringLiteral("quiz.list.make"), QStringLiteral("generation.flow"));
        // Create quiz shows whole as the sheet opens, at the window's least size too: nothing to scroll to.
        expectShownWhole(QStringLiteral("generation.submit"));
        checkStep("the quiz generation sheet", {QStringLiteral("quizzes.generationSheet")});
        // What the demo makes the same whatever is chosen is off and said so before making: the
        // instructions and the options, each drawn off.
        click(QStringLiteral("generation.customize"));
        expectOptionsRefused({QStringLiteral("generation.field.instructions"), QStringLiteral("generation.cognitiveFocus"),
                              QStringLiteral("generation.grouped"), QStringLiteral("generation.row.difficulty"),
                              QStringLiteral("generation.aiStrength")},
                             {QStringLiteral("generation.options.refusal"), QStringLiteral("generation.customize.refusal")});
        checkStep("the quiz options the demo doesn't follow");
        click(QStringLiteral("generation.submit"));
        waitUntilGone(QStringLiteral("generation.flow"));
        // The demo's generation ends with its quiz: listed, and no row left waiting on it, also
        // after Plan and back.
        const QString made = waitForNameStartingWith(QStringLiteral("quiz.list.title.demo-quiz-made-"));
        EXPECT_TRUE(processEventsUntil([&] { return shownNameStartingWith(QStringLiteral("quiz.pending.")).isEmpty(); }));
        // It holds what the sheet asked for (20 questions by default), not the demo quiz's two.
        const QString subtitle = QString(made).replace(QStringLiteral(".title."), QStringLiteral(".subtitle."));
        EXPECT_TRUE(processEventsUntil([&] { return textOf(subtitle).startsWith(QStringLiteral("20 ")); })) << textOf(subtitle).toStdString();
        checkStep("a quiz generation ended with its quiz");
        click(QStringLiteral("subject.tab.home"));
        waitFor(QStringLiteral("plan.home"));
        click(QStringLiteral("subject.tab.quizzes"));
        waitFor(QStringLiteral("subject.place.quizzes"));
        waitFor(QStringLiteral("quiz.list.title.demo-quiz-1"));
        EXPECT_TRUE(processEventsUntil([&] { return shown(made) != nullptr; })) << "after Plan and back";
        EXPECT_TRUE(shownNameStartingWith(QStringLiteral("quiz.pending.")).isEmpty());
    }

    // From the flashcards place: the band's "Make Flashcards" opens the same sheet for flashcards;
    // the start closes it and the running row shows above the shelf.
    void makeFlashcards()
    {
        const auto total = [&] { return textOf(QStringLiteral("flashcards.today.total")).section(QLatin1Char(' '), 0, 0).toInt(); };
        const int before = total();
        openSheetNamedByItsButton(QStringLiteral("flashcards.today.makeFlashcards"), QStringLiteral("generation.flow"));
        waitFor(QStringLiteral("generation.submit"));
        checkStep("the flashcards generation sheet");
        // The demo makes its own cards whatever is asked, and says so where instructions are typed.
        click(QStringLiteral("generation.customize"));
        auto* instructions = waitFor(QStringLiteral("generation.field.instructions"));
        ASSERT_NE(instructions, nullptr);
        EXPECT_FALSE(instructions->isEnabled()) << "instructions the demo drops can be typed";
        EXPECT_EQ(textOf(QStringLiteral("generation.instructions.refusal")),
                  "The demo doesn't follow instructions: it makes its own sample content.");
        expectOptionsRefused({QStringLiteral("generation.copyVerbatim"), QStringLiteral("generation.keywords"),
                              QStringLiteral("generation.biteSize"), QStringLiteral("generation.aiStrength")},
                             {QStringLiteral("generation.customize.refusal")});
        checkStep("instructions the demo doesn't follow");
        // A click on the field turned off leaves the keyboard on a control of the sheet.
        QTest::mouseClick(instructions, Qt::LeftButton, {}, instructions->rect().center());
        checkStep("a click on the instructions turned off");
        click(QStringLiteral("generation.submit"));
        waitUntilGone(QStringLiteral("generation.flow"));
        // The demo's generation ends with its cards: the shelf counts them and no row waits on.
        EXPECT_TRUE(processEventsUntil([&] { return total() == before + 3; })) << before << " then " << total();
        EXPECT_TRUE(processEventsUntil([&] { return shownNameStartingWith(QStringLiteral("pendingGeneration.")).isEmpty(); }));
        checkStep("a flashcards generation ended with its cards");
    }

    // The flashcards place: the band, the shelf and, on the first visit, the tutorial; then review,
    // the whole list and one tile's cards, each left again.
    void visitTheFlashcardsPlace()
    {
        click(QStringLiteral("subject.tab.flashcards"));
        waitFor(QStringLiteral("subject.place.flashcards"));
        waitFor(QStringLiteral("flashcards.today"));
        waitFor(QStringLiteral("flashcards.shelfTutorial"));
        checkStep("the shelf tutorial");
        click(QStringLiteral("flashcards.shelfTutorial.acknowledge"));
        waitUntilGone(QStringLiteral("flashcards.shelfTutorial"));
        waitFor(QStringLiteral("flashcards.shelf"));
        checkStep("the flashcards shelf");

        auto* review = waitFor<SorvelButton>(QStringLiteral("flashcards.today.review"));
        ASSERT_NE(review, nullptr);
        if (review->isEnabled()) {
            click(QStringLiteral("flashcards.today.review"));
            auto* back = waitFor<SorvelButton>(QStringLiteral("flashcards.reviewer.back"));
            ASSERT_NE(back, nullptr);
            EXPECT_TRUE(processEventsUntil([&] { return back->isEnabled(); }));
            checkStep("the review of today's cards");
            // Left by the keyboard, the review hands it back to the Review that opened it, not to
            // the workspace's tabs or Back (where Space would leave the subject).
            KeyboardConventions::giveKeyboardWithRing(back);
            press(Qt::Key_Space);
            waitFor(QStringLiteral("flashcards.today"));
            EXPECT_TRUE(processEventsUntil([&] { return focusName() == QStringLiteral("flashcards.today.review"); }))
                << "leaving the review left the keyboard on " << focusName().toStdString();
        }

        click(QStringLiteral("flashcards.shelf.browseAll"));
        waitFor(QStringLiteral("flashcards.list"));
        waitForCardRows();
        waitFor(QStringLiteral("flashcards.browse.bar"));
        // All Cards opens with the keyboard on its cards, not on its way back to the shelf.
        EXPECT_TRUE(processEventsUntil([&] { return focusName() == QStringLiteral("flashcards.list.rows"); }))
            << "All Cards opened with the keyboard on " << focusName().toStdString();
        expectTheCardListOnARow();
        // Its way back to the shelf and the window's way back to the dashboard say where they go.
        auto* windowBack = waitFor<SorvelButton>(QStringLiteral("nav.back"));
        ASSERT_NE(windowBack, nullptr);
        EXPECT_EQ(windowBack->text(), "Dashboard");
        checkStep("all cards");
        click(QStringLiteral("flashcards.browse.filter"));
        waitFor(QStringLiteral("flashcards.filter"));
        checkStep("the card filter", {QStringLiteral("flashcards.list.filterSheet")});
        click(QStringLiteral("flashcards.filter.done"));
        waitUntilGone(QStringLiteral("flashcards.filter"));
        workTheCardList();
        if (HasFatalFailure())
            return;
        click(QStringLiteral("flashcards.back"));
        waitFor(QStringLiteral("flashcards.today"));

        click(QStringLiteral("flashcards.shelf.tile.browse"));
        waitFor(QStringLiteral("flashcards.drawer"));
        waitFor(QStringLiteral("flashcards.drawer.toolbar"));
        waitForCardRows();
        checkStep("a tile's cards");
        {
            // Selecting fills the drawer's one bar: it keeps its height, its title on one line.
            QWidget* bar = waitFor(QStringLiteral("flashcards.drawer.toolbar"));
            ASSERT_NE(bar, nullptr);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            const int browsing = bar->height();
            click(QStringLiteral("flashcards.browse.select"));
            waitFor(QStringLiteral("flashcards.list.selectAll"));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            EXPECT_EQ(bar->height(), browsing) << "the drawer's bar grew as selecting filled it";
            click(QStringLiteral("flashcards.list.selectAll"));
            suspendTheTickedByTheKeyboard();
            click(QStringLiteral("flashcards.reviewer.setAsideUndo"));
            EXPECT_TRUE(waitUntilGone(QStringLiteral("flashcards.list.undoToast")));
            click(QStringLiteral("flashcards.browse.select"));
            EXPECT_TRUE(processEventsUntil([&] { return shown(QStringLiteral("flashcards.list.selectAll")) == nullptr; }));
        }
        stepToTheNextTile();
        click(QStringLiteral("flashcards.drawer.close"));
        waitUntilGone(QStringLiteral("flashcards.drawer"));
        waitFor(QStringLiteral("flashcards.shelf"));
    }

    // In the whole list: a card opened from its row, a new card begun and given up, the share sheet
    // from the options menu, and for a selection the bury date sheet and the delete confirmation,
    // each left again.
    static bool suspendedRow(const FlashcardRowList& rows, const QString& key)
    {
        return rows.row(key) && rows.row(key)->accessibleDescription().startsWith(QStringLiteral("Suspended"));
    }

    // A suspended card taken back by Unsuspend in its row's menu; its toast left to run out.
    void unsuspendFromItsRow(FlashcardRowList& rows, const QString& key)
    {
        if (!suspendedRow(rows, key))
            return;
        clickOn(rows.viewport(), rows.partRect(key, FlashcardRowList::Part::actions).center());
        choose(waitFor<QMenu>(QStringLiteral("flashcards.browse.actionsMenu")), QStringLiteral("flashcards.browse.unsuspend"));
        EXPECT_TRUE(processEventsUntil([&] { return !suspendedRow(rows, key); })) << key.toStdString() << " still suspended";
        if (shown(QStringLiteral("flashcards.list.undoToast")))
            runOutOnTheClock(QStringLiteral("flashcards.list.undoToast"));
    }

    QString reviewButtonText()
    {
        auto* review = waitFor<SorvelButton>(QStringLiteral("flashcards.browse.review"));
        return review ? review->text() : QString();
    }

    void workTheCardList()
    {
        auto* rows = waitFor<FlashcardRowList>(QStringLiteral("flashcards.list.rows"));
        ASSERT_NE(rows, nullptr);
        ASSERT_FALSE(rows->liveKeys().isEmpty());
        // The card suspended in the review reads so here and is out of the Review count, until
        // Unsuspend in its row's menu takes it back (the cards graded meanwhile are not due again).
        // (A walk entered afresh here has suspended nothing.)
        const QString held = QStringLiteral("demo-set-1-c2");
        if (!enteredAfresh) {
            EXPECT_TRUE(processEventsUntil([&] { return suspendedRow(*rows, held); })) << "the card suspended in the review";
            // The card rated in the review keeps its grade: it is no longer a new card.
            const QString rated = QStringLiteral("demo-set-1-c1");
            EXPECT_TRUE(processEventsUntil([&] { return rows->row(rated) && !rows->row(rated)->accessibleDescription().startsWith("New"); }))
                << (rows->row(rated) ? rows->row(rated)->accessibleDescription().toStdString() : "no row");
            const auto reviewCount = [&] { return reviewButtonText().section(QLatin1Char(' '), 1).toInt(); };
            const int due = reviewCount();
            unsuspendFromItsRow(*rows, held);
            EXPECT_TRUE(processEventsUntil([&] { return reviewCount() == due + 1; })) << reviewButtonText().toStdString();
            checkStep("the card suspended in the review taken back");
        }
        const QRect card = rows->partRect(rows->liveKeys().first(), FlashcardRowList::Part::content);
        ASSERT_FALSE(card.isEmpty());
        clickOn(rows->viewport(), card.center());
        waitFor(QStringLiteral("flashcards.detail.back"));
        checkStep("a card from the list", {QStringLiteral("flashcards.list.cardSheet")});
        // Escape closes the card shown, as its Back does.
        press(Qt::Key_Escape);
        EXPECT_TRUE(processEventsUntil([&] { return shown(QStringLiteral("flashcards.list.cardSheet")) == nullptr; }))
            << "Escape on the card left it open";
        if (shown(QStringLiteral("flashcards.detail.back")))
            click(QStringLiteral("flashcards.detail.back"));
        waitUntilGone(QStringLiteral("flashcards.list.cardSheet"));

        // A row's "…" at the list's right edge opens its menu inside the window, not past its edge.
        const QRect actions = rows->partRect(rows->liveKeys().first(), FlashcardRowList::Part::actions);
        ASSERT_FALSE(actions.isEmpty());
        clickOn(rows->viewport(), actions.center());
        auto* rowMenu = waitFor<QMenu>(QStringLiteral("flashcards.browse.actionsMenu"));
        ASSERT_NE(rowMenu, nullptr);
        EXPECT_TRUE(QRect(root->mapToGlobal(QPoint(0, 0)), root->size()).contains(rowMenu->geometry()))
            << "the row's menu runs past the window";
        checkStep("a card row's menu", {QStringLiteral("flashcards.browse.actionsMenu")});
        press(Qt::Key_Escape);
        waitUntilGone(QStringLiteral("flashcards.browse.actionsMenu"));

        // Shift+F10 on the row the keyboard is on opens its menu at that row, not below the list.
        rows->setFocus(Qt::TabFocusReason);
        waitUntilSettled();
        ASSERT_TRUE(rows->focusedKey().has_value());
        const QString focusedRow = *rows->focusedKey();
        QTest::keyClick(rows, Qt::Key_F10, Qt::ShiftModifier);
        auto* keyMenu = waitFor<QMenu>(QStringLiteral("flashcards.browse.actionsMenu"));
        ASSERT_NE(keyMenu, nullptr);
        const QRect rowOnScreen(rows->viewport()->mapToGlobal(rows->rowRect(focusedRow).topLeft()), rows->rowRect(focusedRow).size());
        EXPECT_LE(std::abs(keyMenu->geometry().top() - rowOnScreen.bottom()), rowOnScreen.height())
            << "the menu opened at " << keyMenu->geometry().top() << ", its row ends at " << rowOnScreen.bottom();
        press(Qt::Key_Escape);
        waitUntilGone(QStringLiteral("flashcards.browse.actionsMenu"));

        // A card opened with its pencil and left by Cancel or Escape shows its own text again;
        // saved with no Extras, it shows no Extras box.
        for (const bool byEscape : {false, true}) {
            const QRect pencil = rows->partRect(rows->liveKeys().first(), FlashcardRowList::Part::edit);
            ASSERT_FALSE(pencil.isEmpty());
            clickOn(rows->viewport(), pencil.center());
            auto* draft = waitFor<QPlainTextEdit>(QStringLiteral("flashcards.detail.draft.question"));
            ASSERT_NE(draft, nullptr);
            const QString written = draft->toPlainText();
            if (byEscape)
                press(Qt::Key_Escape);
            else
                click(QStringLiteral("flashcards.detail.cancel"));
            auto* question = waitFor<CardHTMLView>(QStringLiteral("flashcards.detail.card.question"));
            ASSERT_NE(question, nullptr);
            EXPECT_TRUE(processEventsUntil([&] { return question->shownText().contains(written.left(12)); }))
                << (byEscape ? "Escape" : "Cancel") << " left \"" << question->shownText().toStdString() << "\"";
            if (byEscape) {
                click(QStringLiteral("flashcards.detail.edit"));
                waitFor(QStringLiteral("flashcards.detail.draft.question"));
                click(QStringLiteral("flashcards.detail.save"));
                waitFor(QStringLiteral("flashcards.detail.edit"));
                EXPECT_EQ(shown(QStringLiteral("flashcards.detail.side.extras")), nullptr) << "an empty Extras box";
                checkStep("a card saved with no extras", {QStringLiteral("flashcards.list.cardSheet")});
            }
            click(QStringLiteral("flashcards.detail.back"));
            waitUntilGone(QStringLiteral("flashcards.list.cardSheet"));
        }

        // With a search, Tab from the field comes into the rows it matches.
        auto* search = waitFor<QLineEdit>(QStringLiteral("flashcards.list.search"));
        ASSERT_NE(search, nullptr);
        // The keyboard on a card further down, a click into the search begins one: the first Tab
        // from it comes into the rows at their first, not at that card.
        if (rows->liveKeys().size() > 1) {
            rows->setFocus(Qt::TabFocusReason);
            QTest::keyClick(rows, Qt::Key_Down);
            waitUntilSettled();
            ASSERT_NE(rows->focusedKey(), rows->keys().first());
            clickOn(search, search->rect().center());
            for (int tab = 0; tab < 3 && QApplication::focusWidget() != rows; ++tab)
                press(Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), rows) << "Tab from the search went on to " << focusName().toStdString();
            EXPECT_EQ(rows->focusedKey(), rows->keys().first()) << "the first Tab from the search came in on a card further down";
            checkStep("the cards after a search begun");
        }
        search->setFocus(Qt::TabFocusReason);
        const QString query = rows->row(rows->liveKeys().first())->accessibleName(FlashcardRowList::Part::content).left(6);
        QTest::keyClicks(search, query);
        waitUntilSettled();
        ASSERT_FALSE(rows->liveKeys().isEmpty()) << query.toStdString();
        // Past the search's count and its Clear filters (above the rows), Tab comes into the rows.
        press(Qt::Key_Tab);
        if (focusName() == QStringLiteral("flashcards.list.clearFilters"))
            press(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), rows) << "Tab from the search went on to " << focusName().toStdString();
        EXPECT_TRUE(rows->focusedKey() && rows->liveKeys().contains(*rows->focusedKey()));
        search->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Escape);
        EXPECT_TRUE(search->text().isEmpty());

        click(QStringLiteral("flashcards.list.createCard"));
        waitFor(QStringLiteral("flashcards.detail.draft.question"));
        checkStep("a new card from the list", {QStringLiteral("flashcards.list.createCardSheet")});
        click(QStringLiteral("flashcards.detail.cancel"));
        waitUntilGone(QStringLiteral("flashcards.list.createCardSheet"));

        click(QStringLiteral("flashcards.browse.options"));
        auto* options = waitFor<QMenu>(QStringLiteral("flashcards.browse.optionsMenu"));
        checkStep("the list's options", {QStringLiteral("flashcards.browse.optionsMenu")});
        choose(options, QStringLiteral("flashcards.list.share"));
        waitFor(QStringLiteral("flashcards.share.url"));
        checkStep("the share sheet", {QStringLiteral("flashcards.list.shareSheet")});
        click(QStringLiteral("flashcards.share.done"));
        waitUntilGone(QStringLiteral("flashcards.list.shareSheet"));

        const auto firstRowTop = [&] {
            waitUntilSettled();
            return rows->viewport()->mapTo(root.get(), rows->rowRect(rows->liveKeys().first()).topLeft());
        };
        const QPoint rowsAt = firstRowTop();
        click(QStringLiteral("flashcards.browse.select"));
        waitFor(QStringLiteral("flashcards.list.selectedCount"));
        EXPECT_EQ(firstRowTop(), rowsAt) << "Select pushed the rows down";
        click(QStringLiteral("flashcards.list.selectAll"));
        waitFor(QStringLiteral("flashcards.browse.bury"));
        EXPECT_EQ(firstRowTop(), rowsAt);
        checkStep("a selection of cards");
        click(QStringLiteral("flashcards.browse.bury"));
        choose(waitFor<QMenu>(QStringLiteral("flashcards.browse.buryMenu")), QStringLiteral("flashcards.buryDate.pick"));
        waitFor(QStringLiteral("flashcards.buryDate.calendar"));
        checkStep("the bury date sheet", {QStringLiteral("flashcards.buryDate")});
        click(QStringLiteral("flashcards.buryDate.cancel"));
        waitUntilGone(QStringLiteral("flashcards.buryDate"));
        click(QStringLiteral("flashcards.browse.more"));
        choose(waitFor<QMenu>(QStringLiteral("flashcards.browse.moreMenu")), QStringLiteral("flashcards.browse.delete"));
        waitFor(QStringLiteral("flashcards.list.deleteConfirm"));
        checkStep("the delete confirmation", {QStringLiteral("flashcards.list.deleteConfirm")});
        click(QStringLiteral("flashcards.list.deleteConfirm.cancel"));
        waitUntilGone(QStringLiteral("flashcards.list.deleteConfirm"));
        click(QStringLiteral("flashcards.browse.select"));
        waitFor(QStringLiteral("flashcards.browse.filter"));
        letTheListUndoRunOut();
    }

    // The drawer steps to the shelf's next tile, and its sheet's name follows that tile; its one
    // bar is the drawer's own, the sheet adds no title of its own over it.
    void stepToTheNextTile()
    {
        QWidget* drawer = waitFor(QStringLiteral("flashcards.drawer"));
        ASSERT_NE(drawer, nullptr);
        EXPECT_EQ(shown(QStringLiteral("peekSheet.title")), nullptr) << "a second bar over the drawer's own";
        const QString first = textOf(QStringLiteral("flashcards.drawer.title"));
        EXPECT_EQ(drawer->accessibleName(), first);
        click(QStringLiteral("flashcards.drawer.next"));
        EXPECT_TRUE(processEventsUntil([&] { return textOf(QStringLiteral("flashcards.drawer.title")) != first; }));
        EXPECT_TRUE(processEventsUntil([&] { return drawer->accessibleName() == textOf(QStringLiteral("flashcards.drawer.title")); }))
            << drawer->accessibleName().toStdString();
        checkStep("the drawer's next tile");
    }

    // Suspend pressed by the keyboard: the ticked cards go aside and none is ticked, so nothing in
    // the bar is on; the keyboard goes to the list's current card, above the bar, where the
    // learner ticks the next, never to what the window's Tab chain has next.
    void suspendTheTickedByTheKeyboard()
    {
        tabTo(waitFor(QStringLiteral("flashcards.browse.suspend")));
        press(Qt::Key_Space);
        auto* rows = shown<FlashcardRowList>(QStringLiteral("flashcards.list.rows"));
        EXPECT_TRUE(processEventsUntil([&] { return rows && QApplication::focusWidget() == rows && rows->focusedKey(); }))
            << "after Suspend by the keyboard it is on "
            << (QApplication::focusWidget() ? describedWidget(QApplication::focusWidget()).toStdString() : std::string("nothing"));
        EXPECT_TRUE(rows && KeyboardConventions::hasRing(rows)) << "its ring went";
    }

    // Cards set aside from the list: the undo toast says what happened and offers Undo, which works
    // while the toast shows; left alone, the toast goes when its six seconds on the clock are up,
    // and the cards stay suspended (out of the Review count) until they are taken back.
    void letTheListUndoRunOut()
    {
        const auto reviewTitle = [&] { return reviewButtonText(); };
        const QString reviewing = reviewTitle();
        const auto suspendAll = [&](bool byTheKeyboard) {
            click(QStringLiteral("flashcards.list.selectAll"));
            if (byTheKeyboard) {
                suspendTheTickedByTheKeyboard();
            } else {
                click(QStringLiteral("flashcards.browse.suspend"));
            }
            auto* toast = waitFor(QStringLiteral("flashcards.list.undoToast"));
            ASSERT_NE(toast, nullptr);
            // The toast of the unsuspend before may still show until the suspend has answered.
            EXPECT_TRUE(processEventsUntil([&] { return textsIn(toast).contains(QStringLiteral("2 cards suspended")); }))
                << textsIn(toast).join(" | ").toStdString();
            EXPECT_NE(waitFor(QStringLiteral("flashcards.reviewer.setAsideUndo")), nullptr) << "the toast offers Undo";
        };
        click(QStringLiteral("flashcards.browse.select"));
        suspendAll(true);
        checkStep("the list's undo toast");
        click(QStringLiteral("flashcards.reviewer.setAsideUndo"));
        EXPECT_TRUE(waitUntilGone(QStringLiteral("flashcards.list.undoToast")));

        const auto toastWaits = [&] { return clock->requestedSleeps().count(std::chrono::seconds(6)); };
        const qsizetype waits = toastWaits();
        suspendAll(false);
        ASSERT_TRUE(processEventsUntil([&] { return toastWaits() > waits; })) << "the toast's wait";
        clock->advance(std::chrono::seconds(5));
        waitUntilSettled();
        EXPECT_NE(shown(QStringLiteral("flashcards.reviewer.setAsideUndo")), nullptr) << "Undo is there for six seconds";
        clock->advance(std::chrono::seconds(1));
        // The keyboard handed to its Undo (the suspended rows went) holds the toast until it leaves.
        if (QWidget* toast = shown(QStringLiteral("flashcards.list.undoToast")); toast && toast->isAncestorOf(QApplication::focusWidget())) {
            auto* held = toast->findChild<FlashcardBrowseUndoToast*>();
            if (!held)
                held = qobject_cast<FlashcardBrowseUndoToast*>(toast);
            ASSERT_NE(held, nullptr);
            EXPECT_TRUE(processEventsUntil([&] { return held->overdue(); }));
            EXPECT_NE(shown(QStringLiteral("flashcards.reviewer.setAsideUndo")), nullptr) << "the toast went with the keyboard on its Undo";
            if (QWidget* select = shown(QStringLiteral("flashcards.browse.select")))
                select->setFocus(Qt::TabFocusReason); // the learner's own move
        }
        EXPECT_TRUE(waitUntilGone(QStringLiteral("flashcards.list.undoToast"))) << "the toast outlives its undo";
        EXPECT_TRUE(processEventsUntil([&] { return reviewTitle() == "Review"; })) << "suspended: " << reviewTitle().toStdString();
        checkStep("the list's undo toast run out");
        click(QStringLiteral("flashcards.browse.select"));
        waitFor(QStringLiteral("flashcards.browse.filter"));
        auto* rows = waitFor<FlashcardRowList>(QStringLiteral("flashcards.list.rows"));
        ASSERT_NE(rows, nullptr);
        for (const QString& key : rows->liveKeys())
            unsuspendFromItsRow(*rows, key);
        EXPECT_TRUE(processEventsUntil([&] { return reviewTitle() == reviewing; })) << "taken back: " << reviewTitle().toStdString();
    }

    // From the flashcards place again: on the board a clean label's tick takes the click, and the
    // made card's masks hide their labels (the web engine's mask fill, or the text face without
    // it); undoing the make leaves nothing made.
    void keepTheOcclusionAnswersHidden()
    {
        click(QStringLiteral("flashcards.addCards"));
        click(QStringLiteral("flashcards.addCards.occlusion"));
        waitFor(QStringLiteral("occlusion.pick.3"));
        click(QStringLiteral("occlusion.pick.3"));
        click(QStringLiteral("occlusion.start"));
        reveal(QStringLiteral("occlusion.keepAll"));
        const QString tick = waitForNameStartingWith(QStringLiteral("occlusion.ask."));
        for (const bool ticked : {false, true}) {
            click(tick);
            auto* shownTick = waitFor<SorvelButton>(tick);
            ASSERT_NE(shownTick, nullptr);
            EXPECT_TRUE(processEventsUntil([&] { return shown<SorvelButton>(tick) && shown<SorvelButton>(tick)->isChecked() == ticked; }))
                << "the tick follows the click";
        }
        checkStep("a clean label ticked and unticked");
        click(QStringLiteral("occlusion.keepAll"));
        while (shown(QStringLiteral("occlusion.leftToCheck")))
            press(Qt::Key_1);
        click(QStringLiteral("occlusion.make"));
        waitFor(QStringLiteral("occlusion.done.title"));
        ASSERT_NE(waitFor(QStringLiteral("occlusion.done.sample")), nullptr);
        // The sample as it stands: its page made again when the figure's address comes late.
        const auto sampleCard = [&]() -> CardHTMLView* {
            QWidget* sample = shown(QStringLiteral("occlusion.done.sample"));
            return sample ? sample->findChild<CardHTMLView*>() : nullptr;
        };
        QPointer<CardHTMLView> card;
        EXPECT_TRUE(processEventsUntil([&] {
            card = sampleCard();
            return card && card->loadCount() > 0 && (card->surface() || !card->shownText().isEmpty());
        }));
        ASSERT_NE(card, nullptr);
        if (card->surface()) {
            // Shared with the script's answers: one still on its way when the walk moves on (or the
            // card goes, which answers it) must not write into this frame.
            const auto fill = std::make_shared<std::optional<QString>>();
            ASSERT_TRUE(processEventsUntil([&] {
                card = sampleCard();
                if (!card || !card->surface())
                    return false;
                card->surface()->runScript(QStringLiteral("getComputedStyle(document.querySelector('.occlusion-target')).backgroundColor"),
                                           [fill](const QVariant& value) { *fill = value.toString(); });
                processEventsUntil([&] { return fill->has_value(); }, std::chrono::milliseconds(500));
                return *fill && !(*fill)->isEmpty();
            }));
            EXPECT_TRUE((*fill)->startsWith(QLatin1String("rgb("))) << "the asked label reads through " << (*fill)->toStdString();
            // Drawn by the GPU's composition: an effect over it would draw it blank. (A build
            // without the engine, under a sanitizer, draws the card's text itself, effect or none.)
            for (QWidget* up = card; up && !up->isWindow(); up = up->parentWidget())
                EXPECT_FALSE(up->graphicsEffect() && up->graphicsEffect()->isEnabled())
                    << "an effect over the sample: " << describedWidget(up).toStdString();
        } else {
            for (const char* label : {"Parietal", "Frontal", "Mandible"})
                EXPECT_FALSE(card->shownText().contains(QLatin1String(label))) << card->shownText().toStdString();
        }
        checkStep("a made occlusion card");
        click(QStringLiteral("occlusion.undoMake"));
        EXPECT_TRUE(processEventsUntil([&] { return textOf(QStringLiteral("occlusion.done.title")) == "No cards made"; }));
        EXPECT_EQ(shown(QStringLiteral("occlusion.done.sample")), nullptr);
        checkStep("an occlusion make undone");
        click(QStringLiteral("occlusion.done"));
        // The covers are no longer made, so leaving asks first.
        waitFor(QStringLiteral("occlusion.leave.discard"));
        checkStep("leaving with the covers unmade");
        click(QStringLiteral("occlusion.leave.discard"));
        waitUntilGone(QStringLiteral("occlusion.flow"));
        waitFor(QStringLiteral("flashcards.root"));
        checkStep("the shelf after the figures' summary");
    }

    // From the flashcards place: the vertebra's board as it first opens shows its title and figure
    // with the keyboard on Keep all below them; its labels kept and covered by key and made
    // into a quiz, whose summary opens at its top on "Open quiz" and speaks of questions; the
    // figure reopened from the summary to choose flashcards again, as the rest of the walk makes.
    void makeAQuizFromAFiguresBoard()
    {
        click(QStringLiteral("flashcards.addCards"));
        click(QStringLiteral("flashcards.addCards.occlusion"));
        click(QStringLiteral("occlusion.pick.8"));
        click(QStringLiteral("occlusion.start"));
        ASSERT_NE(waitFor(QStringLiteral("occlusion.keepAll")), nullptr);
        // Where the keyboard lands, with the board at its top: the landing table's row.
        checkStep("a figure's board as it opens");
        press(Qt::Key_Return);
        for (int label = 0; label < 20 && shown(QStringLiteral("occlusion.leftToCheck")); ++label)
            press(Qt::Key_1);
        ASSERT_NE(waitFor(QStringLiteral("occlusion.nothingLeft")), nullptr);
        click(QStringLiteral("occlusion.makeSettings"));
        auto* makeMenu = waitFor<QMenu>(QStringLiteral("occlusion.makeSettingsMenu"));
        ASSERT_NE(makeMenu, nullptr);
        // The demo's choices go with its session: the menu does not say the device keeps them.
        const QList<QAction*> actions = makeMenu->actions();
        const auto footer = std::find_if(actions.cbegin(), actions.cend(), [](const QAction* action) {
            return action->objectName() == QStringLiteral("occlusion.makeSettingsFooter");
        });
        EXPECT_EQ(footer == actions.cend() ? QString() : (*footer)->text(), "Remembered until you sign out.");
        choose(makeMenu, QStringLiteral("occlusion.product.quiz"));
        click(QStringLiteral("occlusion.make"));
        ASSERT_NE(waitFor(QStringLiteral("occlusion.done.openQuiz")), nullptr);
        EXPECT_EQ(textOf(QStringLiteral("occlusion.done.subtitle")), "From 1 figure. Click a figure to change its questions.");
        EXPECT_FALSE(textOf(QStringLiteral("occlusion.done.styleDetail")).contains(QLatin1String("card")))
            << textOf(QStringLiteral("occlusion.done.styleDetail")).toStdString();
        checkStep("a figure's quiz made");
        click(QStringLiteral("occlusion.done.figure.8"));
        click(QStringLiteral("occlusion.makeSettings"));
        choose(waitFor<QMenu>(QStringLiteral("occlusion.makeSettingsMenu")), QStringLiteral("occlusion.product.flashcards"));
        click(QStringLiteral("occlusion.close"));
        if (processEventsUntil([&] { return shown(QStringLiteral("occlusion.leave.discard")) || !shown(QStringLiteral("occlusion.flow")); })
            && shown(QStringLiteral("occlusion.leave.discard")))
            click(QStringLiteral("occlusion.leave.discard"));
        waitUntilGone(QStringLiteral("occlusion.flow"));
        waitFor(QStringLiteral("flashcards.root"));
    }

    // From the flashcards place: a new card written through "Add cards" and saved.
    void writeANewCard()
    {
        click(QStringLiteral("flashcards.addCards"));
        waitFor(QStringLiteral("flashcards.addCards.sheet"));
        checkStep("the add-cards sheet");
        click(QStringLiteral("flashcards.addCards.newCard"));
        auto* question = waitFor<QPlainTextEdit>(QStringLiteral("flashcards.detail.draft.question"));
        ASSERT_NE(question, nullptr);
        checkStep("the card editor");
        // Save with no question says so and moves none of the fields.
        const QPoint questionAt = question->mapTo(question->window(), QPoint());
        click(QStringLiteral("flashcards.detail.save"));
        waitFor(QStringLiteral("flashcards.detail.error"));
        waitUntilSettled();
        EXPECT_EQ(question->mapTo(question->window(), QPoint()), questionAt) << "the error pushed the form";
        checkStep("a new card saved without a question");
        QTest::keyClicks(question, QStringLiteral("What does ATP store?"));
        click(QStringLiteral("flashcards.detail.save"));
        waitUntilGone(QStringLiteral("flashcards.detail.draft.question"));
        checkStep("a saved card");
        waitFor(QStringLiteral("flashcards.root"));
    }

    // From the flashcards place: "Add cards" → "Image occlusion cards" → the demo PDF; a figure is
    // picked and read (2.5 s), its labels kept and covered on the board, made, and the summary
    // leads back to the flashcards.
    void makeImageOcclusionCards()
    {
        click(QStringLiteral("flashcards.addCards"));
        click(QStringLiteral("flashcards.addCards.occlusion")); // the demo's one PDF opens at once
        waitFor(QStringLiteral("occlusion.flow"));
        waitFor(QStringLiteral("occlusion.pick.3"));
        checkStep("the figure pick screen");
        click(QStringLiteral("occlusion.pick.3"));
        click(QStringLiteral("occlusion.start"));
        waitFor(QStringLiteral("occlusion.wait.status"));
        checkStep("a figure being read");
        reveal(QStringLiteral("occlusion.keepAll"));
        click(QStringLiteral("occlusion.keepAll"));
        checkStep("the occlusion board");
        while (shown(QStringLiteral("occlusion.leftToCheck")))
            press(Qt::Key_1);
        waitFor(QStringLiteral("occlusion.nothingLeft"));
        click(QStringLiteral("occlusion.make"));
        waitFor(QStringLiteral("occlusion.done.title"));
        reveal(QStringLiteral("occlusion.done.openFlashcards"));
        checkStep("the occlusion summary");
        click(QStringLiteral("occlusion.done.openFlashcards"));
        waitUntilGone(QStringLiteral("occlusion.flow"));
        waitFor(QStringLiteral("flashcards.root"));
        checkStep("back from image occlusion");
        // Within this step, so a walk begun again here has the cards made.
        openAnOcclusionCardFromItsFile();
    }

    // The wheel as the window hands it on: to the part under the pointer, then up through what
    // holds it until one takes it.
    void wheelOver(QWidget* widget, QPoint at, int delta)
    {
        QWidget* target = widget->childAt(at) ? widget->childAt(at) : widget;
        QPointF point = target->mapFrom(widget, QPointF(at));
        for (QWidget* w = target; w; w = w->parentWidget()) {
            QWheelEvent wheel(point, w->mapToGlobal(point), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(w, &wheel);
            if (wheel.isAccepted() || w->isWindow())
                return;
            point = w->mapToParent(point);
        }
    }

    // Demo.pdf's cards from its tile, one of the figure's opened: its question and answer show the
    // figure at one width, the card's, and the wheel over either scrolls the card's sheet.
    void openAnOcclusionCardFromItsFile()
    {
        // The shelf may still be laying out its tiles (as on a walk begun again at this place).
        waitUntilSettled();
        QAbstractButton* browse = nullptr;
        EXPECT_TRUE(processEventsUntil([&] {
            browse = nullptr;
            for (auto* tile : root->findChildren<FlashcardShelfTileView*>()) {
                auto* header = tile->findChild<QWidget*>(QStringLiteral("flashcards.shelf.tile.browseHeader"));
                if (!tile->isVisible() || !header || !header->accessibleName().startsWith(QLatin1String("Demo.pdf, ")))
                    continue;
                auto* button = tile->findChild<QAbstractButton*>(QStringLiteral("flashcards.shelf.tile.browse"));
                if (!button)
                    continue;
                reveal(button);
                if (root->rect().contains(button->mapTo(root.get(), button->rect().center())))
                    browse = button;
            }
            return browse != nullptr;
        })) << "no tile for Demo.pdf in the window";
        ASSERT_NE(browse, nullptr);
        clickOn(browse, browse->rect().center());
        waitFor(QStringLiteral("flashcards.drawer"));
        waitForCardRows();
        auto* rows = waitFor<FlashcardRowList>(QStringLiteral("flashcards.list.rows"));
        ASSERT_NE(rows, nullptr);
        QList<CardHTMLView*> sides;
        for (const QString& key : rows->liveKeys()) {
            const QRect card = rows->partRect(key, FlashcardRowList::Part::content);
            if (card.isEmpty() || !rows->viewport()->rect().contains(card.center()))
                continue;
            clickOn(rows->viewport(), card.center());
            auto* question = waitFor<CardHTMLView>(QStringLiteral("flashcards.detail.card.question"));
            ASSERT_NE(question, nullptr);
            if (OcclusionCardHTML::read(question->html())) {
                sides = {question, waitFor<CardHTMLView>(QStringLiteral("flashcards.detail.card.answer"))};
                break;
            }
            click(QStringLiteral("flashcards.detail.back"));
            waitUntilGone(QStringLiteral("flashcards.list.cardSheet"));
        }
        ASSERT_EQ(sides.size(), 2) << "no figure's card among Demo.pdf's";
        ASSERT_NE(sides[1], nullptr);
        waitUntilSettled();
        QAbstractScrollArea* sheet = pageAround(sides[0]);
        ASSERT_NE(sheet, nullptr);
        if (sides[0]->surface()) {
            const auto figureWidth = [](CardHTMLView* side) {
                const auto result = std::make_shared<std::optional<double>>();
                side->surface()->runScript(QStringLiteral("(function(){var i=document.querySelector('.occlusion-figure img');"
                                                          "return i&&i.complete?i.getBoundingClientRect().width:0;})()"),
                                           [result](const QVariant& value) { *result = value.toDouble(); });
                processEventsUntil([&] { return result->has_value(); });
                return result->value_or(0);
            };
            double widths[2] = {0, 0};
            EXPECT_TRUE(processEventsUntil([&] {
                for (int side = 0; side < 2; ++side)
                    widths[side] = figureWidth(sides[side]);
                return widths[0] > 0 && std::abs(widths[0] - widths[1]) <= 2;
            })) << "the question's figure is " << widths[0] << " wide, the answer's " << widths[1];
            // The page's 20-pixel padding on either side.
            EXPECT_GE(widths[0], sides[0]->width() - 41) << "of a card " << sides[0]->width() << " wide";
        } else {
            ASSERT_NE(sides[0]->occlusionFace(), nullptr);
            EXPECT_EQ(sides[0]->occlusionFace()->width(), sides[1]->occlusionFace()->width());
        }
        // The sides grow with their pages, and the sheet with them.
        if (sides[0]->surface())
            EXPECT_TRUE(processEventsUntil([&] {
                return std::all_of(sides.cbegin(), sides.cend(), [](const CardHTMLView* side) {
                    return side->pageHeight() > 0 && side->height() == side->pageHeight();
                });
            })) << "the sides are not as tall as their pages";
        waitUntilSettled();
        checkStep("a figure's card from its file", {QStringLiteral("flashcards.list.cardSheet")});
        // A figure low enough may fit the sheet whole; a lower window gives the wheel a page to scroll.
        QScrollBar* bar = sheet->verticalScrollBar();
        for (int height = root->height(); bar->maximum() == 0 && height > 480;) {
            height = std::max(480, height - 120);
            root->resize(root->width(), height);
            waitUntilSettled();
        }
        ASSERT_GT(bar->maximum(), 0) << "the card's sheet has nothing to scroll even " << root->height() << " high: its page "
                                     << sheet->viewport()->height() << " high, the sides " << sides[0]->height() << " and "
                                     << sides[1]->height();
        for (CardHTMLView* side : sides) {
            SCOPED_TRACE(side->objectName().toStdString());
            reveal(side);
            // The page's own view takes the card's height a layout after the card grows; until then
            // the page keeps a wheel as if it had room to scroll.
            if (side->surface())
                EXPECT_TRUE(processEventsUntil([&] { return side->surface()->widget()->height() == side->height(); }))
                    << "the page's view stays " << side->surface()->widget()->height() << " high in a card " << side->height()
                    << " high";
            waitUntilSettled();
            const int before = bar->value();
            const int maximum = bar->maximum();
            const QRect shownPart = QRect(side->mapFrom(sheet->viewport(), QPoint()), sheet->viewport()->size()) & side->rect();
            ASSERT_FALSE(shownPart.isEmpty());
            wheelOver(side, shownPart.center(), before < maximum ? -120 : 120);
            EXPECT_TRUE(processEventsUntil([&] { return bar->value() != before; }))
                << "the wheel over the card scrolled nothing: the sheet at " << before << " of " << maximum << ", the card "
                << side->height() << " high (its page's view "
                << (side->surface() ? side->surface()->widget()->height() : 0) << "), its page " << side->pageHeight()
                << " high and scrolled to " << side->scrolledTo();
        }
        checkStep("a figure's card scrolled by the wheel", {QStringLiteral("flashcards.list.cardSheet")});
        root->resize(tourSize);
        waitUntilSettled();
        click(QStringLiteral("flashcards.detail.back"));
        waitUntilGone(QStringLiteral("flashcards.list.cardSheet"));
        press(Qt::Key_Escape);
        waitUntilGone(QStringLiteral("flashcards.drawer"));
        waitFor(QStringLiteral("flashcards.root"));
    }

    // The tutor chat of a subject, opened by its link with its scope chip: a question typed and sent
    // by keys gets the demo's answer; "Conversations" lists the subject's chats, and Close returns.
    // The demo's tutor answers nothing asked, and says so under the question, before it is sent.
    void readTheTutorsNote()
    {
        auto* note = waitFor<ThemedText>(QStringLiteral("chat.replyNote"));
        ASSERT_NE(note, nullptr);
        EXPECT_TRUE(note->text().contains(QStringLiteral("same sample reply"))) << note->text().toStdString();
    }

    void talkToTheTutor()
    {
        environment->handleIncomingURL(QUrl(QStringLiteral("sorvel://subjects/demo-set-1?tab=chat")));
        waitFor(QStringLiteral("chat.screen"));
        EXPECT_TRUE(processEventsUntil([&] { return shown(QStringLiteral("chat.loading")) == nullptr; }));
        click(QStringLiteral("chat.composer"));
        auto* field = shown<QPlainTextEdit>(QStringLiteral("chat.composer"));
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(field->hasFocus());
        QTest::keyClicks(field, QStringLiteral("What is osmosis?"));
        press(Qt::Key_Return);
        EXPECT_TRUE(processEventsUntil([&] { return shown(QStringLiteral("chat.surface.review")) != nullptr; }));
        EXPECT_NE(shown(QStringLiteral("chat.scope")), nullptr);
        readTheTutorsNote();
        checkStep("the tutor chat");
        click(QStringLiteral("chat.history"));
        QWidget* conversations = waitFor(QStringLiteral("chat.history.list"));
        ASSERT_NE(conversations, nullptr);
        EXPECT_NE(SorvelSheetHost::containing(conversations), nullptr) << "a sheet of the window, not a dialog of its own";
        waitFor(QStringLiteral("chat.history.demo-conv-1"));
        checkStep("the conversations");
        // The open conversation deleted by the keyboard: the keyboard goes on to the one in its place.
        QList<QAbstractButton*> rows;
        for (auto* row : conversations->findChildren<QAbstractButton*>())
            if (row->isCheckable() && row->isVisible() && row->objectName().startsWith(QStringLiteral("chat.history.")))
                rows << row;
        std::sort(rows.begin(), rows.end(), [&](QAbstractButton* a, QAbstractButton* b) {
            return a->mapTo(conversations, QPoint()).y() < b->mapTo(conversations, QPoint()).y();
        });
        const auto open = std::find_if(rows.cbegin(), rows.cend(), [](QAbstractButton* row) { return row->isChecked(); });
        ASSERT_NE(open, rows.cend()) << "the open conversation is marked";
        ASSERT_GT(rows.size(), 1);
        const QString id = (*open)->objectName().mid(int(qstrlen("chat.history.")));
        const QString inItsPlace = (open + 1 != rows.cend() ? *(open + 1) : *(open - 1))->objectName();
        auto* trash = waitFor(QStringLiteral("chat.history.delete.") + id);
        ASSERT_NE(trash, nullptr);
        trash->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Space);
        auto* confirm = waitFor(QStringLiteral("chat.history.confirmDelete.confirm"));
        ASSERT_NE(confirm, nullptr);
        confirm->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Space);
        EXPECT_TRUE(processEventsUntil([&] {
            return shown(QStringLiteral("chat.history.") + id) == nullptr && QApplication::focusWidget()
                && QApplication::focusWidget()->objectName() == inItsPlace;
        })) << "the keyboard is on " << (QApplication::focusWidget() ? describedWidget(QApplication::focusWidget()).toStdString() : "nothing");
        checkStep("the open conversation deleted");
        click(QStringLiteral("chat.history.close"));
        waitUntilGone(QStringLiteral("chat.history.list"));
        waitFor(QStringLiteral("chat.screen"));
        uploadFromTheChat();
        // Hide chat clicked: the keyboard goes on in the documents, and with no ring, as a click
        // leaves it.
        click(QStringLiteral("chat.panel.hide"));
        waitUntilGone(QStringLiteral("chat.screen"));
        EXPECT_TRUE(processEventsUntil([&] {
            const QWidget* focus = QApplication::focusWidget();
            const QWidget* documents = shown(QStringLiteral("subject.place.documents"));
            return focus && documents && documents->isAncestorOf(focus);
        })) << "the keyboard is on " << (QApplication::focusWidget() ? describedWidget(QApplication::focusWidget()).toStdString() : "nothing");
        EXPECT_EQ(KeyboardConventions::ringedControl(), nullptr)
            << "a ring round " << describedWidget(KeyboardConventions::ringedControl()).toStdString() << " after a click";
        checkStep("the workspace chat left by a click");
        click(QStringLiteral("subject.tab.home"));
        waitFor(QStringLiteral("plan.home"));
    }

    // A question half typed beside the documents, in a new chat, in a past conversation and in a
    // new chat opened from inside one, is there with its chat after a visit to another place; Back
    // then leaves it for the list.
    // The chips of the composer on show, by what they name.
    QStringList composerChips()
    {
        QStringList texts;
        if (QWidget* strip = shown(QStringLiteral("chat.attachments")))
            for (const QWidget* chip : strip->findChildren<QWidget*>(QStringLiteral("chat.attachment")))
                if (chip->isVisibleTo(strip))
                    texts << chip->accessibleName();
        return texts;
    }

    void addANoteToTheQuestion()
    {
        click(QStringLiteral("chat.plus"));
        clickMenuEntry(QStringLiteral("chat.plus.menu"), QStringLiteral("chat.plus.addContext"));
        click(QStringLiteral("chat.picker.note.doc-1"));
        waitUntilGone(QStringLiteral("chat.picker"));
        EXPECT_TRUE(processEventsUntil([&] { return !composerChips().isEmpty(); }, std::chrono::seconds(30))) << "no chip came";
    }

    // How a text field shows what it holds, in its window: its place, the part its text is drawn
    // in and the height its caret's line stands at, to tell a field restored after a visit from
    // the one left.
    static QString fieldLook(const QPlainTextEdit* field)
    {
        if (!field)
            return QStringLiteral("no field");
        const auto text = [](const QRect& r) { return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); };
        const QWidget* page = field->viewport();
        return QStringLiteral("at %1, text in %2, caret at y %3")
            .arg(text(QRect(field->mapTo(field->window(), QPoint()), field->size())),
                 text(QRect(page->mapTo(field, QPoint()), page->size())))
            .arg(field->cursorRect().top());
    }

    void keepADraftAcrossATabSwitch()
    {
        keepChatDraftsBesideTheDocumentsAcross("a draft across a tab switch", [this] {
            click(QStringLiteral("subject.tab.home"));
            waitFor(QStringLiteral("plan.home"));
            click(QStringLiteral("subject.tab.documents"));
        }, false);
    }

    // Biology's workspace goes with a visit to another subject or the dashboard, its drafts do not.
    void openBiologyFromElsewhere(const QString& elsewhere)
    {
        click(elsewhere);
        if (elsewhere == QStringLiteral("nav.dashboard"))
            waitFor(QStringLiteral("dashboard"));
        else
            EXPECT_TRUE(processEventsUntil([&] { return textOf(QStringLiteral("subject.title")) == "Organic Chem"; },
                                           std::chrono::seconds(30)));
        waitUntilSettled();
        click(QStringLiteral("subjects.select.demo-set-1"));
        EXPECT_TRUE(processEventsUntil([&] { return textOf(QStringLiteral("subject.title")) == "Biology 101"; },
                                       std::chrono::seconds(30)));
        waitUntilSettled();
    }

    void keepDraftsAcrossLeavingTheSubject()
    {
        for (const QString elsewhere : {QStringLiteral("subjects.select.demo-set-2"), QStringLiteral("nav.dashboard")}) {
            SCOPED_TRACE(elsewhere.toStdString());
            keepChatDraftsBesideTheDocumentsAcross("a draft across leaving the subject", [this, elsewhere] {
                openBiologyFromElsewhere(elsewhere);
                click(QStringLiteral("subject.tab.documents"));
            }, true);
            // The subject's chat panel, opened by a link, keeps its question the same way.
            environment->handleIncomingURL(QUrl(QStringLiteral("sorvel://subjects/demo-set-1?tab=chat")));
            auto* field = waitFor<QPlainTextEdit>(QStringLiteral("chat.composer"));
            ASSERT_NE(field, nullptr);
            waitUntilSettled();
            const QString draft = field->toPlainText() + QStringLiteral("Half a question in the subject's chat");
            QTest::keyClicks(field, QStringLiteral("Half a question in the subject's chat"));
            waitUntilSettled();
            openBiologyFromElsewhere(elsewhere);
            environment->handleIncomingURL(QUrl(QStringLiteral("sorvel://subjects/demo-set-1?tab=chat")));
            EXPECT_TRUE(processEventsUntil([&] {
                const auto* again = shown<QPlainTextEdit>(QStringLiteral("chat.composer"));
                return again && again->toPlainText() == draft;
            }, std::chrono::seconds(30))) << "the subject chat's draft went";
            checkStep("the subject's chat after leaving the subject");
            click(QStringLiteral("subject.tab.home"));
            waitFor(QStringLiteral("plan.home"));
        }
    }

    // A question's help chat keeps what the learner typed and did not send, as the other chats do:
    // across its Done, leaving the quiz for another place, and coming back to the same question.
    // The quiz of the list, at its first question, with that question's help chat open.
    void openTheFirstQuestionsHelp()
    {
        click(QStringLiteral("subject.tab.quizzes"));
        click(waitForNameStartingWith(QStringLiteral("quiz.list.start.")));
        waitFor(QStringLiteral("assessment.host"));
        EXPECT_TRUE(processEventsUntil([&] {
            return shown(QStringLiteral("quiz.setup.start")) || shown(QStringLiteral("quiz.questionScreen"));
        })) << "the quiz never showed its attempt";
        if (shown(QStringLiteral("quiz.setup.start")))
            click(QStringLiteral("quiz.setup.start"));
        waitFor(QStringLiteral("quiz.option.q1.Nucleus"));
        click(QStringLiteral("quiz.header.askAI"));
        waitFor(QStringLiteral("quiz.helpPane"));
        waitUntilSettled();
    }

    void keepAQuizHelpQuestionAcrossLeavingTheQuiz()
    {
        const auto openTheQuestion = [this] { openTheFirstQuestionsHelp(); };
        openTheQuestion();
        auto* field = waitFor<QPlainTextEdit>(QStringLiteral("chat.composer"));
        ASSERT_NE(field, nullptr);
        field->moveCursor(QTextCursor::End);
        QTest::keyClicks(field, QStringLiteral(" And why the nucleus?"));
        waitUntilSettled();
        const QString draft = field->toPlainText();
        ASSERT_TRUE(draft.endsWith(QStringLiteral(" And why the nucleus?")));
        click(QStringLiteral("quiz.helpPane.done"));
        waitUntilGone(QStringLiteral("quiz.helpPane"));
        click(QStringLiteral("assessment.exit"));
        waitFor(QStringLiteral("quiz.list"));
        click(QStringLiteral("subject.tab.documents"));
        waitFor(QStringLiteral("subject.place.documents"));
        openTheQuestion();
        EXPECT_TRUE(processEventsUntil([&] {
            const auto* again = shown<QPlainTextEdit>(QStringLiteral("chat.composer"));
            return again && again->toPlainText() == draft;
        })) << "the help chat's unsent question went";
        checkStep("a quiz question's help chat after leaving the quiz");
        click(QStringLiteral("quiz.helpPane.done"));
        waitUntilGone(QStringLiteral("quiz.helpPane"));
        click(QStringLiteral("assessment.exit"));
        waitFor(QStringLiteral("quiz.list"));
    }

    // A question's Ask AI, opened by the keyboard or a click, before or after the question's answer,
    // asked or not, and closed by the keyboard (Escape or its Done): the keyboard comes back to Ask
    // AI, ringed, where the learner goes on with the question.
    void closeAQuizsHelpByTheKeyboard()
    {
        click(QStringLiteral("subject.tab.quizzes"));
        click(waitForNameStartingWith(QStringLiteral("quiz.list.start.")));
        waitFor(QStringLiteral("assessment.host"));
        EXPECT_TRUE(processEventsUntil([&] {
            return shown(QStringLiteral("quiz.setup.start")) || shown(QStringLiteral("quiz.questionScreen"))
                || shown(QStringLiteral("quiz.completed.restart"));
        })) << "the quiz never showed its attempt";
        // A quiz the walk finished before starts again.
        if (shown(QStringLiteral("quiz.completed.restart"))) {
            click(QStringLiteral("quiz.completed.restart"));
            processEventsUntil([&] { return shown(QStringLiteral("quiz.setup.start")) || shown(QStringLiteral("quiz.questionScreen")); });
        }
        if (shown(QStringLiteral("quiz.setup.start")))
            click(QStringLiteral("quiz.setup.start"));
        waitFor(QStringLiteral("quiz.option.q1.Nucleus"));
        const struct {
            const char* way;
            bool clicked;
            bool asked;
        } ways[] = {{"Escape", false, false}, {"Done", false, false}, {"Escape", true, false}, {"Done", true, false},
                    {"Escape", false, true}, {"Done", false, true}};
        for (const bool answered : {false, true}) {
            SCOPED_TRACE(answered ? "answered" : "not answered");
            if (answered) {
                click(QStringLiteral("quiz.option.q1.Nucleus"));
                ASSERT_TRUE(processEventsUntil([&] {
                    QWidget* sure = shown(QStringLiteral("quiz.footer.sure"));
                    return sure && sure->isEnabled();
                }));
                click(QStringLiteral("quiz.footer.sure"));
                waitFor(QStringLiteral("quiz.footer.next"));
            }
            for (const auto& [way, clicked, asked] : ways) {
                SCOPED_TRACE(way);
                SCOPED_TRACE(clicked ? "opened by a click" : "opened by the keyboard");
                QWidget* ask = waitFor(QStringLiteral("quiz.header.askAI"));
                ASSERT_NE(ask, nullptr);
                waitUntilSettled();
                if (clicked) {
                    click(QStringLiteral("quiz.header.askAI"));
                } else {
                    KeyboardConventions::giveKeyboardWithRing(ask);
                    press(Qt::Key_Space);
                }
                waitFor(QStringLiteral("quiz.helpPane"));
                waitUntilSettled();
                if (asked) {
                    auto* composer = waitFor<QPlainTextEdit>(QStringLiteral("chat.composer"));
                    ASSERT_NE(composer, nullptr);
                    KeyboardConventions::giveKeyboardWithRing(composer);
                    press(Qt::Key_Return);
                    waitUntilSettled();
                }
                if (way == std::string_view("Escape")) {
                    press(Qt::Key_Escape);
                } else {
                    QWidget* done = waitFor(QStringLiteral("quiz.helpPane.done"));
                    ASSERT_NE(done, nullptr);
                    KeyboardConventions::giveKeyboardWithRing(done);
                    press(Qt::Key_Space);
                }
                waitUntilGone(QStringLiteral("quiz.helpPane"));
                waitUntilSettled();
                QWidget* focus = QApplication::focusWidget();
                EXPECT_EQ(focusName(), QStringLiteral("quiz.header.askAI"));
                EXPECT_TRUE(focus && KeyboardConventions::hasRing(focus)) << "Ask AI shows no ring";
                checkStep(way == std::string_view("Escape") ? "a quiz's Ask AI closed by Escape" : "a quiz's Ask AI closed by its Done");
            }
        }
        click(QStringLiteral("assessment.exit"));
        waitFor(QStringLiteral("quiz.list"));
    }

    // A quiz opened from its row by the keyboard and left by each of its ways back to the list (its
    // setup's Leave, a question's Leave and exit, the finished quiz's Leave) lands on that row's
    // Start again, not on "Make Quizzes".
    void leaveAQuizEveryWayByTheKeyboard()
    {
        click(QStringLiteral("subject.tab.quizzes"));
        const auto start = [this] { return waitForNameStartingWith(QStringLiteral("quiz.list.start.")); };
        const auto pressOn = [this](const QString& name) {
            QWidget* control = waitFor(name);
            ASSERT_NE(control, nullptr) << name.toStdString();
            KeyboardConventions::giveKeyboardWithRing(control);
            press(Qt::Key_Space);
        };
        const auto sureOn = [this] {
            QWidget* sure = shown(QStringLiteral("quiz.footer.sure"));
            return sure && sure->isEnabled();
        };
        const struct {
            const char* way;
            const char* control;
            int answered; // -1: left from the setup; 2: the quiz finished
            const char* step;
        } ways[] = {
            {"Leave quiz from its setup", "assessment.exit", -1, "the quiz list after a setup left"},
            {"Leave quiz from a question", "assessment.exit", 0, "the quiz list after a question left"},
            {"the question bar's exit", "quiz.header.exit", 0, "the quiz list after the question bar's exit"},
            {"Leave quiz from the finished quiz", "assessment.exit", 2, "the quiz list after a finished quiz left"},
        };
        for (const auto& way : ways) {
            SCOPED_TRACE(way.way);
            const QString openerName = start();
            QWidget* opener = waitFor(openerName);
            ASSERT_NE(opener, nullptr);
            waitUntilSettled();
            KeyboardConventions::giveKeyboardWithRing(opener);
            press(Qt::Key_Space);
            waitFor(QStringLiteral("assessment.host"));
            ASSERT_TRUE(processEventsUntil([&] {
                return shown(QStringLiteral("quiz.questionScreen")) || shown(QStringLiteral("quiz.setup.start"))
                    || shown(QStringLiteral("quiz.completed.restart"));
            }));
            if (way.answered >= 0 && shown(QStringLiteral("quiz.completed.restart")))
                pressOn(QStringLiteral("quiz.completed.restart"));
            if (way.answered >= 0 && processEventsUntil([&] { return shown(QStringLiteral("quiz.setup.start")) != nullptr; },
                                                        std::chrono::milliseconds(300)))
                pressOn(QStringLiteral("quiz.setup.start"));
            if (way.answered == 2) {
                pressOn(QStringLiteral("quiz.option.q1.Nucleus"));
                ASSERT_TRUE(processEventsUntil(sureOn));
                pressOn(QStringLiteral("quiz.footer.sure"));
                pressOn(QStringLiteral("quiz.footer.next"));
                auto* editor = waitFor(QStringLiteral("quiz.longAnswer.editor"));
                ASSERT_NE(editor, nullptr);
                QTest::keyClicks(editor, QStringLiteral("Two cells, then four."));
                ASSERT_TRUE(processEventsUntil(sureOn));
                pressOn(QStringLiteral("quiz.footer.sure"));
                waitFor(QStringLiteral("quiz.completed.continue"));
            }
            waitUntilSettled();
            pressOn(QString::fromLatin1(way.control));
            waitUntilGone(QStringLiteral("assessment.host"));
            waitUntilSettled();
            EXPECT_EQ(focusName(), openerName);
            checkStep(way.step);
        }
        // Opened by a link, with no control of the list under it: left, its row takes the keyboard.
        click(QStringLiteral("subject.tab.documents"));
        waitFor(QStringLiteral("subject.place.documents"));
        environment->handleIncomingURL(QUrl(QStringLiteral("sorvel://subjects/demo-set-1?tab=quizzes&quizId=demo-quiz-1")));
        waitFor(QStringLiteral("assessment.host"));
        waitUntilSettled();
        pressOn(QStringLiteral("assessment.exit"));
        waitUntilGone(QStringLiteral("assessment.host"));
        waitUntilSettled();
        EXPECT_EQ(focusName(), QStringLiteral("quiz.list.start.demo-quiz-1")) << "a quiz opened by a link";
        checkStep("the quiz list after a quiz of a link left");
    }

    // A subject made with a long name: the sidebar cuts it at its end; its list stays as wide as the
    // sidebar, the library's New folder in view, and the keyboard reaching it slides nothing.
    void makeASubjectWithALongName()
    {
        click(QStringLiteral("nav.newSubject"));
        ASSERT_NE(waitFor(QStringLiteral("newSubject.sheet")), nullptr);
        type(QStringLiteral("newSubject.name"),
             QStringLiteral("Comparative Physiology of Marine Invertebrates and Their Adaptations to Deep Sea Pressure"));
        pickTheNewSubjectsExamDate();
        click(QStringLiteral("newSubject.name"));
        press(Qt::Key_Return);
        waitUntilGone(QStringLiteral("newSubject.name"));
        const std::optional<QString> id = mainView()->menu()->currentSubjectId();
        ASSERT_TRUE(id.has_value());
        ASSERT_NE(waitFor(QStringLiteral("subjects.select.") + *id), nullptr);
        QWidget* newFolder = waitFor(QStringLiteral("library.newFolder"));
        ASSERT_NE(newFolder, nullptr);
        auto* list = waitFor(QStringLiteral("nav.menu"));
        ASSERT_NE(list, nullptr);
        KeyboardConventions::giveKeyboardWithRing(newFolder);
        waitUntilSettled();
        EXPECT_EQ(list->mapTo(list->parentWidget(), QPoint(0, 0)).x(), 0) << "the sidebar slid sideways";
        checkStep("a subject with a long name");
    }

    // The tutor's reply in a quiz question's help chat: over a quiz under way no other place opens,
    // so it offers no "Open Review" that would do nothing; its source stays.
    void askTheQuizHelpChat()
    {
        openTheFirstQuestionsHelp();
        click(QStringLiteral("chat.composer"));
        press(Qt::Key_Return);
        EXPECT_NE(waitFor(QStringLiteral("chat.citation.demo-set-1")), nullptr) << "the tutor answered with its source";
        waitUntilSettled();
        for (const char* chip : {"chat.surface.review", "chat.surface.documents", "chat.surface.plan", "chat.surface.mastery"})
            EXPECT_EQ(shown(QString::fromLatin1(chip)), nullptr) << chip << " offered where it opens nothing";
        checkStep("a reply in a quiz's help chat");
        click(QStringLiteral("quiz.helpPane.done"));
        waitUntilGone(QStringLiteral("quiz.helpPane"));
        click(QStringLiteral("assessment.exit"));
        waitFor(QStringLiteral("quiz.list"));
    }

    // Each chat beside the documents (a new chat, a conversation, a new chat pushed from it) keeps
    // its unsent text and chips across `visit`, which ends by asking for the documents again; after a
    // visit that `reopens` them on their list, the learner opens the chat again as before.
    void keepChatDraftsBesideTheDocumentsAcross(const char* step, const std::function<void()>& visit, bool reopens)
    {
        click(QStringLiteral("subject.tab.documents"));
        const QString row = QStringLiteral("chat.threads.row.demo-conv-1");
        // The conversation on show when the learner last left comes back first; Back leads to the list.
        for (int backs = 0; backs < 3 && !shown(row); ++backs) {
            EXPECT_TRUE(processEventsUntil([&] { return shown(row) || shown(QStringLiteral("chat.threads.chat")); },
                                           std::chrono::seconds(30)));
            if (shown(QStringLiteral("chat.threads.chat"))) {
                click(QStringLiteral("chat.back"));
                waitUntilSettled();
            }
        }
        waitFor(row);
        const QStringList openers[] = {{QStringLiteral("chat.threads.new")},
                                       {QStringLiteral("chat.threads.row.demo-conv-1")},
                                       {QStringLiteral("chat.threads.row.demo-conv-1"), QStringLiteral("chat.newChat")}};
        for (const QStringList& opening : openers) {
            const QString opener = opening.join(QStringLiteral(" then "));
            SCOPED_TRACE(opener.toStdString());
            QPlainTextEdit* field = nullptr;
            for (const QString& control : opening) {
                const QPlainTextEdit* before = field;
                click(control);
                EXPECT_TRUE(processEventsUntil([&] {
                    field = shown<QPlainTextEdit>(QStringLiteral("chat.composer"));
                    return field && field != before;
                }, std::chrono::seconds(30))) << "no chat came from " << control.toStdString();
            }
            ASSERT_NE(field, nullptr);
            // Each chat opens with the keyboard in its composer, where the learner asks.
            EXPECT_TRUE(processEventsUntil([&] { return QApplication::focusWidget() == field; }, std::chrono::seconds(30)))
                << "the keyboard is on " << focusName().toStdString();
            const QString typed = QStringLiteral("Half a question from ") + opener;
            QTest::keyClicks(field, typed);
            // A new chat goes on with what was left unsent in one before.
            const QString draft = field->toPlainText();
            EXPECT_TRUE(draft.endsWith(typed)) << draft.toStdString();
            // A note added to the question stays with it, as the text does (a new chat has the one
            // left in a new chat before).
            if (composerChips().isEmpty())
                addANoteToTheQuestion();
            const QStringList chipsBefore = composerChips();
            const auto chips = [this] { return composerChips(); };
            waitUntilSettled();
            const QString lookBefore = fieldLook(field);
            visit();
            if (reopens) {
                waitFor(row);
                for (const QString& control : opening) {
                    click(control);
                    waitUntilSettled();
                }
            }
            waitFor(QStringLiteral("chat.threads.chat"));
            EXPECT_TRUE(processEventsUntil([&] {
                const auto* again = shown<QPlainTextEdit>(QStringLiteral("chat.composer"));
                return again && again->toPlainText() == draft;
            }, std::chrono::seconds(30))) << "the draft went";
            EXPECT_TRUE(processEventsUntil([&] { return chips() == chipsBefore; }, std::chrono::seconds(30)))
                << "the chips " << chipsBefore.join(QStringLiteral(", ")).toStdString() << " went with the visit; now "
                << chips().join(QStringLiteral(", ")).toStdString();
            waitUntilSettled();
            EXPECT_EQ(fieldLook(shown<QPlainTextEdit>(QStringLiteral("chat.composer"))), lookBefore)
                << "the draft came back in a field drawn otherwise";
            checkStep(step);
            // Back over each chat the learner opened again, down to the list.
            for (int backs = 0; backs < 3 && shown(QStringLiteral("chat.threads.chat")); ++backs) {
                click(QStringLiteral("chat.back"));
                waitUntilSettled();
            }
            waitUntilGone(QStringLiteral("chat.threads.chat"));
        }
        click(QStringLiteral("subject.tab.home"));
        waitFor(QStringLiteral("plan.home"));
    }

    // The documents place's own chat, opened by a link to a past conversation, is there with the
    // question half typed in it after a visit to another place; its Back then leaves it for good.
    void keepThePlacesOwnChatAcrossATabSwitch()
    {
        const QString chat = QStringLiteral("documents.chat");
        const auto composerText = [this] {
            const auto* field = shown<QPlainTextEdit>(QStringLiteral("chat.composer"));
            return field ? std::optional(field->toPlainText()) : std::nullopt;
        };
        const auto visitThePlan = [this] {
            click(QStringLiteral("subject.tab.home"));
            waitFor(QStringLiteral("plan.home"));
            click(QStringLiteral("subject.tab.documents"));
            waitFor(QStringLiteral("subject.place.documents"));
        };
        environment->handleIncomingURL(QUrl(QStringLiteral("sorvel://subjects/demo-set-1?tab=documents&conversationId=demo-conv-1")));
        waitFor(chat);
        EXPECT_TRUE(processEventsUntil([&] { return composerText().has_value(); }, std::chrono::seconds(30)));
        auto* field = shown<QPlainTextEdit>(QStringLiteral("chat.composer"));
        ASSERT_NE(field, nullptr);
        const QString draft = QStringLiteral("Half a question in the place's own chat");
        QTest::keyClicks(field, draft);
        addANoteToTheQuestion();
        const QStringList chips = composerChips();
        waitUntilSettled();
        const QString lookBefore = fieldLook(shown<QPlainTextEdit>(QStringLiteral("chat.composer")));
        visitThePlan();
        EXPECT_NE(waitFor(chat), nullptr) << "the chat went";
        EXPECT_TRUE(processEventsUntil([&] { return composerText() == draft; }, std::chrono::seconds(30)))
            << "the draft went: " << composerText().value_or(QStringLiteral("no composer")).toStdString();
        waitUntilSettled();
        EXPECT_EQ(fieldLook(shown<QPlainTextEdit>(QStringLiteral("chat.composer"))), lookBefore)
            << "the draft came back in a field drawn otherwise";
        EXPECT_TRUE(processEventsUntil([&] { return composerChips() == chips; }, std::chrono::seconds(30)))
            << "the chips went: " << composerChips().join(QStringLiteral(", ")).toStdString();
        checkStep("the place's own chat across a tab switch");
        // Its Back leaves it for good: the question typed in it is asked about first. Keep Editing
        // stays with it, Discard goes.
        click(QStringLiteral("documents.back"));
        waitFor(QStringLiteral("app.leaveUnsaved"));
        checkStep("Back over a question typed in the place's own chat", {QStringLiteral("app.leaveUnsaved")});
        click(QStringLiteral("app.leaveUnsaved.cancel"));
        waitUntilGone(QStringLiteral("app.leaveUnsaved"));
        EXPECT_NE(shown(chat), nullptr) << "Keep Editing left the chat";
        EXPECT_EQ(composerText(), draft) << "Keep Editing dropped the question";
        click(QStringLiteral("documents.back"));
        waitFor(QStringLiteral("app.leaveUnsaved"));
        click(QStringLiteral("app.leaveUnsaved.confirm"));
        waitUntilGone(chat);
        visitThePlan();
        waitFor(QStringLiteral("documents.chats"));
        EXPECT_EQ(shown(chat), nullptr) << "a chat left by Back came back";
        click(QStringLiteral("subject.tab.home"));
        waitFor(QStringLiteral("plan.home"));
    }

    // A review left midway for another place has ended: the flashcards place says so when the
    // learner comes back, and only then; the next review takes the word away.
    void leaveAReviewForAnotherPlace()
    {
        const QString word = QStringLiteral("flashcards.leftReview");
        const auto openTheShelf = [&] {
            click(QStringLiteral("subject.tab.flashcards"));
            waitFor(QStringLiteral("flashcards.today"));
            EXPECT_TRUE(processEventsUntil([&] {
                return shown(QStringLiteral("flashcards.shelfTutorial")) || shown(QStringLiteral("flashcards.shelf"));
            }, std::chrono::seconds(30)));
            if (shown(QStringLiteral("flashcards.shelfTutorial"))) {
                click(QStringLiteral("flashcards.shelfTutorial.acknowledge"));
                waitUntilGone(QStringLiteral("flashcards.shelfTutorial"));
            }
        };
        const auto startAReview = [&] {
            click(QStringLiteral("flashcards.today.review"));
            waitFor(QStringLiteral("flashcards.reviewer.showAnswer"));
        };
        const auto goHomeAndBack = [&] {
            click(QStringLiteral("subject.tab.home"));
            waitFor(QStringLiteral("plan.home"));
            openTheShelf();
        };
        openTheShelf();
        EXPECT_EQ(shown(word), nullptr) << "a word on a review never left";
        // Where the shelf's rows stand without the word: the word comes in a place of its own.
        const auto shelfPlace = [&] {
            QWidget* band = shown(QStringLiteral("flashcards.today"));
            return band ? QRect(band->mapTo(band->window(), QPoint()), band->size()) : QRect();
        };
        waitUntilSettled();
        const QRect shelfWithoutTheWord = shelfPlace();

        // Left by its own way back: nothing to say.
        startAReview();
        click(QStringLiteral("flashcards.reviewer.back"));
        waitFor(QStringLiteral("flashcards.today"));
        goHomeAndBack();
        EXPECT_EQ(shown(word), nullptr) << "a word on a review the learner ended";

        // Left for the plan before any rating: it ended, with no ratings to claim.
        startAReview();
        goHomeAndBack();
        auto* unrated = waitFor<ThemedText>(word);
        ASSERT_NE(unrated, nullptr) << "the review ended without a word";
        EXPECT_EQ(unrated->text(), "Your review ended when you left it.");

        // Left for the plan with a card rated and the next one showing.
        startAReview();
        click(QStringLiteral("flashcards.reviewer.showAnswer"));
        click(QStringLiteral("flashcards.reviewer.rate.good"));
        waitFor(QStringLiteral("flashcards.reviewer.showAnswer"));
        goHomeAndBack();
        auto* said = waitFor<ThemedText>(word);
        ASSERT_NE(said, nullptr) << "the review ended without a word";
        EXPECT_EQ(said->text(), "Your review ended when you left it. Your ratings are saved.");
        waitUntilSettled();
        EXPECT_EQ(shelfPlace(), shelfWithoutTheWord) << "the word moved the shelf";
        checkStep("a review left for another place");
        startAReview();
        EXPECT_EQ(shown(word), nullptr) << "the word outlived the next review's start";
        click(QStringLiteral("flashcards.reviewer.back"));
        waitFor(QStringLiteral("flashcards.today"));
        EXPECT_EQ(shown(word), nullptr) << "the word came back after the next review";
        click(QStringLiteral("subject.tab.home"));
        waitFor(QStringLiteral("plan.home"));
    }

    // A segment of `control` other than the one chosen, clicked; its title.
    QString chooseAnotherSegment(const QString& control)
    {
        auto* segments = waitFor<SorvelSegmentedControl>(control);
        if (!segments)
            return {};
        for (QAbstractButton* segment : segments->segments())
            if (!segment->isChecked()) {
                const QString title = segment->text();
                for (QWidget* above = segment->parentWidget(); above; above = above->parentWidget())
                    if (auto* area = qobject_cast<QScrollArea*>(above)) {
                        area->ensureWidgetVisible(segment);
                        break;
                    }
                clickOn(segment, segment->rect().center());
                return title;
            }
        ADD_FAILURE() << "no other choice in " << control.toStdString();
        return {};
    }

    // Done or Escape over a change not saved in a settings sheet asks first: Keep Editing leaves
    // the change where it was, Discard closes the sheet.
    void leaveSettingsWithAChangeNotSaved()
    {
        struct Sheet {
            const char* name;
            QString sheet;
            QString done;
            QString question;
            // Opens the sheet and changes one thing; then tells whether the change still shows.
            std::function<std::function<bool()>()> openAndChange;
        };
        const auto checkedTitle = [this](const QString& control) {
            auto* segments = shown<SorvelSegmentedControl>(control);
            for (QAbstractButton* segment : segments ? segments->segments() : QList<QAbstractButton*>{})
                if (segment->isChecked())
                    return segment->text();
            return QString();
        };
        const auto openSubjectSettings = [this](int page) {
            click(QStringLiteral("subject.settings"));
            waitFor(QStringLiteral("subjectSettings"));
            selectSettingsPage(page);
            EXPECT_TRUE(processEventsUntil([&] { return shown(QStringLiteral("subjectSettings.loading")) == nullptr; }))
                << "the settings never loaded";
        };
        const Sheet sheets[] = {
            {"the chat settings' tone", QStringLiteral("app.chatSettingsSheet"), QStringLiteral("chatSettings.done"),
             QStringLiteral("chatSettings.discardChanges"),
             [&]() -> std::function<bool()> {
                 click(QStringLiteral("nav.chatSettings"));
                 const QString tone = chooseAnotherSegment(QStringLiteral("chatSettings.tone"));
                 return [=] { return checkedTitle(QStringLiteral("chatSettings.tone")) == tone; };
             }},
            {"the plan settings' session length", QStringLiteral("subjectSettings"), QStringLiteral("subjectSettings.done"),
             QStringLiteral("subjectSettings.discardChanges"),
             [&]() -> std::function<bool()> {
                 openSubjectSettings(1);
                 const QString length = chooseAnotherSegment(QStringLiteral("subjectSettings.sessionLength"));
                 return [=] { return checkedTitle(QStringLiteral("subjectSettings.sessionLength")) == length; };
             }},
            {"the flashcard settings' new cards", QStringLiteral("subjectSettings"), QStringLiteral("subjectSettings.done"),
             QStringLiteral("subjectSettings.discardChanges"),
             [&]() -> std::function<bool()> {
                 openSubjectSettings(3);
                 const auto count = [this] {
                     const auto* field = shown<QLineEdit>(QStringLiteral("subjectSettings.newCardsPerDay"));
                     return field ? field->text() : QString();
                 };
                 EXPECT_TRUE(processEventsUntil([&] { return !count().isEmpty(); }));
                 const QString more = QString::number(count().toInt() + 1);
                 click(QStringLiteral("subjectSettings.newCardsPerDay.increment"));
                 return [=] { return count() == more; };
             }},
        };
        for (const Sheet& sheet : sheets) {
            for (const bool byEscape : {false, true}) {
                SCOPED_TRACE(std::string(sheet.name) + (byEscape ? " left by Escape" : " left by Done"));
                const std::function<bool()> changeShows = sheet.openAndChange();
                ASSERT_TRUE(processEventsUntil(changeShows)) << "the change never showed";
                const auto leave = [&] {
                    if (byEscape)
                        press(Qt::Key_Escape);
                    else
                        click(sheet.done);
                };
                leave();
                EXPECT_NE(waitFor(sheet.question), nullptr) << "left without asking";
                if (!shown(sheet.question)) {
                    waitUntilGone(sheet.sheet);
                    continue;
                }
                checkStep("leaving a change not saved");
                click(sheet.question + QStringLiteral(".cancel"));
                waitUntilGone(sheet.question);
                EXPECT_NE(shown(sheet.sheet), nullptr) << "Keep Editing closed the sheet";
                EXPECT_TRUE(changeShows()) << "Keep Editing dropped the change";
                leave();
                waitFor(sheet.question);
                click(sheet.question + QStringLiteral(".confirm"));
                waitUntilGone(sheet.sheet);
            }
        }
    }

    // The chat's "Upload a file" opens the subject's upload screen in a sheet over the chat, which
    // stays when the sheet is closed.
    void uploadFromTheChat()
    {
        EXPECT_NE(waitFor(QStringLiteral("subject.chatHost")), nullptr);
        click(QStringLiteral("chat.plus"));
        clickMenuEntry(QStringLiteral("chat.plus.menu"), QStringLiteral("chat.plus.uploadFile"));
        waitFor(QStringLiteral("chat.uploadSheet"));
        waitFor(QStringLiteral("upload.choose"));
        checkStep("the chat's upload sheet", {QStringLiteral("chat.uploadSheet")});
        press(Qt::Key_Escape);
        waitUntilGone(QStringLiteral("chat.uploadSheet"));
        EXPECT_NE(waitFor(QStringLiteral("chat.screen")), nullptr) << "the chat stays";
    }

    void visitTheSubjectSettings()
    {
        click(QStringLiteral("subject.settings"));
        auto* sheet = waitFor(QStringLiteral("subjectSettings"));
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->window(), root.get()) << "inside the window";
        waitFor(QStringLiteral("subjectSettings.name"));
        EXPECT_NE(shown(QStringLiteral("subjectSettings.page.general")), nullptr) << "the settings open on General";
        checkStep("the subject settings");
        auto* pages = waitFor<SorvelSegmentedControl>(QStringLiteral("subjectSettings.section"));
        ASSERT_NE(pages, nullptr);
        for (QAbstractButton* page : pages->segments()) {
            clickOn(page, page->rect().center());
            checkStep(qPrintable(QStringLiteral("the settings page ") + page->text()));
        }
        click(QStringLiteral("subjectSettings.done"));
        waitUntilGone(QStringLiteral("subjectSettings"));
    }

    void createASubject()
    {
        click(QStringLiteral("nav.newSubject"));
        auto* sheet = waitFor(QStringLiteral("newSubject.sheet"));
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->window(), root.get()) << "inside the window";
        checkStep("the new-subject sheet");
        type(QStringLiteral("newSubject.name"), QStringLiteral("Biology"));
        pickTheNewSubjectsExamDate();
        click(QStringLiteral("newSubject.name"));
        // The keyboard shows where it is, and Return presses Create.
        press(Qt::Key_Tab);
        EXPECT_NE(waitFor(QStringLiteral("sorvel.focusRing")), nullptr);
        press(Qt::Key_Backtab);
        ASSERT_TRUE(shown<QLineEdit>(QStringLiteral("newSubject.name"))->hasFocus());
        const QDate exam = shown<QDateEdit>(QStringLiteral("newSubject.examDate"))->date();
        // The field writes its day as every date of the program reads.
        EXPECT_EQ(shown<QDateEdit>(QStringLiteral("newSubject.examDate"))->text(), LocaleText::longDate(exam));
        press(Qt::Key_Return);
        // The demo keeps the exam date: the subject is made with no notice to read first.
        waitUntilGone(QStringLiteral("newSubject.name"));
        EXPECT_EQ(shown(QStringLiteral("newSubject.notice")), nullptr) << "a notice came with the subject";
        EXPECT_TRUE(processEventsUntil([&] { return textOf(QStringLiteral("subject.title")) == "Biology"; }))
            << textOf(QStringLiteral("subject.title")).toStdString();
        const std::optional<QString> id = mainView()->menu()->currentSubjectId();
        ASSERT_TRUE(id && id->startsWith(QLatin1String("demo-set-")));
        EXPECT_NE(waitFor(QStringLiteral("subjects.select.") + *id), nullptr) << "listed at once";
        findTheNewSubjectEmpty();
        checkStep("the new subject");
        leaveTheUploadScreenWithTheSidebarStill();
        // Its settings tell the exam date it was made with.
        click(QStringLiteral("subject.settings"));
        selectSettingsPage(1);
        auto* date = waitFor<QDateEdit>(QStringLiteral("subjectSettings.examDate"));
        ASSERT_NE(date, nullptr);
        EXPECT_TRUE(processEventsUntil([&] { return date->date() == exam; })) << date->date().toString().toStdString();
        EXPECT_EQ(date->text(), LocaleText::longDate(exam)) << "the settings write the day another way than the new subject";
        checkStep("the new subject's exam date", {QStringLiteral("subjectSettings")});
        click(QStringLiteral("subjectSettings.done"));
        waitUntilGone(QStringLiteral("subjectSettings"));
        // Its plan place does not ask for the date its settings hold: the demo studies it without a plan.
        click(QStringLiteral("subject.tab.home"));
        EXPECT_NE(waitFor(QStringLiteral("plan.openStudy")), nullptr);
        EXPECT_EQ(shown(QStringLiteral("plan.setDate")), nullptr) << "the plan asks for an exam date its settings hold";
        checkStep("the new subject's plan");
    }

    // Create waits for an exam date. The field says none is picked until one is, a step up from it
    // picks the first day offered (tomorrow), and the rows the date brings move neither Cancel nor
    // Create.
    void pickTheNewSubjectsExamDate()
    {
        auto* date = waitFor<QDateEdit>(QStringLiteral("newSubject.examDate"));
        ASSERT_NE(date, nullptr);
        EXPECT_EQ(date->text(), QStringLiteral("Pick a date")) << "a day shown as if it were picked";
        QWidget* create = waitFor(QStringLiteral("newSubject.create"));
        QWidget* cancel = waitFor(QStringLiteral("newSubject.cancel"));
        ASSERT_TRUE(create && cancel);
        const QPoint createAt = create->mapTo(root.get(), QPoint());
        const QPoint cancelAt = cancel->mapTo(root.get(), QPoint());
        openAndCloseTheCalendarOf(QStringLiteral("newSubject.examDate"));
        press(Qt::Key_Up);
        EXPECT_TRUE(processEventsUntil([&] { return date->date() == date->minimumDate() && create->isEnabled(); }))
            << date->date().toString().toStdString();
        waitUntilSettled();
        EXPECT_EQ(create->mapTo(root.get(), QPoint()), createAt) << "Create moved as the date came";
        EXPECT_EQ(cancel->mapTo(root.get(), QPoint()), cancelAt) << "Cancel moved as the date came";
        checkStep("an exam date picked");
    }

    // A subject the learner makes is theirs: none of the sample's PDF or notes is in it, nor its
    // quiz; of conversations it has the built-in one every subject has (its documents list it once
    // the upload screen is left).
    void findTheNewSubjectEmpty()
    {
        waitUntilSettled();
        EXPECT_EQ(shown(QStringLiteral("documents.file.open.demo-file-hash")), nullptr) << "the sample's PDF in it";
        EXPECT_EQ(shownNameStartingWith(QStringLiteral("documents.document.")), QString()) << "a note nobody wrote";
    }

    // The empty subject opens on its upload screen. Its Back hands the keyboard on to the
    // documents home; on its way there the keyboard passes through the sidebar, which stays
    // scrolled where it was (at 1080 by 720 it cut "Dashboard").
    void leaveTheUploadScreenWithTheSidebarStill()
    {
        // Drawn only while the sidebar scrolls; it follows the sidebar's own bar either way.
        auto* bar = root->findChild<QScrollBar*>(QStringLiteral("nav.menu.scrollBar"));
        ASSERT_NE(bar, nullptr);
        const int before = bar->value();
        click(QStringLiteral("documents.back"));
        waitUntilGone(QStringLiteral("documents.back"));
        waitUntilSettled();
        EXPECT_EQ(bar->value(), before) << "the sidebar scrolled by itself";
        QWidget* builtIn = waitFor(QStringLiteral("chat.threads.row.demo-conv-1"));
        ASSERT_NE(builtIn, nullptr) << "no built-in conversation";
        EXPECT_TRUE(textsIn(builtIn).contains(QStringLiteral("Exam prep"))) << textsIn(builtIn).join(u'|').toStdString();
        EXPECT_EQ(shown(QStringLiteral("chat.threads.empty")), nullptr) << "said to have no conversations";
        checkStep("the new subject's documents");
    }

    // The subject settings' page at `index` (General, Plan, Learning, Flashcards), by its segment.
    void selectSettingsPage(int index)
    {
        auto* pages = waitFor<SorvelSegmentedControl>(QStringLiteral("subjectSettings.section"));
        ASSERT_NE(pages, nullptr);
        QAbstractButton* page = pages->segments().value(index);
        ASSERT_NE(page, nullptr);
        clickOn(page, page->rect().center());
    }

    // An entry of the open menu of that name, clicked where it is drawn.
    void clickMenuEntry(const QString& menu, const QString& entry)
    {
        QMenu* shownMenu = nullptr;
        ASSERT_TRUE(processEventsUntil([&] { return (shownMenu = shown<QMenu>(menu)) != nullptr; })) << menu.toStdString();
        QAction* action = shownMenu->findChild<QAction*>(entry);
        if (!action)
            for (QAction* candidate : shownMenu->actions())
                if (candidate->objectName() == entry)
                    action = candidate;
        ASSERT_NE(action, nullptr) << entry.toStdString();
        QTest::mouseClick(shownMenu, Qt::LeftButton, {}, shownMenu->actionGeometry(action).center());
        waitUntilSettled();
    }

    // The documents place: the demo subject's home (Demo.pdf, its study guides and notes) beside
    // its past chats, and every screen its rows, menus and chats open.
    void visitTheDocumentsPlace() { walkTheParts(theDocumentsPlace()); }

    static QList<std::pair<const char*, void (DemoTour::*)()>> theDocumentsPlace()
    {
        return {
            {"the documents place", &DemoTour::openTheDocumentsPlace},
            {"the demo PDF", &DemoTour::readTheDemoPdf},
            {"the file sheet", &DemoTour::openTheFileSheet},
            {"occlusion cards from the file", &DemoTour::makeOcclusionCardsFromTheFile},
            {"the demo's PDF kept", &DemoTour::askToDeleteTheDemoPdf},
            {"the lecture notes", &DemoTour::openTheLectureNotes},
            {"a study guide", &DemoTour::generateAStudyGuide},
            {"no questions to import", &DemoTour::importQuestionsInTheDemo},
            {"the study guides", &DemoTour::listTheStudyGuides},
            {"an upload from a past chat", &DemoTour::uploadFromAPastChat},
        };
    }

    void openTheDocumentsPlace()
    {
        click(QStringLiteral("subject.tab.documents"));
        waitFor(QStringLiteral("documents.file.demo-file-hash"));
        waitFor(QStringLiteral("chat.threads.row.demo-conv-1"));
        checkStep("the documents place");
    }

    // Demo.pdf's Open: the viewer, My copy, a search hit and the saved exhibits, then back.
    void readTheDemoPdf()
    {
        click(QStringLiteral("documents.file.open.demo-file-hash"));
        EXPECT_TRUE(processEventsUntil([&] {
            const auto* reader = shown<PdfReaderView>(QStringLiteral("reader.pdf"));
            return reader && !reader->documentPath().isEmpty();
        })) << "the viewer shows the demo PDF";
        checkStep("the PDF viewer from the documents");
        // It says the page shown, and its zoom keys zoom the pages and fit them to the width again.
        EXPECT_TRUE(processEventsUntil([&] { return textOf(QStringLiteral("pdfViewer.page")).startsWith(QLatin1String("Page 1 of ")); }))
            << textOf(QStringLiteral("pdfViewer.page")).toStdString();
        if (auto* reader = shown<PdfReaderView>(QStringLiteral("reader.pdf")); reader && reader->pagesWidget()) {
            const double fitted = reader->pageRectInView(0).width();
            reader->pagesWidget()->setFocus(Qt::TabFocusReason);
            QTest::keyClick(reader->pagesWidget(), Qt::Key_Equal, Qt::ControlModifier);
            waitUntilSettled();
            EXPECT_GT(reader->pageRectInView(0).width(), fitted) << "Ctrl+= zoomed nothing";
            QTest::keyClick(reader->pagesWidget(), Qt::Key_0, Qt::ControlModifier);
            waitUntilSettled();
            EXPECT_EQ(reader->pageRectInView(0).width(), fitted) << "Ctrl+0 did not fit the page again";
        }
        auto* mode = waitFor<SorvelSegmentedControl>(QStringLiteral("pdfViewer.mode"));
        ASSERT_NE(mode, nullptr);
        clickOn(mode->segments()[1], mode->segments()[1]->rect().center());
        EXPECT_TRUE(processEventsUntil([&] {
            const auto* copy = shown<OcrReaderView>(QStringLiteral("reader.myCopy"));
            return copy && copy->text().contains(QStringLiteral("readable"));
        })) << "My copy shows the demo text";
        checkStep("My copy in the viewer");
        click(QStringLiteral("pdfViewer.tool.search"));
        type(QStringLiteral("pdfViewer.search.field"), QStringLiteral("readable"));
        checkStep("the PDF search sheet");
        press(Qt::Key_Return);
        click(waitForNameStartingWith(QStringLiteral("pdfViewer.search.hit.")));
        waitUntilGone(QStringLiteral("pdfViewer.search"));
        checkStep("a search hit in the viewer");
        click(QStringLiteral("pdfViewer.tool.saved"));
        waitFor(QStringLiteral("exhibits.done"));
        checkStep("the saved exhibits");
        click(QStringLiteral("exhibits.done"));
        waitUntilGone(QStringLiteral("exhibits.done"));
        click(QStringLiteral("pdfViewer.back"));
        waitFor(QStringLiteral("documents.file.demo-file-hash"));
    }

    // "All sections", then Demo.pdf's "…": the file sheet, and the file's sections.
    void openTheFileSheet()
    {
        click(QStringLiteral("documents.allSections"));
        waitFor(QStringLiteral("documents.sections.browser"));
        checkStep("the subject's sections");
        click(QStringLiteral("documents.sections.done"));
        waitUntilGone(QStringLiteral("documents.sections"));
        click(QStringLiteral("documents.file.more.demo-file-hash"));
        waitFor(QStringLiteral("documents.fileSheet.sheet"));
        checkStep("a file's sheet");
        click(QStringLiteral("documents.file.sections"));
        waitFor(QStringLiteral("documents.sections.browser"));
        checkStep("a file's sections");
        click(QStringLiteral("documents.sections.done"));
        waitUntilGone(QStringLiteral("documents.sections"));
    }

    // Demo.pdf's Delete PDF: the demo says at once, before any question, that it keeps its PDF,
    // which stays listed, rather than saying nothing and listing it still.
    void askToDeleteTheDemoPdf()
    {
        click(QStringLiteral("documents.file.more.demo-file-hash"));
        click(QStringLiteral("documents.deletePdf"));
        QWidget* alert = waitFor(QStringLiteral("documents.error.alert"));
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(shown(QStringLiteral("documents.deleteFile")), nullptr) << "asked before the refusal";
        const QStringList texts = textsIn(alert);
        EXPECT_TRUE(texts.join(' ').contains(QStringLiteral("can't be deleted in the demo"))) << texts.join(" | ").toStdString();
        checkStep("the demo's PDF kept");
        click(QStringLiteral("documents.error.alert.ok"));
        waitUntilGone(QStringLiteral("documents.error.alert"));
        EXPECT_NE(waitFor(QStringLiteral("documents.file.demo-file-hash")), nullptr);
        // Said once, in the alert: the list does not go on saying it in red above the files.
        EXPECT_TRUE(processEventsUntil([&] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (textsIn(window, true).join(' ').contains(QStringLiteral("can't be deleted in the demo")))
                    return false;
            return true;
        })) << "the refusal stays on the documents after its alert";
    }

    // Demo.pdf's "…" → Image occlusion cards: the figure pick, closed again.
    void makeOcclusionCardsFromTheFile()
    {
        click(QStringLiteral("documents.file.more.demo-file-hash"));
        click(QStringLiteral("documents.imageOcclusion"));
        waitFor(QStringLiteral("occlusion.flow"));
        waitFor(QStringLiteral("occlusion.pick.3"));
        checkStep("image occlusion from a file's sheet");
        click(QStringLiteral("occlusion.close"));
        waitUntilGone(QStringLiteral("occlusion.flow"));
        waitFor(QStringLiteral("documents.file.demo-file-hash"));
    }

    // Notes → Lecture Notes in its editor, then a new note.
    void openTheLectureNotes()
    {
        auto* note = waitFor<SorvelListRow>(QStringLiteral("documents.document.doc-1"));
        ASSERT_NE(note, nullptr);
        for (QWidget* above = note->parentWidget(); above; above = above->parentWidget())
            if (auto* area = qobject_cast<QAbstractScrollArea*>(above)) {
                area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
                break;
            }
        note = waitFor<SorvelListRow>(QStringLiteral("documents.document.doc-1"));
        ASSERT_NE(note, nullptr);
        clickOn(note->mainPart(), note->mainPart()->rect().center());
        waitFor(QStringLiteral("documents.editorRoute"));
        EXPECT_TRUE(processEventsUntil([&] {
            auto* title = shown<QLineEdit>(QStringLiteral("documents.editor.title"));
            return title && title->text() == QStringLiteral("Lecture Notes");
        }));
        checkStep("a note's editor");
        click(QStringLiteral("documents.back"));
        waitUntilGone(QStringLiteral("documents.editorRoute"));
        click(QStringLiteral("documents.notes.new"));
        waitFor(QStringLiteral("documents.editor"));
        checkStep("a new note");
        click(QStringLiteral("documents.back"));
        waitFor(QStringLiteral("documents.notes.new"));
    }

    // Study guides → Generate, started: the demo writes the guide at once, so it is listed under
    // the study guides with no row left running, and it opens on what it teaches.
    void generateAStudyGuide()
    {
        click(QStringLiteral("documents.guides.generate"));
        waitFor(QStringLiteral("generation.submit"));
        checkStep("the study guide sheet");
        // Its Customize: what the demo makes the same whatever is chosen is off and said so; the
        // switch's row reads as a switch row, its title first and the switch at its end.
        click(QStringLiteral("generation.customize"));
        expectOptionsRefused({QStringLiteral("generation.field.instructions"), QStringLiteral("generation.studyGuideCopyVerbatim"),
                              QStringLiteral("generation.aiStrength")},
                             {QStringLiteral("generation.customize.refusal")});
        QWidget* copyVerbatim = waitFor(QStringLiteral("generation.studyGuideCopyVerbatim"));
        ASSERT_NE(copyVerbatim, nullptr);
        EXPECT_GT(copyVerbatim->width(), copyVerbatim->parentWidget()->width() * 3 / 4) << "the switch's row is the control";
        // Its title starts the row: something is drawn in the row's first quarter.
        const QImage drawn = copyVerbatim->grab().toImage();
        bool inkedAtTheStart = false;
        for (int x = 0; x < drawn.width() / 4 && !inkedAtTheStart; ++x)
            for (int y = 0; y < drawn.height() && !inkedAtTheStart; ++y)
                inkedAtTheStart = drawn.pixel(x, y) != drawn.pixel(drawn.width() / 2, 0);
        EXPECT_TRUE(inkedAtTheStart) << "the title stands at the row's end, the start left empty";
        checkStep("the study guide options the demo doesn't follow");
        click(QStringLiteral("generation.submit"));
        waitUntilGone(QStringLiteral("generation.flow"));
        const auto guideRow = [&]() -> QWidget* {
            for (QWidget* window : QApplication::topLevelWidgets())
                for (QWidget* row : window->findChildren<QWidget*>())
                    if (row->isVisible() && qobject_cast<SorvelListRow*>(row)
                        && row->objectName().startsWith(QStringLiteral("documents.document."))
                        && textsIn(row).contains(QStringLiteral("Study Guide: The Cell")))
                        return row;
            return nullptr;
        };
        QWidget* row = nullptr;
        ASSERT_TRUE(processEventsUntil([&] { return (row = guideRow()) != nullptr; })) << "the guide is listed";
        EXPECT_TRUE(processEventsUntil([&] { return shownNameStartingWith(QStringLiteral("pendingGeneration.")).isEmpty(); }));
        checkStep("a study guide generated");
        auto* guide = qobject_cast<SorvelListRow*>(row);
        ASSERT_NE(guide, nullptr);
        clickOn(guide->mainPart(), guide->mainPart()->rect().center());
        // Headed, it is read here, with no word of a web app the learner has none of.
        auto* preview = waitFor<QLabel>(QStringLiteral("documents.editor.preview"));
        ASSERT_NE(preview, nullptr);
        EXPECT_TRUE(processEventsUntil([&] { return preview->text().contains(QStringLiteral("selectively permeable")); }))
            << preview->text().toStdString();
        EXPECT_TRUE(preview->text().contains(QStringLiteral("3.4 Cell division"))) << "by the PDF's sections";
        checkStep("the generated study guide");
        click(QStringLiteral("documents.back"));
        waitUntilGone(QStringLiteral("documents.editorRoute"));
    }

    // Demo.pdf's Import questions: the demo says as the sheet opens that it has none to import, with
    // the import off, before a file or pages are chosen for a start that would only be refused.
    void importQuestionsInTheDemo()
    {
        click(QStringLiteral("documents.file.more.demo-file-hash"));
        click(QStringLiteral("documents.importQuestions"));
        auto* refusal = waitFor<ThemedText>(QStringLiteral("generation.import.refusal"));
        ASSERT_NE(refusal, nullptr);
        EXPECT_TRUE(refusal->text().contains(QStringLiteral("can't be imported in the demo"))) << refusal->text().toStdString();
        auto* submit = waitFor(QStringLiteral("generation.submit"));
        ASSERT_NE(submit, nullptr);
        EXPECT_FALSE(submit->isEnabled()) << "an import the demo refuses could be started";
        checkStep("the demo has no questions to import");
        closePeek();
        waitUntilGone(QStringLiteral("generation.flow"));
    }

    // A link to the subject's study guides opens their list in the documents place.
    void listTheStudyGuides()
    {
        environment->handleIncomingURL(QUrl(QStringLiteral("sorvel://subjects/demo-set-1?tab=documents&open=study-guides")));
        waitFor(QStringLiteral("studyGuides"));
        checkStep("the study guides");
        click(QStringLiteral("documents.back"));
        waitFor(QStringLiteral("documents.file.demo-file-hash"));
    }

    // A past chat beside the documents: its "Upload a file" leaves the chat for the upload screen.
    void uploadFromAPastChat()
    {
        click(QStringLiteral("chat.threads.row.demo-conv-1"));
        waitFor(QStringLiteral("chat.threads.chat"));
        checkStep("a past chat beside the documents");
        click(QStringLiteral("chat.plus"));
        clickMenuEntry(QStringLiteral("chat.plus.menu"), QStringLiteral("chat.plus.uploadFile"));
        waitFor(QStringLiteral("upload.choose"));
        EXPECT_EQ(shown(QStringLiteral("chat.threads.chat")), nullptr) << "the chat left first";
        checkStep("the upload screen from a chat");
        click(QStringLiteral("documents.back"));
        waitFor(QStringLiteral("chat.threads.row.demo-conv-1"));
    }

    // The documents place: "Upload PDFs" opens the upload screen, a chosen PDF is sent and listed on
    // its preparation card, and back returns to the files.
    void uploadAPdf()
    {
        click(QStringLiteral("subject.tab.documents"));
        waitFor(QStringLiteral("documents.root"));
        click(QStringLiteral("documents.uploadPDFs"));
        waitFor(QStringLiteral("upload.choose"));
        checkStep("the upload screen");
        const QString pdf = picked.filePath(QStringLiteral("chapter-1.pdf"));
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n");
        file.close();
        chooser->files = {QUrl::fromLocalFile(pdf)};
        click(QStringLiteral("upload.choose"));
        EXPECT_TRUE(showsPreparedFile(QStringLiteral("chapter-1.pdf"))) << "the chosen PDF is listed";
        checkStep("an uploaded PDF");
        readTheUploadsObjectivesTable();
        click(QStringLiteral("documents.back"));
        waitFor(QStringLiteral("documents.root"));
        followTheUploadOnTheHome();
    }

    // The upload's every step, its objectives opened: the table of sections stands in line, each
    // column (titles, pages, states) at the x of its head in every row.
    void readTheUploadsObjectivesTable()
    {
        click(QStringLiteral("preparation.toggleSteps"));
        click(QStringLiteral("preparation.step.objectives.toggle"));
        QWidget* table = waitFor(QStringLiteral("upload.chapterMap"));
        ASSERT_NE(table, nullptr);
        ASSERT_NE(waitFor(QStringLiteral("upload.chapterMap.columnHead")), nullptr) << "the table shows no head";
        waitUntilSettled();
        const auto xOf = [table](const QWidget* part) { return part->mapTo(table, QPoint()).x(); };
        int cells = 0;
        // The cells out of line, with the x of each and of its head; the preview's newer answers make
        // rows again, which a layout places on the next turn.
        const auto outOfLine = [&] {
            QStringList wrong;
            cells = 0;
            for (const auto& [head, cell] : {std::pair{"upload.chapterMap.columnHead", "upload.chapterMap.title"},
                                             std::pair{"upload.chapterMap.columnPages", "upload.chapterMap.pages"},
                                             std::pair{"upload.chapterMap.columnObjectives", "upload.chapterMap.state"}}) {
                const QWidget* over = shown(QString::fromLatin1(head));
                if (!over) {
                    wrong << QString::fromLatin1(head) + QStringLiteral(" not shown");
                    continue;
                }
                for (const QWidget* each : table->findChildren<QWidget*>(QString::fromLatin1(cell)))
                    if (each->isVisible()) {
                        ++cells;
                        if (xOf(each) != xOf(over))
                            wrong << QStringLiteral("%1 at %2 under %3 at %4").arg(QString::fromLatin1(cell)).arg(xOf(each))
                                         .arg(QString::fromLatin1(head)).arg(xOf(over));
                    }
            }
            return wrong;
        };
        EXPECT_TRUE(processEventsUntil([&] { return outOfLine().isEmpty(); })) << outOfLine().join(u'\n').toStdString();
        EXPECT_GE(cells, 6) << "the sample's sections in the table";
        checkStep("the upload's objectives table");
        click(QStringLiteral("preparation.toggleSteps"));
    }

    // A preparation card on screen lists the file.
    bool showsPreparedFile(const QString& fileName)
    {
        return processEventsUntil([&] {
            auto* name = shown<ThemedText>(QStringLiteral("preparation.fileName"));
            return name && name->text() == fileName;
        });
    }

    // The same upload on the plan home: the subject's one upload model shows its file there too.
    void followTheUploadOnTheHome()
    {
        click(QStringLiteral("subject.tab.home"));
        waitFor(QStringLiteral("plan.uploadPreparation"));
        EXPECT_TRUE(showsPreparedFile(QStringLiteral("chapter-1.pdf"))) << "the home lists the PDF sent from the documents";
        checkStep("the home's upload preparation");
        click(QStringLiteral("subject.tab.documents"));
        waitFor(QStringLiteral("documents.root"));
    }

    // Flashcards > Add cards > Import Anki opens the deck upload screen.
    void importAnki()
    {
        click(QStringLiteral("subject.tab.flashcards"));
        click(QStringLiteral("flashcards.addCards"));
        click(QStringLiteral("flashcards.addCards.importAnki"));
        waitFor(QStringLiteral("upload.ankiDeck"));
        // The demo imports no deck: it says so at once, in place of the chooser, so nothing is sent
        // to fail and no failed file is left behind.
        EXPECT_EQ(textOf(QStringLiteral("upload.refusal")),
                  "The demo doesn't import Anki decks. Add cards from Add cards, or make them from a figure.");
        EXPECT_EQ(shown(QStringLiteral("upload.choose")), nullptr) << "a chooser for decks the demo refuses";
        checkStep("Import Anki");
        // The Flashcards tab chosen again leads back to the shelf, as the page's own back does.
        click(QStringLiteral("subject.tab.flashcards"));
        EXPECT_TRUE(waitUntilGone(QStringLiteral("upload.ankiDeck")));
        waitFor(QStringLiteral("flashcards.root"));
        click(QStringLiteral("subject.tab.home"));
        waitFor(QStringLiteral("plan.home"));
    }

    // ---- links, the chat's own controls and the settings' sentences, as a learner meets them ----

    // A chat link while the subject's plan shows (the path already holds that very link) opens the
    // chat again; it names the subject, takes the keyboard, keeps its menu in the window and dates
    // its conversations to the minute.
    void followAChatLinkFromThePlan()
    {
        const QUrl link(QStringLiteral("sorvel://subjects/demo-set-1?tab=chat"));
        environment->handleIncomingURL(link);
        waitFor(QStringLiteral("chat.screen"));
        click(QStringLiteral("subject.tab.home"));
        waitFor(QStringLiteral("plan.home"));
        environment->handleIncomingURL(link);
        waitFor(QStringLiteral("chat.screen"));
        auto* chip = root->findChild<SubjectChatScopeChip*>();
        ASSERT_NE(chip, nullptr);
        EXPECT_TRUE(processEventsUntil([&] { return chip->title() == QStringLiteral("Biology 101"); }))
            << chip->title().toStdString();
        QWidget* composer = waitFor(QStringLiteral("chat.composer"));
        ASSERT_NE(composer, nullptr);
        EXPECT_TRUE(processEventsUntil([&] {
            clock->advance(std::chrono::milliseconds(100));
            return composer->hasFocus();
        })) << "the opened chat takes the keyboard";
        checkStep("the chat of a link from the plan");

        click(QStringLiteral("chat.plus"));
        auto* menu = waitFor<QMenu>(QStringLiteral("chat.plus.menu"));
        ASSERT_NE(menu, nullptr);
        EXPECT_LE(menu->geometry().bottom(), root->mapToGlobal(QPoint(0, root->height())).y()) << "inside the window";
        checkStep("the chat's plus menu", {QStringLiteral("chat.plus.menu")});
        press(Qt::Key_Escape);
        waitUntilGone(QStringLiteral("chat.plus.menu"));

        click(QStringLiteral("chat.history"));
        waitFor(QStringLiteral("chat.history.demo-conv-1"));
        const QString time = textOf(QStringLiteral("chat.history.time"));
        EXPECT_FALSE(QRegularExpression(QStringLiteral("\\d:\\d\\d:\\d\\d")).match(time).hasMatch()) << time.toStdString();
        checkStep("the conversations of the chat");
        click(QStringLiteral("chat.history.close"));
        waitUntilGone(QStringLiteral("chat.history.list"));
        click(QStringLiteral("subject.tab.home"));
        waitFor(QStringLiteral("plan.home"));
    }

    // A link to the subject's documents lists them; only an empty subject opens on its upload screen.
    void followADocumentsLink()
    {
        environment->handleIncomingURL(QUrl(QStringLiteral("sorvel://subjects/demo-set-1?tab=documents")));
        waitFor(QStringLiteral("documents.file.open.demo-file-hash"));
        waitUntilSettled();
        EXPECT_EQ(shown(QStringLiteral("upload.choose")), nullptr);
        checkStep("the documents of a link");
        click(QStringLiteral("subject.tab.home"));
        waitFor(QStringLiteral("plan.home"));
    }

    // The account page has its title, and a sentence that a button far down the page leads to
    // comes into view.
    void readASettingsSentenceFromFarDown()
    {
        click(QStringLiteral("you.tab"));
        waitFor(QStringLiteral("app.settings"));
        EXPECT_EQ(textOf(QStringLiteral("app.settings.title")), QStringLiteral("Account Settings"));
        click(QStringLiteral("settings.twoFactor.enable"));
        QWidget* error = waitFor(QStringLiteral("settings.error"));
        auto* scroll = waitFor<QScrollArea>(QStringLiteral("settings.scroll"));
        ASSERT_TRUE(error && scroll);
        EXPECT_TRUE(processEventsUntil([&] { return error->visibleRegion() == QRegion(error->rect()); })) << "the sentence is in view";
        checkStep("a settings sentence from far down");
        // The demo sends no mail: a reset link is refused at once, in the demo's words.
        click(QStringLiteral("settings.passwordReset"));
        const auto said = [this] {
            QStringList texts;
            if (QWidget* callout = shown(QStringLiteral("settings.error")))
                for (const ThemedText* text : callout->findChildren<ThemedText*>())
                    texts << text->text();
            return texts.join(QLatin1Char(' '));
        };
        EXPECT_TRUE(processEventsUntil([&] { return said().contains(QStringLiteral("Password reset is unavailable in demo mode.")); }))
            << said().toStdString();
        checkStep("a reset link refused in the demo");
        click(QStringLiteral("nav.dashboard"));
        waitFor(QStringLiteral("dashboard"));
    }

    // ---- the plan, reading and library as a learner finds them ----

    // The texts the open peek shows.
    QStringList peekTexts()
    {
        QStringList texts;
        QWidget* close = shown(QStringLiteral("peekSheet.close"));
        if (!close)
            return texts;
        for (const ThemedText* text : peekSheetHolding(close)->findChildren<ThemedText*>())
            if (text->isVisible() && !text->text().isEmpty())
                texts << text->text();
        return texts;
    }

    // What the demo plan shows behind its tiles: the review done earlier in the walk, the check a
    // week on, the weakest topics and the one module of objectives, each painted in its card.
    void readThePlansCards()
    {
        openBiology();
        const auto peekShows = [&](const QString& tile, const QStringList& wanted) {
            SCOPED_TRACE(tile.toStdString());
            peekAt(tile);
            EXPECT_TRUE(processEventsUntil([&] {
                const QStringList texts = peekTexts();
                return std::all_of(wanted.begin(), wanted.end(), [&](const QString& text) { return texts.contains(text); });
            })) << peekTexts().join(" | ").toStdString();
            closePeek();
        };
        // The review is the walk's own: a demo entered afresh partway has done nothing yet today.
        peekShows(QStringLiteral("today"), enteredAfresh ? QStringList{QStringLiteral("Today")}
                                                          : QStringList{QStringLiteral("Done today"), QStringLiteral("Review Flashcards")});
        // The exam is the one date coming: it is not listed again as the next assessment.
        peekShows(QStringLiteral("exam"), {QStringLiteral("Upcoming"), QStringLiteral("Final Exam")});
        EXPECT_FALSE(peekTexts().contains(QStringLiteral("Next Assessment")));
        peekShows(QStringLiteral("focus"), {QStringLiteral("Mitosis"), QStringLiteral("Cell Membrane")});
        peekShows(QStringLiteral("mastery"), {QStringLiteral("1 · Cell Biology")});
    }

    // A Book map section's sheet is a sheet of the window: a click beside it puts it away, Escape
    // does without a click inside it first, and a suspended section resumes from its Hold menu.
    void useABookMapSection()
    {
        openBiology();
        click(QStringLiteral("plan.allSections"));
        waitFor(QStringLiteral("plan.bookMap"));
        openFirstSection(false);
        QWidget* sheet = waitFor(QStringLiteral("map.sheet"));
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->window(), root.get()) << "inside the window";
        checkStep("a section's sheet in the window");
        QTest::mouseClick(root->windowHandle(), Qt::LeftButton, {}, QPoint(root->width() - 10, 60));
        EXPECT_TRUE(waitUntilGone(QStringLiteral("map.sheet"))) << "a click beside it puts it away";
        openFirstSection(false);
        press(Qt::Key_Escape);
        EXPECT_TRUE(waitUntilGone(QStringLiteral("map.sheet"))) << "Escape puts it away";

        // 3.4 Cell division starts suspended; Resume in its Hold menu brings it back.
        SorvelBookMapTree* tree = bookMapList();
        ASSERT_NE(tree, nullptr);
        const QList<QModelIndex> rows = sectionRows(tree);
        ASSERT_EQ(rows.size(), 4);
        clickOn(tree->viewport(), tree->visualRect(rows.last()).center());
        auto* state = waitFor<QLabel>(QStringLiteral("map.sheet.state"));
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->text(), QStringLiteral("Suspended"));
        click(QStringLiteral("map.action.hold"));
        checkAroundAMessage("a section hold", [&] {
            clickMenuEntry(QStringLiteral("map.hold.menu"), QStringLiteral("map.hold.resume"));
            EXPECT_TRUE(processEventsUntil([&] {
                QWidget* state = shown(QStringLiteral("map.sheet.state"));
                auto* label = qobject_cast<QLabel*>(state);
                return label && label->text() != QStringLiteral("Suspended");
            }, std::chrono::seconds(10))) << "the sheet tells the section's new state";
            waitFor(QStringLiteral("map.hold.undoToast"));
        });
        checkStep("a section resumed");
        press(Qt::Key_Escape);
        waitUntilGone(QStringLiteral("map.sheet"));
        click(QStringLiteral("plan.backToToday"));
        waitFor(QStringLiteral("plan.nextTaskBar"));
    }

    // New subject by the keyboard alone: the name, Tab to the exam date, F4 opens its calendar, the
    // arrows move in it and Return picks; Create follows.
    void makeASubjectByTheKeyboard()
    {
        click(QStringLiteral("nav.newSubject"));
        auto* name = waitFor<QLineEdit>(QStringLiteral("newSubject.name"));
        ASSERT_NE(name, nullptr);
        ASSERT_TRUE(processEventsUntil([&] { return name->hasFocus(); })) << "the sheet starts in its name";
        QTest::keyClicks(name, QStringLiteral("Chemistry"));
        auto* date = waitFor<QDateEdit>(QStringLiteral("newSubject.examDate"));
        ASSERT_NE(date, nullptr);
        for (int tabs = 0; tabs < 8 && !date->hasFocus(); ++tabs)
            press(Qt::Key_Tab);
        ASSERT_TRUE(date->hasFocus()) << "Tab reaches the exam date";
        const QDate shown = date->date();
        press(Qt::Key_F4);
        ASSERT_TRUE(processEventsUntil([&] { return date->calendarWidget()->isVisible(); })) << "F4 opens the calendar";
        checkStep("the exam date's calendar", {QStringLiteral("qt_datetimedit_calendar")});
        // The keys reach the calendar, which holds the keyboard in its pop-up.
        QWidget* keys = QApplication::focusWidget();
        ASSERT_TRUE(keys && (keys == date->calendarWidget() || date->calendarWidget()->isAncestorOf(keys)))
            << "the calendar takes the keyboard";
        QTest::keyClick(keys, Qt::Key_Right);
        QTest::keyClick(keys, Qt::Key_Return);
        EXPECT_TRUE(processEventsUntil([&] { return !date->calendarWidget()->isVisible(); }));
        EXPECT_EQ(date->date(), shown.addDays(1)) << "the arrow moved a day and Return picked it";
        // Come back to by Tab from the name, the date is chosen whole.
        click(QStringLiteral("newSubject.name"));
        press(Qt::Key_Tab);
        ASSERT_TRUE(date->hasFocus());
        auto* dateText = date->findChild<QLineEdit*>();
        ASSERT_NE(dateText, nullptr);
        EXPECT_EQ(dateText->selectedText(), dateText->text()) << "the exam date came back to chose only a part of it";
        auto* create = waitFor(QStringLiteral("newSubject.create"));
        EXPECT_TRUE(processEventsUntil([&] { return create && create->isEnabled(); })) << "Create can go";
        checkStep("a subject made by the keyboard");
        click(QStringLiteral("newSubject.cancel"));
        waitUntilGone(QStringLiteral("newSubject.name"));
    }

    // In a 1000 by 700 window New subject, from the dashboard and from the menu, stays inside the
    // window and Tab goes from the name to the exam date; the subject settings open there too.
    void openTheSubjectSheetsInA1000By700Window()
    {
        root->resize(1000, 700);
        waitUntilSettled();
        click(QStringLiteral("nav.dashboard"));
        waitFor(QStringLiteral("dashboard.newSubject"));
        for (const char* way : {"dashboard.newSubject", "nav.newSubject"}) {
            SCOPED_TRACE(way);
            click(QString::fromLatin1(way));
            auto* name = waitFor<QLineEdit>(QStringLiteral("newSubject.name"));
            ASSERT_NE(name, nullptr);
            SorvelSheetHost* host = SorvelSheetHost::containing(name);
            ASSERT_NE(host, nullptr);
            waitUntilSettled();
            EXPECT_TRUE(root->rect().contains(host->sheetGeometry()))
                << host->sheetGeometry().top() << " + " << host->sheetGeometry().height() << " in " << root->height();
            checkStep(qPrintable(QStringLiteral("New subject in a 1000 by 700 window from ") + way));
            ASSERT_TRUE(processEventsUntil([&] { return name->hasFocus(); })) << "the sheet starts in its name";
            press(Qt::Key_Tab);
            auto* date = waitFor<QDateEdit>(QStringLiteral("newSubject.examDate"));
            ASSERT_NE(date, nullptr);
            EXPECT_TRUE(date->hasFocus()) << "Tab goes from the name to the exam date";
            click(QStringLiteral("newSubject.cancel"));
            waitUntilGone(QStringLiteral("newSubject.name"));
        }
        click(QStringLiteral("subjects.select.demo-set-1"));
        waitFor(QStringLiteral("plan.home"));
        click(QStringLiteral("subject.settings"));
        waitFor(QStringLiteral("subjectSettings.section"));
        checkStep("the subject settings in a 1000 by 700 window");
        click(QStringLiteral("subjectSettings.done"));
        waitUntilGone(QStringLiteral("subjectSettings"));
        root->resize(tourSize);
        waitUntilSettled();
    }

    // The subject settings from every way in name the subject by its name; deleting the demo's
    // sample subject is refused under its row at once, with no question first.
    void openTheSettingsFromEveryWayIn()
    {
        openBiology();
        const auto generalPageNamesTheSubject = [&](const char* way) {
            SCOPED_TRACE(way);
            auto* pages = waitFor<SorvelSegmentedControl>(QStringLiteral("subjectSettings.section"));
            ASSERT_NE(pages, nullptr);
            clickOn(pages->segments().first(), pages->segments().first()->rect().center());
            auto* name = waitFor<QLineEdit>(QStringLiteral("subjectSettings.name"));
            ASSERT_NE(name, nullptr);
            EXPECT_EQ(name->text(), QStringLiteral("Biology 101"));
            checkStep(way);
        };
        // The exam card offers no way in while the exam has a date (the demo's has).
        peekAt(QStringLiteral("exam"));
        EXPECT_EQ(shown(QStringLiteral("plan.peek.setDate")), nullptr);
        closePeek();

        click(QStringLiteral("subject.settings"));
        waitFor(QStringLiteral("subjectSettings"));
        generalPageNamesTheSubject("the settings from the gear");
        click(QStringLiteral("subjectSettings.delete"));
        EXPECT_TRUE(processEventsUntil([&] { return textOf(QStringLiteral("subjectSettings.delete.note")) == sampleDeleteRefusal; }))
            << textOf(QStringLiteral("subjectSettings.delete.note")).toStdString();
        EXPECT_EQ(shown(QStringLiteral("subjectSettings.deleteConfirmation")), nullptr) << "asked before the refusal";
        checkStep("the settings' delete refused");
        click(QStringLiteral("subjectSettings.done"));
        waitUntilGone(QStringLiteral("subjectSettings"));
    }

    // A reading task read page by page in the PDF view is finished there: Mark done, the question
    // of its time, then the card whose next task is another one; the day lists it as done.
    // The plan's reading started and read page by page with the keyboard as far as its finish
    // bar, which has slid in whole from the bottom edge.
    void readTheReadingToItsFinishLine()
    {
        click(waitForNameStartingWith(QStringLiteral("plan.start.read_section.")));
        auto* reader = waitFor<PdfReaderView>(QStringLiteral("reader.pdf"));
        ASSERT_NE(reader, nullptr);
        ASSERT_TRUE(processEventsUntil([&] { return reader->currentPageIndex() == 45; }));
        reader->pagesWidget()->setFocus();
        for (int presses = 0; presses < 60 && !shown(QStringLiteral("reader.markDone")); ++presses)
            press(Qt::Key_PageDown);
        ASSERT_NE(waitFor(QStringLiteral("reader.markDone")), nullptr) << "at page " << reader->currentPageIndex() + 1;
        checkStep("a reading at its finish line");
        EXPECT_TRUE(processEventsUntil([&] {
            QWidget* bar = shown(QStringLiteral("reader.markDone"));
            return bar && bar->mapTo(bar->window(), QPoint(0, bar->height())).y() <= bar->window()->height();
        }));
    }

    void finishAReadingFromThePdf()
    {
        openBiology();
        readTheReadingToItsFinishLine();
        if (HasFatalFailure())
            return;
        click(QStringLiteral("reader.markDone"));
        waitFor(QStringLiteral("reader.markDone.confirm"));
        checkStep("how long the reading took", {QStringLiteral("reader.completionDialog")});
        click(QStringLiteral("reader.markDone.confirm"));
        waitFor(QStringLiteral("reader.completeCard"));
        const QString finished = QStringLiteral("Read Chapter 3: Cell Biology");
        auto* card = waitFor<ReadingCompleteCard>(QStringLiteral("reader.completeCard"));
        ASSERT_NE(card, nullptr);
        waitUntilSettled();
        EXPECT_FALSE(card->detailText().contains(finished)) << "the next task is another one: " << card->detailText().toStdString();
        // Home from the card, or from the day's goal when the reading met it.
        processEventsUntil([&] {
            return shown(QStringLiteral("reader.dailyGoal")) || shown(QStringLiteral("reader.complete.done"))
                || shown(QStringLiteral("reader.complete.next"));
        });
        if (shown(QStringLiteral("reader.dailyGoal"))) {
            checkStep("a finished reading and the day's goal");
            click(QStringLiteral("reader.dailyGoal.backHome"));
        } else if (!shown(QStringLiteral("reader.complete.done"))) {
            // A card that offers only the next task (a day with more still to do): home by Back.
            checkStep("a finished reading before the next task");
            click(QStringLiteral("reader.back"));
        } else {
            checkStep("a finished reading");
            click(QStringLiteral("reader.complete.done"));
            // On a loaded machine the card may still be coming in under the click, or the day's goal
            // come after it: home from whichever shows then.
            if (!processEventsUntil([&] { return shown(QStringLiteral("reader.content")) == nullptr; }, std::chrono::seconds(2))) {
                if (shown(QStringLiteral("reader.dailyGoal.backHome")))
                    click(QStringLiteral("reader.dailyGoal.backHome"));
                else if (shown(QStringLiteral("reader.complete.done")))
                    click(QStringLiteral("reader.complete.done"));
            }
        }
        waitUntilGone(QStringLiteral("reader.content"));
        EXPECT_TRUE(waitUntilGone(QStringLiteral("plan.task.task-1"))) << "no longer to do";
        peekAt(QStringLiteral("today"));
        EXPECT_TRUE(processEventsUntil([&] {
            QWidget* done = shown(QStringLiteral("plan.doneToday"));
            if (!done)
                return false;
            for (const ThemedText* text : done->findChildren<ThemedText*>())
                if (text->isVisible() && text->text() == finished)
                    return true;
            return false;
        })) << "listed as done today";
        closePeek();

        // The dashboard, come back to, no longer offers it next.
        click(QStringLiteral("nav.dashboard"));
        waitFor(QStringLiteral("dashboard"));
        EXPECT_TRUE(processEventsUntil([&] {
            QWidget* bar = shown(QStringLiteral("dashboard.bar"));
            if (!bar)
                return true;
            for (const ThemedText* text : bar->findChildren<ThemedText*>())
                if (text->isVisible() && text->text() == finished)
                    return false;
            return true;
        })) << "the dashboard's next task is another one";
        checkStep("the dashboard after a finished reading");
    }

    // ---- sheets opened over other sheets, and the sheets a screen's own bars open ----

    // The Up next sheet from the bar's chevron, and the study streak opened over the plan panel.
    void openTheDashboardsSheetsOverSheets()
    {
        click(QStringLiteral("dashboard.bar.open"));
        waitFor(QStringLiteral("dashboard.upNext.sheet"));
        checkStep("the Up next sheet");
        closePeek();

        click(QStringLiteral("dashboard.plan"));
        QWidget* plan = waitFor(QStringLiteral("dashboard.planSheet"));
        ASSERT_NE(plan, nullptr);
        QWidget* streak = nullptr;
        ASSERT_TRUE(processEventsUntil([&] {
            streak = plan->findChild<QWidget*>(QStringLiteral("dashboard.streak.open"));
            return streak && streak->isVisible();
        })) << "the plan panel shows the streak";
        clickOn(streak, streak->rect().center());
        ASSERT_TRUE(processEventsUntil([&] {
            const SorvelSheetHost* front = SorvelSheetHost::topmost(root.get());
            return front && front->sheet()->findChild<QWidget*>(QStringLiteral("dashboard.streakSheet"));
        })) << "the streak sheet over the plan";
        checkStep("the streak sheet over the plan");
        QWidget* close = SorvelSheetHost::topmost(root.get())->sheet()->findChild<QWidget*>(QStringLiteral("peekSheet.close"));
        ASSERT_NE(close, nullptr);
        clickOn(close, close->rect().center());
        EXPECT_TRUE(processEventsUntil([&] { return SorvelSheetHost::topmost(root.get()) == SorvelSheetHost::containing(plan); }));
        click(QStringLiteral("plan.sheet.back"));
        waitUntilGone(QStringLiteral("plan.sheet"));
    }

    // The subject chat's "+" > Add to context: the picker over the chat, closed again.
    void addToContextInTheChat()
    {
        environment->handleIncomingURL(QUrl(QStringLiteral("sorvel://subjects/demo-set-1?tab=chat")));
        waitFor(QStringLiteral("chat.screen"));
        click(QStringLiteral("chat.plus"));
        clickMenuEntry(QStringLiteral("chat.plus.menu"), QStringLiteral("chat.plus.addContext"));
        waitFor(QStringLiteral("chat.picker"));
        checkStep("Add to context in the chat");
        click(QStringLiteral("chat.picker.close"));
        waitUntilGone(QStringLiteral("chat.picker"));
        click(QStringLiteral("subject.tab.home"));
        waitFor(QStringLiteral("plan.home"));
    }

    // ---- the keyboard after the learner's actions ----

    // The name of the widget the keyboard is on, with the row it stands in when it has one.
    static QString focusName()
    {
        QWidget* focus = QApplication::focusWidget();
        return focus ? focus->objectName() : QString();
    }

    // The keyboard put on `control` as Tab puts it there (ringed): from the control before it.
    void tabTo(QWidget* widget)
    {
        ASSERT_NE(widget, nullptr);
        // A late answer must not take the control away while the learner is on it.
        const QPointer<QWidget> control = widget;
        const QString name = widget->objectName();
        control->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Tab);
        press(Qt::Key_Backtab);
        ASSERT_TRUE(control) << name.toStdString() << " went while the keyboard was on it";
        ASSERT_EQ(QApplication::focusWidget(), control.data()) << "Backtab comes back to " << name.toStdString();
    }

    // Tab until the control of that name has the keyboard, as the learner would, walking the last
    // stretch with Down when the control is a row of a run that is one Tab stop; false when a round
    // of the window does not reach it.
    bool tabUntil(const QString& name, int most = 40)
    {
        for (int presses = 0; presses < most && focusName() != name; ++presses) {
            QWidget* run = KeyboardConventions::rowsOneTabStopOf(QApplication::focusWidget());
            QWidget* target = shown(name);
            const bool inItsRun = run && target && KeyboardConventions::rowsOneTabStopOf(target) == run;
            press(inItsRun ? Qt::Key_Down : Qt::Key_Tab);
        }
        return focusName() == name;
    }

    // The open menu's entry of that name lit by Down, then its submenu opened by Right.
    QMenu* openSubmenu(QMenu* menu, const QString& entry)
    {
        if (!menu)
            return nullptr;
        for (qsizetype steps = 0; steps <= menu->actions().size(); ++steps) {
            if (menu->activeAction() && menu->activeAction()->objectName() == entry)
                break;
            press(Qt::Key_Down);
        }
        if (!menu->activeAction() || menu->activeAction()->objectName() != entry || !menu->activeAction()->menu())
            return nullptr;
        QMenu* submenu = menu->activeAction()->menu();
        press(Qt::Key_Right);
        processEventsUntil([&] { return submenu->isVisible() && QApplication::activePopupWidget() == submenu; });
        return submenu->isVisible() ? submenu : nullptr;
    }

    // Whether the list marks the line the keyboard is on, so the learner sees which line Space or
    // Return acts on: the line painted with the keyboard on it differs from the same line painted
    // once the keyboard moved to the next line.
    static bool marksCurrentLine(QAbstractItemView* list)
    {
        const QModelIndex current = list->currentIndex();
        if (!current.isValid() || !list->hasFocus())
            return false;
        const QRect line = list->visualRect(current);
        const QImage on = list->viewport()->grab(line).toImage();
        const QModelIndex next = list->model()->index(current.row() + 1, 0, current.parent());
        if (!next.isValid())
            return false;
        list->selectionModel()->setCurrentIndex(next, QItemSelectionModel::NoUpdate);
        const QImage off = list->viewport()->grab(line).toImage();
        list->selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
        return on != off;
    }

    // The Book map by the keyboard: Escape empties the search; a section opened by Return is
    // buried and unburied from its sheet's Hold menu, the keyboard staying on Hold in the sheet
    // each time; Escape closes the sheet back to the section's line in the list, marked there.
    void holdASectionByTheKeyboard()
    {
        openBiology();
        click(QStringLiteral("plan.allSections"));
        waitFor(QStringLiteral("plan.bookMap"));
        const QStringList sections{"3.1 Cell structure", "3.2 Membranes", "3.3 Organelles", "3.4 Cell division"};
        type(QStringLiteral("bookMap.search"), QStringLiteral("membr"));
        EXPECT_TRUE(processEventsUntil([&] { return bookMapTitles() == QStringList{"3.2 Membranes"}; }, std::chrono::seconds(30)));
        press(Qt::Key_Escape);
        EXPECT_EQ(waitFor<QLineEdit>(QStringLiteral("bookMap.search"))->text(), QString()) << "Escape empties the search";
        EXPECT_TRUE(processEventsUntil([&] { return bookMapTitles() == sections; }, std::chrono::seconds(30)));
        EXPECT_EQ(focusName(), QStringLiteral("bookMap.search"));
        checkStep("a Book map search emptied by Escape");

        SorvelBookMapTree* tree = bookMapList();
        ASSERT_NE(tree, nullptr);
        tabTo(tree);
        const QModelIndex first = sectionRows(tree).first();
        for (int presses = 0; presses < 10 && tree->currentIndex() != first; ++presses)
            press(Qt::Key_Down);
        ASSERT_EQ(tree->currentIndex(), first);
        EXPECT_TRUE(marksCurrentLine(tree)) << "the line Return opens is marked";
        press(Qt::Key_Return);
        waitFor(QStringLiteral("map.sheet"));
        ASSERT_TRUE(tabUntil(QStringLiteral("map.action.hold")));
        const auto confirmation = [&] {
            auto* text = shown<QLabel>(QStringLiteral("map.hold.undoMessage"));
            return text ? text->text() : QString();
        };
        for (const char* entry : {"map.hold.bury.1", "map.hold.unbury"}) {
            const QString before = confirmation();
            press(Qt::Key_Return);
            QMenu* menu = waitFor<QMenu>(QStringLiteral("map.hold.menu"));
            ASSERT_NE(menu, nullptr);
            if (QString::fromLatin1(entry).startsWith(QLatin1String("map.hold.bury"))) {
                menu = openSubmenu(menu, QStringLiteral("map.hold.bury"));
                ASSERT_NE(menu, nullptr) << "no Bury submenu";
            }
            choose(menu, QString::fromLatin1(entry));
            EXPECT_TRUE(processEventsUntil([&] { return confirmation() != before && !confirmation().isEmpty(); },
                                           std::chrono::seconds(10)))
                << entry << " is confirmed";
            EXPECT_TRUE(processEventsUntil([&] { return focusName() == QStringLiteral("map.action.hold"); }))
                << "after " << entry << " the keyboard is on " << focusName().toStdString();
            checkStep(entry, {QStringLiteral("map.sheet.dialog")});
        }
        // A finish-by day set by the keyboard: confirmed, shown on the section's line, and the
        // keyboard back on Set a date; then cleared again.
        ASSERT_TRUE(tabUntil(QStringLiteral("map.action.date")));
        press(Qt::Key_Return);
        waitFor(QStringLiteral("map.date"));
        ASSERT_TRUE(tabUntil(QStringLiteral("map.date.save")));
        const QString beforeDate = confirmation();
        press(Qt::Key_Return);
        waitUntilGone(QStringLiteral("map.date"));
        EXPECT_TRUE(processEventsUntil([&] { return confirmation() != beforeDate && confirmation().contains(QStringLiteral("finish by")); },
                                       std::chrono::seconds(10)));
        const auto firstLine = [&] {
            SorvelBookMapTree* list = bookMapList();
            return list && !sectionRows(list).isEmpty() ? sectionRows(list).first().data(Qt::AccessibleDescriptionRole).toString()
                                                        : QString();
        };
        EXPECT_TRUE(processEventsUntil([&] { return firstLine().contains(QStringLiteral("By ")); })) << firstLine().toStdString();
        EXPECT_TRUE(processEventsUntil([&] { return focusName() == QStringLiteral("map.action.date"); }))
            << "after a date saved the keyboard is on " << focusName().toStdString();
        checkStep("a section's finish-by day", {QStringLiteral("map.sheet.dialog")});
        ASSERT_TRUE(tabUntil(QStringLiteral("map.action.hold")));
        press(Qt::Key_Return);
        choose(waitFor<QMenu>(QStringLiteral("map.hold.menu")), QStringLiteral("map.hold.clear"));
        EXPECT_TRUE(processEventsUntil([&] { return !firstLine().contains(QStringLiteral("By ")); })) << firstLine().toStdString();
        press(Qt::Key_Escape);
        waitUntilGone(QStringLiteral("map.sheet"));
        tree = bookMapList();
        ASSERT_NE(tree, nullptr);
        EXPECT_TRUE(processEventsUntil([&] { return QApplication::focusWidget() == tree; }))
            << "the sheet closes back to the list, not to " << focusName().toStdString();
        EXPECT_EQ(tree->currentIndex().data().toString(), sections.first()) << "on the section just acted on";
        EXPECT_TRUE(marksCurrentLine(tree));
        checkStep("the Book map after a section's sheet");
        press(Qt::Key_Tab);
        EXPECT_NE(focusName(), QStringLiteral("bookMap.search")) << "Tab goes on from the list";
        click(QStringLiteral("plan.backToToday"));
        waitFor(QStringLiteral("plan.nextTaskBar"));
    }

    // A focus's sections picked by the keyboard: Space on a file's arrow opens its sections with
    // the keyboard still on the arrow; Tab goes on into them; the line Space ticks is marked.
    void pickSectionsByTheKeyboard()
    {
        click(QStringLiteral("plan.focus.add"));
        waitFor(QStringLiteral("focus.editor"));
        const QString arrowName = waitForNameStartingWith(QStringLiteral("focus.editor.sections."));
        QWidget* arrow = waitFor(arrowName);
        tabTo(arrow);
        press(Qt::Key_Space);
        auto* browser = waitFor<SorvelBookMapBrowser>(QStringLiteral("bookMap.browser.focus.")
                                                      + arrowName.mid(QStringLiteral("focus.editor.sections.").size()));
        ASSERT_NE(browser, nullptr) << "Space opens the file's sections";
        EXPECT_TRUE(processEventsUntil([&] { return focusName() == arrowName; }))
            << "the keyboard stays on the arrow, not on " << focusName().toStdString();
        EXPECT_TRUE(processEventsUntil([&] { return QApplication::focusWidget() && ringedNow(QApplication::focusWidget()); }))
            << "ringed";
        checkStep("a file's sections opened by the keyboard");
        press(Qt::Key_Tab);
        EXPECT_TRUE(browser->isAncestorOf(QApplication::focusWidget())) << "Tab goes on into the sections, not to " << focusName().toStdString();
        SorvelBookMapTree* tree = browser->tree();
        ASSERT_TRUE(tabUntil(QStringLiteral("bookMap"), 10));
        ASSERT_EQ(QApplication::focusWidget(), tree);
        EXPECT_EQ(tree->currentIndex().data(SorvelBookMapItemModel::kindRole).toInt(), int(SorvelBookMapItemModel::Kind::row))
            << "Tab comes into the list on a line Space ticks";
        const QModelIndex first = sectionRows(tree).first();
        for (int presses = 0; presses < 10 && tree->currentIndex() != first; ++presses)
            press(Qt::Key_Down);
        ASSERT_EQ(tree->currentIndex(), first);
        EXPECT_TRUE(marksCurrentLine(tree)) << "the line Space ticks is marked";
        const QString before = textOf(QStringLiteral("bookMap.count"));
        press(Qt::Key_Space);
        EXPECT_TRUE(processEventsUntil([&] { return textOf(QStringLiteral("bookMap.count")) != before; })) << "Space ticks it";
        EXPECT_EQ(QApplication::focusWidget(), browser->tree()) << "on the list still";
        checkStep("a section ticked by the keyboard");
        click(QStringLiteral("focus.editor.cancel"));
        waitUntilGone(QStringLiteral("focus.editor"));
    }

    // A reading by the keyboard: Home and End keep to the task's pages (Ctrl+End goes to the
    // document's end); at the end of the range with pages jumped past, the screen says why Mark
    // done has not come, and which pages are still to see.
    void readATasksPagesByTheKeyboard()
    {
        openBiology();
        click(waitForNameStartingWith(QStringLiteral("plan.start.read_section.")));
        auto* reader = waitFor<PdfReaderView>(QStringLiteral("reader.pdf"));
        ASSERT_NE(reader, nullptr);
        ASSERT_TRUE(processEventsUntil([&] { return reader->currentPageIndex() == 45; }));
        reader->pagesWidget()->setFocus();
        press(Qt::Key_End);
        const qint64 last = reader->currentPageIndex();
        EXPECT_GT(last, 45) << "End goes to the reading's last page";
        EXPECT_LT(last, reader->pageCount() - 1) << "not to the document's";
        // Jumped to the last page, past the ones between: on to its end, where the finish line waits.
        for (int presses = 0; presses < 10; ++presses)
            QTest::keyClick(reader->pagesWidget(), Qt::Key_Down);
        press(Qt::Key_PageDown);
        waitUntilSettled();
        EXPECT_EQ(shown(QStringLiteral("reader.markDone")), nullptr) << "pages were jumped past";
        const QString hint = textOf(QStringLiteral("reader.finishHint.text"));
        EXPECT_TRUE(hint.startsWith(QStringLiteral("Mark done comes once every page of this reading has been on screen.")))
            << hint.toStdString();
        EXPECT_TRUE(hint.contains(QStringLiteral("47"))) << "names a page jumped past: " << hint.toStdString();
        checkStep("a reading's end with pages jumped past");
        press(Qt::Key_Home);
        EXPECT_EQ(reader->currentPageIndex(), 45) << "Home goes to the reading's first page";
        QTest::keyClick(reader->pagesWidget(), Qt::Key_End, Qt::ControlModifier);
        waitUntilSettled();
        EXPECT_EQ(reader->currentPageIndex(), reader->pageCount() - 1) << "Ctrl+End goes to the document's end";
        press(Qt::Key_Escape);
        waitUntilGone(QStringLiteral("reader.content"));
    }

    // Whether the control the keyboard is on comes into view, whole, as the learner's key reaches it.
    static bool keyboardInView()
    {
        const QPointer<QWidget> focus = QApplication::focusWidget();
        waitUntilSettled();
        return focus && !outOfItsViews(focus);
    }

    // The documents place by the keyboard in the smallest window: Tab past Generate brings what it
    // reaches into view; a new note starts in its Title; in the viewer the pages of My copy are one
    // Tab stop that keeps the reading place, Ctrl+F and "/" search, Down moves through the hits with
    // the ring, and Escape or Alt+Left go back to the file's Open.
    void useTheDocumentsByTheKeyboard()
    {
        root->resize(1080, 720);
        waitUntilSettled();
        click(QStringLiteral("subject.tab.documents"));
        waitFor(QStringLiteral("documents.file.demo-file-hash"));
        tabTo(waitFor(QStringLiteral("documents.guides.generate")));
        for (int presses = 0; presses < 3; ++presses) {
            press(Qt::Key_Tab);
            EXPECT_TRUE(keyboardInView()) << "Tab reaches " << describedWidget(QApplication::focusWidget()).toStdString()
                                          << " out of view";
            EXPECT_TRUE(ringedNow(QApplication::focusWidget())) << describedWidget(QApplication::focusWidget()).toStdString();
        }
        checkStep("the documents past Generate by the keyboard");

        tabTo(waitFor(QStringLiteral("documents.notes.new")));
        press(Qt::Key_Return);
        EXPECT_TRUE(processEventsUntil([&] { return focusName() == QStringLiteral("documents.editor.title"); }))
            << "a new note starts in its Title, not on " << focusName().toStdString();
        checkStep("a new note by the keyboard");
        // Escape that the note's fields leave unused goes back, as Back does.
        press(Qt::Key_Escape);
        EXPECT_TRUE(waitUntilGone(QStringLiteral("documents.editor"))) << "Escape leaves the new note";
        waitFor(QStringLiteral("documents.file.demo-file-hash"));

        const QString open = QStringLiteral("documents.file.open.demo-file-hash");
        tabTo(waitFor(open));
        press(Qt::Key_Return);
        auto* viewer = waitFor<PdfViewerView>(QStringLiteral("pdfViewer"));
        ASSERT_NE(viewer, nullptr);
        auto* mode = waitFor<SorvelSegmentedControl>(QStringLiteral("pdfViewer.mode"));
        clickOn(mode->segments()[1], mode->segments()[1]->rect().center());
        auto* copy = waitFor<OcrReaderView>(QStringLiteral("reader.myCopy"));
        ASSERT_NE(copy, nullptr);
        ASSERT_TRUE(processEventsUntil([&] { return copy->text().contains(QStringLiteral("readable")); }));
        // Read on a way, then Tab round from the top bar: the pages are one stop, the reading place stays.
        copy->setFocus(Qt::OtherFocusReason);
        press(Qt::Key_PageDown);
        press(Qt::Key_PageDown);
        auto* bar = copy->findChild<QScrollArea*>(QStringLiteral("reader.myCopy.scroll"))->verticalScrollBar();
        const int place = bar->value();
        EXPECT_GT(place, 0) << "the page keys move through My copy";
        tabTo(waitFor(QStringLiteral("pdfViewer.back")));
        EXPECT_TRUE(tabUntil(QStringLiteral("reader.myCopy"), 4)) << "the pages are a few Tabs from Back";
        EXPECT_EQ(bar->value(), place) << "Tab into the pages keeps the reading place";
        EXPECT_TRUE(ringedNow(copy));
        press(Qt::Key_Tab);
        EXPECT_EQ(focusName(), QStringLiteral("pdfViewer.tool.search")) << "Search follows the pages";
        checkStep("My copy's pages as one Tab stop");

        // Ctrl+F and "/" open the search; Down in its hits moves the ring from hit to hit.
        copy->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(copy, Qt::Key_F, Qt::ControlModifier);
        ASSERT_NE(waitFor(QStringLiteral("pdfViewer.search")), nullptr) << "Ctrl+F opens the search";
        EXPECT_EQ(focusName(), QStringLiteral("pdfViewer.search.field"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("page"));
        press(Qt::Key_Return);
        const QString hit = waitForNameStartingWith(QStringLiteral("pdfViewer.search.hit."));
        tabTo(waitFor(hit));
        press(Qt::Key_Down);
        EXPECT_NE(focusName(), hit) << "Down moves to the next hit";
        EXPECT_TRUE(focusName().startsWith(QStringLiteral("pdfViewer.search.hit."))) << focusName().toStdString();
        EXPECT_TRUE(QApplication::focusWidget() && ringedNow(QApplication::focusWidget())) << "with the ring";
        checkStep("the search hits by the keyboard");
        press(Qt::Key_Escape);
        waitUntilGone(QStringLiteral("pdfViewer.search"));
        copy->setFocus(Qt::OtherFocusReason);
        press(Qt::Key_Slash);
        ASSERT_NE(waitFor(QStringLiteral("pdfViewer.search")), nullptr) << "\"/\" opens the search";
        press(Qt::Key_Escape);
        waitUntilGone(QStringLiteral("pdfViewer.search"));

        // Escape leaves the viewer for the file's Open; Alt+Left as well.
        copy->setFocus(Qt::OtherFocusReason);
        press(Qt::Key_Escape);
        waitUntilGone(QStringLiteral("pdfViewer"));
        EXPECT_TRUE(processEventsUntil([&] { return focusName() == open; })) << "back on the file's Open, not on " << focusName().toStdString();
        checkStep("the documents after the viewer's Back");
        press(Qt::Key_Return);
        ASSERT_NE(waitFor(QStringLiteral("pdfViewer")), nullptr);
        const QString given = QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                                          + QStringLiteral(" ") + QLatin1String(QApplication::focusWidget()->metaObject()->className())
                                                          : QStringLiteral("nothing");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::AltModifier);
        SCOPED_TRACE("Alt+Left given to " + given.toStdString());
        waitUntilGone(QStringLiteral("pdfViewer"));
        EXPECT_TRUE(processEventsUntil([&] { return focusName() == open; })) << "Alt+Left goes back to the file's Open";
        root->resize(1360, 860);
        waitUntilSettled();
    }

    // The tutor's composer by the keyboard: "+" then "Add to context", and Escape closes the sheet
    // back to the composer, which takes what is typed next.
    void addToTheContextByTheKeyboard()
    {
        environment->handleIncomingURL(QUrl(QStringLiteral("sorvel://subjects/demo-set-1?tab=chat")));
        waitFor(QStringLiteral("chat.screen"));
        auto* field = waitFor<QPlainTextEdit>(QStringLiteral("chat.composer"));
        ASSERT_NE(field, nullptr);
        field->clear();
        tabTo(waitFor(QStringLiteral("chat.plus")));
        press(Qt::Key_Space);
        choose(waitFor<QMenu>(QStringLiteral("chat.plus.menu")), QStringLiteral("chat.plus.addContext"));
        ASSERT_NE(waitFor(QStringLiteral("chat.picker")), nullptr);
        press(Qt::Key_Escape);
        waitUntilGone(QStringLiteral("chat.picker"));
        EXPECT_TRUE(processEventsUntil([&] { return QApplication::focusWidget() == field; }))
            << "the composer has the keyboard again, not " << focusName().toStdString();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("a b"));
        waitUntilSettled();
        EXPECT_EQ(field->toPlainText(), QStringLiteral("a b")) << "what is typed goes into the composer";
        EXPECT_EQ(shown(QStringLiteral("chat.plus.menu")), nullptr) << "Space reopens no menu";
        checkStep("the composer after Add to context");
        field->clear();
        // A note added, then removed by the keyboard: the keyboard goes back to the question, not
        // to another pane.
        click(QStringLiteral("chat.plus"));
        clickMenuEntry(QStringLiteral("chat.plus.menu"), QStringLiteral("chat.plus.addContext"));
        click(QStringLiteral("chat.picker.note.doc-1"));
        waitUntilGone(QStringLiteral("chat.picker"));
        auto* remove = waitFor(QStringLiteral("chat.attachment.remove.0"));
        ASSERT_NE(remove, nullptr);
        remove->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Space);
        EXPECT_TRUE(processEventsUntil([&] { return !shown(QStringLiteral("chat.attachment.remove.0")) && QApplication::focusWidget() == field; }))
            << "the keyboard is on " << focusName().toStdString();
        checkStep("a context chip removed by the keyboard");
        click(QStringLiteral("subject.tab.home"));
        waitFor(QStringLiteral("plan.home"));
    }

    // The support conversation opened puts the keyboard on none of its controls: Return closes
    // nothing, and Tab starts at its first control.
    void openSupportByTheKeyboard()
    {
        SupportLauncherButton* launcher = mainView()->supportLauncher()->button();
        ASSERT_NE(launcher, nullptr);
        tabTo(launcher);
        press(Qt::Key_Return);
        ASSERT_NE(waitFor(QStringLiteral("app.supportSheet")), nullptr);
        waitFor(QStringLiteral("support.draft"));
        EXPECT_NE(focusName(), QStringLiteral("support.close")) << "the conversation does not open on Close";
        press(Qt::Key_Return);
        waitUntilSettled();
        EXPECT_NE(shown(QStringLiteral("app.supportSheet")), nullptr) << "Return does not close the conversation";
        checkStep("support opened by the keyboard", {QStringLiteral("app.supportSheet")});
        press(Qt::Key_Escape);
        waitUntilGone(QStringLiteral("app.supportSheet"));
    }

    // A subject moved into a folder and back by the keyboard from the library's context menu
    // (Shift+F10): the keyboard stays on the subject's row wherever the row goes. Escape empties
    // the library's search.
    // The card list holding the keyboard is on one of its cards, its ring round that row, not round
    // the whole list with Down needed to reach the first.
    void expectTheCardListOnARow()
    {
        waitUntilSettled();
        auto* rows = shown<FlashcardRowList>(QStringLiteral("flashcards.list.rows"));
        ASSERT_NE(rows, nullptr);
        EXPECT_TRUE(rows->focusedKey().has_value()) << "the card list holds the keyboard on no card";
    }

    void moveASubjectByTheKeyboard()
    {
        // From a row the search is to leave out.
        tabTo(waitFor(QStringLiteral("library.row.subject:demo-set-3"))->findChild<QWidget*>(QStringLiteral("library.title")));
        type(QStringLiteral("library.search"), QStringLiteral("chem"));
        EXPECT_TRUE(processEventsUntil([&] { return !shown(QStringLiteral("library.row.subject:demo-set-3")); }));
        // The row the search left out was the rows' Tab stop: Tab from the search still walks
        // through New folder into the rows it found, not past them.
        press(Qt::Key_Tab);
        EXPECT_EQ(focusName(), QStringLiteral("library.newFolder"));
        press(Qt::Key_Tab);
        EXPECT_EQ(focusName(), QStringLiteral("library.title")) << "Tab from the library's search passed its rows by";
        tabTo(waitFor(QStringLiteral("library.search")));
        press(Qt::Key_Escape);
        auto* search = waitFor<QLineEdit>(QStringLiteral("library.search"));
        EXPECT_EQ(search->text(), QString()) << "Escape empties the search";
        EXPECT_NE(waitFor(QStringLiteral("library.row.subject:demo-set-3")), nullptr);
        // Its clear button fades out.
        processEventsUntil([&] {
            const auto buttons = search->findChildren<QToolButton*>();
            return std::none_of(buttons.cbegin(), buttons.cend(), [](const QToolButton* button) { return button->isVisible(); });
        });
        const QString row = QStringLiteral("library.row.subject:demo-set-2");
        const auto onTheRow = [&] {
            QWidget* focus = QApplication::focusWidget();
            return focus && focus->objectName() == QStringLiteral("library.title") && focus->parentWidget()
                   && focus->parentWidget()->objectName() == row && focus->isVisible();
        };
        const auto inScience = [&] {
            QWidget* subject = shown(row);
            QWidget* unfiled = shown(QStringLiteral("library.row.unfiled"));
            return subject && unfiled && subject->y() < unfiled->y();
        };
        for (const auto& [target, there] : {std::pair{"library.menu.moveTo.demo-folder", true}, {"library.menu.moveTo.top", false}}) {
            QWidget* title = waitFor(row)->findChild<QWidget*>(QStringLiteral("library.title"));
            tabTo(title);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10, Qt::ShiftModifier);
            waitUntilSettled();
            QMenu* targets = openSubmenu(waitFor<QMenu>(QStringLiteral("library.menu")), QStringLiteral("library.menu.moveTo"));
            ASSERT_NE(targets, nullptr) << "Shift+F10 opens the row's menu, with Move to";
            choose(targets, QString::fromLatin1(target));
            EXPECT_TRUE(processEventsUntil([&] { return inScience() == there; })) << target;
            EXPECT_TRUE(processEventsUntil(onTheRow)) << "after " << target << " the keyboard is on " << focusName().toStdString();
            // Wherever its new place lies in the tree, below the sidebar's fold too.
            waitUntilSettled();
            if (QWidget* focus = QApplication::focusWidget())
                EXPECT_FALSE(outOfItsViews(focus)) << "after " << target << " the subject holding the keyboard is out of view";
            checkStep(there ? "a subject moved into a folder by the keyboard" : "a subject moved back by the keyboard");
        }
    }

    // A folder made by the keyboard from the library's "+": its name field takes what is typed,
    // and Return makes it and leaves the keyboard on the new folder's name wherever it sorts.
    void makeAFolderByTheKeyboard()
    {
        tabTo(waitFor(QStringLiteral("library.newFolder")));
        press(Qt::Key_Space);
        auto* field = waitFor<QLineEdit>(QStringLiteral("library.folderEditor"));
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(processEventsUntil([&] { return field->hasFocus(); })) << "the keyboard is on " << focusName().toStdString();
        const QString name = QStringLiteral("Week one");
        QTest::keyClicks(field, name);
        press(Qt::Key_Return);
        const auto onTheFolder = [&] {
            auto* title = qobject_cast<SorvelButton*>(QApplication::focusWidget());
            return title && title->objectName() == QStringLiteral("library.title") && title->text() == name
                   && title->parentWidget()->objectName().startsWith(QStringLiteral("library.row.folder:"));
        };
        EXPECT_TRUE(processEventsUntil(onTheFolder)) << "the keyboard is on " << focusName().toStdString();
        checkStep("a folder made by the keyboard");
    }

    // A folder deleted and its notice dismissed, by the keyboard from the library: the keyboard
    // stays in the library, on a row in the folder's place, then on a row again.
    void deleteAFolderByTheKeyboard()
    {
        QWidget* library = waitFor(QStringLiteral("nav.library"));
        ASSERT_NE(library, nullptr);
        const auto inTheLibrary = [&] {
            QWidget* focus = QApplication::focusWidget();
            return focus && library->isAncestorOf(focus) && focus->isVisible();
        };
        SorvelButton* made = nullptr;
        for (auto* title : library->findChildren<SorvelButton*>(QStringLiteral("library.title")))
            if (title->isVisible() && title->text() == QStringLiteral("Week one"))
                made = title;
        ASSERT_NE(made, nullptr) << "the folder made by the keyboard";
        const QString folderRow = made->parentWidget()->objectName();
        // The sidebar's foot keeps no room for a notice that is not there, and the notice coming
        // and going moves none of the foot's entries.
        QWidget* foot = waitFor(QStringLiteral("nav.menu.foot"));
        QWidget* chatSettings = waitFor(QStringLiteral("nav.chatSettings"));
        ASSERT_TRUE(foot && chatSettings);
        EXPECT_EQ(chatSettings->mapTo(foot, QPoint()).y(), foot->layout()->contentsMargins().top())
            << "an empty band above Chat Settings";
        const QPoint chatSettingsAt = chatSettings->mapToGlobal(QPoint());
        tabTo(made);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10, Qt::ShiftModifier);
        waitUntilSettled();
        choose(waitFor<QMenu>(QStringLiteral("library.menu")), QStringLiteral("library.menu.delete"));
        auto* confirm = waitFor<QAbstractButton>(QStringLiteral("library.deleteFolder.confirm"));
        ASSERT_NE(confirm, nullptr);
        tabTo(confirm);
        press(Qt::Key_Space);
        EXPECT_TRUE(processEventsUntil([&] { return shown(folderRow) == nullptr && inTheLibrary(); }))
            << "after the delete the keyboard is on " << focusName().toStdString();
        auto* dismiss = waitFor<QAbstractButton>(QStringLiteral("library.notice.dismiss"));
        ASSERT_NE(dismiss, nullptr);
        // The notice goes by itself after a while; the learner who wants it gone sooner reaches its
        // dismiss by Tab from the row, and it waits while the keyboard is on it.
        QPointer<QWidget> cameFrom;
        for (int presses = 0; presses < 5 && focusName() != dismiss->objectName(); ++presses) {
            cameFrom = QApplication::focusWidget();
            press(Qt::Key_Tab);
        }
        ASSERT_EQ(focusName(), dismiss->objectName()) << "Tab from the row leaves the keyboard on " << focusName().toStdString();
        // Read whole wherever the list stands scrolled, at any window size.
        QWidget* notice = shown(QStringLiteral("library.notice"));
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(notice->visibleRegion(), QRegion(notice->rect())) << "the notice lies partly out of view";
        EXPECT_EQ(chatSettings->mapToGlobal(QPoint()), chatSettingsAt) << "the notice moved Chat Settings";
        checkStep("a folder deleted by the keyboard");
        ASSERT_TRUE(shown(QStringLiteral("library.notice.dismiss"))) << "the notice went with the keyboard on it";
        ASSERT_EQ(QApplication::focusWidget(), dismiss) << "the keyboard is on " << focusName().toStdString();
        press(Qt::Key_Space);
        EXPECT_TRUE(processEventsUntil([&] { return !shown(QStringLiteral("library.notice")) && inTheLibrary(); }))
            << "after the notice the keyboard is on " << focusName().toStdString();
        // Back where the Tab to it came from, as Shift+Tab would take it.
        EXPECT_TRUE(cameFrom && QApplication::focusWidget() == cameFrom.data())
            << "after the notice the keyboard is on " << (QApplication::focusWidget() ? describedWidget(QApplication::focusWidget()) : QStringLiteral("nothing")).toStdString();
        waitUntilSettled();
        EXPECT_EQ(chatSettings->mapToGlobal(QPoint()), chatSettingsAt) << "the notice going moved Chat Settings";
        checkStep("a library notice dismissed by the keyboard");
    }

    // Every step of the demo session's walk, in order; it stops at the first that fails fatally.
    void walkEveryScreen();
    using Step = void (DemoTour::*)();
    // The steps of that walk, for the checks that walk them their own way.
    static QList<std::pair<const char*, Step>> everyStep();
    // The parts a step is made of, in order; none for a step of one piece.
    static QList<std::pair<const char*, Step>> partsOf(Step step)
    {
        if (step == &DemoTour::visitTheOtherPlaces)
            return theOtherPlaces();
        if (step == &DemoTour::visitTheDocumentsPlace)
            return theDocumentsPlace();
        return {};
    }

    void signOut()
    {
        session->reportsSignOut = true;
        // What the session kept unsent for its next screens (a half question the walk left in a
        // chat) goes with it: Sign Out asks first, and Discard signs out.
        SessionScope* scope = environment->sessionScope().get();
        const bool keptTyping = scope->featureDependencyFactory()->drafts()->holdsTyping()
                                || !scope->supportViewModel().draft().trimmed().isEmpty();
        click(QStringLiteral("nav.signOut"));
        EXPECT_TRUE(processEventsUntil([&] { return shown(QStringLiteral("app.leaveUnsaved")) || shown(QStringLiteral("auth.demo")); }));
        EXPECT_EQ(shown(QStringLiteral("app.leaveUnsaved")) != nullptr, keptTyping) << "asked exactly when the session kept typing";
        if (shown(QStringLiteral("app.leaveUnsaved"))) {
            checkStep("Sign Out over typing the session kept", {QStringLiteral("app.leaveUnsaved")});
            click(QStringLiteral("app.leaveUnsaved.confirm"));
        }
        waitFor(QStringLiteral("auth.demo"));
        waitUntilSettled();
        // The sign-in opens on no control, whatever held the keyboard as the session ended.
        const QWidget* focus = QApplication::focusWidget();
        EXPECT_TRUE(!focus || !(focus->focusPolicy() & Qt::TabFocus))
            << "the sign-in opened on " << describedWidget(focus).toStdString();
        checkStep("signed out");
    }

    // Quitting after the walk: the window and its session go, every worker job ends, and it all
    // takes well under a second. (The application's last signal is not sent here: the web engine
    // ends for good at it, and the tests after this one still use it; the writes it flushes have
    // tests of their own.)
    void quitWellUnderASecond()
    {
        QElapsedTimer quit;
        quit.start();
        root.reset();
        EXPECT_TRUE(detail::endPoolJobsForQuit(quitJobWait)) << "a worker job still runs";
        EXPECT_LT(quit.elapsed(), 800);
    }

    // Every file below `folder`, by its path there, in order.
    static QStringList filesIn(const QString& folder)
    {
        QStringList files;
        for (QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
            files << QDir(folder).relativeFilePath(it.next());
        files.sort();
        return files;
    }

    // The window the walk is made in, and goes back to after a step in a smaller one: the
    // program's first size (DemoTourSmallWindow: its smallest).
    QSize tourSize{1360, 860};
    MessageTrap trap;
    QTemporaryDir picked;
    std::shared_ptr<PickedFiles> chooser = std::make_shared<PickedFiles>();
    ManualAppStateSource appState;
    std::unique_ptr<StrayWindows> strayWindows;
    std::unique_ptr<SorvelAppRootView> root;
};

// The demo session started with "-ui-testing-onboarding": onboarding comes before the main window.
class DemoOnboardingTour : public DemoTour {
protected:
    DemoOnboardingTour() { launchArguments << QStringLiteral("-ui-testing-onboarding"); }

    void tap(const QString& name)
    {
        clock->advance(std::chrono::seconds(1)); // past the flow's guard against double clicks
        click(name);
    }

    // Continue pressed by the keyboard: the next step comes with the keyboard in it, on a control
    // the learner sees, even when its own Continue starts off (nothing chosen there yet); not on the
    // footer as a whole, with the next Tab on Back.
    void continueByTheKeyboard(const QString& step)
    {
        auto* next = waitFor<QAbstractButton>(QStringLiteral("onboarding.continue"));
        ASSERT_NE(next, nullptr);
        clock->advance(std::chrono::seconds(1)); // past the flow's guard against double clicks
        KeyboardConventions::giveKeyboardWithRing(next);
        press(Qt::Key_Space);
        QWidget* shownStep = waitFor(step);
        ASSERT_NE(shownStep, nullptr);
        waitUntilSettled();
        QWidget* focus = QApplication::focusWidget();
        EXPECT_TRUE(focus && shownStep->isAncestorOf(focus) && (focus->focusPolicy() & Qt::TabFocus))
            << "the keyboard is on " << focusName().toStdString();
        EXPECT_NE(focusName(), QStringLiteral("onboarding.footer"));
    }

    using Step = void (DemoOnboardingTour::*)();
    void walk(std::initializer_list<std::pair<const char*, Step>> steps) { walkTheSteps(*this, steps); }

    // The two ways through onboarding, step by step.
    void walkWithoutAPdf();
    void walkWithAPdf();

public:
    void enterOnboarding()
    {
        session->assign(AuthSessionState::signedOut());
        click(QStringLiteral("auth.demo"));
        waitFor(QStringLiteral("onboarding.materials"));
        EXPECT_EQ(textOf(QStringLiteral("onboarding.stepCount")), QStringLiteral("Step 1 of 4"));
        checkStep("the materials step");
    }

    // No PDF yet, an exam named, its date and the daily time by the keyboard.
    void setAGoalWithoutMaterials()
    {
        tap(QStringLiteral("onboarding.materials.noPdf"));
        waitFor(QStringLiteral("onboarding.track"));
        // Without a PDF the way is the goal and the reminders: the count is of those two.
        EXPECT_EQ(textOf(QStringLiteral("onboarding.stepCount")), QStringLiteral("Step 1 of 2"));
        type(QStringLiteral("onboarding.examName"), QStringLiteral("Biology"));
        // "No PDF yet" proposes an exam a month ahead: the calendar shows inline; a day later by keys.
        reveal(QStringLiteral("onboarding.goalDate.calendar"));
        auto* calendar = waitFor<QCalendarWidget>(QStringLiteral("onboarding.goalDate.calendar"));
        ASSERT_NE(calendar, nullptr);
        const QDate proposed = calendar->selectedDate();
        calendar->setFocus();
        press(Qt::Key_Right);
        EXPECT_EQ(calendar->selectedDate(), proposed.addDays(1));
        reveal(QStringLiteral("onboarding.dailyTime"));
        auto* daily = waitFor<DailyStudyTimeControl>(QStringLiteral("onboarding.dailyTime"));
        ASSERT_NE(daily, nullptr);
        // The chosen segment is the control's one Tab stop; the arrows choose another.
        const auto segments = daily->picker()->findChildren<QAbstractButton*>();
        ASSERT_GE(segments.size(), 3);
        daily->picker()->segments().first()->click();
        daily->picker()->segments().first()->setFocus();
        press(Qt::Key_Right);
        press(Qt::Key_Right);
        EXPECT_EQ(daily->picker()->selectedIndex(), 2) << "the arrows choose the daily time";
        checkStep("the goal step");
        EXPECT_EQ(waitFor<QAbstractButton>(QStringLiteral("onboarding.continue"))->text(), QStringLiteral("Set up Biology"));
    }

    // The wheel over the goal's inline calendar scrolls the step and leaves the calendar's month.
    void turnTheWheelOverTheGoalCalendar()
    {
        reveal(QStringLiteral("onboarding.goalDate.calendar"));
        auto* calendar = waitFor<QCalendarWidget>(QStringLiteral("onboarding.goalDate.calendar"));
        ASSERT_NE(calendar, nullptr);
        QScrollArea* step = nullptr;
        for (QWidget* up = calendar->parentWidget(); up && !step; up = up->parentWidget())
            step = qobject_cast<QScrollArea*>(up);
        ASSERT_NE(step, nullptr);
        const int month = calendar->monthShown();
        const int scrolled = step->verticalScrollBar()->value();
        QWidget* days = calendar->findChild<QAbstractItemView*>()->viewport();
        const QPointF at = days->rect().center();
        for (int notch = 0; notch < 3; ++notch) {
            QWheelEvent wheel(at, days->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(days, &wheel);
        }
        waitUntilSettled();
        EXPECT_EQ(calendar->monthShown(), month);
        EXPECT_NE(step->verticalScrollBar()->value(), scrolled) << "the step scrolled";
        checkStep("the wheel over the goal calendar");
    }

    // The demo has no push reminders: the day shows as e-mails at the default hour, and the
    // primary button alone finishes onboarding.
    void meetTheReminders()
    {
        tap(QStringLiteral("onboarding.continue"));
        waitFor(QStringLiteral("onboarding.reminders"));
        EXPECT_EQ(textOf(QStringLiteral("onboarding.reminders.time")), QStringLiteral("13:00"));
        EXPECT_EQ(textOf(QStringLiteral("onboarding.reminders.email")), QStringLiteral("Next in Biology: your next task"));
        EXPECT_EQ(shown(QStringLiteral("onboarding.reminders.skip")), nullptr);
        // Where onboarding ends, the demo says what of the answers it does not keep.
        EXPECT_EQ(textOf(QStringLiteral("onboarding.reminders.demoNote")),
                  QStringLiteral("The demo opens its own sample subjects. It keeps the daily time you chose, "
                                 "not the subject, exam or files you named here."));
        checkStep("the reminders step");
    }

    void finishOnboarding()
    {
        tap(QStringLiteral("onboarding.reminders.primary"));
        waitFor(QStringLiteral("nav.menu"));
        waitUntilGone(QStringLiteral("onboarding"));
        checkStep("the main window after onboarding");
    }

    // A PDF from disk: its row and progress, then Continue to the readings step and its focus picker.
    void prepareAPdf()
    {
        const QString pdf = picked.filePath(QStringLiteral("chapter-1.pdf"));
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n");
        file.close();
        // Said before a PDF is sent: what the demo does with it.
        EXPECT_EQ(textOf(QStringLiteral("onboarding.materials.pdfNote")),
                  QStringLiteral("The demo doesn't read the PDFs you add: each one stands for its sample, Demo.pdf, which is ready at once."));
        chooser->files = {QUrl::fromLocalFile(pdf)};
        tap(QStringLiteral("onboarding.materials.choose"));
        waitFor(QStringLiteral("onboarding.materials.panel"));
        // Ready at once, as the note said, never queued for good.
        EXPECT_TRUE(processEventsUntil([&] {
            auto* detail = shown<QWidget>(QStringLiteral("preparation.row"));
            return detail && detail->findChild<QWidget*>(QStringLiteral("preparation.status"))
                   && textOf(QStringLiteral("preparation.status")) == QStringLiteral("Your file is ready");
        })) << textOf(QStringLiteral("preparation.status")).toStdString() << " · "
            << textOf(QStringLiteral("preparation.detail")).toStdString();
        checkStep("the preparation panel");
        // Every step of the preparation, above the footer, then folded again.
        click(QStringLiteral("preparation.toggleSteps"));
        EXPECT_TRUE(processEventsUntil([&] {
            auto* toggle = shown<SorvelButton>(QStringLiteral("preparation.toggleSteps"));
            return toggle && toggle->text() == QStringLiteral("Hide steps");
        }));
        // The clicked toggle, drawn again as "Hide steps", keeps the keyboard, with no ring.
        EXPECT_TRUE(processEventsUntil([&] { return QApplication::focusWidget() == shown<QWidget>(QStringLiteral("preparation.toggleSteps")); }))
            << "the keyboard on " << describedWidget(QApplication::focusWidget()).toStdString();
        EXPECT_EQ(KeyboardConventions::ringedControl(), nullptr)
            << "a ring round " << describedWidget(KeyboardConventions::ringedControl()).toStdString() << " after a click";
        // The objectives are the sample's, written already: the step is done, with no Retry that
        // could only fail.
        EXPECT_TRUE(processEventsUntil([&] { return textOf(QStringLiteral("preparation.step.objectives.status")) == "Done"; }))
            << textOf(QStringLiteral("preparation.step.objectives.status")).toStdString();
        EXPECT_EQ(shown<QWidget>(QStringLiteral("upload.objectives.retry")), nullptr);
        checkStep("every step of the preparation");
        click(QStringLiteral("preparation.toggleSteps"));
        // Folded, the row lists the sample's sections the objectives were written for.
        EXPECT_TRUE(processEventsUntil([&] { return shown<QWidget>(QStringLiteral("preparation.section.demo-unit-2")) != nullptr; }))
            << "the sample's sections";
    }

    // A PDF chosen by the keyboard whose copy fails on a full disk: the sentence says why, and the
    // keyboard is on "Choose PDFs" again, so the next Space chooses again rather than pressing the
    // "No PDF yet" beside it, which would move on without materials.
    void failACopyOnAFullDisk()
    {
        const QString pdf = picked.filePath(QStringLiteral("real450.pdf"));
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n");
        file.resize(200'000);
        file.close();
        chooser->files = {QUrl::fromLocalFile(pdf)};
        auto* choose = waitFor<QAbstractButton>(QStringLiteral("onboarding.materials.choose"));
        ASSERT_NE(choose, nullptr);
        choose->setFocus(Qt::TabFocusReason);
        const int openings = chooser->openings;
        {
            const FileSizeLimit fullVolume(64 * 1024);
            press(Qt::Key_Space);
            EXPECT_TRUE(processEventsUntil([&] {
                return textOf(QStringLiteral("onboarding.materials.preparationErrorLine"))
                       == QStringLiteral("Sorvel could not copy real450.pdf: the disk is full. Free some space and try again.");
            })) << textOf(QStringLiteral("onboarding.materials.preparationErrorLine")).toStdString();
            waitUntilSettled();
        }
        checkStep("a copy that failed on a full disk");
        EXPECT_EQ(chooser->openings, openings + 1);
        EXPECT_EQ(focusName(), QStringLiteral("onboarding.materials.choose")) << "the keyboard moved past Choose PDFs";
        chooser->files.clear(); // the dialog cancelled this time
        press(Qt::Key_Space);
        EXPECT_EQ(chooser->openings, openings + 2) << "the next Space chose again";
        EXPECT_EQ(shown(QStringLiteral("onboarding.track")), nullptr) << "the next Space started without materials";
        EXPECT_NE(shown(QStringLiteral("onboarding.materials.choose")), nullptr);
        checkStep("the materials step after a failed copy");
    }

    // Four PDFs at once: each is sent and listed, so the batch lets the learner go on.
    void prepareFourPdfs()
    {
        QList<QUrl> files;
        for (int chapter = 1; chapter <= 4; ++chapter) {
            const QString pdf = picked.filePath(QStringLiteral("chapter-%1.pdf").arg(chapter));
            QFile file(pdf);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("%PDF-1.4\n%" + QByteArray::number(chapter) + "\n");
            file.close();
            files << QUrl::fromLocalFile(pdf);
        }
        chooser->files = files;
        tap(QStringLiteral("onboarding.materials.choose"));
        waitFor(QStringLiteral("onboarding.materials.panel"));
        checkStep("four PDFs in the preparation panel");
    }

    void readTheReadingsStep()
    {
        // The preparation watch looks again every 2 s of the clock.
        EXPECT_TRUE(processEventsUntil([&] {
            clock->advance(std::chrono::seconds(2));
            auto* next = shown<QAbstractButton>(QStringLiteral("onboarding.continue"));
            return next && next->isEnabled();
        })) << textOf(QStringLiteral("onboarding.message")).toStdString();
        continueByTheKeyboard(QStringLiteral("onboarding.readings"));
        checkStep("the readings step");
    }

    // The exam date from the sheet by the keyboard; then what the learner is on now.
    void chooseTheExamDate()
    {
        click(QStringLiteral("onboarding.goalDate.choose"));
        auto* calendar = waitFor<QCalendarWidget>(QStringLiteral("onboarding.goalDate.sheetCalendar"));
        ASSERT_NE(calendar, nullptr);
        checkStep("the exam date sheet", {QStringLiteral("onboarding.goalDate.sheet")});
        for (int week = 0; week < 4; ++week)
            press(Qt::Key_Down);
        click(QStringLiteral("onboarding.goalDate.done"));
        waitUntilGone(QStringLiteral("onboarding.goalDate.sheet"));
        reveal(QStringLiteral("onboarding.currentFocus"));
        checkStep("the current focus");
    }

    void reachTheRemindersFromTheGoal()
    {
        continueByTheKeyboard(QStringLiteral("onboarding.track"));
        checkStep("the goal step after the readings");
        auto* track = root->findChild<TrackStepView*>();
        ASSERT_NE(track, nullptr);
        OnboardingChoiceCard* exam = track->trackChips()->chips().value(1);
        ASSERT_NE(exam, nullptr);
        // Chosen by the keyboard: the cards lose their second lines, the keyboard stays on the card,
        // and a second Space chooses it again rather than signing out.
        exam->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Space);
        EXPECT_EQ(QApplication::focusWidget(), exam) << "the keyboard is on "
            << (QApplication::focusWidget() ? describedWidget(QApplication::focusWidget()).toStdString() : std::string("nothing"));
        press(Qt::Key_Space);
        ASSERT_NE(shown(QStringLiteral("onboarding.track")), nullptr) << "a second Space left the goal step";
        EXPECT_TRUE(exam->isChecked());
        type(QStringLiteral("onboarding.examName"), QStringLiteral("Cell biology"));
        // Return ends the typing and the keyboard goes on to the next control as the learner reads
        // them (with nothing after the field in the step, the footer's first), not out of sight with
        // the next Tab on the header's Sign out.
        {
            auto* field = waitFor<QLineEdit>(QStringLiteral("onboarding.examName"));
            ASSERT_NE(field, nullptr);
            field->setFocus(Qt::TabFocusReason);
            press(Qt::Key_Return);
            QWidget* focus = QApplication::focusWidget();
            QWidget* footer = shown(QStringLiteral("onboarding.footer"));
            EXPECT_TRUE(focus && focus != field && (track->isAncestorOf(focus) || (footer && footer->isAncestorOf(focus))))
                << "the keyboard is on " << focusName().toStdString();
            EXPECT_TRUE(focus && KeyboardConventions::hasRing(focus));
            EXPECT_EQ(field->text(), QStringLiteral("Cell biology"));
        }
        checkStep("the goal of an exam");
        tap(QStringLiteral("onboarding.continue"));
        waitFor(QStringLiteral("onboarding.reminders"));
        checkStep("the reminders after the readings");
        tap(QStringLiteral("onboarding.reminders.primary"));
        waitFor(QStringLiteral("nav.menu"));
        checkStep("the main window after onboarding with a PDF");
    }
};

} // namespace

TEST_F(DemoOnboardingTour, NoPdfYetTheGoalAndTheRemindersOpenTheMainWindow)
{
    walkWithoutAPdf();
}

TEST_F(DemoOnboardingTour, APdfFromDiskLeadsThroughTheReadingsAndTheGoalToTheMainWindow)
{
    walkWithAPdf();
}

void DemoOnboardingTour::walkWithoutAPdf()
{
    walk({
        {"the materials step", &DemoOnboardingTour::enterOnboarding},
        {"the goal step", &DemoOnboardingTour::setAGoalWithoutMaterials},
        {"the wheel over the goal calendar", &DemoOnboardingTour::turnTheWheelOverTheGoalCalendar},
        {"the reminders step", &DemoOnboardingTour::meetTheReminders},
        {"the main window", &DemoOnboardingTour::finishOnboarding},
    });
}

void DemoOnboardingTour::walkWithAPdf()
{
    walk({
        {"the materials step", &DemoOnboardingTour::enterOnboarding},
        {"a copy that failed on a full disk", &DemoOnboardingTour::failACopyOnAFullDisk},
        {"the preparation panel", &DemoOnboardingTour::prepareAPdf},
        {"the readings step", &DemoOnboardingTour::readTheReadingsStep},
        {"the exam date", &DemoOnboardingTour::chooseTheExamDate},
        {"the goal and the reminders", &DemoOnboardingTour::reachTheRemindersFromTheGoal},
    });
}

// Onboarding's first step with a PDF being prepared, then a quit: well under a second.
TEST_F(DemoOnboardingTour, AQuitWhileAPdfIsPreparedEndsEveryWorkerJob)
{
    walk({
        {"onboarding", &DemoOnboardingTour::enterOnboarding},
        {"a PDF", &DemoOnboardingTour::prepareAPdf},
        {"quit", &DemoOnboardingTour::quitWellUnderASecond},
    });
}

// A PDF picked in onboarding, then Sign Out (Shift+Ctrl+Q): its copy and the session's keys go with
// the session, and the next demo's onboarding begins without it.
TEST_F(DemoOnboardingTour, APdfPickedAndSignedOutFromGoesWithTheSession)
{
    const QStringList keysBefore = preferences.store()->keysWithPrefix(QString());
    const QStringList filesBefore = filesIn(caches.path());
    walk({
        {"the materials step", &DemoOnboardingTour::enterOnboarding},
        {"the preparation panel", &DemoOnboardingTour::prepareAPdf},
    });
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_NE(filesIn(caches.path()), filesBefore) << "the picked PDF is staged";
    session->reportsSignOut = true;
    QTest::keyClick(root->windowHandle(), Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_NE(waitFor(QStringLiteral("auth.demo")), nullptr) << "Shift+Ctrl+Q signs out";
    const QStringList keysAfter = preferences.store()->keysWithPrefix(QString());
    EXPECT_EQ(QSet<QString>(keysAfter.cbegin(), keysAfter.cend()), QSet<QString>(keysBefore.cbegin(), keysBefore.cend()));
    EXPECT_EQ(filesIn(caches.path()), filesBefore);
    click(QStringLiteral("auth.demo"));
    ASSERT_NE(waitFor(QStringLiteral("onboarding.materials")), nullptr);
    waitUntilSettled();
    EXPECT_EQ(shown(QStringLiteral("onboarding.materials.panel")), nullptr) << "the last session's PDF came back";
}

TEST_F(DemoOnboardingTour, FourPdfsAtOnceLeadOnToTheReadings)
{
    walk({
        {"the materials step", &DemoOnboardingTour::enterOnboarding},
        {"four PDFs", &DemoOnboardingTour::prepareFourPdfs},
        {"the readings step", &DemoOnboardingTour::readTheReadingsStep},
    });
}

TEST_F(DemoTour, EveryScreenOfTheDemoSessionOpensAndClosesCleanly)
{
    const QStringList keysBefore = preferences.store()->keysWithPrefix(QString());
    const QStringList filesBefore = filesIn(caches.path());
    walkEveryScreen();
    // Nothing of the session outlives its sign-out: no key of its own in the app's preferences (a
    // reading's timer, the planner home read last) and no file in the app's folders (onboarding's
    // copies).
    if (!HasFatalFailure()) {
        const QStringList keysAfter = preferences.store()->keysWithPrefix(QString());
        EXPECT_EQ(QSet<QString>(keysAfter.cbegin(), keysAfter.cend()), QSet<QString>(keysBefore.cbegin(), keysBefore.cend()));
        EXPECT_EQ(filesIn(caches.path()), filesBefore);
    }
    // Signed out at the end of it all, as a learner who then quits.
    if (!HasFatalFailure())
        quitWellUnderASecond();
}

TEST_F(DemoTour, AChatDraftBesideTheDocumentsOutlivesAVisitToAnotherPlace)
{
    walkTheSteps<DemoTour>(*this, {{"enter the demo", &DemoTour::enterTheDemo},
                                   {"Biology 101", &DemoTour::openBiology},
                                   {"a draft across a tab switch", &DemoTour::keepADraftAcrossATabSwitch}});
}

TEST_F(DemoTour, ChatDraftsOutliveLeavingTheSubject)
{
    walkTheSteps<DemoTour>(*this, {{"enter the demo", &DemoTour::enterTheDemo},
                                   {"Biology 101", &DemoTour::openBiology},
                                   {"drafts across leaving the subject", &DemoTour::keepDraftsAcrossLeavingTheSubject}});
}

TEST_F(DemoTour, AQuizHelpQuestionOutlivesLeavingTheQuiz)
{
    walkTheSteps<DemoTour>(*this, {{"enter the demo", &DemoTour::enterTheDemo},
                                   {"Biology 101", &DemoTour::openBiology},
                                   {"a help question across leaving the quiz", &DemoTour::keepAQuizHelpQuestionAcrossLeavingTheQuiz}});
}

TEST_F(DemoTour, AQuizsAskAIClosedByTheKeyboardGivesItBackToAskAI)
{
    walkTheSteps<DemoTour>(*this, {{"enter the demo", &DemoTour::enterTheDemo},
                                   {"Biology 101", &DemoTour::openBiology},
                                   {"a quiz's Ask AI closed by the keyboard", &DemoTour::closeAQuizsHelpByTheKeyboard}});
}

TEST_F(DemoTour, ALongSubjectNameIsCutInTheSidebarNotWideningIt)
{
    walkTheSteps<DemoTour>(*this, {{"enter the demo", &DemoTour::enterTheDemo},
                                   {"a subject with a long name", &DemoTour::makeASubjectWithALongName}});
}

TEST_F(DemoTour, AReplyInAQuizsHelpChatOffersNoPlaceItCannotOpen)
{
    walkTheSteps<DemoTour>(*this, {{"enter the demo", &DemoTour::enterTheDemo},
                                   {"Biology 101", &DemoTour::openBiology},
                                   {"a reply in a quiz's help chat", &DemoTour::askTheQuizHelpChat}});
}

TEST_F(DemoTour, ThePlacesOwnChatOutlivesAVisitToAnotherPlace)
{
    walkTheSteps<DemoTour>(*this, {{"enter the demo", &DemoTour::enterTheDemo},
                                   {"Biology 101", &DemoTour::openBiology},
                                   {"the place's own chat across a tab switch", &DemoTour::keepThePlacesOwnChatAcrossATabSwitch}});
}

TEST_F(DemoTour, AReviewLeftForAnotherPlaceIsSaidToHaveEnded)
{
    walkTheSteps<DemoTour>(*this, {{"enter the demo", &DemoTour::enterTheDemo},
                                   {"Biology 101", &DemoTour::openBiology},
                                   {"a review left for another place", &DemoTour::leaveAReviewForAnotherPlace}});
}

TEST_F(DemoTour, LeavingASettingsSheetOverAChangeNotSavedAsksFirst)
{
    walkTheSteps<DemoTour>(*this, {{"enter the demo", &DemoTour::enterTheDemo},
                                   {"Biology 101", &DemoTour::openBiology},
                                   {"settings left over a change", &DemoTour::leaveSettingsWithAChangeNotSaved}});
}

QList<std::pair<const char*, DemoTour::Step>> DemoTour::everyStep()
{
    using Step = void (DemoTour::*)();
    const std::pair<const char*, Step> steps[] = {
        {"enter the demo", &DemoTour::enterTheDemo},
        {"the menu's subjects", &DemoTour::findTheDemoSubjectsInTheMenu},
        {"the library in the menu", &DemoTour::browseTheLibraryInTheMenu},
        {"a subject moved by the keyboard", &DemoTour::moveASubjectByTheKeyboard},
        {"a folder made by the keyboard", &DemoTour::makeAFolderByTheKeyboard},
        {"a folder deleted by the keyboard", &DemoTour::deleteAFolderByTheKeyboard},
        {"the dashboard", &DemoTour::visitTheDashboard},
        {"the dashboard come back to", &DemoTour::comeBackToTheDashboardFromItsLastCard},
        {"a subject's delete sheet", &DemoTour::askToDeleteASubject},
        {"the dashboard's sheets over sheets", &DemoTour::openTheDashboardsSheetsOverSheets},
        {"support", &DemoTour::visitSupport},
        {"support by the keyboard", &DemoTour::openSupportByTheKeyboard},
        {"account settings", &DemoTour::visitAccountSettings},
        {"a settings sentence", &DemoTour::readASettingsSentenceFromFarDown},
        {"a demo setting opened again", &DemoTour::openTheAccountSettingsAgainAfterASave},
        {"chat settings", &DemoTour::visitChatSettings},
        {"an unknown subject", &DemoTour::meetAnUnknownSubject},
        {"Biology 101", &DemoTour::openBiology},
        {"the plan home's sheets", &DemoTour::visitThePlanHomeSheets},
        {"the focus editor", &DemoTour::visitTheFocusEditor},
        {"sections picked by the keyboard", &DemoTour::pickSectionsByTheKeyboard},
        {"a small window", &DemoTour::useASmallWindow},
        {"the dark appearance", &DemoTour::lookInTheDark},
        {"the Book map", &DemoTour::visitTheBookMap},
        {"reading", &DemoTour::readTheNextTask},
        {"a task's pages by the keyboard", &DemoTour::readATasksPagesByTheKeyboard},
        {"the reviewer", &DemoTour::reviewTheFlashcardsTask},
        {"the quiz task", &DemoTour::startTheQuizTask},
        {"a skipped task", &DemoTour::skipATask},
        {"the other places", &DemoTour::visitTheOtherPlaces},
        {"a quiz by keyboard", &DemoTour::takeAQuizByKeyboard},
        {"a quiz left every way", &DemoTour::leaveAQuizEveryWayByTheKeyboard},
        {"a quiz's Ask AI closed by the keyboard", &DemoTour::closeAQuizsHelpByTheKeyboard},
        {"study by the keyboard", &DemoTour::studyByTheKeyboard},
        {"the tutor chat", &DemoTour::talkToTheTutor},
        {"a draft across a tab switch", &DemoTour::keepADraftAcrossATabSwitch},
        {"Add to context by the keyboard", &DemoTour::addToTheContextByTheKeyboard},
        {"a chat link from the plan", &DemoTour::followAChatLinkFromThePlan},
        {"Add to context in the chat", &DemoTour::addToContextInTheChat},
        {"a documents link", &DemoTour::followADocumentsLink},
        {"the documents place", &DemoTour::visitTheDocumentsPlace},
        {"the documents by the keyboard", &DemoTour::useTheDocumentsByTheKeyboard},
        {"uploading a PDF", &DemoTour::uploadAPdf},
        {"Import Anki", &DemoTour::importAnki},
        {"the subject settings", &DemoTour::visitTheSubjectSettings},
        {"a new subject", &DemoTour::createASubject},
        {"the plan's cards", &DemoTour::readThePlansCards},
        {"a Book map section", &DemoTour::useABookMapSection},
        {"a section held by the keyboard", &DemoTour::holdASectionByTheKeyboard},
        {"a new subject by the keyboard", &DemoTour::makeASubjectByTheKeyboard},
        {"the settings from every way in", &DemoTour::openTheSettingsFromEveryWayIn},
        {"a reading finished from the PDF", &DemoTour::finishAReadingFromThePdf},
        {"the subject sheets in a 1000 by 700 window", &DemoTour::openTheSubjectSheetsInA1000By700Window},
        {"sign out", &DemoTour::signOut},
    };
    return QList<std::pair<const char*, Step>>(std::begin(steps), std::end(steps));
}

void DemoTour::walkEveryScreen()
{
    for (const auto& [name, step] : everyStep()) {
        SCOPED_TRACE(name);
        (this->*step)();
        if (HasFatalFailure())
            return;
    }
}

namespace {

// Documents as a learner meets them with real PDFs: taken in Qt's own file dialog, the list keeping
// its place while they prepare, the page kept across the PDF and My copy, a word found on a page, a
// note the demo does not keep, and the sidebar opening the file again after a selection went to the
// chat.
class DemoDocumentsTour : public DemoTour {
protected:
    using Step = void (DemoDocumentsTour::*)();
    void walk(std::initializer_list<std::pair<const char*, Step>> steps) { walkTheSteps(*this, steps); }

    // A PDF of text pages, with a figure on every other page when asked.
    QString writePdf(const QString& name, int pages, bool figures)
    {
        const QString path = picked.filePath(name);
        QPdfWriter writer(path);
        writer.setResolution(72);
        QPainter painter(&writer);
        for (int page = 0; page < pages; ++page) {
            if (page > 0)
                writer.newPage();
            painter.drawText(60, 80, QStringLiteral("Chapter %1, page %2").arg(page / 10 + 1).arg(page + 1));
            for (int line = 0; line < 30; ++line)
                painter.drawText(60, 120 + line * 18, QStringLiteral("Cells divide by mitosis; membranes keep them apart."));
            if (figures && page % 2 == 0)
                painter.fillRect(QRect(100, 700, 200, 100), Qt::darkCyan);
        }
        return path;
    }

    QStringList preparedFileNames()
    {
        QStringList names;
        for (QWidget* window : QApplication::topLevelWidgets())
            for (ThemedText* name : window->findChildren<ThemedText*>(QStringLiteral("preparation.fileName")))
                if (name->isVisible())
                    names << name->text();
        names.sort();
        return names;
    }

    PdfReaderView* waitForThePdf()
    {
        PdfReaderView* reader = nullptr;
        EXPECT_TRUE(processEventsUntil([&] {
            reader = shown<PdfReaderView>(QStringLiteral("reader.pdf"));
            return reader && reader->pageCount() == DemoUploadsRepository::demoPdfPageCount;
        })) << "the viewer shows the demo PDF";
        return reader;
    }

    void switchTo(int segment)
    {
        auto* mode = waitFor<SorvelSegmentedControl>(QStringLiteral("pdfViewer.mode"));
        ASSERT_NE(mode, nullptr);
        clickOn(mode->segments()[segment], mode->segments()[segment]->rect().center());
        // A jump in My copy settles on the clock.
        waitUntilSettled();
        clock->advance(std::chrono::seconds(1));
        waitUntilSettled();
    }

public:
    void chooseTwoPdfsInQtsOwnDialog()
    {
        UploadFileChooser::setShared(nullptr);
        const QString figures = writePdf(QStringLiteral("Cell biology - figures (2nd ed).pdf"), 20, true);
        const QString text = writePdf(QStringLiteral("Long-text-180.pdf"), 180, false);
        click(QStringLiteral("subject.tab.documents"));
        click(QStringLiteral("documents.uploadPDFs"));
        click(QStringLiteral("upload.choose"));
        ASSERT_TRUE(takeFilesInOpenDialog({figures, text})) << "Qt's own dialog takes the two PDFs";
        EXPECT_TRUE(processEventsUntil([&] {
            return preparedFileNames() == QStringList{"Cell biology - figures (2nd ed).pdf", "Long-text-180.pdf"};
        })) << preparedFileNames().join(", ").toStdString();
        checkStep("two PDFs from Qt's own file dialog");
        click(QStringLiteral("documents.back"));
        waitFor(QStringLiteral("documents.file.demo-file-hash"));
    }

    // Scrolled to the notes at the bottom, the list stays there through the preparation's polls,
    // with the same row under the pointer.
    void keepTheListsPlaceWhileTheyPrepare()
    {
        auto* list = waitFor<SorvelLazyRowList>(QStringLiteral("documents.root"));
        ASSERT_NE(list, nullptr);
        const auto poll = [this] {
            clock->advance(std::chrono::seconds(2));
            waitUntilSettled();
        };
        poll(); // the preparation card has its rows
        QScrollBar* bar = list->verticalScrollBar();
        bar->setValue(bar->maximum());
        waitUntilSettled();
        const int place = bar->value();
        ASSERT_GT(place, 0) << "the uploads make the list scroll";
        const QPoint pointer(list->viewport()->width() / 2, list->viewport()->height() - 60);
        const QPointer<QWidget> under = list->viewport()->childAt(pointer);
        ASSERT_TRUE(under);
        for (int step = 0; step < 3; ++step) {
            poll();
            EXPECT_EQ(bar->value(), place) << "poll " << step;
            EXPECT_EQ(list->viewport()->childAt(pointer), under.data()) << "poll " << step;
        }
        checkStep("the documents list while files prepare");
        bar->setValue(0);
        waitUntilSettled();
    }

    // My copy's first showing: every card in view as tall as what it holds, its page line at its
    // top and the text right under it.
    void seeMyCopysFirstShowing()
    {
        click(QStringLiteral("documents.file.open.demo-file-hash"));
        ASSERT_NE(waitForThePdf(), nullptr);
        switchTo(1);
        auto* copy = waitFor<OcrReaderView>(QStringLiteral("reader.myCopy"));
        ASSERT_NE(copy, nullptr);
        QWidget* viewport = copy->scrollArea()->viewport();
        int cards = 0;
        for (OcrPageView* card : copy->findChildren<OcrPageView*>()) {
            if (!card->isVisible() || !QRect(card->mapTo(viewport, QPoint()), card->size()).intersects(viewport->rect()))
                continue;
            ++cards;
            SCOPED_TRACE(card->objectName().toStdString());
            const auto texts = card->texts();
            ASSERT_FALSE(texts.isEmpty());
            const auto labels = card->findChildren<ThemedText*>();
            const auto number = std::find_if(labels.begin(), labels.end(),
                                             [](const ThemedText* t) { return t->text().startsWith(QStringLiteral("Page ")); });
            ASSERT_NE(number, labels.end());
            EXPECT_LE((*number)->mapTo(card, QPoint()).y(), 32) << "the page line at the card's top";
            EXPECT_LE(card->height() - texts.back()->mapTo(card, QPoint(0, texts.back()->height())).y(), 32)
                << "no room left below the text";
        }
        EXPECT_GT(cards, 1) << "short pages: more than one card in view";
        checkStep("My copy's first showing");
        switchTo(0);
        click(QStringLiteral("pdfViewer.back"));
        waitFor(QStringLiteral("documents.file.demo-file-hash"));
    }

    // At page 58 of the PDF, My copy shows page 58, and the PDF is on page 58 again after it.
    void keepThePageAcrossPdfAndMyCopy()
    {
        click(QStringLiteral("documents.file.open.demo-file-hash"));
        PdfReaderView* reader = waitForThePdf();
        ASSERT_NE(reader, nullptr);
        reader->showPage(57);
        switchTo(1);
        auto* copy = waitFor<OcrReaderView>(QStringLiteral("reader.myCopy"));
        ASSERT_NE(copy, nullptr);
        EXPECT_TRUE(processEventsUntil([&] { return copy->lastObservedPageNumber() == 58; }))
            << copy->lastObservedPageNumber().value_or(-1);
        checkStep("My copy at the PDF's page");
        switchTo(0);
        EXPECT_TRUE(processEventsUntil([&] { return reader->currentPageIndex() == 57; })) << reader->currentPageIndex();
        checkStep("the PDF back at its page");
    }

    // "cells" is on every page of My copy; a hit moves My copy to its page (from page 58).
    void findAWordOnAPage()
    {
        switchTo(1);
        click(QStringLiteral("pdfViewer.tool.search"));
        type(QStringLiteral("pdfViewer.search.field"), QStringLiteral("cells"));
        press(Qt::Key_Return);
        click(QStringLiteral("pdfViewer.search.hit.3:0"));
        waitUntilGone(QStringLiteral("pdfViewer.search"));
        clock->advance(std::chrono::seconds(1));
        auto* copy = waitFor<OcrReaderView>(QStringLiteral("reader.myCopy"));
        ASSERT_NE(copy, nullptr);
        // Page 3's card whole in view, placed where it counts as the current page (short pages: a
        // little above the middle).
        EXPECT_TRUE(processEventsUntil([&] {
            QWidget* card = copy->pageView(3);
            return card && card->isVisible() && copy->lastObservedPageNumber() == 3 &&
                   copy->scrollArea()->viewport()->rect().contains(
                       QRect(card->mapTo(copy->scrollArea()->viewport(), QPoint(0, 0)), card->size()));
        })) << copy->lastObservedPageNumber().value_or(-1);
        checkStep("a word found on page 3 of My copy");
        switchTo(0);
        // The PDF's own search finds the word its pages say too, and its hit opens that page.
        click(QStringLiteral("pdfViewer.tool.search"));
        press(Qt::Key_Return);
        EXPECT_NE(waitFor(QStringLiteral("pdfViewer.search.hit.demo-hit-2")), nullptr) << "the PDF's search found nothing";
        checkStep("a word found in the PDF");
        click(QStringLiteral("pdfViewer.search.hit.demo-hit-2"));
        waitUntilGone(QStringLiteral("pdfViewer.search"));
        click(QStringLiteral("pdfViewer.back"));
        waitFor(QStringLiteral("documents.file.demo-file-hash"));
    }

    // A note written in the demo is kept for the session: Save says "Saved", and back in the list it
    // is listed beside the demo's own note.
    void writeANoteTheDemoKeeps()
    {
        auto* list = waitFor<SorvelLazyRowList>(QStringLiteral("documents.root"));
        ASSERT_NE(list, nullptr);
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        waitUntilSettled();
        click(QStringLiteral("documents.notes.new"));
        waitFor(QStringLiteral("documents.editor"));
        type(QStringLiteral("documents.editor.title"), QStringLiteral("My note"));
        click(QStringLiteral("documents.editor.save"));
        EXPECT_NE(waitFor(QStringLiteral("documents.editor.saved")), nullptr) << textOf(QStringLiteral("documents.editor.error")).toStdString();
        checkStep("a note the demo keeps");
        click(QStringLiteral("documents.back"));
        waitFor(QStringLiteral("documents.document.doc-1"));
        const auto notes = [] {
            QStringList titles;
            for (QWidget* window : QApplication::topLevelWidgets())
                for (SorvelListRow* row : window->findChildren<SorvelListRow*>())
                    if (row->isVisible() && row->objectName().startsWith(QLatin1String("documents.document.")))
                        titles << row->objectName();
            return titles.size();
        };
        EXPECT_TRUE(processEventsUntil([&] { return notes() == 2; })) << notes();
    }

    // Opened from the sidebar, a selection made into flashcards goes to the chat; back from it, the
    // sidebar opens the file again.
    void openTheFileAgainFromTheSidebar()
    {
        const auto openFromTheSidebar = [this] {
            QWidget* file = waitFor(QStringLiteral("library.row.file:demo-set-1:demo-file-hash"));
            ASSERT_NE(file, nullptr);
            auto* title = file->findChild<SorvelButton*>(QStringLiteral("library.title"));
            ASSERT_NE(title, nullptr);
            clickOn(title, title->rect().center());
        };
        QWidget* biology = waitFor(QStringLiteral("library.row.subject:demo-set-1"));
        ASSERT_NE(biology, nullptr);
        if (!shown(QStringLiteral("library.row.file:demo-set-1:demo-file-hash"))) {
            auto* open = biology->findChild<SorvelButton*>(QStringLiteral("library.toggle"));
            ASSERT_NE(open, nullptr);
            clickOn(open, open->rect().center());
        }
        openFromTheSidebar();
        ASSERT_NE(waitForThePdf(), nullptr);
        // Opened to be read, as a plan reading is: on the pages, where Page Down turns them.
        expectKeyboardOn("a file opened from the library", QStringLiteral("reader.pdf.pages"));
        dragAcrossTheReadingLine();
        ASSERT_NE(waitFor(QStringLiteral("pdfViewer.excerptBar")), nullptr);
        click(QStringLiteral("reader.excerpt.flashcards"));
        waitUntilGone(QStringLiteral("pdfViewer"));
        waitFor(QStringLiteral("chat.composer"));
        checkStep("flashcards from a selection in the chat");
        click(QStringLiteral("documents.back"));
        waitFor(QStringLiteral("documents.file.demo-file-hash"));
        openFromTheSidebar();
        EXPECT_NE(waitForThePdf(), nullptr) << "the sidebar opens the file again";
        checkStep("the file opened again from the sidebar");
    }

    // Keys typed with no click first land in the composer the learner just opened.
    void typeIntoTheOpenedComposer(const char* where)
    {
        SCOPED_TRACE(where);
        waitUntilSettled();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << "nothing has the keyboard";
        EXPECT_TRUE(focus->objectName() == QStringLiteral("chat.composer")) << focus->objectName().toStdString();
        QTest::keyClicks(focus, QStringLiteral("what is a cell"));
        waitUntilSettled();
        auto* field = qobject_cast<QPlainTextEdit*>(focus);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->toPlainText(), QStringLiteral("what is a cell"));
    }

    // Four picks the upload refuses, each named: a text file named .pdf, an empty PDF, an image
    // named .pdf, a text file; nothing more is listed as sent.
    void refuseFourBadFilesInQtsOwnDialog()
    {
        UploadFileChooser::setShared(nullptr);
        const auto write = [&](const QString& name, const QByteArray& bytes) {
            QFile file(picked.filePath(name));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
            return file.fileName();
        };
        const QString notes = write(QStringLiteral("broken notes.pdf"), "These are my notes.\n");
        const QString empty = write(QStringLiteral("blank.pdf"), {});
        const QString image = write(QStringLiteral("scan.pdf"), QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, 'x'));
        // Elsewhere than the PDFs: the dialog opens again where they were taken, whose listing its
        // PDF filter keeps a text file out of.
        QDir(picked.path()).mkdir(QStringLiteral("elsewhere"));
        const QString text = write(QStringLiteral("elsewhere/notes.txt"), "plain words\n");
        click(QStringLiteral("subject.tab.documents"));
        click(QStringLiteral("documents.uploadPDFs"));
        waitFor(QStringLiteral("upload.choose"));
        const QStringList listed = preparedFileNames();
        click(QStringLiteral("upload.choose"));
        ASSERT_TRUE(takeFilesInOpenDialog({notes, empty, image}));
        EXPECT_TRUE(processEventsUntil([&] {
            return textOf(QStringLiteral("upload.error")) ==
                   QStringLiteral("Not added: broken notes.pdf is not a PDF, blank.pdf is empty, scan.pdf is not a PDF.");
        })) << textOf(QStringLiteral("upload.error")).toStdString();
        checkStep("three PDFs that are not PDFs refused by name");
        click(QStringLiteral("upload.choose"));
        ASSERT_TRUE(takeFilesInOpenDialog({text}));
        EXPECT_TRUE(processEventsUntil([&] { return textOf(QStringLiteral("upload.error")).startsWith(QStringLiteral("Not added: notes.txt.")); }));
        EXPECT_EQ(preparedFileNames(), listed) << "nothing more is listed as sent";
        checkStep("a text file refused by name");
        click(QStringLiteral("documents.back"));
        waitFor(QStringLiteral("documents.file.demo-file-hash"));
    }

    // Names among the picks that are no files (a named pipe nobody writes to, a link to nothing, a
    // link to /dev/zero) are refused in the pick's sentence while the window goes on; the PDF beside
    // them is listed, and nothing is left waiting for a reading slot.
    void refusePicksThatAreNoFiles()
    {
        const PicksThatAreNoFiles none(picked.path(), QStringLiteral("fifo.pdf"), QStringLiteral("broken.pdf"),
                                       QStringLiteral("zero.pdf"));
        ASSERT_TRUE(none.made());
        const QString genes = writePdf(QStringLiteral("Genes.pdf"), 2, false);
        click(QStringLiteral("subject.tab.documents"));
        click(QStringLiteral("documents.uploadPDFs"));
        waitFor(QStringLiteral("upload.choose"));
        chooser->files = {QUrl::fromLocalFile(none.pipe.path()), QUrl::fromLocalFile(genes), QUrl::fromLocalFile(none.dangling),
                          QUrl::fromLocalFile(none.device)};
        // The chooser is on again once an earlier pick is sent.
        EXPECT_TRUE(processEventsUntil([&] {
            auto* choose = shown<QAbstractButton>(QStringLiteral("upload.choose"));
            return choose && choose->isEnabled();
        }, std::chrono::seconds(30)));
        click(QStringLiteral("upload.choose"));
        EXPECT_TRUE(processEventsUntil(
            [&] {
                return textOf(QStringLiteral("upload.error")) ==
                       QStringLiteral("Not added: fifo.pdf can't be read, broken.pdf can't be read, zero.pdf can't be read.");
            },
            std::chrono::seconds(30)))
            << textOf(QStringLiteral("upload.error")).toStdString();
        EXPECT_TRUE(processEventsUntil([&] { return preparedFileNames().contains(QStringLiteral("Genes.pdf")); },
                                       std::chrono::seconds(30)))
            << preparedFileNames().join(", ").toStdString();
        for (const QString& name : {QStringLiteral("fifo.pdf"), QStringLiteral("broken.pdf"), QStringLiteral("zero.pdf")})
            EXPECT_FALSE(preparedFileNames().contains(name)) << name.toStdString() << " is listed";
        EXPECT_FALSE(none.pipe.hadToRelease()) << "something waited on the pipe";
        checkStep("picks that are no files refused by name");
        click(QStringLiteral("documents.back"));
        waitFor(QStringLiteral("documents.root"));
    }

    // A search from the PDF (the demo's search finds the pages that say the word), then from My
    // copy: its hits are rows with their page and excerpt painted, and one opens its page.
    void searchFromBothFaces()
    {
        click(QStringLiteral("documents.file.open.demo-file-hash"));
        ASSERT_NE(waitForThePdf(), nullptr);
        click(QStringLiteral("pdfViewer.tool.search"));
        auto* field = waitFor<QLineEdit>(QStringLiteral("pdfViewer.search.field"));
        ASSERT_NE(field, nullptr);
        EXPECT_TRUE(processEventsUntil([&] { return field->hasFocus(); })) << "the field has the keyboard at once";
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("cells"));
        press(Qt::Key_Return);
        EXPECT_EQ(waitForNameStartingWith(QStringLiteral("pdfViewer.search.hit.")), QStringLiteral("pdfViewer.search.hit.demo-hit-1"));
        checkStep("a search from the PDF");
        press(Qt::Key_Escape);
        waitUntilGone(QStringLiteral("pdfViewer.search"));
        switchTo(1);
        click(QStringLiteral("pdfViewer.tool.search"));
        auto* again = waitFor<QLineEdit>(QStringLiteral("pdfViewer.search.field"));
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->selectedText(), QStringLiteral("cells")) << "the last query opens selected, so typing replaces it";
        press(Qt::Key_Return);
        const QString first = waitForNameStartingWith(QStringLiteral("pdfViewer.search.hit."));
        ASSERT_FALSE(first.isEmpty());
        waitUntilSettled();
        // On a loaded machine 50 ms may not reach the rows' own layouts: lay out what is asked for
        // (one level per delivery) before reading sizes, as a frame before them is no lasting cut.
        for (int level = 0; level < 8; ++level)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        int rows = 0;
        for (QWidget* window : QApplication::topLevelWidgets())
            for (auto* row : window->findChildren<SorvelButton*>()) {
                if (!row->isVisible() || !row->objectName().startsWith(QStringLiteral("pdfViewer.search.hit.")))
                    continue;
                ++rows;
                for (ThemedText* text : row->findChildren<ThemedText*>())
                    EXPECT_GE(text->height(), text->heightForWidth(text->width()))
                        << row->objectName().toStdString() << " cuts " << text->text().toStdString();
            }
        EXPECT_GT(rows, 2) << "every page has the word";
        checkStep("a search from My copy");
        click(first);
        waitUntilGone(QStringLiteral("pdfViewer.search"));
        switchTo(0);
        click(QStringLiteral("pdfViewer.back"));
        waitFor(QStringLiteral("documents.file.demo-file-hash"));
    }

    // The conversations beside the documents: New, a conversation from the list and the viewer's
    // Ask sheet each take what is typed at once.
    void typeIntoEveryComposerWithoutAClick()
    {
        click(QStringLiteral("chat.threads.new"));
        waitFor(QStringLiteral("chat.composer"));
        typeIntoTheOpenedComposer("Conversations > New");
        checkStep("a new conversation typed into");
        click(QStringLiteral("chat.back"));
        click(waitForNameStartingWith(QStringLiteral("chat.threads.row.")));
        waitFor(QStringLiteral("chat.composer"));
        typeIntoTheOpenedComposer("a conversation of the list");
        checkStep("a conversation from the list typed into");
        click(QStringLiteral("chat.back"));
        click(QStringLiteral("documents.file.open.demo-file-hash"));
        ASSERT_NE(waitForThePdf(), nullptr);
        click(QStringLiteral("pdfViewer.tool.ask"));
        waitFor(QStringLiteral("chat.composer"));
        typeIntoTheOpenedComposer("the viewer's Ask sheet");
        checkStep("the Ask sheet typed into");
        press(Qt::Key_Escape);
        click(QStringLiteral("pdfViewer.back"));
        waitFor(QStringLiteral("documents.file.demo-file-hash"));
    }

    // A question typed in the PDF's Ask sheet waits for the file's next reader: after the PDF closed,
    // and after the subject was left.
    void keepTheQuestionAboutAPdfAcrossItsClosing()
    {
        const auto openTheAskSheet = [this] {
            click(QStringLiteral("subject.tab.documents"));
            click(QStringLiteral("documents.file.open.demo-file-hash"));
            EXPECT_NE(waitForThePdf(), nullptr);
            click(QStringLiteral("pdfViewer.tool.ask"));
            auto* field = waitFor<QPlainTextEdit>(QStringLiteral("chat.composer"));
            waitUntilSettled();
            return field;
        };
        const auto closeThePdf = [this] {
            press(Qt::Key_Escape);
            waitUntilGone(QStringLiteral("chat.composer"));
            click(QStringLiteral("pdfViewer.back"));
            waitFor(QStringLiteral("documents.file.demo-file-hash"));
        };
        auto* field = openTheAskSheet();
        ASSERT_NE(field, nullptr);
        QTest::keyClicks(field, QStringLiteral(" and half a question about the PDF"));
        const QString draft = field->toPlainText();
        waitUntilSettled();
        closeThePdf();
        const std::pair<const char*, std::function<void()>> closings[] = {
            {"the PDF closed", [] {}},
            {"the subject left", [this] {
                 click(QStringLiteral("subjects.select.demo-set-2"));
                 EXPECT_TRUE(processEventsUntil([&] { return textOf(QStringLiteral("subject.title")) == "Organic Chem"; },
                                                std::chrono::seconds(30)));
                 click(QStringLiteral("subjects.select.demo-set-1"));
                 EXPECT_TRUE(processEventsUntil([&] { return textOf(QStringLiteral("subject.title")) == "Biology 101"; },
                                                std::chrono::seconds(30)));
             }},
        };
        for (const auto& [closing, visit] : closings) {
            SCOPED_TRACE(closing);
            visit();
            auto* again = openTheAskSheet();
            ASSERT_NE(again, nullptr);
            EXPECT_EQ(again->toPlainText(), draft) << "the question went";
            checkStep("the question about the PDF kept");
            closeThePdf();
        }
    }

    // At the plan's end while an upload is prepared, the page stays where the learner is through
    // the preparation's polls: the same task under the pointer.
    void keepThePlansPlaceWhileAnUploadPrepares()
    {
        chooser->files = {QUrl::fromLocalFile(writePdf(QStringLiteral("Genetics.pdf"), 12, false))};
        click(QStringLiteral("subject.tab.documents"));
        click(QStringLiteral("documents.uploadPDFs"));
        click(QStringLiteral("upload.choose"));
        EXPECT_TRUE(processEventsUntil([&] { return preparedFileNames().contains(QStringLiteral("Genetics.pdf")); }));
        click(QStringLiteral("documents.back"));
        click(QStringLiteral("subject.tab.home"));
        waitFor(QStringLiteral("plan.uploadPreparation"));
        auto* scroll = waitFor<QScrollArea>(QStringLiteral("plan.scroll"));
        ASSERT_NE(scroll, nullptr);
        const auto poll = [this] {
            clock->advance(std::chrono::seconds(3));
            waitUntilSettled();
        };
        // At the end as soon as it shows, before the preparation's first poll, as a learner is.
        waitUntilSettled();
        QScrollBar* bar = scroll->verticalScrollBar();
        // A slow build lays the page out later than the wait above.
        ASSERT_TRUE(processEventsUntil([&] { return bar->maximum() > 0; })) << "the upload makes the plan scroll";
        bar->setValue(bar->maximum());
        waitUntilSettled();
        ASSERT_GT(bar->value(), 0);
        const QPoint pointer(scroll->viewport()->width() / 2, scroll->viewport()->height() - 40);
        QWidget* under = scroll->viewport()->childAt(pointer);
        ASSERT_NE(under, nullptr);
        // What lies under the pointer may be made anew at a poll: its name and place are kept. Its
        // place as the page has come to rest (a slow build lays it out over a few turns).
        QString name = under->objectName();
        QPoint place = under->mapTo(scroll->viewport(), QPoint(0, 0));
        for (int look = 0; look < 20; ++look) {
            waitUntilSettled();
            QWidget* again = scroll->viewport()->childAt(pointer);
            ASSERT_NE(again, nullptr);
            const QPoint now = again->mapTo(scroll->viewport(), QPoint(0, 0));
            if (now == place && again->objectName() == name)
                break;
            place = now;
            name = again->objectName();
        }
        for (int step = 0; step < 4; ++step) {
            poll();
            QWidget* now = scroll->viewport()->childAt(pointer);
            ASSERT_NE(now, nullptr) << "poll " << step;
            EXPECT_EQ(now->objectName(), name) << "poll " << step;
            EXPECT_EQ(now->mapTo(scroll->viewport(), QPoint(0, 0)), place) << "poll " << step;
        }
        checkStep("the plan's end while an upload prepares");
        bar->setValue(0);
        waitUntilSettled();
    }

    // A good PDF picked with an empty one: the good one is listed and the empty one named; picked
    // again, alone or as a byte copy under another name, it is named as added, not listed twice.
    void addAGoodPdfBesideAnEmptyOneAndNotTwice()
    {
        const QString chapter = writePdf(QStringLiteral("Organic Chemistry ch1.pdf"), 3, false);
        const QString empty = picked.filePath(QStringLiteral("empty.pdf"));
        QFile(empty).open(QIODevice::WriteOnly);
        const QString copy = picked.filePath(QStringLiteral("ch1 copy.pdf"));
        ASSERT_TRUE(QFile::copy(chapter, copy));
        click(QStringLiteral("subject.tab.documents"));
        click(QStringLiteral("documents.uploadPDFs"));
        waitFor(QStringLiteral("upload.choose"));
        // Said before a PDF is sent: what the demo does with it.
        EXPECT_EQ(textOf(QStringLiteral("upload.pdfNote")),
                  QStringLiteral("The demo doesn't read the PDFs you add: each one stands for its sample, Demo.pdf, which is ready at once."));
        chooser->files = {QUrl::fromLocalFile(chapter), QUrl::fromLocalFile(empty)};
        click(QStringLiteral("upload.choose"));
        EXPECT_TRUE(processEventsUntil([&] { return textOf(QStringLiteral("upload.error")) == QStringLiteral("Not added: empty.pdf is empty."); }))
            << textOf(QStringLiteral("upload.error")).toStdString();
        EXPECT_TRUE(processEventsUntil([&] { return preparedFileNames().contains(QStringLiteral("Organic Chemistry ch1.pdf")); }))
            << preparedFileNames().join(", ").toStdString();
        checkStep("a good PDF added beside an empty one");
        const QStringList listed = preparedFileNames();
        // The chooser is off while the first file is still being sent; a learner picks again once it is on.
        EXPECT_TRUE(processEventsUntil([&] { return waitFor(QStringLiteral("upload.choose"))->isEnabled(); }));
        chooser->files = {QUrl::fromLocalFile(chapter), QUrl::fromLocalFile(copy)};
        // The learner picks again once the first batch is sent (the button waits for it).
        EXPECT_TRUE(processEventsUntil([&] {
            auto* choose = shown<QAbstractButton>(QStringLiteral("upload.choose"));
            return choose && choose->isEnabled();
        }, std::chrono::seconds(20)));
        click(QStringLiteral("upload.choose"));
        EXPECT_TRUE(processEventsUntil([&] {
            return textOf(QStringLiteral("upload.error"))
                   == QStringLiteral("Not added: Organic Chemistry ch1.pdf is already added, ch1 copy.pdf is already added.");
        })) << textOf(QStringLiteral("upload.error")).toStdString();
        waitUntilSettled();
        EXPECT_EQ(preparedFileNames(), listed) << "nothing is listed twice";
        checkStep("the same PDF and its copy named as added");
        click(QStringLiteral("documents.back"));
        waitFor(QStringLiteral("documents.root"));
    }

    // ---- where the keyboard goes after the learner's actions in the documents and the chat ----

    static QString describedFocus()
    {
        QWidget* focus = QApplication::focusWidget();
        return focus ? focus->objectName() + QStringLiteral(" (") + QLatin1String(focus->metaObject()->className())
                           + QStringLiteral(")")
                     : QStringLiteral("nothing");
    }
    // The keyboard on the control of that name once the step has settled.
    void expectKeyboardOn(const char* after, const QString& name)
    {
        waitUntilSettled();
        EXPECT_EQ(focusName(), name)
            << "after " << after << " the keyboard is on " << describedFocus().toStdString() << ", not on " << name.toStdString();
    }
    // The keyboard inside the widget of that name, and not on the workspace's tabs or Back.
    void expectKeyboardInside(const char* after, const QString& area)
    {
        const auto inside = [&] {
            QWidget* focus = QApplication::focusWidget();
            QWidget* shownArea = shown(area);
            return focus && shownArea && (focus == shownArea || shownArea->isAncestorOf(focus));
        };
        waitUntilSettled();
        EXPECT_TRUE(inside())
            << "after " << after << " the keyboard is on " << describedFocus().toStdString() << ", outside "
            << area.toStdString();
    }

    // The keyboard in a screen opened by the keyboard, not on its Back or the workspace's tabs,
    // where a Return or Space meant for the screen would leave it.
    void expectKeyboardOffTheWayOut(const char* after)
    {
        const auto off = [] {
            QWidget* focus = QApplication::focusWidget();
            return focus && !KeyboardConventions::inNavigation(focus);
        };
        waitUntilSettled();
        EXPECT_TRUE(off())
            << "after " << after << " the keyboard is on " << describedFocus().toStdString();
    }

    // A file's "…" by the keyboard, then its Flashcards: the generation sheet takes the keyboard,
    // and Escape gives it back to the "…".
    void makeFlashcardsFromAFilesSheetByTheKeyboard()
    {
        click(QStringLiteral("subject.tab.documents"));
        const QString more = QStringLiteral("documents.file.more.demo-file-hash");
        tabTo(waitFor(more));
        press(Qt::Key_Return);
        ASSERT_NE(waitFor(QStringLiteral("documents.fileSheet.sheet")), nullptr);
        ASSERT_TRUE(tabUntil(QStringLiteral("documents.generate.flashcards")));
        press(Qt::Key_Return);
        ASSERT_NE(waitFor(QStringLiteral("generation.flow")), nullptr);
        EXPECT_TRUE(processEventsUntil([&] {
            QWidget* focus = QApplication::focusWidget();
            return focus && SorvelSheetHost::containing(focus) && SorvelSheetHost::containing(focus)->isAncestorOf(shown(QStringLiteral("generation.flow")));
        })) << "the keyboard is in the Flashcards sheet, not on " << describedFocus().toStdString();
        checkStep("Make Flashcards from a file's sheet by the keyboard");
        press(Qt::Key_Escape);
        waitUntilGone(QStringLiteral("generation.flow"));
        expectKeyboardOn("the Flashcards sheet", more);
    }

    // A new note saved by the keyboard and left by Back; a note opened from its row and left by
    // Back; then deleted from its "…": the keyboard stays in the note, then on its opener, then on
    // the list.
    void keepTheKeyboardInTheNotes()
    {
        click(QStringLiteral("subject.tab.documents"));
        tabTo(waitFor(QStringLiteral("documents.notes.new")));
        press(Qt::Key_Return);
        auto* title = waitFor<QLineEdit>(QStringLiteral("documents.editor.title"));
        ASSERT_NE(title, nullptr);
        ASSERT_TRUE(processEventsUntil([&] { return title->hasFocus(); }));
        QTest::keyClicks(title, QStringLiteral("Osmosis"));
        tabTo(waitFor(QStringLiteral("documents.editor.save")));
        press(Qt::Key_Return);
        expectKeyboardInside("the note's Save", QStringLiteral("documents.editor"));
        checkStep("a note saved by the keyboard");
        tabTo(waitFor(QStringLiteral("documents.back")));
        press(Qt::Key_Return);
        waitUntilGone(QStringLiteral("documents.editor"));
        expectKeyboardOn("the new note's Back", QStringLiteral("documents.notes.new"));

        auto* note = waitFor<SorvelListRow>(QStringLiteral("documents.document.doc-1"));
        ASSERT_NE(note, nullptr);
        tabTo(note->mainPart());
        press(Qt::Key_Return);
        ASSERT_NE(waitFor(QStringLiteral("documents.editorRoute")), nullptr);
        expectKeyboardInside("a note opened from its row", QStringLiteral("documents.editorRoute"));
        expectKeyboardOffTheWayOut("a note opened from its row");
        tabTo(waitFor(QStringLiteral("documents.back")));
        press(Qt::Key_Return);
        waitUntilGone(QStringLiteral("documents.editorRoute"));
        note = waitFor<SorvelListRow>(QStringLiteral("documents.document.doc-1"));
        ASSERT_NE(note, nullptr);
        EXPECT_TRUE(processEventsUntil([&] { return QApplication::focusWidget() == note->mainPart(); }))
            << "after a note's Back the keyboard is on " << describedFocus().toStdString() << ", not on its row";
        checkStep("a note left by Back");

        tabTo(note->mainPart());
        press(Qt::Key_Return);
        ASSERT_NE(waitFor(QStringLiteral("documents.editorRoute")), nullptr);
        // One bar over the note: its "…" beside Save, no empty band above the saved time.
        QWidget* more = waitFor(QStringLiteral("documents.editor.more"));
        QWidget* save = waitFor(QStringLiteral("documents.editor.save"));
        ASSERT_TRUE(more && save);
        EXPECT_NEAR(more->mapToGlobal(more->rect().center()).y(), save->mapToGlobal(save->rect().center()).y(), 1)
            << "the note's \"…\" stands on a row of its own above Save";
        tabTo(more);
        press(Qt::Key_Return);
        choose(waitFor<QMenu>(QStringLiteral("documents.editor.moreMenu")), QStringLiteral("documents.editor.delete"));
        ASSERT_NE(waitFor(QStringLiteral("documents.editor.deleteConfirmation")), nullptr);
        tabTo(waitFor(QStringLiteral("documents.editor.deleteConfirmation.confirm")));
        press(Qt::Key_Return);
        waitUntilGone(QStringLiteral("documents.editorRoute"));
        expectKeyboardInside("a note's Delete", QStringLiteral("documents.home"));
        checkStep("a note deleted by the keyboard");

        tabTo(waitFor(QStringLiteral("documents.file.open.demo-file-hash")));
        press(Qt::Key_Return);
        ASSERT_NE(waitFor(QStringLiteral("pdfViewer")), nullptr);
        expectKeyboardInside("a PDF opened by the keyboard", QStringLiteral("pdfViewer"));
        expectKeyboardOffTheWayOut("a PDF opened by the keyboard");
        checkStep("a PDF opened by the keyboard");
        click(QStringLiteral("pdfViewer.back"));
        waitUntilGone(QStringLiteral("pdfViewer"));
    }

    // A past conversation opened from the list by the keyboard and left by Back: the keyboard is on
    // its row again.
    void leaveAConversationByBack()
    {
        click(QStringLiteral("subject.tab.documents"));
        const QString row = QStringLiteral("chat.threads.row.demo-conv-1");
        tabTo(waitFor(row));
        press(Qt::Key_Return);
        ASSERT_NE(waitFor(QStringLiteral("chat.composer")), nullptr);
        tabTo(waitFor(QStringLiteral("chat.back")));
        press(Qt::Key_Return);
        waitUntilGone(QStringLiteral("chat.back"));
        expectKeyboardOn("the chat's Back", row);
        checkStep("a conversation left by Back");
    }

    // A new chat from New, asked and left by Back: listed first, it is where the first Tab into the
    // conversations comes in, not the row it pushed down.
    void tabIntoTheConversationsAfterANewChat()
    {
        click(QStringLiteral("subject.tab.documents"));
        QWidget* newChat = waitFor(QStringLiteral("chat.threads.new"));
        ASSERT_NE(newChat, nullptr);
        const QStringList before = shownNamesStartingWith(QStringLiteral("chat.threads.row."));
        tabTo(newChat);
        press(Qt::Key_Return);
        auto* field = waitFor<QPlainTextEdit>(QStringLiteral("chat.composer"));
        ASSERT_NE(field, nullptr);
        QTest::keyClicks(field, QStringLiteral("What is a vacuole?"));
        press(Qt::Key_Return);
        EXPECT_TRUE(processEventsUntil([&] { return field->toPlainText().isEmpty(); }));
        waitUntilSettled();
        tabTo(waitFor(QStringLiteral("chat.back")));
        press(Qt::Key_Return);
        waitUntilGone(QStringLiteral("chat.back"));
        QString made;
        EXPECT_TRUE(processEventsUntil([&] {
            for (const QString& name : shownNamesStartingWith(QStringLiteral("chat.threads.row.")))
                if (!before.contains(name))
                    made = name;
            return !made.isEmpty();
        })) << "the new chat is listed";
        waitUntilSettled();
        tabTo(waitFor(QStringLiteral("chat.threads.new")));
        press(Qt::Key_Tab);
        EXPECT_EQ(focusName(), made) << "the first Tab into the conversations after a new chat";
        checkStep("the conversations after a new chat");
    }

    // Flashcards asked for on an excerpt of the PDF: the chat opens with the keyboard in its
    // composer, beside the quote, so what is typed next is the request.
    void askForFlashcardsOnAnExcerpt()
    {
        click(QStringLiteral("subject.tab.documents"));
        click(QStringLiteral("documents.file.open.demo-file-hash"));
        ASSERT_NE(waitForThePdf(), nullptr);
        dragAcrossTheReadingLine();
        ASSERT_NE(waitFor(QStringLiteral("pdfViewer.excerptBar")), nullptr);
        click(QStringLiteral("reader.excerpt.flashcards"));
        waitUntilGone(QStringLiteral("pdfViewer"));
        expectKeyboardOn("Flashcards on an excerpt", QStringLiteral("chat.composer"));
        checkStep("the chat of an excerpt's Flashcards");
        click(QStringLiteral("documents.back"));
        waitFor(QStringLiteral("documents.file.demo-file-hash"));
    }

    // "New chat" in the chat an excerpt's Add to Chat opens: a new, empty chat comes over it, and its
    // Back leads to the excerpt's chat with the quote still waiting in the composer.
    void openANewChatOverAnExcerptsChat()
    {
        click(QStringLiteral("subject.tab.documents"));
        click(QStringLiteral("documents.file.open.demo-file-hash"));
        ASSERT_NE(waitForThePdf(), nullptr);
        dragAcrossTheReadingLine();
        ASSERT_NE(waitFor(QStringLiteral("pdfViewer.excerptBar")), nullptr);
        click(QStringLiteral("reader.excerpt.addToChat"));
        waitUntilGone(QStringLiteral("pdfViewer"));
        ASSERT_NE(waitFor(QStringLiteral("chat.composer.quote.selection")), nullptr);
        auto* excerpts = shownWidget<ChatView>();
        ASSERT_NE(excerpts, nullptr);
        click(QStringLiteral("chat.newChat"));
        ASSERT_TRUE(processEventsUntil([&] {
            auto* top = shownWidget<ChatView>();
            return top && top != excerpts;
        })) << "New chat opened nothing";
        auto* fresh = shownWidget<ChatView>();
        EXPECT_EQ(fresh->viewModel()->conversationId(), std::nullopt);
        EXPECT_EQ(shown<QPlainTextEdit>(QStringLiteral("chat.composer"))->toPlainText(), QString());
        EXPECT_EQ(shown(QStringLiteral("chat.composer.quote.selection")), nullptr) << "the excerpt went into the new chat";
        checkStep("a new chat over an excerpt's chat");
        click(QStringLiteral("chat.back"));
        ASSERT_TRUE(processEventsUntil([&] { return shownWidget<ChatView>() == excerpts; }));
        EXPECT_TRUE(textOf(QStringLiteral("chat.composer.quote.selection")).contains(QStringLiteral("basic units")));
        checkStep("the excerpt's chat again after a new chat");
        click(QStringLiteral("documents.back"));
        waitFor(QStringLiteral("documents.file.demo-file-hash"));
    }

    // Teach on an excerpt opens the place's own chat with the request waiting; the learner's words
    // typed into it are asked about before "< Documents" drops them (the untouched request is not).
    void leaveATeachRequestTypedInto()
    {
        click(QStringLiteral("subject.tab.documents"));
        click(QStringLiteral("documents.file.open.demo-file-hash"));
        ASSERT_NE(waitForThePdf(), nullptr);
        dragAcrossTheReadingLine();
        ASSERT_NE(waitFor(QStringLiteral("pdfViewer.excerptBar")), nullptr);
        click(QStringLiteral("reader.excerpt.teach"));
        waitUntilGone(QStringLiteral("pdfViewer"));
        auto* field = waitFor<QPlainTextEdit>(QStringLiteral("chat.composer"));
        ASSERT_NE(field, nullptr);
        expectKeyboardOn("Teach on an excerpt", QStringLiteral("chat.composer"));
        QTest::keyClicks(field, QStringLiteral(" Use the cell as the example."));
        const QString typed = field->toPlainText();
        click(QStringLiteral("documents.back"));
        waitFor(QStringLiteral("app.leaveUnsaved"));
        checkStep("< Documents over a Teach request typed into", {QStringLiteral("app.leaveUnsaved")});
        click(QStringLiteral("app.leaveUnsaved.cancel"));
        waitUntilGone(QStringLiteral("app.leaveUnsaved"));
        ASSERT_NE(shown(QStringLiteral("documents.chat")), nullptr) << "Keep Editing left the chat";
        EXPECT_EQ(shown<QPlainTextEdit>(QStringLiteral("chat.composer"))->toPlainText(), typed);
        click(QStringLiteral("documents.back"));
        waitFor(QStringLiteral("app.leaveUnsaved"));
        click(QStringLiteral("app.leaveUnsaved.confirm"));
        waitFor(QStringLiteral("documents.file.demo-file-hash"));
        EXPECT_EQ(shown(QStringLiteral("documents.chat")), nullptr);
    }

    // A photo to add to the tutor chat's message: the demo's tutor reads none, and says so as Add a
    // photo is chosen, before a file dialog opens for a pick it would only refuse; the keyboard is
    // back in the composer.
    void addAPhotoToTheChat()
    {
        UploadFileChooser::setShared(nullptr);
        environment->handleIncomingURL(QUrl(QStringLiteral("sorvel://subjects/demo-set-1?tab=chat")));
        auto* field = waitFor<QPlainTextEdit>(QStringLiteral("chat.composer"));
        ASSERT_NE(field, nullptr);
        tabTo(waitFor(QStringLiteral("chat.plus")));
        press(Qt::Key_Space);
        choose(waitFor<QMenu>(QStringLiteral("chat.plus.menu")), QStringLiteral("chat.plus.addPhoto"));
        EXPECT_TRUE(processEventsUntil(
            [&] { return textOf(QStringLiteral("chat.imageError")) == "The demo's tutor doesn't read photos. Ask in words instead."; }))
            << textOf(QStringLiteral("chat.imageError")).toStdString();
        waitUntilSettled();
        EXPECT_EQ(openFileDialog(std::chrono::milliseconds(0)), nullptr) << "a file dialog opened for a photo the demo refuses";
        expectKeyboardOn("Add a photo", QStringLiteral("chat.composer"));
        checkStep("a photo added to the chat");
    }

    // The tutor's "Open Review" chip by the keyboard: the flashcards take the keyboard, not the
    // workspace's tabs.
    void openTheReviewFromTheChat()
    {
        environment->handleIncomingURL(QUrl(QStringLiteral("sorvel://subjects/demo-set-1?tab=chat")));
        auto* field = waitFor<QPlainTextEdit>(QStringLiteral("chat.composer"));
        ASSERT_NE(field, nullptr);
        click(QStringLiteral("chat.composer"));
        field->clear();
        QTest::keyClicks(field, QStringLiteral("What is osmosis?"));
        press(Qt::Key_Return);
        QWidget* chip = waitFor(QStringLiteral("chat.surface.review"));
        ASSERT_NE(chip, nullptr);
        tabTo(chip);
        press(Qt::Key_Return);
        // In the flashcards, or in the sheet their first showing brings over them.
        waitUntilSettled();
        EXPECT_TRUE([&] {
            QWidget* focus = QApplication::focusWidget();
            QWidget* content = shown(QStringLiteral("subject.content"));
            return focus && content && (content->isAncestorOf(focus) || SorvelSheetHost::containing(focus))
                   && !focusName().startsWith(QLatin1String("subject.tab."));
        }()) << "after Open Review the keyboard is on " << describedFocus().toStdString();
        checkStep("the review opened from the chat");
        if (shown(QStringLiteral("flashcards.shelfTutorial")))
            click(QStringLiteral("flashcards.shelfTutorial.acknowledge"));
    }

    // Delete PDF from a file's sheet by the keyboard: the demo's refusal takes the keyboard, and
    // its OK gives it back to the documents.
    void deleteAPdfByTheKeyboard()
    {
        click(QStringLiteral("subject.tab.documents"));
        tabTo(waitFor(QStringLiteral("documents.file.more.demo-file-hash")));
        press(Qt::Key_Return);
        ASSERT_NE(waitFor(QStringLiteral("documents.fileSheet.sheet")), nullptr);
        ASSERT_TRUE(tabUntil(QStringLiteral("documents.deletePdf")));
        press(Qt::Key_Return);
        // Refused at once, with no question first.
        ASSERT_TRUE(processEventsUntil([&] { return focusName() == QStringLiteral("documents.error.alert.ok"); }))
            << "the refusal came without the keyboard: " << describedFocus().toStdString();
        EXPECT_EQ(shown(QStringLiteral("documents.deleteFile")), nullptr) << "asked before the refusal";
        checkStep("a PDF the demo keeps, by the keyboard");
        press(Qt::Key_Return);
        waitUntilGone(QStringLiteral("documents.error.alert"));
        // Back on the "…" the run of sheets began at, not on whatever followed the row while it was off.
        expectKeyboardOn("Delete PDF", QStringLiteral("documents.file.more.demo-file-hash"));
        EXPECT_NE(shown(QStringLiteral("documents.file.demo-file-hash")), nullptr);
    }

};

} // namespace

// Each action leaves the keyboard where the learner works (the opener, the next row, the screen
// opened to act in), never on the workspace's tabs or Back.
TEST_F(DemoDocumentsTour, TheKeyboardStaysWhereTheLearnerWorksInTheDocumentsAndTheChat)
{
    walk({
        {"enter the demo", &DemoDocumentsTour::enterTheDemo},
        {"Biology 101", &DemoDocumentsTour::openBiology},
        {"Make Flashcards from a file's sheet", &DemoDocumentsTour::makeFlashcardsFromAFilesSheetByTheKeyboard},
        {"the notes", &DemoDocumentsTour::keepTheKeyboardInTheNotes},
        {"a conversation's Back", &DemoDocumentsTour::leaveAConversationByBack},
        {"a new chat's row", &DemoDocumentsTour::tabIntoTheConversationsAfterANewChat},
        {"Flashcards on an excerpt", &DemoDocumentsTour::askForFlashcardsOnAnExcerpt},
        {"New chat over an excerpt's chat", &DemoDocumentsTour::openANewChatOverAnExcerptsChat},
        {"Teach on an excerpt, typed into and left", &DemoDocumentsTour::leaveATeachRequestTypedInto},
        {"Add a photo", &DemoDocumentsTour::addAPhotoToTheChat},
        {"Open Review", &DemoDocumentsTour::openTheReviewFromTheChat},
        {"Delete PDF", &DemoDocumentsTour::deleteAPdfByTheKeyboard},
    });
}

TEST_F(DemoDocumentsTour, PdfsFromQtsOwnDialogTheListsPlaceThePageANoteAndTheSidebar)
{
    walk({
        {"enter the demo", &DemoDocumentsTour::enterTheDemo},
        {"Biology 101", &DemoDocumentsTour::openBiology},
        {"two PDFs from Qt's own dialog", &DemoDocumentsTour::chooseTwoPdfsInQtsOwnDialog},
        {"the list's place", &DemoDocumentsTour::keepTheListsPlaceWhileTheyPrepare},
        {"My copy's first showing", &DemoDocumentsTour::seeMyCopysFirstShowing},
        {"the page across PDF and My copy", &DemoDocumentsTour::keepThePageAcrossPdfAndMyCopy},
        {"a word on a page", &DemoDocumentsTour::findAWordOnAPage},
        {"a note the demo keeps", &DemoDocumentsTour::writeANoteTheDemoKeeps},
        {"the file again from the sidebar", &DemoDocumentsTour::openTheFileAgainFromTheSidebar},
    });
}

// The walks a learner reported slow quits after, ended by a quit: the plan's end during a
// preparation, refused picks, a search from both faces, every composer typed into at once.
TEST_F(DemoDocumentsTour, RefusedPicksASearchFromBothFacesTheComposersAndThePlansPlaceThenAQuit)
{
    walk({
        {"enter the demo", &DemoDocumentsTour::enterTheDemo},
        {"Biology 101", &DemoDocumentsTour::openBiology},
        {"the plan's place", &DemoDocumentsTour::keepThePlansPlaceWhileAnUploadPrepares},
        {"four bad files", &DemoDocumentsTour::refuseFourBadFilesInQtsOwnDialog},
        {"a search from both faces", &DemoDocumentsTour::searchFromBothFaces},
        {"every composer without a click", &DemoDocumentsTour::typeIntoEveryComposerWithoutAClick},
        {"quit", &DemoDocumentsTour::quitWellUnderASecond},
    });
}

TEST_F(DemoDocumentsTour, AQuestionAboutAPdfOutlivesThePdfAndTheSubject)
{
    walk({
        {"enter the demo", &DemoDocumentsTour::enterTheDemo},
        {"Biology 101", &DemoDocumentsTour::openBiology},
        {"the question across the PDF's closing", &DemoDocumentsTour::keepTheQuestionAboutAPdfAcrossItsClosing},
    });
}

// A pick of several files is judged file by file on the documents' upload screen.
TEST_F(DemoDocumentsTour, AGoodPdfPickedWithAnEmptyOneIsAddedOnce)
{
    walk({
        {"enter the demo", &DemoDocumentsTour::enterTheDemo},
        {"Biology 101", &DemoDocumentsTour::openBiology},
        {"a good PDF beside an empty one", &DemoDocumentsTour::addAGoodPdfBesideAnEmptyOneAndNotTwice},
        {"picks that are no files", &DemoDocumentsTour::refusePicksThatAreNoFiles},
    });
}

namespace {

// A chat across every subject (as "-ui-testing-chat-scope" offers it) long enough to scroll, beside
// the support launcher, and the support conversation written over several lines.
class DemoChatTour : public DemoTour {
protected:
    DemoChatTour() { launchArguments << QStringLiteral("-ui-testing-chat-scope"); }
    using Step = void (DemoChatTour::*)();
    void walk(std::initializer_list<std::pair<const char*, Step>> steps) { walkTheSteps(*this, steps); }

    void send(const QString& text)
    {
        auto* field = waitFor<QPlainTextEdit>(QStringLiteral("chat.composer"));
        ASSERT_NE(field, nullptr);
        click(QStringLiteral("chat.composer"));
        QTest::keyClicks(field, text);
        press(Qt::Key_Return);
        EXPECT_TRUE(processEventsUntil([&] { return field->toPlainText().isEmpty() && field->isEnabled(); }));
        waitUntilSettled();
    }

    static QRect inWindow(const QWidget* widget) { return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size()); }

public:
    // The launcher rests clear of the chat's scroll bar and of the composer, wherever the
    // conversation is scrolled.
    void scrollAChatBesideTheLauncher()
    {
        environment->handleIncomingURL(QUrl(QStringLiteral("sorvel://subjects/demo-set-1?tab=chat")));
        waitFor(QStringLiteral("chat.screen"));
        EXPECT_TRUE(processEventsUntil([&] { return shown(QStringLiteral("chat.loading")) == nullptr; }));
        click(QStringLiteral("chat.scope"));
        clickMenuEntry(QStringLiteral("chat.scope.menu"), QStringLiteral("chat.scope.all"));
        for (int question = 0; question < 5; ++question)
            send(QStringLiteral("and diffusion, part %1?").arg(question + 1));
        auto* messages = waitFor<QScrollArea>(QStringLiteral("chat.messages"));
        ASSERT_NE(messages, nullptr);
        QScrollBar* bar = messages->verticalScrollBar();
        ASSERT_TRUE(processEventsUntil([&] { return bar->isVisible(); })) << "the conversation scrolls";
        SupportLauncherButton* launcher = mainView()->supportLauncher()->button();
        ASSERT_NE(launcher, nullptr);
        for (const int place : {bar->maximum(), bar->minimum()}) {
            bar->setValue(place);
            waitUntilSettled();
            ASSERT_TRUE(launcher->isVisible());
            const QRect bubble = inWindow(launcher);
            EXPECT_FALSE(bubble.intersects(inWindow(bar))) << "the chat's scroll bar";
            EXPECT_FALSE(bubble.intersects(inWindow(waitFor(QStringLiteral("chat.composer"))))) << "the composer";
        }
        checkStep("a long chat across subjects beside the launcher");
    }

    // "Ask about this task" on the reading in the dashboard's Plan opens the subject's chat about the
    // file the reading reads, its composer taking the keyboard for a new question. A question left
    // unsent in the chat before goes with the chat it replaces, so the learner is asked first: Keep
    // Editing leaves the question where it was, Discard opens the chat about the file.
    void askAboutAPlanTask()
    {
        const QString question = QStringLiteral("A half-written question about mitochondria");
        const auto openTheChat = [&]() -> QPlainTextEdit* {
            environment->handleIncomingURL(QUrl(QStringLiteral("sorvel://subjects/demo-set-1?tab=chat")));
            return waitFor<QPlainTextEdit>(QStringLiteral("chat.composer"));
        };
        const auto askAboutTheTask = [&] {
            click(QStringLiteral("nav.dashboard"));
            click(QStringLiteral("dashboard.plan"));
            waitFor(QStringLiteral("dashboard.planSheet"));
            click(QStringLiteral("plan.task.menu.task-1"));
            choose(waitFor<QMenu>(QStringLiteral("plan.task.menu.task-1.items")), QStringLiteral("plan.task.ask.task-1"));
            waitUntilGone(QStringLiteral("dashboard.planSheet"));
        };
        auto* field = openTheChat();
        ASSERT_NE(field, nullptr);
        click(QStringLiteral("chat.composer"));
        QTest::keyClicks(field, question);
        waitUntilSettled();
        askAboutTheTask();
        ASSERT_NE(waitFor(QStringLiteral("app.leaveUnsaved")), nullptr) << "the unsent question was dropped without a word";
        checkStep("a plan task asked about over an unsent question", {QStringLiteral("app.leaveUnsaved")});
        click(QStringLiteral("app.leaveUnsaved.cancel"));
        waitUntilGone(QStringLiteral("app.leaveUnsaved"));
        auto* kept = openTheChat();
        ASSERT_NE(kept, nullptr);
        EXPECT_TRUE(processEventsUntil([&] { return kept->toPlainText() == question; }))
            << "Keep Editing lost the question: " << kept->toPlainText().toStdString();

        askAboutTheTask();
        waitFor(QStringLiteral("app.leaveUnsaved"));
        click(QStringLiteral("app.leaveUnsaved.confirm"));
        waitUntilGone(QStringLiteral("app.leaveUnsaved"));
        EXPECT_TRUE(processEventsUntil([&] {
            auto* chip = root->findChild<SubjectChatScopeChip*>();
            return chip && chip->isVisible() && chip->title() == QStringLiteral("Demo.pdf");
        })) << "the chat is about " << [&] {
            auto* chip = root->findChild<SubjectChatScopeChip*>();
            return chip ? chip->title().toStdString() : std::string("nothing");
        }();
        auto* asked = waitFor<QPlainTextEdit>(QStringLiteral("chat.composer"));
        ASSERT_NE(asked, nullptr);
        EXPECT_TRUE(processEventsUntil([&] { return QApplication::focusWidget() == asked; }))
            << "the keyboard is on " << focusName().toStdString();
        EXPECT_EQ(asked->toPlainText(), QString()) << "the question discarded";
        checkStep("a question about a plan task");
    }

    // The clock button's sheet says what it lists, and closes by its Close.
    void openTheConversationsSheet()
    {
        click(QStringLiteral("chat.history"));
        QWidget* list = waitFor(QStringLiteral("chat.history.list"));
        ASSERT_NE(list, nullptr);
        auto* bar = list->findChild<SorvelSheetBar*>();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->title()->text(), QStringLiteral("Conversations"));
        EXPECT_TRUE(bar->title()->isVisible()) << "the sheet has no title";
        checkStep("the chat's conversations", {QStringLiteral("chat.history.sheet")});
        click(QStringLiteral("chat.history.close"));
        waitUntilGone(QStringLiteral("chat.history.list"));
    }

    // Return in the message adds a line, which the field grows to show with the one before it.
    void writeToTheTeamOverTwoLines()
    {
        SupportLauncherButton* launcher = mainView()->supportLauncher()->button();
        ASSERT_NE(launcher, nullptr);
        click(launcher->objectName());
        waitFor(QStringLiteral("app.supportSheet"));
        click(QStringLiteral("support.draft"));
        auto* field = waitFor<QPlainTextEdit>(QStringLiteral("support.draft"));
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(field->hasFocus());
        QTest::keyClicks(field, QStringLiteral("Hello team"));
        press(Qt::Key_Return);
        waitUntilSettled();
        EXPECT_EQ(field->verticalScrollBar()->value(), 0) << "the first line still in view";
        QTest::keyClicks(field, QStringLiteral("a second line"));
        waitUntilSettled();
        EXPECT_EQ(field->toPlainText(), QStringLiteral("Hello team\na second line")) << "nothing was sent";
        EXPECT_EQ(field->verticalScrollBar()->maximum(), 0) << "both lines in view";
        EXPECT_GE(field->viewport()->height(), 2 * field->fontMetrics().lineSpacing());
        checkStep("the support conversation written over two lines", {QStringLiteral("app.supportSheet")});
        click(QStringLiteral("support.close"));
        waitUntilGone(QStringLiteral("app.supportSheet"));
    }
};

} // namespace

namespace {

// The tutor's proposed change in a demo that offers one ("-ui-testing-chat-actions"): confirmed by
// the keyboard, it makes the folder it names in the sidebar's library and hands the keyboard to
// Undo, which takes the folder away again.
class DemoChatActionsTour : public DemoChatTour {
protected:
    DemoChatActionsTour() { launchArguments << QStringLiteral("-ui-testing-chat-actions"); }
    using Step = void (DemoChatActionsTour::*)();
    void walk(std::initializer_list<std::pair<const char*, Step>> steps) { walkTheSteps(*this, steps); }

    // The folders the sidebar's library lists besides Science, made or not yet made as rows.
    int madeFolders()
    {
        auto* rows = shown<SorvelLazyColumn>(QStringLiteral("library.rows"));
        if (!rows)
            return -1;
        int count = 0;
        for (const QString& key : rows->keys())
            if (key.startsWith(LibraryKey::folder(QString())) && key != LibraryKey::folder(QStringLiteral("demo-folder")))
                ++count;
        return count;
    }

public:
    void confirmAFolderByTheKeyboard()
    {
        environment->handleIncomingURL(QUrl(QStringLiteral("sorvel://subjects/demo-set-1?tab=chat")));
        waitFor(QStringLiteral("chat.screen"));
        EXPECT_TRUE(processEventsUntil([&] { return shown(QStringLiteral("chat.loading")) == nullptr; }));
        click(QStringLiteral("chat.scope"));
        clickMenuEntry(QStringLiteral("chat.scope.menu"), QStringLiteral("chat.scope.all"));
        send(QStringLiteral("Make me an exams folder"));
        ASSERT_NE(waitFor(QStringLiteral("chat.action.confirm")), nullptr);
        ASSERT_EQ(madeFolders(), 0) << "the sidebar's library lists Science alone";
        for (int presses = 0; presses < 6 && focusName() != QStringLiteral("chat.action.confirm"); ++presses)
            press(Qt::Key_Backtab);
        ASSERT_EQ(focusName(), QStringLiteral("chat.action.confirm"));
        press(Qt::Key_Space);
        ASSERT_TRUE(processEventsUntil([&] { return shown(QStringLiteral("chat.action.undo")) != nullptr; }));
        EXPECT_TRUE(processEventsUntil([&] { return madeFolders() == 1; })) << "the library lists no folder Exams";
        // Undo stands in the decided card where Confirm stood: the keyboard is on it, no Tab needed.
        EXPECT_TRUE(processEventsUntil([&] { return focusName() == QStringLiteral("chat.action.undo"); }))
            << "the keyboard is on " << focusName().toStdString();
        checkStep("a confirmed change with its Undo");
    }

    void undoByTheKeyboard()
    {
        ASSERT_EQ(focusName(), QStringLiteral("chat.action.undo"));
        press(Qt::Key_Space);
        EXPECT_TRUE(processEventsUntil([&] { return shown(QStringLiteral("chat.action.undo")) == nullptr; }));
        EXPECT_TRUE(processEventsUntil([&] { return madeFolders() == 0; })) << "the folder Exams is still listed";
        checkStep("an undone change");
    }

    // What the open chat's messages say, in no particular order.
    static QStringList saidInTheChat()
    {
        QStringList said;
        auto* messages = shown(QStringLiteral("chat.messages"));
        if (!messages)
            return said;
        for (const QWidget* text : messages->findChildren<QWidget*>(QStringLiteral("chat.message.text"))) {
            if (const auto* markdown = dynamic_cast<const MarkdownText*>(text))
                said << markdown->text();
            else if (const auto* plain = dynamic_cast<const ThemedText*>(text))
                said << plain->text();
        }
        return said;
    }

    // Exam prep, asked in beside Biology's documents, tells its last words in the column.
    void askInExamPrepBesideTheDocuments()
    {
        click(QStringLiteral("subject.tab.documents"));
        click(QStringLiteral("chat.threads.row.demo-conv-1"));
        send(QStringLiteral("Please make me a quiz"));
        EXPECT_TRUE(processEventsUntil([&] { return saidInTheChat().contains(QStringLiteral("Demo reply.")); }));
        click(QStringLiteral("chat.back"));
        auto* row = waitFor(QStringLiteral("chat.threads.row.demo-conv-1"));
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(processEventsUntil([&] { return textsIn(row).contains(QStringLiteral("Demo reply.")); }))
            << textsIn(row).join(QStringLiteral(" | ")).toStdString();
        checkStep("Exam prep asked in beside the documents");
    }

    // The change asked for again in the Science chat that shows it, cancelled: the tutor answers in
    // words, not with silence.
    void askForTheChangeTwiceInAFolder()
    {
        environment->handleIncomingURL(QUrl(QStringLiteral("sorvel://subjects/demo-set-1?tab=chat")));
        waitFor(QStringLiteral("chat.screen"));
        EXPECT_TRUE(processEventsUntil([&] { return shown(QStringLiteral("chat.loading")) == nullptr; }));
        // The folders come with the library's read, which may end after the chat shows.
        EXPECT_TRUE(processEventsUntil([&] {
            for (const SubjectChatScopeChip* chip : root->findChildren<SubjectChatScopeChip*>()) {
                if (!chip->isVisible())
                    continue;
                const std::unique_ptr<QMenu> menu(chip->makeMenu(nullptr));
                const QList<QAction*> entries = menu->actions();
                if (std::any_of(entries.cbegin(), entries.cend(), [](const QAction* entry) {
                        return entry->objectName() == QLatin1String("chat.scope.folder.demo-folder");
                    }))
                    return true;
            }
            return false;
        })) << "the chat never offered the Science folder";
        click(QStringLiteral("chat.scope"));
        clickMenuEntry(QStringLiteral("chat.scope.menu"), QStringLiteral("chat.scope.folder.demo-folder"));
        send(QStringLiteral("Move my cell cards"));
        click(QStringLiteral("chat.action.cancel"));
        waitUntilGone(QStringLiteral("chat.action.cancel"));
        send(QStringLiteral("Make the folder"));
        EXPECT_TRUE(processEventsUntil([&] {
            return saidInTheChat().contains(
                QStringLiteral("The demo suggests its one change once in a conversation. Start a new chat to be offered it again."));
        })) << "the second request went unanswered: " << saidInTheChat().join(QStringLiteral(" | ")).toStdString();
        checkStep("a change asked for again in its conversation");
    }

    // A second Science chat: the folder's conversations list both made in it, and Exam prep as
    // the documents left it.
    void listTheFoldersConversations()
    {
        click(QStringLiteral("chat.newChat"));
        send(QStringLiteral("Organise my folders"));
        EXPECT_NE(waitFor(QStringLiteral("chat.action.confirm")), nullptr) << "a new chat is offered the change afresh";
        click(QStringLiteral("chat.history"));
        QWidget* list = waitFor(QStringLiteral("chat.history.list"));
        ASSERT_NE(list, nullptr);
        auto* examPrep = waitFor(QStringLiteral("chat.history.demo-conv-1"));
        ASSERT_NE(examPrep, nullptr);
        int made = 0;
        for (const QWidget* row : list->findChildren<QAbstractButton*>())
            if (row->isVisible() && row->objectName().startsWith(QStringLiteral("chat.history.demo-made-")))
                ++made;
        EXPECT_EQ(made, 2) << "the chats made in Science";
        EXPECT_TRUE(textsIn(examPrep).contains(QStringLiteral("Demo reply.")))
            << textsIn(examPrep).join(QStringLiteral(" | ")).toStdString();
        checkStep("a folder's conversations", {QStringLiteral("chat.history.sheet")});
    }

    void openExamPrepInTheFolder()
    {
        click(QStringLiteral("chat.history.demo-conv-1"));
        waitUntilGone(QStringLiteral("chat.history.list"));
        EXPECT_TRUE(processEventsUntil([&] { return saidInTheChat().contains(QStringLiteral("Please make me a quiz")); }))
            << "Exam prep lost its question: " << saidInTheChat().join(QStringLiteral(" | ")).toStdString();
        checkStep("Exam prep opened in the folder");
    }
};

} // namespace

namespace {

// Cards moved to another subject, in a demo that offers moves: the picker opened from a selection's
// menu and closed by Escape, then a move made, whose notice offers Undo over the card list.
class DemoCardMovesTour : public DemoTour {
protected:
    DemoCardMovesTour() { launchArguments << QStringLiteral("-ui-testing-card-moves"); }

    using Step = void (DemoCardMovesTour::*)();
    void walk(std::initializer_list<std::pair<const char*, Step>> steps) { walkTheSteps(*this, steps); }

public:
    void openTheCardList()
    {
        click(QStringLiteral("subject.tab.flashcards"));
        if (waitFor(QStringLiteral("flashcards.today")) && shown(QStringLiteral("flashcards.shelfTutorial"))) {
            click(QStringLiteral("flashcards.shelfTutorial.acknowledge"));
            waitUntilGone(QStringLiteral("flashcards.shelfTutorial"));
        }
        click(QStringLiteral("flashcards.shelf.browseAll"));
        waitForCardRows();
        checkStep("all cards with moves");
    }

    void openTheMovePicker()
    {
        click(QStringLiteral("flashcards.browse.select"));
        click(QStringLiteral("flashcards.list.selectAll"));
        click(QStringLiteral("flashcards.browse.more"));
        choose(waitFor<QMenu>(QStringLiteral("flashcards.browse.moreMenu")), QStringLiteral("flashcards.browse.move"));
        waitFor(QStringLiteral("moveTo.sheet"));
        waitForNameStartingWith(QStringLiteral("moveTo.target."));
        // Opened to pick a subject: the keyboard is in its search, not on a way out.
        EXPECT_TRUE(processEventsUntil([] {
            return QApplication::focusWidget() && QApplication::focusWidget()->objectName() == QStringLiteral("moveTo.search");
        })) << "the move picker opened with the keyboard on " << focusName().toStdString();
        checkStep("the move picker", {QStringLiteral("moveTo.sheet")});
    }

    void closeThePickerByEscape()
    {
        press(Qt::Key_Escape);
        waitUntilGone(QStringLiteral("moveTo.sheet"));
        checkStep("the card list after the move picker");
    }

    void moveTheCards()
    {
        click(QStringLiteral("flashcards.browse.more"));
        choose(waitFor<QMenu>(QStringLiteral("flashcards.browse.moreMenu")), QStringLiteral("flashcards.browse.move"));
        click(QStringLiteral("moveTo.target.demo-set-2"));
        waitFor(QStringLiteral("moveTo.confirm"));
        checkStep("the move's proposal", {QStringLiteral("moveTo.sheet")});
        click(QStringLiteral("moveTo.confirm"));
        // The move is carried out on the session's clock.
        EXPECT_TRUE(processEventsUntil([&] {
            clock->advance(std::chrono::milliseconds(250));
            return shown(QStringLiteral("moveTo.notice")) != nullptr;
        })) << "no notice of the move";
        waitUntilGone(QStringLiteral("moveTo.sheet"));
        checkStep("a move's notice");
    }

    // The moved cards are the other subject's: Biology 101 lists none of them, and Organic Chem
    // counts its own two and the two moved.
    void findTheMovedCardsInTheOtherSubject()
    {
        EXPECT_NE(waitFor(QStringLiteral("flashcards.list.empty")), nullptr) << "the moved cards are still listed";
        click(QStringLiteral("subjects.select.demo-set-2"));
        click(QStringLiteral("subject.tab.flashcards"));
        const auto browseAll = [&] {
            auto* button = shown<QAbstractButton>(QStringLiteral("flashcards.shelf.browseAll"));
            return button ? button->text() : QString();
        };
        EXPECT_TRUE(processEventsUntil([&] { return browseAll() == "Browse all 4 cards"; })) << browseAll().toStdString();
        checkStep("the moved cards in the other subject");
    }

    void walkTheMoves()
    {
        walk({
            {"enter the demo", &DemoCardMovesTour::enterTheDemo},
            {"Biology 101", &DemoCardMovesTour::openBiology},
            {"the card list", &DemoCardMovesTour::openTheCardList},
            {"the move picker", &DemoCardMovesTour::openTheMovePicker},
            {"Escape on the move picker", &DemoCardMovesTour::closeThePickerByEscape},
            {"a move", &DemoCardMovesTour::moveTheCards},
            {"the moved cards in the other subject", &DemoCardMovesTour::findTheMovedCardsInTheOtherSubject},
        });
    }
};

} // namespace

TEST_F(DemoChatActionsTour, AConfirmedChangeIsMadeInTheLibraryAndUndoneThere)
{
    walk({
        {"enter the demo", &DemoChatActionsTour::enterTheDemo},
        {"Biology 101", &DemoChatActionsTour::openBiology},
        {"a change confirmed by the keyboard", &DemoChatActionsTour::confirmAFolderByTheKeyboard},
        {"the change undone", &DemoChatActionsTour::undoByTheKeyboard},
    });
}

TEST_F(DemoChatActionsTour, AFoldersChatsAgreeWithTheSubjectsAndAnswerEveryRequest)
{
    walk({
        {"enter the demo", &DemoChatActionsTour::enterTheDemo},
        {"Biology 101", &DemoChatActionsTour::openBiology},
        {"Exam prep beside the documents", &DemoChatActionsTour::askInExamPrepBesideTheDocuments},
        {"a change asked for twice in Science", &DemoChatActionsTour::askForTheChangeTwiceInAFolder},
        {"Science's conversations", &DemoChatActionsTour::listTheFoldersConversations},
        {"Exam prep opened in Science", &DemoChatActionsTour::openExamPrepInTheFolder},
    });
}

TEST_F(DemoChatTour, APlanTaskAskedAboutOpensTheChatOnItsFile)
{
    walk({
        {"enter the demo", &DemoChatTour::enterTheDemo},
        {"a plan task asked about", &DemoChatTour::askAboutAPlanTask},
    });
}

TEST_F(DemoChatTour, TheLauncherBesideALongChatAndTheTeamWrittenToOverTwoLines)
{
    walk({
        {"enter the demo", &DemoChatTour::enterTheDemo},
        {"Biology 101", &DemoChatTour::openBiology},
        {"a long chat beside the launcher", &DemoChatTour::scrollAChatBesideTheLauncher},
        {"the chat's conversations", &DemoChatTour::openTheConversationsSheet},
        {"the team over two lines", &DemoChatTour::writeToTheTeamOverTwoLines},
    });
}

TEST_F(DemoCardMovesTour, ThePickerClosesByEscapeAndAMoveLeavesItsNotice)
{
    walkTheMoves();
}

// A demo entered again after a sign-out: its first move reaches the lists as the first session's did.
TEST_F(DemoCardMovesTour, AMoveOfTheNextSessionReachesTheListsToo)
{
    walkTheMoves();
    ASSERT_FALSE(HasFatalFailure());
    walk({
        {"sign out", &DemoCardMovesTour::signOut},
        {"enter the demo again", &DemoCardMovesTour::enterTheDemo},
        {"Biology 101", &DemoCardMovesTour::openBiology},
        {"the card list", &DemoCardMovesTour::openTheCardList},
        {"the move picker", &DemoCardMovesTour::openTheMovePicker},
        {"Escape on the move picker", &DemoCardMovesTour::closeThePickerByEscape},
        {"a move", &DemoCardMovesTour::moveTheCards},
        {"the moved cards in the other subject", &DemoCardMovesTour::findTheMovedCardsInTheOtherSubject},
    });
}

namespace {

// The demo walk in the program's style, its theme transitions on a clock of the walk's own: between
// the steps it keeps pace with real time, and a check jumps it to the end. The window can be made
// again in an appearance, so that the walk starts in it rather than switching to it.
template <class Tour>
class ThemedTour : public Tour {
protected:
    void SetUp() override
    {
        QApplication::setStyle(new ApplicationStyle); // as the program does at start
        ThemeEnvironment::shared().setClock(motionClock);
        QObject::connect(&pace, &QTimer::timeout, [this] { motionClock->advance(std::chrono::milliseconds(16)); });
        pace.start(16);
        Tour::SetUp();
    }

    void TearDown() override
    {
        Tour::TearDown();
        pace.stop();
        ThemeEnvironment::shared().setClock(nullptr);
        AppearanceSetting::shared().setAppearance(previousAppearance);
        QApplication::setStyle(previousStyle);
    }

    void startIn(Theme::Appearance appearance)
    {
        this->root.reset();
        AppearanceSetting::shared().setAppearance(appearance);
        this->root = std::make_unique<SorvelAppRootView>(this->environment.get(), &this->appState);
        this->root->setMinimumSize(1, 1);
        this->root->resize(this->tourSize);
        this->root->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(this->root.get()));
        this->giveTheCommands();
    }

    // Runs every transition to its end on the theme clock and lets the windows paint.
    void endTransitions()
    {
        for (int round = 0; round < 10 && MotionTimeline::anyRunning(); ++round) {
            motionClock->advance(std::chrono::seconds(3));
            MotionTimeline::tickAll();
            QCoreApplication::processEvents();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Tour::waitUntilSettled(Settling::Held::motion);
    }

    std::shared_ptr<ManualClock> motionClock = std::make_shared<ManualClock>();
    QTimer pace;
    Theme::Appearance previousAppearance = AppearanceSetting::shared().appearance();
    QString previousStyle = QApplication::style()->name();
};

// The demo walk read back from the screen: after every step, once its transitions have ended on the
// theme clock, what was painted to the window (not a fresh paint of it) must show every
// design-system button's label, every row's text and every sheet and overlay on a background of
// its own, in light, in dark, and with the appearance switched while the screen is open.
template <class Tour, class Base = ThemedTour<Tour>>
class PaintedTour : public Base {
protected:
    void checkPainting() override
    {
        lookAtThePaint("as the step left it");
        if (!switchingAtEveryStep)
            return;
        const Theme::Appearance shown = AppearanceSetting::shared().appearance();
        const bool dark = ThemeEnvironment::shared().colorScheme() == Theme::ColorScheme::dark;
        // A symbol's size does not depend on the scheme (a switch once shrank the ones given a size).
        std::vector<std::pair<QPointer<SymbolView>, QSize>> symbols;
        for (QWidget* window : QApplication::topLevelWidgets())
            for (SymbolView* symbol : window->findChildren<SymbolView*>())
                symbols.emplace_back(symbol, symbol->size());
        // Nor is a shown button's place or size (a switch once narrowed the buttons a screen had
        // set across their card).
        std::vector<std::pair<QPointer<QWidget>, QRect>> shownWidgets;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible())
                for (SorvelButton* widget : window->findChildren<SorvelButton*>())
                    if (widget->isVisible())
                        shownWidgets.emplace_back(widget, QRect(widget->mapTo(widget->window(), QPoint()), widget->size()));
        AppearanceSetting::shared().setAppearance(dark ? Theme::Appearance::light : Theme::Appearance::dark);
        lookAtThePaint(dark ? "switched to light" : "switched to dark");
        for (const auto& [symbol, size] : symbols)
            if (symbol)
                EXPECT_EQ(symbol->size(), size) << qPrintable(symbol->objectName());
        const auto placeOf = [](const QWidget* widget) { return QRect(widget->mapTo(widget->window(), QPoint()), widget->size()); };
        const auto text = [](const QRect& r) { return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); };
        QStringList moved;
        for (const auto& [widget, place] : shownWidgets)
            if (widget && widget->isVisible() && placeOf(widget) != place)
                moved << describedWidget(widget) + QLatin1Char(' ') + text(place) + QStringLiteral(" -> ") + text(placeOf(widget));
        EXPECT_EQ(moved, QStringList{}) << "buttons the switch moved or resized";
        AppearanceSetting::shared().setAppearance(shown);
        lookAtThePaint("switched back");
    }

    void lookAtThePaint(const char* when)
    {
        SCOPED_TRACE(when);
        this->pace.stop();
        this->endTransitions();
        // Held weakly: waiting for a late paint runs the event loop, which may close a window.
        QList<QPointer<QWidget>> windows;
        for (QWidget* window : QApplication::topLevelWidgets())
            windows.append(window);
        for (const QPointer<QWidget>& window : std::as_const(windows)) {
            if (!window || !window->isVisible())
                continue;
            const auto painted = [&] {
                const QImage shown = paintedWindow(window);
                return std::tuple{blankButtons(window, shown), unreadableTexts(window, shown), blankRows(window, shown)};
            };
            auto [blank, unreadable, rows] = painted();
            // A busy machine may not have painted what a step's last answer brought: what is still
            // blank a moment later stays blank until something repaints it.
            if (!blank.isEmpty() || !unreadable.isEmpty() || !rows.isEmpty()) {
                Tour::waitUntilSettled(Settling::Held::motion);
                if (!window || !window->isVisible())
                    continue;
                std::tie(blank, unreadable, rows) = painted();
            }
            EXPECT_EQ(rows, QStringList{}) << "rows that paint no text";
            EXPECT_EQ(emptyBandsSettled(window), QStringList{}) << "lists with an empty band";
            // A menu is its rows.
            if (qobject_cast<QMenu*>(window.data()))
                continue;
            EXPECT_EQ(blank, QStringList{}) << "blank buttons";
            EXPECT_EQ(unreadable, QStringList{}) << "texts that do not stand out";
            EXPECT_EQ(textsOffTheirRowsLine(window), QStringList{}) << "texts off their row's line";
            // A layout a busy machine has not yet given its last answer to squeezes for a moment.
            QStringList cut = cutTexts(window);
            if (!cut.isEmpty()) {
                Tour::waitUntilSettled(Settling::Held::motion);
                if (!window || !window->isVisible())
                    continue;
                cut = cutTexts(window);
            }
            EXPECT_EQ(cut, QStringList{}) << "texts that do not show whole";
            EXPECT_EQ(seeThroughOverlays(window), QStringList{}) << "sheets and overlays that show the page";
            EXPECT_EQ(framelessOverPage(window, this->root.get()), QStringList{}) << "windows that merge with the page";
        }
        this->pace.start(16);
    }

    bool switchingAtEveryStep = false;

    // Read again a moment later, as the other checks are, before a band counts.
    QStringList emptyBandsSettled(const QPointer<QWidget>& window)
    {
        QStringList bands = emptyBandsInLists(window, paintedWindow(window));
        if (bands.isEmpty())
            return bands;
        Tour::waitUntilSettled(Settling::Held::motion);
        return window && window->isVisible() ? emptyBandsInLists(window, paintedWindow(window)) : QStringList{};
    }
};

class DemoTourPixels : public PaintedTour<DemoTour> {};
class DemoOnboardingTourPixels : public PaintedTour<DemoOnboardingTour> {};

// The walks that time the screens (what settles, and when) measure a sanitizer build's speed,
// several times slower than any learner's machine, rather than the screens, and the walk that
// switches the appearance at every step outlasts a test's time there: they run in the plain build.
// The plain tour and the other painted walks run under the sanitizers too.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SKIP_TIMED_WALK_UNDER_SANITIZERS() GTEST_SKIP() << "a timed walk: run in the plain build"
#else
#define SKIP_TIMED_WALK_UNDER_SANITIZERS() (void)0
#endif

// The demo walk held still: after every step, once its transitions have ended, the controls the
// learner can reach keep their places and stay uncovered while the session's clock runs on for 8 s
// (toasts ending, polls, a preparation refresh, a plan read again), and no toast, notice or banner
// lies over a control at any moment of it; no row keeps its room for a part that is hidden, which
// would move the row's controls when it shows (a saved time beside Save). The clock is the manual
// one: 8 s of it take no real wait.
template <class Tour>
class SteadyTour : public ThemedTour<Tour> {
protected:
    void checkTheStep(const char* step) override
    {
        this->pace.stop();
        this->endTransitions();
        // Layouts still asked for are laid out first: what a frame shows before them is no place
        // the learner aims at.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QList<ShownControl> before = shownControls();
        QStringList covered = controlsUnderNotices(before);
        EXPECT_EQ(rowsHeldOpenByAHiddenPart(), QStringList{}) << "rows whose controls move when a hidden part of them shows";
        // The new subject's review-start note shows the form another way as an exam date is
        // picked (checked around that pick), not a line that comes with an outcome.
        QStringList raising = linesThatRaiseASheet();
        raising.removeIf([](const QString& line) { return line.contains(QLatin1String("When to switch from new material")); });
        EXPECT_EQ(raising, QStringList{}) << "lines whose showing raises their sheet's top from under the pointer";
        EXPECT_EQ(sheetsWithTwoHeaders(), QStringList{}) << "sheets with two headers";
        EXPECT_EQ(columnsSizedByTheirContent(), QStringList{}) << "columns as wide as what they show, not as their room";
        QMap<QString, QString> unsteady; // the first change of each control
        const bool onTheClock = stepsThatGoOnOnTheClock.contains(QString::fromUtf8(step));
        const int watched = stepsWatchedLonger.value(QString::fromUtf8(step), 8);
        for (int second = 1; second <= watched && !onTheClock; ++second) {
            this->clock->advance(std::chrono::seconds(1));
            Tour::waitUntilSettled(Settling::Held::motion);
            if (MotionTimeline::anyRunning())
                this->endTransitions();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            const QList<ShownControl> now = shownControls();
            for (const QString& change : unsteadyControls(before, now))
                if (const QString control = change.section(QStringLiteral(" moved from"), 0, 0); !unsteady.contains(control))
                    unsteady.insert(control, QStringLiteral("at %1 s: %2").arg(second).arg(change));
            for (const QString& under : controlsUnderNotices(now))
                if (!covered.contains(under))
                    covered << under;
        }
        EXPECT_EQ(covered, QStringList{}) << "controls under a toast, notice or banner";
        EXPECT_EQ(unsteady.values(), QStringList{}) << "controls that moved, came under something or went as the clock ran on";
        this->pace.start(16);
    }

    // Around an action that brings a message or shows the form another way: the controls the
    // learner could reach before keep their places and come under nothing (a control that goes
    // with the old form may go).
    void checkAroundAMessage(const char* step, const std::function<void()>& action) override
    {
        SCOPED_TRACE(step);
        this->pace.stop();
        this->endTransitions();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QList<ShownControl> before = shownControls();
        this->pace.start(16);
        action();
        this->pace.stop();
        this->endTransitions();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QStringList moved = unsteadyControls(before, shownControls());
        moved.removeIf([](const QString& change) { return change.endsWith(QLatin1String(" went away")); });
        EXPECT_EQ(moved, QStringList{}) << "controls the message or the other form moved or covered";
        this->pace.start(16);
    }

    // Steps whose screen changes later than 8 s on (seconds to watch): the results' mastery
    // notice comes once the objectives were polled for 35 s.
    QMap<QString, int> stepsWatchedLonger{{QStringLiteral("a finished quiz"), 40}};

    // Steps whose own action goes on on the clock (the screen they wait for changes as it should),
    // and steps the walk goes on from before the clock ends what they show.
    QStringList stepsThatGoOnOnTheClock{
        QStringLiteral("a figure being read"),     // the reading ends after 2.5 s
        QStringLiteral("a timed test under way"),  // the test runs out
        QStringLiteral("the list's undo toast"),   // its Undo is pressed next
        QStringLiteral("the review summary"),      // its set-aside toast's Undo is held next, while it has its time
        QStringLiteral("a made occlusion card"),   // its Undo is pressed next
        QStringLiteral("every step of the preparation"), // the steps follow the reading as it goes on
    };
};

// The demo walk by the keyboard: after every step and once anything the walk waited out has gone
// (a sheet, picker, message, menu or screen), the keyboard is in the content the learner works in,
// never in the sidebar; Tab from there reaches every button of the content the learner sees
// before it leaves for the sidebar (inside a sheet or a dialog it never leaves it); and the
// application's shortcuts work, also before any click.
template <class Tour>
class KeyboardTour : public ThemedTour<Tour> {
protected:
    // The program's own commands, counted instead of carried out.
    void quitCommand() override { ++quits; }
    void signOutCommand() override { ++signOuts; }
    bool carriesOutTheCommands() const override { return false; }

    void checkTheStep(const char* step) override
    {
        if (std::exchange(firstLook, false)) {
            leaveNoWindowActive();
            checkTheCommands("before any click");
            this->root->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(this->root.get(), 1000));
        }
        const QString name = QString::fromUtf8(step);
        checkTheFocus(name);
        checkTheKeyboardsPlace(name);
        if (!QApplication::activePopupWidget())
            EXPECT_EQ(missedByTab(), QStringList{}) << "Tab from " << describedFocus().toStdString();
        checkTheCommands(name);
    }

    void checkAfterClosing(const QString& name) override
    {
        const QString when = QStringLiteral("after ") + name + QStringLiteral(" went");
        checkTheFocus(when);
        checkTheKeyboardsPlace(when);
        checkTheOpenersKeyboard(when);
        checkTheCommands(when);
    }

    void afterTheKey(Qt::Key key) override
    {
        if (tabbingRound || QApplication::activePopupWidget())
            return;
        const QString when = QStringLiteral("after ") + QKeySequence(key).toString() + QStringLiteral(" from ") + presses.keyFrom;
        // Tab goes on from the content's last control into the sidebar, as the learner asked.
        checkTheFocus(when, key == Qt::Key_Tab || key == Qt::Key_Backtab);
        checkTheKeyboardsPlace(when);
        checkWhereATurnedOffControlHandedItOn(when);
        checkThatATurnedOffControlTookItBack(when);
    }

    // A control the key turned off under the keyboard (Suspend once nothing is ticked) hands it on
    // by the successor rules (what it or its row names, else the control beside it that is on,
    // else the stop its areas name), never to whatever the window's Tab chain has next. A part the
    // key brought (a question, a sheet, a window) takes it on purpose, and a control that keeps it
    // while off holds it.
    void checkWhereATurnedOffControlHandedItOn(const QString& when)
    {
        QWidget* off = presses.keyFromControl;
        QWidget* focus = QApplication::focusWidget();
        if (!off || !presses.keyFromWasOn || !off->isVisible() || off->isEnabled() || !focus || focus == off
            || focus->window() != off->window() || KeyboardConventions::controlWaitingForTheKeyboard() == off)
            return;
        for (const QWidget* at = focus; at; at = at->parentWidget())
            if (presses.shownSinceTheKey.contains(at) && !at->isAncestorOf(off))
                return;
        QWidget* expected = KeyboardConventions::successorOf(off);
        EXPECT_TRUE(expected && focus == expected)
            << when.toStdString() << ": " << describedWidget(off).toStdString() << " turned off and handed the keyboard to "
            << describedFocus().toStdString() << ", not to "
            << (expected ? describedWidget(expected) : QStringLiteral("a control beside it or a stop its areas name")).toStdString();
    }

    // A control the key turned off under the keyboard for the work it started (Choose PDFs while its
    // pick is copied) and that is on again once that work ended has the keyboard back, so the next
    // key acts on it again, not on the control it was handed to meanwhile ("No PDF yet", which moves
    // on without materials). A part the key brought takes it on purpose.
    void checkThatATurnedOffControlTookItBack(const QString& when)
    {
        QWidget* control = presses.keyFromControl;
        QWidget* focus = QApplication::focusWidget();
        if (!control || !presses.keyFromWasOn || !presses.keyFromTurnedOff || !control->isVisible() || !control->isEnabled()
            || !focus || focus == control || focus->window() != control->window())
            return;
        for (const QWidget* at = focus; at; at = at->parentWidget())
            if (presses.shownSinceTheKey.contains(at) && !at->isAncestorOf(control))
                return;
        ADD_FAILURE() << when.toStdString() << ": " << describedWidget(control).toStdString()
                      << " turned off under the keyboard and is on again, but the keyboard stayed on " << describedFocus().toStdString();
    }

    static QString describedFocus()
    {
        QWidget* focus = QApplication::focusWidget();
        return focus ? describedWidget(focus) : QStringLiteral("nowhere");
    }

    QWidget* sidebar() const { return this->root->template findChild<QWidget*>(QStringLiteral("mac.sidebar")); }

    bool inTheSidebar(const QWidget* widget) const
    {
        QWidget* menu = sidebar();
        return widget && menu && menu->isVisible() && (widget == menu || menu->isAncestorOf(widget));
    }

    void checkTheFocus(const QString& when, bool tabbedThere = false)
    {
        if (QApplication::activePopupWidget())
            return;
        // A screen or a sheet hands the keyboard on once its reads have answered and it has laid
        // out: the check waits for the app to come to rest, however long a busy machine takes.
        Tour::waitUntilSettled();
        processEventsUntil([] { return QApplication::focusWidget() != nullptr; }, std::chrono::seconds(30));
        QWidget* focus = QApplication::focusWidget();
        EXPECT_NE(focus, nullptr) << "no widget has the keyboard " << when.toStdString();
        // Where the learner's own click put it, with the same screen on show.
        const bool putThere = pressedInTheSidebar && this->mainView()
                              && pressedInTheSidebar->screen == this->mainView()->currentScreen();
        EXPECT_FALSE(inTheSidebar(focus) && !putThere && !tabbedThere)
            << "the keyboard is in the sidebar " << when.toStdString() << ": " << describedFocus().toStdString();
    }

    // What the learner works in: a dialog in front, the sheet over the window, else the window.
    static QWidget* front(QWidget* window)
    {
        if (QWidget* modal = QApplication::activeModalWidget())
            return modal;
        QWidget* top = window;
        for (auto* host : window->findChildren<SorvelSheetHost*>())
            if (host->isVisible())
                top = host;
        return top;
    }

    // The pane a control lies in: the sidebar, the sheet it is on, else its window's content.
    QWidget* paneOf(QWidget* widget) const
    {
        if (inTheSidebar(widget))
            return sidebar();
        if (SorvelSheetHost* host = SorvelSheetHost::containing(widget))
            return host;
        return widget->window();
    }

    // Each arrow on a button the Tab round reaches: along its run, or nothing; never out of its
    // pane (Qt's own button takes an arrow for Tab). A segmented control's arrows pick its choice
    // and a tree's Left and Right fold its rows, so those keep what the learner chose.
    QStringList arrowsLeaveThePane(QWidget* on)
    {
        auto* button = qobject_cast<QAbstractButton*>(on);
        // A choice's arrows choose (a radio group's, a question's options): the walk changes no answer.
        if (!button || button->autoExclusive() || button->group() || KeyboardConventions::arrowsMoveTheChoice(button))
            return {};
        const bool treeRow = button->objectName() == QLatin1String("library.title");
        const QPointer<QWidget> from = on;
        QWidget* pane = paneOf(on);
        QStringList left;
        for (const Qt::Key key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right}) {
            if (!from || !from->isVisible())
                break;
            if (treeRow && (key == Qt::Key_Left || key == Qt::Key_Right))
                continue;
            if (QApplication::focusWidget() != from)
                from->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(from, key);
            QWidget* now = QApplication::focusWidget();
            if (now && paneOf(now) != pane)
                left << QKeySequence(key).toString() + QStringLiteral(" on ") + describedWidget(from) + QStringLiteral(" takes the keyboard to ")
                            + describedWidget(now);
        }
        if (from && QApplication::focusWidget() != from)
            from->setFocus(Qt::OtherFocusReason);
        return left;
    }

    // What is wrong with the round Tab makes from the focus: a button of the content the learner
    // sees that it never reaches, the sidebar met more than once on the way round (the content
    // must come whole before or after it), a sheet or dialog left, a field that takes the Tab as
    // text or a widget Tab cannot leave.
    QStringList missedByTab()
    {
        // A screen may draw the control again while Tab goes round (its part changed).
        const QPointer<QWidget> start = QApplication::focusWidget();
        const QString startName = start ? start->objectName() : QString();
        QWidget* window = start ? start->window() : this->root.get();
        QWidget* content = front(window);
        QList<QPointer<QWidget>> expected;
        for (const ShownControl& control : shownControls()) {
            auto* button = qobject_cast<QAbstractButton*>(control.widget.data());
            // A choice of a group of one Tab stop (a segmented control's) is reached by the arrows.
            const bool byTheArrows = button && button->autoExclusive() && !(button->focusPolicy() & Qt::TabFocus);
            if (button && button->isEnabled() && control.coveredBy.isEmpty()
                && (content == button->window() || content->isAncestorOf(button)) && !inTheSidebar(button)
                && !withinQtsOwnControl(button) && !byTheArrows)
                expected << button;
        }
        // A page held at its top as it opened lets go with the round's first Tab, as with the
        // learner's: it stays where Tab leaves it, showing the control the round ends on.
        const bool heldAtTop = start && KeyboardConventions::heldAtTopAround(start);
        QList<std::pair<QPointer<QScrollBar>, int>> places;
        for (QScrollBar* bar : window->findChildren<QScrollBar*>()) {
            auto* area = qobject_cast<QScrollArea*>(bar->parentWidget() ? bar->parentWidget()->parentWidget() : nullptr);
            if (!(heldAtTop && area && area->widget() && area->widget()->isAncestorOf(start)))
                places.append({bar, bar->value()});
        }

        const QScopedValueRollback<bool> round(tabbingRound, true);
        QStringList missed;
        QSet<QWidget*> reached;
        QList<QPointer<QWidget>> order{start};
        int sidebarRuns = 0;
        bool wasInTheSidebar = inTheSidebar(start);
        QString stuck;
        bool retried = false;
        for (int presses = 0, stays = 0; presses < 400; ++presses) {
            // The control may go as the press is handled (a row a late read takes away).
            const QPointer<QWidget> at = QApplication::focusWidget();
            const QString atDescribed = at ? describedWidget(at) : QStringLiteral("nothing");
            auto* typed = qobject_cast<QPlainTextEdit*>(at.data());
            if (typed && !typed->tabChangesFocus()) {
                missed << QStringLiteral("Tab is typed into ") + describedWidget(at);
                break;
            }
            this->press(Qt::Key_Tab);
            QWidget* now = QApplication::focusWidget();
            // A date field's Tab goes through its day, month and year first.
            if (now && now == at && qobject_cast<QAbstractSpinBox*>(now) && ++stays < 4)
                continue;
            stays = 0;
            // A screen drawn again as the press came (a tick's save answered) takes the keyboard
            // back to where it was; the learner's next press comes after that.
            if (now && now == at && !retried) {
                retried = true;
                Tour::waitUntilSettled();
                continue;
            }
            retried = false;
            if (!now || now == at) {
                stuck = (at ? QStringLiteral("Tab stays on ") : QStringLiteral("the keyboard went with ")) + atDescribed;
                break;
            }
            if (content != window && now != content && !content->isAncestorOf(now)) {
                missed << QStringLiteral("Tab leaves for ") + describedWidget(now);
                break;
            }
            const bool inSidebar = inTheSidebar(now);
            if (inSidebar && !wasInTheSidebar)
                ++sidebarRuns;
            wasInTheSidebar = inSidebar;
            if (now == start || reached.contains(now))
                break;
            reached.insert(now);
            order << now;
            // Where the keyboard is shows: in view (a bar sliding in as Tab reaches it, once it
            // has come), its ring round it whole.
            const QPointer<QWidget> reachedNow = now;
            const bool outOfView = outOfItsViews(now)
                                   && !processEventsUntil([&] { return !reachedNow || !outOfItsViews(reachedNow); },
                                                          std::chrono::milliseconds(600));
            if (!reachedNow)
                break;
            if (outOfView)
                missed << describedWidget(now) + QStringLiteral(" is out of view as Tab reaches it");
            // A ring drawn round a control once its own focus settles (a card's text view) comes a moment later.
            else if (!processEventsUntil([&] { return !reachedNow || ringedNow(reachedNow); }, std::chrono::milliseconds(600)))
                missed << QStringLiteral("no ring round ") + describedWidget(now);
            else if (!reachedNow)
                break;
            else if (ringCutWhileItsControlShows(now))
                missed << QStringLiteral("the ring round ") + describedWidget(now) + QStringLiteral(" is cut by its view's edge");
            missed << arrowsLeaveThePane(now);
            if (!reachedNow)
                break;
            // A scrolling page is no stop of its own: Tab goes from control to control, and the
            // page scrolls to each.
            if (qobject_cast<QScrollArea*>(now))
                missed << QStringLiteral("Tab stops on the scrolling page ") + describedWidget(now);
        }
        if (sidebarRuns > 1)
            missed << QStringLiteral("the sidebar comes between parts of the content");
        missed << outOfReadingOrder(order, sidebarRuns == 0);
        missed << outOfTheScreensOrder(order);
        missed << longRunsOfStops(order);
        QStringList unreached;
        // A run of rows made one Tab stop is reached through any of its buttons (the arrows walk it).
        // (Read through the round's guarded pointers: what Tab reached may have gone since.)
        QSet<const QWidget*> runsReached;
        // A control drawn again under its name while Tab went round was reached as that name.
        QSet<QString> namesReached;
        for (const QPointer<QWidget>& stop : std::as_const(order)) {
            if (!stop)
                continue;
            if (const QWidget* run = KeyboardConventions::rowsOneTabStopOf(stop))
                runsReached.insert(run);
            if (!stop->objectName().isEmpty())
                namesReached.insert(stop->objectName());
        }
        for (const QPointer<QWidget>& button : std::as_const(expected))
            // One drawn again while Tab went round (and hidden since) was reached as its successor.
            if (button && button->isVisible() && button != start && !reached.contains(button)
                && !(button->focusProxy() && reached.contains(button->focusProxy()))
                && !runsReached.contains(KeyboardConventions::rowsOneTabStopOf(button))
                && !(button->objectName().isEmpty() ? false : namesReached.contains(button->objectName())))
                unreached << describedWidget(button);
        // A dialog of one control keeps Tab on it; anywhere else Tab must go on.
        if (!stuck.isEmpty() && (!unreached.isEmpty() || content == this->root.get()))
            missed << stuck;
        missed << unreached;

        for (const auto& [bar, value] : std::as_const(places))
            if (bar)
                bar->setValue(value);
        // Where the round began, or the control of that name drawn again meanwhile.
        QWidget* back = start;
        if (!back && !startName.isEmpty())
            for (QWidget* again : window->findChildren<QWidget*>(startName))
                if (again->isVisible() && again->isEnabled() && !back)
                    back = again;
        if (back)
            back->setFocus(Qt::OtherFocusReason);
        Tour::waitUntilSettled();
        return missed;
    }

    // Where Tab goes against the way the learner reads: to a control above the last one in the
    // same column, or to its left in the same row, within one scrolling area (the area's own
    // places, so its scrolling on the way does not count). A round that stays in one sheet or
    // dialog wraps from its end to its start once.
    QStringList outOfReadingOrder(const QList<QPointer<QWidget>>& order, bool wrapsWithin) const
    {
        // Whether `layout` holds `widget`, in it or in a layout nested in it.
        const std::function<bool(const QLayout*, const QWidget*)> holds = [&holds](const QLayout* layout, const QWidget* widget) {
            for (int i = 0; i < layout->count(); ++i)
                if (layout->itemAt(i)->widget() == widget || (layout->itemAt(i)->layout() && holds(layout->itemAt(i)->layout(), widget)))
                    return true;
            return false;
        };
        // A scrolling area's content, or a part that floats over its layout (a toast, a bar), which
        // comes after what the layout holds.
        const auto area = [&holds](const QWidget* widget) -> const QWidget* {
            for (const QWidget* at = widget; at->parentWidget() && !at->isWindow(); at = at->parentWidget()) {
                const QWidget* up = at->parentWidget();
                if (auto* scroll = qobject_cast<const QAbstractScrollArea*>(up->parentWidget()); scroll && scroll->viewport() == up)
                    return up;
                if (!up->layout() || !holds(up->layout(), at))
                    return at;
            }
            return widget->window();
        };
        // What floats over every screen (the support launcher) comes after the screen's own.
        const QWidget* screen = this->mainView() ? this->mainView()->currentScreen() : nullptr;
        const auto onTheScreen = [screen](const QWidget* widget) { return screen && screen->isAncestorOf(widget); };
        QStringList against;
        for (qsizetype i = 1; i < order.size(); ++i) {
            const QWidget* from = order[i - 1];
            const QWidget* to = order[i];
            if (!from || !to || area(from) != area(to) || !from->isVisible() || !to->isVisible()
                || onTheScreen(from) != onTheScreen(to) || KeyboardConventions::keepsTabOrder(from)
                || KeyboardConventions::keepsTabOrder(to))
                continue;
            const QWidget* in = area(from);
            const QRect a(from->mapTo(in, QPoint(0, 0)), from->size());
            const QRect b(to->mapTo(in, QPoint(0, 0)), to->size());
            const bool sameColumn = b.left() < a.right() && a.left() < b.right();
            const bool sameRow = b.top() < a.bottom() && a.top() < b.bottom();
            if ((sameColumn && b.bottom() < a.top()) || (sameRow && !sameColumn && b.right() < a.left()))
                against << QStringLiteral("Tab goes back from ") + describedWidget(from) + QStringLiteral(" to ")
                               + describedWidget(to);
        }
        if (wrapsWithin && !against.isEmpty())
            against.removeFirst();
        return against;
    }

    // The buttons inside Qt's own composite controls (a calendar's month arrows, a field's clear
    // button) take the keys of their control instead.
    static bool withinQtsOwnControl(const QWidget* widget)
    {
        for (const QWidget* up = widget->parentWidget(); up && !up->isWindow(); up = up->parentWidget())
            if (qobject_cast<const QCalendarWidget*>(up) || qobject_cast<const QLineEdit*>(up))
                return true;
        return false;
    }

    void checkTheCommands(const QString& when)
    {
        const int quit = quits;
        const int out = signOuts;
        // The keys go where the system sends them: to the window in front, else the one under the pointer.
        QWindow* window = QApplication::activePopupWidget() ? QApplication::activePopupWidget()->windowHandle()
                          : QGuiApplication::focusWindow()   ? QGuiApplication::focusWindow()
                                                             : this->root->windowHandle();
        QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
        QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier);
        Tour::waitUntilSettled();
        EXPECT_EQ(quits, quit + 1) << "Ctrl+Q does nothing " << when.toStdString();
        EXPECT_EQ(signOuts, out + 1) << "Shift+Ctrl+Q does nothing " << when.toStdString();
    }

    // As after a start with the pointer over the window: no window of the program is active.
    void leaveNoWindowActive()
    {
        {
            QWidget elsewhere;
            elsewhere.setObjectName(QStringLiteral("tour.elsewhere"));
            elsewhere.resize(40, 40);
            elsewhere.show();
            elsewhere.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere, 1000));
        }
        Tour::waitUntilSettled();
        ASSERT_EQ(QApplication::activeWindow(), nullptr);
    }

    // ---- after every action: the keyboard in view, ringed, where the learner works ----

    // Where the keyboard is after an action (a key, a step, a sheet or menu that went): shown, in
    // view, inside the sheet or dialog in front, its ring round it and painted, unless the
    // learner's own click put it there (a click gives the keyboard without a ring).
    void checkTheKeyboardsPlace(const QString& when)
    {
        if (QApplication::activePopupWidget())
            return;
        if (QWidget* focus = QApplication::focusWidget()) {
            EXPECT_EQ(faultsOfThePlace(focus), QStringList{}) << when.toStdString();
        }
    }

    // The faults of the keyboard's place once what the action started has settled (a panel's
    // buttons enabled as its work ends, a list placing its row).
    QStringList faultsOfThePlace(QWidget* focus)
    {
        QStringList faults = faultsOfThePlaceNow(focus);
        for (int look = 0; look < 20 && !faults.isEmpty(); ++look) {
            Tour::waitUntilSettled();
            QWidget* now = QApplication::focusWidget();
            if (!now)
                continue;
            faults = faultsOfThePlaceNow(now);
        }
        return faults;
    }

    QStringList faultsOfThePlaceNow(QWidget* focus)
    {
        const QPointer<QWidget> at = focus;
        const QString name = describedWidget(focus);
        if (!focus->isVisible())
            return {name + QStringLiteral(" has the keyboard while hidden")};
        QStringList faults;
        // A line of text offers nothing to act on: the keyboard left on one ("Searched: ..."
        // where an answered card stood) is lost to the learner.
        if (const auto* label = qobject_cast<const QLabel*>(focus);
            qobject_cast<const ThemedText*>(focus)
            || (label && !(label->textInteractionFlags() & (Qt::LinksAccessibleByKeyboard | Qt::TextSelectableByKeyboard))))
            faults << name + QStringLiteral(" is a line of text holding the keyboard");
        QWidget* window = focus->window();
        if (QWidget* content = front(window); content != window && !content->isAncestorOf(focus))
            faults << name + QStringLiteral(" has the keyboard behind the sheet in front");
        if (const QString layer = this->keyboardOnTheLayerUnderASheet(); !layer.isEmpty())
            return {layer + QStringLiteral(" holds the keyboard itself while a sheet is open")};
        // Where the learner's click put it, without a key since, the pointer shows the place: a
        // screen that went by a click gives its opener back without a ring, as a sheet does.
        if (clickedInto(at) || givenBackAfterAClick(at) || KeyboardConventions::handedOnByAClick(at)
            || KeyboardConventions::givenBackAfterAClick(at))
            return faults;
        // In view once what the action started has come (a page scrolling to it).
        const auto unseen = [&] {
            const QRect place(at->mapTo(at->window(), QPoint()), at->size());
            return outOfItsViews(at) || !shownOf(at).intersects(place);
        };
        // Scrolled away by the learner's own hand, it shows again as they come back to it; landed
        // below the fold of a page that opened at its top, it shows with the learner's first key.
        if (at && (this->scrolledByHand || KeyboardConventions::heldAtTopAround(at)) && unseen())
            return faults;
        if (at && unseen())
            Tour::waitUntilSettled();
        if (at && unseen()) {
            if (at)
                faults << name + QStringLiteral(" has the keyboard out of view");
            return faults;
        }
        if (!at)
            return faults;
        // An area holding the keyboard for a control of its turned off (parked) is ringed as a whole
        // while it holds controls that are on: the learner sees a container framed.
        if (KeyboardConventions::controlWaitingForTheKeyboardAt(at))
            for (const QWidget* inside : at->findChildren<QWidget*>())
                if (inside->isVisible() && inside->isEnabled() && (inside->focusPolicy() & Qt::TabFocus) && !inside->focusProxy()) {
                    faults << name + QStringLiteral(" is ringed as a whole, parked for ")
                                  + describedWidget(KeyboardConventions::controlWaitingForTheKeyboardAt(at)) + QStringLiteral(", beside ")
                                  + describedWidget(inside);
                    return faults;
                }
        // A screen that holds the keyboard itself on purpose (it moves it onto none of its controls).
        if (KeyboardConventions::holdsKeyboard(at))
            return faults;
        // A list that draws its rows is their one Tab stop, whatever buttons its header holds.
        const auto* drawn = qobject_cast<const SorvelLazyRowList*>(at);
        const bool drawsItsRows = drawn && drawn->drawsRows();
        // An area that took the keyboard for a control to come shows no place of the learner's.
        for (const QWidget* inside : drawsItsRows ? QList<QWidget*>() : at->findChildren<QWidget*>())
            if (inside->isVisible() && inside->isEnabled() && (inside->focusPolicy() & Qt::TabFocus) && !inside->focusProxy()
                && !qobject_cast<const QAbstractScrollArea*>(inside)) {
                faults << name + QStringLiteral(" holds the keyboard instead of a control of its own, as ") + describedWidget(inside);
                return faults;
            }
        // A list places its row's ring as it lays out.
        QWidget* ring = nullptr;
        if (at && !ringRound(at))
            Tour::waitUntilSettled();
        ring = at ? const_cast<QWidget*>(ringRound(at)) : nullptr;
        if (!at)
            return faults;
        // What the learner sees once the screen's motion has come to rest (a toast sliding in).
        if (ring && MotionTimeline::anyRunning()) {
            this->endTransitions();
            if (!at)
                return faults;
            ring = const_cast<QWidget*>(ringRound(at));
        }
        if (!ring)
            faults << QStringLiteral("no ring round ") + name;
        else if (!ringPaints(ring))
            faults << QStringLiteral("the ring round ") + name + QStringLiteral(" does not show on the screen");
        return faults;
    }

    // Whether a sheet, dialog or menu that the learner's last click closed gave `control` the
    // keyboard back (without a ring, as the click itself would).
    virtual bool givenBackAfterAClick(const QWidget* control) const
    {
        (void)control;
        return false;
    }

    // Whether the learner's last click, with no key since, put the keyboard on `control` (or in it).
    bool clickedInto(const QWidget* control) const
    {
        const QWidget* hit = presses.clicked;
        return hit && (hit == control || control->isAncestorOf(hit) || hit->isAncestorOf(control));
    }

    // Whether what the window shows round the ring changes when the ring goes: a ring under
    // another widget, clipped away or drawn in the colour under it shows nothing.
    static bool ringPaints(QWidget* ring)
    {
        QWidget* window = ring->window();
        const QRect place = QRect(ring->mapTo(window, QPoint()), ring->size()) & shownOf(ring);
        if (place.isEmpty())
            return false;
        const QImage with = window->grab(place).toImage().convertToFormat(QImage::Format_RGB32);
        ring->hide();
        const QImage without = window->grab(place).toImage().convertToFormat(QImage::Format_RGB32);
        ring->show();
        if (with.size() != without.size())
            return false;
        int changed = 0;
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x) {
                const QRgb a = with.pixel(x, y);
                const QRgb b = without.pixel(x, y);
                changed += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 48;
            }
        // A whole ring changes about four times as many pixels as its box's width and height.
        return changed >= with.width() + with.height();
    }

    // Once a sheet, dialog or menu has gone, the keyboard is back on what opened it, when that is
    // still shown on the same screen and nothing else came in front.
    void checkTheOpenersKeyboard(const QString& when)
    {
        for (qsizetype i = presses.openings.size() - 1; i >= 0; --i) {
            const Opening opening = presses.openings[i];
            if (opening.sheet && opening.sheet->isVisible())
                continue;
            presses.openings.remove(i);
            QWidget* window = opening.window;
            if (!window || !window->isVisible() || QApplication::activePopupWidget() || front(window) != opening.front
                || !this->mainView() || this->mainView()->currentScreen() != opening.screen)
                continue;
            QWidget* opener = opening.opener;
            if (!opener || !opener->isVisible())
                opener = nullptr;
            for (QWidget* again : window->findChildren<QWidget*>(opening.openerName))
                if (!opener && !opening.openerName.isEmpty() && again->isVisible() && again->isEnabled())
                    opener = again;
            if (!opener || !opener->isEnabled())
                continue;
            QWidget* focus = QApplication::focusWidget();
            // A composer's own sheets (its "+") give the keyboard back to the composer it belongs to.
            QWidget* bar = opener->parentWidget();
            while (bar && bar->objectName().isEmpty() && !bar->isWindow())
                bar = bar->parentWidget();
            const bool composer = focus && bar && bar->isAncestorOf(focus)
                                  && (qobject_cast<QPlainTextEdit*>(focus) || qobject_cast<QTextEdit*>(focus)
                                      || qobject_cast<QLineEdit*>(focus));
            EXPECT_TRUE(focus == opener || composer
                        || (focus && !opening.openerName.isEmpty() && focus->objectName() == opening.openerName))
                << when.toStdString() << ": the keyboard is on " << describedFocus().toStdString() << ", not on "
                << describedWidget(opener).toStdString() << " that opened " << opening.what.toStdString();
        }
    }

    // What is wrong with the screen's part of a Tab round: read from the end of the sidebar (where
    // Tab comes back into the screen), the screen's stops go down it, its top bar first and its
    // bottom bar last: never to a part that lies wholly above the one Tab comes from.
    QStringList outOfTheScreensOrder(const QList<QPointer<QWidget>>& order) const
    {
        const QWidget* screen = this->mainView() ? this->mainView()->currentScreen() : nullptr;
        if (!screen)
            return {};
        QList<const QWidget*> round;
        for (const QPointer<QWidget>& stop : order)
            if (stop && stop->isVisible())
                round << stop.data();
        qsizetype sidebarEnd = -1;
        for (qsizetype i = 0; i < round.size(); ++i)
            if (inTheSidebar(round[i]) && (i + 1 == round.size() || !inTheSidebar(round[i + 1])))
                sidebarEnd = i;
        if (sidebarEnd < 0)
            return {}; // a round inside a sheet or a dialog, or one that never leaves its screen
        QList<const QWidget*> inScreen;
        for (qsizetype k = 1; k <= round.size(); ++k)
            if (const QWidget* stop = round[(sidebarEnd + k) % round.size()]; screen->isAncestorOf(stop))
                inScreen << stop;
        // The part of the screen a stop lies in: its scrolling page's viewport, else a bar of its
        // own (what lies outside every page).
        const auto part = [screen](const QWidget* stop) {
            const QWidget* top = stop;
            for (const QWidget* at = stop; at && at != screen; at = at->parentWidget()) {
                if (auto* scroll = qobject_cast<const QAbstractScrollArea*>(at->parentWidget()); scroll && scroll->viewport() == at)
                    return QRect(at->mapTo(screen, QPoint()), at->size());
                top = at;
            }
            (void)top;
            return QRect(stop->mapTo(screen, QPoint()), stop->size());
        };
        QStringList against;
        for (qsizetype i = 1; i < inScreen.size(); ++i) {
            // A toast floats over the screen's foot for a while: it comes after the bar it lies on.
            if (withinANotice(inScreen[i - 1]) || withinANotice(inScreen[i]))
                continue;
            const QRect from = part(inScreen[i - 1]);
            const QRect to = part(inScreen[i]);
            const bool sameColumn = to.left() < from.right() && from.left() < to.right();
            if (from != to && sameColumn && to.bottom() < from.top())
                against << QStringLiteral("Tab goes up the screen from ") + describedWidget(inScreen[i - 1]) + QStringLiteral(" to ")
                               + describedWidget(inScreen[i]);
        }
        return against;
    }

    static bool withinANotice(const QWidget* widget)
    {
        static const QRegularExpression named(QStringLiteral("toast|notice|banner"), QRegularExpression::CaseInsensitiveOption);
        for (; widget && !widget->isWindow(); widget = widget->parentWidget())
            if (named.match(widget->objectName()).hasMatch() || named.match(QString::fromLatin1(widget->metaObject()->className())).hasMatch())
                return true;
        return false;
    }

    // A long run of alike stops (rows of one list, pages of one document) that Tab goes through
    // one by one: they are one stop, moved through with the arrows, so what comes after them stays
    // a few Tabs away.
    static QStringList longRunsOfStops(const QList<QPointer<QWidget>>& order)
    {
        // Alike: the same kind of control under the same name but for its row's id (a last part
        // with a digit in it).
        const auto kind = [](const QWidget* stop) {
            if (!stop)
                return QString();
            QString name = stop->objectName();
            if (const qsizetype dot = name.lastIndexOf(u'.'); dot > 0 && name.mid(dot).contains(QRegularExpression(QStringLiteral("\\d"))))
                name.truncate(dot);
            return QString::fromLatin1(stop->metaObject()->className()) + u':' + (name.isEmpty() ? describedWidget(stop->parentWidget()) : name);
        };
        QStringList kinds;
        for (const QPointer<QWidget>& stop : order)
            kinds << kind(stop);
        // Rows of one to three stops each, one row after another.
        constexpr int mostRows = 8;
        QStringList runs;
        for (qsizetype start = 0; start < kinds.size();) {
            qsizetype longest = 1;
            int period = 1;
            for (int p = 1; p <= 3; ++p) {
                qsizetype end = start + p;
                while (end < kinds.size() && !kinds[end].isEmpty() && kinds[end] == kinds[end - p])
                    ++end;
                if (end - start > longest) {
                    longest = end - start;
                    period = p;
                }
            }
            if (longest / period > mostRows)
                runs << QStringLiteral("Tab stops on each of %1 alike rows (%2 stops), from ").arg(longest / period).arg(longest)
                            + describedWidget(order[start]) + QStringLiteral(" on");
            start += longest > period ? longest : 1;
        }
        return runs;
    }

    // A sheet, dialog or menu, what had the keyboard when it came, and what was on show then.
    struct Opening {
        QPointer<QWidget> sheet;
        QPointer<QWidget> opener;
        QString openerName;
        QPointer<QWidget> window;
        QPointer<QWidget> front;
        QPointer<QWidget> screen;
        QString what;
    };

    // Notes the screen on show when the learner's last click was in the sidebar.
    class Presses : public QObject {
    public:
        explicit Presses(KeyboardTour* tour) : tour_(tour) { qApp->installEventFilter(this); }

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            // Once per press, as the main window gets it: where it lands there.
            if (event->type() == QEvent::MouseButtonPress && tour_->root && watched == tour_->root->windowHandle()) {
                auto* press = static_cast<QMouseEvent*>(event);
                QWidget* hit = tour_->root->childAt(press->position().toPoint());
                AppMainView* main = tour_->mainView();
                // A click in a sheet over the window leaves the learner where they opened it from.
                if (main && tour_->inTheSidebar(hit))
                    tour_->pressedInTheSidebar = PressInTheSidebar{main->currentScreen()};
                else if (!SorvelSheetHost::containing(hit))
                    tour_->pressedInTheSidebar.reset();
            }
            // A key of the learner's in the sidebar puts them there as a click does; one in the
            // content takes them out (one in a sheet over the window leaves it as it was).
            if (event->type() == QEvent::KeyPress && watched == QApplication::focusWidget() && tour_->root) {
                auto* focus = static_cast<QWidget*>(watched);
                AppMainView* main = tour_->mainView();
                if (main && tour_->inTheSidebar(focus))
                    tour_->pressedInTheSidebar = PressInTheSidebar{main->currentScreen()};
                else if (main && main->isAncestorOf(focus))
                    tour_->pressedInTheSidebar.reset();
            }
            noteTheLearnersHands(watched, event);
            return QObject::eventFilter(watched, event);
        }

    public:
        // The widget under the learner's last click, until a key of theirs that is no text typed.
        QPointer<QWidget> clicked;
        // The sheets, dialogs and menus open now or gone since the walk last looked.
        QList<Opening> openings;
        // The keyboard's place before the last key.
        QString keyFrom;
        // The control that had the keyboard as the last key came, and whether it was on then.
        QPointer<QWidget> keyFromControl;
        bool keyFromWasOn = false;
        // Whether that control was turned off since (the work the key started).
        bool keyFromTurnedOff = false;
        // What showed since then (a question, a sheet, a part the key brought); only compared.
        QSet<const QWidget*> shownSinceTheKey;

    private:
        void noteTheLearnersHands(QObject* watched, QEvent* event)
        {
            if (event->type() == QEvent::MouseButtonPress && watched->isWindowType()) {
                auto* press = static_cast<QMouseEvent*>(event);
                QWidget* window = QApplication::topLevelAt(press->globalPosition().toPoint());
                for (QWidget* shown : QApplication::topLevelWidgets())
                    if (shown->isVisible() && shown->windowHandle() == watched)
                        window = shown;
                clicked = window ? window->childAt(window->mapFromGlobal(press->globalPosition().toPoint())) : nullptr;
                if (!clicked)
                    clicked = window;
            }
            if (event->type() == QEvent::KeyPress && watched->isWindowType()) {
                keyFrom = KeyboardTour::describedFocus();
                keyFromControl = QApplication::focusWidget();
                keyFromWasOn = keyFromControl && keyFromControl->isEnabled();
                keyFromTurnedOff = false;
                shownSinceTheKey.clear();
                auto* key = static_cast<QKeyEvent*>(event);
                const bool typed = qobject_cast<QLineEdit*>(QApplication::focusWidget())
                                   || qobject_cast<QPlainTextEdit*>(QApplication::focusWidget())
                                   || qobject_cast<QTextEdit*>(QApplication::focusWidget())
                                   || qobject_cast<QAbstractSpinBox*>(QApplication::focusWidget());
                const bool chord = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
                if (!typed && !chord && key->key() != Qt::Key_Shift)
                    clicked = nullptr;
            }
            if (event->type() == QEvent::EnabledChange && watched == keyFromControl && !keyFromControl->isEnabled())
                keyFromTurnedOff = true;
            // A sheet over the window, a dialog or a menu coming: what had the keyboard opened it.
            if (event->type() == QEvent::Show && watched->isWidgetType()) {
                auto* widget = static_cast<QWidget*>(watched);
                shownSinceTheKey.insert(widget);
                const bool sheet = qobject_cast<SorvelSheetHost*>(widget)
                                   || (widget->isWindow() && (widget->windowType() == Qt::Dialog || widget->windowType() == Qt::Popup)
                                       && widget->windowType() != Qt::ToolTip && !qobject_cast<SorvelAppRootView*>(widget));
                QWidget* opener = QApplication::focusWidget();
                if (sheet && opener && !widget->isAncestorOf(opener) && opener->window()->isVisible()) {
                    QWidget* under = widget->isWindow() && widget->parentWidget() ? widget->parentWidget()->window() : opener->window();
                    openings.append(Opening{widget, opener, opener->objectName(), under, KeyboardTour::front(under),
                                            tour_->mainView() ? tour_->mainView()->currentScreen() : nullptr,
                                            widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                                           : widget->objectName()});
                }
            }
        }

        KeyboardTour* tour_;
    };
    struct PressInTheSidebar {
        QPointer<QWidget> screen;
    };

    int quits = 0;
    int signOuts = 0;
    bool firstLook = true;
    std::optional<PressInTheSidebar> pressedInTheSidebar;
    bool tabbingRound = false; // missedByTab's own presses
    Presses presses{this};
};

// What a sheet, dialog or menu that goes leaves: gone by the learner's key (Escape, or Return or
// Space on one of its buttons), its opener has the keyboard with the ring round it at once, painted,
// however it was opened; gone by a click, the opener has it without a ring, as after a click into it.
template <class Tour>
class ClosingsTour : public KeyboardTour<Tour> {
protected:
    void afterTheKey(Qt::Key key) override
    {
        KeyboardTour<Tour>::afterTheKey(key);
        if (this->tabbingRound || QApplication::activePopupWidget())
            return;
        checkWhatWent(false, QStringLiteral("after ") + QKeySequence(key).toString());
    }

    void checkAfterClosing(const QString& name) override
    {
        KeyboardTour<Tour>::checkAfterClosing(name);
        checkWhatWent(true, QStringLiteral("after ") + name + QStringLiteral(" went"));
    }

    bool givenBackAfterAClick(const QWidget* control) const override
    {
        for (const Watched& watched : watch.watched)
            if (watched.went && watched.byAClick && !watched.inputSince && openerOf(watched) == control)
                return true;
        return false;
    }

private:
    struct Watched {
        QPointer<QWidget> sheet;
        QPointer<QWidget> opener;
        QString openerName;
        QPointer<QWidget> window;
        QPointer<QWidget> front;
        QPointer<QWidget> screen;
        QString what;
        bool openedByAClick = false;
        bool went = false;
        bool byAClick = false;   // what the learner's last input was as it went
        bool inputSince = false; // a key or click of the learner's came after it went
        bool checked = false;
    };

    // The opener, else the control of its name drawn in its place, while it shows on the screen it
    // opened the sheet over, with nothing new in front.
    QWidget* openerOf(const Watched& watched) const
    {
        QWidget* window = watched.window;
        if (!window || !window->isVisible() || QApplication::activePopupWidget() || KeyboardTour<Tour>::front(window) != watched.front
            || !this->mainView() || this->mainView()->currentScreen() != watched.screen)
            return nullptr;
        if (watched.opener && watched.opener->isVisible())
            return watched.opener;
        if (!watched.openerName.isEmpty())
            for (QWidget* again : window->findChildren<QWidget*>(watched.openerName))
                if (again->isVisible() && again->isEnabled())
                    return again;
        return nullptr;
    }

    // Checks what went by the kind of input the hook follows (a key the tour pressed, else a
    // closing it waited out after a click) once; forgets what went before the learner's last input.
    void checkWhatWent(bool afterAClick, const QString& when)
    {
        watch.watched.removeIf([](const Watched& watched) { return watched.inputSince; });
        for (Watched& each : watch.watched) {
            if (!each.went || each.checked)
                continue;
            each.checked = true;
            const Watched& watched = each;
            QWidget* opener = openerOf(watched);
            QWidget* focus = QApplication::focusWidget();
            if (watched.inputSince || watched.byAClick != afterAClick || !opener || focus != opener)
                continue;
            const QWidget* ring = ringRound(focus);
            if (watched.byAClick) {
                EXPECT_EQ(ring, nullptr) << when.toStdString() << ": " << watched.what.toStdString() << " went by a click, and "
                                         << describedWidget(focus).toStdString() << " that opened it shows a ring";
            } else {
                EXPECT_TRUE(ring && KeyboardTour<Tour>::ringPaints(const_cast<QWidget*>(ring)))
                    << when.toStdString() << ": " << watched.what.toStdString() << (watched.openedByAClick ? " (opened by a click)" : "")
                    << " went by a key, and " << describedWidget(focus).toStdString() << " that opened it shows no ring";
            }
        }
    }

    // The sheets, dialogs and menus that come, and how the learner's hands were as they came and went.
    class Watch : public QObject {
    public:
        explicit Watch(ClosingsTour* tour) : tour_(tour) { qApp->installEventFilter(this); }

        QList<Watched> watched;

    protected:
        bool eventFilter(QObject* object, QEvent* event) override
        {
            switch (event->type()) {
            case QEvent::MouseButtonPress:
                input(true);
                break;
            case QEvent::ShortcutOverride:
            case QEvent::KeyPress:
                if (learnersKey(*static_cast<QKeyEvent*>(event)))
                    input(false);
                break;
            case QEvent::Show:
                if (object->isWidgetType())
                    shown(static_cast<QWidget*>(object));
                break;
            case QEvent::Hide:
                for (Watched& one : watched)
                    if (!one.went && (one.sheet == object || !one.sheet)) {
                        one.went = true;
                        one.byAClick = clickedLast_;
                    }
                break;
            default:
                break;
            }
            return QObject::eventFilter(object, event);
        }

    private:
        // No chord, no modifier alone, nothing typed into a text.
        static bool learnersKey(const QKeyEvent& key)
        {
            if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
                return false;
            switch (key.key()) {
            case Qt::Key_Shift:
            case Qt::Key_Control:
            case Qt::Key_Alt:
            case Qt::Key_Meta:
                return false;
            case Qt::Key_Escape:
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
                return true;
            default:
                break;
            }
            QWidget* focus = QApplication::focusWidget();
            return !(qobject_cast<QLineEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus) || qobject_cast<QTextEdit*>(focus)
                     || qobject_cast<QAbstractSpinBox*>(focus));
        }

        // A press comes to the window, then to the widget and up its parents; what it closes goes
        // as the last of them is taken, so a press after what went is a new input.
        void input(bool click)
        {
            for (Watched& one : watched)
                one.inputSince = one.inputSince || one.went;
            clickedLast_ = click;
        }

        void shown(QWidget* widget)
        {
            const bool sheet = qobject_cast<SorvelSheetHost*>(widget)
                               || (widget->isWindow() && (widget->windowType() == Qt::Dialog || widget->windowType() == Qt::Popup)
                                   && !qobject_cast<SorvelAppRootView*>(widget));
            QWidget* opener = QApplication::focusWidget();
            if (!sheet || !opener || widget->isAncestorOf(opener) || !opener->window()->isVisible())
                return;
            QWidget* under = widget->isWindow() && widget->parentWidget() ? widget->parentWidget()->window() : opener->window();
            watched.append(Watched{widget, opener, opener->objectName(), under, frontBefore(under, widget),
                                   tour_->mainView() ? tour_->mainView()->currentScreen() : nullptr,
                                   widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className()) : widget->objectName(),
                                   clickedLast_});
        }

        // What the learner worked in over `window` before `coming` (shown already as it comes).
        static QWidget* frontBefore(QWidget* window, const QWidget* coming)
        {
            if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != coming)
                return modal;
            QWidget* top = window;
            for (auto* host : window->findChildren<SorvelSheetHost*>())
                if (host->isVisible() && host != coming)
                    top = host;
            return top;
        }

        ClosingsTour* tour_;
        bool clickedLast_ = false;
    };

    Watch watch{this};
};

class DemoTourSteadiness : public SteadyTour<DemoTour> {};
class DemoTourKeyboard : public ClosingsTour<DemoTour> {};
class DemoCardMovesSteadiness : public SteadyTour<DemoCardMovesTour> {};
class DemoOnboardingSteadiness : public SteadyTour<DemoOnboardingTour> {};
class DemoCardMovesKeyboard : public ClosingsTour<DemoCardMovesTour> {};
class DemoOnboardingKeyboard : public ClosingsTour<DemoOnboardingTour> {};

// The demo walk with its screens taken down under what they have open: at every step where a
// sheet, menu, box or toast is open, the learner signs out (Shift+Ctrl+Q), quits (Ctrl+Q: the
// window goes), closes the subject workspace, or follows a link, with it still open. Each ends
// cleanly: no crash, no warning, nothing left over the next screen (but what a screen still on show
// opened), which takes the clicks. One way a test. After each, the walk enters the demo afresh,
// goes back to where the step began and walks it again, past the open steps already taken down,
// to the next one; a step with nothing open is walked once. The walk is cut into stretches, each
// a test of its own, so that each stays short (under the sanitizers too).
struct TeardownStretch {
    const char* name;
    // Its first step (none: the walk's first) and the first one after it (none: it goes to the
    // end); the steps before it are walked through.
    const char* from;
    const char* to;
    // The steps in it that learners met the crash and the sheets left behind at: over the dashboard,
    // over a subject's workspace, and over the window, with a workspace under them or none.
    QStringList dashboardSheets;
    QStringList workspaceSheets;
    QStringList windowSheets;
};

void PrintTo(const TeardownStretch& stretch, std::ostream* out)
{
    *out << stretch.name;
}

const TeardownStretch teardownStretches[] = {
    {"up to Biology 101", nullptr, "Biology 101",
     {"the streak sheet", "the rename sheet", "the daily time across subjects", "the plan panel", "the Up next sheet",
      "the streak sheet over the plan"},
     {},
     {}},
    {"Biology 101 to the Book map", "Biology 101", "the Book map", {}, {}, {}},
    {"the Book map to the flashcards", "the Book map", "the flashcards place", {}, {"Add to context over the reading"}, {}},
    {"the flashcards to the tutor chat", "the flashcards place", "the tutor chat", {}, {}, {}},
    {"the tutor chat to the documents", "the tutor chat", "the documents place", {}, {"Add to context in the chat"}, {}},
    {"the documents on", "the documents place", nullptr, {}, {"the PDF search sheet", "the saved exhibits"},
     {"the new-subject sheet"}},
};

class DemoTourTeardown : public DemoTour, public ::testing::WithParamInterface<TeardownStretch> {
protected:
    enum class Way { signOut, quit, closeWorkspace, followLink };

    // The walk, taken down at the open steps of this test's stretch. Closing the subject applies
    // only where a workspace is on show.
    void walkTakingDown(Way way)
    {
        const TeardownStretch& stretch = GetParam();
        const char* from = stretch.from;
        const char* to = stretch.to;
        const QStringList wanted = way == Way::closeWorkspace
                                       ? stretch.workspaceSheets
                                       : stretch.dashboardSheets + stretch.workspaceSheets + stretch.windowSheets;
        way_ = way;
        bool taking = !from;
        QList<std::pair<const char*, Step>> steps;
        for (const auto& entry : everyStep())
            steps += partsOf(entry.second).isEmpty() ? QList{entry} : partsOf(entry.second);
        for (const auto& [name, step] : steps) {
            SCOPED_TRACE(name);
            if (to && qstrcmp(name, to) == 0)
                break;
            taking = taking || qstrcmp(name, from) == 0;
            const Place start = placeNow();
            for (target_ = taking ? 1 : 0;;) {
                open_ = 0;
                seen_.clear();
                SCOPED_TRACE("walked to its open step " + std::to_string(target_));
                try {
                    (this->*step)();
                } catch (const TakenDown&) {
                    if (!HasFatalFailure())
                        comeBackTo(start);
                    if (HasFatalFailure())
                        return;
                    continue;
                }
                break;
            }
            if (HasFatalFailure())
                return;
        }
        target_ = 0;
        for (const QString& step : wanted)
            EXPECT_TRUE(takenDown_.contains(step)) << "never taken down at " << step.toStdString();
    }

private:
    struct TakenDown {};
    struct Place {
        QList<Route> path;
        AppMainTab tab;
        QSize size;
        Theme::Appearance appearance;
        // What the session keeps of the learner's work on this computer (a quiz's progress, a
        // tutorial read).
        PreferencesFile::Dictionary kept;
        // What the demo session kept in its own preferences, which go with it.
        PreferencesFile::Dictionary sessionKept;
    };


    // The screens of the path without what a link once asked of them (a quiz's question to open),
    // the subject on top at the place it shows (the path keeps the one it was opened at).
    Place placeNow() const
    {
        QList<Route> path;
        for (const Route& route : environment->router().path()) {
            const auto* subject = route.as<Route::Subject>();
            path << (subject ? Route(Route::Subject{subject->setId, subject->tab, std::nullopt}) : route);
        }
        if (const auto* subject = path.isEmpty() ? nullptr : path.last().as<Route::Subject>()) {
            std::optional<SubjectTab> tab;
            for (const SubjectTab place : {SubjectTab::documents, SubjectTab::flashcards, SubjectTab::quizzes})
                if (shown(QStringLiteral("subject.place.") + toRaw(place)))
                    tab = place;
            if (shown(QStringLiteral("plan.home")))
                tab = SubjectTab::home;
            else if (shown(QStringLiteral("chat.subject")))
                tab = SubjectTab::chat;
            path.last() = Route(Route::Subject{subject->setId, tab.value_or(subject->tab), std::nullopt});
        }
        return {path, environment->router().selectedMainTab(), root->size(), AppearanceSetting::shared().appearance(),
                preferences.store()->defaults()->dictionaryRepresentation(),
                environment->sessionScope() ? sessionPreferences()->defaults()->dictionaryRepresentation()
                                            : PreferencesFile::Dictionary{}};
    }

    // What is open over the window's screens: sheets, windows of their own (menus, boxes) and toasts.
    QStringList openOverTheScreens() const
    {
        QStringList open;
        for (QObject* child : root->children())
            if (auto* host = qobject_cast<SorvelSheetHost*>(child); host && host->isVisible())
                open << QStringLiteral("sheet ") + host->sheet()->objectName();
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window != root.get() && window->isVisible() && window->windowType() != Qt::ToolTip)
                open << QStringLiteral("window ") + window->objectName();
        for (QWidget* widget : root->findChildren<QWidget*>())
            if (widget->isVisible()
                && (widget->objectName().endsWith(QLatin1String("Toast")) || widget->objectName().endsWith(QLatin1String(".toast"))))
                open << QStringLiteral("toast ") + widget->objectName();
        return open;
    }

    // An open step is one where something is open that the step had not had open at an open step
    // before (the same sheet in another state of its screen is taken down once).
    void checkTheStep(const char* step) override
    {
        const QStringList open = openOverTheScreens();
        if (!target_ || open.isEmpty() || seen_.contains(open))
            return;
        seen_ << open;
        if (++open_ < target_)
            return;
        ++target_;
        if (takeDown(QString::fromUtf8(step)))
            throw TakenDown{};
    }

    // Key by key, as the system sends them: each to the window in front at the time, else the one
    // under the pointer (the press may well close the window it went to, and Qt's own key clicks
    // would send the rest of the keys to it).
    void pressCommand(Qt::KeyboardModifiers modifiers)
    {
        const auto front = [this] {
            return QApplication::activePopupWidget() ? QApplication::activePopupWidget()->windowHandle()
                   : QGuiApplication::focusWindow()  ? QGuiApplication::focusWindow()
                                                     : root->windowHandle();
        };
        QList<std::pair<Qt::Key, Qt::KeyboardModifier>> held;
        if (modifiers & Qt::ShiftModifier)
            held << std::pair{Qt::Key_Shift, Qt::ShiftModifier};
        if (modifiers & Qt::ControlModifier)
            held << std::pair{Qt::Key_Control, Qt::ControlModifier};
        Qt::KeyboardModifiers down;
        for (const auto& [key, modifier] : held) {
            QTest::simulateEvent(front(), true, key, down, QString(), false);
            down |= modifier;
        }
        QTest::simulateEvent(front(), true, Qt::Key_Q, down, QStringLiteral("q"), false);
        QTest::simulateEvent(front(), false, Qt::Key_Q, down, QStringLiteral("q"), false);
        for (auto it = held.crbegin(); it != held.crend(); ++it) {
            QTest::simulateEvent(front(), false, it->first, down, QString(), false);
            down &= ~Qt::KeyboardModifiers(it->second);
        }
    }

    // Takes the screens down under what is open, this test's way; false when the way does not
    // apply here (no subject workspace is on show).
    bool takeDown(const QString& step)
    {
        const QStringList open = openOverTheScreens();
        SCOPED_TRACE("taken down at " + step.toStdString() + " with " + open.join(", ").toStdString() + " open");
        switch (way_) {
        case Way::signOut: {
            session->reportsSignOut = true;
            // Typing not saved yet is asked about first: the learner who signs out discards it.
            const bool asks = UnsavedWork::firstIn(root.get(), LeaveReach::session) || shown(QStringLiteral("app.leaveUnsaved"));
            pressCommand(Qt::ControlModifier | Qt::ShiftModifier);
            if (asks)
                click(QStringLiteral("app.leaveUnsaved.confirm"));
            EXPECT_NE(waitFor(QStringLiteral("auth.demo")), nullptr) << "Shift+Ctrl+Q signs out";
            expectNothingLeft(true);
            break;
        }
        case Way::quit: {
            const int quits = quits_;
            const bool asks = UnsavedWork::firstIn(root.get(), LeaveReach::session) || shown(QStringLiteral("app.leaveUnsaved"));
            pressCommand(Qt::ControlModifier);
            // The window that closes on Discard is the quit.
            if (asks)
                click(QStringLiteral("app.leaveUnsaved.confirm"));
            EXPECT_TRUE(processEventsUntil([&] { return !root->isVisible(); })) << "Ctrl+Q quits";
            EXPECT_EQ(quits_, quits + (asks ? 0 : 1)) << "Ctrl+Q closes the window once";
            // As the program's end does once its loop has stopped.
            root.reset();
            waitUntilSettled();
            for (QWidget* window : QApplication::topLevelWidgets())
                EXPECT_FALSE(window->isVisible() && window->windowType() != Qt::ToolTip)
                    << "a window outlives the quit: " << window->metaObject()->className() << " " << window->objectName().toStdString();
            EXPECT_EQ(MessageTrap::take(), QStringList{});
            break;
        }
        case Way::closeWorkspace:
            if (mainView()->showingSettings() || mainView()->pushedScreens().isEmpty())
                return false;
            environment->router().returnToRoot();
            EXPECT_NE(waitFor(QStringLiteral("dashboard")), nullptr);
            expectNothingLeft(false);
            break;
        case Way::followLink: {
            // Typing not saved yet is asked about first: the learner who followed the link discards it.
            const bool asks = UnsavedWork::firstIn(root.get(), LeaveReach::screens) || shown(QStringLiteral("app.leaveUnsaved"));
            environment->handleIncomingURL(QUrl(QStringLiteral("sorvel://subjects/demo-set-1?tab=chat")));
            if (asks)
                click(QStringLiteral("app.leaveUnsaved.confirm"));
            EXPECT_NE(waitFor(QStringLiteral("chat.screen")), nullptr);
            expectNothingLeft(true);
            click(QStringLiteral("chat.composer"));
            break;
        }
        }
        takenDown_ << step;
        return true;
    }

    // Nothing is left over the next screen: no sheet, menu or box at all (`all`), or none but those
    // a screen still on show opened; then the screen takes a click.
    void expectNothingLeft(bool all)
    {
        const auto left = [&] {
            QStringList left;
            for (QObject* child : root->children())
                if (auto* host = qobject_cast<SorvelSheetHost*>(child);
                    host && host->isVisible() && (all || !host->presenter() || !host->presenter()->isVisible()))
                    left << QStringLiteral("sheet ") + host->sheet()->objectName();
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window != root.get() && window->isVisible() && window->windowType() != Qt::ToolTip
                    && (all || !window->parentWidget() || !window->parentWidget()->isVisible()))
                    left << QString::fromLatin1(window->metaObject()->className()) + QStringLiteral(" ") + window->objectName();
            return left;
        };
        processEventsUntil([&] { return left().isEmpty(); }, std::chrono::milliseconds(1000));
        EXPECT_EQ(left(), QStringList{}) << "left over the next screen";
        EXPECT_EQ(MessageTrap::take(), QStringList{});
        if (!all && SorvelSheetHost::topmost(root.get()))
            return;
        // The screen under the point the learner would click is what the window finds there.
        QWidget* screen = mainView() && mainView()->isVisible() ? mainView()->currentScreen() : root->currentScreen();
        ASSERT_NE(screen, nullptr);
        const QPoint middle = screen->mapTo(root.get(), screen->rect().center());
        QWidget* hit = root->childAt(middle);
        EXPECT_TRUE(hit && (hit == screen || screen->isAncestorOf(hit)))
            << "the next screen is covered by " << (hit ? hit->metaObject()->className() : "nothing") << " "
            << (hit ? hit->objectName().toStdString() : std::string());
    }

    // Where the step began, in a fresh demo with what the learner's computer kept then.
    void comeBackTo(const Place& place)
    {
        if (!root) {
            root = std::make_unique<SorvelAppRootView>(environment.get(), &appState);
            root->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(root.get()));
            giveTheCommands();
        }
        if (!shown(QStringLiteral("auth.demo"))) {
            session->reportsSignOut = true;
            environment->signOut();
            ASSERT_NE(waitFor(QStringLiteral("auth.demo")), nullptr);
        }
        preferences.store()->defaults()->update([&](PreferencesFile::Dictionary& kept) { kept = place.kept; });
        AppearanceSetting::shared().setAppearance(place.appearance);
        root->resize(place.size);
        click(QStringLiteral("auth.demo"));
        ASSERT_NE(waitFor(QStringLiteral("dashboard")), nullptr);
        // The fresh demo takes up what the walk's session kept (a tutorial read), as a session of a
        // learner's account finds it on the computer.
        sessionPreferences()->defaults()->update([&](PreferencesFile::Dictionary& kept) { kept = place.sessionKept; });
        enteredAfresh = true;
        environment->router().setSelectedMainTab(place.tab);
        environment->router().setPath(place.path);
        waitUntilSettled();
        EXPECT_EQ(MessageTrap::take(), QStringList{});
    }

    const std::shared_ptr<UserDefaultsStore>& sessionPreferences() const
    {
        return environment->sessionScope()->dependencies().infra.userDefaults;
    }

    Way way_ = Way::signOut;
    // The open step the walk takes down next (counted from 1 within a step), none while 0.
    int target_ = 0;
    int open_ = 0;
    QList<QStringList> seen_;
    QStringList takenDown_;
};

// The demo walks in the window at its smallest, 1080 by 720: every step paints, holds still and
// shows its texts whole there too, and nothing it opens (a menu, a sheet, a bar's button) lies past
// the window's edge. The root view has what the window's menu bar leaves of it.
template <class Tour>
class SmallWindowTour : public PaintedTour<Tour, SteadyTour<Tour>> {
protected:
    void SetUp() override
    {
        PaintedTour<Tour, SteadyTour<Tour>>::SetUp();
        QMenuBar bar;
        bar.addMenu(QStringLiteral("Sorvel"));
        this->tourSize = QSize(1080, 720 - bar.sizeHint().height());
    }

    void checkTheStep(const char* step) override
    {
        PaintedTour<Tour, SteadyTour<Tour>>::checkTheStep(step);
        EXPECT_EQ(partsPastTheirWindow(), QStringList{}) << "menus, sheets and controls past their window's edge";
    }
};
class DemoTourSmallWindow : public SmallWindowTour<DemoTour> {};
class DemoOnboardingSmallWindow : public SmallWindowTour<DemoOnboardingTour> {};

} // namespace

TEST_F(DemoTourPixels, EveryStepPaintsItsButtonsAndSheetsInLight)
{
    startIn(Theme::Appearance::light);
    walkEveryScreen();
}

TEST_F(DemoTourPixels, EveryStepPaintsItsButtonsAndSheetsInDark)
{
    startIn(Theme::Appearance::dark);
    walkEveryScreen();
}

TEST_F(DemoTourPixels, EveryStepStaysPaintedWhenTheAppearanceSwitchesWithItOpen)
{
    SKIP_TIMED_WALK_UNDER_SANITIZERS();
    startIn(Theme::Appearance::light);
    switchingAtEveryStep = true;
    walkEveryScreen();
}

TEST_F(DemoTourSteadiness, EveryStepKeepsItsControlsInPlaceAndUncoveredInLight)
{
    SKIP_TIMED_WALK_UNDER_SANITIZERS();
    startIn(Theme::Appearance::light);
    walkEveryScreen();
}

TEST_F(DemoTourSteadiness, EveryStepKeepsItsControlsInPlaceAndUncoveredInDark)
{
    SKIP_TIMED_WALK_UNDER_SANITIZERS();
    startIn(Theme::Appearance::dark);
    walkEveryScreen();
}

TEST_F(DemoTourKeyboard, EveryStepAnswersTheKeyboardInLight)
{
    SKIP_TIMED_WALK_UNDER_SANITIZERS();
    startIn(Theme::Appearance::light);
    walkEveryScreen();
}

TEST_F(DemoTourKeyboard, EveryStepAnswersTheKeyboardInDark)
{
    SKIP_TIMED_WALK_UNDER_SANITIZERS();
    startIn(Theme::Appearance::dark);
    walkEveryScreen();
}

TEST_F(DemoTourSmallWindow, EveryStepPaintsHoldsStillAndShowsItsTextsWholeAt1080By720)
{
    SKIP_TIMED_WALK_UNDER_SANITIZERS();
    startIn(Theme::Appearance::light);
    walkEveryScreen();
}

TEST_F(DemoOnboardingSmallWindow, OnboardingPaintsHoldsStillAndShowsItsTextsWholeAt1080By720)
{
    SKIP_TIMED_WALK_UNDER_SANITIZERS();
    startIn(Theme::Appearance::dark);
    walkWithAPdf();
}

TEST_F(DemoCardMovesSteadiness, TheMovesKeepTheCardListInPlaceAndUncovered)
{
    SKIP_TIMED_WALK_UNDER_SANITIZERS();
    startIn(Theme::Appearance::dark);
    walkTheMoves();
}

TEST_F(DemoCardMovesKeyboard, TheMovesAnswerTheKeyboard)
{
    SKIP_TIMED_WALK_UNDER_SANITIZERS();
    startIn(Theme::Appearance::light);
    walkTheMoves();
}

TEST_F(DemoOnboardingSteadiness, OnboardingKeepsItsControlsInPlaceAndUncovered)
{
    SKIP_TIMED_WALK_UNDER_SANITIZERS();
    startIn(Theme::Appearance::light);
    walkWithAPdf();
    startIn(Theme::Appearance::dark);
    walkWithoutAPdf();
}

TEST_F(DemoOnboardingKeyboard, OnboardingAnswersTheKeyboard)
{
    SKIP_TIMED_WALK_UNDER_SANITIZERS();
    startIn(Theme::Appearance::light);
    walkWithAPdf();
    startIn(Theme::Appearance::dark);
    walkWithoutAPdf();
}

TEST_F(DemoOnboardingTourPixels, OnboardingWithAPdfStaysPaintedWhenTheAppearanceSwitches)
{
    startIn(Theme::Appearance::light);
    switchingAtEveryStep = true;
    walkWithAPdf();
}

TEST_F(DemoOnboardingTourPixels, OnboardingWithoutAPdfStaysPaintedWhenTheAppearanceSwitches)
{
    startIn(Theme::Appearance::dark);
    switchingAtEveryStep = true;
    walkWithoutAPdf();
}

TEST_P(DemoTourTeardown, SigningOutWithAnythingOpenLeavesTheSignInScreenBare)
{
    walkTakingDown(Way::signOut);
}

TEST_P(DemoTourTeardown, QuittingWithAnythingOpenEndsCleanly)
{
    walkTakingDown(Way::quit);
}

TEST_P(DemoTourTeardown, ClosingTheSubjectTakesWhatItOpenedAlong)
{
    walkTakingDown(Way::closeWorkspace);
}

TEST_P(DemoTourTeardown, ALinkWithAnythingOpenLeavesItsPlaceBare)
{
    walkTakingDown(Way::followLink);
}

INSTANTIATE_TEST_SUITE_P(Stretches, DemoTourTeardown, ::testing::ValuesIn(teardownStretches), CaseName{});

// The demo used for a while: a subject's plan, then trips between the reader, the Book map and the
// flashcards place. What a screen holds goes with it, and the caches it fills are bounded, so the
// resident size levels off after the first trips instead of growing with each.
class DemoTourMemory : public DemoTour {
protected:
    void SetUp() override
    {
        returnLargeBlocksWhenFreed(); // as the program does at start
        DemoTour::SetUp();
    }

    // Read once the app is at rest: a read still in flight, or what a screen left to be deleted
    // later, would count as growth on a busy machine.
    static double residentMegabytesAtRest()
    {
        waitUntilSettled();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return residentMegabytes();
    }

    static double residentMegabytes()
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
        return 0;
    }

    void makeATrip()
    {
        click(waitForNameStartingWith(QStringLiteral("plan.start.read_section.")));
        EXPECT_TRUE(processEventsUntil([&] {
            const auto* reader = shown<PdfReaderView>(QStringLiteral("reader.pdf"));
            return reader && !reader->documentPath().isEmpty();
        })) << "the reader shows the demo PDF";
        press(Qt::Key_Escape);
        waitUntilGone(QStringLiteral("reader.content"));
        click(QStringLiteral("plan.allSections"));
        waitFor(QStringLiteral("plan.bookMap"));
        click(QStringLiteral("plan.backToToday"));
        waitFor(QStringLiteral("plan.nextTaskBar"));
        click(QStringLiteral("subject.tab.flashcards"));
        waitFor(QStringLiteral("subject.place.flashcards"));
        waitFor(QStringLiteral("flashcards.shelf.browseAll"));
        if (shown(QStringLiteral("flashcards.shelfTutorial"))) {
            click(QStringLiteral("flashcards.shelfTutorial.acknowledge"));
            waitUntilGone(QStringLiteral("flashcards.shelfTutorial"));
        }
        click(QStringLiteral("subject.tab.home"));
        waitFor(QStringLiteral("plan.nextTaskBar"));
        // What the screens left goes at once, as the event loop would delete it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(DemoTourMemory, TripsBetweenTheReaderTheBookMapAndTheFlashcardsLevelOff)
{
    SKIP_TIMED_WALK_UNDER_SANITIZERS();
    session->assign(AuthSessionState::signedOut());
    click(QStringLiteral("auth.demo"));
    click(QStringLiteral("subjects.select.demo-set-1"));
    waitFor(QStringLiteral("plan.nextTaskBar"));
    const double arrived = residentMegabytesAtRest();
    double afterTen = 0;
    for (int trip = 1; trip <= 30 && !HasFailure(); ++trip) {
        makeATrip();
        if (trip == 10)
            afterTen = residentMegabytesAtRest();
    }
    const double afterThirty = residentMegabytesAtRest();
    std::printf("resident size: %.1f MB on arrival, %.1f MB after 10 trips, %.1f MB after 30\n", arrived, afterTen,
                afterThirty);
    // The first trips load what the screens share (the PDF engine, fonts, icons); twenty more that
    // each kept a tenth of a megabyte would pass this.
    EXPECT_LT(afterThirty - afterTen, 2.0);
}

// ---- one figure everywhere ----

namespace {

// The demo walk read for one subject's day: whenever a step ends, every place on screen that shows
// Biology 101's today (the sidebar row, the dashboard's subject card, Today header and rows, the
// streak card, the Plan sheet's row, the plan home's Today tile and card, the Today sheet and Done
// today, the day's goal over a reading) tells what the demo's repository answers, each figure
// through the one function that derives it; and the repository's answers agree with each other
// (the plan, the planner home, today across subjects and done today tell one day). A second walk
// changes the day in every way a learner does and visits every place after each change.
class FiguresTour : public DemoTour {
protected:
    static inline const QString subjectId = QStringLiteral("demo-set-1");

    // The subject's day as the repository answers it.
    struct Day {
        QString progress;
        QString streakDone;
        QString sheetRow;
        QString planned;
        qint64 minutesDone = 0;
        qint64 minutesPlanned = 0;
        QString tileLine;
        QString progressLine;
        QMap<QString, PlanTaskStatusCase> statuses;
        // Today's rows' minutes across subjects, by task.
        QMap<QString, QString> rowMinutes;
        QStringList doneRows;
        qint64 open = 0;
        // Where the repository's answers contradict each other.
        QStringList contradictions;
    };

    Day day() const
    {
        Day d;
        const auto scope = environment->sessionScope();
        const SorvelDataRepositoryBundle& r = scope->dependencies().repositories;
        const QString zone = QString::fromUtf8(QTimeZone::systemTimeZone().id());
        const SubjectPlanSnapshot snapshot = r.subjectPlanRepository->fetchPlanSnapshot(subjectId, false).value_or(SubjectPlanSnapshot{});
        const PlannerHomeResponse home = r.plannerHomeRepository->fetchPlannerHome(QString(), zone);
        const PlannerTodayResponse today = r.plannerHomeRepository->fetchPlannerToday(zone).value_or(PlannerTodayResponse{});
        const QList<DoneTodayItem> doneToday = r.subjectPlanRepository->fetchDoneToday(subjectId);
        const auto summary = std::find_if(home.subjects.cbegin(), home.subjects.cend(),
                                          [](const PlannerHomeSubjectSummary& s) { return s.subjectId == subjectId; });
        if (summary == home.subjects.cend()) {
            d.contradictions << QStringLiteral("the planner home leaves the subject out");
            return d;
        }
        const auto wrong = [&](const QString& what, const auto& one, const auto& other) {
            if (one != other)
                d.contradictions << QStringLiteral("%1: %2 against %3").arg(what, QVariant::fromValue(one).toString(),
                                                                            QVariant::fromValue(other).toString());
        };
        d.progress = summary->progressLabel().value_or(QString());
        const qint64 total = home.totals.completedTaskCount + home.totals.todoTaskCount;
        d.streakDone = total < 1 ? QStringLiteral("No tasks today")
                                 : QStringLiteral("%1 of %2 done").arg(home.totals.completedTaskCount).arg(total);
        d.sheetRow = PlanSubjectFacts::make(summary->nextAssessmentDate, summary->today.todoTaskCount, 0, summary->hasPlan,
                                            clock->now(), QTimeZone::systemTimeZone())
                         .subjectRowText();
        d.planned = TodayAcrossModel::plannedLabel(today.plannedMinutes, today.capMinutes);
        // The total beside today's rows is theirs: the minutes of the tasks not skipped.
        qint64 rowsPlanned = 0;
        for (const PlannerTodayItem& item : today.items) {
            d.rowMinutes.insert(item.taskId, TodayAcrossModel::minutesLabel(item.minutes));
            rowsPlanned += item.status.value == PlanTaskStatusCase::skipped ? 0 : item.minutes;
        }
        wrong(QStringLiteral("minutes planned, today's total and its rows"), today.plannedMinutes, rowsPlanned);
        const PlanGlance glance{.snapshot = snapshot};
        d.minutesDone = glance.minutesDoneToday();
        d.minutesPlanned = glance.minutesPlannedToday();
        d.tileLine = glance.todayTileLine();
        d.progressLine = glance.todayProgressLine();

        qint64 done = 0;
        qint64 open = 0;
        for (const SubjectPlanTask& task : snapshot.tasks) {
            d.statuses.insert(task.id, task.status.value);
            done += task.status.value == PlanTaskStatusCase::done;
            open += task.status.value == PlanTaskStatusCase::todo;
            const auto item = std::find_if(today.items.cbegin(), today.items.cend(),
                                           [&](const PlannerTodayItem& each) { return each.taskId == task.id; });
            if (item == today.items.cend() || item->status.value != task.status.value)
                d.contradictions << QStringLiteral("today across subjects tells %1 otherwise").arg(task.id);
        }
        wrong(QStringLiteral("done tasks, plan and planner home"), done, summary->today.completedTaskCount);
        wrong(QStringLiteral("open tasks, plan and planner home"), open, summary->today.todoTaskCount);
        d.open = open;
        wrong(QStringLiteral("done tasks, subject and totals"), summary->today.completedTaskCount, home.totals.completedTaskCount);
        wrong(QStringLiteral("minutes planned, plan and today"), d.minutesPlanned, today.plannedMinutes);
        wrong(QStringLiteral("minutes done, plan and today"), d.minutesDone, today.doneMinutes);
        wrong(QStringLiteral("target reached, points and open tasks"), snapshot.today.remainingEffortPoints < 1, open == 0);
        qint64 doneMinutes = 0;
        QStringList doneIds;
        for (const DoneTodayItem& item : doneToday) {
            d.doneRows << item.title + QStringLiteral(" | ") + DoneTodayTexts::metaFirstLine(item, snapshot.tasks);
            doneMinutes += qRound64(item.minutesCredited.value_or(0));
            doneIds << item.taskId;
        }
        // Done today lists the tasks in the order they were done.
        QList<QString> byTime = doneIds;
        std::stable_sort(byTime.begin(), byTime.end(), [&](const QString& one, const QString& other) {
            const auto at = [&](const QString& id) {
                return std::find_if(doneToday.cbegin(), doneToday.cend(), [&](const DoneTodayItem& item) { return item.taskId == id; })
                    ->completedAt;
            };
            return QDateTime::fromString(at(one), Qt::ISODate) < QDateTime::fromString(at(other), Qt::ISODate);
        });
        wrong(QStringLiteral("done today's order, listed and done"), doneIds.join(u','), byTime.join(u','));
        wrong(QStringLiteral("minutes done, plan and done today"), d.minutesDone, doneMinutes);
        wrong(QStringLiteral("tasks done, plan and done today"), done, qint64(doneIds.size()));
        return d;
    }

    static QList<const QWidget*> shownAll(const QString& name)
    {
        QList<const QWidget*> found;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible())
                for (const QWidget* widget : window->findChildren<QWidget*>(name))
                    if (widget->isVisible())
                        found << widget;
        return found;
    }

    static QStringList textsOf(const QWidget* widget)
    {
        QStringList texts;
        for (const ThemedText* text : widget->findChildren<ThemedText*>())
            if (text->isVisible())
                texts << text->text();
        return texts;
    }

    // Every place on screen that shows the subject's day and what it misreads; `read` names the
    // places read.
    QStringList misreadPlaces(QStringList* read = nullptr) const
    {
        const Day d = day();
        QStringList misread = d.contradictions;
        const auto place = [&](const QString& where, const QString& shown, const QString& wanted) {
            if (read)
                *read << where;
            if (shown != wanted)
                misread << QStringLiteral("%1 shows \"%2\" where the repository's day is \"%3\"").arg(where, shown, wanted);
        };
        if (const QWidget* row = shown(QStringLiteral("subjects.select.") + subjectId))
            if (const auto* figure = row->findChild<ThemedText*>(QStringLiteral("subjects.progress")))
                place(QStringLiteral("the sidebar"), figure->text(), d.progress);
        if (const auto* card = shown<ThemedText>(QStringLiteral("dashboard.progress.") + subjectId))
            place(QStringLiteral("the dashboard's subject card"), card->text(), d.progress);
        // The library's badge counts the tasks left while there are any (else the cards due).
        if (const QWidget* row = shown(QStringLiteral("library.row.subject:") + subjectId)) {
            const auto* badge = row->findChild<ThemedText*>(QStringLiteral("library.badge"));
            const bool tasks = badge && badge->isVisible() && badge->toolTip().endsWith(QLatin1String("in today's plan"));
            place(QStringLiteral("the library's badge"), tasks ? badge->text() : QStringLiteral("none"),
                  d.open > 0 ? QString::number(d.open) : QStringLiteral("none"));
        }
        // The card's count and the tasks the dashboard lists of it come from one summary: each open
        // task it counts is the card's row, the up-next bar's task or one of its "+N more".
        if (const QWidget* card = shown(QStringLiteral("dashboard.planSubject.") + subjectId)) {
            qint64 listed = shown(QStringLiteral("dashboard.bar")) ? 1 : 0;
            for (const QWidget* row : card->findChildren<QWidget*>())
                listed += row->isVisible() && row->objectName().startsWith(QLatin1String("dashboard.task."));
            if (const auto* more = shown<ThemedText>(QStringLiteral("dashboard.queue.text.") + subjectId))
                if (const QRegularExpressionMatch folded = QRegularExpression(QStringLiteral("^\\+(\\d+) more$")).match(more->text());
                    folded.hasMatch())
                    listed += folded.captured(1).toLongLong();
            place(QStringLiteral("the open tasks the dashboard lists"), QString::number(listed), QString::number(d.open));
        }
        if (const auto* streak = shown<ThemedText>(QStringLiteral("dashboard.streak.done")))
            place(QStringLiteral("the streak card"), streak->text().section(QStringLiteral(" \u00B7 "), -1), d.streakDone);
        if (const auto* header = shown<ThemedText>(QStringLiteral("dashboard.today.meta")))
            place(QStringLiteral("the dashboard's Today header"), header->text(), d.planned);
        for (auto task = d.statuses.cbegin(); task != d.statuses.cend(); ++task) {
            if (!shown(QStringLiteral("dashboard.today.row.") + task.key()))
                continue;
            const QString status = shown(QStringLiteral("dashboard.today.done.") + task.key())      ? QStringLiteral("done")
                                   : shown(QStringLiteral("dashboard.today.skipped.") + task.key()) ? QStringLiteral("skipped")
                                                                                                     : QStringLiteral("todo");
            place(QStringLiteral("the dashboard's Today row of ") + task.key(), status, PlanTaskStatus::of(*task).raw);
            if (const auto* minutes = shown<ThemedText>(QStringLiteral("dashboard.today.minutes.") + task.key()))
                place(QStringLiteral("the minutes of the dashboard's Today row of ") + task.key(), minutes->text(),
                      d.rowMinutes.value(task.key()));
        }
        if (const QWidget* row = shown(QStringLiteral("plan.subject.") + subjectId)) {
            const QStringList texts = textsOf(row);
            place(QStringLiteral("the Plan sheet's row"), texts.contains(d.sheetRow) ? d.sheetRow : texts.join(QStringLiteral(" | ")),
                  d.sheetRow);
        }
        const QString minutes = QStringLiteral("%1 / %2 min").arg(d.minutesDone).arg(d.minutesPlanned);
        if (const QWidget* tile = shown(QStringLiteral("plan.glance.today"))) {
            const QStringList texts = textsOf(tile);
            place(QStringLiteral("the plan home's Today tile"),
                  texts.contains(minutes) && texts.contains(d.tileLine) ? minutes + u' ' + d.tileLine : texts.join(QStringLiteral(" | ")),
                  minutes + u' ' + d.tileLine);
        }
        // Every text of minutes done against planned, wherever it shows (the Today card and sheet, the
        // day's goal over a reading).
        static const QRegularExpression minutesText(QStringLiteral("^(\\d+) / (\\d+) min( today)?$"));
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible())
                continue;
            for (const ThemedText* text : window->findChildren<ThemedText*>()) {
                const QRegularExpressionMatch match = minutesText.match(text->text());
                if (text->isVisible() && match.hasMatch())
                    place(QStringLiteral("\"%1\" (%2)").arg(text->text(), text->parentWidget()->objectName()),
                          match.captured(1) + u'/' + match.captured(2),
                          QString::number(d.minutesDone) + u'/' + QString::number(d.minutesPlanned));
            }
        }
        if (const QWidget* close = shown(QStringLiteral("peekSheet.close"))) {
            const QStringList texts = textsOf(peekSheetHolding(close));
            if (texts.contains(minutes))
                place(QStringLiteral("the Today sheet"), texts.contains(d.progressLine) ? d.progressLine : texts.join(QStringLiteral(" | ")),
                      d.progressLine);
        }
        for (const QWidget* section : shownAll(QStringLiteral("plan.doneToday"))) {
            QStringList rows;
            for (const QWidget* row : section->findChildren<QWidget*>())
                if (row->isVisible() && row->objectName().startsWith(QLatin1String("plan.doneToday.item.")))
                    rows << textsOf(row).join(QStringLiteral(" | "));
            place(QStringLiteral("Done today"), rows.join(QStringLiteral(" / ")), d.doneRows.join(QStringLiteral(" / ")));
        }
        return misread;
    }

    // Waits for the places on screen to agree with the repository's day, as a learner's screen
    // follows a change at once.
    void expectOneDay(const char* when, QStringList* read = nullptr)
    {
        SCOPED_TRACE(when);
        const bool agree = processEventsUntil(
            [&] {
                if (read)
                    read->clear();
                return misreadPlaces(read).isEmpty();
            },
            std::chrono::seconds(5));
        EXPECT_TRUE(agree) << misreadPlaces().join(QLatin1Char('\n')).toStdString();
    }

    void checkTheStep(const char* step) override
    {
        const QString name = QString::fromUtf8(step);
        if (name.contains(QLatin1String("the day's goal")))
            goalsShown << name;
        if (!environment->sessionScope() || !environment->sessionScope()->isDemoMode() || !mainView())
            return;
        expectOneDay(step);
    }

    // ---- the changes and the places ----

    // Every place of the subject's day, each read: the dashboard with the sidebar, the Plan sheet,
    // the plan home and its Today sheet. Ends on the plan home.
    void visitEveryPlace()
    {
        QStringList places;
        QStringList read;
        click(QStringLiteral("nav.dashboard"));
        for (const QString& name : {QStringLiteral("dashboard.progress.") + subjectId, QStringLiteral("dashboard.today.meta"),
                                    QStringLiteral("dashboard.streak.done")})
            waitFor(name);
        expectOneDay("the dashboard", &read);
        places << read;
        click(QStringLiteral("dashboard.plan"));
        waitFor(QStringLiteral("plan.subject.") + subjectId);
        expectOneDay("the Plan sheet", &read);
        places << read;
        click(QStringLiteral("plan.sheet.back"));
        waitUntilGone(QStringLiteral("plan.sheet"));
        click(QStringLiteral("subjects.select.") + subjectId);
        waitFor(QStringLiteral("plan.glance.today"));
        expectOneDay("the plan home", &read);
        places << read;
        click(QStringLiteral("plan.glance.today"));
        waitFor(QStringLiteral("peekSheet.close"));
        if (!day().doneRows.isEmpty())
            waitFor(QStringLiteral("plan.doneToday"));
        expectOneDay("the Today sheet", &read);
        places << read;
        closePeek();
        QStringList wanted{QStringLiteral("the sidebar"), QStringLiteral("the dashboard's subject card"), QStringLiteral("the streak card"),
                           QStringLiteral("the dashboard's Today header"), QStringLiteral("the Plan sheet's row"),
                           QStringLiteral("the plan home's Today tile"), QStringLiteral("the Today sheet")};
        if (!day().doneRows.isEmpty())
            wanted << QStringLiteral("Done today");
        for (const QString& where : wanted)
            EXPECT_TRUE(places.contains(where)) << "never read: " << where.toStdString();
    }

    // A task of today's list, from its sheet (the next task's opens from the bar under the list).
    void settleATaskInItsSheet(const QString& taskId, bool skip)
    {
        const QString row = QStringLiteral("plan.task.") + taskId;
        const bool inTheList = shown(row) != nullptr;
        click(inTheList ? row : QStringLiteral("plan.bar.open"));
        if (skip) {
            click(QStringLiteral("plan.taskSheet.skip"));
            click(QStringLiteral("plan.taskSheet.skipConfirm"));
        } else {
            // Marked done here, the sheet asks first, saying what the task counts.
            click(QStringLiteral("plan.taskSheet.complete"));
            EXPECT_TRUE(textOf(QStringLiteral("plan.taskSheet.completeQuestion.text")).startsWith(QStringLiteral("Mark done? It counts its ")))
                << textOf(QStringLiteral("plan.taskSheet.completeQuestion.text")).toStdString();
            checkStep("a task's Mark done asking first");
            // By the keyboard, as the question left it on Keep: Tab reaches Mark done, and Return
            // marks the task done (never Start past the question).
            EXPECT_TRUE(processEventsUntil([] { return focusedName() == "plan.taskSheet.completeKeep"; })) << focusedName().toStdString();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(focusedName(), "plan.taskSheet.completeConfirm") << "Tab from Keep";
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        waitUntilGone(QStringLiteral("plan.taskSheet.start"));
        if (inTheList) {
            EXPECT_TRUE(waitUntilGone(row));
        }
        checkStep(skip ? "a task skipped in its sheet" : "a task done in its sheet");
    }
    void skipTheQuiz() { settleATaskInItsSheet(QStringLiteral("task-2"), true); }
    void markTheReadingDone() { settleATaskInItsSheet(QStringLiteral("task-1"), false); }

    // The Book map tells the repository's sections: how many are in a focus and not started, and
    // which rows are in focus, read or new.
    void expectTheBookMapsSections(const char* when)
    {
        SCOPED_TRACE(when);
        const auto misread = [&] {
            QStringList wrong;
            const auto& r = environment->sessionScope()->dependencies().repositories;
            const CoverageUnitsResponse coverage = r.subjectPlanRepository->fetchCoverageUnits(subjectId);
            qint64 inFocus = 0;
            qint64 notStarted = 0;
            qint64 held = 0;
            QMap<QString, CoverageUnit> units;
            for (const CoverageUnitsFile& file : coverage.files)
                for (const CoverageUnit& unit : file.units)
                    if (unit.kind == CoverageUnitKind::tocSection) {
                        inFocus += !unit.focusIds.isEmpty();
                        notStarted += unit.mapState == CoverageMapState::new_;
                        held += unit.held.has_value();
                        units.insert(unit.title, unit);
                    }
            // A chip the map offers counts as the repository does.
            const auto chip = [&](const char* name, const QString& wanted) {
                auto* button = shown<QAbstractButton>(QString::fromLatin1(name));
                if (button && button->text() != wanted)
                    wrong << QStringLiteral("%1 reads \"%2\", not \"%3\"").arg(QString::fromLatin1(name), button->text(), wanted);
            };
            chip("bookMap.filter.inFocus", QStringLiteral("In focus (%1)").arg(inFocus));
            chip("bookMap.filter.notStarted", QStringLiteral("Not started (%1)").arg(notStarted));
            chip("bookMap.filter.held", QStringLiteral("Held (%1)").arg(held));
            SorvelBookMapTree* tree = bookMapList();
            if (!tree)
                return wrong << QStringLiteral("no Book map");
            const auto* lines = dynamic_cast<const SorvelBookMapItemModel*>(tree->model());
            for (const QModelIndex& index : sectionRows(tree)) {
                const BookMapRow& row = lines->row(index);
                const CoverageUnit unit = units.value(row.title);
                if (row.inFocus != !unit.focusIds.isEmpty() || row.state != unit.mapState || row.held.has_value() != unit.held.has_value())
                    wrong << QStringLiteral("%1 is %2%3%4").arg(row.title, SorvelBookMapText::stateLabel(row),
                                                                row.inFocus ? QStringLiteral(", in focus") : QString(),
                                                                row.held ? QStringLiteral(", held") : QString());
            }
            return wrong;
        };
        EXPECT_TRUE(processEventsUntil([&] { return misread().isEmpty(); }, std::chrono::seconds(5)))
            << misread().join(QLatin1Char('\n')).toStdString();
    }

    // The focus saved in the editor shows on the Book map, as its chip count and its sections' tags.
    void readTheFocusOnTheBookMap()
    {
        const auto& r = environment->sessionScope()->dependencies().repositories;
        ASSERT_FALSE(r.subjectPlanRepository->fetchStudyFocuses(subjectId).focuses.isEmpty()) << "a focus was saved";
        const CoverageUnitsResponse coverage = r.subjectPlanRepository->fetchCoverageUnits(subjectId);
        EXPECT_TRUE(std::any_of(coverage.files[0].units.cbegin(), coverage.files[0].units.cend(),
                                [](const CoverageUnit& unit) { return !unit.focusIds.isEmpty(); }))
            << "the focus holds sections";
        click(QStringLiteral("plan.allSections"));
        waitFor(QStringLiteral("plan.bookMap"));
        expectTheBookMapsSections("the Book map after a focus was saved");
        checkStep("the Book map of a saved focus");
        click(QStringLiteral("plan.backToToday"));
        waitFor(QStringLiteral("plan.glance.today"));
    }

    // A section not started yet, read to its end from the Book map and marked read there: the map
    // tells it read, and the count of sections not started falls.
    void markASectionReadOnTheBookMap()
    {
        click(QStringLiteral("plan.allSections"));
        waitFor(QStringLiteral("plan.bookMap"));
        SorvelBookMapTree* tree = bookMapList();
        ASSERT_NE(tree, nullptr);
        const auto* lines = dynamic_cast<const SorvelBookMapItemModel*>(tree->model());
        std::optional<QModelIndex> fresh;
        for (const QModelIndex& index : sectionRows(tree))
            if (lines->row(index).state == CoverageMapState::new_ && !lines->row(index).held) {
                fresh = index;
                break;
            }
        ASSERT_TRUE(fresh) << "a section not started";
        const QString title = lines->row(*fresh).title;
        clickOn(tree->viewport(), tree->visualRect(*fresh).center());
        waitFor(QStringLiteral("map.sheet"));
        click(QStringLiteral("map.action.read"));
        auto* reader = waitFor<PdfReaderView>(QStringLiteral("reader.pdf"));
        ASSERT_NE(reader, nullptr);
        reader->pagesWidget()->setFocus();
        // Jumped to the section's end past the pages between: the map read says why Mark done waits.
        press(Qt::Key_End);
        EXPECT_TRUE(processEventsUntil([&] {
            return textOf(QStringLiteral("reader.finishHint.text"))
                .startsWith(QStringLiteral("Mark done comes once every page of this reading has been on screen."));
        })) << "the map read names the pages still to see";
        press(Qt::Key_Home);
        for (int presses = 0; presses < 40 && !shown(QStringLiteral("reader.markDone")); ++presses)
            press(Qt::Key_PageDown);
        // Marked done by the keyboard: the way back to the map takes it from the bar that went.
        waitFor(QStringLiteral("reader.markDone"))->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Space);
        waitFor(QStringLiteral("reader.mapRead.saved"));
        EXPECT_TRUE(processEventsUntil([] {
            return QApplication::focusWidget() && QApplication::focusWidget()->objectName() == "reader.mapRead.back";
        })) << "after Mark done: " << focusedName().toStdString();
        checkStep("a section marked read");
        press(Qt::Key_Escape);
        waitUntilGone(QStringLiteral("reader.content"));
        expectTheBookMapsSections("the Book map after a section was marked read");
        SorvelBookMapTree* after = bookMapList();
        ASSERT_NE(after, nullptr);
        for (const QModelIndex& index : sectionRows(after))
            if (dynamic_cast<const SorvelBookMapItemModel*>(after->model())->row(index).title == title) {
                EXPECT_EQ(dynamic_cast<const SorvelBookMapItemModel*>(after->model())->row(index).state, CoverageMapState::read) << title.toStdString();
            }
        if (shown(QStringLiteral("map.sheet")))
            press(Qt::Key_Escape);
        click(QStringLiteral("plan.backToToday"));
        waitFor(QStringLiteral("plan.glance.today"));
    }

    // In the dashboard's Plan sheet the subject's plan and its Book map are pages of their own, the
    // plan hidden under the map: a section suspended there shows held at once, with the held count.
    void holdASectionInThePlanSheet()
    {
        click(QStringLiteral("nav.dashboard"));
        click(QStringLiteral("dashboard.plan"));
        click(QStringLiteral("plan.subject.") + subjectId);
        click(QStringLiteral("plan.allSections"));
        SorvelBookMapTree* tree = bookMapList();
        ASSERT_NE(tree, nullptr);
        const auto* lines = dynamic_cast<const SorvelBookMapItemModel*>(tree->model());
        std::optional<QModelIndex> free;
        for (const QModelIndex& index : sectionRows(tree))
            if (!lines->row(index).held) {
                free = index;
                break;
            }
        ASSERT_TRUE(free) << "a section not held";
        clickOn(tree->viewport(), tree->visualRect(*free).center());
        click(QStringLiteral("map.action.hold"));
        clickMenuEntry(QStringLiteral("map.hold.menu"), QStringLiteral("map.hold.suspend"));
        expectTheBookMapsSections("the Plan sheet's Book map after a section was suspended");
        checkStep("a section held in the Plan sheet");
        for (int presses = 0; presses < 4 && shown(QStringLiteral("plan.sheet")); ++presses)
            press(Qt::Key_Escape);
        EXPECT_TRUE(waitUntilGone(QStringLiteral("plan.sheet")));
    }

    // ---- a quiz finished ----

    // A quiz finished and opened again as a learner does: its time and score read the same on the
    // completion screen, from the quiz list and through a link; a timed test that runs out ends as
    // it stands, and each answers row opens its own question.
    struct QuizShown {
        QString score;
        QString time;
        QString correct;
        QString partial;
        QString wrong;
        bool operator==(const QuizShown&) const = default;
        friend void PrintTo(const QuizShown& shown, std::ostream* out)
        {
            *out << QStringList{shown.score, shown.time, shown.correct, shown.partial, shown.wrong}.join(" | ").toStdString();
        }
    };

    // What the completion screen's score card reads, once its long answer (when it has one) is graded.
    QuizShown shownResults(bool longAnswerSent = true)
    {
        waitFor(QStringLiteral("quiz.completed.summary"));
        if (longAnswerSent)
            EXPECT_TRUE(processEventsUntil([&] { return textOf(QStringLiteral("quiz.results.count.partial")) == "1"; }))
                << "the long answer is graded";
        return {textOf(QStringLiteral("quiz.results.score")), textOf(QStringLiteral("quiz.results.duration")),
                textOf(QStringLiteral("quiz.results.count.correct")), textOf(QStringLiteral("quiz.results.count.partial")),
                textOf(QStringLiteral("quiz.results.count.wrong"))};
    }

    // The finished quiz opened again from the list and through its link shows `finished`.
    void expectTheSameWhenReopened(const QuizShown& finished, const char* step)
    {
        SCOPED_TRACE(step);
        click(QStringLiteral("assessment.exit"));
        waitFor(QStringLiteral("quiz.list"));
        // Opened again minutes later: the time it took, not the time since it began.
        clock->advance(std::chrono::minutes(3));
        click(waitForNameStartingWith(QStringLiteral("quiz.list.start.")));
        EXPECT_EQ(shownResults(finished.partial == "1"), finished) << "from the list";
        checkStep("a finished quiz opened from the list");
        click(QStringLiteral("assessment.exit"));
        waitFor(QStringLiteral("quiz.list"));
        clock->advance(std::chrono::minutes(3));
        environment->handleIncomingURL(QUrl(QStringLiteral("sorvel://subjects/demo-set-1?tab=quizzes&quizId=demo-quiz-1")));
        EXPECT_EQ(shownResults(finished.partial == "1"), finished) << "through its link";
    }

    static QStringList shownOptions()
    {
        QStringList options;
        for (const QString& option : {QStringLiteral("Nucleus"), QStringLiteral("Ribosome"), QStringLiteral("Golgi apparatus"),
                                      QStringLiteral("Lysosome")})
            if (QWidget* row = shown(QStringLiteral("quiz.option.q1.") + option))
                options.append(QString::number(row->mapTo(row->window(), QPoint()).y()).rightJustified(6, u'0') + option);
        options.sort();
        for (QString& option : options)
            option = option.mid(6);
        return options;
    }

    // Quiz mode: 12 s on the choice, 15 s reading its explanation, 18 s on the long answer.
    void finishAQuizAndOpenItAgain()
    {
        click(QStringLiteral("subject.tab.quizzes"));
        click(waitForNameStartingWith(QStringLiteral("quiz.list.start.")));
        click(QStringLiteral("quiz.setup.start"));
        waitFor(QStringLiteral("quiz.option.q1.Nucleus"));
        const QStringList order = shownOptions();
        ASSERT_EQ(order.size(), 4);
        // Left and opened again before it is answered, the attempt keeps its order.
        click(QStringLiteral("assessment.exit"));
        waitFor(QStringLiteral("quiz.list"));
        click(waitForNameStartingWith(QStringLiteral("quiz.list.start.")));
        waitFor(QStringLiteral("quiz.option.q1.Nucleus"));
        EXPECT_EQ(shownOptions(), order) << "the options of a resumed attempt";
        click(QStringLiteral("quiz.option.q1.Nucleus"));
        clock->advance(std::chrono::seconds(12));
        click(QStringLiteral("quiz.footer.sure"));
        waitFor(QStringLiteral("quiz.feedback"));
        clock->advance(std::chrono::seconds(15));
        click(QStringLiteral("quiz.footer.next"));
        click(QStringLiteral("quiz.longAnswer.editor"));
        QTest::keyClicks(waitFor(QStringLiteral("quiz.longAnswer.editor")), QStringLiteral("Two cells, then four."));
        clock->advance(std::chrono::seconds(18));
        click(QStringLiteral("quiz.footer.sure"));
        const QuizShown finished = shownResults();
        // The attempt's time is the time spent in it, the explanation read included.
        EXPECT_EQ(finished, (QuizShown{"85%", "Quiz complete · 45s", "1", "1", "0"}));
        EXPECT_TRUE(waitUntilGone(QStringLiteral("quiz.completed.sync"))) << "the completion is confirmed";
        // The demo moves no mastery for a quiz and says so at once: no spinner, no "Mastery
        // updates shortly".
        EXPECT_TRUE(processEventsUntil([&] {
            return textOf(QStringLiteral("quiz.results.learningObjectives.summary")) == "No objectives mapped to this quiz";
        })) << textOf(QStringLiteral("quiz.results.learningObjectives.summary")).toStdString();
        checkStep("a finished quiz");
        expectTheSameWhenReopened(finished, "quiz mode");
    }

    // With the day's tasks done the results offer Restart alone, where the keyboard lands; Return
    // there replaces the results with a fresh setup whose Start takes the keyboard, ringed, never
    // left nowhere for the next Tab to reach the sidebar's top.
    void restartAQuizByTheKeyboardWithTheDayDone()
    {
        click(QStringLiteral("subjects.select.") + subjectId);
        waitFor(QStringLiteral("plan.home"));
        click(QStringLiteral("subject.tab.quizzes"));
        click(waitForNameStartingWith(QStringLiteral("quiz.list.start.")));
        click(QStringLiteral("quiz.setup.start"));
        click(QStringLiteral("quiz.option.q1.Nucleus"));
        click(QStringLiteral("quiz.footer.sure"));
        waitFor(QStringLiteral("quiz.feedback"));
        click(QStringLiteral("quiz.footer.next"));
        click(QStringLiteral("quiz.longAnswer.editor"));
        QTest::keyClicks(waitFor(QStringLiteral("quiz.longAnswer.editor")), QStringLiteral("Two cells, then four."));
        click(QStringLiteral("quiz.footer.sure"));
        waitFor(QStringLiteral("quiz.completed.summary"));
        ASSERT_TRUE(keyboardLandsOn([](const QString& name) { return name == "quiz.completed.restart"; }));
        EXPECT_EQ(shown(QStringLiteral("quiz.completed.continue")), nullptr) << "a next task with the day done";
        press(Qt::Key_Return);
        waitFor(QStringLiteral("quiz.setup.start"));
        ASSERT_TRUE(keyboardLandsOn([](const QString& name) { return name == "quiz.setup.start"; }));
        EXPECT_TRUE(KeyboardConventions::hasRing(QApplication::focusWidget()));
        checkStep("a quiz restarted by the keyboard");
        click(QStringLiteral("assessment.exit"));
        waitFor(QStringLiteral("quiz.list"));
        click(QStringLiteral("subject.tab.home"));
        waitFor(QStringLiteral("plan.home"));
    }

    // Test mode, five minutes, finished well before its time: 20 s on the choice, 30 s on the long
    // answer; opened again minutes later it still took 50 s.
    void finishATestEarlyAndOpenItAgain()
    {
        click(QStringLiteral("quiz.completed.restart"));
        click(QStringLiteral("quiz.setup.mode.test"));
        click(QStringLiteral("quiz.setup.timer.5"));
        click(QStringLiteral("quiz.setup.start"));
        waitFor(QStringLiteral("quiz.option.q1.Nucleus"));
        click(QStringLiteral("quiz.option.q1.Nucleus"));
        clock->advance(std::chrono::seconds(20));
        click(QStringLiteral("quiz.footer.sure"));
        click(QStringLiteral("quiz.longAnswer.editor"));
        QTest::keyClicks(waitFor(QStringLiteral("quiz.longAnswer.editor")), QStringLiteral("Two cells, then four."));
        clock->advance(std::chrono::seconds(30));
        click(QStringLiteral("quiz.footer.sure"));
        const QuizShown finished = shownResults();
        EXPECT_EQ(finished, (QuizShown{"85%", "Quiz complete · 50s", "1", "1", "0"}));
        EXPECT_TRUE(waitUntilGone(QStringLiteral("quiz.completed.sync")));
        checkStep("a test finished early");
        expectTheSameWhenReopened(finished, "a test finished early");
    }

    // Test mode, five minutes: the choice sent after 20 s, the long answer typed and left open.
    void runATimedTestOut()
    {
        click(QStringLiteral("quiz.completed.restart"));
        click(QStringLiteral("quiz.setup.mode.test"));
        click(QStringLiteral("quiz.setup.timer.5"));
        click(QStringLiteral("quiz.setup.start"));
        waitFor(QStringLiteral("quiz.option.q1.Nucleus"));
        testOrder = shownOptions();
        click(QStringLiteral("quiz.option.q1.Nucleus"));
        clock->advance(std::chrono::seconds(20));
        click(QStringLiteral("quiz.footer.sure"));
        click(QStringLiteral("quiz.longAnswer.editor"));
        QTest::keyClicks(waitFor(QStringLiteral("quiz.longAnswer.editor")), QStringLiteral("Two cells, then"));
        clock->advance(std::chrono::seconds(280));
        const QuizShown finished = shownResults(false);
        // The time ends the attempt with what was written: the answer left open is handed in and
        // graded, and the attempt's time is the five minutes the test ran, the same when it is
        // opened again.
        EXPECT_EQ(finished, (QuizShown{"85%", "Quiz complete · 5m 0s", "1", "1", "0"}));
        EXPECT_EQ(textOf(QStringLiteral("quiz.completed.timeUp")), "The timer ran out: the test score counts every answer given.");
        EXPECT_TRUE(waitUntilGone(QStringLiteral("quiz.completed.sync")));
        checkStep("a timed test at its end");
        expectTheSameWhenReopened(finished, "a timed test");
    }

    // A test started and left for another place runs out there untouched: opened again, its card
    // reads the five minutes its clock ran and counts both questions as unanswered, and the plan's
    // quiz stays open, as nothing was studied.
    void runATestOutOnAnotherTab()
    {
        click(QStringLiteral("subject.tab.quizzes"));
        click(waitForNameStartingWith(QStringLiteral("quiz.list.start.")));
        click(QStringLiteral("quiz.setup.mode.test"));
        click(QStringLiteral("quiz.setup.timer.5"));
        click(QStringLiteral("quiz.setup.start"));
        waitFor(QStringLiteral("quiz.option.q1.Nucleus"));
        clock->advance(std::chrono::seconds(1));
        click(QStringLiteral("subject.tab.flashcards"));
        waitFor(QStringLiteral("flashcards.today"));
        if (shown(QStringLiteral("flashcards.shelfTutorial")))
            click(QStringLiteral("flashcards.shelfTutorial.acknowledge"));
        clock->advance(std::chrono::seconds(300));
        // The timer's next tick may begin its wait after the jump: the clock runs on a little
        // while the learner is still away.
        for (int step = 0; step < 30; ++step) {
            QApplication::processEvents();
            clock->advance(std::chrono::milliseconds(100));
        }
        click(QStringLiteral("subject.tab.quizzes"));
        // The place shows its list again; the test opened from it has ended as its time did.
        click(waitForNameStartingWith(QStringLiteral("quiz.list.start.")));
        EXPECT_TRUE(runTheClockUntil([&] { return shown(QStringLiteral("quiz.completed.summary")) != nullptr; }));
        EXPECT_EQ(shownResults(false), (QuizShown{"0%", "Quiz complete · 5m 0s", "0", "0", "0"}));
        EXPECT_EQ(textOf(QStringLiteral("quiz.results.count.unanswered")), "2");
        EXPECT_EQ(textOf(QStringLiteral("quiz.completed.timeUp")),
                  "The timer ran out with 2 questions unanswered: the test score counts them as 0.");
        EXPECT_TRUE(waitUntilGone(QStringLiteral("quiz.completed.sync")));
        EXPECT_EQ(day().statuses.value(QStringLiteral("task-2")), PlanTaskStatusCase::todo)
            << "a test that ended with nothing answered counts as the plan's quiz";
        checkStep("a test run out untouched on another tab");
        click(QStringLiteral("assessment.exit"));
        waitFor(QStringLiteral("quiz.list"));
    }

    void walkAnUntouchedTest()
    {
        walkTheSteps<FiguresTour>(*this, {
            {"enter the demo", &FiguresTour::enterTheDemo},
            {"Biology 101", &FiguresTour::openBiology},
            {"a test run out untouched on another tab", &FiguresTour::runATestOutOnAnotherTab},
            {"every place after the untouched test", &FiguresTour::visitEveryPlace},
        });
    }

    // Each row of the Answers tab opens the review at its own question, the one handed in as the
    // time ran out too.
    void openEachAnswer()
    {
        for (const auto& [row, opens] : {std::pair{"q2", "q2"}, std::pair{"q1", "q1"}}) {
            SCOPED_TRACE(row);
            auto* tabs = waitFor<SorvelSegmentedControl>(QStringLiteral("quiz.completed.tabs"));
            ASSERT_NE(tabs, nullptr);
            clickOn(tabs, QPoint(tabs->width() * 3 / 4, tabs->height() / 2));
            if (QLatin1String(row) == QLatin1String("q2")) {
                auto* outcome = waitFor(QStringLiteral("quiz.completed.answer.q2"))
                                    ->findChild<ThemedText*>(QStringLiteral("quiz.completed.answer.outcome"));
                ASSERT_NE(outcome, nullptr);
                EXPECT_NE(outcome->text(), "Unanswered") << "the text typed when the time ran out was never sent";
            }
            click(QStringLiteral("quiz.completed.answer.") + QLatin1String(row));
            waitFor(QStringLiteral("quiz.question.") + QLatin1String(opens));
            if (QLatin1String(row) == QLatin1String("q1"))
                EXPECT_EQ(shownOptions(), testOrder) << "the review lists the options as the attempt did";
            checkStep("an answer reviewed");
            click(QStringLiteral("quiz.footer.done"));
            waitFor(QStringLiteral("quiz.completed.answers"));
        }
        click(QStringLiteral("assessment.exit"));
        waitFor(QStringLiteral("quiz.list"));
    }

    void walkTheChanges()
    {
        walkTheSteps<FiguresTour>(*this, {
            {"enter the demo", &FiguresTour::enterTheDemo},
            {"every place as the day begins", &FiguresTour::visitEveryPlace},
            {"a task skipped", &FiguresTour::skipTheQuiz},
            {"every place after a skip", &FiguresTour::visitEveryPlace},
            {"a reading marked done in its sheet", &FiguresTour::markTheReadingDone},
            {"every place after a task done", &FiguresTour::visitEveryPlace},
            {"a review finished", &FiguresTour::reviewTheFlashcardsTask},
            {"every place after the review", &FiguresTour::visitEveryPlace},
            {"a quiz restarted by the keyboard with the day done", &FiguresTour::restartAQuizByTheKeyboardWithTheDayDone},
            {"a focus saved", &FiguresTour::visitTheFocusEditor},
            {"the focus on the Book map", &FiguresTour::readTheFocusOnTheBookMap},
            {"a section marked read", &FiguresTour::markASectionReadOnTheBookMap},
            {"a section held in the Plan sheet", &FiguresTour::holdASectionInThePlanSheet},
        });
    }

    void walkAQuiz()
    {
        walkTheSteps<FiguresTour>(*this, {
            {"enter the demo", &FiguresTour::enterTheDemo},
            {"Biology 101", &FiguresTour::openBiology},
            {"a quiz finished and opened again", &FiguresTour::finishAQuizAndOpenItAgain},
            {"a test finished early and opened again", &FiguresTour::finishATestEarlyAndOpenItAgain},
            {"a timed test run out", &FiguresTour::runATimedTestOut},
            {"each answer opened", &FiguresTour::openEachAnswer},
            {"every place after the quizzes", &FiguresTour::visitEveryPlace},
        });
    }

    void aMinuteLater() { clock->advance(std::chrono::minutes(1)); }

    // A review from the shelf's own Review, opened by no plan task: every card rated Good to the
    // summary, which the plan counts as its review of the day.
    void reviewFromTheShelf()
    {
        click(QStringLiteral("subject.tab.flashcards"));
        waitFor(QStringLiteral("flashcards.today"));
        if (shown(QStringLiteral("flashcards.shelfTutorial")))
            click(QStringLiteral("flashcards.shelfTutorial.acknowledge"));
        auto* review = waitFor<SorvelButton>(QStringLiteral("flashcards.today.review"));
        ASSERT_NE(review, nullptr);
        ASSERT_TRUE(processEventsUntil([&] { return review->isEnabled(); })) << "nothing to review on the shelf";
        click(QStringLiteral("flashcards.today.review"));
        for (int card = 0; card < 50 && !shown(QStringLiteral("flashcards.reviewer.summary")); ++card) {
            ASSERT_TRUE(processEventsUntil([&] {
                auto* show = shown<QAbstractButton>(QStringLiteral("flashcards.reviewer.showAnswer"));
                return shown(QStringLiteral("flashcards.reviewer.summary")) || (show && show->isEnabled());
            }));
            if (shown(QStringLiteral("flashcards.reviewer.summary")))
                break;
            click(QStringLiteral("flashcards.reviewer.showAnswer"));
            waitFor(QStringLiteral("flashcards.reviewer.rate.good"));
            click(QStringLiteral("flashcards.reviewer.rate.good"));
        }
        waitFor(QStringLiteral("flashcards.reviewer.summary"));
        waitOutTheReviewerToasts();
        EXPECT_TRUE(processEventsUntil([&] { return day().statuses.value(QStringLiteral("task-3")) == PlanTaskStatusCase::done; }))
            << "the plan's review is still open after a review from the shelf";
        checkStep("a review from the shelf");
        click(QStringLiteral("flashcards.reviewer.back"));
        waitFor(QStringLiteral("flashcards.today"));
    }

    // Study done outside the plan's tasks: a review from the shelf, a quiz from the quiz list and the
    // reading's last section read on the Book map.
    void walkTheShelfsStudy()
    {
        walkTheSteps<FiguresTour>(*this, {
            {"enter the demo", &FiguresTour::enterTheDemo},
            {"Biology 101", &FiguresTour::openBiology},
            {"a review from the shelf", &FiguresTour::reviewFromTheShelf},
            {"every place after the shelf's review", &FiguresTour::visitEveryPlace},
            {"Biology 101 again", &FiguresTour::openBiology},
            {"a quiz finished from the list", &FiguresTour::finishAQuizAndOpenItAgain},
            {"every place after the quiz", &FiguresTour::visitEveryPlace},
            {"the reading's last section read on the Book map", &FiguresTour::markASectionReadOnTheBookMap},
            {"every place after the Book map", &FiguresTour::visitEveryPlace},
        });
        EXPECT_EQ(day().statuses.value(QStringLiteral("task-2")), PlanTaskStatusCase::done)
            << "the plan's quiz is still open after a quiz from the list";
        EXPECT_EQ(day().statuses.value(QStringLiteral("task-3")), PlanTaskStatusCase::done);
        EXPECT_EQ(day().statuses.value(QStringLiteral("task-1")), PlanTaskStatusCase::done)
            << "the plan's reading is still open with every section of it read";
    }

    // The last task of the plan done first: Done today lists it first all the same.
    void walkOutOfOrder()
    {
        walkTheSteps<FiguresTour>(*this, {
            {"enter the demo", &FiguresTour::enterTheDemo},
            {"every place as the day begins", &FiguresTour::visitEveryPlace},
            {"a review finished", &FiguresTour::reviewTheFlashcardsTask},
            {"a minute later", &FiguresTour::aMinuteLater},
            {"every place after the review", &FiguresTour::visitEveryPlace},
            {"a reading marked done in its sheet", &FiguresTour::markTheReadingDone},
            {"every place after both", &FiguresTour::visitEveryPlace},
        });
    }

    QStringList goalsShown;
    // The options of the timed test's first question, as its attempt listed them.
    QStringList testOrder;
};

class DemoTourFigures : public FiguresTour {};

} // namespace

// The walk reviews, skips the quiz and then reads the last task of the day: that reading crosses
// the day's goal, whose minutes are the plan's.
TEST_F(DemoTourFigures, EveryStepShowsTheSubjectsDayAsTheRepositoryTellsIt)
{
    walkEveryScreen();
    EXPECT_EQ(goalsShown, QStringList{"a finished reading and the day's goal"});
}

TEST_F(DemoTourFigures, EveryChangeOfTheDayReachesEveryPlaceThatShowsIt)
{
    walkTheChanges();
}

TEST_F(DemoTourFigures, DoneTodayListsTheTasksInTheOrderTheyWereDone)
{
    walkOutOfOrder();
}

TEST_F(DemoTourFigures, AFinishedQuizShowsOneTimeAndScoreEverywhere)
{
    walkAQuiz();
}

TEST_F(DemoTourFigures, ATestRunOutUntouchedOnAnotherTabTookItsTimeAndCountsForNoTask)
{
    walkAnUntouchedTest();
}

TEST_F(DemoTourFigures, AReviewFromTheShelfAQuizFromTheListAndTheBookMapsSectionsCountForThePlan)
{
    walkTheShelfsStudy();
}

namespace {

// What a hurried learner does: every click of the walk is a triple click, the second and third
// clicks coming as fast as a double click's. Where the first took the control away or put another
// in its place (the ratings in place of Show Answer, the next step's button, a sheet, another
// screen), the clicks after it change nothing the learner can see: no screen, sheet, text or
// control comes, goes or changes. A control that stays as it was takes them as its own clicks,
// so those clicks are not made.
template <class Tour>
class DoubleClickTour : public Tour {
protected:
    // The widgets a click reached while it lives.
    class PressesTaken : public QObject {
    public:
        PressesTaken() { qApp->installEventFilter(this); }
        QStringList by;

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (watched->isWidgetType() && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease))
                if (const QString widget = describedWidget(static_cast<QWidget*>(watched)); !by.contains(widget))
                    by << widget;
            return QObject::eventFilter(watched, event);
        }
    };

    // The named widgets every window shows, with what they show.
    static QStringList screen()
    {
        QStringList shown;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible())
                continue;
            for (QWidget* widget : window->findChildren<QWidget*>()) {
                // A picture of what went, drawn away over its parent, is no control.
                if (widget->objectName().isEmpty() || !widget->isVisible() || widget->objectName() == QLatin1String("motion.leaving"))
                    continue;
                QString line = describedWidget(widget);
                if (auto* button = qobject_cast<QAbstractButton*>(widget))
                    line += QLatin1String(button->isEnabled() ? " enabled" : " disabled") + QLatin1String(button->isChecked() ? " checked" : "");
                if (auto* text = qobject_cast<ThemedText*>(widget))
                    line += QStringLiteral(" \"") + text->text() + QLatin1Char('"');
                shown << line;
            }
        }
        return shown;
    }

    // The screen once the last click's answers have landed (what a learner's double click waits
    // for between its clicks is the event loop's next turns; a few more make the check sure).
    static QStringList settledScreen()
    {
        QStringList now = screen();
        for (int look = 0; look < 40; ++look) {
            Tour::waitUntilSettled();
            QStringList again = screen();
            if (again == now)
                return now;
            now = std::move(again);
        }
        return now;
    }

    static QString shows(const QWidget* widget)
    {
        if (auto* text = qobject_cast<const ThemedText*>(widget))
            return text->text();
        return widget->property("text").toString() + QLatin1Char('|') + widget->accessibleName();
    }

    void clickAt(QWidget* target, QWidget* widget, QPoint at) override
    {
        // The click may close the window it came to (a sheet of its own).
        const QPointer<QWidget> window = target;
        const QPointer<QWidget> aimed = widget;
        const QString before = shows(widget);
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
        const QStringList first = settledScreen();
        if (!window || !window->isVisible())
            return;
        QWidget* there = window->childAt(at);
        if (aimed && aimed->isVisible() && (there == aimed || aimed->isAncestorOf(there)) && shows(aimed) == before)
            return;
        const QString name = aimed ? aimed->objectName() : QStringLiteral("a control gone");
        for (const char* click : {"second", "third"}) {
            if (!window || !window->isVisible())
                return;
            PressesTaken taken;
            sorvel::testing::clickSoonAfter(window->windowHandle(), at);
            const QStringList now = settledScreen();
            // What a screen does on its own meanwhile (a file's preparation going on) is no click's.
            if (taken.by.isEmpty())
                continue;
            QStringList came, went;
            for (const QString& line : now)
                if (!first.contains(line))
                    came << line;
            for (const QString& line : first)
                if (!now.contains(line))
                    went << line;
            EXPECT_TRUE(came.isEmpty() && went.isEmpty())
                << "the " << click << " click of a fast burst on " << name.toStdString() << " was taken by "
                << taken.by.join(QStringLiteral(", ")).toStdString() << " and did something: came "
                << came.join(QStringLiteral("; ")).toStdString() << "; went " << went.join(QStringLiteral("; ")).toStdString();
            if (!came.isEmpty() || !went.isEmpty())
                return;
        }
        ++bursts;
    }

    // The bursts whose first click replaced its control.
    int bursts = 0;
};

class DemoTourDoubleClick : public DoubleClickTour<DemoTour> {
public:
    // The review by the mouse, each click a fast burst: Show Answer reveals the first card and
    // rates nothing; Good rates it once, and the second card shows its front only.
    void reviewByTheMouse()
    {
        click(waitForNameStartingWith(QStringLiteral("plan.start.review_flashcards.")));
        waitFor(QStringLiteral("flashcards.reviewer.showAnswer"));
        checkStep("the reviewer");
        click(QStringLiteral("flashcards.reviewer.showAnswer"));
        EXPECT_TRUE(processEventsUntil([&] { return cardText().contains(QStringLiteral("smallest unit of life")); }));
        EXPECT_EQ(textOf(QStringLiteral("flashcards.reviewer.counter")), "Card 1 / 2");
        EXPECT_EQ(shown(QStringLiteral("flashcards.reviewer.ratingUndoToast")), nullptr) << "a rating the learner never chose";
        checkStep("a revealed card");
        askToEndBeforeAnyRating();
        click(QStringLiteral("flashcards.reviewer.rate.good"));
        EXPECT_TRUE(processEventsUntil([&] { return cardText().contains(QStringLiteral("oxidation")); }));
        EXPECT_EQ(textOf(QStringLiteral("flashcards.reviewer.counter")), "Card 2 / 2");
        EXPECT_NE(shown(QStringLiteral("flashcards.reviewer.showAnswer")), nullptr) << "the second card shows its front";
        EXPECT_FALSE(cardText().contains(QStringLiteral("Loss of electrons")));
        checkStep("the second card");
    }
};

} // namespace

TEST_F(DemoTourDoubleClick, EveryClickOfTheWalkTakesOneClickOnly)
{
    walkEveryScreen();
    EXPECT_GT(bursts, 100) << "the walk's clicks replaced hardly any control";
}

TEST_F(DemoTourDoubleClick, ShowAnswerAndARatingTakeOneClickEach)
{
    walkTheSteps(*this, {
        {"enter the demo", &DemoTourDoubleClick::enterTheDemo},
        {"Biology 101", &DemoTourDoubleClick::openBiology},
        {"the review by the mouse", &DemoTourDoubleClick::reviewByTheMouse},
    });
}

namespace {

// The walk with the session's road heard: each change of the learner's posts what it changed
// before the step that shows it, and no view that shows a figure of it and is on screen is left
// stale once the step has settled (it refreshed without another screen being opened).
class DemoTourPosts : public DemoTour {
protected:
    using Area = SorvelDomainEvent::Area;

    void checkTheStep(const char* step) override
    {
        const auto scope = environment->sessionScope();
        if (!scope || !scope->events())
            return;
        if (scope.get() != heardScope_) {
            heardScope_ = scope.get();
            listener_ = std::make_unique<QObject>();
            scope->events()->subscribe(listener_.get(), [this](const SorvelDomainEvent& event) { heard_ |= event.areas; });
        }
        const QString name = QString::fromUtf8(step);
        for (const auto& [change, areas] : expected)
            if (name == QLatin1String(change)) {
                // A write on a worker (an upload) may end after the screen shows it under way.
                processEventsUntil([&, areas = areas] { return (heard_ & areas) == areas; }, std::chrono::seconds(5));
                EXPECT_EQ(heard_ & areas, areas) << "posted for " << step << ": " << heard_.toInt();
                checked << name;
            }
        heard_ = {};
        // A post of this very turn is read on the next: only a view still stale once the loop has
        // caught up is left stale.
        processEventsUntil([&] { return staleOnScreen().isEmpty(); }, std::chrono::seconds(3));
        for (QWidget* view : staleOnScreen())
            ADD_FAILURE() << step << ": " << describedWidget(view).toStdString() << " left stale on screen";
    }

    static QList<QWidget*> staleOnScreen()
    {
        QList<QWidget*> views;
        for (QWidget* window : QApplication::topLevelWidgets())
            for (QObject* child : window->findChildren<QObject*>())
                if (auto* follower = dynamic_cast<ChangeFollower*>(child); follower && follower->isStale())
                    if (auto* view = qobject_cast<QWidget*>(follower->parent()); view && view->isVisible())
                        views << view;
        return views;
    }

    static inline const std::pair<const char*, SorvelDomainEvent::Areas> expected[] = {
        {"a saved focus", Area::focuses},
        {"a skipped task", Area::planProgress},
        {"a finished quiz", Area::quizzes | Area::planProgress},
        {"a saved card", Area::cards},
        // Made once its name is sent.
        {"the new subject", Area::subjects},
        {"an uploaded PDF", Area::documents},
        {"a finished reading", Area::planProgress},
        {"a finished reading and the day's goal", Area::planProgress},
        {"a subject moved into a folder by the keyboard", Area::library},
        {"a subject moved back by the keyboard", Area::library},
    };
    QStringList checked;

private:
    const void* heardScope_ = nullptr;
    std::unique_ptr<QObject> listener_;
    SorvelDomainEvent::Areas heard_{};
};

} // namespace

TEST_F(DemoTourPosts, EveryChangeOfTheWalkIsPostedAndNoViewOnScreenStaysStale)
{
    walkEveryScreen();
    // A finished reading may meet the day's goal instead, a step of its own.
    for (const auto& [change, areas] : expected)
        if (!QByteArray(change).startsWith("a finished reading"))
            EXPECT_TRUE(checked.contains(QLatin1String(change))) << "never walked: " << change;
    EXPECT_TRUE(checked.contains(QStringLiteral("a finished reading")) || checked.contains(QStringLiteral("a finished reading and the day's goal")));
}

namespace {

using HeardArea = SorvelDomainEvent::Area;
using HeardAreas = SorvelDomainEvent::Areas;

// What each view that follows the road shows: the areas, and whether of its own subject only.
struct HearingRow {
    const char* view;
    HeardAreas areas;
    bool ofItsSubject = true;
};
const QString hearingsSubject = QStringLiteral("demo-set-1");
const QString hearingsOtherSubject = QStringLiteral("demo-set-2");

const HearingRow hearingTable[] = {
    {"DashboardView", HeardAreas(HeardArea::planProgress) | HeardArea::planSettings | HeardArea::subjects, false},
    {"LibraryListView",
     HeardAreas(HeardArea::planProgress) | HeardArea::planSettings | HeardArea::cards | HeardArea::documents | HeardArea::subjects
         | HeardArea::library,
     false},
    {"PlanHomeView", HeardAreas(HeardArea::planProgress) | HeardArea::planSettings | HeardArea::focuses | HeardArea::sections},
    // Its header names the subject, renamed elsewhere too.
    {"SubjectReviewView", HeardAreas(HeardArea::subjects), false},
    {"DocumentsHomeView",
     HeardAreas(HeardArea::notes) | HeardArea::documents | HeardArea::planSettings | HeardArea::sections | HeardArea::quizzes},
    {"StudyGuidesListView", HeardAreas(HeardArea::notes) | HeardArea::documents},
    {"ChatThreadsView", HeardAreas(HeardArea::chats)},
    {"SubjectChatHistory", HeardAreas(HeardArea::chats)},
    {"flashcards.root", HeardAreas(HeardArea::cards)},
    {"FlashcardListView", HeardAreas(HeardArea::cards)},
    {"QuizListView", HeardAreas(HeardArea::quizzes)},
};

// Every view that shows the learner's data hears of a change one way: while hidden a change leaves
// it stale and unread, and shown again it reads once, only for an area it shows (of its own
// subject, for a subject's screen). Each view that follows the road is checked the first time the
// walk shows it, with a change of every area, of its subject and of another.
class DemoTourHearing : public DemoTour {
protected:
    QStringList checked;

    // The row of a view: by its class (or one it is made from), a plain page by its name.
    static const HearingRow* rowOf(const QWidget* view)
    {
        for (const HearingRow& row : hearingTable)
            if (view->objectName() == QLatin1String(row.view) || view->inherits(QByteArray("sorvel::") + row.view))
                return &row;
        return nullptr;
    }

    void checkTheStep(const char* step) override
    {
        const auto scope = environment->sessionScope();
        if (!scope || !scope->events())
            return;
        QMap<QWidget*, QList<ChangeFollower*>> followers;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible())
                for (QObject* child : window->findChildren<QObject*>())
                    if (auto* follower = dynamic_cast<ChangeFollower*>(child))
                        if (auto* view = qobject_cast<QWidget*>(follower->parent()); view && view->isVisible())
                            followers[view] << follower;
        for (auto it = followers.cbegin(); it != followers.cend(); ++it) {
            const HearingRow* row = rowOf(it.key());
            if (!row) {
                ADD_FAILURE() << step << ": " << describedWidget(it.key()).toStdString() << " follows the road and is not in the table";
                continue;
            }
            const QString key = QLatin1String(row->view);
            // Hidden, the plan ends the reading it started: the walk would lose the step it is in.
            if (checked.contains(key) || shown(QStringLiteral("reader.content")))
                continue;
            checked << key;
            checkHearing(key, it.key(), it.value(), *row, *scope->events());
        }
    }

    static void checkHearing(const QString& key, QWidget* view, const QList<ChangeFollower*>& followers, HearingRow shows,
                             SorvelDomainEventCenter& road)
    {
        SCOPED_TRACE(key.toStdString());
        const auto reads = [&] {
            int count = 0;
            for (const ChangeFollower* follower : followers)
                count += follower->refreshes();
            return count;
        };
        const QPointer<QWidget> alive(view);
        for (quint32 bit = 1; bit <= quint32(HeardArea::generations); bit <<= 1) {
            const HeardArea area = HeardArea(bit);
            for (const QString& subject : {hearingsSubject, hearingsOtherSubject}) {
                const bool shown = (shows.areas & area) && (subject == hearingsSubject || !shows.ofItsSubject);
                view->hide();
                const int before = reads();
                road.post(SorvelDomainEvent::of(area, subject));
                // The turn's refreshes, which a hidden view passes over.
                QCoreApplication::sendPostedEvents();
                EXPECT_EQ(reads(), before) << "read while hidden, for area " << bit << " of " << subject.toStdString();
                view->show();
                EXPECT_EQ(reads() - before, shown ? 1 : 0) << "reads once shown, for area " << bit << " of " << subject.toStdString();
                QCoreApplication::sendPostedEvents();
                EXPECT_EQ(reads() - before, shown ? 1 : 0) << "and no more after, for area " << bit;
                ASSERT_TRUE(alive) << "the view went as it was shown again";
            }
        }
    }
};

} // namespace

TEST_F(DemoTourHearing, EveryViewReadsOnceWhenShownAfterAChangeOfWhatItShowsAndNeverWhileHidden)
{
    walkEveryScreen();
    for (const HearingRow& row : hearingTable)
        EXPECT_TRUE(checked.contains(QLatin1String(row.view))) << "never shown by the walk: " << row.view;
}

namespace {

// Cards the learner writes in the demo are the subject's cards from then on: in the list, on the
// shelf and in its counts, however they were made.
class DemoCardsTour : public DemoTour {
protected:
    using Step = void (DemoCardsTour::*)();
    void walk(std::initializer_list<std::pair<const char*, Step>> steps) { walkTheSteps(*this, steps); }

    QString shelfTotal() { return textOf(QStringLiteral("flashcards.today.total")); }

    qsizetype listedCards()
    {
        auto* rows = waitFor<FlashcardRowList>(QStringLiteral("flashcards.list.rows"));
        return rows ? rows->keys().size() : -1;
    }

    void writeCard(const QString& question)
    {
        auto* draft = waitFor<QPlainTextEdit>(QStringLiteral("flashcards.detail.draft.question"));
        ASSERT_NE(draft, nullptr);
        click(QStringLiteral("flashcards.detail.draft.question"));
        QTest::keyClicks(draft, question);
        click(QStringLiteral("flashcards.detail.save"));
        waitUntilGone(QStringLiteral("flashcards.detail.draft.question"));
    }

public:
    void openTheShelf()
    {
        click(QStringLiteral("subject.tab.flashcards"));
        waitFor(QStringLiteral("flashcards.today"));
        if (processEventsUntil([&] { return shown(QStringLiteral("flashcards.shelfTutorial.acknowledge")) != nullptr; },
                               std::chrono::milliseconds(500)))
            click(QStringLiteral("flashcards.shelfTutorial.acknowledge"));
        EXPECT_EQ(shelfTotal(), "2 cards in this subject");
    }

    // Two cards made in the list: the list, the shelf and "Browse all" count four.
    void createCardsInTheList()
    {
        click(QStringLiteral("flashcards.shelf.browseAll"));
        waitForCardRows();
        EXPECT_EQ(listedCards(), 2);
        for (const char* question : {"What does ATP store?", "Where is DNA copied?"}) {
            click(QStringLiteral("flashcards.list.createCard"));
            writeCard(QString::fromLatin1(question));
        }
        EXPECT_TRUE(processEventsUntil([&] { return listedCards() == 4; })) << listedCards();
        checkStep("cards made in the list");
        click(QStringLiteral("flashcards.back"));
        waitFor(QStringLiteral("flashcards.today"));
        EXPECT_TRUE(processEventsUntil([&] { return shelfTotal() == "4 cards in this subject"; })) << shelfTotal().toStdString();
        auto* browse = waitFor<SorvelButton>(QStringLiteral("flashcards.shelf.browseAll"));
        ASSERT_NE(browse, nullptr);
        EXPECT_EQ(browse->text(), "Browse all 4 cards");
        click(QStringLiteral("flashcards.shelf.browseAll"));
        EXPECT_TRUE(processEventsUntil([&] { return listedCards() == 4; })) << "browsed again: " << listedCards();
        click(QStringLiteral("flashcards.back"));
        waitFor(QStringLiteral("flashcards.today"));
    }

    // A card from "Add cards" > "New card" is the fifth.
    void createACardFromAddCards()
    {
        click(QStringLiteral("flashcards.addCards"));
        click(QStringLiteral("flashcards.addCards.newCard"));
        writeCard(QStringLiteral("What splits water in photosynthesis?"));
        waitFor(QStringLiteral("flashcards.root"));
        EXPECT_TRUE(processEventsUntil([&] { return shelfTotal() == "5 cards in this subject"; })) << shelfTotal().toStdString();
        checkStep("a card made from Add cards");
    }

    // A card made elsewhere (as the tutor makes one) while the shelf shows is counted there at once.
    void countACardMadeElsewhere()
    {
        waitFor(QStringLiteral("flashcards.today"));
        const auto& cards = environment->sessionScope()->dependencies().repositories.flashcardsRepository;
        cards->saveCard(QStringLiteral("demo-set-1"), QStringLiteral("card-made-elsewhere"),
                        QStringLiteral(R"({"type":"doc","content":[{"type":"section","attrs":{"sectionType":"front"},)"
                                       R"("content":[{"type":"paragraph","content":[{"type":"text","text":"What is osmosis?"}]}]}]})"),
                        {});
        EXPECT_TRUE(processEventsUntil([&] { return shelfTotal() == "6 cards in this subject"; })) << shelfTotal().toStdString();
        checkStep("a card made elsewhere");
    }
};

} // namespace

TEST_F(DemoCardsTour, CardsMadeInTheDemoAreTheSubjectsCardsEverywhere)
{
    walk({
        {"enter the demo", &DemoCardsTour::enterTheDemo},
        {"Biology 101", &DemoCardsTour::openBiology},
        {"the shelf", &DemoCardsTour::openTheShelf},
        {"cards made in the list", &DemoCardsTour::createCardsInTheList},
        {"a card from Add cards", &DemoCardsTour::createACardFromAddCards},
        {"a card made elsewhere", &DemoCardsTour::countACardMadeElsewhere},
    });
}

// ---- two occlusion figures, the second's make undone ----

namespace {

class DemoOcclusionTour : public DemoTour {
protected:
    // The shelf's Add cards > Image occlusion, these figures picked and started: the first one's
    // board open.
    void openTheBoardOn(std::initializer_list<const char*> picks)
    {
        click(QStringLiteral("subject.tab.flashcards"));
        waitFor(QStringLiteral("flashcards.today"));
        if (processEventsUntil([&] { return shown(QStringLiteral("flashcards.shelfTutorial")); }, std::chrono::milliseconds(1000)))
            click(QStringLiteral("flashcards.shelfTutorial.acknowledge"));
        click(QStringLiteral("flashcards.addCards"));
        click(QStringLiteral("flashcards.addCards.occlusion"));
        waitFor(QString::fromLatin1(*picks.begin()));
        for (const char* pick : picks)
            click(QString::fromLatin1(pick));
        click(QStringLiteral("occlusion.start"));
        waitFor(QStringLiteral("occlusion.make"));
    }

public:
    // The board started by the keyboard: it lands on Keep below the figure, and the first Tab
    // shows it there, ringed, not on to Make; Shift+Tab reaches the clean labels, which Down walks.
    void startTheBoardByTheKeyboard()
    {
        click(QStringLiteral("subject.tab.flashcards"));
        waitFor(QStringLiteral("flashcards.today"));
        if (processEventsUntil([&] { return shown(QStringLiteral("flashcards.shelfTutorial")); }, std::chrono::milliseconds(1000)))
            click(QStringLiteral("flashcards.shelfTutorial.acknowledge"));
        click(QStringLiteral("flashcards.addCards"));
        click(QStringLiteral("flashcards.addCards.occlusion"));
        click(QStringLiteral("occlusion.pick.3"));
        QWidget* start = waitFor(QStringLiteral("occlusion.start"));
        ASSERT_NE(start, nullptr);
        KeyboardConventions::giveKeyboardWithRing(start);
        waitUntilSettled();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        const auto focused = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); };
        ASSERT_TRUE(processEventsUntil([&] { return focused() == QStringLiteral("occlusion.keepAll"); })) << focused().toStdString();
        waitUntilSettled();
        checkStep("the board started by the keyboard");
        QWidget* keep = QApplication::focusWidget();
        auto* column = shown<QScrollArea>(QStringLiteral("occlusion.review.scroll"));
        ASSERT_NE(column, nullptr);
        QTest::keyClick(keep, Qt::Key_Tab);
        waitUntilSettled();
        EXPECT_EQ(focused(), QStringLiteral("occlusion.keepAll")) << "the first Tab went on from a Keep never seen";
        EXPECT_TRUE(column->viewport()->rect().contains(QRect(keep->mapTo(column->viewport(), QPoint()), keep->size())));
        EXPECT_TRUE(KeyboardConventions::hasRing(keep));
        checkStep("the first Tab shows Keep");
        QTest::keyClick(keep, Qt::Key_Tab, Qt::ShiftModifier);
        waitUntilSettled();
        const QString row = focused();
        EXPECT_TRUE(row.startsWith(QLatin1String("occlusion.ask."))) << row.toStdString();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        waitUntilSettled();
        EXPECT_TRUE(focused().startsWith(QLatin1String("occlusion.ask.")) && focused() != row) << focused().toStdString();
        checkStep("the clean labels walked by Down");
    }

    // Two figures made one after the other, the first by the keyboard, which then stays on the
    // second's board; the Undo of the second's toast takes back only the second's cards: the first stays made in the summary's list, and leaving asks about the second.
    void undoTheSecondOfTwoFigures()
    {
        openTheBoardOn({"occlusion.pick.3", "occlusion.pick.8"});
        for (const char* figure : {"first", "second"}) {
            SCOPED_TRACE(figure);
            waitFor(QStringLiteral("occlusion.make"));
            if (shown(QStringLiteral("occlusion.keepAll"))) {
                reveal(QStringLiteral("occlusion.keepAll"));
                click(QStringLiteral("occlusion.keepAll"));
            }
            for (int label = 0; label < 30 && shown(QStringLiteral("occlusion.leftToCheck")); ++label)
                click(QStringLiteral("occlusion.cover"));
            ASSERT_NE(waitFor(QStringLiteral("occlusion.nothingLeft")), nullptr);
            if (QLatin1String(figure) == QLatin1String("second")) {
                click(QStringLiteral("occlusion.make"));
                waitFor(QStringLiteral("occlusion.undoMake"));
                continue;
            }
            // The first made by the keyboard: it goes on to the second figure's board, where the
            // card's keys work at once, not to the sheet's Close.
            QWidget* make = waitFor(QStringLiteral("occlusion.make"));
            ASSERT_NE(make, nullptr);
            make->setFocus(Qt::TabFocusReason);
            press(Qt::Key_Return);
            const auto focusedName = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); };
            EXPECT_TRUE(processEventsUntil([&] {
                return focusedName() == QLatin1String("occlusion.cover") || focusedName() == QLatin1String("occlusion.keepAll");
            })) << "after the first make the keyboard is on " << focusedName().toStdString();
            checkStep("the next figure's board after a make by the keyboard");
            if (focusedName() == QLatin1String("occlusion.keepAll")) {
                press(Qt::Key_Return);
                EXPECT_TRUE(processEventsUntil([&] { return focusedName() == QLatin1String("occlusion.cover"); }))
                    << focusedName().toStdString();
            }
            const QString left = textOf(QStringLiteral("occlusion.leftToCheck"));
            press(Qt::Key_1);
            EXPECT_TRUE(processEventsUntil([&] {
                return !shown(QStringLiteral("occlusion.leftToCheck")) || textOf(QStringLiteral("occlusion.leftToCheck")) != left;
            })) << "1 covers the second figure's label";
        }
        waitFor(QStringLiteral("occlusion.done.title"));
        checkStep("two figures made");
        const QString before = textOf(QStringLiteral("occlusion.done.status.3"));
        EXPECT_FALSE(before.isEmpty());
        click(QStringLiteral("occlusion.undoMake"));
        EXPECT_TRUE(processEventsUntil([&] { return textOf(QStringLiteral("occlusion.done.status.8")) == "Not made"; }))
            << textOf(QStringLiteral("occlusion.done.status.8")).toStdString();
        EXPECT_NE(shown(QStringLiteral("occlusion.done.figure.3")), nullptr) << "the first figure's row";
        EXPECT_EQ(textOf(QStringLiteral("occlusion.done.status.3")), before) << "the first figure stays made";
        EXPECT_NE(shown(QStringLiteral("occlusion.done.sample")), nullptr) << "the first figure's sample";
        checkStep("the second figure's make undone");
        click(QStringLiteral("occlusion.done"));
        waitFor(QStringLiteral("occlusion.leave.discard"));
        checkStep("leaving with the second figure unmade");
        click(QStringLiteral("occlusion.leave.discard"));
        waitUntilGone(QStringLiteral("occlusion.flow"));
        // The first figure's cards are the subject's: the shelf counts them beside the two it had.
        waitFor(QStringLiteral("flashcards.today"));
        const auto total = [&] { return textOf(QStringLiteral("flashcards.today.total")); };
        EXPECT_TRUE(processEventsUntil([&] { return total().endsWith(" cards in this subject") && total() != "2 cards in this subject"; }))
            << total().toStdString();
        checkStep("the figure's cards on the shelf");
        // In All Cards each of them names the label it asks, down the figure (the rows on screen).
        click(QStringLiteral("flashcards.shelf.browseAll"));
        waitFor(QStringLiteral("flashcards.list"));
        waitForCardRows();
        auto* rows = waitFor<FlashcardRowList>(QStringLiteral("flashcards.list.rows"));
        ASSERT_NE(rows, nullptr);
        QStringList asked;
        for (const QString& key : rows->keys())
            if (key.startsWith(QLatin1String("demo-occlusion-")) && rows->row(key))
                asked << rows->row(key)->accessibleName(FlashcardBrowseRow::Part::content);
        const QString figure = QString::fromUtf8("Figure 3.1 Bones of the skull, lateral view \u00b7 ");
        ASSERT_GT(asked.size(), 2);
        QStringList labels;
        for (const QString& row : std::as_const(asked)) {
            EXPECT_TRUE(row.startsWith(figure)) << row.toStdString();
            labels << row.mid(figure.size());
        }
        EXPECT_EQ(labels.first(), QStringLiteral("Parietal")) << labels.join(u'|').toStdString();
        EXPECT_TRUE(labels.contains(QStringLiteral("Ethmoid"))) << labels.join(u'|').toStdString();
        checkStep("the figure's cards in All Cards");
    }

    // Figure 3.1 made, then picked again in a new run: its row names the cards it has, the pick and
    // the make bar say that a second set goes beside them. Made again, the rail tells the cards as
    // cards whatever the bar is set to make next, and the bar's controls keep their places as the
    // choice changes.
    // The figure enlarged on its stacked board: its Collapse figure is whole in the page's view, not
    // under the make bar at its edge.
    void enlargeAFigure()
    {
        openTheBoardOn({"occlusion.pick.3"});
        waitFor(QStringLiteral("occlusion.keepAll"));
        waitUntilSettled();
        click(QStringLiteral("occlusion.enlargeFigure"));
        auto* collapse = waitFor(QStringLiteral("occlusion.collapseFigure"));
        auto* page = shown<QScrollArea>(QStringLiteral("occlusion.review.scroll"));
        ASSERT_NE(collapse, nullptr);
        ASSERT_NE(page, nullptr);
        waitUntilSettled();
        const QRect place(collapse->mapTo(page->viewport(), QPoint(0, 0)), collapse->size());
        EXPECT_TRUE(page->viewport()->rect().contains(place))
            << "Collapse figure at " << place.y() << ".." << place.bottom() << " of " << page->viewport()->height();
        // A click on one of its marks, which take the keyboard only as a run, leaves the keyboard
        // on a control of the sheet, the mark itself, not on the sheet's host.
        auto* figure = shown<OcclusionBoardFigure>(QStringLiteral("occlusion.figure"));
        ASSERT_NE(figure, nullptr);
        ASSERT_FALSE(figure->shownMarks().isEmpty());
        const QString mark = QStringLiteral("occlusion.mark.") + figure->shownMarks().first().labelId;
        click(mark);
        waitUntilSettled();
        EXPECT_EQ(keyboardOnTheLayerUnderASheet(), QString());
        QWidget* focus = QApplication::focusWidget();
        EXPECT_TRUE(focus && focus->objectName() == mark) << (focus ? describedWidget(focus).toStdString() : std::string("nothing"));
        checkStep("a mark of the enlarged figure clicked");
        // The arrows go by the figure: Right never reaches a mark back to the left, Left never
        // one to the right, however the marks are ordered.
        const auto markPlace = [] { return QRectF(QApplication::focusWidget()->geometry()); };
        for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Left}) {
            for (int step = 0; step < 16; ++step) {
                const QRectF from = markPlace();
                const QString before = QApplication::focusWidget()->objectName();
                QTest::keyClick(QApplication::focusWidget(), key);
                waitUntilSettled();
                ASSERT_TRUE(QApplication::focusWidget()->objectName().startsWith(QLatin1String("occlusion.mark.")));
                if (QApplication::focusWidget()->objectName() == before)
                    break;
                const QRectF to = markPlace();
                EXPECT_TRUE(key == Qt::Key_Right ? to.center().x() > from.right() : to.center().x() < from.left())
                    << before.toStdString() << " to " << QApplication::focusWidget()->objectName().toStdString();
            }
        }
        checkStep("the enlarged figure's marks walked by the arrows");
        click(QStringLiteral("occlusion.collapseFigure"));
        waitFor(QStringLiteral("occlusion.enlargeFigure"));
    }

    // Figure 3.1's labels covered, then Close > "Make and leave": once its cards are made the run
    // goes, and the place it was opened from says what was made, in a notice Tab reaches, on the
    // shelf and then in the documents.
    void makeAndLeaveFromTheShelfAndTheDocuments()
    {
        const auto coverAndMakeAndLeave = [&] {
            waitFor(QStringLiteral("occlusion.make"));
            if (shown(QStringLiteral("occlusion.keepAll"))) {
                reveal(QStringLiteral("occlusion.keepAll"));
                click(QStringLiteral("occlusion.keepAll"));
            }
            for (int label = 0; label < 30 && shown(QStringLiteral("occlusion.leftToCheck")); ++label)
                click(QStringLiteral("occlusion.cover"));
            click(QStringLiteral("occlusion.close"));
            click(QStringLiteral("occlusion.leave.make"));
            waitUntilGone(QStringLiteral("occlusion.flow"));
        };
        const auto said = [&] {
            auto* text = waitFor<ThemedText>(QStringLiteral("occlusion.madeNotice.text"));
            return text ? text->text() : QString();
        };
        openTheBoardOn({"occlusion.pick.3"});
        coverAndMakeAndLeave();
        EXPECT_TRUE(said().endsWith(QLatin1String(" cards made from Figure 3.1 Bones of the skull, lateral view"))) << said().toStdString();
        EXPECT_NE(shown(QStringLiteral("flashcards.root")), nullptr);
        checkStep("what Make and leave made, said on the shelf");

        click(QStringLiteral("subject.tab.documents"));
        click(QStringLiteral("documents.file.more.demo-file-hash"));
        click(QStringLiteral("documents.imageOcclusion"));
        click(QStringLiteral("occlusion.pick.3"));
        click(QStringLiteral("occlusion.start"));
        coverAndMakeAndLeave();
        EXPECT_TRUE(said().endsWith(QLatin1String(" cards made from Figure 3.1 Bones of the skull, lateral view"))) << said().toStdString();
        checkStep("what Make and leave made, said in the documents");
    }

    void pickAFigureWithCardsAgain()
    {
        const auto makeAll = [&] {
            if (shown(QStringLiteral("occlusion.keepAll"))) {
                reveal(QStringLiteral("occlusion.keepAll"));
                click(QStringLiteral("occlusion.keepAll"));
            }
            for (int label = 0; label < 30 && shown(QStringLiteral("occlusion.leftToCheck")); ++label)
                click(QStringLiteral("occlusion.cover"));
            click(QStringLiteral("occlusion.make"));
            waitFor(QStringLiteral("occlusion.done.title"));
        };
        openTheBoardOn({"occlusion.pick.3"});
        makeAll();
        const QString made = textOf(QStringLiteral("occlusion.done.title")); // "13 cards made"
        click(QStringLiteral("occlusion.done"));
        waitUntilGone(QStringLiteral("occlusion.flow"));
        checkStep("a figure made");

        click(QStringLiteral("flashcards.addCards"));
        click(QStringLiteral("flashcards.addCards.occlusion"));
        QWidget* row = waitFor(QStringLiteral("occlusion.pick.3"));
        ASSERT_NE(row, nullptr);
        auto* has = row->findChild<ThemedText*>(QStringLiteral("occlusion.pick.hasCards"));
        ASSERT_NE(has, nullptr) << "the figure's row does not say it has cards";
        EXPECT_EQ(has->text(), QStringLiteral("Already has ") + made.section(u' ', 0, 1));
        click(QStringLiteral("occlusion.pick.3"));
        EXPECT_NE(waitFor(QStringLiteral("occlusion.pickHasCards")), nullptr);
        checkStep("the figure picked again");
        click(QStringLiteral("occlusion.start"));
        waitFor(QStringLiteral("occlusion.make"));
        if (shown(QStringLiteral("occlusion.keepAll"))) {
            reveal(QStringLiteral("occlusion.keepAll"));
            click(QStringLiteral("occlusion.keepAll"));
        }
        EXPECT_TRUE(processEventsUntil([&] { return textOf(QStringLiteral("occlusion.makeStatus")).startsWith("This figure already has"); }))
            << textOf(QStringLiteral("occlusion.makeStatus")).toStdString();
        checkStep("the make bar says the figure has cards");

        // The bar's controls stay where they are as the choice of what to make changes.
        QWidget* make = waitFor(QStringLiteral("occlusion.make"));
        QWidget* settings = waitFor(QStringLiteral("occlusion.makeSettings"));
        ASSERT_TRUE(make && settings);
        const auto places = [&] {
            return QList<QRect>{QRect(make->mapTo(make->window(), QPoint()), make->size()),
                                QRect(settings->mapTo(settings->window(), QPoint()), settings->size())};
        };
        const auto choose = [&](const char* name) {
            for (QAction* choice : settings->findChildren<QAction*>(QString::fromLatin1(name)))
                if (choice->isEnabled())
                    choice->trigger();
            waitUntilSettled();
        };
        const QList<QRect> before = places();
        choose("occlusion.product.quiz");
        EXPECT_EQ(places(), before) << "the bar moved when Quiz was chosen";
        choose("occlusion.product.flashcards");
        EXPECT_EQ(places(), before);
        checkStep("the make bar steady across its choices");

        for (int label = 0; label < 30 && shown(QStringLiteral("occlusion.leftToCheck")); ++label)
            click(QStringLiteral("occlusion.cover"));
        click(QStringLiteral("occlusion.make"));
        waitFor(QStringLiteral("occlusion.done.title"));
        const QString again = textOf(QStringLiteral("occlusion.done.title"));
        EXPECT_TRUE(again.endsWith(QStringLiteral(" cards made"))) << again.toStdString();
        click(QStringLiteral("occlusion.done.figure.3")); // back to the board: the rail tells what was made
        waitFor(QStringLiteral("occlusion.rail.made"));
        choose("occlusion.product.quiz");
        EXPECT_EQ(textOf(QStringLiteral("occlusion.rail.made")), again) << "the cards made are told as questions";
        choose("occlusion.product.flashcards");
        checkStep("the rail tells the cards made as cards");
    }

    // Figure 3.4's cards made and reviewed on the shelf: each card, question and answer, opens with
    // its asked label inside the card's window, the lowest one ("Vertebral body") too.
    void reviewTheFiguresCardsWithTheAskedLabelInView()
    {
        openTheBoardOn({"occlusion.pick.8"});
        if (shown(QStringLiteral("occlusion.keepAll"))) {
            reveal(QStringLiteral("occlusion.keepAll"));
            click(QStringLiteral("occlusion.keepAll"));
        }
        for (int label = 0; label < 30 && shown(QStringLiteral("occlusion.leftToCheck")); ++label)
            press(Qt::Key_1);
        click(QStringLiteral("occlusion.make"));
        waitFor(QStringLiteral("occlusion.done.title"));
        click(QStringLiteral("occlusion.done"));
        waitUntilGone(QStringLiteral("occlusion.flow"));
        click(QStringLiteral("flashcards.today.review"));
        waitFor(QStringLiteral("flashcards.reviewer.showAnswer"));
        // Whether the asked label of the card shown lies whole inside its window; nothing for a
        // card with no figure or no web page.
        const auto askedInView = [&]() -> std::optional<bool> {
            auto* card = shown<CardHTMLView>(QStringLiteral("flashcards.reviewer.card"));
            if (!card || !card->surface() || card->isLoadingPage() || !card->html().contains(QLatin1String("occlusion-target")))
                return std::nullopt;
            const auto answer = std::make_shared<std::optional<bool>>();
            card->surface()->runScript(
                QStringLiteral("(function(){var m=document.querySelector('.occlusion .occlusion-target');"
                               "if(!m) return false; var r=m.getBoundingClientRect();"
                               "return r.height>0&&r.top>=0&&r.bottom<=window.innerHeight;})()"),
                [answer](const QVariant& value) { *answer = value.toBool(); });
            processEventsUntil([&] { return answer->has_value(); }, std::chrono::seconds(30));
            return answer->value_or(false);
        };
        // Whether the card's figure lies whole inside its window, with no scrolling of its own.
        const auto figureWhole = [&]() -> std::optional<bool> {
            auto* card = shown<CardHTMLView>(QStringLiteral("flashcards.reviewer.card"));
            if (!card || !card->surface() || card->isLoadingPage() || !card->html().contains(QLatin1String("occlusion-target")))
                return std::nullopt;
            const auto answer = std::make_shared<std::optional<bool>>();
            card->surface()->runScript(
                QStringLiteral("(function(){var f=document.querySelector('.occlusion');"
                               "if(!f) return false; var r=f.getBoundingClientRect();"
                               "var e=document.scrollingElement;"
                               "return r.height>0&&r.top>=0&&r.bottom<=window.innerHeight&&e.scrollHeight<=window.innerHeight+1;})()"),
                [answer](const QVariant& value) { *answer = value.toBool(); });
            processEventsUntil([&] { return answer->has_value(); }, std::chrono::seconds(30));
            return answer->value_or(false);
        };
        const auto asked = [&] {
            auto* card = shown<CardHTMLView>(QStringLiteral("flashcards.reviewer.card"));
            return card ? card->html() : QString();
        };
        // Whether the answer's asked mask shows the label saved with the card in its tag.
        const auto answerTellsItsLabel = [&]() -> std::optional<bool> {
            auto* card = shown<CardHTMLView>(QStringLiteral("flashcards.reviewer.card"));
            if (!card || !card->surface() || card->isLoadingPage() || !card->html().contains(QLatin1String("occlusion-target")))
                return std::nullopt;
            const auto answer = std::make_shared<std::optional<bool>>();
            card->surface()->runScript(
                QStringLiteral("(function(){var m=document.querySelector('.occlusion .occlusion-target[data-reveal=\"true\"]');"
                               "return !!m&&getComputedStyle(m,'::after').content===JSON.stringify(m.dataset.answer);})()"),
                [answer](const QVariant& value) { *answer = value.toBool(); });
            processEventsUntil([&] { return answer->has_value(); }, std::chrono::seconds(30));
            return answer->value_or(false);
        };
        // The labels asked, each once.
        static const QRegularExpression target(QStringLiteral("data-answer=\"([^\"]*)\" class=\"occlusion-mask occlusion-target\""));
        QSet<QString> labels;
        // The card's next face, loaded: a slow machine shows Show Answer or the ratings a moment
        // before the face they go with.
        QString face;
        const auto nextFace = [&] {
            processEventsUntil([&] {
                auto* card = shown<CardHTMLView>(QStringLiteral("flashcards.reviewer.card"));
                return card && !card->isLoadingPage() && !card->html().isEmpty() && card->html() != face;
            }, std::chrono::seconds(30));
            face = asked();
        };
        for (int reviewed = 0; reviewed < 60 && shown(QStringLiteral("flashcards.reviewer.showAnswer")); ++reviewed) {
            nextFace();
            if (asked().contains(QLatin1String("occlusion-target"))) {
                if (const auto match = target.match(asked()); match.hasMatch())
                    labels << match.captured(1);
                EXPECT_TRUE(processEventsUntil([&] { return askedInView().value_or(true); }, std::chrono::seconds(30))) << "question " << reviewed;
                // Read once the asked label is in view: the page has laid out its figure by then.
                EXPECT_TRUE(figureWhole().value_or(true)) << "question " << reviewed << ": the figure is cut, with a scroll bar of its own";
                checkStep("the asked label in view");
            }
            click(QStringLiteral("flashcards.reviewer.showAnswer"));
            if (!waitFor(QStringLiteral("flashcards.reviewer.rate.good")))
                break;
            nextFace();
            if (asked().contains(QLatin1String("occlusion-target"))) {
                EXPECT_TRUE(processEventsUntil([&] { return askedInView().value_or(true); }, std::chrono::seconds(30))) << "answer " << reviewed;
                // The answer tells the label saved with the card, whatever the picture prints under it.
                EXPECT_TRUE(answerTellsItsLabel().value_or(true)) << "answer " << reviewed << " shows no tag of its saved label";
            }
            click(QStringLiteral("flashcards.reviewer.rate.good"));
            // The next card, or the review's end: between two cards neither may show for a while.
            processEventsUntil([&] {
                return shown(QStringLiteral("flashcards.reviewer.showAnswer")) || shown(QStringLiteral("flashcards.reviewer.summary"));
            }, std::chrono::seconds(30));
        }
        EXPECT_FALSE(labels.isEmpty()) << "no card of the figure came to review";
        EXPECT_TRUE(labels.contains(QStringLiteral("Vertebral body")) || labels.size() < 6)
            << "the lowest label's card did not come: " << QStringList(labels.cbegin(), labels.cend()).join(u", ").toStdString();
    }

    // Figure 3.4 with its first two labels ticked for checking: Fix on the first, saved by Return
    // in the answer field, covers that label alone; the next one waits on the card, and one Ctrl+Z
    // brings the first back.
    void fixALabelByReturn()
    {
        openTheBoardOn({"occlusion.pick.8"});
        if (shown(QStringLiteral("occlusion.keepAll"))) {
            for (const char* id : {"occlusion.ask.7-keep-0", "occlusion.ask.7-keep-1"}) {
                reveal(QString::fromLatin1(id));
                click(QString::fromLatin1(id));
            }
            reveal(QStringLiteral("occlusion.keepAll"));
            click(QStringLiteral("occlusion.keepAll"));
        }
        const auto reading = [&] { return textOf(QStringLiteral("occlusion.reading")); };
        for (int label = 0; label < 10 && shown(QStringLiteral("occlusion.leftToCheck")) && reading() != "Spinous process"; ++label)
            press(Qt::Key_1);
        ASSERT_EQ(reading(), QStringLiteral("Spinous process"));
        const QString left = textOf(QStringLiteral("occlusion.leftToCheck"));
        press(Qt::Key_2);
        auto* field = waitFor<QLineEdit>(QStringLiteral("occlusion.answerField"));
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(field->hasFocus());
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("Spinous process of T6"));
        press(Qt::Key_Return);
        EXPECT_TRUE(processEventsUntil([&] { return reading() == "Lamina"; }, std::chrono::seconds(30))) << reading().toStdString();
        const int before = left.section(u' ', 0, 0).toInt();
        EXPECT_EQ(textOf(QStringLiteral("occlusion.leftToCheck")).section(u' ', 0, 0).toInt(), before - 1)
            << left.toStdString() << " then " << textOf(QStringLiteral("occlusion.leftToCheck")).toStdString();
        checkStep("a Fix by Return");
        QTest::keyClick(QApplication::focusWidget()->window()->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
        waitUntilSettled();
        EXPECT_TRUE(processEventsUntil([&] { return reading() == "Spinous process"; }, std::chrono::seconds(30))) << reading().toStdString();
        EXPECT_EQ(textOf(QStringLiteral("occlusion.leftToCheck")), left) << "one save, one undo";
        checkStep("the Fix taken back");
    }

    // Figure 3.4's board: one label fixed by Return and the rest covered with 1: the picture beside "N labels are covered" covers those
    // N. Made, the toast's Undo is reached by Tab however long each Tab takes (the clock runs on
    // between them) and undoes; made again, "Study flashcards" starts with the figure's own cards.
    void coverAFiguresLabelsAndReachItsUndo()
    {
        openTheBoardOn({"occlusion.pick.8"});
        if (shown(QStringLiteral("occlusion.keepAll"))) {
            reveal(QStringLiteral("occlusion.keepAll"));
            click(QStringLiteral("occlusion.keepAll"));
        }
        ASSERT_NE(waitFor(QStringLiteral("occlusion.leftToCheck")), nullptr);
        press(Qt::Key_2);
        ASSERT_NE(waitFor<QLineEdit>(QStringLiteral("occlusion.answerField")), nullptr);
        press(Qt::Key_Return);
        for (int label = 0; label < 30 && shown(QStringLiteral("occlusion.leftToCheck")); ++label)
            press(Qt::Key_1);
        ASSERT_NE(waitFor(QStringLiteral("occlusion.nothingLeft")), nullptr);
        // What the note says is covered, and what the thumbnail beside it covers.
        const QString said = textOf(QStringLiteral("occlusion.nothingLeft.text"));
        const int covered = said.section(u' ', 0, 0).toInt();
        EXPECT_GT(covered, 1) << said.toStdString();
        auto* picture = waitFor<OcclusionBoardFigure>(QStringLiteral("occlusion.figureThumbnail"));
        ASSERT_NE(picture, nullptr);
        QSet<QString> drawnCovered;
        for (const OcclusionBoardFigure::Mark& mark : picture->shownMarks())
            if (mark.tone == OcclusionBoardFigure::Tone::cover)
                drawnCovered.insert(mark.labelId);
        EXPECT_EQ(drawnCovered.size(), covered) << "the picture covers another number of labels than \"" << said.toStdString() << "\"";
        checkStep("every label covered, on the picture too");

        click(QStringLiteral("occlusion.make"));
        waitFor(QStringLiteral("occlusion.done.title"));
        ASSERT_NE(waitFor(QStringLiteral("occlusion.undoMake")), nullptr);
        for (int tab = 0; tab < 16 && focusName() != QStringLiteral("occlusion.undoMake"); ++tab) {
            press(Qt::Key_Tab);
            clock->advance(std::chrono::seconds(8));
            waitUntilSettled();
            ASSERT_NE(shown(QStringLiteral("occlusion.undoMake")), nullptr) << "the toast went on Tab " << tab + 1;
        }
        ASSERT_EQ(focusName(), QStringLiteral("occlusion.undoMake")) << "Tab never reached the toast's Undo";
        checkStep("the make's Undo reached by Tab");
        press(Qt::Key_Return);
        EXPECT_TRUE(processEventsUntil([&] { return textOf(QStringLiteral("occlusion.done.title")) == "No cards made"; }))
            << textOf(QStringLiteral("occlusion.done.title")).toStdString();
        checkStep("the make undone from the keyboard");

        click(QStringLiteral("occlusion.done.figure.8"));
        ASSERT_NE(waitFor(QStringLiteral("occlusion.make")), nullptr);
        click(QStringLiteral("occlusion.make"));
        EXPECT_TRUE(processEventsUntil([&] { return textOf(QStringLiteral("occlusion.done.title")).endsWith(QLatin1String(" cards made")); }))
            << textOf(QStringLiteral("occlusion.done.title")).toStdString();
        reveal(QStringLiteral("occlusion.done.study"));
        click(QStringLiteral("occlusion.done.study"));
        waitUntilGone(QStringLiteral("occlusion.flow"));
        ASSERT_NE(waitFor(QStringLiteral("flashcards.reviewer.showAnswer")), nullptr);
        auto* card = waitFor<CardHTMLView>(QStringLiteral("flashcards.reviewer.card"));
        ASSERT_NE(card, nullptr);
        EXPECT_TRUE(processEventsUntil([&] { return !card->isLoadingPage() && !card->html().isEmpty(); }));
        EXPECT_TRUE(card->html().contains(QLatin1String("occlusion-target"))) << "the study started with another card than the figure's";
        checkStep("the figure's cards studied first");
    }
};

} // namespace

namespace {

// A figure made into a quiz: Open quiz opens that quiz, under the figure's caption, with a
// question on the figure; and the Quiz tab lists it beside the demo's own.
class DemoOcclusionQuizTour : public DemoOcclusionTour {
public:
    void makeAQuizFromAFigure()
    {
        openTheBoardOn({"occlusion.pick.3"});
        reveal(QStringLiteral("occlusion.keepAll"));
        click(QStringLiteral("occlusion.keepAll"));
        for (int label = 0; label < 30 && shown(QStringLiteral("occlusion.leftToCheck")); ++label)
            press(Qt::Key_1);
        ASSERT_NE(waitFor(QStringLiteral("occlusion.nothingLeft")), nullptr);
        click(QStringLiteral("occlusion.makeSettings"));
        choose(waitFor<QMenu>(QStringLiteral("occlusion.makeSettingsMenu")), QStringLiteral("occlusion.product.quiz"));
        click(QStringLiteral("occlusion.make"));
        waitFor(QStringLiteral("occlusion.done.title"));
        checkStep("a figure's quiz made");
        click(QStringLiteral("occlusion.done.openQuiz"));
        EXPECT_TRUE(processEventsUntil([&] {
            return textOf(QStringLiteral("quiz.setup.title")) == "Figure 3.1 Bones of the skull, lateral view";
        })) << textOf(QStringLiteral("quiz.setup.title")).toStdString();
        checkStep("the figure's quiz opened");
        click(QStringLiteral("quiz.setup.start"));
        // The question shows its figure, drawn, under its masks.
        auto* figure = waitFor<QuizAttemptFigureView>(QStringLiteral("quiz.maskedFigure.") + QString(64, u'a'));
        ASSERT_NE(figure, nullptr);
        EXPECT_TRUE(processEventsUntil([&] { return figure->look() == QuizAttemptFigureView::Look::image; }))
            << "the figure is not drawn";
        // In a 1080 by 720 window the question opens with its prompt, the figure with its marked
        // box and the first answer, where the keyboard is, in view together.
        root->resize(1080, 720);
        auto* screen = root->findChild<QuizQuestionScreen*>();
        ASSERT_NE(screen, nullptr);
        EXPECT_TRUE(processEventsUntil([&] {
            QWidget* answer = screen->answerControl();
            QWidget* prompt = screen->findChild<QWidget*>(QStringLiteral("quiz.question.prompt"));
            if (!answer || !prompt || QApplication::focusWidget() != answer)
                return false;
            QWidget* viewport = screen->scrollArea()->viewport();
            const auto inView = [&](const QWidget* part) {
                const QRect place(part->mapTo(viewport, QPoint(0, 0)), part->size());
                // The footer's bar stands below the page.
                return place.top() >= 0 && place.bottom() <= viewport->height();
            };
            return inView(prompt) && inView(figure) && inView(answer);
        })) << "the prompt, the figure and the first answer are not in view together";
        // Walked down by the arrows, each answer the keyboard is on stands whole in view above the
        // footer's bar; in a 1360 by 860 window and larger the figure (its marked box) and every
        // answer show together, nothing under the bar.
        for (const QSize size : {QSize(1080, 720), QSize(1360, 860), QSize(1600, 1000)}) {
            SCOPED_TRACE(size.width());
            root->resize(size);
            waitUntilSettled();
            QWidget* viewport = screen->scrollArea()->viewport();
            QWidget* bar = shown(QStringLiteral("quiz.footerBar"));
            ASSERT_NE(bar, nullptr);
            const auto inWindow = [&](const QWidget* part) { return QRect(part->mapTo(root.get(), QPoint(0, 0)), part->size()); };
            const auto clear = [&](const QWidget* part) {
                const QRect place = inWindow(part);
                return inWindow(viewport).contains(place) && place.bottom() < inWindow(bar).top();
            };
            const QList<QuizOptionRow*> rows = screen->optionRows();
            ASSERT_GE(rows.size(), 3);
            KeyboardConventions::giveKeyboardWithRing(rows.first());
            waitUntilSettled();
            for (QuizOptionRow* row : rows) {
                SCOPED_TRACE(row->objectName().toStdString());
                if (row != rows.first())
                    press(Qt::Key_Down);
                ASSERT_EQ(QApplication::focusWidget(), row);
                EXPECT_TRUE(clear(row)) << "the answer the keyboard is on is cut or under the bar";
                if (size.height() >= 860) {
                    EXPECT_TRUE(clear(figure)) << "the figure's marked box scrolled away";
                    for (const QuizOptionRow* other : rows)
                        EXPECT_TRUE(clear(other)) << other->objectName().toStdString() << " is cut or under the bar";
                }
            }
            for (qsizetype back = 1; back < rows.size(); ++back)
                press(Qt::Key_Up);
        }
        root->resize(tourSize);
        checkStep("the figure's first question");
    }

    // The figure's quiz taken to its end leaves the plan's quiz open: that task is about something else.
    void finishTheFiguresQuiz()
    {
        // The first two questions by the keyboard: an answer chosen, Tab on to Sure, Return; the
        // keyboard goes on to Next, as after a question without a figure.
        for (int question = 1; question <= 2; ++question) {
            ASSERT_TRUE(keyboardLandsOn([](const QString& name) { return name.startsWith("quiz.option."); })) << focusedName().toStdString();
            press(Qt::Key_Space);
            for (int tab = 0; tab < 8 && focusedName() != QLatin1String("quiz.footer.sure"); ++tab)
                press(Qt::Key_Tab);
            ASSERT_EQ(focusedName(), QStringLiteral("quiz.footer.sure"));
            press(Qt::Key_Return);
            EXPECT_TRUE(keyboardLandsOn([](const QString& name) { return name == "quiz.footer.next"; })) << focusedName().toStdString();
            // The verdict on the answer just given is in view, above the footer's bar, though the
            // page went back towards its top.
            if (QWidget* verdict = waitFor(QStringLiteral("quiz.feedback.outcome")); verdict && question == 1) {
                auto* screen = root->findChild<QuizQuestionScreen*>();
                QWidget* bar = shown(QStringLiteral("quiz.footerBar"));
                ASSERT_TRUE(screen && bar);
                const auto inWindow = [&](const QWidget* part) { return QRect(part->mapTo(root.get(), QPoint(0, 0)), part->size()); };
                EXPECT_TRUE(processEventsUntil([&] {
                    const QRect place = inWindow(verdict);
                    return inWindow(screen->scrollArea()->viewport()).contains(place) && place.bottom() < inWindow(bar).top();
                })) << "the verdict on the answer just given is out of sight";
            }
            checkStep("a figure's question answered by keyboard");
            ASSERT_EQ(focusedName(), QStringLiteral("quiz.footer.next"));
            press(Qt::Key_Return);
        }
        for (int question = 3; question <= 30 && !shown(QStringLiteral("quiz.completed.summary")); ++question) {
            click(waitForNameStartingWith(QStringLiteral("quiz.option.q%1.").arg(question)));
            click(QStringLiteral("quiz.footer.sure"));
            waitUntilSettled();
            for (const QString onward : {QStringLiteral("quiz.footer.next"), QStringLiteral("quiz.footer.finish")})
                if (shown(onward)) {
                    click(onward);
                    break;
                }
            waitUntilSettled();
        }
        ASSERT_NE(waitFor(QStringLiteral("quiz.completed.summary")), nullptr);
        EXPECT_TRUE(waitUntilGone(QStringLiteral("quiz.completed.sync"))) << "the completion is confirmed";
        const SorvelDataRepositoryBundle& r = environment->sessionScope()->dependencies().repositories;
        const SubjectPlanSnapshot plan = r.subjectPlanRepository->fetchPlanSnapshot(QStringLiteral("demo-set-1"), false).value_or(SubjectPlanSnapshot{});
        const auto quiz = std::find_if(plan.tasks.cbegin(), plan.tasks.cend(), [](const SubjectPlanTask& task) { return task.id == "task-2"; });
        ASSERT_NE(quiz, plan.tasks.cend());
        EXPECT_EQ(quiz->status.value, PlanTaskStatusCase::todo) << "the figure's quiz settled the plan's quiz";
        checkStep("the figure's quiz finished");
    }

    void findTheFiguresQuizInTheList()
    {
        click(QStringLiteral("subjects.select.demo-set-2"));
        waitFor(QStringLiteral("subject.title"));
        click(QStringLiteral("subjects.select.demo-set-1"));
        click(QStringLiteral("subject.tab.quizzes"));
        EXPECT_TRUE(processEventsUntil([&] {
            return textOf(QStringLiteral("quiz.list.title.demo-occlusion-quiz-1")) == "Figure 3.1 Bones of the skull, lateral view";
        })) << "the figure's quiz is not listed";
        EXPECT_NE(shown(QStringLiteral("quiz.list.title.demo-quiz-1")), nullptr) << "the demo's own quiz";
        checkStep("the figure's quiz in the list");
    }

    // The nerves page, read and dropped for having no labels; then the picker of a later run says
    // so of it, and that Figure 3.1 has its quiz.
    void findTheFiguresMarkedInALaterPicker()
    {
        click(QStringLiteral("subject.tab.flashcards"));
        waitFor(QStringLiteral("flashcards.today"));
        click(QStringLiteral("flashcards.addCards"));
        click(QStringLiteral("flashcards.addCards.occlusion"));
        click(QStringLiteral("occlusion.pick.5"));
        click(QStringLiteral("occlusion.start"));
        ASSERT_TRUE(processEventsUntil([&] { return shown(QStringLiteral("occlusion.skipped.text")) || shown(QStringLiteral("occlusion.done.title")); },
                                       std::chrono::seconds(60)))
            << "the figure is read";
        checkStep("a figure dropped for having no labels");
        click(QStringLiteral("occlusion.close"));
        waitUntilGone(QStringLiteral("occlusion.flow"));
        click(QStringLiteral("flashcards.addCards"));
        click(QStringLiteral("flashcards.addCards.occlusion"));
        const auto markOf = [&](const char* row, const char* mark) {
            QWidget* rowWidget = waitFor(QString::fromLatin1(row));
            auto* text = rowWidget ? rowWidget->findChild<ThemedText*>(QString::fromLatin1(mark)) : nullptr;
            return text && text->isVisible() ? text->text() : QString();
        };
        EXPECT_EQ(markOf("occlusion.pick.3", "occlusion.pick.hasQuizzes"), "Already has 1 quiz");
        EXPECT_EQ(markOf("occlusion.pick.5", "occlusion.pick.noLabels"), "Dropped before: it had no labels");
        checkStep("the picker marks the quiz made and the figure dropped");
        click(QStringLiteral("occlusion.close"));
        waitUntilGone(QStringLiteral("occlusion.flow"));
    }
};

} // namespace

TEST_F(DemoOcclusionQuizTour, AQuizMadeFromAFigureOpensAndIsListed)
{
    walkTheSteps(*this, {
        {"enter the demo", &DemoOcclusionQuizTour::enterTheDemo},
        {"Biology 101", &DemoOcclusionQuizTour::openBiology},
        {"a quiz from a figure", &DemoOcclusionQuizTour::makeAQuizFromAFigure},
        {"the figure's quiz finished", &DemoOcclusionQuizTour::finishTheFiguresQuiz},
        {"the quiz in the list", &DemoOcclusionQuizTour::findTheFiguresQuizInTheList},
        {"the picker's marks", &DemoOcclusionQuizTour::findTheFiguresMarkedInALaterPicker},
    });
}

TEST_F(DemoOcclusionTour, AFiguresCardsOpenInReviewWithTheAskedLabelInView)
{
    walkTheSteps(*this, {
        {"enter the demo", &DemoOcclusionTour::enterTheDemo},
        {"Biology 101", &DemoOcclusionTour::openBiology},
        {"the asked label in view", &DemoOcclusionTour::reviewTheFiguresCardsWithTheAskedLabelInView},
    });
}

TEST_F(DemoOcclusionTour, AFigurePickedAgainSaysTheCardsItHas)
{
    walkTheSteps(*this, {
        {"enter the demo", &DemoOcclusionTour::enterTheDemo},
        {"Biology 101", &DemoOcclusionTour::openBiology},
        {"a figure picked again", &DemoOcclusionTour::pickAFigureWithCardsAgain},
    });
}

TEST_F(DemoOcclusionTour, MakeAndLeaveSaysWhatWasMadeWhereTheRunWasOpened)
{
    walkTheSteps(*this, {
        {"enter the demo", &DemoOcclusionTour::enterTheDemo},
        {"Biology 101", &DemoOcclusionTour::openBiology},
        {"make and leave", &DemoOcclusionTour::makeAndLeaveFromTheShelfAndTheDocuments},
    });
}

TEST_F(DemoOcclusionTour, TheBoardStartedByTheKeyboardShowsKeepOnTheFirstTab)
{
    walkTheSteps(*this, {
        {"enter the demo", &DemoOcclusionTour::enterTheDemo},
        {"Biology 101", &DemoOcclusionTour::openBiology},
        {"the board by the keyboard", &DemoOcclusionTour::startTheBoardByTheKeyboard},
    });
}

TEST_F(DemoOcclusionTour, AnEnlargedFigureKeepsItsCollapseInViewInTheSmallWindow)
{
    root->resize(1080, 700);
    walkTheSteps(*this, {
        {"enter the demo", &DemoOcclusionTour::enterTheDemo},
        {"Biology 101", &DemoOcclusionTour::openBiology},
        {"the enlarged figure's collapse", &DemoOcclusionTour::enlargeAFigure},
    });
}

TEST_F(DemoOcclusionTour, AFiguresBoardShowsWhatItSaysAndItsUndoWaitsForTheKeyboard)
{
    walkTheSteps(*this, {
        {"enter the demo", &DemoOcclusionTour::enterTheDemo},
        {"Biology 101", &DemoOcclusionTour::openBiology},
        {"a figure's labels covered and its Undo reached", &DemoOcclusionTour::coverAFiguresLabelsAndReachItsUndo},
    });
}

TEST_F(DemoOcclusionTour, AFixSavedByReturnCoversThatLabelOnly)
{
    walkTheSteps(*this, {
        {"enter the demo", &DemoOcclusionTour::enterTheDemo},
        {"Biology 101", &DemoOcclusionTour::openBiology},
        {"a Fix by Return", &DemoOcclusionTour::fixALabelByReturn},
    });
}

TEST_F(DemoOcclusionTour, UndoingTheSecondFiguresMakeKeepsTheFirstMade)
{
    walkTheSteps(*this, {
        {"enter the demo", &DemoOcclusionTour::enterTheDemo},
        {"Biology 101", &DemoOcclusionTour::openBiology},
        {"two figures, the second undone", &DemoOcclusionTour::undoTheSecondOfTwoFigures},
    });
}

namespace {

// The road walked for a subject moved between folders and a note edited: each is posted, and every
// view that shows where the subject sits (the menu's library, the subjects' listing the menu and the
// dashboard read) says what the library's data says, read again or not; the note's burst of
// keystrokes is one save, one post, and its new title is in the list.
class DemoTourPostsReach : public DemoTourPosts {
protected:
    void checkTheStep(const char* step) override
    {
        DemoTourPosts::checkTheStep(step);
        const auto scope = environment->sessionScope();
        if (!scope)
            return;
        if (scope.get() != heardScope_) {
            heardScope_ = scope.get();
            listener_ = std::make_unique<QObject>();
            scope->events()->subscribe(listener_.get(), [this](const SorvelDomainEvent& event) {
                heard_ |= event.areas;
                if (event.touches(Area::notes))
                    ++notesPosts_;
            });
        }
        EXPECT_TRUE(processEventsUntil([&] { return placesDisagree(*scope).isEmpty(); })) << step << ": " << placesDisagree(*scope).toStdString();
    }

    // Where each subject sits by the data, by the menu's library and by the subjects' listing, where
    // any two differ.
    static QString placesDisagree(SessionScope& scope)
    {
        LibraryViewModel& library = scope.libraryNavViewModel();
        QSet<QString> folders;
        for (const LibraryFolder& folder : library.folders())
            folders << folder.id;
        const auto filed = [&](const std::optional<QString>& folder) { return folder && folders.contains(*folder) ? folder : std::nullopt; };
        const std::optional<QList<FlashcardSet>>& listing = scope.plannerHomeStore()->listing();
        QString differ;
        for (const FlashcardSet& set : scope.dependencies().repositories.flashcardSetsRepository->fetchFlashcardSets()) {
            const std::optional<QString> there = filed(set.libraryFolderId);
            if (const auto node = library.tree().subjects.constFind(set.id);
                library.tree() != LibraryTree::empty() && node != library.tree().subjects.cend() && node->folderId != there)
                differ += set.id + QStringLiteral(" in the menu's library; ");
            if (listing) {
                const auto listed = std::find_if(listing->cbegin(), listing->cend(), [&](const FlashcardSet& one) { return one.id == set.id; });
                if (listed == listing->cend() || filed(listed->libraryFolderId) != there)
                    differ += set.id + QStringLiteral(" in the subjects' listing; ");
            }
        }
        return differ;
    }

    bool organicChemInScience()
    {
        QWidget* subject = shown(QStringLiteral("library.row.subject:demo-set-2"));
        QWidget* unfiled = shown(QStringLiteral("library.row.unfiled"));
        return subject && unfiled && subject->y() < unfiled->y();
    }

public:
    // Organic Chem into Science from its row's menu, then the library read again: it stays there.
    void moveASubjectIntoAFolder()
    {
        QWidget* row = waitFor(QStringLiteral("library.row.subject:demo-set-2"));
        ASSERT_NE(row, nullptr);
        QWidget* title = row->findChild<QWidget*>(QStringLiteral("library.title"));
        ASSERT_NE(title, nullptr);
        ASSERT_FALSE(organicChemInScience());
        heard_ = {};
        QTest::mouseClick(row->window()->windowHandle(), Qt::RightButton, {}, title->mapTo(row->window(), title->rect().center()));
        QMenu* targets = openSubmenu(waitFor<QMenu>(QStringLiteral("library.menu")), QStringLiteral("library.menu.moveTo"));
        ASSERT_NE(targets, nullptr);
        choose(targets, QStringLiteral("library.menu.moveTo.demo-folder"));
        EXPECT_TRUE(processEventsUntil([&] { return organicChemInScience(); }));
        EXPECT_TRUE(processEventsUntil([&] { return bool(heard_ & Area::library); })) << "the move is posted";
        checkStep("a subject moved into a folder");

        bool read = false;
        environment->sessionScope()->libraryNavViewModel().load(true, [&] { read = true; });
        ASSERT_TRUE(processEventsUntil([&] { return read; }));
        waitUntilSettled();
        EXPECT_TRUE(organicChemInScience()) << "read again, the library keeps the subject where it was moved";
        checkStep("the library read again");
    }

    // Lecture Notes' title typed in one burst: one save, one post; back in the list, the new title.
    void editANotesTitle()
    {
        auto* note = waitFor<SorvelListRow>(QStringLiteral("documents.document.doc-1"));
        ASSERT_NE(note, nullptr);
        for (QWidget* above = note->parentWidget(); above; above = above->parentWidget())
            if (auto* area = qobject_cast<QAbstractScrollArea*>(above)) {
                area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
                break;
            }
        note = waitFor<SorvelListRow>(QStringLiteral("documents.document.doc-1"));
        ASSERT_NE(note, nullptr);
        clickOn(note->mainPart(), note->mainPart()->rect().center());
        auto* title = waitFor<QLineEdit>(QStringLiteral("documents.editor.title"));
        ASSERT_NE(title, nullptr);
        ASSERT_TRUE(processEventsUntil([&] { return title->text() == QStringLiteral("Lecture Notes"); }));
        notesPosts_ = 0;
        title->setFocus();
        title->end(false);
        QTest::keyClicks(title, QStringLiteral(" on cells"));
        // The autosave's wait starts on a worker after the last keystroke: the clock moves on until
        // it has waited its delay.
        EXPECT_TRUE(processEventsUntil([&] {
            if (clock->sleeperCount() > 0)
                clock->advance(SetDocumentEditorViewModel::autosaveDelay);
            return notesPosts_ > 0;
        })) << "the edit is posted";
        waitUntilSettled();
        EXPECT_EQ(notesPosts_, 1) << "a burst of keystrokes is one save";
        checkStep("a note's title edited");
        click(QStringLiteral("documents.back"));
        const auto listedTitle = [&] {
            auto* row = shown<SorvelListRow>(QStringLiteral("documents.document.doc-1"));
            return row ? row->titleText()->text() : QString();
        };
        EXPECT_TRUE(processEventsUntil([&] { return listedTitle() == QStringLiteral("Lecture Notes on cells"); }))
            << listedTitle().toStdString();
        checkStep("the notes with the edited title");
    }

private:
    const void* heardScope_ = nullptr;
    std::unique_ptr<QObject> listener_;
    SorvelDomainEvent::Areas heard_{};
    int notesPosts_ = 0;
};

} // namespace

namespace {

// News the learner did not cause (a change in every area of the subject posted on the session's
// road, as a reply or another device's change would come, with nothing of the demo changed) leaves
// a control of a list that holds the keyboard with it, its ring as it was, and the list where it
// was under the pointer.
class DemoTourNews : public DemoTour {
protected:
    void checkTheStep(const char* step) override
    {
        const auto scope = environment->sessionScope();
        if (!scope || !scope->events() || QApplication::activePopupWidget())
            return;
        // The step's own reads land first: news is what comes after the screen has come to rest.
        Settling::settle(std::chrono::seconds(30));
        // The keyboard on a notice that waits for it: taking the keyboard away would let it go, so
        // the news is checked where the learner is.
        const QPointer<QWidget> control = onANotice() ? QApplication::focusWidget() : rowOfAList();
        if (!control)
            return;
        // The walk goes on from where the keyboard was, as it was.
        const QPointer<QWidget> before = QApplication::focusWidget();
        const bool ringed = before && KeyboardConventions::hasRing(before);
        const auto giveBack = qScopeGuard([&] {
            if (before && before->isVisible() && QApplication::focusWidget() != before.data()) {
                if (ringed)
                    KeyboardConventions::giveKeyboardWithRing(before);
                else
                    before->setFocus(Qt::OtherFocusReason);
                waitUntilSettled();
            }
        });
        if (!control->window()->isActiveWindow()) {
            control->window()->activateWindow();
            if (!QTest::qWaitForWindowActive(control->window(), 1000))
                return;
        }
        KeyboardConventions::giveKeyboardWithRing(control);
        waitUntilSettled();
        // A screen that moves the keyboard on by itself as it settles is the keyboard walk's to judge.
        if (QApplication::focusWidget() != control.data() || !KeyboardConventions::hasRing(control))
            return;
        const QString name = control->objectName();
        const QString described = describedWidget(control);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QPoint at = control->mapTo(control->window(), QPoint());
        using Area = SorvelDomainEvent::Area;
        const SorvelDomainEvent::Areas every = Area::planProgress | Area::planSettings | Area::focuses | Area::sections
                                               | Area::quizzes | Area::cards | Area::documents | Area::subjects
                                               | Area::chats;
        scope->events()->post(SorvelDomainEvent::of(every, QStringLiteral("demo-set-1")));
        waitUntilSettled();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QWidget* focus = QApplication::focusWidget();
        ++checked;
        if (!focus || focus->objectName() != name || name.isEmpty()) {
            ADD_FAILURE() << step << ": news moved the keyboard from " << described.toStdString() << " to "
                          << (focus ? describedWidget(focus).toStdString() : std::string("nowhere"));
            return;
        }
        EXPECT_TRUE(KeyboardConventions::hasRing(focus)) << step << ": the ring round " << described.toStdString() << " went";
        EXPECT_EQ(focus->mapTo(focus->window(), QPoint()), at)
            << step << ": " << described.toStdString() << " moved under the pointer";
    }

    int checked = 0;

private:
    static bool onANotice()
    {
        QWidget* focus = QApplication::focusWidget();
        if (!focus || !focus->isVisible() || !(focus->focusPolicy() & Qt::TabFocus) || focus->objectName().isEmpty())
            return false;
        for (const QWidget* up = focus; up && !up->isWindow(); up = up->parentWidget())
            if (up->objectName().contains(QLatin1String("notice"), Qt::CaseInsensitive)
                || up->objectName().contains(QLatin1String("toast"), Qt::CaseInsensitive))
                return true;
        return false;
    }

    // A button of a list on show where the learner works (two or more shown rows with buttons one
    // above the other in one column), whole in its view: the keyboard there if it is one; the
    // content's lists before the menu's.
    QWidget* rowOfAList() const
    {
        QWidget* content = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : root.get();
        QWidget* menu = root->findChild<QWidget*>(QStringLiteral("mac.sidebar"));
        const auto usable = [&](QWidget* widget, bool inTheMenu) {
            auto* button = qobject_cast<QAbstractButton*>(widget);
            return button && button->isVisible() && button->isEnabled() && (button->focusPolicy() & Qt::TabFocus)
                   && !button->objectName().isEmpty() && (content == button || content->isAncestorOf(button))
                   && (menu && menu->isAncestorOf(button)) == inTheMenu
                   && button->visibleRegion().boundingRect() == button->rect() && inAList(button);
        };
        // The content's lists first, then the menu's (its library).
        for (const bool inTheMenu : {false, true}) {
            if (QWidget* focus = QApplication::focusWidget(); usable(focus, inTheMenu))
                return focus;
            for (QAbstractButton* button : content->findChildren<QAbstractButton*>())
                if (usable(button, inTheMenu))
                    return button;
        }
        return nullptr;
    }

    static bool inAList(const QWidget* button)
    {
        const QWidget* row = button;
        for (int up = 0; up < 3 && row->parentWidget(); ++up, row = row->parentWidget()) {
            const QLayout* layout = row->parentWidget()->layout();
            auto* column = qobject_cast<const QBoxLayout*>(layout);
            if (!column || column->direction() != QBoxLayout::TopToBottom)
                continue;
            int rows = 0;
            for (int i = 0; i < column->count(); ++i) {
                QWidget* item = column->itemAt(i)->widget();
                if (item && item->isVisible()
                    && (qobject_cast<QAbstractButton*>(item) || item->findChild<QAbstractButton*>()))
                    ++rows;
            }
            if (rows >= 2)
                return true;
        }
        return false;
    }
};

} // namespace

namespace {

// The subject's quiz answered once and left is opened again from the subject and taken to its end.
class DemoQuizTour : public DemoTour {
protected:
    using Step = void (DemoQuizTour::*)();
    void walk(std::initializer_list<std::pair<const char*, Step>> steps) { walkTheSteps(*this, steps); }

    void openTheSubjectsQuizList()
    {
        click(QStringLiteral("subjects.select.demo-set-1"));
        click(QStringLiteral("subject.tab.quizzes"));
    }

public:
    void answerTheSubjectsQuizThenLeaveAndComeBack()
    {
        openTheSubjectsQuizList();
        click(waitForNameStartingWith(QStringLiteral("quiz.list.start.")));
        click(QStringLiteral("quiz.setup.start"));
        click(QStringLiteral("quiz.option.q1.Nucleus"));
        click(QStringLiteral("quiz.footer.sure"));
        waitFor(QStringLiteral("quiz.feedback"));
        click(QStringLiteral("quiz.footer.next"));
        ASSERT_NE(waitFor(QStringLiteral("quiz.question.q2")), nullptr);
        waitUntilSettled();
        click(QStringLiteral("subjects.select.demo-set-2"));
        waitUntilSettled();
        openTheSubjectsQuizList();
        click(waitForNameStartingWith(QStringLiteral("quiz.list.start.")));
        auto* editor = waitFor<QPlainTextEdit>(QStringLiteral("quiz.longAnswer.editor"));
        ASSERT_NE(editor, nullptr) << "the second question came back";
        click(QStringLiteral("quiz.longAnswer.editor"));
        QTest::keyClicks(editor, QStringLiteral("Two cells, then four."));
        click(QStringLiteral("quiz.footer.sure"));
        EXPECT_NE(waitFor(QStringLiteral("quiz.completed.summary")), nullptr) << "the resumed attempt answered";
        checkStep("the resumed quiz's end");
    }
};

} // namespace

TEST_F(DemoTourPostsReach, AMovedSubjectAndAnEditedNoteReachEveryViewThatShowsThem)
{
    walkTheSteps(*this, {
        {"enter the demo", &DemoTourPostsReach::enterTheDemo},
        {"the library in the menu", &DemoTourPostsReach::browseTheLibraryInTheMenu},
        {"a subject moved into a folder", &DemoTourPostsReach::moveASubjectIntoAFolder},
        {"Biology 101", &DemoTourPostsReach::openBiology},
        {"the documents place", &DemoTourPostsReach::openTheDocumentsPlace},
        {"a note's title edited", &DemoTourPostsReach::editANotesTitle},
    });
}

TEST_F(DemoTourNews, NewsTheLearnerDidNotCauseLeaveTheKeyboardAndTheListsAsTheyWere)
{
    walkEveryScreen();
    EXPECT_GE(checked, 10) << "the walk met lists";
}

TEST_F(DemoQuizTour, AResumedQuizAnswers)
{
    walk({
        {"enter the demo", &DemoQuizTour::enterTheDemo},
        {"a quiz left and resumed", &DemoQuizTour::answerTheSubjectsQuizThenLeaveAndComeBack},
    });
}

// ---- one world for the start ----

namespace {

// What the learner changes in the demo is kept and shown until sign-out, or refused there and then;
// a refusal is not left standing once the learner moved on, and a subject without a plan shows none.
class DemoWorldTour : public DemoTour {
public:
    // Chat settings > Tough love > Save changes > Done; opened again, the tone is Tough love.
    void keepTheTutorsTone()
    {
        const auto tone = [&](const QString& title) -> QAbstractButton* {
            auto* tones = waitFor<SorvelSegmentedControl>(QStringLiteral("chatSettings.tone"));
            for (QAbstractButton* segment : tones ? tones->segments() : QList<QAbstractButton*>())
                if (segment->text() == title)
                    return segment;
            return nullptr;
        };
        click(QStringLiteral("nav.chatSettings"));
        QAbstractButton* tough = tone(QStringLiteral("Tough love"));
        ASSERT_NE(tough, nullptr);
        clickOn(tough, tough->rect().center());
        click(QStringLiteral("chatSettings.save"));
        auto* save = shown<QAbstractButton>(QStringLiteral("chatSettings.save"));
        EXPECT_TRUE(processEventsUntil([&] { return save && !save->isEnabled(); })) << "saved";
        click(QStringLiteral("chatSettings.done"));
        waitUntilGone(QStringLiteral("app.chatSettingsSheet"));
        click(QStringLiteral("nav.chatSettings"));
        EXPECT_TRUE(processEventsUntil([&] {
            QAbstractButton* kept = tone(QStringLiteral("Tough love"));
            return kept && kept->isChecked();
        })) << "the tone saved";
        checkStep("the tutor's tone kept", {QStringLiteral("app.chatSettingsSheet")});
        click(QStringLiteral("chatSettings.done"));
        waitUntilGone(QStringLiteral("app.chatSettingsSheet"));
    }

    // Organic Chem has no plan: its Plan tab shows none of Biology 101's, and says why it has none.
    void openASubjectWithoutAPlan()
    {
        click(QStringLiteral("subjects.select.demo-set-2"));
        EXPECT_TRUE(processEventsUntil([&] { return textOf(QStringLiteral("subject.title")) == "Organic Chem"; }));
        waitUntilSettled();
        for (const char* task : {"plan.task.task-1", "plan.task.task-2", "plan.task.task-3", "plan.nextTaskBar"})
            EXPECT_EQ(shown(QString::fromLatin1(task)), nullptr) << task << ": Biology 101's plan on Organic Chem's tab";
        EXPECT_EQ(textOf(QStringLiteral("plan.openStudy.why")), "The demo doesn't build new plans. Biology 101 has the demo's plan.");
        checkStep("a subject without a plan");
    }

    // A task skipped, then Subject settings > Reset learning progress: the task is back, and the
    // plan's mastery and coverage start again.
    void resetTheProgress()
    {
        click(QStringLiteral("plan.task.task-2"));
        click(QStringLiteral("plan.taskSheet.skip"));
        click(QStringLiteral("plan.taskSheet.skipConfirm"));
        ASSERT_TRUE(waitUntilGone(QStringLiteral("plan.task.task-2")));
        click(QStringLiteral("subject.settings"));
        click(QStringLiteral("subjectSettings.reset"));
        click(QStringLiteral("subjectSettings.resetConfirmation.confirm"));
        // The sheet goes a moment after the reset is done, on the session's clock.
        EXPECT_TRUE(processEventsUntil([&] {
            clock->advance(std::chrono::milliseconds(100));
            return shown(QStringLiteral("subjectSettings")) == nullptr;
        })) << "the sheet closes once the reset is done";
        EXPECT_NE(waitFor(QStringLiteral("plan.task.task-2")), nullptr) << "the skipped task is back after the reset";
        // Nothing is measured or covered any more: the reset resets what the plan shows.
        const auto mastery = [&] {
            auto* tile = shown<SorvelGlanceTile>(QStringLiteral("plan.glance.mastery"));
            SorvelGlanceValue* value = tile ? tile->value() : nullptr;
            return value ? value->valueText()->text() + QStringLiteral(" · ") + (value->subText() ? value->subText()->text() : QString())
                         : QString();
        };
        // Of the Book map's six sections.
        EXPECT_TRUE(processEventsUntil([&] { return mastery() == "Not yet · 0 of 6 units covered"; })) << mastery().toStdString();
        checkStep("the progress reset");
    }

    // An exam date a day away, saved in the subject's plan settings: Save waits for a change; the
    // Exam tile, the dashboard's card and the settings opened again all tell the one date, and the
    // Book map's finish-by picker runs up to it and says so.
    void keepAnExamDate()
    {
        click(QStringLiteral("subject.settings"));
        selectSettingsPage(1);
        auto* date = waitFor<QDateEdit>(QStringLiteral("subjectSettings.examDate"));
        auto* save = waitFor<QAbstractButton>(QStringLiteral("subjectSettings.save"));
        ASSERT_TRUE(date && save);
        // The field is off until the settings are read; what it holds before is no one's date.
        ASSERT_TRUE(processEventsUntil([&] { return date->isEnabled(); }, std::chrono::seconds(30))) << "the settings never came";
        EXPECT_FALSE(save->isEnabled()) << "Save is on before anything changed";
        // The tile's own words for a day.
        const auto tileDay = [](QDate day) {
            return dayKeyFormatter(day.toString(Qt::ISODate), QLocale(), ThemeEnvironment::shared().clock()->now());
        };
        const QString tile = shown<SorvelGlanceTile>(QStringLiteral("plan.glance.exam"))->value()->valueText()->text();
        EXPECT_EQ(tile, tileDay(date->date())) << "the tile and the settings differ";
        // The day steps within its month: on the first of one (the demo's date follows today's),
        // the learner takes the day after.
        const bool first = date->date().day() == 1;
        const QDate exam = date->date().addDays(first ? 1 : -1);
        openAndCloseTheCalendarOf(QStringLiteral("subjectSettings.examDate"));
        date->setCurrentSection(QDateTimeEdit::DaySection);
        press(first ? Qt::Key_Up : Qt::Key_Down);
        ASSERT_EQ(date->date(), exam);
        checkStep("an exam date changed", {QStringLiteral("subjectSettings")});
        click(QStringLiteral("subjectSettings.save"));
        // The sheet goes a moment after the save is done, on the session's clock.
        EXPECT_TRUE(processEventsUntil([&] {
            clock->advance(std::chrono::milliseconds(100));
            return shown(QStringLiteral("subjectSettings")) == nullptr;
        })) << "the sheet closes once the save is done";
        EXPECT_EQ(shown(QStringLiteral("plan.planSettingsError")), nullptr);
        EXPECT_TRUE(processEventsUntil([&] {
            auto* examTile = shown<SorvelGlanceTile>(QStringLiteral("plan.glance.exam"));
            return examTile && examTile->value()->valueText()->text() == tileDay(exam);
        })) << "the Exam tile";
        checkStep("the exam date on the plan");
        click(QStringLiteral("subject.settings"));
        selectSettingsPage(1);
        EXPECT_TRUE(processEventsUntil([&] {
            auto* again = shown<QDateEdit>(QStringLiteral("subjectSettings.examDate"));
            return again && again->date() == exam;
        })) << "the settings opened again";
        click(QStringLiteral("subjectSettings.done"));
        waitUntilGone(QStringLiteral("subjectSettings"));
        // A section's finish-by day runs up to the exam, and the sheet says so.
        click(QStringLiteral("plan.allSections"));
        openFirstSection(false);
        click(QStringLiteral("map.action.date"));
        auto* picker = waitFor<QCalendarWidget>(QStringLiteral("map.date.picker"));
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->maximumDate(), exam);
        const QString day = LocaleText::shortDate(exam);
        auto* why = waitFor<QLabel>(QStringLiteral("map.date.capped"));
        EXPECT_EQ(why ? why->text() : QString(), "Finish-by days run up to your exam on " + day + ".");
        checkStep("a finish-by day up to the exam", {QStringLiteral("map.sheet.dialog"), QStringLiteral("map.date")});
        click(QStringLiteral("map.date.cancel"));
        waitUntilGone(QStringLiteral("map.date"));
        press(Qt::Key_Escape);
        waitUntilGone(QStringLiteral("map.sheet"));
        click(QStringLiteral("nav.dashboard"));
        EXPECT_TRUE(processEventsUntil([&] { return textOf(QStringLiteral("dashboard.examDate.demo-set-1")) == "Exam " + day; }))
            << textOf(QStringLiteral("dashboard.examDate.demo-set-1")).toStdString();
        checkStep("the exam date on the dashboard");
    }

    // The library's Delete on a sample subject is refused at once; a subject the learner made (with
    // an exam date, and told on its Plan tab why it has no plan) is deleted from its settings after
    // the question naming it, and goes from the menu and the library.
    void deleteASubjectMadeInTheDemo()
    {
        QWidget* title = waitFor(QStringLiteral("library.row.subject:demo-set-3"))->findChild<QWidget*>(QStringLiteral("library.title"));
        ASSERT_NE(title, nullptr);
        tabTo(title);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10, Qt::ShiftModifier);
        choose(waitFor<QMenu>(QStringLiteral("library.menu")), QStringLiteral("library.menu.delete"));
        EXPECT_EQ(textOf(QStringLiteral("library.deleteRefusal.title")), sampleDeleteRefusal);
        EXPECT_EQ(shown(QStringLiteral("library.deleteSubject")), nullptr) << "asked before the refusal";
        checkStep("a sample subject's delete refused in the library");
        press(Qt::Key_Return);
        waitUntilGone(QStringLiteral("library.deleteRefusal"));
        EXPECT_NE(shown(QStringLiteral("library.row.subject:demo-set-3")), nullptr) << "the subject stays";

        click(QStringLiteral("nav.newSubject"));
        type(QStringLiteral("newSubject.name"), QStringLiteral("Physics"));
        pickTheNewSubjectsExamDate();
        auto* examPicker = waitFor<QDateEdit>(QStringLiteral("newSubject.examDate"));
        ASSERT_NE(examPicker, nullptr);
        const QString examDay = LocaleText::shortDate(examPicker->date());
        click(QStringLiteral("newSubject.create"));
        waitUntilGone(QStringLiteral("newSubject.name"));
        EXPECT_TRUE(processEventsUntil([&] { return textOf(QStringLiteral("subject.title")) == "Physics"; }));
        const std::optional<QString> id = mainView()->menu()->currentSubjectId();
        ASSERT_TRUE(id && id->startsWith(QLatin1String("demo-set-")));
        EXPECT_NE(waitFor(QStringLiteral("library.row.subject:") + *id), nullptr);
        // Its exam date is kept, told on its Plan tab as on the dashboard, which says why it has
        // no plan all the same.
        click(QStringLiteral("subject.tab.home"));
        EXPECT_TRUE(processEventsUntil([&] { return textOf(QStringLiteral("plan.openStudy.exam")) == "Exam " + examDay; }))
            << textOf(QStringLiteral("plan.openStudy.exam")).toStdString();
        EXPECT_EQ(textOf(QStringLiteral("plan.openStudy.why")), "The demo doesn't build new plans. Biology 101 has the demo's plan.");
        checkStep("a subject made with an exam date, without a plan");
        // A PDF sent to it is the sample, and All sections lists the sample's sections, as
        // Documents counts them.
        click(QStringLiteral("subject.tab.documents"));
        waitFor(QStringLiteral("documents.root"));
        click(QStringLiteral("documents.uploadPDFs"));
        waitFor(QStringLiteral("upload.choose"));
        const QString pdf = picked.filePath(QStringLiteral("physics.pdf"));
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n");
        file.close();
        chooser->files = {QUrl::fromLocalFile(pdf)};
        click(QStringLiteral("upload.choose"));
        EXPECT_TRUE(showsPreparedFile(QStringLiteral("physics.pdf")));
        click(QStringLiteral("documents.back"));
        waitFor(QStringLiteral("documents.root"));
        click(QStringLiteral("subject.tab.home"));
        click(QStringLiteral("plan.allSections"));
        waitFor(QStringLiteral("plan.bookMap"));
        const QStringList sections{"3.1 Cell structure", "3.2 Membranes", "3.3 Organelles", "3.4 Cell division"};
        EXPECT_TRUE(processEventsUntil([&] { return bookMapTitles() == sections; })) << bookMapTitles().join(" | ").toStdString();
        checkStep("a made subject's sections from its PDF");
        press(Qt::Key_Escape);
        EXPECT_TRUE(waitUntilGone(QStringLiteral("plan.bookMap")));
        // The dashboard's card tells the date it was made with, not that none is set.
        click(QStringLiteral("nav.dashboard"));
        auto* scroll = waitFor<QScrollArea>(QStringLiteral("dashboard.scroll"));
        ASSERT_NE(scroll, nullptr);
        // Its card is the last, made once scrolled to.
        ThemedText* exam = nullptr;
        EXPECT_TRUE(processEventsUntil([&] {
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            exam = shown<ThemedText>(QStringLiteral("dashboard.examDate.") + *id);
            return exam && exam->text() == "Exam " + examDay;
        })) << (exam ? exam->text() : QStringLiteral("no card")).toStdString();
        checkStep("a made subject's exam date on the dashboard");
        click(QStringLiteral("subjects.select.") + *id);
        EXPECT_TRUE(processEventsUntil([&] { return textOf(QStringLiteral("subject.title")) == "Physics"; }));
        click(QStringLiteral("subject.settings"));
        selectSettingsPage(0);
        click(QStringLiteral("subjectSettings.delete"));
        auto* question = waitFor<ThemedText>(QStringLiteral("subjectSettings.deleteConfirmation.title"));
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->window(), root.get());
        EXPECT_TRUE(question->text().contains(QStringLiteral("\u201CPhysics\u201D"))) << question->text().toStdString();
        checkStep("the settings' delete question");
        click(QStringLiteral("subjectSettings.deleteConfirmation.confirm"));
        EXPECT_TRUE(waitUntilGone(QStringLiteral("subjects.select.") + *id)) << "the menu's row";
        EXPECT_TRUE(waitUntilGone(QStringLiteral("library.row.subject:") + *id)) << "the library's row";
        checkStep("a subject made in the demo deleted");
        click(QStringLiteral("nav.dashboard"));
        EXPECT_NE(waitFor(QStringLiteral("dashboard.planSubject.demo-set-1")), nullptr);
        EXPECT_EQ(shown(QStringLiteral("subjects.select.") + *id), nullptr) << "back after the dashboard";    }

    // An export of the cards to Anki is refused at once, saying the demo does not export.
    void refuseAnAnkiExport()
    {
        openBiology();
        click(QStringLiteral("subject.tab.flashcards"));
        if (waitFor(QStringLiteral("flashcards.today")) && shown(QStringLiteral("flashcards.shelfTutorial"))) {
            click(QStringLiteral("flashcards.shelfTutorial.acknowledge"));
            waitUntilGone(QStringLiteral("flashcards.shelfTutorial"));
        }
        click(QStringLiteral("flashcards.shelf.browseAll"));
        waitForCardRows();
        click(QStringLiteral("flashcards.browse.options"));
        choose(waitFor<QMenu>(QStringLiteral("flashcards.browse.optionsMenu")), QStringLiteral("flashcards.list.export"));
        const auto said = [&] {
            QWidget* callout = shown(QStringLiteral("flashcards.list.error"));
            return callout ? textsIn(callout) : QStringList();
        };
        EXPECT_TRUE(processEventsUntil([&] { return said().contains("The demo doesn't export Anki decks."); }))
            << said().join(" | ").toStdString();
        checkStep("an Anki export refused");
    }

    // A subject renamed from its card is named so everywhere: on the card, in the menu and on its
    // workspace.
    void renameASubject()
    {
        click(QStringLiteral("nav.dashboard"));
        click(QStringLiteral("dashboard.subjectMenu.demo-set-1"));
        press(Qt::Key_Down);
        press(Qt::Key_Return);
        auto* field = waitFor<QLineEdit>(QStringLiteral("dashboard.renameField.demo-set-1"));
        ASSERT_NE(field, nullptr);
        QTest::keyClick(field, Qt::Key_End); // the name comes chosen whole
        QTest::keyClicks(field, QStringLiteral(" II"));
        press(Qt::Key_Return);
        waitUntilGone(QStringLiteral("dashboard.renameSheet.demo-set-1"));
        EXPECT_TRUE(processEventsUntil([&] { return textOf(QStringLiteral("dashboard.subjectTitle.demo-set-1")) == "Biology 101 II"; }))
            << textOf(QStringLiteral("dashboard.subjectTitle.demo-set-1")).toStdString();
        EXPECT_TRUE(processEventsUntil([&] {
            auto* row = shown<QAbstractButton>(QStringLiteral("subjects.select.demo-set-1"));
            return row && row->accessibleName() == "Biology 101 II";
        })) << "the menu's row";
        checkStep("a subject renamed");
        click(QStringLiteral("subjects.select.demo-set-1"));
        EXPECT_TRUE(processEventsUntil([&] { return textOf(QStringLiteral("subject.title")) == "Biology 101 II"; }))
            << textOf(QStringLiteral("subject.title")).toStdString();
        checkStep("the renamed subject's workspace");
    }

    // The demo refuses to delete a sample subject the moment Delete is chosen on its card or in
    // the library, before any question, and the subject stays; the dashboard come back to holds no
    // refusal.
    void leaveARefusalBehind()
    {
        click(QStringLiteral("nav.dashboard"));
        waitFor(QStringLiteral("dashboard"));
        click(QStringLiteral("dashboard.subjectMenu.demo-set-1"));
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        press(Qt::Key_Return);
        EXPECT_EQ(textOf(QStringLiteral("dashboard.deleteRefusal.demo-set-1.title")), sampleDeleteRefusal);
        EXPECT_EQ(shown(QStringLiteral("dashboard.deleteConfirmation.demo-set-1")), nullptr) << "asked before the refusal";
        checkStep("a sample subject's delete refused on its card");
        press(Qt::Key_Return);
        waitUntilGone(QStringLiteral("dashboard.deleteRefusal.demo-set-1"));
        EXPECT_NE(waitFor(QStringLiteral("dashboard.planSubject.demo-set-1")), nullptr) << "the card stays";
        EXPECT_NE(shown(QStringLiteral("subjects.select.demo-set-1")), nullptr) << "the menu's row stays";
        click(QStringLiteral("subjects.select.demo-set-3"));
        waitFor(QStringLiteral("subject.title"));
        click(QStringLiteral("nav.dashboard"));
        waitFor(QStringLiteral("dashboard.planSubject.demo-set-1"));
        EXPECT_EQ(shown(QStringLiteral("dashboard.deletionError.demo-set-1")), nullptr) << "left and came back";
        checkStep("the dashboard come back to");
    }
};

} // namespace

TEST_F(DemoWorldTour, WhatTheLearnerChangesIsKeptOrRefusedAndTheRefusalGoes)
{
    walkTheSteps(*this, {
        {"enter the demo", &DemoWorldTour::enterTheDemo},
        {"the tutor's tone", &DemoWorldTour::keepTheTutorsTone},
        {"a subject without a plan", &DemoWorldTour::openASubjectWithoutAPlan},
        {"Biology 101", &DemoWorldTour::openBiology},
        {"the progress reset", &DemoWorldTour::resetTheProgress},
        {"an exam date kept", &DemoWorldTour::keepAnExamDate},
        {"a refusal left behind", &DemoWorldTour::leaveARefusalBehind},
        {"a subject made and deleted", &DemoWorldTour::deleteASubjectMadeInTheDemo},
        {"an Anki export refused", &DemoWorldTour::refuseAnAnkiExport},
        {"a subject renamed", &DemoWorldTour::renameASubject},
    });
}

namespace {

// The plan's day as the learner's own choices leave it: the minutes a reading is credited with are
// those the learner gave, a skip leaves the other tasks' minutes alone, the plan's quiz is refused
// where it is asked for, and the plan's places name only the document the learner has.
class DemoPlanDayTour : public FiguresTour {
public:
    // The open tasks' minutes, as the repository tells them.
    QMap<QString, qint64> openMinutes() const
    {
        QMap<QString, qint64> minutes;
        const auto& r = environment->sessionScope()->dependencies().repositories;
        const SubjectPlanSnapshot plan = r.subjectPlanRepository->fetchPlanSnapshot(subjectId, false).value_or(SubjectPlanSnapshot{});
        for (const SubjectPlanTask& task : plan.tasks)
            if (task.status.value == PlanTaskStatusCase::todo)
                minutes.insert(task.id, task.recommendedMinutes);
        return minutes;
    }

    // The reading read to its end, marked done with one minute of the learner's own: the card and
    // the day's time done say one minute; done today lists the reading with the minutes planned for
    // it, which it keeps once done.
    void creditTheLearnersMinute()
    {
        readTheReadingToItsFinishLine();
        if (HasFatalFailure())
            return;
        const QMap<QString, qint64> openBefore = openMinutes();
        const qint64 target = day().minutesPlanned;
        const QString planned = day().planned;
        click(QStringLiteral("reader.markDone"));
        // By the keyboard: Tab from the card the sheet opens on into the Custom field, and the
        // minute typed there is what the day is credited with.
        auto* field = waitFor<QLineEdit>(QStringLiteral("reader.completion.customMinutes"));
        ASSERT_NE(field, nullptr);
        for (int presses = 0; presses < 6 && QApplication::focusWidget() != field; ++presses)
            press(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), field) << "Tab never reached the Custom field";
        QTest::keyClicks(field, QStringLiteral("1"));
        checkStep("one minute of the learner's own", {QStringLiteral("reader.completionDialog")});
        click(QStringLiteral("reader.markDone.confirm"));
        auto* card = waitFor<ReadingCompleteCard>(QStringLiteral("reader.completeCard"));
        ASSERT_NE(card, nullptr);
        waitUntilSettled();
        EXPECT_EQ(card->minutesText(), "+1 min toward today's plan");
        EXPECT_EQ(day().minutesDone, 1) << "the day credits the minute given";
        // A reading done quicker than planned takes nothing off the day's target, on the plan or
        // across subjects.
        EXPECT_EQ(day().minutesPlanned, target);
        EXPECT_EQ(day().planned, planned);
        checkStep("the reading credited with the learner's minute");
        click(QStringLiteral("reader.back"));
        waitUntilGone(QStringLiteral("reader.content"));
        waitFor(QStringLiteral("plan.glance.today"));
        expectOneDay("the plan after the minute");
        peekAt(QStringLiteral("today"));
        waitFor(QStringLiteral("plan.doneToday"));
        expectOneDay("done today after the minute");
        QStringList rows;
        for (const QString& row : day().doneRows)
            rows << row;
        ASSERT_EQ(rows.size(), 1);
        const QMap<QString, qint64> openAfter = openMinutes();
        qint64 plannedForIt = -1;
        for (auto it = openBefore.cbegin(); it != openBefore.cend(); ++it)
            if (!openAfter.contains(it.key()))
                plannedForIt = it.value();
        EXPECT_TRUE(rows[0].contains(QStringLiteral("%1 min").arg(plannedForIt))) << rows[0].toStdString() << " against " << plannedForIt;
        EXPECT_TRUE(rows[0].contains(QStringLiteral("Demo.pdf"))) << "the document the reading opened: " << rows[0].toStdString();
        closePeek();
    }

    // The quiz skipped from its sheet: the review keeps the minutes it had, and the day's target
    // drops by the quiz's.
    void skipWithoutGrowingTheRest()
    {
        const QMap<QString, qint64> before = openMinutes();
        const qint64 planned = day().minutesPlanned;
        ASSERT_TRUE(before.contains(QStringLiteral("task-2")));
        settleATaskInItsSheet(QStringLiteral("task-2"), true);
        QMap<QString, qint64> left = before;
        const qint64 quiz = left.take(QStringLiteral("task-2"));
        EXPECT_EQ(openMinutes(), left) << "the tasks left grew";
        EXPECT_EQ(day().minutesPlanned, planned - quiz);
        expectOneDay("the plan after the skip");
    }

    // The quiz task's own sheet says why it does not start, and its Start is the way offered
    // instead; the reading marked done in its sheet leaves the plan where it is, opening nothing.
    void meetTheQuizsRefusalInPlace()
    {
        click(QStringLiteral("plan.task.task-2"));
        EXPECT_EQ(textOf(QStringLiteral("plan.taskSheet.refusal")),
                  "The demo doesn't make quizzes for its plan. Take Demo Quiz on the Quiz tab, or skip this task.");
        EXPECT_EQ(shown(QStringLiteral("plan.taskSheet.start")), nullptr) << "a Start that can only fail";
        EXPECT_NE(shown(QStringLiteral("plan.taskSheet.skip")), nullptr);
        checkStep("the quiz task's sheet");
        closePeek();
        settleATaskInItsSheet(QStringLiteral("task-1"), false);
        waitUntilSettled();
        EXPECT_NE(shown(QStringLiteral("plan.home")), nullptr) << "the plan left";
        EXPECT_EQ(shown(QStringLiteral("subject.place.quizzes")), nullptr) << "Mark done jumped to the quiz";
        EXPECT_EQ(shown(QStringLiteral("plan.taskSheet.refusal")), nullptr) << "a refusal nobody asked for";
        checkStep("the plan after the reading marked done");
    }

    // The quiz task's play on the dashboard's Today: the subject's plan opens with the task's own
    // sheet saying why, the keyboard on the way it offers, and no quiz place opened to fail there.
    void refuseTheQuizFromTheDashboard()
    {
        click(QStringLiteral("nav.dashboard"));
        click(QStringLiteral("dashboard.today.start.task-2"));
        EXPECT_TRUE(processEventsUntil([&] {
            auto* refusal = shown<ThemedText>(QStringLiteral("plan.taskSheet.refusal"));
            return refusal && refusal->text().startsWith(QStringLiteral("The demo doesn't make quizzes for its plan."));
        })) << "the task's sheet did not say why";
        EXPECT_EQ(shown(QStringLiteral("assessment.host")), nullptr) << "the quiz's place opened";
        EXPECT_EQ(shown(QStringLiteral("subject.place.quizzes")), nullptr);
        EXPECT_TRUE(processEventsUntil([] {
            return QApplication::focusWidget() && QApplication::focusWidget()->objectName() == "plan.taskSheet.instead";
        })) << "the keyboard: " << focusedName().toStdString();
        checkStep("the dashboard's quiz refused on its plan");
        closePeek();
    }

    // The Mastery sheet names the document the subject has, on pages it has.
    void readTheMasterysDocument()
    {
        peekAt(QStringLiteral("mastery"));
        QWidget* sheet = nullptr;
        ASSERT_TRUE(processEventsUntil([&] {
            auto* close = shown(QStringLiteral("peekSheet.close"));
            sheet = peekSheetHolding(close);
            return sheet && textsOf(sheet).join(u' ').contains(QStringLiteral("Demo.pdf"));
        })) << (sheet ? textsOf(sheet).join(QStringLiteral(" | ")).toStdString() : std::string());
        const QString all = textsOf(sheet).join(QStringLiteral(" | "));
        EXPECT_FALSE(all.contains(QStringLiteral("Textbook"))) << all.toStdString();
        EXPECT_TRUE(all.contains(QStringLiteral("Demo.pdf, pp. 45\u201372"))) << all.toStdString();
        checkStep("the mastery's document");
        closePeek();
    }

    // Organic Chem, studied without a plan: its settings saved with a changed exam date close
    // without a word of a plan updated.
    void saveTheSettingsOfASubjectWithoutAPlan()
    {
        click(QStringLiteral("subjects.select.demo-set-2"));
        EXPECT_TRUE(processEventsUntil([&] { return textOf(QStringLiteral("subject.title")) == "Organic Chem"; }));
        waitUntilSettled();
        click(QStringLiteral("subject.settings"));
        selectSettingsPage(1);
        auto* date = waitFor<QDateEdit>(QStringLiteral("subjectSettings.examDate"));
        ASSERT_NE(date, nullptr);
        ASSERT_TRUE(processEventsUntil([&] { return date->isEnabled(); }, std::chrono::seconds(30))) << "the settings never came";
        const bool first = date->date().day() == 1;
        openAndCloseTheCalendarOf(QStringLiteral("subjectSettings.examDate"));
        date->setCurrentSection(QDateTimeEdit::DaySection);
        press(first ? Qt::Key_Up : Qt::Key_Down);
        auto* save = waitFor<QAbstractButton>(QStringLiteral("subjectSettings.save"));
        ASSERT_TRUE(save && processEventsUntil([&] { return save->isEnabled(); }));
        click(QStringLiteral("subjectSettings.save"));
        EXPECT_TRUE(processEventsUntil([&] {
            clock->advance(std::chrono::milliseconds(100));
            return shown(QStringLiteral("subjectSettings")) == nullptr;
        })) << "the sheet closes once the save is done";
        waitUntilSettled();
        EXPECT_EQ(shown(QStringLiteral("subject.planUpdated")), nullptr) << "a plan updated on a subject without one";
        checkStep("a subject without a plan, its settings saved");
    }

    void walkTheDay()
    {
        walkTheSteps<DemoPlanDayTour>(*this, {
            {"enter the demo", &DemoPlanDayTour::enterTheDemo},
            {"Biology 101", &DemoPlanDayTour::openBiology},
            {"the mastery's document", &DemoPlanDayTour::readTheMasterysDocument},
            {"the learner's minute credited", &DemoPlanDayTour::creditTheLearnersMinute},
            {"a skip that grows nothing", &DemoPlanDayTour::skipWithoutGrowingTheRest},
        });
    }

    void walkTheRefusals()
    {
        walkTheSteps<DemoPlanDayTour>(*this, {
            {"enter the demo", &DemoPlanDayTour::enterTheDemo},
            {"Biology 101", &DemoPlanDayTour::openBiology},
            {"the quiz refused in place", &DemoPlanDayTour::meetTheQuizsRefusalInPlace},
            {"the dashboard's quiz refused", &DemoPlanDayTour::refuseTheQuizFromTheDashboard},
            {"a subject without a plan", &DemoPlanDayTour::saveTheSettingsOfASubjectWithoutAPlan},
        });
    }
};

} // namespace

TEST_F(DemoPlanDayTour, TheMinutesTheLearnerGivesAreCreditedAndASkipGrowsNothing)
{
    walkTheDay();
}

TEST_F(DemoPlanDayTour, ThePlansQuizIsRefusedInPlaceAndAPlanlessSubjectHearsOfNoPlan)
{
    walkTheRefusals();
}

namespace {

// The demo walk watching every transient that goes while it holds the keyboard: a sheet, box or
// menu, a toast or pill with a button, a row the learner deleted, a part of a screen that stays
// deleted (a page or a part replaced). Once it has gone the keyboard is
// on its successor in the same area: its opener while that shows, else a control of the screen
// the learner works in (its main control when it names one), never nowhere, never the window's
// first control, the screen's Back link or a workspace tab the learner did not pick.
class DemoTourSuccessor : public DemoTour {
protected:
    void checkTheStep(const char* step) override
    {
        step_ = QString::fromUtf8(step);
        checkWhatWent();
    }

    void checkAfterClosing(const QString& name) override
    {
        DemoTour::checkAfterClosing(name);
        checkWhatWent();
    }

public:
    int checked = 0;
    QStringList partsChecked;

private:
    struct Gone {
        QPointer<QWidget> opener;
        QPointer<QWidget> screen;
        // The sheet the opener was in, if any: the keyboard stays in it.
        QPointer<SorvelSheetHost> sheet;
        QString what;
        QString step;
        bool partOfAPlace = false;
    };

    // Whether `widget` is a transient the keyboard can be on: a sheet, a window of its own over the
    // app (a menu, a box), or a toast or row that goes with a button in it.
    static bool transient(QWidget* widget)
    {
        if (qobject_cast<SorvelSheetHost*>(widget))
            return true;
        if (widget->isWindow())
            return widget->windowType() == Qt::Popup || widget->windowType() == Qt::Dialog;
        const QByteArray type = widget->metaObject()->className();
        return type.contains("Toast") || type.contains("Pill") || widget->objectName().contains(QLatin1String(".row."));
    }

    QString what(const QWidget* widget) const
    {
        const QString type = QString::fromLatin1(widget->metaObject()->className());
        return widget->objectName().isEmpty() ? type : widget->objectName() + QStringLiteral(" (") + type + QLatin1Char(')');
    }

    static bool banned(const QWidget* focus)
    {
        if (KeyboardConventions::isLanding(focus))
            return false;
        return focus == KeyboardConventions::firstTabStop(focus->window()) || focus->objectName() == QLatin1String("nav.back")
               || focus->objectName().startsWith(QLatin1String("subject.tab."));
    }

    // Soon after the transient went, else (`atTheStep`) at the end of the step: a screen may land
    // the keyboard once what it waits for comes.
    void checkWhatWent(bool atTheStep = true)
    {
        if (gone_.isEmpty() || QApplication::activePopupWidget())
            return;
        QWidget* focus = QApplication::focusWidget();
        if (!focus && !atTheStep)
            return;
        const QList<Gone> went = std::exchange(gone_, {});
        for (const Gone& each : went) {
            ++checked;
            const std::string where = (each.step + QStringLiteral(": ") + each.what + QStringLiteral(" went")).toStdString();
            if (!focus) {
                if (root->isActiveWindow())
                    ADD_FAILURE() << where << " and the keyboard is nowhere";
                continue;
            }
            // The signed-in view a sign-out put aside lingers, hidden, until it is deleted.
            AppMainView* main = mainView();
            QWidget* screen = main && main->isVisible() ? main->currentScreen() : nullptr;
            // A part counts only in a place that stays: a screen that went lands the next one.
            if (each.partOfAPlace && (!screen || screen != each.screen)) {
                --checked;
                continue;
            }
            if (each.partOfAPlace)
                partsChecked << each.what;
            const bool openerStays = each.opener && each.opener->isVisible() && each.opener->isEnabled()
                                     && each.opener->window()->isActiveWindow() && screen == each.screen;
            // What the transient did as it went opened another one (a menu's entry its sheet, a
            // sheet's button the next sheet) or a page of the screen that lands it (a sheet's Read):
            // the keyboard is where that put it.
            if (QApplication::activePopupWidget() || SorvelSheetHost::containing(focus) != each.sheet || watch_.inOpenTransient(focus))
                continue;
            // An opener in the sidebar too: the learner goes on where they opened it from.
            if (openerStays && focus->window() == each.opener->window()) {
                EXPECT_EQ(focus, each.opener.data()) << where << ": the keyboard is on " << describedWidget(focus).toStdString()
                                                     << ", not on " << describedWidget(each.opener).toStdString() << " that opened it";
                continue;
            }
            EXPECT_FALSE(banned(focus)) << where << ": the keyboard fell to " << describedWidget(focus).toStdString();
            if (screen && focus->window() == screen->window())
                EXPECT_TRUE(screen->isAncestorOf(focus) || SorvelSheetHost::containing(focus))
                    << where << ": the keyboard left the screen for " << describedWidget(focus).toStdString();
        }
    }

    // Follows the keyboard and the transients as they come and go.
    class Watch : public QObject {
    public:
        explicit Watch(DemoTourSuccessor* tour) : tour_(tour)
        {
            qApp->installEventFilter(this);
            connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
                if (!now)
                    return;
                // A transient that hands the keyboard on as it closes has lost it by the time it
                // hides: it went with it all the same.
                handedOnFrom_ = programsMove_ ? old : nullptr;
                focus_ = now;
            });
        }

        // Whether `focus` is inside a transient that is up now.
        bool inOpenTransient(const QWidget* focus) const
        {
            for (const Opened& each : openers_)
                if (each.self && each.self->isVisible() && (each.self == focus || each.self->isAncestorOf(focus)))
                    return true;
            return false;
        }

    protected:
        bool eventFilter(QObject* object, QEvent* event) override
        {
            if (!object->isWidgetType())
                return false;
            auto* widget = static_cast<QWidget*>(object);
            switch (event->type()) {
            case QEvent::FocusIn: {
                const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
                programsMove_ = reason != Qt::MouseFocusReason && reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason
                                && reason != Qt::ShortcutFocusReason && reason != Qt::ActiveWindowFocusReason;
                break;
            }
            case QEvent::Show:
                // A key left by a transient deleted unhidden may name a new widget at its address.
                if (const auto stale = openers_.find(widget); stale != openers_.end() && stale->self != widget)
                    openers_.erase(stale);
                if (transient(widget) && !openers_.contains(widget)) {
                    // While a control turned off by a write waits for the keyboard (a deletion
                    // the demo refuses), a sheet shown meanwhile opened from it, not from the area
                    // holding the keyboard for it.
                    QWidget* focus = QApplication::focusWidget();
                    QWidget* waiting = KeyboardConventions::controlWaitingForTheKeyboardAt(focus);
                    openers_.insert(widget, Opened{waiting ? waiting : focus, tour_->mainView() ? tour_->mainView()->currentScreen() : nullptr, widget});
                    takeIn(widget);
                }
                break;
            case QEvent::Hide: {
                const auto opened = openers_.find(widget);
                if (opened == openers_.end()) {
                    watchPartGoing(widget);
                    break;
                }
                if (opened->self != widget) {
                    openers_.erase(opened);
                    break;
                }
                const Opened was = opened.value();
                openers_.erase(opened);
                // A row hidden with its page as a stack shows another (the chat the row opened) did
                // not go: the keyboard is in what it opened.
                if (widget->objectName().contains(QLatin1String(".row.")) && hiddenWithAPage(widget))
                    break;
                // Only what held the keyboard as it went: the learner worked in it.
                const auto inIt = [widget](const QWidget* focus) { return focus && (focus == widget || widget->isAncestorOf(focus)); };
                if (!inIt(focus_) && !inIt(handedOnFrom_))
                    break;
                tour_->gone_.append(Gone{was.opener, was.screen, was.opener ? SorvelSheetHost::containing(was.opener) : nullptr,
                                         tour_->what(widget), tour_->step_, widget->objectName().contains(QLatin1String(".row."))});
                // Once what its going started has run (a successor given later, a screen's landing).
                QMetaObject::invokeMethod(
                    this, [this] { QMetaObject::invokeMethod(this, [this] { tour_->checkWhatWent(false); }, Qt::QueuedConnection); },
                    Qt::QueuedConnection);
                break;
            }
            default:
                break;
            }
            return false;
        }

    private:
        // Whether what hid `widget` is a page a stack turned from, not `widget` or its row going.
        static bool hiddenWithAPage(const QWidget* widget)
        {
            const QWidget* hidden = widget;
            while (hidden && !hidden->isHidden() && !hidden->isWindow())
                hidden = hidden->parentWidget();
            return hidden && !hidden->isWindow() && qobject_cast<const QStackedWidget*>(hidden->parentWidget());
        }

        // A part of a place that stays (a row deleted, a part replaced) hidden while it held the
        // keyboard: once it is deleted too, it went with it, as a transient does.
        void watchPartGoing(QWidget* widget)
        {
            const auto inIt = [widget](const QWidget* focus) { return focus && (focus == widget || widget->isAncestorOf(focus)); };
            if (widget->isWindow() || !widget->parentWidget() || !widget->parentWidget()->isVisible()
                || !(inIt(focus_) || inIt(handedOnFrom_)) || parts_.contains(widget))
                return;
            parts_.insert(widget, Gone{nullptr, tour_->mainView() ? tour_->mainView()->currentScreen() : nullptr, nullptr,
                                       tour_->what(widget), tour_->step_, true});
            connect(widget, &QObject::destroyed, this, [this](QObject* part) {
                const auto went = parts_.find(static_cast<QWidget*>(part));
                if (went == parts_.end())
                    return;
                tour_->gone_.append(went.value());
                parts_.erase(went);
                QMetaObject::invokeMethod(
                    this, [this] { QMetaObject::invokeMethod(this, [this] { tour_->checkWhatWent(false); }, Qt::QueuedConnection); },
                    Qt::QueuedConnection);
            });
            // Only while it goes: one hidden and kept (a page of a screen with phases) does not count.
            QTimer::singleShot(0, this, [this, part = QPointer<QWidget>(widget)] {
                QMetaObject::invokeMethod(this, [this, part] {
                    if (part && !part->isVisible())
                        parts_.remove(part.data());
                }, Qt::QueuedConnection);
            });
        }

        // A toast or pill the step shows has the keyboard as it goes, as if the learner had tabbed
        // to its button: what the step does meanwhile (its clicks, a timeout) makes it go with it.
        // Not while the learner types: a field keeps what they type.
        void takeIn(QWidget* widget)
        {
            if (widget->isWindow() || qobject_cast<SorvelSheetHost*>(widget) || widget->objectName().contains(QLatin1String(".row.")))
                return;
            // Not while the learner works by the keyboard: they steer it themselves.
            if (!KeyboardConventions::lastInputWasAClick())
                return;
            QTimer::singleShot(0, widget, [widget] {
                QWidget* focus = QApplication::focusWidget();
                if (!widget->isVisible() || !widget->window()->isActiveWindow() || QApplication::activePopupWidget()
                    || qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus)
                    || (focus && widget->isAncestorOf(focus)))
                    return;
                // Tab does not leave a sheet that is up for what lies under it.
                if (SorvelSheetHost* sheet = SorvelSheetHost::topmost(widget->window()); sheet && !sheet->isAncestorOf(widget))
                    return;
                if (QWidget* button = KeyboardConventions::firstTabStop(widget))
                    button->setFocus(Qt::TabFocusReason);
            });
        }

        struct Opened {
            QPointer<QWidget> opener;
            QPointer<QWidget> screen;
            QPointer<QWidget> self;
        };
        DemoTourSuccessor* tour_;
        QPointer<QWidget> focus_;
        QPointer<QWidget> handedOnFrom_;
        bool programsMove_ = false;
        QHash<QWidget*, Opened> openers_;
        QHash<QWidget*, Gone> parts_;
    };

    QString step_;
    QList<Gone> gone_;
    Watch watch_{this};
};

} // namespace

TEST_F(DemoTourSuccessor, EveryTransientThatGoesWithTheKeyboardLeavesItOnItsSuccessor)
{
    SKIP_TIMED_WALK_UNDER_SANITIZERS();
    walkEveryScreen();
    EXPECT_GT(checked, 20) << "the walk's transients held the keyboard as they went";
    EXPECT_GE(partsChecked.size(), 10) << "rows and parts deleted with the keyboard on them";
}

namespace {

// The walks again with every read of the demo answering 300 ms late: a load or a reply that ends
// after the learner moved the keyboard leaves it where they put it, met on purpose rather than on a
// loaded machine.
template <class Walk>
class SlowReads : public Walk {
public:
    SlowReads() { this->launchArguments << QStringLiteral("-ui-testing-slow-reads"); }
};

class DemoTourSlowReads : public SlowReads<DemoTour> {};
class DemoTourKeyboardSlowReads : public SlowReads<DemoTourKeyboard> {};
class DemoTourNewsSlowReads : public SlowReads<DemoTourNews> {};

} // namespace

TEST_F(DemoTourSlowReads, EveryScreenOpensAndClosesCleanlyWithReadsAnsweringLate)
{
    SKIP_TIMED_WALK_UNDER_SANITIZERS();
    walkEveryScreen();
}

TEST_F(DemoTourKeyboardSlowReads, EveryStepAnswersTheKeyboardWithReadsAnsweringLate)
{
    SKIP_TIMED_WALK_UNDER_SANITIZERS();
    startIn(Theme::Appearance::light);
    walkEveryScreen();
}

TEST_F(DemoTourNewsSlowReads, NewsLeavesTheKeyboardAsItWasWithReadsAnsweringLate)
{
    SKIP_TIMED_WALK_UNDER_SANITIZERS();
    walkEveryScreen();
    EXPECT_GE(checked, 10) << "the walk met lists";
}


namespace {

// Where the keyboard lands as each screen or sheet opens: on the control the learner acts with
// (a name field, a time, a reading's pages), never on the Cancel, close or Back that would leave it;
// and the screen opens at its top, its heading in view, unless it keeps the learner's place (a
// reading's page). One row per step of the walk; the rows the walk never reached fail the test.
struct Landing {
    const char* step;
    const char* control; // the object name of the control that takes the keyboard, or a part of it ending in '.' or '-'
    const char* page = nullptr; // a scrolling page of the screen beside the control's own, which opens at its top too
    bool keepsPlace = false;    // the screen opens where the learner left it
};

constexpr Landing landings[] = {
    {"the rename sheet", "dashboard.renameField.demo-set-1"},
    {"the dashboard come back to from its last card", "dashboard.openSubject.demo-set-3", nullptr, true},
    {"the dashboard come back to from a review it opened", "dashboard.today.start.task-3", nullptr, true},
    {"the quiz list after a setup left", "quiz.list.start.demo-quiz-1", nullptr, true},
    {"a quiz's Ask AI closed by Escape", "quiz.header.askAI", nullptr, true},
    {"a quiz's Ask AI closed by its Done", "quiz.header.askAI", nullptr, true},
    {"the quiz list after a question left", "quiz.list.start.demo-quiz-1", nullptr, true},
    {"the quiz list after the question bar's exit", "quiz.list.start.demo-quiz-1", nullptr, true},
    {"the quiz list after a finished quiz left", "quiz.list.start.demo-quiz-1", nullptr, true},
    {"the quiz list after a quiz of a link left", "quiz.list.start.demo-quiz-1", nullptr, true},
    {"the daily time across subjects", "dashboard.todayBudget.time.picker.4"},
    {"the next task from the dashboard", "reader.pdf.pages"},
    {"the delete refusal of a sample subject", "dashboard.deleteRefusal.demo-set-1.ok"},
    {"the chat settings", "chatSettings."},
    {"the focus editor", "focus.editor.title"},
    {"the Book map", "bookMap.search"},
    {"a section's reading", "reader.pdf.pages"},
    {"the reading screen", "reader.pdf.pages"},
    {"the PDF viewer from the documents", "reader.pdf.pages"},
    {"the reviewer", "flashcards.reviewer.showAnswer"},
    {"a quiz opened from the list", "quiz.setup.start"},
    {"a new card from the list", "flashcards.detail.draft.question"},
    {"the tutor chat", "chat.composer"},
    {"the PDF search sheet", "pdfViewer.search.field"},
    {"a new note", "documents.editor.title"},
    {"a note's editor", "documents.editor.title"},
    {"the generated study guide", "documents.editor.title"},
    {"the new-subject sheet", "newSubject.name"},
    {"how long the reading took", "reader.completion.measured"},
    {"a finished reading and the day's goal", "reader.dailyGoal."},
    {"the subject settings", "subjectSettings.name"},
    {"the conversations", "chat.history.demo-"},
    {"Add to context in the chat", "chat.picker.pdf."},
    {"an excerpt in the subject chat", "chat.composer"},
    {"the occlusion board by the keyboard", "occlusion.keepAll"},
    {"a figure's board as it opens", "occlusion.keepAll"},
    {"a finished quiz", "quiz."},
    {"a figure's quiz made", "occlusion.done.openQuiz", "occlusion.done.scroll"},
    {"the shelf after the figures' summary", "flashcards.addCards"},
    {"a past chat beside the documents", "chat.composer"},
    {"the support conversation from the settings", "support"}, // opens on the conversation itself, Tab going on into it
    {"the support conversation", "support"},
    {"the chat about the PDF", "chat.composer"},
    {"a follow-up kept in the chat about the PDF", "chat.composer"},
    {"a photo answer link", "quiz.photoAnswer.choose"},
    {"a finished quiz reopened through its link", "quiz.completed.continue"},
    {"the chat's upload sheet", "upload.choose"},
    {"the new subject", "upload.choose"},
    {"the conversations of the chat", "chat.history.demo-"},
    {"the exam date's calendar", "qt_calendar_calendarview"},
    {"New subject in a 1000 by 700 window from dashboard.newSubject", "newSubject.name"},
    {"New subject in a 1000 by 700 window from nav.newSubject", "newSubject.name"},
    {"the subject settings in a 1000 by 700 window", "subjectSettings.name"},
    {"the composer after Add to context", "chat.composer"},
    {"a context chip removed by the keyboard", "chat.composer"},
    {"support opened by the keyboard", "support"},
    {"the quiz generation sheet", "generation.action.0"},
    {"the shelf tutorial", "flashcards.shelfTutorial.acknowledge"},
    {"the card filter", "flashcards.filter.allFiles"},
    {"a card from the list", "flashcards.detail.edit"},
    // A figure's card is not edited as text: its one control is the way back.
    {"a figure's card from its file", "flashcards.detail.back"},
    {"a card saved with no extras", "flashcards.detail.edit"},
    {"the share sheet", "flashcards.share.shareLink"},
    {"a tile's cards", "flashcards.list.rows"},
    {"the flashcards generation sheet", "generation.row.scope"},
    {"the add-cards sheet", "flashcards.addCards.newCard"},
    {"the card editor", "flashcards.detail.draft.question"},
    {"the figure pick screen", "occlusion.search"},
    {"a tile's cards by the keyboard", "flashcards.list.rows"},
    {"the documents of a link", "documents.uploadPDFs"},
    {"the saved exhibits", "exhibits.done"},
    {"a file's sheet", "documents.generate.quiz"},
    {"a file's sections", "bookMap.search"},
    {"image occlusion from a file's sheet", "occlusion.search"},
    {"the study guide sheet", "generation.row.scope"},
    {"the study guides", "studyGuides.generate"},
    {"the documents after the viewer's Back", "documents.file.open.demo-file-hash", nullptr, true},
    {"Import Anki", "flashcards.back"},
    {"a quiz question by keyboard", "quiz.option.q1."},
    {"the Quiz tab the refusal offers", "quiz.list.make"},
    {"documents", "documents.uploadPDFs"},
    {"quizzes", "quiz.list.make"},
    {"the documents place", "documents.uploadPDFs"},
    {"the home's upload preparation", "preparation.toggleSteps"},
    {"the new subject's plan", "plan.viewMastery"},
    {"the chat of a link from the plan", "chat.composer"},
    {"the workspace chat left by a click", "documents.uploadPDFs"},
    {"a quiz link", "quiz.option.q1."},
    {"the upload screen", "upload.choose"},
    {"the dashboard", "dashboard.plan", "dashboard.scroll"},
    {"the plan home", "plan.start."},
    {"the streak sheet", "dashboard.streak.history"},
    {"the plan panel", "dashboard.streak.open"},
    {"a subject that does not exist", "subject.missing.dashboard"},
    {"mastery peek", "plan.mastery.module."},
    {"the plan settings", "subjectSettings.section.1"},
    {"the full mastery", "plan.mastery.module."},
    {"a task's sheet", "plan.taskSheet.start"},
    // The sheet opened on the task, its Skip asked: the question's Keep.
    {"a task's Skip asking first", "plan.taskSheet.keep"},
    {"a section picked in the focus editor", "bookMap"},
    {"a section's sheet", "map.action.quiz"},
    {"a section's date", "qt_calendar_calendarview"},
    {"Add to context over the reading", "chat.picker.pdf."},
    {"the quiz task refused", "plan.taskSheet.instead"},
    {"the bury date sheet", "qt_calendar_calendarview"},
    {"the subject's sections", "bookMap.search"},
    {"a section's sheet in the window", "map.action.quiz"},
    {"a section resumed", "map.action.hold"},
    {"map.hold.bury.1", "map.action.hold"},
    {"a section's finish-by day", "map.action.date"},
    {"a reading at its finish line", "reader.pdf.pages", nullptr, true},
    {"a reading's end with pages jumped past", "reader.pdf.pages", nullptr, true},
    {"the dashboard after a finished reading", "dashboard.plan", "dashboard.scroll"},
    {"the Up next sheet", "dashboard.upNext.start"},
    {"the streak sheet over the plan", "dashboard.streak.history"},
};

// The steps that open a screen or sheet the walk asks no landing of, each with why: one not opened
// to act in, or one whose landing row is still to come.
const std::vector<std::pair<const char*, const char*>> openedNotToActIn = {
    {"a reading left over a follow-up not sent",
     "re-shows the chat about the PDF, opened again to find its draft, whose landing is that step's; then a question before "
     "typing is lost: it lands on its default, Keep Editing, which loses nothing"},
    {"a clean label ticked and unticked", "the occlusion flow opens as the figure pick screen and a figure's board as it opens; the learner's own clicks on the ticks hold the keyboard here"},
    {"a demo switch saved off", "shows the dashboard again on the way to the account settings opened again; the step ends on the learner's own click of a switch"},
    {"a demo switch saved on", "shows the dashboard again on the way to the account settings opened again; the step ends on the learner's own click of a switch"},
    {"a draft across a tab switch",
     "opens chats, each checked to land in its composer as it opens, and Add to context, landed in \"Add to context in the chat\"; the step "
     "ends on the learner's own click of a place tab"},
    {"a file's sections opened by the keyboard", "re-shows the focus editor, landed as the focus editor; the keyboard stays on the arrow the learner pressed"},
    {"a folder deleted by the keyboard", "a delete confirmation, on its Cancel first; the learner Tabs to Delete, then to the notice's dismiss"},
    {"a link over unsaved chat settings", "a question before typing is lost: it lands on its default, Keep Editing, which loses nothing"},
    {"Account Settings left over a name not saved", "a question before typing is lost: it lands on its default, Keep Editing, which loses nothing"},
    {"Back over a question typed in the place's own chat", "a question before typing is lost: it lands on its default, Keep Editing, which loses nothing"},
    {"Quit over unsaved chat settings", "a question before typing is lost: it lands on its default, Keep Editing, which loses nothing"},
    {"Sign Out over unsaved chat settings", "a question before typing is lost: it lands on its default, Keep Editing, which loses nothing"},
    {"a support message sent by the keyboard",
     "re-shows the support conversation, opened again to find the message left in it; the keyboard goes back to the message "
     "field after the send, checked in the step"},
    {"Sign Out over an unsent support message", "a question before typing is lost: it lands on its default, Keep Editing, which loses nothing"},
    {"Sign Out over typing the session kept", "a question before typing is lost: it lands on its default, Keep Editing, which loses nothing"},
    {"< Documents over a Teach request typed into", "a question before typing is lost: it lands on its default, Keep Editing, which loses nothing"},
    {"a peek in a small window", "the exam's summary again, which only shows"},
    {"a peek in the dark", "the exam's summary again, which only shows"},
    {"a rename that failed", "re-shows the rename sheet, landed as the rename sheet; the keyboard stays in the name the learner typed, checked in the step"},
    {"a settings sentence from far down",
     "shows the dashboard again on the way to the account settings; the step ends on the learner's own click of Enable 2FA"},
    {"a skipped task", "the task's sheet it opened went with the skip; where the keyboard goes then is the successor walk's"},
    {"exam peek", "a summary that only shows while the exam has a date: its close is its one control"},
    {"focus peek", "a summary that only shows: its close is its one control"},
    {"the delete confirmation", "a confirmation of a delete that cannot be undone: it stands on its Cancel, the safe choice"},
    {"the demo has no questions to import", "the sheet opens on its refusal with its import off, landed as the quiz generation sheet; the file's sheet lands as a file's sheet"},
    {"the demo switch off, opened again", "shows the dashboard again on the way to the account settings opened again; the step ends on the learner's own click of a switch"},
    {"the demo switch on, opened again", "shows the dashboard again on the way to the account settings opened again; the step ends on the learner's own click of a switch"},
    {"the demo's PDF kept", "a notice: its one OK"},
    {"the new subject's exam date",
     "the subject settings again, landed in \"the subject settings\"; the step ends on the learner's own click of its Plan page"},
    {"the open conversation deleted",
     "a delete question, landing on its default; the step checks the row the keyboard goes on to once the conversation went"},
    {"the documents past Generate by the keyboard", "a place shown again and walked by Tab: the keyboard is where Tab put it"},
    {"the plan home clicked again in the sidebar",
     "re-shows the plan home already on screen, landed in \"the plan home\"; the keyboard stays on the subject's row the learner chose"},
    {"the rating's Undo reached by Shift+Tab",
     "the question before ending with nothing rated, answered before the step, lands on its default; the step checks Shift+Tab's way to Undo"},
    {"the search hits by the keyboard", "the search opens on its field, checked as it opens; the learner Tabs to the hits"},
    {"the settings from the gear",
     "the subject settings again, landed in \"the subject settings\"; the step ends on the learner's own click of its General page"},
    {"today peek", "a summary that only shows: its close is its one control"},
};

// Records each screen or sheet the app opens: a sheet presented, a question or dialog shown as a
// window, a screen pushed onto the window's stack, a place chosen in a subject's workspace, a page
// pushed onto the chat's stack or the plan sheet's.
class OpeningsWatch : public QObject {
public:
    QStringList take() { return std::exchange(opened, {}); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (auto* host = qobject_cast<SorvelSheetHost*>(widget))
            opened << QStringLiteral("the sheet ") + (host->sheet() ? describedWidget(host->sheet()) : describedWidget(host));
        else if (widget->isWindow() && qobject_cast<QDialog*>(widget))
            opened << QStringLiteral("the dialog ") + describedWidget(widget);
        else if (widget->parentWidget() && widget->parentWidget()->objectName() == QLatin1String("app.navigationStack"))
            opened << QStringLiteral("the screen ") + describedWidget(widget);
        // The stacks and the workspace say what becomes current in them; each is followed from its
        // first show.
        if (auto* workspace = qobject_cast<SubjectReviewView*>(widget))
            connect(workspace, &SubjectReviewView::placeChosen, this, &OpeningsWatch::placeChosen, Qt::UniqueConnection);
        else if (auto* chat = qobject_cast<ChatNavigationStack*>(widget))
            connect(chat, &ChatNavigationStack::pushed, this, &OpeningsWatch::pagePushed, Qt::UniqueConnection);
        else if (auto* plan = qobject_cast<PlanSheetView*>(widget))
            connect(plan, &PlanSheetView::pushed, this, &OpeningsWatch::pagePushed, Qt::UniqueConnection);
        return false;
    }

private:
    void placeChosen(SubjectTab tab) { opened << QStringLiteral("the place ") + toRaw(tab); }
    void pagePushed(QWidget* page) { opened << QStringLiteral("the page ") + describedWidget(page); }

    QStringList opened;
};

class DemoTourLanding : public DemoTour {
protected:
    void SetUp() override
    {
        DemoTour::SetUp();
        qApp->installEventFilter(&openings);
    }

    void TearDown() override
    {
        qApp->removeEventFilter(&openings);
        DemoTour::TearDown();
    }

    void checkTheStep(const char* step) override
    {
        const QStringList opened = openings.take();
        const auto named = [&](const auto& rows) {
            return std::any_of(std::cbegin(rows), std::cend(rows), [&](const auto& row) {
                if constexpr (std::is_same_v<std::decay_t<decltype(row)>, Landing>)
                    return qstrcmp(row.step, step) == 0;
                else
                    return qstrcmp(row.first, step) == 0;
            });
        };
        if (!opened.isEmpty() && !named(landings) && !named(openedNotToActIn))
            openedWithoutALanding << QString::fromUtf8(step) + QStringLiteral(" (") + opened.join(QLatin1String(", ")) + QLatin1Char(')');
        if (!opened.isEmpty())
            if (const QString wayOut = landedOnTheWayOut(); !wayOut.isEmpty())
                landedOnAWayOut << QString::fromUtf8(step) + QStringLiteral(": ") + wayOut;
        for (const Landing& landing : landings) {
            if (qstrcmp(landing.step, step) != 0)
                continue;
            reached.insert(QString::fromUtf8(step));
            const QString expected = QString::fromUtf8(landing.control);
            const auto landed = [&] {
                const QWidget* focus = QApplication::focusWidget();
                return focus && (expected.endsWith(QLatin1Char('.')) || expected.endsWith(QLatin1Char('-'))
                                     ? focus->objectName().contains(expected)
                                     : focus->objectName() == expected);
            };
            // Until nothing is pending: a sheet's read, a page that loads.
            EXPECT_TRUE(processEventsUntil(landed, std::chrono::seconds(30)))
                << step << ": the keyboard is on "
                << (QApplication::focusWidget() ? describedWidget(QApplication::focusWidget()).toStdString() : std::string("nothing"))
                << ", not " << landing.control;
            // A name offered to be changed is chosen whole, so typing replaces it.
            if (auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget()); field && expected.contains(QLatin1String("rename")))
                EXPECT_EQ(field->selectedText(), field->text()) << step;
            if (!landing.keepsPlace && !scrolledByHand)
                EXPECT_EQ(scrolledPages(QApplication::focusWidget(), landing.page), QStringList{})
                    << step << ": the screen opened scrolled past its top";
        }
    }

    // The sheet in front keeps the keyboard on its Done or Close while it offers a control that stays
    // in it: that button's name, else nothing.
    static QString landedOnTheWayOut()
    {
        auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
        SorvelSheetHost* host = button ? SorvelSheetHost::containing(button) : nullptr;
        if (!host || !host->sheet() || !QStringList{"Done", "Close"}.contains(button->text().remove(QLatin1Char('&'))))
            return {};
        const QList<QWidget*> controls = host->sheet()->findChildren<QWidget*>();
        const bool offersMore = std::any_of(controls.cbegin(), controls.cend(), [&](const QWidget* control) {
            return control != button && control->isVisible() && control->isEnabled()
                && (control->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !KeyboardConventions::inNavigation(control);
        });
        return offersMore ? button->objectName() : QString();
    }

    // The pages around `control`, and the one named `page`, that show no longer their top: each
    // one's name and how far down it is.
    QStringList scrolledPages(QWidget* control, const char* page) const
    {
        QList<QScrollArea*> pages;
        for (QWidget* up = control ? control->parentWidget() : nullptr; up; up = up->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(up); area && area->widget() && area->widget()->isAncestorOf(control))
                pages << area;
        if (page)
            if (auto* named = shown<QScrollArea>(QString::fromLatin1(page)))
                pages << named;
        QStringList scrolled;
        for (QScrollArea* area : pages)
            if (area->verticalScrollBar()->value() > 0)
                scrolled << describedWidget(area) + QStringLiteral(" at %1 of %2").arg(area->verticalScrollBar()->value()).arg(area->verticalScrollBar()->maximum());
        return scrolled;
    }

    OpeningsWatch openings;

public:
    QSet<QString> reached;
    // The steps that opened a screen or sheet to act in with no landing row, and what they opened.
    QStringList openedWithoutALanding;
    // The steps whose sheet kept the keyboard on its way out though it offered more.
    QStringList landedOnAWayOut;

    QStringList unreached() const
    {
        QStringList missed;
        for (const Landing& landing : landings)
            if (!reached.contains(QString::fromUtf8(landing.step)))
                missed << QString::fromUtf8(landing.step);
        return missed;
    }
};

// The same walk with the buttons that open the table's screens pressed by the keyboard: given the
// keyboard as Tab would, then Space.
class DemoTourLandingByKeyboard : public DemoTourLanding {
protected:
    static bool opensALanding(const QString& name)
    {
        static const QStringList openers = {"plan.start.", "plan.focus.add", "reader.markDone", "dashboard.newSubject",
                                            "nav.newSubject", "documents.newNote", "map.action.read", "quiz.list.start",
                                            "flashcards.list.add", "dashboard.upNext.", "occlusion.leave.discard"};
        // The figures' summary's Done, which leaves it for the screen under it; the subject's gear,
        // the chat's conversations, its question about a PDF and the settings' way to support.
        static const QStringList exactly = {"occlusion.done", "subject.settings", "chat.history", "reader.tool.ask",
                                            "settings.talkToSupport"};
        if (exactly.contains(name))
            return true;
        return std::any_of(openers.cbegin(), openers.cend(), [&](const QString& opener) { return name.startsWith(opener); });
    }

    void clickAt(QWidget* window, QWidget* widget, QPoint at) override
    {
        auto* button = qobject_cast<QAbstractButton*>(widget);
        if (button && opensALanding(button->objectName()) && (button->focusPolicy() & Qt::TabFocus) && !button->isCheckable()
            && !QApplication::activePopupWidget()) {
            button->setFocus(Qt::TabFocusReason);
            waitUntilSettled();
            if (button->hasFocus()) {
                QTest::keyClick(window->windowHandle(), Qt::Key_Space);
                ++pressed;
                return;
            }
        }
        DemoTourLanding::clickAt(window, widget, at);
    }

public:
    int pressed = 0;
};

// The landing walk in the window at its smallest, 1080 by 720, where most screens scroll: each
// still opens at its top with the keyboard where the learner acts.
class DemoTourLandingSmallWindow : public DemoTourLanding {
protected:
    void SetUp() override
    {
        DemoTourLanding::SetUp();
        QMenuBar bar;
        bar.addMenu(QStringLiteral("Sorvel"));
        tourSize = QSize(1080, 720 - bar.sizeHint().height());
    }
};

} // namespace

TEST_F(DemoTourLandingSmallWindow, EveryScreenOpensAtItsTopWithTheKeyboardWhereTheLearnerActsAt1080By720)
{
    walkEveryScreen();
    if (!HasFatalFailure())
        EXPECT_EQ(unreached(), QStringList{}) << "steps of the landing table the walk no longer meets";
    if (!HasFatalFailure())
        EXPECT_TRUE(openedWithoutALanding.isEmpty())
            << "steps that open a screen or sheet with no landing row:\n" << openedWithoutALanding.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(landedOnAWayOut, QStringList{}) << "sheets that open on their Done or Close";
}

TEST_F(DemoTourLanding, EveryScreenOpenedByTheMouseLandsTheKeyboardWhereTheLearnerActs)
{
    walkEveryScreen();
    if (!HasFatalFailure())
        EXPECT_EQ(unreached(), QStringList{}) << "steps of the landing table the walk no longer meets";
    if (!HasFatalFailure())
        EXPECT_TRUE(openedWithoutALanding.isEmpty())
            << "steps that open a screen or sheet with no landing row:\n" << openedWithoutALanding.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(landedOnAWayOut, QStringList{}) << "sheets that open on their Done or Close";
}

TEST_F(DemoTourLandingByKeyboard, EveryScreenOpenedByTheKeyboardLandsTheKeyboardWhereTheLearnerActs)
{
    walkEveryScreen();
    if (!HasFatalFailure())
        EXPECT_EQ(unreached(), QStringList{}) << "steps of the landing table the walk no longer meets";
    if (!HasFatalFailure())
        EXPECT_TRUE(openedWithoutALanding.isEmpty())
            << "steps that open a screen or sheet with no landing row:\n" << openedWithoutALanding.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(landedOnAWayOut, QStringList{}) << "sheets that open on their Done or Close";
    EXPECT_GE(pressed, 5) << "the walk pressed hardly any opener by the keyboard";
}

namespace {

// Each arrow on each goal card keeps the keyboard on the cards (it moves the choice along them, as
// in a radio group): Qt's button took one for Tab, so Up on the first card went to "Sign out",
// which signs out unasked.
QStringList arrowsLeavingTheCards(const QList<OnboardingChoiceCard*>& cards, const std::function<void(Qt::Key)>& press)
{
    QStringList left;
    for (OnboardingChoiceCard* card : cards)
        for (const Qt::Key key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right}) {
            card->setFocus(Qt::TabFocusReason);
            press(key);
            if (!cards.contains(qobject_cast<OnboardingChoiceCard*>(QApplication::focusWidget())))
                left << QKeySequence(key).toString() + QStringLiteral(" on ") + card->text() + QStringLiteral(" went to ")
                            + (QApplication::focusWidget() ? describedWidget(QApplication::focusWidget()) : QStringLiteral("nothing"));
        }
    return left;
}

} // namespace

// "No PDF yet" by the keyboard: the goal step opens on the goal chosen; the three goal cards are one
// Tab stop, entered on the goal chosen, whose arrows move the choice; Space on each keeps the
// keyboard there, and never reaches "Sign out"; nor does an arrow.
TEST_F(DemoOnboardingTour, TheGoalStepByTheKeyboardStaysOnItsCards)
{
    enterOnboarding();
    auto* noPdf = waitFor<QAbstractButton>(QStringLiteral("onboarding.materials.noPdf"));
    ASSERT_NE(noPdf, nullptr);
    clock->advance(std::chrono::seconds(1));
    noPdf->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Space);
    auto* track = waitFor<TrackStepView>(QStringLiteral("onboarding.track"));
    ASSERT_NE(track, nullptr);
    const QList<OnboardingChoiceCard*> cards = track->trackChips()->chips();
    ASSERT_EQ(cards.size(), 3);
    EXPECT_TRUE(processEventsUntil([&] { return QApplication::focusWidget() == cards[1]; }, std::chrono::seconds(30)))
        << "the step opened with the keyboard on " << focusName().toStdString();
    checkStep("the goal step by the keyboard");

    waitFor<QAbstractButton>(QStringLiteral("onboarding.signOut"))->setFocus(Qt::TabFocusReason);
    QList<QWidget*> stops;
    for (int tab = 0; tab < 6 && !stops.contains(cards[1]); ++tab) {
        press(Qt::Key_Tab);
        stops << QApplication::focusWidget();
    }
    EXPECT_TRUE(stops.contains(cards[1]) && !stops.contains(cards[0]))
        << "Tab does not come in on the goal chosen; it reached " << focusName().toStdString();
    press(Qt::Key_Tab);
    EXPECT_FALSE(cards.contains(qobject_cast<OnboardingChoiceCard*>(QApplication::focusWidget())))
        << "the goal cards are a Tab stop each";
    cards[1]->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), cards[2]);
    EXPECT_TRUE(cards[2]->isChecked()) << "an arrow from the goal chosen did not choose the one it reached";
    for (OnboardingChoiceCard* card : {cards[0], cards[2], cards[1]}) {
        SCOPED_TRACE(card->text().toStdString());
        card->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Space);
        press(Qt::Key_Space);
        ASSERT_NE(shown(QStringLiteral("onboarding.track")), nullptr) << "Space left the goal step";
        EXPECT_EQ(QApplication::focusWidget(), card) << "the keyboard is on " << focusName().toStdString();
        EXPECT_TRUE(card->isChecked());
    }
    EXPECT_EQ(arrowsLeavingTheCards(cards, [&](Qt::Key key) { press(key); }), QStringList{});
    checkStep("the goal cards by the keyboard");
}

namespace {

// The keyboard, successor and news walks again with every read of the demo answering after a pause
// of its own drawn from a seed (0 to 1,000 ms), so reads end in another order than they began: where
// the keyboard lands and what a step shows must follow what the learner did, whichever read ends
// first. Three seeds, each a different order.
template <class Walk>
class ShuffledReads : public Walk, public ::testing::WithParamInterface<quint64> {
public:
    ShuffledReads() { this->launchArguments << QStringLiteral("-ui-testing-read-shuffle=%1").arg(this->GetParam()); }
};

class DemoTourKeyboardShuffledReads : public ShuffledReads<DemoTourKeyboard> {};
class DemoTourSuccessorShuffledReads : public ShuffledReads<DemoTourSuccessor> {};
class DemoTourNewsShuffledReads : public ShuffledReads<DemoTourNews> {};

const quint64 readOrderSeeds[] = {3, 1729, 65537};

std::string seedName(const ::testing::TestParamInfo<quint64>& info) { return "Seed" + std::to_string(info.param); }

} // namespace

TEST_P(DemoTourKeyboardShuffledReads, EveryStepAnswersTheKeyboardWhicheverReadEndsFirst)
{
    SKIP_TIMED_WALK_UNDER_SANITIZERS();
    startIn(Theme::Appearance::light);
    walkEveryScreen();
}

TEST_P(DemoTourSuccessorShuffledReads, EveryTransientLeavesTheKeyboardOnItsSuccessorWhicheverReadEndsFirst)
{
    SKIP_TIMED_WALK_UNDER_SANITIZERS();
    walkEveryScreen();
    EXPECT_GT(checked, 20) << "the walk's transients held the keyboard as they went";
}

TEST_P(DemoTourNewsShuffledReads, NewsLeavesTheKeyboardAsItWasWhicheverReadEndsFirst)
{
    SKIP_TIMED_WALK_UNDER_SANITIZERS();
    walkEveryScreen();
    EXPECT_GE(checked, 10) << "the walk met lists";
}

INSTANTIATE_TEST_SUITE_P(ReadOrders, DemoTourKeyboardShuffledReads, ::testing::ValuesIn(readOrderSeeds), seedName);
INSTANTIATE_TEST_SUITE_P(ReadOrders, DemoTourSuccessorShuffledReads, ::testing::ValuesIn(readOrderSeeds), seedName);
INSTANTIATE_TEST_SUITE_P(ReadOrders, DemoTourNewsShuffledReads, ::testing::ValuesIn(readOrderSeeds), seedName);
