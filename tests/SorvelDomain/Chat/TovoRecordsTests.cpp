/*
 * Covers the Tovo records as they arrive in JSON, their conversion into the chat records, and the
 * rules that pick tones and a length limit from profile options. The base texts below are complete
 * valid records; the tests add, replace or remove keys to reach one case at a time. Required keys
 * fail with their path, but options are read leniently, so a wrong shape there never costs the
 * whole profile. Conversion is lenient too: an unknown role or unreadable date still gives a
 * message.
 */
#include "SorvelDomain/Chat/TovoProfile.h"
#include "SorvelDomain/Foundation/Json.h"

#include "../Plan/RoundTrip.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace sorvel;
using sorvel::testing::expectRoundTrips;
using sorvel::testing::withKeys;
using sorvel::testing::withoutKey;

namespace {

const QByteArray message = R"({"id":"m","threadId":"t","direction":"out","role":"assistant","text":"hi"})";
// updatedAt holds text that is no date, yet the record must read it and write it back unchanged.
// Timestamps stay plain text in the record and are parsed on conversion.
const QByteArray thread = R"({"id":"t","userId":"u","agentId":"a","title":"T","kind":"study-topic","status":"open",)"
                          R"("runtime":"r","runtimeSessionId":"rs","createdAt":"2026-01-02T03:04:05Z","updatedAt":"soon"})";

TovoMessageRecord record(const QByteArray& json)
{
    return json::decodeBytes<TovoMessageRecord>(json);
}

const QByteArray profile = R"({"userId":"u","createdAt":"c","updatedAt":"d","defaultAgentId":"a",)"
                           R"("bot":{"emoji":"e","tone":"friendly","teachingStyle":"direct","capabilities":[],)"
                           R"("standingInstructions":"","proactiveEagerness":"balanced"},)"
                           R"("reminders":{"webEnabled":true},"autonomyGrants":[]})";

// The text is spliced in as raw JSON and decoded as part of a whole profile, so a caller can pass
// null or a bare string, and an options error that escaped would surface as a failed profile.
std::optional<TovoProfileOptions> options(const QByteArray& json)
{
    return json::decodeBytes<TovoProfile>(withKeys(profile, "\"options\":" + json)).options;
}

} // namespace

TEST(TovoWireRecords, RoundTrip)
{
    // direction is free text but must be present. An empty attachments list is kept, while a null
    // createdAt is dropped.
    expectRoundTrips<TovoMessageRecord>({
        {message, R"({"direction":"out","id":"m","role":"assistant","text":"hi","threadId":"t"})"},
        {withoutKey(message, "direction"), "fails at direction"},
        {withKeys(message, R"("direction":"anything","createdAt":null,"attachments":[])"),
         R"({"attachments":[],"direction":"anything","id":"m","role":"assistant","text":"hi","threadId":"t"})"},
        {withKeys(message, R"("scope":{"folderId":"f"})"), "fails at scope.kind"},
        {withKeys(message, R"("citations":[{"fileHash":"h","pageStart":1,"pageEnd":"2"}])"), "fails at citations[0].pageEnd"},
    });
    expectRoundTrips<TovoThread>({
        {withKeys(thread, R"("titleManuallySet":null)"), json::toCompactJson(json::parseOrThrow(thread))},
        {withoutKey(thread, "runtimeSessionId"), "fails at runtimeSessionId"},
        {withoutKey(thread, "userId"), "fails at userId"},
        {withKeys(thread, R"("lastScope":{})"), "fails at lastScope.kind"},
    });
    expectRoundTrips<TovoQuota>({
        {R"({"plan":"p","limit":10,"used":11,"remaining":-1})", R"({"limit":10,"plan":"p","remaining":-1,"used":11})"},
        {R"({"plan":"p","limit":10.5,"used":1,"remaining":1})", "fails at limit"},
    });
}

TEST(TovoWireRecords, MessageConversion)
{
    // Any role text is accepted here, while ChatMessage's own JSON rejects unknown ones. Just the
    // exact word user gives the user role, tool and system give system, and the rest falls to
    // assistant, so "User" with a capital becomes assistant.
    struct Case {
        const char* role;
        ChatRole expected;
    } roles[] = {{"user", ChatRole::user},          {"assistant", ChatRole::assistant}, {"tool", ChatRole::system},
                 {"system", ChatRole::system},      {"User", ChatRole::assistant},      {"ASSISTANT", ChatRole::assistant},
                 {"moderator", ChatRole::assistant}, {"", ChatRole::assistant}};
    for (const Case& c : roles)
        EXPECT_EQ(record(withKeys(message, QByteArray("\"role\":\"") + c.role + "\"")).makeChatMessage().role, c.expected)
            << c.role;

    const ChatMessage converted =
        record(withKeys(message, R"("runId":"r","clientMessageId":"c","channel":"web","subjectId":"s",)"
                                 R"("createdAt":"2026-01-02T03:04:05.500Z","attachments":[],"ui":{"kind":"k"})"))
            .makeChatMessage();
    // The empty attachments list stays an empty list; the bare message below, which has no such
    // key, gives nullopt instead. The .500 of createdAt arrives as 500 ms.
    EXPECT_EQ(converted, (ChatMessage{.id = "m",
                                      .role = ChatRole::assistant,
                                      .text = "hi",
                                      .createdAt = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 500), QTimeZone::utc()),
                                      .attachments = QList<ChatAttachment>{},
                                      .ui = ChatMessagePayload{{{"kind", AnyCodable::string("k")}}},
                                      .runId = "r",
                                      .clientMessageId = "c"}));
    // A date that can't be parsed leaves createdAt unset, and the message still converts.
    const ChatMessage bare = record(withKeys(message, R"("createdAt":"yesterday")")).makeChatMessage();
    EXPECT_EQ(bare.createdAt, std::nullopt);
    EXPECT_EQ(bare.attachments, std::nullopt);
}

TEST(TovoWireRecords, ThreadAndQuotaConversion)
{
    const TovoThread listed = json::decodeBytes<TovoThread>(
        withKeys(thread, R"("lastScope":{"kind":"all"},"titleManuallySet":false,"lastMessagePreview":"p")"));
    // The JSON has no set id, so the caller supplies it, and it ends up in setId.
    const ChatThread inList = listed.makeChatThread("s");
    EXPECT_EQ(inList, (ChatThread{.id = "t",
                                  .setId = "s",
                                  .title = "T",
                                  .createdAt = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), QTimeZone::utc()),
                                  .lastMessagePreview = "p",
                                  .titleManuallySet = false,
                                  .lastScope = ChatScopeRecord{.kind = "all"}}));
    // The renamed form marks the title as set by hand even though the record says false, and
    // carries no last scope. The other fields match the listed form.
    ChatThread renamed = inList;
    renamed.titleManuallySet = true;
    renamed.lastScope.reset();
    EXPECT_EQ(listed.makeRenamedChatThread("s"), renamed);
    EXPECT_EQ((TovoQuota{"p", 1, 5, -4}.makeChatQuota()), (ChatQuota{"p", 1, 5, -4}));
}

TEST(TovoProfile, BootstrapAndProfileJson)
{
    const QByteArray gates = R"("gates":{"onboardingComplete":true,"webReady":false})";
    const QByteArray bootstrap = "{\"profile\":" + profile + ",\"projections\":[]," + gates + "}";
    // Lists such as projections must be present even when empty, whereas defaultThread and
    // capabilities may be null and are then left out of the output. Errors in nested records name
    // the full path, with the index for a list element.
    expectRoundTrips<TovoBootstrapResponse>({
        {withKeys(bootstrap, R"("defaultThread":null,"capabilities":null)"),
         json::toCompactJson(json::parseOrThrow(bootstrap))},
        {withoutKey(bootstrap, "projections"), "fails at projections"},
        {withoutKey(bootstrap, "gates"), "fails at gates"},
        {withKeys(bootstrap, R"("projections":[{"name":"n","title":"t","description":"d"}])"),
         "fails at projections[0].content"},
        {withKeys(bootstrap, R"("defaultThread":{"id":"t"})"), "fails at defaultThread.userId"},
    });
    expectRoundTrips<TovoProfile>({
        {withoutKey(profile, "autonomyGrants"), "fails at autonomyGrants"},
        {withKeys(profile, R"("reminders":{"pushEnabled":true})"), "fails at reminders.webEnabled"},
        {withKeys(profile, R"("bot":{"tone":"x"})"), "fails at bot.emoji"},
    });
    // Equality with a default config shows two things: webEnabled starts as false, and a null
    // pushEnabled is the same as an absent one.
    EXPECT_EQ(json::decodeBytes<TovoProfile>(withKeys(profile, R"("reminders":{"webEnabled":false,"pushEnabled":null})"))
                  .reminders,
              TovoReminderConfig{});
    // An update writes just the fields that were set, so an empty one is {}. A bot that is set
    // goes out whole, with its empty list and empty instructions.
    EXPECT_EQ(json::toCompactJson(TovoProfileUpdate{}.toJson()), "{}");
    const TovoBotConfig bot = json::decodeBytes<TovoProfile>(profile).bot;
    EXPECT_EQ(json::toCompactJson(TovoProfileUpdate{.bot = bot}.toJson()),
              R"({"bot":{"capabilities":[],"emoji":"e","proactiveEagerness":"balanced","standingInstructions":"","teachingStyle":"direct","tone":"friendly"}})");
    EXPECT_EQ(json::toCompactJson(TovoReminderConfig{.webEnabled = true}.toJson()), R"({"webEnabled":true})");

    // The option records never fail; a wrong shape is an absent field.
    EXPECT_EQ(options("null"), std::nullopt);
    // A wrong shape still counts as present: it gives an empty options record, while null gives
    // nullopt. The same holds one level down, where tone 3 becomes an empty Tone.
    EXPECT_EQ(options(R"("x")"), TovoProfileOptions{});
    EXPECT_EQ(options(R"({"tone":3,"customInstructions":[]})"),
              (TovoProfileOptions{TovoProfileOptions::Tone{}, TovoProfileOptions::CustomInstructions{}}));
    // One element that isn't text discards the whole values list, but the default beside it
    // survives.
    EXPECT_EQ(options(R"({"tone":{"values":["friendly",1],"default":"pragmatic"}})"),
              (TovoProfileOptions{.tone = TovoProfileOptions::Tone{.defaultValue = "pragmatic"}}));
    // The JSON key is default; defaultValue is the member's name and is ignored when it appears as
    // a key.
    EXPECT_EQ(options(R"({"tone":{"defaultValue":"pragmatic"}})"), (TovoProfileOptions{.tone = TovoProfileOptions::Tone{}}));
    EXPECT_EQ(json::toCompactJson(TovoProfileOptions::Tone{.defaultValue = "friendly"}.toJson()), R"({"default":"friendly"})");
}

TEST(TovoProfile, TonesAndInstructionLimit)
{
    const QList<QString> defaults{"friendly", "pragmatic", "brutally_honest"};
    struct ToneCase {
        const char* options;
        const char* saved;
        QList<QString> offered;
        QString shown;
    } tones[] = {
        {R"({"tone":{"values":["Friendly","pragmatic","pragmatic","direct","friendly"]}})", "friendly",
         {"pragmatic", "friendly"}, "friendly"},
        {R"({"tone":{"values":[]}})", "x", defaults, "pragmatic"},
        {R"({"tone":{"values":"friendly"}})", "x", defaults, "pragmatic"},
        {R"({"tone":{"values":["calm","Pragmatic"]}})", "brutally_honest", defaults, "brutally_honest"},
        {R"({"tone":{"values":["brutally_honest","pragmatic"],"default":"brutally_honest"}})", "friendly",
         {"brutally_honest", "pragmatic"}, "brutally_honest"},
        {R"({"tone":{"values":["brutally_honest","pragmatic"]}})", "friendly", {"brutally_honest", "pragmatic"},
         "pragmatic"},
        {R"({"tone":{"values":["brutally_honest"],"default":"friendly"}})", "friendly", {"brutally_honest"},
         "brutally_honest"},
        {"null", "Friendly", defaults, "pragmatic"},
        {"null", "brutally_honest", defaults, "brutally_honest"},
    };
    for (const ToneCase& c : tones) {
        SCOPED_TRACE(c.options);
        EXPECT_EQ(TovoProfileOptions::allowedTones(options(c.options)), c.offered);
        EXPECT_EQ(TovoProfileOptions::resolveTone(c.saved, options(c.options)), c.shown);
    }
    // Only a positive number replaces the limit of 4000: 1200 is taken, while 0, -5, the text
    // "1200" and missing options all give 4000.
    struct LimitCase {
        const char* options;
        qint64 limit;
    } limits[] = {{R"({"customInstructions":{"maxLength":0}})", 4000},
                  {R"({"customInstructions":{"maxLength":-5}})", 4000},
                  {R"({"customInstructions":{}})", 4000},
                  {R"({"customInstructions":{"maxLength":"1200"}})", 4000},
                  {R"({"customInstructions":{"maxLength":1200}})", 1200},
                  {R"("x")", 4000},
                  {"null", 4000}};
    for (const LimitCase& c : limits)
        EXPECT_EQ(TovoProfileOptions::customInstructionsLimit(options(c.options)), c.limit) << c.options;
}
