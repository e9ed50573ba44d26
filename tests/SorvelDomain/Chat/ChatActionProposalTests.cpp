/*
 * Checks how a chat message payload is read as an action proposal, a card offering a change the
 * user can accept. Tests start from one small valid JSON text, add, replace or remove single keys,
 * decode it to a payload and parse that. Parsing gives either a whole proposal or nothing,
 * although some optional parts fall back to a default when malformed. The number tests skip the
 * JSON text and feed decoded values straight to decodeFields, and the last test compares the
 * revisions of two payloads.
 */
#include "SorvelDomain/Chat/ChatActionProposal.h"
#include "SorvelDomain/Foundation/Json.h"

#include "../Plan/RoundTrip.h"

#include <QTimeZone>
#include <gtest/gtest.h>

#include <functional>

using namespace sorvel;
using Proposal = ChatActionProposal;

namespace {

ChatMessagePayload payload(const QByteArray& text)
{
    return json::decodeBytes<ChatMessagePayload>(text);
}

// Enough for a valid proposal, so that each case can be judged by its one change. The key "x"
// stands for data the parser does not know.
const QByteArray base = R"({"kind":"action_proposal","v":1,"proposalId":"p","state":"open","rev":3,"revision":2,)"
                        R"("family":"library","op":"folder_create","title":{"id":"t","text":"Make a folder"},)"
                        R"("expiresAt":"2026-01-02T03:04:05Z","lines":[{"id":"l","text":"Body","tone":"muted"}],)"
                        R"("affects":{"areas":["plan"],"setIds":["s1"]},"x":[1]})";

// Extra keys go in first and the removal comes last. With an empty extra and nothing removed, the
// base is parsed as it stands.
std::optional<Proposal> read(const QByteArray& extra, const char* removed = nullptr)
{
    QByteArray json = extra.isEmpty() ? base : sorvel::testing::withKeys(base, extra);
    if (removed)
        json = sorvel::testing::withoutKey(json, removed);
    return Proposal::parse(payload(json));
}

// The same instant as expiresAt in the base and as undo.until below.
const QDateTime at(QDate(2026, 1, 2), QTime(3, 4, 5), QTimeZone::utc());

} // namespace

TEST(ChatActionProposalParse, ReadsEveryField)
{
    const auto full = read(
        R"("choices":{"required":true,"prompt":{"id":"c","text":"Pick"},"options":[)"
        R"({"id":"a","label":{"id":"a","text":"A"},"available":true},)"
        R"({"id":"b","label":{"id":"b","text":"B"},"available":false,"reason":{"id":"r","text":"R"},"detail":{"id":"d","text":"D"}}]},)"
        R"("choice":"a","irreversible":true,"changed":false,"retryAt":"2026-01-02T03:04:05.5Z","locale":"de",)"
        R"("undo":{"available":true,"until":"2026-01-02T03:04:05Z","refusal":{"id":"u","text":"No","code":"late"},)"
        R"("warning":{"id":"w","text":"W"},"note":{"id":"n","text":"N"}},"receipt":{"id":"rc","text":"Done"},)"
        R"("error":{"code":"boom","text":"Failed"},"items":{"total":5,"shown":[{"label":"i","sub":"s"}]},)"
        R"("progress":{"done":1,"total":3,"step":{"id":"s","text":"Step"}})");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->raw.value("x"), AnyCodable::array({AnyCodable::integer(1)})) << "unknown keys are kept in raw";
    EXPECT_EQ(full->title, (Proposal::Copy{"t", "Make a folder"}));
    EXPECT_EQ(full->lines, (QList<Proposal::Line>{{{"l", "Body"}, "muted"}}));
    EXPECT_EQ(full->choices->options.size(), 2);
    // The members are in the order id, label, detail, available, reason, which differs from the
    // order of the keys in the JSON above.
    EXPECT_EQ(full->choices->options[1],
              (Proposal::Option{"b", {"b", "B"}, Proposal::Copy{"d", "D"}, false, Proposal::Copy{"r", "R"}}));
    // The refusal's code is lifted out of its JSON object and stored beside the refusal text,
    // which is why "late" stands on its own here.
    EXPECT_EQ(full->undo, (Proposal::Undo{true, at, Proposal::Copy{"u", "No"}, "late", Proposal::Copy{"w", "W"},
                                          Proposal::Copy{"n", "N"}}));
    EXPECT_EQ(full->error, (Proposal::Failure{"boom", "Failed"}));
    EXPECT_EQ(full->items, (QList<Proposal::Item>{{"i", "s"}}));
    // The total is read from the payload and is not the number of shown items, of which there is
    // one.
    EXPECT_EQ(full->itemsTotal, 5);
    EXPECT_EQ(full->progress, (Proposal::Progress{1, 3, Proposal::Copy{"s", "Step"}}));
    // Fractions of a second survive: .5 becomes 500 milliseconds.
    EXPECT_EQ(full->retryAt, at.addMSecs(500));
    EXPECT_EQ(full->expiresAt, at);
    EXPECT_EQ(full->locale, "de");
    EXPECT_TRUE(full->irreversible);
    EXPECT_NE(*full, *read("")) << "proposals compare their whole payload";
}

TEST(ChatActionProposalParse, AllOrNothing)
{
    using Check = std::function<bool(const Proposal&)>;
    // Each row changes or removes one key. An empty check means the whole proposal must be
    // refused; otherwise the check looks at what the parser made of the odd value.
    struct Case {
        QByteArray change;
        const char* removed;
        Check accepted; // empty: no proposal
    } cases[] = {
        {R"("kind":"choices")", nullptr, {}},
        {R"("v":2)", nullptr, {}},
        {R"("v":"1")", nullptr, {}},
        {"", "v", {}},
        {R"("rev":"3")", nullptr, {}},
        {"", "rev", {}},
        {"", "revision", {}},
        {R"("proposalId":"")", nullptr, {}},
        {R"("state":"pending")", nullptr, {}},
        {"", "op", {}},
        {"", "expiresAt", {}},
        {R"("expiresAt":"soon")", nullptr, [](const Proposal& p) { return !p.expiresAt; }},
        {R"("lines":[])", nullptr, [](const Proposal& p) { return p.lines.isEmpty(); }},
        {R"("lines":[{"id":"l"}])", nullptr, {}},
        {R"("lines":[{"id":"l","text":"t","tone":"caution"},{"id":"m","text":"u","tone":3}])", nullptr,
         [](const Proposal& p) { return p.lines.size() == 2 && !p.lines[0].tone && !p.lines[1].tone; }},
        {R"("affects":{"areas":["plan","cards","plan","other"],"setIds":["b","a","b"]})", nullptr,
         [](const Proposal& p) {
             // Areas lose duplicates and the unknown "other" and come out as cards, plan. Set ids
             // are passed through untouched, with order and duplicates kept.
             return p.areas == QList<QString>{"cards", "plan"} && p.setIds == QList<QString>{"b", "a", "b"};
         }},
        {R"("affects":{"areas":["plan",1],"setIds":[]})", nullptr, {}},
        {R"("affects":{"areas":[]})", nullptr, {}},
        {R"("choices":{"required":true,"prompt":{"id":"c","text":"P"},"options":[{"id":"a","label":{"id":"a","text":"A"}}]})",
         nullptr, {}},
        {R"("choices":null)", nullptr, {}},
        {R"("irreversible":"true")", nullptr, {}},
        {"", "irreversible", [](const Proposal& p) { return !p.irreversible && !p.changed; }},
        {R"("undo":{"available":true})", nullptr,
         [](const Proposal& p) { return p.undo == Proposal::Undo{.available = true}; }},
        {R"("undo":{"available":true,"until":"later"})", nullptr, [](const Proposal& p) { return p.undo && !p.undo->until; }},
        {R"("undo":{"available":true,"refusal":{"id":"r","text":"No"}})", nullptr, {}},
        {R"("error":{"id":"e","text":"x"})", nullptr, {}},
        {R"("receipt":"done")", nullptr, {}},
        {R"("items":{"total":5})", nullptr, [](const Proposal& p) { return p.items.isEmpty() && p.itemsTotal == 0; }},
        {R"("items":{"total":2,"shown":[{"label":"a"},{"sub":"b"}]})", nullptr,
         [](const Proposal& p) { return p.items.isEmpty() && p.itemsTotal == 0; }},
        {R"("items":7)", nullptr, [](const Proposal& p) { return p.itemsTotal == 0; }},
        {R"("progress":{"done":1,"total":3,"step":"x"})", nullptr, [](const Proposal& p) { return !p.progress; }},
        {R"("progress":{"done":1,"total":3})", nullptr, [](const Proposal& p) { return p.progress == Proposal::Progress{1, 3}; }},
        {"", "locale", [](const Proposal& p) { return p.locale == "en"; }},
        {R"("locale":7)", nullptr, [](const Proposal& p) { return p.locale == "en"; }},
    };
    // The rows show two degrees of strictness. A malformed error, receipt, choices or irreversible
    // refuses the proposal, while malformed items, progress or locale give an empty list, nothing,
    // or "en". The expiresAt key must be present, but an unreadable date in it just leaves the
    // time unset. One bad entry in items drops the whole list and sets the total to 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change.toStdString() + (c.removed ? std::string(" without ") + c.removed : std::string()));
        const auto proposal = read(c.change, c.removed);
        // An assertion and not an expectation, so a mismatch stops here before an empty check
        // could be called.
        ASSERT_EQ(proposal.has_value(), bool(c.accepted));
        if (proposal) {
            EXPECT_TRUE(c.accepted(*proposal));
        }
    }
    // These nine states are accepted and kept as plain text; "pending" in the table above is
    // refused.
    for (const char* state : {"open", "applying", "applied", "failed", "cancelled", "expired", "superseded", "undoing", "undone"})
        EXPECT_EQ(read(QByteArray(R"("state":")") + state + '"')->state, state);
    EXPECT_FALSE(Proposal::parse(std::nullopt));
}

TEST(ChatActionProposalParse, WholeNumbers)
{
    // Payload values as decoded: a double is a number case even when it is whole.
    struct Case {
        const char* key;
        AnyCodable value;
        // This is the expected rev even in rows that change v, where it stays at the base value of
        // 3.
        std::optional<qint64> read; // nothing: no proposal
    } cases[] = {
        {"v", AnyCodable::integer(1), 3},
        {"v", AnyCodable::number(1.0), 3},
        {"v", AnyCodable::integer(2), std::nullopt},
        {"v", AnyCodable::null(), std::nullopt},
        {"rev", AnyCodable::number(3.0), 3},
        {"rev", AnyCodable::number(3.5), std::nullopt},
        {"rev", AnyCodable::number(1e15), std::nullopt},
        {"rev", AnyCodable::number(-1e15), std::nullopt},
        {"rev", AnyCodable::number(999999999999999.0), 999999999999999},
        {"rev", AnyCodable::integer(1000000000000000), 1000000000000000},
    };
    // The values are put into the decoded object directly, because this fixes whether a number is
    // held as an integer or as a double, which JSON text would leave to the decoder.
    const AnyCodable::Object raw = payload(base).raw;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.value.jsonString().value_or("?").toStdString());
        // A fresh copy for each row, so that one replaced key does not carry over into the next.
        AnyCodable::Object object = raw;
        object.insert(c.key, c.value);
        const auto proposal = Proposal::decodeFields(object);
        // A double is accepted if it is whole and its size is below 1e15: 3.0 reads as 3, 3.5 is
        // refused, and 999999999999999.0 passes where 1e15 and -1e15 do not. The limit does not
        // apply to integers, so 1000000000000000 is read as it is.
        ASSERT_EQ(proposal.has_value(), c.read.has_value());
        if (proposal) {
            EXPECT_EQ(proposal->rev, *c.read);
        }
    }
}

TEST(ChatActionProposalParse, OlderRevision)
{
    // Builds a payload with just kind and rev, far too little for a proposal, so the comparison
    // must work on the raw payload. The rev is pasted in as JSON text, which lets the last case
    // pass a quoted "3".
    auto card = [](const char* rev, const char* kind = "action_proposal") {
        return std::optional(payload(QByteArray(R"({"kind":")") + kind + R"(","rev":)" + rev + "}"));
    };
    // The first card is older if its rev is strictly lower: 2 against 3 is, 3 against 3 is not.
    EXPECT_TRUE(Proposal::isOlderRevision(card("2"), card("3")));
    EXPECT_FALSE(Proposal::isOlderRevision(card("3"), card("3")));
    EXPECT_FALSE(Proposal::isOlderRevision(card("4"), card("3")));
    // Without two comparable cards the answer is false: a missing side, another kind, or a rev
    // that is a string cannot mark a card as outdated.
    EXPECT_FALSE(Proposal::isOlderRevision(card("2"), std::nullopt));
    EXPECT_FALSE(Proposal::isOlderRevision(std::nullopt, card("3")));
    EXPECT_FALSE(Proposal::isOlderRevision(card("2", "choices"), card("3")));
    EXPECT_FALSE(Proposal::isOlderRevision(card("2"), card(R"("3")")));
}
