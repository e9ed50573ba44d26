// One goal kept in step across the track's text, the primary exam and the first schedule, and the
// text and date-key helpers behind it.
#include "SorvelDomain/Onboarding/OnboardingDraft.h"
#include "SorvelDomain/Onboarding/OnboardingDraftGoals.h"

#include <gtest/gtest.h>

using namespace sorvel;

namespace onboarding_draft_goals_tests {

namespace {

// The helpers take the current moment as an argument, so this fixed noon makes 2026-01-05 "today"
// for the expected dates below.
const QDateTime now(QDate(2026, 1, 5), QTime(12, 0), QTimeZone::utc());
const QTimeZone utc = QTimeZone::utc();

// Renders each exam as label@date, so that one comparison checks count, order, text and date
// together.
QStringList labels(const OnboardingDraft& draft)
{
    QStringList out;
    for (const OnboardingExam& exam : draft.upcomingExams())
        out.append(exam.label + "@" + exam.examDate);
    return out;
}

} // namespace

TEST(OnboardingDraftGoals, SwitchingTracksRemembersWhatWasTyped)
{
    OnboardingDraft draft;
    // Starts at false so that the later check can show track selection turning it on.
    draft.aiStudyPlannerEnabled = false;
    draft.selectStudyTrack(OnboardingStudyTrack::course_or_degree);
    draft.major = "Biology";
    // Leaving a track stores its text under that track and clears the field. Coming back restores
    // it, as the second return to course_or_degree shows for "Biology".
    draft.selectStudyTrack(OnboardingStudyTrack::professional_exam);
    EXPECT_EQ(draft.typedStudyGoals.value(OnboardingStudyTrack::course_or_degree), "Biology");
    EXPECT_EQ(draft.major, std::nullopt);
    EXPECT_TRUE(draft.aiStudyPlannerEnabled);
    draft.professionalExamType = "MCAT";
    // Belongs to the exam track alone, so it must be gone after the switch back.
    draft.publicCurriculumVertical = "medicine";
    draft.selectStudyTrack(OnboardingStudyTrack::course_or_degree);
    EXPECT_EQ(draft.major, "Biology");
    EXPECT_EQ(draft.professionalExamType, std::nullopt);
    EXPECT_EQ(draft.publicCurriculumVertical, std::nullopt);
    EXPECT_EQ(draft.typedStudyGoals.value(OnboardingStudyTrack::professional_exam), "MCAT");

    // With nothing typed, the materials suggest the goal.
    OnboardingDraft fromFiles;
    // One file names an exam and the other a subject, so the exam track and the open track each
    // find a different suggestion.
    OnboardingMaterialFile file;
    file.examName = "NCLEX";
    OnboardingMaterialFile second;
    second.extractedSubject = "Pharmacology";
    fromFiles.setMaterialBatch({file, second});
    // The batch has to be set first, since this call reads the exam name from it. It picks a track
    // only while none is chosen, which is why the repeat further down changes nothing.
    fromFiles.adoptExamTrackFromMaterials();
    EXPECT_EQ(fromFiles.professionalExamType, "NCLEX");
    fromFiles.selectStudyTrack(OnboardingStudyTrack::other);
    EXPECT_EQ(fromFiles.learningGoal, "Pharmacology");
    fromFiles.adoptExamTrackFromMaterials();
    EXPECT_EQ(fromFiles.studyTrack, OnboardingStudyTrack::other) << "a chosen track stays";
}

TEST(OnboardingDraftGoals, TrackGoalTextIsTrimmedAndBounded)
{
    OnboardingDraft draft;
    draft.studyTrack = OnboardingStudyTrack::course_or_degree;
    // A text of 101 units gives no goal at all, unlike cleanedText, which would cut it to 100.
    const std::pair<QString, std::optional<QString>> cases[] = {
        {QString(101, u'x'), std::nullopt}, {QString(100, u'x'), QString(100, u'x')},
        {"  Calculus  ", "Calculus"},      {" \n", std::nullopt}};
    for (const auto& [typed, text] : cases) {
        draft.major = typed;
        EXPECT_EQ(draft.trackGoalText(), text) << typed.size();
    }
}

TEST(OnboardingDraftGoals, ThePrimaryGoalStaysFirstAndSingle)
{
    OnboardingDraft draft;
    // The second exam carries the label form of a primary goal, so the sync replaces it instead of
    // keeping it beside the new one.
    draft.setUpcomingExams({{"Midterm", "2026-02-01"}, {"Bio: Exam or mastery goal", "2026-05-01"}}, now, utc);
    draft.courseSchedules = {OnboardingSubjectSchedule::manual("Bio", {}), OnboardingSubjectSchedule::manual("Chem", {})};
    // An older goal date that the sync must clear, or two dates would compete.
    draft.identityGoalDate = "2026-04-01";
    draft.syncPrimaryGoal("2026-06-01", now, utc);
    // Syncing again with another date must move the goal, not add one: a single exam and a single
    // deadline remain, both on the 15th.
    draft.syncPrimaryGoal("2026-06-15", now, utc);
    // The primary goal goes first whatever its date; Midterm falls earlier but follows it.
    EXPECT_EQ(labels(draft), (QStringList{"Primary exam or mastery goal@2026-06-15", "Midterm@2026-02-01"}));
    EXPECT_EQ(draft.identityGoalDate, std::nullopt);
    ASSERT_EQ(draft.courseSchedules[0].deadlines.size(), 1);
    EXPECT_EQ(draft.courseSchedules[0].deadlines[0].id, "ios-onboarding-primary-goal");
    EXPECT_EQ(draft.courseSchedules[0].deadlines[0].title, "Bio exam or mastery goal");
    EXPECT_EQ(draft.courseSchedules[0].deadlines[0].date, "2026-06-15");
    EXPECT_TRUE(draft.courseSchedules[1].deadlines.isEmpty());
    EXPECT_EQ(draft.reviewStartDate, std::nullopt) << "only study-option drafts get a review start";

    // With materials the label names the subject, within 120 units.
    OnboardingMaterialFile file;
    // Even a file without a subject changes the wording, from "Primary exam or mastery goal" to
    // "This content: ...".
    draft.setMaterialBatch({file});
    draft.courseSchedules.clear();
    draft.syncPrimaryGoal("2026-06-15", now, utc);
    EXPECT_EQ(draft.upcomingExams().first().label, "This content: Exam or mastery goal");
    file.extractedSubject = QString(150, u'y');
    draft.setMaterialBatch({file});
    draft.syncPrimaryGoal("2026-06-15", now, utc);
    // The ending takes 22 units, which leaves 98 of the 120 for the subject. The subject is cut,
    // never the ending.
    EXPECT_EQ(draft.upcomingExams().first().label, QString(98, u'y') + ": Exam or mastery goal");
    // Still the goal and Midterm: a goal written under an earlier label is recognised and replaced
    // when the label changes.
    EXPECT_EQ(labels(draft).size(), 2);
    EXPECT_EQ(primaryGoalLabel(QString(97, u'z') + " \U0001F600"), QString(97, u'z') + ": Exam or mastery goal")
        << "a character that does not fit whole is left out, then the space";
}

TEST(OnboardingDraftGoals, StartingWithoutMaterialsSetsAGoalSixWeeksAhead)
{
    OnboardingDraft draft;
    draft.setFirstUploadedSetId("s1");
    draft.currentFocus = OnboardingCurrentFocusAnswer::skip();
    OnboardingMaterialFile file;
    draft.setMaterialBatch({file});
    // Set again after the batch, so that the empty focus checked below can only be the work of
    // startWithoutMaterials.
    draft.currentFocus = OnboardingCurrentFocusAnswer::skip();
    draft.materialFileNames = {"a.pdf"};
    draft.inferredCurriculumId = "c1";
    draft.pureLearningMode = true;
    draft.startWithoutMaterials(now, utc);
    EXPECT_EQ(draft.currentFocus, std::nullopt);
    // The batch itself is kept; the file names and the inferred curriculum are what get cleared.
    EXPECT_EQ(draft.materialBatch().size(), 1);
    EXPECT_TRUE(draft.materialFileNames.isEmpty());
    EXPECT_EQ(draft.inferredCurriculumId, std::nullopt);
    EXPECT_EQ(draft.studyTrack, OnboardingStudyTrack::professional_exam);
    EXPECT_TRUE(draft.noMaterialsYet && draft.readingScheduleConfirmed && !draft.pureLearningMode);
    EXPECT_EQ(draft.primaryExamDate(), "2026-02-16");
    EXPECT_EQ(draft.reviewStartDate, "2026-02-07") << "nine days ahead of the goal: a fifth of 42, rounded up";
    EXPECT_TRUE(draft.reviewStartDateIsSuggested);
}

TEST(OnboardingDraftGoals, DateKeys)
{
    // An empty second text means the key must not parse. A short day or an extra leading zero is
    // accepted and normalised, but stray dashes, an empty part or a leading space are not.
    // Impossible days fail rather than roll over, so 2023-02-29 does not become 1 March.
    const std::pair<const char*, const char*> keys[] = {
        {"2024-02-29", "2024-02-29"}, {"2023-02-29", ""}, {"2025-01-01-", ""}, {"2025--01", ""},
        {"2025-01-1", "2025-01-01"}, {" 2025-01-01", ""},  {"02025-06-04", "2025-06-04"}, {"2025-13-01", ""},
        {"", ""},
    };
    for (const auto& [key, read] : keys) {
        const auto date = parseDateKey(QString::fromLatin1(key), utc);
        EXPECT_EQ(date ? formatDateKey(*date, utc) : QString(), read) << key;
    }
    EXPECT_EQ(parseDateKey(std::nullopt, utc), std::nullopt);

    // Half past eleven at night in UTC is 08:30 the next day in Tokyo, so the same moment has two
    // date keys.
    const QDateTime moment(QDate(2025, 3, 5), QTime(23, 30), utc);
    EXPECT_EQ(formatDateKey(moment, utc), "2025-03-05");
    EXPECT_EQ(formatDateKey(moment, QTimeZone("Asia/Tokyo")), "2025-03-06");

    EXPECT_TRUE(dateKeyIsAfterToday("2026-01-06", now, utc));
    EXPECT_FALSE(dateKeyIsAfterToday("2026-01-05", now, utc));
    EXPECT_FALSE(dateKeyIsAfterToday("", now, utc));
    // The start may fall on the exam day itself, but it must lie after today and not after the
    // exam. An unreadable exam date makes any start invalid.
    EXPECT_TRUE(isReviewStartDateValid("2026-01-06", "2026-01-06", now, utc));
    EXPECT_FALSE(isReviewStartDateValid("2026-01-05", "2026-02-01", now, utc));
    EXPECT_FALSE(isReviewStartDateValid("2026-02-02", "2026-02-01", now, utc));
    EXPECT_FALSE(isReviewStartDateValid("2026-01-10", "soon", now, utc));

    // A fifth of the days ahead, rounded up, never before tomorrow.
    const std::pair<const char*, const char*> suggestions[] = {{"2026-02-04", "2026-01-29"}, {"2026-01-12", "2026-01-10"},
                                                               {"2026-01-08", "2026-01-07"}, {"2026-01-06", "2026-01-06"},
                                                               {"2026-01-05", "2026-01-06"}, {"2025-12-01", "2026-01-06"}};
    // 4 February is 30 days ahead, so the start is 6 days before it; 12 January is 7 days ahead,
    // and 1.4 rounds up to 2. For 6 January the result would be today and is lifted to tomorrow,
    // as it is for exams today or in the past.
    for (const auto& [exam, start] : suggestions)
        EXPECT_EQ(suggestReviewStartDate(QString::fromLatin1(exam), now, utc), start) << exam;
    EXPECT_EQ(suggestReviewStartDate("2026-02-30", now, utc), std::nullopt);
}

TEST(OnboardingDraftGoals, KnownProfessionalExams)
{
    // The text must begin with a known name, in any letter case and after trimming, and the name
    // must end there. A hyphen or space ends it; a further letter or digit does not, so "EAST" and
    // "EA2" are not EA.
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {"  patent bar  ", "Patent Bar"}, {"FAA-8083", "FAA"}, {"EAST", std::nullopt}, {"cfa level 1", "CFA"},
        {"CFAX", std::nullopt},           {"EA2", std::nullopt}, {"", std::nullopt},   {"MCAT", "MCAT"},
        // The next character is judged whole: an astral letter continues the word, an emoji does not,
        // and an accent on the name's last letter makes it another word.
        {"EA\U0001D400", std::nullopt}, {"CFA\U0001F600", "CFA"}, {"EA\u0301ST", std::nullopt}, {"FAA\u00A0exam", "FAA"},
    };
    // The rows hold characters beyond ASCII, so they need UTF-8 decoding; Latin-1 would break each
    // into several wrong characters.
    for (const auto& [typed, exam] : cases)
        EXPECT_EQ(matchKnownProfessionalExam(QString::fromUtf8(typed)), exam) << typed;

    OnboardingDraft draft;
    draft.professionalExamType = "MCAT 2026";
    EXPECT_EQ(draft.knownProfessionalExam(), "MCAT");
    // Clearing the known exam removes the text only if it names one. "State bar exam" is the
    // user's own wording and stays, though choosing CFA does overwrite it.
    draft.setKnownProfessionalExam(std::nullopt);
    EXPECT_EQ(draft.professionalExamType, std::nullopt);
    draft.professionalExamType = "State bar exam";
    draft.setKnownProfessionalExam(std::nullopt);
    EXPECT_EQ(draft.professionalExamType, "State bar exam");
    draft.setKnownProfessionalExam("CFA");
    EXPECT_EQ(draft.professionalExamType, "CFA");
}

TEST(OnboardingDraftGoals, TextHelpers)
{
    EXPECT_EQ(cleanedText(std::nullopt), std::nullopt);
    EXPECT_EQ(cleanedText(" \n "), std::nullopt);
    // Trimming comes before cutting. Cutting first would spend two of the 100 units on the leading
    // spaces and leave 98 letters.
    EXPECT_EQ(cleanedText("  " + QString(120, u'a') + " "), QString(100, u'a'));
    // A flag is one character of four units: it fits whole or not at all.
    const QString flags = QString(98, u'f') + QStringLiteral("\U0001F1EB\U0001F1F7");
    // The text is 102 units long. At 101 three units are left for the flag, which needs four, so
    // the whole flag goes.
    EXPECT_EQ(truncatedToUTF16Length(flags, 101), QString(98, u'f'));
    EXPECT_EQ(truncatedToUTF16Length(flags, 102), flags);
    // Inner runs of white space shrink to one space as well, so differently spaced spellings give
    // the same name.
    EXPECT_EQ(normalizedSubjectName("  Organic \n\t Chemistry  "), "Organic Chemistry");
    EXPECT_EQ(normalizedSubjectName(" \n "), std::nullopt);
    // Every white-space character splits, not only the ASCII ones.
    EXPECT_EQ(normalizedSubjectName("\u2003Organic\u00A0\u3000Chemistry\u2028"), "Organic Chemistry");
    EXPECT_EQ(normalizedSubjectName("\u00A0\u2029"), std::nullopt);
}

}  // namespace onboarding_draft_goals_tests
