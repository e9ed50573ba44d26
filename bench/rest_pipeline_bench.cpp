// Small sequential GETs over loopback: the whole REST pipeline (URL building, token, headers, send,
// timing, slow-request check, decoding) beside a bare libcurl easy handle sending the same request
// and keeping the same reply in memory, over a reused connection and over a new connection per
// call.
//
// The client thread's processor time is what counts (the loopback server runs on threads of its
// own, and the wait for its answer takes no processor time of the client). The two sides alternate
// within each round; min / median / max of the per-round ratios, pipeline / bare.
//
// Usage: rest_pipeline_bench [rounds [requests per round]]   (build with CMAKE_BUILD_TYPE=Release)

#include "BenchSupport.h"
#include "SorvelData/Rest/RestService.h"
#include "SorvelData/Telemetry/ClientTelemetry.h"
#include "support/LoopbackServer.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace sorvel;

namespace {

struct Reply {
    QString value;
    static Reply fromJson(const QJsonValue& json) { return {json::Reader(json).required<QString>("value")}; }
    QJsonValue toJson() const { return json::Writer().set("value", value).value(); }
};

testing::LoopbackServer& server()
{
    static testing::LoopbackServer instance(false);
    return instance;
}

RestService makeService(std::shared_ptr<HttpTransport> transport)
{
    BuildConfig config;
    config.environment = BuildConfig::EnvironmentName::development;
    config.apiBaseURL = server().baseUrl();
    config.uploadsBaseURL = server().baseUrl();
    RestService service(config, FunctionTokenProvider::make([](bool) { return std::optional<QString>("token"); }), "bench",
                        Clock::system());
    service.client = APIClient(std::move(transport));
    // The slow-request check runs after every exchange, as it does for a signed-in user.
    static const std::shared_ptr<ClientTelemetry> telemetry = ClientTelemetry::make(service);
    service.observer = telemetry->slowRequestBeacon();
    return service;
}

size_t keepBody(char* data, size_t size, size_t count, void* user)
{
    static_cast<QByteArray*>(user)->append(data, qsizetype(size * count));
    return size * count;
}

// One easy handle used call after call, as a hand-written client would: the same request the
// pipeline sends (so the comparison measures the pipeline, not the server), the reply kept.
class BareClient {
public:
    explicit BareClient(bool reuse) : url_(server().url("/api/ping?n=1")), handle_(curl_easy_init())
    {
        for (const char* line : {"Authorization: Bearer token", "X-Client-Version: bench", "Accept-Language: en",
                                 "X-Planner-Protocol: 5", "Content-Type:", "Expect:"})
            headers_ = curl_slist_append(headers_, line);
        curl_easy_setopt(handle_, CURLOPT_URL, url_.c_str());
        curl_easy_setopt(handle_, CURLOPT_HTTPHEADER, headers_);
        curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, &keepBody);
        curl_easy_setopt(handle_, CURLOPT_WRITEDATA, &body_);
        curl_easy_setopt(handle_, CURLOPT_ACCEPT_ENCODING, "");
        // As in any threaded client (the transport sets it too): no signal handling around calls.
        curl_easy_setopt(handle_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(handle_, CURLOPT_FRESH_CONNECT, reuse ? 0L : 1L);
        curl_easy_setopt(handle_, CURLOPT_FORBID_REUSE, reuse ? 0L : 1L);
    }
    ~BareClient()
    {
        curl_slist_free_all(headers_);
        curl_easy_cleanup(handle_);
    }
    BareClient(const BareClient&) = delete;
    BareClient& operator=(const BareClient&) = delete;

    void get()
    {
        body_.clear();
        if (curl_easy_perform(handle_) != CURLE_OK || body_ != R"({"value":"pong"})")
            std::abort();
    }

private:
    std::string url_;
    CURL* handle_;
    curl_slist* headers_ = nullptr;
    QByteArray body_;
};

void check(const Reply& reply)
{
    if (reply.value != QLatin1StringView("pong"))
        std::abort();
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const int requests = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1000;
    curl_global_init(CURL_GLOBAL_DEFAULT);
    server().respond("GET", "/api/ping", 200, R"({"value":"pong"})");
    server().start();

    bench::Interleaved reused;
    bench::Interleaved fresh;
    {
        const RestService service = makeService(HttpTransport::shared());
        BareClient bare(true);
        check(service.get<Reply>("ping", {{"n", "1"}})); // connections open before timing
        bare.get();
        reused = bench::interleavedCpu(
            rounds, requests, [&] { check(service.get<Reply>("ping", {{"n", "1"}})); }, [&] { bare.get(); });
    }
    {
        BareClient bare(false);
        fresh = bench::interleavedCpu(
            rounds, std::max(1, requests / 4),
            [&] {
                // A transport of its own has an empty connection cache, so every call connects anew.
                check(makeService(std::make_shared<HttpTransport>()).get<Reply>("ping", {{"n", "1"}}));
            },
            [&] { bare.get(); });
    }
    server().stop();

    std::printf("%d rounds of %d sequential GETs per kind (a quarter of them on new connections), client-thread "
                "processor time\n\n",
                rounds, requests);
    std::printf("%-58s %s\n", "pipeline / bare libcurl easy handle", "min / median / max   (one call: ours / baseline)");
    bench::printInterleaved("reused connection", reused);
    bench::printInterleaved("new connection per call", fresh);
    return 0;
}
