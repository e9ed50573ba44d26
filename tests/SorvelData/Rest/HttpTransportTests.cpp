// The transport under a faulty or hostile server: replies that inflate past the limit, and
// callbacks that fail while libcurl is running them.
#include "RestTestSupport.h"
#include "support/LoopbackServer.h"

#include "SorvelData/Rest/HttpTransport.h"
#include "SorvelData/Rest/NetworkError.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

// `size` zero bytes as a zlib stream ("Content-Encoding: deflate"): a few KiB on the wire.
std::string deflated(qsizetype size) { return qCompress(QByteArray(size, '\0'), 9).mid(4).toStdString(); }

constexpr qsizetype mebibyte = qsizetype(1) << 20;

} // namespace

TEST(HttpTransport, AReplyInflatingPastTheLimitEndsTheExchange)
{
    LoopbackServer server;
    for (const auto& [path, size] : {std::pair{"/bomb", 64 * mebibyte}, std::pair{"/fits", mebibyte}}) {
        const std::string body = deflated(size);
        server.handle("GET", path, [body](const LoopbackRequest&, LoopbackResponse& response) {
            response.setContent(body, "application/json");
            response.addHeader("Content-Encoding", "deflate");
        });
    }
    HttpTransport transport(HttpTransportSettings{.maximumReplyBytes = mebibyte});
    try {
        transport.send(loopbackRequest(server, "/bomb"));
        ADD_FAILURE() << "a reply of 64 MiB was taken";
    } catch (const NetworkError& error) {
        EXPECT_EQ(error.code(), NetworkError::Code::badServerResponse);
    }
    EXPECT_EQ(transport.send(loopbackRequest(server, "/fits")).reply.body.size(), mebibyte);
    // A request that keeps only the head of its reply reads the rest and drops it.
    HttpRequest head = loopbackRequest(server, "/bomb");
    head.replyBodyLimit = 16;
    EXPECT_EQ(transport.send(head).reply.body, QByteArray(16, '\0'));
    // Every transport has a limit, the program's own included.
    EXPECT_LE(HttpTransport::shared()->settings().maximumReplyBytes, 256 * mebibyte);
}

TEST(HttpTransport, AFailureInsideACallbackEndsTheExchangeWithThatFailure)
{
    LoopbackServer server;
    server.respond("PUT", "/part", 200, "{}");
    server.respond("GET", "/after", 200, "{}");
    QTemporaryDir dir;
    const QString body = dir.filePath("body");
    {
        QFile file(body);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4 * mebibyte, 'b'));
    }
    HttpTransport transport;
    int reports = 0;
    try {
        transport.upload(loopbackRequest(server, "/part", "PUT"), body, [&](qint64, qint64) {
            ++reports;
            throw std::runtime_error("the progress receiver is gone");
        });
        ADD_FAILURE() << "the upload went on";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "the progress receiver is gone");
    }
    EXPECT_EQ(reports, 1) << "the exchange ended at the first failure";
    // The transport and its connections are whole: the next exchanges go as usual.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(transport.send(loopbackRequest(server, "/after")).reply.statusCode, 200);
}
