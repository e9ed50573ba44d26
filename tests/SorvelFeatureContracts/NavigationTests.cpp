/*
 * Checks the values that carry a navigation into a subject: the tab and open-target words, the
 * payload that holds them, and the launch request of an assessment. JSON text goes through
 * decodePayload into a payload, and decodeFailure turns the thrown error into its kind so that
 * tables of bad input can be compared. The payload tests then go the other way, through toJson and
 * back, and compare with equality and qHash. The tests share no mutable state, so their order does
 * not matter.
 */
#include "SorvelDomain/Foundation/Json.h"
#include "SorvelFeatureContracts/Navigation/AssessmentLaunchRequest.h"
#include "SorvelFeatureContracts/Navigation/SubjectTabPayload.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace sorvel;

namespace {

// The same instant as the text 2026-03-01T09:30:00Z used below. It is built in UTC so that the
// comparison does not depend on the time zone of the machine.
const QDateTime tap(QDate(2026, 3, 1), QTime(9, 30), QTimeZone::utc());

SubjectTabPayload decodePayload(const char* text) { return SubjectTabPayload::fromJson(json::parseOrThrow(text)); }

// Reports the kind of error that decoding throws. Text that decodes after all is recorded as a
// failure here, because the value returned afterwards could happen to be the kind the caller
// expects.
DecodingError::Kind decodeFailure(const char* text)
{
    try {
        decodePayload(text);
    } catch (const DecodingError& e) {
        return e.kind();
    }
    ADD_FAILURE() << "decoded: " << text;
    return DecodingError::Kind::dataCorrupted;
}

// Builds a task through its JSON form, with only the id varying. The id is put into the text
// without JSON escaping, so it must not contain quotes or backslashes.
SubjectPlanTask planTask(const QString& id)
{
    return SubjectPlanTask::fromJson(json::parseOrThrow(
        QStringLiteral(R"({"id":"%1","subjectId":"s","planDate":"2026-03-01","title":"Read","kind":"read_section",)"
                       R"("cognitiveLevel":"knowledge","recommendedMinutes":10,"effortPoints":1,"status":"todo",)"
                       R"("sourceRefs":[]})")
            .arg(id)
            .toUtf8()));
}

} // namespace

TEST(SubjectTabTest, RawValuesAreExactAndParseIsForgiving)
{
    // Each value must come back from its own raw word, so two values sharing a word would fail
    // here.
    for (SubjectTab tab : {SubjectTab::home, SubjectTab::documents, SubjectTab::chat, SubjectTab::flashcards,
                           SubjectTab::quizzes, SubjectTab::settings})
        EXPECT_EQ(fromRaw<SubjectTab>(toRaw(tab)), tab);
    for (SubjectOpenTarget target : {SubjectOpenTarget::pdf, SubjectOpenTarget::studyGuides})
        EXPECT_EQ(fromRaw<SubjectOpenTarget>(toRaw(target)), target);
    // fromRaw takes the exact word only: another case, a leading space or a hyphen for the
    // underscore gives no value. The forgiving reading belongs to parseSubjectOpenTarget below.
    EXPECT_EQ(fromRaw<SubjectTab>(u"flashcards"), SubjectTab::flashcards);
    for (const char16_t* word : {u"Flashcards", u" flashcards", u""})
        EXPECT_FALSE(fromRaw<SubjectTab>(word));
    EXPECT_FALSE(fromRaw<SubjectOpenTarget>(u"PDF"));
    EXPECT_FALSE(fromRaw<SubjectOpenTarget>(u"study-guides"));

    // Space around the word, letter case and a hyphen in place of the underscore are forgiven, so
    // " \tPDF\n" gives pdf. The trimming covers Unicode spaces such as U+2003 and U+2028. A space
    // inside the word is not forgiven, and blank or absent text gives no target.
    const struct {
        std::optional<QString> text;
        std::optional<SubjectOpenTarget> parsed;
    } cases[] = {
        {" \tPDF\n", SubjectOpenTarget::pdf},
        {"Study-Guides", SubjectOpenTarget::studyGuides},
        {"STUDY_guides", SubjectOpenTarget::studyGuides},
        {QString::fromUtf16(u"\u2003study_guides\u2028"), SubjectOpenTarget::studyGuides},
        {"study guides", std::nullopt},
        {"pdfs", std::nullopt},
        {"", std::nullopt},
        {"  \n ", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseSubjectOpenTarget(c.text), c.parsed) << c.text.value_or("<none>").toStdString();
}

TEST(SubjectTabTest, JsonIsTheRawValueString)
{
    EXPECT_EQ(json::encode(SubjectTab::quizzes), QJsonValue("quizzes"));
    EXPECT_EQ(json::decode<SubjectTab>(QJsonValue("quizzes")), SubjectTab::quizzes);
    EXPECT_EQ(json::decode<SubjectOpenTarget>(QJsonValue("study_guides")), SubjectOpenTarget::studyGuides);
    // A string that is no known word is corrupted data, while a value that is not a string at all
    // is a type mismatch. Callers can tell the two apart by the kind.
    const struct {
        QJsonValue value;
        DecodingError::Kind kind;
    } failures[] = {{QJsonValue("Quizzes"), DecodingError::Kind::dataCorrupted},
                    {QJsonValue(4), DecodingError::Kind::typeMismatch}};
    for (const auto& f : failures) {
        try {
            json::decode<SubjectTab>(f.value);
            ADD_FAILURE();
        } catch (const DecodingError& e) {
            EXPECT_EQ(e.kind(), f.kind);
        }
    }
    // The hyphen that parseSubjectOpenTarget accepts is refused in JSON.
    EXPECT_THROW(json::decode<SubjectOpenTarget>(QJsonValue("study-guides")), DecodingError);
}

TEST(SubjectTabPayloadTest, DecodesStrictly)
{
    EXPECT_EQ(decodePayload("{}"), SubjectTabPayload());
    EXPECT_EQ(decodePayload(R"({"page":3})"), (SubjectTabPayload{.page = 3}));
    // A null counts as an absent field, and a key the payload does not have is ignored.
    EXPECT_EQ(decodePayload(R"({"page":null,"tab":"chat"})"), SubjectTabPayload()) << "null and unknown keys";
    EXPECT_EQ(decodePayload(R"({"open":"study_guides"})"), (SubjectTabPayload{.open = SubjectOpenTarget::studyGuides}));

    // Every field with its JSON type, and the nested records by their own forms.
    const SubjectTabPayload full = decodePayload(
        R"({"review":false,"conversationId":"c","quizId":"q","questionId":"qq","answerMode":"anything",
            "planTaskId":"t","planLaunch":{"tappedAt":"2026-03-01T09:30:00Z"},"observedProgressResetGeneration":2,
            "fileHash":"f","page":5,"endPage":2,"documentId":"d","open":"pdf","chatDraft":"hi",
            "chatTeaching":true,"chatAttachmentLabel":"pp. 5-2","startNextTask":{"clientSource":"plan"}})");
    EXPECT_EQ(full, (SubjectTabPayload{.review = false,
                                       .conversationId = "c",
                                       .quizId = "q",
                                       .questionId = "qq",
                                       .answerMode = "anything",
                                       .planTaskId = "t",
                                       .planLaunch = PlanQuizLaunchRequest{.tappedAt = tap},
                                       .observedProgressResetGeneration = 2,
                                       .fileHash = "f",
                                       .page = 5,
                                       .endPage = 2,
                                       .documentId = "d",
                                       .open = SubjectOpenTarget::pdf,
                                       .chatDraft = "hi",
                                       .chatTeaching = true,
                                       .chatAttachmentLabel = "pp. 5-2",
                                       .startNextTask = StartNextPlanTaskInput{.clientSource = "plan"}}));
    // Encoding must lose nothing, the nested date and records included.
    EXPECT_EQ(SubjectTabPayload::fromJson(full.toJson()), full);

    // No value is converted to fit: "3" is not a page and "true" is not a flag. A value of the
    // right JSON type with unusable content is corrupted data instead, as 2.5 is a number but not
    // a whole page. One bad field fails the whole payload even when the others are good, as the
    // row with quizId and chatTeaching shows.
    const struct {
        const char* json;
        DecodingError::Kind kind;
    } failures[] = {
        {R"({"page":"3"})", DecodingError::Kind::typeMismatch},
        {R"({"review":"true"})", DecodingError::Kind::typeMismatch},
        {R"({"quizId":7})", DecodingError::Kind::typeMismatch},
        {R"({"page":2.5})", DecodingError::Kind::dataCorrupted},
        {R"({"open":"study-guides"})", DecodingError::Kind::dataCorrupted},
        {R"({"open":"PDF"})", DecodingError::Kind::dataCorrupted},
        {R"({"open":1})", DecodingError::Kind::typeMismatch},
        {R"({"planLaunch":{"tappedAt":"yesterday"}})", DecodingError::Kind::dataCorrupted},
        {R"({"planLaunch":[]})", DecodingError::Kind::typeMismatch},
        {R"({"startNextTask":{"clientSource":1}})", DecodingError::Kind::typeMismatch},
        {R"({"quizId":"q","chatTeaching":"yes"})", DecodingError::Kind::typeMismatch},
        {"[]", DecodingError::Kind::typeMismatch},
    };
    for (const auto& f : failures)
        EXPECT_EQ(decodeFailure(f.json), f.kind) << f.json;
}

TEST(SubjectTabPayloadTest, EncodesPresentFieldsOnlyAndComparesEveryField)
{
    EXPECT_EQ(SubjectTabPayload().toJson(), QJsonValue(QJsonObject()));
    // A false flag is written out, since leaving it away would read back as absent.
    EXPECT_EQ(SubjectTabPayload{.review = false}.toJson(), QJsonValue(QJsonObject{{"review", false}}));

    const SubjectTabPayload three{.quizId = "q", .questionId = "1", .planTaskId = "t"};
    // QJsonObject returns its keys sorted, so the expected list is alphabetical and not in the
    // order of the fields.
    EXPECT_EQ(three.toJson().toObject().keys(), QStringList({"planTaskId", "questionId", "quizId"}));
    const SubjectTabPayload back = SubjectTabPayload::fromJson(three.toJson());
    EXPECT_EQ(back, three);
    // Equal payloads must hash alike, or a hashed container would miss one of them.
    EXPECT_EQ(qHash(back), qHash(three));

    // Present-and-false differs from absent; the date inside the plan launch counts.
    EXPECT_NE((SubjectTabPayload{.review = false}), SubjectTabPayload());
    EXPECT_NE((SubjectTabPayload{.chatTeaching = false}), SubjectTabPayload());
    EXPECT_NE((SubjectTabPayload{.planLaunch = PlanQuizLaunchRequest{.tappedAt = tap}}),
              (SubjectTabPayload{.planLaunch = PlanQuizLaunchRequest{.tappedAt = tap.addSecs(1)}}));
    // Texts compare by canonical equivalence and hash alike.
    const SubjectTabPayload composed{.chatDraft = QString::fromUtf16(u"caf\u00e9")};
    // An e followed by a combining accent: five code units against four in the composed text, so a
    // plain QString comparison would call them different.
    const SubjectTabPayload decomposed{.chatDraft = QString::fromUtf16(u"cafe\u0301")};
    EXPECT_EQ(composed, decomposed);
    // Hashes can be compared only under one seed, so both calls pass 7.
    EXPECT_EQ(qHash(composed, 7), qHash(decomposed, 7));

    // Nothing is checked: odd ranges round-trip unchanged.
    const SubjectTabPayload odd{.page = 9, .endPage = 2};
    EXPECT_EQ(SubjectTabPayload::fromJson(odd.toJson()), odd);
}

// Tells apart two relations: isSameTarget, which asks whether two taps lead to the same place, and
// equality, which counts every field.
TEST(AssessmentLaunchRequestTest, SameTargetLooksAtKindAndIdOnly)
{
    using Request = AssessmentLaunchRequest;
    auto task = [](QString id) { return Request::Target(Request::PlanTaskTarget{.taskId = std::move(id)}); };
    auto quiz = [](QString id) { return Request::Target(Request::QuizTarget{.quizId = std::move(id)}); };

    // The same column is for isSameTarget and the equal column for ==. Ids match after trimming
    // and in their percent-encoded form, so "a b/c" is the same target as "a%20b%2Fc" without
    // being equal to it. A blank id is never the same target, not even as itself, although the two
    // values are equal. Offered task, reset generation, launch and requested plan task count for
    // equality only.
    const struct {
        Request::Target a, b;
        bool same, equal;
    } cases[] = {
        {task("t-1"), task("t-1"), true, true},
        {task("t-1"), task("  t-1\n"), true, false},
        {task("a b/c"), task("a%20b%2Fc"), true, false},
        {task("t-1"), task("t-2"), false, false},
        {task("t-1"), quiz("t-1"), false, false},
        {task(""), task(""), false, true},
        {task("  "), task("  "), false, true},
        {Request::PlanTaskTarget{.taskId = "t", .offeredTask = planTask("t")}, task("t"), true, false},
        {Request::PlanTaskTarget{.taskId = "t", .observedProgressResetGeneration = 0}, task("t"), true, false},
        {Request::PlanTaskTarget{.taskId = "t", .observedProgressResetGeneration = 1},
         Request::PlanTaskTarget{.taskId = "t", .observedProgressResetGeneration = 2}, true, false},
        {Request::PlanTaskTarget{.taskId = "t", .launch = PlannerHomeTaskLaunch{"a", "o", "q"}}, task("t"), true, false},
        {Request::QuizTarget{.quizId = "q", .requestedPlanTaskId = "t1"},
         Request::QuizTarget{.quizId = "q", .requestedPlanTaskId = "t2"}, true, false},
        {quiz(QString::fromUtf16(u"\u00e9")), quiz(QString::fromUtf16(u"e\u0301")), true, true},
    };
    for (qsizetype i = 0; i < qsizetype(std::size(cases)); ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(c.a.isSameTarget(c.b), c.same) << "case " << i;
        // The relation must hold in both directions, whichever side carries the extra fields.
        EXPECT_EQ(c.b.isSameTarget(c.a), c.same) << "case " << i;
        EXPECT_EQ(c.a == c.b, c.equal) << "case " << i;
        // Only equal targets owe each other the same hash, so rows that are merely the same target
        // are not checked.
        if (c.equal) {
            EXPECT_EQ(qHash(c.a, 3), qHash(c.b, 3)) << "case " << i;
        }
    }

    // A quiz opened for a plan task is still a quiz target: planTaskId() stays empty and does not
    // report requestedPlanTaskId.
    const Request::Target forTask = Request::QuizTarget{.quizId = "q", .requestedPlanTaskId = "t"};
    EXPECT_EQ(forTask.quizId(), "q");
    EXPECT_FALSE(forTask.planTaskId());
    EXPECT_EQ(task("t").planTaskId(), "t");
    EXPECT_FALSE(task("t").quizId());

    // A second tap is a new request for the same target.
    const Request first{.target = task("t"), .tappedAt = tap, .recommendedMinutes = 15};
    Request second = first;
    second.tappedAt = tap.addSecs(2);
    EXPECT_NE(first, second);
    EXPECT_EQ(first.target, second.target);
    EXPECT_TRUE(first.target.isSameTarget(second.target));
    // With the tap time put back the requests are equal again, so the time was the only
    // difference.
    second.tappedAt = tap;
    EXPECT_EQ(first, second);
    EXPECT_EQ(qHash(first), qHash(second));
    // An absent number of minutes differs from 15, so the recommendation counts for equality too.
    second.recommendedMinutes.reset();
    EXPECT_NE(first, second);
}
