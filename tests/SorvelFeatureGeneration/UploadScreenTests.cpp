// The upload screens offscreen: the chapter map's phrases and layout, the objectives preview's
// polling and announcements, and the upload screen driven by mouse and keys.
#include "UploadFakes.h"

#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Accessibility/Announcer.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/FilePreparation/PreparationFileView.h"
#include "SorvelDesignSystem/FilePreparation/SorvelObjectivesReport.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Cancellation.h"
#include "SorvelFeatureGeneration/Upload/UploadChapterMapView.h"
#include "SorvelDesignSystem/Support/UploadFileChooser.h"
#include "SorvelFeatureGeneration/Upload/UploadObjectivePreviewView.h"
#include "SorvelFeatureGeneration/Upload/UploadPreparationCard.h"
#include "SorvelFeatureGeneration/Upload/UploadSavedSession.h"
#include "SorvelDesignSystem/FilePreparation/SorvelFilePreparationCard.h"
#include "SorvelFeatureGeneration/Upload/UploadView.h"
#include "support/QtFileDialogDriver.h"
#include "support/Settle.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <QVBoxLayout>
#include <atomic>
#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;
namespace upload_screen_tests {

using ::testing::_;
using ::testing::Invoke;
using Section = UploadObjectivePreview::Section;
using State = UploadObjectivePreview::State;

namespace {

const QString S1 = QStringLiteral("s1");

// Builds a section that is still being written unless told otherwise. The objectives are copies of
// one text, since the tests look at how many there are and not at what they say.
Section section(const QString& id, qint64 start, qint64 end, Section::Status status = Section::Status::processing, int objectives = 0)
{
    Section s;
    s.id = id;
    s.title = QStringLiteral("Section ") + id;
    s.startPage = start;
    s.endPage = end;
    s.status = status;
    s.objectives = QList<Section::Objective>(objectives, Section::Objective{QStringLiteral("Explain osmosis")});
    return s;
}

// The file hash is the one PreviewTest's repository answers for. Without a published revision the
// preview counts as unpublished, and the compilation id tells one compilation of the file from the
// next.
UploadObjectivePreview preview(State state, QList<Section> sections, std::optional<QString> published = std::nullopt,
                               std::optional<QString> compilation = QStringLiteral("c1"))
{
    UploadObjectivePreview p;
    p.fileHash = hashOf('a');
    p.state = state;
    p.sections = std::move(sections);
    p.publishedRevisionId = std::move(published);
    p.compilationInputId = std::move(compilation);
    return p;
}

// Finds the first visible descendant with this name, or null. Hidden widgets of the same name are
// passed over, and visibility needs the whole chain of parents shown, so the root must be shown
// first.
template <class T = QWidget>
T* shown(QWidget& root, const QString& name)
{
    for (T* widget : root.findChildren<T*>(name))
        if (widget->isVisible())
            return widget;
    return nullptr;
}

// Runs the event loop a few turns, as handling one event may post another. It does not wait for
// workers or the test's clock; for those the tests use processEventsUntil.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Clicks the middle of a widget and lets the screen react. On null the assertion returns from this
// helper alone, so the calling test records a failure and carries on.
void click(QWidget* widget)
{
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    settle();
}

} // namespace

TEST(ChapterMapPhrases, PagesStatusesAndTheLandedAnnouncement)
{
    // The label on screen and the spoken text are built separately: a dash between pages is
    // written but said as "to", and a range of one page is shown as a single page.
    EXPECT_EQ(UploadChapterMapView::pagesLabel(section("a", 7, 7)), "Page 7");
    EXPECT_EQ(UploadChapterMapView::spokenPages(section("a", 7, 7)), "page 7");
    EXPECT_EQ(UploadChapterMapView::pagesLabel(section("a", 12, 18)), "Pages 12–18");
    EXPECT_EQ(UploadChapterMapView::spokenPages(section("a", 12, 18)), "pages 12 to 18");
    // Page numbers take no thousands separator.
    EXPECT_EQ(UploadChapterMapView::pagesLabel(section("a", 1200, 1201)), "Pages 1200–1201");
    EXPECT_EQ(UploadChapterMapView::spokenStatus(section("a", 1, 1, Section::Status::ready, 4)), "4 objectives");
    EXPECT_EQ(UploadChapterMapView::spokenStatus(section("a", 1, 1, Section::Status::blocked)), "objectives not written");

    // All five sections start out processing, so any other status in the later preview counts as
    // landed.
    const UploadObjectivePreview before = preview(State::processing, {section("a", 1, 2), section("b", 3, 4), section("c", 12, 18),
                                                                      section("d", 20, 21), section("e", 30, 31)});
    // Without an earlier preview there is nothing to compare with, so sections that were done
    // before the screen opened are not announced as new.
    EXPECT_EQ(UploadChapterMapView::landedAnnouncement(std::nullopt, before), std::nullopt) << "the first fetch";
    UploadObjectivePreview after = before;
    // The announced number is the section's place in the list counted from one, so index 2 is said
    // as 3.
    after.sections[2] = section("c", 12, 18, Section::Status::ready, 4);
    EXPECT_EQ(UploadChapterMapView::landedAnnouncement(before, after), "Just written: 3. Section c, 4 objectives");
    // Empty and blocked are also ends of the writing and are announced like ready. The sentence
    // follows the order of the sections, so b comes before c although c was changed first.
    after.sections[1] = section("b", 3, 4, Section::Status::empty);
    after.sections[4] = section("e", 30, 31, Section::Status::blocked);
    EXPECT_EQ(UploadChapterMapView::landedAnnouncement(before, after),
              "Just written: 2. Section b, no objectives; 3. Section c, 4 objectives; 5. Section e, objectives not written");
    EXPECT_EQ(UploadChapterMapView::landedAnnouncement(after, after), std::nullopt) << "already landed";
    UploadObjectivePreview recompiled = after;
    // Another compilation has its own sections, so the two previews are not compared and nothing
    // is said, even where statuses differ.
    recompiled.compilationInputId = QStringLiteral("c2");
    EXPECT_EQ(UploadChapterMapView::landedAnnouncement(before, recompiled), std::nullopt);
}

TEST(ObjectivePreviewRules, PhaseStatusesAndPolling)
{
    using Phase = SorvelObjectivesPhase;
    // The delay follows how far the preview is: 3 seconds while it is processing, 30 once it is
    // ready but has no published revision, and 300 when it is published or empty. A failed load
    // outranks the preview for the phase, which is why the first row has a published one and still
    // reads unavailable.
    struct Case {
        const char* name;
        std::optional<UploadObjectivePreview> preview;
        bool unavailable;
        std::optional<Phase> phase;
        std::optional<QString> detail;
        std::chrono::seconds delay;
    } cases[] = {
        {"unavailable", preview(State::ready, {section("a", 1, 1)}, "r1"), true, Phase::unavailable, "Objective preview unavailable.", std::chrono::seconds(300)},
        {"starting", preview(State::processing, {}), false, Phase::starting, std::nullopt, std::chrono::seconds(3)},
        {"writing", preview(State::processing, {section("a", 1, 1)}), false, Phase::writing, "Writing learning objectives", std::chrono::seconds(3)},
        {"publishing", preview(State::ready, {section("a", 1, 1)}), false, Phase::publishing, "Publishing objectives", std::chrono::seconds(30)},
        {"published", preview(State::ready, {section("a", 1, 1, Section::Status::ready)}, "r1"), false, Phase::published, "Objectives ready",
         std::chrono::seconds(300)},
        {"one blocked of several", preview(State::ready, {section("a", 1, 1), section("b", 2, 2, Section::Status::blocked)}, "r1"), false,
         Phase::attention, "Objectives ready", std::chrono::seconds(300)},
        {"empty", preview(State::empty, {}), false, Phase::empty, "No learning objectives found", std::chrono::seconds(300)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UploadObjectivePreviewView::objectivesPhase(c.preview, c.unavailable), c.phase);
        const auto status = UploadObjectivePreviewView::phaseStatus(c.preview, c.unavailable);
        // Reduced to the detail so that a missing status compares as nullopt, as the starting row
        // expects.
        EXPECT_EQ(status ? std::optional(status->detail) : std::nullopt, c.detail);
        // The preview is dereferenced here, so every row must carry one, the unavailable row
        // included.
        EXPECT_EQ(UploadObjectivePreviewView::pollDelay(*c.preview), c.delay);
    }
}

TEST(ChapterMapLayout, LeadersFromFiveHundredTwentyAndShowAll)
{
    // Nine sections are one more than the map shows before Show all.
    QList<Section> nine;
    for (int i = 1; i <= 9; ++i)
        nine.append(section(QString::number(i), i * 10, i * 10 + 5, Section::Status::ready, 2));
    UploadChapterMapView map({.preview = preview(State::ready, nine, "r1"), .headline = {}, .fileReady = true, .openPages = {}});
    // One pixel short of the width at which the leaders and the column heads appear; 520 below is
    // the first that has them.
    map.resize(519, 900);
    map.show();
    settle();
    EXPECT_FALSE(map.fitsLeaders());
    EXPECT_EQ(shown(map, "upload.chapterMap.columnHead"), nullptr);
    map.resize(520, 900);
    settle();
    EXPECT_TRUE(map.fitsLeaders());
    EXPECT_NE(shown(map, "upload.chapterMap.columnHead"), nullptr);
    EXPECT_NE(shown(map, "upload.chapterMap.leader"), nullptr);

    EXPECT_EQ(shown(map, "upload.chapterMap.section.9"), nullptr) << "eight sections until Show all";
    auto* more = shown<SorvelButton>(map, "upload.chapterMap.showAll");
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->text(), "Show all 9 sections");
    click(more);
    EXPECT_NE(shown(map, "upload.chapterMap.section.9"), nullptr);
    // Looked up again by name instead of through the earlier pointer, because the click may have
    // made the button anew.
    EXPECT_EQ(shown<SorvelButton>(map, "upload.chapterMap.showAll")->text(), "Show fewer");
}

// The table of sections lines up: its head's Section, Pages and Objectives stand over the titles,
// pages and states of every row, whatever a row's number (1 or 10), pages (one page or a range) or
// state (writing, a count, none, not written) measure, at the width the upload's card gives it in a
// 1080 by 720 window.
TEST(ChapterMapLayout, ItsColumnsStartAtOneXDownTheTable)
{
    QList<Section> sections;
    const Section::Status states[] = {Section::Status::processing, Section::Status::ready, Section::Status::empty,
                                      Section::Status::blocked};
    // The remainders mix the rows. Rows 1, 5 and 9 are ready with 12 objectives, 2, 6 and 10
    // empty, 3 and 7 blocked, 4 and 8 processing. Rows 3, 6 and 9 have a single page and the
    // others a range, such as 10 to 115 in row 1. Long and short titles alternate.
    for (int i = 1; i <= 10; ++i) {
        Section each = section(QString::number(i), i * 10, i % 3 == 0 ? i * 10 : i * 10 + 105, states[i % 4], i % 4 == 1 ? 12 : 0);
        each.title = i % 2 ? QStringLiteral("Cells") : QStringLiteral("Membrane transport and signalling");
        sections.append(each);
    }
    UploadChapterMapView map({.preview = preview(State::processing, sections), .headline = {}, .fileReady = true, .openPages = {}});
    map.resize(640, 1400);
    map.show();
    settle();
    // The column heads appear only with the leaders, so without them there would be nothing to
    // line the cells up with.
    ASSERT_TRUE(map.fitsLeaders());
    // Rows 9 and 10 are hidden until Show all is pressed, and row 10 is the one with the wider
    // number.
    if (auto* more = shown<SorvelButton>(map, "upload.chapterMap.showAll"))
        click(more);
    // Positions are taken in the map's coordinates, since heads and cells have different parents
    // and their own x values could not be compared.
    const auto xOf = [&](const QWidget* part) { return part->mapTo(&map, QPoint()).x(); };
    const struct {
        const char* column;
        const char* head;
        const char* cell;
    } columns[] = {
        {"the titles", "upload.chapterMap.columnHead", "upload.chapterMap.title"},
        {"the pages", "upload.chapterMap.columnPages", "upload.chapterMap.pages"},
        {"the states", "upload.chapterMap.columnObjectives", "upload.chapterMap.state"},
    };
    for (const auto& column : columns) {
        SCOPED_TRACE(column.column);
        const QWidget* head = shown(map, QString::fromLatin1(column.head));
        ASSERT_NE(head, nullptr);
        int rows = 0;
        for (int i = 1; i <= 10; ++i) {
            const QWidget* row = shown(map, QStringLiteral("upload.chapterMap.section.") + QString::number(i));
            ASSERT_NE(row, nullptr) << "row " << i;
            // The cells' names repeat in each row, so the search starts from the row and not from
            // the map.
            const QWidget* cell = row->findChild<QWidget*>(QString::fromLatin1(column.cell));
            ASSERT_NE(cell, nullptr) << "row " << i;
            EXPECT_EQ(xOf(cell), xOf(head)) << "row " << i;
            ++rows;
        }
        EXPECT_EQ(rows, 10);
    }
    // The rows' numbers end at one x, so a 10 stands as a 1 does.
    const auto numberEnd = [&](int i) {
        const QWidget* number = shown(map, QStringLiteral("upload.chapterMap.section.") + QString::number(i))
                                    ->findChild<QWidget*>(QStringLiteral("upload.chapterMap.number"));
        // The right edge, not the left: a two-digit number starts further left when both end at
        // the same x.
        return xOf(number) + number->width();
    };
    EXPECT_EQ(numberEnd(1), numberEnd(10));
}

TEST(ChapterMapLayout, ASectionOpensItsObjectivesAndItsFirstPage)
{
    // Optional, because the expected page index is 0 and a plain number could not tell that from a
    // button that never called back.
    std::optional<qint64> opened;
    UploadChapterMapView map({.preview = preview(State::processing, {section("x", 1, 4, Section::Status::ready, 1)}),
                              .headline = {},
                              .fileReady = false,
                              .openPages = [&](qint64 page) { opened = page; }});
    map.resize(600, 600);
    map.show();
    settle();
    // The button for the pages belongs to the section's opened part, so the section is clicked
    // first.
    click(shown(map, "upload.chapterMap.section.x"));
    auto* open = shown<SorvelButton>(map, "upload.chapterMap.open.x");
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->text(), "Open pages 1–4");
    EXPECT_FALSE(open->isEnabled()) << "the PDF opens once it is ready";
    // The preview is the same; what changes is the last argument, which says that the PDF is
    // ready.
    map.setPreview(preview(State::processing, {section("x", 1, 4, Section::Status::ready, 1)}), {}, true);
    settle();
    click(shown(map, "upload.chapterMap.open.x"));
    EXPECT_EQ(opened, 0) << "page 1 is index 0";
}

// The card's sections are keyed parts: a section opened by Space, a newer preview landing its
// objectives and the same preview again leave the keyboard on the section it was on (the one drawn
// again in its place when what it shows changed), ringed.
TEST(ChapterMapLayout, TheKeyboardStaysOnItsSectionAsSectionsOpenAndObjectivesLand)
{
    // The two lists differ in section x alone, so y, which holds the keyboard, has no reason to be
    // drawn again.
    const QList<Section> writing{section("x", 1, 4, Section::Status::processing), section("y", 5, 9, Section::Status::processing)};
    const QList<Section> landed{section("x", 1, 4, Section::Status::ready, 3), section("y", 5, 9, Section::Status::processing)};
    UploadChapterMapView map({.preview = preview(State::processing, writing), .headline = {}, .fileReady = true, .openPages = {}});
    map.resize(600, 700);
    map.show();
    // Qt reports a focus widget only for the active window, so without this the focus checks would
    // see null.
    QApplication::setActiveWindow(&map);
    settle();
    // Goes by name and ring, not by pointer, because a section whose content changed may be a new
    // widget in the old one's place.
    const auto keyboardOn = [](const QString& name) {
        QWidget* focus = QApplication::focusWidget();
        return focus && focus->objectName() == name && KeyboardConventions::hasRing(focus);
    };
    KeyboardConventions::giveKeyboardWithRing(shown(map, "upload.chapterMap.section.y"));
    ASSERT_TRUE(keyboardOn("upload.chapterMap.section.y"));
    // The guarded pointer turns null if the widget is deleted, which tells a kept section from one
    // made again.
    const QPointer<QWidget> onY = QApplication::focusWidget();
    {
        SCOPED_TRACE("another section's objectives land");
        map.setPreview(preview(State::processing, landed), {}, true);
        settle();
        ASSERT_TRUE(onY) << "its section is kept";
        EXPECT_EQ(QApplication::focusWidget(), onY.data()) << "its own section did not change";
    }
    {
        SCOPED_TRACE("the same preview again");
        map.setPreview(preview(State::processing, landed), {}, true);
        settle();
        ASSERT_TRUE(onY) << "its section is kept";
        EXPECT_EQ(QApplication::focusWidget(), onY.data());
    }
    {
        SCOPED_TRACE("opened by Space");
        // The key goes to whatever has the focus, so this also shows that the focused section can
        // be worked from the keyboard.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        settle();
        EXPECT_TRUE(keyboardOn("upload.chapterMap.section.y"));
        EXPECT_NE(shown(map, "upload.chapterMap.detail.y"), nullptr);
    }
    {
        SCOPED_TRACE("its own objectives land");
        // This time y itself changes from processing to ready, so its widget may be replaced; the
        // check is by name, without the pointer.
        map.setPreview(preview(State::processing, {section("x", 1, 4, Section::Status::ready, 3), section("y", 5, 9, Section::Status::ready, 2)}),
                       {}, true);
        settle();
        EXPECT_TRUE(keyboardOn("upload.chapterMap.section.y"));
    }
}

namespace {

// Drives the objectives preview without a server or real time. serve() sets the next answer,
// make() builds a view that asks for it, and after() moves the manual clock on to the next
// request. The view writes its phase and sections into report, and announcements are recorded.
class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The theme and the announcer are shared by the whole process, so both are set for each
        // test here and given up in TearDown, before the kit's clock and the announcer go.
        ThemeEnvironment::shared().setClock(kit.clock);
        Announcer::setShared(announcer);
    }
    void TearDown() override
    {
        Announcer::setShared(nullptr);
        ThemeEnvironment::shared().setClock(nullptr);
    }

    void serve(UploadObjectivePreview next)
    {
        // The lock and the atomic counter allow the repository to be asked on another thread than
        // the one that sets the answer.
        std::lock_guard lock(mutex);
        served = std::move(next);
    }
    std::unique_ptr<UploadObjectivePreviewView> make(ObjectiveBrowserFactory objectiveBrowser = {}, PdfViewerFactory pdfViewer = {},
                                                     bool fileReady = false)
    {
        ON_CALL(*kit.uploads, loadObjectivePreview(S1, hashOf('a')))
            .WillByDefault(Invoke([this](const QString&, const QString&) -> std::optional<UploadObjectivePreview> {
                // Counted before the answer is looked at, so failed loads count too and waiting
                // for a load works either way.
                ++loads;
                std::lock_guard lock(mutex);
                // With nothing served the load throws, which is how a test gets the unavailable
                // state.
                if (!served)
                    throw SorvelError::validation("offline");
                return served;
            }));
        // The view holds a plain pointer to report, a member of the fixture. The tests keep the
        // view in a local, so it is destroyed before the report.
        auto view = std::make_unique<UploadObjectivePreviewView>(UploadObjectivePreviewView::Inputs{
            .setId = S1,
            .fileHash = hashOf('a'),
            .fileReady = fileReady,
            .repository = kit.uploads,
            .objectiveBrowser = std::move(objectiveBrowser),
            .pdfViewer = std::move(pdfViewer),
            .clock = kit.clock,
            .report = &report});
        view->resize(600, 600);
        view->show();
        return view;
    }
    // The next load: after `wait` on the clock, the view asks again.
    void after(std::chrono::seconds wait)
    {
        // Read before the clock moves, since the next load can come as soon as it does.
        const int before = loads;
        // The view must already be asleep on the clock. Advancing it earlier would spend the time
        // before the wait began, and the view would then sleep on.
        ASSERT_TRUE(processEventsUntil([&] { return kit.clock->sleeperCount() >= 1; }));
        // Checks the wait itself, not just that a load follows: advancing by too much would also
        // wake a shorter sleep.
        EXPECT_EQ(kit.clock->requestedSleeps().last(), wait);
        kit.clock->advance(wait);
        ASSERT_TRUE(processEventsUntil([&] { return loads > before; }));
        settle();
    }

    UploadModelKit kit;
    SorvelObjectivesReport report;
    std::shared_ptr<RecordingAnnouncer> announcer = std::make_shared<RecordingAnnouncer>();
    std::mutex mutex;
    std::optional<UploadObjectivePreview> served;
    std::atomic<int> loads = 0;
};

} // namespace

// One view goes through three waits, 3, 30 and 300 seconds, as its preview moves from processing
// to ready to published. Each after() checks the delay chosen from the preview loaded before it.
TEST_F(PreviewTest, PollsSlowerAsTheObjectivesAdvanceAndAnnouncesWhatLanded)
{
    serve(preview(State::processing, {section("a", 1, 2), section("b", 3, 4)}));
    auto view = make();
    ASSERT_TRUE(processEventsUntil([&] { return view->preview().has_value(); }));
    EXPECT_EQ(report.phase(), SorvelObjectivesPhase::writing);
    EXPECT_EQ(report.sections()->size(), 2);
    // Silent on the first load, since there is no earlier preview to compare with.
    EXPECT_TRUE(announcer->announcements.isEmpty());

    serve(preview(State::ready, {section("a", 1, 2, Section::Status::ready, 3), section("b", 3, 4)}));
    after(std::chrono::seconds(3));
    // The whole list is compared, so an extra or repeated announcement would fail as well.
    EXPECT_EQ(announcer->announcements, QStringList{"Just written: 1. Section a, 3 objectives"});
    EXPECT_EQ(report.phase(), SorvelObjectivesPhase::publishing);

    serve(preview(State::ready, {section("a", 1, 2, Section::Status::ready, 3), section("b", 3, 4, Section::Status::ready, 1)}, "r1"));
    after(std::chrono::seconds(30));
    EXPECT_EQ(report.phase(), SorvelObjectivesPhase::published);
    // Nothing new is served; this shows that a published preview is still read again, at the
    // slowest pace.
    after(std::chrono::seconds(300));
}

TEST_F(PreviewTest, AFailureStopsUntilRetryAndAnInactiveSceneWaits)
{
    // Nothing has been served yet, so the first load throws.
    auto view = make();
    ASSERT_TRUE(processEventsUntil([&] { return view->isUnavailable(); }));
    settle();
    EXPECT_EQ(report.phase(), SorvelObjectivesPhase::unavailable);
    EXPECT_EQ(kit.clock->sleeperCount(), 0) << "no polling after a failure";
    // The answer must be in place before the click, because Retry sends its request right away.
    serve(preview(State::processing, {}));
    click(shown(*view, "upload.objectives.retry"));
    ASSERT_TRUE(processEventsUntil([&] { return view->preview().has_value(); }));
    EXPECT_EQ(view->retryCount(), 1);
    EXPECT_EQ(report.phase(), SorvelObjectivesPhase::starting);

    ASSERT_TRUE(processEventsUntil([&] { return kit.clock->sleeperCount() >= 1; }));
    // The scene goes inactive while the view is in the middle of its wait, the moment at which a
    // pending poll could still fire.
    view->setSceneActive(false);
    const int before = loads;
    // Ten seconds are well past the 3-second delay of a processing preview, so an active view
    // would have asked by now.
    kit.clock->advance(std::chrono::seconds(10));
    settle();
    EXPECT_EQ(loads, before) << "inactive: no request";
    view->setSceneActive(true);
    // Exactly one more load: coming back asks at once, and the wait that ran out meanwhile does
    // not add its own.
    ASSERT_TRUE(processEventsUntil([&] { return loads == before + 1; })) << "active again: a request at once";
}

// The objectives and the pages open in sheets with the keyboard on what they show, where the learner
// acts, not on the Done that closes them.
TEST_F(PreviewTest, ItsSheetsOpenOnWhatTheyShowNotOnDone)
{
    // Stands in for both the objectives browser and the PDF viewer. The line edit inside is the
    // widget whose focus shows that the keyboard went to the content.
    const auto content = [] {
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        auto* field = new QLineEdit;
        field->setObjectName(QStringLiteral("content.field"));
        column->addWidget(field);
        return body;
    };
    serve(preview(State::ready, {section("x", 1, 4, Section::Status::ready, 2)}, "r1"));
    // The last argument makes the file ready; otherwise the button that opens the pages would be
    // disabled and the second sheet could not open.
    auto view = make([&](const QString&) { return content(); },
                     [&](const QString&, const QString&, qint64, bool) { return content(); }, true);
    QApplication::setActiveWindow(view.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    ASSERT_TRUE(processEventsUntil([&] { return shown(*view, "upload.objectives.viewAll") != nullptr; }));

    // Each sheet with the clicks that open it. The reader takes two, since its button appears
    // after the section is opened.
    const std::pair<const char*, std::function<void()>> sheets[] = {
        {"upload.objectives.sheet", [&] { click(shown(*view, "upload.objectives.viewAll")); }},
        {"upload.objectives.reader",
         [&] {
             click(shown(*view, "upload.chapterMap.section.x"));
             click(shown(*view, "upload.chapterMap.open.x"));
         }},
    };
    for (const auto& [name, open] : sheets) {
        SCOPED_TRACE(name);
        open();
        QWidget* sheet = nullptr;
        // The sheet is looked for from the top-level window, so it is found wherever in that
        // window it is laid. The assignment inside the condition keeps the pointer for the Done
        // click.
        ASSERT_TRUE(processEventsUntil([&] { return (sheet = shown(*view->window(), name)) != nullptr; }));
        // Waits, because the focus may move some turns after the sheet becomes visible. On failure
        // the message names the widget that has it instead.
        EXPECT_TRUE(processEventsUntil([&] {
            return QApplication::focusWidget() && QApplication::focusWidget()->objectName() == "content.field";
        })) << "the keyboard is on "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
        // Each sheet's Done is named after the sheet with ".done" added.
        click(sheet->findChild<QWidget*>(QString::fromLatin1(name) + QStringLiteral(".done")));
        // The sheet must be gone before the next one opens, or its field, which has the same name,
        // could pass the next focus check.
        ASSERT_TRUE(processEventsUntil([&] { return shown(*view->window(), name) == nullptr; }));
    }
}

// The keyboard on a control of the preview stays on it as the preview is read again, the same or
// with objectives landed, and goes to the new map as a new compilation of the file makes one.
TEST_F(PreviewTest, TheKeyboardStaysOnItsControlAsThePreviewIsReadAgain)
{
    // Three previews, each a step from the one before: section y is processing, then ready with
    // three objectives, then the same sections under a new compilation id.
    const UploadObjectivePreview first =
        preview(State::ready, {section("x", 1, 4, Section::Status::ready, 2), section("y", 5, 9, Section::Status::processing)}, "r1");
    UploadObjectivePreview landed = first;
    landed.sections[1] = section("y", 5, 9, Section::Status::ready, 3);
    UploadObjectivePreview recompiled = landed;
    recompiled.compilationInputId = QStringLiteral("c2");
    serve(first);
    auto view = make([](const QString&) { return new QWidget; }, {}, true);
    QApplication::setActiveWindow(view.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    ASSERT_TRUE(processEventsUntil([&] { return shown(*view, "upload.objectives.viewAll") != nullptr; }));

    // The cases run in order on one view, so each starts from the preview the last one left. The
    // new compilation comes last because it replaces the map the others use.
    const struct {
        const char* name;
        const char* control;
        // A reference to one of the previews above, which outlive the table.
        const UploadObjectivePreview& next;
        // The control the keyboard is on after; the same widget unless `madeAgain`.
        const char* then;
        // True for the new compilation, where a different widget is expected and the keyboard goes
        // from section y to x, the first section of the new map.
        bool madeAgain;
    } cases[] = {
        {"the same preview again, on View all", "upload.objectives.viewAll", first, "upload.objectives.viewAll", false},
        {"the same preview again, on a section", "upload.chapterMap.section.y", first, "upload.chapterMap.section.y", false},
        {"objectives land, on View all", "upload.objectives.viewAll", landed, "upload.objectives.viewAll", false},
        {"objectives land on its own section", "upload.chapterMap.section.x", landed, "upload.chapterMap.section.x", false},
        {"a new compilation makes a new map", "upload.chapterMap.section.y", recompiled, "upload.chapterMap.section.x", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* control = shown(*view, c.control);
        ASSERT_NE(control, nullptr);
        KeyboardConventions::giveKeyboardWithRing(control);
        ASSERT_EQ(QApplication::focusWidget(), control);
        // Becomes null if the control is deleted, so a replacement of the same name does not pass
        // for the original.
        const QPointer<QWidget> was = control;
        serve(c.next);
        // All three previews carry a published revision, so the wait is 300 seconds in every case,
        // even while section y is processing.
        after(std::chrono::seconds(300));
        // The load counter rises when the request is made; the view has the answer later, so the
        // test waits for the preview itself.
        ASSERT_TRUE(processEventsUntil([&] { return view->preview() == c.next; }));
        // The next load waits on the test's clock.
        settleOrFail(Settling::Held::work);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << "the keyboard left the window";
        EXPECT_EQ(focus->objectName(), QString::fromLatin1(c.then));
        if (!c.madeAgain)
            EXPECT_EQ(focus, was.data()) << "the control was made again";
        EXPECT_TRUE(KeyboardConventions::hasRing(focus));
    }
}

namespace {

// Shows the whole upload screen in a window over a real view model and the kit's fakes. Tests set
// up the repositories and any saved session first, then call open(), because the model is made
// there.
class UploadScreenTest : public ::testing::Test {
protected:
    // Takes the place of the file dialog and answers inside the call itself, so the chosen files
    // are reported before choose() returns.
    class Picked : public UploadFileChooser {
    public:
        void choose(QWidget*, UploadSourceKind, Chosen chosen, Failed failed) override
        {
            ++asked;
            // A set error wins over the files, so a test that wants files after an error has to
            // reset it.
            if (error)
                failed(*error);
            else
                chosen(files);
        }
        QList<QUrl> files;
        std::optional<QString> error;
        int asked = 0;
    };

    void SetUp() override
    {
        ThemeEnvironment::shared().setClock(kit.clock);
        UploadFileChooser::setShared(chooser);
    }
    void TearDown() override
    {
        // The window goes first, so that no view is left using the shared chooser or the theme's
        // clock when these are reset.
        window.reset();
        UploadFileChooser::setShared(nullptr);
        ThemeEnvironment::shared().setClock(nullptr);
    }

    UploadView* open(UploadSourceKind kind = UploadSourceKind::pdf)
    {
        // Made with the defaults: no durable coordinator, and a session saved at the kit's
        // statePath(), which is where tests write a session to be restored.
        model = std::shared_ptr<UploadViewModel>(kit.make());
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        // Adding the view to the layout gives it to the window, so the returned pointer is good
        // until the window is reset.
        auto* view = new UploadView(model, kind, [this](const QString& id) { started << id; });
        layout->addWidget(view);
        window->resize(800, 900);
        window->show();
        settle();
        return view;
    }
    QStringList shownTexts() const
    {
        // Texts hidden at the moment are left out, so a test sees what the learner would read and
        // not what the widgets merely hold.
        QStringList texts;
        for (ThemedText* text : window->findChildren<ThemedText*>())
            if (text->isVisible())
                texts << text->text();
        return texts;
    }

    UploadModelKit kit;
    std::shared_ptr<Picked> chooser = std::make_shared<Picked>();
    std::shared_ptr<UploadViewModel> model;
    std::unique_ptr<QWidget> window;
    QStringList started;
};

} // namespace

TEST_F(UploadScreenTest, TwoChosenPdfsAreSentWithTheirBytesShownAndCanBeCancelled)
{
    // Holds both uploads open on their workers until the test has looked at the running state.
    std::atomic<bool> release = false;
    ON_CALL(*kit.uploads, uploadPdf(_, _, _))
        .WillByDefault(Invoke([&](const QString&, const QString& path, const UploadProgressHandler& progress) -> UploadedPdf {
            // Both files report the same progress, 1.5 of 3.0 MB, whatever their own size, so the
            // text waited for below appears as soon as a transfer reports.
            progress(1'500'000, 3'000'000);
            // Cancelling also ends the wait, so one upload can be stopped while the other is still
            // held.
            while (!release && !isCancelled())
                QThread::msleep(1);
            // Without this check a cancelled upload would fall through and return a file as if it
            // had succeeded.
            checkCancellation();
            // The hash is made from the first letter of the file name, so a.pdf and b.pdf get
            // different hashes.
            return UploadedPdf{.fileHash = hashOf(QFileInfo(path).fileName().at(0).toLatin1()), .fileName = QFileInfo(path).fileName()};
        }));
    UploadView* view = open();
    chooser->files = {kit.pick("a.pdf", 3'000'000), kit.pick("b.pdf", 2'000'000)};
    click(shown(*window, "upload.choose"));
    EXPECT_EQ(chooser->asked, 1);
    ASSERT_TRUE(processEventsUntil([&] { return shownTexts().contains("1.5 / 3.0 MB"); })) << shownTexts().join(" | ").toStdString();
    EXPECT_FALSE(shown(*window, "upload.choose")->isEnabled()) << "no second batch during a run";
    EXPECT_EQ(view->preparationCard()->card()->findChildren<PreparationFileView*>().size(), 2);

    // "Cancel transfer" stands on the steps' toggle's line: when it goes, the toggle stays and
    // no empty band is left.
    QWidget* second = view->preparationCard()->card()->row(model->items()[1].id);
    QWidget* secondCancel = shown(*second, "upload.cancelTransfer");
    QWidget* secondToggle = shown(*second, "preparation.toggleSteps");
    ASSERT_TRUE(secondCancel && secondToggle);
    // The vertical centre in the row's own coordinates, so that a button and a toggle of different
    // heights can be compared and a row that moves on the page changes nothing.
    const auto middle = [second](QWidget* part) { return part->mapTo(second, part->rect().center()).y(); };
    EXPECT_NEAR(middle(secondCancel), middle(secondToggle), 1) << "on one line";
    // Taken while Cancel is still on the line, to compare with once it has gone.
    const int toggleAt = middle(secondToggle);

    // The first transfer is cancelled from its row; the second runs to its end.
    auto* cancel = shown(*view->preparationCard()->card()->row(model->items()[0].id), "upload.cancelTransfer");
    click(cancel);
    // The cancelled file must have failed before release is set, or its upload could finish
    // instead.
    ASSERT_TRUE(processEventsUntil([&] { return model->items()[0].state == UploadItem::State::failed; }));
    release = true;
    ASSERT_TRUE(processEventsUntil([&] { return !model->isUploading(); }));
    settle();
    EXPECT_EQ(model->items()[1].state, UploadItem::State::succeeded);
    // Checked when the finished row still shows a toggle; without one there is no position to
    // compare.
    if (QWidget* toggle = shown(*view->preparationCard()->card()->row(model->items()[1].id), "preparation.toggleSteps"))
        EXPECT_EQ(middle(toggle), toggleAt) << "the toggle stays where it was";

    // "Retry failed files", pressed with the keyboard, sends the cancelled one again.
    SorvelButton* retry = nullptr;
    // The button may be shown before it can be pressed, so both are waited for.
    ASSERT_TRUE(processEventsUntil([&] { return (retry = shown<SorvelButton>(*window, "upload.retryFailed")) && retry->isEnabled(); }));
    retry->setFocus();
    QTest::keyClick(retry, Qt::Key_Space);
    // release is still true, so the file sent again returns without being held.
    ASSERT_TRUE(processEventsUntil([&] { return !model->hasFailedItems() && !model->isUploading(); }));
    EXPECT_TRUE(processEventsUntil([&] { return shown(*window, "upload.retryFailed") == nullptr; }));
}

// Choose PDFs pressed by the keyboard is off while the chosen files go up: the keyboard comes back
// to it, with its ring, once they are in, not to the top of the page.
TEST_F(UploadScreenTest, ChoosePdfsHasTheKeyboardAgainOnceTheChosenFilesAreIn)
{
    // Keeps the upload running until the button has been seen disabled; otherwise the run could be
    // over before the test looks.
    std::atomic<bool> release = false;
    ON_CALL(*kit.uploads, uploadPdf(_, _, _))
        .WillByDefault(Invoke([&](const QString&, const QString& path, const UploadProgressHandler&) -> UploadedPdf {
            while (!release && !isCancelled())
                QThread::msleep(1);
            checkCancellation();
            return UploadedPdf{.fileHash = hashOf(QFileInfo(path).fileName().at(0).toLatin1()), .fileName = QFileInfo(path).fileName()};
        }));
    open();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QWidget* choose = shown(*window, "upload.choose");
    KeyboardConventions::giveKeyboardWithRing(choose);
    chooser->files = {kit.pick("a.pdf", 1'000)};
    // Pressed by key and not by mouse, since the point is to return the keyboard to where it was
    // used.
    QTest::keyClick(choose, Qt::Key_Return);
    // Qt takes the focus from a widget that is disabled, so from here on the screen itself has to
    // bring it back.
    ASSERT_TRUE(processEventsUntil([&] { return model->isUploading() && !choose->isEnabled(); }));
    release = true;
    ASSERT_TRUE(processEventsUntil([&] { return !model->isUploading() && choose->isEnabled(); }));
    // The focus may be given back a few turns after the button is enabled.
    settle();
    EXPECT_TRUE(choose->hasFocus()) << "the keyboard is on " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
    EXPECT_TRUE(KeyboardConventions::hasRing(choose));
}

// The same by Qt's own dialog, taken by the keyboard: the dialog gives the window back, and the
// keyboard with its ring comes back to Choose PDFs once the file is in.
TEST_F(UploadScreenTest, ChoosePdfsHasTheKeyboardAgainAfterQtsOwnDialogTookTheFile)
{
    // Removing the fixture's chooser lets the screen open a real file dialog, which takes the
    // window's activation as the fake does not.
    UploadFileChooser::setShared(nullptr);
    ON_CALL(*kit.uploads, uploadPdf(_, _, _)).WillByDefault(Invoke([&](const QString&, const QString& path, const UploadProgressHandler&) {
        return UploadedPdf{.fileHash = hashOf('a'), .fileName = QFileInfo(path).fileName()};
    }));
    open();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QWidget* choose = shown(*window, "upload.choose");
    KeyboardConventions::giveKeyboardWithRing(choose);
    QTest::keyClick(choose, Qt::Key_Space);
    QFileDialog* dialog = openFileDialog();
    ASSERT_NE(dialog, nullptr);
    // Made active so that the dialog's name field can have the focus while the path is typed.
    QApplication::setActiveWindow(dialog);
    // The name Qt's own dialog gives its line edit; a native dialog would have no such child.
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setFocus();
    // The full path is typed, so the dialog's current folder does not matter.
    QTest::keyClicks(name, kit.pick("notes.pdf").toLocalFile());
    QTest::keyClick(name, Qt::Key_Return);
    // The dialog may delete itself once it is accepted, so it is watched through a guarded
    // pointer.
    const QPointer<QFileDialog> taken = dialog;
    // The file is staged and goes up while the dialog still holds the system's keyboard (the
    // demo's at once).
    ASSERT_TRUE(processEventsUntil([&] {
        return model->items().size() == 1 && model->items()[0].state == UploadItem::State::succeeded && !model->isUploading()
               && choose->isEnabled();
    }));
    ASSERT_TRUE(processEventsUntil([&] { return !taken || !taken->isVisible(); }));
    // The window manager gives the window back once the dialog is gone.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    settle();
    ASSERT_NE(QApplication::focusWidget(), nullptr) << "the keyboard is nowhere";
    EXPECT_TRUE(choose->hasFocus()) << "the keyboard is on " << QApplication::focusWidget()->metaObject()->className() << " "
                                    << QApplication::focusWidget()->objectName().toStdString();
    EXPECT_TRUE(KeyboardConventions::hasRing(QApplication::focusWidget())) << "no ring shows where the keyboard is";
}

TEST_F(UploadScreenTest, PdfsTakenInQtsOwnFileDialogAreSent)
{
    // Qt's own dialog reports the choice only through filesSelected and accepted.
    UploadFileChooser::setShared(nullptr);
    // The two uploads may run on different workers at once, and the test reads the list meanwhile.
    std::mutex sentMutex;
    QStringList sent;
    ON_CALL(*kit.uploads, uploadPdf(_, _, _))
        .WillByDefault(Invoke([&](const QString&, const QString& path, const UploadProgressHandler&) {
            std::lock_guard lock(sentMutex);
            sent << QFileInfo(path).fileName();
            // The size is read after the name was added, so the first upload gets the hash of 'b'
            // and the second that of 'c'. Equal hashes would make them look like one file.
            return UploadedPdf{.fileHash = hashOf(char('a' + sent.size())), .fileName = QFileInfo(path).fileName()};
        }));
    // Sorted, because the order in which two parallel uploads begin is not fixed.
    const auto sentNames = [&] {
        std::lock_guard lock(sentMutex);
        QStringList names = sent;
        names.sort();
        return names;
    };
    open();
    // Spaces, a dash and brackets in the name have to come through the dialog unchanged.
    const QUrl figures = kit.pick("Cell biology - figures (2nd ed).pdf");
    const QUrl text = kit.pick("Long-text-180.pdf");

    click(shown(*window, "upload.choose"));
    ASSERT_TRUE(takeFilesInOpenDialog({figures.toLocalFile(), text.toLocalFile()}));
    // The files are staged on the worker pool before the run starts, so the items are there (and
    // nothing uploads) for a moment before anything is sent.
    ASSERT_TRUE(processEventsUntil(
        [&] { return sentNames().size() == 2 && model->items().size() == 2 && !model->isUploading(); }));
    EXPECT_EQ(sentNames(), QStringList({"Cell biology - figures (2nd ed).pdf", "Long-text-180.pdf"}));

    // A cancelled dialog adds nothing. The tile comes back once the screen has drawn the finished run.
    ASSERT_TRUE(processEventsUntil([&] { return shown(*window, "upload.choose")->isEnabled(); }));
    click(shown(*window, "upload.choose"));
    ASSERT_TRUE(cancelOpenDialog());
    settle();
    // Still the two items from before: cancelling neither adds a file nor clears the list.
    EXPECT_EQ(model->items().size(), 2);
}

// The card's footer is made once: each file's step (the card drawn again) leaves the keyboard on
// Dismiss, ringed, instead of making the footer's buttons again under it.
TEST_F(UploadScreenTest, AFilesStepLeavesTheKeyboardOnTheFootersButton)
{
    // A file sent in an earlier session that the server now reports as ready, which gives the
    // footer its Dismiss. Both sides carry the hash of 'f', by which the two are matched.
    UploadItem done;
    done.id = QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-000000000001"));
    done.url = kit.pick("ready.pdf");
    done.state = UploadItem::State::succeeded;
    done.fileHash = hashOf('f');
    // Written before open(), as the model takes its saved session from this path.
    UploadSavedSession::of({done}, {}).write(kit.statePath());
    ON_CALL(*kit.setFiles, fetchSetFilesWithPlanConfig(S1))
        .WillByDefault(::testing::Return(QList<SetFile>{serverFile(hashOf('f'), SetFileIngestState::ready, "ready.pdf")}));
    open();
    ASSERT_TRUE(processEventsUntil([&] { return shown(*window, "upload.dismissReady") != nullptr; }));
    QApplication::setActiveWindow(window.get());
    // Guarded, so that a footer made again shows as a null pointer and not as a stale one.
    const QPointer<QWidget> dismiss = shown(*window, "upload.dismissReady");
    KeyboardConventions::giveKeyboardWithRing(dismiss);
    for (int step = 0; step < 3; ++step) {
        // The signal alone makes the card draw itself again with nothing changed, as it would for
        // a file's step. It is sent three times to catch a loss that shows only on a later redraw.
        emit model->changed();
        settle();
    }
    ASSERT_TRUE(dismiss) << "the footer's Dismiss is kept";
    EXPECT_EQ(QApplication::focusWidget(), dismiss.data());
    EXPECT_TRUE(KeyboardConventions::hasRing(QApplication::focusWidget()));
}

// The quick quiz's card stays while its quiz is offered: the screen drawn again, the same or with an
// error line above it, leaves the keyboard on its Start.
TEST_F(UploadScreenTest, TheQuickQuizKeepsTheKeyboardOnItsStartAsTheScreenChanges)
{
    // Two restored files that the server still lists as processing, each with a quiz of its own.
    // The second is needed at the end, when the first quiz is finished and another is offered.
    UploadSavedSession::of({restoredUpload('a', "a.pdf"), restoredUpload('b', "b.pdf")}, {}).write(kit.statePath());
    ON_CALL(*kit.setFiles, fetchSetFilesWithPlanConfig(S1))
        .WillByDefault(::testing::Return(QList<SetFile>{serverFile(hashOf('a')), serverFile(hashOf('b'))}));
    // The hash ties each quiz to its file, and the "warmup:" id makes it a warm-up quiz.
    const QList<Quiz> listed{quiz("warmup:a", hashOf('a')), quiz("warmup:b", hashOf('b'))};
    ON_CALL(*kit.quizzes, listQuizzes(S1)).WillByDefault(::testing::Return(listed));
    // Gives the listed quiz with this id, or an empty one for an unknown id.
    ON_CALL(*kit.quizzes, readQuiz(S1, _)).WillByDefault(Invoke([&](const QString&, const QString& id) {
        for (const Quiz& q : listed)
            if (q.id == id)
                return q;
        return Quiz{};
    }));
    // Tells gmock that reads of quizzes may come any number of times, so none is taken for an
    // unexpected call.
    EXPECT_CALL(*kit.quizzes, readQuiz(S1, _)).Times(::testing::AnyNumber());
    open();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_TRUE(processEventsUntil([&] { return model->warmupQuiz() && shown(*window, "readyNow.start"); }));
    ASSERT_EQ(model->warmupQuiz()->id, "warmup:a");

    // Compares the widget itself and not its name, so a Start button made again in the same place
    // would fail.
    const auto keyboardOnStart = [&](const char* step, const QWidget* was) {
        SCOPED_TRACE(step);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << "the keyboard left the window";
        EXPECT_EQ(focus, was) << "the keyboard is on " << focus->objectName().toStdString();
        EXPECT_TRUE(KeyboardConventions::hasRing(focus));
    };
    const QPointer<QWidget> start = shown(*window, "readyNow.start");
    KeyboardConventions::giveKeyboardWithRing(start);
    ASSERT_EQ(QApplication::focusWidget(), start.data());
    emit model->changed();
    settleOrFail(Settling::Held::work);
    keyboardOnStart("the screen drawn again", start);
    // The error line is put in above the quiz card and moves it down, which must not cost the
    // button its focus.
    model->setErrorMessage(QStringLiteral("The folder could not be read."));
    ASSERT_TRUE(processEventsUntil([&] { return shown(*window, "upload.error") != nullptr; }));
    settleOrFail(Settling::Held::work);
    keyboardOnStart("an error said above it", start);

    // The quiz finished, its card goes with nothing in its place: the keyboard goes on to the
    // screen's next control, and stays there as the next file's quiz is offered.
    ON_CALL(*kit.quizzes, readAttempt(S1, QString("warmup:a"), _)).WillByDefault(::testing::Return([] {
        QuizAttemptReadResult result;
        result.attempt = QuizAttemptRecord{};
        result.attempt->cursor.value = "completed";
        return result;
    }()));
    // Leaves the screen and comes back to it, after which the model is expected to know of the
    // completed attempt and withdraw the quiz.
    model->surfaceDidDisappear();
    model->surfaceDidAppear();
    ASSERT_TRUE(processEventsUntil([&] { return !model->warmupQuiz() && !shown(*window, "readyNow.start"); }));
    settleOrFail(Settling::Held::work);
    ASSERT_NE(QApplication::focusWidget(), nullptr) << "the keyboard left the window";
    // With the Start button gone, the focus lands on the toggle of the files' steps.
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "preparation.toggleSteps");
    // As in the preview tests, the model must be waiting on the clock before it is advanced, or
    // the three seconds would pass unnoticed.
    ASSERT_TRUE(processEventsUntil([&] { return kit.clock->sleeperCount() >= 1; }));
    kit.clock->advance(std::chrono::seconds(3));
    ASSERT_TRUE(processEventsUntil([&] { return model->warmupQuiz() && shown(*window, "readyNow.start"); }));
    settleOrFail(Settling::Held::work);
    // The completed quiz of file a is not offered again, so the next one comes from file b.
    EXPECT_EQ(model->warmupQuiz()->id, "warmup:b");
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr) << "the keyboard left the window";
    EXPECT_EQ(focus->objectName(), "preparation.toggleSteps") << "a quiz offered later takes no keyboard";
}

TEST_F(UploadScreenTest, ReadyFilesAreDismissedAndErrorsShowOnce)
{
    // A restored file that the server reports as ready under the same hash, so there is something
    // to dismiss as soon as the screen opens.
    UploadItem done;
    done.id = QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-000000000001"));
    done.url = kit.pick("ready.pdf");
    done.state = UploadItem::State::succeeded;
    done.fileHash = hashOf('f');
    UploadSavedSession::of({done}, {}).write(kit.statePath());
    ON_CALL(*kit.setFiles, fetchSetFilesWithPlanConfig(S1))
        .WillByDefault(::testing::Return(QList<SetFile>{serverFile(hashOf('f'), SetFileIngestState::ready, "ready.pdf")}));
    open();
    ASSERT_TRUE(processEventsUntil([&] { return shown(*window, "upload.dismissReady") != nullptr; }));
    click(shown(*window, "upload.dismissReady"));
    EXPECT_TRUE(model->items().isEmpty());
    // The item has a hash and no request id, so the hash is the key it is dismissed under.
    EXPECT_TRUE(model->dismissed().contains(hashOf('f')));

    // The chooser now reports a failure, which the screen has to show although no file was
    // involved.
    chooser->error = QStringLiteral("The folder could not be read.");
    click(shown(*window, "upload.choose"));
    settle();
    ASSERT_NE(shown(*window, "upload.error"), nullptr);
    EXPECT_TRUE(shownTexts().contains("The folder could not be read."));
    // The chooser looks at its error before its files, so it must be cleared for the next choice
    // to deliver any.
    chooser->error.reset();
    // The file exists and has content; it is refused for its extension, and that refusal is now
    // among the texts shown.
    chooser->files = {kit.pick("notes.txt")};
    click(shown(*window, "upload.choose"));
    settle();
    EXPECT_TRUE(shownTexts().contains("Not added: notes.txt. Choose PDF files. Import Anki decks from Flashcards > Import Anki."));
}

// A second file turns the card into its list of files: at every turn of the event loop each row
// is as tall as it asks for, its name on one whole line, never squashed for a moment.
TEST_F(UploadScreenTest, RowsAreWholeFromTheFirstMomentAFileIsAdded)
{
    // Shared with the uploads on the workers, which may still look at it as the test ends.
    const auto release = std::make_shared<std::atomic<bool>>(false);
    // The flag is captured by value as a shared pointer, so a worker still in this loop keeps it
    // alive after the test's own copy is gone.
    ON_CALL(*kit.uploads, uploadPdf(_, _, _))
        .WillByDefault(Invoke([release](const QString&, const QString& path, const UploadProgressHandler&) -> UploadedPdf {
            while (!*release && !isCancelled())
                QThread::msleep(1);
            checkCancellation();
            return UploadedPdf{.fileHash = hashOf(QFileInfo(path).fileName().at(0).toLatin1()), .fileName = QFileInfo(path).fileName()};
        }));
    open();
    // Checks the visible names and their rows at the moment of the call, without running the event
    // loop, so a layout that is wrong for a single turn is caught.
    const auto rowsAreWhole = [&](const char* when) {
        for (ThemedText* name : window->findChildren<ThemedText*>(QStringLiteral("preparation.fileName"))) {
            if (!name->isVisible())
                continue;
            // A label lower than its size hint would have its line of text cut.
            EXPECT_GE(name->height(), name->sizeHint().height()) << when << ": " << name->text().toStdString() << " cut";
            // The row is expected three parents above the name. If the widget there is of another
            // kind, the cast gives null and just the name is checked.
            auto* row = qobject_cast<PreparationFileView*>(name->parentWidget()->parentWidget()->parentWidget());
            if (row)
                EXPECT_GE(row->height(), row->minimumSizeHint().height()) << when << ": " << name->text().toStdString();
        }
    };
    // The first file is sent to its end, so the card has settled in its form for one file before
    // the second arrives.
    chooser->files = {kit.pick("Cell biology - a rather long name (2nd ed).pdf")};
    click(shown(*window, "upload.choose"));
    ASSERT_TRUE(processEventsUntil([&] { return shown(*window, "preparation.fileName") != nullptr; }));
    settle();
    *release = true;
    ASSERT_TRUE(processEventsUntil([&] { return !model->isUploading(); }));
    settle();
    *release = false;
    // With the flag down again this upload is held, so the row stays in its running state while
    // the layout is watched.
    chooser->files = {kit.pick("Genetics.pdf")};
    click(shown(*window, "upload.choose"));
    // Checks after each turn until the second row exists. The limit of 200 ends the loop if it
    // never appears.
    for (int turn = 0; turn < 200 && window->findChildren<PreparationFileView*>().size() < 2; ++turn) {
        QCoreApplication::processEvents();
        rowsAreWhole("before the second row");
    }
    // Goes on for some turns after the row was added, since the layout may need several to give it
    // its final height.
    for (int turn = 0; turn < 20; ++turn) {
        QCoreApplication::processEvents();
        rowsAreWhole("with two rows");
    }
    *release = true;
    // Lets the held upload finish, so that the run is over before the window is taken down.
    EXPECT_TRUE(processEventsUntil([&] { return !model->isUploading(); }));
}

}  // namespace upload_screen_tests
