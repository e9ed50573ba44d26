/*
 * Checks that a plan snapshot written straight to bytes gives the same compact JSON as a Qt JSON
 * document built from it, and that tasks can be compared without their observed generation. Both
 * tests start from one snapshot, made by editing minimal JSON text and decoding it.
 */
#include "PlanFixtures.h"
#include "SorvelDomain/Foundation/CompactJson.h"
#include "SorvelDomain/Plan/PlanSnapshot.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace sorvel;

namespace plan_snapshot_text_tests {

// A snapshot of tasks that use their nested records, read from the server's form.
SubjectPlanSnapshot fullSnapshot()
{
    QByteArray task = sorvel::testing::minimalTaskJson;
    task.replace(R"("sourceRefs":[])", R"("sourceRefs":[{"kind":"document_section","fileHash":"h","pageStart":1}])");
    // In a raw string the backslashes reach the JSON reader, so the decoded title holds real
    // quotes and a non-ASCII letter, which both writers must encode alike.
    task.replace(R"("title":"T")", R"("title":"Read \"it\" \u00e9")");
    // Dropping the closing brace lets more keys follow; the appended text ends with a brace that
    // closes the task again.
    task.chop(1);
    task += R"(,"admission":{"state":"released","offer":"o"},"observedProgressResetGeneration":2,"readSlice":)"
            R"({"pageStart":1,"pageEnd":4},"deepLink":{"tab":"read","page":3}})";
    QByteArray snapshot = sorvel::testing::minimalSnapshotJson;
    snapshot.replace(R"("tasks":[])", "\"tasks\":[" + task + "," + QByteArray(task).replace("\"t1\"", "\"t2\"") + "]");
    snapshot.chop(1);
    snapshot += R"(,"progressResetGeneration":2,"reviewWeekday":null,"planRevision":7})";
    return json::decodeBytes<SubjectPlanSnapshot>(snapshot);
}

// Written straight to bytes, a plan gives the text Qt writes for its JSON value, also when its
// tasks' text is handed in.
TEST(SubjectPlanSnapshotText, TheStraightRoadWritesWhatQtWrites)
{
    const SubjectPlanSnapshot snapshot = fullSnapshot();
    const QByteArray qt = QJsonDocument(snapshot.toJson().toObject()).toJson(QJsonDocument::Compact);
    EXPECT_EQ(json::compactBytes(snapshot), qt);
    for (const SubjectPlanTask& task : snapshot.tasks)
        EXPECT_EQ(json::compactBytes(task), QJsonDocument(task.toJson().toObject()).toJson(QJsonDocument::Compact));
    QByteArray given;
    json::CompactWriter out(given);
    snapshot.toJson(out, json::compactBytes(snapshot.tasks));
    out.finish();
    EXPECT_EQ(given, qt);
}

TEST(SubjectPlanSnapshotText, TasksCompareApartFromTheirObservedGeneration)
{
    const SubjectPlanTask task = fullSnapshot().tasks.first();
    SubjectPlanTask other = task;
    other.observedProgressResetGeneration = 5;
    EXPECT_NE(other, task);
    EXPECT_TRUE(other.equalsApartFromObservedGeneration(task));
    // An absent generation is ignored just like a different one; the original task holds 2.
    other.observedProgressResetGeneration.reset();
    EXPECT_TRUE(other.equalsApartFromObservedGeneration(task));
    // Nested fields still count: the slice's end moves from 4 to 5.
    other.readSlice->pageEnd = 5;
    EXPECT_FALSE(other.equalsApartFromObservedGeneration(task));
}

} // namespace plan_snapshot_text_tests
