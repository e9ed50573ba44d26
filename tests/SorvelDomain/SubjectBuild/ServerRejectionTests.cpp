/*
 * Covers the values exchanged when a subject is built on the server: a refusal turned into a
 * displayable error, the reply that names a created set, and the basis of a learning plan. A
 * refusal becomes a ServerRejectionError only when the status is at least 400 and the JSON body
 * holds a non-blank message string; otherwise there is no rejection.
 */
#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/SubjectBuild/ServerRejection.h"

#include <gtest/gtest.h>

using namespace sorvel;

namespace {

// Stands in for a transport error, so the overload taking an HTTPResponseProviding can be fed the
// same status and body as the direct one.
struct FakeHTTPError : HTTPResponseProviding {
    std::optional<qint64> status;
    std::optional<QByteArray> body;
    std::optional<qint64> httpStatusCode() const override { return status; }
    std::optional<QByteArray> httpResponseBody() const override { return body; }
};

} // namespace

TEST(ServerRejectionError, MappingFromARefusal)
{
    // The message is trimmed before it is tested for blankness, so " \n " yields nothing. Status
    // 399 is refused and 400 accepted, which fixes the boundary.
    struct Case {
        const char* name;
        std::optional<qint64> status;
        std::optional<QByteArray> body;
        std::optional<ServerRejectionError> rejection;
    } cases[] = {
        {"sentence trimmed", 409, R"({"message":"  That name is taken.\n","error":"conflict"})",
         ServerRejectionError(409, "That name is taken.")},
        {"400 exactly", 400, R"({"message":"Bad."})", ServerRejectionError(400, "Bad.")},
        {"blank message", 422, R"({"message":" \n "})", std::nullopt},
        {"numeric message", 422, R"({"message":5})", std::nullopt},
        {"no message", 422, R"({"error":"x"})", std::nullopt},
        {"not JSON", 422, "<html>oops</html>", std::nullopt},
        {"not an object", 422, R"(["message"])", std::nullopt},
        {"no body", 500, std::nullopt, std::nullopt},
        {"below 400", 399, R"({"message":"Nope."})", std::nullopt},
        {"no status", std::nullopt, R"({"message":"Nope."})", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ServerRejectionError::fromRefusal(c.status, c.body), c.rejection);
        FakeHTTPError transport;
        transport.status = c.status;
        transport.body = c.body;
        EXPECT_EQ(ServerRejectionError::fromRefusal(transport), c.rejection);
    }
}

TEST(ServerRejectionError, ValueAndDescription)
{
    ServerRejectionError rejection(403, "You can't edit this subject.");
    EXPECT_EQ(rejection.description(), "You can't edit this subject.");
    EXPECT_STREQ(rejection.what(), "You can't edit this subject.");
    EXPECT_EQ(rejection.httpStatusCode(), 403);
    const Error& asError = rejection;
    // Code holding just an Error reaches the status through this cross-cast, which works only
    // while the class publicly derives from both bases.
    EXPECT_EQ(dynamic_cast<const HTTPStatusProviding*>(&asError)->httpStatusCode(), 403);

    EXPECT_EQ(rejection, ServerRejectionError(403, "You can't edit this subject."));
    EXPECT_EQ(qHash(rejection), qHash(ServerRejectionError(403, "You can't edit this subject.")));
    EXPECT_NE(rejection, ServerRejectionError(404, "You can't edit this subject."));
    EXPECT_NE(rejection, ServerRejectionError(403, "Other."));

    rejection.setMessage("Changed.");
    EXPECT_EQ(rejection.description(), "Changed.");
}

TEST(CreatedFlashcardSet, FromReply)
{
    EXPECT_EQ(CreatedFlashcardSet::fromJson(QJsonObject{{"setId", "s1"}}), (CreatedFlashcardSet{"s1", false}));
    EXPECT_EQ(CreatedFlashcardSet::fromJson(QJsonObject{{"setId", "s1"}, {"reused", true}}), (CreatedFlashcardSet{"s1", true}));
    // The flag is lenient, so the string "true" counts as false. The setId below is required, and
    // its absence throws.
    EXPECT_EQ(CreatedFlashcardSet::fromJson(QJsonObject{{"setId", "s1"}, {"reused", "true"}}).reused, false);
    EXPECT_THROW(CreatedFlashcardSet::fromJson(QJsonObject{{"reused", true}}), DecodingError);
}

TEST(LearningPlanBasis, Equality)
{
    // An absent review date and an empty one are different values, in equality and in the hash.
    const auto withoutReview = LearningPlanBasis::exam("2024-06-01", std::nullopt, "Cell biology");
    const auto withEmptyReview = LearningPlanBasis::exam("2024-06-01", QString(), "Cell biology");
    EXPECT_NE(withoutReview, withEmptyReview);
    EXPECT_NE(qHash(withoutReview), qHash(withEmptyReview));
    EXPECT_EQ(withoutReview, LearningPlanBasis::exam("2024-06-01", std::nullopt, "Cell biology"));
}
