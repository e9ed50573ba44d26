/*
 * Feeds hand-written JSON to the library reply types and checks which faults they absorb and which
 * end in a DecodingError. Each body goes through read, which decodes it directly, with no server
 * or clock in between. One valid card text and one over-deep value are spliced into larger bodies,
 * so a row can differ from a good one in a single respect. Lists are mostly forgiving item by
 * item, while a folder or refusal decoded on its own is strict.
 */
#include "ApiTestSupport.h"

#include "SorvelData/Wire/LibraryDTOs.h"

using namespace sorvel;
using namespace sorvel::testing;

namespace library_d_t_o_tests {

namespace {

// Decodes the text as T with nothing caught on the way, so a DecodingError reaches the
// EXPECT_THROW and expectThrow checks as it was raised.
template <class T>
T read(const std::string& body)
{
    return json::decodeBytes<T>(QByteArray::fromStdString(body));
}

// The date is fixed to match the 2024-03-05 texts in the bodies, so callers give only the time of
// day, in UTC.
QDateTime utc(int hour, int minute, int second, int ms = 0)
{
    return QDateTime(QDate(2024, 3, 5), QTime(hour, minute, second, ms), QTimeZone::utc());
}

// A complete JSON object without a trailing comma, so it can follow "card": in any body. Tests
// read its state "applied" and proposalId "p1" back, so a change here must be carried into them.
const std::string card =
    R"({"kind":"action_proposal","v":1,"proposalId":"p1","state":"applied","rev":3,"revision":1,"family":"deck_move","op":"move",)"
    R"("title":{"id":"t","text":"Move"},"expiresAt":"2026-01-02T03:04:05Z","lines":[],"affects":{"areas":["cards"],"setIds":["a","b"]}})";

// A card payload nested deeper than free-form JSON is read.
std::string deepCard()
{
    // The brackets balance, so the text is well-formed JSON and nothing but its depth of 600 can
    // make a card drop out.
    return std::string(600, '[') + std::string(600, ']');
}

} // namespace

TEST(LibraryReplies, LibraryReadsForgivingly)
{
    // In the expected states the number after the folders is the depth, which is 3 when the reply
    // gives none or one below 1. In the second row only f2 and f3 survive: an empty id, a bare 3
    // and a missing name each drop their item, while an empty name is kept and the text order "2"
    // reads as 0. The flag "yes" counts as false.
    struct Case {
        const char* name;
        std::string body;
        LibraryState expected;
    } cases[] = {
        {"empty object", "{}", LibraryState::empty()},
        {"bad folders dropped, empty parent is the top level",
         R"({"folders":[{"id":"","name":"x","order":1},{"id":"f2","name":"B","parentId":"","order":"2"},3,
            {"id":"f3","name":""},{"id":"f4"}],"libraryHome":true,"bookMapPickers":"yes"})",
         {{{"f2", "B", std::nullopt, 0, std::nullopt}, {"f3", "", std::nullopt, 0, std::nullopt}}, 3, true, false, false}},
        {"folders not a list", R"({"folders":{"id":"f"},"maxDepth":5})", {{}, 5, false, false, false}},
        {"depth 0", R"({"maxDepth":0})", LibraryState::empty()},
        {"depth -1", R"({"maxDepth":-1})", LibraryState::empty()},
        {"depth text", R"({"maxDepth":"5"})", LibraryState::empty()},
        {"dates with and without fractions, or none",
         R"({"folders":[{"id":"a","name":"A","parentId":"p","order":-1.5,"createdAt":"2024-03-05T10:00:01.250Z"},
                        {"id":"b","name":"B","order":2,"createdAt":"2024-03-05T10:00:01Z"},
                        {"id":"c","name":"C","order":3,"createdAt":"yesterday"}]})",
         {{{"a", "A", "p", -1.5, utc(10, 0, 1, 250)}, {"b", "B", std::nullopt, 2, utc(10, 0, 1)},
           {"c", "C", std::nullopt, 3, std::nullopt}},
          3, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read<LibraryDTO>(c.body).state, c.expected);
    }
    // Leniency covers the members of an object only; a top-level array still throws.
    EXPECT_THROW(read<LibraryDTO>("[]"), DecodingError);
    // The same empty id that merely drops an item inside a list is an error when a folder is
    // decoded alone, and the coding path names the field at fault.
    const auto emptyId = expectThrow<DecodingError>([] { read<FolderDTO>(R"({"id":"","name":"x"})"); });
    EXPECT_EQ(emptyId.kind(), DecodingError::Kind::dataCorrupted);
    EXPECT_EQ(emptyId.codingPath(), "id");
}

TEST(LibraryReplies, WriteReplyNeverFails)
{
    // Unlike the library reply, even an array body gives an empty result here. Placements need an
    // order, and a folderId that is present must be text, so s2 and s3 go while s1 and s4 stay.
    // The folder is reduced to its id and needs no name.
    struct Case {
        const char* name;
        std::string body;
        LibraryWriteReply expected;
    } cases[] = {
        {"empty object", "{}", {}},
        {"not an object", "[1]", {}},
        {"folder without id", R"({"folder":{"name":"x"},"library":[]})", {}},
        {"strict placements, each on its own",
         R"({"placements":[{"setId":"s1","order":1},{"setId":"s2"},{"setId":"s3","folderId":5,"order":1},
                           {"setId":"s4","folderId":"f","order":2}],"folder":{"id":"f"},"library":{"maxDepth":2}})",
         {LibraryState{{}, 2, false, false, false}, "f", {{"s1", std::nullopt, 1}, {"s4", "f", 2}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read<WriteDTO>(c.body).reply, c.expected);
    }
}

TEST(LibraryReplies, CardsAndRefusals)
{
    EXPECT_EQ(read<MoveCardDTO>(R"({"card":)" + card + "}").card->state, "applied");
    // A missing card, an array body, a card of another kind and a card nested too deep all read as
    // no card, and none of them throws.
    EXPECT_FALSE(read<MoveCardDTO>("{}").card);
    EXPECT_FALSE(read<MoveCardDTO>("[]").card);
    EXPECT_FALSE(read<MoveCardDTO>(R"({"card":{"kind":"choices"}})").card);
    EXPECT_FALSE(read<MoveCardDTO>(R"({"card":{"a":)" + deepCard() + "}}").card);

    // An outcome of the wrong type is dropped without harming its neighbours. The card is taken
    // out of its "raw" wrapper and kept whatever its kind, whereas MoveCardDTO gives no card for
    // kind "choices".
    const auto decision = read<MoveDecisionDTO>(R"({"outcome":1,"error":"e","card":{"raw":{"kind":"x"}}})");
    EXPECT_FALSE(decision.outcome);
    EXPECT_EQ(decision.error, "e");
    EXPECT_EQ(decision.card, (ChatMessagePayload{{{"kind", AnyCodable::string("x")}}}));
    EXPECT_FALSE(read<MoveDecisionDTO>(R"({"card":{"a":)" + deepCard() + "}}").card);

    EXPECT_EQ(read<MoveRefusalDTO>(R"({"message":"m"})").message, "m");
    // A refusal is strict: an object without a message throws, and so does a bare string.
    EXPECT_THROW(read<MoveRefusalDTO>(R"({"error":1})"), DecodingError);
    EXPECT_THROW(read<MoveRefusalDTO>(R"("text")"), DecodingError);
}

TEST(LibraryReplies, UndoableRowsFailOnTheirOwn)
{
    // Puts a comma and the valid card after the given fields, so fields must be non-empty and must
    // not end in a comma.
    const auto row = [](const std::string& fields) { return "{" + fields + R"(,"card":)" + card + "}"; };
    // Shared by the first and the sixth row, so both carry proposal p1. Both are expected back,
    // which shows that rows are not merged by proposal id.
    const std::string ids = R"("proposalId":"p1","sourceSetId":"a","targetSetId":"b")";
    const std::string body = R"({"moves":[)" + row(ids + R"(,"kind":"file","fileHash":"h","undoUntil":"2024-03-05T10:00:01Z")")
        + "," + row(R"("proposalId":"","sourceSetId":"a","targetSetId":"b")")
        + "," + row(R"("proposalId":"p2","sourceSetId":"a")")
        + R"(,{"proposalId":"p3","sourceSetId":"a","targetSetId":"b","card":{"kind":"choices"}},)"
        + R"({"proposalId":"p4","sourceSetId":"a","targetSetId":"b","card":{"a":)" + deepCard() + "}},"
        + row(ids + R"(,"kind":"","fileHash":"","undoUntil":"soon")") + ",7]}";

    const auto moves = read<UndoableMovesDTO>(body).moves;
    // Stops the test on a wrong count, because moves[1] below would otherwise index past the end.
    ASSERT_EQ(moves.size(), 2);
    EXPECT_EQ(moves[0].kind, "file");
    EXPECT_EQ(moves[0].fileHash, "h");
    EXPECT_EQ(moves[0].undoUntil, utc(10, 0, 1));
    EXPECT_EQ(moves[0].card.proposalId, "p1");
    // An empty kind becomes "cards", and an empty hash or the unreadable date "soon" becomes
    // absent. These optional fields never cost the row itself.
    EXPECT_EQ(moves[1].kind, "cards");
    EXPECT_FALSE(moves[1].fileHash);
    EXPECT_FALSE(moves[1].undoUntil);

    EXPECT_TRUE(read<UndoableMovesDTO>("{}").moves.isEmpty());
    EXPECT_TRUE(read<UndoableMovesDTO>(R"({"moves":{}})").moves.isEmpty());
    EXPECT_TRUE(read<UndoableMovesDTO>("null").moves.isEmpty());
}

}  // namespace library_d_t_o_tests
