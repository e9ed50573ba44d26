/*
 * Runs the chat image upload against two loopback servers: the API server answers the existence,
 * signing, registration, allow and URL requests, and the uploads server takes the PUT of the
 * bytes. The handlers share the set of stored hashes and the signed URL with the tests under one
 * mutex, so what one upload registers decides how the next one goes. After a call, the tests read
 * the recorded requests to check what was sent, how often and with which body. A test that needs
 * another reply registers its own handler for the same path.
 */
#include "ApiTestSupport.h"

#include "SorvelData/APIs/ChatImageAssetsAPI.h"
#include "SorvelDomain/Core/SorvelError.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

QString sha256Text(const QByteArray& bytes)
{
    return sha256HexDigest(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256)).join(QString());
}

// The asset endpoints in memory: a hash counts as stored once its upload is registered; signed
// uploads go to the uploads server.
class ChatImageAssets : public ::testing::Test {
protected:
    // The handlers capture body and json by copy, because both lambdas are locals that are gone
    // when this constructor returns, long before a request arrives.
    ChatImageAssets()
    {
        auto body = [](const LoopbackRequest& request) {
            return QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object();
        };
        auto json = [](LoopbackResponse& response, const QJsonObject& object) {
            response.setContent(QJsonDocument(object).toJson().toStdString(), "application/json");
        };
        h.api.handle("POST", "/api/assets/existence:batch", [=, this](const LoopbackRequest& request, LoopbackResponse& response) {
            std::lock_guard lock(mutex);
            QJsonArray found;
            for (const QJsonValue hash : body(request).value("image").toArray()) {
                // The hash goes back in upper case while the path keeps the case it was asked
                // with, so a client that compares hashes by exact text would miss the match and
                // upload again.
                if (stored.contains(hash.toString()))
                    found.append(QJsonObject{{"hash", hash.toString().toUpper()}, {"storagePath", "images/" + hash.toString()}});
            }
            json(response, {{"image", QJsonObject{{"found", found}}}});
        });
        // The path "images/pending" differs from the "images/" plus hash of the existence reply,
        // so the storagePath of a result tells whether the image was uploaded or found.
        h.api.handle("POST", "/api/assets/signed-uploads", [=, this](const LoopbackRequest&, LoopbackResponse& response) {
            std::lock_guard lock(mutex);
            json(response, {{"urls", QJsonArray{QJsonObject{{"uploadId", "up-1"},
                                                            {"storagePath", "images/pending"},
                                                            {"url", signedURL},
                                                            {"method", "PUT"},
                                                            {"headers", QJsonObject{{"x-upload-token", "t1"}}}}}}});
        });
        // Registration is the step that makes a later existence request find the hash. Only the
        // first item is read, which is enough for uploads of one image.
        h.api.handle("POST", "/api/assets/upsert", [=, this](const LoopbackRequest& request, LoopbackResponse& response) {
            std::lock_guard lock(mutex);
            stored.insert(body(request).value("items").toArray().first().toObject().value("hash").toString());
            response.status = 204;
        });
        // The "added" count is required: a reply without it fails to decode, as the last test
        // shows.
        h.api.handle("POST", "/api/flashcard-sets/s1/assets/allow:batch", [=](const LoopbackRequest&, LoopbackResponse& response) {
            json(response, {{"added", 1}});
        });
        // The signature holds an escaped slash, so a URL that is decoded on its way to the result
        // no longer equals the expected text.
        h.api.handle("POST", "/api/flashcard-sets/s1/assets/urls:batch", [=](const LoopbackRequest&, LoopbackResponse& response) {
            json(response, {{"results", QJsonArray{QJsonObject{{"storagePath", "images/x"},
                                                                {"url", "https://cdn.example/x?sig=a%2Fb"},
                                                                {"expiresAt", 1}}}}});
        });
        h.uploads.respond("PUT", "/put", 200);
    }

    std::size_t count(const LoopbackServer& server, const std::string& method, const std::string& path) const
    {
        std::size_t n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const LoopbackRequest& request : server.requests())
            n += request.method == method && request.path == path;
        return n;
    }

    // Runs through the whole list so that a later match replaces an earlier one. The result is
    // empty if nothing reached the path, and the tests dereference it unchecked, so call it only
    // after a request that must have been sent.
    std::optional<LoopbackRequest> lastTo(const std::string& path) const
    {
        std::optional<LoopbackRequest> found;
        for (const LoopbackRequest& request : h.api.requests()) {
            if (request.path == path)
                found = request;
        }
        return found;
    }

    // Declared first because signedURL and api below are initialised from it.
    ApiServer h;
    std::mutex mutex;
    QSet<QString> stored;
    QString signedURL = QString::fromStdString(h.uploads.url("/put"));
    ChatImageAssetsAPI api{h.service()};
};

} // namespace

TEST(ChatImageHash, IsTheLowerCaseHexadecimalSha256)
{
    EXPECT_EQ(sha256Text({}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256Text("Sorvel chat photo\n"), "d539e0284ad4d9d8e1209de0163cf5093513c9d046f398d5280c647921ae1677");
}

TEST_F(ChatImageAssets, ThePhotoIsSentOnceAndAllowedEveryTime)
{
    const QByteArray photo("Sorvel chat photo\n");
    const ChatImageUpload first = api.uploadImage("s1", photo, "Photo.JPG", "image/jpeg");
    EXPECT_EQ(first.hash, sha256Text(photo));
    EXPECT_EQ(first.storagePath, "images/pending");
    EXPECT_EQ(first.downloadURL, "https://cdn.example/x?sig=a%2Fb");
    // The 18 is the byte count of the photo with its newline, and "jpg" is the extension of
    // "Photo.JPG" in lower case.
    EXPECT_EQ(compactBody(*lastTo("/api/assets/signed-uploads")),
              R"({"items":[{"contentType":"image/jpeg","ext":"jpg","hash":")" + first.hash.toStdString() +
                  R"(","size":18}],"kind":"image"})");
    const auto put = h.uploads.lastRequest();
    ASSERT_TRUE(put.has_value());
    EXPECT_EQ(put->body, photo.toStdString());
    EXPECT_EQ(put->header("x-upload-token"), "t1");
    EXPECT_FALSE(put->hasHeader("Authorization")) << "the signed URL is its own credential";
    EXPECT_EQ(compactBody(*lastTo("/api/flashcard-sets/s1/assets/allow:batch")),
              R"({"items":[{"hash":")" + first.hash.toStdString() + R"(","kind":"image","storagePath":"images/pending"}]})");

    // The same bytes under another name: the first upload registered the hash, so the path now
    // comes from the existence reply. Signing and PUT stay at one, while the allow request is sent
    // a second time.
    const ChatImageUpload second = api.uploadImage("s1", photo, "photo", "image/jpeg");
    EXPECT_EQ(second.storagePath, "images/" + first.hash) << "found by its hash, whatever its case";
    EXPECT_EQ(count(h.uploads, "PUT", "/put"), 1u);
    EXPECT_EQ(count(h.api, "POST", "/api/assets/signed-uploads"), 1u);
    EXPECT_EQ(count(h.api, "POST", "/api/flashcard-sets/s1/assets/allow:batch"), 2u);

    // New bytes are needed here, since a known hash would skip the signing request whose body is
    // checked.
    api.uploadImage("s1", "other bytes", "scan", "image/png");
    EXPECT_FALSE(json::parseOrThrow(QByteArray::fromStdString(lastTo("/api/assets/signed-uploads")->body))
                     .toObject()
                     .value("items")
                     .toArray()
                     .first()
                     .toObject()
                     .contains("ext"))
        << "a name without a dot has no extension";
}

TEST_F(ChatImageAssets, UnusableUploadURLsAreRefusedBeforeSending)
{
    // The second row copies the URL that the other tests upload to successfully, before the loop
    // overwrites signedURL. It is refused only because of the environment.
    struct Case {
        const char* name;
        QString url;
        BuildConfig::EnvironmentName environment;
    } cases[] = {
        {"plain http elsewhere", "http://storage.example/put", BuildConfig::EnvironmentName::development},
        {"plain http on this machine in production", signedURL, BuildConfig::EnvironmentName::production},
        {"no URL", "not a url", BuildConfig::EnvironmentName::development},
        {"another scheme", "ftp://storage.example/put", BuildConfig::EnvironmentName::development},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard lock(mutex);
            signedURL = c.url;
        }
        ChatImageAssetsAPI refusing{h.service()};
        // Set on an object made for this case, so the fixture's own api keeps its environment.
        refusing.rest.config.environment = c.environment;
        const SorvelError error = expectThrow<SorvelError>([&] { refusing.uploadImage("s1", "bytes", "a.png", "image/png"); });
        EXPECT_EQ(error.errorCase(), SorvelError::Case::validation);
        EXPECT_EQ(error.text(), "The image upload URL was missing.");
    }
    // As nothing was registered, the hash of "bytes" stayed unknown and every case had to ask for
    // a signed URL again.
    EXPECT_EQ(h.uploads.requestCount(), 0u);
    EXPECT_EQ(count(h.api, "POST", "/api/assets/upsert"), 0u);
}

TEST_F(ChatImageAssets, AnImageWithoutASignedURLCannotBeOpened)
{
    h.api.handle("POST", "/api/flashcard-sets/s1/assets/urls:batch", [](const LoopbackRequest&, LoopbackResponse& response) {
        response.setContent(R"({"results":[]})", "application/json");
    });
    EXPECT_EQ(expectThrow<SorvelError>([&] { api.resolveImageURL("s1", "h1"); }).text(),
              "The attached image could not be opened.");
    // The upload gets through the PUT and the registration and fails only at the URL step, with a
    // different sentence from the one for an image that is merely opened.
    EXPECT_EQ(expectThrow<SorvelError>([&] { api.uploadImage("s1", "bytes", "a.png", "image/png"); }).text(),
              "The uploaded image could not be opened.");
    // The last request belongs to the upload, so it carries the hash of "bytes" and not "h1".
    EXPECT_EQ(compactBody(*lastTo("/api/flashcard-sets/s1/assets/urls:batch")),
              R"({"items":[{"hash":")" + sha256Text("bytes").toStdString() + R"(","kind":"image"}],"ttlSeconds":3600})");

    h.api.handle("POST", "/api/flashcard-sets/s1/assets/allow:batch", [](const LoopbackRequest&, LoopbackResponse& response) {
        response.setContent("{}", "application/json");
    });
    // The URL reply is still the empty one from above, so getting the decode error instead of its
    // sentence shows that the allow reply is read first.
    EXPECT_TRUE(expectThrow<HTTPError>([&] { api.uploadImage("s1", "more", "a.png", "image/png"); })
                    .message.startsWith("Decode failed: "))
        << "an allow reply without \"added\"";
}
