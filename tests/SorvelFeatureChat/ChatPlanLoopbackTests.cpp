// The plan-building talk and the server's cards against the tutor back end on a loopback HTTP
// server, through the live chat repository.
#include "ChatFakes.h"

#include "SorvelData/APIs/TovoAPI.h"
#include "SorvelData/APIs/TovoCapabilitiesStore.h"
#include "SorvelData/Repositories/LiveChatRepository.h"
#include "SorvelData/Rest/RestService.h"
#include "SorvelData/Rest/TokenProvider.h"
#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelFeatureChat/ViewModel/ChatCardAnswers.h"
#include "SorvelFeatureChat/ViewModel/ChatPlanBuilding.h"
#include "support/LoopbackTutorServer.h"
#include "support/TestSupport.h"

using namespace sorvel;
using namespace sorvel::testing;

namespace {

// Sends the chat's requests through LiveChatRepository and RestService to the loopback server, so
// that what the server stored can be checked beside what the screen shows. Study activity,
// realtime and generation still come from the fixture, so starting a job makes no request to the
// server.
class ChatPlanLoopbackTest : public ChatModelFixture {
protected:
    void SetUp() override
    {
        BuildConfig config;
        config.environment = BuildConfig::EnvironmentName::development;
        // Both base URLs name the loopback server, so neither API calls nor uploads leave the
        // process.
        config.apiBaseURL = http.baseUrl();
        config.uploadsBaseURL = http.baseUrl();
        service = std::make_unique<RestService>(
            config, FunctionTokenProvider::make([](bool) { return std::optional<QString>("token"); }), "test-1.0",
            Clock::system());
        auto capabilities = std::make_shared<TovoCapabilitiesStore>();
        // The capabilities are settled before the API is built on them, so the first request
        // already finds a settled store.
        capabilities->settleCapabilities(ChatScopeCapabilities{});
        live = std::make_shared<LiveChatRepository>(TovoAPI{*service, capabilities},
                                                    UserDefaultsStore(directory.filePath("live.json")), "u1");
    }

    // Makes the model and brings it to a thread in one of two ways: an id opens that stored thread
    // through load, while no id sends "hi", which gives the model a new conversation. Code after
    // either call relies on the run having finished, since it reads the thread id and the messages
    // at once.
    ChatViewModel& start(std::optional<QString> conversationId = std::nullopt)
    {
        ChatFeatureDependencies dependencies;
        dependencies.chatRepository = live;
        dependencies.studyActivityRepository = activity;
        dependencies.realtimeClient = realtime;
        dependencies.generationRepository = generation;
        ChatViewModelOptions options;
        options.conversationId = conversationId;
        model = std::make_unique<ChatViewModel>(dependencies, ChatScope::subject("s1", "Biology"), options,
                                                ChatViewModelServices{clock, random, preferences, false, &pending});
        if (conversationId) {
            run([&](auto done) { model->load(done); });
            return *model;
        }
        model->setComposerText("hi");
        run([&](auto done) { model->submit(done); });
        return *model;
    }

    // The model is the fixture's member, and members of this class are destroyed before those of
    // its base. Without the reset here the model would outlive the service and the server its
    // repository works with.
    void TearDown() override { model.reset(); }

    // Gives an empty string while the chat has no conversation. It reads the model, so a test that
    // drops the model takes the id first.
    QString threadId() const { return model->conversationId().value_or(""); }

    // A flashcards plan for Bio.pdf talked through to its stored summary card.
    std::pair<QString, ChatUiPlanSummary> storedSummaryCard()
    {
        start();
        model->setAttachments({{ChatAttachment::Pdf{"h1", "Bio.pdf", std::nullopt}}});
        // The order counts: the tool step creates the plan and the instructions step finishes it.
        // An instructions step without a plan is not taken, and no card would be stored.
        for (ChatUiChoiceAction::Step step : {ChatUiChoiceAction::Step{ChatUiChoiceAction::BuildPlanChooseTool{}},
                                              ChatUiChoiceAction::Step{ChatUiChoiceAction::BuildPlanInstructions{false}}})
            run([&](auto done) {
                model->planBuilding().runChoiceAction({"p1", GenerationTool::flashcards(), "cells", "cards please", step},
                                                      [done](bool) { done(); });
            });
        const ChatMessage& card = model->screenState().messages.last();
        // std::get throws when the last message carries any other kind of card, so a test can't go
        // on with the wrong one.
        return {card.id, std::get<ChatUiPlanSummary>(ChatUiPayload::fromMessage(card.ui)->value)};
    }

    // Looks for the ui key in the server's copy of one message, whatever the screen shows. An
    // unknown id gives false as well, so only a true result says something about the card.
    bool storedWithButton(const QString& thread, const QString& messageId) const
    {
        for (const QJsonObject& message : tutor.messages(thread))
            if (message.value("id").toString() == messageId)
                return message.contains("ui");
        return false;
    }

    // Declaration order matters: the tutor is built on http, and the repository's API on the
    // service. Destruction runs the other way, so the repository's pointer goes first and the HTTP
    // server last.
    LoopbackServer http;
    LoopbackTutorServer tutor{http};
    std::unique_ptr<RestService> service;
    std::shared_ptr<LiveChatRepository> live;
};

TEST_F(ChatPlanLoopbackTest, TheSummaryIsStoredAndItsGenerateUsesItUp)
{
    start();
    ASSERT_FALSE(threadId().isEmpty());
    model->setAttachments({{ChatAttachment::Pdf{"h1", "Bio.pdf", std::nullopt}}});
    bool taken = false;
    // The instructions step comes first on purpose, with the same plan id that is used later, to
    // show that it is refused until a tool step has made the plan.
    run([&](auto done) {
        model->planBuilding().runChoiceAction({"p1", GenerationTool::flashcards(), "cells", "cards please",
                                ChatUiChoiceAction::BuildPlanInstructions{false}},
                               [&, done](bool t) {
                                   taken = t;
                                   done();
                               });
    });
    // Without a plan there is no tool yet.
    EXPECT_FALSE(taken);
    run([&](auto done) {
        model->planBuilding().runChoiceAction({"p1", GenerationTool::flashcards(), "cells", "cards please", ChatUiChoiceAction::BuildPlanChooseTool{}},
                               [done](bool) { done(); });
    });
    run([&](auto done) {
        model->planBuilding().runChoiceAction({"p1", GenerationTool::flashcards(), "cells", "cards please",
                                ChatUiChoiceAction::BuildPlanInstructions{false}},
                               [&, done](bool t) {
                                   taken = t;
                                   done();
                               });
    });
    ASSERT_TRUE(taken);
    // Once the summary is stored, the plan being built is gone: from here on the card alone
    // carries what Generate needs.
    EXPECT_FALSE(model->planBuilding().buildPlan());

    // Read from the server rather than the model, so this checks what was really sent and kept.
    const QJsonObject stored = tutor.messages(threadId()).last();
    EXPECT_EQ(stored.value("text").toString(), "Ready when you are.");
    EXPECT_EQ(stored.value("role").toString(), "assistant");
    const QJsonObject ui = stored.value("ui").toObject();
    EXPECT_EQ(ui.value("kind").toString(), "plan_summary");
    EXPECT_EQ(ui.value("ctaLabel").toString(), "Generate");
    EXPECT_EQ(ui.value("tokens").toArray().first().toObject().value("label").toString(), "Flashcards");
    EXPECT_EQ(ui.value("action").toObject().value("source").toString(), "intent");

    const ChatMessage& card = model->screenState().messages.last();
    // The card on screen must have the server's id, because taking the button off later addresses
    // the stored message by it.
    EXPECT_EQ(card.id, stored.value("id").toString());
    const auto summary = std::get<ChatUiPlanSummary>(ChatUiPayload::fromMessage(card.ui)->value);
    run([&](auto done) { model->planBuilding().runPlanSummary(card.id, summary, done); });
    EXPECT_EQ(model->screenState().errorMessage, std::nullopt);
    // An assertion that stops the test, since the next line indexes the first request.
    ASSERT_EQ(generation->flashcards.size(), 1u);
    EXPECT_EQ(generation->flashcards[0].scope, (GenerationRequestScope{.fileHash = "h1", .mode = GenerationScopeMode::whole}));
    const QList<QJsonObject> messages = tutor.messages(threadId());
    // The started message is now last, so the card is the one before it. It is still stored, but
    // without its button.
    EXPECT_FALSE(messages[messages.size() - 2].contains("ui"));
    EXPECT_EQ(messages.last().value("text").toString(), "Started generating flashcards (Bio.pdf).");
    EXPECT_EQ(model->screenState().messages.last().text, "Started generating flashcards (Bio.pdf).");
}

// The job started but its card could not be taken off the stored message: the card stays with the
// error, and neither a second press nor the chat opened again starts the job twice.
TEST_F(ChatPlanLoopbackTest, ACardWhoseStoredCopyStaysStartsItsJobOnce)
{
    const auto [cardId, summary] = storedSummaryCard();
    // Only the request that takes the card off the stored message is refused. The job goes to the
    // generation fake and starts as usual.
    tutor.failNext("PATCH", ".*/ui", LoopbackTutorServer::Fault::answer(409, R"({"error":"conflict"})"));
    run([&](auto done) { model->planBuilding().runPlanSummary(cardId, summary, done); });
    EXPECT_EQ(generation->flashcards.size(), 1u);
    ASSERT_TRUE(model->screenState().errorMessage);
    const ChatMessage& shown = model->screenState().messages.last();
    EXPECT_EQ(shown.id, cardId);
    EXPECT_TRUE(shown.ui) << "the card stays on screen";
    EXPECT_NE(tutor.messages(threadId()).last().value("text").toString(), "Started generating flashcards (Bio.pdf).");

    run([&](auto done) { model->planBuilding().runPlanSummary(cardId, summary, done); });
    // The id is copied before the reset because threadId() reads the model.
    const QString thread = threadId();
    model.reset();
    // Checks that the second press left the stored button in place too. Without it the reopened
    // chat would have no card to press, and the count at the end would prove nothing.
    ASSERT_TRUE(storedWithButton(thread, cardId));
    // A fresh model opens the same thread, so what stops another start can't be something the old
    // model object kept to itself.
    start(thread);
    ASSERT_TRUE(model->screenState().messages.last().ui) << "the stored card is shown again";
    run([&](auto done) { model->planBuilding().runPlanSummary(cardId, summary, done); });
    EXPECT_EQ(generation->flashcards.size(), 1u);
}

// The learner closes the chat while the job starts: the card still leaves its stored message and the
// started message is kept, so the chat opened again shows no button to start it twice.
TEST_F(ChatPlanLoopbackTest, AChatClosedWhileItsJobStartsStillSettlesTheCard)
{
    const auto [cardId, summary] = storedSummaryCard();
    Gate gate;
    // The hook blocks the start of the job at the gate, which holds the chat in the moment between
    // the press and the job's answer.
    generation->failure = [&] { gate.wait(); };
    model->planBuilding().runPlanSummary(cardId, summary);
    ASSERT_TRUE(processEventsUntil([&] { return gate.hasCaller(); }));
    const QString thread = threadId();
    // The model goes before the gate opens, so everything after the job's start has to finish
    // without it. In the other order the card could be settled while the chat was still there.
    model.reset();
    gate.open();

    // No callback is left to wait for, so the server's messages are polled until the started
    // message arrives.
    ASSERT_TRUE(processEventsUntil([&] {
        const QList<QJsonObject> messages = tutor.messages(thread);
        return messages.last().value("text").toString() == "Started generating flashcards (Bio.pdf).";
    }));
    for (const QJsonObject& message : tutor.messages(thread))
        EXPECT_FALSE(message.contains("ui")) << qPrintable(message.value("id").toString());
    EXPECT_EQ(generation->flashcards.size(), 1u);
}

TEST_F(ChatPlanLoopbackTest, ARefusedPickIsOneSentence)
{
    start();
    // The reply to "hi" lends its id to the card, and the choice itself is built in the calls
    // below.
    const QString cardId = tutor.messages(threadId()).last().value("id").toString();
    tutor.failNext("POST", ".*/file-choice", LoopbackTutorServer::Fault::answer(409, R"({"error":"stale"})"));
    // Two levels: an empty optional means the callback has not come yet, a null pointer inside it
    // means success, and a non-null one holds the failure.
    std::optional<std::exception_ptr> outcome;
    model->cards().confirmFileChoice(cardId, ChatUiFileChoice{{{"choiceId", AnyCodable::string("c1")}}}, ChatFileChoicePick::allFiles(),
                             false, [&](std::exception_ptr e) { outcome = e; });
    ASSERT_TRUE(processEventsUntil([&] { return outcome.has_value(); }));
    ASSERT_TRUE(*outcome);
    EXPECT_EQ(FeatureLog::userMessage(*outcome), "That didn't go through. Try again.");

    // Emptied so that the next wait ends on the second callback, not on the outcome of the first.
    // The same card and choice are sent again, which shows that a refusal leaves the pick open to
    // another try.
    outcome.reset();
    model->cards().confirmFileChoice(cardId, ChatUiFileChoice{{{"choiceId", AnyCodable::string("c1")}}}, ChatFileChoicePick::allFiles(),
                             false, [&](std::exception_ptr e) { outcome = e; });
    ASSERT_TRUE(processEventsUntil([&] { return outcome.has_value(); }));
    EXPECT_FALSE(*outcome);
    EXPECT_EQ(model->screenState().messages.last().text, "Searched.");
}

} // namespace
