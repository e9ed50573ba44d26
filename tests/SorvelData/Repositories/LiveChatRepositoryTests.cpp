/*
 * Runs the live chat repository against a loopback tutor server and checks what it sends, what it
 * returns and what it remembers. The repository keeps a list of thread ids per user and subject in
 * the preferences; creating files an id there, listing prunes it, and calls for a subject are
 * refused when the thread is not in its list. Most tests therefore create a thread through the
 * repository first. Sends also depend on the shared capabilities store, which fetching the
 * bootstrap fills.
 */
#include "../APIs/ApiTestSupport.h"

#include "SorvelData/Repositories/LiveChatRepository.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Repositories/IdempotentChatSendRepository.h"
#include "support/LoopbackTutorServer.h"
#include "support/TestSupport.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <future>
#include <thread>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

// Stands in the place of a subject id for the chat over all subjects. With it no thread is
// refused, nothing is filed and requests carry no subjectId.
const QString general = ChatThreadScope::allSubjects;

// The members build on one another: the tutor uses the server, the preferences use the directory,
// the api uses the server and the store, and the repository uses the api and the preferences.
// Their order of declaration is their order of construction, so moving one above what it uses
// would hand over an object that does not exist yet.
class LiveChatRepositoryTest : public ::testing::Test {
protected:
    ApiServer h;
    LoopbackTutorServer tutor{h.api};
    QTemporaryDir directory;
    UserDefaultsStore preferences{PreferencesFile::open(directory.filePath("prefs.json"))};
    // Shared with the api, so a test can see how many sends are waiting for the capabilities.
    std::shared_ptr<TovoCapabilitiesStore> store = std::make_shared<TovoCapabilitiesStore>();
    TovoAPI api{h.service(), store};
    LiveChatRepository repository{api, preferences, "u1"};

    // A thread on the server, filed under `setId` by creating it through the repository.
    QString filedThread(const QString& setId = QStringLiteral("s1"))
    {
        // Goes through the repository and not through the tutor's addThread, because only the
        // repository writes the id into the subject's list. A thread put on the server directly
        // would be refused under a subject.
        return repository.createConversation(setId, QStringLiteral("Topic"));
    }

    // A body that does not parse gives an empty object, in which no key is contained.
    QJsonObject lastBody() const { return QJsonDocument::fromJson(QByteArray::fromStdString(h.last().body)).object(); }

    // The attachment that makes a send wait until the capabilities are known.
    static ChatAttachment subjectsScope()
    {
        ChatScopeRecord scope;
        scope.kind = "all";
        scope.subjectIds = QList<QString>{"s1", "s2"};
        return {ChatAttachment::Subjects{scope}};
    }
};

} // namespace

TEST_F(LiveChatRepositoryTest, ThreadsAreListedFromTheSubjectsMemory)
{
    EXPECT_TRUE(repository.listConversations("s1").isEmpty());
    EXPECT_EQ(h.api.requestCount(), 0u) << "nothing filed: no request";

    const QString mine = filedThread("s1");
    const QString other = filedThread("s2");
    // Known to the server but filed nowhere, so it shows up in the general list and not under s1.
    tutor.addThread(LoopbackTutorServer::thread("foreign"));
    EXPECT_EQ(idsOf(repository.listConversations("s1")), QStringList{mine});
    const QList<ChatThread> all = repository.listConversations(general);
    EXPECT_EQ(idsOf(all), (QStringList{mine, other, "foreign"}));
    // The threads carry the scope that was asked for, not the subject they were created under.
    for (const ChatThread& thread : all)
        EXPECT_EQ(thread.setId, general);
    EXPECT_EQ(repository.subjectThreads(general), QList<QString>{}) << "the general list files nothing";
}

TEST_F(LiveChatRepositoryTest, ListingPrunesOnlyOnChange)
{
    const QString kept = filedThread();
    const PreferenceKey key = repository.subjectThreadsKey("s1");
    // The spaces inside the brackets serve as a marker. A rewritten list comes out compact, so
    // comparing the bytes shows whether the repository wrote it. Here "gone" is unknown to the
    // server, which forces a rewrite.
    preferences.setData(key, QStringLiteral(R"([ "%1", "gone" ])").arg(kept).toUtf8());
    EXPECT_EQ(idsOf(repository.listConversations("s1")), QStringList{kept});
    EXPECT_EQ(preferences.data(key), QStringLiteral(R"(["%1"])").arg(kept).toUtf8());

    preferences.setData(key, QStringLiteral(R"([ "%1" ])").arg(kept).toUtf8());
    repository.listConversations("s1");
    EXPECT_EQ(preferences.data(key), QStringLiteral(R"([ "%1" ])").arg(kept).toUtf8()) << "a matching list is not rewritten";

    // A reply holding one thread that does not decode fails the list and prunes nothing.
    preferences.setData(key, QStringLiteral(R"(["%1","gone"])").arg(kept).toUtf8());
    // An id alone is not enough to decode a thread. The stored list still holds "gone" afterwards,
    // which shows that the failure comes before the pruning: a partly read reply must not make the
    // repository forget threads.
    tutor.addThread(QJsonObject{{"id", "broken"}});
    EXPECT_TRUE(expectThrow<HTTPError>([&] { repository.listConversations("s1"); }).message.startsWith("Decode failed: "));
    EXPECT_EQ(repository.subjectThreads("s1"), (QList<QString>{kept, "gone"}));
}

TEST_F(LiveChatRepositoryTest, ThreadsNotFiledUnderTheSubjectAreRefusedBeforeAnyRequest)
{
    const QString elsewhere = filedThread("s2");
    // Creating the thread made a request of its own; clearing lets the count below start at zero.
    h.api.clearRequests();
    // The thread is filed under s2 and every call names s1, so each must fail on the local list
    // alone. Sending appears twice because the overload with the caller's message id is a separate
    // entry point.
    const std::function<void()> calls[] = {
        [&] { repository.renameConversation("s1", elsewhere, "x"); },
        [&] { repository.deleteConversation("s1", elsewhere); },
        [&] { repository.listMessages("s1", elsewhere); },
        [&] { repository.logMessage("s1", elsewhere, std::nullopt, "x", std::nullopt, std::nullopt); },
        [&] { repository.sendMessage("s1", elsewhere, "x", std::nullopt, std::nullopt); },
        [&] { repository.sendMessage("s1", elsewhere, "x", QStringLiteral("c"), std::nullopt, std::nullopt); },
        [&] { repository.editMessage("s1", elsewhere, "m", "x", std::nullopt); },
        [&] { repository.updateMessageUi("s1", elsewhere, "m", std::nullopt); },
        [&] { repository.proposeAssessment("s1", elsewhere, {}); },
        [&] { repository.commitAssessment("s1", elsewhere, {}); },
        [&] { repository.confirmFileChoice("s1", elsewhere, "m", "c", ChatFileChoicePick::allFiles(), false); },
        [&] { repository.decideAction("s1", elsewhere, "m", {"p", "confirm", std::nullopt, 1, "op"}); },
    };
    for (const auto& call : calls)
        EXPECT_EQ(expectThrow<SorvelError>(call).errorCase(), SorvelError::Case::unauthorized);
    EXPECT_EQ(h.api.requestCount(), 0u);
    EXPECT_NO_THROW(repository.listMessages(general, elsewhere)) << "the general chat refuses no thread";
}

TEST_F(LiveChatRepositoryTest, TheMemoryIsKeptPerUserAndChangedWithoutLosses)
{
    // The user id is trimmed before it becomes part of the key. One that is blank after trimming
    // shares the name "anonymous", and " u1 " gives the same key as "u1".
    EXPECT_EQ(LiveChatRepository(api, preferences, " \n").subjectThreadsKey("s1").rawValue,
              "chat.subjectThreads.anonymous.s1");
    EXPECT_EQ(LiveChatRepository(api, preferences, " u1 ").subjectThreadsKey(general).rawValue,
              "chat.subjectThreads.u1.");

    // Eight tasks each add an id to the same stored list. If reading and writing back were not one
    // step, two tasks could start from the same list and one id would be lost.
    std::vector<std::future<QString>> creations;
    for (int i = 0; i < 8; ++i)
        creations.push_back(std::async(std::launch::async, [&] { return filedThread(); }));
    QList<QString> made;
    for (auto& creation : creations)
        made.append(creation.get());
    QList<QString> filed = repository.subjectThreads("s1");
    // The tasks may file in any order, so both lists are sorted before they are compared.
    std::sort(made.begin(), made.end());
    std::sort(filed.begin(), filed.end());
    EXPECT_EQ(filed, made) << "concurrent creations are all filed";

    const QString twice = made.first();
    // The id is stored twice around "x". Deleting removes both copies: [t, x, t] becomes [x].
    preferences.setData(repository.subjectThreadsKey("s1"), QStringLiteral(R"(["%1","x","%1"])").arg(twice).toUtf8());
    repository.deleteConversation("s1", twice);
    EXPECT_EQ(repository.subjectThreads("s1"), QList<QString>{"x"});
    // "x" is filed under s1, so it passes the local check and the server refuses it. The list may
    // only change once the server has deleted the thread.
    EXPECT_THROW(repository.deleteConversation("s1", "x"), HTTPError) << "unknown to the server";
    EXPECT_EQ(repository.subjectThreads("s1"), QList<QString>{"x"}) << "a failed delete forgets nothing";
}

TEST_F(LiveChatRepositoryTest, CreatingTheSameThreadTwiceFilesItOnce)
{
    // This fixed reply answers both creations, so both return t1.
    h.reply(200, R"({"thread":)" + QJsonDocument(LoopbackTutorServer::thread("t1")).toJson().toStdString() + "}");
    repository.createConversation("s1", std::nullopt);
    // A missing title is left out of the body rather than sent as null.
    EXPECT_EQ(compactBody(h.last()), R"({"kind":"study-topic"})");
    repository.createConversation("s1", std::nullopt);
    EXPECT_EQ(repository.subjectThreads("s1"), QList<QString>{"t1"});
}

TEST_F(LiveChatRepositoryTest, SendsCarryTheirIdsStyleAndSubject)
{
    const QString thread = filedThread();
    // The dashed form of a UUID, 8-4-4-4-12 hex digits, without braces and in lower case only.
    const QRegularExpression lowerUuid("^[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}$");
    // One row per overload of sendMessage. The lambda picks the overload, and the other fields say
    // what the request body must then hold.
    struct Case {
        const char* name;
        QString setId;
        std::function<ChatSendResult()> send;
        std::optional<QString> clientId; // nothing: a new lower-case id
        QString style;
    } cases[] = {
        {"plain", "s1", [&] { return repository.sendMessage("s1", thread, "Hi", std::nullopt, true); }, std::nullopt,
         "direct"},
        {"with the caller's id", "s1",
         [&] { return repository.sendMessage("s1", thread, "Hi", QStringLiteral("Caller-ID"), std::nullopt, true); },
         "Caller-ID", "direct"},
        {"styled", "s1",
         [&] { return repository.sendMessage("s1", thread, "Hi", std::nullopt, true, ChatTeachingStyle::socratic); },
         std::nullopt, "socratic"},
        {"styled with the caller's id, general chat", general,
         [&] {
             // The thread is filed under s1, yet sending through the general chat works and leaves
             // out subjectId.
             return repository.sendMessage(general, thread, "Hi", QStringLiteral("Caller-ID"), std::nullopt, true,
                                           ChatTeachingStyle::socratic);
         },
         "Caller-ID", "socratic"},
    };
    QStringList newIds;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChatSendResult result = c.send();
        EXPECT_EQ(result.assistant.text, "Reply to: Hi");
        const QJsonObject body = lastBody();
        const QString sentId = body.value("clientMessageId").toString();
        if (c.clientId) {
            // The caller's id is sent as given, capitals included; only ids the repository makes
            // itself are lower-case.
            EXPECT_EQ(sentId, *c.clientId);
        } else {
            EXPECT_TRUE(lowerUuid.match(sentId).hasMatch()) << sentId.toStdString();
            newIds.append(sentId);
        }
        // The overloads without a style send "direct".
        EXPECT_EQ(body.value("teachingStyle").toString(), c.style);
        EXPECT_EQ(body.value("requestChatTitle"), QJsonValue(true));
        EXPECT_EQ(body.contains("subjectId"), c.setId != general);
        EXPECT_FALSE(body.contains("fileChoice"));
        EXPECT_FALSE(body.contains("chatActions")) << "nothing known before the bootstrap";
    }
    // Two rows leave the id to the repository, so two ids were collected. They must differ, since
    // the id is what marks a repeated send as the same message.
    EXPECT_NE(newIds.at(0), newIds.at(1));
}

TEST_F(LiveChatRepositoryTest, OnlyASubjectsScopeWaitsForTheCapabilities)
{
    const QString thread = filedThread();
    const QList<ChatAttachment> image{{ChatAttachment::Image{"h", "photo"}}};
    repository.sendMessage("s1", thread, "Photo", image, std::nullopt);
    EXPECT_FALSE(lastBody().contains("fileChoice")) << "sent at once, without waiting";

    h.api.clearRequests();
    // The send blocks until the capabilities arrive, so it needs a thread of its own: called here
    // directly, it would never let the test reach the bootstrap.
    auto waiting = std::async(std::launch::async, [&] {
        return repository.sendMessage("s1", thread, "Scoped", QList<ChatAttachment>{subjectsScope()}, std::nullopt);
    });
    // Polls every millisecond, up to 5000 times, until the send is registered as waiting. Without
    // this the request count of zero below could merely mean that the task had not started.
    ASSERT_TRUE([&] {
        for (int i = 0; i < 5000 && store->waitingCount() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return store->waitingCount() == 1;
    }());
    EXPECT_EQ(h.api.requestCount(), 0u);
    tutor.setCapabilities(QJsonObject{{"fileChoice", true}, {"chatActions", true}});
    // The bootstrap comes through a copy of the api and still wakes the send, because both work
    // with the same capabilities store.
    TovoAPI(api).fetchBootstrap();
    // Must come before the body is read: only when the send has finished is its request the last
    // one. It also passes on an exception from the task.
    waiting.get();
    const QJsonObject body = lastBody();
    EXPECT_EQ(body.value("fileChoice"), QJsonValue(true));
    EXPECT_EQ(body.value("chatActions"), QJsonValue(true));
    EXPECT_EQ(body.value("attachments").toArray().first().toObject().value("kind"), "subjects");
    // The two capabilities that the bootstrap did not mention stay false.
    EXPECT_EQ(repository.fetchCapabilities(), (ChatScopeCapabilities{false, false, true, true}));
}

TEST_F(LiveChatRepositoryTest, AServerThatDoesNotKnowChatActionsGetsTheMessageOnce)
{
    const QString thread = filedThread();
    tutor.setCapabilities(QJsonObject{{"chatActions", true}});
    // The repository first has to learn that chatActions is supported, so that it sends the field
    // which the server then rejects.
    api.fetchBootstrap();
    tutor.setRejectChatActions(true);
    h.api.clearRequests();
    EXPECT_EQ(repository.sendMessage("s1", thread, "Hi", std::nullopt, std::nullopt).assistant.text, "Reply to: Hi");
    // One refused request and one accepted repeat. The two stored messages are the learner's and
    // its reply, so the refused request stored nothing.
    EXPECT_EQ(h.api.requestCount(), 2u);
    EXPECT_EQ(tutor.messages(thread).size(), 2);
}

TEST_F(LiveChatRepositoryTest, AReplyCutOffMidwayIsRepeatedUnderTheSameIdAndStoredOnce)
{
    const QString thread = filedThread();
    // The server handles the request in full and then cuts off the reply, so the client cannot
    // tell that the message was stored.
    tutor.failNext("POST", "/api/tovo/threads/[^/]+/messages", LoopbackTutorServer::Fault::serveThenTruncate());
    auto live = std::make_shared<LiveChatRepository>(repository);
    // The copied repository knows the thread through the same preferences. The one delay is zero,
    // so the repeat follows at once.
    IdempotentChatSendRepository once(live, "c-1", {std::chrono::nanoseconds(0)}, h.clock);
    h.api.clearRequests();
    const ChatSendResult result = once.sendMessage("s1", thread, "Hi", std::nullopt, std::nullopt);
    EXPECT_EQ(result.assistant.text, "Reply to: Hi");
    const auto requests = h.api.requests();
    ASSERT_EQ(requests.size(), 2u);
    // The repeat must match the first request completely, id included; that is how the server can
    // answer it without storing a second message.
    EXPECT_EQ(compactBody(requests[0]), compactBody(requests[1]));
    const auto stored = tutor.messages(thread);
    ASSERT_EQ(stored.size(), 2) << "one message and its one reply";
    EXPECT_EQ(stored.first().value("clientMessageId"), "c-1");
}

TEST_F(LiveChatRepositoryTest, RepliesBecomeChatRecords)
{
    const QString thread = filedThread();
    // With no role given the field is left out of the request, and the logged message comes back
    // with the user role.
    const ChatMessage logged = repository.logMessage("s1", thread, std::nullopt, "Note", std::nullopt, std::nullopt);
    EXPECT_FALSE(lastBody().contains("role"));
    EXPECT_EQ(lastBody().value("subjectId"), "s1");
    EXPECT_EQ(logged.role, ChatRole::user);
    repository.logMessage(general, thread, ChatRole::system, "Note", std::nullopt, std::nullopt);
    EXPECT_EQ(lastBody().value("role"), "system");
    EXPECT_FALSE(lastBody().contains("subjectId"));

    const ChatThread renamed = repository.renameConversation("s1", thread, "Renamed");
    EXPECT_EQ(renamed.title, "Renamed");
    EXPECT_EQ(renamed.setId, "s1");
    EXPECT_EQ(renamed.titleManuallySet, true);

    const ChatFileChoiceResult picked =
        repository.confirmFileChoice("s1", thread, logged.id, "c1", ChatFileChoicePick::withoutFiles(), false);
    // Picking no files is sent as "none", and no list of files goes with it.
    EXPECT_EQ(compactBody(h.last()), R"({"choiceId":"c1","none":true})");
    ASSERT_TRUE(picked.card.has_value());
    EXPECT_EQ(picked.card->ui->kind(), "file_choice");
    EXPECT_EQ(picked.assistant.text, "Searched.");

    const ChatActionDecisionResult decided =
        repository.decideAction("s1", thread, logged.id, {"p1", "confirm", std::nullopt, 2, "op-1"});
    EXPECT_EQ(decided.status, 200);
    EXPECT_EQ(decided.outcome, "applied");
    ASSERT_TRUE(decided.message.has_value());
    EXPECT_EQ(decided.message->id, logged.id);

    // Passing no ui is a valid update, and the reply then holds none either.
    const ChatMessageUiUpdate update = repository.updateMessageUi("s1", thread, logged.id, std::nullopt);
    EXPECT_EQ(update.id, logged.id);
    EXPECT_EQ(update.ui, std::nullopt);

    const AnyCodable::Object proposed = repository.proposeAssessment("s1", thread, {{"n", AnyCodable::integer(1)}});
    EXPECT_EQ(proposed.value("step"), AnyCodable::string("propose"));
    // A result that is an array, a string or absent altogether gives an empty object instead of an
    // error.
    for (const char* result : {R"({"result":[1]})", R"({"result":"x"})", "{}"}) {
        h.reply(200, result);
        EXPECT_TRUE(repository.commitAssessment("s1", thread, {}).isEmpty()) << result;
    }
}
