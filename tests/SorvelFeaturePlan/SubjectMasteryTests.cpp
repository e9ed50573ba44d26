/*
 * Tests how a subject's learning objectives are loaded and followed, and how the card shows them.
 * The first half runs the view model, once through its view, against scripted repositories and a
 * clock moved by hand. Replies arrive asynchronously there, so the tests process events until a
 * condition holds before they check results. The second half gives ready-made models straight to
 * the card, its module rows and its progress bar, with no repository involved.
 */
#include "SorvelFeaturePlan/StatusCards/LearningObjectivesCard.h"
#include "SorvelFeaturePlan/StatusCards/SubjectMasteryView.h"
#include "SorvelFeaturePlan/StatusCards/SubjectMasteryViewModel.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/States/SorvelLoadState.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Support/Keyboard/FocusRing.h"
#include "SorvelFeaturePlan/StatusCardFakes.h"
#include "SorvelMarkdown/Objective/ObjectiveLine.h"
#include "support/TestSupport.h"
#include "support/Settle.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace sorvel {
namespace {

using namespace std::chrono_literals;
using testing::processEventsUntil;

// An overview with one module and nothing assessed yet. With 0 objectives the module exists but
// lists nothing, which is the state that keeps the view model following.
SubjectLoOverview listing(qint64 objectives)
{
    SubjectLoOverview::Module module;
    module.moduleId = QStringLiteral("m1");
    module.loCount = objectives;
    return {.moduleCount = 1, .loCount = objectives, .measuredLoCount = 0, .modules = {module}};
}

// Metadata in which the objectives of one file, "f", are published. Together with an overview that
// lists no objectives it gives the "Finalizing" headline.
SubjectBuildMetadata publishedMetadata()
{
    SubjectBuildStatus::Facet facet;
    SubjectBuildStatus::Inflight published;
    published.state = QStringLiteral("published");
    facet.inflight = QMap<QString, SubjectBuildStatus::Inflight>{{QStringLiteral("f"), published}};
    SubjectBuildMetadata metadata;
    metadata.buildStatus = SubjectBuildStatus{};
    metadata.buildStatus->objectives = facet;
    return metadata;
}

// The fakes are shared pointers, so a test can still script them or read their counters after the
// model has received them. The manual clock moves only through advance(), so a wait of fifteen
// seconds costs no real time.
struct MasteryFixture : ::testing::Test {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<testing::ScriptedMasteryRepository> mastery = std::make_shared<testing::ScriptedMasteryRepository>();
    std::shared_ptr<testing::ScriptedSetFilesRepository> setFiles = std::make_shared<testing::ScriptedSetFilesRepository>();

    // Passing false leaves the set files repository unset, and the model then has no source for
    // the objectives facet.
    PlanFeatureDependencies dependencies(bool withSetFiles = true) const
    {
        PlanFeatureDependencies bundle;
        bundle.masteryRepository = mastery;
        if (withSetFiles)
            bundle.setFilesRepository = setFiles;
        return bundle;
    }
};

TEST_F(MasteryFixture, AnAbsentOverviewIsStoredEmptyAndTheFacetComesFromTheMetadata)
{
    setFiles->metadata = [] { return std::optional(publishedMetadata()); };
    SubjectMasteryViewModel model(dependencies(), QStringLiteral("set"), clock);
    model.load();
    // Waits for the end of loading as well as for the overview, because the facet is checked right
    // after.
    ASSERT_TRUE(processEventsUntil([&] { return model.overview().has_value() && !model.isLoading(); }));
    // The repository's default reply is no overview. The model stores an empty one instead, so
    // has_value() can tell "loaded, nothing there" from "not loaded yet".
    EXPECT_EQ(*model.overview(), SubjectLoOverview{});
    EXPECT_TRUE(model.objectivesFacet());
    EXPECT_EQ(model.cardModel().summary.headline(), QStringLiteral("Finalizing"));

    SubjectMasteryViewModel without(dependencies(false), QStringLiteral("set"), clock);
    without.load();
    ASSERT_TRUE(processEventsUntil([&] { return without.overview().has_value(); }));
    EXPECT_FALSE(without.objectivesFacet());
}

TEST_F(MasteryFixture, FollowingReloadsEveryFifteenSecondsUntilTheObjectivesAreListed)
{
    setFiles->metadata = [] { return std::optional(publishedMetadata()); };
    // Atomic because the scripted function may read it on a worker thread while the test changes
    // it.
    std::atomic<int> listed{0};
    mastery->overview = [&] { return std::optional(listing(listed.load())); };
    SubjectMasteryViewModel model(dependencies(), QStringLiteral("set"), clock);
    model.startFollowing();
    // Each round waits until the model has asked for its next sleep, since moving the clock
    // earlier would miss a sleep that has not begun. Reads 1 to 3 find 0 objectives. In the third
    // round the count becomes 4 before the clock moves, so the fourth read finds them and
    // following ends after four reads and three sleeps.
    for (int reads = 1; reads <= 3; ++reads) {
        ASSERT_TRUE(processEventsUntil([&] { return clock->requestedSleeps().size() == reads; }));
        EXPECT_EQ(mastery->overviewCalls.load(), reads);
        if (reads == 3)
            listed = 4;
        clock->advance(15s);
    }
    ASSERT_TRUE(processEventsUntil([&] { return !model.isFollowing(); }));
    EXPECT_EQ(mastery->overviewCalls.load(), 4);
    EXPECT_EQ(model.overview()->loCount, 4);
    EXPECT_EQ(clock->requestedSleeps(), (QList<std::chrono::nanoseconds>{15s, 15s, 15s}));
}

TEST_F(MasteryFixture, ListedObjectivesStopFollowingAfterTheFirstLoad)
{
    setFiles->metadata = [] { return std::optional(publishedMetadata()); };
    mastery->overview = [] { return std::optional(listing(3)); };
    SubjectMasteryViewModel model(dependencies(), QStringLiteral("set"), clock);
    model.startFollowing();
    ASSERT_TRUE(processEventsUntil([&] { return !model.isFollowing(); }));
    EXPECT_EQ(mastery->overviewCalls.load(), 1);
    // With 3 objectives in the first reply the model stops before it asks for even one sleep.
    EXPECT_TRUE(clock->requestedSleeps().isEmpty());
}

TEST_F(MasteryFixture, TheNewestRequestWinsWhenLoadsOverlap)
{
    // One channel for each request, so the test can answer them in reverse order. There are two,
    // so the model may call the repository only twice here.
    QList<Channel<SubjectLoOverview>> replies{{}, {}};
    std::atomic<int> call{0};
    mastery->overview = [&] { return std::optional(*replies[call++].next()); };
    SubjectMasteryViewModel model(dependencies(false), QStringLiteral("set"), clock);
    model.load();
    // The first request must have taken index 0 before the second load starts; otherwise the
    // replies could be swapped and the test would prove nothing.
    ASSERT_TRUE(processEventsUntil([&] { return call.load() == 1; }));
    model.load();
    ASSERT_TRUE(processEventsUntil([&] { return call.load() == 2; }));
    replies[1].send(listing(5));
    // Loading ends with the newer reply, even though the older request is still waiting.
    ASSERT_TRUE(processEventsUntil([&] { return !model.isLoading(); }));
    replies[0].send(listing(1)); // the older reply arrives last
    // Gives the late reply time to be handled. Without this the check below could pass before the
    // old overview, with 1 objective, had a chance to replace the one with 5.
    sorvel::testing::settleOrFail();
    EXPECT_EQ(model.overview()->loCount, 5);
}

TEST_F(MasteryFixture, AFailedReloadKeepsTheOverviewAndAFailedFirstLoadOffersRetry)
{
    std::atomic<bool> failing{true};
    // The return type is written out because the last return gives a plain overview, which has to
    // become an optional.
    mastery->overview = [&]() -> std::optional<SubjectLoOverview> {
        if (failing)
            throw Error(QStringLiteral("offline"));
        return listing(2);
    };
    SubjectMasteryView view(dependencies(false), QStringLiteral("set"), clock);
    view.viewModel()->load();
    ASSERT_TRUE(processEventsUntil([&] { return view.viewModel()->errorMessage().has_value(); }));
    // The view may hold several load states, so the test looks for the one in use. isVisibleTo()
    // asks whether it would show if the view did, which works although this view is never shown.
    SorvelLoadState* failed = nullptr;
    for (SorvelLoadState* state : view.findChildren<SorvelLoadState*>())
        if (state->isVisibleTo(&view))
            failed = state;
    ASSERT_TRUE(failed && failed->retryButton());
    // Cleared before the click, so that the retry already finds a working repository.
    failing = false;
    failed->retryButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return view.findChild<QWidget*>(QStringLiteral("plan.objectives.card")); }));

    // Now a load fails while an overview is present: the error is reported, but the 2 objectives
    // and the card stay.
    failing = true;
    view.viewModel()->load();
    ASSERT_TRUE(processEventsUntil([&] { return view.viewModel()->errorMessage().has_value(); }));
    EXPECT_EQ(view.viewModel()->overview()->loCount, 2);
    EXPECT_TRUE(view.findChild<QWidget*>(QStringLiteral("plan.objectives.card")));
}

// ---- the card and its parts ----

SubjectLoOverview::Module module(int index)
{
    // Module 1 gets the id "m1" and the objective "m1-lo". Its count says 2 while one objective is
    // listed, so the figures in a row's text come from the count and not from the length of the
    // list.
    SubjectLoOverview::Module m;
    m.moduleId = QStringLiteral("m%1").arg(index);
    m.moduleLabel = QStringLiteral("Module %1").arg(index);
    m.loCount = 2;
    m.los = {{.loId = m.moduleId + "-lo", .text = QStringLiteral("Explain %1").arg(index)}};
    return m;
}

// The modules are numbered from 0, so cardModel(3) holds m0, m1 and m2; ids passed as today's have
// to be among them.
LearningObjectivesCardModel cardModel(int modules, QSet<QString> today = {})
{
    LearningObjectivesCardModel model;
    for (int i = 0; i < modules; ++i)
        model.modules.append(module(i));
    model.todayModuleIds = std::move(today);
    return model;
}

// The card's part of that name, when it is shown (a part the card keeps for later is hidden).
template <class Part = QWidget>
Part* shownPart(const QWidget& card, const QString& name)
{
    // isHidden() asks about the part itself and not its parents. isVisible() would be false for
    // every part of a card that the test has not shown.
    for (Part* part : card.findChildren<Part*>(name))
        if (!part->isHidden())
            return part;
    return nullptr;
}

TEST(LearningObjectivesCardView, EightModulesFitAndANinthAddsShowAll)
{
    LearningObjectivesCard eight(cardModel(8), {});
    EXPECT_EQ(eight.visibleModules().size(), 8);
    EXPECT_FALSE(shownPart<SorvelButton>(eight, QStringLiteral("plan.mastery.showAll")));
    // No module belongs to today, so there is nothing to filter by and the filter is left out.
    EXPECT_FALSE(eight.findChild<QWidget*>(QStringLiteral("plan.mastery.filter")));

    LearningObjectivesCard nine(cardModel(9), {});
    // Eight is the limit: of nine modules the ninth gets no row until the button is clicked.
    EXPECT_EQ(nine.findChildren<ModuleLedgerRow*>().size(), 8);
    auto* showAll = nine.findChild<SorvelButton*>(QStringLiteral("plan.mastery.showAll"));
    ASSERT_TRUE(showAll);
    EXPECT_EQ(showAll->text(), QStringLiteral("Show all 9 sections"));
    showAll->click();
    // The ninth row may appear only after events are processed, so the test waits for it.
    ASSERT_TRUE(processEventsUntil([&] { return nine.findChildren<ModuleLedgerRow*>().size() == 9; }));
    EXPECT_FALSE(shownPart<SorvelButton>(nine, QStringLiteral("plan.mastery.showAll")));
}

TEST(LearningObjectivesCardView, TodayFilterListsTodaysObjectivesFlatAndAllShowsTheLedger)
{
    int opened = 0;
    // m1 is one of three modules. Because today has a module, the card offers the filter and
    // starts with today's objectives, without ledger rows.
    LearningObjectivesCard card(cardModel(3, {QStringLiteral("m1")}), [&] { ++opened; });
    ASSERT_TRUE(card.findChild<QWidget*>(QStringLiteral("plan.mastery.filter")));
    EXPECT_TRUE(card.showsTodayObjectives());
    EXPECT_TRUE(shownPart(card, QStringLiteral("plan.mastery.today")));
    EXPECT_TRUE(card.findChildren<ModuleLedgerRow*>().isEmpty());
    card.setFilter(LearningObjectivesFilter::all);
    const auto rows = card.findChildren<ModuleLedgerRow*>();
    ASSERT_EQ(rows.size(), 3);
    // In the full list only the row of m1 carries the badge.
    EXPECT_EQ(card.findChildren<QWidget*>(QStringLiteral("plan.mastery.todayBadge")).size(), 1);
    card.findChild<SorvelButton*>(QStringLiteral("plan.mastery.full"))->click();
    EXPECT_EQ(opened, 1);
}

// A module's row in its group: the title and its assessed line sit in the middle of the 44-point
// header, inside the group's rounded edge, and the source line under them; no band of the row is
// left blank above or below them.
TEST(LearningObjectivesCardView, AModuleRowHoldsItsTextsInsideItsEdges)
{
    SubjectLoOverview::Module m = module(1);
    m.sourceLabel = QStringLiteral("Biology notes");
    m.pageStart = 1;
    m.pageEnd = 10;
    LearningObjectivesCardModel model;
    model.modules = {m};
    LearningObjectivesCard card(model, {});
    // The card gets the height it asks for, so that spare space does not stretch the row and spoil
    // the measurements.
    card.resize(600, card.sizeHint().height());
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    auto* row = card.findChild<ModuleLedgerRow*>();
    ASSERT_TRUE(row);
    QStringList seen;
    for (const ThemedText* text : row->findChildren<ThemedText*>()) {
        // An empty text draws nothing, so where it sits does not matter.
        if (text->text().isEmpty())
            continue;
        seen << text->text();
        const QRect inRow(text->mapTo(row, QPoint(0, 0)), text->size());
        EXPECT_GE(inRow.left(), 12) << text->text().toStdString() << " touches the row's leading edge";
        EXPECT_GE(inRow.top(), 4) << text->text().toStdString();
        // QRect::bottom() is the last pixel row inside the text. In a row 70 high it may be at
        // most 66, which leaves rows 67 to 69 free.
        EXPECT_LE(inRow.bottom(), row->height() - 4) << text->text().toStdString();
    }
    // Title, assessed line and source line; this also shows that the loop above did not pass
    // merely because it found no texts.
    EXPECT_EQ(seen.size(), 3) << seen.join(" | ").toStdString();
    // Relies on the title being the first text among the row's children; a new text placed before
    // it would be measured instead.
    const auto* title = row->findChildren<ThemedText*>().first();
    const QWidget* header = title->parentWidget();
    // A text draws from its top: one stretched over the header leaves the header's lower half blank.
    EXPECT_LE(title->height(), title->heightForWidth(title->width()) + 1) << "the title is as tall as its lines";
    const int middle = title->mapTo(header, QPoint(0, 0)).y() + title->height() / 2;
    EXPECT_NEAR(middle, header->height() / 2, 4) << "the title sits in the middle of its header";
}

TEST(LearningObjectivesCardView, WorkingSummariesShowASpinnerAndOnlyUnfinishedOnesABar)
{
    LearningObjectivesCardModel finalizing = cardModel(0);
    finalizing.summary.value = LearningObjectivesCardModel::Summary::PublishedAndCompiling{3, 1, std::nullopt, 1, 4, true};
    LearningObjectivesCard card(finalizing, {});
    EXPECT_TRUE(card.findChild<QWidget*>(QStringLiteral("plan.mastery.working")));
    // The bar may exist and be hidden, so the check is for a shown part and not for a missing
    // widget.
    EXPECT_FALSE(shownPart(card, QStringLiteral("plan.mastery.progress")));

    finalizing.summary.value = LearningObjectivesCardModel::Summary::Compiling{1, 4};
    card.setModel(finalizing);
    EXPECT_TRUE(shownPart(card, QStringLiteral("plan.mastery.progress")));
}

// Each poll hands the card a new model: the rows that stay are the same widgets, an open module
// stays open with its new figures, the keyboard and its ring stay on the row that holds them, and
// the bar moves on in place.
TEST(LearningObjectivesCardView, ANewModelUpdatesTheRowsInPlace)
{
    LearningObjectivesCardModel model = cardModel(3);
    model.summary.value = LearningObjectivesCardModel::Summary::Compiling{1, 4};
    LearningObjectivesCard card(model, {});
    card.resize(600, 800);
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    // Keyboard focus is given out only in an active window, and the test checks the focus widget
    // below.
    card.activateWindow();
    const QList<ModuleLedgerRow*> rows = card.findChildren<ModuleLedgerRow*>();
    ASSERT_EQ(rows.size(), 3);
    // A QPointer turns null when its widget is destroyed, so a row that was built again shows up
    // as a failed check and not as a dangling pointer.
    const QPointer<ModuleLedgerRow> opened = rows.at(1);
    opened->header()->click();
    ASSERT_TRUE(opened->isOpen());
    const QPointer<QWidget> bar = shownPart(card, QStringLiteral("plan.mastery.progress"));
    ASSERT_TRUE(bar);
    KeyboardConventions::giveKeyboardWithRing(opened->header());
    ASSERT_EQ(QApplication::focusWidget(), opened->header());

    // One of two objectives assessed, with a mastery of 0.5, must read "1 of 2 assessed · 50%" in
    // the row that is already open. The appended objective gives its open list a second line.
    model.modules[1].measuredLoCount = 1;
    model.modules[1].avgMastery = 0.5;
    model.modules[1].los.append({.loId = QStringLiteral("m1-lo2"), .text = QStringLiteral("Compare 1")});
    model.summary.value = LearningObjectivesCardModel::Summary::Compiling{2, 4};
    card.setModel(model);
    // Widgets dropped with deleteLater() live on until this event is handled. Sending it now makes
    // a replaced row really disappear before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(opened) << "the module's row was made again";
    // Compares pointers, so both the widgets and their order have to be unchanged.
    EXPECT_EQ(card.findChildren<ModuleLedgerRow*>(), rows);
    EXPECT_TRUE(opened->isOpen()) << "the open module closed under the learner";
    EXPECT_EQ(opened->objectives()->findChildren<ObjectiveLine*>().size(), 2);
    QStringList texts;
    for (const ThemedText* text : opened->findChildren<ThemedText*>())
        texts << text->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("1 of 2 assessed · 50%"))) << texts.join(" | ").toStdString();
    EXPECT_EQ(QApplication::focusWidget(), opened->header());
    EXPECT_TRUE(KeyboardConventions::hasRing(opened->header()));
    EXPECT_EQ(shownPart(card, QStringLiteral("plan.mastery.progress")), bar.data());
    // With 2 of 4 done, segments 0 and 1 are filled and the next one, index 2, pulses.
    EXPECT_EQ(static_cast<SectionProgressBar*>(bar.data())->pulsingSegment(), 2);
}

TEST(LearningObjectivesCardView, SectionBarSegments)
{
    // Each result is the number of segments followed by the number filled. There is one segment
    // for each section, at least 1 and at most 24; beyond that the filled part is scaled, so 50 of
    // 100 gives 50 * 24 / 100 = 12. The done count is held between 0 and the total: 9 of 5 fills
    // 5, and -4 of 10 fills none. The row with the largest qint64 needs that limit before the
    // scaling, because multiplying it by 24 would overflow.
    const struct {
        qint64 done;
        qint64 total;
        SectionProgressBar::Segments segments;
    } cases[] = {{0, 0, {1, 0}},   {50, 100, {24, 12}}, {100, 100, {24, 24}}, {3, 5, {5, 3}},
                 {9, 5, {5, 5}},   {23, 24, {24, 23}},  {std::numeric_limits<qint64>::max(), 1000, {24, 24}},
                 {-4, 10, {10, 0}}};
    for (const auto& c : cases)
        EXPECT_EQ(SectionProgressBar::segments(c.done, c.total), c.segments) << c.done << " of " << c.total;
    // The pulsing index equals the number of filled segments, so a bar that is completely filled,
    // such as 7 of 7, has none.
    EXPECT_EQ(SectionProgressBar(50, 100).pulsingSegment(), 12);
    EXPECT_FALSE(SectionProgressBar(7, 7).pulsingSegment());
    EXPECT_EQ(SectionProgressBar(50, 100).accessibleName(), QStringLiteral("50 of 100 sections read"));
}

TEST(LearningObjectivesCardView, ModuleLedgerTexts)
{
    SubjectLoOverview::Module m;
    // A label of only spaces counts as missing. The title then comes from the source name without
    // its extension, in upper or lower case, and from a general text when there is no source
    // either.
    m.moduleLabel = QStringLiteral("   ");
    m.sourceLabel = QStringLiteral("Notes.PDF");
    EXPECT_EQ(ModuleLedgerRow::title(m), QStringLiteral("Notes"));
    m.ordinal = 3;
    EXPECT_EQ(ModuleLedgerRow::title(m), QStringLiteral("3 · Notes"));
    m.sourceLabel.reset();
    m.ordinal.reset();
    EXPECT_EQ(ModuleLedgerRow::title(m), QStringLiteral("Learning objectives"));
    EXPECT_FALSE(ModuleLedgerRow::sourceLine(m));

    m.loCount = 10;
    // Without an average mastery the line leaves out the percentage.
    EXPECT_EQ(ModuleLedgerRow::assessedLine(m), QStringLiteral("0 of 10 assessed"));
    m.measuredLoCount = 3;
    // 0.125 is 12.5 percent, and the half is rounded up to 13.
    m.avgMastery = 0.125;
    EXPECT_EQ(ModuleLedgerRow::assessedLine(m), QStringLiteral("3 of 10 assessed · 13%"));

    m.sourceLabel = QStringLiteral("Book.pdf");
    // Pages are counted from 0 in the data and from 1 in the text, so 4 becomes "p. 5". Without an
    // end page a single page is named.
    m.pageStart = 4;
    EXPECT_EQ(ModuleLedgerRow::sourceLine(m), QStringLiteral("Book.pdf, p. 5"));

    // The row starts closed. Its list of objectives exists only while it is open, so objectives()
    // is null before the first click and again after the second.
    ModuleLedgerRow row(module(1), false);
    EXPECT_FALSE(row.objectives());
    row.header()->click();
    ASSERT_TRUE(row.objectives());
    row.header()->click();
    EXPECT_FALSE(row.objectives());
}

} // namespace
} // namespace sorvel
