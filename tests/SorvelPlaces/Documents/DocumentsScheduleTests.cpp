/*
 * Checks the values behind the documents menus and file schedules without showing a widget: sheet
 * ids, the file menu, schedule rows, status texts, bury presets, date ranges and patches. Much of
 * it is table driven: a case struct holds the inputs and the expected result, and a TEST_P body
 * builds the real value from that row and compares it. Small builders feed the rows and fix the
 * study date at 2026-03-10, so moving that date shifts many of the expected days. The rows share
 * no mutable state, so they can run alone or in any order.
 */
#include "SorvelFeatureGeneration/GenerationFlow/GenerationFlowViewModel.h"
#include "SorvelPlaces/Documents/DocumentsSheet.h"
#include "support/CaseNames.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace sorvel {
namespace {

using Item = DocumentsScheduleItem;
using Generate = DocumentsFileMenu::Generate;

// The study date plays the part of today in the tests that use this calendar. Without arguments
// there is no exam and no review start, so nothing in the calendar limits a bury or a finish-by
// day.
SetFileStudyCalendar scheduleCalendar(std::optional<QString> exam = std::nullopt, std::optional<QString> reviewStart = std::nullopt)
{
    return {.timeZone = QTimeZone("America/Chicago"), .studyDate = "2026-03-10", .examDate = std::move(exam),
            .reviewStartDate = std::move(reviewStart)};
}

// A ready file whose name ends in .pdf. The builders further down change one or two fields of it,
// so a different menu can be traced to that change.
SetFile bookPdf(const QString& id = "f1") { return {.id = id, .fileName = "Book.pdf", .ingestState = SetFileIngestState::ready}; }

// The source id equals the default id of bookPdf(), and the patch tests expect it back. Dates are
// day keys in year-month-day form, and a missing one means the date is not set.
SetFileSchedule schedule(std::optional<QString> finishBy = std::nullopt, std::optional<QString> buriedUntil = std::nullopt,
                         bool suspended = false)
{
    return {.sourceId = "f1", .finishBy = std::move(finishBy), .buriedUntil = std::move(buriedUntil),
            .isSuspended = suspended, .role = "primary_reading"};
}

// An id joins the sheet's case, its parameters and the file id with dots, so two sheets share an
// id only if all of these agree.
TEST(DocumentsSheet, IdsNameTheCaseAndWhatItIsAbout)
{
    const SetFile file = bookPdf("h1");
    EXPECT_EQ(DocumentsSheet::fileSheet(file).id(), "file.h1");
    // The bool is part of the id: the two quiz sheets of the same file differ as
    // generate.quiz.false.h1 and generate.quiz.true.h1.
    EXPECT_EQ(DocumentsSheet::generate(file, GenerationFlowTool::quiz, false).id(), "generate.quiz.false.h1");
    EXPECT_EQ(DocumentsSheet::generate(file, GenerationFlowTool::quiz, true).id(), "generate.quiz.true.h1");
    EXPECT_EQ(DocumentsSheet::generate(file, GenerationFlowTool::flashcards, false).id(), "generate.flashcards.false.h1");
    EXPECT_EQ(DocumentsSheet::generate(file, GenerationFlowTool::studyGuide, false).id(), "generate.studyGuide.false.h1");
    EXPECT_EQ(DocumentsSheet::occlusion(file).id(), "occlusion.h1");
    EXPECT_EQ(DocumentsSheet::scheduleDate(file, DocumentsScheduleDatePick::bury).id(), "scheduleDate.bury.h1");
    EXPECT_EQ(DocumentsSheet::scheduleDate(file, DocumentsScheduleDatePick::finishBy).id(), "scheduleDate.finishBy.h1");
    EXPECT_EQ(DocumentsSheet::sections(file).id(), "sections.h1");
    // Sheets made by kind alone belong to no file, so their id is the bare name with no dot.
    EXPECT_EQ(DocumentsSheet::of(DocumentsSheet::Kind::allSections).id(), "allSections");
    EXPECT_EQ(DocumentsSheet::of(DocumentsSheet::Kind::studyGuide).id(), "studyGuide");
    EXPECT_EQ(DocumentsSheet::of(DocumentsSheet::Kind::savedExhibits).id(), "savedExhibits");
}

// One row: the four inputs of DocumentsFileMenu::make that vary, then the menu expected from them.
// The expected menu is filled by position, so reordering the menu's fields changes what the rows
// mean.
struct MenuCase {
    const char* name;
    SetFile file;
    std::optional<SetFileIngestStatus> status;
    std::optional<SetFileSchedule> schedule;
    bool canOcclude;
    DocumentsFileMenu menu;
};

class FileMenu : public ::testing::TestWithParam<MenuCase> {};

// Sections and asking are switched on for each row, so a false flag in the result comes from the
// file, its status or its schedule and not from a missing callback.
TEST_P(FileMenu, OffersWhatTheFileAllows)
{
    const MenuCase& c = GetParam();
    const auto menu = DocumentsFileMenu::make({.file = c.file, .status = c.status, .schedule = c.schedule,
                                               .calendar = scheduleCalendar(), .canOcclude = c.canOcclude,
                                               .hasSections = true, .hasAskAboutFile = true});
    EXPECT_EQ(menu.generate, c.menu.generate);
    EXPECT_EQ(menu.asks, c.menu.asks);
    EXPECT_EQ(menu.importsQuestions, c.menu.importsQuestions);
    EXPECT_EQ(menu.showsSections, c.menu.showsSections);
    EXPECT_EQ(menu.waits, c.menu.waits);
    EXPECT_EQ(menu.opens, c.menu.opens);
}

// The status can overrule the file: the row without a first look passes a file whose own state is
// ready, yet this status makes the menu wait.
SetFileIngestStatus processing()
{
    SetFileIngestStatus status;
    status.indexState = SetFileIngestState::processing;
    status.label = "Processing";
    return status;
}

// The first look is empty on purpose: its presence is enough for a processing file to open,
// whatever it contains.
SetFile withFirstLook(SetFile file)
{
    file.ingestState = SetFileIngestState::processing;
    file.firstLook = SetFileFirstLook{};
    return file;
}

SetFile failed()
{
    SetFile file = bookPdf();
    file.ingestState = SetFileIngestState::failed;
    return file;
}

// Errata may be asked about but give no generation, question import or sections.
SetFile errata()
{
    SetFile file = bookPdf();
    file.sourceKind = "errata";
    return file;
}

// Only the file name changes, so the lost image occlusion in this row follows from the name not
// being a PDF's.
SetFile notPdf()
{
    SetFile file = bookPdf();
    file.fileName = "Notes.txt";
    return file;
}

// The order counts, because QList compares element by element. The same list is also checked
// against allCases() below.
const QList<Generate> allFour{Generate::quiz, Generate::flashcards, Generate::imageOcclusion, Generate::studyGuide};
const QList<Generate> withoutOcclusion{Generate::quiz, Generate::flashcards, Generate::studyGuide};

// A bury ends on its day: buried until 2026-03-10, which is today, gives the full menu, while
// 2026-03-11 empties it and leaves the file openable. Image occlusion needs more than canOcclude:
// the processing row with a first look passes true and still gets the list without it. Row names
// become test names through the last argument, so they must stay distinct.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileMenu,
    ::testing::Values(
        MenuCase{"ready pdf", bookPdf(), std::nullopt, schedule(), true, {allFour, true, true, true, false, true}},
        MenuCase{"suspended ready pdf", bookPdf(), std::nullopt, schedule(std::nullopt, std::nullopt, true), true,
                 {{}, false, false, false, false, true}},
        MenuCase{"buried until today", bookPdf(), std::nullopt, schedule(std::nullopt, "2026-03-10"), true,
                 {allFour, true, true, true, false, true}},
        MenuCase{"buried until later", bookPdf(), std::nullopt, schedule(std::nullopt, "2026-03-11"), true,
                 {{}, false, false, false, false, true}},
        MenuCase{"processing with a first look", withFirstLook(bookPdf()), processing(), std::nullopt, true,
                 {withoutOcclusion, true, true, true, true, true}},
        MenuCase{"processing without a first look", bookPdf(), processing(), std::nullopt, false,
                 {withoutOcclusion, true, true, true, true, false}},
        MenuCase{"failed", failed(), std::nullopt, std::nullopt, true, {{}, false, false, false, false, true}},
        MenuCase{"errata", errata(), std::nullopt, std::nullopt, true, {{}, true, false, false, false, true}},
        MenuCase{"occlusion on a non pdf", notPdf(), std::nullopt, std::nullopt, true,
                 {withoutOcclusion, true, true, true, false, true}},
        MenuCase{"no occlusion asked", bookPdf(), std::nullopt, std::nullopt, false,
                 {withoutOcclusion, true, true, true, false, true}}),
    testing::CaseName());

// The two callback flags are left out here and count as false. Importing questions does not depend
// on them and stays.
TEST(FileMenu, LeavesOutTheRowsOfMissingCallbacks)
{
    const auto menu = DocumentsFileMenu::make({.file = bookPdf(), .calendar = scheduleCalendar()});
    EXPECT_FALSE(menu.asks);
    EXPECT_FALSE(menu.showsSections);
    EXPECT_TRUE(menu.importsQuestions);
    EXPECT_EQ(DocumentsFileMenu::allCases(), allFour);
}

// The expected rows are an ordered list, so a row in the wrong place fails as a missing one does.
struct ItemsCase {
    const char* name;
    SetFileSchedule schedule;
    bool finishByAvailable;
    bool questionBank;
    QList<Item> items;
};

class ScheduleItems : public ::testing::TestWithParam<ItemsCase> {};

TEST_P(ScheduleItems, FollowTheFilesDates)
{
    SetFile file = bookPdf();
    // Set only when the row asks for it, so the other rows keep the field as the builder left it.
    if (GetParam().questionBank)
        file.isQuestionBank = true;
    EXPECT_EQ(documentsScheduleItems(file, GetParam().schedule, "2026-03-10", GetParam().finishByAvailable),
              GetParam().items);
}

// Suspending swaps bury and suspend for resume; a running bury swaps them for changeDate and
// unbury, and with both, resume takes the place of unbury. A finish-by date brings clearDates even
// when it has passed (2026-03-01), but a bury that ended today (2026-03-10) does not. A question
// bank gets no finish-by row even where the dates are available.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScheduleItems,
    ::testing::Values(
        ItemsCase{"nothing set", schedule(), true, false, {Item::finishBy, Item::bury, Item::suspend}},
        ItemsCase{"finish by only", schedule("2026-04-01"), true, false,
                  {Item::finishBy, Item::bury, Item::suspend, Item::clearDates}},
        ItemsCase{"finish by past", schedule("2026-03-01"), true, false,
                  {Item::finishBy, Item::bury, Item::suspend, Item::clearDates}},
        ItemsCase{"suspended", schedule(std::nullopt, std::nullopt, true), true, false, {Item::finishBy, Item::resume}},
        ItemsCase{"suspended with finish by", schedule("2026-04-01", std::nullopt, true), true, false,
                  {Item::finishBy, Item::resume, Item::clearDates}},
        ItemsCase{"buried", schedule(std::nullopt, "2026-03-12"), true, false,
                  {Item::finishBy, Item::changeDate, Item::unbury, Item::clearDates}},
        ItemsCase{"suspended and buried", schedule(std::nullopt, "2026-03-12", true), true, false,
                  {Item::finishBy, Item::changeDate, Item::resume, Item::clearDates}},
        ItemsCase{"buried until today", schedule(std::nullopt, "2026-03-10"), true, false,
                  {Item::finishBy, Item::bury, Item::suspend}},
        ItemsCase{"no finish by dates", schedule(), false, false, {Item::bury, Item::suspend}},
        ItemsCase{"question bank", schedule(), true, true, {Item::bury, Item::suspend}}),
    testing::CaseName());

// The status names one thing, in this order of precedence: suspended, then a bury still running,
// then a finish-by day not yet past, then nothing.
TEST(DocumentsScheduleTexts, StatusRoleAndDayLabels)
{
    // The expected texts are US English, so the locale is set before the first label is made.
    const testing::DefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    const auto c = scheduleCalendar();
    EXPECT_EQ(documentsScheduleStatus(schedule("2026-04-01", "2026-03-12", true), c), "Suspended");
    EXPECT_EQ(documentsScheduleStatus(schedule("2026-04-01", "2026-03-12"), c), "Buried until Thu, Mar 12");
    // Buried until today is already over, so the status falls through to the finish-by day.
    EXPECT_EQ(documentsScheduleStatus(schedule("2026-04-01", "2026-03-10"), c), "Finish by Wed, Apr 1");
    EXPECT_EQ(documentsScheduleStatus(schedule("2026-03-10"), c), "Finish by Tue, Mar 10");
    // A finish-by day still counts on the day itself, as the line above shows, and drops out one
    // day later.
    EXPECT_EQ(documentsScheduleStatus(schedule("2026-03-09"), c), std::nullopt);
    EXPECT_EQ(documentsScheduleStatus(schedule(), c), std::nullopt);
    // A key that is not a full date comes back unchanged instead of failing; "2026-3" lacks its
    // day.
    EXPECT_EQ(documentsDayLabel("2026-3", c), "2026-3");
    EXPECT_EQ(documentsDayLabel("someday", c), "someday");
    // A role without a label of its own is shown as it stands, as lab_notes is.
    for (const auto& [role, label] : std::initializer_list<std::pair<QString, QString>>{
             {"primary_reading", "Reading"}, {"practice", "Practice"}, {"reference", "Reference"},
             {"library", "Not in plan"}, {"course_context", "Course context"}, {"excluded", "Excluded"},
             {"Practice", "Practice"}, {"lab_notes", "lab_notes"}})
        EXPECT_EQ(documentsRoleLabel(role), label) << role.toStdString();
    const QTimeZone berlin("Europe/Berlin");
    // Late in the evening on purpose: 00:05 is more than 23 hours earlier but the same Berlin day,
    // so it reads "Today". In UTC that moment is 23:05 on March 9, so the day has to be taken in
    // the given zone.
    const QDateTime now(QDate(2026, 3, 10), QTime(23, 30), berlin);
    EXPECT_EQ(documentsRelativeDayLabel(QDateTime(QDate(2026, 3, 10), QTime(0, 5), berlin), now, berlin), "Today");
    EXPECT_EQ(documentsRelativeDayLabel(QDateTime(QDate(2026, 3, 5), QTime(9, 0), berlin), now, berlin), "Mar 5");
}

// days holds offsets from the study date. noFit is set only where no preset fits and then names
// the last day that was allowed.
struct PresetCase {
    const char* name;
    std::optional<QString> finishBy;
    std::optional<QString> exam;
    QList<qint64> days;
    std::optional<QString> noFit;
};

class BuryPresets : public ::testing::TestWithParam<PresetCase> {};

TEST_P(BuryPresets, StopAtTheLastDayAReturnMayTake)
{
    const auto c = scheduleCalendar(GetParam().exam);
    QList<qint64> days;
    // Each preset's key has to agree with its offset: 3 days from 2026-03-10 must give 2026-03-13.
    for (const DocumentsBuryPreset& preset : documentsBuryPresets(GetParam().finishBy, c)) {
        days.append(preset.days);
        EXPECT_EQ(preset.dayKey, c.dayKey(c.studyDate, preset.days));
    }
    EXPECT_EQ(days, GetParam().days);
    EXPECT_EQ(documentsNoFitDay(GetParam().finishBy, c), GetParam().noFit);
}

// The limit is the earlier of exam and finish-by, and it is inclusive: with 2026-03-13 against an
// exam on the 20th, 3 days lands on the 13th and still fits, while 7 gives the 17th and drops out.
// Finish by today leaves nothing, since the shortest preset is already tomorrow.
INSTANTIATE_TEST_SUITE_P(Cases, BuryPresets,
                         ::testing::Values(PresetCase{"nothing bounds", std::nullopt, std::nullopt, {1, 3, 7}, std::nullopt},
                                           PresetCase{"finish by today", "2026-03-10", std::nullopt, {}, "2026-03-10"},
                                           PresetCase{"finish by tomorrow", "2026-03-11", std::nullopt, {1}, std::nullopt},
                                           PresetCase{"exam in five days", std::nullopt, "2026-03-15", {1, 3}, std::nullopt},
                                           PresetCase{"earlier of exam and finish by", "2026-03-13", "2026-03-20", {1, 3},
                                                      std::nullopt}),
                         testing::CaseName());

TEST(DocumentsScheduleTexts, PresetLabels)
{
    EXPECT_EQ(documentsBuryPresetLabel(1), "Tomorrow");
    EXPECT_EQ(documentsBuryPresetLabel(3), "In 3 days");
    EXPECT_EQ(documentsBuryPresetLabel(7), "Next week");
}

// first is the day selected when the date sheet opens; capped tells whether the review start set
// the upper bound.
struct RangeCase {
    const char* name;
    DocumentsScheduleDatePick pick;
    SetFileStudyCalendar calendar;
    std::optional<SetFileSchedule> schedule;
    QDate lower;
    QDate upper;
    bool capped;
    QDate first;
};

class DateSheetRange : public ::testing::TestWithParam<RangeCase> {};

// A finish-by day starts from today or from the return day, if that is later. A bury starts from
// tomorrow and ends at the earliest of finish-by, exam and a review start still ahead.
TEST_P(DateSheetRange, BoundsTheDaysAndOpensInside)
{
    const RangeCase& c = GetParam();
    // The current time is passed in, so the result does not hang on the machine's clock. Noon UTC
    // is 07:00 in Chicago, the same day as the study date.
    const auto range = DocumentsScheduleDateRange::make(c.pick, c.calendar, c.schedule,
                                                        QDateTime(QDate(2026, 3, 10), QTime(12, 0), QTimeZone::utc()));
    EXPECT_EQ(range.lower, c.lower);
    EXPECT_EQ(range.upper, c.upper);
    EXPECT_EQ(range.cappedByReviewStart, c.capped);
    EXPECT_EQ(range.firstDay, c.first);
}

constexpr auto bury = DocumentsScheduleDatePick::bury;
constexpr auto finishBy = DocumentsScheduleDatePick::finishBy;
// The upper bound expected when neither an exam nor another date limits the choice.
const QDate farFuture(9999, 12, 31);

// The first day is the date already stored, else a week from today, moved into the range: March 17
// normally, but March 13 when the exam is on the 13th. Finish by today would put the upper bound
// before tomorrow, so the range shrinks to the single day March 11. A review start equal to today
// no longer caps anything.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateSheetRange,
    ::testing::Values(
        RangeCase{"finish by after a bury", finishBy, scheduleCalendar("2026-05-01"), schedule(std::nullopt, "2026-03-14"),
                  QDate(2026, 3, 14), QDate(2026, 5, 1), false, QDate(2026, 3, 17)},
        RangeCase{"finish by from today", finishBy, scheduleCalendar("2026-05-01"), std::nullopt, QDate(2026, 3, 10),
                  QDate(2026, 5, 1), false, QDate(2026, 3, 17)},
        RangeCase{"finish by without exam", finishBy, scheduleCalendar(), schedule("2026-06-01"), QDate(2026, 3, 10), farFuture,
                  false, QDate(2026, 6, 1)},
        RangeCase{"bury capped by review start", bury, scheduleCalendar("2026-05-01", "2026-04-01"), schedule(),
                  QDate(2026, 3, 11), QDate(2026, 4, 1), true, QDate(2026, 3, 17)},
        RangeCase{"bury before review start by finish by", bury, scheduleCalendar("2026-05-01", "2026-04-01"),
                  schedule("2026-03-20"), QDate(2026, 3, 11), QDate(2026, 3, 20), false, QDate(2026, 3, 17)},
        RangeCase{"review start already begun", bury, scheduleCalendar("2026-05-01", "2026-03-10"), schedule(),
                  QDate(2026, 3, 11), QDate(2026, 5, 1), false, QDate(2026, 3, 17)},
        RangeCase{"finish by today leaves one day", bury, scheduleCalendar(), schedule("2026-03-10"), QDate(2026, 3, 11),
                  QDate(2026, 3, 11), false, QDate(2026, 3, 11)},
        RangeCase{"first day moved into the range", bury, scheduleCalendar("2026-03-13"), schedule(), QDate(2026, 3, 11),
                  QDate(2026, 3, 13), false, QDate(2026, 3, 13)},
        RangeCase{"current return day", bury, scheduleCalendar(), schedule(std::nullopt, "2026-03-12"), QDate(2026, 3, 11),
                  farFuture, false, QDate(2026, 3, 12)}),
    testing::CaseName());

TEST(DocumentsScheduleActions, PatchesAndEquality)
{
    using Kind = DocumentsScheduleAction::Kind;
    // Suspended and buried with no finish-by day, so the patches below show which of the two
    // states an action touches.
    const SetFileSchedule returning = schedule(std::nullopt, "2026-03-12", true);
    // Clearing dates names only those that are set and leaves the suspension alone; with both
    // dates set, as in the next check, the patch clears both.
    EXPECT_EQ(documentsSchedulePatch(DocumentsScheduleAction::of(Kind::clearDates), returning),
              (SetFileSchedulePatch{.sourceId = "f1", .buriedUntil = SchedulePatch<QString>::clear()}));
    EXPECT_EQ(documentsSchedulePatch(DocumentsScheduleAction::of(Kind::clearDates), schedule("2026-04-01", "2026-03-12")),
              (SetFileSchedulePatch{.sourceId = "f1", .finishBy = SchedulePatch<QString>::clear(),
                                    .buriedUntil = SchedulePatch<QString>::clear()}));
    // Burying a suspended file moves its return day without resuming it.
    EXPECT_EQ(documentsSchedulePatch(DocumentsScheduleAction::bury("2026-03-13"), returning),
              (SetFileSchedulePatch{.sourceId = "f1", .buriedUntil = SchedulePatch<QString>::set("2026-03-13")}));
    // Resuming clears the field instead of setting it to false; suspending sets true even if the
    // file is suspended already.
    EXPECT_EQ(documentsSchedulePatch(DocumentsScheduleAction::of(Kind::resume), returning),
              (SetFileSchedulePatch{.sourceId = "f1", .suspended = SchedulePatch<bool>::clear()}));
    EXPECT_EQ(documentsSchedulePatch(DocumentsScheduleAction::of(Kind::suspend), returning),
              (SetFileSchedulePatch{.sourceId = "f1", .suspended = SchedulePatch<bool>::set(true)}));
    EXPECT_EQ(documentsSchedulePatch(DocumentsScheduleAction::of(Kind::unbury), returning),
              (SetFileSchedulePatch{.sourceId = "f1", .buriedUntil = SchedulePatch<QString>::clear()}));
    // The two pick actions carry no day yet, so there is nothing to send.
    EXPECT_EQ(documentsSchedulePatch(DocumentsScheduleAction::of(Kind::pickBuryDate), returning), std::nullopt);
    EXPECT_EQ(documentsSchedulePatch(DocumentsScheduleAction::of(Kind::pickFinishBy), returning), std::nullopt);

    // Equality covers the kind and the day: another day or another kind makes a different action.
    const auto march1 = DocumentsScheduleAction::bury("2025-03-01");
    EXPECT_EQ(march1, DocumentsScheduleAction::bury("2025-03-01"));
    EXPECT_NE(march1, DocumentsScheduleAction::bury("2025-03-02"));
    EXPECT_NE(march1, DocumentsScheduleAction::of(Kind::pickBuryDate));
    EXPECT_NE(DocumentsScheduleAction::of(Kind::resume), DocumentsScheduleAction::of(Kind::unbury));
    // Equal actions must hash alike, or a QSet or QHash keyed by them would lose entries.
    EXPECT_EQ(qHash(march1), qHash(DocumentsScheduleAction::bury("2025-03-01")));
    EXPECT_EQ(documentsScheduleDatePick(u"bury"), DocumentsScheduleDatePick::bury);
    EXPECT_EQ(documentsScheduleDatePick(u"finishBy"), DocumentsScheduleDatePick::finishBy);
    // Reading a pick from text is case sensitive, and unknown text gives no value.
    EXPECT_EQ(documentsScheduleDatePick(u"Bury"), std::nullopt);
    EXPECT_EQ(toRaw(DocumentsScheduleDatePick::bury), "bury");
}

} // namespace
} // namespace sorvel
