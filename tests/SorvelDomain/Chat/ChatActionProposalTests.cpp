#include "SorvelDomain/Chat/ChatActionProposal.h"
#include "SorvelDomain/Foundation/Json.h"

#include <gtest/gtest.h>

using namespace sorvel;

namespace {

ChatMessagePayload payload(const char* text)
{
    return ChatMessagePayload::fromJson(json::parseOrThrow(text));
}

} // namespace

TEST(ChatActionProposalParse, AllOrNothing)
{
    const QJsonObject base = json::parseOrThrow(
        R"({"kind":"action_proposal","v":1,"proposalId":"p","state":"open","rev":3,"revision":2,"family":"f","x":[1]})")
                                 .toObject();
    const auto parsed = ChatActionProposal::parse(ChatMessagePayload::fromJson(base));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, (ChatActionProposal{*AnyCodable::fromJson(base).asObject(), "p", "open", 3, 2, "f"}));
    EXPECT_FALSE(ChatActionProposal::parse(std::nullopt));

    // Payload values as decoded: a double is a number case even when it is whole.
    struct Case {
        const char* key;
        std::optional<AnyCodable> value; // nothing: the key is removed
        bool accepted;
    } cases[] = {
        {"kind", AnyCodable::string("choices"), false},
        {"v", AnyCodable::integer(2), false},
        {"v", AnyCodable::string("1"), false},
        {"v", AnyCodable::number(1.0), true},
        {"v", AnyCodable::null(), false},
        {"rev", AnyCodable::number(3.5), false},
        {"rev", AnyCodable::number(1e15), false},
        {"rev", AnyCodable::number(3.0), true},
        {"rev", AnyCodable::integer(1000000000000000), true},
        {"rev", AnyCodable::string("3"), false},
        {"revision", std::nullopt, false},
        {"proposalId", AnyCodable::string(""), false},
        {"state", AnyCodable::string("pending"), false},
        {"state", AnyCodable::string("superseded"), true},
        {"family", AnyCodable::integer(1), false},
    };
    const AnyCodable::Object raw = parsed->raw;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + (c.value ? c.value->jsonString().value_or("?").toStdString() : "(none)"));
        AnyCodable::Object object = raw;
        if (c.value)
            object.insert(c.key, *c.value);
        else
            object.remove(c.key);
        const auto proposal = ChatActionProposal::decodeFields(object);
        EXPECT_EQ(proposal.has_value(), c.accepted);
        if (proposal && QLatin1String(c.key) == "rev") {
            EXPECT_EQ(proposal->rev, c.value->asInteger() ? *c.value->asInteger() : 3);
        }
    }
}

TEST(ChatMessagePayloadJson, UnwrapsALoneRawObject)
{
    EXPECT_EQ(payload(R"({"raw":{"kind":"x"}})"), payload(R"({"kind":"x"})"));
    EXPECT_EQ(payload(R"({"raw":{"kind":"x"},"y":1})").raw.size(), 2);
    EXPECT_EQ(payload(R"({"raw":"x"})").raw.firstKey(), "raw");
    EXPECT_THROW(payload("[]"), DecodingError);
}
