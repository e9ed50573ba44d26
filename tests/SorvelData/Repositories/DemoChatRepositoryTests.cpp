/*
 * Tests the demo chat repository, which answers without a server from a conversation store kept
 * for the session, and at the end the demo tutor profile. Most tests share a fixture whose launch
 * arguments and clock can be changed while the repository is in use; the arguments decide whether
 * a question gets a plain reply, a file-choice card or a proposed change. Tests send messages,
 * answer cards by message id, and then list threads and messages again to see what was kept. A new
 * DemoChatThreads object stands for a new session. Some tests also join the chat to the demo's
 * subjects, files and library.
 */
#include "SorvelData/Repositories/DemoChatRepository.h"
#include "SorvelData/Repositories/FlashcardSetsRepositories.h"
#include "SorvelData/Repositories/LibraryRepositories.h"
#include "SorvelData/Repositories/SetFilesRepositories.h"
#include "SorvelData/Repositories/TovoRepositories.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QUuid>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

// Passed where a subject id would go, to ask about conversations across subjects.
const QString general = ChatThreadScope::allSubjects;
// The quota after one answered message: 1 of 50 used, 49 left. Each send reports these same
// numbers, however many came before it.
const ChatQuota demoQuota{"free", 50, 1, 49};

// Each test gets a repository with an empty session of its own. No subjects, files or library are
// attached; tests that need them build a second repository.
class DemoChat : public ::testing::Test {
protected:
    std::shared_ptr<QStringList> arguments = std::make_shared<QStringList>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // The lambda holds the shared list and copies it on each call, so a test can set launch
    // arguments after construction. arguments and clock must stay declared above this member,
    // because members are initialised in order of declaration and this one uses both.
    DemoChatRepository repository{[list = arguments] { return *list; }, std::make_shared<DemoChatThreads>(), clock};

    // An absent list of ids differs from a list that names some: the first is a scope that names
    // no subjects, and the tests below expect other answers for it.
    static ChatAttachment subjects(std::optional<QList<QString>> ids)
    {
        ChatScopeRecord scope;
        scope.kind = "all";
        scope.subjectIds = std::move(ids);
        return {ChatAttachment::Subjects{scope}};
    }

    // The message must have a card, since ui is read without a check. For an absent key the
    // function returns a static empty value, so the reference stays valid and the comparison fails
    // in the ordinary way instead of crashing.
    static const AnyCodable& at(const ChatMessage& message, const QString& key)
    {
        static const AnyCodable missing;
        const auto found = message.ui->raw.constFind(key);
        return found == message.ui->raw.cend() ? missing : *found;
    }
};

// Builds a citation of a single page, so start and end are the same. With no subject id given,
// that field stays unset, which is how a citation outside a subjects scope is expected.
ChatCitation citation(const QString& fileHash, qint64 page, std::optional<QString> subjectId = std::nullopt)
{
    ChatCitation c;
    c.fileHash = fileHash;
    c.pageStart = page;
    c.pageEnd = page;
    c.subjectId = std::move(subjectId);
    return c;
}

} // namespace

TEST_F(DemoChat, ThreadsMadeDuringTheRunFollowTheBuiltInOne)
{
    const QList<ChatThread> first = repository.listConversations("s1");
    ASSERT_EQ(idsOf(first), QStringList{"demo-conv-1"});
    EXPECT_EQ(first[0].setId, "s1");
    EXPECT_EQ(first[0].title, "Exam prep");
    EXPECT_EQ(first[0].lastMessagePreview, "Ask me anything about this subject.");
    // The built-in thread has a last scope only when the chat-scope argument is present; it is set
    // further down in this test.
    EXPECT_EQ(first[0].lastScope, std::nullopt);

    const QString a = repository.createConversation("s1", QStringLiteral("A"));
    const QString b = repository.createConversation("s1", std::nullopt);
    // The made id is "demo-made-" and eight lower-case hex digits. They vary between runs, so the
    // test matches the pattern and then uses the returned ids.
    EXPECT_TRUE(QRegularExpression("^demo-made-[0-9a-f]{8}$").match(a).hasMatch()) << a.toStdString();
    EXPECT_EQ(idsOf(repository.listConversations("s1")), (QStringList{"demo-conv-1", a, b}));
    EXPECT_EQ(idsOf(repository.listConversations("s2")), QStringList{"demo-conv-1"});

    *arguments = {"-ui-testing-chat-scope"};
    // The same repository now reports a scope, which shows that arguments are read at each call
    // and not kept from construction.
    EXPECT_EQ(repository.listConversations("s2")[0].lastScope->folderId, "demo-folder");

    // Renames and deletes are kept for the session, the built-in thread's too; a made thread's for
    // its subject alone.
    EXPECT_EQ(repository.renameConversation("s1", b, "Renamed").title, "Renamed");
    repository.renameConversation("s1", "demo-conv-1", "Cells");
    repository.deleteConversation("s1", a);
    QList<ChatThread> later = repository.listConversations("s1");
    // Deleting a removes that row alone; the built-in thread stays first and b keeps its place
    // after it.
    EXPECT_EQ(idsOf(later), (QStringList{"demo-conv-1", b}));
    EXPECT_EQ(later[0].title, "Cells");
    EXPECT_EQ(later[1].title, "Renamed");
    const QString elsewhere = repository.createConversation("s2", std::nullopt);
    // Deleting the built-in thread from s1 also takes it out of s2, while the thread made in each
    // subject stays where it was made.
    repository.deleteConversation("s1", "demo-conv-1");
    EXPECT_EQ(idsOf(repository.listConversations("s1")), QStringList{b});
    EXPECT_EQ(idsOf(repository.listConversations("s2")), QStringList{elsewhere});
}

// The built-in thread is one conversation, whichever subject or scope lists it (each lists it by the
// one id): what is done in it from one place is what every other place shows.
TEST_F(DemoChat, TheBuiltInThreadIsOneConversationWhereverItIsOpened)
{
    // Two subjects and the scope across subjects. Each check below runs from all three, whichever
    // of them made the change.
    const QString places[] = {"s1", "s2", general};
    const auto everywhere = [&](const std::function<void(const QString&)>& check) {
        for (const QString& place : places) {
            SCOPED_TRACE("seen from " + (place.isEmpty() ? std::string("every subject") : place.toStdString()));
            check(place);
        }
    };
    const QDateTime started = clock->now();
    // Moves the clock so that the session's start and the reply have different times. Otherwise
    // the two time checks below could not tell a row's creation from its last message.
    clock->advance(std::chrono::minutes(9));
    const ChatSendResult sent = repository.sendMessage("s1", "demo-conv-1", "Please make me a quiz", QStringLiteral("c1"),
                                                       std::nullopt, std::nullopt);
    everywhere([&](const QString& place) {
        EXPECT_EQ(idsOf(repository.listMessages(place, "demo-conv-1")), (QStringList{"m1", sent.user.id, sent.assistant.id}));
        // value(0) gives a default-made thread when the list is empty, so a missing row shows up
        // as failed comparisons rather than an out-of-range access.
        const ChatThread row = repository.listConversations(place).value(0);
        EXPECT_EQ(row.lastMessagePreview, "Demo reply.");
        EXPECT_EQ(row.updatedAt, sent.assistant.createdAt);
        EXPECT_EQ(row.createdAt, started);
    });

    *arguments = {"-ui-testing-chat-actions"};
    ChatAttachment folder = subjects(QList<QString>{"s1", "s2"});
    // The helper makes a scope of kind "all"; changing the kind turns this one into a folder's
    // scope over s1 and s2.
    std::get<ChatAttachment::Subjects>(folder.value).scope.kind = "folder";
    const ChatSendResult proposed =
        repository.sendMessage(general, "demo-conv-1", "Tidy", QStringLiteral("c2"), QList<ChatAttachment>{folder}, std::nullopt);
    // The change was proposed in the scope across subjects and is decided from s2. Just the thread
    // and message ids lead back to the card.
    repository.decideAction("s2", "demo-conv-1", proposed.assistant.id, {"p", "confirm", std::nullopt, 1, "op"});
    repository.renameConversation(general, "demo-conv-1", "Cells");
    everywhere([&](const QString& place) {
        EXPECT_EQ(repository.listConversations(place).value(0).title, "Cells");
        const ChatMessage last = repository.listMessages(place, "demo-conv-1").last();
        // Guards the read of the card on the next line, which needs ui to be set. A failed ASSERT
        // leaves this lambda alone, so the remaining places are still checked.
        ASSERT_TRUE(last.ui.has_value()) << "no card: " << last.text.toStdString();
        EXPECT_EQ(at(last, "state"), AnyCodable::string("applied"));
    });

    repository.deleteConversation("s2", "demo-conv-1");
    everywhere([&](const QString& place) {
        // After a delete no place lists the thread, yet asking for its messages by id still works
        // and gives the greeting.
        EXPECT_EQ(repository.listConversations(place), QList<ChatThread>{});
        EXPECT_EQ(repository.listMessages(place, "demo-conv-1").size(), 1) << "the greeting alone";
    });
}

// A thread made during the run is about the scope of its last question across subjects, so a
// folder's conversations list the ones asked in that folder; the built-in thread keeps its own.
TEST_F(DemoChat, AMadeThreadIsAboutTheScopeOfItsLastQuestionAcrossSubjects)
{
    *arguments = {"-ui-testing-chat-scope"};
    const auto scopeOf = [](const QString& kind, const std::optional<QString>& folderId) {
        ChatScopeRecord scope;
        scope.kind = kind;
        scope.folderId = folderId;
        scope.subjectIds = QList<QString>{"s1"};
        return scope;
    };
    const QString made = repository.createConversation(general, std::nullopt);
    // Looks the thread up in a fresh listing each time, so it sees the scope as a screen would and
    // not a value kept from an earlier step.
    const auto lastScope = [&](const QString& id) {
        for (const ChatThread& thread : repository.listConversations(general))
            if (thread.id == id)
                return thread.lastScope;
        ADD_FAILURE() << "not listed: " << id.toStdString();
        // The type is written out because both returns of the lambda must deduce the same type; a
        // bare std::nullopt would not compile.
        return std::optional<ChatScopeRecord>();
    };
    // The steps build on one another in a single thread. The third sends no scope and still
    // expects the folder of the second, so a question without a scope leaves the last one in
    // place.
    struct Step {
        const char* name;
        std::optional<ChatScopeRecord> asked;
        std::optional<ChatScopeRecord> madeScope;
    } steps[] = {
        {"nothing asked yet", std::nullopt, std::nullopt},
        {"asked in a folder", scopeOf("folder", "demo-folder"), scopeOf("folder", "demo-folder")},
        {"asked again with no scope", std::nullopt, scopeOf("folder", "demo-folder")},
        {"asked across every subject", scopeOf("all", std::nullopt), scopeOf("all", std::nullopt)},
        {"asked in another folder", scopeOf("folder", "f2"), scopeOf("folder", "f2")},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // The first step sends nothing, which shows that a newly made thread has no scope at all.
        if (std::string_view(step.name) != "nothing asked yet") {
            std::optional<QList<ChatAttachment>> attachments;
            if (step.asked)
                attachments = QList<ChatAttachment>{{ChatAttachment::Subjects{*step.asked}}};
            repository.sendMessage(general, made, "Move my cell cards", QStringLiteral("c"), attachments, std::nullopt);
            // The built-in thread is sent the same question with the same scope, so the check
            // below proves that it keeps its own folder even after being asked in "f2".
            repository.sendMessage(general, "demo-conv-1", "Organise my folders", QStringLiteral("c"), attachments, std::nullopt);
        }
        EXPECT_EQ(lastScope(made), step.madeScope);
        ASSERT_TRUE(lastScope("demo-conv-1").has_value());
        EXPECT_EQ(lastScope("demo-conv-1")->folderId, "demo-folder");
    }
}

// The proposed change has one id, so a thread shows it once: asked for again there, open or decided,
// the tutor says so in words; a new thread is offered it afresh.
TEST_F(DemoChat, AChangeAskedForAgainInItsThreadIsAnsweredInWords)
{
    *arguments = {"-ui-testing-chat-actions"};
    // The change is offered for a question whose first attachment is a subjects scope, so each
    // question here carries one.
    const QList<ChatAttachment> asked{subjects(QList<QString>{"s1"})};
    const auto ask = [&](const QString& thread) {
        return repository.sendMessage(general, thread, "Make the folder", QStringLiteral("c"), asked, std::nullopt).assistant;
    };
    // The proposal's id is fixed rather than made afresh, so a thread holding it twice would have
    // two messages with one id.
    const QString proposalId = "msga_ap_demo000000000000000000";
    EXPECT_EQ(ask("demo-conv-1").id, proposalId);
    // The steps run in order on the same card: first open, then cancelled, then confirmed. The
    // decision is made before asking again, so each question meets the card in the named state.
    const struct {
        const char* name;
        std::optional<QString> decision;
    } steps[] = {{"while it is open", std::nullopt}, {"once cancelled", "cancel"}, {"once confirmed", "confirm"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.decision)
            repository.decideAction(general, "demo-conv-1", proposalId, {"p", *step.decision, std::nullopt, 1, "op"});
        const ChatMessage answer = ask("demo-conv-1");
        EXPECT_EQ(answer.role, ChatRole::assistant);
        EXPECT_EQ(answer.text, "The demo suggests its one change once in a conversation. Start a new chat to be offered it again.");
        EXPECT_FALSE(answer.ui.has_value());
        EXPECT_NE(answer.id, proposalId);
        // Counts the id among all messages, so a second copy of the card is caught even if the
        // latest answer looked right.
        EXPECT_EQ(idsOf(repository.listMessages(general, "demo-conv-1")).count(proposalId), 1);
    }
    // What was already offered is tracked per thread: the built-in thread has used up its
    // proposal, while a new one starts with the card open.
    const ChatMessage fresh = ask(repository.createConversation(general, std::nullopt));
    EXPECT_EQ(fresh.id, proposalId);
    EXPECT_EQ(at(fresh, "state"), AnyCodable::string("open"));
}

// What was said in a thread is there when it is opened again: the greeting, then every message sent
// and answered, each card as last answered; another thread and a new session hold none of it.
TEST_F(DemoChat, AThreadKeepsItsMessagesForTheSession)
{
    const ChatSendResult sent = repository.sendMessage("s1", "demo-conv-1", "Hi", QStringLiteral("id"), std::nullopt, std::nullopt);
    const ChatMessage logged = repository.logMessage("s1", "demo-conv-1", ChatRole::system, "Note", std::nullopt, std::nullopt);
    const QList<ChatMessage> kept = repository.listMessages("s1", "demo-conv-1");
    // Four messages in the order they were made: the greeting, the question, its reply and the
    // logged note. Logging adds one message and brings no reply.
    EXPECT_EQ(idsOf(kept), (QStringList{"m1", sent.user.id, sent.assistant.id, logged.id}));
    EXPECT_EQ(kept[2].text, "Demo reply.");
    // A logged message counts as the thread's last words, just as a sent one does.
    EXPECT_EQ(repository.listConversations("s1")[0].lastMessagePreview, "Note");
    // A thread id that was never created gives the greeting alone, not an error and not another
    // thread's messages.
    EXPECT_EQ(repository.listMessages("s1", "other").size(), 1);
    EXPECT_EQ(repository.listMessages("s2", "other").size(), 1);

    *arguments = {"-ui-testing-chat-actions"};
    const ChatSendResult proposed =
        repository.sendMessage("s1", "demo-conv-1", "Tidy", QStringLiteral("id2"), QList<ChatAttachment>{subjects(QList<QString>{"A"})}, std::nullopt);
    repository.decideAction("s1", "demo-conv-1", proposed.assistant.id, {"p", "confirm", std::nullopt, 1, "op"});
    // The card is replaced where it stands: the last message is still the proposal, now with the
    // state its decision gave it.
    EXPECT_EQ(at(repository.listMessages("s1", "demo-conv-1").last(), "state"), AnyCodable::string("applied")) << "as decided";

    repository.deleteConversation("s1", "demo-conv-1");
    // The conversations live in the DemoChatThreads object, so a new one begins with nothing said.
    // The built-in thread is listed again although the old session deleted it.
    DemoChatRepository next{[list = arguments] { return *list; }, std::make_shared<DemoChatThreads>(), clock};
    EXPECT_EQ(next.listMessages("s1", "demo-conv-1").size(), 1) << "a new session";
    EXPECT_EQ(idsOf(next.listConversations("s1")), QStringList{"demo-conv-1"});
}

// A conversation's row tells when it was last spoken in and what was said last: the built-in one
// from the session's start, a new one from its making, each moving on only with a message.
TEST_F(DemoChat, EachRowKeepsItsTimeAndLastWordsUntilSomethingIsSaid)
{
    const QDateTime started = clock->now();
    // The times run from the start T: the thread is made at T+5 minutes and the rows are read at
    // T+10. Each check can therefore tell the start, the making and the reading apart.
    clock->advance(std::chrono::minutes(5));
    const QString made = repository.createConversation("s1", std::nullopt);
    const QDateTime madeAt = clock->now();
    clock->advance(std::chrono::minutes(5));
    QList<ChatThread> rows = repository.listConversations("s1");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].updatedAt, started) << "not the time it is read";
    EXPECT_EQ(rows[1].createdAt, madeAt);
    EXPECT_EQ(rows[1].updatedAt, madeAt);
    EXPECT_EQ(rows[1].lastMessagePreview, "Ask me anything about this subject.");
    // The greeting has the time of the session's start even in a thread made five minutes later,
    // so it is older than its own thread's row.
    EXPECT_EQ(repository.listMessages("s1", made).first().createdAt, started);

    repository.sendMessage("s1", made, "Hi", QStringLiteral("id"), std::nullopt, std::nullopt);
    // Taken after sending but before the clock moves on, so it is the time of both the question
    // and the reply. A row stamped when read would show five minutes more.
    const QDateTime saidAt = clock->now();
    clock->advance(std::chrono::minutes(5));
    rows = repository.listConversations("s1");
    EXPECT_EQ(rows[1].updatedAt, saidAt);
    EXPECT_EQ(rows[1].lastMessagePreview, "Demo reply.");
    // Speaking in the made thread leaves the built-in row's time alone.
    EXPECT_EQ(rows[0].updatedAt, started);
}

// A thread begun without a name is named by its first question once one is asked, shortened to a
// row's width; one given a name keeps it.
TEST_F(DemoChat, AnUnnamedThreadTakesItsFirstQuestionsWords)
{
    // Runs of white space, line breaks included, become one space. The long question is cut to its
    // first 39 characters, up to "differ fro", and an ellipsis makes 40. A second question does
    // not change the title, and a thread nobody spoke in has none.
    const struct {
        std::optional<QString> name;
        QString first, second;
        std::optional<QString> title;
    } cases[] = {
        {std::nullopt, "", "", std::nullopt},
        {std::nullopt, "What is\n  osmosis?", "And diffusion?", QStringLiteral("What is osmosis?")},
        {std::nullopt, "How do the phases of mitosis differ from those of meiosis?", "", QStringLiteral("How do the phases of mitosis differ fro\u2026")},
        {QStringLiteral("Week one"), "What is osmosis?", "", QStringLiteral("Week one")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first.toStdString());
        const QString made = repository.createConversation("s1", c.name);
        // An empty string in the table means that no message is sent, so the first case checks a
        // thread in which nothing was asked.
        for (const QString& said : {c.first, c.second})
            if (!said.isEmpty())
                repository.sendMessage("s1", made, said, QUuid::createUuid().toString(), std::nullopt, std::nullopt);
        const QList<ChatThread> rows = repository.listConversations("s1");
        // Finds the row by id because the built-in thread is listed as well and comes first.
        const auto row = std::find_if(rows.cbegin(), rows.cend(), [&](const ChatThread& t) { return t.id == made; });
        ASSERT_NE(row, rows.cend());
        EXPECT_EQ(row->title, c.title);
        // Removes the thread so the next case starts again with just the built-in one in the list.
        repository.deleteConversation("s1", made);
    }
}

TEST_F(DemoChat, SendsAreAnsweredByDemoReplies)
{
    // Covers which reply wins. A file-choice card comes before a proposed change when both
    // arguments are set, and both need the first attachment to be a subjects scope. Plain replies
    // cite page 1 for a lone subject, one page per subject for a scope over several, and nothing
    // when no subject is known.
    struct Case {
        const char* name;
        QString setId;
        QStringList arguments;
        std::optional<QList<ChatAttachment>> attachments;
        std::optional<QList<ChatCitation>> citations;
        bool hinted;
        // The assistant's id prefix or its text.
        QString reply;
        // Cases that leave this out expect one message used. The file-choice card expects 0 used
        // and 50 left, because the question has not been answered yet.
        ChatQuota quota = demoQuota;
    } cases[] = {
        {"general chat", general, {}, std::nullopt, std::nullopt, false, "Demo reply."},
        {"a subject", "s1", {}, std::nullopt, QList<ChatCitation>{citation("demo-file-hash", 1)}, true, "Demo reply."},
        {"a subjects scope", "s1", {}, QList<ChatAttachment>{subjects(QList<QString>{"A", "B"})},
         QList<ChatCitation>{citation("demo-file-hash", 1, "A"), citation("demo-file-hash", 2, "B")}, true,
         "Demo reply."},
        {"a scope without subjects", general, {}, QList<ChatAttachment>{subjects(std::nullopt)}, std::nullopt, false,
         "Demo reply."},
        {"the file-choice card wins", "s1", {"-ui-testing-file-choice", "-ui-testing-chat-actions"},
         QList<ChatAttachment>{subjects(QList<QString>{"A"})}, std::nullopt, false, "demo-card-",
         ChatQuota{"free", 50, 0, 50}},
        {"the proposed change", "s1", {"-ui-testing-chat-actions"}, QList<ChatAttachment>{subjects(QList<QString>{"A"})},
         std::nullopt, false, "msga_ap_demo000000000000000000"},
        {"a scope that is not first", "s1", {"-ui-testing-file-choice"},
         QList<ChatAttachment>{{ChatAttachment::Image{"h", "photo"}}, subjects(QList<QString>{"A"})},
         QList<ChatCitation>{citation("demo-file-hash", 1)}, true, "Demo reply."},
    };
    // The cases all write to the same thread. Just one of them may expect the proposed change,
    // since a second request for it in this thread would be answered in words.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        *arguments = c.arguments;
        const ChatSendResult result =
            repository.sendMessage(c.setId, "demo-conv-1", "Hi", QStringLiteral("id"), c.attachments, std::nullopt);
        EXPECT_EQ(result.user.role, ChatRole::user);
        EXPECT_EQ(result.user.text, "Hi");
        EXPECT_EQ(result.quota, c.quota);
        // Only the first attachment is looked at. In the last case the scope comes second, after a
        // photo, so it does not count and the question is treated as one about s1.
        const bool scoped = c.attachments && std::holds_alternative<ChatAttachment::Subjects>(c.attachments->first().value);
        // A leading scope is moved out of the attachments into the message's own scope field,
        // which leaves an empty list. Otherwise the attachments come back as sent, including none
        // at all.
        EXPECT_EQ(result.user.attachments, scoped ? QList<ChatAttachment>{} : c.attachments);
        EXPECT_EQ(result.user.scope.has_value(), scoped);
        if (c.reply.startsWith("demo-card-")) {
            // The card's id is built from the id of the question it answers, which ties the two
            // together; forMessageId names the same question.
            EXPECT_EQ(result.assistant.id, "demo-card-" + result.user.id);
            EXPECT_EQ(at(result.assistant, "state"), AnyCodable::string("open"));
            EXPECT_EQ(at(result.assistant, "forMessageId"), AnyCodable::string(result.user.id));
            // A card is judged by its id and state, so the checks on reply text, citations and
            // hints below are skipped.
            continue;
        }
        if (c.reply.startsWith("msga_")) {
            EXPECT_EQ(result.assistant.id, c.reply);
            EXPECT_EQ(at(result.assistant, "state"), AnyCodable::string("open"));
            EXPECT_EQ(at(result.assistant, "rev"), AnyCodable::integer(1));
            continue;
        }
        EXPECT_EQ(result.assistant.text, c.reply);
        EXPECT_EQ(result.assistant.citations, c.citations);
        EXPECT_EQ(result.assistant.surfaceHints.has_value(), c.hinted);
        // Reply ids are UUIDs in upper case without braces: 36 characters counting the dashes.
        EXPECT_TRUE(QRegularExpression("^[0-9A-F-]{36}$").match(result.assistant.id).hasMatch());
    }
}

// The card offers the PDFs of the subjects asked about, as their subjects list them, and names the
// chosen ones as it offered them.
TEST_F(DemoChat, TheFileChoiceCardOffersTheSubjectsOwnFilesAndIsAnswered)
{
    // The files repository is given the same subjects repository as the chat, so the names and
    // files on the card come from one set of demo data.
    const auto sets = std::make_shared<DemoFlashcardSetsRepository>([] { return QStringList(); }, clock);
    const auto files = std::make_shared<DemoSetFilesRepository>([] { return QStringList(); }, clock, sets);
    DemoChatRepository offering{[list = arguments] { return *list; }, std::make_shared<DemoChatThreads>(), clock, sets, files};
    *arguments = {"-ui-testing-file-choice"};
    // Three subjects are asked about, but "nobody" is not one the demo knows. The card below
    // offers two files, so an unknown id is left out and does not fail the send.
    const ChatSendResult asked = offering.sendMessage("demo-set-1", "demo-conv-1", "Osmosis?", QStringLiteral("id"),
                                                      QList<ChatAttachment>{subjects(QList<QString>{"demo-set-1", "demo-set-3", "nobody"})},
                                                      std::nullopt);
    // Builds an option as the card should hold it. Just the subject, its name and the preselection
    // vary; both subjects list the same demo file.
    const auto option = [](const QString& subject, const QString& name, bool preselected) {
        return AnyCodable::object({{"subjectId", AnyCodable::string(subject)},
                                   {"fileHash", AnyCodable::string("demo-file-hash")},
                                   {"label", AnyCodable::string("Demo.pdf")},
                                   {"subjectName", AnyCodable::string(name)},
                                   {"reason", AnyCodable::string("Osmosis and diffusion")},
                                   {"preselected", AnyCodable::boolean(preselected)},
                                   {"state", AnyCodable::string("ready")}});
    };
    // The options follow the order of the scope, and the first of them comes preselected.
    EXPECT_EQ(at(asked.assistant, "options"),
              AnyCodable::array({option("demo-set-1", "Biology 101", true), option("demo-set-3", "History: WW2", false)}));

    // One picked file was on the card and the other was not, to show both ways a label is found.
    const ChatFileChoiceResult picked = offering.confirmFileChoice(
        "demo-set-1", "demo-conv-1", asked.assistant.id, "c",
        ChatFileChoicePick::files({{"demo-set-3", "demo-file-hash"}, {"s9", "zz"}}), false);
    ASSERT_TRUE(picked.card.has_value());
    EXPECT_EQ(picked.card->id, asked.assistant.id);
    EXPECT_EQ(at(*picked.card, "state"), AnyCodable::string("confirmed"));
    EXPECT_EQ(at(*picked.card, "options"), at(asked.assistant, "options")) << "the same offer, answered";
    const auto label = [](const QString& subject, const QString& hash, const QString& text) {
        return AnyCodable::object({{"subjectId", AnyCodable::string(subject)},
                                   {"fileHash", AnyCodable::string(hash)},
                                   {"label", AnyCodable::string(text)}});
    };
    // The offered file keeps its label "Demo.pdf". The other has no label to take from the card,
    // so its hash "zz" stands in for it.
    const AnyCodable chosen = AnyCodable::array({label("demo-set-3", "demo-file-hash", "Demo.pdf"), label("s9", "zz", "zz")});
    EXPECT_EQ(at(*picked.card, "chosen"), AnyCodable::object({{"files", chosen}}));
    // Pages in these citations count the picks: the first file chosen is cited at page 1 and the
    // second at page 2.
    EXPECT_EQ(picked.assistant.citations,
              (QList<ChatCitation>{citation("demo-file-hash", 1, "demo-set-3"), citation("zz", 2, "s9")}));
    EXPECT_EQ(picked.assistant.fileOffer->raw.value("searched"), chosen);
    // Index 2 is the card: the greeting is 0 and the question is 1. The confirmed card has taken
    // the open one's place in the thread.
    EXPECT_EQ(at(offering.listMessages("demo-set-1", "demo-conv-1")[2], "state"), AnyCodable::string("confirmed")) << "kept answered";

    // A scope across subjects that names none asks about every subject; a folder's about its own.
    const auto subjectsOffered = [&](const QString& kind) {
        // Sends a scope that has a kind but no subject ids, and collects the subject of each
        // option in card order. The options are read without a check, so the card must hold an
        // array.
        QStringList offered;
        ChatScopeRecord scope;
        scope.kind = kind;
        const ChatSendResult asked = offering.sendMessage("demo-set-2", "c", "Osmosis?", QStringLiteral("id"),
                                                          QList<ChatAttachment>{ChatAttachment{ChatAttachment::Subjects{scope}}}, std::nullopt);
        for (const AnyCodable& each : *at(asked.assistant, "options").asArray())
            offered << *each.asObject()->value("subjectId").asString();
        return offered;
    };
    EXPECT_EQ(subjectsOffered("all"), (QStringList{"demo-set-1", "demo-set-2", "demo-set-3"}));
    // With no ids to go by, a folder's scope falls back to the subject the question was sent from,
    // here demo-set-2.
    EXPECT_EQ(subjectsOffered("folder"), QStringList{"demo-set-2"});
}

TEST_F(DemoChat, AFileChoiceForACardNotKeptNamesFilesByTheirHashes)
{
    // No question was asked in this session, so there is no kept card to answer. The id's
    // "demo-card-" beginning is enough for a confirmed card to be made from the picks.
    const ChatFileChoiceResult picked = repository.confirmFileChoice(
        "s1", "demo-conv-1", "demo-card-M1", "c", ChatFileChoicePick::files({{"demo-set-1", "demo-file-1"}, {"s9", "zz"}}),
        false);
    ASSERT_TRUE(picked.card.has_value());
    EXPECT_EQ(picked.card->id, "demo-card-M1");
    EXPECT_EQ(at(*picked.card, "state"), AnyCodable::string("confirmed"));
    const auto label = [](const QString& subject, const QString& hash, const QString& text) {
        return AnyCodable::object({{"subjectId", AnyCodable::string(subject)},
                                   {"fileHash", AnyCodable::string(hash)},
                                   {"label", AnyCodable::string(text)}});
    };
    // With no offer to take labels from, each file is labelled with its own hash.
    const AnyCodable files = AnyCodable::array({label("demo-set-1", "demo-file-1", "demo-file-1"), label("s9", "zz", "zz")});
    EXPECT_EQ(at(*picked.card, "chosen"), AnyCodable::object({{"files", files}}));
    EXPECT_EQ(picked.assistant.citations,
              (QList<ChatCitation>{citation("demo-file-1", 1, "demo-set-1"), citation("zz", 2, "s9")}));
    EXPECT_EQ(picked.assistant.fileOffer->raw.value("searched"), files);
    // Confirming is what uses a message: the quota goes from 50 left on the open card to 49 here.
    EXPECT_EQ(picked.quota, demoQuota);

    // An id without the card beginning gets a reply but no card, even when every file is chosen.
    EXPECT_FALSE(repository.confirmFileChoice("s1", "demo-conv-1", "M1", "c", ChatFileChoicePick::allFiles(), false)
                     .card.has_value());
}

TEST_F(DemoChat, DecisionsPickTheProposalsState)
{
    // Any word other than "undo" or "cancel" acts as a confirm, as "anything" shows. The revision
    // depends on the resulting state: 2 when cancelled, 3 when applied, 5 when undone.
    struct Case {
        QString decision;
        QString state;
        qint64 rev;
        QString textStart;
        bool undoable;
    } cases[] = {
        {"undo", "undone", 5, "Undone: Create folder", false},
        {"confirm", "applied", 3, "Done: Create folder", true},
        {"anything", "applied", 3, "Done: Create folder", true},
        {"cancel", "cancelled", 2, "Create folder \u201CExams\u201D at the top level. To confirm this change", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.decision.toStdString());
        // No change was proposed under the id "m", so the result is made from the decision alone
        // and not from a kept card.
        const ChatActionDecisionResult result =
            repository.decideAction("s1", "demo-conv-1", "m", {"p", c.decision, std::nullopt, 1, "op"});
        EXPECT_EQ(result.status, 200);
        EXPECT_EQ(result.outcome, c.state);
        ASSERT_TRUE(result.message.has_value());
        // The card is given twice, by itself and inside the message, and the two must agree.
        EXPECT_EQ(result.card, result.message->ui);
        EXPECT_EQ(at(*result.message, "rev"), AnyCodable::integer(c.rev));
        EXPECT_TRUE(result.message->text.startsWith(c.textStart)) << result.message->text.toStdString();
        // Undo and receipt appear together, and just on an applied change; one that was cancelled
        // or already undone offers neither.
        EXPECT_EQ(result.message->ui->raw.contains("undo"), c.undoable);
        EXPECT_EQ(result.message->ui->raw.contains("receipt"), c.undoable);
        EXPECT_EQ(at(*result.message, "expiresAt"), AnyCodable::string("2026-01-06T12:00:00Z"));
    }
}

// The demo's library follows the decisions on its proposed change: Confirm makes the top-level
// folder "Exams" (once, however often the one proposal is confirmed), Undo takes it away, and Cancel
// changes nothing.
TEST_F(DemoChat, DecisionsChangeTheSessionsLibrary)
{
    // The test holds the library that the chat is given, so it can read what a decision did to it.
    auto library = std::make_shared<DemoLibraryRepository>(QStringList{}, nullptr, nullptr, clock);
    DemoChatRepository deciding{[list = arguments] { return *list; }, std::make_shared<DemoChatThreads>(), clock, nullptr,
                                nullptr, library};
    // Counts instead of asking whether the folder exists, so a second "Exams" made by a repeated
    // confirm would show as 2. Folders inside another folder do not count.
    const auto exams = [&] {
        int count = 0;
        for (const LibraryFolder& folder : library->fetchLibrary().folders)
            if (folder.name == "Exams" && !folder.parentId)
                ++count;
        return count;
    };
    // The steps share one library, so each count follows from the steps before it. Repeating a
    // confirm or an undo changes nothing more, and confirming after an undo makes the folder
    // again.
    const struct {
        QString decision;
        int exams;
    } steps[] = {{"cancel", 0}, {"confirm", 1}, {"confirm", 1}, {"undo", 0}, {"undo", 0}, {"confirm", 1}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.decision.toStdString());
        deciding.decideAction("s1", "demo-conv-1", "m", {"p", step.decision, std::nullopt, 1, "op"});
        EXPECT_EQ(exams(), step.exams);
    }
    // The folder that was there from the start has survived every step, and the last confirm has
    // put Exams back beside it.
    EXPECT_EQ(library->fetchLibrary().folders.size(), 2) << "Science and Exams";
}

TEST_F(DemoChat, TheRestIsCannedOrNotConfigured)
{
    // A message logged with no role becomes a system message. It goes to the thread "other", so
    // the built-in thread read next still has its greeting alone.
    EXPECT_EQ(repository.logMessage("s1", "other", std::nullopt, "Note", std::nullopt, std::nullopt).role,
              ChatRole::system);
    const QList<ChatMessage> messages = repository.listMessages("s1", "demo-conv-1");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].id, "m1");
    EXPECT_EQ(messages[0].text, "Ask me anything about this subject.");

    // Each call is paired with the service name its error must carry. Both assessment calls share
    // one name, while uploading an image and reading one have different names.
    const std::pair<const char*, std::function<void()>> failing[] = {
        {"Assessment proposals", [&] { repository.proposeAssessment("s1", "t", {}); }},
        {"Assessment proposals", [&] { repository.commitAssessment("s1", "t", {}); }},
        {"Chat image upload", [&] { repository.uploadImage("s1", "x", "a.png", "image/png"); }},
        {"Chat image asset", [&] { repository.imageURL("s1", "h"); }},
    };
    for (const auto& [service, call] : failing) {
        try {
            call();
            // Reached only if the call did not throw, which would otherwise let the case pass
            // unnoticed.
            ADD_FAILURE() << service;
        } catch (const SorvelError& error) {
            EXPECT_EQ(error.errorCase(), SorvelError::Case::notConfigured);
            EXPECT_EQ(error.text(), service);
        }
    }
    // The photo's refusal is told before any photo is chosen, in the words its upload fails with.
    ASSERT_TRUE(repository.photoRefusal().has_value());
    try {
        repository.uploadImage("s1", "x", "a.png", "image/png");
        ADD_FAILURE() << "a photo was taken";
    } catch (const SorvelError& error) {
        // The refusal told beforehand must be the very sentence of the error, so the two cannot
        // drift apart in wording.
        EXPECT_EQ(error.sentence(), repository.photoRefusal());
    }

    // Without launch arguments no capability is switched on: the result equals a default-made
    // value.
    EXPECT_EQ(repository.fetchCapabilities(), ChatScopeCapabilities{});
    *arguments = {"-ui-testing-chat-scope", "-ui-testing-file-choice", "-ui-testing-chat-actions"};
    // Three arguments turn on all four capabilities, so one of the arguments accounts for two of
    // them.
    EXPECT_EQ(repository.fetchCapabilities(), (ChatScopeCapabilities{true, true, true, true}));
    *arguments = {"-ui-testing-chat-scope=1"};
    EXPECT_EQ(repository.fetchCapabilities(), ChatScopeCapabilities{}) << "whole arguments only";
}

// The tutor begins as the fixed profile and stays as the learner saved it, for the session: in the
// profile, the bootstrap and the file-choice preference; a new session begins with the fixed one.
TEST(DemoTovo, TheProfileIsKeptAsSavedForTheSession)
{
    DemoTovoRepository demo;
    // Kept for comparison: later checks show which parts of the saved profile still match it.
    const TovoProfile fixed = demo.fetchProfile();
    EXPECT_EQ(fixed.bot.tone, "friendly");
    EXPECT_EQ(fixed.bot.emoji, QString::fromUtf8("\xF0\x9F\xA6\xBE"));
    EXPECT_EQ(fixed.bot.capabilities, (QList<QString>{"study-plans", "quizzes", "flashcards"}));
    EXPECT_EQ(fixed.reminders.reminderHourLocal, 9);
    EXPECT_EQ(fixed.chatFileChoice, std::nullopt);
    TovoProfileUpdate update;
    // Only the tutor part of the update is filled in. The parts left unset must keep their present
    // values, as the check on the reminders shows.
    update.bot = TovoBotConfig{"x", "tough-love", "socratic", {}, "", "high"};
    const TovoProfile profile = demo.updateProfile(update);
    EXPECT_EQ(profile.bot, *update.bot);
    EXPECT_EQ(profile.reminders, fixed.reminders) << "only what was given";
    // The change must be held by the repository, not merely returned from the update: a fresh read
    // and the bootstrap both give the saved profile.
    EXPECT_EQ(demo.fetchProfile(), profile);
    EXPECT_EQ(demo.fetchBootstrap().profile, profile);
    // The file-choice preference has its own update call, but it is read back as part of the
    // profile.
    EXPECT_EQ(demo.updateFileChoice("always"), "always");
    EXPECT_EQ(demo.fetchProfile().chatFileChoice, "always");
    // A second repository object still has the fixed profile, so what was saved belongs to the
    // object and is not shared between instances.
    EXPECT_EQ(DemoTovoRepository().fetchProfile(), fixed) << "a new session";

    const TovoBootstrapResponse bootstrap = demo.fetchBootstrap();
    EXPECT_EQ(bootstrap.defaultThread, std::nullopt);
    EXPECT_EQ(bootstrap.capabilities, std::nullopt);
    // Guards the index used on the next line, since reading past the end of the list would stop
    // the whole run.
    ASSERT_EQ(bootstrap.projections.size(), 2);
    EXPECT_EQ(bootstrap.projections[1].content, "No schedules configured.");
    EXPECT_TRUE(bootstrap.gates.onboardingComplete && bootstrap.gates.webReady);
}
