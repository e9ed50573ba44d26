// Prepared study options: their catalogue form, the picker's toggles, re-pointing saved choices at
// a fresh catalogue, storing them in the draft and the answers built from them.
#include "SorvelDomain/Plan/RoundTrip.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Onboarding/OnboardingDraft.h"
#include "SorvelDomain/Onboarding/OnboardingDraftGoals.h"

#include <gtest/gtest.h>

using namespace sorvel;
using sorvel::testing::expectRoundTrips;

namespace {

// The subject name is built from the id, so "a" becomes "A subject", a value that later tests
// expect. Both flags default to unset, which is not the same value as false.
OnboardingStudyOption option(const QString& id, std::optional<bool> exclusive = std::nullopt,
                             std::optional<bool> examOnly = std::nullopt, const QString& title = QString())
{
    OnboardingStudyOption made;
    made.id = id;
    made.subjectName = id.toUpper() + QStringLiteral(" subject");
    made.title = title;
    made.exclusive = exclusive;
    made.examOnly = examOnly;
    return made;
}

// Wraps the options one by one and keeps order and duplicates, which the toggle cases with a
// repeated option depend on.
QList<OnboardingStudySelection> chosen(const QList<OnboardingStudyOption>& options)
{
    QList<OnboardingStudySelection> list;
    for (const OnboardingStudyOption& o : options)
        list.append({o});
    return list;
}

// Renders a selection as ids separated by spaces, with "!" after an exclusive option. Comparing
// the optional with true leaves both unset and false unmarked, and an empty selection gives an
// empty string.
QString ids(const QList<OnboardingStudySelection>& selections)
{
    QStringList out;
    for (const OnboardingStudySelection& s : selections)
        out.append(s.id() + (s.option.exclusive == true ? "!" : ""));
    return out.join(u' ');
}

// Passed explicitly wherever a date is worked out, so the expected days do not depend on the time
// zone of the machine.
const QTimeZone utc = QTimeZone::utc();

} // namespace

TEST(OnboardingStudyOptions, ReadAndWriteTheCatalogueForm)
{
    const QByteArray full = R"({"code":"c","documents":[{"name":"Book"}],"group":"g","id":"o1","parent":"p",)"
                            R"("provider":"pr","subjectName":"Law","title":"t","vertical":"v"})";
    // An exclusive flag of false survives the trip, while a null examOnly is left out on writing.
    // The documents key is required but its list may be empty; a document without a name fails
    // with its index in the path.
    expectRoundTrips<OnboardingStudyOption>({
        {full, full},
        {sorvel::testing::withKeys(full, R"("examOnly":null,"exclusive":false)"), sorvel::testing::withKeys(full, R"("exclusive":false)")},
        {sorvel::testing::withKeys(full, R"("documents":[])"), sorvel::testing::withKeys(full, R"("documents":[])")},
        {sorvel::testing::withoutKey(full, "documents"), "fails at documents"},
        {sorvel::testing::withKeys(full, R"("documents":[{}])"), "fails at documents[0].name"},
    });
    // A selection stores just its option. An examDate beside it is ignored on reading and gone
    // after writing.
    expectRoundTrips<OnboardingStudySelection>({{R"({"examDate":"2025-01-01","option":)" + full + "}", R"({"option":)" + full + "}"}});
    EXPECT_NE(option("a", std::nullopt), option("a", false));
    EXPECT_NE(qHash(option("a", std::nullopt)), qHash(option("a", false)));
}

// Tapping a selected option removes it, and tapping a new one appends it. An exclusive option
// cannot share the selection: with "a b" chosen, tapping x leaves "x!", and with "b x!" chosen,
// tapping a drops x and gives "b a". Where a is held twice, one tap removes both copies.
TEST(OnboardingStudyOptions, TogglesHonourExclusiveOptions)
{
    const auto a = option("a");
    // Exclusive is false here and unset in a, so the cases cover both ways of being an ordinary
    // option.
    const auto b = option("b", false);
    const auto x = option("x", true);
    const struct {
        QList<OnboardingStudyOption> selected;
        OnboardingStudyOption tapped;
        QString expected;
    } cases[] = {
        {{}, a, "a"},
        {{}, x, "x!"},
        {{a, b}, a, "b"},
        {{x}, x, ""},
        {{a, b, a}, a, "b"},
        {{x}, a, "a"},
        {{b, x}, a, "b a"},
        {{a, b}, x, "x!"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ids(OnboardingStudySelection::toggled(c.tapped, chosen(c.selected))), c.expected) << c.expected.toStdString();
}

// The result follows the catalogue's order and takes the catalogue's copy of each option. The
// saved choices only decide which ids stay.
TEST(OnboardingStudyOptions, ReconcilingFollowsTheCatalogue)
{
    const QList<OnboardingStudyOption> catalogue{option("a", std::nullopt, std::nullopt, "A new"), option("b"), option("c")};
    // Saved as b then a, returned as a then b. The saved a was exclusive and had no title; the
    // fresh copy brings "A new" and an unset flag.
    const auto result = OnboardingStudySelection::reconciled(chosen({option("b"), option("a", true)}), catalogue);
    EXPECT_EQ(ids(result), "a b");
    EXPECT_EQ(result.value(0).option.title, "A new");
    EXPECT_EQ(result.value(0).option.exclusive, std::nullopt);
    // An option that has left the catalogue is dropped without an error, so an empty catalogue
    // empties the selection.
    EXPECT_TRUE(OnboardingStudySelection::reconciled(chosen({option("a")}), {}).isEmpty());
    EXPECT_TRUE(OnboardingStudySelection::reconciled({}, catalogue).isEmpty());
    // One saved choice matches both catalogue entries with its id, so a duplicate id in the
    // catalogue gives two selections.
    EXPECT_EQ(ids(OnboardingStudySelection::reconciled(chosen({option("a")}), {option("a"), option("a")})), "a a");
}

TEST(OnboardingStudyOptions, ApplyingResetsTheOtherWaysOfStarting)
{
    // Both goals lie 55 days after 31 January. The leap day in 2024 moves the date from 27 to 26
    // March, which a calculation with fixed month lengths would miss.
    for (const auto& [year, goal] : {std::pair{2025, "2025-03-27"}, std::pair{2024, "2024-03-26"}}) {
        const ManualClock clock(QDateTime(QDate(year, 1, 31), QTime(12, 0), utc));
        OnboardingDraft draft;
        // Fills the draft with answers from the other ways of starting, so that each check below
        // sees a value really being reset and not a default.
        draft.setFirstUploadedSetId("s1");
        draft.currentFocus = OnboardingCurrentFocusAnswer::skip();
        draft.inferredCurriculumId = "c1";
        draft.noMaterialsYet = true;
        draft.materialFileNames = {"a.pdf"};
        draft.courseSchedules = {OnboardingSubjectSchedule::manual("Bio", {})};
        draft.setUpcomingExams({{"Final", "2025-06-01"}}, clock.now(), utc);
        draft.reviewStartDate = "2025-05-01";
        draft.readingScheduleConfirmed = true;
        draft.pureLearningMode = true;
        draft.aiStudyPlannerEnabled = false;
        draft.weeklyStudyDays = 6;

        // The empty selection runs on its own copy, because applying changes the draft in place
        // and the second half needs the same starting state. Even without a choice the old exams,
        // schedules and review date go, and the planner is switched back on.
        OnboardingDraft cleared = draft;
        cleared.applyStudyOptionSelections({}, clock.now(), utc);
        EXPECT_EQ(cleared.studyTrack, std::nullopt);
        EXPECT_TRUE(cleared.upcomingExams().isEmpty() && cleared.courseSchedules.isEmpty());
        EXPECT_EQ(cleared.reviewStartDate, std::nullopt);
        EXPECT_FALSE(cleared.reviewStartDateIsSuggested);
        EXPECT_TRUE(cleared.aiStudyPlannerEnabled);

        draft.applyStudyOptionSelections(chosen({option("a"), option("b")}), clock.now(), utc);
        EXPECT_EQ(draft.firstUploadedSetId(), std::nullopt);
        EXPECT_EQ(draft.currentFocus, std::nullopt);
        EXPECT_EQ(draft.inferredCurriculumId, std::nullopt);
        EXPECT_FALSE(draft.noMaterialsYet || draft.readingScheduleConfirmed || draft.pureLearningMode);
        EXPECT_TRUE(draft.materialFileNames.isEmpty() && draft.courseSchedules.isEmpty());
        // Two selections still make one professional exam track. Its type comes from the first of
        // them, so the order of the list matters.
        EXPECT_EQ(draft.studyTrack, OnboardingStudyTrack::professional_exam);
        EXPECT_EQ(draft.professionalExamType, "A subject");
        // The number of study days is not tied to a way of starting, and the 6 set above survives.
        EXPECT_EQ(draft.weeklyStudyDays, 6);
        ASSERT_EQ(draft.upcomingExams().size(), 1);
        EXPECT_EQ(draft.primaryExamDate(), goal);
        EXPECT_TRUE(draft.reviewStartDateIsSuggested);
        // The manual review date of 1 May is replaced by a suggestion worked out from the new
        // goal, so it is compared with the shared function and not with a fixed day.
        EXPECT_EQ(draft.reviewStartDate, suggestReviewStartDate(QString::fromLatin1(goal), clock.now(), utc));
    }
}

TEST(OnboardingStudyOptions, AnswersComeFromTheSelections)
{
    OnboardingDraft draft;
    OnboardingStudyOption alpha = option("a", std::nullopt, true);
    alpha.subjectName = "Alpha";
    OnboardingStudyOption beta = option("b", std::nullopt, true);
    beta.subjectName = "Beta";
    draft.studyOptionSelections = chosen({alpha, beta});
    // Only the first exam supplies a date to the answers. The second, on 1 June, must not show up
    // in them.
    draft.setUpcomingExams({{"Primary exam or mastery goal", "2026-05-04"}, {"Other", "2026-06-01"}}, QDateTime(QDate(2026, 1, 5), QTime(12, 0), utc), utc);
    draft.reviewStartDate = "2026-04-01";
    draft.targetStudyHoursPerDay = 0;
    draft.major = "ignored";

    OnboardingAnswers answers = draft.makeAnswers(QDateTime(QDate(2026, 1, 5), QTime(12, 0), utc), utc);
    // Once options are selected, makeAnswers gives the same result as studyOptionAnswers, so the
    // major set above is not passed on.
    EXPECT_EQ(answers, draft.studyOptionAnswers(utc));
    EXPECT_EQ(answers.studyOptionIds, (QList<QString>{"a", "b"}));
    EXPECT_EQ(answers.professionalExamType, "Alpha");
    EXPECT_EQ(answers.major, std::nullopt);
    EXPECT_EQ(answers.reviewStartDate, "2026-04-01");
    // The single goal date is repeated for each option, and the title is built from the subject
    // name, as in "Beta: Exam".
    EXPECT_EQ(answers.upcomingExams, (QList<OnboardingExam>{{"Alpha: Exam", "2026-05-04"}, {"Beta: Exam", "2026-05-04"}}));
    ASSERT_EQ(answers.courseSchedules.size(), 2);
    EXPECT_EQ(answers.courseSchedules[1].subjectName, "Beta");
    EXPECT_EQ(answers.courseSchedules[1].source, "manual");
    // The deadline id is derived from the option id, "b" plus "-exam". Calling value(0) yields a
    // default deadline if the list is empty, so the check fails instead of reading past the end.
    EXPECT_EQ(answers.courseSchedules[1].deadlines.value(0).id, "b-exam");
    EXPECT_EQ(answers.courseSchedules[1].deadlines.value(0).title, "Exam");
    EXPECT_EQ(answers.courseSchedules[1].deadlines.value(0).date, "2026-05-04");
    EXPECT_EQ(answers.studyBudget, std::nullopt) << "every option is exam-only";
    EXPECT_EQ(answers.weeklyStudyDays, std::nullopt);

    // One option that is not marked exam-only is enough to bring back the study budget and the
    // weekly days.
    draft.studyOptionSelections[1].option.examOnly = std::nullopt;
    draft.reviewStartDateIsSuggested = true;
    draft.setUpcomingExams({}, QDateTime(QDate(2026, 1, 5), QTime(12, 0), utc), utc);
    answers = draft.studyOptionAnswers(utc);
    // Zero hours is a real answer and gives a budget of 0, not a missing one.
    EXPECT_EQ(answers.studyBudget, OnboardingStudyBudget{0});
    EXPECT_EQ(answers.targetStudyHoursPerDay, 0.0);
    EXPECT_EQ(answers.weeklyStudyDays, 5);
    EXPECT_EQ(answers.reviewStartDate, std::nullopt);
    // Without an exam date there is nothing to build exams or schedules from, yet the option ids
    // are still sent.
    EXPECT_TRUE(answers.upcomingExams.isEmpty() && answers.courseSchedules.isEmpty());
    EXPECT_EQ(answers.studyOptionIds, (QList<QString>{"a", "b"}));
}
