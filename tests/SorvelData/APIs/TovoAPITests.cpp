/*
 * Drives TovoAPI against a loopback HTTP server and checks both ends of each exchange: the request
 * the server recorded and the value or error the caller got. A test sets the server's reply first,
 * then makes the call, then reads the recorded request. The fixture's API and its capabilities
 * store last for one test, so what a bootstrap settles is seen by that test's later steps. The
 * tests cover how paths and bodies are formed, how strictly replies decode, when a send is
 * repeated without a refused key, and which refusals come back as results, as rejections or as
 * plain HTTP errors.
 */
#include "ApiTestSupport.h"

#include "SorvelData/APIs/TovoAPI.h"
#include "SorvelData/Repositories/TovoRepositories.h"
#include "SorvelDomain/SubjectBuild/ServerRejection.h"
#include "support/LoopbackTutorServer.h"

#include <QJsonDocument>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

// QJsonObject keeps its keys sorted, so the text is the same however the object was filled and can
// be spliced into larger replies.
std::string jsonText(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

// Gives a whole message that decodes, in thread t1 and from the assistant; only the id differs
// between callers, also where the message stands for the user's own.
std::string messageJson(const QString& id = QStringLiteral("m1"))
{
    return jsonText(LoopbackTutorServer::message(id, "t1", "assistant", "Hi"));
}

// The counts agree with each other: 10 less 1 used leaves 9.
const std::string quotaJson = R"({"plan":"free","limit":10,"used":1,"remaining":9})";
// Built from quotaJson at start-up, so it must stay below it: constants of one file are
// initialised in the order they are defined. The quota is a required part, as
// RepliesDecodeStrictly shows by leaving it out.
const std::string sendReplyJson = R"({"user":)" + messageJson("u") + R"(,"assistant":)" + messageJson("a") +
                                  R"(,"quota":)" + quotaJson + "}";

// The members are initialised in this order, and the API takes the server's service and the store,
// so it has to come last. The tests keep the shared store at hand to see what the API settled in
// it.
class TovoApi : public ::testing::Test {
protected:
    ApiServer h;
    std::shared_ptr<TovoCapabilitiesStore> store = std::make_shared<TovoCapabilitiesStore>();
    TovoAPI api{h.service(), store};

    // Gives the same message each time with chatActions as the one thing that varies. An empty
    // optional leaves the key out of the body, whereas true writes it, which is what the refusal
    // test turns on.
    TovoAPI::SendMessageInput sendInput(std::optional<bool> chatActions) const
    {
        TovoAPI::SendMessageInput input;
        input.text = "Hello";
        input.clientMessageId = "c-1";
        input.fileChoice = true;
        input.chatActions = chatActions;
        return input;
    }
};

} // namespace

// Walks one table of calls, so a new endpoint needs only a new row. The ids "t/1" and "m 1" are
// chosen to need encoding: they must arrive as t%2F1 and m%201, since a bare slash would split the
// id into two path segments. Expected bodies list their keys in alphabetical order and leave out
// the fields that were not set.
TEST_F(TovoApi, EveryEndpointSendsItsMethodPathAndBody)
{
    const std::string threadReply = R"({"thread":)" + jsonText(LoopbackTutorServer::thread("t1")) + "}";
    const std::string messageReply = R"({"message":)" + messageJson() + "}";
    // The demo profile written to JSON serves as the server's profile, so the reply has what the
    // decoder needs without a copy of the fields here.
    const std::string profileJson = jsonText(DemoTovoRepository::demoProfile().toJson().toObject());
    TovoAPI::SendMessageInput send;
    send.text = "Hi";
    send.clientMessageId = "c-1";
    send.subjectId = "s1";
    send.requestChatTitle = true;
    send.teachingStyle = ChatTeachingStyle::socratic;
    send.attachments = QList<ChatAttachment>{{ChatAttachment::Image{"h", "photo"}}};
    // The two empty optionals must not appear in the body, and the file pair is given as subject,
    // then hash: {"s1", "f1"} is sent as fileHash f1 and subjectId s1.
    TovoAPI::FileChoiceInput pick{"c1", QList<ChatFileRef>{{"s1", "f1"}}, std::nullopt, std::nullopt, true};
    TovoProfileUpdate update;
    update.reminders = TovoReminderConfig{true};

    // An empty reply stands for a 204 answer and an empty body for a request that carries none; a
    // call that sends an empty object expects "{}" instead.
    struct Case {
        const char* name;
        std::function<void()> call;
        std::string reply;
        std::string method;
        std::string target;
        std::string body;
    } cases[] = {
        {"bootstrap", [&] { api.fetchBootstrap(); },
         R"({"profile":)" + profileJson + R"(,"projections":[],"gates":{"onboardingComplete":true,"webReady":true}})",
         "GET", "/api/tovo/bootstrap", ""},
        {"profile", [&] { api.fetchProfile(); }, profileJson, "GET", "/api/tovo/profile", ""},
        {"profile update", [&] { api.updateProfile(update); }, profileJson, "PUT", "/api/tovo/profile",
         R"({"reminders":{"webEnabled":true}})"},
        {"file-choice setting", [&] { EXPECT_EQ(api.updateFileChoice("always"), "always"); },
         R"({"chatFileChoice":"always"})", "PUT", "/api/tovo/profile/file-choice", R"({"chatFileChoice":"always"})"},
        {"thread list", [&] { api.listThreads(); }, R"({"threads":[]})", "GET", "/api/tovo/threads", ""},
        {"thread creation", [&] { api.createThread(std::nullopt, QStringLiteral("study-topic")); }, threadReply, "POST",
         "/api/tovo/threads", R"({"kind":"study-topic"})"},
        {"rename", [&] { api.renameThread("t/1", "New"); }, threadReply, "PATCH", "/api/tovo/threads/t%2F1",
         R"({"title":"New"})"},
        {"delete", [&] { api.deleteThread("t/1"); }, "", "DELETE", "/api/tovo/threads/t%2F1", ""},
        {"messages", [&] { api.listMessages("t/1"); }, R"({"messages":[]})", "GET", "/api/tovo/threads/t%2F1/messages", ""},
        {"send", [&] { api.sendMessage("t/1", send); }, sendReplyJson, "POST", "/api/tovo/threads/t%2F1/messages",
         R"({"attachments":[{"fileHash":"h","kind":"image","label":"photo"}],"clientMessageId":"c-1",)"
         R"("requestChatTitle":true,"subjectId":"s1","teachingStyle":"socratic","text":"Hi"})"},
        {"edit", [&] { api.editMessage("t/1", "m 1", {"Hi", std::nullopt, std::nullopt, true, std::nullopt}); },
         sendReplyJson, "PATCH", "/api/tovo/threads/t%2F1/messages/m%201", R"({"fileChoice":true,"text":"Hi"})"},
        {"log", [&] { api.logMessage("t/1", {"Note", "system", std::nullopt, std::nullopt, std::nullopt}); },
         messageReply, "POST", "/api/tovo/threads/t%2F1/messages:log", R"({"role":"system","text":"Note"})"},
        {"interface update without payload", [&] { api.updateMessageUi("t/1", "m 1", std::nullopt); }, messageReply,
         "PATCH", "/api/tovo/threads/t%2F1/messages/m%201/ui", "{}"},
        {"file choice", [&] { api.answerFileChoice("t/1", "m 1", pick); },
         R"({"assistant":)" + messageJson() + "}", "POST", "/api/tovo/threads/t%2F1/messages/m%201/file-choice",
         R"({"choiceId":"c1","dontAskAgain":true,"files":[{"fileHash":"f1","subjectId":"s1"}]})"},
        {"decision", [&] { api.decideAction("t/1", "m 1", {"p1", "confirm", std::nullopt, 2, "op-1"}); },
         R"({"outcome":"applied"})", "POST", "/api/tovo/threads/t%2F1/messages/m%201/action",
         R"({"clientOperationId":"op-1","decision":"confirm","proposalId":"p1","revision":2})"},
        {"assessment proposal",
         [&] { api.postAssessment(TovoAPI::proposeAssessmentPath, "t/1", {{"n", AnyCodable::integer(1)}}); },
         R"({"result":{}})", "POST", "/api/tovo/threads/t%2F1/assessment/propose", R"({"n":1})"},
        {"assessment commit", [&] { api.postAssessment(TovoAPI::commitAssessmentPath, "t/1", {}); }, R"({})", "POST",
         "/api/tovo/threads/t%2F1/assessment/commit", "{}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Deletion is the row with an empty reply, so it is answered with 204 and must succeed
        // without anything to decode.
        h.reply(c.reply.empty() ? 204 : 200, c.reply);
        c.call();
        const LoopbackRequest request = h.last();
        EXPECT_EQ(request.method, c.method);
        EXPECT_EQ(request.target, c.target);
        // An empty body is compared as it stands, because it is not JSON that could be written
        // compactly. This keeps "no body" apart from "{}".
        EXPECT_EQ(request.body.empty() ? "" : compactBody(request), c.body);
        // The count is 1 in each round, so setting a reply starts it afresh; without that the
        // second row would already count 2.
        EXPECT_EQ(h.api.requestCount(), 1u) << "sent once";
    }
}

// Goes through the outcomes in an order that matters: a reply without capabilities, one with them,
// then a failure that must not undo the second. A new store is needed at the end to see a failure
// with nothing known before it.
TEST_F(TovoApi, TheBootstrapSettlesTheStoreWhateverItsOutcome)
{
    const std::string profileJson = jsonText(DemoTovoRepository::demoProfile().toJson().toObject());
    // The closing brace is left off so that each step can end the object itself or add
    // capabilities to it first.
    const std::string bootstrap =
        R"({"profile":)" + profileJson + R"(,"projections":[],"gates":{"onboardingComplete":true,"webReady":true})";
    h.reply(200, bootstrap + "}");
    api.fetchBootstrap();
    EXPECT_EQ(store->known(), ChatScopeCapabilities{}) << "no capabilities: all false, known";

    // Of the two closing braces one ends the capabilities and the other the whole reply.
    h.reply(200, bootstrap + R"(,"capabilities":{"chatActions":true}})");
    api.fetchBootstrap();
    // This one reply answers both the failing call below and the one made through the fresh API.
    h.reply(404);
    EXPECT_THROW(api.fetchBootstrap(), HTTPError);
    // The fourth flag is chatActions, the one the previous reply turned on.
    EXPECT_EQ(store->value(), (ChatScopeCapabilities{false, false, false, true})) << "a failure keeps what was known";

    // A store of its own has no earlier success to fall back on. After the failure it counts as
    // settled but knows nothing, and value() gives all false. Were it not settled, value() would
    // wait here for a bootstrap that no one makes.
    TovoAPI fresh{h.service(), std::make_shared<TovoCapabilitiesStore>()};
    EXPECT_THROW(fresh.fetchBootstrap(), HTTPError);
    EXPECT_TRUE(fresh.capabilities->isSettled());
    EXPECT_EQ(fresh.capabilities->known(), std::nullopt);
    EXPECT_EQ(fresh.capabilities->value(), ChatScopeCapabilities{});
}

// A missing count is accepted as absent, but one bad part refuses the whole reply: no thread list,
// a second thread with nothing but an id after a good first one, or a send reply without its
// quota.
TEST_F(TovoApi, RepliesDecodeStrictly)
{
    h.reply(200, R"({"threads":[)" + jsonText(LoopbackTutorServer::thread("t1")) + "]}");
    EXPECT_EQ(api.listThreads().count, std::nullopt) << "without count";
    for (const std::string& reply : {std::string(R"({"count":1})"),
                                    R"({"threads":[)" + jsonText(LoopbackTutorServer::thread("t1")) + R"(,{"id":"t2"}]})",
                                    R"({"user":)" + messageJson() + R"(,"assistant":)" + messageJson() + "}"}) {
        SCOPED_TRACE(reply);
        h.reply(200, reply);
        // The reply's text picks the call: the one holding "user" goes to sendMessage, the others
        // to listThreads. A thread reply that contained that word would be given to the wrong
        // call.
        const std::function<void()> call = reply.find("user") != std::string::npos
                                               ? std::function<void()>([&] { api.sendMessage("t1", sendInput({})); })
                                               : std::function<void()>([&] { api.listThreads(); });
        EXPECT_TRUE(expectThrow<HTTPError>(call).message.startsWith("Decode failed: "));
    }
}

// A send is repeated just when the status is 400, the error is invalid_request and an issue of
// code unrecognized_keys names chatActions, and the body did carry that key. The other rows each
// change one of these, or the body's shape, and must fail after a single request.
TEST_F(TovoApi, ARefusedChatActionsKeyIsSentOnceMoreWithoutIt)
{
    const std::string refusal = LoopbackTutorServer::chatActionsRefusal();
    struct Case {
        const char* name;
        int status;
        std::string body;
        std::optional<bool> chatActions;
        bool repeats;
    } cases[] = {
        {"the refusal", 400, refusal, true, true},
        {"another error word", 400,
         R"({"error":"bad_request","issues":[{"code":"unrecognized_keys","keys":["chatActions"]}]})", true, false},
        {"another issue code", 400,
         R"({"error":"invalid_request","issues":[{"code":"invalid_type","keys":["chatActions"]}]})", true, false},
        {"other keys", 400, R"({"error":"invalid_request","issues":[{"code":"unrecognized_keys","keys":["x"]}]})",
         true, false},
        {"no issues", 400, R"({"error":"invalid_request"})", true, false},
        {"not JSON", 400, "chatActions", true, false},
        {"422", 422, refusal, true, false},
        {"a body without the key", 400, refusal, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both replies are queued for each row, also where no repeat may happen. A stray second
        // send would then get the 200, no error would be thrown and the row would fail.
        h.replyInTurn({{c.status, c.body}, {200, sendReplyJson}});
        if (c.repeats) {
            api.sendMessage("t1", sendInput(c.chatActions));
            const auto requests = h.api.requests();
            // Stops the test here if the count is wrong, since the lines below index both
            // requests.
            ASSERT_EQ(requests.size(), 2u);
            EXPECT_EQ(compactBody(requests[0]),
                      R"({"chatActions":true,"clientMessageId":"c-1","fileChoice":true,"text":"Hello"})");
            // The repeat differs by the refused key alone. The clientMessageId stays c-1, so both
            // sends carry the same identity.
            EXPECT_EQ(compactBody(requests[1]), R"({"clientMessageId":"c-1","fileChoice":true,"text":"Hello"})");
            // Two connections open from different local ports, so equal ports would mean that the
            // repeat went out on the first one.
            EXPECT_NE(requests[0].remotePort, requests[1].remotePort) << "each send on a transport of its own";
        } else {
            EXPECT_EQ(expectThrow<HTTPError>([&] { api.sendMessage("t1", sendInput(c.chatActions)); }).statusCode,
                      c.status);
            EXPECT_EQ(h.api.requestCount(), 1u);
        }
    }

    // There is one repeat at most: its 500 reaches the caller in place of the first 400, and no
    // third request follows.
    h.replyInTurn({{400, refusal}, {500, "{}"}});
    EXPECT_EQ(expectThrow<HTTPError>([&] { api.sendMessage("t1", sendInput(true)); }).statusCode, 500)
        << "the repeat's failure is final";
    EXPECT_EQ(h.api.requestCount(), 2u);

    // Editing follows the same rule as sending. The last field given is chatActions, so the repeat
    // is left with the text alone.
    h.replyInTurn({{400, refusal}, {200, sendReplyJson}});
    api.editMessage("t1", "m1", {"Edited", std::nullopt, std::nullopt, std::nullopt, true});
    ASSERT_EQ(h.api.requestCount(), 2u);
    EXPECT_EQ(compactBody(h.last()), R"({"text":"Edited"})");
}

// For a decision the caller gets a pair of status and response for the listed refusals, not an
// error, so it can act on a word such as stale_revision. Errors remain for an empty 200 and for
// 401, 422 and 503.
TEST_F(TovoApi, DecisionRefusalsAreResults)
{
    const TovoAPI::ActionDecisionInput decision{"p1", "confirm", std::nullopt, 1, "op-1"};
    // A success without a body tells nothing about the outcome, so it is an error although the
    // status is 200. Its message names the path by its template, not by the ids t1 and m1.
    h.reply(200);
    const HTTPError unreadable = expectThrow<HTTPError>([&] { api.decideAction("t1", "m1", decision); });
    EXPECT_EQ(unreadable.message, "Unreadable body for POST tovo/threads/${threadId}/messages/${messageId}/action");
    EXPECT_EQ(unreadable.statusCode, 200);

    // Even 429 and 500 come back as results here, after one request each.
    for (const int status : {400, 402, 403, 404, 409, 410, 429, 500}) {
        SCOPED_TRACE(status);
        h.reply(status, R"({"error":"stale_revision"})");
        const auto [code, response] = api.decideAction("t1", "m1", decision);
        EXPECT_EQ(code, status);
        EXPECT_EQ(response.error, "stale_revision");
        EXPECT_EQ(h.api.requestCount(), 1u) << "never repeated";
    }
    // A body that is JSON but no object still gives the status, with a response whose fields are
    // all unset.
    h.reply(409, "[1]");
    EXPECT_EQ(api.decideAction("t1", "m1", decision),
              std::make_pair(qint64(409), TovoAPI::ActionDecisionResponse{}));

    // Decoding is lenient by field here: the wrong card is dropped while outcome, error and
    // message are kept, unlike the strict replies above.
    h.reply(200, R"({"outcome":"applied","error":"none","card":7,"message":)" + messageJson() + "}");
    const auto [code, response] = api.decideAction("t1", "m1", decision);
    EXPECT_EQ(response.outcome, "applied");
    EXPECT_EQ(response.error, "none");
    EXPECT_EQ(response.card, std::nullopt) << "a card that is no object is absent";
    EXPECT_TRUE(response.message.has_value());

    // Only that something is thrown is checked, because the kind of error may differ between these
    // statuses.
    for (const int status : {401, 422, 503}) {
        SCOPED_TRACE(status);
        h.reply(status, R"({"error":"x"})");
        EXPECT_ANY_THROW(api.decideAction("t1", "m1", decision));
    }
}

// The status and the body together decide the error. A file choice refused with 403 becomes a
// ServerRejectionError, while 500 and 426 stay HTTPError; an assessment refused with 422 becomes a
// rejection if the body holds words for it.
TEST_F(TovoApi, RefusedFileChoicesAndAssessmentsBecomeRejections)
{
    const TovoAPI::FileChoiceInput pick{"c1", std::nullopt, true, std::nullopt, std::nullopt};
    h.reply(403, R"({"message":"Server words"})");
    const auto refused = expectThrow<ServerRejectionError>([&] { api.answerFileChoice("t1", "m1", pick); });
    EXPECT_EQ(refused.statusCode(), 403);
    // The rejection carries a fixed sentence, not the "Server words" of the body.
    EXPECT_EQ(refused.message(), "That didn't go through. Try again.");
    h.reply(500, R"({"message":"Server words"})");
    EXPECT_EQ(expectThrow<HTTPError>([&] { api.answerFileChoice("t1", "m1", pick); }).statusCode, 500);
    h.reply(426, R"({"code":"planner_protocol_retired"})");
    EXPECT_EQ(expectThrow<HTTPError>([&] { api.answerFileChoice("t1", "m1", pick); }).statusCode, 426)
        << "a demand for a newer client keeps its own words";

    // A message of blanks counts as none, so the error word is taken in its place.
    h.reply(422, R"({"message":"  ","error":"window_closed"})");
    const auto rejected =
        expectThrow<ServerRejectionError>([&] { api.postAssessment(TovoAPI::commitAssessmentPath, "t1", {}); });
    EXPECT_EQ(rejected.statusCode(), 422);
    EXPECT_EQ(rejected.message(), "window_closed");
    // With a blank message and no error word there is nothing to tell, so the plain HTTPError with
    // its 422 is kept.
    h.reply(422, R"({"message":" "})");
    EXPECT_EQ(expectThrow<HTTPError>([&] { api.postAssessment(TovoAPI::commitAssessmentPath, "t1", {}); }).statusCode,
              422);
}
