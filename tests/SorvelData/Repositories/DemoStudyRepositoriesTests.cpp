/*
 * Takes the demo repositories for cards, subjects, files, uploads and the library through the
 * changes a learner can make, and checks that later reads agree with them. Launch arguments sit in
 * a shared list that repositories read through a function, so a test can flip a switch while a
 * repository is alive. A hand-moved clock decides dates, due times and when a suspension ends.
 * Most tests are one long sequence in which expectations depend on the writes above them, so
 * inserting or moving a call can change the counts further down. Where two repositories must tell
 * the same story, they are built over the same shared objects.
 */
#include "SorvelData/Repositories/ChangePostingRepositories.h"
#include "SorvelData/Repositories/DemoFlashcardsRepository.h"
#include "SorvelData/Repositories/DemoMadeSubjects.h"
#include "SorvelData/Repositories/DocumentsRepositories.h"
#include "SorvelData/Repositories/FlashcardMediaRepositories.h"
#include "SorvelData/Repositories/FlashcardSetsRepositories.h"
#include "SorvelData/Repositories/LibraryRepositories.h"
#include "SorvelData/Repositories/SetFilesRepositories.h"
#include "SorvelData/Repositories/UploadsRepositories.h"
#include "SorvelDomain/Core/SorvelDomainEventCenter.h"
#include "SorvelDomain/Library/LibraryTree.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

using Rating = FlashcardReviewRating;

// Launch arguments a test may change between calls.
struct Arguments {
    // Held by pointer so that copies of this struct and the readers it hands out all look at one
    // list.
    std::shared_ptr<QStringList> list = std::make_shared<QStringList>();
    DemoLaunchArguments reader() const
    {
        // Captures the pointer rather than this, so a reader stays valid after the struct is gone,
        // and it copies the list at the time of the call instead of when the repository was built.
        return [list = list] { return *list; };
    }
};

// Returns the error's text for comparison and checks its case on the way. A call that throws
// nothing is reported as a failure here, even if the caller ignores the returned text.
QString notConfiguredService(const std::function<void()>& call)
{
    try {
        call();
    } catch (const SorvelError& error) {
        EXPECT_EQ(error.errorCase(), SorvelError::Case::notConfigured);
        return error.text();
    }
    ADD_FAILURE() << "no error";
    return {};
}

// Gives each test an empty argument list and its own clock. The repositories are built inside the
// tests, since they need different collaborators.
class DemoStudyRepositoriesTest : public ::testing::Test {
protected:
    Arguments arguments;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
};

TEST_F(DemoStudyRepositoriesTest, AReviewSessionRunsFromStartToEndWithoutABackEnd)
{
    // The address given here is the base of the share link checked near the end, and the fixed UTC
    // zone keeps the day's counts independent of the machine's own zone.
    DemoFlashcardsRepository repository(arguments.reader(), clock, QUrl("https://sorvel.test/"), QTimeZone::utc());

    // The reviewer's road: the session with the stored target, previews, grades, set-asides.
    const FlashcardReviewSession session = repository.loadReviewSession("bio", 10, true, std::nullopt);
    // Card ids are the subject's id followed by -c1 and -c2, which is how the same two sample
    // cards can be told apart between subjects.
    EXPECT_EQ(idsOf(session.cards), (QStringList{"bio-c1", "bio-c2"}));
    EXPECT_EQ(session.cards[0].questionHTML, "<h2>What is a cell?</h2><p>The basic unit of life.</p>");
    EXPECT_EQ(session.cards[1].answerHTML, "<p>Loss of electrons (OIL RIG).</p>");
    EXPECT_EQ(session.cards[0].meta, std::nullopt);
    EXPECT_EQ(session.totalCardCount, 2);
    // The untouched sample cards count as due and not as new here, although their previews are
    // worked out as for new cards.
    EXPECT_EQ(session.dueCardCount, 2);
    EXPECT_EQ(session.newCardCount, 0);
    EXPECT_EQ(session.learnedTodayCount, 0);
    // The call passed 10, but its third argument was true, so the stored target of 25 is used
    // instead. Later calls without that argument get back the number they passed.
    EXPECT_EQ(session.dailyNewCardsRemaining, 25);
    EXPECT_EQ(session.storedTargetNewCardsPerDay, 25);
    for (const Flashcard& card : session.cards) {
        // Every card is previewed as a new one: the learning steps, then days for Easy.
        const auto previews = repository.previewIntervals("bio", card.id, clock->now());
        ASSERT_EQ(previews.size(), 4);
        // The clock stands still during the loop, so the waits can be compared to the second.
        const auto wait = [&](Rating rating) { return clock->now().secsTo(previews[rating].first.due); };
        EXPECT_EQ(wait(Rating::again), 60);
        EXPECT_EQ(wait(Rating::hard), 5 * 60);
        EXPECT_EQ(wait(Rating::good), 10 * 60);
        // Easy is checked against a lower bound of one day, 86,400 seconds, so the exact number of
        // days is left to the scheduler.
        EXPECT_GE(wait(Rating::easy), 86'400);
        // Good puts the card ten minutes ahead, which takes it out of the next session until the
        // clock moves.
        repository.submitReview("bio", card.id, Rating::good, std::chrono::duration<double>(4));
    }
    // Dropping the cached metas must not lose the grades: the session loaded next is still empty
    // and counts two cards learned.
    repository.dropCachedCardMetas("bio");
    // Each grade is kept: the cards wait until they are due again, counted so, and come back then,
    // scheduled from their grade; another subject's cards are untouched.
    const FlashcardReviewSession graded = repository.loadReviewSession("bio", 10);
    EXPECT_TRUE(graded.cards.isEmpty());
    EXPECT_EQ(graded.futureCardCount, 2);
    EXPECT_EQ(graded.learnedTodayCount, 2);
    // The whole struct is compared, so a card counted under a second heading as well would fail
    // here.
    EXPECT_EQ(repository.fetchCachedQuickStats("bio"),
              (QuickStats{.total = 2, .unseen = 0, .queued = 0, .inQueue = 0, .due = 0, .good = 2, .buried = 0,
                          .suspended = 0, .learnedToday = 2}));
    EXPECT_EQ(repository.loadReviewSession("chem", 10).cards.size(), 2);
    // Two days go well past the ten-minute wait and also into another day, so the cards are due
    // again and the count learned today falls back to 0.
    clock->advance(std::chrono::hours(48));
    EXPECT_EQ(idsOf(repository.loadReviewSession("bio", 10).cards), (QStringList{"bio-c1", "bio-c2"}));
    const auto again = repository.previewIntervals("bio", "bio-c1", clock->now());
    EXPECT_GT(clock->now().secsTo(again[Rating::good].first.due), 10 * 60) << "scheduled from its grade, not as a new card";
    // The number passed limits new cards. It comes back as the remaining allowance, with a
    // negative one read as 0, and the two due cards are served even then.
    EXPECT_EQ(repository.loadReviewSession("bio", 10).dailyNewCardsRemaining, 10);
    EXPECT_EQ(repository.loadReviewSession("bio", -3).dailyNewCardsRemaining, 0);
    EXPECT_EQ(repository.loadReviewSession("bio", -3).cards.size(), 2);
    // An empty subject id is not refused; the card ids simply start with the hyphen.
    EXPECT_EQ(idsOf(repository.fetchFlashcards("")), (QStringList{"-c1", "-c2"}));
    EXPECT_EQ(repository.fetchCachedQuickStats("bio"),
              (QuickStats{.total = 2, .unseen = 0, .queued = 0, .inQueue = 0, .due = 2, .good = 0, .buried = 0,
                          .suspended = 0, .learnedToday = 0}));
    repository.submitReview("bio", "nobody", Rating::good, std::nullopt);
    EXPECT_EQ(repository.fetchFlashcards("bio").size(), 2) << "an unknown card changes nothing";

    // A card suspended or buried stays out of review, is counted so and reads so, until it is taken
    // back; another subject is untouched.
    const QDateTime until = clock->now().addDays(3);
    // The unknown id in the list is passed over and does not stop bio-c1 from being suspended.
    repository.changeCardState("bio", {"bio-c1", "nobody"}, FlashcardStateChange::suspend(until));
    repository.changeCardState("bio", {"bio-c2"}, FlashcardStateChange::bury());
    // Held cards remain in the full card list and are left out of the review session alone. Code
    // that wants reviewable cards therefore has to go through loadReviewSession.
    const QList<Flashcard> held = repository.fetchFlashcards("bio");
    ASSERT_EQ(idsOf(held), (QStringList{"bio-c1", "bio-c2"})) << "held cards stay the subject's, in their places";
    EXPECT_TRUE(held[0].meta && held[0].meta->isSuspended(clock->now()));
    EXPECT_TRUE(held[1].meta && held[1].meta->buried());
    EXPECT_TRUE(repository.loadReviewSession("bio", 10).cards.isEmpty());
    EXPECT_EQ(repository.loadReviewSession("bio", 10).suspendedCount, 1);
    // One suspended and one buried card make up the total of 2, so nothing is left to count as
    // due.
    EXPECT_EQ(repository.fetchCachedQuickStats("bio"),
              (QuickStats{.total = 2, .unseen = 0, .queued = 0, .inQueue = 0, .due = 0, .good = 0, .buried = 1,
                          .suspended = 1, .learnedToday = 0}));
    EXPECT_EQ(repository.loadReviewSession("chem", 10).cards.size(), 2);
    // Each hold is lifted by its own opposite change. Both cards come back as due at once, since
    // being held did not reschedule them.
    repository.changeCardState("bio", {"bio-c1"}, FlashcardStateChange::unsuspend());
    repository.changeCardState("bio", {"bio-c2"}, FlashcardStateChange::unbury());
    EXPECT_EQ(idsOf(repository.loadReviewSession("bio", 10).cards), (QStringList{"bio-c1", "bio-c2"}));
    EXPECT_EQ(repository.fetchCachedQuickStats("bio").due, 2);
    // The suspension ends after 60 seconds and the clock moves 61, so the card returns without an
    // unsuspend call.
    repository.changeCardState("bio", {"bio-c1"}, FlashcardStateChange::suspend(clock->now().addSecs(60)));
    clock->advance(std::chrono::seconds(61));
    EXPECT_EQ(repository.fetchCachedQuickStats("bio").due, 2) << "a suspension ends when it says";

    // What the learner writes is kept for the session: an edit replaces its card, a new card comes
    // last, a deleted one goes, and every read counts them; another subject is untouched.
    const QString document = QStringLiteral(
        R"({"content":[{"attrs":{"sectionType":"front"},"content":[{"content":[{"text":"ATP & ADP?","type":"text"}],"type":"paragraph"}],"type":"section"},)"
        R"({"attrs":{"sectionType":"back"},"content":[{"content":[{"text":"Energy","type":"text"}],"type":"paragraph"}],"type":"section"}],"type":"doc"})");
    // The id exists, so the save reports created as false and replaces the card in its place. The
    // ampersand is plain in the document and has to come out escaped in the HTML.
    EXPECT_EQ(repository.saveCard("bio", "bio-c2", document, {"energy"}),
              (FlashcardSaveResult{.ok = true, .created = false, .warnings = {}}));
    // The same call with an unknown id adds a card at the end and reports created as true.
    EXPECT_EQ(repository.saveCard("bio", "bio-new", document, {}), (FlashcardSaveResult{.ok = true, .created = true, .warnings = {}}));
    repository.deleteCard("bio", "bio-c1");
    const QList<Flashcard> kept = repository.fetchFlashcards("bio");
    EXPECT_EQ(idsOf(kept), (QStringList{"bio-c2", "bio-new"}));
    EXPECT_EQ(kept[0].questionHTML, "<p>ATP &amp; ADP?</p>");
    EXPECT_EQ(kept[0].answerHTML, "<p>Energy</p>");
    ASSERT_TRUE(kept[0].meta);
    EXPECT_EQ(kept[0].meta->tags, std::optional(QList<QString>{"energy"}));
    // After the edits the session must hand out the same cards as the full list, in the same order
    // and with equal content.
    EXPECT_EQ(repository.loadReviewSession("bio", 10).cards, kept);
    EXPECT_EQ(repository.fetchCachedQuickStats("bio").total, 2);
    EXPECT_EQ(repository.fetchFlashcards("chem").size(), 2);
    // Text that is not JSON is refused with an error. The share's card count of 2 further down
    // shows that no half-made card was left behind.
    EXPECT_THROW(repository.saveCard("bio", "bio-x", "not json", {}), SorvelError);
    EXPECT_EQ(repository.loadLearnedToday("bio"), 0);
    // The slug is the subject's id behind "demo-", and the link is the base address, then d/, then
    // the slug: "bio" gives d/demo-bio.
    const FlashcardDeckShare share = repository.createOrRefreshShare("bio", true);
    EXPECT_EQ(share.slug, "demo-bio");
    EXPECT_EQ(share.url, "https://sorvel.test/d/demo-bio");
    EXPECT_EQ(share.cardCount, 2) << "the subject's cards now";
    EXPECT_EQ(share.createdAt, clock->now());
    EXPECT_FALSE(share.existing);
    repository.revokeShare("bio");
    EXPECT_EQ(notConfiguredService([&] { repository.exportApkg("bio", std::nullopt); }), "Anki export in demo mode");
    // The check above already proves that the call throws. It returns just the error's text, so
    // the call is repeated here to reach the learner's sentence.
    try {
        repository.exportApkg("bio", std::nullopt);
    } catch (const SorvelError& error) {
        EXPECT_EQ(error.sentence(), "The demo doesn't export Anki decks.") << "said in the learner's words";
    }
}

// A card the learner saves, deletes or sets aside is posted on the road as a change of its subject's cards, so
// every count of them follows.
TEST_F(DemoStudyRepositoriesTest, ACardSavedDeletedOrSetAsideIsPostedAsItsSubjectsCards)
{
    const auto road = SorvelDomainEventCenter::make();
    QList<SorvelDomainEvent> heard;
    // Declared after the road and the list of events, so it is destroyed before them, while
    // everything the handler refers to still exists.
    QObject listener;
    road->subscribe(&listener, [&](const SorvelDomainEvent& event) { heard << event; });
    // As the assembly lays it over the demo's cards.
    CardChangePostingRepository repository(
        std::make_shared<DemoFlashcardsRepository>(arguments.reader(), clock, QUrl("https://sorvel.test/"), QTimeZone::utc()), road);
    // A document with no content is accepted, so the smallest valid card is enough to cause an
    // event.
    repository.saveCard("bio", "new-card", R"({"type":"doc","content":[]})", {});
    repository.deleteCard("bio", "bio-c1");
    repository.changeCardState("bio", {"bio-c2"}, FlashcardStateChange::bury());
    // The event names the area and the subject but no card, so one value stands for the save, the
    // delete and the bury alike.
    const SorvelDomainEvent cards = SorvelDomainEvent::of(SorvelDomainEvent::Area::cards, "bio");
    EXPECT_EQ(heard, (QList<SorvelDomainEvent>{cards, cards, cards}));
    // An empty array is valid JSON but not a card document. The save throws and no event follows,
    // so the count of 3 holds.
    EXPECT_THROW(repository.saveCard("bio", "bad", "[]", {}), SorvelError);
    EXPECT_EQ(heard.size(), 3) << "a refused card changes nothing";
}

TEST_F(DemoStudyRepositoriesTest, TheCardMovesSwitchPutsBothCardsInTheDemoDeck)
{
    DemoFlashcardsRepository repository(arguments.reader(), clock);
    // The two scopes work in opposite ways. The first picks cards that belong to the named file;
    // the second is given the files that are known and picks cards belonging to none of them.
    const auto deck = FlashcardFileScope::file("demo-deck-hash");
    const auto loose = FlashcardFileScope::unsourced({"demo-file-hash"});
    EXPECT_TRUE(repository.listFlashcards("bio", deck).isEmpty());
    EXPECT_EQ(repository.listFlashcards("bio", loose).size(), 2);

    // Added while the repository is alive, and the very next listing follows it.
    arguments.list->append("-ui-testing-card-moves");
    EXPECT_EQ(idsOf(repository.listFlashcards("bio", deck)), (QStringList{"bio-c1", "bio-c2"}));
    // The deck's hash is a file this scope does not know of; once it does, the cards are not its.
    EXPECT_EQ(repository.listFlashcards("bio", loose).size(), 2);
    // With the deck's hash among the known files, both cards have a source, so the unsourced scope
    // is left empty.
    EXPECT_TRUE(repository.listFlashcards("bio", FlashcardFileScope::unsourced({"demo-file-hash", "demo-deck-hash"})).isEmpty());
    EXPECT_EQ(repository.listCardMetas("bio")[1].fileHash, "demo-deck-hash");
    // A scoped session treats the fixture cards as new ones, within the day's allowance.
    const FlashcardReviewSession scoped = repository.loadReviewSession("bio", 1, deck);
    // The limit of 1 lets one of the two cards through. In the unscoped session the same cards
    // were due and a limit did not hold them back.
    EXPECT_EQ(idsOf(scoped.cards), QStringList{"bio-c1"});
    EXPECT_EQ(scoped.newCardCount, 1);
    EXPECT_EQ(scoped.dailyNewCardsRemaining, 1);
}

TEST_F(DemoStudyRepositoriesTest, DemoSubjectsAreFixedAndNewOnesAreKeptForTheSession)
{
    // A seeded source makes the ids repeatable from run to run. It is shared with the second
    // repository built below, which goes on drawing from the same sequence.
    auto random = std::make_shared<SeededRandom>(3);
    DemoFlashcardSetsRepository repository(arguments.reader(), clock, random);
    QList<FlashcardSet> sets = repository.fetchFlashcardSets();
    EXPECT_EQ(idsOf(sets), (QStringList{"demo-set-1", "demo-set-2", "demo-set-3"}));
    EXPECT_EQ(sets[0].name, "Biology 101");
    EXPECT_EQ(sets[0].cardCount, 24);
    EXPECT_EQ(sets[0].path, QString());
    EXPECT_EQ(sets[0].createdAt, clock->now());
    EXPECT_EQ(sets[0].libraryFolderId, "demo-folder");
    ASSERT_TRUE(sets[0].libraryFiles);
    EXPECT_EQ(sets[0].libraryFiles->first().fileName, "Demo.pdf");
    EXPECT_EQ(sets[0].libraryFiles->first().pageCount, DemoUploadsRepository::demoPdfPageCount) << "the demo PDF's";
    // The library's entry for the PDF has no upload date, while the subject's own file list dates
    // the same file by the clock.
    EXPECT_EQ(sets[0].libraryFiles->first().uploadDate, std::nullopt);
    EXPECT_EQ(sets[1].libraryFolderId, std::nullopt);
    EXPECT_EQ(sets[2].name, "History: WW2");
    EXPECT_EQ(repository.fetchFlashcardSet("demo-set-2")->name, "Organic Chem");
    // An unknown id reads as nothing instead of throwing. This one comes to exist once the
    // switches below are set.
    EXPECT_EQ(repository.fetchFlashcardSet("demo-set-4"), std::nullopt);

    *arguments.list = {"-ui-testing-card-moves", "-ui-testing-chat-scope"};
    // With both switches on, the list grows from three to four and the second subject moves from
    // no folder into the demo folder.
    sets = repository.fetchFlashcardSets();
    EXPECT_EQ(sets.size(), 4);
    EXPECT_EQ(sets[1].libraryFolderId, "demo-folder");
    EXPECT_EQ(repository.fetchFlashcardSet("demo-set-4")->name, "Biology 2");

    // Noted before the clock moves, so the later check shows that a subject keeps the date it was
    // made.
    const QDateTime made = clock->now();
    const QString first = repository.createFlashcardSet("Physics").setId;
    clock->advance(std::chrono::minutes(1));
    // A name may be used twice; the id is what tells the two subjects apart.
    const QString second = repository.createFlashcardSet("Physics").setId;
    EXPECT_NE(first, second);
    // Made subjects share this prefix with the sample ones, so the prefix alone does not say
    // whether a subject can be deleted.
    EXPECT_TRUE(first.startsWith("demo-set-"));
    EXPECT_EQ(first, first.toLower());
    EXPECT_EQ(first.size(), QStringLiteral("demo-set-").size() + 36);
    // Listed after the fixed ones, in the order made, under the name given.
    sets = repository.fetchFlashcardSets();
    // The first four entries are the fixed subjects, so mid(4) leaves those made in the session.
    EXPECT_EQ(idsOf(sets).mid(4), (QStringList{first, second}));
    EXPECT_EQ(repository.fetchFlashcardSet(first)->name, "Physics");
    EXPECT_EQ(repository.fetchFlashcardSet(first)->createdAt, made);
    EXPECT_EQ(repository.fetchFlashcardSet(first)->cardCount, 0);
    // Another session's repository starts without them.
    EXPECT_EQ(DemoFlashcardSetsRepository(arguments.reader(), clock, random).fetchFlashcardSet(first), std::nullopt);
    // A rename is kept for any subject, checked as the live store checks it; a subject made in the
    // session can be deleted, a sample one is refused, saying so.
    repository.renameFlashcardSet("demo-set-1", "  Biology   101 II ");
    repository.renameFlashcardSet(first, "Physics I");
    // Spaces at the ends are cut and runs inside are folded to one, so "  Biology   101 II " is
    // kept as "Biology 101 II".
    EXPECT_EQ(repository.fetchFlashcardSet("demo-set-1")->name, "Biology 101 II");
    EXPECT_EQ(repository.fetchFlashcardSet(first)->name, "Physics I");
    // A name of spaces has nothing left after that trimming. It is refused and the old name stays.
    EXPECT_THROW(repository.renameFlashcardSet("demo-set-2", "   "), SorvelError);
    EXPECT_EQ(repository.fetchFlashcardSet("demo-set-2")->name, "Organic Chem");
    repository.deleteFlashcardSet(second);
    EXPECT_EQ(repository.fetchFlashcardSet(second), std::nullopt);
    // The refusal can be asked for before deleting: none for a made subject, a sentence for a
    // sample one. The delete itself must then throw that same sentence.
    EXPECT_EQ(repository.deleteRefusal(first), std::nullopt);
    EXPECT_EQ(repository.deleteRefusal("demo-set-1"),
              "The demo doesn't delete its sample subjects. You can delete a subject you made in it.");
    // Written out instead of using EXPECT_THROW because the error's case and sentence are both
    // examined. The failure after the call catches a delete that goes through.
    try {
        repository.deleteFlashcardSet("demo-set-1");
        ADD_FAILURE() << "a sample subject was deleted";
    } catch (const SorvelError& error) {
        EXPECT_EQ(error.errorCase(), SorvelError::Case::notConfigured);
        EXPECT_EQ(error.sentence(), repository.deleteRefusal("demo-set-1"));
    }
    EXPECT_TRUE(repository.fetchFlashcardSet("demo-set-1"));
    EXPECT_EQ(notConfiguredService([&] { repository.attachCorpus("demo-set-1", "law"); }), "corpus/attach");
}

// Every change the learner makes to the demo's subjects, files and folders either shows in the next listing
// or is refused before it is asked for, in the demo's own words, and refused alike if it is sent
// anyway: none is taken and then forgotten.
TEST_F(DemoStudyRepositoriesTest, EverySubjectAndFolderChangeIsKeptOrRefusedBeforeItIsAsked)
{
    // The repositories one change runs against. The loop builds a new world for each change, so no
    // change sees the effects of an earlier one.
    struct World {
        std::shared_ptr<DemoFlashcardSetsRepository> subjects;
        std::shared_ptr<DemoLibraryRepository> library;
        DemoDocumentsRepository documents{std::make_shared<ManualClock>()};
        QString made;
        // What the listings say: each subject's name and folder, then each folder's name and parent.
        QStringList listed() const
        {
            // One line per subject and folder, such as "demo-set-1 Biology 101 in demo-folder",
            // with "-" for no folder or parent. A rename, move, creation or deletion therefore
            // shows up as a different list.
            QStringList said;
            for (const FlashcardSet& set : subjects->fetchFlashcardSets())
                said << set.id + QStringLiteral(" ") + set.name + QStringLiteral(" in ") + set.libraryFolderId.value_or("-");
            for (const LibraryFolder& folder : library->fetchLibrary().folders)
                said << folder.id + QStringLiteral(" ") + folder.name + QStringLiteral(" under ") + folder.parentId.value_or("-");
            return said;
        }
    };
    // One row of the table: a label for failure messages, the refusal known beforehand and the
    // call that makes the change. A row for a refused change must return the same sentence that
    // the call throws.
    struct Change {
        const char* name;
        // The refusal said where the change is chosen; none when it is offered.
        std::function<std::optional<QString>(World&)> refusal;
        std::function<void(World&)> make;
    };
    // Stands for changes that are offered without a question, so the loop expects them to succeed
    // and to show.
    const auto noRefusal = [](World&) { return std::optional<QString>(); };
    const QList<Change> changes{
        {"a subject made", noRefusal, [](World& w) { w.subjects->createFlashcardSet("Physics"); }},
        {"a sample subject renamed", noRefusal, [](World& w) { w.subjects->renameFlashcardSet("demo-set-2", "Chemistry"); }},
        {"a made subject renamed", noRefusal, [](World& w) { w.subjects->renameFlashcardSet(w.made, "Optics"); }},
        {"a made subject deleted", [](World& w) { return w.subjects->deleteRefusal(w.made); },
         [](World& w) { w.subjects->deleteFlashcardSet(w.made); }},
        {"a sample subject deleted", [](World& w) { return w.subjects->deleteRefusal("demo-set-3"); },
         [](World& w) { w.subjects->deleteFlashcardSet("demo-set-3"); }},
        {"the sample PDF deleted", [](World& w) { return w.documents.fileDeleteRefusal("demo-set-1", "demo-file-hash"); },
         [](World& w) { w.documents.deleteUploadedFile("demo-set-1", "demo-file-hash"); }},
        {"a folder made", noRefusal, [](World& w) { w.library->createFolder("Humanities", std::nullopt); }},
        {"a folder renamed", noRefusal, [](World& w) { w.library->renameFolder("demo-folder", "Sciences"); }},
        {"a folder deleted", noRefusal, [](World& w) { w.library->deleteFolder("demo-folder"); }},
        {"a subject placed in a folder", noRefusal,
         [](World& w) {
             w.library->placeLibraryItem({.kind = LibraryItemKind::subject, .id = "demo-set-3", .parentId = "demo-folder"});
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        World world;
        world.subjects = std::make_shared<DemoFlashcardSetsRepository>(arguments.reader(), clock);
        // The library is given the same subjects object that the listing reads. Placing a subject
        // through the library has to show in that subject's folder, which separate objects could
        // not be expected to share.
        world.library = std::make_shared<DemoLibraryRepository>(QStringList{}, std::make_shared<DemoLibraryStore>(),
                                                                std::make_shared<DemoSubjectMoves>(clock), clock, world.subjects);
        // The id is kept because the rows are written before the subject exists; they look it up
        // in the world when they run.
        world.made = world.subjects->createFlashcardSet("Mine").setId;
        // Taken after the extra subject is made, so that a later difference comes from the change
        // under test alone.
        const QStringList before = world.listed();
        // Asked before the change is made, since a successful delete would remove the very subject
        // the question is about.
        const std::optional<QString> refusal = change.refusal(world);
        std::optional<QString> thrown;
        try {
            change.make(world);
        } catch (const SorvelError& error) {
            // The learner's sentence: its own when it has one, else the error's text.
            thrown = error.sentence().value_or(error.text());
        }
        // For demo-set-3 the delete gives a refusal, so the thrown sentence must equal it and the
        // listing must stand. For the made subject there is none, so nothing may be thrown and the
        // listing must differ.
        if (refusal) {
            EXPECT_EQ(thrown, refusal) << "refused alike when sent";
            EXPECT_EQ(world.listed(), before) << "a refused change changed something";
            EXPECT_TRUE(refusal->startsWith("The demo ")) << "in the demo's own words: " << refusal->toStdString();
        } else {
            EXPECT_EQ(thrown, std::nullopt) << "refused only once asked for: " << thrown.value_or("").toStdString();
            EXPECT_NE(world.listed(), before) << "taken and forgotten";
        }
    }
}

// The demo PDF is named alike in the subject's file list, the library and the viewer's address.
TEST_F(DemoStudyRepositoriesTest, TheDemoPdfHasOneNameEverywhere)
{
    // All three repositories read the same argument list, so one switch has to reach the name each
    // of them gives.
    DemoSetFilesRepository files(arguments.reader(), clock);
    DemoFlashcardSetsRepository subjects(arguments.reader(), clock);
    DemoUploadsRepository uploads(clock, QDir::tempPath(), arguments.reader());
    for (const QStringList& launch : {QStringList{}, QStringList{"-ui-testing-long-file-name"}}) {
        *arguments.list = launch;
        // On an empty list value(0) gives a default entry instead of reading out of range, so a
        // missing file shows up as a name that does not match.
        const QString listed = files.fetchSetFilesWithPlanConfig("demo-set-1").value(0).fileName;
        EXPECT_EQ(uploads.fetchPdfURL("demo-set-1", "demo-file-hash").fileName, listed);
        // Stays empty when the subject or its files are not found, which then fails the comparison
        // with the listed name.
        QString inLibrary;
        for (const FlashcardSet& set : subjects.fetchFlashcardSets())
            if (set.id == QLatin1String("demo-set-1") && set.libraryFiles && !set.libraryFiles->isEmpty())
                inLibrary = set.libraryFiles->first().fileName;
        EXPECT_EQ(inLibrary, listed);
    }
}

// The library lists under every subject the files its Documents list: a sample subject, one made in
// the session before and after a PDF was sent to it.
TEST_F(DemoStudyRepositoriesTest, TheLibraryListsEachSubjectsFiles)
{
    // The subjects and files repositories must be given this same object. A PDF received here is
    // how both learn that a made subject now has a file.
    auto made = std::make_shared<DemoMadeSubjects>();
    auto subjects = std::make_shared<DemoFlashcardSetsRepository>(arguments.reader(), clock, std::make_shared<SeededRandom>(5), made);
    DemoSetFilesRepository files(arguments.reader(), clock, subjects, made);
    const QString physics = subjects->createFlashcardSet("Physics 201").setId;
    const QString empty = subjects->createFlashcardSet("Chemistry 110").setId;
    // One made subject gets the PDF and the other stays without, so both states are covered in a
    // single listing.
    made->receivePdf(physics);
    // Takes the name through a function because the two lists hold different types, SetFile and
    // LibraryFileEntry.
    const auto names = [](const auto& list, auto name) {
        QStringList out;
        for (const auto& file : list)
            out << name(file);
        return out;
    };
    for (const FlashcardSet& set : subjects->fetchFlashcardSets()) {
        const QStringList documents = names(files.fetchSetFilesWithPlanConfig(set.id), [](const SetFile& file) { return file.fileName; });
        // A subject with no file list is treated like one with an empty list. Entries that the
        // library would not show are then removed, so just the visible ones are compared.
        QList<LibraryFileEntry> shown = set.libraryFiles.value_or(QList<LibraryFileEntry>{});
        shown.removeIf([](const LibraryFileEntry& entry) { return !LibraryTreeModel::showsInLibrary(entry); });
        EXPECT_EQ(names(shown, [](const LibraryFileEntry& entry) { return entry.fileName; }), documents) << set.name.toStdString();
        // Keeps two wrongly empty lists from passing as equal: the subject that received nothing
        // is the one allowed to have no documents.
        EXPECT_EQ(documents.isEmpty(), set.id == empty) << set.name.toStdString();
    }
}

// The demo PDF's search finds what its pages say: every page for a word on each of them, one page
// for its own number, none for a word it never says; as many as asked for.
TEST_F(DemoStudyRepositoriesTest, TheDemoPdfsSearchFindsWhatItsPagesSay)
{
    DemoUploadsRepository uploads(clock, QDir::tempPath(), arguments.reader());
    // The spaces around the word and its capitals do not matter. The limit of 5 stops the hits
    // after pages 1 to 5, in page order.
    const UploadSemanticSearchResult cells = uploads.searchFile("demo-set-1", "demo-file-hash", "  CELLS ", 5);
    ASSERT_EQ(cells.hits.size(), 5);
    EXPECT_EQ(cells.hits[0].pageStart, 1);
    EXPECT_EQ(cells.hits[4].pageEnd, 5);
    EXPECT_FALSE(cells.isBuilding());
    // There is no limit here, and still a single page answers, so the phrase is matched as a whole
    // and not word by word.
    const UploadSemanticSearchResult page = uploads.searchFile("demo-set-1", "demo-file-hash", "Page 40 of", std::nullopt);
    ASSERT_EQ(page.hits.size(), 1);
    EXPECT_EQ(page.hits[0].pageStart, 40);
    EXPECT_TRUE(uploads.searchFile("demo-set-1", "demo-file-hash", "mitochondria", std::nullopt).hits.isEmpty());
    // A query of spaces finds nothing; it is not taken as text that occurs on all pages.
    EXPECT_TRUE(uploads.searchFile("demo-set-1", "demo-file-hash", "   ", std::nullopt).hits.isEmpty());
}

TEST_F(DemoStudyRepositoriesTest, DemoFilesFollowTheLaunchArguments)
{
    DemoSetFilesRepository repository(arguments.reader(), clock);
    // Built without a subjects object, the repository lists the demo PDF even for an id that is no
    // subject.
    QList<SetFile> files = repository.fetchSetFilesWithPlanConfig("any");
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].id, "demo-file-hash");
    EXPECT_EQ(files[0].fileName, "Demo.pdf");
    EXPECT_EQ(files[0].kind, "pdf");
    EXPECT_EQ(files[0].mimeType, "application/pdf");
    // Compared with the uploads repository's own constant, so the file list and the document
    // cannot drift apart in length.
    EXPECT_EQ(files[0].pageCount, DemoUploadsRepository::demoPdfPageCount) << "the demo PDF's";
    EXPECT_EQ(files[0].uploadDate, clock->now());
    EXPECT_EQ(files[0].storagePath, std::nullopt);

    *arguments.list = {"-ui-testing-card-moves", "-ui-testing-long-file-name"};
    files = repository.fetchSetFilesWithPlanConfig("any");
    // The switches add the deck as a second entry and lengthen the PDF's name, while the PDF stays
    // first.
    ASSERT_EQ(files.size(), 2);
    EXPECT_TRUE(files[0].fileName.startsWith("Demo chapter on cell structure"));
    EXPECT_EQ(files[1].id, "demo-deck-hash");
    EXPECT_EQ(files[1].kind, "deck");
    EXPECT_EQ(files[1].contentType, std::nullopt);

    // Build metadata only for a subject the demo lists, so an unknown one reads as missing.
    EXPECT_EQ(repository.fetchSubjectBuildMetadata("demo-set-3"), SubjectBuildMetadata::fromJson(QJsonObject()));
    EXPECT_EQ(repository.fetchSubjectBuildMetadata("demo-set-4"), SubjectBuildMetadata::fromJson(QJsonObject()));
    // None means the subject is unknown, which is different from the empty metadata that a listed
    // subject gets.
    EXPECT_EQ(repository.fetchSubjectBuildMetadata("any"), std::nullopt);
    auto subjects = std::make_shared<DemoFlashcardSetsRepository>(arguments.reader(), clock);
    // Given the subjects object, this repository also recognises a subject made in the session.
    // The one built without it reads the same id as missing.
    DemoSetFilesRepository sessionFiles(arguments.reader(), clock, subjects);
    const QString made = subjects->createFlashcardSet("Physics").setId;
    EXPECT_NE(sessionFiles.fetchSubjectBuildMetadata(made), std::nullopt);
    EXPECT_EQ(repository.fetchSubjectBuildMetadata(made), std::nullopt);
    EXPECT_EQ(repository.fetchUploadPlanStatus("any", "r1"), PdfUploadPlanStatus{});
    EXPECT_EQ(repository.fetchUploadIngestProgress("any", "h"), std::nullopt);
    EXPECT_EQ(repository.fetchLearningPlanConfig("any"), std::nullopt);
    const SetFilesAndPlanConfig both = repository.readFilesAndPlanConfig("any");
    // Both results are asserted before they are opened. For the plan there are two levels: the
    // outer value says that the read came back, and the empty one inside says that the subject has
    // no plan configuration.
    ASSERT_TRUE(both.files.value());
    EXPECT_EQ(both.files.value()->size(), 2);
    ASSERT_TRUE(both.learningPlanConfig.value());
    EXPECT_EQ(*both.learningPlanConfig.value(), std::nullopt);

    DemoFlashcardMediaRepository media;
    // The spaces in front and the line break at the end are part of the check, since the HTML must
    // come back without trimming or rewritten image paths.
    const QString html = QStringLiteral("  <img src=\"media/images/x.png\">\n");
    EXPECT_EQ(media.hydrateHTML("any", html), html);
    // Returns nothing to compare; it has to accept the same HTML without throwing.
    media.prewarm("any", {html});
}

} // namespace
