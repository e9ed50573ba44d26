/*
 * Drives the workspace's view model without a widget, over fakes whose stored words, failures and
 * gates are set by each test. A new model takes its places from the tab, the payload and the saved
 * preferences; load() then fills in the title, the counts and the missing and error states. show()
 * and setPlaces() move the places and save the place word. Loads, renames and count refreshes
 * answer later, so the tests process events until the result is there. Time is passed in as an
 * argument, which makes the age of the counts exact.
 */
#include "SorvelFeatureReviewShell/Views/SubjectReviewViewModel.h"
#include "WorkspaceFakes.h"
#include "support/TestSupport.h"
#include "support/Settle.h"

#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

using P = SubjectPlace;
using S = PracticeSide;

// A fixed instant from which the age of the counts is measured, so that no test depends on the
// real clock.
const QDateTime start = QDateTime(QDate(2026, 1, 5), QTime(12, 0), QTimeZone::utc());

// Each test gets a fresh fixture and so fresh fakes. Within one test the fakes keep their
// settings, which is why the table loops set or clear them for each row.
class SubjectReviewViewModelTest : public ::testing::Test {
protected:
    std::unique_ptr<SubjectReviewViewModel> make(SubjectTab tab, std::optional<SubjectTabPayload> payload = std::nullopt)
    {
        return std::make_unique<SubjectReviewViewModel>(repositories.review(), QStringLiteral("set1"), tab, payload);
    }
    // Loads and waits for the whole first load.
    void loadFully(SubjectReviewViewModel& model, const QDateTime& now = start)
    {
        // The flag goes up before the load starts, so that cancelLoads() can take it back when a
        // first load is stopped midway.
        model.setLoaded(true);
        model.load(now);
        // A fatal failure here leaves only this helper; the calling test still runs on to its own
        // checks.
        ASSERT_TRUE(processEventsUntil([&] { return !model.isLoading(); }));
    }

    // Outlives the models, which are locals of the test bodies, so a fake can still be asked after
    // its model has gone.
    WorkspaceRepositories repositories;
};

} // namespace

TEST_F(SubjectReviewViewModelTest, OpeningRule)
{
    const SubjectTabPayload payload{.quizId = QStringLiteral("q1")};
    // The saved word counts only for the documents tab with no payload at all; a payload that is
    // present but empty already rules it out. The side named by the word beats the saved side:
    // "flashcards" with "quizzes" saved opens on flashcards and keeps quizzes as the stored side.
    // A saved side spelled "Flashcards" is not recognised and counts as absent.
    const struct {
        const char* name;
        SubjectTab tab;
        std::optional<SubjectTabPayload> payload;
        std::optional<QString> savedWord;
        std::optional<QString> savedSide;
        SubjectPlaceState places;
        // False for chat and settings, whose payload travels with the overlay and is not held by
        // the model as well.
        bool keepsPayload;
        std::optional<SubjectLanding> overlay;
    } cases[] = {
        {"documents, no payload, saved flashcards", SubjectTab::documents, std::nullopt, "flashcards", "quizzes",
         {P::practice, S::flashcards, S::quizzes, S::flashcards}, false, std::nullopt},
        {"documents with an empty payload ignores the saved word", SubjectTab::documents, SubjectTabPayload{}, "flashcards",
         std::nullopt, {P::documents, S::quizzes, std::nullopt, std::nullopt}, true, std::nullopt},
        {"documents, nothing saved", SubjectTab::documents, std::nullopt, std::nullopt, std::nullopt,
         {P::documents, S::quizzes, std::nullopt, std::nullopt}, false, std::nullopt},
        {"documents, unknown saved word", SubjectTab::documents, std::nullopt, "settings", "Flashcards",
         {P::documents, S::quizzes, std::nullopt, std::nullopt}, false, std::nullopt},
        {"home ignores the saved word", SubjectTab::home, payload, "quizzes", "flashcards",
         {P::plan, S::flashcards, S::flashcards, std::nullopt}, true, std::nullopt},
        {"chat keeps its payload in the opening", SubjectTab::chat, payload, std::nullopt, "flashcards",
         {P::plan, S::flashcards, S::flashcards, std::nullopt}, false, SubjectLanding::chat()},
        {"settings keeps its payload in the opening", SubjectTab::settings, payload, std::nullopt, std::nullopt,
         {P::plan, S::quizzes, std::nullopt, std::nullopt}, false, SubjectLanding::settings()},
    };
    for (const auto& c : cases) {
        // The fakes are shared by all rows, so a word or side left behind would decide the next
        // row's opening.
        repositories.preferences->lastTabs.clear();
        repositories.preferences->sides.clear();
        if (c.savedWord)
            repositories.preferences->lastTabs.insert("set1", *c.savedWord);
        if (c.savedSide)
            repositories.preferences->sides.insert("set1", *c.savedSide);
        const auto model = make(c.tab, c.payload);
        EXPECT_EQ(model->places(), c.places) << c.name;
        EXPECT_EQ(model->payload(), c.keepsPayload ? c.payload : std::nullopt) << c.name;
        const auto overlay = model->takeOpeningOverlay();
        EXPECT_EQ(overlay.has_value(), c.overlay.has_value()) << c.name;
        if (overlay) {
            EXPECT_EQ(overlay->landing, *c.overlay) << c.name;
            EXPECT_EQ(overlay->payload, c.payload) << c.name;
        }
        EXPECT_EQ(model->takeOpeningOverlay(), std::nullopt) << "handed over once: " << c.name;
    }
    // The log is not cleared between rows, so this one check covers every opening above.
    EXPECT_TRUE(repositories.preferences->saved.isEmpty()) << "opening saves no place word";
}

TEST_F(SubjectReviewViewModelTest, SavesThePlaceWordOnlyWhenItChanges)
{
    const auto model = make(SubjectTab::home);
    // A model opened on home is already at the plan, and chat and settings do not move the places,
    // so the word stays "home" through all three calls.
    model->show(SubjectLanding::at(P::plan));
    model->show(SubjectLanding::chat());
    model->show(SubjectLanding::settings());
    EXPECT_TRUE(repositories.preferences->saved.isEmpty());
    model->show(SubjectLanding::at(P::documents));
    model->show(SubjectLanding::at(P::practice, S::quizzes));
    model->show(SubjectLanding::at(P::practice, S::flashcards));
    model->show(SubjectLanding::at(P::practice, S::flashcards));
    model->setPlaces(model->places());
    // A change of side outside practice saves nothing.
    model->show(SubjectLanding::at(P::plan));
    SubjectPlaceState sideOnly = model->places();
    // At the plan the word is "home" whatever the side, so the states differ while the word does
    // not.
    sideOnly.side = S::quizzes;
    model->setPlaces(sideOnly);
    // The log keeps the writes in order. One "flashcards" and one "home" show that the repeated
    // landing and both setPlaces() calls wrote nothing.
    EXPECT_EQ(repositories.preferences->saved, (QStringList{"documents", "quizzes", "flashcards", "home"}));
}

TEST_F(SubjectReviewViewModelTest, FirstLoadOutcomes)
{
    SubjectBuildMetadata deleting;
    deleting.deletionId = QStringLiteral("d1");
    SubjectBuildMetadata emptyDeletion;
    // The id is present but empty, which must not be taken for a pending deletion.
    emptyDeletion.deletionId = QString();
    // A subject is missing when its read finds no record and the metadata is absent, or when the
    // metadata carries a deletion id. Unreadable metadata proves neither, so that subject is not
    // called missing. A failed read sets the error as well, so the last row is both missing and in
    // error. Without a record the title falls back to "Subject".
    const struct {
        const char* name;
        bool listed;
        bool fetchFails;
        std::optional<SubjectBuildMetadata> metadata;
        bool metadataFails;
        bool missing;
        QString title;
        bool error;
    } cases[] = {
        {"listed", true, false, std::nullopt, false, false, "Biology", false},
        {"no record, no metadata", false, false, std::nullopt, false, true, "Subject", false},
        {"no record, deletion pending", false, false, deleting, false, true, "Subject", false},
        {"no record, empty deletion id", false, false, emptyDeletion, false, false, "Subject", false},
        {"no record, metadata unreadable", false, false, std::nullopt, true, false, "Subject", false},
        {"read fails, metadata fails", true, true, std::nullopt, true, false, "Subject", true},
        {"read fails, deletion pending", true, true, deleting, false, true, "Subject", true},
    };
    for (const auto& c : cases) {
        repositories.sets->set = c.listed ? std::optional(FakeFlashcardSets::named(QStringLiteral("Biology"))) : std::nullopt;
        repositories.sets->fetchFails = c.fetchFails;
        repositories.setFiles->metadata = c.metadata;
        repositories.setFiles->fails = c.metadataFails;
        const auto model = make(SubjectTab::home);
        loadFully(*model);
        EXPECT_EQ(model->subjectMissing(), c.missing) << c.name;
        EXPECT_EQ(model->subjectTitle(), c.title) << c.name;
        EXPECT_EQ(model->errorMessage().has_value(), c.error) << c.name;
        // The stamp is set whatever the outcome, so the thirty seconds also run after a first load
        // that failed.
        EXPECT_EQ(model->countsReadAt(), start) << c.name;
    }
}

TEST_F(SubjectReviewViewModelTest, CountsFailApartAndRefreshAfterThirtySeconds)
{
    repositories.flashcards->fails = true;
    auto model = make(SubjectTab::home);
    loadFully(*model);
    // The counts are read apart: the failed one is absent rather than zero, and the quizzes count
    // still arrives.
    EXPECT_EQ(model->navCounts(), (SubjectNavCounts{std::nullopt, 2}));
    EXPECT_FALSE(model->errorMessage()) << "a failed count is not a failed load";

    repositories.flashcards->fails = false;
    // Taken after the first load, so that the later comparison counts only the refreshes.
    const int reads = repositories.flashcards->reads;
    model->refreshCountsIfStale(start.addMSecs(29'900));
    // A time before the stamp, as after a clock set back, does not make the counts stale.
    model->refreshCountsIfStale(start.addSecs(-60));
    EXPECT_EQ(model->countsReadAt(), start);
    // Exactly thirty seconds is already stale, while 29.9 seconds was not.
    model->refreshCountsIfStale(start.addSecs(30));
    // With the new stamp in place at once, another appearance during the read finds the counts
    // fresh and starts no second read.
    EXPECT_EQ(model->countsReadAt(), start.addSecs(30)) << "stamped before the read";
    ASSERT_TRUE(processEventsUntil([&] { return model->navCounts().flashcardsDue == 4; }));
    EXPECT_EQ(repositories.flashcards->reads, reads + 1);

    // Without a quizzes repository the count is absent and nothing is asked.
    WorkspaceRepositories noQuizzes;
    ReviewFeatureDependencies dependencies = noQuizzes.review();
    dependencies.quizzesRepository = nullptr;
    SubjectReviewViewModel bare(dependencies, QStringLiteral("set1"), SubjectTab::home, std::nullopt);
    bare.setLoaded(true);
    bare.refreshCountsIfStale(start.addSecs(60));
    EXPECT_FALSE(bare.countsReadAt()) << "no refresh before the first load stored counts";
    bare.load(start);
    ASSERT_TRUE(processEventsUntil([&] { return !bare.isLoading(); }));
    EXPECT_EQ(bare.navCounts(), (SubjectNavCounts{4, std::nullopt}));
}

TEST_F(SubjectReviewViewModelTest, AFirstLoadStoppedMidwayIsRunAgain)
{
    repositories.sets->gate.close();
    const auto model = make(SubjectTab::home);
    model->setLoaded(true);
    model->load(start);
    // Waits until the fetch stands at the closed gate, so the cancel hits a load that is really
    // under way.
    ASSERT_TRUE(repositories.sets->gate.waitForWaiter());
    model->cancelLoads();
    repositories.sets->gate.open();
    EXPECT_FALSE(model->loaded()) << "the next appearance loads again";
    // The gate is open again, so the held fetch can finish; settling gives a late result the
    // chance to show up before the title is checked.
    settleOrFail();
    EXPECT_EQ(model->subjectTitle(), QStringLiteral("Subject")) << "a stopped load delivers nothing";

    loadFully(*model);
    EXPECT_EQ(model->subjectTitle(), QStringLiteral("Biology"));
    // One fetch belongs to the stopped load and one to the repeated load.
    EXPECT_EQ(repositories.sets->fetches, 2);
}

TEST_F(SubjectReviewViewModelTest, ARenameOnItsWayOutlivesTheWorkspace)
{
    auto model = make(SubjectTab::home);
    repositories.sets->holdRenames = true;
    // The callback is empty: a rename may be sent with nobody waiting for its answer.
    model->rename(QStringLiteral("Genetics"), {});
    // The rename has to reach the repository before the model goes; otherwise the test would only
    // show that an unsent rename is dropped.
    ASSERT_TRUE(processEventsUntil([&] {
        // The rename is still in progress while this polls, so the list is read under the fake's
        // own mutex.
        std::lock_guard lock(repositories.sets->mutex);
        return !repositories.sets->renames.isEmpty();
    }));
    // The learner closes the subject before the server answers.
    model.reset();
    repositories.sets->renameReleases.send(1);
    EXPECT_TRUE(processEventsUntil([&] { return repositories.sets->renamesAnswered == 1; }));
}

TEST_F(SubjectReviewViewModelTest, RenameNormalisesTheTitleOrKeepsIt)
{
    const auto model = make(SubjectTab::home);
    // Tells three states apart: no value means no answer yet, a null pointer inside means success,
    // and any other pointer is the failure.
    std::optional<std::exception_ptr> outcome;
    model->rename(QStringLiteral("  Cell   biology "), [&](std::exception_ptr error) { outcome = error; });
    ASSERT_TRUE(processEventsUntil([&] { return outcome.has_value(); }));
    EXPECT_FALSE(*outcome);
    // The model's own title loses its outer spaces and has inner runs folded to one space, while
    // the repository is sent the text untouched.
    EXPECT_EQ(model->subjectTitle(), QStringLiteral("Cell biology"));
    EXPECT_EQ(repositories.sets->renames, QStringList{"set1|  Cell   biology "}) << "the name goes as typed";

    repositories.sets->renameFails = true;
    // Without the reset the next wait would pass at once on the first rename's answer.
    outcome.reset();
    model->rename(QString(), [&](std::exception_ptr error) { outcome = error; });
    ASSERT_TRUE(processEventsUntil([&] { return outcome.has_value(); }));
    EXPECT_TRUE(*outcome);
    EXPECT_EQ(model->subjectTitle(), QStringLiteral("Cell biology"));
}
