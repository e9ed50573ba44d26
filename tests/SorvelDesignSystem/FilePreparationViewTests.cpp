// The preparation card offscreen: the stage bar's pixels, the list form with its steps and
// retries, the book map once a file has a first look (Ready now, "Open book", contents rows) and
// the spoken status changes.
#include "DesignSystemTesting.h"

#include "SorvelDesignSystem/Accessibility/Announcer.h"
#include "SorvelDesignSystem/BookMap/SorvelBookMapBrowser.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/FilePreparation/BookMapView.h"
#include "SorvelDesignSystem/FilePreparation/PreparationFileView.h"
#include "SorvelDesignSystem/FilePreparation/SorvelFilePreparationCard.h"
#include "SorvelDesignSystem/FilePreparation/BookMapView.h"
#include "SorvelDesignSystem/FilePreparation/SorvelObjectivesReport.h"
#include "SorvelDesignSystem/FilePreparation/StageBar.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "support/Settle.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>

using namespace sorvel;
using namespace sorvel::testing;
namespace file_preparation_view_tests {

using Kind = MaterialPreparationStep::Kind;
using StepState = MaterialPreparationStep::State;

namespace {

QUuid uuid(int n) { return QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'))); }

MaterialPreparationStep step(Kind kind, StepState state, std::optional<double> done = {}, std::optional<double> total = {})
{
    MaterialPreparationStep s;
    s.kind = kind;
    s.state = state;
    s.done = done;
    s.total = total;
    s.summary = QStringLiteral("waiting");
    return s;
}

SorvelFilePreparationFile reading(int n, double done = 10)
{
    SorvelFilePreparationFile f;
    f.id = uuid(n);
    f.fileName = QStringLiteral("file%1.pdf").arg(n);
    f.status.stage = MaterialPreparationStatus::Stage::processing;
    f.status.steps = {step(Kind::upload, StepState::done, 1, 1), step(Kind::read, StepState::running, done, 100),
                      step(Kind::structure, StepState::queued), step(Kind::search, StepState::queued)};
    return f;
}

SetFileFirstLook look(std::optional<qint64> contentStart, std::optional<qint64> pages)
{
    SetFileFirstLook first;
    first.pageCount = pages;
    first.inspectedPages = 10;
    first.pagesNeedingOcr = 0;
    first.book = SetFileFirstLook::Book{};
    first.book->contentStart = contentStart;
    return first;
}

class FilePreparationViewTest : public DesignSystemTest {
protected:
    void SetUp() override
    {
        DesignSystemTest::SetUp();
        ThemeEnvironment::shared().setClock(clock);
        Announcer::setShared(announcer);
    }
    void TearDown() override
    {
        Announcer::setShared(nullptr);
        DesignSystemTest::TearDown();
    }

    template <class T = QWidget>
    static T* shown(QWidget& root, const QString& name)
    {
        for (T* widget : root.findChildren<T*>(name))
            if (widget->isVisible())
                return widget;
        return nullptr;
    }
    static QStringList shownTexts(QWidget& root)
    {
        QStringList texts;
        for (ThemedText* text : root.findChildren<ThemedText*>())
            if (text->isVisible())
                texts << text->text();
        return texts;
    }
    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    static void click(QWidget* widget)
    {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    std::unique_ptr<SorvelFilePreparationCard> show(SorvelFilePreparationCard::Inputs inputs)
    {
        auto card = std::make_unique<SorvelFilePreparationCard>(std::move(inputs));
        card->resize(640, 900);
        card->show();
        QCoreApplication::processEvents();
        return card;
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<RecordingAnnouncer> announcer = std::make_shared<RecordingAnnouncer>();
    QList<QUuid> retried;
    QList<std::pair<QUuid, qint64>> opened;
};

int filled(const QImage& image, const QColor& color)
{
    int count = 0;
    for (int x = 0; x < image.width(); ++x) {
        const QColor pixel = image.pixelColor(x, 3);
        count += std::abs(pixel.red() - color.red()) <= 8 && std::abs(pixel.green() - color.green()) <= 8 &&
                 std::abs(pixel.blue() - color.blue()) <= 8;
    }
    return count;
}

} // namespace

TEST_F(FilePreparationViewTest, TheStageBarFillsItsFraction)
{
    const QColor tint = Theme::Colors::tint().current();
    struct Case {
        const char* name;
        StageBarValue value;
        QColor color;
        int pixels;
    } cases[] = {
        {"a sliver is one dot", {.fraction = 0.001}, tint, 6},
        {"half", {.fraction = 0.5}, tint, 150},
        {"nothing at 0", {.fraction = 0.0}, tint, 0},
        {"failed wins over finalizing", {.fraction = 0.5, .finalizing = true, .failed = true}, Theme::Colors::danger().current(), 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StageBar bar(c.value);
        bar.resize(300, 6);
        const int count = filled(render(bar), c.color);
        EXPECT_NEAR(count, c.pixels, 2);
    }
    ThemeEnvironment::shared().setReduceMotion(true);
    StageBar still({});
    still.resize(300, 6);
    still.show();
    const QImage drawn = render(still);
    const QColor band = over(Theme::Colors::tint().opacity(0.6).current(), Theme::Colors::track().current());
    EXPECT_NEAR(filled(drawn, band), 90, 3) << "a still segment 30 % wide";
    EXPECT_TRUE(near(drawn.pixelColor(2, 3), band, 8)) << "at the leading edge";
}

TEST_F(FilePreparationViewTest, TheListFormShowsEveryFileAndItsSteps)
{
    SorvelFilePreparationFile failed = reading(2);
    failed.status.failed = true;
    failed.status.steps[1].state = StepState::failed;
    failed.canRetryIndexing = true;
    auto card = show({.files = {reading(1), failed, reading(3)},
                      .onRetryIndexing = [&](const QUuid& id) { retried << id; },
                      .bookMap = SorvelBookMapActions{.addsToExistingPlan = true}});
    EXPECT_FALSE(card->showsBookMap());
    EXPECT_TRUE(shownTexts(*card).contains("3 files · 1 stopped · 2 reading"));
    EXPECT_EQ(card->findChildren<PreparationFileView*>().size(), 3);

    click(shown(*card->row(uuid(2)), "preparation.retry"));
    EXPECT_EQ(retried, QList<QUuid>{uuid(2)});

    PreparationFileView* row = card->row(uuid(1));
    click(shown(*row, "preparation.toggleSteps"));
    EXPECT_TRUE(row->showsSteps());
    EXPECT_NE(shown(*row, "preparation.card.read"), nullptr) << "the running step opens its card";
    EXPECT_EQ(shown(*row, "preparation.card.structure"), nullptr);
    EXPECT_EQ(qobject_cast<SorvelButton*>(shown(*row, "preparation.toggleSteps"))->text(), "Hide steps");
    // The keyboard reaches the toggle too.
    auto* toggle = shown(*row, "preparation.toggleSteps");
    toggle->setFocus();
    QTest::keyClick(toggle, Qt::Key_Space);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(row->showsSteps());

    // A newer status of the same file keeps its row and the bar's peak.
    SorvelFilePreparationFile slower = reading(1, 5);
    card->setFiles({slower, failed, reading(3)}, std::nullopt, SorvelBookMapActions{.addsToExistingPlan = true});
        settle();
    EXPECT_EQ(card->row(uuid(1)), row);
    EXPECT_DOUBLE_EQ(row->displayedFraction(), 0.08);
}

// A redraw of the same files (every poll of the preparation) never leaves the card short for a
// moment: the column scrolling around it would lose its place each time.
// A name far wider than the page, with no space to break at, breaks where it must and ends in "…":
// the card stays as narrow as its page, which a name on one line held wider than the window.
TEST_F(FilePreparationViewTest, ALongFileNameLetsTheCardBeAsNarrowAsItsPage)
{
    SorvelFilePreparationFile file = reading(1);
    file.fileName = QStringLiteral("Campbell_Biology_12th_Edition_Chapter_03_Cell_Structure_and_Function_Lecture_Slides_Final_Revised_v2.pdf");
    auto card = show({.files = {file}});
    EXPECT_LT(card->minimumSizeHint().width(), 480) << "the file's name holds the card wide";
    card->resize(480, 900);
    settle();
    auto* name = shown<ThemedText>(*card, QStringLiteral("preparation.fileName"));
    ASSERT_NE(name, nullptr);
    EXPECT_LE(name->mapTo(card.get(), QPoint(name->width(), 0)).x(), card->width()) << "the name runs past the card";
    EXPECT_TRUE(name->isCut()) << "the name ends in an ellipsis";
}

TEST_F(FilePreparationViewTest, ARedrawKeepsTheCardsHeightAtEveryMoment)
{
    const QList<SorvelFilePreparationFile> files{reading(1), reading(2), reading(3), reading(4)};
    auto card = show({.files = files, .bookMap = SorvelBookMapActions{.addsToExistingPlan = true}});
    settle();
    const int height = card->sizeHint().height();
    const int rowHeight = card->row(uuid(2))->sizeHint().height();
    ASSERT_GT(height, 4 * rowHeight - 1);
    card->setFiles(files, std::nullopt, SorvelBookMapActions{.addsToExistingPlan = true});
    // Measured before the event loop runs again, as a layout request of the column may.
    EXPECT_EQ(card->row(uuid(2))->sizeHint().height(), rowHeight);
    EXPECT_EQ(card->sizeHint().height(), height);
    settle();
    EXPECT_EQ(card->sizeHint().height(), height);
}

// A file's transfer ends while the learner reads its row: "Cancel transfer" goes and the
// objectives' (still empty) preview comes, and the steps' toggle stays where it stood.
TEST_F(FilePreparationViewTest, TheStepsToggleStaysPutWhenTheTransferEnds)
{
    bool transferring = true;
    SorvelFilePreparationFile sending = reading(1);
    sending.status.steps = {step(Kind::upload, StepState::running, 3, 10), step(Kind::read, StepState::queued)};
    SorvelFilePreparationFile arrived = reading(1);
    arrived.status.steps = {step(Kind::upload, StepState::done, 10, 10), step(Kind::read, StepState::queued)};
    const SorvelBookMapActions actions{.addsToExistingPlan = true};
    // At its own height, as in a page's column.
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    auto* card = new SorvelFilePreparationCard({
        .files = {sending},
        .accessory = [&](const SorvelFilePreparationFile&) -> QWidget* {
            return transferring ? new SorvelButton(QStringLiteral("Cancel transfer"), SorvelSecondaryButtonStyle{}) : nullptr;
        },
        .objectives = [&](const SorvelFilePreparationFile&, SorvelObjectivesReport&) -> QWidget* {
            return transferring ? nullptr : new QWidget;
        },
        .bookMap = actions,
    });
    column->addWidget(card);
    column->addStretch(1);
    page.resize(640, 900);
    page.show();
    settle();
    const auto toggleTop = [&] {
        QWidget* toggle = shown(page, QStringLiteral("preparation.toggleSteps"));
        return toggle ? toggle->mapTo(&page, QPoint()).y() : -1;
    };
    const int before = toggleTop();
    ASSERT_GT(before, 0);
    transferring = false;
    card->setFiles({arrived}, std::nullopt, actions);
    settle();
    EXPECT_NEAR(toggleTop(), before, 1);
    EXPECT_EQ(shown(page, QStringLiteral("preparation.toggleSteps"))->height(), 44);
}

// The steps' toggle keeps the keyboard as the row is drawn again: opened or closed by a click it
// keeps it unringed, by Space ringed, and a newer status of the file leaves it there, whatever the
// objectives view above it holds.
TEST_F(FilePreparationViewTest, TheStepsToggleKeepsTheKeyboardAsTheRowIsDrawnAgain)
{
    SorvelFilePreparationFile file = reading(1);
    file.status.steps.append(step(Kind::objectives, StepState::done));
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    auto* card = new SorvelFilePreparationCard({
        .files = {file},
        // Its written objectives make the objectives step, among the steps, a control of its own.
        .objectives = [&](const SorvelFilePreparationFile&, SorvelObjectivesReport& report) -> QWidget* {
            report.report(report.join(), SorvelObjectivesPhase::published, std::nullopt);
            auto* view = new QWidget;
            auto* line = new QVBoxLayout(view);
            auto* row = new SorvelButton(QStringLiteral("Objectives"), SorvelSecondaryButtonStyle{});
            row->setObjectName(QStringLiteral("objectives.row"));
            line->addWidget(row);
            return view;
        },
    });
    column->addWidget(card);
    column->addStretch(1);
    page.resize(640, 900);
    page.show();
    QApplication::setActiveWindow(&page);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    settle();
    const auto toggle = [&] { return shown(page, QStringLiteral("preparation.toggleSteps")); };
    const auto onToggle = [&] { return QApplication::focusWidget() && QApplication::focusWidget() == toggle(); };
    ASSERT_TRUE(toggle());

    QTest::mouseClick(toggle(), Qt::LeftButton);
    settle();
    ASSERT_TRUE(card->row(uuid(1))->showsSteps());
    EXPECT_TRUE(onToggle()) << "on " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
    EXPECT_EQ(KeyboardConventions::ringedControl(), nullptr) << "a ring after a click";

    QTest::keyClick(toggle(), Qt::Key_Space);
    settle();
    ASSERT_FALSE(card->row(uuid(1))->showsSteps());
    EXPECT_TRUE(onToggle()) << "on " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
    EXPECT_TRUE(KeyboardConventions::hasRing(toggle()));

    SorvelFilePreparationFile further = reading(1, 40);
    further.status.steps.append(step(Kind::objectives, StepState::done));
    card->setFiles({further}, std::nullopt, SorvelBookMapActions{});
    settle();
    EXPECT_TRUE(onToggle()) << "on " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
    EXPECT_TRUE(KeyboardConventions::hasRing(toggle()));
}

// The same for the book map form a file's first look switches to: its view measured nothing for a
// turn after each redraw, so a documents list above it jumped on every poll of the preparation.
TEST_F(FilePreparationViewTest, ABookMapRedrawKeepsItsHeightAtEveryMoment)
{
    SorvelFilePreparationFile looked = reading(1);
    looked.firstLook = look(0, 300);
    const SorvelBookMapActions actions{.addsToExistingPlan = true};
    auto card = show({.files = {looked}, .bookMap = actions});
    settle();
    auto* map = card->findChild<BookMapView*>();
    ASSERT_TRUE(map);
    const int height = map->sizeHint().height();
    ASSERT_GT(height, 0);
    card->setFiles({looked}, std::nullopt, actions);
    EXPECT_EQ(map->sizeHint().height(), height) << "measured before the event loop runs again";
    settle();
    EXPECT_EQ(map->sizeHint().height(), height);
}

TEST_F(FilePreparationViewTest, AFirstLookSwitchesToTheBookMapAndOpensTheReader)
{
    SorvelBookMapActions actions{.addsToExistingPlan = true,
                                 .openReader = [&](const QUuid& id, qint64 page) { opened << std::pair(id, page); },
                                 .startQuiz = [&](const QUuid& id) { retried << id; },
                                 .later = [&] { retried << QUuid(); }};
    auto card = show({.files = {reading(1)}, .bookMap = actions});
    ASSERT_FALSE(card->showsBookMap());

    struct Case {
        const char* name;
        std::optional<qint64> contentStart;
        std::optional<qint64> pages;
        qint64 opens;
    } cases[] = {
        {"start 12", 12, 300, 12}, {"400 of 300", 400, 300, 299}, {"before the start", -3, 300, 0},
        {"no start", std::nullopt, 300, 0}, {"50 without a count", 50, std::nullopt, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SorvelFilePreparationFile looked = reading(1);
        looked.firstLook = look(c.contentStart, c.pages);
        card->setFiles({looked}, std::nullopt, actions);
        settle();
        ASSERT_TRUE(card->showsBookMap());
        opened.clear();
        click(shown(*card, "bookMap.openBook"));
        EXPECT_EQ(opened, (QList<std::pair<QUuid, qint64>>{{uuid(1), c.opens}}));
    }

    // Ready now: one file's first quiz starts from its card; Later puts it off.
    SorvelFilePreparationFile quizzed = reading(1);
    quizzed.firstLook = look(0, 300);
    quizzed.firstQuiz = SorvelFirstQuiz{"Cells", 4, std::pair<qint64, qint64>(4, 9)};
    card->setFiles({quizzed}, std::nullopt, actions);
        settle();
    EXPECT_TRUE(shownTexts(*card).contains("Your first quiz covers PDF pp. 5–10"));
    retried.clear();
    click(shown(*card, "readyNow.start"));
    click(shown(*card, "readyNow.later"));
    EXPECT_EQ(retried, (QList<QUuid>{uuid(1), QUuid()}));
    opened.clear();
    click(shown(*card, "bookMap.openQuizPages"));
    EXPECT_EQ(opened, (QList<std::pair<QUuid, qint64>>{{uuid(1), 4}}));
}

TEST_F(FilePreparationViewTest, ContentsRowsOpenTheirPage)
{
    SorvelFilePreparationFile f = reading(1);
    f.firstLook = look(0, 300);
    QList<SetFileFirstLook::Row> rows;
    for (int i = 0; i < 2; ++i) {
        rows.append({.title = QStringLiteral("Chapter %1").arg(i + 1), .printedPage = 1 + 20 * i, .level = 1, .pdfPage = 10 + 20 * i});
        rows.append({.title = QStringLiteral("Section %1.1").arg(i + 1), .printedPage = 3 + 20 * i, .level = 2, .pdfPage = 12 + 20 * i});
    }
    f.firstLook->book->rows = rows;
    auto card = show({.files = {f},
                      .bookMap = SorvelBookMapActions{.addsToExistingPlan = true,
                                                      .openReader = [&](const QUuid& id, qint64 page) { opened << std::pair(id, page); }}});
    auto* browser = card->findChild<SorvelBookMapBrowser*>();
    ASSERT_NE(browser, nullptr);
    const BookMapFile& mapped = browser->map().files.value(0);
    ASSERT_FALSE(mapped.chapters.isEmpty());
    ASSERT_FALSE(mapped.chapters.value(0).rows.isEmpty());
    const BookMapRow row = mapped.chapters.value(0).rows.value(0);
    ASSERT_TRUE(row.pageStart);
    browser->openRow(row.id);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].first, uuid(1));
    EXPECT_EQ(opened[0].second, row.pageStart.value_or(-1));
}

// The keyboard on a control of the book map stays there as the map is drawn again (a file's line
// opened by Space, the clock's tick, the same files polled again, another file coming), and goes to
// the control in its place when its part changes or its file goes.
TEST_F(FilePreparationViewTest, TheBookMapKeepsTheKeyboardOnWhatStaysAndHandsOnWhatGoes)
{
    const auto looked = [](int n) {
        SorvelFilePreparationFile file = reading(n);
        file.firstLook = look(0, 300);
        return file;
    };
    SorvelFilePreparationFile quizzed = looked(1);
    quizzed.firstQuiz = SorvelFirstQuiz{"Cells", 4, std::pair<qint64, qint64>(4, 9)};
    SorvelFilePreparationFile stalled = looked(1);
    stalled.status.staleMinutes = 5;
    SorvelFilePreparationFile stalledLonger = stalled;
    stalledLonger.status.staleMinutes = 6;
    const QList<SorvelFilePreparationFile> three{looked(1), looked(2), looked(3)};
    struct Case {
        const char* name;
        QList<SorvelFilePreparationFile> files;
        // The control the keyboard is put on, by its name and, for a file's line, its file.
        QString on;
        QString onFile;
        // What draws the map again: a key pressed on the control, the clock's tick, or these files.
        std::optional<Qt::Key> key;
        bool ticks;
        QList<SorvelFilePreparationFile> then;
        // Where the keyboard lands, and whether that is the very control it was put on.
        QString lands;
        QString landsFile;
        bool kept;
    };
    const QList<Case> cases = {
        {"a file's line opened by Space", three, "upload.preparation.file", "file2.pdf", Qt::Key_Space, false, {},
         "upload.preparation.file", "file2.pdf", true},
        {"Start quiz as the clock ticks", {quizzed}, "readyNow.start", {}, std::nullopt, true, {}, "readyNow.start", {}, true},
        {"Open book as the same file is polled again", {quizzed}, "bookMap.openBook", {}, std::nullopt, false, {quizzed},
         "bookMap.openBook", {}, true},
        {"a file's line as another file comes", {looked(1), looked(2)}, "upload.preparation.file", "file2.pdf", std::nullopt,
         false, three, "upload.preparation.file", "file2.pdf", true},
        {"Retry as its file's status changes", {stalled}, "bookMap.retry", {}, std::nullopt, false, {stalledLonger},
         "bookMap.retry", {}, false},
        {"a file's line whose file goes", three, "upload.preparation.file", "file2.pdf", std::nullopt, false,
         {looked(1), looked(3)}, "upload.preparation.file", "file3.pdf", false},
    };
    const SorvelBookMapActions actions{.addsToExistingPlan = true, .openReader = [](const QUuid&, qint64) {},
                                       .startQuiz = [](const QUuid&) {}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto card = show({.files = c.files, .onRetryIndexing = [](const QUuid&) {}, .bookMap = actions});
        QApplication::setActiveWindow(card.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(card.get()));
        settleOrFail();
        ASSERT_TRUE(card->showsBookMap());
        const auto control = [&](const QString& name, const QString& file) -> QWidget* {
            for (QWidget* widget : card->findChildren<QWidget*>(name))
                if (widget->isVisible() && widget->focusPolicy() != Qt::NoFocus && (file.isEmpty() || widget->accessibleName() == file))
                    return widget;
            return nullptr;
        };
        const QPointer<QWidget> on = control(c.on, c.onFile);
        ASSERT_NE(on, nullptr);
        on->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), on.data());

        if (c.key)
            QTest::keyClick(on, *c.key);
        if (c.ticks) {
            // The map draws itself again on the tick, then waits for the next one.
            ASSERT_TRUE(clock->waitForSleepers(1)) << "no tick waits";
            const qsizetype sleeps = clock->requestedSleeps().size();
            clock->advance(std::chrono::seconds(10));
            ASSERT_TRUE(processEventsUntil([&] { return clock->requestedSleeps().size() > sleeps; })) << "the tick never came";
        }
        if (!c.then.isEmpty())
            card->setFiles(c.then, std::nullopt, actions);
        settleOrFail();
        QWidget* lands = control(c.lands, c.landsFile);
        ASSERT_NE(lands, nullptr);
        EXPECT_EQ(QApplication::focusWidget(), lands)
            << "the keyboard is on "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
        if (c.kept) {
            EXPECT_EQ(lands, on.data()) << "the control the keyboard was on was made again";
        }
        if (c.key) {
            EXPECT_EQ(lands->accessibleDescription(), "expanded");
        }
    }
}

TEST_F(FilePreparationViewTest, StatusChangesAreSpokenButNotTheFirstOnes)
{
    SorvelFilePreparationFile f = reading(1, 10);
    f.firstLook = look(0, 100);
    SorvelFilePreparationFile other = reading(2, 1);
    other.firstLook = look(0, 100);
    const SorvelBookMapActions actions{.addsToExistingPlan = true, .quizzesHidden = true};
    auto card = show({.files = {f, other}, .bookMap = actions});
    ASSERT_TRUE(card->showsBookMap());
    EXPECT_TRUE(announcer->announcements.isEmpty());
    clock->advance(std::chrono::seconds(16));
    f.status.steps[1].done = 40;
    card->setFiles({f, other}, std::nullopt, actions);
        settle();
    EXPECT_EQ(announcer->announcements, QStringList{"file1.pdf: 40 of 100 pages read"});
    // Within 15 s a change waits, and is said once the gap has passed.
    f.status.steps[1].done = 50;
    card->setFiles({f, other}, std::nullopt, actions);
        settle();
    EXPECT_EQ(announcer->announcements.size(), 1);
    // The waiting change and the map's tick both wait on the clock before it moves, or a wait begun
    // after it moved would never end.
    ASSERT_TRUE(clock->waitForSleepers(2));
    clock->advance(std::chrono::seconds(15));
    EXPECT_TRUE(processEventsUntil([&] { return announcer->announcements.size() == 2; }));
    EXPECT_EQ(announcer->announcements.value(1), "file1.pdf: 50 of 100 pages read");
}

}  // namespace file_preparation_view_tests
