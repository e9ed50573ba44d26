// A 64 MiB file sent through the chunked upload (hash, init, 8 MiB parts three at a time through the
// uploads service, finalize) beside one bare libcurl PUT of the same file streamed from disk, both to
// the same server: a sink that reads and drops what it gets on a thread per connection (the
// measure: neither side waits on it), and, beside it, the loopback test server, which keeps every
// request it gets and holds the bare PUT back. To the sink, a third baseline: the file's content
// hash, then the bare PUT, the least an upload whose parts are named by that hash can cost. Wall time counts most here: the upload waits on the
// peer and the disk, and the parts run side by side; processor time is the whole process's, since
// the parts run on threads of their own (the server's included, alike on both sides). The two sides
// alternate within each round; min / median / max of the per-round ratios, chunked / bare, in the
// form every benchmark prints.
//
// Usage: chunked_upload_bench [rounds]   (build with CMAKE_BUILD_TYPE=Release)

#include "BenchSupport.h"
#include "UploadBenchSupport.h"
#include "SorvelData/APIs/ChunkedUploadAPI.h"
#include "SorvelData/APIs/ContentAddressedUpload.h"
#include "support/LoopbackServer.h"

#include <QTemporaryDir>

#include <curl/curl.h>

#include <cstdio>
#include <cstdlib>

using namespace sorvel;

namespace {

constexpr qint64 fileSize = 64 * 1024 * 1024;
constexpr qint64 partSize = 8 * 1024 * 1024;

std::pair<int, std::string> sinkReply(const std::string& method, const std::string& path)
{
    if (method == "POST" && path == "/api/upload-files/chunked/init")
        return {200, R"({"alreadyAvailable":false,"partSize":)" + std::to_string(partSize) + "}"};
    if (method == "POST" && path.size() > 26 + 64 && path.ends_with("/finalize"))
        return {200, R"({"fileHash":")" + path.substr(26, 64) + R"("})"};
    return {200, {}};
}

void serve(testing::LoopbackServer& server)
{
    server.respond("POST", "/api/upload-files/chunked/init", 200,
                   R"({"alreadyAvailable":false,"partSize":)" + std::to_string(partSize) + "}");
    server.respond("PUT", "/bare", 200);
    server.handleRegex("PUT", "/api/upload-files/chunked/[0-9a-f]+/parts/[0-9]+",
                       [](const testing::LoopbackRequest&, testing::LoopbackResponse& response) { response.status = 200; });
    server.handleRegex("POST", "/api/upload-files/chunked/[0-9a-f]+/finalize",
                       [](const testing::LoopbackRequest& request, testing::LoopbackResponse& response) {
                           response.setContent(R"({"fileHash":")" + request.path.substr(26, 64) + R"("})", "application/json");
                       });
}

size_t readFile(char* buffer, size_t size, size_t count, void* user)
{
    return std::fread(buffer, 1, size * count, static_cast<FILE*>(user));
}

size_t ignore(char*, size_t size, size_t count, void*) { return size * count; }

void barePut(const std::string& url, const QString& path)
{
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "rb");
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(easy, CURLOPT_READFUNCTION, &readFile);
    curl_easy_setopt(easy, CURLOPT_READDATA, file);
    curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, curl_off_t(fileSize));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &ignore);
    curl_slist* headers = curl_slist_append(nullptr, "Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    if (curl_easy_perform(easy) != CURLE_OK)
        std::abort();
    curl_slist_free_all(headers);
    curl_easy_cleanup(easy);
    std::fclose(file);
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 7;
    curl_global_init(CURL_GLOBAL_DEFAULT);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.pdf"));
    bench::writePatternedFile(path, fileSize);
    const auto tokens = FunctionTokenProvider::make([](bool) { return std::optional<QString>(QStringLiteral("t")); });
    auto apiFor = [&](const QUrl& baseUrl) {
        return ChunkedUploadAPI{RestService(bench::loopbackDevelopmentConfig(baseUrl), tokens, QStringLiteral("bench"), Clock::system())};
    };

    std::printf("chunked upload / bare PUT of a 64 MiB file (goal <= 1.2 against the sink); processor time is the whole "
                "process's, the server's threads included on both sides\n");
    bench::printCostsHeader(rounds, 1);
    {
        const bench::SinkServer sink(sinkReply);
        const ChunkedUploadAPI api = apiFor(sink.baseUrl());
        bench::printCosts("64 MiB upload to a sink",
                          bench::interleavedCosts(
                              rounds, 1,
                              [&] {
                                  if (!api.uploadFile(QStringLiteral("set"), path, QStringLiteral("book.pdf"), std::nullopt))
                                      std::abort();
                              },
                              [&] { barePut(sink.url("/bare"), path); }));
        bench::printCosts("64 MiB upload to a sink / hash and PUT",
                          bench::interleavedCosts(
                              rounds, 1,
                              [&] {
                                  if (!api.uploadFile(QStringLiteral("set"), path, QStringLiteral("book.pdf"), std::nullopt))
                                      std::abort();
                              },
                              [&] {
                                  bench::keep(ContentAddressedUpload::contentHash(path));
                                  barePut(sink.url("/bare"), path);
                              }));
    }
    testing::LoopbackServer server;
    serve(server);
    const ChunkedUploadAPI api = apiFor(server.baseUrl());
    // Each side drops the server's log of what it sent (the file's bytes) within its own timing,
    // alike on both sides.
    bench::printCosts("64 MiB upload to the loopback test server",
                      bench::interleavedCosts(
                          rounds, 1,
                          [&] {
                              if (!api.uploadFile(QStringLiteral("set"), path, QStringLiteral("book.pdf"), std::nullopt))
                                  std::abort();
                              server.clearRequests();
                          },
                          [&] {
                              barePut(server.url("/bare"), path);
                              server.clearRequests();
                          }));
    return 0;
}
