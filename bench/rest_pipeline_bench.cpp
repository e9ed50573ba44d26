// Small sequential calls over loopback: the whole REST pipeline (URL building, token, headers,
// send, timing, slow-request check, decoding) beside a bare libcurl easy handle sending the same
// request, reading its status and decoding the same reply the way a hand-written Qt client would
// (QJsonDocument). Three kinds: a GET over a reused connection, a GET
// on a new connection per call (a transport of its own each time), and a POST without an
// idempotency key, which the pipeline sends on a new connection every time (the bare handle is
// told to do the same in both). The pipeline's calls run under a cancellation token, as
// every call made on the worker pool does.
//
// A fourth row sets beside the reused-connection GET a bare handle with the libcurl options the
// transport must set for every exchange: the connection and DNS caches shared between its handles
// (a share with locks, as any threaded client that reuses connections has), the connect, idle and
// total time-outs, redirects up to five on http and https. libcurl's own work for these is no part
// of the pipeline's, but the first row counts it against the pipeline.
//
// Wall time and the client thread's processor time (the loopback server runs on threads of its
// own, and the wait for its answer takes no processor time of the client). The two sides
// alternate within each round; min / median / max of the per-round ratios, pipeline / bare.
//
// Usage: rest_pipeline_bench [rounds [requests per round]]   (build with CMAKE_BUILD_TYPE=Release)
//        rest_pipeline_bench profile ours|bare [calls]  (one side's reused-connection GETs alone, for a
//        profiler: no timing, nothing of the other side in the samples)

#include "BenchSupport.h"
#include "SorvelData/Rest/RestService.h"
#include "SorvelData/Telemetry/ClientTelemetry.h"
#include "SorvelDomain/Foundation/Cancellation.h"
#include "support/LoopbackServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

using namespace sorvel;

namespace {

constexpr char replyBody[] = R"({"value":"pong"})";
constexpr char postBody[] = R"({"value":"ping"})";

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

RestService makeService(std::shared_ptr<HttpTransport> transport = HttpTransport::shared())
{
    BuildConfig config;
    config.environment = BuildConfig::EnvironmentName::development;
    config.apiBaseURL = server().baseUrl();
    config.uploadsBaseURL = server().baseUrl();
    // A signed-in session hands out the token it holds.
    const QString token = QStringLiteral("token");
    RestService service(config, FunctionTokenProvider::make([token](bool) { return std::optional<QString>(token); }),
                        QStringLiteral("bench"), Clock::system());
    service.client = APIClient(std::move(transport));
    // The slow-request check runs after every exchange, as it does for a signed-in user.
    static const std::shared_ptr<ClientTelemetry> telemetry = ClientTelemetry::make(service);
    service.observer = telemetry->slowRequestBeacon();
    return service;
}

void check(const Reply& reply)
{
    if (reply.value != QLatin1StringView("pong"))
        std::abort();
}

size_t keepBody(char* data, size_t size, size_t count, void* user)
{
    static_cast<QByteArray*>(user)->append(data, qsizetype(size * count));
    return size * count;
}

// One easy handle used call after call, as a hand-written client would: the same request the
// pipeline sends (so the comparison measures the pipeline, not the server), the status read and the
// reply decoded into the same record, which every real call needs.
class BareClient {
public:
    enum class Kind { reusedGet, freshGet, freshPost };

    explicit BareClient(Kind kind, bool transportOptions = false) : url_(server().url("/api/ping?n=1")), handle_(curl_easy_init())
    {
        if (transportOptions)
            setTransportOptions();
        for (const char* line : {"Authorization: Bearer token", "X-Client-Version: bench", "Accept-Language: en"})
            headers_ = curl_slist_append(headers_, line);
        headers_ = curl_slist_append(headers_, kind == Kind::freshPost ? "Content-Type: application/json" : "Content-Type:");
        for (const char* line : {"X-Planner-Protocol: 5", "Expect:"})
            headers_ = curl_slist_append(headers_, line);
        curl_easy_setopt(handle_, CURLOPT_URL, url_.c_str());
        curl_easy_setopt(handle_, CURLOPT_HTTPHEADER, headers_);
        curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, &keepBody);
        curl_easy_setopt(handle_, CURLOPT_WRITEDATA, &body_);
        curl_easy_setopt(handle_, CURLOPT_ACCEPT_ENCODING, "");
        // As in any threaded client (the transport sets it too): no signal handling around calls.
        curl_easy_setopt(handle_, CURLOPT_NOSIGNAL, 1L);
        if (kind == Kind::freshPost) {
            curl_easy_setopt(handle_, CURLOPT_POSTFIELDS, postBody);
            curl_easy_setopt(handle_, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(sizeof postBody - 1));
            curl_easy_setopt(handle_, CURLOPT_FRESH_CONNECT, 1L);
        }
        if (kind == Kind::freshGet) {
            curl_easy_setopt(handle_, CURLOPT_FRESH_CONNECT, 1L);
            curl_easy_setopt(handle_, CURLOPT_FORBID_REUSE, 1L);
        }
    }
    ~BareClient()
    {
        curl_slist_free_all(headers_);
        curl_easy_cleanup(handle_);
    }
    BareClient(const BareClient&) = delete;
    BareClient& operator=(const BareClient&) = delete;

    Reply call()
    {
        body_.clear();
        long status = 0;
        if (curl_easy_perform(handle_) != CURLE_OK || curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK
            || status != 200)
            std::abort();
        return {QJsonDocument::fromJson(body_).object().value(QLatin1StringView("value")).toString()};
    }

private:
    void setTransportOptions()
    {
        static std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;
        static CURLSH* const share = [] {
            CURLSH* made = curl_share_init();
            curl_share_setopt(made, CURLSHOPT_LOCKFUNC, +[](CURL*, curl_lock_data data, curl_lock_access, void*) {
                locks[size_t(data)].lock();
            });
            curl_share_setopt(made, CURLSHOPT_UNLOCKFUNC, +[](CURL*, curl_lock_data data, void*) { locks[size_t(data)].unlock(); });
            for (const curl_lock_data data : {CURL_LOCK_DATA_DNS, CURL_LOCK_DATA_SSL_SESSION, CURL_LOCK_DATA_CONNECT})
                curl_share_setopt(made, CURLSHOPT_SHARE, data);
            return made;
        }();
        curl_easy_setopt(handle_, CURLOPT_SHARE, share);
        curl_easy_setopt(handle_, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(handle_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(handle_, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(handle_, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(handle_, CURLOPT_CONNECTTIMEOUT_MS, 60'000L);
        curl_easy_setopt(handle_, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(handle_, CURLOPT_LOW_SPEED_TIME, 60L);
        curl_easy_setopt(handle_, CURLOPT_TIMEOUT_MS, 120'000L);
    }

    std::string url_;
    CURL* handle_;
    curl_slist* headers_ = nullptr;
    QByteArray body_;
};

} // namespace

int main(int argc, char** argv)
{
    const bool profiling = argc > 2 && std::strcmp(argv[1], "profile") == 0;
    const int rounds = argc > 1 && !profiling ? std::max(1, std::atoi(argv[1])) : 15;
    const int requests = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1000;
    curl_global_init(CURL_GLOBAL_DEFAULT);
    server().respond("GET", "/api/ping", 200, replyBody);
    server().respond("POST", "/api/ping", 200, replyBody);
    server().start();

    const RestService service = makeService();
    const CancellationScope scope(CancellationToken::make());
    const std::optional<Reply> body = Reply{QStringLiteral("ping")};
    // Parameters as the API types pass them: literal names, values the caller holds.
    const QString one = QStringLiteral("1");
    const auto get = [&] { check(service.get<Reply>(QStringLiteral("ping"), {{QStringLiteral("n"), one}})); };
    const auto post = [&] { check(service.post<Reply>(QStringLiteral("ping"), body, {{QStringLiteral("n"), one}})); };

    if (profiling) {
        const bool ours = std::strcmp(argv[2], "ours") == 0;
        const int calls = argc > 3 ? std::max(1, std::atoi(argv[3])) : 20000;
        BareClient bare(BareClient::Kind::reusedGet);
        get();
        check(bare.call());
        for (int i = 0; i < calls; ++i)
            ours ? get() : check(bare.call());
        server().stop();
        return 0;
    }

    bench::CostPairs reused;
    {
        BareClient bare(BareClient::Kind::reusedGet);
        get(); // connections open before timing
        check(bare.call());
        reused = bench::interleavedCosts(rounds, requests, get, [&] { check(bare.call()); }, bench::threadCpuMilliseconds);
    }
    bench::CostPairs reusedWithOptions;
    {
        BareClient bare(BareClient::Kind::reusedGet, true);
        check(bare.call());
        reusedWithOptions =
            bench::interleavedCosts(rounds, requests, get, [&] { check(bare.call()); }, bench::threadCpuMilliseconds);
    }
    bench::CostPairs newTransport;
    {
        BareClient bare(BareClient::Kind::freshGet);
        newTransport = bench::interleavedCosts(
            rounds, std::max(1, requests / 4),
            [&] {
                // A transport of its own has an empty connection cache, so every call connects anew.
                check(makeService(std::make_shared<HttpTransport>())
                          .get<Reply>(QStringLiteral("ping"), {{QStringLiteral("n"), one}}));
            },
            [&] { check(bare.call()); }, bench::threadCpuMilliseconds);
    }
    bench::CostPairs fresh;
    {
        BareClient bare(BareClient::Kind::freshPost);
        fresh = bench::interleavedCosts(rounds, std::max(1, requests / 4), post, [&] { check(bare.call()); },
                                        bench::threadCpuMilliseconds);
    }
    server().stop();

    std::printf("pipeline / bare libcurl easy handle; processor time is the client thread's (a quarter of the calls "
                "on new connections)\n");
    bench::printCostsHeader(rounds, requests);
    bench::printCosts("GET, reused connection", reused);
    bench::printCosts("GET, reused, bare with transport options", reusedWithOptions);
    bench::printCosts("GET, new connection per call", newTransport);
    bench::printCosts("keyless POST, new connection", fresh);
    return 0;
}
