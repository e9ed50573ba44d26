/*
 * Checks the live and the demo documents repositories through the calls an app would make. The
 * plan tests run the live one against a small stateful HTTP back end: an edit reads the plan
 * structure, sends the changed structure back, and the test then inspects the stored role and the
 * number of PUT requests. The document tests use scripted replies instead, so that a read-back can
 * fail after a write succeeded. The demo tests need no server; a clock moved by hand makes their
 * timestamps exact.
 */
#include "../APIs/ApiTestSupport.h"

#include "SorvelData/Repositories/DocumentsRepositories.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Clock.h"

#include <thread>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

// The hash serves as the id, so file("h1") matches the plan entry whose uploadedFileHash is "h1"
// and is named "h1.pdf".
SetFile file(const char* hash)
{
    SetFile f;
    f.id = hash;
    f.fileName = f.id + ".pdf";
    return f;
}

// The text must be valid JSON, since the parse result is unwrapped with no fallback.
AnyCodable json(const std::string& text)
{
    return AnyCodable::parse(QString::fromStdString(text)).value();
}

// A back end that keeps one subject's plan structure: reads answer it, writes replace it (and
// answer it, unless a test makes the write answer the structure as it was before).
struct PlanStructureServer : RestHarness {
    // Guards structure, which the request handlers and the test's own thread both reach. The
    // settings below are read without it or changed without it, so a test sets them before its
    // first request.
    std::mutex mutex;
    AnyCodable structure;
    bool writesAnswerOldStructure = false;
    std::chrono::milliseconds readDelay{0};
    std::string coverage = R"({"files":[]})";
    int coverageStatus = 200;

    // Takes just the expectedSources array as JSON text and wraps it in a plan. The structure is
    // filled in before the handlers that capture this are registered.
    explicit PlanStructureServer(const std::string& sources)
        : structure(json(R"({"planId":"p","expectedSources":)" + sources + "}"))
    {
        api.handle("GET", "/api/flashcard-set/s1/plan/structure", [this](const LoopbackRequest&, LoopbackResponse& response) {
            // The wait comes before the lock, so two overlapping reads wait side by side and a
            // write is not held up by a sleeping read.
            std::this_thread::sleep_for(readDelay);
            std::lock_guard lock(mutex);
            response.setContent(reply(structure), "application/json");
        });
        api.handle("PUT", "/api/flashcard-set/s1/plan/structure", [this](const LoopbackRequest& request, LoopbackResponse& response) {
            std::lock_guard lock(mutex);
            const AnyCodable before = structure;
            // The body replaces the whole structure, nothing is merged. A client that sends back a
            // stale copy therefore wipes out an edit made since it read, which is what the
            // concurrency test relies on.
            structure = json(request.body);
            response.setContent(reply(writesAnswerOldStructure ? before : structure), "application/json");
        });
        api.handle("GET", "/api/flashcard-set/s1/coverage/units", [this](const LoopbackRequest&, LoopbackResponse& response) {
            response.status = coverageStatus;
            response.setContent(coverage, "application/json");
        });
    }

    // Answers wrap the plan in a "structure" key, while a PUT body is stored as the bare plan.
    // Callers already hold the mutex, so this must not take it.
    static std::string reply(const AnyCodable& value)
    {
        return R"({"structure":)" + value.jsonString().value().toStdString() + "}";
    }
    // Gives an empty string when no entry has the hash. The stored plan must hold an
    // expectedSources array, and the matching entry a role, because both are dereferenced
    // unchecked.
    QString roleOf(const QString& hash)
    {
        std::lock_guard lock(mutex);
        const AnyCodable sources = structure.asObject()->value("expectedSources");
        for (const AnyCodable& entry : *sources.asArray()) {
            if (entry.asObject()->value("uploadedFileHash") == AnyCodable::string(hash))
                return *entry.asObject()->value("role").asString();
        }
        return {};
    }
    // Counts PUT requests from the request log, whatever they changed, so a write that stores an
    // identical structure still shows up.
    std::size_t writes() const
    {
        const auto all = api.requests();
        return std::count_if(all.begin(), all.end(), [](const LoopbackRequest& r) { return r.method == "PUT"; });
    }
};

TEST(LiveDocumentsRepository, DetectedRoleFollowsTheCoverageWhenItIsReady)
{
    // Left without its closing brace so that a case can add fields: appending "}" gives finished
    // coverage, appending a status of "pending" gives the same file entry in coverage that is not
    // ready.
    const std::string questionBank = R"({"files":[{"fileHash":"h1","units":[],"questionPdf":true}])";
    struct Case {
        const char* name;
        std::string coverage;
        int status;
        bool asPractice;
        const char* role;
    };
    const Case cases[] = {
        {"question bank", questionBank + "}", 200, false, "practice"},
        {"units still being prepared", questionBank + R"(,"status":"pending","retryAfterMs":1500})", 200, false, "primary_reading"},
        {"coverage read failed", questionBank + "}", 404, false, "primary_reading"},
        {"asked as practice", R"({"files":[]})", 200, true, "practice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh server for each case starts h1 at "library" and the write count at zero.
        PlanStructureServer server(R"([{"id":"a","uploadedFileHash":"h1","role":"library","required":false}])");
        server.coverage = c.coverage;
        server.coverageStatus = c.status;
        LiveDocumentsRepository repository(DocumentsAPI{server.service()});
        // With asPractice false the role hangs on the coverage: questionPdf gives "practice", but
        // a pending or 404 answer falls back to "primary_reading". With asPractice true the role
        // is "practice" even though the coverage lists no files.
        repository.includeSource("s1", "h1", c.asPractice);
        EXPECT_EQ(server.roleOf("h1"), c.role);
        // A file already in a study role stays as it is: nothing more is written.
        repository.applyDetectedFileRole("s1", "h1");
        EXPECT_EQ(server.writes(), 1u);
    }
}

TEST(LiveDocumentsRepository, InclusionTheSaveIgnoredFailsAfterSaving)
{
    PlanStructureServer server(R"([{"id":"a","uploadedFileHash":"h1","role":"library"}])");
    // The server stores the new role but answers with the old one, so the repository sees h1 still
    // at "library" in the reply to its save and throws, after one PUT.
    server.writesAnswerOldStructure = true;
    LiveDocumentsRepository repository(DocumentsAPI{server.service()});
    const QList<SetFile> files{file("h1")};
    const auto error = expectThrow<SorvelError>([&] { repository.addAllToPlan("s1", files, {}); });
    EXPECT_EQ(error.errorCase(), SorvelError::Case::validation);
    EXPECT_EQ(error.text(), "the save left every file out of the plan");
    EXPECT_EQ(server.writes(), 1u);

    // Nothing out of the plan: nothing is saved.
    EXPECT_EQ(repository.addAllToPlan("s1", files, {}), std::nullopt);
    EXPECT_EQ(server.writes(), 1u);
}

TEST(LiveDocumentsRepository, InclusionRoundTripsAndUndoSparesLaterChanges)
{
    PlanStructureServer server(R"([{"id":"a","uploadedFileHash":"h1","role":"library","required":false},
                                   {"id":"b","uploadedFileHash":"h2","role":"excluded"}])");
    // A copy taken before any request, to compare the whole plan after the undo, including fields
    // such as "required" and not just the roles.
    const AnyCodable before = server.structure;
    LiveDocumentsRepository repository(DocumentsAPI{server.service()});
    const QList<SetFile> files{file("h1"), file("h2")};
    // h1 goes from "library" to "practice" because its hash is in the last argument. h2 was
    // excluded and stays so, although it is in the list of files.
    const auto added = repository.addAllToPlan("s1", files, {"h1"});
    ASSERT_TRUE(added);
    EXPECT_EQ(server.roleOf("h1"), "practice");
    EXPECT_EQ(repository.fetchExcludedFileHashes("s1"), QSet<QString>{"h2"});
    const auto schedules = repository.undoAddAllToPlan("s1", *added);
    ASSERT_TRUE(schedules);
    EXPECT_EQ(schedules->value("h1").role, "library");
    EXPECT_EQ(server.structure, before);
    // Undoing again finds nothing in the role the inclusion gave: nothing is written.
    const auto writes = server.writes();
    EXPECT_EQ(repository.undoAddAllToPlan("s1", *added), std::nullopt);
    EXPECT_EQ(server.writes(), writes);
}

// Two edits of one subject at once: the second reads what the first wrote.
TEST(LiveDocumentsRepository, ConcurrentEditsOfOneSubjectAreBothKept)
{
    PlanStructureServer server(R"([{"id":"a","uploadedFileHash":"h1","role":"primary_reading"},
                                   {"id":"b","uploadedFileHash":"h2","role":"primary_reading"}])");
    // Each edit is a read followed by a write of the whole plan. Holding reads for 80 ms makes the
    // two overlap: if both read before either wrote, the later PUT would put the other file back
    // to "primary_reading".
    server.readDelay = std::chrono::milliseconds(80);
    LiveDocumentsRepository repository(DocumentsAPI{server.service()});
    std::thread first([&] { repository.editSource("s1", "h1", SetFileSourceEdit::role("excluded")); });
    std::thread second([&] { repository.editSource("s1", "h2", SetFileSourceEdit::role("practice")); });
    first.join();
    second.join();
    EXPECT_EQ(server.roleOf("h1"), "excluded");
    EXPECT_EQ(server.roleOf("h2"), "practice");
    EXPECT_EQ(server.writes(), 2u);
}

TEST(LiveDocumentsRepository, DocumentsReadBackAfterWrites)
{
    ApiServer server;
    LiveDocumentsRepository repository(DocumentsAPI{server.service()});
    // The read-back of a creation fails: the document comes back as sent.
    server.replyInTurn({{201, R"({"id":"d9"})"}, {500, "{}"}});
    CreateSetDocumentInput arrayBody;
    // An array is valid JSON but not a document object, so it is left out of the request, whose
    // body is just the tags, and the returned document holds an empty doc instead.
    arrayBody.docJSON = "[1,2]";
    arrayBody.tags = QList<QString>{"t"};
    const SetDocument local = repository.createDocument("s1", arrayBody);
    EXPECT_EQ(local.id, "d9");
    EXPECT_EQ(local.title, QString(""));
    EXPECT_EQ(local.tags, QList<QString>{"t"});
    EXPECT_EQ(local.docJSON, R"({"content":[],"type":"doc"})");
    EXPECT_EQ(compactBody(server.api.requests().front()), R"({"tags":["t"]})");

    // The title read back differs from the one sent, which shows that the result comes from the
    // server. The "a/b" key checks that the slash comes through unescaped.
    server.replyInTurn({{201, R"({"id":"d9"})"}, {200, R"({"document":{"id":"d9","title":"Read","doc":{"a/b":1}}})"}});
    CreateSetDocumentInput objectBody;
    objectBody.title = "Sent";
    objectBody.docJSON = R"({"a/b":1})";
    const SetDocument read = repository.createDocument("s1", objectBody);
    EXPECT_EQ(read.title, "Read");
    EXPECT_EQ(read.docJSON, R"({"a/b":1})");

    // An update whose read-back fails fails, though the patch was made.
    server.replyInTurn({{200, R"({"ok":true})"}, {500, "{}"}});
    UpdateSetDocumentInput retitle;
    retitle.title = "T";
    EXPECT_THROW(repository.updateDocument("s1", "d9", retitle), HTTPError);
    // The patch is first in the log although creations went through this server earlier, so this
    // counts on replyInTurn starting a new log.
    EXPECT_EQ(server.api.requests().front().method, "PATCH");

    server.reply(200, R"({"documents":[{"id":"d1","createdAt":"2026-01-02T03:04:05.250+01:00","updatedAt":"2026-01-02"},
                                       {"id":"d2","createdAt":"2026-01-02T03:04:05Z"}]})");
    const auto list = repository.listDocuments("s1");
    ASSERT_EQ(list.size(), 2);
    // 03:04:05.250 at +01:00 is 02:04:05.250 UTC. The fraction is kept, a time without one parses
    // too, and a bare date such as "2026-01-02" gives no time at all.
    EXPECT_EQ(list[0].createdAt, QDateTime::fromString("2026-01-02T02:04:05.250Z", Qt::ISODateWithMs));
    EXPECT_EQ(list[0].updatedAt, std::nullopt);
    EXPECT_EQ(list[1].createdAt, QDateTime::fromString("2026-01-02T03:04:05Z", Qt::ISODate));

    // A subject without a structure has no excluded files and no schedules.
    server.reply(200, "{}");
    EXPECT_TRUE(repository.fetchExcludedFileHashes("s1").isEmpty());
    EXPECT_EQ(repository.editSource("s1", "h1", SetFileSourceEdit::required(true)), std::nullopt);
}

TEST(DemoDocumentsRepository, AnswersTheLectureNotes)
{
    DemoDocumentsRepository demo(Clock::system());
    const auto list = demo.listDocuments("s1");
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].id, "doc-1");
    EXPECT_EQ(list[0].title, "Lecture Notes");
    EXPECT_EQ(list[0].tags, QList<QString>{"bio"});
    // An id the demo does not know still opens the lecture notes, under the id asked for.
    EXPECT_EQ(demo.fetchDocument("s1", "x").id, "x");
    EXPECT_EQ(demo.fetchDocument("s1", "x").docHtml, "<h2>Lecture Notes</h2><p>Demo content.</p>");
    EXPECT_TRUE(demo.fileSchedules("s1").isEmpty());
    EXPECT_EQ(demo.editSource("s1", "h1", SetFileSourceEdit::required(true)), std::nullopt);
    // Returns the error's text, which for these calls names the plan endpoint the demo does not
    // offer. By contrast, editSource above answers nothing and does not throw.
    const auto notConfigured = [](const std::function<void()>& call) {
        return expectThrow<SorvelError>(call).text();
    };
    EXPECT_EQ(notConfigured([&] { demo.updateSourceSchedule("s1", {}); }), "plan/source-schedule");
    EXPECT_EQ(notConfigured([&] { demo.addAllToPlan("s1", {}, {}); }), "plan/structure");
    EXPECT_EQ(notConfigured([&] { demo.undoAddAllToPlan("s1", {}); }), "plan/structure");
}

// The demo's note was written once: the list and the opened note give one time, however late they
// are read, so an untouched note does not read as saved just now.
TEST(DemoDocumentsRepository, TheNoteKeepsTheTimeItWasWritten)
{
    const auto clock = std::make_shared<ManualClock>();
    DemoDocumentsRepository demo(clock);
    const QDateTime written = clock->now();
    // The repository shares this clock, so a note stamped at reading time would come out 30 hours
    // late.
    clock->advance(std::chrono::hours(30));
    EXPECT_EQ(demo.listDocuments("s1")[0].updatedAt, written);
    EXPECT_EQ(demo.fetchDocument("s1", "doc-1").updatedAt, written);
    EXPECT_EQ(demo.fetchDocument("s1", "doc-1").createdAt, written);
}

// The demo keeps the notes the learner writes for the session: made, edited and deleted, the list
// and the opened note say so.
TEST(DemoDocumentsRepository, KeepsTheNotesTheLearnerWrites)
{
    const auto clock = std::make_shared<ManualClock>();
    DemoDocumentsRepository demo(clock);
    // Moving the clock before each change keeps three times apart: the lecture notes at the start,
    // the new note at 5 minutes, the edit at 6.
    clock->advance(std::chrono::minutes(5));
    const SetDocument made = demo.createDocument("s1", {.title = "Mine", .tags = QList<QString>{"cells"}});
    EXPECT_EQ(made.title, "Mine");
    EXPECT_EQ(made.updatedAt, clock->now());
    clock->advance(std::chrono::minutes(1));
    const SetDocument edited = demo.updateDocument("s1", "doc-1", {.title = "Renamed", .docJSON = R"({"type":"doc","content":[]})"});
    EXPECT_EQ(edited.title, "Renamed");
    EXPECT_EQ(edited.tags, QList<QString>{"bio"}) << "what the edit leaves out stays";
    const auto list = demo.listDocuments("s1");
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].title, "Renamed");
    EXPECT_EQ(list[0].updatedAt, clock->now());
    EXPECT_EQ(list[1].id, made.id);
    EXPECT_EQ(demo.fetchDocument("s1", made.id).tags, QList<QString>{"cells"});
    EXPECT_EQ(demo.fetchDocument("s1", "doc-1").docJSON, R"({"type":"doc","content":[]})");
    // value(0) gives a default document when the list is empty, so a missing note fails the
    // comparison instead of reading out of range. By now the note of the same id in s1 is called
    // "Renamed".
    EXPECT_EQ(demo.listDocuments("s2").value(0).title, "Lecture Notes") << "another subject's notes are its own";
    demo.deleteDocument("s1", "doc-1");
    ASSERT_EQ(demo.listDocuments("s1").size(), 1);
    EXPECT_EQ(demo.listDocuments("s1")[0].id, made.id);
}

} // namespace
