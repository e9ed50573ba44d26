#include "SorvelDomain/Plan/PlannerToday.h"
#include "SorvelDomain/Foundation/Json.h"
#include "RoundTrip.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace sorvel;
using sorvel::testing::expectRoundTrips;
using sorvel::testing::withKeys;

namespace {

// The item holding only its two ids, as written back: every default, and the fallback task.
const QByteArray bareItem = R"({"kind":"","minutes":0,"status":"","subjectId":"s","subjectTitle":"",)"
                            R"("task":{"effortPoints":0,"id":"t","kind":"","recommendedMinutes":0,"status":"",)"
                            R"("title":""},"taskId":"t","title":""})";

const QByteArray task = R"({"effortPoints":2,"id":"t","kind":"quiz","recommendedMinutes":10,"status":"todo",)"
                        R"("title":"Quiz"})";

QByteArray itemWith(const QByteArray& extra)
{
    return R"({"subjectId":"s","taskId":"t",)" + extra + "}";
}

// The bare item with the given keys, its fallback task following them.
QByteArray bareWith(const QByteArray& extra, const QByteArray& taskExtra = {})
{
    QByteArray written = withKeys(bareItem, extra);
    const QByteArray fallback = withKeys(
        json::toCompactJson(json::parseOrThrow(bareItem).toObject().value("task")), taskExtra);
    return withKeys(written, R"("task":)" + fallback);
}

const QByteArray bareReply = R"({"date":"2025-03-04","doneMinutes":0,"items":[],"plannedMinutes":0,)"
                             R"("subjects":[],"timeZone":"","truncated":false,"version":1})";

} // namespace

TEST(PlannerTodayItem, LenientExceptForItsTwoIds)
{
    expectRoundTrips<PlannerTodayItem>({
        {R"({"subjectId":"s","taskId":"t"})", bareItem},
        {R"({"subjectId":"s"})", "fails at taskId"},
        {R"({"taskId":"t","subjectId":3})", "fails at subjectId"},
        // Both ids missing: the task id is read first.
        {R"({})", "fails at taskId"},
        {R"("item")", "fails at "},
        // Texts: unreadable is empty or absent.
        {itemWith(R"("subjectTitle":1,"title":null,"subtitle":2,"finishBy":[],"examDate":{})"), bareItem},
        {itemWith(R"("subjectTitle":"Bio","title":"Read","subtitle":"Ch 2","finishBy":"f","examDate":"e")"),
         bareWith(R"("subjectTitle":"Bio","title":"Read","subtitle":"Ch 2","finishBy":"f","examDate":"e")",
                  R"("title":"Read","subtitle":"Ch 2")")},
        // Lanes: exact words; another text is an unknown lane that keeps it; another type is none.
        {itemWith(R"("lane":"weak")"), bareWith(R"("lane":"weak")")},
        {itemWith(R"("lane":"NEW")"), bareWith(R"("lane":"NEW")")},
        {itemWith(R"("lane":3)"), bareItem},
        // Kind and status: another text is kept, another type is an unknown without text.
        {itemWith(R"("kind":"timed_drill","status":"todo")"),
         bareWith(R"("kind":"timed_drill","status":"todo")", R"("kind":"timed_drill","status":"todo")")},
        {itemWith(R"("kind":42,"status":false)"), bareItem},
        // Minutes: the lenient number rule, never below 0, and 0 for what is no number.
        {itemWith(R"("minutes":"15")"), bareWith(R"("minutes":15)", R"("recommendedMinutes":15)")},
        {itemWith(R"("minutes":14.5)"), bareWith(R"("minutes":15)", R"("recommendedMinutes":15)")},
        {itemWith(R"("minutes":-14.5)"), bareItem},
        {itemWith(R"("minutes":-3)"), bareItem},
        {itemWith(R"("minutes":"soon")"), bareItem},
        {itemWith(R"("minutes":true)"), bareItem},
        {itemWith(R"("minutes":{})"), bareItem},
        // A task summary that reads is kept; one that does not gives the fallback.
        {itemWith(R"("task":)" + task), withKeys(bareItem, R"("task":)" + task)},
        {itemWith(R"("task":{"id":"x","title":"T"})"), bareItem},
    });
}

TEST(PlannerTodayItem, IdentityKeepsSubjectAndTaskApart)
{
    const PlannerTodayItem ab = json::decodeBytes<PlannerTodayItem>(R"({"subjectId":"a","taskId":"b:c"})");
    const PlannerTodayItem abJoined = json::decodeBytes<PlannerTodayItem>(R"({"subjectId":"a:b","taskId":"c"})");
    EXPECT_EQ(ab.id(), (PlannerTodayItem::Id{"a", "b:c"}));
    // Joined with ":" both would be "a:b:c"; as keys they stay two items.
    EXPECT_NE(ab.id(), abJoined.id());
    const QSet<PlannerTodayItem::Id> selected{ab.id(), abJoined.id()};
    EXPECT_EQ(selected.size(), 2);

    // Identity is not equality: the same id with another title is another value.
    PlannerTodayItem retitled = ab;
    retitled.title = "Other";
    EXPECT_EQ(retitled.id(), ab.id());
    EXPECT_NE(retitled, ab);
    EXPECT_NE(qHash(retitled), qHash(ab));
}

TEST(PlannerTodayItem, MadeInMemoryWithOrWithoutATask)
{
    const PlannerTodayItem made =
        PlannerTodayItem::make("s", "Bio", "t", PlanTaskLane::of(PlanTaskLaneCase::review),
                               PlanTaskKind::of(PlanTaskKindCase::read_section), "Read", "Ch 2", -5,
                               PlanTaskStatus::of(PlanTaskStatusCase::todo), std::nullopt, "2025-06-01");
    EXPECT_EQ(made.minutes, -5);
    EXPECT_EQ(made.task.id, "t");
    EXPECT_EQ(made.task.recommendedMinutes, -5);
    EXPECT_EQ(made.task.effortPoints, 0);
    EXPECT_EQ(made.task.subtitle, "Ch 2");
    EXPECT_EQ(made.task.kind, made.kind);
    // Decoding what it wrote raises the minutes to 0; the rest reads back equal.
    PlannerTodayItem expected = made;
    expected.minutes = 0;
    EXPECT_EQ(json::decode<PlannerTodayItem>(made.toJson()), expected);

    const auto summary = json::decodeBytes<PlannerHomeTaskSummary>(task);
    EXPECT_EQ(PlannerTodayItem::make("s", "", "t", std::nullopt, {}, "", std::nullopt, 0, {}, std::nullopt,
                                     std::nullopt, summary)
                  .task,
              summary);

    // An unknown lane that carries a known word is not that lane.
    PlannerTodayItem unknownNew = made;
    unknownNew.lane = PlanTaskLane{PlanTaskLaneCase::unknown, "new"};
    PlannerTodayItem knownNew = made;
    knownNew.lane = PlanTaskLane::of(PlanTaskLaneCase::new_);
    EXPECT_NE(unknownNew, knownNew);
    EXPECT_EQ(json::decode<PlannerTodayItem>(unknownNew.toJson()).lane, knownNew.lane);
}

TEST(PlannerTodaySubject, LenientExceptForItsId)
{
    const QByteArray bare = R"({"subjectId":"s","title":"","todayMinutes":0})";
    expectRoundTrips<PlannerTodaySubject>({
        {R"({"subjectId":"s"})", bare},
        {R"({"title":"Bio"})", "fails at subjectId"},
        {R"({"subjectId":"s","title":3,"examDate":1,"planState":[],"planDate":{},"todayMinutes":"x",)"
         R"("progressResetGeneration":true})",
         bare},
        {R"({"subjectId":"s","title":"Bio","examDate":"e","planState":"ready","planDate":"d","todayMinutes":-5,)"
         R"("progressResetGeneration":"3"})",
         R"({"examDate":"e","planDate":"d","planState":"ready","progressResetGeneration":3,"subjectId":"s",)"
         R"("title":"Bio","todayMinutes":-5})"},
    });
}

TEST(PlannerTodayResponse, LenientButItemsMustRead)
{
    const QByteArray item = R"({"subjectId":"s","taskId":"t"})";
    expectRoundTrips<PlannerTodayResponse>({
        {R"({"date":"2025-03-04"})", bareReply},
        {R"({"timeZone":"UTC"})", "fails at date"},
        {R"({"date":4})", "fails at date"},
        {R"({"date":"2025-03-04","version":"2","capMinutes":90.4,"plannedMinutes":"60","doneMinutes":15,)"
         R"("overflowFrom":0,"truncated":true,"timeZone":"Europe/Paris"})",
         R"({"capMinutes":90,"date":"2025-03-04","doneMinutes":15,"items":[],"overflowFrom":0,"plannedMinutes":60,)"
         R"("subjects":[],"timeZone":"Europe/Paris","truncated":true,"version":2})"},
        {R"({"date":"2025-03-04","version":null,"capMinutes":"x","plannedMinutes":true,"doneMinutes":[],)"
         R"("overflowFrom":"later","truncated":"yes","timeZone":5})",
         bareReply},
        // Out-of-range positions are carried as served.
        {R"({"date":"2025-03-04","overflowFrom":-1})", withKeys(bareReply, R"("overflowFrom":-1)")},
        {R"({"date":"2025-03-04","items":null})", bareReply},
        {R"({"date":"2025-03-04","items":{}})", "fails at items"},
        {R"({"date":"2025-03-04","items":[)" + item + R"(,{"subjectId":"s"}]})", "fails at items[1].taskId"},
        // A subject that does not read empties the subjects, never the reply.
        {R"({"date":"2025-03-04","subjects":[{"subjectId":"a"},{"title":"b"}]})", bareReply},
        {R"({"date":"2025-03-04","subjects":"a"})", bareReply},
        {R"({"date":"2025-03-04","subjects":[{"subjectId":"a"}]})",
         withKeys(bareReply, R"("subjects":[{"subjectId":"a","title":"","todayMinutes":0}])")},
    });

    const auto reply = json::decodeBytes<PlannerTodayResponse>(
        R"({"date":"2025-03-04","items":[)" + item + R"(],"subjects":[{"subjectId":"s"}],"capMinutes":30})");
    EXPECT_EQ(json::decode<PlannerTodayResponse>(reply.toJson()), reply);
    auto other = reply;
    other.items[0].subjectTitle = "Bio";
    EXPECT_NE(reply, other);
    EXPECT_NE(qHash(reply), qHash(other));
}
