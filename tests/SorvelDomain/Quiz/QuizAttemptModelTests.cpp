/*
 * Exercises the JSON forms and rules of a quiz attempt: the local progress snapshot, answers,
 * cursor writes, resets and conflicts, the flat attempt record and its mastery authority.
 * Snapshots and answers are read leniently with fallbacks, while commands and replies mostly fail
 * at the path of the bad key. For several types a negative number survives decoding but is raised
 * to zero by the constructor, so both routes are tested. The later tests follow data from a read
 * result through its attempt record to the authority used to judge mastery publication.
 */
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Plan/RoundTrip.h"
#include "SorvelDomain/Quiz/QuizAttemptConflict.h"
#include "SorvelDomain/Quiz/QuizAttemptResults.h"
#include "SorvelDomain/Quiz/QuizProgressSnapshot.h"

#include <gtest/gtest.h>

using namespace sorvel;
using sorvel::testing::expectRoundTrips;
using sorvel::testing::roundTrip;

namespace {

// The clock is passed in because missing times fall back to it; with a fixed clock the expected
// values can be stated exactly.
QuizProgressSnapshot snapshot(const QByteArray& json, const Clock& clock)
{
    return QuizProgressSnapshot::fromJson(json::parseOrThrow(json), clock);
}

} // namespace

TEST(QuizProgressSnapshot, ReadsFieldByFieldWithFallbacks)
{
    // The clock is not advanced in this test, so the time taken on the next line equals the one
    // the snapshot reads.
    const ManualClock clock;
    const qint64 now = clock.now().toMSecsSinceEpoch();
    const QuizProgressSnapshot empty = snapshot("{}", clock);
    EXPECT_EQ(empty.v, 1);
    EXPECT_EQ(empty.savedAt, now);
    EXPECT_EQ(empty.startedAt, now);
    EXPECT_EQ(empty.sessionId, QString::number(now));
    EXPECT_EQ(empty.phase, "reviewing");
    EXPECT_EQ(empty.mode, QuizReviewMode::quiz);
    // A default snapshot has no clock to ask, so the three fields derived from time are filled in
    // by hand before the comparison. Everything else must already equal what an empty object reads
    // as.
    QuizProgressSnapshot defaults;
    defaults.savedAt = defaults.startedAt = now;
    defaults.sessionId = QString::number(now);
    EXPECT_EQ(empty, defaults);

    // The fallbacks form a chain: savedAt falls back to the clock, startedAt to savedAt, and
    // sessionId to the digits of startedAt. A start of 987 alone therefore gives session "987".
    EXPECT_EQ(snapshot(R"({"startedAt":987})", clock).sessionId, "987");
    // Shows the middle link of the chain: the start follows the stored save time 5, not the clock.
    EXPECT_EQ(snapshot(R"({"savedAt":5})", clock).startedAt, 5);
    EXPECT_EQ(snapshot(R"({"mode":"exam"})", clock).mode, QuizReviewMode::quiz);
    EXPECT_EQ(snapshot(R"({"mode":"test"})", clock).mode, QuizReviewMode::test);
    // Numeric text is not converted here: index "3" falls back to 0, and the null task id beside
    // it does no harm.
    EXPECT_EQ(snapshot(R"({"index":"3","planTaskId":null})", clock).index, 0);
    EXPECT_FALSE(snapshot(R"({"planTaskId":null})", clock).planTaskId);
    // A negative time is raised to 0 while its key is kept, so question a remains in the map.
    EXPECT_EQ(snapshot(R"({"elapsedMsByQuestionId":{"a":-5,"b":300}})", clock).elapsedMsByQuestionId,
              (QMap<QString, qint64>{{"a", 0}, {"b", 300}}));
    QuizProgressSnapshot built;
    // Direct assignment stores the negatives as they are; it is make that raises them to zero.
    // Code that fills a snapshot by hand gets this rule only by passing it through make.
    built.elapsedMsByQuestionId = {{"a", -5}, {"b", 300}};
    built.hintsUsedByQuestionId = {{"a", -1}};
    EXPECT_EQ(QuizProgressSnapshot::make(built).elapsedMsByQuestionId, (QMap<QString, qint64>{{"a", 0}, {"b", 300}}));
    EXPECT_EQ(QuizProgressSnapshot::make(built).hintsUsedByQuestionId, (QMap<QString, qint64>{{"a", 0}}));
    // A map with one value that does not read falls back whole.
    EXPECT_TRUE(snapshot(R"({"confidenceByQuestionId":{"a":"sure","b":"maybe"}})", clock).confidenceByQuestionId.isEmpty());
    EXPECT_EQ(snapshot(R"({"confidenceByQuestionId":{"a":"unsure"}})", clock).confidenceByQuestionId,
              (QMap<QString, QuizAnswerConfidence>{{"a", QuizAnswerConfidence::unsure}}));
    // Leniency covers fields, not the outer shape: something other than an object still throws.
    EXPECT_THROW(snapshot("[]", clock), DecodingError);
    EXPECT_NE(snapshot(R"({"savedAt":1})", clock), snapshot(R"({"savedAt":2})", clock));

    // The mode decoder on its own is strict. Falling back to quiz for an unknown mode, as with
    // "exam" above, is done by the snapshot reader.
    EXPECT_EQ(json::decode<QuizReviewMode>(QJsonValue("test")), QuizReviewMode::test);
    EXPECT_THROW(json::decode<QuizReviewMode>(QJsonValue("Quiz")), DecodingError);
}

TEST(QuizProgressSnapshot, AStoredSnapshotReadsBackUnchanged)
{
    // Every key, as the earlier store wrote them.
    const QByteArray stored =
        R"({"acknowledgedRevision":4,"activeDurationMs":1200,"activeStartedAt":900,"answeredIds":["q1"],)"
        R"("artifactSpecHash":"h","attemptResetEpoch":2,"confidenceByQuestionId":{"q1":"sure"},)"
        R"("currentQuestionId":"q2","durationMs":3000,"elapsedMsByQuestionId":{"q1":400},)"
        R"("eliminatedOptionsByQuestionId":{"q2":["b"]},"gradeByQuestionId":{"q3":{"feedback":"ok",)"
        R"("maxScore":4,"score":3}},"hintRevealedQuestionIds":["q2"],"hintsUsedByQuestionId":{"q2":1},)"
        R"("index":1,"longAnswerByQuestionId":{"q3":"Because"},"mode":"test",)"
        R"("observedProgressResetGeneration":1,"phase":"answering","planTaskId":"t","questionOrderIds":["q1",)"
        R"("q2","q3"],"queueIds":["q2","q3"],"quizId":"q","reviewIndex":0,"savedAt":1700000000000,)"
        R"("selectedOptionsByQuestionId":{"q1":["a"]},"sessionId":"s-1","setId":"s","showingAnswer":true,)"
        R"("shuffleAnswers":true,"shuffleQuestions":false,"skippedQuestionIds":[],"startedAt":1699999990000,)"
        R"("timerDurationMinutes":20,"v":2})";
    const ManualClock clock;
    const QuizProgressSnapshot read = snapshot(stored, clock);
    // Comparing bytes catches a key that is lost, renamed or given another value type. Version 2
    // must be written back as stored and not replaced by the default 1.
    EXPECT_EQ(json::toCompactJson(read.toJson()), stored);
    EXPECT_EQ(snapshot(json::toCompactJson(read.toJson()), clock), read);

    QuizProgressSnapshot withoutTask = read;
    // An unset optional leaves its key out altogether and is not written as null.
    withoutTask.planTaskId.reset();
    EXPECT_FALSE(withoutTask.toJson().toObject().contains("planTaskId"));
}

TEST(QuizAttemptAnswerRecord, ReadsLenientlyWithFallbacks)
{
    // An unknown status such as "Pending" falls back to graded, while the exact "pending" is kept.
    // Hints of -3 become 0, but null hints are left out, as are an elapsed time given as text and
    // an unknown confidence. A source type that does not match exactly becomes text. An image
    // source with just a hash is filled up with image/jpeg, size 0 and an empty path, and a
    // grading without maxScore gets 1. The last case has an empty path because the root value
    // itself is wrong.
    expectRoundTrips<QuizAttemptAnswerRecord>({
        {R"({"questionId":"q"})", R"({"answerSource":{"type":"text"},"questionId":"q","status":"graded","userAnswer":""})"},
        {R"({"questionId":"q","status":"Pending","userAnswer":["a","c"]})",
         R"({"answerSource":{"type":"text"},"questionId":"q","status":"graded","userAnswer":["a","c"]})"},
        {R"({"questionId":"q","status":"pending","userAnswer":7})",
         R"({"answerSource":{"type":"text"},"questionId":"q","status":"pending","userAnswer":""})"},
        {R"({"questionId":"q","hintsUsed":-3,"elapsedMs":"12","confidence":"maybe"})",
         R"({"answerSource":{"type":"text"},"hintsUsed":0,"questionId":"q","status":"graded","userAnswer":""})"},
        {R"({"questionId":"q","hintsUsed":null,"answerSource":{"type":"IMAGE","imageHash":"h"}})",
         R"({"answerSource":{"type":"text"},"questionId":"q","status":"graded","userAnswer":""})"},
        {R"({"questionId":"q","answerSource":{"type":"image","imageHash":"h","imageQuality":"blurry"}})",
         R"({"answerSource":{"contentType":"image/jpeg","imageHash":"h","size":0,"storagePath":"","type":"image"},)"
         R"("questionId":"q","status":"graded","userAnswer":""})"},
        {R"({"questionId":"q","grading":{"score":1},"updatedAt":"t"})",
         R"({"answerSource":{"type":"text"},"grading":{"maxScore":1,"score":1},"questionId":"q","status":"graded",)"
         R"("updatedAt":"t","userAnswer":""})"},
        {"[]", "fails at "},
    });
    // Read on its own, an image source refuses an unknown quality. Within an answer record the
    // same "blurry" is merely dropped, so the two routes must not be merged.
    expectRoundTrips<QuizAttemptImageAnswerSource>({
        {R"({"imageHash":"h","storagePath":"p","contentType":"image/png","size":3,"imageQuality":"partial"})",
         R"({"contentType":"image/png","imageHash":"h","imageQuality":"partial","size":3,"storagePath":"p"})"},
        {R"({"imageHash":"h","storagePath":"p","contentType":"image/png","size":3,"imageQuality":"blurry"})",
         "fails at imageQuality"},
    });
    // Decoding keeps the negative numbers as sent and writes them back unchanged. Confidence may
    // be missing, but an unknown word fails.
    expectRoundTrips<QuizAnswerTelemetry>({
        {R"({"hintsUsed":-2,"elapsedMs":-1})", R"({"elapsedMs":-1,"hintsUsed":-2})"},
        {R"({"hintsUsed":0,"elapsedMs":5,"confidence":"maybe"})", "fails at confidence"},
        {R"({"hintsUsed":0})", "fails at elapsedMs"},
    });
    // The constructor, unlike the decoder above, raises both negatives to zero.
    EXPECT_EQ(QuizAnswerTelemetry(-2, std::nullopt, -1), QuizAnswerTelemetry(0, std::nullopt, 0));

    // Empty text gives no answer values, yet a single space is kept, since nothing is trimmed.
    // Several options are shown one per line, so "a" and "c" display as "a\nc".
    const struct {
        QuizAttemptUserAnswer answer;
        QList<QString> values;
        QString display;
    } answers[] = {
        {QuizAttemptUserAnswer::text(""), {}, ""},
        {QuizAttemptUserAnswer::text(" "), {" "}, " "},
        {QuizAttemptUserAnswer::options({"a", "c"}), {"a", "c"}, "a\nc"},
        {QuizAttemptUserAnswer::options({}), {}, ""},
    };
    for (const auto& c : answers) {
        EXPECT_EQ(c.answer.answerValues(), c.values);
        EXPECT_EQ(c.answer.displayText(), c.display);
    }
    // An array selects the options form even when it is empty, while null and an object both read
    // as empty text.
    EXPECT_EQ(QuizAttemptUserAnswer::fromJson(QJsonArray()), QuizAttemptUserAnswer::options({}));
    EXPECT_EQ(QuizAttemptUserAnswer::fromJson(QJsonValue::Null), QuizAttemptUserAnswer::text(""));
    EXPECT_EQ(QuizAttemptUserAnswer::fromJson(QJsonObject()), QuizAttemptUserAnswer::text(""));

    const auto record = [](const char* updatedAt) {
        // The argument is pasted into the JSON unescaped, so it must not contain quotes or
        // backslashes.
        return json::decodeBytes<QuizAttemptAnswerRecord>(QByteArray(R"({"questionId":"q","updatedAt":")") + updatedAt + "\"}");
    };
    EXPECT_NE(record("a"), record("b"));
    EXPECT_EQ(QuizAttemptAnswerSource::text(), QuizAttemptAnswerSource::text());
}

TEST(QuizAttemptCursor, CursorCommandAndAuthority)
{
    // A null list is treated as missing and disappears on writing, whereas an empty list is kept.
    // Numbers sent as text fail at their key instead of falling back.
    expectRoundTrips<QuizAttemptCursor>({
        {"{}", "{}"},
        {R"({"mode":"test","skippedQuestionIds":null})", R"({"mode":"test"})"},
        {R"({"skippedQuestionIds":[]})", R"({"skippedQuestionIds":[]})"},
        {R"({"reviewingIndex":"2"})", "fails at reviewingIndex"},
        {R"({"startTime":"12"})", "fails at startTime"},
        // A finished attempt's time, kept with its position.
        {R"({"durationMs":210000,"mode":"test"})", R"({"durationMs":210000,"mode":"test"})"},
        {R"({"durationMs":"210"})", "fails at durationMs"},
    });
    // Pins the same difference in memory: nothing skipped is not the same as no statement about
    // skipping.
    EXPECT_NE(json::decodeBytes<QuizAttemptCursor>(R"({"skippedQuestionIds":[]})"), QuizAttemptCursor{});

    // The epoch is required and the generation is optional. A negative epoch passes through
    // decoding and writing untouched.
    expectRoundTrips<QuizAttemptAuthorityContext>({
        {R"({"attemptResetEpoch":-3})", R"({"attemptResetEpoch":-3})"},
        {R"({"attemptResetEpoch":1,"observedProgressResetGeneration":2})",
         R"({"attemptResetEpoch":1,"observedProgressResetGeneration":2})"},
        {R"({"observedProgressResetGeneration":2})", "fails at attemptResetEpoch"},
    });
    // Built in code, both numbers are raised to zero.
    EXPECT_EQ(QuizAttemptAuthorityContext(-3, -1), QuizAttemptAuthorityContext(0, 0));
    // Raising to zero applies to a given number; a missing generation stays missing and does not
    // become 0.
    EXPECT_FALSE(QuizAttemptAuthorityContext(-3, std::nullopt).observedProgressResetGeneration);
    EXPECT_EQ(json::toCompactJson(QuizAttemptAuthorityContext::initial.toJson()), R"({"attemptResetEpoch":0})");
    EXPECT_EQ(QuizAttemptAuthorityContext::initial, QuizAttemptAuthorityContext(0, std::nullopt));

    // The negative base revision survives the round trip, and the null-free optional parts of the
    // cursor stay unwritten. An error inside the cursor is reported with its prefix, as
    // cursor.reviewingIndex.
    expectRoundTrips<QuizAttemptCursorCommand>({
        {R"({"cursor":{},"baseRevision":-5,"commandId":"c","clientSessionId":"s","authority":{"attemptResetEpoch":1}})",
         R"({"authority":{"attemptResetEpoch":1},"baseRevision":-5,"clientSessionId":"s","commandId":"c","cursor":{}})"},
        {R"({"cursor":{},"baseRevision":0,"commandId":"c","authority":{"attemptResetEpoch":1}})", "fails at clientSessionId"},
        {R"({"cursor":{"reviewingIndex":"1"},"baseRevision":0,"commandId":"c","clientSessionId":"s","authority":{"attemptResetEpoch":1}})",
         "fails at cursor.reviewingIndex"},
    });
    EXPECT_EQ(QuizAttemptCursorCommand({}, -5, "c", "s", {}).baseRevision, 0);

    // This cursor still holds the command data of an earlier write, so the test can show which
    // fields a new command replaces.
    QuizAttemptCursor cursor;
    cursor.value = "question";
    cursor.currentQuestionId = "q2";
    cursor.commandId = "older";
    cursor.baseRevision = 7;
    cursor.observedProgressResetGeneration = 4;
    // The command brings its own base revision, ids and authority. The initial authority has epoch
    // 0 and no generation.
    const QuizAttemptCursorCommand command(cursor, 0, "c2", "session", QuizAttemptAuthorityContext::initial);
    QuizAttemptCursor expected = cursor;
    expected.baseRevision = 0;
    expected.commandId = "c2";
    expected.clientSessionId = "session";
    // The generation 4 held by the cursor has to be cleared, because the command's authority has
    // none. Leaving it would send a value that the command did not supply.
    expected.observedProgressResetGeneration.reset();
    EXPECT_EQ(command.requestCursor(), expected);
    // Building the request cursor must work on a copy; the command keeps the cursor it was given,
    // with the older id and revision 7.
    EXPECT_EQ(command.cursor, cursor);

    // The spelling differs between two fields of one reply: the state uses underscores and the
    // reason uses hyphens. Swapping either style fails at that field. A missing reason is accepted
    // even for an adopted attempt.
    expectRoundTrips<QuizAttemptCursorWriteOutcome>({
        {R"({"state":"canonical_adopted","attempt":{},"currentRevision":-1,"attemptResetEpoch":2,"reason":"attempt-session-mismatch"})",
         R"({"attempt":{},"attemptResetEpoch":2,"currentRevision":-1,"reason":"attempt-session-mismatch","state":"canonical_adopted"})"},
        {R"({"state":"canonical_adopted","attempt":{},"currentRevision":1,"attemptResetEpoch":2,"reason":"attempt_session_mismatch"})",
         "fails at reason"},
        {R"({"state":"canonicalAdopted","attempt":{},"currentRevision":1,"attemptResetEpoch":2})", "fails at state"},
        {R"({"state":"written","attempt":{},"currentRevision":1,"attemptResetEpoch":2})",
         R"({"attempt":{},"attemptResetEpoch":2,"currentRevision":1,"state":"written"})"},
    });
    // As with the other constructed values, the revision -1 and the epoch -2 both end as 0.
    EXPECT_EQ(QuizAttemptCursorWriteOutcome(QuizAttemptCursorWriteState::written, {}, -1, -2, std::nullopt),
              QuizAttemptCursorWriteOutcome(QuizAttemptCursorWriteState::written, {}, 0, 0, std::nullopt));
}

TEST(QuizAttemptConflict, ResetsRestartLimitsAndConflicts)
{
    // A reset may leave out its reason, but a given reason has to be spelled as on the wire,
    // user_retake. The authority is required.
    expectRoundTrips<QuizAttemptResetCommand>({
        {R"({"authority":{"attemptResetEpoch":1},"resetCommandId":"r"})",
         R"({"authority":{"attemptResetEpoch":1},"resetCommandId":"r"})"},
        {R"({"authority":{"attemptResetEpoch":1},"resetCommandId":"r","restartReason":"user_retake"})",
         R"({"authority":{"attemptResetEpoch":1},"resetCommandId":"r","restartReason":"user_retake"})"},
        {R"({"authority":{"attemptResetEpoch":1},"resetCommandId":"r","restartReason":"userRetake"})", "fails at restartReason"},
        {R"({"resetCommandId":"r"})", "fails at authority"},
    });
    // The answers list is required even when empty, while the attempt may be missing.
    expectRoundTrips<QuizAttemptResetResult>({
        {R"({"answers":[],"attemptResetEpoch":-1})", R"({"answers":[],"attemptResetEpoch":-1})"},
        {R"({"attemptResetEpoch":1})", "fails at answers"},
    });
    EXPECT_EQ(QuizAttemptResetResult(std::nullopt, {}, -1, -2), QuizAttemptResetResult(std::nullopt, {}, 0, 0));
    // No remaining count means the number is unknown, which must not turn into 0 and look like a
    // used-up limit.
    EXPECT_FALSE(QuizAttemptResetResult(std::nullopt, {}, 1, std::nullopt).restartsRemaining);
    expectRoundTrips<QuizAttemptRestartLimit>({
        {R"({"restartsRemaining":3})", R"({"restartsRemaining":3})"},
        {R"({"restartsRemaining":-4})", R"({"restartsRemaining":-4})"},
        {"{}", "fails at restartsRemaining"},
    });
    // Four below zero becomes 0 when built in code, though the decoded text above keeps -4.
    EXPECT_EQ(QuizAttemptRestartLimit(-4).restartsRemaining, 0);
    expectRoundTrips<QuizAttemptConflict>({
        {R"({"state":"restart_required"})", R"({"state":"restart_required"})"},
        {R"({"state":"restart_limit"})", "fails at state"},
        {"{}", "fails at state"},
    });

    // The last command id sits in the attempt record, and the conflict below takes its current
    // command id from there.
    QuizAttemptRecord attempt;
    attempt.lastCommandId = "c7";
    const QuizAttemptCursorWriteOutcome adopted(QuizAttemptCursorWriteState::canonicalAdopted, attempt, 7, 2,
                                                QuizAttemptCanonicalAdoptionReason::baseRevisionMismatch);
    const QuizAttemptCanonicalAdoptionError error(adopted);
    EXPECT_EQ(error.description(), "The server retained a different canonical quiz attempt.");
    // The conflict is put together from the outcome: revision 7 and epoch 2 are copied, and the
    // adoption reason turns into its wire text. The supplied epoch stays empty, as the outcome
    // holds no such value.
    EXPECT_EQ(error.quizAttemptConflict(), (QuizAttemptConflict{.state = QuizAttemptConflictState::conflict,
                                                                .reason = "base-revision-mismatch",
                                                                .currentRevision = 7,
                                                                .currentCommandId = "c7",
                                                                .attemptResetEpoch = 2,
                                                                .suppliedAttemptResetEpoch = std::nullopt,
                                                                .attempt = attempt}));
    const QuizAttemptCanonicalAdoptionError bare(
        QuizAttemptCursorWriteOutcome(QuizAttemptCursorWriteState::canonicalAdopted, {}, 7, 2, std::nullopt));
    // With no reason and a default attempt there is nothing to copy, so both optionals have to
    // stay empty and not become empty strings.
    EXPECT_FALSE(bare.quizAttemptConflict()->reason);
    EXPECT_FALSE(bare.quizAttemptConflict()->currentCommandId);
}

TEST(QuizAttemptRecord, WritesEveryFlatKey)
{
    // Cursor, planner and mastery values all lie side by side in one object here, although the
    // record groups some of them in memory.
    const QByteArray full =
        R"({"answeredQuestionIds":["a"],"attemptResetEpoch":1,"clientSessionId":"cs",)"
        R"("completionSeal":{"id":"seal"},"createdAt":"c","currentQuestionId":"b","flashcardSetId":"s",)"
        R"("hintRevealedQuestionIds":["b"],"historyQuestionIds":["a"],"lastCommandId":"lc",)"
        R"("longAnswerGradingNoticeVisible":false,"masteryBaselineAvailable":true,)"
        R"("masteryBaselineProgressResetGeneration":0,"masteryBaselineProjectionRevision":3,)"
        R"("masteryBaselineRevisionId":"r3","masteryBaselineTopologyPublicationId":"t",)"
        R"("masteryTargetProgressResetGeneration":0,"masteryTargetRevision":4,)"
        R"("masteryTargetTopologyPublicationId":"t","masteryTargetUpdatedAt":"mu","mode":"quiz",)"
        R"("observedProgressResetGeneration":0,"plannerArtifactSpecHash":"h",)"
        R"("plannerProgressResetGeneration":0,"plannerTaskId":"pt","questionOrderIds":["a","b"],)"
        R"("queueQuestionIds":["b"],"quizId":"q","reviewingIndex":0,"revision":5,"sessionId":"se",)"
        R"("showingAnswer":false,"shuffleAnswers":true,"skippedQuestionIds":[],"startTime":12,)"
        R"("suppressLongAnswerGradingNotice":false,"timerDuration":600,"updatedAt":"u","value":"question"})";
    // Guards the fixture itself. Repeated keys collapse in a parsed object, so the size counts
    // distinct keys, and a key added to or lost from the text shows up here.
    EXPECT_EQ(json::parseOrThrow(full).toObject().size(), 39);
    // A start time with a fraction is cut toward zero: 12.9 gives 12 and -2.5 gives -2. One too
    // large for the integer, 1e30, is dropped. The base revision and command id are not written
    // back. A seal that cannot be read vanishes without failing the record, while a revision given
    // as text does fail it.
    expectRoundTrips<QuizAttemptRecord>({
        {full, full},
        {R"({"baseRevision":7,"commandId":"c","startTime":12.9})", R"({"startTime":12})"},
        {R"({"startTime":-2.5,"completionSeal":"x"})", R"({"startTime":-2})"},
        {R"({"startTime":1e30,"completionSeal":null})", "{}"},
        {R"({"completionSeal":{"quizId":"q"},"revision":1})", R"({"revision":1})"},
        {R"({"revision":"1"})", "fails at revision"},
    });
    // The seal alone is strict and fails without an id, so it is the record that turns this
    // failure into absence.
    EXPECT_EQ(roundTrip<QuizCompletionSeal>(R"({"quizId":"q"})"), "fails at id");
}

TEST(QuizAttemptMasteryAuthority, BaselineAndSettlement)
{
    // Builds an authority with just the four baseline values set. The order is availability,
    // projection revision, reset generation, revision id.
    const auto authority = [](std::optional<bool> available, std::optional<qint64> projection,
                              std::optional<qint64> generation, std::optional<QString> revisionId) {
        QuizAttemptMasteryAuthority a;
        a.baselineAvailable = available;
        a.baselineProjectionRevision = projection;
        a.baselineProgressResetGeneration = generation;
        a.baselineRevisionId = std::move(revisionId);
        return a;
    };
    // A baseline is usable when it is marked available and both its projection revision and its
    // generation are present and not negative. Projection 0 needs no revision id, but projection 5
    // needs one that is not blank, so " \n" is refused and "r7" passes. Unknown availability
    // counts as unavailable.
    const struct {
        QuizAttemptMasteryAuthority authority;
        bool usable;
    } baselines[] = {
        {authority(true, 0, 0, std::nullopt), true},
        {authority(true, 5, 0, QString(" \n")), false},
        {authority(true, 5, 0, QString("r7")), true},
        {authority(true, 5, 0, std::nullopt), false},
        {authority(std::nullopt, 0, 0, std::nullopt), false},
        {authority(false, 0, 0, std::nullopt), false},
        {authority(true, 0, -1, std::nullopt), false},
        {authority(true, 0, std::nullopt, std::nullopt), false},
        {authority(true, -1, 0, QString("r")), false},
    };
    // The row number in the message identifies the failing case, since the rows have no names.
    for (size_t i = 0; i < std::size(baselines); ++i)
        EXPECT_EQ(baselines[i].authority.hasUsableBaseline(), baselines[i].usable) << "row " << i;

    using S = QuizMasteryPublicationSettlement;
    QuizAttemptMasteryAuthority target;
    target.targetRevision = 10;
    target.targetProgressResetGeneration = 2;
    QuizAttemptMasteryAuthority topology = target;
    // The spaces around the stored id are deliberate: it still has to match a reported "t1".
    topology.targetTopologyPublicationId = " t1\n";
    QuizAttemptMasteryAuthority noTarget = target;
    noTarget.targetRevision.reset();
    QuizAttemptMasteryAuthority negativeTarget = target;
    negativeTarget.targetRevision = -1;
    // The target is revision 10 in generation 2. Revision 11 settles it, 9 is still updating, and
    // generation 3 invalidates it even at revision 12. A missing or negative reported value means
    // updating. Where the target names a topology, another id or another case invalidates, while a
    // missing or empty id keeps it updating. A target without a topology ignores the reported one.
    // No target revision, or a negative one, gives unavailable.
    const struct {
        // Refers to the authorities declared above, so a change made to one of them before the
        // loop would alter its rows.
        const QuizAttemptMasteryAuthority& authority;
        std::optional<qint64> revision;
        std::optional<qint64> generation;
        std::optional<QString> topologyId;
        S settlement;
    } settlements[] = {
        {target, 10, 2, std::nullopt, S::settled},
        {target, 11, 2, QString("any"), S::settled},
        {target, 9, 2, std::nullopt, S::updating},
        {target, 12, 3, std::nullopt, S::invalidated},
        {target, std::nullopt, 2, std::nullopt, S::updating},
        {target, 10, std::nullopt, std::nullopt, S::updating},
        {target, -1, 2, std::nullopt, S::updating},
        {topology, 10, 2, QString("t1"), S::settled},
        {topology, 10, 2, QString("t2"), S::invalidated},
        {topology, 10, 2, QString("T1"), S::invalidated},
        {topology, 10, 2, std::nullopt, S::updating},
        {topology, 10, 2, QString(""), S::updating},
        {topology, 99, 3, QString("t2"), S::invalidated},
        {noTarget, 10, 2, std::nullopt, S::unavailable},
        {negativeTarget, 10, 2, QString("t1"), S::unavailable},
    };
    for (size_t i = 0; i < std::size(settlements); ++i) {
        const auto& c = settlements[i];
        EXPECT_EQ(c.authority.publicationSettlement(c.revision, c.generation, c.topologyId), c.settlement) << "row " << i;
    }
    EXPECT_EQ(json::decode<S>(QJsonValue("invalidated")), S::invalidated);
    EXPECT_THROW(json::decode<S>(QJsonValue("Settled")), DecodingError);

    QuizAttemptMasteryAuthority session;
    // A session id of nothing but spaces gives no key at all.
    session.attemptSessionId = "   ";
    EXPECT_FALSE(session.attemptSessionKey());
    session.attemptSessionId = " abc ";
    // The key joins the reset epoch and the trimmed session id. The epoch was never set here, so
    // it is 0 and the key is "0:abc".
    EXPECT_EQ(session.attemptSessionKey(), "0:abc");
    EXPECT_EQ(QuizAttemptMasteryAuthority(-4, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}).attemptResetEpoch, 0);
    // Decoding requires the epoch and keeps -4, in contrast to the constructor call above, which
    // raises it to 0.
    expectRoundTrips<QuizAttemptMasteryAuthority>({
        {R"({"attemptResetEpoch":-4,"targetRevision":3})", R"({"attemptResetEpoch":-4,"targetRevision":3})"},
        {R"({"targetRevision":3})", "fails at attemptResetEpoch"},
    });
}

TEST(QuizAttemptReadResult, RepliesAndTheMasteryEpoch)
{
    // Both answers and the migration flag are required, and null does not stand in for a list. One
    // bad answer fails the reply at answers[1], but an unreadable seal inside the attempt is
    // dropped as in the record's own reader. A null attempt is treated as missing.
    expectRoundTrips<QuizAttemptReadResult>({
        {R"({"answers":[],"migratedLegacyProgress":false})", R"({"answers":[],"migratedLegacyProgress":false})"},
        {R"({"answers":[]})", "fails at migratedLegacyProgress"},
        {R"({"migratedLegacyProgress":true})", "fails at answers"},
        {R"({"answers":null,"migratedLegacyProgress":true})", "fails at answers"},
        {R"({"attempt":null,"answers":[],"migratedLegacyProgress":true})", R"({"answers":[],"migratedLegacyProgress":true})"},
        {R"({"answers":[{"questionId":"q"},7],"migratedLegacyProgress":true})", "fails at answers[1]"},
        {R"({"attempt":{"completionSeal":{"quizId":"q"}},"answers":[],"migratedLegacyProgress":true})",
         R"({"answers":[],"attempt":{},"migratedLegacyProgress":true})"},
    });
    expectRoundTrips<QuizAttemptAnswerSubmitResult>({
        {R"({"attempt":{}})", "fails at answer"},
        {R"({"answer":{"questionId":"q"}})",
         R"({"answer":{"answerSource":{"type":"text"},"questionId":"q","status":"graded","userAnswer":""}})"},
    });

    // Returns the epoch of the resulting authority, or nothing when no authority can be formed.
    const auto epochOf = [](std::optional<qint64> recordEpoch, std::optional<qint64> replyEpoch) {
        QuizAttemptRecord attempt;
        attempt.attemptResetEpoch = recordEpoch;
        attempt.masteryTargetRevision = 1;
        QuizAttemptReadResult read;
        read.attempt = attempt;
        read.attemptResetEpoch = replyEpoch;
        const auto authority = read.masteryAuthority();
        return authority ? std::optional<qint64>(authority->attemptResetEpoch) : std::nullopt;
    };
    EXPECT_EQ(epochOf(std::nullopt, 3), 3);
    // The record's own epoch wins over the reply's: 5 is used and 7 ignored.
    EXPECT_EQ(epochOf(5, 7), 5);
    // A negative epoch in the record counts as present. It is raised to 0 and does not give way to
    // the reply's 7.
    EXPECT_EQ(epochOf(-2, 7), 0);
    EXPECT_FALSE(epochOf(std::nullopt, std::nullopt));
    QuizAttemptReadResult noAttempt;
    // An epoch in the reply does not suffice, as the authority is formed from the attempt.
    noAttempt.attemptResetEpoch = 3;
    EXPECT_FALSE(noAttempt.masteryAuthority());

    QuizAttemptReadResult read;
    read.attempt = QuizAttemptRecord{};
    read.attempt->attemptResetEpoch = 1;
    read.attempt->masteryTargetRevision = 10;
    // Sets the client session id first to show that it is not taken as the attempt's session; the
    // next check still finds none.
    read.attempt->cursor.clientSessionId = "client";
    EXPECT_FALSE(read.masteryAuthority()->attemptSessionId);
    EXPECT_EQ(read.masteryAuthority()->targetRevision, 10);
    read.attempt->cursor.sessionId = "s";
    // Once the cursor names a session, the key combines it with the record's epoch 1.
    EXPECT_EQ(read.masteryAuthority()->attemptSessionKey(), "1:s");
}
