/*
 * Tests the plain functions behind the book map and the focus pace line: grouping of sections,
 * today's sections, state and page texts, the input for the map, date limits for holds, notes and
 * pace wording. They are called directly on values from the shared fixtures, without a repository
 * or an event loop. Most tests pack several rules into one input or a table of cases, so changing
 * one value can touch more than one expectation. The date range and pace tests fix the study day
 * at 2026-03-02, so their results don't depend on the day they run.
 */
#include "BookMapFixtures.h"
#include "SorvelFeaturePlan/BookMap/SectionDateRange.h"
#include "SorvelFeaturePlan/BookMap/SectionMapGroups.h"
#include "SorvelFeaturePlan/BookMap/SectionMapView.h"
#include "SorvelFeaturePlan/Focus/FocusPace.h"
#include "SorvelFeaturePlan/Focus/FocusMapDecor.h"

#include <gtest/gtest.h>

namespace sorvel {
namespace {

using namespace sorvel::testing;

// Sections with a sequence number come first, in that order, and the others follow by page. s1
// starts on page 30 and s2 on page 20, yet s1 leads because its sequence is 1.
TEST(SectionMapGroupsTest, GroupsSortUnitsTitleFilesAndSetBankSectionsApart)
{
    CoverageUnit second = unitOf("s2", 20, 21);
    second.unitSequence = 2;
    CoverageUnit page9 = unitOf("p9", 9, 9);
    CoverageUnit first = unitOf("s1", 30, 31);
    first.unitSequence = 1;
    CoverageUnit page4 = unitOf("p4", 4, 4);
    CoverageUnit page4b = unitOf("p4b", 4, 5);
    const QList<SectionMapGroup> groups = SectionMapGroup::groups(
        {fileOf("a", {second, page9, first, page4, page4b, bankUnitOf("q", 1, 1)}, "src-a"), fileOf("empty", {}),
         [] {
             // Two edge cases in one file: it holds only a bank section, which still makes a group
             // but one without tiles, and its title is blank, which gives the fallback title
             // "Document".
             CoverageUnitsFile blank = fileOf("b", {bankUnitOf("q2", 0, 0)});
             blank.fileTitle = QStringLiteral("   ");
             return blank;
         }()},
        {{"a", "  Cardio notes.PDF "}});
    ASSERT_EQ(groups.size(), 2); // a file without units gives no group
    // The name given for hash "a" wins over the file's own title "File a". It is trimmed and loses
    // its ending whatever the case of its letters.
    EXPECT_EQ(groups[0].title, "Cardio notes");
    EXPECT_EQ(idsOf(groups[0].tiles), (QStringList{"s1", "s2", "p4", "p4b", "p9"}));
    EXPECT_EQ(idsOf(groups[0].bankUnits), QStringList{"q"});
    EXPECT_EQ(groups[0].sourceId, "src-a");
    EXPECT_EQ(groups[1].title, "Document");
    EXPECT_TRUE(groups[1].tiles.isEmpty());
}

TEST(SectionMapGroupsTest, CleanFileNameDropsOnlyShortLetterEndings)
{
    // An ending goes only if it is short and has a letter in it. "mp4" is dropped, but "12" stays,
    // so that "chapter.12" keeps its number, and the six letters of "backup" are too many. The
    // last name ends in five accented letters, which are ten code points but count as five
    // characters and so are dropped. A blank name gives no value at all.
    const struct {
        const char* name;
        bool strip;
        std::optional<QString> expected;
    } cases[] = {
        {"  notes.pdf ", true, "notes"},      {"notes.pdf", false, "notes.pdf"}, {"chapter.12", true, "chapter.12"},
        {".hidden", true, ".hidden"},         {"book.backup", true, "book.backup"}, {"scan.mp4", true, "scan"},
        {"   ", true, std::nullopt},
        // The ending is counted and classed in whole characters.
        {"notes.\U0001D429\U0001D41D\U0001D41F", true, "notes"}, {"notes.pd\u0301f", true, "notes"},
        {"notes.\U0001F600", true, "notes.\U0001F600"},         {"notes.a\u0301b\u0301c\u0301d\u0301e\u0301", true, "notes"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SectionMapGroup::cleanFileName(QString::fromUtf8(c.name), c.strip), c.expected) << c.name;
    EXPECT_EQ(SectionMapGroup::cleanFileName(std::nullopt, true), std::nullopt);
}

// A reading counts only if it covers exactly one section, a quiz only if its launcher generates
// it, and then with all its sections. Tasks that are done or skipped drop out. Of the sections a
// to h this leaves c from the reading, and d and e from the generated quiz.
TEST(SectionMapGroupsTest, TodaysSectionsComeFromSingleSectionReadingsAndGeneratedQuizzes)
{
    const QList<SubjectPlanTask> tasks{
        taskOf("read-two", PlanTaskKindCase::read_section, {"a", "b"}),
        taskOf("read-c", PlanTaskKindCase::read_section, {"c"}),
        taskOf("quiz-de", PlanTaskKindCase::understanding_check, {"d", "e"}, PlanTaskStatusCase::todo, "generate_quiz"),
        taskOf("quiz-plain", PlanTaskKindCase::quiz, {"f"}),
        taskOf("read-done", PlanTaskKindCase::read_section, {"g"}, PlanTaskStatusCase::done),
        taskOf("quiz-skipped", PlanTaskKindCase::quiz, {"h"}, PlanTaskStatusCase::skipped, "generate_quiz"),
    };
    EXPECT_EQ(todayUnitIdsForTasks(tasks), (QSet<QString>{"c", "d", "e"}));
    EXPECT_EQ(readTaskForUnit("c", tasks)->id, "read-c");
    // Section a does have a reading, but one shared with b, and such a task is not the reading of
    // either section.
    EXPECT_FALSE(readTaskForUnit("a", tasks));
    EXPECT_EQ(quizTaskForUnit("e", tasks)->id, "quiz-de");
    EXPECT_FALSE(quizTaskForUnit("f", tasks));
    EXPECT_FALSE(readTaskForUnit("g", tasks));

    // This task names no coverage units, so its one section has to come from the read slice.
    SubjectPlanTask slice = taskOf("slice", PlanTaskKindCase::read_section, {});
    slice.readSlice = PlanTaskReadSlice{};
    slice.readSlice->unitId = QStringLiteral("z");
    EXPECT_EQ(taskUnitIds(slice), QSet<QString>{"z"});
}

TEST(SectionMapGroupsTest, StateTextHoldsComeFirstThenMapStateThenStatus)
{
    const QTimeZone zone = berlin();
    // The held unit is also solid, so the case shows that a hold hides the map state and doesn't
    // just fill in for a missing one.
    auto held = [](std::optional<QString> until, CoverageUnitHoldKind kind) {
        CoverageUnit unit = unitOf("u", 0, 0, CoverageMapState::solid);
        unit.held = CoverageUnitHold{kind, std::move(until)};
        return unit;
    };
    // A hold without an end reads as suspended, and an end that isn't a date is shown as it
    // stands. A known map state beats the status, so new_ with read gives "New". The state unknown
    // counts as none and lets the status speak, so completed gives "Checked". A section that was
    // only started still reads "New".
    const struct {
        CoverageUnit unit;
        const char* expected;
    } cases[] = {
        {held(std::nullopt, CoverageUnitHoldKind::buried), "Suspended"},
        {held(QStringLiteral("2026-13-45x"), CoverageUnitHoldKind::buried), "Held until 2026-13-45x"},
        {unitOf("u", 0, 0, CoverageMapState::new_, CoverageUnitStatus::read), "New"},
        {unitOf("u", 0, 0, CoverageMapState::unknown, CoverageUnitStatus::completed), "Checked"},
        {unitOf("u", 0, 0, std::nullopt, CoverageUnitStatus::started), "New"},
        {unitOf("u", 0, 0, std::nullopt, CoverageUnitStatus::read), "Read"},
        {unitOf("u", 0, 0, CoverageMapState::solid), "Solid"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sectionStateText(c.unit, zone), QString::fromUtf8(c.expected)) << c.expected;
    // Only the beginning is compared, which leaves the wording of the day itself open.
    EXPECT_TRUE(sectionStateText(held(QStringLiteral("2026-03-12"), CoverageUnitHoldKind::buried), zone)
                    .startsWith("Held until "));
    EXPECT_EQ(sectionStateLine(unitOf("u", 0, 0, CoverageMapState::solid), zone, true), "Solid · due for review");
}

TEST(SectionMapGroupsTest, PageLabelsIndicesAndSheetMinutes)
{
    // Labels count pages from 1 and indices from 0. A negative start is cut to the first page, so
    // -2 to 1 gives "pp. 1–2" and the indices 0 and 1. When the end lies before the start, the
    // label names the start page and the index list holds the end page.
    const struct {
        qint64 start, end;
        const char* label;
        QList<qint64> pages;
    } cases[] = {
        {0, 0, "p. 1", {0}},
        {4, 7, "pp. 5–8", {4, 5, 6, 7}},
        {5, 2, "p. 6", {2}},
        {-2, 1, "pp. 1–2", {0, 1}},
        {12, 14, "pp. 13–15", {12, 13, 14}},
    };
    for (const auto& c : cases) {
        const CoverageUnit unit = unitOf("u", c.start, c.end);
        EXPECT_EQ(sectionPageLabel(unit), QString::fromUtf8(c.label)) << c.start;
        EXPECT_EQ(sectionPageIndices(unit), c.pages) << c.start;
    }
    // Minutes are rounded to the nearest whole number but never shown below 1: 0.4 gives 1, 2.5
    // gives 3 and 12.49 gives 12. An estimate that is not a number also shows as 1.
    for (const auto& [minutes, shown] : {std::pair{0.4, "1"}, {2.5, "3"}, {12.49, "12"}, {std::nan(""), "1"}}) {
        CoverageUnit unit = unitOf("u", 0, 0);
        unit.estimatedMinutes = minutes;
        EXPECT_EQ(SectionMapSheet::pagesAndTime(unit), QStringLiteral("p. 1 · ~%1 min").arg(shown)) << minutes;
    }
}

TEST(SectionMapGroupsTest, BookMapInputForSubjectTakesContentsCountsTitlesAndExclusions)
{
    SetFile withLook;
    withLook.id = QStringLiteral("a");
    withLook.fileName = QStringLiteral(" Anatomy.pdf ");
    withLook.pageCount = 80;
    // A first look with nothing in it: it is present, but its contents list is empty. The second
    // file has no first look at all.
    withLook.firstLook = SetFileFirstLook{};
    withLook.plannerParticipation = QStringLiteral("excluded");
    SetFile bare;
    bare.id = QStringLiteral("b");
    bare.fileName = QStringLiteral("Physio.pdf");
    bare.pageCount = 10;
    const BookMapInput input = bookMapInputForSubject({fileOf("a", {unitOf("u", 0, 1)}), fileOf("c", {})}, {withLook, bare},
                                                      {taskOf("r", PlanTaskKindCase::read_section, {"u"})}, {"u"}, true);
    EXPECT_EQ(input.files.size(), 2); // files without units stay in the input
    EXPECT_TRUE(input.contents.isEmpty()); // an empty contents list of a ready file is left out
    // File b has 10 pages but no first look, and its count doesn't come through, while its title
    // does.
    EXPECT_EQ(input.pageCounts, (QMap<QString, qint64>{{"a", 80}}));
    EXPECT_EQ(input.titles, (QMap<QString, QString>{{"a", "Anatomy"}, {"b", "Physio"}}));
    // The file's id serves as the hash here, which is how an exclusion set on the file reaches the
    // map.
    EXPECT_EQ(input.excludedFileHashes, QSet<QString>{"a"});
    EXPECT_EQ(input.todayUnitIds, QSet<QString>{"u"});
    EXPECT_TRUE(input.plannerOn);

    const BookMap map = BookMapModel::build(input);
    // Building the map drops file c, which has no units, although the input still held it.
    ASSERT_EQ(map.files.size(), 1);
    EXPECT_FALSE(plannerOnForFile(map, "a")); // excluded from the plan
    // A hash the map doesn't know counts as off, even with the planner on for the whole input.
    EXPECT_FALSE(plannerOnForFile(map, "missing"));
}

TEST(SectionDateRangeTest, BoundsFirstDayAndCapAsTheCalendarAllows)
{
    // Study day Monday 2026-03-02 in Berlin.
    auto targetWith = [](std::optional<QString> review, std::optional<QString> exam, std::optional<QString> rowFinish,
                         std::optional<QString> rowBury, std::optional<QString> fileFinish = std::nullopt) {
        // The schedule row covers pages 3 to 5, exactly like the unit, so its dates are the
        // section's own. The file's finish-by sits on the source and the review start and exam on
        // the calendar, so each case can set one limit by itself.
        SectionHoldTarget target;
        target.unit = unitOf("u", 3, 5);
        target.source.id = QStringLiteral("src");
        target.source.finishBy = std::move(fileFinish);
        target.source.sectionSchedule.served = true;
        target.source.sectionSchedule.value = {SectionScheduleRow{3, 5, rowFinish, rowBury, std::nullopt}};
        target.calendar = SetFileStudyCalendar{berlin(), QStringLiteral("2026-03-02"), std::move(exam), std::move(review)};
        return target;
    };
    // 10:00 UTC is 11:00 in Berlin, so the clock and the study day agree on 2 March.
    const QDateTime now(QDate(2026, 3, 2), QTime(10, 0), QTimeZone::utc());
    // A bury can start on 3 March, the day after the study day, and first offers 9 March, a week
    // on. The nearest limit ahead ends the range and pulls the first day back with it: a finish-by
    // on 6 March makes both 6 March. With no limit the range runs to the end of 9999. A finish-by
    // starts on the bury day or, without one, on the study day. A stored finish-by beyond the exam
    // is moved back to it, here from 1 May to 1 April. Only a review start that sets the upper end
    // counts as the cap.
    const struct {
        const char* name;
        SectionDatePick pick;
        SectionHoldTarget target;
        QDate lower, upper, first;
        bool capped;
    } cases[] = {
        {"review start caps a bury", SectionDatePick::bury, targetWith("2026-03-16", "2026-04-01", {}, {}),
         QDate(2026, 3, 3), QDate(2026, 3, 16), QDate(2026, 3, 9), true},
        {"own finish-by before review start ends it", SectionDatePick::bury,
         targetWith("2026-03-16", std::nullopt, "2026-03-06", {}), QDate(2026, 3, 3), QDate(2026, 3, 6),
         QDate(2026, 3, 6), false},
        {"a past file finish-by does not limit", SectionDatePick::bury,
         targetWith(std::nullopt, std::nullopt, {}, {}, "2026-02-20"), QDate(2026, 3, 3), QDate(9999, 12, 31),
         QDate(2026, 3, 9), false},
        {"review start on the study day gives way to the exam", SectionDatePick::bury,
         targetWith("2026-03-02", "2026-03-20", {}, {}), QDate(2026, 3, 3), QDate(2026, 3, 20), QDate(2026, 3, 9), false},
        {"an empty range is the single lower day", SectionDatePick::bury, targetWith(std::nullopt, "2026-02-27", {}, {}),
         QDate(2026, 3, 3), QDate(2026, 3, 3), QDate(2026, 3, 3), false},
        {"finish-by after a bury starts on the bury day", SectionDatePick::finishBy,
         targetWith(std::nullopt, "2026-04-01", {}, "2026-03-13"), QDate(2026, 3, 13), QDate(2026, 4, 1),
         QDate(2026, 3, 13), false},
        {"finish-by without a bury starts today", SectionDatePick::finishBy,
         targetWith(std::nullopt, "2026-04-01", "2026-05-01", {}), QDate(2026, 3, 2), QDate(2026, 4, 1),
         QDate(2026, 4, 1), false},
    };
    for (const auto& c : cases) {
        const SectionDateRange range = SectionDateRange::make(c.pick, c.target, now);
        EXPECT_EQ(range.lower, c.lower) << c.name;
        EXPECT_EQ(range.upper, c.upper) << c.name;
        EXPECT_EQ(range.firstDay, c.first) << c.name;
        EXPECT_EQ(range.cappedByReviewStart, c.capped) << c.name;
    }
    EXPECT_EQ(SectionDateRange::dayKey(QDate(2026, 3, 5)), "2026-03-05");
}

TEST(SectionMapDecorTest, NotesPreferTheSectionsOwnDoneByThenTheFileThenTheForecast)
{
    // This section has a date of its own, 10 March, which wins over the file's 20 March. The
    // opening words tell the two apart: "Done by" for a forecast, "Finish by" for the file's date.
    CoverageUnit own = unitOf("own", 0, 1);
    own.doneBy = CoverageDoneBy{QStringLiteral("2026-03-10"), CoverageDoneByBasis::forecast};
    CoverageUnit fromFile = unitOf("file", 2, 3);
    // Already read, so it gets no note even though both a forecast and the file's date are at
    // hand. The bank section below goes without one in the same way.
    CoverageUnit read = unitOf("read", 4, 5, CoverageMapState::read);
    read.forecastDate = QStringLiteral("2026-03-11");
    // The map state unknown doesn't count as read, so the file's date still applies to this
    // section.
    CoverageUnit startedUnknown = unitOf("started", 6, 7, CoverageMapState::unknown, CoverageUnitStatus::started);
    CoverageUnit bank = bankUnitOf("bank", 8, 9);
    bank.forecastDate = QStringLiteral("2026-03-11");
    CoverageUnit forecastOnly = unitOf("forecast", 0, 0);
    forecastOnly.forecastDate = QStringLiteral("2026-03-12");

    StudyFocuses focuses;
    // Only file a has a finish date. File b has none, which leaves the forecast as the last source
    // for its section.
    focuses.sources = {StudyFocusSource{"src-a", QStringLiteral("a"), QStringLiteral("2026-03-20"), std::nullopt}};
    const SectionMapDecor decor = makeSectionMapDecor(
        {fileOf("a", {own, fromFile, read, startedUnknown, bank}), fileOf("b", {forecastOnly})}, focuses, QTimeZone::utc());
    EXPECT_TRUE(decor.sectionNotes.value("own").startsWith("Done by ")) << decor.sectionNotes.value("own").toStdString();
    EXPECT_TRUE(decor.sectionNotes.value("file").startsWith("Finish by "));
    EXPECT_TRUE(decor.sectionNotes.value("started").startsWith("Finish by "));
    EXPECT_FALSE(decor.sectionNotes.contains("read"));
    EXPECT_FALSE(decor.sectionNotes.contains("bank"));
    EXPECT_TRUE(decor.sectionNotes.value("forecast").startsWith("Done by "));
    EXPECT_TRUE(decor.due.isEmpty());
    EXPECT_FALSE(decor.actions);
}

TEST(FocusPaceTest, PartsLineAndSpokenFormFollowTheFocusesAndTheirForecasts)
{
    const FocusCalendar calendar{QStringLiteral("2026-03-02"), std::nullopt, QTimeZone::utc()};
    StudyFocus first{"f1", "Cardio", std::nullopt, StudyFocusOrder::book, {}, StudyFocusOrigin::user, {}};
    StudyFocus second{"f2", "Renal <b>& co</b>", QStringLiteral("2026-03-05"), StudyFocusOrder::book, {},
                      StudyFocusOrigin::user, {}};
    SubjectPlanSnapshot::CoverageProjection projection;
    SubjectPlanSnapshot::FocusMilestone late;
    // Only the second focus gets a milestone. The first has no forecast and therefore no part in
    // the line, although it comes first in the list.
    late.focusId = QStringLiteral("f2");
    late.finishByStatus = PlanFinishByStatus::overdue;
    // Day names work only within six days. The 8th is the coming Sunday, but the 9th is a Monday
    // like the study day itself, so "Mon" could be taken for today.
    late.projectedFinishDate = QStringLiteral("2026-03-08"); // six days on: a weekday
    projection.focusMilestones = QList<SubjectPlanSnapshot::FocusMilestone>{late};
    projection.restMilestone = SubjectPlanSnapshot::RestMilestone{QStringLiteral("2026-03-09"), 0}; // seven: month and day

    const QList<FocusPacePart> parts = FocusPace::paceParts({first, second}, projection, calendar);
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0], (FocusPacePart{"f2", "Renal <b>& co</b> by Sun", true}));
    EXPECT_EQ(parts[1], (FocusPacePart{"rest", "everything else by Mar 9", false}));
    // This line is rich text, so the focus title is escaped; otherwise its <b> would act as
    // markup. The color marks the late part.
    EXPECT_EQ(FocusPace::paceLine(parts, "#c00"),
              "At this pace: <span style=\"color:#c00; font-weight:600\">Renal &lt;b&gt;&amp; co&lt;/b&gt; by Sun</span>; "
              "everything else by Mar 9");
    // The spoken form is plain text: the title stays as typed, and the words "running late" stand
    // in for the color.
    EXPECT_EQ(FocusPace::spokenPace(parts), "At this pace: Renal <b>& co</b> by Sun, running late; everything else by Mar 9");
    // No parts means no line at all, not a lead-in with nothing after it.
    EXPECT_EQ(FocusPace::paceLine({}, "#c00"), std::nullopt);
    EXPECT_EQ(FocusPace::chipText(first, calendar), "Cardio");
    EXPECT_EQ(FocusPace::chipText(second, calendar), "Renal <b>& co</b> · finish by Thu");
}

} // namespace
} // namespace sorvel
