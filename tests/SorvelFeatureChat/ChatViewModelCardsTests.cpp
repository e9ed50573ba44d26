/*
 * Exercises a chat model against a fake repository in two areas: folding the answer to a card tap
 * into the conversation, and turning picked photos into attachments. Card tests script the
 * repository's decision, tap a proposal, then compare the returned answer with the card revisions
 * the messages now hold. Photo tests script uploads and URL lookups and read back the attachments,
 * the kept URLs and the error sentence. Each repository handler has to be in place before the
 * model call that reaches it. A tap also needs the stored thread that open() sets up, except in
 * the test about having none.
 */
#include "ChatFakes.h"

#include "SorvelDomain/Foundation/Json.h"
#include "SorvelFeatureChat/ViewModel/ChatCardAnswers.h"
#include "SorvelFeatureChat/ViewModel/ChatPhotos.h"
#include "support/CaseNames.h"
#include "support/Settle.h"

#include <atomic>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;

namespace chat_view_model_cards_tests {

namespace {

// The payload goes through the JSON decoder, so its raw fields are filled and revs() can read
// "rev" back. Only kind and rev vary. The fixed proposal id p1 and revision 3 are what the
// operation id test later expects in the decision that was sent; "rev" and "revision" are separate
// fields.
ChatMessagePayload card(int rev, const char* kind = "action_proposal")
{
    return json::decodeBytes<ChatMessagePayload>(
        QStringLiteral(R"({"kind":"%1","v":1,"proposalId":"p1","state":"open","rev":%2,"revision":3,"family":"f",)"
                       R"("op":"o","title":{"id":"t","text":"T"},"expiresAt":"x","lines":[],)"
                       R"("affects":{"areas":[],"setIds":[]}})")
            .arg(QString::fromUtf8(kind))
            .arg(rev)
            .toUtf8());
}

ChatMessage carrying(const QString& id, int rev, const QString& text)
{
    return {.id = id, .role = ChatRole::assistant, .text = text, .ui = card(rev)};
}

// The rev of the card each message carries ("-" for none), in order.
QString revs(const QList<ChatMessage>& messages)
{
    QStringList out;
    for (const ChatMessage& m : messages) {
        // A message without a card gets an empty AnyCodable, so both kinds of message take the
        // same path below. Two messages that carry rev 5 print as "m1=5 m2=5".
        const AnyCodable rev = m.ui ? m.ui->raw.value("rev") : AnyCodable();
        out << m.id + u'=' + (rev.asInteger() ? QString::number(*rev.asInteger()) : QStringLiteral("-"));
    }
    return out.join(u' ');
}

class ChatDecisionTest : public ChatModelFixture {
protected:
    void open()
    {
        // Set before load, which is what fetches the list. The rev 1 card on m1 is the baseline
        // for the cases: a result of "m1=1" means that the tap left the card alone.
        repository->onList = [] { return QList<ChatMessage>{carrying("m1", 1, "Move it?")}; };
        make(ChatScope::subject("s1", "Biology"), {.conversationId = QStringLiteral("t1")});
        run([&](auto done) { model->load(done); });
    }

    // Taps and waits; the answer, or nothing when the tap failed.
    std::optional<ChatActionTapAnswer> tap(const QString& messageId, ChatActionTap tap = {"confirm"})
    {
        std::optional<ChatActionTapAnswer> answer;
        bool finished = false;
        // The proposal comes from a fresh rev 1 card, whatever card the conversation holds by now,
        // and the message is named by id alone. That lets a case tap a message that is not in the
        // list. Both callbacks set finished, so the wait ends on success and on failure; they
        // capture locals by reference, which is why the wait comes before the return.
        model->cards().decideAction(
            messageId, *ChatActionProposal::parse(card(1)), tap,
            [&](ChatActionTapAnswer a) {
                answer = a;
                finished = true;
            },
            [&](std::exception_ptr e) {
                error = e;
                finished = true;
            });
        EXPECT_TRUE(processEventsUntil([&] { return finished; }));
        return answer;
    }

    // Written by the failure callback and not cleared between taps, so it holds the latest
    // failure.
    std::exception_ptr error;
};

// One scripted decision and its outcome. An empty error or messageId means that the result has
// none.
struct DecisionCase {
    const char* name;
    const char* error;
    // A negative value still produces a card, but one of the kind "other" instead of an action
    // proposal.
    std::optional<int> cardRev;
    // A returned message under this id carrying rev 5.
    const char* messageId;
    const char* tappedId;
    ChatActionTapAnswer answer;
    const char* revs;
};

class ChatDecisions : public ChatDecisionTest, public ::testing::WithParamInterface<DecisionCase> {};

TEST_P(ChatDecisions, FoldTheAnswerIntoTheConversation)
{
    const DecisionCase& c = GetParam();
    repository->onDecide = [&](const ChatActionDecision&) {
        ChatActionDecisionResult result;
        // Dereferencing the string reads its first character, so an empty error gives status 200,
        // and any text gives 409 and is passed on in the result.
        result.status = *c.error ? 409 : 200;
        if (*c.error)
            result.error = QString::fromUtf8(c.error);
        if (c.cardRev)
            result.card = card(*c.cardRev, *c.cardRev < 0 ? "other" : "action_proposal");
        if (*c.messageId)
            result.message = carrying(QString::fromUtf8(c.messageId), 5, "Moved");
        return result;
    };
    open();
    // The answer and the stored cards are compared separately because they can move apart:
    // "choice_unavailable" answers pickOne while m1 stays at rev 1.
    EXPECT_EQ(tap(QString::fromUtf8(c.tappedId)), c.answer);
    EXPECT_EQ(revs(model->screenState().messages), QString::fromUtf8(c.revs));
}

// With the error "expired", the card decides the answer: a rev 4 card gives done and "m1=4", no
// card gives unavailable. A message returned as m2 with rev 5 is added to the list and its card
// also replaces the one on the tapped m1, hence "m1=5 m2=5". When the tapped message is gone there
// is nowhere to put the rev 4 card, so the answer is unavailable again.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChatDecisions,
    ::testing::Values(
        DecisionCase{"ChoiceRequiredStoresTheCard", "choice_required", 2, "", "m1", ChatActionTapAnswer::pickOne, "m1=2"},
        DecisionCase{"ChoiceUnavailableAsksAgain", "choice_unavailable", std::nullopt, "", "m1", ChatActionTapAnswer::pickOne,
                     "m1=1"},
        DecisionCase{"AnotherRefusalWithNothingIsUnavailable", "expired", std::nullopt, "", "m1",
                     ChatActionTapAnswer::unavailable, "m1=1"},
        DecisionCase{"AnotherRefusalWithACardIsDone", "expired", 4, "", "m1", ChatActionTapAnswer::done, "m1=4"},
        DecisionCase{"AMessageUnderANewIdLendsItsCard", "", std::nullopt, "m2", "m1", ChatActionTapAnswer::done,
                     "m1=5 m2=5"},
        DecisionCase{"ACardOfAnotherKindChangesNothing", "", -1, "", "m1", ChatActionTapAnswer::done, "m1=1"},
        DecisionCase{"NoErrorAndNothingIsDone", "", std::nullopt, "", "m1", ChatActionTapAnswer::done, "m1=1"},
        DecisionCase{"ACardOfAGoneMessageIsDropped", "expired", 4, "", "gone", ChatActionTapAnswer::unavailable, "m1=1"}),
    CaseName());

TEST_F(ChatDecisionTest, RepeatedTapsShareOneOperationIdAndAnotherDecisionGetsItsOwn)
{
    // The body only throws, so the return type is spelled out; deduction would make it void.
    repository->onDecide = [](const ChatActionDecision&) -> ChatActionDecisionResult {
        throw FakeTransportError(TransportErrorCode::timedOut);
    };
    open();
    EXPECT_FALSE(tap("m1"));
    EXPECT_TRUE(error);
    EXPECT_EQ(revs(model->screenState().messages), "m1=1") << "a failed tap changes nothing";
    tap("m1");
    tap("m1", {"cancel"});
    const auto decisions = repository->decisions();
    ASSERT_EQ(decisions.size(), 3u);
    // Decisions 0 and 1 are the two confirm taps and must share an id, even though the first one
    // failed. Decision 2 is the cancel on the same proposal, so the id depends on the chosen
    // action as well as on the proposal.
    EXPECT_EQ(decisions[0].clientOperationId, decisions[1].clientOperationId);
    EXPECT_NE(decisions[2].clientOperationId, decisions[0].clientOperationId);
    EXPECT_TRUE(decisions[0].clientOperationId.startsWith("caop_"));
    EXPECT_EQ(decisions[0].proposalId, "p1");
    EXPECT_EQ(decisions[0].revision, 3);
}

TEST_F(ChatDecisionTest, WithoutAThreadNothingIsSent)
{
    // No conversation id is given and open() is not called, so the chat has no thread. The tap
    // must fail before the repository is asked, which the empty decision list confirms.
    make();
    EXPECT_FALSE(tap("m1"));
    EXPECT_TRUE(isError<ChatThreadNotStarted>(error));
    EXPECT_TRUE(repository->decisions().empty());
}

// ---- photos ----

QByteArray png(int size = 16, char fill = 'a')
{
    // The eight bytes of the PNG signature. The fill after them brings the array to the requested
    // size, so the default 16 leaves eight fill characters.
    QByteArray bytes("\x89PNG\r\n\x1a\n");
    // A size below eight would make the fill length negative; the maximum with 0 then leaves the
    // bare signature.
    bytes.append(QByteArray(std::max(0, size - int(bytes.size())), fill));
    return bytes;
}

// Photos made without explicit data all hold the same bytes, and so get the same hash from the
// fake upload below.
ChatImageSelection photo(const QString& name, QByteArray data = png())
{
    return {std::move(data), name, QStringLiteral("image/png")};
}

ChatAttachment image(const QString& hash, const QString& label)
{
    return {ChatAttachment::Image{hash, label}};
}

class ChatPhotoTest : public ChatModelFixture {
protected:
    void SetUp() override
    {
        // The hash is the bytes' last character, so equal bytes give equal hashes.
        repository->onUpload = [](const QByteArray& data, const QString& name) -> ChatImageUpload {
            // The file name picks the outcome: "broken.png" fails, "plain.png" gets a plain http
            // address, and other names get an https one.
            if (name == u"broken.png")
                throw SorvelError::network();
            const QString hash = QStringLiteral("hash-") + QChar::fromLatin1(data.back());
            return {hash, "path", name == u"plain.png" ? "http://cdn.example.com/" + hash : "https://cdn.example.com/" + hash};
        };
    }
    void add(const QList<ChatImageSelection>& selections)
    {
        run([&](auto done) { model->photos().addImages(selections, done); });
    }
};

TEST_F(ChatPhotoTest, AFailingMiddleUploadLeavesTheOthersAttached)
{
    make();
    add({photo("one.png", png(16, '1')), photo("broken.png"), photo("three.png", png(16, '3'))});
    // The failed second upload must not stop the third, and the survivors keep the order in which
    // they were picked. The error sentence stays for the user while the uploading flag is down
    // again.
    EXPECT_EQ(model->screenState().attachments,
              (QList<ChatAttachment>{image("hash-1", "one.png"), image("hash-3", "three.png")}));
    EXPECT_EQ(model->photos().imageUploadError(), "Network request failed. Please try again.");
    EXPECT_FALSE(model->photos().isUploadingImages());
}

TEST_F(ChatPhotoTest, EqualBytesGiveOneAttachmentAndOnlyHttpsIsKept)
{
    make();
    add({photo("a.png"), photo("b.png"), photo("plain.png", png(16, 'z'))});
    EXPECT_EQ(repository->uploads().size(), 3u);
    // All three photos are uploaded, but a.png and b.png have equal bytes and both come back as
    // hash-a, so the second adds nothing and the first label stays. The photo with the http
    // address is still attached; only its URL is not kept.
    EXPECT_EQ(model->screenState().attachments, (QList<ChatAttachment>{image("hash-a", "a.png"), image("hash-z", "plain.png")}));
    EXPECT_EQ(model->photos().imageURL(image("hash-a", "")), QUrl("https://cdn.example.com/hash-a"));
    EXPECT_FALSE(model->photos().imageURL(image("hash-z", ""))) << "plain http from another host";
    // A PDF with the same hash as a known photo has no image URL, so the hash alone is not enough
    // for a match.
    EXPECT_FALSE(model->photos().imageURL(ChatAttachment{ChatAttachment::Pdf{"hash-a", "Book"}}));
    EXPECT_FALSE(model->photos().imageUploadError());
}

TEST_F(ChatPhotoTest, TheLimitCountsPhotosOnly)
{
    struct Case {
        int photosBefore;
        int picked;
        int uploaded;
        bool limitSentence;
    };
    // The limit is six photos. With 4 attached and 3 picked, two are uploaded, the third is left
    // out and the sentence appears. With 5 attached, one more fills the last place without a
    // sentence. The PDF put first in each round would shift these numbers if it were counted.
    for (const Case c : {Case{6, 1, 0, true}, Case{4, 3, 2, true}, Case{5, 1, 1, false}}) {
        SCOPED_TRACE(c.photosBefore);
        make();
        QList<ChatAttachment> before{ChatAttachment{ChatAttachment::Pdf{"h", "Book"}}};
        for (int i = 0; i < c.photosBefore; ++i)
            before << image(QStringLiteral("old-%1").arg(i), "x");
        model->setAttachments(before);
        EXPECT_EQ(model->photos().canAttachMoreImages(), c.photosBefore < 6);
        // The model is made anew each round but the repository is shared, so uploads are counted
        // as a difference.
        const auto uploadsBefore = repository->uploads().size();
        QList<ChatImageSelection> picked;
        // A different fill character for each photo gives different hashes; equal ones would be
        // merged and spoil the count.
        for (int i = 0; i < c.picked; ++i)
            picked << photo(QStringLiteral("new%1.png").arg(i), png(16, char('a' + i)));
        add(picked);
        EXPECT_EQ(int(repository->uploads().size() - uploadsBefore), c.uploaded);
        EXPECT_EQ(model->screenState().attachments.size(), before.size() + c.uploaded);
        EXPECT_EQ(model->photos().imageUploadError() == "You can attach up to 6 images per message.", c.limitSentence);
    }
}

TEST_F(ChatPhotoTest, TwoQuickLoadsOfOneURLMakeOneCall)
{
    // The gate holds the first lookup open, so the second request arrives while the first is still
    // running.
    Gate& resolving = newGate();
    repository->onImageURL = [&](const QString& hash) {
        resolving.wait();
        return "https://cdn.example.com/" + hash;
    };
    make(ChatScope::all());
    model->photos().loadImageURL("h1");
    model->photos().loadImageURL("h1");
    ASSERT_TRUE(resolving.waitForCaller());
    resolving.open();
    ASSERT_TRUE(processEventsUntil([&] { return model->photos().imageURLByHash().contains("h1"); }));
    // By now the URL is kept, so this third request must not reach the repository either.
    model->photos().loadImageURL("h1");
    EXPECT_EQ(repository->calls().filter("imageURL"), QStringList{"imageURL  h1"}) << "the empty set id of an all-subjects chat";
}

TEST_F(ChatPhotoTest, AnUnsafeOrFailedURLIsNotKeptAndIsAskedAgain)
{
    // Atomic because the handler runs off the test's thread while the waits below read the
    // counter. The first call fails and later ones return a plain http address, so neither result
    // may be kept.
    std::atomic<int> calls = 0;
    repository->onImageURL = [&](const QString&) -> QString {
        if (calls++ == 0)
            throw SorvelError::network();
        return "http://cdn.example.com/x";
    };
    make();
    model->photos().loadImageURL("h1");
    // The counter rises as the handler is entered, before its result is back in the model.
    // Settling first keeps the second load from being taken for a duplicate of one still in
    // flight.
    ASSERT_TRUE(processEventsUntil([&] { return calls == 1; }));
    settleOrFail();
    model->photos().loadImageURL("h1");
    ASSERT_TRUE(processEventsUntil([&] { return calls == 2; }));
    settleOrFail();
    EXPECT_TRUE(model->photos().imageURLByHash().isEmpty());
}

} // namespace

}  // namespace chat_view_model_cards_tests
