/*
 * Drives the push and support APIs, and the live repositories over them, against a loopback
 * server, and checks both ends of each exchange: the request that went out and the value or error
 * that came back. The builders in the unnamed namespace join reply JSON from strings, so a test
 * can spoil one field and leave the rest valid. A reply is set before the call that consumes it
 * and stays in force until another is set, while h.last() shows just the newest request, so
 * request checks follow their call. The demo repositories are tested without a server, the support
 * one on a manual clock.
 */
#include "../APIs/ApiTestSupport.h"

#include "SorvelData/Repositories/PushAndSupportRepositories.h"
#include "SorvelData/Rest/NetworkError.h"
#include "SorvelDomain/Core/SorvelError.h"

#include <QRegularExpression>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;

namespace {

// Holds all five keys of a preferences record. The decode tests below leave some of them out and
// expect the call to fail, so a key added to the record has to be added here too.
const std::string preferences =
    R"({"studyRemindersEnabled":false,"deadlineNudgesEnabled":true,"paceAlertsEnabled":false,"reminderHourLocal":7,"timezone":"UTC"})";
// A 503 that the client treats differently by call: the preference update tries again after it,
// the registration gives up at once.
const LoopbackServer::Reply readinessGate(503, R"({"code":"worker_role_no_api"})");

// The app version is the one value that varies, because it decides whether the registration body
// has an "appVersion" key at all.
ClientAppMetadata metadata(std::optional<QString> appVersion)
{
    return {"Linux", "linux", "Sorvel Desktop", "Sorvel Desktop/6.1.0", "host", "app.sorvel.desktop", std::move(appVersion),
            "linux/0.1.0+7", "Europe/Berlin"};
}

// Both dates are pasted in unescaped, so a caller can pass text that is no date, such as "soon",
// but nothing with a quote in it. "updatedAt" stays valid, so a date failure in a thread comes
// from one of the two arguments.
std::string thread(const std::string& createdAt, const std::string& lastMessageAt = "2025-03-04T05:06:07Z")
{
    return R"({"uid":"u1","userEmail":null,"createdAt":")" + createdAt + R"(","updatedAt":"2025-03-04T05:06:07.890Z",)"
           R"("lastMessageAt":")" + lastMessageAt + R"(","lastMessagePreview":"Hi","lastMessageSender":"admin",)"
           R"("messageCount":2,"unreadForAdmin":0,"unreadForUser":1,"status":"open"})";
}

// The id is the same for every message built here; a test that needs two distinct messages
// rewrites it in the returned string.
std::string message(const std::string& createdAt, const std::string& role = "user")
{
    return R"({"id":"m1","role":")" + role + R"(","senderUid":"u1","text":"Hello","createdAt":")" + createdAt + R"("})";
}

// The arguments are JSON, not plain text: the thread is an object or the word null, and the
// messages are the inside of the array, so "" gives []. "lastSeenAt" is no date in any reply built
// here, and the presence is still expected to decode, without a last-seen time.
std::string threadReply(const std::string& thread, const std::string& messages, bool ok = true)
{
    return std::string(R"({"ok":)") + (ok ? "true" : "false") + R"(,"thread":)" + thread + R"(,"messages":[)" + messages
           + R"(],"adminPresence":{"isOnline":false,"lastSeenAt":"yesterday"}})";
}

} // namespace

TEST(PushNotificationApi, RegistrationTakesTheDeviceFieldsFromTheMetadata)
{
    ApiServer h;
    LivePushNotificationRepository live{PushNotificationAPI{h.service(), metadata(std::nullopt)}};
    // This reply also serves the second registration and the unregistration. It is not JSON, so
    // any of the three would fail if it began to decode its answer.
    h.reply(200, "not read");
    live.registerDevice("token-1");
    EXPECT_EQ(h.last().target, "/api/tovo/push/register");
    // The whole body is compared, so an extra key fails too: the absent app version is left out
    // rather than sent as null, and metadata such as "Linux" or "host" does not travel.
    EXPECT_EQ(compactBody(h.last()),
              R"({"bundleId":"app.sorvel.desktop","fcmToken":"token-1","platform":"linux","timezone":"Europe/Berlin"})");
    LivePushNotificationRepository versioned{PushNotificationAPI{h.service(), metadata("0.1.0 (7)")}};
    versioned.registerDevice("token-1");
    EXPECT_EQ(json::parseOrThrow(QByteArray::fromStdString(h.last().body))["appVersion"], "0.1.0 (7)");
    live.unregisterDevice("token-1");
    EXPECT_EQ(compactBody(h.last()), R"({"fcmToken":"token-1"})");

    h.reply(200, preferences);
    live.reportAuthorization("notDetermined");
    EXPECT_EQ(h.last().method, "PUT");
    EXPECT_EQ(compactBody(h.last()), R"({"notificationAuthorization":"notDetermined","timezone":"Europe/Berlin"})");
    // A reply that is not a whole preferences record fails the report too.
    h.reply(200, R"({"studyRemindersEnabled":true})");
    EXPECT_TRUE(expectThrow<HTTPError>([&] { live.reportAuthorization("denied"); }).message.startsWith("Decode failed: "));
    // The partial reply from the report is still in force, so the plain read meets it as well.
    EXPECT_THROW(live.fetchPreferences(), HTTPError);

    h.reply(200, preferences);
    // Parsed from the text the server answers with, so the expected record cannot drift from the
    // reply.
    const NotificationPreferences quiet = NotificationPreferences::fromJson(json::parseOrThrow(QByteArray::fromStdString(preferences)));
    EXPECT_EQ(live.updatePreferences(quiet), quiet);
    EXPECT_EQ(compactBody(h.last()), json::toCompactJson(quiet.toJson()).toStdString());

    // Registration carries no idempotency key; the preference PUT waits out the readiness gate.
    h.replyInTurn({readinessGate, {200, preferences}});
    EXPECT_EQ(expectThrow<HTTPError>([&] { live.registerDevice("t"); }).statusCode, 503);
    // Setting replies starts the count again: many requests came before this one, yet 1 is
    // expected. The second reply of the pair stays unused.
    EXPECT_EQ(h.api.requestCount(), 1u);
    h.replyInTurn({readinessGate, {200, preferences}});
    // The wait before the second attempt goes by the test's clock, so the helper moves that clock
    // while the update runs. The update then makes two requests, the 503 and the 200.
    EXPECT_EQ(runAdvancingClock(*h.clock, [&] { return live.updatePreferences(quiet); }), quiet);
    EXPECT_EQ(h.api.requestCount(), 2u);
}

// How strict a date is depends on its field. An unreadable "lastMessageAt" or "lastSeenAt" becomes
// nullopt, while an unreadable "createdAt", on the thread or on a message, fails the whole read.
TEST(SupportApi, ThreadReadsMapDatesAndRefusals)
{
    ApiServer h;
    LiveSupportRepository live{SupportAPI{h.service()}};

    // The two creation times cover both accepted forms: 05:06:07.890Z must keep its 890 ms, and
    // 05:06:07Z has no fraction.
    h.reply(200, threadReply(thread("2025-03-04T05:06:07.890Z", "soon"), message("2025-03-04T05:06:07Z")));
    const SupportSnapshot snapshot = live.fetchThread();
    EXPECT_EQ(h.last().target, "/api/support/thread");
    ASSERT_TRUE(snapshot.thread);
    EXPECT_EQ(snapshot.thread->createdAt, QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7, 890), QTimeZone::utc()));
    EXPECT_EQ(snapshot.thread->lastMessageAt, std::nullopt);
    EXPECT_EQ(snapshot.thread->userEmail, std::nullopt);
    EXPECT_EQ(snapshot.thread->lastMessageSender, SupportRole::admin);
    ASSERT_EQ(snapshot.messages.size(), 1);
    EXPECT_EQ(snapshot.messages.first().createdAt, QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7), QTimeZone::utc()));
    EXPECT_EQ(snapshot.adminPresence, (SupportPresence{false, std::nullopt}));

    const QString messageDate = "A support message contains an invalid date.";
    const QString threadDate = "The support thread contains an invalid date.";
    // A date without a time is as invalid as an empty string. The first two rows spoil the message
    // alone; the last spoils both dates to show which one is reported.
    const std::pair<std::string, QString> invalid[] = {
        {threadReply(thread("2025-03-04T05:06:07Z"), message("2025-03-04")), messageDate},
        {threadReply(thread("2025-03-04T05:06:07Z"), message("")), messageDate},
        // The thread is read first.
        {threadReply(thread("yesterday"), message("yesterday")), threadDate},
    };
    for (const auto& [reply, sentence] : invalid) {
        h.reply(200, reply);
        EXPECT_EQ(expectThrow<SorvelError>([&] { live.fetchThread(); }).text(), sentence);
    }
    // Thread, message and dates are valid here, so the refusal comes from "ok" alone.
    h.reply(200, threadReply(thread("2025-03-04T05:06:07Z"), message("2025-03-04T05:06:07Z"), false));
    EXPECT_EQ(expectThrow<SorvelError>([&] { live.fetchThread(); }).underlyingDescription(), "Support thread read failed.");
    // An unknown role is a decode failure, an HTTPError, and not the SorvelError that a bad date
    // gives.
    h.reply(200, threadReply("null", message("2025-03-04T05:06:07Z", "bot")));
    EXPECT_TRUE(expectThrow<HTTPError>([&] { live.fetchThread(); }).message.startsWith("Decode failed: "));
    // A null thread with no messages is a normal, empty answer.
    h.reply(200, threadReply("null", ""));
    EXPECT_EQ(live.fetchThread().thread, std::nullopt);

    // One attempt: the screen polls on its own.
    h.reply(502, "{}");
    EXPECT_THROW(live.fetchThread(), HTTPError);
    EXPECT_EQ(h.api.requestCount(), 1u);
}

TEST(SupportApi, SendsAndReadMarks)
{
    ApiServer h;
    LiveSupportRepository live{SupportAPI{h.service()}};
    h.reply(200, R"({"ok":true,"message":)" + message("2025-03-04T05:06:07Z") + R"(,"thread":)" + thread("2025-03-04T05:06:07Z") + "}");
    // The blanks around the text are sent as typed. The "Hello" in the result is the server's,
    // which shows that the returned message is read from the reply and not rebuilt from the
    // argument.
    EXPECT_EQ(live.sendMessage(" Hello ").message.text, "Hello");
    EXPECT_EQ(compactBody(h.last()), R"({"text":" Hello "})");
    // The message is read before the thread.
    h.reply(200, R"({"ok":true,"message":)" + message("x") + R"(,"thread":)" + thread("x") + "}");
    EXPECT_EQ(expectThrow<SorvelError>([&] { live.sendMessage("a"); }).text(), "A support message contains an invalid date.");
    // A refused thread read and a refused read mark give a SorvelError with a sentence of its own;
    // this bare reply, which also lacks the message and the thread, is expected as an HTTPError.
    h.reply(200, R"({"ok":false})");
    EXPECT_THROW(live.sendMessage("a"), HTTPError);

    h.reply(200, R"({"ok":true})");
    live.markRead();
    EXPECT_EQ(h.last().target, "/api/support/thread/read");
    EXPECT_TRUE(h.last().body.empty());
    h.reply(200, R"({"ok":false})");
    EXPECT_EQ(expectThrow<SorvelError>([&] { live.markRead(); }).underlyingDescription(), "Support read update failed.");
}

// An update hands its argument back and stores nothing: after hour 7 with every switch off was
// sent, the next read again gives hour 13 with every switch on.
TEST(DemoPushNotificationRepository, PreferencesAreNotKept)
{
    DemoPushNotificationRepository demo;
    EXPECT_NO_THROW(demo.registerDevice("t"));
    const NotificationPreferences defaults = demo.fetchPreferences();
    EXPECT_TRUE(defaults.studyRemindersEnabled && defaults.deadlineNudgesEnabled && defaults.paceAlertsEnabled);
    EXPECT_EQ(defaults.reminderHourLocal, 13);
    const NotificationPreferences changed{false, false, false, 7, "UTC"};
    EXPECT_EQ(demo.updatePreferences(changed), changed);
    EXPECT_EQ(demo.fetchPreferences(), defaults);
}

TEST(DemoSupportRepository, TheCannedReplyIsReadOnce)
{
    const auto clock = std::make_shared<ManualClock>();
    const auto reply = std::make_shared<DemoSupportReply>(clock->now());
    // Taken before the clock moves. The canned reply is dated 600 seconds before the time its
    // object was built with, and the last check, an hour later, shows that this date does not
    // follow the clock.
    const QDateTime sentAt = clock->now().addSecs(-600);
    // The same reply object is passed here, but without the launch argument the repository shows
    // no thread, no messages and nobody online.
    DemoSupportRepository plain(QStringList(), reply, clock);
    EXPECT_EQ(plain.fetchThread(), (SupportSnapshot{std::nullopt, {}, {false, std::nullopt}}));

    DemoSupportRepository demo(QStringList{"-ui-testing-support"}, reply, clock, std::make_shared<SeededRandom>(1));
    const SupportSnapshot first = demo.fetchThread();
    ASSERT_TRUE(first.thread);
    EXPECT_EQ(first.thread->unreadForUser, 1);
    EXPECT_EQ(first.thread->lastMessageAt, sentAt);
    EXPECT_EQ(first.messages, (QList<SupportMessage>{{"demo-support-reply", SupportRole::admin, "demo-team",
                                                      "Hi! How is your studying going?", sentAt}}));
    EXPECT_TRUE(first.adminPresence.isOnline);

    clock->advance(1h);
    const SupportSendResult sent = demo.sendMessage("How do I start?");
    // Checks the length and alphabet of a UUID written without braces, not where its hyphens
    // stand.
    EXPECT_TRUE(QRegularExpression("^[0-9a-f-]{36}$").match(sent.message.id).hasMatch());
    EXPECT_EQ(sent.message.createdAt, clock->now());
    EXPECT_EQ(sent.thread.unreadForAdmin, 1);
    EXPECT_EQ(sent.thread.lastMessageSender, SupportRole::user);

    demo.markRead();
    const SupportSnapshot later = demo.fetchThread();
    EXPECT_EQ(later.thread->unreadForUser, 0);
    // The sent message is not added to the thread: a later read still lists a single message.
    EXPECT_EQ(later.messages.size(), 1);
    EXPECT_EQ(later.thread->createdAt, sentAt);
}

TEST(PushNotificationApi, PreferencesTravelWholeBothWays)
{
    ApiServer h;
    const PushNotificationAPI api{h.service(), metadata(std::nullopt)};
    // Hour and time zone differ from those in the reply, so the body checked below must have come
    // from this argument.
    const NotificationPreferences off{false, false, false, 21, "America/New_York"};
    h.reply(200, preferences);
    api.fetchPreferences();
    EXPECT_EQ(h.last().method, "GET");
    EXPECT_EQ(h.last().target, "/api/notifications/preferences");
    api.updatePreferences(off);
    EXPECT_EQ(compactBody(h.last()), R"({"deadlineNudgesEnabled":false,"paceAlertsEnabled":false,)"
                                     R"("reminderHourLocal":21,"studyRemindersEnabled":false,"timezone":"America/New_York"})");

    // A reply without its time zone is no preferences record, for every call that reads one.
    h.reply(200, R"({"studyRemindersEnabled":true,"deadlineNudgesEnabled":true,"paceAlertsEnabled":true,"reminderHourLocal":9})");
    // The three lambdas have different types; std::function gives the array one element type.
    const std::function<void()> reads[] = {[&] { api.fetchPreferences(); }, [&] { api.updatePreferences(off); },
                                           [&] { api.reportAuthorization("authorized"); }};
    for (const auto& read : reads)
        EXPECT_TRUE(expectThrow<HTTPError>(read).message.startsWith("Decode failed: "));
    // An empty body is reported apart from one that does not decode, and the message names the
    // method and the path without its "/api/" prefix.
    h.reply(200);
    EXPECT_EQ(expectThrow<HTTPError>([&] { api.updatePreferences(off); }).message,
              "Empty response body for PUT notifications/preferences");
}

TEST(SupportApi, RepliesOutsideTheVocabularyOrShapeFailWhole)
{
    ApiServer h;
    const SupportAPI api{h.service()};
    const std::string good = thread("2025-03-04T05:06:07Z");
    // "lastSeenAt" is missing here, and the last reply of this test, which uses this fragment,
    // still decodes.
    const std::string presence = R"("adminPresence":{"isOnline":true})";
    std::string archived = good;
    // Replaces six characters, the word and both its quotes, so the result is still valid JSON and
    // only the status is unknown.
    archived.replace(archived.find(R"("open")"), 6, R"("archived")");
    // One defect each: an unknown role, an unknown status, no "messages", no "adminPresence".
    // Those two keys are therefore required, while the last reply of this test leaves "thread" out
    // and passes.
    const std::string undecodable[] = {
        threadReply(good, message("2025-03-04T05:06:07Z", "bot")),
        threadReply(archived, ""),
        R"({"ok":true,"thread":null,)" + presence + "}",
        R"({"ok":true,"thread":null,"messages":[]})",
    };
    for (const std::string& reply : undecodable) {
        SCOPED_TRACE(reply);
        h.reply(200, reply);
        EXPECT_TRUE(expectThrow<HTTPError>([&] { api.fetchThread(); }).message.startsWith("Decode failed: "));
    }

    // The server's order is kept, whatever the dates say.
    std::string earlier = message("2025-03-04T00:00:00.5Z");
    // Gives the second message its own id. It is dated a day before the first, so sorting by date
    // would put "m2" in front and fail the checks below.
    earlier.replace(earlier.find("m1"), 2, "m2");
    h.reply(200, R"({"ok":true,"messages":[)" + message("2025-03-05T00:00:00Z") + "," + earlier + "]," + presence + "}");
    const SupportSnapshot snapshot = api.fetchThread();
    ASSERT_EQ(snapshot.messages.size(), 2);
    EXPECT_EQ(snapshot.messages[0].id, "m1");
    EXPECT_EQ(snapshot.messages[1].id, "m2");
    EXPECT_EQ(snapshot.thread, std::nullopt);
    EXPECT_TRUE(snapshot.adminPresence.isOnline);
}

TEST(SupportApi, ASilentServerFailsTheReadOnceAfterTenSeconds)
{
    ApiServer h;
    const SupportAPI api{h.service()};
    // The answer itself is valid and is held back for 13 seconds, so nothing but the client's own
    // time limit can fail the call.
    h.api.respondInSequence("GET", "/api/support/thread",
                            {{200, threadReply("null", ""), "application/json", std::chrono::seconds(13)}});
    // Real time is measured, as the test's clock does not move by itself. The window allows half a
    // second below ten seconds and ends before the 13 seconds are over, so an error raised only
    // when the server answers would not pass.
    const auto started = std::chrono::steady_clock::now();
    const NetworkError error = expectThrow<NetworkError>([&] { api.fetchThread(); });
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(error.code(), NetworkError::Code::timedOut);
    EXPECT_GE(waited, 9500ms);
    EXPECT_LT(waited, 12500ms) << std::chrono::duration_cast<std::chrono::milliseconds>(waited).count();
    EXPECT_EQ(h.api.requestCount(), 1u);
    EXPECT_TRUE(h.clock->requestedSleeps().isEmpty()) << "a time-out is not retried here";
}
