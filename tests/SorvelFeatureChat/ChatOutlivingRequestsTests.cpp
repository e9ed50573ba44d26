// What the learner asked of the tutor while a chat was open reaches the server when the chat closes
// before the answer: only the screen's update goes with the chat.
#include "ChatFakes.h"

#include "SorvelDomain/Foundation/Json.h"
#include "SorvelFeatureChat/ViewModel/ChatCardAnswers.h"
#include "SorvelFeatureChat/ViewModel/ChatPlanBuilding.h"
#include "support/HeldCall.h"
#include "support/Settle.h"

#include <algorithm>
#include <memory>
#include <optional>

using namespace sorvel;
using namespace sorvel::testing;

namespace chat_outliving_requests_tests {

namespace {

AnyCodable::Object dictionary(const char* text)
{
    return *AnyCodable::fromJson(json::parseOrThrow(QByteArray(text))).asObject();
}

const char* const assessment =
    R"({"kind":"assessment_proposal","proposal":{"status":"preview","subjectId":"s1","substrate":{"ids":[1]},)"
    R"("substrateDigest":"d1","blueprint":{"kind":"condensed_set"}}})";
const char* const actionCard = R"({"kind":"action_proposal","v":1,"proposalId":"p1","state":"open","rev":1,"revision":3,)"
                               R"("family":"f","op":"o","title":{"id":"t","text":"T"},"expiresAt":"x","lines":[],)"
                               R"("affects":{"areas":[],"setIds":[]}})";

class ChatOutlivingRequestsTest : public ChatModelFixture {
protected:
    // The stored thread "t1": a question of the learner, an action card and a practice proposal.
    ChatViewModel& open()
    {
        repository->onList = [] {
            return QList<ChatMessage>{
                {.id = QStringLiteral("u1"), .role = ChatRole::user, .text = QStringLiteral("What is a cell?")},
                {.id = QStringLiteral("m1"), .role = ChatRole::assistant, .text = QStringLiteral("Move it?"),
                 .ui = ChatMessagePayload{dictionary(actionCard)}},
                {.id = QStringLiteral("a1"), .role = ChatRole::assistant, .text = QStringLiteral("Practice?"),
                 .ui = ChatMessagePayload{dictionary(assessment)}}};
        };
        ChatViewModel& chat = make(ChatScope::subject(QStringLiteral("s1"), QStringLiteral("Biology")),
                                   {.conversationId = QStringLiteral("t1")});
        run([&](auto done) { chat.load(done); });
        return chat;
    }

    static ChatUiAssessmentProposal proposalOf(const ChatViewModel& chat)
    {
        return std::get<ChatUiAssessmentProposal>(ChatUiPayload::fromMessage(chat.screenState().messages[2].ui)->value);
    }

    bool storedWith(const QString& messageId, const QString& key) const
    {
        for (const FakeChatRepository::UiUpdate& update : repository->uiUpdates())
            if (update.messageId == messageId && update.ui && update.ui->raw.contains(key))
                return true;
        return false;
    }
};

TEST_F(ChatOutlivingRequestsTest, ARequestOnItsWayIsNotCutOffWhenTheChatCloses)
{
    struct Case {
        const char* name;
        // Installs the held call; `held` runs inside it, before it answers.
        std::function<void(const std::function<void()>& held)> hold;
        std::function<void(ChatViewModel&)> start;
        std::function<void()> check = [] {};
        // Starts in a chat the server has not made yet.
        bool newChat = false;
    };
    const QList<Case> cases{
        {"send",
         [&](const std::function<void()>& held) {
             repository->onSend = [held](const FakeChatRepository::Send& send, int) {
                 held();
                 return FakeChatRepository::reply(send);
             };
         },
         [](ChatViewModel& chat) {
             chat.setComposerText(QStringLiteral("And a nucleus?"));
             chat.submit();
         },
         [&] {
             // Recorded on the worker after the server's answer.
             EXPECT_TRUE(processEventsUntil([&] {
                 const QList<StudyActivityEvent> events = activity->events();
                 return std::any_of(events.begin(), events.end(), [](const StudyActivityEvent& event) {
                     return event.type == StudyActivityEventType::sendMessage;
                 });
             })) << "the send is recorded once the server stored it";
         }},
        {"edit",
         [&](const std::function<void()>& held) {
             repository->onEdit = [held] {
                 held();
                 return ChatSendResult{};
             };
         },
         [](ChatViewModel& chat) { chat.resendEditedMessage(QStringLiteral("u1"), QStringLiteral("What is a tissue?")); }},
        {"actionDecision",
         [&](const std::function<void()>& held) {
             repository->onDecide = [held](const ChatActionDecision&) {
                 held();
                 ChatActionDecisionResult result;
                 result.status = 200;
                 return result;
             };
         },
         [](ChatViewModel& chat) {
             chat.cards().decideAction(QStringLiteral("m1"), *ChatActionProposal::parse(ChatMessagePayload{dictionary(actionCard)}),
                                       {QStringLiteral("confirm")}, [](ChatActionTapAnswer) {}, [](std::exception_ptr) {});
         }},
        {"fileChoice",
         [&](const std::function<void()>& held) {
             repository->onFileChoice = [held](const FakeChatRepository::FileChoice&) {
                 held();
                 return ChatFileChoiceResult{};
             };
         },
         [](ChatViewModel& chat) {
             chat.cards().confirmFileChoice(QStringLiteral("m1"), ChatUiFileChoice{{{"choiceId", AnyCodable::string("c1")}}},
                                            ChatFileChoicePick::allFiles(), false);
         }},
        // The receipt goes into the stored card, so the chat opened again shows it committed.
        {"assessmentCommit",
         [&](const std::function<void()>& held) {
             repository->onCommit = [held](const AnyCodable::Object&) {
                 held();
                 return dictionary(R"({"status":"committed"})");
             };
         },
         [](ChatViewModel& chat) { chat.cards().confirmAssessmentProposal(QStringLiteral("a1"), proposalOf(chat)); },
         [&] { EXPECT_TRUE(processEventsUntil([&] { return storedWith(QStringLiteral("a1"), QStringLiteral("receipt")); })); }},
        // The newer proposal exists: the old card is superseded in its stored copy too.
        {"pathwayPick",
         [&](const std::function<void()>& held) {
             repository->onPropose = [held](const AnyCodable::Object&) {
                 held();
                 return dictionary(R"({"status":"preview"})");
             };
         },
         [](ChatViewModel& chat) { chat.cards().pickAssessmentPathway(QStringLiteral("a1"), proposalOf(chat), QStringLiteral("p2")); },
         [&] { EXPECT_TRUE(processEventsUntil([&] { return storedWith(QStringLiteral("a1"), QStringLiteral("superseded")); })); }},
        // The summary card the learner talked through is stored, with its button.
        {"planSummary",
         [&](const std::function<void()>& held) {
             repository->onLog = [held](const FakeChatRepository::Log& log, int index) {
                 held();
                 return ChatMessage{.id = QStringLiteral("log-%1").arg(index), .role = ChatRole::assistant, .text = log.text, .ui = log.ui};
             };
         },
         [this](ChatViewModel& chat) {
             chat.setAttachments({{ChatAttachment::Pdf{QStringLiteral("h1"), QStringLiteral("Bio.pdf"), std::nullopt}}});
             using Step = ChatUiChoiceAction::Step;
             run([&](auto done) {
                 chat.planBuilding().runChoiceAction({"p1", GenerationTool::flashcards(), "cells", "cards please",
                                                      Step{ChatUiChoiceAction::BuildPlanChooseTool{}}},
                                                     [done](bool) { done(); });
             });
             chat.planBuilding().runChoiceAction({"p1", GenerationTool::flashcards(), "cells", "cards please",
                                                  Step{ChatUiChoiceAction::BuildPlanInstructions{false}}});
         }},
        // A new chat's first message waits for its conversation; it is sent there all the same.
        {"firstMessageOfANewChat",
         [&](const std::function<void()>& held) {
             repository->onCreate = [held] {
                 held();
                 return QStringLiteral("t-new");
             };
         },
         [](ChatViewModel& chat) {
             chat.setComposerText(QStringLiteral("Where do I start?"));
             chat.submit();
         },
         [&] {
             // The earlier cases' sends are in the same fake: wait for this one's.
             const auto sentThere = [&] {
                 const auto sends = repository->sends();
                 const auto at = std::find_if(sends.begin(), sends.end(),
                                              [](const FakeChatRepository::Send& send) { return send.threadId == QStringLiteral("t-new"); });
                 return at == sends.end() ? std::optional<FakeChatRepository::Send>() : std::optional(*at);
             };
             ASSERT_TRUE(processEventsUntil([&] { return sentThere().has_value(); })) << "nothing sent to the new conversation";
             EXPECT_EQ(sentThere()->text, QStringLiteral("Where do I start?"));
         },
         true},
        // The open of a chat closed at once is still recorded.
        {"chatOpen",
         [&](const std::function<void()>& held) {
             activity->onRecord = [held](const StudyActivityEvent& event) {
                 if (event.type == StudyActivityEventType::open)
                     held();
             };
         },
         [](ChatViewModel&) {},
         // Kept by the worker after the hook returned: the kept event, not the hook, says it arrived
         // (and that the hook may be swapped for the next case).
         [&] {
             EXPECT_TRUE(processEventsUntil([&] {
                 const QList<StudyActivityEvent> events = activity->events();
                 return std::any_of(events.begin(), events.end(),
                                    [](const StudyActivityEvent& event) { return event.type == StudyActivityEventType::open; });
             }, std::chrono::seconds(30))) << "the open is recorded though the chat closed at once";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto held = std::make_shared<HeldCall>();
        c.hold(held->hook());
        // The open's record is held before the load ends; the others after it.
        if (std::string_view(c.name) == "chatOpen") {
            repository->onList = [] { return QList<ChatMessage>{}; };
            make(ChatScope::subject(QStringLiteral("s1"), QStringLiteral("Biology")), {.conversationId = QStringLiteral("t1")});
            model->load();
        } else if (c.newChat) {
            c.start(make(ChatScope::subject(QStringLiteral("s1"), QStringLiteral("Biology")), {}));
        } else {
            c.start(open());
        }
        ASSERT_TRUE(processEventsUntil([&] { return held->arrivals() > 0; }));
        model.reset();
        // The release lands before the answer.
        settleOrFail(Settling::Held::work);
        held->answer();
        EXPECT_TRUE(processEventsUntil([&] { return held->answers() == 1; }));
        c.check();
        // The case's worker may still be on its way through the fakes (a send records its activity
        // after it is sent): the hooks are swapped only once it has ended.
        settleOrFail();
        activity->onRecord = [](const StudyActivityEvent&) {};
    }
}

} // namespace

} // namespace chat_outliving_requests_tests
