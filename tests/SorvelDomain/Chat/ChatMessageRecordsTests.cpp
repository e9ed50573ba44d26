/*
 * Pins down the JSON form of the chat records and two helpers that work on them, the generation
 * scope and the timestamp parser. Most tests feed input text to expectRoundTrips next to the text
 * that must come back, or next to the path at which decoding must fail. Output has its keys
 * sorted, leaves out unset optional fields and drops unknown keys. The remaining tests compare
 * decoded values directly, to show differences that matter in memory, such as an absent flag
 * against a false one.
 */
#include "SorvelDomain/Chat/ChatSendRecords.h"
#include "SorvelDomain/Chat/GenerationRequestScope.h"
#include "SorvelDomain/Foundation/Json.h"

#include "../Plan/RoundTrip.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace sorvel;
using sorvel::testing::expectRoundTrips;
using sorvel::testing::roundTrip;

namespace {

// The keys already stand in sorted order, so this text serves both as input and as its own
// expected output.
const QByteArray minimal = R"({"id":"m1","role":"user","text":"hi"})";

ChatAttachment attachment(const QByteArray& json)
{
    return json::decodeBytes<ChatAttachment>(json);
}

} // namespace

TEST(ChatMessageJson, RoundTrips)
{
    using sorvel::testing::withKeys;
    // Optional fields treat null like an absent key, while a wrong type fails the whole message.
    // Role words are matched with their case. A payload that is nothing but a raw key holding an
    // object is unwrapped, so ui becomes {"kind":"choices"}; fileOffer has b beside raw and
    // therefore stays as it came.
    expectRoundTrips<ChatMessage>({
        // Exactly the three keys, in the order written.
        {minimal, minimal},
        {withKeys(minimal, R"("pending":null,"ui":null,"x":1)"), minimal},
        // A false flag is kept, so it differs from an absent one.
        {withKeys(minimal, R"("pending":false)"), R"({"id":"m1","pending":false,"role":"user","text":"hi"})"},
        {withKeys(minimal, R"("pending":"yes")"), "fails at pending"},
        {withKeys(minimal, R"("role":"tool")"), "fails at role"},
        {withKeys(minimal, R"("role":"Assistant")"), "fails at role"},
        {withKeys(minimal, R"("role":"")"), "fails at role"},
        {sorvel::testing::withoutKey(minimal, "text"), "fails at text"},
        {withKeys(minimal, R"("createdAt":"2026-01-02T03:04:05.250Z")"),
         R"({"createdAt":"2026-01-02T03:04:05.250Z","id":"m1","role":"user","text":"hi"})"},
        // Lists are not lossy: one bad element fails the message with its place.
        {withKeys(minimal, R"("attachments":[{"kind":"pdf","fileHash":"h","label":"L"},{"kind":"video"}])"),
         "fails at attachments[1].kind"},
        {withKeys(minimal, R"("citations":[{"fileHash":"h","pageStart":1}])"), "fails at citations[0].pageEnd"},
        {withKeys(minimal, R"("surfaceHints":["documents","Plan","later"])"),
         R"({"id":"m1","role":"user","surfaceHints":["documents","Plan","later"],"text":"hi"})"},
        {withKeys(minimal, R"("surfaceHints":[3])"), "fails at surfaceHints[0]"},
        {withKeys(minimal, R"("scope":{"label":"x"})"), "fails at scope.kind"},
        {withKeys(minimal, R"("ui":{"raw":{"kind":"choices"}},"fileOffer":{"raw":{"a":1},"b":2})"),
         R"({"fileOffer":{"b":2,"raw":{"a":1}},"id":"m1","role":"user","text":"hi","ui":{"kind":"choices"}})"},
        {withKeys(minimal, R"("ui":[])"), "fails at ui"},
    });
    // The flag has three states, so code that reads it must not fold absent into false, or
    // equality and the written JSON would change.
    const ChatMessage decoded = json::decodeBytes<ChatMessage>(withKeys(minimal, R"("pending":false)"));
    EXPECT_NE(decoded, json::decodeBytes<ChatMessage>(minimal));
}

TEST(ChatAttachmentJson, RoundTripsEveryKind)
{
    // The kind decides which keys are required: set_document accepts an empty fileHash but not a
    // missing documentId. Page numbers must be JSON numbers, so the text "1" fails. For subjects
    // the word kind is already taken, so the kind of the scope travels under scope.
    expectRoundTrips<ChatAttachment>({
        // An image reads a text query and drops it; any other query type fails.
        {R"({"kind":"image","fileHash":"h","label":"L","query":"q"})", R"({"fileHash":"h","kind":"image","label":"L"})"},
        {R"({"kind":"image","fileHash":"h","label":"L","query":5})", "fails at query"},
        {R"({"kind":"corpus","fileHash":"h","label":"L","query":"q"})",
         R"({"fileHash":"h","kind":"corpus","label":"L","query":"q"})"},
        {R"({"kind":"study_doc","fileHash":"h","label":"L"})", R"({"fileHash":"h","kind":"study_doc","label":"L"})"},
        {R"({"kind":"pdf","fileHash":"h"})", "fails at label"},
        {R"({"kind":"set_document","fileHash":"","label":"L"})", "fails at documentId"},
        {R"({"kind":"pdf_chapter","fileHash":"h","label":"L","chapterId":"c","startPage":1,"endPage":4})",
         R"({"chapterId":"c","endPage":4,"fileHash":"h","kind":"pdf_chapter","label":"L","startPage":1})"},
        {R"({"kind":"pdf_chapter","fileHash":"h","label":"L","chapterId":"c","startPage":"1","endPage":4})",
         "fails at startPage"},
        {R"({"kind":"pdf_pages","fileHash":"h","label":"L","startPage":2,"endPage":3,"query":"q"})",
         R"({"endPage":3,"fileHash":"h","kind":"pdf_pages","label":"L","query":"q","startPage":2})"},
        // A subjects scope needs no file; it keeps only what travels on its own keys.
        {R"({"kind":"subjects","scope":"folder","folderId":"f","subjectIds":["a"],"label":"F","query":"q"})",
         R"({"folderId":"f","kind":"subjects","label":"F","scope":"folder","subjectIds":["a"]})"},
        {R"({"kind":"subjects","folderId":"f"})", "fails at scope"},
        {R"({"kind":"subjects","scope":"all","subjectIds":["a",1]})", "fails at subjectIds[1]"},
        {R"({"kind":"Pdf","fileHash":"h","label":"L"})", "fails at kind"},
        {R"({"fileHash":"h","label":"L"})", "fails at kind"},
    });
    // subjectId and fileHash can be set in memory but have no key in the subjects form, so a round
    // trip loses them and keeps just the kind and the folder.
    const ChatAttachment subjects{ChatAttachment::Subjects{
        ChatScopeRecord{.kind = "folder", .subjectId = "s", .folderId = "f", .fileHash = "h"}}};
    EXPECT_EQ(json::decode<ChatAttachment>(subjects.toJson()),
              (ChatAttachment{ChatAttachment::Subjects{ChatScopeRecord{.kind = "folder", .folderId = "f"}}}));
}

TEST(ChatMessageJson, SmallRecordsRoundTrip)
{
    expectRoundTrips<ChatCitation>({
        {R"({"fileHash":"h","pageStart":1,"pageEnd":2,"quote":null,"headingPath":["A","B"]})",
         R"({"fileHash":"h","headingPath":["A","B"],"pageEnd":2,"pageStart":1})"},
        {R"({"fileHash":"h","pageStart":1.5,"pageEnd":2})", "fails at pageStart"},
    });
    // raw is unwrapped when it holds an object; the text value has nothing to unwrap to and stays
    // under raw. An array fails at the root, which is why the path after "fails at " is empty.
    expectRoundTrips<ChatMessagePayload>({
        {R"({"raw":"text"})", R"({"raw":"text"})"},
        {R"({"raw":{"kind":1}})", R"({"kind":1})"},
        {R"([1])", "fails at "},
    });
    expectRoundTrips<ChatImageUpload>({
        {R"({"hash":"h","storagePath":"p","downloadURL":"u"})", R"({"downloadURL":"u","hash":"h","storagePath":"p"})"},
        {R"({"hash":"h","storagePath":"p"})", "fails at downloadURL"},
    });
    // kind() sees the unwrapped payload, so a kind inside raw is found. A kind that isn't text
    // gives nullopt instead of an error.
    EXPECT_EQ(json::decodeBytes<ChatMessagePayload>(R"({"raw":{"kind":"choices"}})").kind(), "choices");
    EXPECT_EQ(json::decodeBytes<ChatMessagePayload>(R"({"kind":2})").kind(), std::nullopt);

    // A hint this build does not know keeps its text and is never the known word's case.
    EXPECT_NE(ChatSurfaceHint::unknown("plan"), ChatSurfaceHint::of(ChatSurfaceHint::Case::plan));
    // The one hint that doesn't survive a round trip: both forms write the word plan, and reading
    // prefers the known case. Matching heeds case, so "Plan" below stays unknown.
    EXPECT_EQ(json::decode<ChatSurfaceHint>(ChatSurfaceHint::unknown("plan").toJson()),
              ChatSurfaceHint::of(ChatSurfaceHint::Case::plan));
    EXPECT_EQ(json::decodeBytes<ChatSurfaceHint>(R"("Plan")"), ChatSurfaceHint::unknown("Plan"));
}

TEST(ChatThreadRecordsJson, AThreadIsNamedAlikeWhereverItIsShown)
{
    // An absent, empty or blank title falls back to Conversation; any other is shown trimmed, so "
    // Cells \n" becomes "Cells".
    const struct {
        std::optional<QString> title;
        const char* shown;
    } cases[] = {{std::nullopt, "Conversation"}, {QString(), "Conversation"}, {" \n ", "Conversation"}, {" Cells \n", "Cells"}};
    for (const auto& c : cases) {
        ChatThread thread;
        thread.title = c.title;
        EXPECT_EQ(thread.displayTitle(), QString::fromUtf8(c.shown));
    }
}

TEST(ChatThreadRecordsJson, RoundTrip)
{
    expectRoundTrips<ChatThread>({
        {R"({"setId":"s","id":"t"})", R"({"id":"t","setId":"s"})"},
        {R"({"id":"t","setId":"s","titleManuallySet":null,"lastScope":{"kind":"all"}})",
         R"({"id":"t","lastScope":{"kind":"all"},"setId":"s"})"},
        {R"({"id":"t","setId":"s","lastScope":{}})", "fails at lastScope.kind"},
        {R"({"id":"t"})", "fails at setId"},
    });
    // Unlike the optional fields of other records, a missing or null flag here becomes false and
    // is written out, so {} comes back with four keys. The text "true" and the number 1 are not
    // converted.
    expectRoundTrips<ChatScopeCapabilities>({
        {"{}", R"({"chatActions":false,"fileChoice":false,"subjectsScope":false,"threadScope":false})"},
        {R"({"fileChoice":null,"chatActions":true})",
         R"({"chatActions":true,"fileChoice":false,"subjectsScope":false,"threadScope":false})"},
        {R"({"subjectsScope":"true"})", "fails at subjectsScope"},
        {R"({"threadScope":1})", "fails at threadScope"},
    });
    // remaining is read, never worked out: it may be negative, as with 12 used of 10, and leaving
    // it out fails even though limit and used are there.
    expectRoundTrips<ChatQuota>({
        {R"({"plan":"free","limit":10,"used":12,"remaining":-2})", R"({"limit":10,"plan":"free","remaining":-2,"used":12})"},
        {R"({"plan":"free","limit":10,"used":1})", "fails at remaining"},
        {R"({"plan":"free","limit":10.5,"used":1,"remaining":9})", "fails at limit"},
    });
    const QByteArray quota = R"({"plan":"p","limit":1,"used":0,"remaining":1})";
    // The quota text isn't in sorted order, so the expected side parses and rewrites it first;
    // minimal can be pasted in unchanged. An error inside a nested message carries the outer key,
    // as in assistant.role.
    expectRoundTrips<ChatSendResult>({
        {"{\"user\":" + minimal + ",\"assistant\":" + minimal + ",\"quota\":" + quota + "}",
         "{\"assistant\":" + minimal + ",\"quota\":" + json::toCompactJson(json::parseOrThrow(quota)) + ",\"user\":" +
             minimal + "}"},
        {"{\"user\":" + minimal + ",\"assistant\":" + minimal + "}", "fails at quota"},
        {"{\"user\":" + minimal + ",\"assistant\":{\"id\":\"a\"},\"quota\":" + quota + "}", "fails at assistant.role"},
    });
    expectRoundTrips<ChatMessageUiUpdate>({
        {R"({"id":"m","ui":null})", R"({"id":"m"})"},
        {R"({"id":"m","ui":{"kind":"x"}})", R"({"id":"m","ui":{"kind":"x"}})"},
    });
    EXPECT_EQ(json::decodeBytes<ChatTeachingStyle>(R"("direct")"), ChatTeachingStyle::direct);
    for (const char* bad : {R"("Direct")", R"("lecture")", "1"})
        EXPECT_THROW(json::decodeBytes<ChatTeachingStyle>(bad), DecodingError) << bad;
    // Picking files and choosing none of them is a different answer from going without files, so
    // the empty list must not be folded into withoutFiles. The order of the picked files counts
    // too.
    EXPECT_NE(ChatFileChoicePick::files({}), ChatFileChoicePick::withoutFiles());
    EXPECT_NE(ChatFileChoicePick::files({{"a", "1"}, {"b", "2"}}), ChatFileChoicePick::files({{"b", "2"}, {"a", "1"}}));
}

TEST(GenerationRequestScope, NormalisedFromAnAttachment)
{
    // A query is trimmed before it is judged: "  cell walls \n" gives a semantic scope for "cell
    // walls" with topK 20, while a blank one gives the whole file. A chapter wins over its query,
    // and a page range isn't carried over, so pdf_pages also gives whole. A set document is named
    // by sourceSetDocumentId and writes no fileHash. Images, a corpus and subjects give an empty
    // scope.
    struct Case {
        QByteArray attachment;
        QByteArray scope;
    } cases[] = {
        {R"({"kind":"pdf","fileHash":"h","label":"L","query":"  cell walls \n"})",
         R"({"fileHash":"h","mode":"semantic","query":"cell walls","topK":20})"},
        {R"({"kind":"pdf","fileHash":"h","label":"L","query":" \t "})", R"({"fileHash":"h","mode":"whole"})"},
        {R"({"kind":"study_doc","fileHash":"","label":"L"})", R"({"fileHash":"","mode":"whole"})"},
        {R"({"kind":"pdf_pages","fileHash":"h","label":"L","startPage":2,"endPage":3})", R"({"fileHash":"h","mode":"whole"})"},
        {R"({"kind":"set_document","fileHash":"","documentId":"d","label":"L","query":"q"})",
         R"({"mode":"semantic","query":"q","sourceSetDocumentId":"d","topK":20})"},
        {R"({"kind":"pdf_chapter","fileHash":"h","label":"L","chapterId":"c","startPage":1,"endPage":2,"query":"q"})",
         R"({"chapterId":"c","fileHash":"h","mode":"chapter"})"},
        {R"({"kind":"image","fileHash":"h","label":"L"})", "{}"},
        {R"({"kind":"corpus","fileHash":"h","label":"L","query":"q"})", "{}"},
        {R"({"kind":"subjects","scope":"all"})", "{}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(json::toCompactJson(GenerationRequestScope::normalized(attachment(c.attachment)).toJson()), c.scope)
            << c.attachment.toStdString();
    EXPECT_NE((GenerationRequestScope{.topK = 1}), (GenerationRequestScope{.topK = 2}));
}

TEST(ParseServerTimestamp, WithAndWithoutFraction)
{
    // The expected instant is in UTC, and offsets are applied before comparing: 15:07:09+0100 less
    // one hour and 13:07:09.5-0100 plus one hour both land on 14:07:09, the latter with its
    // fraction. That .5 means 500 ms, not 5. A date without a time gives nullopt, like text that
    // is no date.
    const QDateTime at(QDate(2026, 3, 5), QTime(14, 7, 9), QTimeZone::utc());
    struct Case {
        std::optional<QString> text;
        std::optional<QDateTime> expected;
    } cases[] = {
        {"2026-03-05T14:07:09.250Z", at.addMSecs(250)},
        {"2026-03-05T14:07:09Z", at},
        {"2026-03-05T15:07:09+0100", at},
        {"2026-03-05T13:07:09.5-0100", at.addMSecs(500)},
        {std::nullopt, std::nullopt},
        {"", std::nullopt},
        {"2026-03-05", std::nullopt},
        {"soon", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseServerTimestamp(c.text), c.expected) << c.text.value_or("<none>").toStdString();
}
