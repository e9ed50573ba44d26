// The typed payloads of chat messages: the envelope by kind, the choice options and plan steps, the
// summary card's members, and the once-per-run log of payloads that cannot be used.
#include "SorvelFeatureChat/Payload/ChatUiPayload.h"

#include "SorvelDomain/Foundation/Json.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

using namespace sorvel;
using namespace sorvel::testing;

namespace {

QJsonValue parsed(const char* text)
{
    return json::parseOrThrow(QByteArray(text));
}

// Takes JSON objects only, because the result of asObject() is dereferenced directly.
AnyCodable::Object dictionary(const char* text)
{
    return *AnyCodable::fromJson(parsed(text)).asObject();
}

// The case's position, or -1 when decoding failed.
int decodedCase(const char* text)
{
    try {
        // index() is the alternative's position in the variant. Only a DecodingError becomes -1;
        // another exception goes on to the test framework.
        return int(ChatUiPayload::fromJson(parsed(text)).value.index());
    } catch (const DecodingError&) {
        return -1;
    }
}

// Drops the decoded value: what counts is whether T::fromJson throws a DecodingError.
template <class T>
bool decodes(const char* text)
{
    try {
        T::fromJson(parsed(text));
        return true;
    } catch (const DecodingError&) {
        return false;
    }
}

// Holds only the keys that this step writes, so the same text serves as input and as expected
// output.
const char* const chooseTool = R"({"kind":"build_plan_choose_tool","planId":"p","tool":"quiz","subject":"cells","originalText":"make a quiz"})";

// Shows which bad input falls back and which throws. Wrong "options" still give choices, while a
// wrong "ctaDescription" or an unknown attachment kind in a summary throws. A proposal with v 2
// and an object without a usable kind become unknown, and input that is not an object throws.
TEST(ChatUiPayloadTest, KindsAndFallbacks)
{
    // Has to follow the order of the variant's alternatives, as these numbers are compared with
    // index(). No row expects proposal, but it keeps outcome at 5 and unknown at 6.
    enum { choices, summary, assessment, fileChoice, proposal, outcome, unknown };
    struct Case {
        const char* json;
        int expected;
    } cases[] = {
        {R"({"kind":"choices"})", choices},
        {R"({"kind":"choices","options":"x"})", choices},
        {R"({"kind":"plan_summary"})", summary},
        {R"({"kind":"plan_summary","ctaDescription":5})", -1},
        {R"({"kind":"plan_summary","attachments":[{"kind":"nope"}]})", -1},
        {R"({"kind":"plan_summary","attachments":null,"tokens":[{"x":1}],"action":{"source":"x"}})", summary},
        {R"({"kind":"assessment_proposal"})", assessment},
        {R"({"kind":"file_choice","choiceId":"c"})", fileChoice},
        {R"({"kind":"action_outcome","x":1})", outcome},
        {R"({"kind":"action_proposal","v":2})", unknown},
        {R"({"kind":"Choices"})", unknown},
        {R"({"kind":3})", unknown},
        {R"({})", unknown},
        {R"([1])", -1},
        {R"("choices")", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodedCase(c.json), c.expected) << c.json;

    // Read through the envelope, a summary may lack its label and gets "Continue". Decoded
    // directly as ChatUiPlanSummary, the label is required, as the last test shows.
    const auto lenient = std::get<ChatUiPlanSummary>(ChatUiPayload::fromJson(parsed(R"({"kind":"plan_summary"})")).value);
    EXPECT_EQ(lenient, (ChatUiPlanSummary{.ctaLabel = "Continue"}));
    // Defaults are written out: one key was read and three are stored.
    EXPECT_EQ(ChatUiPayload{lenient}.toJson(), parsed(R"({"kind":"plan_summary","tokens":[],"ctaLabel":"Continue"})"));

    // A kind that is not a string is kept as an empty one, so 3 goes in and "" comes out, while
    // the other keys stay as they were.
    const auto missing = std::get<ChatUiPayload::Unknown>(ChatUiPayload::fromJson(parsed(R"({"kind":3,"a":1})")).value);
    EXPECT_EQ(missing.rawKind, "");
    EXPECT_EQ(ChatUiPayload{missing}.toJson(), parsed(R"({"kind":"","a":1})"));

    // One option whose action misses a field empties the list.
    const QString mixed = QStringLiteral(R"({"kind":"choices","options":[{"id":"a","label":"A"},)"
                                         R"({"id":"b","label":"B","action":{"kind":"build_plan_semantic","planId":"p",)"
                                         R"("tool":"quiz","subject":"","originalText":""}}]})");
    EXPECT_EQ(ChatUiPayload::fromJson(json::parseOrThrow(mixed.toUtf8())), ChatUiPayload{ChatUiPayload::Choices{}});
}

// Reads each dictionary, writes the payload back and reads that again; the second payload must
// equal the first.
TEST(ChatUiPayloadTest, EveryKindRoundTripsThroughAMessage)
{
    // A null second text means that the dictionary comes back unchanged, foreign keys included.
    // Choices and plan_summary are rebuilt from typed members, so their "extra" is lost, and a
    // build action without quizOptions gains an empty one.
    struct Case {
        const char* stored;
        // What reading the stored dictionary back gives as JSON.
        const char* read;
    } cases[] = {
        {R"({"kind":"assessment_proposal","proposal":{"status":"preview"},"z":[1,2.5]})", nullptr},
        {R"({"kind":"file_choice","choiceId":"c","extra":{"a":null}})", nullptr},
        {R"({"kind":"action_outcome","proposalId":"p","y":true})", nullptr},
        {R"({"kind":"mystery","a":1,"b":"x"})", nullptr},
        {R"({"kind":"action_proposal","v":1,"proposalId":"p1","state":"open","rev":2,"revision":3,"family":"f","op":"o",)"
         R"("title":{"id":"t","text":"T"},"expiresAt":"x","lines":[],"affects":{"areas":[],"setIds":[]},"extra":[true]})",
         nullptr},
        {R"({"kind":"choices","options":[{"id":"a","label":"A","disabled":false}],"extra":1})",
         R"({"kind":"choices","options":[{"id":"a","label":"A","disabled":false}]})"},
        {R"({"kind":"plan_summary","tokens":[{"label":"Quiz","variant":"accent"}],"ctaLabel":"Go","ctaDescription":"d",)"
         R"("attachments":[{"kind":"pdf","fileHash":"h","label":"L"}],"action":{"source":"build","tool":"quiz"},"extra":2})",
         R"({"kind":"plan_summary","tokens":[{"label":"Quiz","variant":"accent"}],"ctaLabel":"Go","ctaDescription":"d",)"
         R"("attachments":[{"kind":"pdf","fileHash":"h","label":"L"}],"action":{"source":"build","tool":"quiz","quizOptions":{}}})"},
    };
    int kinds = 0;
    for (const Case& c : cases) {
        const ChatMessagePayload stored{dictionary(c.stored)};
        const auto payload = ChatUiPayload::fromMessage(stored);
        ASSERT_TRUE(payload) << c.stored;
        // Sets the bit at the payload's variant index, so that the cases together show which kinds
        // they covered.
        kinds |= 1 << payload->value.index();
        const ChatMessagePayload again{payload->rawDictionary()};
        EXPECT_EQ(again.toJson(), parsed(c.read ? c.read : c.stored)) << c.stored;
        EXPECT_EQ(ChatUiPayload::fromMessage(again), payload) << c.stored;
    }
    // Seven bits for indexes 0 to 6. A new alternative needs a case of its own and one more bit
    // here; the check does not notice its absence.
    EXPECT_EQ(kinds, 0b1111111);
    EXPECT_EQ(ChatUiPayload::fromMessage(std::nullopt), std::nullopt);

    // A card built on the device gets its kind when stored.
    const ChatUiPayload built{ChatUiFileChoice{dictionary(R"({"choiceId":"c"})")}};
    EXPECT_EQ(AnyCodable::object(built.rawDictionary()).toJson(), parsed(R"({"choiceId":"c","kind":"file_choice"})"));
}

// What has been logged is remembered for the whole process and not cleared here. The entries
// counted must therefore not have been logged by another test, which is why the unknown kind is
// one that only this test uses.
TEST(ChatUiPayloadTest, UnusablePayloadsAreLoggedOncePerRun)
{
    LogCapture log;
    // The feature log's lines, as "event keys=... kind=...".
    const auto events = [&] {
        QStringList out;
        // Cuts the seven characters of "[WARN] ", so each line starts at its event name.
        for (const QString& line : log.everything())
            if (line.startsWith("[WARN] chat.ui_payload."))
                out << line.mid(7);
        return out;
    };
    const auto read = [](const char* text) { return ChatUiPayload::fromMessage(ChatMessagePayload{dictionary(text)}); };

    // The same text makes fromJson throw. fromMessage turns that into an Unknown that keeps the
    // kind and the whole dictionary.
    const auto failed = read(R"({"kind":"plan_summary","ctaDescription":5})");
    EXPECT_EQ(failed, (ChatUiPayload{ChatUiPayload::Unknown{"plan_summary", dictionary(R"({"kind":"plan_summary","ctaDescription":5})")}}));
    read(R"({"kind":"plan_summary","ctaDescription":5})");
    // Entries are told apart by kind and key names, not by values: q as 1 and q as 2 give one
    // line, and the added r gives another. The six reads in all leave four lines.
    read(R"({"kind":"logtest","q":1})");
    read(R"({"kind":"logtest","q":2})");
    read(R"({"kind":"logtest","q":1,"r":1})");
    read(R"({"logtest-missing":1})");
    EXPECT_EQ(events(), (QStringList{"chat.ui_payload.decode_failed keys=ctaDescription,kind kind=plan_summary",
                                     "chat.ui_payload.unknown_kind keys=kind,q kind=logtest",
                                     "chat.ui_payload.unknown_kind keys=kind,q,r kind=logtest",
                                     "chat.ui_payload.unknown_kind keys=logtest-missing kind=<missing>"}));

    ChatUiPayload::logUnknownKind("", std::nullopt);
    ChatUiPayload::logUnknownKind("", std::nullopt);
    EXPECT_EQ(events().size(), 5);
    EXPECT_EQ(events().last(), "chat.ui_payload.unknown_kind keys=<none> kind=<missing>");
}

TEST(ChatUiPayloadTest, KeySummaries)
{
    // Gives n one-letter keys in reverse order, so that the summary has to sort them itself:
    // keys(3) is c, b, a.
    const auto keys = [](int n) {
        QStringList out;
        for (int i = 0; i < n; ++i)
            out << QString(QChar(u'a' + i));
        std::reverse(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(ChatUiPayload::keySummary(keys(0)), "<none>");
    EXPECT_EQ(ChatUiPayload::keySummary(keys(8)), "a,b,c,d,e,f,g,h");
    // Eight names are the limit and the rest are only counted, so nine keys end in +1 and ten in
    // +2.
    EXPECT_EQ(ChatUiPayload::keySummary(keys(9)), "a,b,c,d,e,f,g,h,+1");
    EXPECT_EQ(ChatUiPayload::keySummary(keys(10)), "a,b,c,d,e,f,g,h,+2");
}

// Decoded on its own, an option or action with a missing or mistyped field throws. A null action
// counts as none, whereas an empty object is an action without its fields and fails.
TEST(ChatUiChoiceTest, StrictOptionsAndActions)
{
    struct Case {
        const char* json;
        bool decodes;
    } options[] = {
        {R"({"id":"a","label":"A"})", true},
        {R"({"id":"a"})", false},
        {R"({"id":"a","label":"A","disabled":"yes"})", false},
        {R"({"id":"a","label":"A","action":null})", true},
        {R"({"id":"a","label":"A","action":{}})", false},
        {R"({"id":"a","label":"A","description":3})", false},
    };
    for (const Case& c : options)
        EXPECT_EQ(decodes<ChatUiChoiceOption>(c.json), c.decodes) << c.json;

    // Fields that every action row but the last shares; each row adds its kind and the fields of
    // its step.
    const QString common = QStringLiteral(R"("planId":"p","tool":"quiz","subject":"s","originalText":"o")");
    const auto action = [&](const char* rest) { return QStringLiteral("{%1,%2}").arg(common, QString::fromUtf8(rest)); };
    // The kind must match exactly, case included. The semantic step needs fileHash but not query,
    // and the chapter step needs both pages as numbers. The verbatim row fails for want of a
    // planId.
    struct ActionCase {
        QString json;
        bool decodes;
    } actions[] = {
        {action(R"("kind":"build_plan_choose_tools")"), false},
        {action(R"("kind":"Build_plan_choose_tool")"), false},
        {action(R"("kind":"build_plan_semantic","fileHash":"h")"), true},
        {action(R"("kind":"build_plan_semantic","fileHash":"h","query":null)"), true},
        {action(R"("kind":"build_plan_semantic","query":"q")"), false},
        {action(R"("kind":"build_plan_pick_chapter","fileHash":"h","fileDisplayName":"f","chapterId":"c","chapterTitle":"t","startPage":1)"), false},
        {action(R"("kind":"build_plan_pick_chapter","fileHash":"h","fileDisplayName":"f","chapterId":"c","chapterTitle":"t","startPage":"1","endPage":2)"), false},
        {action(R"("kind":"build_plan_pick_chapter","fileHash":"h","fileDisplayName":"f","chapterId":"c","chapterTitle":"t","startPage":1,"endPage":2)"), true},
        {QStringLiteral(R"({"kind":"build_plan_quiz_verbatim","value":true,"tool":"quiz","subject":"s","originalText":"o"})"), false},
    };
    for (const ActionCase& c : actions) {
        // The same check as decodes(), written out because these rows are QStrings and not
        // literals.
        bool ok = true;
        try {
            ChatUiChoiceAction::fromJson(json::parseOrThrow(c.json.toUtf8()));
        } catch (const DecodingError&) {
            ok = false;
        }
        EXPECT_EQ(ok, c.decodes) << c.json.toStdString();
    }

    // Writing keeps exactly the step's keys: a foreign "mode" goes, an unknown tool stays.
    const auto semantic = ChatUiChoiceAction::fromJson(
        json::parseOrThrow(action(R"("kind":"build_plan_semantic","fileHash":"h","mode":"x")").toUtf8()));
    EXPECT_FALSE(semantic.toJson().toObject().contains("mode"));
    const auto odd = ChatUiChoiceAction::fromJson(
        parsed(R"({"kind":"build_plan_choose_tool","planId":"p","tool":"mindmap","subject":"","originalText":""})"));
    EXPECT_EQ(odd.tool, GenerationTool::unknown("mindmap"));
    EXPECT_EQ(odd.toJson(), parsed(R"({"kind":"build_plan_choose_tool","planId":"p","tool":"mindmap","subject":"","originalText":""})"));
    EXPECT_EQ(ChatUiChoiceAction::fromJson(parsed(chooseTool)).toJson(), parsed(chooseTool));
    // A value of false has to be written and not left out as if it were a default.
    const ChatUiChoiceAction verbatim{"p", GenerationTool::quiz(), "", "", ChatUiChoiceAction::BuildPlanQuizVerbatim{false}};
    EXPECT_EQ(verbatim.toJson().toObject().value("value"), QJsonValue(false));

    // A disabled of false is not the same as none given. The round trip above depends on this, as
    // it has to write back the "disabled":false it read.
    EXPECT_NE((ChatUiChoiceOption{"a", "A"}), (ChatUiChoiceOption{"a", "A", {}, {}, false}));
}

// A missing plan or tool falls back to flashcards, and a mistyped "scope" or "copyVerbatim" is
// ignored. Mistyped "instructions" or "quizOptions" throw, as does a source in another case. Blank
// instructions are kept as they are.
TEST(ChatUiPlanSummaryTest, ActionsAndStrictSummaries)
{
    using Action = ChatUiPlanSummaryAction;
    struct Case {
        const char* json;
        std::optional<Action> expected;
    } cases[] = {
        {R"({"source":"intent","plan":{"tool":"quiz"}})", Action{Action::Intent{{GenerationTool::quiz(), {}}}}},
        {R"({"source":"intent","plan":{"tool":"quiz","options":{"scope":5}}})", Action{Action::Intent{{GenerationTool::quiz(), {}}}}},
        {R"({"source":"intent"})", Action{Action::Intent{{GenerationTool::flashcards(), {}}}}},
        {R"({"source":"intent","plan":{"tool":"quiz","options":{"query":"q"}}})",
         Action{Action::Intent{{GenerationTool::quiz(), {.query = "q"}}}}},
        {R"({"source":"build"})", Action{Action::Build{GenerationTool::flashcards(), {}, ChatUiBuildQuizOptions{}}}},
        {R"({"source":"build","tool":"quiz","instructions":"  ","quizOptions":{"copyVerbatim":"yes"}})",
         Action{Action::Build{GenerationTool::quiz(), "  ", ChatUiBuildQuizOptions{}}}},
        {R"({"source":"build","tool":"quiz","quizOptions":{"copyVerbatim":true}})",
         Action{Action::Build{GenerationTool::quiz(), {}, ChatUiBuildQuizOptions{true}}}},
        {R"({"source":"build","instructions":4})", std::nullopt},
        {R"({"source":"build","quizOptions":[]})", std::nullopt},
        {R"({"source":"Intent"})", std::nullopt},
    };
    for (const Case& c : cases) {
        // Stays empty when fromJson throws, which is what a row with nullopt expects.
        std::optional<Action> got;
        try {
            got = Action::fromJson(parsed(c.json));
        } catch (const DecodingError&) {
        }
        EXPECT_EQ(got, c.expected) << c.json;
    }

    // The same broken token is accepted when the summary is read through the envelope, but not
    // here.
    EXPECT_FALSE(decodes<ChatUiPlanSummary>(R"({"tokens":[{"x":1}],"ctaLabel":"Go"})"));
    EXPECT_FALSE(decodes<ChatUiPlanSummary>(R"({"tokens":[]})"));
    EXPECT_TRUE(decodes<ChatUiPlanSummary>(R"({"tokens":[],"ctaLabel":"Go"})"));
    // An empty attachment list differs from none, and so do empty quizOptions in the next line.
    // That is why the build rows above name ChatUiBuildQuizOptions{} outright: reading fills it
    // in, while leaving it out of the initialiser keeps it unset.
    EXPECT_NE((ChatUiPlanSummary{.attachments = QList<ChatAttachment>{}}), ChatUiPlanSummary{});
    EXPECT_NE((Action{Action::Build{GenerationTool::quiz()}}), (Action{Action::Build{GenerationTool::quiz(), {}, ChatUiBuildQuizOptions{}}}));
}

} // namespace
