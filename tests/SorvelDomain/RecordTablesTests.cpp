// Records read and written through field tables: a full object comes back unchanged, the required
// keys alone are enough, and a missing or mistyped key fails at that key.
#include "SorvelDomain/Plan/RoundTrip.h"
#include "SorvelDomain/Chat/GenerationRequestScope.h"
#include "SorvelDomain/Diagnostics/NarrationHighlightSummary.h"
#include "SorvelDomain/Generation/GenerationOptions.h"
#include "SorvelDomain/Library/LibraryRecords.h"
#include "SorvelDomain/Materials/OcrBundle.h"
#include "SorvelDomain/Materials/OcrPageNumbering.h"
#include "SorvelDomain/Occlusion/OcclusionCards.h"
#include "SorvelDomain/Occlusion/OcclusionDetection.h"
#include "SorvelDomain/Occlusion/OcclusionGeometry.h"
#include "SorvelDomain/Onboarding/OnboardingTutor.h"
#include "SorvelDomain/Plan/CognitiveMix.h"
#include "SorvelDomain/Plan/CoverageActivity.h"
#include "SorvelDomain/Plan/PlanTaskArtifact.h"
#include "SorvelDomain/Plan/PlanTaskLauncher.h"
#include "SorvelDomain/Plan/PlannerHomeTask.h"
#include "SorvelDomain/Plan/PlannerMutationJournalRecord.h"
#include "SorvelDomain/Progress/StudyActivityEvent.h"
#include "SorvelDomain/Progress/SubjectLoOverview.h"
#include "SorvelDomain/Quiz/LongAnswerGrade.h"
#include "SorvelDomain/Quiz/Quiz.h"
#include "SorvelDomain/Quiz/QuizAttemptConflict.h"
#include "SorvelDomain/Quiz/QuizAttemptCursor.h"
#include "SorvelDomain/Quiz/QuizAttemptCursorWrite.h"
#include "SorvelDomain/Quiz/QuizAttemptRecord.h"
#include "SorvelDomain/Quiz/QuizAttemptResults.h"
#include "SorvelDomain/Quiz/QuizSettings.h"
#include "SorvelDomain/SetFiles/FirstLook.h"
#include "SorvelDomain/SetFiles/IngestStatus.h"
#include "SorvelDomain/SetFiles/SavedExhibit.h"
#include "SorvelDomain/SetFiles/SetDocument.h"
#include "SorvelDomain/SubjectBuild/SubjectBuildMetadata.h"
#include "SorvelDomain/SubjectBuild/SubjectBuildStatus.h"

#include <gtest/gtest.h>

using namespace sorvel;
using sorvel::testing::expectRoundTrips;
using sorvel::testing::withKeys;
using sorvel::testing::withoutKey;

namespace {

// Each object is written back exactly as it was read.
template <class T>
void expectUnchanged(std::initializer_list<QByteArray> objects)
{
    // The comparison is byte for byte, so an object must be compact and list its keys in the order
    // the writer uses, which here is sorted by byte value: contentStart comes before contentsPages
    // because a capital sorts before a small letter. A key the record does not know would be lost
    // on writing and show up as a difference, so a full object proves that each of its keys is
    // both read and written.
    for (const QByteArray& object : objects)
        EXPECT_EQ(sorvel::testing::roundTrip<T>(object), object);
}

} // namespace

// Each record goes through two kinds of check. expectUnchanged takes objects that must survive as
// they are, first with all keys and then, where keys are optional, with few or none.
// expectRoundTrips takes pairs of an input and either the text it is rewritten to or the key at
// which reading must fail.
TEST(PlanRecordTables, ReadAndWriteTheirKeys)
{
    // The values are 2.5 so that a field read as a whole number could not pass. All three keys are
    // optional, hence the empty object.
    const QByteArray cognitiveMix = R"({"knowledge":2.5,"thinking":2.5,"understanding":2.5})";
    expectUnchanged<CognitiveMix>({cognitiveMix, R"({})"});
    // An optional key may be absent but not mistyped: an array in place of the number is an error,
    // not a missing value.
    expectRoundTrips<CognitiveMix>({{withKeys(cognitiveMix, R"("knowledge":[])"), "fails at knowledge"}});

    // Text values repeat the name of their key, so two text fields swapped in a table would be
    // noticed.
    const QByteArray coverageActivityQuizQuestion = R"({"cognitiveLevel":"cognitiveLevel-1","pageNumbers":[3]})";
    expectUnchanged<CoverageActivityQuizQuestion>({coverageActivityQuizQuestion, R"({})"});
    // A string is not taken as a list of one; the failure names the list's own key.
    expectRoundTrips<CoverageActivityQuizQuestion>({
        {withKeys(coverageActivityQuizQuestion, R"("pageNumbers":"x")"), "fails at pageNumbers"},
    });

    const QByteArray plannerHomeTaskLaunch =
        R"({"activityId":"activityId-1","artifactSpecHash":"artifactSpecHash-1","offer":"offer-1",)"
        R"("quizId":"quizId-1"})";
    // The second object drops only artifactSpecHash, which shows that this key is optional and is
    // not written back as null.
    expectUnchanged<PlannerHomeTaskLaunch>({
        plannerHomeTaskLaunch,
        R"({"activityId":"activityId-1","offer":"offer-1","quizId":"quizId-1"})"});
    expectRoundTrips<PlannerHomeTaskLaunch>({
        {withoutKey(plannerHomeTaskLaunch, "quizId"), "fails at quizId"},
        {withKeys(plannerHomeTaskLaunch, R"("artifactSpecHash":[])"), "fails at artifactSpecHash"},
    });

    // The plan is a nested record with its own table, so its keys are checked along with the outer
    // ones.
    const QByteArray plannerMutationAcknowledgement =
        R"({"assessmentAdmission":{},"completedRunId":"completedRunId-1",)"
        R"("completedTaskId":"completedTaskId-1","plan":{"artifactRevision":3,"asOf":"asOf-1",)"
        R"("date":"date-1","inputsRevision":3,"planRevision":3,"progressResetAt":"progressResetAt-1",)"
        R"("progressResetGeneration":3,"projectionRevision":3,"subjectId":"subjectId-1","version":3}})";
    // The empty object is accepted, so there is no required key to remove and the failing case
    // below uses a mistyped one.
    expectUnchanged<PlannerMutationAcknowledgement>({plannerMutationAcknowledgement, R"({})"});
    expectRoundTrips<PlannerMutationAcknowledgement>({
        {withKeys(plannerMutationAcknowledgement, R"("completedTaskId":[])"), "fails at completedTaskId"},
    });
}

// Every key of the plan task's records, each under its own name.
TEST(PlanTaskRecordTables, ReadAndWriteEveryKey)
{
    // grouped is false on purpose: it must be written back as false and not be dropped as if it
    // were unset. The nested mix holds a single key, which also has to stay that way.
    const QByteArray quizSettings =
        R"({"answerMode":"answerMode-1","chapterId":"chapterId-1","copyVerbatim":true,"grouped":false,)"
        R"("pageIndices":[3],"query":"query-1","questionCount":3,"questionFormat":"questionFormat-1",)"
        R"("scope":"scope-1","targetCognitiveMix":{"knowledge":2.5},"targetGroupSize":3,"topK":3})";
    expectUnchanged<PlanTaskQuizLauncherSettings>({quizSettings, R"({})"});
    // A whole-number field refuses 2.5 instead of cutting it to 2. A null is treated as absent, so
    // questionFormat disappears from the output rather than returning as null.
    expectRoundTrips<PlanTaskQuizLauncherSettings>({
        {withKeys(quizSettings, R"("targetGroupSize":2.5)"), "fails at targetGroupSize"},
        {withKeys(quizSettings, R"("questionFormat":null)"), withoutKey(quizSettings, "questionFormat")},
    });

    const QByteArray deepLink =
        R"({"artifactSpecHash":"artifactSpecHash-1","deepLinkIsCurrent":true,"fileHash":"fileHash-1","page":3,)"
        R"("planRevision":3,"quizId":"quizId-1","tab":"tab-1","taskRevision":3,"topicId":"topicId-1"})";
    expectUnchanged<PlanTaskDeepLink>({deepLink, R"({})"});
    // Only a JSON boolean will do here; the word yes is not converted.
    expectRoundTrips<PlanTaskDeepLink>({{withKeys(deepLink, R"("deepLinkIsCurrent":"yes")"), "fails at deepLinkIsCurrent"}});

    // speed takes a fraction while silenceGapMs and topK are whole numbers. The nested quiz
    // settings hold just topK, which is enough because all their keys are optional.
    const QByteArray spec =
        R"({"audioFormat":"audioFormat-1","chapterId":"chapterId-1","fileHash":"fileHash-1",)"
        R"("generatorVersion":"generatorVersion-1","kind":"narration","mode":"mode-1","model":"model-1",)"
        R"("pageIndices":[3],"provider":"provider-1","query":"query-1","quizSettings":{"topK":3},)"
        R"("segmenterVersion":"segmenterVersion-1","silenceGapMs":3,"speed":2.5,"taskId":"taskId-1","topK":3,)"
        R"("voice":"voice-1"})";
    expectUnchanged<PlanTaskArtifactSpec>({spec});
    // The quoted 3 fails although its text is a number, so numbers sent as strings are not
    // converted.
    expectRoundTrips<PlanTaskArtifactSpec>({{withKeys(spec, R"("silenceGapMs":"3")"), "fails at silenceGapMs"}});

    // The nested spec is kept to generatorVersion, kind and taskId, which shows that the other
    // spec keys can be left out and are not filled in on writing.
    const QByteArray artifact =
        R"({"audioFingerprint":"audioFingerprint-1","audioStoragePath":"audioStoragePath-1",)"
        R"("completedAt":"completedAt-1","createdAt":"createdAt-1","errorMessage":"errorMessage-1",)"
        R"("failedAt":"failedAt-1","id":"id-1","kind":"quiz","manifestFingerprint":"manifestFingerprint-1",)"
        R"("manifestStoragePath":"manifestStoragePath-1","quizId":"quizId-1","segmentCount":3,)"
        R"("spec":{"generatorVersion":"g","kind":"quiz","taskId":"t"},"specHash":"specHash-1",)"
        R"("startedAt":"startedAt-1","status":"ready","subjectId":"subjectId-1","taskId":"taskId-1",)"
        R"("totalDurationMs":3,"ttsCharacterCount":3,"ttsProviderLatencyMs":3,"updatedAt":"updatedAt-1"})";
    expectUnchanged<PlanTaskArtifact>({artifact});
    // One case removes a required key and the other mistypes a key, so both ways of failing are
    // seen to name the right key among many.
    expectRoundTrips<PlanTaskArtifact>({
        {withoutKey(artifact, "updatedAt"), "fails at updatedAt"},
        {withKeys(artifact, R"("ttsProviderLatencyMs":[])"), "fails at ttsProviderLatencyMs"},
    });

    const QByteArray response =
        R"({"artifactId":"artifactId-1","audioFingerprint":"audioFingerprint-1",)"
        R"("audioStoragePath":"audioStoragePath-1","audioStreamFingerprint":"audioStreamFingerprint-1",)"
        R"("audioStreamStoragePath":"audioStreamStoragePath-1","audioStreamUrl":"audioStreamUrl-1",)"
        R"("audioUrl":"audioUrl-1","errorMessage":"errorMessage-1","manifestFingerprint":"manifestFingerprint-1",)"
        R"("manifestStoragePath":"manifestStoragePath-1","manifestUrl":"manifestUrl-1","quizId":"quizId-1",)"
        R"("segmentCount":3,"status":"stale","totalDurationMs":3})";
    // The artifact is optional, so the response is checked without it and then with the full
    // artifact from above nested inside. For the bytes to match, the added key has to stand in
    // sorted order, ahead of artifactId.
    expectUnchanged<PlanTaskArtifactResponse>({response, withKeys(response, R"("artifact":)" + artifact)});
    expectRoundTrips<PlanTaskArtifactResponse>({
        {withKeys(response, R"("audioStreamFingerprint":3)"), "fails at audioStreamFingerprint"},
    });
}

TEST(ChatRecordTables, ReadAndWriteTheirKeys)
{
    // Every key of the scope is optional, so an empty scope is valid and is written back as an
    // empty object.
    const QByteArray generationRequestScope =
        R"({"chapterId":"chapterId-1","fileHash":"fileHash-1","mode":"semantic","pageIndices":[3],)"
        R"("query":"query-1","sourceSetDocumentId":"sourceSetDocumentId-1","topK":3})";
    expectUnchanged<GenerationRequestScope>({generationRequestScope, R"({})"});
    expectRoundTrips<GenerationRequestScope>({
        {withKeys(generationRequestScope, R"("fileHash":[])"), "fails at fileHash"},
    });
}

TEST(GenerationRecordTables, ReadAndWriteTheirKeys)
{
    // Absent and false remain apart for copyVerbatim: the empty object does not gain the key on
    // writing.
    const QByteArray studyGuide = R"({"copyVerbatim":true})";
    expectUnchanged<IntentPlanOptions::StudyGuide>({studyGuide, R"({})"});
    expectRoundTrips<IntentPlanOptions::StudyGuide>({
        {withKeys(studyGuide, R"("copyVerbatim":[])"), "fails at copyVerbatim"},
    });
}

TEST(LibraryRecordTables, ReadAndWriteTheirKeys)
{
    // reviewDueByEpochHour is a map with free keys, so k is data and not a field name. Only the
    // full object is listed as unchanged.
    const QByteArray libraryReviewSummary =
        R"({"needsRecompute":true,"reviewDueByEpochHour":{"k":3},"schemaVersion":3,"startedNoDue":3})";
    expectUnchanged<LibraryReviewSummary>({libraryReviewSummary});
    // A missing needsRecompute is an error rather than being read as false.
    expectRoundTrips<LibraryReviewSummary>({
        {withoutKey(libraryReviewSummary, "needsRecompute"), "fails at needsRecompute"},
    });
}

// Most records here are strict and name the failing key; the attempt policy at the start is the
// lenient one. Its preserveAnswerOrder of false is kept on writing, so a false setting is not
// confused with an absent one.
TEST(QuizRecordTables, ReadAndWriteTheirKeys)
{
    // The attempt policy never fails: a value that is no object reads as no policy, a bad key as absent.
    expectRoundTrips<QuizAttemptPolicy>({
        {"[]", "{}"},
        {R"({"allowTestMode":"yes","preserveAnswerOrder":false})", R"({"preserveAnswerOrder":false})"},
    });

    // The criteria are nested records, tested again on their own below, so a failure there can be
    // told apart from one in the grade itself.
    const QByteArray longAnswerGrade =
        R"({"criteria":[{"awardedPoints":2.5,"criterionId":"criterionId-1","feedback":"feedback-1",)"
        R"("label":"label-1","maxPoints":2.5}],"feedback":"feedback-1","maxScore":2.5,"score":2.5,)"
        R"("scoreSource":"scoreSource-1"})";
    expectUnchanged<LongAnswerGrade>({longAnswerGrade});
    // An absent maxScore becomes 1 and is then written out, so a grade with only a score does not
    // come back unchanged and belongs in this list. The score of 2.5 is kept although it is above
    // that maximum: reading does not clamp it.
    expectRoundTrips<LongAnswerGrade>({
        {R"({"score":2.5})", R"({"maxScore":1,"score":2.5})"},
        {withoutKey(longAnswerGrade, "score"), "fails at score"},
        {withKeys(longAnswerGrade, R"("scoreSource":[])"), "fails at scoreSource"},
    });

    const QByteArray criterion =
        R"({"awardedPoints":2.5,"criterionId":"criterionId-1","feedback":"feedback-1",)"
        R"("label":"label-1","maxPoints":2.5})";
    // Unlike the grade's maxScore, a criterion's missing maxPoints gets no default: the short
    // object returns with just its points and id.
    expectUnchanged<LongAnswerGrade::Criterion>({
        criterion,
        R"({"awardedPoints":2.5,"criterionId":"criterionId-1"})"});
    expectRoundTrips<LongAnswerGrade::Criterion>({
        {withoutKey(criterion, "awardedPoints"), "fails at awardedPoints"},
        {withKeys(criterion, R"("label":[])"), "fails at label"},
    });

    // The cursor on its own does read and write baseRevision and commandId. QuizAttemptRecord
    // leaves both out of its flat object, so the two forms must not be treated as interchangeable.
    const QByteArray quizAttemptCursor =
        R"({"answeredQuestionIds":["answeredQuestionIds-1"],"baseRevision":3,)"
        R"("clientSessionId":"clientSessionId-1","commandId":"commandId-1",)"
        R"("currentQuestionId":"currentQuestionId-1",)"
        R"("hintRevealedQuestionIds":["hintRevealedQuestionIds-1"],)"
        R"("historyQuestionIds":["historyQuestionIds-1"],"longAnswerGradingNoticeVisible":true,)"
        R"("mode":"mode-1","observedProgressResetGeneration":3,)"
        R"("questionOrderIds":["questionOrderIds-1"],"queueQuestionIds":["queueQuestionIds-1"],)"
        R"("reviewingIndex":3,"sessionId":"sessionId-1","showingAnswer":true,"shuffleAnswers":true,)"
        R"("skippedQuestionIds":["skippedQuestionIds-1"],"startTime":3,)"
        R"("suppressLongAnswerGradingNotice":true,"timerDuration":3,"value":"value-1"})";
    // The empty object shows that a cursor needs no key at all and that empty lists are not added
    // on writing.
    expectUnchanged<QuizAttemptCursor>({quizAttemptCursor, R"({})"});
    expectRoundTrips<QuizAttemptCursor>({{withKeys(quizAttemptCursor, R"("value":[])"), "fails at value"}});

    // An empty attempt is valid because its record has no required key, and it is written as an
    // empty object instead of being dropped.
    const QByteArray quizAttemptCursorWriteOutcome =
        R"({"attempt":{},"attemptResetEpoch":3,"currentRevision":3,"reason":"base-revision-mismatch",)"
        R"("state":"written"})";
    // The reason may be left out, as the shorter object shows, while attemptResetEpoch may not.
    expectUnchanged<QuizAttemptCursorWriteOutcome>({
        quizAttemptCursorWriteOutcome,
        R"({"attempt":{},"attemptResetEpoch":3,"currentRevision":3,"state":"written"})"});
    expectRoundTrips<QuizAttemptCursorWriteOutcome>({
        {withoutKey(quizAttemptCursorWriteOutcome, "attemptResetEpoch"), "fails at attemptResetEpoch"},
        {withKeys(quizAttemptCursorWriteOutcome, R"("reason":[])"), "fails at reason"},
    });

    // The answers are full records of their own, nested in a list, so this text also covers how
    // they are written back.
    const QByteArray quizAttemptReadResult =
        R"({"answers":[{"answerSource":{"type":"text"},"questionId":"questionId-1","status":"graded","userAnswer":""}],)"
        R"("attempt":{},"attemptResetEpoch":3,"migratedLegacyProgress":true})";
    // The list of answers stays in the output even when empty, while attempt and attemptResetEpoch
    // are left out when absent.
    expectUnchanged<QuizAttemptReadResult>({quizAttemptReadResult, R"({"answers":[],"migratedLegacyProgress":true})"});
    // An array where the attempt object belongs fails at attempt. The attempt policy, by contrast,
    // turns the same value into an empty policy.
    expectRoundTrips<QuizAttemptReadResult>({
        {withoutKey(quizAttemptReadResult, "migratedLegacyProgress"), "fails at migratedLegacyProgress"},
        {withKeys(quizAttemptReadResult, R"("attempt":[])"), "fails at attempt"},
    });

    // This result resembles the read result, but here attemptResetEpoch is required and
    // restartsRemaining is the optional count.
    const QByteArray quizAttemptResetResult =
        R"({"answers":[{"answerSource":{"type":"text"},"questionId":"questionId-1","status":"graded","userAnswer":""}],)"
        R"("attempt":{},"attemptResetEpoch":3,"restartsRemaining":3})";
    expectUnchanged<QuizAttemptResetResult>({quizAttemptResetResult, R"({"answers":[],"attemptResetEpoch":3})"});
    expectRoundTrips<QuizAttemptResetResult>({
        {withoutKey(quizAttemptResetResult, "attemptResetEpoch"), "fails at attemptResetEpoch"},
        {withKeys(quizAttemptResetResult, R"("attempt":[])"), "fails at attempt"},
    });

    // Only id is required. Read directly, a seal without it fails, whereas QuizAttemptRecord drops
    // such a seal and keeps the rest of the attempt.
    const QByteArray quizCompletionSeal =
        R"({"attemptResetEpoch":3,"attemptSessionId":"attemptSessionId-1","id":"id-1",)"
        R"("quizId":"quizId-1","sealedAt":"sealedAt-1","version":3})";
    expectUnchanged<QuizCompletionSeal>({quizCompletionSeal, R"({"id":"id-1"})"});
    expectRoundTrips<QuizCompletionSeal>({
        {withoutKey(quizCompletionSeal, "id"), "fails at id"},
        {withKeys(quizCompletionSeal, R"("version":[])"), "fails at version"},
    });

    // The mode alone makes a valid generation; the page lists stay absent and do not come back as
    // empty lists.
    const QByteArray quizGeneration =
        R"({"chapterId":"chapterId-1","mode":"whole","pageIndices":[3],"primaryPageIndices":[3],)"
        R"("query":"query-1","topK":3})";
    expectUnchanged<QuizGeneration>({quizGeneration, R"({"mode":"whole"})"});
    expectRoundTrips<QuizGeneration>({
        {withoutKey(quizGeneration, "mode"), "fails at mode"},
        {withKeys(quizGeneration, R"("chapterId":[])"), "fails at chapterId"},
    });

    // The short object keeps failedPageIndices and the two counts, and leaves out both id lists,
    // which are optional.
    const QByteArray quizImportSummary =
        R"({"completedRetryIds":["completedRetryIds-1"],"failedPageIndices":[3],"missingAnswers":3,)"
        R"("processedPages":3,"unavailableFigureIds":["unavailableFigureIds-1"]})";
    expectUnchanged<QuizImportSummary>({
        quizImportSummary,
        R"({"failedPageIndices":[3],"missingAnswers":3,"processedPages":3})"});
    // A missing count is not read as 0: without missingAnswers the whole summary fails.
    expectRoundTrips<QuizImportSummary>({
        {withoutKey(quizImportSummary, "missingAnswers"), "fails at missingAnswers"},
        {withKeys(quizImportSummary, R"("unavailableFigureIds":"x")"), "fails at unavailableFigureIds"},
    });

    // These settings need answerMode and questionCount, unlike the plan task's launcher settings,
    // which accept an empty object. The two tables share many key names but not the same rules.
    const QByteArray quizSettings =
        R"({"answerMode":"single","copyVerbatim":true,"difficulty":"difficulty-1","grouped":true,)"
        R"("intent":"intent-1","questionCount":3,"questionFormat":"questionFormat-1",)"
        R"("revealMode":"revealMode-1","targetCognitiveMix":{"knowledge":2.5,"thinking":2.5,)"
        R"("understanding":2.5},"targetGroupSize":3})";
    expectUnchanged<QuizSettings>({quizSettings, R"({"answerMode":"single","questionCount":3})"});
    expectRoundTrips<QuizSettings>({
        {withoutKey(quizSettings, "questionCount"), "fails at questionCount"},
        {withKeys(quizSettings, R"("intent":[])"), "fails at intent"},
    });

    // With a single required key there is no shorter valid form, so only the full object is
    // listed.
    const QByteArray quizSliceLineage = R"({"parentQuizId":"parentQuizId-1"})";
    expectUnchanged<QuizSliceLineage>({quizSliceLineage});
    expectRoundTrips<QuizSliceLineage>({{withoutKey(quizSliceLineage, "parentQuizId"), "fails at parentQuizId"}});

    // The largest record nests the ones above, so a change to the generation, import summary,
    // settings or slice lineage table can break this test too. The empty attemptPolicy must stay
    // in the output, since a policy that is present but empty differs from none. createdAt has to
    // return in the same form, with whole seconds and a closing Z.
    const QByteArray quiz =
        R"({"attemptPolicy":{},"createdAt":"2024-05-01T10:00:00Z","fileHash":"fileHash-1",)"
        R"("generation":{"chapterId":"chapterId-1","mode":"whole","pageIndices":[3],)"
        R"("primaryPageIndices":[3],"query":"query-1","topK":3},)"
        R"("generationError":"generationError-1","id":"id-1",)"
        R"("importRetryRequestId":"importRetryRequestId-1",)"
        R"("importSummary":{"completedRetryIds":["completedRetryIds-1"],"failedPageIndices":[3],)"
        R"("missingAnswers":3,"processedPages":3,"unavailableFigureIds":["unavailableFigureIds-1"]},)"
        R"("name":"name-1","planTaskArtifactId":"planTaskArtifactId-1",)"
        R"("planTaskArtifactSpecHash":"planTaskArtifactSpecHash-1","planTaskId":"planTaskId-1",)"
        R"("planTaskKind":"planTaskKind-1","questionCount":3,)"
        R"("questionGroups":[{"id":"id-1","order":3,"questionIds":["questionIds-1"]}],)"
        R"("questionSliceOf":{"parentQuizId":"parentQuizId-1"},"questions":[{"id":"id-1","question":"question-1"}],)"
        R"("reasonsPending":true,"restartsRemaining":3,"settings":{"answerMode":"single",)"
        R"("copyVerbatim":true,"difficulty":"difficulty-1","grouped":true,"intent":"intent-1",)"
        R"("questionCount":3,"questionFormat":"questionFormat-1","revealMode":"revealMode-1",)"
        R"("targetCognitiveMix":{"knowledge":2.5,"thinking":2.5,"understanding":2.5},)"
        R"("targetGroupSize":3},"sourceSetDocumentId":"sourceSetDocumentId-1","stimuli":[{"id":"id-1"}],)"
        R"("suggestedAnswers":{"k":"suggestedAnswers-1"}})";
    // An id and settings are enough for a quiz. Absent lists such as questions stay absent rather
    // than turning into empty ones.
    expectUnchanged<Quiz>({
        quiz,
        R"({"id":"id-1","settings":{"answerMode":"single","copyVerbatim":true,)"
        R"("difficulty":"difficulty-1","grouped":true,"intent":"intent-1","questionCount":3,)"
        R"("questionFormat":"questionFormat-1","revealMode":"revealMode-1",)"
        R"("targetCognitiveMix":{"knowledge":2.5,"thinking":2.5,"understanding":2.5},)"
        R"("targetGroupSize":3}})"});
    // Removing settings fails at that outer key, as the nested record is never reached.
    expectRoundTrips<Quiz>({
        {withoutKey(quiz, "settings"), "fails at settings"},
        {withKeys(quiz, R"("name":[])"), "fails at name"},
    });
}

TEST(DiagnosticsRecordTables, ReadAndWriteTheirKeys)
{
    // finalized is the one key the shorter object leaves out. Its absence is preserved and is not
    // written back as false.
    const QByteArray narrationHighlightSummary =
        R"({"captions":3,"finalized":true,"missed":3,"placed":3,"segments":3})";
    expectUnchanged<NarrationHighlightSummary>({
        narrationHighlightSummary,
        R"({"captions":3,"missed":3,"placed":3,"segments":3})"});
    // A count must be present even though the optional flag need not be, so a missing missed is an
    // error and not a zero.
    expectRoundTrips<NarrationHighlightSummary>({
        {withoutKey(narrationHighlightSummary, "missed"), "fails at missed"},
        {withKeys(narrationHighlightSummary, R"("finalized":[])"), "fails at finalized"},
    });
}

TEST(OcclusionRecordTables, ReadAndWriteTheirKeys)
{
    // The sides and position are fractions and are taken as given: 2.5 passes through without
    // being limited to a range.
    const QByteArray occlusionBox = R"({"h":2.5,"w":2.5,"x":2.5,"y":2.5})";
    expectUnchanged<OcclusionBox>({occlusionBox});
    expectRoundTrips<OcclusionBox>({{withoutKey(occlusionBox, "h"), "fails at h"}});

    // The box is nested under its own key, so leaving it out fails at box and not at one of its
    // sides.
    const QByteArray occlusionDroppedText =
        R"({"box":{"h":2.5,"w":2.5,"x":2.5,"y":2.5},"reason":"reason-1","text":"text-1"})";
    expectUnchanged<OcclusionDroppedText>({occlusionDroppedText});
    expectRoundTrips<OcclusionDroppedText>({{withoutKey(occlusionDroppedText, "box"), "fails at box"}});

    // The region's two corners coincide here, x0 with x1 and y0 with y1, so a region without any
    // area still reads and is written back as it was.
    const QByteArray occlusionFigureCandidate =
        R"({"caption":"caption-1","heading":"heading-1","kind":"kind-1","pageIndex":3,)"
        R"("pagePt":{"height":2.5,"width":2.5},"regionPt":{"x0":2.5,"x1":2.5,"y0":2.5,"y1":2.5}})";
    // A figure may lack a caption and a heading, and neither is filled in on writing.
    expectUnchanged<OcclusionFigureCandidate>({
        occlusionFigureCandidate,
        R"({"kind":"kind-1","pageIndex":3,"pagePt":{"height":2.5,"width":2.5},"regionPt":{"x0":2.5,)"
        R"("x1":2.5,"y0":2.5,"y1":2.5}})"});
    expectRoundTrips<OcclusionFigureCandidate>({
        {withoutKey(occlusionFigureCandidate, "kind"), "fails at kind"},
        {withKeys(occlusionFigureCandidate, R"("caption":[])"), "fails at caption"},
    });

    // pageIndex and pagePt occur both on the page and in each candidate. The two levels are read
    // separately, so both copies must be present in the text.
    const QByteArray occlusionFiguresPage =
        R"({"candidates":[{"caption":"caption-1","heading":"heading-1","kind":"kind-1","pageIndex":3,)"
        R"("pagePt":{"height":2.5,"width":2.5},"regionPt":{"x0":2.5,"x1":2.5,"y0":2.5,"y1":2.5}}],)"
        R"("pageIndex":3,"pagePt":{"height":2.5,"width":2.5}})";
    expectUnchanged<OcclusionFiguresPage>({occlusionFiguresPage});
    // A page without the candidates key fails; it is not read as a page with no figures.
    expectRoundTrips<OcclusionFiguresPage>({
        {withoutKey(occlusionFiguresPage, "candidates"), "fails at candidates"},
    });

    // The size is also tested by itself, because the figure records above would report a problem
    // in it only through their larger texts.
    const QByteArray occlusionPageSize = R"({"height":2.5,"width":2.5})";
    expectUnchanged<OcclusionPageSize>({occlusionPageSize});
    expectRoundTrips<OcclusionPageSize>({{withoutKey(occlusionPageSize, "height"), "fails at height"}});

    // The title is required even when the region is complete.
    const QByteArray occlusionPanel = R"({"regionPt":{"x0":2.5,"x1":2.5,"y0":2.5,"y1":2.5},"title":"title-1"})";
    expectUnchanged<OcclusionPanel>({occlusionPanel});
    expectRoundTrips<OcclusionPanel>({{withoutKey(occlusionPanel, "title"), "fails at title"}});

    // A saved mask has to say where it came from: without source it fails, although its box and
    // label are there.
    const QByteArray occlusionSavedMask =
        R"({"box":{"h":2.5,"w":2.5,"x":2.5,"y":2.5},"id":"id-1","label":"label-1",)"
        R"("source":"source-1"})";
    expectUnchanged<OcclusionSavedMask>({occlusionSavedMask});
    expectRoundTrips<OcclusionSavedMask>({{withoutKey(occlusionSavedMask, "source"), "fails at source"}});
}

TEST(MaterialsRecordTables, ReadAndWriteTheirKeys)
{
    // The document holds one page with an empty image list, and that list has to remain in the
    // output. imageUrls is a map with free keys, so k is again data.
    const QByteArray ocrBundle =
        R"({"document":{"pages":[{"images":[],"index":0,"markdown":"m"}]},"expiresAt":3,"fingerprint":"fingerprint-1",)"
        R"("imageUrls":{"k":"imageUrls-1"},"storagePath":"storagePath-1"})";
    // The shorter bundle has no fingerprint or storage path, and its document has no pages. The
    // empty pages list is still written.
    expectUnchanged<OcrBundle>({
        ocrBundle,
        R"({"document":{"pages":[]},"expiresAt":3,"imageUrls":{"k":"imageUrls-1"}})"});
    expectRoundTrips<OcrBundle>({
        {withoutKey(ocrBundle, "expiresAt"), "fails at expiresAt"},
        {withKeys(ocrBundle, R"("storagePath":[])"), "fails at storagePath"},
    });

    // Whether the numbering can be relied on must be stated: without isTrustworthy the record
    // fails instead of assuming either answer.
    const QByteArray ocrPageNumbering = R"({"isTrustworthy":true,"pageNumbers":[3]})";
    expectUnchanged<OcrPageNumbering>({ocrPageNumbering});
    expectRoundTrips<OcrPageNumbering>({{withoutKey(ocrPageNumbering, "isTrustworthy"), "fails at isTrustworthy"}});
}

TEST(OnboardingRecordTables, ReadAndWriteTheirKeys)
{
    // The mascot is tested only in its full form, and leaving out extra fails, so despite its name
    // that key is not optional.
    const QByteArray mascot = R"({"extra":"extra-1","hat":"hat-1","palette":"palette-1","variant":"variant-1"})";
    expectUnchanged<OnboardingTutor::Mascot>({mascot});
    expectRoundTrips<OnboardingTutor::Mascot>({{withoutKey(mascot, "extra"), "fails at extra"}});
}

TEST(SetFilesRecordTables, ReadAndWriteTheirKeys)
{
    // The address alone is not enough for a hint; its expiry must come with it.
    const QByteArray savedExhibitURLHint = R"({"expiresAt":3,"url":"url-1"})";
    expectUnchanged<SavedExhibitURLHint>({savedExhibitURLHint});
    expectRoundTrips<SavedExhibitURLHint>({{withoutKey(savedExhibitURLHint, "expiresAt"), "fails at expiresAt"}});

    // kind and status are the minimum. copyVerbatim is absent from the short object and must not
    // come back as false.
    const QByteArray setDocumentGeneration =
        R"({"chapterId":"chapterId-1","copyVerbatim":true,"kind":"kind-1","mode":"mode-1",)"
        R"("query":"query-1","status":"status-1"})";
    expectUnchanged<SetDocumentGeneration>({setDocumentGeneration, R"({"kind":"kind-1","status":"status-1"})"});
    expectRoundTrips<SetDocumentGeneration>({
        {withoutKey(setDocumentGeneration, "status"), "fails at status"},
        {withKeys(setDocumentGeneration, R"("mode":[])"), "fails at mode"},
    });

    // detail is required, so a mark with just a kind and a label is refused.
    const QByteArray setFileAnalysisMark = R"({"detail":"detail-1","kind":"analyzing","label":"label-1"})";
    expectUnchanged<SetFileAnalysisMark>({setFileAnalysisMark});
    expectRoundTrips<SetFileAnalysisMark>({{withoutKey(setFileAnalysisMark, "detail"), "fails at detail"}});

    // The rows and the study window are nested records. The window starts and ends on page 3, so a
    // span of a single page is valid.
    const QByteArray book =
        R"({"contentStart":3,"contentsPages":[3],"rows":[{"level":3,"pdfPage":3,"printedPage":3,)"
        R"("title":"title-1"}],"rowsLinked":3,"studyWindow":{"end":3,"start":3}})";
    // Nothing about a book is required, so an empty object is a valid result and stays empty.
    expectUnchanged<SetFileFirstLook::Book>({book, R"({})"});
    expectRoundTrips<SetFileFirstLook::Book>({{withKeys(book, R"("contentStart":[])"), "fails at contentStart"}});

    // Both ends are optional, so a span may even be empty. A mistyped start still fails and is not
    // treated as an open end.
    const QByteArray pageSpan = R"({"end":3,"start":3})";
    expectUnchanged<SetFileFirstLook::PageSpan>({pageSpan, R"({})"});
    expectRoundTrips<SetFileFirstLook::PageSpan>({{withKeys(pageSpan, R"("start":[])"), "fails at start"}});
}

TEST(ProgressRecordTables, ReadAndWriteTheirKeys)
{
    // meta is a map from free keys to text, while item is a nested record that must be there.
    const QByteArray studyActivityEvent =
        R"({"at":3,"id":"id-1","item":{"conversationId":"x","setId":"x","tool":"chat"},)"
        R"("meta":{"k":"meta-1"},"type":"open"})";
    expectUnchanged<StudyActivityEvent>({
        studyActivityEvent,
        R"({"at":3,"id":"id-1","item":{"conversationId":"x","setId":"x","tool":"chat"},"type":"open"})"});
    // An empty array does not pass for an empty map, so meta fails although it is optional.
    expectRoundTrips<StudyActivityEvent>({
        {withoutKey(studyActivityEvent, "item"), "fails at item"},
        {withKeys(studyActivityEvent, R"("meta":[])"), "fails at meta"},
    });

    // Mastery is stored as a fraction and is not limited on reading: 2.5 comes back as 2.5.
    const QByteArray objective =
        R"({"commandWord":"commandWord-1","loId":"loId-1","mastery":2.5,"masteryMeasured":true,)"
        R"("pageEnd":3,"pageStart":3,"text":"text-1"})";
    // The page range is optional: both ends are left out together here and are not written back as
    // 0.
    expectUnchanged<SubjectLoOverview::Objective>({
        objective,
        R"({"commandWord":"commandWord-1","loId":"loId-1","mastery":2.5,"masteryMeasured":true,)"
        R"("text":"text-1"})"});
    // masteryMeasured has to be given, so a missing flag cannot pass for an objective that was not
    // measured.
    expectRoundTrips<SubjectLoOverview::Objective>({
        {withoutKey(objective, "masteryMeasured"), "fails at masteryMeasured"},
        {withKeys(objective, R"("pageStart":[])"), "fails at pageStart"},
    });
}

TEST(SubjectBuildRecordTables, ReadAndWriteTheirKeys)
{
    // The empty review summary must be kept as an empty object, while the second text shows that
    // both keys may be missing altogether.
    const QByteArray cardsManifest = R"({"count":3,"reviewSummaryV1":{}})";
    expectUnchanged<SubjectBuildMetadata::CardsManifest>({cardsManifest, R"({})"});
    expectRoundTrips<SubjectBuildMetadata::CardsManifest>({
        {withKeys(cardsManifest, R"("count":[])"), "fails at count"},
    });

    // The time has to be written back in the form it was read, with whole seconds and a closing Z,
    // or the byte comparison fails.
    const QByteArray inflight =
        R"({"at":"2024-05-01T10:00:00Z","doneModuleCount":3,"moduleCount":3,)"
        R"("sourceLabel":"sourceLabel-1","state":"state-1"})";
    // All keys are optional, so an empty build state is valid; a mistyped state below still fails
    // at its own key.
    expectUnchanged<SubjectBuildStatus::Inflight>({inflight, R"({})"});
    expectRoundTrips<SubjectBuildStatus::Inflight>({{withKeys(inflight, R"("state":[])"), "fails at state"}});
}
