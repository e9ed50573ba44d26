// Exams and subject schedules keep what they were given, tell absent lists from empty ones and fail
// whole on one bad element; a syllabus extraction becomes a named schedule unless it failed.
#include "SorvelDomain/Plan/RoundTrip.h"
#include "SorvelDomain/Onboarding/SyllabusExtraction.h"

#include <gtest/gtest.h>

using namespace sorvel;
using sorvel::testing::expectRoundTrips;
using sorvel::testing::withKeys;
using sorvel::testing::withoutKey;

namespace {

// Keys stand in alphabetical order, the order of the writer's output, because the same text serves
// as input and as expected output.
const QByteArray occurrence = R"({"exceptions":[],"mode":"recurring","weekdays":["monday"]})";

// Confidence above 1, a date that is no date and a one-off event repeating every 2 weeks are all
// odd on purpose. They come back unchanged below, so decoding checks types and known names, not
// ranges or consistency.
const QByteArray event =
    R"({"confidence":1.7,"id":"e1","kind":"lab","occurrence":{"exceptions":[{"date":"someday","status":"rescheduled"}],)"
    R"("intervalWeeks":2,"mode":"one_off","weekdays":[]},"title":"Lab"})";

// Holds the three lists a schedule must have and leaves out events, extractionWarnings and
// syllabusOcrArtifacts, so a row can add those as empty, null or filled.
const QByteArray schedule =
    R"({"deadlines":[{"date":"2026-05-01","id":"d1","kind":"midterm","page":-3,"title":"Midterm"}],)"
    R"("recommendedTextbooks":[{"id":"t1","required":true,"title":"Book"}],"source":"wizard","sourceFiles":[],)"
    R"("subjectName":"Biology"})";

} // namespace

TEST(AcademicSchedule, KeepsValuesAndTellsAbsentListsFromEmptyOnes)
{
    // Each row pairs an input with the JSON written back, or with the path of the element that
    // stopped decoding. An optional list given as [] is written as [], while null counts as absent
    // and drops out. Weekday names match in lower case only, so "Monday" rejects the whole
    // schedule from three levels down.
    expectRoundTrips<OnboardingSubjectSchedule>({
        {schedule, schedule},
        {withKeys(schedule, R"("events":[],"extractionWarnings":[],"syllabusOcrArtifacts":[])"),
         withKeys(schedule, R"("events":[],"extractionWarnings":[],"syllabusOcrArtifacts":[])")},
        {withKeys(schedule, R"("events":[)" + event + "]"), withKeys(schedule, R"("events":[)" + event + "]")},
        {withKeys(schedule, R"("events":null,"subjectId":null)"), schedule},
        {withoutKey(schedule, "recommendedTextbooks"), "fails at recommendedTextbooks"},
        {withoutKey(schedule, "deadlines"), "fails at deadlines"},
        {withoutKey(schedule, "sourceFiles"), "fails at sourceFiles"},
        {withKeys(schedule, R"("deadlines":[{"date":"d","id":"d1","kind":"quiz","title":"Q"}])"), "fails at deadlines[0].kind"},
        {withKeys(schedule, R"("deadlines":[{"date":"d","id":"d1","kind":"exam","page":"4","title":"Q"}])"),
         "fails at deadlines[0].page"},
        {withKeys(schedule, R"("events":[{"id":"e","kind":"lab","title":"L","occurrence":{"exceptions":[],"mode":"recurring",)"
                            R"("weekdays":["Monday"]}}])"),
         "fails at events[0].occurrence.weekdays[0]"},
    });
    // The interval may be left out, but when present it must be a whole number. Both lists must be
    // present even when empty.
    expectRoundTrips<AcademicEventOccurrence>({
        {occurrence, occurrence},
        {withKeys(occurrence, R"("intervalWeeks":1.5)"), "fails at intervalWeeks"},
        {withoutKey(occurrence, "weekdays"), "fails at weekdays"},
        {withoutKey(occurrence, "exceptions"), "fails at exceptions"},
    });
    expectRoundTrips<AcademicCourseEvent>({{event, event}});
}

TEST(AcademicSchedule, Identities)
{
    // The id joins label and date with an underscore, so an empty label leaves the underscore in
    // front.
    const OnboardingExam unnamed = json::decodeBytes<OnboardingExam>(R"({"examDate":"2026-06-01","label":""})");
    EXPECT_EQ(unnamed.id(), "_2026-06-01");
    EXPECT_EQ((OnboardingExam{"Final", "2026-06-01"}.id()), "Final_2026-06-01");
    // The unknown key x is ignored rather than refused.
    EXPECT_EQ(json::decodeBytes<OnboardingExam>(R"({"examDate":"d","label":"L","x":1})"), (OnboardingExam{"L", "d"}));

    // Without a subjectId the subject name serves as the id.
    OnboardingSubjectSchedule named = OnboardingSubjectSchedule::manual("Biology", {});
    EXPECT_EQ(named.id(), "Biology");
    // The optional lists are absent here, not empty, so a manual schedule writes just the three
    // required ones.
    EXPECT_EQ(json::toCompactJson(named.toJson()),
              R"({"deadlines":[],"recommendedTextbooks":[],"source":"manual","sourceFiles":[],"subjectName":"Biology"})");
    // An empty subjectId still counts as set: the fallback to the name depends on absence, not on
    // emptiness.
    named.subjectId = "";
    EXPECT_EQ(named.id(), "");
}

TEST(SyllabusExtraction, BecomesANamedScheduleUnlessItFailed)
{
    // A partial status still yields a schedule. The suggested name is one ideographic space, which
    // trims to nothing, so the course name has to supply the subject.
    const SyllabusExtractionItem item{
        .status = SyllabusExtractionStatus::partial,
        .fileName = "dir/Notes v2.pdf",
        .courseName = "  Cell Biology \n",
        .courseCode = " ",
        .suggestedSubjectName = "\u3000",
        .timeZone = "Europe/Berlin",
        .recommendedTextbooks = {},
        .events = {},
        .uploadOcrArtifacts = {},
        .deadlines = {},
        .warnings = {},
        .examName = "Finals",
    };
    const std::optional<OnboardingSubjectSchedule> made = item.makeSubjectSchedule();
    ASSERT_TRUE(made);
    // The course name is trimmed but the blank course code is kept as given, and examName is not
    // carried over. Unlike a manual schedule, the extraction's empty lists are written, since they
    // were set.
    EXPECT_EQ(json::toCompactJson(made->toJson()),
              R"({"courseCode":" ","courseName":"Cell Biology","deadlines":[],"events":[],"extractionWarnings":[],)"
              R"("recommendedTextbooks":[],"source":"syllabus","sourceFiles":["dir/Notes v2.pdf"],"subjectName":"Cell Biology",)"
              R"("syllabusOcrArtifacts":[],"timeZone":"Europe/Berlin"})");

    SyllabusExtractionItem failed = item;
    failed.status = SyllabusExtractionStatus::error;
    EXPECT_EQ(failed.makeSubjectSchedule(), std::nullopt);

    // The rows walk down the fallbacks for the subject name: suggested name, course name, file
    // name without folder and last extension, then a fixed text. Only the last suffix goes, so
    // "archive.tar.gz" gives "archive.tar". A stem of three spaces is taken as it is.
    struct Case {
        QString suggested;
        QString course;
        QString fileName;
        QString subjectName;
        // A blank course becomes nullopt, not an empty string.
        std::optional<QString> courseName;
    } cases[] = {
        {" Genetics ", "Bio 101", "a.pdf", "Genetics", "Bio 101"},
        {"", " ", "dir/Notes v2.pdf", "Notes v2", std::nullopt},
        {"", "", "archive.tar.gz", "archive.tar", std::nullopt},
        {"", "", "   .pdf", "   ", std::nullopt},
        {"", "", "dir/", "dir", std::nullopt},
        {"", "", "", "Study material", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName.toStdString());
        // A fresh copy for each row keeps the partial status, without which the result below would
        // hold no schedule to look into.
        SyllabusExtractionItem named = item;
        named.suggestedSubjectName = c.suggested;
        named.courseName = c.course;
        named.fileName = c.fileName;
        const auto result = named.makeSubjectSchedule();
        EXPECT_EQ(result->subjectName, c.subjectName);
        EXPECT_EQ(result->courseName, c.courseName);
        // The source keeps the whole given path, and an empty file name still makes a list of one
        // entry.
        EXPECT_EQ(result->sourceFiles, QList<QString>{c.fileName});
    }
}

TEST(SyllabusExtraction, RequiresEveryList)
{
    const QByteArray full =
        R"({"courseName":"","deadlines":[],"events":[],"fileName":"s.pdf","recommendedTextbooks":[],"status":"ok",)"
        R"("suggestedSubjectName":"","uploadOcrArtifacts":[{"fileName":"s.pdf"}],"warnings":["blurry"]})";
    // courseName may be empty but not missing, whereas a null courseCode is simply left out. An
    // unknown status is refused instead of being read as some default.
    expectRoundTrips<SyllabusExtractionItem>({
        {full, full},
        {withKeys(full, R"("courseCode":null,"examName":"Bar")"), withKeys(full, R"("examName":"Bar")")},
        {withoutKey(full, "warnings"), "fails at warnings"},
        {withoutKey(full, "uploadOcrArtifacts"), "fails at uploadOcrArtifacts"},
        {withoutKey(full, "courseName"), "fails at courseName"},
        {withKeys(full, R"("status":"failed")"), "fails at status"},
    });
}
