/*
 * Checks how library files become plan rows: which role a file gets, which files count as
 * practice-only, when rows for adding everything are offered at all, and how a record of added
 * rows compares. Small builders in the anonymous namespace fill only the fields the tests need,
 * and a test then changes single fields on what they return. The row tests pass a file list, a
 * schedule map keyed by file id and a set of practice-only hashes, and get back a list of rows
 * that is reduced to its hashes for comparison.
 */
#include "SorvelDomain/Plan/CoverageUnits.h"
#include "SorvelDomain/Plan/PlanEntryRole.h"
#include "SorvelDomain/SetFiles/SetFile.h"

#include <gtest/gtest.h>

using namespace sorvel;

namespace {

SetFile file(const QString& id)
{
    SetFile f;
    f.id = id;
    f.fileName = id + ".pdf";
    return f;
}

SetFileSchedule schedule(const QString& sourceId, const QString& role, bool eligible = false)
{
    SetFileSchedule s;
    s.sourceId = sourceId;
    s.isStudyEligible = eligible;
    s.role = role;
    return s;
}

// The questionPdf argument keeps three states: left out, it stays unset and the unit kinds have to
// decide, while an explicit true or false is stored as given.
CoverageUnitsFile coverage(const QString& hash, QList<CoverageUnitKind> kinds, std::optional<bool> questionPdf = {})
{
    CoverageUnitsFile f{.fileHash = hash, .questionPdf = questionPdf};
    // The id takes the list size before the append, so "qa" with two kinds gets units "qa0" and
    // "qa1" and ids never repeat within one file.
    for (const CoverageUnitKind kind : kinds)
        f.units.append(CoverageUnit{.id = hash + QString::number(f.units.size()), .kind = kind});
    return f;
}

QList<QString> hashes(const QList<AddAllToPlanRow>& rows)
{
    QList<QString> out;
    for (const auto& row : rows)
        out.append(row.fileHash);
    return out;
}

} // namespace

TEST(PlanEntryRole, PracticeForQuestionBanksAndPracticeOnlyFiles)
{
    EXPECT_EQ(PlanEntryRole::forPractice(true), "practice");
    EXPECT_EQ(PlanEntryRole::forPractice(false), "primary_reading");

    SetFile bank = file("b");
    // An empty bank record is enough to make the file a practice file; the flag is not needed as
    // well.
    bank.questionBank = SetFileQuestionBank{};
    SetFile flagged = file("q");
    flagged.isQuestionBank = true;
    SetFile notFlagged = file("n");
    notFlagged.isQuestionBank = false;
    EXPECT_EQ(SetFile::planEntryRole(bank, {}), "practice");
    EXPECT_EQ(SetFile::planEntryRole(flagged, {}), "practice");
    EXPECT_EQ(SetFile::planEntryRole(notFlagged, {}), "primary_reading");
    // Membership in the practice-only set wins over an explicit false flag on the file.
    EXPECT_EQ(SetFile::planEntryRole(notFlagged, {"n"}), "practice");
}

TEST(AddAllToPlanRow, PracticeOnlyFilesHoldQuestionsAndTheirAnswersAlone)
{
    using enum CoverageUnitKind;
    // A file needs a question section and may add only answers or solutions: an example section,
    // an unknown kind, answers alone or no units keep it out. A true questionPdf admits "marked"
    // although it has just a table of contents, but false does not veto "unmarked". The repeated
    // "qa" hash appears once in the resulting set.
    const QSet<QString> practiceOnly = AddAllToPlanRow::practiceOnlyFileHashes({
        coverage("qa", {questionSection, answerKey}),
        coverage("qs", {questionSection, solutionSection, questionSection}),
        coverage("example", {questionSection, answerKey, exampleSection}),
        coverage("answers", {answerKey}),
        coverage("empty", {}),
        coverage("unknown", {questionSection, unknown}),
        coverage("marked", {tocSection}, true),
        coverage("unmarked", {questionSection}, false),
        coverage("qa", {questionSection}),
    });
    EXPECT_EQ(practiceOnly, (QSet<QString>{"qa", "qs", "marked", "unmarked"}));
}

TEST(AddAllToPlanRow, OffersLibraryFilesOnlyWhenNothingIsPlanned)
{
    SetFile errata = file("errata");
    errata.sourceKind = "errata";
    SetFile failed = file("failed");
    failed.ingestState = SetFileIngestState::failed;
    SetFile excluded = file("excluded");
    excluded.plannerParticipation = "excluded";
    SetFile bank = file("bank");
    bank.isQuestionBank = true;
    const QList<SetFile> files{file("a"), errata, failed, excluded, bank, file("x"), file("p")};
    QMap<QString, SetFileSchedule> schedules{
        {"a", schedule("src-a", "library")},         {"errata", schedule("src-e", "library")},
        {"failed", schedule("src-f", "library")},    {"bank", schedule("src-b", "library")},
        {"x", schedule("src-x", "excluded")},        {"p", schedule("src-p", "library")},
    };

    // No schedule here is study eligible, so rows are offered. The errata and failed files drop
    // out although their schedules say "library", and "x" drops out through its "excluded" role.
    const QList<AddAllToPlanRow> rows = AddAllToPlanRow::makeRows(files, schedules, {"p"});
    // The excluded file has no schedule entry: it counts as out of the plan but gets no row.
    EXPECT_EQ(hashes(rows), (QList<QString>{"a", "bank", "p"}));
    EXPECT_EQ(rows[0], (AddAllToPlanRow{"a", "src-a", "primary_reading"}));
    EXPECT_EQ(rows[1].role, "practice");
    EXPECT_EQ(rows[2].role, "practice");

    // One study file in the plan: no rows at all.
    schedules["x"] = schedule("src-x", "primary_reading", true);
    // Making "x" eligible removes the rows of the other files too, not just its own.
    EXPECT_TRUE(AddAllToPlanRow::makeRows(files, schedules, {}).isEmpty());
    EXPECT_TRUE(AddAllToPlanRow::makeRows(files, {}, {}).isEmpty());
    EXPECT_TRUE(AddAllToPlanRow::makeRows({}, {}, {}).isEmpty());
}

TEST(AddedPlanRows, RowsCompareInOrderSchedulesAsAMap)
{
    const AddedPlanRows::Row first{.sourceId = "s1",
                                   .role = "practice",
                                   .roleOrigin = "user",
                                   .required = true,
                                   .prior = {{"role", AnyCodable::string("library")}}};
    const AddedPlanRows::Row second{.sourceId = "s2", .role = "primary_reading"};
    QMap<QString, SetFileSchedule> forward;
    forward.insert("a", schedule("s1", "practice", true));
    forward.insert("b", schedule("s2", "primary_reading", true));
    QMap<QString, SetFileSchedule> backward;
    backward.insert("b", schedule("s2", "primary_reading", true));
    backward.insert("a", schedule("s1", "practice", true));

    const AddedPlanRows a{.rows = {first, second}, .schedules = forward};
    const AddedPlanRows sameSchedules{.rows = {first, second}, .schedules = backward};
    const AddedPlanRows swapped{.rows = {second, first}, .schedules = forward};
    // QMap sorts by key, so insertion order leaves no trace in the schedules, while the rows are a
    // list whose order counts.
    EXPECT_EQ(a, sameSchedules);
    EXPECT_EQ(qHash(a), qHash(sameSchedules));
    EXPECT_NE(a, swapped);
    // Unequal values may share a hash in general; this pins that row order feeds into it.
    EXPECT_NE(qHash(a), qHash(swapped));

    // A prior key the entry lacked is absent, not null.
    AddedPlanRows::Row withNull = first;
    withNull.prior.insert("roleUpdatedAt", AnyCodable::null());
    EXPECT_NE(withNull, first);
    EXPECT_NE(qHash(withNull), qHash(first));
    EXPECT_EQ(AddedPlanRows::priorKeys(), (QList<QString>{"role", "roleOrigin", "required", "roleUpdatedAt"}));
}
