// The onboarding draft: its lenient stored form and the repairs and migration it applies, where a
// reopened onboarding resumes, the rules that keep the current focus consistent, and the answers
// and tutor it submits.
#include "SorvelDomain/Onboarding/OnboardingDraft.h"
#include "SorvelDomain/Onboarding/OnboardingDraftGoals.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

using namespace sorvel;

namespace onboarding_draft_tests {

namespace {

// 12:00 UTC on 5 January 2026: study day and calendar day agree.
const QDateTime now(QDate(2026, 1, 5), QTime(12, 0), QTimeZone::utc());
// Passed next to now wherever a day has to be worked out, so the expected days do not depend on
// the machine's own zone.
const QTimeZone utc = QTimeZone::utc();

// Decodes against the fixed clock above, since decoding takes a time and a zone. A failure is
// thrown to the caller, which failure() below relies on.
OnboardingDraft decoded(const QByteArray& json)
{
    return OnboardingDraft::fromJson(json::parseOrThrow(json), now, utc);
}

// Gives the coding path of the value that could not be decoded, or "decodes" when nothing failed,
// so a missing failure shows up as a readable mismatch. Exceptions other than DecodingError pass
// through and fail the test.
QString failure(const QByteArray& json)
{
    try {
        decoded(json);
        return QStringLiteral("decodes");
    } catch (const DecodingError& e) {
        return e.codingPath();
    }
}

OnboardingMaterialFile file(const QString& hash, std::optional<QString> examName = std::nullopt,
                            std::optional<QString> subject = std::nullopt)
{
    OnboardingMaterialFile made;
    made.fileHash = hash;
    // The id is derived from the hash, so two calls with the same hash give files with the same
    // id. A random id would make file("b") look like a different file each time a test builds it.
    made.id = QUuid::createUuidV5(QUuid(), hash);
    made.fileName = hash + QStringLiteral(".pdf");
    made.localURL = QUrl::fromLocalFile("/tmp/" + made.fileName);
    made.examName = std::move(examName);
    made.extractedSubject = std::move(subject);
    return made;
}

// The member has neither start nor end, which stands for the whole file. A part would carry both
// page numbers.
OnboardingCurrentFocusAnswer focusOn(const QString& hash, std::optional<QString> finishBy = std::nullopt)
{
    return {OnboardingCurrentFocus{{{hash, std::nullopt, std::nullopt}}, std::move(finishBy)}};
}

// Gives one key and its list without the outer braces, so callers can join further keys before
// closing the object. An empty string in examDates becomes a JSON null, which stands for a
// selection without an exam day.
QString selections(const QStringList& examDates)
{
    QStringList objects;
    for (const QString& date : examDates)
        objects.append(QStringLiteral(R"({"examDate":%1,"option":{"code":"","documents":[],"group":"","id":"o",)"
                                      R"("parent":"","provider":"","subjectName":"CFA","title":"","vertical":""}})")
                           .arg(date.isEmpty() ? QStringLiteral("null") : '"' + date + '"'));
    return QStringLiteral(R"("studyOptionSelections":[%1])").arg(objects.join(u','));
}

} // namespace

TEST(OnboardingDraft, AnEmptyObjectGivesTheDefaults)
{
    const OnboardingDraft draft = decoded("{}");
    OnboardingDraft expected;
    // A stored draft without a flowVersion reads as version 1, so the freshly built draft needs
    // that value set by hand before the two can be equal.
    expected.flowVersion = 1;
    EXPECT_EQ(draft, expected);
    EXPECT_TRUE(draft.aiStudyPlannerEnabled);
    EXPECT_EQ(draft.targetStudyHoursPerDay, 1.0);
    EXPECT_EQ(draft.weeklyStudyDays, 5);
    EXPECT_EQ(draft.lastStepIndex, 0);
    EXPECT_EQ(draft.currentFocus, std::nullopt);
    EXPECT_TRUE(draft.materialBatch().isEmpty() && draft.upcomingExams().isEmpty());
    // For these keys an explicit null reads like a missing key. currentFocus differs: there null
    // is an answer of its own.
    EXPECT_EQ(decoded(R"({"aiStudyPlannerEnabled":null,"flowVersion":null,"studyTrack":null})"), expected);
}

TEST(OnboardingDraft, RepairsStoredValuesOutOfRange)
{
    // Hours are rounded to the nearest quarter and held within 0.5 to 8. 1.3 is 5.2 quarters and
    // becomes 5, or 1.25; 1.125 is exactly 4.5 quarters and rounds up to 1.25 too. Quarters are
    // exact in binary, so comparing doubles with EXPECT_EQ works here.
    const std::pair<QByteArray, double> hours[] = {{"1.3", 1.25}, {"1.125", 1.25}, {"0.1", 0.5}, {"12", 8.0},
                                                   {"-3", 0.5},   {"0.75", 0.75},  {"8", 8.0}};
    for (const auto& [stored, read] : hours)
        EXPECT_EQ(decoded(R"({"targetStudyHoursPerDay":)" + stored + "}").targetStudyHoursPerDay, read) << stored.data();
    // Days are not clamped to the nearest bound as hours are: whatever lies outside 3 to 7 falls
    // back to the default of 5, so 2 gives 5 and not 3.
    const std::pair<QByteArray, qint64> days[] = {{"2", 5}, {"8", 5}, {"3", 3}, {"7", 7}, {"-1", 5}};
    for (const auto& [stored, read] : days)
        EXPECT_EQ(decoded(R"({"weeklyStudyDays":)" + stored + "}").weeklyStudyDays, read) << stored.data();
}

TEST(OnboardingDraft, ReadsOlderAndDamagedForms)
{
    EXPECT_EQ(decoded(R"({"currentFocus":null})").currentFocus, OnboardingCurrentFocusAnswer::skip());
    // A focus that cannot be read counts as unanswered and does not fail the whole draft.
    EXPECT_EQ(decoded(R"({"currentFocus":"all","lastStepIndex":4})").currentFocus, std::nullopt);
    // The member lacks its fileHash, so the focus is damaged, yet the step stored beside it
    // survives.
    EXPECT_EQ(decoded(R"({"currentFocus":{"members":[{}]},"lastStepIndex":4})").lastStepIndex, 4);
    // The older track "graduate" maps to course_or_degree, and because the stored major is blank,
    // the graduate school type takes its place.
    const OnboardingDraft graduate = decoded(R"({"studyTrack":"graduate","major":" ","graduateSchoolType":"Med"})");
    EXPECT_EQ(graduate.studyTrack, OnboardingStudyTrack::course_or_degree);
    EXPECT_EQ(graduate.major, "Med");
    // The leniency has limits: unknown enum values, a wrong JSON type and a list element without
    // its id still fail, each with the path to the value.
    EXPECT_EQ(failure(R"({"studyTrack":"astronaut"})"), "studyTrack");
    EXPECT_EQ(failure(R"({"coachingStyle":"loud"})"), "coachingStyle");
    EXPECT_EQ(failure(R"({"weeklyStudyDays":"five"})"), "weeklyStudyDays");
    EXPECT_EQ(failure(R"({"materialBatch":[{"fileName":"x"}]})"), "materialBatch[0].id");
    // Swaps the quoted date for a bare number to give examDate the wrong type. The path names just
    // that key, without the list and index around it.
    EXPECT_EQ(failure("{" + selections({"2025"}).toUtf8().replace(R"("2025")", "7") + "}"), "examDate");

    // Skip is written as null, an unanswered focus not at all.
    OnboardingDraft draft;
    draft.currentFocus = OnboardingCurrentFocusAnswer::skip();
    EXPECT_TRUE(draft.toJson().toObject().value("currentFocus").isNull());
    EXPECT_TRUE(draft.toJson().toObject().contains("currentFocus"));
    draft.currentFocus.reset();
    EXPECT_FALSE(draft.toJson().toObject().contains("currentFocus"));
    EXPECT_EQ(draft.toJson().toObject().size(), 16) << "every list, Boolean and number; no absent optional";
}

TEST(OnboardingDraft, OlderDraftsTakeTheirExamDayFromTheSelections)
{
    // The earliest selection day wins, whatever the order, and selections without a day are passed
    // over. 30 February is no real day and gives no exam. Exams already stored take precedence
    // over the selections. The days may lie before now, as 2025-09-30 does, and are still taken.
    const struct {
        QStringList dates;
        QString upcomingExams;
        QString expected;
    } cases[] = {
        {{"2025-09-30"}, "[]", "2025-09-30"},
        {{"2025-10-01", "", "2025-09-30"}, "[]", "2025-09-30"},
        {{"2025-02-30"}, "[]", ""},
        {{"2025-09-30"}, R"([{"label":"Final","examDate":"2025-12-01"}])", "2025-12-01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dates.join(',').toStdString());
        const OnboardingDraft draft = decoded(("{" + selections(c.dates) + R"(,"upcomingExams":)" + c.upcomingExams + "}").toUtf8());
        EXPECT_EQ(draft.primaryExamDate().value_or(""), c.expected);
        // At most one and not exactly one, because the row with the impossible date ends up with
        // no exam.
        EXPECT_LE(draft.upcomingExams().size(), 1);
        // Stored again, the day lives in the exams and is not taken a second time.
        const OnboardingDraft again = OnboardingDraft::fromJson(draft.toJson(), now, utc);
        EXPECT_EQ(again, draft);
    }
    const OnboardingDraft migrated = decoded(("{" + selections({"2025-09-30"}) + "}").toUtf8());
    EXPECT_EQ(migrated.upcomingExams().value(0).label, "Primary exam or mastery goal");
    // The migration also marks the review start as suggested, though the stored form said nothing
    // about it.
    EXPECT_TRUE(migrated.reviewStartDateIsSuggested);
}

TEST(OnboardingDraft, EverythingButTheTypedGoalsRoundTrips)
{
    // Fields are given values that differ from their defaults where possible, because a field that
    // toJson or fromJson forgets would otherwise come back equal and go unnoticed. A new stored
    // field belongs here, and in the key count below.
    OnboardingDraft draft;
    draft.studyOptionSelections = {{OnboardingStudyOption{"o1", "v", "t", "c", "Law", "p", "pr", "g", {{"Book"}}, true, false}}};
    draft.setMaterialBatch({file("h1", "CFA", "Finance")});
    draft.materialPreparationComplete = true;
    draft.setFirstUploadedSetId("set-1");
    draft.inferredCurriculumId = "c1";
    draft.inferredCurriculumDisplayName = "CFA";
    draft.curriculumInference = OnboardingCurriculumResolution{};
    draft.publicCurriculumVertical = "finance";
    draft.reviewStartDateIsSuggested = true;
    draft.identityGoalDate = "2026-03-01";
    // A multiple of a quarter within the range, like the 6 days below, so the repairs done while
    // decoding leave it alone.
    draft.targetStudyHoursPerDay = 2.5;
    draft.weeklyStudyDays = 6;
    draft.excludedParts = {{"h1", 3, 9}};
    // Assigned after the batch and the first uploaded set, because changing either of those can
    // clear the focus.
    draft.currentFocus = focusOn("h1", "2026-02-01");
    draft.lastStepIndex = 4;
    draft.studyTrack = OnboardingStudyTrack::professional_exam;
    // The blanks around the text must survive storage; trimming happens later, in makeAnswers.
    draft.major = " Econ ";
    draft.professionalExamType = "CFA";
    draft.learningGoal = "pass";
    draft.courseSchedules = {OnboardingSubjectSchedule::manual("Finance", {})};
    // This setter may drop a finish-by day that lies after the first exam. The focus above ends on
    // 1 February, well before 1 June, and so stays whole.
    draft.setUpcomingExams({{"Final", "2026-06-01"}}, now, utc);
    draft.reviewStartDate = "2026-05-01";
    draft.coachingStyle = OnboardingCoachingStyle::steady;
    draft.motivationPhrase = "go";
    draft.materialFileNames = {"a.pdf"};
    draft.noMaterialsYet = true;
    draft.noMaterialsSubjectName = "Finance";
    draft.readingScheduleConfirmed = true;
    draft.aiStudyPlannerEnabled = false;
    draft.pureLearningMode = true;
    draft.notificationReminderHour = 19;
    draft.notificationQuietHoursEnabled = false;
    // With the optionals filled in there are 33 keys, against the 16 that a default draft writes.
    EXPECT_EQ(draft.toJson().toObject().size(), 33);
    EXPECT_EQ(OnboardingDraft::fromJson(draft.toJson(), now, utc), draft);

    // Typed goals count for equality and hashing but are not written, so a draft holding them does
    // not equal its own decoded copy.
    OnboardingDraft typed = draft;
    typed.typedStudyGoals.insert(OnboardingStudyTrack::other, "pass");
    EXPECT_NE(typed, draft);
    EXPECT_NE(qHash(typed), qHash(draft));
    EXPECT_EQ(typed.toJson(), draft.toJson());
}

TEST(OnboardingDraft, GeneratedDraftsRoundTrip)
{
    // Each field present or absent, empty or not, by the bits of a seeded generator; hours and
    // days within the ranges decoding keeps.
    for (quint32 seed = 1; seed <= 64; ++seed) {
        // A fixed seed repeats the same draws, so the seed in the failure message is enough to
        // rebuild the failing draft. Adding or moving a draw changes the drafts that follow from
        // each seed.
        QRandomGenerator random(seed);
        const auto maybe = [&] { return random.bounded(2) == 1; };
        // One draw decides whether there is text and a second adds a digit from 0 to 8. With the
        // date prefixes this can give a day 00, so the round trip also expects such text to come
        // back unchanged.
        const auto text = [&](const QString& base) { return maybe() ? std::optional(base + QString::number(random.bounded(9))) : std::nullopt; };
        OnboardingDraft draft;
        if (maybe())
            draft.studyOptionSelections = {{OnboardingStudyOption{"o", "v", "t", "c", "S", "p", "pr", "g", {}, std::nullopt, maybe()}}};
        if (maybe())
            draft.setMaterialBatch({file("h1", text("exam"), text("subject"))});
        draft.materialPreparationComplete = maybe();
        draft.setFirstUploadedSetId(text("set"));
        draft.inferredCurriculumId = text("c");
        draft.inferredCurriculumDisplayName = text("name");
        if (maybe())
            draft.curriculumInference = OnboardingCurriculumResolution{};
        draft.publicCurriculumVertical = text("v");
        draft.reviewStartDateIsSuggested = maybe();
        draft.identityGoalDate = text("2026-03-0");
        // 31 steps of a quarter hour starting at 0.5 reach exactly 8.0, and the line below gives 3
        // to 7 days. Values outside these ranges would be repaired on decoding and break the
        // equality.
        draft.targetStudyHoursPerDay = 0.5 + 0.25 * random.bounded(31);
        draft.weeklyStudyDays = 3 + random.bounded(5);
        // The last page can come out as 0, below the first page 1. Storage keeps such a range as
        // it is; makeAnswers is where reversed ranges are left out.
        if (maybe())
            draft.excludedParts = {{"h1", 1, qint64(random.bounded(20))}};
        // Three outcomes and not two, because unanswered, skipped and answered have separate
        // stored forms.
        const int focus = random.bounded(3);
        draft.currentFocus = focus == 0 ? std::nullopt
                           : focus == 1 ? std::optional(OnboardingCurrentFocusAnswer::skip())
                                        : std::optional(focusOn("h1", text("2026-02-0")));
        draft.flowVersion = random.bounded(4);
        draft.lastStepIndex = random.bounded(8);
        if (maybe())
            draft.studyTrack = allOnboardingStudyTracks[random.bounded(3)];
        draft.major = text(" major ");
        draft.professionalExamType = text("exam");
        draft.learningGoal = text("goal");
        if (maybe())
            draft.courseSchedules = {OnboardingSubjectSchedule::manual("Bio", {})};
        if (maybe())
            draft.setUpcomingExams({{"Final", "2026-06-01"}}, now, utc);
        draft.reviewStartDate = text("2026-05-0");
        if (maybe())
            draft.coachingStyle = allOnboardingCoachingStyles[random.bounded(3)];
        draft.motivationPhrase = text("go");
        if (maybe())
            draft.materialFileNames = {"a.pdf"};
        draft.noMaterialsYet = maybe();
        draft.noMaterialsSubjectName = text("subject");
        draft.readingScheduleConfirmed = maybe();
        draft.aiStudyPlannerEnabled = maybe();
        draft.pureLearningMode = maybe();
        if (maybe())
            draft.notificationReminderHour = random.bounded(24);
        // The first draw decides presence and the second the value, so unset, true and false can
        // each turn up and must stay distinct.
        if (maybe())
            draft.notificationQuietHoursEnabled = maybe();
        EXPECT_EQ(OnboardingDraft::fromJson(draft.toJson(), now, utc), draft) << "seed " << seed;
    }
}

TEST(OnboardingDraft, ResumesWhereTheLearnerCanGoOn)
{
    // Having files is not enough to count as prepared; the flag has to be set as well, as the
    // second row below shows.
    const auto prepared = [](OnboardingDraft& d) {
        d.setMaterialBatch({file("h1")});
        d.materialPreparationComplete = true;
    };
    // The rows show which condition wins when several hold. An unprepared batch sends the learner
    // to step 0 although noMaterialsYet alone would give 2. An exam on 5 January, the day of now,
    // is not ahead and leads to step 1, while one on the 6th counts as ahead. Study options resume
    // at step 3 when the last step was 4, but at 0 when it was 5.
    const struct {
        const char* name;
        std::function<void(OnboardingDraft&)> setUp;
        int expected;
    } cases[] = {
        {"an older flow", [&](OnboardingDraft& d) { prepared(d); d.flowVersion = 1; d.noMaterialsYet = true; }, 0},
        {"batch not prepared", [](OnboardingDraft& d) { d.setMaterialBatch({file("h1")}); d.noMaterialsYet = true; }, 0},
        {"prepared, no exam ahead", [&](OnboardingDraft& d) { prepared(d); d.setUpcomingExams({{"E", "2026-01-05"}}, now, utc); }, 1},
        {"study options at the dates step", [](OnboardingDraft& d) { d.studyOptionSelections = {{}}; d.lastStepIndex = 4; }, 3},
        {"study options past it", [](OnboardingDraft& d) { d.studyOptionSelections = {{}}; d.lastStepIndex = 5; }, 0},
        {"no materials yet", [](OnboardingDraft& d) { d.noMaterialsYet = true; }, 2},
        {"nothing picked", [](OnboardingDraft& d) { d.lastStepIndex = 5; }, 0},
        {"exam tomorrow, confirmed", [&](OnboardingDraft& d) {
             // Differs from the next row in readingScheduleConfirmed alone, which moves the
             // learner from step 1 to step 2.
             prepared(d); d.setUpcomingExams({{"E", "2026-01-06"}}, now, utc); d.lastStepIndex = 5; d.readingScheduleConfirmed = true; }, 2},
        {"exam tomorrow", [&](OnboardingDraft& d) { prepared(d); d.setUpcomingExams({{"E", "2026-01-06"}}, now, utc); d.lastStepIndex = 5; }, 1},
        {"exam tomorrow, first step", [&](OnboardingDraft& d) { prepared(d); d.setUpcomingExams({{"E", "2026-01-06"}}, now, utc); }, 0},
        {"file names only", [](OnboardingDraft& d) { d.materialFileNames = {"a.pdf"}; d.setUpcomingExams({{"E", "2026-02-01"}}, now, utc); d.lastStepIndex = 1; }, 1},
    };
    for (const auto& c : cases) {
        OnboardingDraft draft;
        c.setUp(draft);
        EXPECT_EQ(draft.resumeStepIndex(now, utc), c.expected) << c.name;
    }
}

TEST(OnboardingDraft, ChangesKeepTheFocusConsistent)
{
    // An empty batch that gains files clears any focus, skip too.
    OnboardingDraft draft;
    draft.currentFocus = OnboardingCurrentFocusAnswer::skip();
    draft.setMaterialBatch({file("a"), file("b")});
    EXPECT_EQ(draft.currentFocus, std::nullopt);

    // A file leaving the batch takes its members; the last member leaving ends the answer.
    draft.currentFocus = OnboardingCurrentFocusAnswer{
        OnboardingCurrentFocus{{{"a", std::nullopt, std::nullopt}, {"b", 1, 5}}, "2026-02-01"}};
    draft.setMaterialBatch({file("b")});
    // The page range of the remaining member and the finish-by day are untouched when another file
    // leaves.
    EXPECT_EQ(draft.currentFocus, OnboardingCurrentFocusAnswer(OnboardingCurrentFocus{{{"b", 1, 5}}, "2026-02-01"}));
    draft.setMaterialBatch({});
    EXPECT_EQ(draft.currentFocus, std::nullopt);

    // The same subject keeps the focus, another clears it.
    draft.setFirstUploadedSetId("s1");
    // Set after the id, since going from no subject to "s1" is itself a change that clears the
    // focus.
    draft.currentFocus = focusOn("b");
    draft.setFirstUploadedSetId("s1");
    EXPECT_EQ(draft.currentFocus, focusOn("b"));
    // Losing the subject counts as a change too.
    draft.setFirstUploadedSetId(std::nullopt);
    EXPECT_EQ(draft.currentFocus, std::nullopt);

    // Exams moving before the finish-by day drop it; today is the study day, which begins at 04:00.
    draft.currentFocus = focusOn("b", "2026-03-01");
    draft.setUpcomingExams({{"E", "2026-04-01"}}, now, utc);
    // The finish-by day lies before the exam of 1 April, so nothing is dropped.
    EXPECT_EQ(draft.currentFocus, focusOn("b", "2026-03-01"));
    draft.currentFocus = focusOn("b", "2026-01-05");
    // At 03:00 on the 5th the study day is still the 4th, so the exam of the 4th bounds the focus
    // and the finish-by day of the 5th comes too late. At noon that exam would be past and would
    // not limit the day.
    draft.setUpcomingExams({{"E", "2026-01-04"}}, QDateTime(QDate(2026, 1, 5), QTime(3, 0), utc), utc);
    EXPECT_EQ(draft.currentFocus, focusOn("b")) << "before 04:00 the exam of the 4th is still ahead";
    draft.currentFocus = focusOn("b", "2026-02-01");
    draft.setUpcomingExams({{"E", "2026-01-20"}}, now, utc);
    // Just the day goes; the member stays in the focus.
    EXPECT_EQ(draft.currentFocus, focusOn("b"));

    // An exam type taken from a file goes with the file; a typed one stays.
    for (const auto& [typed, kept] : {std::pair{"NCLEX", false}, std::pair{"Bar exam", true}}) {
        OnboardingDraft exam;
        exam.setMaterialBatch({file("a", "NCLEX")});
        exam.studyTrack = OnboardingStudyTrack::professional_exam;
        exam.professionalExamType = typed;
        // File a leaves the batch here. Its exam name "NCLEX" equals the exam type, so type and
        // track are both cleared; "Bar exam" matches no departing file and is kept with its track.
        exam.setMaterialBatch({file("b")});
        EXPECT_EQ(exam.studyTrack.has_value(), kept) << typed;
        EXPECT_EQ(exam.professionalExamType.has_value(), kept) << typed;
    }

    // Construction and decoding run none of the rules.
    const OnboardingDraft stored = decoded(R"({"currentFocus":null,"materialBatch":[{"byteCount":0,"fileName":"a",)"
                                           R"("id":"0F8E5C2A-1B3D-4E5F-8A9B-0C1D2E3F4A5B","localURL":"file:///a"}]})");
    // Skip next to a batch with files is a pair that setMaterialBatch would have broken up when
    // the first file came in. Decoding must keep it, or reopening a draft would lose the learner's
    // answer.
    EXPECT_EQ(stored.currentFocus, OnboardingCurrentFocusAnswer::skip());
}

TEST(OnboardingDraft, AnswersFollowThePlannerAndTheFirstSubject)
{
    OnboardingDraft base;
    base.studyTrack = OnboardingStudyTrack::course_or_degree;
    base.major = "  Biology ";
    base.learningGoal = " ";
    base.targetStudyHoursPerDay = 0.625;
    base.weeklyStudyDays = 4;
    base.courseSchedules = {OnboardingSubjectSchedule::manual("Bio 101", {})};
    base.setUpcomingExams({{"Final", "2026-06-01"}}, now, utc);
    base.reviewStartDate = " 2026-05-01 ";
    // The second range runs backwards, from 9 to 3, and must not reach the answers.
    base.excludedParts = {{"h", 3, 9}, {"h", 9, 3}};
    // Lies after the exam of 1 June. Direct assignment applies no rule, so makeAnswers has to deal
    // with the late day.
    base.currentFocus = focusOn("h", "2026-07-01");

    const OnboardingAnswers planned = base.makeAnswers(now, utc);
    EXPECT_EQ(planned.major, "Biology");
    // The goal holds one blank; after trimming nothing is left, and it is sent as absent and not
    // as empty text.
    EXPECT_EQ(planned.learningGoal, std::nullopt);
    EXPECT_EQ(planned.aiStudyPlannerEnabled, true);
    // 0.625 hours are 37.5 minutes, rounded up to 38. The hours sent are then worked out from the
    // whole minutes, 38 / 60, so both values describe the same budget.
    EXPECT_EQ(planned.studyBudget, OnboardingStudyBudget{38});
    EXPECT_EQ(planned.targetStudyHoursPerDay, 38.0 / 60);
    EXPECT_EQ(planned.weeklyStudyDays, 4);
    EXPECT_EQ(planned.reviewStartDate, "2026-05-01");
    EXPECT_EQ(planned.courseSchedules, base.courseSchedules);
    EXPECT_EQ(planned.timeZone, "UTC");
    // Page ranges and focus refer to uploaded files, so both are held back until there is a first
    // uploaded set, although the draft has them.
    EXPECT_EQ(planned.excludedPageRanges, std::nullopt) << "no first subject";
    EXPECT_EQ(planned.currentFocus, std::nullopt);

    OnboardingDraft uploaded = base;
    uploaded.setFirstUploadedSetId("s1");
    uploaded.currentFocus = focusOn("h", "2026-07-01");
    uploaded.setMaterialBatch({file("h")});
    // Going from an empty batch to one with files clears the focus, so it has to be assigned after
    // this call.
    uploaded.currentFocus = focusOn("h", "2026-07-01");
    const OnboardingAnswers first = uploaded.makeAnswers(now, utc);
    // Once there is a first uploaded set, the schedules entered by hand are no longer sent.
    EXPECT_TRUE(first.courseSchedules.isEmpty());
    EXPECT_EQ(first.excludedPageRanges, QList<OnboardingPageRange>{(OnboardingPageRange{"h", 3, 9})});
    EXPECT_EQ(first.currentFocus, focusOn("h")) << "finish-by after the exam is dropped";
    EXPECT_EQ(first.reviewStartDate, std::nullopt) << "with materials the plan sets the review start";
    EXPECT_EQ(first.pureLearningMode, std::nullopt);

    // With the planner off, the budget, hours, days and focus are left out, and so is pure
    // learning mode even though the draft sets it.
    OnboardingDraft off = uploaded;
    off.aiStudyPlannerEnabled = false;
    off.pureLearningMode = true;
    const OnboardingAnswers unplanned = off.makeAnswers(now, utc);
    EXPECT_EQ(unplanned.aiStudyPlannerEnabled, false);
    EXPECT_EQ(unplanned.studyBudget, std::nullopt);
    EXPECT_EQ(unplanned.targetStudyHoursPerDay, std::nullopt);
    EXPECT_EQ(unplanned.weeklyStudyDays, std::nullopt);
    EXPECT_EQ(unplanned.pureLearningMode, std::nullopt);
    EXPECT_EQ(unplanned.currentFocus, std::nullopt);
    off.studyTrack = OnboardingStudyTrack::professional_exam;
    // The professional exam track turns the planner on in the answers whatever the draft's switch
    // says, and pure learning mode is sent again with it.
    EXPECT_EQ(off.makeAnswers(now, utc).aiStudyPlannerEnabled, true);
    EXPECT_EQ(off.makeAnswers(now, utc).pureLearningMode, true);

    // Without materials the goal becomes a schedule of its own.
    OnboardingDraft bare;
    bare.noMaterialsYet = true;
    bare.noMaterialsSubjectName = " Physics ";
    bare.setUpcomingExams({{"Primary exam or mastery goal", "2026-03-01"}}, now, utc);
    QList<OnboardingSubjectSchedule> schedules = bare.makeAnswers(now, utc).courseSchedules;
    ASSERT_EQ(schedules.size(), 1);
    // The subject name is trimmed, and the upcoming exam becomes the first deadline of this one
    // schedule.
    EXPECT_EQ(schedules[0].subjectName, "Physics");
    EXPECT_EQ(schedules[0].deadlines.value(0).id, "no-materials-exam");
    EXPECT_EQ(schedules[0].deadlines.value(0).date, "2026-03-01");
    // A public curriculum vertical changes the id of the deadline: "medicine" gives
    // "medicine-public-exam" in place of "no-materials-exam".
    bare.publicCurriculumVertical = "medicine";
    EXPECT_EQ(bare.makeAnswers(now, utc).courseSchedules.value(0).deadlines.value(0).id, "medicine-public-exam");
    // On the track other, no schedule is made from the same subject and exam.
    bare.studyTrack = OnboardingStudyTrack::other;
    EXPECT_TRUE(bare.makeAnswers(now, utc).courseSchedules.isEmpty());
}

TEST(OnboardingDraft, TheTutorFocusesOnTheFirstNamedSubject)
{
    // Runs of white space inside a schedule name shrink to one blank. A name that is blank
    // throughout gives way to the goal of the track, which is trimmed. A blank goal gives no
    // tutor, and neither does a goal without a track, as with "Law" in the last row.
    const struct {
        QStringList schedules;
        std::optional<OnboardingStudyTrack> track;
        std::optional<QString> goal;
        std::optional<QString> expected;
    } cases[] = {
        {{"  Organic\nChemistry "}, OnboardingStudyTrack::other, "Goal", "Organic Chemistry"},
        {{" \n "}, OnboardingStudyTrack::professional_exam, "  CFA ", "CFA"},
        {{}, OnboardingStudyTrack::course_or_degree, "   ", std::nullopt},
        {{}, std::nullopt, "Law", std::nullopt},
    };
    for (const auto& c : cases) {
        OnboardingDraft draft;
        for (const QString& name : c.schedules)
            draft.courseSchedules.append(OnboardingSubjectSchedule::manual(name, {}));
        draft.studyTrack = c.track;
        // The three goal fields get the same text, so a row need not say which of them its track
        // reads.
        draft.major = draft.professionalExamType = draft.learningGoal = c.goal;
        const auto tutor = draft.makeTutor();
        EXPECT_EQ(tutor ? std::optional(tutor->firstFocusSubject) : std::nullopt, c.expected);
        if (tutor)
            EXPECT_EQ(*tutor, OnboardingTutor::focusing(*c.expected));
    }
}

TEST(OnboardingDraft, AnInferredCurriculumSetsTheExamTrack)
{
    OnboardingCurriculum curriculum;
    curriculum.id = "c1";
    curriculum.displayName = "A-level Biology";
    // Placeholder text counts as no value, even with blanks around it. The same goes for "null" as
    // exam board, so track "exam" alone does not yet set the study track.
    curriculum.level = " N/A ";
    curriculum.examBoard = "null";
    curriculum.track = "exam";
    OnboardingDraft draft;
    // Switched off first, so that the check further down shows that applying the curriculum turns
    // it on.
    draft.aiStudyPlannerEnabled = false;
    draft.applyInferredCurriculum(curriculum);
    EXPECT_EQ(draft.inferredCurriculumId, "c1");
    EXPECT_EQ(draft.studyTrack, std::nullopt) << "placeholders do not count";
    // One real value is enough: the level is still a placeholder, yet the track is now set and the
    // display name becomes the exam type.
    curriculum.examBoard = "AQA";
    draft.applyInferredCurriculum(curriculum);
    EXPECT_EQ(draft.studyTrack, OnboardingStudyTrack::professional_exam);
    EXPECT_EQ(draft.professionalExamType, "A-level Biology");
    EXPECT_TRUE(draft.aiStudyPlannerEnabled);
    // Applying no curriculum takes back the track, exam type and name that the previous one had
    // set.
    draft.applyInferredCurriculum(std::nullopt);
    EXPECT_EQ(draft.studyTrack, std::nullopt);
    EXPECT_EQ(draft.professionalExamType, std::nullopt);
    EXPECT_EQ(draft.inferredCurriculumDisplayName, std::nullopt);
}

}  // namespace onboarding_draft_tests
