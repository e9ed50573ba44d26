// The preparation views' decisions as functions over values: records, summary, notes, book-map
// facts and the Ready now rules, the row's lines, estimates and bar, the step counts, and the paced
// announcer.
#include "SorvelDesignSystem/FilePreparation/FilePreparationRecords.h"
#include "SorvelDesignSystem/FilePreparation/PreparationFileRules.h"
#include "SorvelDesignSystem/FilePreparation/SorvelBookMapAnnouncer.h"
#include "SorvelDomain/Quiz/Quiz.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace sorvel;
namespace file_preparation_rules_tests {

using Kind = MaterialPreparationStep::Kind;
using StepState = MaterialPreparationStep::State;
using Rules = PreparationFileRules;

namespace {

// One fixed moment stands in for the clock, so every wait and estimate below is a plain difference
// from it. The stamp in look() is one minute earlier, 11:59 UTC.
const QDateTime now(QDate(2026, 1, 5), QTime(12, 0), QTimeZone::utc());

// Pads n with zeros to the twelve digits of the last group, so uuid(2) ends in 000000000002 and
// equal numbers give equal ids across calls.
QUuid uuid(int n) { return QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'))); }

// Leaving out done and total makes a step without counts, which the rules treat differently from a
// count of 0. The summary is a fixed word, so a test that checks a line built from the summary has
// to set its own.
MaterialPreparationStep step(Kind kind, StepState state, std::optional<double> done = {}, std::optional<double> total = {},
                             std::optional<QString> activity = {})
{
    MaterialPreparationStep s;
    s.kind = kind;
    s.state = state;
    s.done = done;
    s.total = total;
    s.decimals = kind == Kind::upload ? 1 : 0;
    s.summary = QStringLiteral("summary");
    s.activity = activity;
    return s;
}

SorvelFilePreparationFile file(int n, MaterialPreparationStatus status = {})
{
    SorvelFilePreparationFile f;
    f.id = uuid(n);
    f.fileName = QStringLiteral("file%1.pdf").arg(n);
    f.status = std::move(status);
    return f;
}

// Upload sits at index 0 and reading at index 1, and tests that edit a step reach it by that
// index. Keep the order when adding steps.
MaterialPreparationStatus reading(double done = 10, double total = 100)
{
    MaterialPreparationStatus s;
    s.stage = MaterialPreparationStatus::Stage::processing;
    s.steps = {step(Kind::upload, StepState::done, 1, 1), step(Kind::read, StepState::running, done, total)};
    return s;
}

SetFileFirstLook look(std::optional<qint64> inspected = 10, std::optional<qint64> ocr = 0)
{
    SetFileFirstLook first;
    first.pageCount = 100;
    first.inspectedPages = inspected;
    first.pagesNeedingOcr = ocr;
    first.at = QStringLiteral("2026-01-05T11:59:00Z");
    return first;
}

} // namespace

TEST(FilePreparationRecords, FirstQuizFromAQuiz)
{
    Quiz quiz;
    quiz.name = QStringLiteral("Cells");
    quiz.questions = QList<QuizQuestion>(3);
    quiz.generation = QuizGeneration{};
    // The indices are out of order and hold a negative one on purpose: -1 is skipped and the rest
    // give their lowest and highest, 3 and 7. With nothing but negatives, as in the next case,
    // there is no page range at all.
    quiz.generation->pageIndices = QList<qint64>{7, -1, 3};
    EXPECT_EQ(SorvelFirstQuiz::fromQuiz(quiz), (SorvelFirstQuiz{"Cells", 3, std::pair<qint64, qint64>(3, 7)}));
    quiz.generation->pageIndices = QList<qint64>{-2};
    EXPECT_EQ(SorvelFirstQuiz::fromQuiz(quiz).pages, std::nullopt);
    // A quiz with no generation, name or questions still converts, to an empty name, a count of 0
    // and no pages.
    quiz.generation.reset();
    quiz.name.reset();
    quiz.questions.reset();
    EXPECT_EQ(SorvelFirstQuiz::fromQuiz(quiz), (SorvelFirstQuiz{"", 0, std::nullopt}));
}

TEST(FilePreparationRecords, BookPagesAreProcessingUntilTheirFileIsReady)
{
    SetFile ready;
    ready.id = QStringLiteral("h");
    ready.ingestState = SetFileIngestState::ready;
    SetFile processing = ready;
    processing.ingestState = SetFileIngestState::processing;
    SetFile stateless = ready;
    // A file that carries no ingest state counts as processing, the same as one that says so.
    stateless.ingestState.reset();
    EXPECT_FALSE(SorvelBookPage::forFile("h", 0, {ready}).processing);
    for (const SetFile& other : {processing, stateless})
        EXPECT_TRUE(SorvelBookPage::forFile("h", 0, {other}).processing);
    const SorvelBookPage page = SorvelBookPage::forFile("h", 0, {ready});
    EXPECT_EQ(page.id(), "h:0");
    // The id is made of the file and the page, "h:0", and leaves the processing flag out, while
    // equality takes it in. A page therefore keeps its identity when its file becomes ready and
    // still compares as changed.
    SorvelBookPage busy = page;
    busy.processing = true;
    EXPECT_EQ(busy.id(), page.id());
    EXPECT_NE(busy, page);
}

TEST(FilePreparationRecords, ScansCanOpenAndFailureNotes)
{
    SorvelFilePreparationFile scan = file(1, reading());
    // Half of the inspected pages is enough: 5 of 10 makes a scan and 4 of 10 does not. With 0
    // inspected, 0 would also be half of 0, so that case has to be ruled out on its own.
    scan.firstLook = look(10, 5);
    EXPECT_TRUE(scan.isScan());
    scan.firstLook = look(10, 4);
    EXPECT_FALSE(scan.isScan());
    scan.firstLook = look(0, 0);
    EXPECT_FALSE(scan.isScan());

    SorvelFilePreparationFile noLook = file(2, reading());
    EXPECT_FALSE(noLook.canOpenInReader());
    EXPECT_FALSE(noLook.bookMap());
    SorvelFilePreparationFile errata = file(3, reading());
    errata.firstLook = look();
    EXPECT_TRUE(errata.canOpenInReader());
    // A file that is not a study source stays closed to the reader even though its first look is
    // there.
    errata.status.studySource = false;
    EXPECT_FALSE(errata.canOpenInReader());

    // The flag in a note is true for the caller's own error and false for words taken from a step.
    // In the third case the first failed step has no words, and the later step's "later" is not
    // used in their place: the result is no note.
    struct Case {
        const char* name;
        std::optional<QString> error;
        QList<MaterialPreparationStep> steps;
        std::optional<SorvelFilePreparationFile::FailureNote> note;
    } cases[] = {
        {"the caller's error wins", "Offline", {step(Kind::read, StepState::failed, {}, {}, "bad page")}, {{"Offline", true}}},
        {"an ended step before a failed one",
         {},
         {step(Kind::read, StepState::ended, {}, {}, "no text"), step(Kind::search, StepState::failed, {}, {}, "stopped")},
         {{"no text", false}}},
        {"a first failed step without words",
         {},
         {step(Kind::read, StepState::failed), step(Kind::search, StepState::failed, {}, {}, "later")},
         std::nullopt},
        {"nothing failed", {}, {step(Kind::read, StepState::running)}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SorvelFilePreparationFile f = file(4);
        f.error = c.error;
        f.status.steps = c.steps;
        EXPECT_EQ(f.failureNote(), c.note);
    }
}

TEST(FilePreparationRecords, MilestoneFactsOfAFile)
{
    SorvelFilePreparationFile f = file(1, reading());
    f.firstLook = look(10, 6);
    f.skipsQuickQuiz = true;
    const BookMapMilestone::File facts = f.milestoneFile();
    EXPECT_TRUE(facts.isScan);
    // The stamp's text is parsed as UTC. Read as local time it would name another instant on a
    // machine in another time zone, and the milestones reckoned from it would shift.
    EXPECT_EQ(facts.inspectedAt, QDateTime(QDate(2026, 1, 5), QTime(11, 59), QTimeZone::utc()));
    EXPECT_FALSE(facts.hasFirstQuiz);
    EXPECT_FALSE(facts.ready || facts.failed || facts.stalled);
    EXPECT_TRUE(facts.skipsQuickQuiz);
}

TEST(FilePreparationSummary, CountsFilesByWhatTheyAreDoing)
{
    MaterialPreparationStatus ready;
    ready.fileReady = true;
    ready.failed = true; // failed and ready reads as readable
    MaterialPreparationStatus stopped;
    stopped.failed = true;
    EXPECT_EQ(filePreparationSummary({file(1, ready), file(2, stopped), file(3, reading())}),
              "3 files · 1 readable · 1 stopped · 1 reading");
    MaterialPreparationStatus uploading;
    uploading.steps = {step(Kind::upload, StepState::running, 1, 3)};
    // This file has finished uploading and is searching, which is neither uploading nor reading.
    // It counts in the total of 3 but gets no part of its own, and parts that would be 0 are left
    // out.
    MaterialPreparationStatus searching;
    searching.steps = {step(Kind::upload, StepState::done), step(Kind::search, StepState::running)};
    EXPECT_EQ(filePreparationSummary({file(1, uploading), file(2, uploading), file(3, searching)}), "3 files · 2 uploading");
    EXPECT_EQ(filePreparationSummary({}), "0 files");
}

TEST(BookMapRules, ReadyNowShowsWhatCanBeDoneOrComesNext)
{
    // Takes the file by value, so the quiz goes on a copy and `settled` stays without one for the
    // later cases.
    const auto withQuiz = [](SorvelFilePreparationFile f) {
        f.firstQuiz = SorvelFirstQuiz{"Q", 3, std::nullopt};
        return f;
    };
    MaterialPreparationStatus ready;
    ready.stage = MaterialPreparationStatus::Stage::ready;
    ready.fileReady = true;
    ready.steps = {step(Kind::upload, StepState::done), step(Kind::read, StepState::done), step(Kind::structure, StepState::done),
                   step(Kind::search, StepState::done)};
    SorvelFilePreparationFile settled = file(1, ready);
    settled.firstLook = look();
    SorvelFilePreparationFile moving = file(2, reading());
    moving.firstLook = look();

    // A quiz shows the section unless quizzes are hidden. A served plan shows it too, but in the
    // upload flow (addsToExistingPlan) that also needs an openPlan action, which onboarding does
    // without. Failing both, a file still on its way shows it through its milestones.
    struct Case {
        const char* name;
        SorvelBookMapActions actions;
        QList<SorvelFilePreparationFile> files;
        bool shows;
    } cases[] = {
        {"a first quiz", {.addsToExistingPlan = true}, {withQuiz(settled)}, true},
        {"quizzes hidden and nothing else", {.addsToExistingPlan = true, .quizzesHidden = true}, {withQuiz(settled)}, false},
        {"upload flow, plan served, all settled, with a plan action",
         {.addsToExistingPlan = true, .quizzesHidden = true, .planServed = true, .openPlan = [] {}},
         {settled},
         true},
        {"upload flow without a plan action", {.addsToExistingPlan = true, .quizzesHidden = true, .planServed = true}, {settled}, false},
        {"onboarding, plan served", {.quizzesHidden = true, .planServed = true}, {settled}, true},
        {"a file still moving gives milestones", {.addsToExistingPlan = true, .quizzesHidden = true}, {moving}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The milestones must come from the same files and the same moment as the check itself,
        // since they decide the last case.
        EXPECT_EQ(c.actions.showsReadyNow(c.files, c.actions.milestones(c.files, now)), c.shows);
    }
}

TEST(BookMapRules, FirstQuizHints)
{
    SorvelFilePreparationFile plain = file(1, reading());
    plain.firstLook = look(10, 0);
    SorvelFilePreparationFile scanned = plain;
    // 8 of 10 pages need OCR, so this file is a scan, and its hint promises a quiz after the first
    // chapter instead of in a moment.
    scanned.firstLook = look(10, 8);
    const SorvelBookMapActions actions{.addsToExistingPlan = true};
    const auto hint = [&](const SorvelBookMapActions& a, const QList<SorvelFilePreparationFile>& files) {
        return a.firstQuizHint(files, a.milestones(files, now));
    };
    EXPECT_EQ(hint(actions, {plain, scanned}), "First quizzes show up here, one per file, as each file is read.");
    EXPECT_EQ(hint(actions, {scanned}), "Your first quiz shows up here once we have read the first chapter.");
    EXPECT_EQ(hint(actions, {plain}), "Your first quiz shows up here in a moment.");

    SorvelFilePreparationFile withPlan = plain;
    withPlan.skipsQuickQuiz = true;
    EXPECT_EQ(hint(actions, {withPlan}), "Your first quiz comes with your plan.");
    // The file skips the quick quiz and is now outside the plan as well, so no quiz is coming from
    // either side and there is nothing to promise.
    withPlan.excludedFromPlan = true;
    EXPECT_EQ(hint(actions, {withPlan}), std::nullopt);
    // Put back so that the missing hint in the next check comes from the served plan and not from
    // the exclusion.
    withPlan.excludedFromPlan = false;
    EXPECT_EQ(hint({.planServed = true}, {withPlan}), std::nullopt) << "onboarding with its plan served";
}

TEST(PreparationRow, StatusLines)
{
    SorvelFilePreparationFile f = file(1);
    Rules::Inputs in{.now = now};
    f.status.steps = {step(Kind::upload, StepState::running, 2, 12)};
    f.status.steps[0].summary = QStringLiteral("2.0 / 12.0 MB");
    // The rate is in bytes a second. The 10 MB left would take a thousandth of a second here, and
    // the estimate still rounds up to a whole minute.
    in.transferRate = 10'000'000'000.0;
    EXPECT_EQ(Rules::statusLine(f, in).subtitle, "2.0 / 12.0 MB · about 1 min left") << "even a nearly done transfer says 1 min";
    // A rate of zero gives no estimate, where dividing by it would give an endless one.
    EXPECT_EQ(Rules::transferMinutesLeft(f.status.steps[0], 0.0), std::nullopt);

    f.status = reading(35, 240);
    EXPECT_EQ(Rules::statusLine(f, in).subtitle, "Page 35 of 240") << "no sample yet";
    // The sample is 60 seconds old and 35 - 16 = 19 pages have been read since, one too few for an
    // estimate.
    in.readSample = Rules::ReadSample{now.addSecs(-60), 16};
    EXPECT_EQ(Rules::statusLine(f, in).subtitle, "Page 35 of 240") << "19 pages since the sample";
    // 240 - 35 = 205 pages at 20 a minute is 10.25 minutes, rounded up to 11.
    in.readSample->pages = 15; // 20 pages a minute: 205 left
    EXPECT_EQ(Rules::statusLine(f, in).subtitle, "Page 35 of 240 · about 11 min of reading left");
    f.status = reading(235, 240);
    // 5 pages at 35 a minute take about 9 seconds. Reading says "under a minute" here, where a
    // transfer would say 1 min.
    in.readSample = Rules::ReadSample{now.addSecs(-60), 200}; // 35 a minute, 5 left
    EXPECT_EQ(Rules::statusLine(f, in).subtitle, "Page 235 of 240 · under a minute of reading left");

    // The stale note takes the place of the page count and the estimate, although the read sample
    // is still set.
    f.status.staleNote = QStringLiteral("Last progress update 3 min ago");
    EXPECT_EQ(Rules::statusLine(f, in), (Rules::StatusLine{"Reading your file", "Last progress update 3 min ago", Rules::StatusTone::stale}));

    MaterialPreparationStatus failed;
    failed.failed = true;
    failed.detail = QStringLiteral("Something broke");
    f.status = failed;
    EXPECT_EQ(Rules::statusLine(f, in).title, "Upload stopped") << "no failed step";
    f.status.steps = {step(Kind::upload, StepState::done), step(Kind::read, StepState::failed, {}, {}, "Unreadable")};
    // The caller's error replaces the failed step's "Unreadable" in the subtitle, while the title
    // still follows the kind of step that failed.
    f.error = QStringLiteral("Your error");
    EXPECT_EQ(Rules::statusLine(f, in), (Rules::StatusLine{"We couldn't finish reading this file", "Your error", Rules::StatusTone::failed}));

    MaterialPreparationStatus ready;
    ready.fileReady = true;
    ready.steps = {step(Kind::upload, StepState::done)};
    // The error set above is still on the file, but a ready file's subtitle tells of its sections
    // instead.
    f.status = ready;
    in.sections = QList<UploadObjectivePreview::Section>(12);
    in.phase = SorvelObjectivesPhase::writing;
    EXPECT_EQ(Rules::statusLine(f, in).subtitle, "12 sections · writing learning objectives");

    MaterialPreparationStatus sized;
    // The megabytes come from the upload's total and the pages from the reading step's total, so
    // the line is complete while reading is still queued and has no done count.
    sized.steps = {step(Kind::upload, StepState::done, 12, 12), step(Kind::read, StepState::queued, {}, 240)};
    EXPECT_EQ(Rules::sizeLine(sized), "12.0 MB · 240 pages");
    EXPECT_EQ(Rules::sizeLine(MaterialPreparationStatus{}), std::nullopt);
}

TEST(PreparationRow, TheBarNeverMovesBackWithinAPhase)
{
    using Phase = Rules::BarPhase;
    // A peak is a phase with the highest value reached in it. Within the read phase a drop from
    // 0.6 to 0.4 leaves the bar at 0.6. A change of phase discards the peak, so failing at 0.3
    // shows 0.3 even though that is lower.
    Rules::Peak peak{};
    peak = Rules::raisedPeak(peak, {Phase::read, 0.6});
    EXPECT_EQ(Rules::displayedFraction(peak, {Phase::read, 0.4}), 0.6);
    peak = Rules::raisedPeak(peak, {Phase::read, 0.4});
    EXPECT_EQ(peak, (Rules::Peak{Phase::read, 0.6}));
    EXPECT_EQ(Rules::displayedFraction(peak, {Phase::failed, 0.3}), 0.3);
    EXPECT_EQ(Rules::raisedPeak(peak, {Phase::failed, 0.3}), (Rules::Peak{Phase::failed, 0.3}));

    // Sending fills the bar; reading starts again from the read band.
    MaterialPreparationStatus sending;
    sending.steps = {step(Kind::upload, StepState::running, 3, 4)};
    EXPECT_EQ(Rules::barTarget(sending), (Rules::Peak{Phase::upload, 0.75}));
    // Reading fills the first 0.8 of the bar, so 50 of 100 pages gives 0.4. That is below the 0.75
    // of the upload above, and the bar may go back there because the phase changed.
    const MaterialPreparationStatus halfRead = reading(50, 100);
    EXPECT_EQ(Rules::barTarget(halfRead), (Rules::Peak{Phase::read, 0.4}));
    MaterialPreparationStatus organizing = halfRead;
    organizing.steps[1].state = StepState::done;
    // Half of the structure step adds 0.05 to the 0.8 of finished reading.
    organizing.steps.append(step(Kind::structure, StepState::running, 1, 2));
    EXPECT_DOUBLE_EQ(Rules::barTarget(organizing).value, 0.85);
    EXPECT_EQ(Rules::barPhase(MaterialPreparationStatus{}), Phase::settled);
}

TEST(PreparationRow, TheReadSampleKeepsTheFirstCountSeen)
{
    std::optional<Rules::ReadSample> sample;
    // Each count doubles as its own offset in seconds, so the sample that was kept can be told by
    // its time as well: 10 pages at 10 seconds. Replacing it on each count would leave too few
    // pages between sample and status for an estimate.
    for (const double pages : {10.0, 15.0, 40.0})
        sample = Rules::nextReadSample(sample, pages, now.addSecs(qint64(pages)));
    EXPECT_EQ(sample, (Rules::ReadSample{now.addSecs(10), 10}));
    // A count below the sample means reading began again. The sample restarts at 5 pages with the
    // new time, as the old one would give a negative number of pages read.
    sample = Rules::nextReadSample(sample, 5.0, now.addSecs(99));
    EXPECT_EQ(sample, (Rules::ReadSample{now.addSecs(99), 5}));
    EXPECT_EQ(Rules::nextReadSample(sample, std::nullopt, now), std::nullopt);
}

TEST(PreparationRow, StepCountsAndSectionPages)
{
    // The numbers shown are the arguments, not the step's own counts, which are empty here.
    // Megabytes round to one decimal, so 0.04 reads 0.0 and 3.26 reads 3.3. Pages and passages
    // round to whole numbers, so 339.5 reads 340.
    EXPECT_EQ(stepCountsLabel(step(Kind::upload, StepState::running), 0.04, 3.26), "0.0 of 3.3 MB transferred");
    EXPECT_EQ(stepCountsLabel(step(Kind::search, StepState::running), 7, 12), "7 of 12 passages prepared");
    EXPECT_EQ(stepCountsLabel(step(Kind::read, StepState::running), 12, 339.5), "12 of 340 pages read");

    UploadObjectivePreview::Section section;
    section.startPage = 12;
    section.endPage = 18;
    section.status = UploadObjectivePreview::Section::Status::ready;
    section.objectives = QList<UploadObjectivePreview::Section::Objective>(4);
    EXPECT_EQ(sectionPagesText(section), "4 objectives · p. 12–18");
    section.endPage = 12;
    section.objectives = QList<UploadObjectivePreview::Section::Objective>(2);
    EXPECT_EQ(sectionPagesText(section), "2 objectives · p. 12");
    // The section still holds its 2 objectives, but while it is processing their number is left
    // out and the pages stand alone.
    section.status = UploadObjectivePreview::Section::Status::processing;
    EXPECT_EQ(sectionPagesText(section), "p. 12");
}

TEST(PreparationRow, StepsListDecisions)
{
    MaterialPreparationStatus s;
    s.steps = {step(Kind::upload, StepState::queued), step(Kind::read, StepState::queued), step(Kind::objectives, StepState::queued)};
    EXPECT_EQ(Rules::autoOpenedStepKind(s), Kind::upload) << "nothing at work: the next waiting step";
    s.steps[0].state = StepState::done;
    s.steps[1].state = StepState::running;
    // With a step running there is no waiting step to open: the running one opens its card by
    // itself, as the next check shows.
    EXPECT_EQ(Rules::autoOpenedStepKind(s), std::nullopt);
    EXPECT_TRUE(Rules::opensCard(s.steps[1], s));
    EXPECT_FALSE(Rules::opensCard(s.steps[0], s));

    // A copy, so the stale note put on the status further down does not touch it. It is queued
    // without a total, hence the dash where the number of sections would be.
    const MaterialPreparationStep objectives = s.steps[2];
    EXPECT_EQ(Rules::stepStatus(objectives, s, std::nullopt).text, "— sections");
    // The phase reported for the objectives overrides the step's own state, which is still queued.
    EXPECT_EQ(Rules::stepDisplayState(objectives, SorvelObjectivesPhase::writing), StepState::running);
    EXPECT_EQ(Rules::stepStatus(objectives, s, SorvelObjectivesPhase::attention),
              (Rules::StepStatus{"Needs attention", Rules::StepTone::warning}));
    EXPECT_FALSE(Rules::objectivesExpandable(SorvelObjectivesPhase::starting));
    // The first argument is the learner's own choice. Without one the phase decides, and a choice
    // to close holds even when the objectives need attention.
    EXPECT_TRUE(Rules::objectivesDetailShown(std::nullopt, SorvelObjectivesPhase::writing));
    EXPECT_FALSE(Rules::objectivesDetailShown(false, SorvelObjectivesPhase::attention)) << "the learner's choice stays";

    // The running step shows a fixed text for a stale status, not the words of the note.
    s.staleNote = QStringLiteral("old");
    EXPECT_EQ(Rules::stepStatus(s.steps[1], s, std::nullopt).text, "No recent update");

    // 50 MB left at 2.5 MB a second is 20 seconds, which shows as a whole minute.
    const auto metrics = Rules::transferMetrics(step(Kind::upload, StepState::running, 10, 60), 2'500'000);
    ASSERT_EQ(metrics.size(), 2);
    EXPECT_EQ(metrics[0].value, "2.5 MB/s");
    EXPECT_EQ(metrics[1].value, "~1 min");

    MaterialPreparationStep counting = step(Kind::objectives, StepState::running, 3, 12);
    // The done count is replaced by the total, giving the longest text the step will reach. Space
    // kept for "12 / 12 sections" does not shift as the count grows from 3.
    EXPECT_EQ(Rules::stepStatusReserve(counting, {"3 / 12 sections", Rules::StepTone::accent}), "12 / 12 sections");
}

// ---- the announcer ----

TEST(BookMapAnnouncer, PacesEachFile)
{
    // One announcer runs through the whole test, so each step depends on what was said before it
    // and the times have to rise.
    SorvelBookMapAnnouncer announcer;
    EXPECT_EQ(announcer.update({{uuid(2), "b: reading"}, {uuid(1), "a: reading"}}, now), (QStringList{"a: reading", "b: reading"}))
        << "the first update releases everything, in text order";

    // a last spoke at 0 seconds, so its change at 5 waits until 15. b has not changed and adds
    // nothing.
    EXPECT_TRUE(announcer.update({{uuid(1), "a: 5 of 10"}, {uuid(2), "b: reading"}}, now.addSecs(5)).isEmpty());
    EXPECT_EQ(announcer.nextDue(), now.addSecs(15));
    // The newer text replaces the waiting one without moving its due time, which stays at 15.
    EXPECT_TRUE(announcer.update({{uuid(1), "a: 6 of 10"}, {uuid(2), "b: reading"}}, now.addSecs(8)).isEmpty());
    EXPECT_EQ(announcer.flush(now.addSecs(15)), QStringList{"a: 6 of 10"}) << "the gap is inclusive and only the newest text is said";

    // a spoke at 15, so this change would be due at 30. One second later the text is back to "6 of
    // 10", the one last said, and the waiting change is dropped.
    EXPECT_TRUE(announcer.update({{uuid(1), "a: 7 of 10"}, {uuid(2), "b: reading"}}, now.addSecs(20)).isEmpty());
    EXPECT_TRUE(announcer.update({{uuid(1), "a: 6 of 10"}, {uuid(2), "b: reading"}}, now.addSecs(21)).isEmpty());
    EXPECT_EQ(announcer.nextDue(), std::nullopt) << "a change back to what was said is not repeated";

    // The gap is kept per file: b last spoke at 0 seconds, so its change goes out at once although
    // a spoke 7 seconds ago.
    EXPECT_EQ(announcer.update({{uuid(1), "a: 6 of 10"}, {uuid(2), "b: ready"}}, now.addSecs(22)), QStringList{"b: ready"});
    EXPECT_TRUE(announcer.update({{uuid(1), "a: 6 of 10"}, {uuid(2), "b: organizing"}}, now.addSecs(25)).isEmpty());
    // Leaving b out of the update removes its waiting "organizing", so the flush at 60 finds
    // nothing to say.
    EXPECT_TRUE(announcer.update({{uuid(1), "a: 6 of 10"}}, now.addSecs(26)).isEmpty()) << "b leaves while pending";
    EXPECT_TRUE(announcer.flush(now.addSecs(60)).isEmpty());
    // b's last words are remembered while it is away. 48 seconds have passed since them, so it is
    // the unchanged text that keeps it silent here and not the gap.
    EXPECT_TRUE(announcer.update({{uuid(1), "a: 6 of 10"}, {uuid(2), "b: ready"}}, now.addSecs(70)).isEmpty())
        << "back with the text last said: nothing";
}

}  // namespace file_preparation_rules_tests
