/*
 * Runs a library view model against fake services and checks the rows, counts, file statuses,
 * schedules and error sentences it reports afterwards. A test puts records, a reply or a failure
 * into the fakes, makes a model call, waits for its callback, and then reads both the model and
 * the calls the fakes recorded. Steps within a test build on each other: a failure set with fail
 * holds until succeed, and the model keeps its folds, schedules and last error from one step to
 * the next. Where the order of two overlapping reads matters, a gate holds one reply back until
 * the test opens it.
 */
#include "LibraryFixture.h"
#include "SorvelFeatureSubjects/Library/LibraryFolderRules.h"

#include <QTimeZone>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

PlannerTodayItem todayItem(const QString& subjectId, const QString& status)
{
    PlannerTodayItem item;
    item.subjectId = subjectId;
    item.taskId = subjectId + status;
    item.status = PlanTaskStatus::fromRawText(status);
    return item;
}

// The defaults describe a file that is in the plan, not suspended and without a last day. Every
// schedule has the same source id, so two built from the same arguments are equal and tests can
// compare whole schedules.
SetFileSchedule schedule(bool eligible = true, bool suspended = false, std::optional<QString> finishBy = std::nullopt)
{
    SetFileSchedule out;
    out.sourceId = QStringLiteral("src");
    out.isStudyEligible = eligible;
    out.isSuspended = suspended;
    out.finishBy = std::move(finishBy);
    return out;
}

// The file name gets a .pdf ending, so an entry counts as a PDF unless a test gives it another
// name. State and page counts stay unset by default, which leaves the status to the schedule or to
// the file's own participation.
LibraryFileEntry entry(const QString& hash, std::optional<SetFileIngestState> state = std::nullopt,
                       std::optional<qint64> pages = std::nullopt, std::optional<qint64> done = std::nullopt)
{
    LibraryFileEntry file;
    file.hash = hash;
    file.fileName = hash + QStringLiteral(".pdf");
    file.ingestState = state;
    file.pageCount = pages;
    file.processedPageCount = done;
    return file;
}

// Reduces the rows to their keys in display order, so one comparison covers order, nesting and
// what is folded away.
QStringList keys(const QList<LibraryRow>& rows)
{
    QStringList out;
    for (const LibraryRow& row : rows)
        out << row.key;
    return out;
}

class LibraryViewModelTest : public LibraryFixture {
protected:
    // Subjects in a plan whose zone is fixed, so the study day does not follow the machine's.
    FlashcardSet planned(const QString& id)
    {
        FlashcardSet set = subjectNamed(id, id.toUpper());
        LearningPlanConfig config;
        config.timeZone = QStringLiteral("Europe/Berlin");
        set.learningPlanConfig = config;
        return set;
    }

    // Fills the fake and has the model fetch from it, because the model acts on the schedules it
    // has read itself. Clearing the fake comes last, so a later count of calls starts from zero.
    void withSchedules(const QString& setId, QMap<QString, SetFileSchedule> files)
    {
        documents->schedules.insert(setId, std::move(files));
        await([&](auto done) { model.fetchSchedules(setId, done); });
        documents->clear();
    }
};

} // namespace

TEST_F(LibraryViewModelTest, ALoadFillsTheTreeAndTodaysCountsFromThreeReads)
{
    library->state.folders = {folderNamed("f", "Science")};
    // Two records share the id a. Only the first is in folder f, so the row order below would also
    // differ if the second one won.
    subjects->sets = {subjectNamed("a", "Biology", "f"), subjectNamed("a", "Biology again"), subjectNamed("b", "History")};
    PlannerTodayResponse today;
    today.items = {todayItem("a", "todo"), todayItem("a", "done"), todayItem("a", "todo"), todayItem("a", "later"),
                   todayItem("b", "skipped")};
    planner->today = today;
    load(true);
    EXPECT_EQ(model.sets().value("a").name, "Biology") << "the first record of an id wins";
    EXPECT_EQ(model.todayCounts(), (QMap<QString, qint64>{{"a", 2}}));
    EXPECT_EQ(model.today(), today);
    // The day depends on a time zone, and none of these subjects has a plan that names one, so the
    // planner is asked with the machine's zone.
    EXPECT_EQ(planner->calls(), QStringList{"today " + QString::fromUtf8(QTimeZone::systemTimeZoneId())});
    EXPECT_EQ(keys(model.rows()), (QStringList{"folder:f", "subject:a", "unfiled", "subject:b"}));
    EXPECT_EQ(model.errorMessage(), std::nullopt);

    // Without today's plan it keeps the last; a failed today read clears it.
    load(false);
    EXPECT_EQ(model.today(), today);
    // Today's items are dropped on a failure, unlike folders and subjects, which keep their last
    // good state.
    planner->fail("today", offline());
    load(true);
    EXPECT_EQ(model.today(), std::nullopt);
    EXPECT_TRUE(model.todayCounts().isEmpty());
}

TEST_F(LibraryViewModelTest, AFailedReadKeepsWhatItHadAndOnlySubjectsSaySo)
{
    given({folderNamed("f", "Science")}, {subjectNamed("a", "Biology", "f")});
    // The failed folder read is silent: the folder from before stays and no error sentence
    // appears.
    library->fail("fetchLibrary", offline());
    load(false);
    EXPECT_EQ(model.folders().size(), 1);
    EXPECT_EQ(model.errorMessage(), std::nullopt);

    library->succeed("fetchLibrary");
    library->state.folders = {folderNamed("f", "Science"), folderNamed("g", "Arts")};
    // Now the folder read succeeds and the subject read fails in the same load. Each result is
    // used by itself: folder g arrives, subject a stays from before, and the sentence tells of the
    // subjects.
    subjects->fail("fetch", offline());
    load(false);
    EXPECT_EQ(model.errorMessage(), FeatureLog::userMessage(SorvelError::network()));
    EXPECT_EQ(model.sets().size(), 1);
    EXPECT_TRUE(model.tree().folders.contains("g")) << "the tree is rebuilt with the new folders";

    subjects->succeed("fetch");
    load(false);
    EXPECT_EQ(model.errorMessage(), std::nullopt);
}

TEST_F(LibraryViewModelTest, FoldersStartOpenSubjectsClosedAndASearchOpensItsOwn)
{
    FlashcardSet bio = subjectNamed("a", "Biology", "f");
    bio.libraryFiles = QList<LibraryFileEntry>{entry("cells")};
    given({folderNamed("f", "Science")}, {bio, subjectNamed("b", "History")});
    EXPECT_TRUE(model.isOpen("folder:f"));
    EXPECT_FALSE(model.isOpen("subject:a"));
    // Row 1 is subject:a, since the rows begin with the open folder f and the subject inside it.
    // Opening it adds its file row.
    model.toggle(model.rows().at(1));
    EXPECT_EQ(keys(model.rows()), (QStringList{"folder:f", "subject:a", "file:a:cells", "unfiled", "subject:b"}));
    // Closing the folder hides the subject and its file together, although the subject itself was
    // left open.
    model.toggle(model.rows().at(0));
    EXPECT_EQ(keys(model.rows()), (QStringList{"folder:f", "unfiled", "subject:b"}));

    // The spaces around the query are ignored. Folder f is closed at this point, yet its path to
    // the match is shown, and the unfiled part goes because nothing in it matches.
    model.setQuery("  cells ");
    EXPECT_EQ(keys(model.rows()), (QStringList{"folder:f", "subject:a", "file:a:cells"})) << "the search opens its path";
    // A search must not write into the stored folds: f was closed before it and has to be closed
    // again after it.
    model.setQuery("");
    EXPECT_EQ(keys(model.rows()), (QStringList{"folder:f", "unfiled", "subject:b"})) << "the folds come back";

    // Unlike toggle, expand can be called twice with the same result, so a caller need not ask
    // first whether the row is open.
    model.expand("folder:f");
    EXPECT_TRUE(model.isOpen("folder:f"));
    model.expand("folder:f");
    EXPECT_TRUE(model.isOpen("folder:f")) << "expanding an open folder does nothing";
}

TEST_F(LibraryViewModelTest, AFileShowsHowFarItIsAndWhereItStandsInThePlan)
{
    given({}, {subjectNamed("a", "A")});
    // The suspended file is also marked not eligible. It must still be shown as suspended, so
    // suspension has to be looked at before eligibility.
    withSchedules("a", {{"susp", schedule(false, true)}, {"out", schedule(false)}, {"in", schedule()}});
    // These two are asked about under subject b, which has no schedules read. The file's own
    // participation then decides, so "excluded" gives not in plan and "included" gives no status.
    LibraryFileEntry excluded = entry("excl");
    excluded.plannerParticipation = QStringLiteral("excluded");
    LibraryFileEntry included = entry("incl");
    included.plannerParticipation = QStringLiteral("included");
    using Status = LibraryFileStatus;
    using State = SetFileIngestState;
    // The percentage is rounded down and stops at 99 while the file is still processing: 150 of
    // 200 is 75, 199 of 200 is 99.5 and shows 99, and 200 of 200 shows 99 too. A missing page
    // count gives 0 instead of a division. In the huge case, multiplying the done pages by 100 in
    // a qint64 would overflow, so the sum has to be done another way.
    const std::tuple<const char*, QString, LibraryFileEntry, std::optional<Status>> cases[] = {
        {"nothing done", "a", entry("p", State::processing, 200, 0), Status::gettingReady(0)},
        {"150 of 200", "a", entry("p", State::processing, 200, 150), Status::gettingReady(75)},
        {"199 of 200", "a", entry("p", State::processing, 200, 199), Status::gettingReady(99)},
        {"200 of 200", "a", entry("p", State::processing, 200, 200), Status::gettingReady(99)},
        {"no page count", "a", entry("p", State::processing, std::nullopt, 5), Status::gettingReady(0)},
        {"huge counts", "a", entry("p", State::processing, std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max() - 1),
         Status::gettingReady(99)},
        {"failed", "a", entry("f", State::failed), Status::of(Status::Kind::needsAttention)},
        {"suspended", "a", entry("susp", State::ready), Status::of(Status::Kind::suspended)},
        {"out of the plan", "a", entry("out"), Status::of(Status::Kind::notInPlan)},
        {"in the plan", "a", entry("in"), std::nullopt},
        {"no schedules, excluded", "b", excluded, Status::of(Status::Kind::notInPlan)},
        {"no schedules, included", "b", included, std::nullopt},
    };
    for (const auto& [name, setId, file, status] : cases)
        EXPECT_EQ(model.fileStatus(setId, file), status) << name;
    // A file out of the plan can be put back but yields no plan schedule, even though the model
    // holds a schedule record for it. A file in the plan is the reverse.
    EXPECT_TRUE(model.canPutBack("a", "out"));
    EXPECT_FALSE(model.canPutBack("a", "in"));
    EXPECT_EQ(model.planSchedule("a", "out"), std::nullopt);
    EXPECT_TRUE(model.planSchedule("a", "in"));
}

TEST_F(LibraryViewModelTest, BuryDaysStopAtTheFilesFinishByBound)
{
    // Counted from 10 March, the offers of 1, 3 and 7 days end on 11, 13 and 17 March. A bound of
    // 12 March leaves only 1 day. A bound of 13 March leaves 1 and 3, so the bound day itself is
    // still allowed. A suspended file is offered nothing.
    const SetFileStudyCalendar calendar{QTimeZone("Europe/Berlin"), "2026-03-10", std::nullopt, std::nullopt};
    EXPECT_EQ(LibraryViewModel::offeredBuryDays(calendar, schedule(true, true)), QList<qint64>{});
    EXPECT_EQ(LibraryViewModel::offeredBuryDays(calendar, schedule()), (QList<qint64>{1, 3, 7}));
    EXPECT_EQ(LibraryViewModel::offeredBuryDays(calendar, schedule(true, false, "2026-03-12")), QList<qint64>{1});
    EXPECT_EQ(LibraryViewModel::offeredBuryDays(calendar, schedule(true, false, "2026-03-13")), (QList<qint64>{1, 3}));
}

TEST_F(LibraryViewModelTest, PlanChangesSendOnlyForFilesInThePlanAndKeepTheReadSchedule)
{
    // Noon in the plan's own zone fixes the study day at 10 March, so burying for 3 days must give
    // 13 March on any machine.
    clock->setNow(QDateTime(QDate(2026, 3, 10), QTime(12, 0), QTimeZone("Europe/Berlin")));
    given({}, {planned("a"), planned("b")});
    // Not loaded, and out of the plan: nothing goes out.
    await([&](auto done) { model.bury("a", "in", 3, done); });
    withSchedules("a", {{"in", schedule()}, {"out", schedule(false)}});
    // A file known to be out of the plan is passed over quietly: no update is sent and no error
    // sentence is set, yet the callback still comes.
    await([&](auto done) { model.setSuspended(true, "a", "out", done); });
    EXPECT_EQ(documents->count("update"), 0);
    EXPECT_EQ(model.errorMessage(), std::nullopt);

    // A reply without schedules: the schedule read before gets the change, the rest stays.
    await([&](auto done) { model.bury("a", "in", 3, done); });
    ASSERT_EQ(documents->patches.size(), 1);
    // A patch names only what changes. The untouched suspension goes out as "keep", which is
    // different from clearing it.
    EXPECT_EQ(documents->patches.first().buriedUntil, SchedulePatch<QString>::set("2026-03-13"));
    EXPECT_TRUE(documents->patches.first().suspended.isKeep());
    // With no schedules in the reply, the model has to apply the patch to its own copy: the
    // expected value is the schedule read before plus the new buried day.
    SetFileSchedule buried = schedule();
    buried.buriedUntil = QStringLiteral("2026-03-13");
    EXPECT_EQ(model.schedules().value("a").value("in"), buried);
    EXPECT_EQ(model.schedules().value("a").value("out"), schedule(false));

    // The reply's schedules stand for the whole subject.
    documents->reply.schedules = QMap<QString, SetFileSchedule>{{"in", schedule(true, true)}};
    await([&](auto done) { model.setSuspended(true, "a", "in", done); });
    EXPECT_EQ(documents->patches.last().suspended, SchedulePatch<bool>::set(true));
    EXPECT_EQ(model.schedules().value("a"), (QMap<QString, SetFileSchedule>{{"in", schedule(true, true)}}));

    // A refusal says so, is logged and changes nothing; the next success clears the sentence.
    FeatureLogEntries log;
    documents->fail("update", offline());
    await([&](auto done) { model.setSuspended(false, "a", "in", done); });
    // Lifting a suspension is sent as a clear, not as a set to false.
    EXPECT_EQ(documents->patches.last().suspended, SchedulePatch<bool>::clear());
    EXPECT_EQ(model.errorMessage(), "Couldn't save that change. Try again.");
    EXPECT_EQ(model.schedules().value("a").value("in"), schedule(true, true));
    const QStringList warnings = log.of("library.schedule.save.failed");
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.first().contains("setId=a"));
    documents->succeed("update");
    await([&](auto done) { model.setSuspended(false, "a", "in", done); });
    EXPECT_EQ(model.errorMessage(), std::nullopt);
}

TEST_F(LibraryViewModelTest, PutBackDuringAFetchReloadsWithoutASecondFetch)
{
    given({}, {subjectNamed("a", "A")});
    auto gate = std::make_shared<Gate>();
    // The schedule fetch is held at the gate, so the put-back below is sure to happen while that
    // fetch is still running.
    documents->hold("schedules", gate);
    documents->schedules.insert("a", {{"x", schedule()}});
    model.loadSchedules("a");
    ASSERT_TRUE(gate->waitForArrivals(1));
    bool putBack = false;
    model.putBack("a", "x", [&] { putBack = true; });
    ASSERT_TRUE(processEventsUntil([&] { return subjects->count("fetch") == 1; })) << "the library is read again";
    // The result of this wait is not checked: the callback may come now or only after the gate
    // opens. The 200 ms give a wrongly early store the time to show itself.
    processEventsUntil([&] { return putBack; }, std::chrono::milliseconds(200));
    EXPECT_FALSE(model.schedules().contains("a")) << "until the running fetch stores them";
    gate->open();
    ASSERT_TRUE(processEventsUntil([&] { return putBack && model.schedules().contains("a"); }));
    // One schedule read serves both calls. A second one would mean that the put-back did not join
    // the fetch already under way.
    EXPECT_EQ(documents->count("schedules"), 1);
    EXPECT_EQ(documents->count("putBack"), 1);

    FeatureLogEntries log;
    documents->fail("putBack", offline());
    await([&](auto done) { model.putBack("a", "x", done); });
    EXPECT_EQ(model.errorMessage(), "Couldn't save that change. Try again.");
    EXPECT_EQ(log.of("library.putBack.failed").size(), 1);
    EXPECT_TRUE(model.schedules().contains("a")) << "nothing changed";
}

// A read that went out before a move and answers after it holds the subject where it stood: the
// moved subject never goes back there, and the library is read again for what else changed.
TEST_F(LibraryViewModelTest, AReadOvertakenByAMoveLeavesTheSubjectWhereItWasMoved)
{
    given({folderNamed("f", "Science")}, {subjectNamed("a", "Biology")});
    const auto inScience = [&] { return model.tree().subjects.value("a").folderId == std::optional<QString>("f"); };
    auto gate = std::make_shared<Gate>();
    subjects->hold("fetch", gate);
    bool loaded = false;
    model.load(false, [&] { loaded = true; });
    ASSERT_TRUE(gate->waitForArrivals(1));
    // Only the fetch already waiting stays at the gate. Without lifting the hold, the read that
    // follows the move would wait there as well.
    subjects->hold("fetch", nullptr);
    library->placements = {{"a", "f", 0}};
    place({.kind = LibraryItemKind::subject, .id = "a", .name = "Biology", .parentId = QString("f")});
    ASSERT_TRUE(inScience());
    // The server keeps the move; the held read still holds the subject unfiled.
    subjects->sets = {subjectNamed("a", "Biology", "f", 0)};
    bool wentBack = false;
    // Looking at the end state alone would miss a subject that jumps back and is then corrected,
    // so its place is checked at each change signal.
    QObject::connect(&model, &LibraryViewModel::changed, &model, [&] { wentBack = wentBack || !inScience(); });
    gate->open();
    ASSERT_TRUE(processEventsUntil([&] { return loaded; }));
    EXPECT_FALSE(wentBack);
    EXPECT_TRUE(inScience());
    // One is the held read, the other the read made again because the move overtook it.
    EXPECT_EQ(subjects->count("fetch"), 2);
}

TEST_F(LibraryViewModelTest, ARenameIsRefusedBesideASubjectOfTheSameName)
{
    given({folderNamed("f", "Science")}, {subjectNamed("a", "Old"), subjectNamed("b", "biology notes"), subjectNamed("c", "Cells", "f")});
    // Hands back the sentence given to the callback, or nothing when the rename went through. The
    // result is stored before done is called, because done ends the wait.
    const auto rename = [&](const QString& setId, const QString& name) {
        std::optional<QString> sentence;
        await([&](auto done) {
            model.renameSubject(setId, name, [&, done](const std::optional<QString>& result) {
                sentence = result;
                done();
            });
        });
        return sentence;
    };
    // Names are compared without regard to case or extra spaces, so "  Biology   Notes " meets
    // "biology notes". The sentence quotes the existing subject's spelling, not the typed one.
    EXPECT_EQ(rename("a", "  Biology   Notes "), QString::fromUtf16(u"You already have a subject named \u201Cbiology notes\u201D."));
    EXPECT_EQ(rename("a", " \n "), "Enter a subject name.");
    EXPECT_EQ(subjects->count("rename"), 0);

    EXPECT_EQ(rename("c", "  Biology   Notes "), std::nullopt) << "a subject in another folder is no clash";
    // The name sent has its spaces tidied but keeps the typed capitals, and a successful rename is
    // followed by a fresh read.
    EXPECT_EQ(subjects->calls(), (QStringList{"rename c Biology Notes", "fetch"}));

    subjects->fail("rename", offline());
    // A failed rename is told to the caller alone. The model's general error stays empty, so the
    // sentence is not shown in two places.
    EXPECT_EQ(rename("c", "Tissue"), FeatureLog::userMessage(SorvelError::network()));
    EXPECT_EQ(model.errorMessage(), std::nullopt);
}

TEST_F(LibraryViewModelTest, DeletesReloadOrSayWhy)
{
    given({}, {subjectNamed("a", "A")});
    bool deleted = false;
    await([&](auto done) { model.deleteSubject("a", [&, done](bool result) { deleted = result; done(); }); });
    EXPECT_TRUE(deleted);
    EXPECT_EQ(subjects->calls(), (QStringList{"delete a", "fetch"}));

    subjects->fail("delete", offline());
    await([&](auto done) { model.deleteSubject("a", [&, done](bool result) { deleted = result; done(); }); });
    EXPECT_FALSE(deleted);
    EXPECT_EQ(model.errorMessage(), FeatureLog::userMessage(SorvelError::network()));

    documents->fail("deleteFile", offline());
    // Forgets the fetch made by the successful delete, so the zero below speaks only for the
    // failed file delete.
    subjects->clear();
    await([&](auto done) { model.deleteFile("a", "x", done); });
    EXPECT_EQ(subjects->count("fetch"), 0);
    EXPECT_EQ(model.errorMessage(), FeatureLog::userMessage(SorvelError::network()));
}

TEST_F(LibraryViewModelTest, BadgesCountDueReviewsFirstThenTodaysItems)
{
    const auto due = [](const QString& id, qint64 count) {
        FlashcardSet set = subjectNamed(id, id);
        // The map of later due hours is empty, so the count given here is the whole number due,
        // whatever the clock says.
        set.reviewSummary = LibraryReviewSummary{.schemaVersion = 1, .startedNoDue = count, .reviewDueByEpochHour = {}};
        return set;
    };
    library->state.folders = {folderNamed("f", "F"), folderNamed("g", "G", "f")};
    subjects->sets = {due("many", 150), due("cap", 99), due("none", 0), subjectNamed("quiet", "Quiet"),
                      subjectNamed("in", "In", "f"), subjectNamed("deep", "Deep", "g")};
    PlannerTodayResponse today;
    today.items = {todayItem("none", "todo"), todayItem("none", "todo")};
    planner->today = today;
    load(true);
    // A count of 150 carries the flag that 99 does not. Subject "none" has a review summary with 0
    // due and so falls through to its two items of today, and "quiet" has neither and gets no
    // badge.
    EXPECT_EQ(model.badge("many"), LibraryBadge::due(150, true));
    EXPECT_EQ(model.badge("cap"), LibraryBadge::due(99, false));
    EXPECT_EQ(model.badge("none"), LibraryBadge::today(2));
    EXPECT_EQ(model.badge("quiet"), std::nullopt);
    EXPECT_EQ(model.badge("unknown"), std::nullopt);
    // Subjects in nested folders count too: "in" lies directly in f and "deep" lies in g inside f,
    // which makes 2. An unknown folder gives 0.
    EXPECT_EQ(model.subjectCount("f"), 2);
    EXPECT_EQ(model.subjectCount("nowhere"), 0);
}

TEST_F(LibraryViewModelTest, OnlyAPdfOpens)
{
    // Only the file name is changed here, so it is the name's ending that decides whether there is
    // something to open.
    LibraryFileEntry deck = entry("deck");
    deck.fileName = QStringLiteral("Cards.apkg");
    EXPECT_EQ(LibraryViewModel::openPayload(deck), std::nullopt);
    SubjectTabPayload expected;
    expected.fileHash = QStringLiteral("cells");
    expected.open = SubjectOpenTarget::pdf;
    EXPECT_EQ(LibraryViewModel::openPayload(entry("cells")), expected);
}
