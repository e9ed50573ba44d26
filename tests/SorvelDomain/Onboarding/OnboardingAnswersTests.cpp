// The answers onboarding submits and the server's record of them: the two required lists,
// answers of the retired tracks, and the current focus that never fails the record.
#include "SorvelDomain/Plan/RoundTrip.h"
#include "SorvelDomain/Onboarding/OnboardingRecords.h"

#include <gtest/gtest.h>

using namespace sorvel;
using sorvel::testing::expectRoundTrips;

namespace {
// The two required lists with the given keys (written without braces) added or replaced.
QByteArray answers(const QByteArray& keys = {})
{
    // Called without keys, this gives the smallest record that decodes. A key already in the base
    // is replaced, which lets a row put a faulty exam where the empty upcomingExams stood.
    return sorvel::testing::withKeys(R"({"courseSchedules":[],"upcomingExams":[]})", keys);
}
} // namespace

TEST(OnboardingAnswers, ReadAndWriteTheirKeys)
{
    // Null means absent for an optional key but fails for a required list. Types are strict, so
    // "5" is no number of days, and a studyBudget that is present must hold minutesPerDay. The
    // last row shows keys coming out sorted while studyOptionIds keeps its given order, b before
    // a.
    expectRoundTrips<OnboardingAnswers>({
        {answers(), answers()},
        {answers(R"("major":null,"timeZone":null)"), answers()},
        {R"({"upcomingExams":[]})", "fails at courseSchedules"},
        {R"({"courseSchedules":null,"upcomingExams":[]})", "fails at courseSchedules"},
        {answers(R"("upcomingExams":[{"label":"Final"}])"), "fails at upcomingExams[0].examDate"},
        {answers(R"("studyOptionIds":["a",3])"), "fails at studyOptionIds[1]"},
        {answers(R"("excludedPageRanges":[{"fileHash":"h","start":1}])"), "fails at excludedPageRanges[0].end"},
        {answers(R"("weeklyStudyDays":"5")"), "fails at weeklyStudyDays"},
        {answers(R"("studyTrack":"phd")"), "fails at studyTrack"},
        {answers(R"("coachingStyle":"gentle")"), "fails at coachingStyle"},
        {answers(R"("studyBudget":{})"), "fails at studyBudget.minutesPerDay"},
        {answers(R"("aiStudyPlannerEnabled":true,"studyBudget":{"minutesPerDay":45},"targetStudyHoursPerDay":0.75,)"
                 R"("weeklyStudyDays":4,"studyOptionIds":["b","a"],"coachingStyle":"steady")"),
         R"({"aiStudyPlannerEnabled":true,"coachingStyle":"steady","courseSchedules":[],"studyBudget":{"minutesPerDay":45},)"
         R"("studyOptionIds":["b","a"],"targetStudyHoursPerDay":0.75,"upcomingExams":[],"weeklyStudyDays":4})"},
    });
}

TEST(OnboardingAnswers, RetiredTracksReadTheirSchoolAsTheMajor)
{
    // Both retired tracks turn into course_or_degree. The school fills the major only if that is
    // blank: "  " gives way to "Law school", while "History" stays. On the current track the
    // school is dropped without touching the major. It must still be a string, so 7 fails the
    // record.
    expectRoundTrips<OnboardingAnswers>({
        {answers(R"("studyTrack":"graduate","major":"  ","graduateSchoolType":"Law school")"),
         answers(R"("major":"Law school","studyTrack":"course_or_degree")")},
        {answers(R"("studyTrack":"undergraduate","major":"History","graduateSchoolType":"Law school")"),
         answers(R"("major":"History","studyTrack":"course_or_degree")")},
        {answers(R"("studyTrack":"course_or_degree","graduateSchoolType":"Law school")"),
         answers(R"("studyTrack":"course_or_degree")")},
        {answers(R"("studyTrack":"graduate")"), answers(R"("studyTrack":"course_or_degree")")},
        {answers(R"("studyTrack":"graduate","graduateSchoolType":7)"), "fails at graduateSchoolType"},
    });
}

TEST(OnboardingAnswers, AnUnreadableCurrentFocusLeavesTheQuestionUnanswered)
{
    const QByteArray focus = R"("currentFocus":{"finishBy":null,"members":[{"fileHash":"h","start":3,"end":9}]})";
    // Three states have to stay apart: no key, an explicit null and an object. An unreadable focus
    // falls back to no key, and learningGoal in the same record shows that the other answers
    // survive. A null finishBy inside the object is written back as null, not left out.
    expectRoundTrips<OnboardingAnswers>({
        {answers(R"("currentFocus":null)"), answers(R"("currentFocus":null)")},
        {answers(focus), answers(R"("currentFocus":{"finishBy":null,"members":[{"end":9,"fileHash":"h","start":3}]})")},
        {answers(R"("currentFocus":"skip","learningGoal":"Pass")"), answers(R"("learningGoal":"Pass")")},
        {answers(R"("currentFocus":{"members":[{"start":1}]},"learningGoal":"Pass")"), answers(R"("learningGoal":"Pass")")},
    });
    // Null decodes to skip(), a real answer, while a missing key decodes to nullopt. Merging the
    // two would make a skipped question look unanswered.
    const auto skipped = json::decodeBytes<OnboardingAnswers>(answers(R"("currentFocus":null)"));
    EXPECT_EQ(skipped.currentFocus, OnboardingCurrentFocusAnswer::skip());
    EXPECT_EQ(json::decodeBytes<OnboardingAnswers>(answers()).currentFocus, std::nullopt);

    // The order of the chosen options is part of the value, so the same two ids reversed make
    // unequal answers.
    OnboardingAnswers ab;
    ab.studyOptionIds = QList<QString>{"a", "b"};
    OnboardingAnswers ba;
    ba.studyOptionIds = QList<QString>{"b", "a"};
    EXPECT_NE(ab, ba);
    EXPECT_NE(qHash(skipped), qHash(OnboardingAnswers{}));
}

TEST(OnboardingResponse, ReadsTheServersRecord)
{
    // A null answers or tovo is dropped, but an empty tovo object is kept. Answers inside the
    // record are decoded as strictly as on their own, and the error path gains the "answers."
    // prefix. The timestamps pass through as the same text.
    expectRoundTrips<OnboardingResponse>({
        {R"({"completed":false,"version":1})", R"({"completed":false,"version":1})"},
        {R"({"answers":null,"completed":true,"tovo":null,"version":2})", R"({"completed":true,"version":2})"},
        {R"({"completed":true,"version":2,"tovo":{}})", R"({"completed":true,"tovo":{},"version":2})"},
        {R"({"answers":{"upcomingExams":[]},"completed":true,"version":2})", "fails at answers.courseSchedules"},
        {R"({"version":2})", "fails at completed"},
        {R"({"completed":true,"completedAt":"2026-01-05T12:00:00Z","firstUploadSetId":"s1",)"
         R"("tovo":{"focusSubjectId":"s1"},"updatedAt":"2026-01-05T12:00:01Z","version":2})",
         R"({"completed":true,"completedAt":"2026-01-05T12:00:00Z","firstUploadSetId":"s1",)"
         R"("tovo":{"focusSubjectId":"s1"},"updatedAt":"2026-01-05T12:00:01Z","version":2})"},
    });
    // Equality draws the same line as the JSON above: no tovo and an empty tovo are different
    // records.
    OnboardingResponse withoutTovo;
    OnboardingResponse withEmptyTovo;
    withEmptyTovo.tovo = OnboardingResponse::Tovo{};
    EXPECT_NE(withoutTovo, withEmptyTovo);
}
