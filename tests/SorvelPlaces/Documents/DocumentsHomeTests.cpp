// The documents home's rules as tables, and its model over gmock repositories: the loads it runs
// side by side, the deletes, and the schedule changes with their undo.
#include "SorvelPlaces/Documents/DocumentsHomeModel.h"
#include "SorvelPlaces/Documents/DocumentsHomeView.h"
#include "SorvelPlaces/Documents/DocumentsScheduleUndoToast.h"
#include "SorvelAppShared/ShownWidgets.h"
#include "SorvelDesignSystem/Lists/SorvelLazyRowList.h"
#include "SorvelDesignSystem/Lists/SorvelListRow.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDomain/Chat/ChatActionRefresh.h"
#include "SorvelPlaces/Documents/DocumentsPayloadRoute.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Plan/CoverageUnits.h"
#include "SorvelDomain/Quiz/Quiz.h"
#include "SorvelFeatureDocuments/DocumentsViewModel.h"
#include "SorvelFeatureDocuments/SetFilesViewModel.h"
#include "support/CaseNames.h"
#include "support/Gate.h"
#include "support/Mocks/DocumentsRepositoryMock.h"
#include "support/Mocks/QuizzesRepositoryMock.h"
#include "support/Mocks/SetFilesRepositoryMock.h"
#include "support/Mocks/SubjectPlanRepositoryMock.h"
#include "support/Mocks/UploadsRepositoryMock.h"
#include "SorvelFeatureGeneration/Upload/UploadViewModel.h"
#include "support/RowsMade.h"
#include "support/TestSupport.h"
#include "support/Settle.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QUrl>
#include <atomic>

namespace sorvel {
namespace {

using ::testing::_;
using ::testing::NiceMock;
using ::testing::Return;
using testing::Gate;
using testing::processEventsUntil;

// ---- payload routes ----

SubjectTabPayload payload(std::function<void(SubjectTabPayload&)> fill)
{
    // Starts from a default payload and lets the caller fill in what its case is about, so a case
    // shows just the fields that matter to it.
    SubjectTabPayload p;
    fill(p);
    return p;
}

// The cases set out an order of choice. An explicit target is tried first, and for guides a
// document id beats a file hash. Failing that, a conversation beats a file and a file beats a
// document. Blank text counts as missing: " d1 " routes to d1, while two spaces lead to the list
// of guides with no file chosen.
TEST(DocumentsPayloadRoute, NamesOneScreen)
{
    using Kind = DocumentsPayloadRoute::Kind;
    const struct {
        const char* name;
        // No payload and a payload that names no place both give no route, so a draft on its own
        // opens nothing here.
        std::optional<SubjectTabPayload> payload;
        std::optional<DocumentsPayloadRoute> route;
    } cases[] = {
        {"no payload", std::nullopt, std::nullopt},
        {"guides with a document", payload([](auto& p) { p.open = SubjectOpenTarget::studyGuides; p.documentId = " d1 "; p.fileHash = "f"; }),
         DocumentsPayloadRoute{Kind::document, "d1"}},
        {"guides of a file", payload([](auto& p) { p.open = SubjectOpenTarget::studyGuides; p.fileHash = "f"; }),
         DocumentsPayloadRoute{Kind::studyGuides, "f"}},
        {"every guide", payload([](auto& p) { p.open = SubjectOpenTarget::studyGuides; p.documentId = "  "; }),
         DocumentsPayloadRoute{Kind::studyGuides, std::nullopt}},
        {"pdf asked for", payload([](auto& p) { p.open = SubjectOpenTarget::pdf; p.fileHash = "f"; p.page = 4; p.conversationId = "c"; }),
         DocumentsPayloadRoute{Kind::pdf, "f", 4}},
        {"pdf with a blank hash and a conversation",
         payload([](auto& p) { p.open = SubjectOpenTarget::pdf; p.fileHash = " \n"; p.conversationId = "c"; }),
         DocumentsPayloadRoute{Kind::thread, "c"}},
        {"conversation over a file", payload([](auto& p) { p.conversationId = "c"; p.fileHash = "f"; }),
         DocumentsPayloadRoute{Kind::thread, "c"}},
        {"a file", payload([](auto& p) { p.fileHash = "f"; p.documentId = "d"; }), DocumentsPayloadRoute{Kind::pdf, "f"}},
        {"a document", payload([](auto& p) { p.documentId = "d"; }), DocumentsPayloadRoute{Kind::document, "d"}},
        {"only a draft", payload([](auto& p) { p.chatDraft = "hi"; }), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DocumentsPayloadRoute::of(c.payload), c.route) << c.name;
}

TEST(DocumentsPayloadRoute, PageAttachmentsAndOpenPages)
{
    // The hash is padded here and expected as plain "f" below, so the cases built with this also
    // check that it is trimmed.
    const auto pages = [](qint64 start, std::optional<qint64> end, std::optional<QString> label = std::nullopt) {
        return payload([&](auto& p) {
            p.fileHash = " f ";
            p.page = start;
            p.endPage = end;
            p.chatAttachmentLabel = label;
        });
    };
    const auto attachment = [](qint64 start, qint64 end, QString label) {
        return QList<ChatAttachment>{ChatAttachment{ChatAttachment::PdfPages{.fileHash = "f", .startPage = start, .endPage = end, .label = label}}};
    };
    // An end page before the start is raised to the start: 5 to 3 becomes 5 to 5 and takes the
    // label for a single page.
    EXPECT_EQ(DocumentsPayloadRoute::pageAttachments(pages(5, 3)), attachment(5, 5, "Page 5"));
    EXPECT_EQ(DocumentsPayloadRoute::pageAttachments(pages(3, 7)), attachment(3, 7, "Pages 3-7"));
    EXPECT_EQ(DocumentsPayloadRoute::pageAttachments(pages(3, 3)), attachment(3, 3, "Page 3"));
    EXPECT_EQ(DocumentsPayloadRoute::pageAttachments(pages(1200, 1300)), attachment(1200, 1300, "Pages 1200-1300")) << "no grouping";
    // The label is given but empty, which differs from no label at all: a missing one is made from
    // the pages, an empty one stays.
    EXPECT_EQ(DocumentsPayloadRoute::pageAttachments(pages(3, 7, QString())), attachment(3, 7, QString())) << "an empty label is kept";
    // Without a page, or with a blank hash as in the next check, there is nothing to point at and
    // the list stays empty.
    EXPECT_TRUE(DocumentsPayloadRoute::pageAttachments(payload([](auto& p) { p.fileHash = "f"; })).isEmpty());
    EXPECT_TRUE(DocumentsPayloadRoute::pageAttachments(payload([](auto& p) { p.fileHash = " "; p.page = 2; })).isEmpty());
    // The index is the page less one, held at zero: 7 gives 6 and 1 gives 0, and so do 0 and -2,
    // which name no page.
    for (const auto& [page, index] : {std::pair<qint64, qint64>{1, 0}, {0, 0}, {-2, 0}, {7, 6}})
        EXPECT_EQ(DocumentsPayloadRoute::openPageIndex(page), index) << page;
}

// ---- schedule changes ----

SetFileStudyCalendar calendar()
{
    // The subject's day is already the 11th in its zone, whatever the device says.
    return {.timeZone = QTimeZone("Pacific/Kiritimati"), .studyDate = "2026-03-11"};
}

// Carries neither page count nor upload date; tests copy it and set what they need.
SetFile book() { return {.id = "f1", .fileName = "Book.pdf", .ingestState = SetFileIngestState::ready}; }

// The source id differs from the file's id f1 on purpose: a patch has to be addressed with the
// schedule's src-1, and one built from the file's id would not match the table.
SetFileSchedule dated(std::optional<QString> finishBy, std::optional<QString> buriedUntil, bool suspended = false)
{
    return {.sourceId = "src-1", .finishBy = std::move(finishBy), .buriedUntil = std::move(buriedUntil), .isSuspended = suspended};
}

TEST(DocumentsHomeRules, ScheduleChangesSayWhatTheyDidAndHowToTakeItBack)
{
    using Action = DocumentsScheduleAction;
    using Kind = Action::Kind;
    // A patch field is kept, cleared or set. Clearing the dates of a file that has a finish-by and
    // no bury date leaves buriedUntil at keep, as the last case spells out.
    const auto keep = SchedulePatch<QString>::keep();
    const struct {
        const char* name;
        Action action;
        SetFileSchedule schedule;
        SetFileSchedulePatch patch;
        // The message tells the state the file ends up in, not the button pressed. With the study
        // day on the 11th, resuming a file buried until the 12th says it is buried until tomorrow,
        // while one buried until the 11th is back in the plan. A date that does not parse is shown
        // as it was given.
        QString message;
        // The patch that restores what was there before, or none where there is nothing worth
        // restoring. Clearing a finish-by of March 1 on March 11 has no way back, since that day
        // is over, while April 1 can be set again.
        std::optional<SetFileSchedulePatch> inverse;
    } cases[] = {
        {"suspend", Action::of(Kind::suspend), dated(std::nullopt, std::nullopt),
         {.sourceId = "src-1", .suspended = SchedulePatch<bool>::set(true)}, "Book.pdf suspended.",
         SetFileSchedulePatch{.sourceId = "src-1", .suspended = SchedulePatch<bool>::clear()}},
        {"resume while buried", Action::of(Kind::resume), dated(std::nullopt, "2026-03-12", true),
         {.sourceId = "src-1", .suspended = SchedulePatch<bool>::clear()}, "Book.pdf buried until tomorrow.",
         SetFileSchedulePatch{.sourceId = "src-1", .suspended = SchedulePatch<bool>::set(true)}},
        {"resume buried until today", Action::of(Kind::resume), dated(std::nullopt, "2026-03-11", true),
         {.sourceId = "src-1", .suspended = SchedulePatch<bool>::clear()}, "Book.pdf is back in your plan.",
         SetFileSchedulePatch{.sourceId = "src-1", .suspended = SchedulePatch<bool>::set(true)}},
        {"bury until tomorrow in the subject's zone", Action::bury("2026-03-12"), dated(std::nullopt, std::nullopt),
         {.sourceId = "src-1", .buriedUntil = SchedulePatch<QString>::set("2026-03-12")}, "Book.pdf buried until tomorrow.",
         SetFileSchedulePatch{.sourceId = "src-1", .buriedUntil = SchedulePatch<QString>::clear()}},
        {"bury until a later day", Action::bury("2026-03-17"), dated(std::nullopt, std::nullopt),
         {.sourceId = "src-1", .buriedUntil = SchedulePatch<QString>::set("2026-03-17")}, "Book.pdf buried until Tue, Mar 17.",
         SetFileSchedulePatch{.sourceId = "src-1", .buriedUntil = SchedulePatch<QString>::clear()}},
        {"bury until a day that does not parse", Action::bury("someday"), dated(std::nullopt, std::nullopt),
         {.sourceId = "src-1", .buriedUntil = SchedulePatch<QString>::set("someday")}, "Book.pdf buried until someday.",
         SetFileSchedulePatch{.sourceId = "src-1", .buriedUntil = SchedulePatch<QString>::clear()}},
        {"clear a past finish-by", Action::of(Kind::clearDates), dated("2026-03-01", std::nullopt),
         {.sourceId = "src-1", .finishBy = SchedulePatch<QString>::clear()}, "Book.pdf: dates cleared.", std::nullopt},
        {"clear a coming finish-by", Action::of(Kind::clearDates), dated("2026-04-01", std::nullopt),
         {.sourceId = "src-1", .finishBy = SchedulePatch<QString>::clear(), .buriedUntil = keep},
         "Book.pdf: dates cleared.", SetFileSchedulePatch{.sourceId = "src-1", .finishBy = SchedulePatch<QString>::set("2026-04-01")}},
    };
    // Dates such as "Tue, Mar 17" are written in the default locale, so it is fixed to US English
    // for the whole table.
    testing::DefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    for (const auto& c : cases) {
        // The schedule goes in twice here. The finishByChange call further down passes nullopt in
        // the second place, and it gets a message but no inverse.
        const auto change = DocumentsHomeRules::scheduleChange(book(), c.action, c.schedule, c.schedule, calendar());
        ASSERT_TRUE(change) << c.name;
        EXPECT_EQ(change->patch, c.patch) << c.name;
        EXPECT_EQ(change->message, c.message) << c.name;
        EXPECT_EQ(change->inverse, c.inverse) << c.name;
    }
    // Picking a date is a step before the change itself, so there is nothing to send yet and no
    // change comes back.
    EXPECT_FALSE(DocumentsHomeRules::scheduleChange(book(), Action::of(Kind::pickBuryDate), dated(std::nullopt, std::nullopt),
                                                    std::nullopt, calendar()));
    // A day that does not parse still makes a change, and the message repeats it word for word.
    const auto finish = DocumentsHomeRules::finishByChange(book(), "soon", dated(std::nullopt, std::nullopt), std::nullopt, calendar());
    EXPECT_EQ(finish.message, "Book.pdf: finish by soon.");
    EXPECT_EQ(finish.inverse, std::nullopt) << "no entry to take back";
    // Undoing a new finish-by over one already past clears the new day rather than restoring the old.
    const auto over = DocumentsHomeRules::finishByChange(book(), "2026-04-02", dated("2026-03-01", std::nullopt),
                                                         dated("2026-03-01", std::nullopt), calendar());
    EXPECT_EQ(over.inverse, (SetFileSchedulePatch{.sourceId = "src-1", .finishBy = SchedulePatch<QString>::clear()}));
}

// ---- rows ----

TEST(DocumentsHomeRules, FileRowsSumThemselvesUp)
{
    // The time is fixed at 9:00 UTC, so the upload an hour earlier falls on the same day and reads
    // "Today" whenever the test runs.
    const QDateTime now(QDate(2026, 3, 11), QTime(9, 0), QTimeZone::utc());
    SetFileIngestStatus processing = SetFileIngestStatus::processing();
    SetFile ready = book();
    ready.pageCount = 12;
    ready.uploadDate = now.addSecs(-3600);
    SetFile failedFile = book();
    failedFile.ingestState = SetFileIngestState::failed;
    SetFile skipped = failedFile;
    // The same failed state with this reason counts as skipped: the row says so in words and keeps
    // the plain document icon, without the warning sign.
    skipped.ingestFailureReason = "coverage_empty_after_filtering";
    SetFile empty = book();
    // Zero is a known count and is shown as "0 pages"; a file without a count says nothing about
    // pages.
    empty.pageCount = 0;
    SetFile bare = book();
    // With no ingest state and no page count the file has nothing to say for itself, so the
    // summary is empty unless facts such as imported questions fill it.
    bare.ingestState.reset();
    using Facts = DocumentsHomeRules::RowFacts;
    // The facts share one calendar, time and zone, and fill adds the rest. The status is set from
    // the file where a case needs it, since the row reads it from the facts.
    const auto facts = [&](std::function<void(Facts&)> fill) {
        Facts f{.calendar = calendar(), .now = now, .zone = QTimeZone::utc()};
        fill(f);
        return f;
    };
    // Where several states hold, the summary names one: excluded from study comes before not in
    // your plan, which comes before suspended. A file being read and one being deleted have no
    // icon symbol, and the deleted one keeps its summary meanwhile.
    const struct {
        const char* name;
        SetFile file;
        Facts facts;
        QString summary;
        std::optional<QString> symbol;
    } cases[] = {
        {"ready, 12 pages, uploaded today", ready, facts([&](Facts& f) { f.status = ready.ingestStatus(false); }), "12 pages · Today", "doc.text"},
        {"skipped", skipped, facts([&](Facts& f) { f.status = skipped.ingestStatus(false); }), "Skipped", "doc.text"},
        {"failed", failedFile, facts([&](Facts& f) { f.status = failedFile.ingestStatus(false); }), "Needs attention",
         "exclamationmark.triangle"},
        {"being read", book(), facts([&](Facts& f) { f.status = processing; }), "Processing…", std::nullopt},
        {"suspended", book(), facts([](Facts& f) { f.schedule = dated(std::nullopt, std::nullopt, true); }), "Suspended", "doc.text"},
        {"suspended and excluded", book(), facts([](Facts& f) {
             f.schedule = dated(std::nullopt, std::nullopt, true);
             f.isExcluded = true;
             f.isOutOfPlan = true;
         }),
         "Excluded from study", "doc.text"},
        {"suspended, out of the plan", book(), facts([](Facts& f) {
             f.schedule = dated(std::nullopt, std::nullopt, true);
             f.isOutOfPlan = true;
         }),
         "Not in your plan", "doc.text"},
        {"no pages is still a count", empty, facts([](Facts&) {}), "0 pages", "doc.text"},
        {"questions imported", bare, facts([](Facts& f) { f.importedQuestions = 3; }), "3 questions imported", "doc.text"},
        {"nothing to say", bare, facts([](Facts&) {}), "", "doc.text"},
        {"deleting", failedFile, facts([&](Facts& f) {
             f.status = failedFile.ingestStatus(false);
             f.deleting = true;
         }),
         "Needs attention", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DocumentsHomeRules::summaryLine(c.file, c.facts), c.summary) << c.name;
        EXPECT_EQ(DocumentsHomeRules::iconSymbol(c.facts), c.symbol) << c.name;
    }
}

TEST(DocumentsHomeRules, ReaderStartsAndDeleteTexts)
{
    SetFile preparing = book();
    preparing.ingestState = SetFileIngestState::processing;
    SetFileFirstLook look;
    look.pageCount = 10;
    SetFileFirstLook::Book contents;
    contents.contentStart = 12;
    look.book = contents;
    preparing.firstLook = look;
    // Page indexes start at 0, so the last of 10 pages is 9, and a content start of 12 is held to
    // it instead of pointing past the end.
    EXPECT_EQ(DocumentsHomeRules::readerStartPage(preparing, std::nullopt), 9) << "12 of 10 gives the last page";
    EXPECT_EQ(DocumentsHomeRules::readerStartPage(preparing, 3), 3) << "a page asked for wins";
    preparing.firstLook->book.reset();
    // Without the book's contents a file still being processed opens at its first page. The ready
    // file in the next check gives no page at all.
    EXPECT_EQ(DocumentsHomeRules::readerStartPage(preparing, std::nullopt), 0);
    EXPECT_EQ(DocumentsHomeRules::readerStartPage(book(), std::nullopt), std::nullopt) << "the reader chooses";

    const QString first = "Generated flashcards, notes, quizzes and progress stay. Reading and chat for this PDF stop.";
    EXPECT_EQ(DocumentsHomeRules::fileDeleteMessage(std::nullopt), first);
    EXPECT_EQ(DocumentsHomeRules::fileDeleteMessage(dated(std::nullopt, std::nullopt)), first);
    // The sentence about dates is added when the schedule holds something to lose. An entry with
    // no dates and no suspension reads like no entry.
    EXPECT_EQ(DocumentsHomeRules::fileDeleteMessage(dated(std::nullopt, std::nullopt, true)), first + " Its dates go with it.");
    SetDocumentListItem guide{.id = "g", .generation = SetDocumentGeneration{.kind = "studyGuide"}};
    // The kind is compared with its letter case, so "StudyGuide" is not taken for a guide and the
    // title calls it a note.
    SetDocumentListItem cased{.id = "n", .generation = SetDocumentGeneration{.kind = "StudyGuide"}};
    EXPECT_EQ(DocumentsHomeRules::documentDeleteTitle(guide), "Delete this study guide? This can't be undone.");
    EXPECT_EQ(DocumentsHomeRules::documentDeleteTitle(cased), "Delete this note? This can't be undone.");
}

// ---- the model over fakes ----

class ScheduleDocumentsMock : public testing::DocumentsRepositoryMock {
public:
    // The return type stands in parentheses because the comma in QMap's arguments would otherwise
    // split it into two macro arguments.
    MOCK_METHOD((QMap<QString, SetFileSchedule>), fileSchedules, (const QString&), (override));
    MOCK_METHOD(SetFileScheduleReply, updateSourceSchedule, (const QString&, const SetFileSchedulePatch&), (override));
};

class ImportsMock : public testing::QuizzesRepositoryMock {
public:
    MOCK_METHOD(QList<Quiz>, listImportQuizzes, (const QString&), (override));
};

class CoverageMock : public testing::SubjectPlanRepositoryMock {
public:
    MOCK_METHOD(CoverageUnitsResponse, fetchCoverageUnits, (const QString&), (override));
};

// The file name comes from the id, so a test on file a can look for "a.pdf" in the toast's text.
SetFile pdf(const QString& id) { return {.id = id, .fileName = id + ".pdf", .ingestState = SetFileIngestState::ready}; }

// Makes count sections whose ids join the hash and a number, such as a0 and a1, so that sections
// of two files do not share an id.
CoverageUnitsFile units(const QString& hash, int count)
{
    CoverageUnitsFile file{.fileHash = hash};
    for (int i = 0; i < count; ++i)
        file.units.append({.id = hash + QString::number(i), .kind = CoverageUnitKind::tocSection,
                           .title = "Section " + QString::number(i), .headingPath = {"Section " + QString::number(i)},
                           .pageStart = i, .pageEnd = i});
    return file;
}

class DocumentsHomeModelTest : public ::testing::Test {
protected:
    DocumentsHomeModelTest()
    {
        // The server support setting is static and shared between tests. It is reset here and in
        // the destructor, so no test starts from what another one learned.
        SetFilesViewModel::resetServerSupport();
        // These defaults hold until a test sets its own: gmock tries the newest ON_CALL first, and
        // an EXPECT_CALL with an action comes before both. They answer for the subject "set"
        // alone.
        ON_CALL(*files_, fetchSetFilesWithPlanConfig(QString("set"))).WillByDefault(Return(QList<SetFile>{pdf("a"), pdf("b")}));
        ON_CALL(*documents_, fileSchedules(QString("set")))
            .WillByDefault(Return(QMap<QString, SetFileSchedule>{{"a", {.sourceId = "a"}}, {"b", {.sourceId = "b"}}}));
        ON_CALL(*documents_, updateSourceSchedule(QString("set"), _)).WillByDefault(Return(SetFileScheduleReply{}));
    }
    ~DocumentsHomeModelTest() override { SetFilesViewModel::resetServerSupport(); }

    // Without loads the quiz and plan repositories are null, and the model then has just its
    // files, schedules and documents to read. Uploads are null unless a test passes them in.
    std::unique_ptr<DocumentsHomeModel> makeModel(bool withLoads = true, std::shared_ptr<UploadViewModel> uploads = {})
    {
        auto model = std::make_unique<DocumentsHomeModel>(DocumentsHomeModel::Inputs{
            .documents = {.documentsRepository = documents_, .setFilesRepository = files_, .events = road_},
            .generation = {.quizzesRepository = withLoads ? quizzes_ : nullptr},
            .uploads = std::move(uploads),
            .setId = "set",
            .planRepository = withLoads ? plan_ : nullptr,
            .clock = clock_,
            .random = std::make_shared<SeededRandom>(3),
            .deviceZone = QTimeZone::utc(),
        });
        return model;
    }
    // Loads the files and waits for the callback. It returns void because ASSERT_TRUE needs that,
    // so a timeout here marks the test failed but does not stop the caller.
    void loaded(DocumentsHomeModel& model)
    {
        bool done = false;
        model.files()->load([&] { done = true; });
        ASSERT_TRUE(processEventsUntil([&] { return done; }));
    }
    // Suspends the file and waits for its toast.
    DocumentsScheduleUndo suspended(DocumentsHomeModel& model, const QString& id)
    {
        model.applyScheduleAction(pdf(id), DocumentsScheduleAction::of(DocumentsScheduleAction::Kind::suspend));
        // Waits for the entry of this very file, since an older toast for another file may still
        // be there. EXPECT is used because the function returns a value; after a timeout an empty
        // entry may come back.
        EXPECT_TRUE(processEventsUntil([&] { return model.scheduleUndo() && model.scheduleUndo()->file.id == id; }));
        return model.scheduleUndo().value_or(DocumentsScheduleUndo{});
    }

    std::shared_ptr<NiceMock<ScheduleDocumentsMock>> documents_ = std::make_shared<NiceMock<ScheduleDocumentsMock>>();
    std::shared_ptr<NiceMock<testing::SetFilesRepositoryMock>> files_ = std::make_shared<NiceMock<testing::SetFilesRepositoryMock>>();
    std::shared_ptr<NiceMock<ImportsMock>> quizzes_ = std::make_shared<NiceMock<ImportsMock>>();
    std::shared_ptr<NiceMock<CoverageMock>> plan_ = std::make_shared<NiceMock<CoverageMock>>();
    // Time on this clock moves when a test advances it, so the toast's expiry happens on command
    // and without real waiting.
    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
    // The model listens on this same centre, so a test can post a change here as the rest of the
    // app would.
    std::shared_ptr<SorvelDomainEventCenter> road_ = SorvelDomainEventCenter::make();
};

TEST_F(DocumentsHomeModelTest, RefreshRunsItsFourLoadsAtOnce)
{
    auto model = makeModel();
    // The reads block in this gate until it opens. Were they run one after another, the first
    // would hold up the rest and four arrivals would never be seen.
    Gate all;
    std::atomic<int> inside{0};
    const auto held = [&] {
        ++inside;
        all.pass();
    };
    EXPECT_CALL(*files_, fetchSetFilesWithPlanConfig(QString("set"))).WillOnce([&](const QString&) {
        held();
        return QList<SetFile>{pdf("a"), pdf("b")};
    });
    EXPECT_CALL(*documents_, listDocuments(QString("set"))).WillOnce([&](const QString&) {
        held();
        // The first entry is a study guide by its kind. The second has no generation at all and
        // counts as a note, which gives one of each below.
        return QList<SetDocumentListItem>{{.id = "g", .generation = SetDocumentGeneration{.kind = "studyGuide"}}, {.id = "n"}};
    });
    Quiz imported;
    imported.fileHash = "a";
    // This intent, the file hash and the question count together give file a its 4 imported
    // questions.
    imported.settings.intent = "import";
    imported.questionCount = 4;
    EXPECT_CALL(*quizzes_, listImportQuizzes(QString("set"))).WillOnce([&](const QString&) {
        held();
        return QList<Quiz>{imported};
    });
    EXPECT_CALL(*plan_, fetchCoverageUnits(QString("set"))).WillOnce([&](const QString&) {
        held();
        return CoverageUnitsResponse{.files = {units("a", 3), units("b", 2)}};
    });
    bool done = false;
    model->refreshAll([&] { done = true; });
    ASSERT_TRUE(all.waitForArrivals(4)) << "the four reads are under way together";
    // All four reads are still held, so completion must not have been reported yet.
    EXPECT_FALSE(done);
    all.open();
    ASSERT_TRUE(processEventsUntil([&] { return done; }));
    EXPECT_EQ(model->importedQuestions().value("a"), 4);
    EXPECT_EQ(model->sectionCount(), 5);
    EXPECT_EQ(model->studyGuides().size(), 1);
    EXPECT_EQ(model->notes().size(), 1);
    // The section count covers the files listed: one leaving the list leaves the count at once.
    EXPECT_CALL(*files_, fetchSetFilesWithPlanConfig(QString("set"))).WillOnce(Return(QList<SetFile>{pdf("b")}));
    loaded(*model);
    // The 3 sections of a drop out and the 2 of b remain. The units are not fetched again, as
    // their read is expected once and a second would fail the test.
    EXPECT_EQ(model->sectionCount(), 2);
}

TEST_F(DocumentsHomeModelTest, AFinishedUploadReloadsOnlyTheFilesAndSections)
{
    auto uploadsRepository = std::make_shared<NiceMock<testing::UploadsRepositoryMock>>();
    ON_CALL(*uploadsRepository, uploadPdf(QString("set"), _, _)).WillByDefault(Return(UploadedPdf{.fileHash = "c", .fileName = "c.pdf"}));
    // The uploads get a files repository of their own, so reads made by the upload side do not add
    // to fileReads.
    auto uploads = std::make_shared<UploadViewModel>(
        UploadFeatureDependencies{.uploadsRepository = uploadsRepository, .setFilesRepository = std::make_shared<NiceMock<testing::SetFilesRepositoryMock>>()},
        "set", std::nullopt, UploadViewModelServices{.clock = clock_, .random = std::make_shared<SeededRandom>(5)});
    auto model = makeModel(true, uploads);
    // Atomic because the repository calls may run on a worker thread while the test's thread reads
    // the counts.
    std::atomic<int> fileReads{0};
    std::atomic<int> sectionReads{0};
    ON_CALL(*files_, fetchSetFilesWithPlanConfig(QString("set"))).WillByDefault([&](const QString&) {
        ++fileReads;
        return QList<SetFile>{pdf("a")};
    });
    ON_CALL(*plan_, fetchCoverageUnits(QString("set"))).WillByDefault([&](const QString&) {
        ++sectionReads;
        return CoverageUnitsResponse{};
    });
    // An upload changes neither the documents nor the imported quizzes, so reading them again here
    // fails the test.
    EXPECT_CALL(*documents_, listDocuments(_)).Times(0);
    EXPECT_CALL(*quizzes_, listImportQuizzes(_)).Times(0);
    QTemporaryDir folder;
    QFile file(folder.filePath("c.pdf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A real file in a temporary folder, with a PDF's opening bytes, because the upload is started
    // from a local file URL.
    file.write("%PDF-1.4\n");
    file.close();
    uploads->addFiles({QUrl::fromLocalFile(file.fileName())}, UploadSourceKind::pdf);
    ASSERT_TRUE(processEventsUntil([&] { return uploads->countUploadedItems() == 1 && fileReads >= 1 && sectionReads >= 1; }));
    // Leaves time for a stray extra read of one kind. The check then compares the two counts
    // instead of fixing them at 1, so more than one reload passes as long as both go together.
    settleOrFail();
    EXPECT_EQ(fileReads, sectionReads) << "files and sections go together";
}

TEST_F(DocumentsHomeModelTest, AnOlderSectionReadFinishingLastIsDropped)
{
    auto model = makeModel();
    // The section count covers listed files, so a has to be in the list before its sections can be
    // counted.
    loaded(*model);
    Gate first;
    EXPECT_CALL(*plan_, fetchCoverageUnits(QString("set")))
        .WillOnce([&](const QString&) {
            first.wait();
            return CoverageUnitsResponse{.files = {units("a", 7)}};
        })
        .WillOnce(Return(CoverageUnitsResponse{.files = {units("a", 2)}}));
    bool olderDone = false;
    bool newerDone = false;
    model->loadSectionUnits([&] { olderDone = true; });
    // Makes sure the older request has taken the first answer, the held one with 7 sections.
    // Without this wait the newer request could take it and the two would change places.
    ASSERT_TRUE(first.waitForArrivals(1)) << "the older read is on the wire first";
    model->loadSectionUnits([&] { newerDone = true; });
    ASSERT_TRUE(processEventsUntil([&] { return newerDone; }));
    first.open();
    // The older read still reports that it is done although its result is dropped; a caller
    // waiting for it would otherwise hang. The newest request wins, not the last reply, so the
    // count stays 2 and not 7.
    ASSERT_TRUE(processEventsUntil([&] { return olderDone; }));
    EXPECT_EQ(model->sectionCount(), 2);
}

TEST_F(DocumentsHomeModelTest, WithoutPlanOrQuizzesOnlyTheListsLoad)
{
    auto model = makeModel(false);
    EXPECT_CALL(*plan_, fetchCoverageUnits(_)).Times(0);
    EXPECT_CALL(*quizzes_, listImportQuizzes(_)).Times(0);
    bool done = false;
    model->refreshAll([&] { done = true; });
    ASSERT_TRUE(processEventsUntil([&] { return done; }));
    // No value instead of zero: without a plan repository the count is unknown, and the file's
    // menu leaves its sections entry out as well.
    EXPECT_EQ(model->sectionCount(), std::nullopt);
    EXPECT_FALSE(model->fileMenu(pdf("a")).showsSections);
}

TEST_F(DocumentsHomeModelTest, ASecondDeleteOfAFileBeingDeletedSendsNothing)
{
    auto model = makeModel();
    loaded(*model);
    Gate answer;
    // Expected once, so a second request for the same file fails the test. The gate holds the
    // first one open while the second delete is tried.
    EXPECT_CALL(*documents_, deleteUploadedFile(QString("set"), QString("a"))).WillOnce([&](const QString&, const QString&) {
        answer.wait();
    });
    bool firstDone = false;
    bool secondDone = false;
    model->deleteFile(pdf("a"), [&] { firstDone = true; });
    model->deleteFile(pdf("a"), [&] { secondDone = true; });
    // The second call finishes on its own while the first is still held, and it must not be
    // reported as an error.
    ASSERT_TRUE(processEventsUntil([&] { return secondDone; }));
    EXPECT_EQ(model->actionError(), std::nullopt) << "nothing failed yet";
    EXPECT_TRUE(model->rowFacts(pdf("a")).deleting);
    answer.open();
    ASSERT_TRUE(processEventsUntil([&] { return firstDone; }));
    EXPECT_EQ(model->files()->visibleFiles().size(), 1);
}

TEST_F(DocumentsHomeModelTest, AFailedDeleteRaisesTheAlertAndASuccessfulOneClearsIt)
{
    auto model = makeModel();
    EXPECT_CALL(*documents_, listDocuments(QString("set"))).WillRepeatedly(Return(QList<SetDocumentListItem>{{.id = "n1"}, {.id = "n2"}}));
    bool listed = false;
    // Deleting works on documents in the list, so the list is loaded first. The last step relies
    // on the same rule.
    model->documents()->load([&] { listed = true; });
    ASSERT_TRUE(processEventsUntil([&] { return listed; }));
    EXPECT_CALL(*documents_, deleteDocument(QString("set"), QString("n1"))).WillOnce([](const QString&, const QString&) {
        throw SorvelError::network();
    });
    EXPECT_CALL(*documents_, deleteDocument(QString("set"), QString("n2"))).WillOnce(Return());
    bool done = false;
    model->deleteDocument({.id = "n1"}, [&] { done = true; });
    ASSERT_TRUE(processEventsUntil([&] { return done; }));
    ASSERT_TRUE(model->actionError());
    // The flag is used again for each delete and has to be lowered first, or the next wait would
    // end at once.
    done = false;
    model->deleteDocument({.id = "n2"}, [&] { done = true; });
    ASSERT_TRUE(processEventsUntil([&] { return done; }));
    EXPECT_EQ(model->actionError(), std::nullopt);
    done = false;
    model->deleteDocument({.id = "gone"}, [&] { done = true; });
    // Checked without running the event loop, so the callback has to come within the call. A
    // request for this id would match neither expectation above and fail the test.
    EXPECT_TRUE(done) << "a document no longer listed is not deleted";
}

TEST_F(DocumentsHomeModelTest, UndoSendsOnceAndOutlivesItsExpiryWhileSending)
{
    auto model = makeModel();
    loaded(*model);
    const DocumentsScheduleUndo undo = suspended(*model, "a");
    ASSERT_TRUE(undo.inverse);
    Gate answer;
    QList<SetFileSchedulePatch> sent;
    // Set after the suspension has gone through, so it sees the undo alone. WillOnce allows one
    // request, though the undo is asked for twice below.
    EXPECT_CALL(*documents_, updateSourceSchedule(QString("set"), _)).WillOnce([&](const QString&, const SetFileSchedulePatch& patch) {
        sent.append(patch);
        answer.wait();
        return SetFileScheduleReply{};
    });
    model->undoScheduleChange(undo);
    model->undoScheduleChange(undo);
    EXPECT_TRUE(model->isSendingUndo(undo));
    // The toast's time runs out while the undo is still being sent. Dropping the entry here would
    // take it away before its outcome is known.
    model->expireScheduleUndo(undo);
    EXPECT_EQ(model->scheduleUndo(), undo) << "the expiry waits for the undo on the wire";
    answer.open();
    ASSERT_TRUE(processEventsUntil([&] { return !model->scheduleUndo(); }));
    // What was sent is the inverse stored with the entry, and it was sent a single time.
    EXPECT_EQ(sent, QList<SetFileSchedulePatch>{*undo.inverse});
    EXPECT_FALSE(model->isSendingUndo(undo));
    // Settling gives a wrong new entry time to appear: undoing is itself a schedule change, and it
    // must not raise another toast.
    settleOrFail();
    EXPECT_EQ(model->scheduleUndo(), std::nullopt) << "an undo offers no undo of its own";
}

TEST_F(DocumentsHomeModelTest, ANewerChangeSurvivesTheOldExpiryAndAFailureDropsOnlyItsFilesEntry)
{
    auto model = makeModel();
    loaded(*model);
    const DocumentsScheduleUndo first = suspended(*model, "a");
    // There is one place for an undo, so the change of b pushes out the entry of a.
    const DocumentsScheduleUndo second = suspended(*model, "b");
    // An expiry names the entry it was started for. This one belongs to a, no longer matches, and
    // leaves the toast of b alone.
    model->expireScheduleUndo(first);
    EXPECT_EQ(model->scheduleUndo(), second);

    // A failed change of file a leaves b's entry; a failed change of b drops it.
    EXPECT_CALL(*documents_, updateSourceSchedule(QString("set"), _)).WillRepeatedly([](const QString&, const SetFileSchedulePatch&) -> SetFileScheduleReply {
        throw SorvelError::network();
    });
    model->applyScheduleAction(pdf("a"), DocumentsScheduleAction::of(DocumentsScheduleAction::Kind::resume));
    ASSERT_TRUE(processEventsUntil([&] { return model->actionError().has_value(); }));
    EXPECT_EQ(model->scheduleUndo(), second);
    // Clears the first error, or the wait after the next change would be satisfied by it before
    // the change of b had failed.
    model->clearActionError();
    model->applyScheduleAction(pdf("b"), DocumentsScheduleAction::of(DocumentsScheduleAction::Kind::resume));
    ASSERT_TRUE(processEventsUntil([&] { return model->actionError().has_value(); }));
    EXPECT_EQ(model->scheduleUndo(), std::nullopt);
    // The entry has already gone, so a late expiry finds nothing to remove and must do no harm.
    model->expireScheduleUndo(second);
    EXPECT_EQ(model->scheduleUndo(), std::nullopt);
}

TEST_F(DocumentsHomeModelTest, AStepLeftForAfterTheSheetRunsOnceItHasGone)
{
    auto model = makeModel();
    loaded(*model);
    model->setSheet(DocumentsSheet::fileSheet(pdf("a")));
    int runs = 0;
    // The sheet leaves the model at once, but the step waits for sheetDismissed(). That call uses
    // the step up, so a second one finds nothing to run.
    model->leaveSheetThen([&] { ++runs; });
    EXPECT_EQ(model->sheet(), std::nullopt);
    EXPECT_EQ(runs, 0) << "not before the sheet has gone";
    model->sheetDismissed();
    model->sheetDismissed();
    EXPECT_EQ(runs, 1);
    model->setOpenPdf(pdf("a"));
    // Page 4 is stored along with the open file. Closing has to clear it, or the next file opened
    // could start at a page meant for this one.
    model->openPdfAt(pdf("a"), 4);
    model->setOpenPdf(std::nullopt);
    EXPECT_EQ(model->openPdfPage(), std::nullopt) << "a closed reader forgets its page";
}

TEST_F(DocumentsHomeModelTest, ARowsMenuSuspendsTheFileWithAnUndoForSixSeconds)
{
    // The reply carries the schedules of both files with a suspended, which is what puts a under
    // Set aside after the change.
    QMap<QString, SetFileSchedule> saved{{"a", {.sourceId = "a", .isSuspended = true}}, {"b", {.sourceId = "b"}}};
    ON_CALL(*documents_, updateSourceSchedule(QString("set"), _)).WillByDefault(Return(SetFileScheduleReply{.schedules = saved}));
    // The view is given the raw pointer and holds the model from here on; the test reaches it
    // through view.model().
    DocumentsHomeView view(makeModel().release(), {});
    view.resize(700, 800);
    view.show();
    QWidget* row = nullptr;
    ASSERT_TRUE(processEventsUntil([&] { return (row = testing::shownWidget(QStringLiteral("documents.file.a"))) != nullptr; }));
    QWidget* group = row->parentWidget();
    // The group around the row answers the context menu, so the test climbs from the row until it
    // meets that class, found by its meta-object name.
    while (group && !group->inherits("sorvel::SorvelRowGroup"))
        group = group->parentWidget();
    ASSERT_NE(group, nullptr);
    QContextMenuEvent ask(QContextMenuEvent::Mouse, group->rect().center(), group->mapToGlobal(group->rect().center()));
    // sendEvent returns once the event is handled, so the menu has to be on screen right after it,
    // with no wait in between.
    QApplication::sendEvent(group, &ask);
    QMenu* menu = testing::shownWidget<QMenu>(QStringLiteral("documents.file.menu"));
    ASSERT_NE(menu, nullptr);
    QStringList entries;
    // Actions without an object name, as separators usually are, are left out, so the list below
    // compares the named entries in their order.
    for (QAction* action : menu->actions())
        if (!action->objectName().isEmpty())
            entries << action->objectName();
    EXPECT_EQ(entries, (QStringList{"documents.file.menu.open", "documents.file.menu.sections", "documents.schedule.finishBy",
                                    "documents.schedule.bury", "documents.schedule.suspend", "documents.file.menu.delete"}));
    for (QAction* action : menu->actions())
        if (action->objectName() == QStringLiteral("documents.schedule.suspend"))
            action->trigger();
    menu->close();
    QWidget* toast = nullptr;
    ASSERT_TRUE(processEventsUntil([&] { return (toast = testing::shownWidget(QStringLiteral("documents.undoToast.toast"))) != nullptr; }));
    EXPECT_NE(testing::shownWidget(QStringLiteral("documents.undoToast.undo")), nullptr);
    bool says = false;
    for (auto* text : toast->findChildren<ThemedText*>())
        says = says || text->text() == QStringLiteral("a.pdf suspended.");
    EXPECT_TRUE(says);
    // The toast's timer has to be asleep on the manual clock before time moves. Advanced too
    // early, the clock would pass the six seconds before the timer began and the toast would stay.
    ASSERT_TRUE(clock_->waitForSleepers(1));
    clock_->advance(std::chrono::seconds(6));
    EXPECT_TRUE(processEventsUntil([&] { return testing::shownWidget(QStringLiteral("documents.undoToast")) == nullptr; }));
    EXPECT_EQ(view.model()->scheduleUndo(), std::nullopt);
    // Running out of time takes the offer of an undo away and not the suspension, so the file is
    // still set aside.
    EXPECT_NE(testing::shownWidget(QStringLiteral("documents.section.setAside")), nullptr);
}

// The home draws what it holds until a read brings news: files wait for their schedules (a row drawn
// among the active files would then move under Set aside), and a refresh keeps the notes in place
// of their loading line.
TEST_F(DocumentsHomeModelTest, FilesComeWithTheirSchedulesAndARefreshKeepsTheNotesInPlace)
{
    Gate schedules;
    // The schedules are held back while the file list itself can arrive, which is the moment when
    // a row could be drawn in the wrong section.
    EXPECT_CALL(*documents_, fileSchedules(QString("set"))).WillRepeatedly([&](const QString&) {
        schedules.wait();
        return QMap<QString, SetFileSchedule>{{"a", {.sourceId = "a"}}, {"b", {.sourceId = "b", .isSuspended = true}}};
    });
    DocumentsHomeView view(makeModel(false).release(), {});
    view.resize(700, 800);
    view.show();
    ASSERT_TRUE(schedules.waitForArrivals(1));
    ASSERT_TRUE(processEventsUntil([&] { return !view.model()->documents()->isLoading(); }));
    QCoreApplication::processEvents();
    // Draws with what has arrived so far. Without a forced render the missing row might just mean
    // that nothing had been drawn yet.
    view.renderNow();
    EXPECT_EQ(testing::shownWidget(QStringLiteral("documents.file.b")), nullptr) << "no row before its schedule";
    schedules.open();
    ASSERT_TRUE(processEventsUntil([&] { return testing::shownWidget(QStringLiteral("documents.file.b")) != nullptr; }));
    EXPECT_NE(testing::shownWidget(QStringLiteral("documents.section.setAside")), nullptr) << "drawn once, under Set aside";
    ASSERT_NE(testing::shownWidget(QStringLiteral("documents.notes.empty")), nullptr);

    Gate documents;
    // Holds the second read of the notes, so the view can be looked at in the middle of a refresh.
    EXPECT_CALL(*documents_, listDocuments(QString("set"))).WillOnce([&](const QString&) {
        documents.wait();
        return QList<SetDocumentListItem>{};
    });
    bool done = false;
    view.model()->refreshAll([&] { done = true; });
    ASSERT_TRUE(documents.waitForArrivals(1));
    QCoreApplication::processEvents();
    view.renderNow();
    EXPECT_EQ(testing::shownWidget(QStringLiteral("documents.notes.loading")), nullptr) << "a refresh shows no loading line";
    // The notes were read before and were empty, so the refresh has to keep the empty line where a
    // first load would show the loading one.
    EXPECT_NE(testing::shownWidget(QStringLiteral("documents.notes.empty")), nullptr);
    documents.open();
    ASSERT_TRUE(processEventsUntil([&] { return done; }));
}

TEST_F(DocumentsHomeModelTest, ARowOutlivesARefreshThatChangesNothingAndIsRedrawnWhenItsFileIs)
{
    DocumentsHomeView view(makeModel().release(), {});
    view.resize(700, 800);
    view.show();
    QWidget* row = nullptr;
    ASSERT_TRUE(processEventsUntil([&] { return (row = testing::shownWidget(QStringLiteral("documents.file.a"))) != nullptr; }));
    // A guarded pointer turns null when its widget is deleted, so a new row that happens to get
    // the same address cannot pass for the old one.
    const QPointer<QWidget> first(row);
    bool done = false;
    view.model()->refreshAll([&] { done = true; });
    ASSERT_TRUE(processEventsUntil([&] { return done; }));
    view.renderNow();
    EXPECT_EQ(testing::shownWidget(QStringLiteral("documents.file.a")), first.data()) << "nothing changed, the row stays";
    QWidget* notes = testing::shownWidget(QStringLiteral("documents.section.notes"));
    ASSERT_NE(notes, nullptr);
    const QPointer<QWidget> notesTitle(notes);
    done = false;
    view.model()->refreshAll([&] { done = true; });
    ASSERT_TRUE(processEventsUntil([&] { return done; }));
    view.renderNow();
    EXPECT_EQ(testing::shownWidget(QStringLiteral("documents.section.notes")), notesTitle.data()) << "so does a section's title";

    const auto says = [](QWidget* widget, const QString& text) {
        for (auto* line : widget->findChildren<ThemedText*>())
            if (line->text() == text)
                return true;
        return false;
    };
    Gate answer;
    // The delete is held at the gate, so the row stays in its "Deleting..." state long enough to
    // be looked at.
    EXPECT_CALL(*documents_, deleteUploadedFile(QString("set"), QString("a"))).WillOnce([&](const QString&, const QString&) {
        answer.wait();
    });
    // The keyboard on the file's Open as the file is deleted.
    auto* open = qobject_cast<QWidget*>(testing::shownWidget(QStringLiteral("documents.file.open.a")));
    ASSERT_NE(open, nullptr);
    QApplication::setActiveWindow(&view);
    // Focus counts in the active window alone, which is why the view is made active first. The
    // button focused here belongs to the row about to be deleted.
    open->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(open->hasFocus());
    bool deleted = false;
    view.model()->deleteFile(pdf("a"), [&] { deleted = true; });
    ASSERT_TRUE(processEventsUntil([&] {
        QWidget* now = testing::shownWidget(QStringLiteral("documents.file.a"));
        return now && says(now, QStringLiteral("Deleting..."));
    })) << "the row says what happens to its file";
    EXPECT_EQ(testing::shownWidget(QStringLiteral("documents.file.a")), first.data()) << "updated in place, not made again";
    // A row being deleted can no longer be opened, so its button gives up the keyboard. The next
    // file's Open takes it while the old row is still shown.
    EXPECT_EQ(QApplication::focusWidget(), testing::shownWidget(QStringLiteral("documents.file.open.b")))
        << "the keyboard goes to the next row, not "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : std::string("nothing"));
    // The held call has to be let go before the test ends, or its thread would still be waiting in
    // a gate that is about to be destroyed.
    answer.open();
    ASSERT_TRUE(processEventsUntil([&] { return deleted; }));
}

// The header changes in place as the files change: "Upload PDFs" holding the keyboard keeps it, and
// its count follows the files.
TEST_F(DocumentsHomeModelTest, TheHeaderKeepsItsUploadButtonAndItsKeyboardAsTheFilesChange)
{
    DocumentsHomeView view(makeModel().release(), {});
    view.resize(700, 800);
    view.show();
    QApplication::setActiveWindow(&view);
    ASSERT_TRUE(processEventsUntil([&] { return testing::shownWidget(QStringLiteral("documents.file.b")) != nullptr; }));
    view.renderNow();
    const QPointer<QWidget> upload(testing::shownWidget(QStringLiteral("documents.uploadPDFs")));
    ASSERT_TRUE(upload);
    // Gives the focus together with its ring, as if it had been reached from the keyboard. The
    // ring is checked again at the end, because a button made anew would lose it.
    KeyboardConventions::giveKeyboardWithRing(upload);
    // A third file makes the header change its count from 2 to 3, so the button is tested across a
    // real update and not one that changes nothing.
    ON_CALL(*files_, fetchSetFilesWithPlanConfig(QString("set"))).WillByDefault(Return(QList<SetFile>{pdf("a"), pdf("b"), pdf("c")}));
    bool done = false;
    view.model()->refreshAll([&] { done = true; });
    ASSERT_TRUE(processEventsUntil([&] { return done; }));
    view.renderNow();
    auto* count = qobject_cast<ThemedText*>(testing::shownWidget(QStringLiteral("documents.fileCount")));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->text(), "3 files");
    EXPECT_EQ(testing::shownWidget(QStringLiteral("documents.uploadPDFs")), upload.data()) << "the same button";
    EXPECT_EQ(QApplication::focusWidget(), upload.data());
    EXPECT_TRUE(KeyboardConventions::hasRing(upload));
}

// A part of the header that goes with the keyboard (the empty state's "Upload PDFs" as the first
// file comes in from elsewhere) hands it on as it goes, in that very turn: to the header's first
// control, the file count's "Upload PDFs" that takes its place, not to whatever Qt's Tab chain has
// next (the rows made after it) until a later turn moves it.
TEST_F(DocumentsHomeModelTest, APartOfTheHeaderThatGoesHandsTheKeyboardToTheHeadersFirstControlAsItGoes)
{
    // No files at first, so the header shows its empty state. A later ON_CALL brings in the first
    // file.
    ON_CALL(*files_, fetchSetFilesWithPlanConfig(QString("set"))).WillByDefault(Return(QList<SetFile>{}));
    DocumentsHomeView view(makeModel().release(), {});
    view.resize(700, 800);
    view.show();
    QApplication::setActiveWindow(&view);
    ASSERT_TRUE(processEventsUntil([&] { return testing::shownWidget(QStringLiteral("documents.addMaterials")) != nullptr; }));
    view.renderNow();
    QWidget* empty = testing::shownWidget(QStringLiteral("documents.addMaterials"));
    ASSERT_NE(empty, nullptr);
    // Searched for inside the empty state, because the header's usual upload button has the same
    // object name and a search of the whole window could find the wrong one.
    QWidget* emptysUpload = empty->findChild<QWidget*>(QStringLiteral("documents.uploadPDFs"));
    ASSERT_NE(emptysUpload, nullptr);
    KeyboardConventions::giveKeyboardWithRing(emptysUpload);
    ASSERT_TRUE(emptysUpload->hasFocus());

    // Where the keyboard is as the empty state has gone.
    struct AsItGoes : QObject {
        QPointer<QWidget> focus;
        bool went = false;
        bool eventFilter(QObject*, QEvent* event) override
        {
            // HideToParent comes as the widget is hidden explicitly, which is the moment to look
            // at the focus. The exchange records it the first time and ignores later hides.
            if (event->type() == QEvent::HideToParent && !std::exchange(went, true))
                focus = QApplication::focusWidget();
            // The filter just watches: returning false lets the event go on to the widget.
            return false;
        }
    } asItGoes;
    empty->installEventFilter(&asItGoes);
    ON_CALL(*files_, fetchSetFilesWithPlanConfig(QString("set"))).WillByDefault(Return(QList<SetFile>{pdf("a")}));
    bool done = false;
    view.model()->refreshAll([&] { done = true; });
    ASSERT_TRUE(processEventsUntil([&] { return done; }));
    view.renderNow();
    ASSERT_TRUE(asItGoes.went);
    QWidget* header = testing::shownWidget(QStringLiteral("documents.header"));
    ASSERT_NE(header, nullptr);
    // The focus noted during the hide is compared, and not just the final one. A handover made a
    // turn later would end in the same place and go unnoticed otherwise.
    EXPECT_EQ(asItGoes.focus.data(), KeyboardConventions::firstTabStop(header))
        << "the keyboard is on " << (asItGoes.focus ? asItGoes.focus->objectName().toStdString() : std::string("nothing"));
    EXPECT_EQ(QApplication::focusWidget(), asItGoes.focus.data()) << "and stays there";
    // The name alone proves little, as the button that went had it too; the check against the
    // header's first control shows that this is the one that remains.
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("documents.uploadPDFs"));
}

// With no upload under way the upload card keeps no room: the header's parts stand one spacing
// apart, with no empty band under the file count.
TEST_F(DocumentsHomeModelTest, AnIdleUploadCardLeavesNoBandUnderTheHeader)
{
    // An upload model with nothing in it: the card is made for it but has nothing to show.
    auto uploads = std::make_shared<UploadViewModel>(
        UploadFeatureDependencies{.uploadsRepository = std::make_shared<NiceMock<testing::UploadsRepositoryMock>>(),
                                  .setFilesRepository = std::make_shared<NiceMock<testing::SetFilesRepositoryMock>>()},
        "set", std::nullopt, UploadViewModelServices{.clock = clock_, .random = std::make_shared<SeededRandom>(5)});
    DocumentsHomeView view(makeModel(true, uploads).release(), {});
    view.resize(700, 720);
    view.show();
    ASSERT_TRUE(processEventsUntil([&] { return testing::shownWidget(QStringLiteral("documents.allSections")) != nullptr; }));
    view.renderNow();
    settleOrFail();
    const QWidget* header = testing::shownWidget(QStringLiteral("documents.header"));
    const QWidget* sections = testing::shownWidget(QStringLiteral("documents.allSections"));
    ASSERT_NE(header, nullptr);
    ASSERT_NE(sections, nullptr);
    // Both edges are mapped into the view's coordinates, since the header and the row have
    // different parents and their own positions cannot be compared.
    const int headerBottom = header->mapTo(&view, QPoint(0, header->height())).y();
    const int gap = sections->mapTo(&view, QPoint()).y() - headerBottom;
    // One spacing is 24, so a gap below 48 passes. A card that kept a blank place of its own would
    // bring at least a second spacing and fail.
    EXPECT_LT(gap, 2 * 24) << "one spacing under the file count, not a band of two";
    const QWidget* card = testing::shownWidget(QStringLiteral("upload.preparationCard"));
    ASSERT_NE(card, nullptr) << "the card stays shown, following uploads started elsewhere";
    EXPECT_FALSE(QRect(card->mapTo(&view, QPoint()), card->size()).intersects(QRect(sections->mapTo(&view, QPoint()), sections->size())))
        << "nothing blank lies over the rows to take their clicks";
}

// The row holding the keyboard stays made while the list scrolls far from it, and when its file is
// deleted the keyboard goes to the next file's row, made for it away from the viewport.
TEST_F(DocumentsHomeModelTest, TheRowHoldingTheKeyboardOutlivesAScrollAndHandsItToTheNextFile)
{
    // Sixty rows are far more than a window 600 pixels high can show, so scrolling to the end
    // takes the first rows well out of reach.
    QList<SetFile> many;
    for (int i = 0; i < 60; ++i)
        many.append(pdf(QStringLiteral("f%1").arg(i)));
    ON_CALL(*files_, fetchSetFilesWithPlanConfig(QString("set"))).WillByDefault(Return(many));
    DocumentsHomeView view(makeModel().release(), {});
    view.resize(700, 600);
    view.show();
    QApplication::setActiveWindow(&view);
    QWidget* open = nullptr;
    ASSERT_TRUE(processEventsUntil([&] { return (open = testing::shownWidget(QStringLiteral("documents.file.open.f0"))) != nullptr; }));
    view.renderNow();
    KeyboardConventions::giveKeyboardWithRing(open);
    const QPointer<QWidget> holding(open);
    QScrollBar* bar = view.rows()->verticalScrollBar();
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
    // The neighbour f1 is the control: it scrolled just as far and was dropped, so f0 is still
    // there because it holds the keyboard and not because the list keeps everything.
    ASSERT_EQ(view.rows()->rowWidget(QStringLiteral("file.f1")), nullptr) << "the rows far away are dropped";
    EXPECT_TRUE(holding) << "but the one holding the keyboard";
    EXPECT_EQ(QApplication::focusWidget(), holding.data());

    Gate answer;
    EXPECT_CALL(*documents_, deleteUploadedFile(QString("set"), QString("f0"))).WillOnce([&](const QString&, const QString&) {
        answer.wait();
    });
    bool deleted = false;
    view.model()->deleteFile(pdf("f0"), [&] { deleted = true; });
    // Waits for the keyboard to move while the delete is still held, so the handover belongs to
    // the start of the delete and not to its end.
    ASSERT_TRUE(processEventsUntil([&] { return QApplication::focusWidget() != holding.data(); }));
    // Looked up with findChild and not as a shown widget, because the row of f1 is made far
    // outside the viewport.
    EXPECT_EQ(QApplication::focusWidget(), view.findChild<QWidget*>(QStringLiteral("documents.file.open.f1")))
        << "the keyboard goes to the next file, not "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : std::string("nothing"));
    EXPECT_TRUE(KeyboardConventions::hasRing(QApplication::focusWidget())) << "ringed as it was";
    answer.open();
    ASSERT_TRUE(processEventsUntil([&] { return deleted; }));
}

// A subject's 2,000 PDFs in the smallest window: the rows made are those in view and an eighth of
// a viewport past it, at the first paint and after a scroll to the end; the files read again make
// no row again.
TEST_F(DocumentsHomeModelTest, TwoThousandFilesMakeOnlyTheRowsNearTheView)
{
    constexpr int count = 2000;
    QList<SetFile> many;
    QMap<QString, SetFileSchedule> schedules;
    for (int i = 0; i < count; ++i) {
        const QString id = QStringLiteral("f%1").arg(i);
        many.append(pdf(id));
        // Files wait for their schedules before they are drawn, so the subject has an entry for
        // each of its files.
        schedules.insert(id, {.sourceId = id});
    }
    ON_CALL(*files_, fetchSetFilesWithPlanConfig(QString("set"))).WillByDefault(Return(many));
    ON_CALL(*documents_, fileSchedules(QString("set"))).WillByDefault(Return(schedules));
    DocumentsHomeView view(makeModel().release(), {});
    view.resize(testing::smallestWindow);
    view.show();
    SorvelLazyRowList* rows = view.rows();
    // There are more keys than files, since headings and other rows have keys too. The keys stand
    // for the whole list, while live rows are the widgets made so far.
    ASSERT_TRUE(processEventsUntil([&] { return rows->keys().size() >= count && rows->liveRowCount() > 0; }));
    view.renderNow();
    settleOrFail();
    // Works out the most rows that may be made: the viewport plus a margin above and below, filled
    // with the shortest live row. Taking the shortest gives the largest count, so taller rows
    // cannot break the limit. A margin of an eighth of a 640 pixel viewport makes the span 640 + 2
    // * 80 = 800.
    const auto near = [&] {
        int shortest = 0;
        // Rows without a height yet are passed over, since a zero would spoil the division.
        for (const QString& key : rows->liveKeys())
            if (const int height = rows->rowRect(key).height(); height > 0)
                shortest = shortest == 0 ? height : std::min(shortest, height);
        const int viewHeight = rows->viewport()->height();
        return testing::rowsReaching(viewHeight + 2 * testing::rowListMargin(viewHeight), shortest);
    };
    const qsizetype first = rows->liveRowCount();
    // Recorded in the test report, so a change in the number of rows can be followed even while
    // the limit still holds.
    RecordProperty("rowsMadeOnceShownAndSettled", int(first));
    RecordProperty("rowsNearTheView", near());
    EXPECT_LE(first, near()) << "the view and an eighth of a viewport past it, of " << rows->keys().size();

    QScrollBar* bar = rows->verticalScrollBar();
    // The scroll is repeated inside the wait, because the list's length can change as rows are
    // made and measured. It is over when the last row has a place and the bar is still at its
    // maximum.
    ASSERT_TRUE(processEventsUntil([&] {
        bar->setValue(bar->maximum());
        return !rows->rowRect(rows->keys().last()).isEmpty() && bar->value() == bar->maximum();
    }));
    view.renderNow();
    settleOrFail();
    RecordProperty("rowsMadeAfterTheEnd", int(rows->liveRowCount()));
    EXPECT_LE(rows->liveRowCount(), near()) << "the end's view and an eighth of a viewport above it";

    // Guarded pointers to the rows alive now. One that is null after the refresh was deleted, even
    // if an equal row has taken its place and the count is unchanged.
    QList<QPointer<QWidget>> made;
    for (const QString& key : rows->liveKeys())
        made << rows->rowWidget(key);
    const qsizetype live = rows->liveRowCount();
    bool done = false;
    view.model()->refreshAll([&] { done = true; });
    ASSERT_TRUE(processEventsUntil([&] { return done; }));
    view.renderNow();
    settleOrFail();
    EXPECT_EQ(rows->liveRowCount(), live);
    for (const QPointer<QWidget>& row : std::as_const(made))
        EXPECT_FALSE(row.isNull()) << "read again, a row was made again";
}

// A note's long title is one line cut with an ellipsis (its tooltip reads it whole), in a row as
// tall as a short title's.
TEST_F(DocumentsHomeModelTest, ALongNoteTitleIsOneLineCutWithAnEllipsis)
{
    const QString longTitle = QStringLiteral("Thermodynamics of membranes, osmosis and the active transport of ions across "
                                             "the plasma membrane in eukaryotic cells");
    ON_CALL(*documents_, listDocuments(QString("set"))).WillByDefault(Return(QList<SetDocumentListItem>{
        {.id = "long", .title = longTitle}, {.id = "short", .title = QStringLiteral("Cells")}}));
    DocumentsHomeView view(makeModel(false).release(), {});
    // At this width the long title cannot fit on one line, while "Cells" fits easily and serves as
    // the measure for the height.
    view.resize(520, 800);
    view.show();
    SorvelListRow* row = nullptr;
    SorvelListRow* plain = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        row = qobject_cast<SorvelListRow*>(testing::shownWidget(QStringLiteral("documents.document.long")));
        plain = qobject_cast<SorvelListRow*>(testing::shownWidget(QStringLiteral("documents.document.short")));
        return row && plain;
    }));
    settleOrFail();
    // The label still holds the whole title; the cut is made in the drawing, so what is read from
    // the label is not shortened.
    EXPECT_EQ(row->titleText()->text(), longTitle);
    EXPECT_TRUE(row->titleText()->isCut()) << "cut to its line, with an ellipsis and the whole title as its tooltip";
    EXPECT_EQ(row->height(), plain->height()) << "no room for a line that is not drawn";
}

// A note saved without a title lists under a name, not as a row with nothing to read.
TEST_F(DocumentsHomeModelTest, ANoteWithoutATitleListsAsUntitled)
{
    // The ids cover a title that is absent, one that is empty and one of white space alone, all
    // listed as "Untitled document". The last has spaces around it and is listed without them.
    ON_CALL(*documents_, listDocuments(QString("set"))).WillByDefault(Return(QList<SetDocumentListItem>{
        {.id = "absent"}, {.id = "empty", .title = QString()}, {.id = "blank", .title = QStringLiteral(" \n ")},
        {.id = "named", .title = QStringLiteral(" Cells ")}}));
    DocumentsHomeView view(makeModel(false).release(), {});
    view.resize(520, 800);
    view.show();
    const struct {
        const char* id;
        const char* title;
    } rows[] = {{"absent", "Untitled document"}, {"empty", "Untitled document"}, {"blank", "Untitled document"}, {"named", "Cells"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.id);
        SorvelListRow* row = nullptr;
        ASSERT_TRUE(processEventsUntil([&] {
            row = qobject_cast<SorvelListRow*>(testing::shownWidget(QStringLiteral("documents.document.") + QLatin1String(r.id)));
            return row != nullptr;
        }));
        EXPECT_EQ(row->titleText()->text(), QString::fromLatin1(r.title));
    }
}

struct NoticeCase {
    const char* name;
    SorvelDomainEvent change;
    bool reloads;
};

// Puts the event parameter on top of the model fixture, so these cases use the same mocks and
// event centre as the tests above.
class DocumentsHomeNotice : public DocumentsHomeModelTest, public ::testing::WithParamInterface<NoticeCase> {};

// The home reads its files when it first shows and then only when this subject's documents
// change: showing it again reads nothing.
TEST_P(DocumentsHomeNotice, ReloadsOnlyForThisSubjectsDocuments)
{
    std::atomic<int> reads = 0;
    ON_CALL(*files_, fetchSetFilesWithPlanConfig(QString("set"))).WillByDefault([&](const QString&) {
        ++reads;
        return QList<SetFile>{pdf("a")};
    });
    DocumentsHomeView view(makeModel(false).release(), {});
    view.show();
    // The first load has to be over before the view is hidden, so that a later read can only come
    // from showing it again or from the event.
    ASSERT_TRUE(processEventsUntil([&] { return reads == 1 && !view.model()->files()->isLoading(); }));
    view.hide();
    view.show();
    settleOrFail();
    EXPECT_EQ(reads, 1) << "shown again, nothing changed";
    // Posted on the centre the model was built with. Whether it reloads depends on the event's
    // areas and on the subjects it names.
    road_->post(GetParam().change);
    if (GetParam().reloads) {
        EXPECT_TRUE(processEventsUntil([&] { return reads == 2 && !view.model()->files()->isLoading(); }));
    } else {
        // There is no signal to wait for when nothing should happen, so the loop is left to settle
        // and the count is checked after that.
        settleOrFail();
        EXPECT_EQ(reads, 1);
        EXPECT_FALSE(view.model()->files()->isLoading());
    }
}

// A chat event reloads the files when it names this subject and has "library" or "structure" among
// its areas. One match is enough, as with "plan" beside "structure" and "x" beside "set". An event
// without subject ids is not taken to mean every subject, so it reloads nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, DocumentsHomeNotice,
    ::testing::Values(NoticeCase{"library", ChatActionRefresh::eventOf("p", {"library"}, {"set"}), true},
                      NoticeCase{"structure", ChatActionRefresh::eventOf("p", {"plan", "structure"}, {"x", "set"}), true},
                      NoticeCase{"other subject", ChatActionRefresh::eventOf("p", {"subjects"}, {"other"}), false},
                      NoticeCase{"other areas", ChatActionRefresh::eventOf("p", {"cards", "plan"}, {"set"}), false},
                      NoticeCase{"no set ids", ChatActionRefresh::eventOf("p", {"library"}, {}), false},
                      NoticeCase{"an upload of the learner's", SorvelDomainEvent::of(SorvelDomainEvent::Area::documents, "set"), true}),
    testing::CaseName());

} // namespace
} // namespace sorvel
