/*
 * Fixes the JSON form and value semantics of the records that say how a task is launched and which
 * sources it covers, along with the conversion between page indices and page numbers. Records are
 * decoded strictly and written back with sorted keys, leaving out nulls and unknown keys. Empty
 * lists and empty nested records are kept, because they mean something other than an absent key.
 */
#include "SorvelDomain/Plan/PlanTaskLauncher.h"
#include "SorvelDomain/Plan/PlanTaskSourceRef.h"
#include "RoundTrip.h"

#include <gtest/gtest.h>

using namespace sorvel;
using sorvel::testing::expectRoundTrips;

TEST(SubjectPlanTaskLauncher, DecodesStrictlyAndWritesBackWhatItRead)
{
    // The failure path names the innermost bad value, down to the list position: in [0,"1"] the
    // entry at index 1 is the string. A page must be a whole number, so both "3" and 2.5 are
    // refused.
    expectRoundTrips<SubjectPlanTaskLauncher>({
        {R"({"kind":"open_reader"})", R"({"kind":"open_reader"})"},
        {R"({"kind":"generate_quiz","page":3,"prompt":null,"extra":1})", R"({"kind":"generate_quiz","page":3})"},
        {R"({"kind":"generate_quiz","quizSettings":{"questionCount":8,"pageIndices":[0,1],"grouped":false}})",
         R"({"kind":"generate_quiz","quizSettings":{"grouped":false,"pageIndices":[0,1],"questionCount":8}})"},
        {R"({"kind":"x","quizSettings":null})", R"({"kind":"x"})"},
        {R"({})", "fails at kind"},
        {R"({"kind":null})", "fails at kind"},
        {R"({"kind":"x","page":"3"})", "fails at page"},
        {R"({"kind":"x","page":2.5})", "fails at page"},
        {R"({"kind":"x","quizSettings":{"pageIndices":[0,"1"]}})", "fails at quizSettings.pageIndices[1]"},
        {R"({"kind":"x","quizSettings":{"targetCognitiveMix":{"knowledge":"0.5"}}})",
         "fails at quizSettings.targetCognitiveMix.knowledge"},
    });
}

TEST(PlanTaskDeepLink, DecodesEveryFieldOptionallyAndStrictly)
{
    // No key is required here, so an empty object is a valid link and is written back as one.
    expectRoundTrips<PlanTaskDeepLink>({
        {R"({})", R"({})"},
        {R"({"deepLinkIsCurrent":null,"tab":"quizzes"})", R"({"tab":"quizzes"})"},
        {R"({"tab":"reader","fileHash":"h","page":4,"quizId":"q","topicId":"t","artifactSpecHash":"s",)"
         R"("taskRevision":7,"planRevision":9,"deepLinkIsCurrent":true})",
         R"({"artifactSpecHash":"s","deepLinkIsCurrent":true,"fileHash":"h","page":4,"planRevision":9,)"
         R"("quizId":"q","tab":"reader","taskRevision":7,"topicId":"t"})"},
        {R"({"taskRevision":2.5})", "fails at taskRevision"},
        {R"({"planRevision":"9"})", "fails at planRevision"},
        {R"({"deepLinkIsCurrent":"yes"})", "fails at deepLinkIsCurrent"},
    });
}

TEST(PlanTaskQuizLauncherSettings, AnEmptyMixIsNotNoMix)
{
    // The mix is present but has no values, so it is written as an empty object and survives a
    // round trip instead of collapsing to absent.
    const PlanTaskQuizLauncherSettings withMix{.targetCognitiveMix = CognitiveMix{}};
    EXPECT_EQ(json::toCompactJson(withMix.toJson()), R"({"targetCognitiveMix":{}})");
    EXPECT_NE(withMix, PlanTaskQuizLauncherSettings{});
    EXPECT_NE(qHash(withMix), qHash(PlanTaskQuizLauncherSettings{}));
    EXPECT_EQ(PlanTaskQuizLauncherSettings::fromJson(withMix.toJson()), withMix);

    // Launchers differing only inside their quiz settings differ.
    const SubjectPlanTaskLauncher a{.kind = "generate_quiz", .quizSettings = PlanTaskQuizLauncherSettings{.topK = 4}};
    SubjectPlanTaskLauncher b = a;
    // The change sits one level down, so it is noticed only if comparison and hash descend into
    // the settings.
    b.quizSettings->topK = 5;
    EXPECT_NE(a, b);
    EXPECT_NE(qHash(a), qHash(b));
}

TEST(PlanPageConvention, ConvertsAndClamps)
{
    // The number is one more than the input and the index one less, with negative inputs and
    // results held at the lowest page: 9 gives number 10 and index 8, 0 gives number 1 and index
    // 0, and -3 gives 1 and 0.
    struct Case {
        qint64 in;
        qint64 number; // pageNumber(in)
        qint64 index;  // pageIndex(in)
    } cases[] = {{0, 1, 0}, {1, 2, 0}, {9, 10, 8}, {10, 11, 9}, {-3, 1, 0}, {-5, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(PlanPageConvention::pageNumber(c.in), c.number);
        EXPECT_EQ(PlanPageConvention::pageIndex(c.in), c.index);
    }
}

TEST(PlanTaskSourceRef, ReadsAndWritesExactly)
{
    // List order is kept as received: "u2","u1" is not sorted, although the object's keys are.
    expectRoundTrips<PlanTaskSourceRef>({
        {R"({"kind":"topic"})", R"({"kind":"topic"})"},
        {R"({"kind":"lecture_clip","pageStart":null,"other":true})", R"({"kind":"lecture_clip"})"},
        {R"({"kind":"document_section","headingPath":[]})", R"({"headingPath":[],"kind":"document_section"})"},
        {R"({"kind":"coverage_unit","fileHash":"f","pageStart":3,"pageEnd":5,"coverageUnitIds":["u2","u1"]})",
         R"({"coverageUnitIds":["u2","u1"],"fileHash":"f","kind":"coverage_unit","pageEnd":5,"pageStart":3})"},
        {R"({"fileHash":"f"})", "fails at kind"},
        {R"({"kind":"topic","fileHash":3})", "fails at fileHash"},
        {R"({"kind":"topic","pageStart":"3"})", "fails at pageStart"},
        {R"({"kind":"topic","headingPath":["a",1]})", "fails at headingPath[1]"},
    });
    const PlanTaskSourceRef bare{.kind = "document_section"};
    PlanTaskSourceRef emptyPath = bare;
    emptyPath.headingPath = QList<QString>{};
    EXPECT_NE(bare, emptyPath);
    // The empty list must also feed the hash differently from a missing one.
    EXPECT_NE(qHash(bare), qHash(emptyPath));
    PlanTaskSourceRef reordered = bare;
    reordered.coverageUnitIds = QList<QString>{"u1", "u2"};
    PlanTaskSourceRef ordered = bare;
    ordered.coverageUnitIds = QList<QString>{"u2", "u1"};
    // The same two ids in another order make a different reference, so these lists do not behave
    // as sets.
    EXPECT_NE(reordered, ordered);
}
