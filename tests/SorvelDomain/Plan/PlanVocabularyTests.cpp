/*
 * Pins how plan words travel between JSON and C++. Open vocabularies pair a case with the raw
 * text, so an unknown word survives a round trip; closed enums hold the case alone, so a foreign
 * word is written back as "unknown". The helper templates decode a string, compare the case and
 * encode the result again, and the later tests cover input that is not a string and the rules for
 * equality and hashing.
 */
#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Plan/PlanTaskArtifact.h"
#include "SorvelDomain/Plan/PlanTaskLaunch.h"
#include "SorvelDomain/Plan/PlanVocabulary.h"

#include <gtest/gtest.h>

using namespace sorvel;

namespace {

// Reads `raw` as a JSON string, checks the case and that it writes back as `written`.
template <class V, class Case>
void expectReads(const QString& raw, Case expected, const QString& written)
{
    // Puts the input text into any failure message, which would otherwise point only into this
    // shared helper.
    SCOPED_TRACE(raw.toStdString());
    const V value = json::decode<V>(QJsonValue(raw));
    EXPECT_EQ(value.value, expected);
    // Encoding has nothing but the decoded value to work from, so an unknown word passes only if
    // its text was kept next to the case.
    EXPECT_EQ(json::encode(value), QJsonValue(written));
}

// The decoded value is the bare enum here, with no text beside it, so `written` may differ from
// `raw`: "monthly" goes in and "unknown" comes out.
template <class E>
void expectClosedReads(const QString& raw, E expected, const QString& written)
{
    SCOPED_TRACE(raw.toStdString());
    EXPECT_EQ(json::decode<E>(QJsonValue(raw)), expected);
    EXPECT_EQ(json::encode(json::decode<E>(QJsonValue(raw))), QJsonValue(written));
}

} // namespace

TEST(PlanVocabulary, OpenVocabulariesKeepUnknownText)
{
    // Known values read as their case; anything else, including other letter case, spacing or
    // spelling, reads as unknown and is written back exactly.
    expectReads<PlanTaskKind>("read_section", PlanTaskKindCase::read_section, "read_section");
    expectReads<PlanTaskKind>("chat_reflection", PlanTaskKindCase::chat_reflection, "chat_reflection");
    expectReads<PlanTaskKind>("lecture_video", PlanTaskKindCase::unknown, "lecture_video");
    expectReads<PlanTaskKind>("Quiz", PlanTaskKindCase::unknown, "Quiz");
    expectReads<PlanTaskStatus>("skipped", PlanTaskStatusCase::skipped, "skipped");
    expectReads<PlanTaskStatus>("archived", PlanTaskStatusCase::unknown, "archived");
    expectReads<CognitiveLevel>("thinking", CognitiveLevelCase::thinking, "thinking");
    expectReads<CognitiveLevel>("synthesis", CognitiveLevelCase::unknown, "synthesis");
    expectReads<SubjectPlanPhase>("review", SubjectPlanPhaseCase::review, "review");
    expectReads<SubjectPlanPhase>("cram", SubjectPlanPhaseCase::unknown, "cram");
    expectReads<SubjectPlanStatus>("at_risk", SubjectPlanStatusCase::at_risk, "at_risk");
    expectReads<SubjectPlanStatus>("at-risk", SubjectPlanStatusCase::unknown, "at-risk");
    expectReads<PlanTaskArtifactStatus>("ready", PlanTaskArtifactStatusCase::ready, "ready");
    expectReads<PlanTaskArtifactStatus>("READY", PlanTaskArtifactStatusCase::unknown, "READY");
    expectReads<PlanTaskArtifactStatus>(" ready", PlanTaskArtifactStatusCase::unknown, " ready");
    expectReads<PlanTaskArtifactStatus>("", PlanTaskArtifactStatusCase::unknown, "");
    expectReads<PlanTaskLaunchState>("requires_artifact", PlanTaskLaunchStateCase::requires_artifact,
                                     "requires_artifact");
    expectReads<PlanTaskLaunchState>("Started", PlanTaskLaunchStateCase::unknown, "Started");
    expectReads<PlanTaskLaunchState>(" started", PlanTaskLaunchStateCase::unknown, " started");
}

TEST(PlanVocabulary, ClosedVocabulariesWithUnknownLoseTheText)
{
    expectClosedReads("on_track", PlanFinishByStatus::onTrack, "on_track");
    expectClosedReads("bank", PlanFinishByStatus::bank, "bank");
    // The enumerator's C++ spelling is not its JSON spelling: onTrack is written "on_track", so
    // "onTrack" is a foreign word.
    expectClosedReads("onTrack", PlanFinishByStatus::unknown, "unknown");
    expectClosedReads("daily", PlanReviewScheduleMode::daily, "daily");
    expectClosedReads("monthly", PlanReviewScheduleMode::unknown, "unknown");
    // fromRaw is the strict lookup and gives nullopt for a foreign word; the fall back to unknown
    // belongs to decode. The word "unknown" is itself a raw value, so it finds its case.
    EXPECT_EQ(fromRaw<PlanReviewScheduleMode>(u"monthly"), std::nullopt);
    EXPECT_EQ(fromRaw<PlanReviewScheduleMode>(u"unknown"), PlanReviewScheduleMode::unknown);
    EXPECT_EQ(qHash(PlanFinishByStatus::late), qHash(QStringLiteral("late")));
}

TEST(PlanVocabulary, NonStringsFailEveryVocabulary)
{
    // The fall back to unknown is for strings only. A number, a bool, null or an object throws in
    // open and closed vocabularies alike.
    for (const QJsonValue& bad : {QJsonValue(3), QJsonValue(true), QJsonValue(QJsonValue::Null), QJsonValue(QJsonObject{})}) {
        EXPECT_THROW(json::decode<PlanTaskKind>(bad), DecodingError);
        EXPECT_THROW(json::decode<PlanTaskArtifactStatus>(bad), DecodingError);
        EXPECT_THROW(json::decode<PlanTaskLaunchState>(bad), DecodingError);
        EXPECT_THROW(json::decode<PlanFinishByStatus>(bad), DecodingError);
        EXPECT_THROW(json::decode<PlanReviewScheduleMode>(bad), DecodingError);
    }
    // This vocabulary throws even for a string it does not list, where PlanTaskKind reads the same
    // "Quiz" as unknown.
    EXPECT_THROW(json::decode<PlanTaskArtifactKind>(QJsonValue("Quiz")), DecodingError);
}

TEST(PlanVocabulary, UnknownEqualsByTextAndNeverANamedCase)
{
    const auto quizKind = PlanTaskKind::fromRawText("quiz");
    // Built by hand, because fromRawText turns "quiz" into the named case. Both values have the
    // same text, so equality must look at the case too.
    const PlanTaskKind unknownQuiz{PlanTaskKindCase::unknown, "quiz"};
    EXPECT_NE(quizKind, unknownQuiz);
    EXPECT_EQ(quizKind, PlanTaskKind::of(PlanTaskKindCase::quiz));

    const auto a = PlanTaskKind::fromRawText("lecture_video");
    EXPECT_EQ(a, PlanTaskKind::fromRawText("lecture_video"));
    EXPECT_EQ(qHash(a), qHash(PlanTaskKind::fromRawText("lecture_video")));
    EXPECT_NE(a, PlanTaskKind::fromRawText("lecture_audio"));
    // Both values have the case unknown, so a hash of the case alone would make them collide; the
    // text has to go in.
    EXPECT_NE(qHash(a), qHash(PlanTaskKind::fromRawText("lecture_audio")));

    const PlanTaskLaunchState unknownQueued{PlanTaskLaunchStateCase::unknown, "queued"};
    EXPECT_NE(unknownQueued, PlanTaskLaunchState::of(PlanTaskLaunchStateCase::queued));
    EXPECT_EQ(PlanTaskArtifactStatus::fromRawText("stale").raw, "stale");
}
