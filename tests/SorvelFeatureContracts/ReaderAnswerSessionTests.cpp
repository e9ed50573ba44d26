/*
 * Drives an answer session through its public calls and checks both the state it ends in and the
 * signals around each write. The session holds a queue of waiting asks, a presentation, an
 * optional conversation id and a flag for answers; ask() fills the queue, takeNextAsk() empties it
 * from the front, and collapse() and reset() fold the presentation. Where signals matter, an
 * Observer is attached after the set-up writes, so that its two counters cover only the calls
 * under test.
 */
#include "SorvelFeatureContracts/Reader/ReaderAnswerSession.h"

#include <gtest/gtest.h>

using namespace sorvel;

namespace {

using Presentation = ReaderAnswerSession::Presentation;

// Counts the notifications and checks that each "about to change" comes before its change.
struct Observer {
    // Both connections capture this, so an Observer must not be copied or moved, and it is
    // declared after its session, with no session calls once it is gone.
    explicit Observer(ReaderAnswerSession& session)
    {
        QObject::connect(&session, &ReaderAnswerSession::aboutToChange, [this] {
            // Equal counters mean no write is open. A second announcement before the first one's
            // change would find before one ahead of after and fail here.
            EXPECT_EQ(before, after) << "a change announced twice";
            ++before;
        });
        QObject::connect(&session, &ReaderAnswerSession::changed, [this] { ++after; });
    }
    int before = 0;
    int after = 0;
};

} // namespace

TEST(ReaderAnswerSessionTest, StartsHiddenAndEmpty)
{
    const ReaderAnswerSession session;
    EXPECT_EQ(session.presentation(), Presentation::hidden);
    EXPECT_TRUE(session.asks().isEmpty());
    EXPECT_FALSE(session.hasAnswers());
    EXPECT_FALSE(session.conversationId());
    EXPECT_FALSE(session.isShowingAnswers());
    EXPECT_FALSE(session.isCapsuleWithAnswers());
}

TEST(ReaderAnswerSessionTest, CollapseFollowsTheStateTable)
{
    // From compact, a missing conversation id leaves everything as it is, even with answers and an
    // ask. An empty id counts as present, and with nothing to keep it folds to hidden. One waiting
    // ask is enough for the capsule without any answers.
    const struct {
        Presentation from;
        std::optional<QString> conversationId;
        bool hasAnswers;
        int waitingAsks;
        Presentation to;
    } cases[] = {
        {Presentation::compact, std::nullopt, true, 1, Presentation::compact},
        {Presentation::compact, "c", false, 0, Presentation::hidden},
        {Presentation::compact, "", false, 0, Presentation::hidden},
        {Presentation::compact, "c", false, 1, Presentation::capsule},
        {Presentation::expanded, "c", true, 0, Presentation::capsule},
        {Presentation::capsule, "c", false, 0, Presentation::capsule},
        {Presentation::hidden, "c", true, 1, Presentation::hidden},
    };
    for (const auto& c : cases) {
        ReaderAnswerSession session;
        // The asks come first because ask() writes the presentation too; set earlier, the row's
        // starting state would be overwritten.
        for (int i = 0; i < c.waitingAsks; ++i)
            session.ask("q", std::nullopt, false);
        session.setConversationId(c.conversationId);
        session.setHasAnswers(c.hasAnswers);
        session.setPresentation(c.from);
        Observer observer(session);
        session.collapse();
        EXPECT_EQ(session.presentation(), c.to);
        EXPECT_EQ(observer.before, c.from == c.to ? 0 : 1) << "one write when it folds, none otherwise";
        EXPECT_EQ(observer.after, observer.before);
    }
}

TEST(ReaderAnswerSessionTest, AsksLeaveInOrderWithOneNotificationPerWrite)
{
    ReaderAnswerSession session;
    session.setPresentation(Presentation::expanded);
    Observer observer(session);

    ChatAttachment attachment{ChatAttachment::PdfPages{.fileHash = "h", .startPage = 1, .endPage = 2, .label = "p"}};
    session.ask("first", attachment, true);
    session.ask("second", std::nullopt, false);
    EXPECT_EQ(observer.before, 4) << "each ask writes the queue, then the presentation";
    EXPECT_EQ(session.presentation(), Presentation::compact);
    ASSERT_EQ(session.asks().size(), 2);
    EXPECT_NE(session.asks()[0].id, session.asks()[1].id);

    const auto first = session.takeNextAsk();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->prompt, "first");
    EXPECT_EQ(first->attachment, attachment);
    EXPECT_TRUE(first->teach);
    EXPECT_EQ(session.takeNextAsk()->prompt, "second");
    // Two asks at two writes each gave 4; the two takes add one each. Taking an ask leaves the
    // presentation alone.
    EXPECT_EQ(observer.before, 6);
    EXPECT_FALSE(session.takeNextAsk());
    EXPECT_EQ(observer.before, 6) << "nothing taken, nothing written";
    EXPECT_EQ(session.presentation(), Presentation::compact);

    // Writes notify even when the value does not change.
    session.setHasAnswers(false);
    EXPECT_EQ(observer.before, 7);
    EXPECT_EQ(observer.after, 7);
}

TEST(ReaderAnswerSessionTest, ResetKeepsTheConversation)
{
    ReaderAnswerSession session;
    session.ask("a", std::nullopt, false);
    session.ask("b", std::nullopt, false);
    session.setConversationId(QString("c"));
    session.setHasAnswers(true);
    Observer observer(session);
    session.reset();
    EXPECT_TRUE(session.asks().isEmpty());
    EXPECT_EQ(session.presentation(), Presentation::hidden);
    EXPECT_EQ(session.conversationId(), "c");
    EXPECT_TRUE(session.hasAnswers());
    // One write empties the queue and one hides the presentation; the conversation id and the
    // answers flag are not written.
    EXPECT_EQ(observer.before, 2);
    session.reset();
    EXPECT_EQ(observer.before, 4) << "the empty queue is written again";
}

TEST(ReaderAnswerSessionTest, CapsuleWithAnswersAndAskEquality)
{
    ReaderAnswerSession session;
    session.setPresentation(Presentation::capsule);
    // The capsule alone is not enough: the answers flag must be set as well, and the same flag
    // counts as showing answers only once expanded.
    EXPECT_FALSE(session.isCapsuleWithAnswers());
    session.setHasAnswers(true);
    EXPECT_TRUE(session.isCapsuleWithAnswers());
    EXPECT_FALSE(session.isShowingAnswers());
    session.setPresentation(Presentation::expanded);
    EXPECT_FALSE(session.isCapsuleWithAnswers());
    EXPECT_TRUE(session.isShowingAnswers());

    using Ask = ReaderAnswerSession::Ask;
    const QUuid id = QUuid::createUuid();
    const Ask plain{id, "why?", std::nullopt, true};
    EXPECT_EQ(plain, (Ask{id, "why?", std::nullopt, true}));
    EXPECT_NE(plain, (Ask{id, "why?", ChatAttachment{ChatAttachment::Image{"h", "p"}}, true}));
    EXPECT_NE(plain, (Ask{QUuid::createUuid(), "why?", std::nullopt, true}));
    // One prompt holds a single accented letter, the other a plain e with a combining accent.
    // QString's own comparison goes by code units and would call them different, so the equality
    // of asks has to treat canonically equivalent text as the same.
    EXPECT_EQ((Ask{id, QString::fromUtf16(u"\u00e9?"), std::nullopt, false}),
              (Ask{id, QString::fromUtf16(u"e\u0301?"), std::nullopt, false}));
}
