/*
 * Tests the strict decoding of a subject overview made of modules that hold objectives, and the
 * equality and hashing of all three levels. Small builders nest JSON text from the inside out, so
 * a case can damage one objective and expect the full path to it in the error. Unlike a lenient
 * reader, one bad element fails the entire read.
 */
#include "SorvelDomain/Progress/SubjectLoOverview.h"
#include "SorvelDomain/Plan/RoundTrip.h"

#include <gtest/gtest.h>

using namespace sorvel;
namespace subject_lo_overview_tests {

using sorvel::testing::expectRoundTrips;

namespace {

using Objective = SubjectLoOverview::Objective;
using Module = SubjectLoOverview::Module;

const QByteArray objective = R"({"commandWord":"Describe","loId":"s1","mastery":0.35,"masteryMeasured":true,)"
                             R"("pageEnd":4,"pageStart":0,"text":"Describe mitosis"})";

// The counts are fixed at 2 and 1 whatever list is passed in, so a decoder that recounted the
// objectives would break the expected text.
QByteArray moduleWith(const QByteArray& los)
{
    return R"({"loCount":2,"los":)" + los + R"(,"measuredLoCount":1,"moduleId":"m1"})";
}

QByteArray overviewWith(const QByteArray& modules)
{
    return R"({"loCount":7,"measuredLoCount":1,"moduleCount":3,"modules":)" + modules + "}";
}

// An overview of one module holding these objectives.
QByteArray overviewOf(const QByteArray& los)
{
    return overviewWith("[" + moduleWith(los) + "]");
}

} // namespace

TEST(SubjectLoOverview, DecodesStrictlyAndWritesOnlyWhatIsPresent)
{
    // A null optional such as moduleLabel is dropped on writing, but a null required member such
    // as commandWord fails. An optional of the wrong type also fails, as ordinal "2" does. Mastery
    // and masteryMeasured are both required, even when the mastery is 0.
    expectRoundTrips<SubjectLoOverview>({
        // The counts are the server's: nothing is recounted from the lists.
        {overviewWith("[]"), overviewWith("[]")},
        {overviewOf("[" + objective + "]"), overviewOf("[" + objective + "]")},
        // A module with only its required members writes only those; unknown members are dropped.
        {overviewWith(R"([{"moduleId":"m1","loCount":2,"measuredLoCount":1,"los":[],"moduleLabel":null,"x":1}])"),
         overviewWith("[" + moduleWith("[]") + "]")},
        {R"({"moduleCount":1,"loCount":1,"measuredLoCount":0})", "fails at modules"},
        {R"({"moduleCount":1.5,"loCount":1,"measuredLoCount":0,"modules":[]})", "fails at moduleCount"},
        {overviewWith(R"([{"moduleId":"m1","measuredLoCount":1,"los":[]}])"), "fails at modules[0].loCount"},
        {overviewWith(R"([{"moduleId":"m1","loCount":2,"measuredLoCount":1,"los":[],"ordinal":"2"}])"),
         "fails at modules[0].ordinal"},
        // One bad objective fails the whole overview.
        {overviewOf("[" + objective + R"(,{"loId":"s2","text":"t","commandWord":"","masteryMeasured":false}])"),
         "fails at modules[0].los[1].mastery"},
        {overviewOf(R"([{"loId":"s2","text":"t","commandWord":"","mastery":0}])"),
         "fails at modules[0].los[0].masteryMeasured"},
        {overviewOf(R"([{"loId":"s2","text":"t","commandWord":null,"mastery":0,"masteryMeasured":false}])"),
         "fails at modules[0].los[0].commandWord"},
    });

    // Null page numbers are absent; every optional of a module reads back.
    const auto module = Module::fromJson(json::parseOrThrow(
        R"({"moduleId":"demo::cell","moduleLabel":"Cell Biology","sourceLabel":"Biology notes","fileHash":"demo",
            "ordinal":1,"pageStart":0,"pageEnd":9,"loCount":2,"measuredLoCount":2,"avgMastery":0.535,
            "los":[{"loId":"s2","text":"t","commandWord":"Explain","mastery":0.72,"masteryMeasured":true,
                    "pageStart":null}]})"));
    // The initializers are positional, so they rely on the order in which the fields are declared.
    // The first page is 0 here, which must read as a present value and not as a missing one.
    EXPECT_EQ(module, (Module{"demo::cell", "Cell Biology", "Biology notes", "demo", 1, 0, 9, 2, 2, 0.535,
                              {Objective{"s2", "t", "Explain", 0.72, true, std::nullopt, std::nullopt}}}));
    EXPECT_EQ(Module::fromJson(module.toJson()), module);
}

TEST(SubjectLoOverview, EveryFieldTakesPartInEqualityAndHashing)
{
    const Objective measured{"s1", "Describe mitosis", "Describe", 0.35, true, 0, 4};
    Objective unmeasured = measured;
    // The mastery number stays 0.35; the flag alone has to change both equality and hash.
    unmeasured.masteryMeasured = false;
    EXPECT_NE(measured, unmeasured);
    EXPECT_NE(qHash(measured), qHash(unmeasured));

    Objective noEnd = measured;
    noEnd.pageEnd.reset();
    EXPECT_NE(measured, noEnd);
    EXPECT_NE(qHash(measured), qHash(noEnd));

    const SubjectLoOverview overview{
        1, 1, 1, {Module{.moduleId = "m", .loCount = 1, .measuredLoCount = 1, .los = {measured}}}};
    SubjectLoOverview changed = overview;
    // Changes a value two lists deep, from 0.35 to 0.36. The non-const access detaches the shared
    // lists, so the original overview keeps its value.
    changed.modules[0].los[0].mastery = 0.36;
    EXPECT_NE(overview, changed);
    EXPECT_NE(qHash(overview), qHash(changed));
    // A trip through JSON must not disturb the hash, although the module leaves most of its
    // optional fields unset.
    EXPECT_EQ(qHash(overview), qHash(SubjectLoOverview::fromJson(overview.toJson())));
}

}  // namespace subject_lo_overview_tests
