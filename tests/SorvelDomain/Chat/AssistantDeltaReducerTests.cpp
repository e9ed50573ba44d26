/*
 * Checks how numbered text pieces of an assistant reply are folded into a placeholder message in a
 * chat. Each run has a cursor with its last accepted sequence number; a piece must be exactly one
 * higher, a gap marks the run as lost, and at most 64 runs are remembered. The reducer returns a
 * changed copy of the message list or nothing, and the caller has to keep that copy for the next
 * call. Fixed scenarios come first, then a random comparison of the reducer with a simple model of
 * the same rules.
 */
#include "SorvelDomain/Chat/AssistantDeltaReducer.h"
#include "SorvelDomain/Foundation/Json.h"

#include "../Plan/RoundTrip.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

using namespace sorvel;

namespace {

const QString ellipsis(QChar(0x2026));

// Matches the placeholder rule twice over: it is pending, and it has a tmp_ id with the ellipsis
// as text.
ChatMessage placeholder(QString id = "tmp_1")
{
    return {.id = std::move(id), .role = ChatRole::assistant, .text = ellipsis, .pending = true};
}

ChatMessage userMessage(QString id = "u1")
{
    return {.id = std::move(id), .role = ChatRole::user, .text = "question"};
}

// The thread is the same for every piece, so in these tests runs are told apart by runId alone.
AssistantDeltaEvent piece(const QString& run, qint64 seq, const QString& text, bool reset = false)
{
    return {.threadId = "t", .runId = run, .seq = seq, .text = text, .reset = reset};
}

// Applies and keeps the list when it changed.
struct Conversation {
    AssistantDeltaReducer reducer;
    QList<ChatMessage> messages{userMessage(), placeholder()};

    // A false result means that the messages stayed as they were, not that the reducer did: a gap,
    // or a piece with no placeholder to write to, still moves the cursor.
    bool apply(const AssistantDeltaEvent& event)
    {
        auto changed = reducer.applyDelta(event, messages);
        if (changed)
            messages = *changed;
        return changed.has_value();
    }
    const ChatMessage& last() const { return messages.last(); }
};

} // namespace

TEST(AssistantDeltaEvent, Json)
{
    // Each pair is an input and either its re-encoded form or the key at which decoding fails. A
    // null userMessageId is left out on output, reset is required, and seq must be a whole number.
    sorvel::testing::expectRoundTrips<AssistantDeltaEvent>({
        {R"({"threadId":"t","runId":"r","userMessageId":null,"seq":1,"text":"a","reset":false})",
         R"({"reset":false,"runId":"r","seq":1,"text":"a","threadId":"t"})"},
        {R"({"threadId":"t","runId":"r","seq":1,"text":"a"})", "fails at reset"},
        {R"({"threadId":"t","runId":"r","seq":1.5,"text":"a","reset":false})", "fails at seq"},
    });
}

TEST(AssistantDeltaReducer, FoldsPiecesInOrderIntoThePlaceholder)
{
    Conversation chat;
    for (auto [seq, text] : {std::pair{1, "A"}, {2, "B"}, {3, "C"}})
        EXPECT_TRUE(chat.apply(piece("r", seq, text)));
    // The first piece replaced the ellipsis because the message was not yet streaming; the later
    // two were appended.
    EXPECT_EQ(chat.last().text, "ABC");
    EXPECT_EQ(chat.last().pending, true);
    EXPECT_EQ(chat.last().streaming, true);
    EXPECT_EQ(chat.messages.first(), userMessage()) << "only the placeholder is written";

    EXPECT_FALSE(chat.apply(piece("r", 3, "C"))) << "a repeat";
    EXPECT_FALSE(chat.apply(piece("r", 2, "B"))) << "an older piece";
    EXPECT_FALSE(chat.apply(piece("r", 0, "x")));
    EXPECT_FALSE(chat.apply(piece("new", -1, "x")));
    EXPECT_FALSE(chat.reducer.cursors().contains("new")) << "non-positive pieces leave the cursors alone";

    // A reset empties the text; the next piece is then the whole text.
    EXPECT_TRUE(chat.apply(piece("r", 4, "ignored", true)));
    // The reset's own text is dropped, but its number counts: the cursor moves to 4, so 5 is the
    // next piece accepted. Since streaming is off again, that piece replaces the ellipsis instead
    // of following it.
    EXPECT_EQ(chat.last().text, ellipsis);
    EXPECT_EQ(chat.last().streaming, false);
    EXPECT_TRUE(chat.apply(piece("r", 5, "D")));
    EXPECT_EQ(chat.last().text, "D");

    // Piece 6 would be next in order after 5, so its refusal can come from nothing but the ended
    // run.
    chat.reducer.endRun("r");
    EXPECT_FALSE(chat.apply(piece("r", 6, "E")));
}

TEST(AssistantDeltaReducer, AGapLosesTheRun)
{
    Conversation chat;
    // An unknown run counts as having reached 0, so 2 is already a gap. The run is then lost for
    // good while it is remembered: neither the missing piece 1 nor the later piece 3 brings it
    // back.
    EXPECT_FALSE(chat.apply(piece("r", 2, "B")));
    EXPECT_FALSE(chat.apply(piece("r", 1, "A")));
    EXPECT_FALSE(chat.apply(piece("r", 3, "C")));
    EXPECT_EQ(chat.last(), placeholder());

    // An empty first piece leaves the ellipsis and no streaming.
    EXPECT_TRUE(chat.apply(piece("s", 1, "")));
    EXPECT_EQ(chat.last().text, ellipsis);
    EXPECT_EQ(chat.last().streaming, false);
}

TEST(AssistantDeltaReducer, PiecesWithoutAPlaceholderAreConsumed)
{
    Conversation chat;
    chat.messages = {userMessage(), {.id = "a1", .role = ChatRole::assistant, .text = "done", .pending = false}};
    // The text has nowhere to go, yet the cursor moves to 1. Without that, piece 2 below would
    // look like a gap and lose the run.
    EXPECT_FALSE(chat.apply(piece("r", 1, "lost")));
    chat.messages.append(placeholder("tmp_2"));
    EXPECT_TRUE(chat.apply(piece("r", 2, "B")));
    // Piece 1 is not replayed into the placeholder that arrived later.
    EXPECT_EQ(chat.last().text, "B");

    // A pending message that is not streaming has its text replaced, not extended.
    chat.messages.append({.id = "a2", .role = ChatRole::assistant, .text = "Note", .pending = true});
    EXPECT_TRUE(chat.apply(piece("q", 1, "X")));
    // The earlier tmp_2 message is still pending too, so this also shows that the last matching
    // message is the one written.
    EXPECT_EQ(chat.last().text, "X");

    // A placeholder must come from the assistant and be either pending, whatever its id, or a tmp_
    // message whose text is still the ellipsis.
    struct Case {
        ChatMessage message;
        bool isPlaceholder;
    } cases[] = {
        {{.id = "tmp_3", .role = ChatRole::assistant, .text = "Thinking"}, false},
        {{.id = "tmp_3", .role = ChatRole::assistant, .text = ellipsis}, true},
        {{.id = "tmp_3", .role = ChatRole::user, .text = ellipsis, .pending = true}, false},
        {{.id = "a", .role = ChatRole::assistant, .text = "x", .pending = true}, true},
        {{.id = "a", .role = ChatRole::assistant, .text = ellipsis, .pending = false}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.message.isAssistantPlaceholder(), c.isPlaceholder) << c.message.id.toStdString();
}

TEST(AssistantDeltaReducer, ForgetsTheLeastRecentlyUpdatedRunPast64)
{
    Conversation chat;
    for (int run = 0; run < 65; ++run)
        chat.apply(piece(QString::number(run), 1, "x"));
    // Runs 0 to 64 make 65 updates, and run 0 has the oldest one, so the last insertion pushes it
    // out.
    EXPECT_FALSE(chat.reducer.cursors().contains("0"));
    EXPECT_EQ(chat.reducer.cursors().size(), 64);
    EXPECT_TRUE(chat.apply(piece("0", 1, "again"))) << "a forgotten run starts over";
}

namespace {

// The reducer's rules written the plain way: every run with the tick of its last update, the
// oldest dropped past 64; the placeholder found by a forward scan keeping the last match.
struct Model {
    struct Run {
        long tick;
        std::optional<qint64> last; // nothing: lost
    };
    std::map<QString, Run> runs;
    long tick = 0;

    // Lost runs pass through here as well, so they take up one of the 64 places and can be dropped
    // like the others.
    void touch(const QString& run, std::optional<qint64> last)
    {
        // The tick grows on each call, so no two runs share one and the oldest is unambiguous. The
        // run just touched has the highest tick and cannot be the one erased.
        runs[run] = {++tick, last};
        if (runs.size() > 64) {
            auto oldest = runs.begin();
            for (auto it = runs.begin(); it != runs.end(); ++it)
                if (it->second.tick < oldest->second.tick)
                    oldest = it;
            runs.erase(oldest);
        }
    }

    // The list is taken by value, so edits reach the caller only through the returned copy.
    // Refused repeats and pieces of lost runs return before touch and therefore do not make a run
    // look recent.
    std::optional<QList<ChatMessage>> apply(const AssistantDeltaEvent& e, QList<ChatMessage> messages)
    {
        if (e.seq < 1)
            return std::nullopt;
        const auto found = runs.find(e.runId);
        const bool known = found != runs.end();
        if (known && !found->second.last)
            return std::nullopt;
        const qint64 last = known ? *found->second.last : 0;
        if (e.seq <= last)
            return std::nullopt;
        // With last at 3, piece 4 is accepted, while 5 is a gap and stores an empty cursor.
        if (e.seq > last + 1) {
            touch(e.runId, std::nullopt);
            return std::nullopt;
        }
        // This comes before the placeholder search, so that a piece counts as consumed even when
        // no message can take it.
        touch(e.runId, e.seq);
        int target = -1;
        for (int i = 0; i < messages.size(); ++i) {
            const ChatMessage& m = messages[i];
            if (m.role == ChatRole::assistant && (m.pending.value_or(false) || (m.id.left(4) == "tmp_" && m.text == ellipsis)))
                target = i;
        }
        if (target < 0)
            return std::nullopt;
        ChatMessage& m = messages[target];
        // If the message is streaming "AB", piece "C" gives "ABC"; if it is not streaming, the
        // result is "C". The old streaming flag must be read here, before the next line overwrites
        // it.
        QString text = e.reset ? QString() : (m.streaming.value_or(false) ? m.text : QString()) + e.text;
        m.streaming = !text.isEmpty();
        // Empty text shows the ellipsis with streaming off, so a later piece cannot be appended to
        // the ellipsis itself.
        m.text = text.isEmpty() ? ellipsis : text;
        m.pending = true;
        return messages;
    }
};

} // namespace

TEST(AssistantDeltaReducer, AgreesWithAPlainModelOnRandomStreams)
{
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 random(seed);
        // Gives 0 to n - 1. A plain remainder keeps the sequence for a seed the same across
        // standard libraries, which a standard distribution would not promise.
        auto below = [&](int n) { return int(random() % unsigned(n)); };
        AssistantDeltaReducer reducer;
        Model model;
        QList<ChatMessage> messages{userMessage(), placeholder()};
        std::map<QString, qint64> next; // the piece each run would send next
        for (int step = 0; step < 600; ++step) {
            SCOPED_TRACE(QStringLiteral("seed %1 step %2").arg(seed).arg(step).toStdString());
            // Odd seeds draw from 90 runs, enough to pass the limit of 64 and force runs to be
            // forgotten; even seeds draw from 6, so that single runs grow long.
            const QString run = QStringLiteral("r%1").arg(below(seed % 2 ? 90 : 6));
            const int roll = below(100);
            if (roll < 4) {
                reducer.endRun(run);
                // Ending a run is modelled as losing it: the entry stays, counts as an update, and
                // is created if the run was unknown.
                model.touch(run, std::nullopt);
            } else if (roll < 8) {
                // The finished message replaces the placeholder; a new turn adds another.
                for (ChatMessage& m : messages)
                    m.pending = false, m.streaming = std::nullopt;
                messages.append(userMessage(QStringLiteral("u%1").arg(step)));
                // About one turn in three gets no new placeholder, which exercises pieces that are
                // consumed without being shown.
                if (below(3))
                    messages.append(placeholder(QStringLiteral("tmp_%1").arg(step)));
            } else {
                // A reference into the map, so the increment below is remembered. Repeats and gaps
                // leave it alone: with 5 expected, they send 4 or 3, or 6 to 8.
                qint64& expected = next.try_emplace(run, 1).first->second;
                qint64 seq = expected;
                if (roll < 14)
                    seq = expected - 1 - below(2); // a repeat, an older piece, or 0
                else if (roll < 18)
                    seq = expected + 1 + below(3); // a gap
                else
                    ++expected;
                // The text carries its own number, so a dropped, doubled or misplaced piece shows
                // in the message.
                const AssistantDeltaEvent event = piece(run, seq, QStringLiteral("<%1>").arg(seq), below(20) == 0);
                const auto got = reducer.applyDelta(event, messages);
                const auto want = model.apply(event, messages);
                ASSERT_EQ(got, want);
                if (got)
                    messages = *got;
            }
            ASSERT_EQ(reducer.cursors().size(), qsizetype(model.runs.size()));
            // The order list must be as long as the cursor map; a stale or doubled entry would
            // break this. Equal sizes plus the loop below also prove that both sides remember the
            // same runs.
            ASSERT_EQ(reducer.order().size(), reducer.cursors().size());
            for (const auto& [id, state] : model.runs) {
                ASSERT_TRUE(reducer.cursors().contains(id)) << id.toStdString();
                ASSERT_EQ(reducer.cursors().value(id).sequence, state.last) << id.toStdString();
            }
        }
    }
}
