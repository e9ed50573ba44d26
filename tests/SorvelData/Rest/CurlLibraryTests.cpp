#include "SorvelData/Rest/CurlLibrary.h"
#include "SorvelData/Rest/HttpTransport.h"

#include "support/ChildProcess.h"
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <link.h>

#include <cstring>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

bool libcurlIsMapped()
{
    return dl_iterate_phdr([](dl_phdr_info* info, size_t, void*) { return std::strstr(info->dlpi_name, "libcurl.so") ? 1 : 0; },
                           nullptr)
        != 0;
}

// Before any test has sent anything: a program linking libcurl has it mapped from its start.
const bool mappedAtStart = libcurlIsMapped();

} // namespace

// Each first use of OpenSSL leaves it to the process: a worker that ends with the process finds it
// whole. OpenSSL's own exit handler would run before such a worker ends, pull OpenSSL's state from
// under it (a digest or an exchange it is still in fails or crashes) and leave its error state
// behind for good (LeakSanitizer then ends the process with a report).
TEST(CurlLibrary, OpenSslOutlivesTheWorkersThatEndWithTheProcess)
{
    for (const char* firstUse : {"curl", "digest"}) {
        SCOPED_TRACE(firstUse);
        ChildProcess program(QStringLiteral(OPENSSL_AT_EXIT_PROGRAM), {QString::fromLatin1(firstUse)}, {.captureErrors = true});
        ASSERT_TRUE(program.communicate({}, std::chrono::seconds(60))) << "it did not end";
        const std::string said = (program.output() + program.errorOutput()).toStdString();
        EXPECT_TRUE(program.succeeded()) << said;
        EXPECT_TRUE(program.output().contains("first use: ok\n")) << said;
        EXPECT_TRUE(program.output().contains("digest at exit: ok\n")) << said;
    }
}

TEST(CurlLibrary, IsLoadedByTheFirstExchangeNotByMakingTheTransport)
{
    EXPECT_FALSE(mappedAtStart);
    if (libcurlIsMapped())
        GTEST_SKIP() << "an earlier test of this process has loaded libcurl";
    LoopbackServer server;
    server.respond("GET", "/ping", 200, "pong", "text/plain");
    HttpTransport transport(HttpTransportSettings{});
    EXPECT_FALSE(libcurlIsMapped());

    HttpRequest request;
    request.url = QUrl(QString::fromStdString(server.url("/ping")));
    const HttpTransport::Result result = transport.send(request);
    EXPECT_EQ(result.reply.statusCode, 200);
    EXPECT_EQ(result.reply.body, "pong");
    EXPECT_TRUE(libcurlIsMapped());
}

TEST(CurlLibrary, OpensOnlyALibraryWithEveryFunction)
{
    const struct {
        const char* fileName;
        bool usable;
    } cases[] = {
        {"libcurl.so.4", true},
        {"libsorvel-no-such-library.so.1", false},
        {"libz.so.1", false}, // loads, but is not libcurl
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName);
        const std::optional<CurlLibrary> curl = CurlLibrary::open(c.fileName);
        ASSERT_EQ(curl.has_value(), c.usable);
        if (curl) {
            CURL* easy = curl->easy_init();
            ASSERT_NE(easy, nullptr);
            EXPECT_EQ(curl->easy_setopt(easy, CURLOPT_NOSIGNAL, 1L), CURLE_OK);
            EXPECT_STREQ(curl->easy_strerror(CURLE_OK), "No error");
            curl->easy_cleanup(easy);
        }
    }
}
