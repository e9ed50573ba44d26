// The server's cards: which files to search (records, the strip, labels, confirming a pick) and
// practice proposals (chips, pathways, confirming under one operation id).
#include "ChatFakes.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/SubjectBuild/ServerRejection.h"
#include "SorvelFeatureChat/ViewModel/ChatCardAnswers.h"
#include "SorvelFeatureChat/ViewModel/ChatPlanBuilding.h"
#include "support/LogCapture.h"

#include <QTimeZone>

using namespace sorvel;
using namespace sorvel::testing;

namespace chat_server_cards_tests {

namespace {

// The text has to be a JSON object: parseOrThrow throws on malformed text, and the object is
// dereferenced without a test.
AnyCodable::Object dictionary(const QString& text)
{
    return *AnyCodable::fromJson(json::parseOrThrow(text.toUtf8())).asObject();
}

ChatMessagePayload payload(const QString& text)
{
    return {dictionary(text)};
}

// The feature log's warnings of that event, as "event key=value ...".
QStringList warnings(const LogCapture& log, const QString& event)
{
    QStringList out;
    // The prefix "[WARN] " is seven characters long, so mid(7) leaves the event name and its
    // fields. The event is matched by its beginning, so a longer name that starts the same way is
    // caught too.
    for (const QString& line : log.everything())
        if (line.startsWith("[WARN] " + event))
            out << line.mid(7);
    return out;
}

// Writes each option as id:label, then * if it is preselected and % with the percentage if there
// is one. An option a of subject s at 42 percent without a label becomes "s/a:a%42".
QStringList optionSummaries(const QList<ChatUiFileChoice::Option>& options)
{
    QStringList out;
    for (const auto& o : options)
        out << o.id() + ':' + o.label + (o.preselected ? "*" : "") +
                   (o.pct ? QStringLiteral("%") + QString::number(*o.pct) : QString());
    return out;
}

TEST(ChatUiFileChoiceTest, OffersBecomeCards)
{
    // A "switch" offer lists just the new files. Without a kind, the files already searched come
    // first and are preselected: A is taken from "searched", the 7 is skipped, "A again" and "B
    // twice" repeat an id and are dropped, and the entry without a hash cannot be named. That
    // leaves s/a:A* and s/b:B. An empty or missing choice id gives no card at all.
    struct Case {
        const char* offer;
        // The card's options, or "none" when no card comes of it.
        QStringList options;
    } cases[] = {
        {R"({"choiceId":"c","kind":"switch","searched":[{"subjectId":"s","fileHash":"a","label":"A"}],
             "options":[{"subjectId":"s","fileHash":"b","label":"B"}]})",
         {"s/b:B"}},
        {R"({"choiceId":"c","searched":[{"subjectId":"s","fileHash":"a","label":"A"},7],
             "options":[{"subjectId":"s","fileHash":"a","label":"A again"},{"subjectId":"s","fileHash":"b","label":"B"},
                        {"subjectId":"s","fileHash":"b","label":"B twice"},{"subjectId":"s","label":"no hash"}]})",
         {"s/a:A*", "s/b:B"}},
        {R"({"choiceId":"","options":[{"subjectId":"s","fileHash":"b"}]})", {"none"}},
        {R"({"options":[{"subjectId":"s","fileHash":"b"}]})", {"none"}},
    };
    for (const Case& c : cases) {
        const auto card = ChatUiFileChoice::fromFileOffer(payload(c.offer));
        // "none" stands for no card, so that it can't be mistaken for a card with an empty option
        // list.
        EXPECT_EQ(card ? optionSummaries(ChatUiFileChoice{*card}.options()) : QStringList{"none"}, c.options) << c.offer;
        if (card) {
            EXPECT_EQ(ChatUiFileChoice{*card}.state(), "open");
            EXPECT_EQ(ChatUiFileChoice{*card}.id(), "c");
        }
    }
    EXPECT_EQ(ChatUiFileChoice::fromFileOffer(std::nullopt), std::nullopt);
    // A choice id alone is enough for a card. The kind falls back to "change", and the missing
    // "searched" becomes an empty array in the raw record.
    const auto change = ChatUiFileChoice{*ChatUiFileChoice::fromFileOffer(payload(R"({"choiceId":"c"})"))};
    EXPECT_EQ(change.offerKind(), "change");
    EXPECT_EQ(change.raw.value("searched"), AnyCodable::array({}));
}

TEST(ChatUiFileChoiceTest, LenientRecords)
{
    // Fields of the wrong type count as absent instead of spoiling the card. 42.0 is a whole
    // number and is kept, while 42.5 and the text "42" give no percentage. The number 1 is not a
    // boolean, so option a is not preselected. A label that is missing or not text falls back to
    // the file hash. Options with a numeric subject id or an empty hash are left out.
    const ChatUiFileChoice card{dictionary(R"({"state":3,"confidence":"weak","max":2.0,"options":[
        {"subjectId":"s","fileHash":"a","pct":42.0,"preselected":1},
        {"subjectId":"s","fileHash":"b","pct":42.5,"label":5,"state":"stale"},
        {"subjectId":"s","fileHash":"c","pct":"42","preselected":true,"subjectName":"Bio","reason":"r"},
        {"subjectId":1,"fileHash":"d"},{"subjectId":"s","fileHash":""}],
        "chosen":{"note":"no files"},"searched":[{"subjectId":"s","fileHash":"x","label":"X"}]})")};
    EXPECT_EQ(optionSummaries(card.options()), (QStringList{"s/a:a%42", "s/b:b", "s/c:c*"}));
    EXPECT_EQ(card.options().value(1).state, "stale");
    EXPECT_EQ(card.options().value(0).state, "ready");
    EXPECT_EQ(card.options().value(2).subjectName, "Bio");
    // The state 3 is not text, so the card reads as open.
    EXPECT_EQ(card.state(), "open");
    EXPECT_EQ(card.confidence(), "weak");
    EXPECT_EQ(ChatUiFileChoice::intValue(card.raw.value("max")), 2);
    // "chosen" is there but has no files, so the searched ones are used. In the next record the
    // chosen file takes precedence.
    EXPECT_EQ(card.searchedFiles(), QStringList{"X"});
    EXPECT_EQ(ChatUiFileChoice{dictionary(R"({"chosen":{"files":[{"subjectId":"s","fileHash":"y","label":"Y"}]},
                                              "searched":[{"subjectId":"s","fileHash":"x"}]})")}.searchedFiles(),
              QStringList{"Y"});
    EXPECT_EQ(ChatUiFileChoice{}.confidence(), "close");
    // 1e300 is whole but too large for an int. Text and booleans are not converted either.
    for (const AnyCodable& value : {AnyCodable::number(1e300), AnyCodable::string("1"), AnyCodable::boolean(true)})
        EXPECT_EQ(ChatUiFileChoice::intValue(value), std::nullopt);
}

// Offers Genetics.pdf under the hash h2, which the label lookup further down relies on. An empty
// choice id makes it an offer that counts for nothing.
QString offerJson(const char* choiceId)
{
    return QStringLiteral(R"({"choiceId":"%1","kind":"switch","options":[{"subjectId":"s1","fileHash":"h2","label":"Genetics.pdf"}]})")
        .arg(QString::fromUtf8(choiceId));
}

// A fixed time keeps the order of messages independent of the clock. Replies in the tests below
// are placed a few seconds after it.
const QDateTime start = QDateTime::fromSecsSinceEpoch(1'700'000'000, QTimeZone::utc());

// The text repeats the id, so a transcript such as "user:u1|assistant:k" shows which message
// stands where.
ChatMessage message(const QString& id, ChatRole role, std::optional<ChatMessagePayload> ui = {},
                    std::optional<ChatMessagePayload> offer = {}, std::optional<bool> pending = {})
{
    return {.id = id, .role = role, .text = id, .createdAt = start, .pending = pending, .ui = ui, .fileOffer = offer};
}

class ChatFileChoiceTest : public ChatModelFixture {
protected:
    // Serves the messages as the stored thread t1, then makes a new model and loads it. The list
    // is captured by value because the fake may be asked after this call has returned. Calling it
    // again within a test starts over with a fresh model.
    void open(QList<ChatMessage> messages)
    {
        repository->onList = [messages] { return messages; };
        make(ChatScope::subject("s1", "Biology"), {.conversationId = QStringLiteral("t1")});
        run([&](auto done) { model->load(done); });
    }

    // Confirms with the pick "without files" and "don't ask again" set, and returns the error the
    // callback got, null on success. The error is stored before done is called, so it is there
    // when run returns.
    std::exception_ptr confirm(const QString& messageId, const ChatUiFileChoice& choice)
    {
        std::exception_ptr error;
        run([&](auto done) {
            model->cards().confirmFileChoice(messageId, choice, ChatFileChoicePick::withoutFiles(), true,
                                     [&, done](std::exception_ptr e) {
                                         error = e;
                                         done();
                                     });
        });
        return error;
    }
};

TEST_F(ChatFileChoiceTest, TheStripShowsTheNewestAnswersOffer)
{
    // Names one file as an option and another as already chosen, so that the label lookup at the
    // end has to look in both places.
    const ChatMessagePayload fileCard = payload(R"({"kind":"file_choice","choiceId":"k","options":[
        {"subjectId":"s1","fileHash":"h1","label":"Cells.pdf"}],"chosen":{"files":[{"subjectId":"s1","fileHash":"h3","label":"Plants.pdf"}]}})");
    // User messages after the offer, pending or not, leave it in the strip. A later assistant
    // message takes it away, whether it carries a card or nothing.
    struct Case {
        const char* name;
        QList<ChatMessage> messages;
        std::optional<QString> strip;
    } cases[] = {
        {"offer", {message("a1", ChatRole::assistant, {}, payload(offerJson("c1")))}, "a1"},
        {"pending after", {message("a1", ChatRole::assistant, {}, payload(offerJson("c1"))),
                           message("p", ChatRole::user, {}, {}, true)}, "a1"},
        {"user after", {message("a1", ChatRole::assistant, {}, payload(offerJson("c1"))), message("u", ChatRole::user)}, "a1"},
        {"card after", {message("a1", ChatRole::assistant, {}, payload(offerJson("c1"))),
                        message("k", ChatRole::assistant, fileCard)}, std::nullopt},
        {"newer answer without offer", {message("a1", ChatRole::assistant, {}, payload(offerJson("c1"))),
                                        message("a2", ChatRole::assistant)}, std::nullopt},
        {"empty choice id", {message("a1", ChatRole::assistant, {}, payload(offerJson("")))}, std::nullopt},
    };
    for (const Case& c : cases) {
        open(c.messages);
        const auto latest = model->cards().latestFileChoiceMessage();
        // The first half of the pair is the id of the message that carries the offer.
        EXPECT_EQ(latest ? std::optional(latest->first) : std::nullopt, c.strip) << c.name;
    }

    open({message("k", ChatRole::assistant, fileCard), message("a1", ChatRole::assistant, {}, payload(offerJson("c1")))});
    // Labels come from a card's options, from its chosen files and from an offer on another
    // message. An unknown hash gives no label.
    EXPECT_EQ(model->cards().fileChoiceLabel("h1"), "Cells.pdf");
    EXPECT_EQ(model->cards().fileChoiceLabel("h3"), "Plants.pdf");
    EXPECT_EQ(model->cards().fileChoiceLabel("h2"), "Genetics.pdf");
    EXPECT_EQ(model->cards().fileChoiceLabel("h9"), std::nullopt);
}

TEST_F(ChatFileChoiceTest, AnOpenCardIsSupersededOnceTheLearnerWritesOn)
{
    const ChatUiFileChoice openCard{dictionary(R"({"choiceId":"c"})")};
    const ChatUiFileChoice confirmed{dictionary(R"({"choiceId":"c","state":"confirmed"})")};
    open({message("k", ChatRole::assistant), message("u", ChatRole::user)});
    // The record itself still says open; the state shown is worked out from where the message
    // stands in the list. A confirmed card keeps its state whatever follows.
    EXPECT_EQ(model->cards().fileChoiceDisplayState(openCard, "k").state(), "superseded");
    EXPECT_EQ(model->cards().fileChoiceDisplayState(confirmed, "k").state(), "confirmed");
    // A user message at the card's own place counts as well, not just one after it.
    EXPECT_EQ(model->cards().fileChoiceDisplayState(openCard, "u").state(), "superseded");
    // A message that is not in the list has no place to compare, so the card stays as it is.
    EXPECT_EQ(model->cards().fileChoiceDisplayState(openCard, "gone").state(), "open");
    open({message("u", ChatRole::user), message("k", ChatRole::assistant)});
    EXPECT_EQ(model->cards().fileChoiceDisplayState(openCard, "k").state(), "open");
}

TEST_F(ChatFileChoiceTest, ConfirmingSendsThePickAndFoldsTheAnswerIn)
{
    // The card has no choice id. Confirming it still goes through, and the request carries an
    // empty one.
    open({message("u1", ChatRole::user), message("k", ChatRole::assistant, payload(R"({"kind":"file_choice"})"))});
    repository->onFileChoice = [this](const FakeChatRepository::FileChoice&) {
        // Checked inside the call, the moment at which the model must count as sending.
        EXPECT_TRUE(model->screenState().isSending);
        ChatFileChoiceResult result;
        // It has the id of the message already shown, so the card is replaced where it stands and
        // not added a second time.
        result.card = message("k", ChatRole::assistant, payload(R"({"kind":"file_choice","state":"confirmed"})"));
        result.assistant = ChatMessage{.id = "a2", .role = ChatRole::assistant, .text = "Answer",
                                       .createdAt = start.addSecs(5)};
        result.quota = ChatQuota{"free", 10, 3, 7};
        return result;
    };
    EXPECT_FALSE(confirm("k", ChatUiFileChoice{dictionary(R"({"kind":"file_choice"})")}));
    EXPECT_EQ(transcript(), "user:u1|assistant:k|assistant:Answer");
    EXPECT_EQ(model->screenState().messages[1].ui, payload(R"({"kind":"file_choice","state":"confirmed"})"));
    EXPECT_EQ(model->screenState().quota, (ChatQuota{"free", 10, 3, 7}));
    EXPECT_FALSE(model->screenState().isSending);
    const auto sent = repository->fileChoices();
    ASSERT_EQ(sent.size(), 1u);
    // The brackets make the empty choice id visible.
    EXPECT_EQ(sent[0].setId + ' ' + sent[0].threadId + ' ' + sent[0].messageId + " [" + sent[0].choiceId + ']', "s1 t1 k []");
    EXPECT_EQ(sent[0].pick, ChatFileChoicePick::withoutFiles());
    EXPECT_TRUE(sent[0].dontAskAgain);
}

TEST_F(ChatFileChoiceTest, FailuresLeaveTheListAsItWas)
{
    open({message("u1", ChatRole::user), message("k", ChatRole::assistant)});
    const ChatUiFileChoice card{dictionary(R"({"choiceId":"c","forMessageId":"u1"})")};
    repository->onFileChoice = [](const FakeChatRepository::FileChoice&) -> ChatFileChoiceResult {
        throw ServerRejectionError(409, "That didn't go through. Try again.");
    };
    // The rejection's own text reaches the learner unchanged. The list shows that the placeholder
    // for the awaited reply has been taken out again.
    const std::exception_ptr refused = confirm("k", card);
    ASSERT_TRUE(refused);
    EXPECT_EQ(FeatureLog::userMessage(refused), "That didn't go through. Try again.");
    EXPECT_EQ(transcript(), "user:u1|assistant:k");
    EXPECT_FALSE(model->screenState().isSending);

    // The reply streamed in before the call failed: the learner has it, nothing is thrown.
    Gate& held = newGate();
    // The fake waits at the gate and then fails, which leaves the test time to deliver the reply
    // while the call is still running.
    repository->onFileChoice = [&](const FakeChatRepository::FileChoice&) -> ChatFileChoiceResult {
        held.wait();
        throw SorvelError::network("lost");
    };
    // The outer optional tells "not called back yet" from "called back without an error", which a
    // bare null pointer could not.
    std::optional<std::exception_ptr> outcome;
    // Called directly and not through confirm, because the test has to act before the callback
    // comes.
    model->cards().confirmFileChoice("k", card, ChatFileChoicePick::allFiles(), false, [&](std::exception_ptr e) { outcome = e; });
    ASSERT_TRUE(processEventsUntil([&] { return held.hasCaller(); }));
    // The star marks the pending placeholder, still without text.
    EXPECT_EQ(transcript(), "user:u1|assistant:k|assistant*:");
    ChatMessage reply{.id = "a2", .role = ChatRole::assistant, .text = "Streamed", .createdAt = start.addSecs(1)};
    // The streamed reply takes the placeholder's place. When the call then fails, it is what stays
    // in the list.
    realtime->deliver({TovoRealtimeEvent::MessageReceived{"t1", reply}});
    ASSERT_TRUE(processEventsUntil([&] { return transcript().contains("Streamed"); }));
    held.open();
    ASSERT_TRUE(processEventsUntil([&] { return outcome.has_value(); }));
    EXPECT_FALSE(*outcome);
    EXPECT_EQ(transcript(), "user:u1|assistant:k|assistant:Streamed");

    // A confirmation while a send runs is ignored.
    Gate& gate = newGate();
    // Holds an ordinary send open, so that the model is busy when the card is confirmed.
    repository->onSend = [&](const FakeChatRepository::Send& send, int) {
        gate.wait();
        return FakeChatRepository::reply(send);
    };
    bool sent = false;
    model->setComposerText("next");
    model->submit([&] { sent = true; });
    ASSERT_TRUE(processEventsUntil([&] { return gate.hasCaller(); }));
    // The callback still comes, without an error; otherwise run would have nothing to wait for.
    EXPECT_FALSE(confirm("k", card));
    // Two are the refused call and the lost one from above; the ignored confirmation adds none.
    EXPECT_EQ(repository->fileChoices().size(), 2u);
    gate.open();
    // The send has to finish before a new model is made, and its callback writes to a local
    // variable of this test.
    ASSERT_TRUE(processEventsUntil([&] { return sent; }));

    // Without a thread: no placeholder stays.
    make(ChatScope::subject("s1", "Biology"));
    EXPECT_THROW(std::rethrow_exception(confirm("k", card)), ChatThreadNotStarted);
    EXPECT_EQ(transcript(), "");
    EXPECT_FALSE(model->screenState().isSending);
}

// The extra text follows the proposal inside the outer object, so it has to bring its own leading
// comma. Both parts are filled in by one arg call, which leaves any %1 or %2 inside the proposal
// alone.
QString proposalJson(const QString& proposal, const QString& extra = {})
{
    return QStringLiteral(R"({"kind":"assessment_proposal","proposal":%1%2})").arg(proposal, extra);
}

// Writes each chip as label/variant, or as the bare label if it has no variant.
QStringList tokens(const ChatUiAssessmentProposal& p)
{
    QStringList out;
    for (const auto& t : p.tokens())
        out << t.label + (t.variant ? '/' + *t.variant : QString());
    return out;
}

TEST(ChatUiAssessmentProposalTest, Chips)
{
    // Without a known kind the first chip says "Practice set". A question count of 12.0 is read as
    // 12 and joins that chip, while 0 is left out. The resolved count differs: 0 is shown as "0
    // selected", because it tells the learner that nothing matched. Empty pathways and scope
    // labels give no chip, nor do zero item sets.
    struct Case {
        const char* proposal;
        QStringList chips;
    } cases[] = {
        {R"({})", {"Practice set/accent"}},
        {R"({"blueprint":{"kind":"exam_session"}})", {"Full mock exam/accent"}},
        {R"({"blueprint":{"kind":"transposed_set","pathway":"Clinical"}})", {"Rewritten scenarios/accent", "Pathway: Clinical"}},
        {R"({"blueprint":{"questionCount":12.0}})", {"Practice set · 12 questions/accent"}},
        {R"({"blueprint":{"questionCount":0,"pathway":""},"resolvedCount":0,"scopeLabel":""})",
         {"Practice set/accent", "0 selected/accent"}},
        {R"({"scopeLabel":"Unit 3","examSession":{"totals":{"sets":4},"timing":"90 min"}})",
         {"Practice set/accent", "Unit 3", "4 item sets", "90 min/muted"}},
        {R"({"examSession":{"totals":{"sets":0}}})", {"Practice set/accent"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tokens(ChatUiAssessmentProposal{dictionary(proposalJson(QString::fromUtf8(c.proposal)))}), c.chips)
            << c.proposal;
}

TEST(ChatUiAssessmentProposalTest, PathwaysItemsAndReceipts)
{
    // The receipt and the operation id sit beside the proposal in the record, not within it, hence
    // the second argument.
    const ChatUiAssessmentProposal p{dictionary(proposalJson(R"({"status":"needs_input","items":[{"statement":"S"},{"loId":"L"},{"x":1},3],
        "pathwayOptions":[{"pathwayId":"  "},{"name":" Surgery "},{"pathwayId":" p1 ","name":"One"},{"pathwayId":"   ","name":"  "}]})",
        R"(,"receipt":{"status":"committed","idempotentDuplicate":true,"message":"m"},"clientOperationId":"op")"))};
    // An item shows its statement, or its loId if it has none. The object with neither and the
    // bare 3 are skipped.
    EXPECT_EQ(p.items(), (QStringList{"S", "L"}));
    // Ids are trimmed, and a blank one is replaced by the trimmed name. " Surgery " therefore
    // gives the id "Surgery" but keeps its spaces as the name. Entries where both are blank or
    // missing are dropped.
    EXPECT_EQ(p.pathwayOptions(), (QList<ChatUiAssessmentProposal::PathwayOption>{{"Surgery", " Surgery "}, {"p1", "One"}}));
    // The receipt decides this, although the proposal's own status still says "needs_input".
    EXPECT_TRUE(p.isCommitted());
    EXPECT_TRUE(p.isDuplicateReceipt());
    EXPECT_EQ(p.receiptMessage(), "m");
    EXPECT_EQ(p.clientOperationId(), "op");
    EXPECT_EQ(ChatUiAssessmentProposal{}.status(), "refused");

    // Nothing results if a preview has an explicit null for its generation and no exam session, be
    // that missing or null too. A missing "generation" is not the same as null, and an empty
    // object in either field counts as something.
    struct Case {
        const char* proposal;
        bool nothing;
    } cases[] = {
        {R"({"status":"preview","generation":null})", true},
        {R"({"status":"preview","generation":null,"examSession":null})", true},
        {R"({"status":"preview"})", false},
        {R"({"status":"preview","generation":null,"examSession":{}})", false},
        {R"({"status":"needs_input","generation":null})", false},
        {R"({"status":"preview","generation":{}})", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChatUiAssessmentProposal{dictionary(proposalJson(QString::fromUtf8(c.proposal)))}.resolvesToNothing(),
                  c.nothing)
            << c.proposal;
}

// Holds all that a commit sends: subject, substrate, digest and blueprint. It has no operation id,
// as the model has to add one.
const QString preview = proposalJson(
    R"({"status":"preview","subjectId":"s1","substrate":{"ids":[1]},"substrateDigest":"d1","blueprint":{"kind":"condensed_set"}})");

class ChatAssessmentTest : public ChatModelFixture {
protected:
    // Opens a chat whose first message m1 carries the preview card. Called a second time, it gives
    // a new model over the same preferences.
    void open(bool withThread = true)
    {
        repository->onList = [] { return QList<ChatMessage>{message("m1", ChatRole::assistant, payload(preview))}; };
        make(ChatScope::subject("s1", "Biology"),
             {.conversationId = withThread ? std::optional<QString>("t1") : std::nullopt});
        run([&](auto done) { model->load(done); });
        // Without a thread there is no stored list to load, so the card is put into the model by
        // hand.
        if (!withThread)
            model->planBuilding().upsertMessage(message("m1", ChatRole::assistant, payload(preview)));
    }

    // Reads the card back from the current state, so changes the model made are included. The
    // first message has to hold an assessment proposal, as std::get throws on another kind.
    ChatUiAssessmentProposal shown() const
    {
        return std::get<ChatUiAssessmentProposal>(ChatUiPayload::fromMessage(model->screenState().messages[0].ui)->value);
    }

    // Runs a call that reports through an error callback and returns that error, null on success.
    template <class Start>
    std::exception_ptr await(Start start)
    {
        std::exception_ptr error;
        run([&](auto done) {
            start([&, done](std::exception_ptr e) {
                error = e;
                done();
            });
        });
        return error;
    }

    std::exception_ptr confirm(const ChatUiAssessmentProposal& proposal)
    {
        return await([&](auto done) { model->cards().confirmAssessmentProposal("m1", proposal, done); });
    }

    // Picks on the card as it is now shown, so a second pick starts from what the first one left
    // behind.
    std::exception_ptr pick(const QString& pathway)
    {
        return await([&](auto done) { model->cards().pickAssessmentPathway("m1", shown(), pathway, done); });
    }
};

TEST_F(ChatAssessmentTest, OneOperationIdPerMessageAcrossRetriesAndRestarts)
{
    open();
    // The first commit fails and the second succeeds, as if the server had stored the first and
    // its answer was lost.
    int attempt = 0;
    repository->onCommit = [&](const AnyCodable::Object&) -> AnyCodable::Object {
        if (attempt++ == 0)
            throw SorvelError::network("down");
        return dictionary(R"({"status":"committed","idempotentDuplicate":true})");
    };
    const std::exception_ptr failed = confirm(shown());
    EXPECT_TRUE(failed);
    // The id is on the card even though the commit failed, so a retry can use it again.
    const QString id = shown().clientOperationId().value_or("");
    // The prefix is 6 characters and the rest 32, which makes 38.
    EXPECT_TRUE(id.startsWith("adhoc_") && id.size() == 38 && id == id.toLower() && !id.contains('-')) << id.toStdString();
    EXPECT_FALSE(confirm(shown()));
    EXPECT_TRUE(shown().isCommitted());
    EXPECT_TRUE(shown().isDuplicateReceipt());

    const auto commits = repository->commits();
    ASSERT_EQ(commits.size(), 2u);
    // The whole request is the same, not just the id, so the server can recognise the retry.
    EXPECT_EQ(commits[0], commits[1]);
    // The proposal's status is not sent along.
    EXPECT_EQ(AnyCodable::object(commits[0]).toJson(),
              json::parseOrThrow(QStringLiteral(R"({"subjectId":"s1","clientOperationId":"%1","substrate":{"ids":[1]},)"
                                                R"("substrateDigest":"d1","blueprint":{"kind":"condensed_set"}})")
                                     .arg(id)
                                     .toUtf8()));
    // The last state saved to the server is the one on screen, receipt included.
    EXPECT_EQ(repository->uiUpdates().back().ui, model->screenState().messages[0].ui);

    // A new chat over the same preferences, with the card as the server first sent it.
    open();
    // This card carries no id, so the model can't get it from the message. It has to come from the
    // preferences, where it is kept under the message id; a new one would commit the same proposal
    // twice.
    EXPECT_FALSE(confirm(ChatUiAssessmentProposal{dictionary(preview)}));
    EXPECT_EQ(repository->commits().back().value("clientOperationId"), AnyCodable::string(id));
    EXPECT_EQ(preferences->string(PreferenceKey{"sorvel.assessment.op.m1"}), id);
}

TEST_F(ChatAssessmentTest, RefusalsBeforeAndWithoutAThread)
{
    open();
    // It has a subject and a substrate but neither digest nor blueprint.
    const ChatUiAssessmentProposal incomplete{dictionary(proposalJson(R"({"subjectId":"s1","substrate":{}})"))};
    try {
        std::rethrow_exception(confirm(incomplete));
    } catch (const SorvelError& e) {
        EXPECT_EQ(FeatureLog::userMessage(e), "This proposal is missing its preview. Ask the chat again.");
    }
    // The refusal comes before the repository is called.
    EXPECT_TRUE(repository->commits().empty());

    // Set up before the chat is opened, so the warnings of the confirmation below are caught.
    LogCapture log;
    open(false);
    EXPECT_THROW(std::rethrow_exception(confirm(shown())), ChatThreadNotStarted);
    // The id is given out before the missing thread stops the commit.
    EXPECT_TRUE(shown().clientOperationId().has_value());
    // Saving the card with its new id fails for the same reason. That is logged, while the caller
    // gets the error of the commit itself. It is checked before the pick, whose own warnings would
    // otherwise count.
    EXPECT_EQ(warnings(log, "chat.assessment_ui.save_failed"),
              QStringList{"chat.assessment_ui.save_failed error=The chat has no thread yet. messageId=m1"});
    EXPECT_THROW(std::rethrow_exception(pick("p1")), ChatThreadNotStarted);
    EXPECT_TRUE(repository->commits().empty());
    EXPECT_TRUE(repository->proposals().empty());
}

TEST_F(ChatAssessmentTest, PickingAPathway)
{
    open();
    // The fake reads this by reference, so the test changes the server's next answer by assigning
    // to it.
    QString status = "refused";
    repository->onPropose = [&](const AnyCodable::Object&) {
        return dictionary(QStringLiteral(R"({"status":"%1"})").arg(status));
    };
    const std::exception_ptr refused = pick("p1");
    ASSERT_TRUE(refused);
    EXPECT_EQ(FeatureLog::userMessage(refused), "Nothing can be generated for this pathway. Pick another one.");
    // A refused pathway leaves the card untouched, so the learner can pick another one.
    EXPECT_EQ(model->screenState().messages[0].ui, payload(preview));
    EXPECT_TRUE(repository->uiUpdates().empty());

    status = "needs_input";
    EXPECT_FALSE(pick("p2"));
    // An accepted pick marks the old card as superseded, even when the new proposal still needs
    // input.
    EXPECT_EQ(shown().raw.value("superseded"), AnyCodable::boolean(true));
    // The picked pathway is added to the card's blueprint and the rest of the blueprint is kept.
    // The digest stays out, as it belongs to the earlier preview.
    EXPECT_EQ(AnyCodable::object(repository->proposals().back()).toJson(),
              json::parseOrThrow(R"({"subjectId":"s1","substrate":{"ids":[1]},"blueprint":{"kind":"condensed_set","pathway":"p2"}})"));

    // A save that fails is logged and the card keeps its new state.
    LogCapture log;
    repository->onUpdateUi = [](const FakeChatRepository::UiUpdate&) { throw SorvelError::network("down"); };
    // A preview is accepted just like "needs_input", and the card picked from here is already
    // superseded.
    status = "preview";
    EXPECT_FALSE(pick("p3"));
    const QStringList failed = warnings(log, "chat.assessment_ui.save_failed");
    ASSERT_EQ(failed.size(), 1);
    // Just the end is compared, which leaves the wording of the error open.
    EXPECT_TRUE(failed[0].endsWith(" messageId=m1")) << failed[0].toStdString();
}

} // namespace

}  // namespace chat_server_cards_tests
