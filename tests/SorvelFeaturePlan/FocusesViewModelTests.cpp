/*
 * Drives a FocusesViewModel against a fake repository, a hand-advanced clock and a gate that two
 * models can share, then checks what reached the repository and what the model exposes. Loads and
 * saves end in a callback, so the tests pump events until it has run before they look at the
 * result. The repository's read and write handlers are swapped to return, block or throw, while
 * its write list and read count record the traffic. The last test needs no fixture and checks the
 * sentences for error codes.
 */
#include "BookMapFixtures.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelFeaturePlan/Focus/FocusesViewModel.h"
#include "support/TestSupport.h"
#include "support/Settle.h"

#include <gtest/gtest.h>
#include <future>

namespace sorvel {
namespace {

using namespace sorvel::testing;
using namespace std::chrono_literals;

// The title is built from the id, so two calls with the same arguments give equal focuses, which
// the comparisons of whole reads rely on.
StudyFocus focusOf(const QString& id, QList<StudyFocusMember> members = {})
{
    return StudyFocus{id, QStringLiteral("Focus ") + id, std::nullopt, StudyFocusOrder::book, members,
                      StudyFocusOrigin::user, {}};
}

StudyFocuses readOf(QList<StudyFocus> focuses, QString digest, QList<StudyFocusSource> sources = {})
{
    return StudyFocuses{std::move(focuses), std::move(digest), true, std::move(sources)};
}

// GoogleTest builds a fresh fixture for each test, so write lists, read counts and the gate's
// state do not carry over from one test to the next.
class FocusesViewModelTest : public ::testing::Test {
protected:
    std::shared_ptr<BookMapPlanRepository> repository = std::make_shared<BookMapPlanRepository>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<FocusesRouteGate> gate = std::make_shared<FocusesRouteGate>();
    // Declared last because members are initialised in declaration order and the model takes the
    // three above.
    FocusesViewModel model{QStringLiteral("set-1"), repository, clock, gate};

    // ASSERT_TRUE returns from this helper only: a load that times out is recorded as a failure,
    // but the calling test goes on.
    void loadAndWait(FocusesViewModel& target)
    {
        bool done = false;
        target.load([&] { done = true; });
        ASSERT_TRUE(processEventsUntil([&] { return done; }));
    }
    // Returns a value, so it has to use EXPECT_TRUE; ASSERT_TRUE compiles only in functions
    // returning void. On a timeout it answers busy, so a caller that expects saved or failed fails
    // as well.
    FocusSaveOutcome saveAndWait(QList<StudyFocusInput> inputs)
    {
        std::optional<FocusSaveOutcome> outcome;
        model.save(std::move(inputs), [&](const FocusSaveOutcome& o) { outcome = o; });
        EXPECT_TRUE(processEventsUntil([&] { return outcome.has_value(); }));
        return outcome.value_or(FocusSaveOutcome::busy());
    }
};

TEST_F(FocusesViewModelTest, ASaveBeforeAnyReadSendsNoDigestAndKeepsItsReply)
{
    repository->writeFocuses = [](const StudyFocusesWrite&) {
        // The reply differs from the expected read in two ways, a source and available set to
        // false, to show which parts of a reply the model takes.
        StudyFocuses reply = readOf({focusOf("f1")}, QStringLiteral("d2"), {StudyFocusSource{"ignored", {}, {}, {}}});
        reply.available = false;
        return reply;
    };
    EXPECT_EQ(saveAndWait({StudyFocusInput{}}), FocusSaveOutcome::saved());
    ASSERT_EQ(repository->focusWriteList().size(), 1);
    // Nothing was loaded, so there is no digest to send along.
    EXPECT_EQ(repository->focusWriteList().first().expectedFocusesDigest, std::nullopt);
    // Focuses and digest come from the reply. Sources and availability do not: the source named
    // "ignored" is gone and the read is still available.
    EXPECT_EQ(model.read(), readOf({focusOf("f1")}, QStringLiteral("d2")));
    EXPECT_EQ(model.savedRevision(), 1);
    EXPECT_EQ(model.toast(), "Focuses saved. Today is being rebuilt.");
    EXPECT_FALSE(model.saving());
}

// A save says today is rebuilt only where it is; a plan that keeps its day says why in its place.
TEST_F(FocusesViewModelTest, ASaveSaysWhetherTodayIsRebuilt)
{
    const struct {
        std::optional<QString> refusal;
        QString toast;
    } cases[] = {
        {std::nullopt, "Focuses saved. Today is being rebuilt."},
        {"Today stays as it is.", "Focuses saved. Today stays as it is."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.toast.toStdString());
        // gMock uses the newest matching ON_CALL, so each round replaces the refusal of the round
        // before. A refusal takes the place of the second sentence of the toast, and std::nullopt
        // leaves the usual one.
        ON_CALL(*repository, focusRebuildRefusal()).WillByDefault([&] { return c.refusal; });
        EXPECT_EQ(saveAndWait({StudyFocusInput{}}), FocusSaveOutcome::saved());
        EXPECT_EQ(model.toast(), c.toast);
    }
}

TEST_F(FocusesViewModelTest, AReadThatOverlapsASaveIsDroppedAndASecondSaveIsBusy)
{
    repository->readFocuses = [] { return readOf({focusOf("old")}, QStringLiteral("d1")); };
    loadAndWait(model);

    std::promise<void> releaseRead;
    // A shared_future can be copied into the handler and waited on through that const copy. The
    // handler blocks until the test sets the promise, so it has to run on another thread than the
    // one pumping events here.
    std::shared_future<void> readGate = releaseRead.get_future().share();
    repository->readFocuses = [readGate] {
        readGate.wait();
        return readOf({focusOf("stale")}, QStringLiteral("d0"));
    };
    bool loaded = false;
    model.load([&] { loaded = true; });
    // The first read came from loadAndWait. Waiting for the second makes sure it is in flight
    // before the save starts, which is the overlap under test.
    ASSERT_TRUE(processEventsUntil([&] { return repository->focusReadCount() == 2; }));

    std::promise<void> releaseWrite;
    std::shared_future<void> writeGate = releaseWrite.get_future().share();
    repository->writeFocuses = [writeGate](const StudyFocusesWrite&) {
        writeGate.wait();
        return readOf({focusOf("saved")}, QStringLiteral("d2"));
    };
    std::optional<FocusSaveOutcome> first;
    model.save({StudyFocusInput{}}, [&](const FocusSaveOutcome& o) { first = o; });
    std::optional<FocusSaveOutcome> second;
    model.save({StudyFocusInput{}}, [&](const FocusSaveOutcome& o) { second = o; });
    // No events are pumped between the two saves, so the busy answer has to arrive before the
    // second call returns.
    EXPECT_EQ(second, FocusSaveOutcome::busy());
    // The read is released while the write is still held back. Its callback must run even though
    // its result is dropped, or a caller waiting for the load would hang.
    releaseRead.set_value();
    ASSERT_TRUE(processEventsUntil([&] { return loaded; }));
    EXPECT_EQ(idsOf(model.read()->focuses), QStringList{"old"}); // the stale read gave way
    releaseWrite.set_value();
    ASSERT_TRUE(processEventsUntil([&] { return first.has_value(); }));
    // One entry shows that the busy save never reached the repository. Its digest is d1 from the
    // accepted read, not d0 from the dropped one.
    EXPECT_EQ(repository->focusWriteList().size(), 1);
    EXPECT_EQ(repository->focusWriteList().first().expectedFocusesDigest, "d1");
    EXPECT_EQ(idsOf(model.read()->focuses), QStringList{"saved"});
}

// Traced on the manual clock: the first toast is shown at 0 s and would end at 4 s. The second is
// shown at 1 s and ends at 5 s. The toast is therefore still there at 4 s and gone at 5 s.
TEST_F(FocusesViewModelTest, ToastStaysFourSecondsAfterTheNewestSave)
{
    repository->writeFocuses = [](const StudyFocusesWrite&) { return readOf({}, QStringLiteral("d")); };
    // Its host tells it when each toast is on screen.
    saveAndWait({});
    model.toastShown();
    // The timer must be asleep before the clock moves; otherwise the second would pass before its
    // sleep began and would not count towards it.
    ASSERT_TRUE(clock->waitForSleepers(1));
    clock->advance(1s);
    saveAndWait({});
    model.toastShown();
    // The older timer was cancelled; only the newer one sleeps.
    ASSERT_TRUE(processEventsUntil([&] { return clock->requestedSleeps().size() == 2 && clock->sleeperCount() == 1; }));
    clock->advance(3s);
    // That something stays cannot be awaited as a condition, so pending work is drained first to
    // let a wrong early dismissal show itself.
    settleOrFail();
    EXPECT_TRUE(model.toast());
    clock->advance(1s);
    EXPECT_TRUE(processEventsUntil([&] { return !model.toast(); }));
}

// A conflict that brings the other device's focuses needs no reload. The other three cases read
// again once. Of several rejection codes the first one picks the sentence, so member_duplicate
// wins over title_invalid here.
TEST_F(FocusesViewModelTest, RefusalsBecomeSentencesAndReloadWhereTheyMust)
{
    const StudyFocusSource source{"src", QStringLiteral("h"), std::nullopt, std::nullopt};
    repository->readFocuses = [&] { return readOf({focusOf("f1")}, QStringLiteral("d1"), {source}); };
    loadAndWait(model);
    const struct {
        const char* name;
        StudyFocusesSaveError error;
        QString sentence;
        int reloads;
    } cases[] = {
        {"changed with focuses", StudyFocusesSaveError::changed(QList<StudyFocus>{focusOf("theirs")}, "d9"),
         "Changed on another device.", 0},
        {"changed without focuses", StudyFocusesSaveError::changed(std::nullopt, std::nullopt), "Changed on another device.", 1},
        {"rejected", StudyFocusesSaveError::rejected({"member_duplicate", "title_invalid"}),
         "The same pages are in this focus twice.", 1},
        {"rejected without codes", StudyFocusesSaveError::rejected({}), "Couldn't save your focuses. Try again.", 1},
    };
    for (const auto& c : cases) {
        const int readsBefore = repository->focusReadCount();
        // The handler owns a copy of the error. The return type has to be written out, since a
        // body that only throws would be deduced as void.
        repository->writeFocuses = [error = c.error](const StudyFocusesWrite&) -> StudyFocuses { throw error; };
        EXPECT_EQ(saveAndWait({}), FocusSaveOutcome::failed(c.sentence)) << c.name;
        // Counted right after the outcome arrives, so a reload has to reach the repository before
        // the save reports its failure.
        EXPECT_EQ(repository->focusReadCount() - readsBefore, c.reloads) << c.name;
        EXPECT_FALSE(model.saving());
    }
    // The first case took the server's focuses at once, with the sources read before.
    repository->writeFocuses = [](const StudyFocusesWrite&) -> StudyFocuses {
        throw StudyFocusesSaveError::changed(QList<StudyFocus>{focusOf("theirs")}, "d9");
    };
    saveAndWait({});
    EXPECT_EQ(model.read(), readOf({focusOf("theirs")}, QStringLiteral("d9"), {source}));

    // An error of another type carries no code and gets the general sentence.
    repository->writeFocuses = [](const StudyFocusesWrite&) -> StudyFocuses { throw Error(QStringLiteral("boom")); };
    EXPECT_EQ(saveAndWait({}), FocusSaveOutcome::failed("Couldn't save your focuses. Try again."));
    // Passes when there is no toast or when it is the success text; a failure sentence shown as a
    // toast would fail it.
    EXPECT_FALSE(model.toast() && *model.toast() != "Focuses saved. Today is being rebuilt.");
}

TEST_F(FocusesViewModelTest, UnavailableClosesTheSharedGateForEveryModel)
{
    repository->writeFocuses = [](const StudyFocusesWrite&) -> StudyFocuses { throw StudyFocusesSaveError::unavailable(); };
    bool gateSignal = false;
    // The flag is sticky, so a later signal cannot clear it. It turns true only if the model
    // already reports the missing gate while the signal is being sent.
    QObject::connect(&model, &FocusesViewModel::changed, [&] { gateSignal = gateSignal || model.isGateMissing(); });
    EXPECT_EQ(saveAndWait({}), FocusSaveOutcome::failed("Focuses aren't available yet."));
    EXPECT_TRUE(gate->isMissing());
    EXPECT_TRUE(gateSignal);
    EXPECT_EQ(repository->focusReadCount(), 0);

    // Another set id but the same gate: the load still calls back, yet it reads nothing and leaves
    // the model without a read.
    FocusesViewModel other(QStringLiteral("set-2"), repository, clock, gate);
    loadAndWait(other);
    EXPECT_EQ(repository->focusReadCount(), 0);
    EXPECT_FALSE(other.read());
}

// Pages 15 to 16 lie within the member's 10 to 20, so the save goes out with the members as they
// were. Pages 25 to 26 lie outside and are appended as a member of their own.
TEST_F(FocusesViewModelTest, AddingASectionAlreadyCoveredSendsTheFocusesUnchanged)
{
    const StudyFocusMember member{"src", 10, 20};
    repository->readFocuses = [&] { return readOf({focusOf("f1", {member}), focusOf("f2")}, QStringLiteral("d1")); };
    loadAndWait(model);
    // Echoes the focuses of the read, so the second call starts from the same two focuses as the
    // first.
    repository->writeFocuses = [&](const StudyFocusesWrite&) { return repository->readFocuses(); };
    std::optional<FocusSaveOutcome> outcome;
    model.addSectionToFocus(unitOf("u", 15, 16), "src", "f1", [&](const FocusSaveOutcome& o) { outcome = o; });
    ASSERT_TRUE(processEventsUntil([&] { return outcome.has_value(); }));
    ASSERT_EQ(repository->focusWriteList().size(), 1);
    EXPECT_EQ(repository->focusWriteList()[0].focuses[0].members, QList<StudyFocusMember>{member});

    // Without the reset the next wait would end at once on the first outcome.
    outcome.reset();
    model.addSectionToFocus(unitOf("u", 25, 26), "src", "f1", [&](const FocusSaveOutcome& o) { outcome = o; });
    ASSERT_TRUE(processEventsUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(repository->focusWriteList()[1].focuses[0].members,
              (QList<StudyFocusMember>{member, StudyFocusMember{"src", 25, 26}}));
}

// A source counts as a file only if its hash is neither missing nor blank. With no files at all,
// "all out of plan" is false rather than true for want of a counterexample.
TEST_F(FocusesViewModelTest, SourcesOfFilesAndFilesOutOfThePlan)
{
    auto source = [](QString id, std::optional<QString> hash, std::optional<QString> role) {
        return StudyFocusSource{std::move(id), std::move(hash), std::nullopt, std::move(role)};
    };
    const struct {
        const char* name;
        QList<StudyFocusSource> sources;
        bool all, some;
    } cases[] = {
        {"no sources", {}, false, false},
        {"no source has a file", {source("a", std::nullopt, std::nullopt), source("b", "  ", std::nullopt)}, false, false},
        {"library and excluded only", {source("a", "h1", "library"), source("b", "h2", "excluded")}, true, true},
        {"one file in the plan", {source("a", "h1", "primary_reading"), source("b", "h2", "course_context")}, false, true},
    };
    for (const auto& c : cases) {
        repository->readFocuses = [&] { return readOf({}, "d", c.sources); };
        loadAndWait(model);
        EXPECT_EQ(model.allFilesOutOfPlan(), c.all) << c.name;
        EXPECT_EQ(model.someFilesOutOfPlan(), c.some) << c.name;
    }
    repository->readFocuses = [&] {
        return readOf({}, "d", {source("from-focus", "h1", std::nullopt), source("no-file", std::nullopt, std::nullopt)});
    };
    loadAndWait(model);
    // The id held by the coverage file wins over the source with the same hash in the read. The
    // read is the fallback, and a hash found in neither gives no id.
    EXPECT_EQ(model.sourceIdForFile("h1", {fileOf("h1", {}, "from-coverage")}), "from-coverage");
    EXPECT_EQ(model.sourceIdForFile("h1", {fileOf("h1", {})}), "from-focus");
    EXPECT_EQ(model.sourceIdForFile("h9", {}), std::nullopt);
}

// A code without a sentence of its own, such as "something_new", gets the same general text as no
// code at all.
TEST(FocusErrorTextTest, CodesMapToTheirSentences)
{
    const std::pair<const char*, const char*> cases[] = {
        {"too_many_focuses", "You can have up to 8 focuses."},
        {"title_invalid", "Give the focus a name of up to 60 characters."},
        {"focus_empty", "Pick at least one file or section."},
        {"member_not_studyable", "One of these files isn't in your plan anymore, so it can't be part of a focus."},
        {"member_range_invalid", "Those pages are not in the file."},
        {"member_duplicate", "The same pages are in this focus twice."},
        {"finish_by_past", "Pick a finish-by date from today on."},
        {"finish_by_after_exam", "Pick a date on or before your exam."},
        {"something_new", "Couldn't save your focuses. Try again."},
    };
    for (const auto& [code, sentence] : cases)
        EXPECT_EQ(FocusesViewModel::errorText(QString::fromUtf8(code)), QString::fromUtf8(sentence)) << code;
    EXPECT_EQ(FocusesViewModel::errorText(std::nullopt), "Couldn't save your focuses. Try again.");
}

} // namespace
} // namespace sorvel
