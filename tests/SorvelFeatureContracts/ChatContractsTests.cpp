/*
 * Pins down the value types a subject's chat is opened, resumed and left with. An opening is
 * copied freely while its copies reach one shared session through a pointer, so tests write
 * through one copy and read through another. The creation test holds the server call on a promise,
 * changes the session in the meantime, and pumps the event loop until the outcome is delivered.
 * The leave tests cover a staged tab change, which is taken once, and equality that tells an
 * absent payload from an empty one.
 */
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelFeatureContracts/Chat/SubjectChatContext.h"
#include "support/TestSupport.h"

#include <future>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace sorvel;

TEST(SubjectChatOpeningTest, CopiesShareTheSessionAndTheIdentity)
{
    const SubjectChatFile file{"h", "Notes.pdf"};
    const SubjectChatOpening a(file, SubjectTabPayload{.quizId = "q"}, true);
    const SubjectChatOpening b(file, SubjectTabPayload{.quizId = "q"}, true);
    // Same file and same payload, yet unequal: each construction makes a session of its own, and
    // that is what sets the two apart.
    EXPECT_NE(a, b);
    EXPECT_NE(a.session(), b.session());

    SubjectChatOpening copy = a;
    copy.payload = SubjectTabPayload{.chatDraft = "other"};
    copy.focusesComposer = false;
    // Payload and focus were both changed on the copy, so neither takes part in equality; a hash
    // that used them would break the pairing of equal values with equal hashes.
    EXPECT_EQ(copy, a);
    EXPECT_EQ(qHash(copy), qHash(a));
    copy.session()->draft = "typed";
    EXPECT_EQ(a.session()->draft, "typed");

    // A file is identified by its hash, but equal only with the same name too.
    const SubjectChatFile renamed{"h", "Renamed.pdf"};
    EXPECT_EQ(renamed.id(), file.id());
    EXPECT_NE(renamed, file);

    const SubjectChatSession fresh;
    EXPECT_FALSE(fresh.thread);
    EXPECT_FALSE(fresh.draft);
    EXPECT_TRUE(fresh.attachments.isEmpty());
    EXPECT_FALSE(fresh.creation);

    using Thread = SubjectChatSession::ThreadRecord;
    const Thread thread{.conversationId = "c", .teaching = true, .title = "T", .chat = QUuid::createUuid()};
    Thread other = thread;
    other.chat = QUuid::createUuid();
    EXPECT_NE(thread, other);
    other = thread;
    other.wideScope = ChatScopeRecord{.kind = "all"};
    EXPECT_NE(thread, other);
    other = thread;
    // The same one-letter title from another literal type: equality and hash must go by the text,
    // not by where it came from.
    other.title = QString::fromUtf16(u"T");
    EXPECT_EQ(thread, other);
    EXPECT_EQ(qHash(thread), qHash(other));
}

TEST(SubjectChatOpeningTest, OnlyADraftWithContentResumes)
{
    SubjectChatSession session;
    EXPECT_FALSE(session.resumableDraft());
    // All whitespace, including U+2028, the Unicode line separator, so there is nothing worth
    // resuming.
    session.draft = QString::fromUtf16(u" \n\t\u2028 ");
    EXPECT_FALSE(session.resumableDraft());
    session.draft = " hi ";
    // Trimming decides whether there is content, but the draft comes back with its own spaces.
    EXPECT_EQ(session.resumableDraft(), " hi ");
}

// The creation of a conversation, with the session changed while the server call is in flight.
// A payload naming a file by its hash alone asks about that file; pages, a draft or a conversation
// make it a request of another kind, and blank texts count as none. Every asked opening takes the
// keyboard into its composer.
TEST(SubjectChatOpeningTest, AnOpeningAskedForByAPayloadIsAboutTheFileItNamesAlone)
{
    const auto payload = [](std::optional<QString> hash, std::optional<QString> label = std::nullopt) {
        SubjectTabPayload p;
        p.fileHash = std::move(hash);
        p.chatAttachmentLabel = std::move(label);
        return p;
    };
    // Surrounding blanks are cut from the hash, so " h1 " names file h1; a blank label falls back
    // to the hash, which gives h1 as both id and name.
    const struct {
        const char* what;
        std::optional<SubjectTabPayload> payload;
        std::optional<SubjectChatFile> file;
    } cases[] = {
        {"no payload", std::nullopt, std::nullopt},
        {"an empty payload", SubjectTabPayload{}, std::nullopt},
        {"a file and its name", payload(" h1 ", "Demo.pdf"), SubjectChatFile{"h1", "Demo.pdf"}},
        {"a file without a name", payload("h1", "  "), SubjectChatFile{"h1", "h1"}},
        {"a blank hash", payload("  ", "Demo.pdf"), std::nullopt},
        {"pages of a file", [&] { auto p = payload("h1", "Page 4"); p.page = 4; return p; }(), std::nullopt},
        {"a draft", [&] { auto p = payload("h1"); p.chatDraft = "Explain"; return p; }(), std::nullopt},
        {"a blank draft", [&] { auto p = payload("h1", "Demo.pdf"); p.chatDraft = " "; return p; }(), SubjectChatFile{"h1", "Demo.pdf"}},
        {"a conversation", [&] { auto p = payload("h1"); p.conversationId = "c1"; return p; }(), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SubjectChatOpening opening = SubjectChatOpening::asked(c.payload);
        EXPECT_EQ(opening.file, c.file);
        // The payload is handed on as it came: the first file case still holds " h1 " here, blanks
        // included.
        EXPECT_EQ(opening.payload, c.payload);
        EXPECT_TRUE(opening.focusesComposer);
    }
}

TEST(SubjectChatOpeningTest, ConversationCreationWritesOnlyIntoTheThreadItStartedFor)
{
    sorvel::testing::ensureCoreApplication();
    enum class Meanwhile { nothing, switchThread, typeDraft };
    const struct {
        const char* name;
        bool succeeds;
        Meanwhile meanwhile;
        std::optional<QString> conversationId; // of the thread record afterwards
        std::optional<QString> draft;          // of the session afterwards
    } cases[] = {
        {"success", true, Meanwhile::nothing, "conv-1", std::nullopt},
        {"success after a switch", true, Meanwhile::switchThread, std::nullopt, std::nullopt},
        {"failure puts the draft back", false, Meanwhile::nothing, std::nullopt, "first words"},
        {"failure keeps a newer draft", false, Meanwhile::typeDraft, std::nullopt, "newer"},
        {"failure after a switch", false, Meanwhile::switchThread, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = SubjectChatSession::make();
        session->thread = SubjectChatSession::ThreadRecord{.chat = QUuid::createUuid()};
        session->draft = "first words";

        // The call blocks on this gate until the session has been changed, which makes the order
        // of the two certain instead of a matter of timing.
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::optional<QString> receivedDraft;
        // This cannot run inside createConversation on the calling thread: it waits for a release
        // that the test gives further down, so a call made in place would hang.
        auto creation = session->createConversation([&, released](const std::optional<QString>& draft) {
            receivedDraft = draft;
            released.wait();
            if (!c.succeeds)
                throw std::runtime_error("offline");
            return QString("conv-1");
        });
        EXPECT_EQ(session->creation, creation);
        EXPECT_FALSE(session->draft) << "the draft is taken out while the creation runs";

        QObject early;
        QList<ConversationCreation::Outcome> outcomes;
        creation->onFinished(&early, [&](const ConversationCreation::Outcome& outcome) { outcomes.append(outcome); });
        // A new chat id makes this another thread, so the result of the running creation no longer
        // belongs to what the session shows.
        if (c.meanwhile == Meanwhile::switchThread)
            session->thread = SubjectChatSession::ThreadRecord{.chat = QUuid::createUuid()};
        if (c.meanwhile == Meanwhile::typeDraft)
            session->draft = "newer";
        release.set_value();
        ASSERT_TRUE(sorvel::testing::processEventsUntil([&] { return outcomes.size() == 1; }));

        EXPECT_EQ(receivedDraft, "first words");
        // After a switch this reads the new record, which must stay without a conversation id even
        // when the call succeeded.
        EXPECT_EQ(session->thread->conversationId, c.conversationId);
        // The taken draft returns after a failure if the thread is the same and no newer text was
        // typed; with "newer" in place, "first words" is dropped.
        EXPECT_EQ(session->draft, c.draft);
        // A later waiter gets the same outcome at once.
        QObject late;
        creation->onFinished(&late, [&](const ConversationCreation::Outcome& outcome) { outcomes.append(outcome); });
        ASSERT_TRUE(sorvel::testing::processEventsUntil([&] { return outcomes.size() == 2; }));
        for (const auto& outcome : outcomes) {
            EXPECT_EQ(outcome.conversationId, c.succeeds ? std::optional<QString>("conv-1") : std::nullopt);
            EXPECT_EQ(bool(outcome.error), !c.succeeds);
        }
        // Both waiters see one and the same error, or none after a success.
        EXPECT_EQ(outcomes[0].error, outcomes[1].error);
    }
}

TEST(SubjectChatLeaveTest, PayloadPresenceCountsAndHashesApart)
{
    const SubjectTabPayload quiz{.quizId = "q"};
    const struct {
        SubjectChatLeave a, b;
        bool equal;
    } cases[] = {
        {{SubjectTab::quizzes}, {SubjectTab::quizzes}, true},
        {{SubjectTab::quizzes, quiz}, {SubjectTab::settings, quiz}, false},
        {{SubjectTab::quizzes}, {SubjectTab::quizzes, SubjectTabPayload()}, false},
        {{SubjectTab::quizzes, quiz}, {SubjectTab::quizzes, SubjectTabPayload{.quizId = "r"}}, false},
        {{SubjectTab::quizzes, quiz}, {SubjectTab::quizzes, quiz}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal);
        if (c.equal) {
            EXPECT_EQ(qHash(c.a, 1), qHash(c.b, 1));
        }
    }
    // Unequal values may collide, so the loop hashes equal pairs alone; this pair is demanded
    // apart, since the presence of a payload has to feed the hash.
    EXPECT_NE(qHash(SubjectChatLeave{SubjectTab::quizzes}, 1),
              qHash(SubjectChatLeave{SubjectTab::quizzes, SubjectTabPayload()}, 1));
}

TEST(SubjectChatLeaveTest, SheetExitHoldsTheLastStagedLeave)
{
    const SubjectChatLeave a{SubjectTab::quizzes};
    const SubjectChatLeave b{SubjectTab::settings, SubjectTabPayload{.review = true}};

    SubjectChatSheetExit exit;
    EXPECT_EQ(exit, SubjectChatSheetExit());
    EXPECT_FALSE(exit.takePending());
    EXPECT_FALSE(exit.pending);

    exit.stage(a);
    EXPECT_NE(exit, SubjectChatSheetExit());
    SubjectChatSheetExit same;
    same.stage(a);
    EXPECT_EQ(exit, same);

    // The second stage replaces a, which is lost; taking returns b and empties the holder, so it
    // equals a fresh one again.
    exit.stage(b);
    EXPECT_EQ(exit.takePending(), b);
    EXPECT_FALSE(exit.takePending());
    EXPECT_EQ(exit, SubjectChatSheetExit());
}

TEST(SubjectChatLeaveTest, ContextCopiesShareTheHostAndTheSession)
{
    QList<SubjectChatLeave> leaves;
    // onClose is left out, so it is an empty function that callers can test before calling, as the
    // last line does.
    SubjectChatContext context{.setId = "s",
                               .subjectName = "Biology",
                               .opening = SubjectChatOpening(),
                               .onOpenSurface = [](SubjectTab) {},
                               .onLeave = [&](const SubjectChatLeave& leave) { leaves.append(leave); }};
    const SubjectChatContext copy = context;
    copy.onLeave({SubjectTab::documents});
    copy.opening.session()->draft = "d";
    EXPECT_EQ(leaves, QList<SubjectChatLeave>{{SubjectTab::documents}});
    EXPECT_EQ(context.opening.session()->draft, "d");
    EXPECT_FALSE(context.onClose);
}
