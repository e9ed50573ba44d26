/*
 * Exercises multipart uploads in two stages: writeBodyFile turns a source file and text fields
 * into one body file on disk, then a client sends that file to a loopback server and returns the
 * reply or throws HTTPError. Sources and body files share one temporary directory, so a name
 * pattern is enough to see whether a body file was left behind. A ScopedBodyFile has to stay alive
 * for the whole upload, and the tests expect its file to be gone once the scope ends.
 */
#include "SorvelData/Rest/MultipartUploadClient.h"

#include "SorvelData/Rest/HTTPError.h"
#include "SorvelStorage/PosixFiles.h"
#include "support/LoopbackServer.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <future>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;

namespace {

// The QFile closes when it goes out of scope, which flushes the bytes before a caller reads the
// path. EXPECT is used because ASSERT cannot return from a function that has a result.
QString writeSource(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// An unreadable file gives the same empty result as an empty one, so compare against non-empty
// bytes.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList bodyFiles(const QTemporaryDir& dir)
{
    return QDir(dir.path()).entryList({"multipart-*.body"}, QDir::Files);
}

HttpRequest uploadRequest(const LoopbackServer& server, const MultipartBodyFile& body, const std::string& path = "/api/upload-files")
{
    HttpRequest request;
    request.url = QUrl(QString::fromStdString(server.url(path)));
    request.method = "POST";
    request.idleTimeout = 60s;
    request.headers.set("Content-Type", body.contentType.toUtf8());
    request.headers.set("Content-Length", QByteArray::number(body.contentLength));
    request.headers.set("Authorization", "Bearer t");
    return request;
}

} // namespace

class MultipartUpload : public ::testing::Test {
protected:
    QTemporaryDir dir;
    LoopbackServer server;
};

TEST_F(MultipartUpload, BodyFileLayout)
{
    const QString source = writeSource(dir, "a.pdf", "%PDF-bytes");
    const MultipartBodyFile body = MultipartUploadClient::writeBodyFile(source, "study-file", "a.pdf", "application/pdf",
                                                                        {{"flashcardSetId", "s1"}}, "B", dir.path());
    // Text fields come before the file part. The CRLF in front of a boundary belongs to the
    // delimiter, so the file content is exactly "%PDF-bytes".
    EXPECT_EQ(readAll(body.url), QByteArray("--B\r\nContent-Disposition: form-data; name=\"flashcardSetId\"\r\n\r\ns1\r\n"
                                            "--B\r\nContent-Disposition: form-data; name=\"study-file\"; filename=\"a.pdf\"\r\n"
                                            "Content-Type: application/pdf\r\n\r\n%PDF-bytes\r\n--B--\r\n"));
    EXPECT_EQ(body.contentType, "multipart/form-data; boundary=B");
    // The length covers the framing as well as the source, because uploadRequest sends it as
    // Content-Length.
    EXPECT_EQ(body.contentLength, QFileInfo(body.url).size());
    EXPECT_EQ(QFileInfo(body.url).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());

    // With an empty source the part keeps its headers: one CRLF ends the last header, one is the
    // blank line, and the third belongs to the closing delimiter.
    const QString empty = writeSource(dir, "empty", "");
    const MultipartBodyFile bare = MultipartUploadClient::writeBodyFile(empty, "f", "e", "x/y", {}, "B", dir.path());
    EXPECT_EQ(readAll(bare.url), QByteArray("--B\r\nContent-Disposition: form-data; name=\"f\"; filename=\"e\"\r\n"
                                            "Content-Type: x/y\r\n\r\n\r\n--B--\r\n"));
}

TEST_F(MultipartUpload, NamesCannotForgeHeaders)
{
    // Quotes and backslashes gain a backslash, while CR and LF each become an underscore, hence
    // two underscores for one line break.
    EXPECT_EQ(MultipartUploadClient::quoted("a\"b\\c\r\nd"), "a\\\"b\\\\c__d");
    const QString source = writeSource(dir, "s", "x");
    const MultipartBodyFile body = MultipartUploadClient::writeBodyFile(
        source, "f\r\nX-Injected: 1", "evil\".pdf\r\nContent-Type: text/html", "a/b\r\nX: y",
        {{"n\"ame", "line1\r\nline2"}}, "B", dir.path());
    const QByteArray bytes = readAll(body.url);
    // Only a line break in front of the text would make it a header of its own; the same words
    // inside a quoted name are expected.
    EXPECT_FALSE(bytes.contains("\r\nX-Injected"));
    EXPECT_FALSE(bytes.contains("\r\nContent-Type: text/html"));
    EXPECT_TRUE(bytes.contains("name=\"f__X-Injected: 1\"; filename=\"evil\\\".pdf__Content-Type: text/html\""));
    EXPECT_TRUE(bytes.contains("name=\"n\\\"ame\"\r\n\r\nline1\r\nline2\r\n")); // values stay unchanged
}

TEST_F(MultipartUpload, FailedWriteLeavesNothingBehind)
{
    EXPECT_THROW(MultipartUploadClient::writeBodyFile(dir.filePath("missing.pdf"), "f", "m.pdf", "application/pdf", {},
                                                      "B", dir.path()),
                 PosixError);
    EXPECT_TRUE(bodyFiles(dir).isEmpty());
}

TEST_F(MultipartUpload, ServerReceivesFieldsAndFileWithProgress)
{
    QByteArray content(3 * 1024 * 1024 + 17, '\0');
    // The pattern repeats every 251 bytes, a prime, so a lost or swapped power-of-two block
    // changes the content. It also contains zero and line-break bytes.
    for (qsizetype i = 0; i < content.size(); ++i)
        content[i] = char((i * 131) % 251);
    const QString source = writeSource(dir, "big.pdf", content);
    server.respond("POST", "/api/upload-files", 200, R"({"ok":true})");

    QList<std::pair<qint64, qint64>> progress;
    MultipartUploadClient client({}, [&](qint64 sent, qint64 expected) { progress.append({sent, expected}); });
    // Copied out of the scope below, since the body object is gone when the progress is checked.
    qint64 length = 0;
    {
        ScopedBodyFile body(MultipartUploadClient::writeBodyFile(source, "study-file", "big.pdf", "application/pdf",
                                                                 {{"flashcardSetId", "s1"}, {"postUploadPlan", "p"}},
                                                                 "Boundary-1", dir.path()));
        length = body->contentLength;
        const auto reply = client.upload(uploadRequest(server, *body), body->url);
        EXPECT_EQ(reply.statusCode, 200);
        EXPECT_EQ(reply.body, QByteArray(R"({"ok":true})"));
    }
    EXPECT_TRUE(bodyFiles(dir).isEmpty());

    const auto received = server.lastRequest();
    ASSERT_TRUE(received);
    EXPECT_EQ(received->header("Authorization"), "Bearer t");
    ASSERT_EQ(received->files.count("study-file"), 1u);
    const auto& file = received->files.find("study-file")->second;
    EXPECT_EQ(file.filename, "big.pdf");
    EXPECT_EQ(file.contentType, "application/pdf");
    EXPECT_EQ(file.content, content.toStdString());
    EXPECT_EQ(received->files.find("flashcardSetId")->second.content, "s1");
    EXPECT_EQ(received->files.find("postUploadPlan")->second.content, "p");

    ASSERT_FALSE(progress.isEmpty());
    // Progress counts the whole body file, framing included, and not just the source. Reports must
    // also grow strictly, so the same count is not reported twice.
    EXPECT_EQ(progress.last(), std::pair(length, length));
    for (qsizetype i = 1; i < progress.size(); ++i)
        EXPECT_GT(progress[i].first, progress[i - 1].first);
}

TEST_F(MultipartUpload, ErrorReplies)
{
    const QString source = writeSource(dir, "s", "x");
    // The rows fix how the message is chosen. 413 has its own text, whatever the body says.
    // Otherwise a JSON "error" wins over "message" and is trimmed, so " Bad PDF " gives "Bad PDF";
    // a blank "error" falls through to "message", and 300 characters are cut to 200. A body not
    // declared as JSON is ignored, even if it parses, and the status is named instead.
    struct Case {
        int status;
        std::string body;
        std::string contentType;
        QString expected;
    } cases[] = {
        {413, R"({"error":"Too big for us"})", "application/json", "This file is too large to upload."},
        {500, R"({"error":"  ","message":")" + std::string(300, 'm') + "\"}", "application/json; charset=utf-8",
         QString(200, QLatin1Char('m'))},
        {400, R"({"error":" Bad PDF ","message":"other"})", "application/json", "Bad PDF"},
        {502, "<html>bad gateway</html>", "text/html", "Upload failed with status 502"},
        {500, R"({"error":"json but not said so"})", "text/plain", "Upload failed with status 500"},
    };
    // One client serves all rows, so a failed upload must leave it ready for the next.
    MultipartUploadClient client;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        server.respond("POST", "/api/upload-files", c.status, c.body, c.contentType);
        ScopedBodyFile body(MultipartUploadClient::writeBodyFile(source, "f", "s", "a/b", {}, "B", dir.path()));
        try {
            client.upload(uploadRequest(server, *body), body->url);
            ADD_FAILURE() << "no error";
        } catch (const HTTPError& error) {
            EXPECT_EQ(error.message, c.expected);
            EXPECT_EQ(error.statusCode, c.status);
            // The error keeps the full raw body even where the message was shortened or replaced.
            EXPECT_EQ(error.body, QByteArray::fromStdString(c.body));
        }
    }
    EXPECT_TRUE(bodyFiles(dir).isEmpty());
}

TEST_F(MultipartUpload, OneUploadAtATimePerClient)
{
    const QString source = writeSource(dir, "s", "x");
    std::promise<void> release;
    auto released = release.get_future().share();
    server.handle("POST", "/api/slow", [released](const LoopbackRequest&, LoopbackResponse& response) {
        // The limit lets the test end if it returns early: the destructor of first then blocks
        // until the upload is over, and release is not set.
        released.wait_for(5s);
        response.setContent("{}", "application/json");
    });
    server.respond("POST", "/api/upload-files", 201, "{}");
    MultipartUploadClient client;
    ScopedBodyFile body(MultipartUploadClient::writeBodyFile(source, "f", "s", "a/b", {}, "B", dir.path()));

    auto first = std::async(std::launch::async, [&] { return client.upload(uploadRequest(server, *body, "/api/slow"), body->url); });
    // Without this wait the second upload could start before the first is active.
    ASSERT_TRUE(server.waitForRequests(1));
    try {
        // This route would answer 201 at once, so a refusal can only come from the client. It
        // carries no status because no reply was received.
        client.upload(uploadRequest(server, *body), body->url);
        ADD_FAILURE() << "second upload was let through";
    } catch (const HTTPError& error) {
        EXPECT_EQ(error.message, "Upload request already active");
        EXPECT_FALSE(error.statusCode.has_value());
    }
    release.set_value();
    EXPECT_EQ(first.get().statusCode, 200);
    // Once finished, the same client uploads again (over a new transport).
    EXPECT_EQ(client.upload(uploadRequest(server, *body), body->url).statusCode, 201);
}
