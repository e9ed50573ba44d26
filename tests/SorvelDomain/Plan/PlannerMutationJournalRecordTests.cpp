/*
 * Checks how a planner mutation is named, stored and read back. A payload holds one of nine
 * actions; its operation key is turned into the record's id, and the record wraps both with
 * delivery state and is written as JSON. The tests cover key text and escaping, decoding failures,
 * the filling in of completion times, equality against encoding, and the lookup of the reset
 * generation. They share the builders at the top, above all everyCase, whose elements are picked
 * by position.
 */
#include "SorvelDomain/Plan/PlannerMutationJournalRecord.h"
#include "SorvelDomain/Foundation/CompactJson.h"
#include "PlanFixtures.h"
#include "RoundTrip.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

#include <limits>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

using Record = PlannerMutationJournalRecord;
using Payload = Record::Payload;

// Null and empty status are different inputs: a null one puts "done" into the operation key, an
// empty one leaves that part of the key empty. The generation differs likewise between absent
// ("legacy") and 0.
CompletePlanTaskInput completion(std::optional<QString> status, std::optional<qint64> generation)
{
    CompletePlanTaskInput input;
    input.status = std::move(status);
    input.observedProgressResetGeneration = generation;
    return input;
}

// quizId is set because the decoder requires it; it does not appear in the operation key.
FinalizePlanTaskAttemptInput finalization(std::optional<qint64> generation)
{
    FinalizePlanTaskAttemptInput input;
    input.quizId = "q1";
    input.observedProgressResetGeneration = generation;
    return input;
}

// This request id becomes the last part of a start-task key, even when it is empty.
StartPlanTaskInput start(std::optional<QString> clientRequestId)
{
    StartPlanTaskInput input;
    input.clientRequestId = std::move(clientRequestId);
    return input;
}

// In contrast to a start-task payload, this id does not reach the key: a start-next key takes its
// last part from the argument of operationKey.
StartNextPlanTaskInput startNext(std::optional<QString> clientRequestId)
{
    StartNextPlanTaskInput input;
    input.clientRequestId = std::move(clientRequestId);
    return input;
}

// The operation id ends the admit-assessment key, so two admissions of one activity with different
// operation ids are two separate actions.
AssessmentActivityAdmissionInput admission(QString operationId)
{
    return {.offer = "offer", .operationId = std::move(operationId), .quizId = "q1"};
}

// One payload of each case.
QList<Payload> everyCase()
{
    // Other tests pick elements by index, for instance 2 for complete, 3 for finalize, 7 for the
    // skip with a successor and 8 for the finalize with a successor. Inserting a case anywhere but
    // at the end shifts them.
    CompleteAndStartNextPlanTaskInput handoff;
    handoff.status = "skipped";
    handoff.observedProgressResetGeneration = 4;
    handoff.startNext = true;
    // No generation is set here, so this payload yields a "generation:legacy" key and no observed
    // generation, in contrast to the handoff above with 4.
    FinalizePlanTaskAttemptAndStartNextInput finalizeNext;
    finalizeNext.quizId = "q2";
    finalizeNext.requiredQuestionIds = QList<QString>{"a", "b"};
    finalizeNext.accuracy = 0.75;
    return {Payload::resetProgress("s1", "op-1"),
            Payload::admitAssessment("s1", "a1", admission("op-2")),
            Payload::complete("s1", "t1", std::nullopt),
            Payload::finalize("s1", "t1", "a1", finalization(2)),
            Payload::startTask("s1", "t1", start("r1")),
            Payload::startNext("s1", startNext(std::nullopt)),
            Payload::completionHandoff("s1", {.completionReceiptId = "rc1", .intent = PlannerCompletionSuccessorIntent::next}),
            Payload::completeAndStartNext("s1", "t2", handoff),
            Payload::finalizeAndStartNext("s1", "t3", "a3", finalizeNext)};
}

Record recordOf(Payload payload)
{
    Record record;
    // The key must be taken before the payload is moved into the record below; afterwards the
    // parameter is moved from and would no longer give a reliable key.
    record.id = Record::idForOperationKey(payload.operationKey());
    record.createdAtMs = 1500;
    record.payload = std::move(payload);
    return record;
}

// Encodes by way of the JSON value. The direct byte writer is compared with that form separately
// in the last test.
QByteArray encoded(const Record& record)
{
    return json::toCompactJson(record.toJson());
}

// The smallest record as the encoder writes it, with the defaulted counters and state spelled out.
// Its id "r1" is not derived from the payload, and it still decodes, so reading does not check the
// id against the key.
const QByteArray minimalRecord =
    R"({"attemptCount":0,"createdAtMs":1500,"deliveryState":"pending","id":"r1",)"
    R"("payload":{"complete":{"setId":"s1","taskId":"t1"}},"sequence":0})";

} // namespace

TEST(PlannerMutationPayload, OperationKeys)
{
    // argument is the request id handed to operationKey from outside; only the start actions in
    // this table make use of it.
    struct Case {
        Payload payload;
        std::optional<QString> argument;
        QString key;
    };
    // For start-task the payload's own id wins, then the argument, then "default": "own" with "r9"
    // gives "own", null with "r9" gives "r9", and an empty own id still beats the argument. A
    // generation is written as a number even when it is 0 or negative, and "legacy" stands for
    // none. Escaping puts a backslash before each separator or backslash, so the set id s|1
    // becomes s\|1.
    const QList<Case> cases{
        {Payload::complete("s1", "t1", std::nullopt), {}, "complete|s1|t1|done|generation:legacy"},
        {Payload::complete("s1", "t1", completion("skipped", 3)), {}, "complete|s1|t1|skipped|generation:3"},
        {Payload::complete("s1", "t1", completion(std::nullopt, 0)), {}, "complete|s1|t1|done|generation:0"},
        {Payload::complete("s1", "t1", completion("", 0)), {}, "complete|s1|t1||generation:0"},
        {Payload::complete("s1", "t1", completion(std::nullopt, std::nullopt)), {}, "complete|s1|t1|done|generation:legacy"},
        {Payload::finalize("s1", "t1", "a1", finalization(std::nullopt)), {}, "finalize|s1|t1|a1|generation:legacy"},
        {Payload::finalize("s1", "t1", "a1", finalization(-2)), {}, "finalize|s1|t1|a1|generation:-2"},
        {Payload::startTask("s1", "t1", start(std::nullopt)), "r9", "start-task|s1|t1|r9"},
        {Payload::startTask("s1", "t1", start(std::nullopt)), {}, "start-task|s1|t1|default"},
        {Payload::startTask("s1", "t1", start("own")), "r9", "start-task|s1|t1|own"},
        {Payload::startTask("s1", "t1", start("")), "r9", "start-task|s1|t1|"},
        {Payload::startNext("s1", startNext("x")), {}, "start-next|s1|default"},
        {Payload::startNext("s1", startNext("x")), "r9", "start-next|s1|r9"},
        {Payload::resetProgress("s1", "op-1"), {}, "reset|s1|op-1"},
        {Payload::completionHandoff("s1", {.completionReceiptId = "rc1"}), {}, "handoff|s1|rc1"},
        {Payload::admitAssessment("s1", "a1", admission("op-2")), {}, "admit-assessment|s1|a1|op-2"},
        {everyCase().at(7), {}, "complete-handoff|s1|t2|skipped|generation:4"},
        {everyCase().at(8), {}, "finalize-handoff|s1|t3|a3|generation:legacy"},
        // Ids holding the separator or the escape character are escaped; nothing else is.
        {Payload::complete("s|1", "t1", std::nullopt), {}, R"(complete|s\|1|t1|done|generation:legacy)"},
        {Payload::complete("s1", "t\\1", completion("a|b", 1)), {}, R"(complete|s1|t\\1|a\|b|generation:1)"},
        {Payload::resetProgress("%7C x", "op"), {}, "reset|%7C x|op"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        EXPECT_EQ(c.payload.operationKey(c.argument), c.key);
    }
}

// Before the escaping, "s|1" + "t" and "s" + "1|t" made one key, and appending the second action
// found the first one's record and was dropped.
TEST(PlannerMutationPayload, DifferentActionsNeverShareAKey)
{
    // Each pair would collide, or nearly so, if the parts were simply joined. Task "t|done" with
    // no status and task "t" with status "done|done" would both read
    // complete|s|t|done|done|generation:legacy. Escaped, they become s|t\|done|done and
    // s|t|done\|done. The pair with a trailing backslash shows why the escape character must
    // itself be escaped.
    const QList<Payload> payloads{
        Payload::complete("s|1", "t", std::nullopt),      Payload::complete("s", "1|t", std::nullopt),
        Payload::complete("s\\", "|t", std::nullopt),     Payload::complete("s\\|", "t", std::nullopt),
        Payload::complete("s", "t|done", std::nullopt),   Payload::complete("s", "t", completion("done|done", std::nullopt)),
        Payload::finalize("s|t", "a", "b", finalization(1)), Payload::finalize("s", "t|a", "b", finalization(1)),
        Payload::resetProgress("s|x", "y"),               Payload::resetProgress("s", "x|y"),
    };
    // The set drops duplicates, so its size matches the list only if every payload got an id of
    // its own.
    QSet<QString> ids;
    for (const Payload& payload : payloads)
        ids.insert(Record::idForOperationKey(payload.operationKey()));
    EXPECT_EQ(ids.size(), payloads.size());
    // Pins the literal id, not just its uniqueness. A changed prefix, alphabet or padding would
    // give the same action a new id, and a lookup by id would miss the record already stored. This
    // key has 37 bytes, so padded Base64 would end in two equals signs.
    EXPECT_EQ(Record::idForOperationKey("complete|s1|t1|done|generation:legacy"),
              "planner-mutation:Y29tcGxldGV8czF8dDF8ZG9uZXxnZW5lcmF0aW9uOmxlZ2FjeQ")
        << "URL-safe Base64 without padding, as older journals hold";
}

TEST(PlannerMutationPayload, JsonForm)
{
    // Encodes to bytes and parses again, so the comparison covers the text form as well. Both
    // hashes use seed 7, since seeded hashes can only be compared under the same seed.
    for (const Payload& payload : everyCase()) {
        SCOPED_TRACE(json::toCompactJson(payload.toJson()).toStdString());
        const Payload decoded = Payload::fromJson(json::parseOrThrow(json::toCompactJson(payload.toJson())));
        EXPECT_EQ(decoded, payload);
        EXPECT_EQ(qHash(decoded, 7), qHash(payload, 7));
    }
    const QByteArray complete = R"({"complete":{"setId":"s1","taskId":"t1"}})";
    // The single recognised key names the action; unknown keys, including "Complete" with a
    // capital, are skipped. For complete, a null input equals a missing one, while {} is kept as a
    // present, empty input. For startNext the input is required, so missing and null both fail. A
    // root that is not an object fails with an empty path.
    expectRoundTrips<Payload>({
        {complete, complete},
        {R"({"complete":{"setId":"s1","taskId":"t1","input":null,"extra":1},"Complete":{},"note":2})", complete},
        {R"({"complete":{"setId":"s1","taskId":"t1","input":{}}})", R"({"complete":{"input":{},"setId":"s1","taskId":"t1"}})"},
        {R"({"resetProgress":{"setId":"s1","clientOperationId":"op"}})",
         R"({"resetProgress":{"clientOperationId":"op","setId":"s1"}})"},
        {R"({"startNext":{"setId":"s1"}})", "fails at startNext.input"},
        {R"({"startNext":{"setId":"s1","input":null}})", "fails at startNext.input"},
        {R"({"complete":{"setId":"s1"}})", "fails at complete.taskId"},
        {R"({"complete":{"setId":1,"taskId":"t1"}})", "fails at complete.setId"},
        {R"({"complete":null})", "fails at complete"},
        {R"({"complete":[]})", "fails at complete"},
        {R"({"finalize":{"setId":"s","taskId":"t","attemptId":"a","input":{}}})", "fails at finalize.input.quizId"},
        {R"([])", "fails at "},
    });
    // Only recognised keys are counted: the first input has none, the second two, and the third
    // none because of its capital letter. In the second input both bodies lack required keys, yet
    // the error is about the count, so that check comes before the bodies are read.
    for (const QByteArray& wrongCount : {QByteArray("{}"), QByteArray(R"({"complete":{},"finalize":{}})"),
                                         QByteArray(R"({"Complete":{"setId":"s1","taskId":"t1"}})")}) {
        SCOPED_TRACE(wrongCount.toStdString());
        // The exception is caught by hand because kind and description matter here, which a "fails
        // at" path does not show.
        try {
            json::decodeBytes<Payload>(wrongCount);
            ADD_FAILURE() << "decoded";
        } catch (const DecodingError& e) {
            EXPECT_EQ(e.kind(), DecodingError::Kind::typeMismatch);
            EXPECT_EQ(e.debugDescription(), "Invalid number of keys found, expected one.");
        }
    }
    // No input and an input with nothing in it are different payloads with one key.
    const Payload bare = Payload::complete("s1", "t1", std::nullopt);
    // Both forms fall back to status "done" and generation "legacy", hence the shared key, but the
    // JSON differs: one writes "input":{} and the other no input at all.
    const Payload empty = Payload::complete("s1", "t1", CompletePlanTaskInput{});
    EXPECT_NE(bare, empty);
    EXPECT_NE(qHash(bare), qHash(empty));
    EXPECT_EQ(bare.operationKey(), empty.operationKey());
}

TEST(PlannerMutationPayload, CompletionsSkipsAndGenerations)
{
    // completes and skips hold the task id if the payload finishes or skips a task; no row expects
    // both.
    struct Case {
        Payload payload;
        std::optional<QString> completes;
        std::optional<QString> skips;
        std::optional<qint64> generation;
    };
    // The helper sets only the request id, so the generation is added here to show that a start
    // action reports one too.
    StartPlanTaskInput startAt5 = start(std::nullopt);
    startAt5.observedProgressResetGeneration = 5;
    // The combined actions behave like their first half: index 7 skips t2 and index 8 completes
    // t3. Starts, resets, admissions and handoffs do neither. A status other than "skipped", or
    // none, counts as a completion, and the task id is returned untrimmed, as " t1 " shows.
    const QList<Case> cases{
        {Payload::resetProgress("s", "op"), {}, {}, {}},
        {Payload::admitAssessment("s", "a", admission("op")), {}, {}, {}},
        {Payload::complete("s", " t1 ", std::nullopt), " t1 ", {}, {}},
        {Payload::complete("s", "t1", completion(std::nullopt, 2)), "t1", {}, 2},
        {Payload::complete("s", "t1", completion("skipped", 2)), {}, "t1", 2},
        // Only the exact word is a skip.
        {Payload::complete("s", "t1", completion("Skipped", {})), "t1", {}, {}},
        {Payload::complete("s", "t1", completion(" skipped", {})), "t1", {}, {}},
        {Payload::finalize("s", "t1", "a", finalization(3)), "t1", {}, 3},
        {Payload::startTask("s", "t1", startAt5), {}, {}, 5},
        {Payload::startNext("s", startNext("r")), {}, {}, {}},
        {Payload::completionHandoff("s", {.completionReceiptId = "rc", .observedProgressResetGeneration = 6}), {}, {}, 6},
        {everyCase().at(7), {}, "t2", 4},
        {everyCase().at(8), "t3", {}, {}},
    };
    // The trace uses the operation key, which names the failing row without a separate label.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload.operationKey().toStdString());
        EXPECT_EQ(c.payload.completionTaskId(), c.completes);
        EXPECT_EQ(c.payload.skipTaskId(), c.skips);
        EXPECT_EQ(c.payload.observedProgressResetGeneration(), c.generation);
        EXPECT_TRUE(c.payload.setId().startsWith('s'));
    }
}

TEST(PlannerMutationPayload, BackfillsOnlyMissingCompletionTimes)
{
    // With no input at all, one is created holding status "done" and the given time: 1500 ms after
    // the epoch is 00:00:01.500Z.
    const Payload bare = Payload::complete("s1", "t1", std::nullopt).backfillingCompletedAt(1500);
    CompletePlanTaskInput expected;
    expected.status = "done";
    expected.completedAt = "1970-01-01T00:00:01.500Z";
    EXPECT_EQ(bare, Payload::complete("s1", "t1", expected)) << "every other field stays absent";
    // The later time 99999 is ignored because the first call already filled one in.
    EXPECT_EQ(bare.backfillingCompletedAt(99999), bare) << "idempotent";

    // A present input keeps its (absent) status; a present time is never replaced.
    const Payload statusless = Payload::complete("s1", "t1", completion(std::nullopt, 1)).backfillingCompletedAt(0);
    // Status is filled in only together with a newly created input. Here the input existed with a
    // generation, so its missing status must stay missing, and 0 is a valid time, not a sign for
    // "none".
    EXPECT_EQ(statusless.as<Payload::Complete>()->input->status, std::nullopt);
    EXPECT_EQ(statusless.as<Payload::Complete>()->input->completedAt, "1970-01-01T00:00:00.000Z");
    // The payload changes exactly when it completes or skips a task, here at indexes 2, 3, 7 and
    // 8. The key must not change, because the record id is derived from it and a filled payload
    // has to keep matching its record.
    for (const Payload& payload : everyCase()) {
        const Payload filled = payload.backfillingCompletedAt(-1);
        const bool fills = payload.completionTaskId() || payload.skipTaskId();
        EXPECT_EQ(filled != payload, fills) << payload.operationKey().toStdString();
        EXPECT_EQ(filled.operationKey(), payload.operationKey());
    }
    // The finalize action follows the same rule: an existing time survives the call, and a missing
    // one is set.
    FinalizePlanTaskAttemptInput timed = finalization(1);
    timed.completedAt = "2026-01-05T12:00:00Z";
    const Payload finalize = Payload::finalize("s", "t", "a", timed);
    EXPECT_EQ(finalize.backfillingCompletedAt(0), finalize);
    // One millisecond before the epoch must borrow from the previous second and day, which gives
    // .999 on 1969-12-31 and no negative fraction.
    EXPECT_EQ(everyCase().at(3).backfillingCompletedAt(-1).as<Payload::Finalize>()->input.completedAt,
              "1969-12-31T23:59:59.999Z");
}

TEST(PlannerMutationJournalRecord, JsonForm)
{
    const QByteArray payload = R"("payload":{"complete":{"setId":"s1","taskId":"t1"}})";
    // Absent and null counters both read as 0 and a missing state as "pending", so the short
    // records expand to minimalRecord. State words are matched exactly, so "Pending" fails. The
    // sequence is unsigned: -1, 1.5 and "1" are refused, while 9223372036854775807, the largest
    // signed value, survives to the last digit. Failures inside the acknowledgement or the
    // successor fail the record with their nested path.
    expectRoundTrips<Record>({
        {minimalRecord, minimalRecord},
        // Missing or null counters and state take their defaults; unknown keys are dropped.
        {R"({"id":"r1","createdAtMs":1500,)" + payload + "}", minimalRecord},
        {R"({"id":"r1","createdAtMs":1500,"sequence":null,"attemptCount":null,"deliveryState":null,"x":1,)" + payload + "}",
         minimalRecord},
        {R"({"id":"r1","createdAtMs":1500,"lastAttemptAtMs":null,"lastError":null,"acknowledgement":null,)"
         R"("selectedSuccessor":null,)" + payload + "}",
         minimalRecord},
        // An empty acknowledgement is one.
        {withKeys(minimalRecord, R"("acknowledgement":{"note":1})"), withKeys(minimalRecord, R"("acknowledgement":{})")},
        {withKeys(minimalRecord, R"("deliveryState":"acknowledged","sequence":9223372036854775807,"lastError":"")"),
         withKeys(minimalRecord, R"("deliveryState":"acknowledged","sequence":9223372036854775807,"lastError":"")")},
        // A present but bad value fails the whole record.
        {withKeys(minimalRecord, R"("deliveryState":"Pending")"), "fails at deliveryState"},
        {withKeys(minimalRecord, R"("deliveryState":"done")"), "fails at deliveryState"},
        {withKeys(minimalRecord, R"("sequence":-1)"), "fails at sequence"},
        {withKeys(minimalRecord, R"("sequence":1.5)"), "fails at sequence"},
        {withKeys(minimalRecord, R"("sequence":"1")"), "fails at sequence"},
        {withKeys(minimalRecord, R"("attemptCount":1e30)"), "fails at attemptCount"},
        {withKeys(minimalRecord, R"("createdAtMs":"1500")"), "fails at createdAtMs"},
        {withKeys(minimalRecord, R"("lastError":5)"), "fails at lastError"},
        {withKeys(minimalRecord, R"("acknowledgement":{"plan":{}})"), "fails at acknowledgement.plan.subjectId"},
        {withKeys(minimalRecord, R"("selectedSuccessor":{})"), "fails at selectedSuccessor.id"},
        {withoutKey(minimalRecord, "createdAtMs"), "fails at createdAtMs"},
        {withoutKey(minimalRecord, "id"), "fails at id"},
        {withoutKey(minimalRecord, "payload"), "fails at payload"},
        {withKeys(minimalRecord, R"("payload":null)"), "fails at payload"},
    });
    // A required key that is present but null gets its own message, so it can be told apart from a
    // missing key.
    EXPECT_EQ(decodingFailure<Record>(withKeys(minimalRecord, R"("id":null)")), "id: Expected a value but found null");

    // Sequences beyond the signed range arrive as doubles; they still read.
    const Record high = json::decodeBytes<Record>(withKeys(minimalRecord, R"("sequence":9223372036854775808)"));
    // 9223372036854775808 is 2 to the power 63, one past the signed limit. Being a power of two,
    // it is exact as a double and comes back unchanged.
    EXPECT_EQ(high.sequence, 9223372036854775808ull);
    // The largest quint64 has no exact double; the nearest is 2 to the power 64, one too high for
    // the type. The expected value means that the reader stops at the maximum and neither fails
    // nor wraps.
    EXPECT_EQ(json::decodeBytes<Record>(withKeys(minimalRecord, R"("sequence":18446744073709551615)")).sequence,
              std::numeric_limits<quint64>::max());
    // Writes the large sequence out and reads it again, so the encoder must not push it through a
    // signed integer on the way.
    EXPECT_EQ(json::decodeBytes<Record>(encoded(high)).sequence, high.sequence);
}

TEST(PlannerMutationJournalRecord, EveryFieldTakesPartInEqualityHashAndEncoding)
{
    // Fills the optional fields too, so that each change below has a present value to replace or
    // reset.
    Record full = recordOf(everyCase().at(7));
    full.sequence = 3;
    full.attemptCount = 2;
    full.lastAttemptAtMs = 1700;
    full.lastError = "HTTP 503";
    full.deliveryState = PlannerMutationDeliveryState::acknowledged;
    full.acknowledgement = PlannerMutationAcknowledgement{
        .completedTaskId = "t2",
        .plan = PlannerPlanVersion{.subjectId = "s1", .date = "d", .asOf = "2026-01-05T12:00:00Z", .planRevision = 4},
        .completedRunId = "run-1",
        .assessmentAdmission = PlanTaskStartResult{.completionSpecHash = "h"}};
    full.selectedSuccessor = json::decodeBytes<SubjectPlanTask>(minimalTaskJson);
    // The complete record must survive the bytes unchanged first; otherwise the differences
    // checked below would prove little.
    const Record decoded = json::decodeBytes<Record>(encoded(full));
    EXPECT_EQ(decoded, full);
    EXPECT_EQ(qHash(decoded, 3), qHash(full, 3));

    // Each function alters one field, and some go inside the acknowledgement or the successor to
    // show that nested values count as well. Replacing the acknowledgement with an empty one must
    // differ from the full one. A new record field needs an entry here, or leaving it out of
    // equality, hash or encoding would go unnoticed.
    const QList<std::function<void(Record&)>> changes{
        [](Record& r) { r.id += "x"; },
        [](Record& r) { ++r.sequence; },
        [](Record& r) { ++r.createdAtMs; },
        [](Record& r) { ++r.attemptCount; },
        [](Record& r) { r.lastAttemptAtMs.reset(); },
        [](Record& r) { r.lastError = "HTTP 502"; },
        [](Record& r) { r.deliveryState = PlannerMutationDeliveryState::pending; },
        [](Record& r) { r.acknowledgement = PlannerMutationAcknowledgement{}; },
        [](Record& r) { r.acknowledgement->completedRunId.reset(); },
        [](Record& r) { r.selectedSuccessor->id = "t9"; },
        [](Record& r) { r.payload = everyCase().at(2); },
    };
    for (qsizetype i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(i);
        // A fresh copy per pass keeps the changes from piling up, so a difference can come only
        // from the function just run.
        Record changed = full;
        changes[i](changed);
        EXPECT_NE(changed, full);
        EXPECT_NE(qHash(changed, 3), qHash(full, 3));
        // Two records that compare unequal but encode alike would lose their difference on the
        // next load.
        EXPECT_NE(encoded(changed), encoded(full)) << "what equality sees, the file sees";
    }

    // A new record writes exactly six keys.
    const QJsonObject minimal = recordOf(everyCase().at(0)).toJson().toObject();
    // QJsonObject returns its keys sorted, so the expected list is alphabetical. The last attempt
    // time, last error, acknowledgement and successor are left out while unset and are not written
    // as null.
    EXPECT_EQ(minimal.keys(), QStringList({"attemptCount", "createdAtMs", "deliveryState", "id", "payload", "sequence"}));
}

TEST(PlannerMutationJournalRecord, KnownResetGeneration)
{
    // An admission payload carries no generation of its own, so the answer must come from what the
    // record gathered later.
    Record admission = recordOf(everyCase().at(1));
    EXPECT_EQ(admission.knownProgressResetGeneration(), std::nullopt);
    PlanTaskAttemptAttachment attachment;
    attachment.runId = "run";
    attachment.progressResetGeneration = 4;
    // The generation sits in the attachment of the admission result within the acknowledgement,
    // and is found as soon as the acknowledgement is set.
    admission.acknowledgement = PlannerMutationAcknowledgement{.assessmentAdmission = PlanTaskStartResult{.attachment = attachment}};
    EXPECT_EQ(admission.knownProgressResetGeneration(), 4);
    admission.selectedSuccessor = SubjectPlanTask{.observedProgressResetGeneration = 9};
    EXPECT_EQ(admission.knownProgressResetGeneration(), 4) << "the attachment comes before the successor";

    // With no generation in the payload and no acknowledgement, the successor's 9 is the last
    // source asked.
    Record next = recordOf(everyCase().at(5));
    next.selectedSuccessor = SubjectPlanTask{.observedProgressResetGeneration = 9};
    EXPECT_EQ(next.knownProgressResetGeneration(), 9);
    // The payload observed 2 and the successor holds 9; 2 wins. Together the cases fix the order:
    // payload, attachment, successor.
    Record finalize = recordOf(everyCase().at(3));
    finalize.selectedSuccessor = next.selectedSuccessor;
    EXPECT_EQ(finalize.knownProgressResetGeneration(), 2) << "the payload's own generation comes first";
}

// compactBytes writes a record without the QJsonValue stage, so its sorting, escaping and number
// format must match Qt's byte for byte. Qt's own compact output is the reference.
TEST(PlannerMutationJournalRecord, WrittenStraightToBytesAsQtWritesItsJsonValue)
{
    const auto qtCompact = [](const QJsonValue& value) {
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    };
    // Starts with one plain record for each action, so every payload shape passes through the byte
    // writer; records with harder values follow.
    QList<Record> records;
    for (const Payload& payload : everyCase())
        records.append(recordOf(payload));

    Record full = recordOf(everyCase().at(7));
    full.sequence = 9223372036854775808ull; // written as a double
    full.attemptCount = 2;
    full.lastAttemptAtMs = 1700;
    // Combines a quote, a line break, a two-byte letter, a character that needs a surrogate pair,
    // and a lone high surrogate. The last has no valid UTF-8 form, so the writer has to substitute
    // for it just as Qt does.
    full.lastError = QStringLiteral("HTTP 503 \"busy\"\n\u00e9\U0001F600") + QChar(0xd800);
    full.deliveryState = PlannerMutationDeliveryState::acknowledged;
    full.acknowledgement = PlannerMutationAcknowledgement{
        .completedTaskId = "t2",
        .plan = PlannerPlanVersion{.subjectId = "s1", .date = "d", .asOf = "2026-01-05T12:00:00Z", .planRevision = 4},
        .completedRunId = "run-1",
        .assessmentAdmission = PlanTaskStartResult{.completionSpecHash = "h"}};
    full.selectedSuccessor = json::decodeBytes<SubjectPlanTask>(minimalTaskJson);
    records.append(full);
    // Adds the maximum sequence, which cannot be held exactly in a double, and an acknowledgement
    // with nothing set, which must be written as an empty object and not left out.
    full.sequence = std::numeric_limits<quint64>::max();
    full.acknowledgement = PlannerMutationAcknowledgement{};
    records.append(full);

    // Aims at value formatting: 0.1 + 0.2 is not exactly 0.3 and needs 17 significant digits, the
    // question ids include a slash and an empty string, and returnSnapshot is false, which must
    // still be written because it is present.
    CompletePlanTaskInput evidence = completion("done", 3);
    evidence.completedAt = "2026-01-05T12:00:00Z";
    evidence.actualDurationMs = 1500000;
    evidence.evidence = PlanTaskCompletionEvidence{.actualDurationMs = 1, .submittedQuestionIds = QList<QString>{"q/1", ""},
                                                   .accuracy = 0.1 + 0.2, .quizId = "q1", .timerSource = "measured"};
    evidence.returnSnapshot = false;
    // The separator and the backslash in the task id are escaped in the operation key, and the
    // JSON writer then escapes the payload's backslash once more by its own rules.
    records.append(recordOf(Payload::complete("s\u00e9t", "t|1\\", evidence)));

    for (const Record& record : records) {
        // Shows Qt's text for the record when the comparison fails, so the differing field can be
        // found.
        SCOPED_TRACE(qtCompact(record.toJson()).toStdString());
        EXPECT_EQ(json::compactBytes(record), qtCompact(record.toJson()));
    }
    // The same holds for the bodies alone, which the plan API sends.
    EXPECT_EQ(json::compactBytes(evidence), qtCompact(evidence.toJson()));
    // The evidence object is also checked alone, so a mismatch here points to its own writer and
    // not to the input around it.
    EXPECT_EQ(json::compactBytes(*evidence.evidence), qtCompact(evidence.evidence->toJson()));
}
