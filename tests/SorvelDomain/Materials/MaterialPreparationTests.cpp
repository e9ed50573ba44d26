/*
 * Pins down the progress shown for an uploaded file, from sending through reading, structuring and
 * search to learning objectives and the requested outputs. Many cases pass a picked file, its
 * transfer, the server's record, an ingest report and a plan status to one builder, then check the
 * stage, step states and texts it returns. Such a status is also reduced to a single line and a
 * fraction for the book map, whose contents panel and milestone timings have tests of their own.
 * The texts depend on Qt's default locale, and ages are measured from one fixed time.
 */
#include "SorvelDomain/Materials/BookMapProgress.h"
#include "SorvelDomain/Materials/MaterialPreparation.h"
#include "SorvelDomain/Materials/UploadStatus.h"
#include "SorvelDomain/Onboarding/OnboardingMaterialFile.h"
#include "SorvelDomain/SetFiles/SetFile.h"
#include "SorvelDomain/Subjects/ProcessingGeneration.h"

#include <QLocale>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace sorvel;

namespace {

using Step = MaterialPreparationStep;
using State = Step::State;
using Status = MaterialPreparationStatus;
using Stage = Status::Stage;
using Progress = BookMapProgress;

// The tests pass this in place of the system clock, so ages in seconds and minutes come out the
// same on every run.
const QDateTime now(QDate(2025, 3, 4), QTime(12, 0), QTimeZone::utc());

// Qt's default locale for one scope.
class DefaultLocale {
public:
    explicit DefaultLocale(QLocale::Language language, QLocale::Territory territory) { QLocale::setDefault(QLocale(language, territory)); }
    ~DefaultLocale() { QLocale::setDefault(previous_); }

private:
    // A default-constructed QLocale copies the current default. As a member it is initialised
    // before the constructor's body runs, so it holds the old default before setDefault replaces
    // it.
    QLocale previous_;
};

struct English : ::testing::Test {
    // Lives as long as the fixture object, so US English holds for the whole test body and the
    // earlier default returns afterwards.
    DefaultLocale locale{QLocale::English, QLocale::UnitedStates};
};

// The hash decides which half of the flow a file is in: without one it is still being sent, with
// one its upload step counts as done. A request id means that outputs such as a quiz were asked
// for along with the file.
OnboardingMaterialFile picked(std::optional<QString> hash = QStringLiteral("h"), std::optional<QString> requestId = std::nullopt)
{
    return {.fileName = "book.pdf", .byteCount = 2'500'000, .fileHash = std::move(hash), .requestId = std::move(requestId)};
}

SetFile record(SetFileIngestState state, std::optional<qint64> pageCount = std::nullopt)
{
    SetFile file;
    // The same value as the default hash in picked, so the record and the picked file describe one
    // file.
    file.id = "h";
    file.fileName = "book.pdf";
    file.ingestState = state;
    file.pageCount = pageCount;
    return file;
}

Status built(const OnboardingMaterialFile& file, const std::optional<MaterialTransfer>& transfer, const std::optional<SetFile>& setFile,
             const std::optional<UploadIngestProgress>& ingest, const std::optional<PdfUploadPlanStatus>& plan = std::nullopt,
             const QDateTime& at = now)
{
    // The fourth argument stays empty, as no test here varies it.
    return Status::build(file, transfer, setFile, {}, ingest, plan, at);
}

// Keeps only the states, in step order, so that one comparison checks both the number of steps and
// where each one stands.
QList<State> statesOf(const Status& status)
{
    QList<State> states;
    for (const Step& step : status.steps)
        states.append(step.state);
    return states;
}

} // namespace

TEST_F(English, StepCountsFractionsAndTexts)
{
    // A total of 0 means the total is unknown. The 30 pages done are then left out, there is no
    // fraction, and the text falls back to the placeholder, or to the summary when there is no
    // placeholder.
    const Step noTotal{.kind = Step::Kind::read, .state = State::running, .done = 30, .total = 0, .summary = "Reading pages",
                       .placeholder = "Pages counted once reading starts"};
    EXPECT_FALSE(noTotal.hasCounts());
    EXPECT_EQ(noTotal.fraction(), std::nullopt);
    EXPECT_EQ(noTotal.progressText(), "Pages counted once reading starts");
    Step withoutPlaceholder = noTotal;
    withoutPlaceholder.placeholder.reset();
    EXPECT_EQ(withoutPlaceholder.progressText(), "Reading pages");

    // A finalizing step counts as full whatever its counts say: 10 of 40 still gives 1.0, while
    // the same counts in a running step give 0.25.
    const Step finalizing{.kind = Step::Kind::structure, .state = State::finalizing, .done = 10, .total = 40};
    EXPECT_EQ(finalizing.fraction(), 1.0);
    EXPECT_EQ((Step{.kind = Step::Kind::search, .state = State::running, .done = 10, .total = 40}).fraction(), 0.25);
    // Without counts a running step has no fraction at all, but a failed one reports 0.0.
    EXPECT_EQ((Step{.kind = Step::Kind::search, .state = State::failed}).fraction(), 0.0);
    EXPECT_EQ((Step{.kind = Step::Kind::read, .state = State::running, .done = 1234, .total = 2000}).progressText(),
              "1,234 / 2,000 pages read");
    // The noun follows the total, not the number done: "0 / 1 page" is singular because the total
    // is 1.
    EXPECT_EQ((Step{.kind = Step::Kind::read, .state = State::running, .done = 0, .total = 1}).progressText(), "0 / 1 page read");
    // With one decimal 1.25 is rounded up to 1.3, and the total is padded to 12.0 so both numbers
    // have the same form.
    EXPECT_EQ((Step{.kind = Step::Kind::upload, .state = State::running, .done = 1.25, .total = 12, .decimals = 1}).progressText(),
              "1.3 / 12.0 MB transferred");
    // Raw names are matched with their case: "Upload" is known, "upload" is not.
    EXPECT_EQ(fromRaw<Step::Kind>(u"Upload"), Step::Kind::upload);
    EXPECT_EQ(fromRaw<Step::Kind>(u"upload"), std::nullopt);
    EXPECT_EQ(fromRaw<Stage>(u"Preprocessing"), Stage::preprocessing);
    EXPECT_EQ((Step{.kind = Step::Kind::objectives}).title(), "Preparing learning objectives");
}

TEST(MaterialPreparationStep, NumbersFollowTheCurrentLocale)
{
    struct Case {
        double value;
        int decimals;
        const char* english;
        const char* german;
    };
    // Halves are rounded away from zero: 2.5 gives 3, -2.5 gives -3, and 0.25 with one decimal
    // gives 0.3. Thousands are grouped only in numbers without decimals, so 1234.4 reads "1,234"
    // but 1234.56 reads "1234.6".
    const Case cases[] = {
        {1234.4, 0, "1,234", "1.234"}, {1234.56, 1, "1234.6", "1234,6"}, {2.5, 0, "3", "3"},   {-2.5, 0, "-3", "-3"},
        {0.25, 1, "0.3", "0,3"},       {1234567, 0, "1,234,567", "1.234.567"},                  {12, 1, "12.0", "12,0"},
    };
    for (const auto& [language, territory] : {std::pair(QLocale::English, QLocale::UnitedStates), std::pair(QLocale::German, QLocale::Germany)}) {
        // Scoped to the loop body, so the earlier default is back before the next language is set.
        const DefaultLocale locale(language, territory);
        for (const Case& c : cases) {
            const Step step{.decimals = c.decimals};
            EXPECT_EQ(step.formatCount(c.value), language == QLocale::English ? c.english : c.german) << c.value;
        }
        // With no transfer yet the sent amount is 0 and the total comes from the picked file:
        // 2,500,000 bytes are 2.5 MB, counted in millions.
        const Status sending = built(picked(std::nullopt), std::nullopt, std::nullopt, std::nullopt);
        EXPECT_EQ(sending.detail, language == QLocale::English ? "0.0 / 2.5 MB" : "0,0 / 2,5 MB");
        const Status ready = built(picked("h", "r"), std::nullopt, record(SetFileIngestState::ready), std::nullopt,
                                   PdfUploadPlanStatus{.requestId = "r", .fileHash = "h",
                                                       .flashcards = PdfUploadPlanStatus::Tool{.enabled = true},
                                                       .quiz = PdfUploadPlanStatus::Tool{.enabled = true}});
        // Only the word that joins the two tools follows the locale; the sentence around it stays
        // English, hence the mixed text expected for German.
        EXPECT_EQ(ready.detail, language == QLocale::English ? "File ready · Creating your flashcards and quiz"
                                                             : "File ready · Creating your flashcards und quiz");
    }
}

TEST_F(English, SendingStatus)
{
    // Neither a hash nor a transfer: the upload has not begun. The fraction is 0.0, but the status
    // is also indeterminate, so that zero is not a measured amount.
    const Status waiting = built(picked(std::nullopt), std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(waiting.stage, Stage::uploading);
    EXPECT_EQ(waiting.fraction, 0.0);
    EXPECT_TRUE(waiting.indeterminate);
    // A PDF passes through upload, read, structure, search and objectives, in this order; later
    // tests index the steps by these positions.
    ASSERT_EQ(waiting.steps.size(), 5);
    EXPECT_EQ(waiting.steps[0].activity, "Waiting to send");
    EXPECT_EQ(statesOf(waiting), (QList<State>{State::queued, State::queued, State::queued, State::queued, State::queued}));
    EXPECT_EQ(waiting.steps[1], (Step{.kind = Step::Kind::read, .state = State::queued, .summary = "— pages",
                                      .placeholder = "Pages counted once reading starts",
                                      .activity = "Starts once the upload is confirmed"}));

    OnboardingMaterialFile deck = picked(std::nullopt);
    // A deck is recognised by its extension in upper or lower case, and has an upload step only.
    deck.fileName = "Cards.APKG";
    EXPECT_EQ(built(deck, std::nullopt, std::nullopt, std::nullopt).steps.size(), 1);

    // All bytes are sent but there is no hash yet, so the upload is finalizing. It shows as full
    // and still indeterminate, because the receipt has not been confirmed.
    const Status confirming = built(picked(std::nullopt), MaterialTransfer{1'000'000, 1'000'000, now}, std::nullopt, std::nullopt);
    EXPECT_EQ(confirming.steps[0].state, State::finalizing);
    EXPECT_EQ(confirming.steps[0].activity, "Confirming receipt");
    EXPECT_TRUE(confirming.indeterminate);
    EXPECT_EQ(confirming.fraction, 1.0);

    // 250,000 of 1,000,000 bytes give a fraction of 0.25. The text rounds 0.25 MB to 0.3, so the
    // fraction cannot be recovered from the text.
    const Status running = built(picked(std::nullopt), MaterialTransfer{250'000, 1'000'000, now}, std::nullopt, std::nullopt);
    EXPECT_EQ(running.steps[0].state, State::running);
    EXPECT_FALSE(running.indeterminate);
    EXPECT_EQ(running.fraction, 0.25);
    EXPECT_EQ(running.detail, "0.3 / 1.0 MB");
    // A transfer with a total of 0 bytes gives 0.0 rather than dividing by zero.
    EXPECT_EQ(built(picked(std::nullopt), MaterialTransfer{5, 0, now}, std::nullopt, std::nullopt).fraction, 0.0);
}

TEST_F(English, StatusFollowsTheServersProgress)
{
    struct Case {
        const char* name;
        std::optional<SetFile> setFile;
        std::optional<UploadIngestProgress> ingest;
        Stage stage;
        QString detail;
        QList<State> states;
    };
    // This failure reason means the file was read but holds nothing to study. It ends the read
    // step in a state of its own, and the later steps are dropped.
    SetFile empty = record(SetFileIngestState::failed);
    empty.ingestFailureReason = "coverage_empty_after_filtering";
    SetFile broken = record(SetFileIngestState::failed);
    // The server's own error text is shown as it stands, in place of the general failure message.
    broken.ingestError = "The PDF is encrypted.";
    const auto q = State::queued;
    const auto r = State::running;
    const auto d = State::done;
    // The reported stage picks the current step: earlier steps are done and later ones queued.
    // Pages read are capped at the total, so 250 of 200 reads "200 / 200", and the indexing stage
    // shows all 40 pages read although no count of pages done was reported. Search has its own
    // state beside the stage, so it can be running or failed while objectives are already running.
    // A failure marks the step that was under way.
    const Case cases[] = {
        {"no record, no report", std::nullopt, std::nullopt, Stage::preprocessing, "Waiting for file confirmation", {d, q, q, q, q}},
        {"queued for reading", record(SetFileIngestState::processing), std::nullopt, Stage::preprocessing,
         "Queued · waiting for a reading slot", {d, q, q, q, q}},
        {"more pages read than the file has", record(SetFileIngestState::processing),
         UploadIngestProgress{.stage = "ocr", .pagesOcrDone = 250, .pagesTotal = 200}, Stage::preprocessing, "200 / 200 pages read",
         {d, r, q, q, q}},
        {"reading without counts", record(SetFileIngestState::processing), UploadIngestProgress{.stage = "ocr"}, Stage::preprocessing,
         "Reading pages", {d, r, q, q, q}},
        {"saving the text", record(SetFileIngestState::processing), UploadIngestProgress{.stage = "indexing", .pagesTotal = 40},
         Stage::processing, "40 / 40 pages read", {d, State::finalizing, q, q, q}},
        {"structuring", record(SetFileIngestState::processing),
         UploadIngestProgress{.stage = "structuring", .pagesTotal = 40, .structurePagesDone = 10, .structurePagesTotal = 40,
                              .sectionsFound = 1234},
         Stage::processing, "10 / 40 pages analyzed", {d, d, r, q, q}},
        {"no study content", empty, std::nullopt, Stage::preprocessing,
         "We found no study content in this file, so it is left out of your plan.", {d, State::ended}},
        {"the server's own failure text", broken, UploadIngestProgress{.stage = "structuring"}, Stage::processing,
         "The PDF is encrypted.", {d, d, State::failed, q, q}},
        {"a failed search", record(SetFileIngestState::processing),
         UploadIngestProgress{.indexStatus = "failed", .stage = "objectives", .searchState = UploadIngestProgress::SearchState::failed},
         Stage::processing, "File preparation failed. Retry processing or replace this PDF.", {d, d, d, State::failed, r}},
        {"searching", record(SetFileIngestState::processing),
         UploadIngestProgress{.stage = "objectives", .searchState = UploadIngestProgress::SearchState::building,
                              .searchPassagesDone = 30, .searchPassagesTotal = 120},
         Stage::processing, "30 / 120 passages prepared", {d, d, d, r, r}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Status status = built(picked(), std::nullopt, c.setFile, c.ingest);
        EXPECT_EQ(status.stage, c.stage);
        EXPECT_EQ(status.detail, c.detail);
        EXPECT_EQ(statesOf(status), c.states);
        // Ended counts as failed too, so a file without study content also sets the flag;
        // noStudyContent tells the two apart.
        EXPECT_EQ(status.failed, c.states.contains(State::failed) || c.states.contains(State::ended));
    }
    const Status skipped = built(picked(), std::nullopt, empty, std::nullopt);
    EXPECT_TRUE(skipped.noStudyContent);
    EXPECT_EQ(skipped.steps[1].summary, "Skipped");
    // Sections are counted even when the number of pages to structure is unknown, so the step can
    // show a metric while its fraction stays at 0.0 and indeterminate.
    const Status structuring = built(picked(), std::nullopt, record(SetFileIngestState::processing),
                                     UploadIngestProgress{.stage = "structuring", .sectionsFound = 1234});
    EXPECT_EQ(structuring.steps[2].metrics, (QList<Step::Metric>{{"Sections identified", "1,234"}}));
    EXPECT_EQ(structuring.fraction, 0.0);
    EXPECT_TRUE(structuring.indeterminate);

    // A report that is done with 0 pages read this time means earlier work was reused. The read
    // step is skipped and takes its 12 pages from the record, the 5 sections come from the report,
    // and objectives stay in progress while the record is still processing.
    const Status reused = built(picked(), std::nullopt, record(SetFileIngestState::processing, 12),
                                UploadIngestProgress{.stage = "done", .pagesTotal = 0, .chapterCount = 5});
    EXPECT_EQ(reused.steps[1], (Step{.kind = Step::Kind::read, .state = State::skipped, .summary = "Previously prepared · 12 pages"}));
    EXPECT_EQ(reused.steps[2].summary, "Previously prepared · 5 sections");
    EXPECT_EQ(reused.steps[4].summary, "In progress");
}

TEST_F(English, StaleAfterTwoMinutesOnlyWhileAStepMoves)
{
    struct Case {
        qint64 secondsAgo;
        std::optional<QString> stage;
        std::optional<qint64> minutes;
    };
    // The limit is more than 120 seconds: at 120 there is no note, at 121 it says 2 minutes.
    // Minutes are rounded down, so 3599 seconds give 59. A finished stage gets no note however old
    // the report is, but a report without a stage does.
    for (const Case& c : {Case{120, "ocr", std::nullopt}, Case{121, "ocr", 2}, Case{3599, "ocr", 59}, Case{600, "done", std::nullopt},
                          Case{600, std::nullopt, 10}}) {
        const UploadIngestProgress ingest{.stage = c.stage, .updatedAt = now.addSecs(-c.secondsAgo)};
        const Status status = built(picked(), std::nullopt, record(SetFileIngestState::processing), ingest);
        EXPECT_EQ(status.staleMinutes, c.minutes) << c.secondsAgo;
        EXPECT_EQ(status.staleNote, c.minutes ? std::optional(QStringLiteral("Last progress update %1 min ago").arg(*c.minutes))
                                              : std::nullopt);
    }
}

TEST_F(English, ReadyFilesAndTheirRequestedOutputs)
{
    using Tool = PdfUploadPlanStatus::Tool;
    const PdfUploadPlanStatus complete{.requestId = "r", .fileHash = "h", .status = "completed"};
    // The plan as a whole is completed, but the run of one tool failed. That failure must still be
    // shown, so each tool is looked at before the overall status.
    PdfUploadPlanStatus failedAndComplete = complete;
    failedAndComplete.imageOcclusion = Tool{.status = "launched", .runStatus = "failed"};
    PdfUploadPlanStatus quizFailed = complete;
    quizFailed.status = "running";
    quizFailed.quiz = Tool{.enabled = true, .status = "failed", .error = "No questions"};
    PdfUploadPlanStatus otherRequest = complete;
    // A status that carries another request's id is treated as if none had arrived.
    otherRequest.requestId = "other";
    struct Case {
        const char* name;
        std::optional<QString> requestId;
        std::optional<bool> dismissed;
        std::optional<PdfUploadPlanStatus> plan;
        Stage stage;
        QString detail;
        std::optional<Status::Outputs> outputs;
    };
    // Once the file itself is ready, the outputs decide what is shown. The stage stays at
    // processing until they are complete or dismissed, and a failed output also keeps it there
    // with a note that the PDF can be used. Without a request there is nothing to wait for.
    const Case cases[] = {
        {"nothing requested", std::nullopt, std::nullopt, std::nullopt, Stage::ready, "Ready", std::nullopt},
        {"no plan status yet", "r", std::nullopt, std::nullopt, Stage::processing, "File ready · Checking requested outputs",
         Status::Outputs{"Checking requested outputs", std::nullopt, false}},
        {"another request's status", "r", std::nullopt, otherRequest, Stage::processing, "File ready · Checking requested outputs",
         Status::Outputs{"Checking requested outputs", std::nullopt, false}},
        {"dismissed", "r", true, std::nullopt, Stage::ready, "Ready", std::nullopt},
        {"complete", "r", false, complete, Stage::ready, "Ready", std::nullopt},
        {"failure wins over complete", "r", std::nullopt, failedAndComplete, Stage::processing,
         "PDF ready · Figure selection creation failed",
         Status::Outputs{"Figure selection creation failed", "The PDF is still ready.", true}},
        {"a failed quiz", "r", std::nullopt, quizFailed, Stage::processing, "PDF ready · Quiz creation failed",
         Status::Outputs{"Quiz creation failed", "The PDF is still ready.", true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OnboardingMaterialFile file = picked("h", c.requestId);
        file.outputsDismissed = c.dismissed;
        const Status status = built(file, std::nullopt, record(SetFileIngestState::ready), std::nullopt, c.plan);
        EXPECT_EQ(status.stage, c.stage);
        EXPECT_EQ(status.detail, c.detail);
        EXPECT_EQ(status.outputs, c.outputs);
        // Holds in every row, failed outputs included: the state of the outputs does not take a
        // ready file out of study.
        EXPECT_TRUE(status.fileReady && status.feedsStudy());
    }
    // The quiz is already launched, but the PDF is still being processed, so the note says what it
    // waits for.
    PdfUploadPlanStatus pending = complete;
    pending.status = "running";
    pending.quiz = Tool{.enabled = true, .status = "launched"};
    const Status reading = built(picked("h", "r"), std::nullopt, record(SetFileIngestState::processing), std::nullopt, pending);
    EXPECT_EQ(reading.outputs, (Status::Outputs{"Creating your quiz", "Starts when the PDF is ready", false}));

    // A ready record of this kind is no study source: it does not feed study, and fileReady stays
    // false although the record's state is ready.
    SetFile errata = record(SetFileIngestState::ready);
    errata.sourceKind = "errata";
    const Status recognized = built(picked(), std::nullopt, errata, std::nullopt);
    EXPECT_EQ(recognized.detail, "Errata recognized");
    EXPECT_FALSE(recognized.studySource || recognized.feedsStudy() || recognized.fileReady);
    EXPECT_EQ(recognized.bookMapProgress(std::nullopt), Progress::of(Progress::Case::errata));
}

TEST_F(English, StatusesOfTheUploadFlow)
{
    // The last argument chooses between all five steps and the upload step alone. A failed
    // transfer keeps its counts, 400,000 of 1,000,000 or 0.4, but is marked indeterminate.
    const Status failed = Status::transferring(State::failed, 400'000, 1'000'000, "Upload failed", std::nullopt, true);
    EXPECT_EQ(failed.steps.size(), 5);
    EXPECT_EQ(failed.steps[0].activity, "Upload failed");
    EXPECT_TRUE(failed.failed && failed.indeterminate);
    EXPECT_EQ(failed.fraction, 0.4);
    // The fraction stops at 1.0 when more bytes are reported than the total, while the text keeps
    // the counts as given. The state comes from the caller, so a full transfer stays running here,
    // whereas build turns it to finalizing.
    const Status sending = Status::transferring(State::running, 2'000'000, 1'000'000, std::nullopt,
                                                "You can leave this screen or lock your phone", false);
    EXPECT_EQ(sending.steps.size(), 1);
    EXPECT_EQ(sending.detail, "2.0 / 1.0 MB");
    EXPECT_EQ(sending.fraction, 1.0);
    EXPECT_FALSE(sending.indeterminate);
    EXPECT_EQ(sending.bookMapProgress(std::nullopt).statusLine(), "Sending · 2.0 / 1.0 MB");

    SetFile imported = record(SetFileIngestState::ready);
    imported.importedAt = now;
    EXPECT_EQ(Status::deckImport(10, imported).detail, "Import completed");
    EXPECT_EQ(Status::deckImport(10, std::nullopt).detail, "Importing cards…");
    // importedAt is still set from above, so this also shows that an error outweighs a completed
    // import.
    imported.ingestError = "Not a deck";
    EXPECT_TRUE(Status::deckImport(10, imported).failed);
    // With a size of 0 the summary leaves the megabytes out instead of showing "0.0 MB received".
    EXPECT_EQ(Status::deckImport(0, std::nullopt).steps[0].summary, "File received");

    const Status gone = Status::removed(1'500'000);
    EXPECT_EQ(gone.detail, "This PDF was removed from this subject.");
    EXPECT_EQ(gone.steps, (QList<Step>{Step::uploadReceived(1'500'000)}));
    EXPECT_EQ(gone.steps[0].summary, "1.5 MB received");
    EXPECT_EQ(gone.bookMapProgress(std::nullopt).statusLine(), "This PDF was removed from this subject.");

    // Sending is over but there is no report yet, so the message goes on the read step, the first
    // one still to come.
    const Status awaiting = Status::awaitingProgress(1'000'000, "Uploaded. Preparing your material…");
    EXPECT_EQ(awaiting.steps.size(), 5);
    EXPECT_EQ(awaiting.steps[1].activity, "Uploaded. Preparing your material…");
    EXPECT_TRUE(awaiting.indeterminate);
}

TEST_F(English, BookMapProgressLines)
{
    // Puts the given read step after a received upload. The status is taken by value, so flags set
    // beforehand are kept and only its steps are replaced.
    const auto withRead = [](Step read, Status status = {}) {
        status.steps = {Step::uploadReceived(10), read};
        return status;
    };
    // Half a page makes rounding visible: the step's own fraction is 12.5 / 40 = 0.3125, but the
    // line rounds to 13 pages, and 13 / 40 = 0.325.
    const Step readingCounts{.kind = Step::Kind::read, .state = State::running, .done = 12.5, .total = 40};
    const Step readingBare{.kind = Step::Kind::read, .state = State::running};
    struct Case {
        const char* name;
        Status status;
        std::optional<qint64> pageCount;
        Progress progress;
        QString line;
        double fraction;
    };
    Status readyErrata = withRead(readingCounts);
    readyErrata.fileReady = true;
    readyErrata.studySource = false;
    Status uploadFailed = Status::transferring(State::failed, 1, 2, "Upload failed", std::nullopt, true);
    Status readFailed = withRead({.kind = Step::Kind::read, .state = State::failed});
    readFailed.failed = true;
    Status stale = withRead(readingCounts);
    stale.staleMinutes = 7;
    // The rows also fix the order of the checks: errata and a stall both win over plain reading,
    // though their read step is the same. While reading, the fraction comes from the rounded page
    // numbers, otherwise from the read step, so an upload that stopped at 1 of 2 bytes gives 0.0.
    // The caller's page count fills in a total that the step lacks.
    const Case cases[] = {
        {"errata first", readyErrata, std::nullopt, Progress::of(Progress::Case::errata), "Errata recognized", 0.3125},
        {"upload stopped", uploadFailed, std::nullopt, Progress::of(Progress::Case::uploadStopped), "Upload stopped", 0.0},
        {"reading failed", readFailed, std::nullopt, Progress::of(Progress::Case::failed), "We couldn't finish reading this file", 0.0},
        {"waiting to send", Status::transferring(State::queued, 0, 2, std::nullopt, std::nullopt, true), std::nullopt,
         Progress::of(Progress::Case::waitingToSend), "Waiting to send", 0.0},
        {"stalled", stale, std::nullopt, Progress::stalled(7), "No change for 7 min · we keep trying", 0.3125},
        {"reading", withRead(readingCounts), std::nullopt, Progress::reading(13, 40), "13 of 40 pages read", 0.325},
        {"reading, total from the caller", withRead(readingBare), 300, Progress::reading(0, 300), "0 of 300 pages read", 0.0},
        {"reading, nothing known", withRead(readingBare), std::nullopt, Progress::of(Progress::Case::waiting), "Reading your file", 0.0},
        {"organizing", withRead({.kind = Step::Kind::read, .state = State::done}), std::nullopt, Progress::of(Progress::Case::organizing),
         "All pages read · organizing", 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Progress progress = c.status.bookMapProgress(c.pageCount);
        EXPECT_EQ(progress, c.progress);
        EXPECT_EQ(progress.statusLine(), c.line);
        EXPECT_DOUBLE_EQ(c.status.bookMapFraction(progress), c.fraction);
    }
    EXPECT_TRUE(Progress::of(Progress::Case::skipped).isHalted());
    EXPECT_FALSE(Progress::of(Progress::Case::ready).isHalted());
    EXPECT_TRUE(Progress::reading(1, 2).isMoving());
    EXPECT_TRUE(Progress::stalled(3).isStalled());
    EXPECT_EQ(Progress::of(Progress::Case::skipped).statusLine(), "Skipped");
}

TEST(BookMapContents, WhatTheContentsPanelCanShowYet)
{
    const auto look = [](qint64 needing, qint64 inspected) {
        SetFileFirstLook firstLook;
        firstLook.pagesNeedingOcr = needing;
        firstLook.inspectedPages = inspected;
        return firstLook;
    };
    const Progress waiting = Progress::of(Progress::Case::waiting);
    // While the file is being sent, that comes first, whatever the first look found.
    EXPECT_EQ(BookMapContents::make(look(6, 10), Progress::sending("x")).kind, BookMapContents::Case::afterSending);
    // At least half of the inspected pages must need OCR for the panel to announce contents later:
    // 6 and 5 of 10 do, 4 of 10 do not. With 0 pages inspected there is no share to compute, and
    // the panel shows nothing.
    EXPECT_EQ(BookMapContents::make(look(6, 10), waiting).kind, BookMapContents::Case::afterContentsPage);
    EXPECT_EQ(BookMapContents::make(look(5, 10), waiting).kind, BookMapContents::Case::afterContentsPage);
    EXPECT_EQ(BookMapContents::make(look(4, 10), waiting).kind, BookMapContents::Case::nothing);
    EXPECT_EQ(BookMapContents::make(look(6, 0), waiting).kind, BookMapContents::Case::nothing);
    // Without a first look the panel still announces contents while the file waits, but no longer
    // once it is ready.
    EXPECT_EQ(BookMapContents::make(std::nullopt, waiting).kind, BookMapContents::Case::afterContentsPage);
    EXPECT_EQ(BookMapContents::make(std::nullopt, Progress::of(Progress::Case::ready)).kind, BookMapContents::Case::nothing);
}

TEST_F(English, MilestoneTimings)
{
    using Timing = BookMapMilestone::Timing;
    using TCase = Timing::Case;
    struct Case {
        std::optional<qint64> startedSecondsAgo;
        double low, high;
        Timing timing;
        QString text;
    };
    // The elapsed time is taken off both ends of the range. After 20 s, 36 to 46 leaves 16 to 26,
    // about 20; after 50 s the upper end has passed, so it is slow. Seconds go in tens and not
    // below 10. Minutes are rounded and start at 1: after 400 s, 420 to 955 leaves 20 to 555,
    // shown as 1–9. The upper number stays above the lower, so 10 to 80 s reads 1–2. A start in
    // the future counts as no time elapsed.
    const Case cases[] = {
        {20, 36, 46, {TCase::aboutSeconds, 20}, "in about 20 s"},
        {50, 36, 46, {TCase::slow}, "is taking longer than usual"},
        {std::nullopt, 36, 46, {TCase::aboutSeconds, 40}, "in about 40 s"},
        {45, 36, 46, {TCase::aboutSeconds, 10}, "in about 10 s"},
        {std::nullopt, 420, 955, {TCase::minutes, 7, 16}, "in 7–16 min"},
        {-30, 420, 955, {TCase::minutes, 7, 16}, "in 7–16 min"},
        {400, 420, 955, {TCase::minutes, 1, 9}, "in 1–9 min"},
        {std::nullopt, 10, 80, {TCase::minutes, 1, 2}, "in 1–2 min"},
    };
    for (const Case& c : cases) {
        // A negative number of seconds puts the start after now.
        const std::optional<QDateTime> start = c.startedSecondsAgo ? std::optional(now.addSecs(-*c.startedSecondsAgo)) : std::nullopt;
        const Timing timing = Timing::estimate(start, now, c.low, c.high);
        EXPECT_EQ(timing, c.timing) << c.text.toStdString();
        EXPECT_EQ(timing.text(), c.text);
    }
    EXPECT_EQ((Timing{.kind = TCase::afterRestart}).text(), "after reading restarts");
}

TEST_F(English, MilestonesFollowTheFilesInPreparation)
{
    using File = BookMapMilestone::File;
    using Kind = BookMapMilestone::Kind;
    const auto kinds = [](const QList<BookMapMilestone>& milestones) {
        QList<Kind> result;
        for (const auto& m : milestones)
            result.append(m.kind);
        return result;
    };
    EXPECT_TRUE(BookMapMilestone::derive({}, false, false, now).isEmpty());
    // A failed file promises nothing, so a list with only such files gives the same result as an
    // empty one.
    EXPECT_TRUE(BookMapMilestone::derive({File{.failed = true}}, false, false, now).isEmpty());

    const File text{.isScan = false, .inspectedAt = now};
    const File scan{.isScan = true, .inspectedAt = now.addSecs(-300)};
    const QList<BookMapMilestone> both = BookMapMilestone::derive({text, scan}, false, false, now);
    ASSERT_EQ(kinds(both), (QList<Kind>{Kind::firstQuiz, Kind::openAndSearch, Kind::plan}));
    // The scan was inspected 300 s ago, so of its 143 to 307 s at most 7 remain, which is shown as
    // the smallest step of 10 s. The first quiz follows the file expected to finish first, while
    // opening and searching waits for the last one.
    EXPECT_EQ(both[0].timing, BookMapMilestone::Timing::estimate(scan.inspectedAt, now, 143, 307)) << "the scan finishes first";
    EXPECT_EQ(both[0].timing.text(), "in about 10 s");
    EXPECT_EQ(both[1].timing, BookMapMilestone::Timing::estimate(text.inspectedAt, now, 177, 709)) << "the text file finishes last";
    // The plan has no start of its own in a file; its range is counted from now, which gives 7 to
    // 16 minutes.
    EXPECT_EQ(both[2].timing, BookMapMilestone::Timing::estimate(now, now, 420, 955));

    // No time can be given for a stalled file, so its milestone is open-ended instead of counting
    // down.
    File stalled = text;
    stalled.stalled = true;
    // The first flag replaces the plan milestone with the one for files added to a plan.
    const QList<BookMapMilestone> restart = BookMapMilestone::derive({stalled}, true, false, now);
    ASSERT_EQ(kinds(restart), (QList<Kind>{Kind::firstQuiz, Kind::openAndSearch, Kind::addedToPlan}));
    EXPECT_TRUE(restart[0].isOpenEnded());
    EXPECT_EQ(BookMapMilestone::title(restart[2].kind), "Added to your plan");

    File quizzed = text;
    quizzed.hasFirstQuiz = true;
    // A file that has its first quiz drops that milestone, and the second flag leaves the plan
    // out, so only opening and searching remains.
    EXPECT_EQ(kinds(BookMapMilestone::derive({quizzed}, false, true, now)), (QList<Kind>{Kind::openAndSearch}));
    File done = text;
    done.ready = true;
    // A ready file has no milestones of its own left. With the first flag set the list is empty;
    // without it the plan is still to come.
    EXPECT_EQ(kinds(BookMapMilestone::derive({done}, true, false, now)), (QList<Kind>{}));
    EXPECT_EQ(kinds(BookMapMilestone::derive({done}, false, false, now)), (QList<Kind>{Kind::plan}));
}
