// Small sequential GETs over loopback: the whole REST pipeline (URL building, token, headers, send,
// timing, slow-request check, decoding) beside a bare reused libcurl handle, and both again through
// a new connection per call.

#include "SorvelData/Rest/RestService.h"
#include "SorvelData/Telemetry/ClientTelemetry.h"
#include "support/LoopbackServer.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

using namespace sorvel;

namespace {

constexpr int requestsPerRun = 2000;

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

std::map<std::string, double>& rates()
{
    static std::map<std::string, double> values;
    return values;
}

RestService makeService(std::shared_ptr<HttpTransport> transport)
{
    BuildConfig config;
    config.environment = BuildConfig::EnvironmentName::development;
    config.apiBaseURL = server().baseUrl();
    config.uploadsBaseURL = server().baseUrl();
    RestService service(config, FunctionTokenProvider::make([](bool) { return std::optional<QString>("token"); }), "bench");
    service.client = APIClient(std::move(transport));
    // The slow-request check runs after every exchange, as it does for a signed-in user.
    static const std::shared_ptr<ClientTelemetry> telemetry = ClientTelemetry::make(service);
    service.observer = telemetry->slowRequestBeacon();
    return service;
}

size_t discard(char*, size_t size, size_t count, void*)
{
    return size * count;
}

template <class Body>
void timed(benchmark::State& state, const std::string& name, Body body)
{
    // Every run starts with an empty request log on the server, so no path pays for earlier runs.
    server().clearRequests();
    const auto start = std::chrono::steady_clock::now();
    int done = 0;
    for (auto _ : state) {
        body();
        ++done;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetItemsProcessed(done);
    // Best of the repetitions: the machine's other load only ever slows a run down.
    rates()[name] = std::max(rates()[name], done / seconds);
}

void PipelineReused(benchmark::State& state)
{
    const RestService service = makeService(HttpTransport::shared());
    timed(state, "pipeline, reused connection", [&] {
        benchmark::DoNotOptimize(service.get<Reply>("ping", {{"n", "1"}}));
    });
}

void PipelineNewConnection(benchmark::State& state)
{
    timed(state, "pipeline, new connection per call", [&] {
        // A transport of its own has an empty connection cache, so every call connects anew.
        const RestService service = makeService(std::make_shared<HttpTransport>());
        benchmark::DoNotOptimize(service.get<Reply>("ping", {{"n", "1"}}));
    });
}

void BareCurl(benchmark::State& state, bool reuse, const std::string& name)
{
    const std::string url = server().url("/api/ping?n=1");
    CURL* handle = curl_easy_init();
    // The same request the pipeline sends, so the comparison measures the pipeline, not the server.
    curl_slist* headers = nullptr;
    for (const char* line : {"Authorization: Bearer token", "X-Client-Version: bench", "Accept-Language: en",
                             "X-Planner-Protocol: 5", "Content-Type:", "Expect:"})
        headers = curl_slist_append(headers, line);
    timed(state, name, [&] {
        curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
        curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &discard);
        curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(handle, CURLOPT_FRESH_CONNECT, reuse ? 0L : 1L);
        curl_easy_setopt(handle, CURLOPT_FORBID_REUSE, reuse ? 0L : 1L);
        if (curl_easy_perform(handle) != CURLE_OK)
            state.SkipWithError("transfer failed");
    });
    curl_slist_free_all(headers);
    curl_easy_cleanup(handle);
}

void BareReused(benchmark::State& state)
{
    BareCurl(state, true, "bare curl handle, reused connection");
}

void BareNewConnection(benchmark::State& state)
{
    BareCurl(state, false, "bare curl handle, new connection per call");
}

constexpr int repetitions = 5;
BENCHMARK(BareReused)->Iterations(requestsPerRun)->Repetitions(repetitions)->Unit(benchmark::kMicrosecond);
BENCHMARK(PipelineReused)->Iterations(requestsPerRun)->Repetitions(repetitions)->Unit(benchmark::kMicrosecond);
BENCHMARK(BareNewConnection)->Iterations(requestsPerRun)->Repetitions(repetitions)->Unit(benchmark::kMicrosecond);
BENCHMARK(PipelineNewConnection)->Iterations(requestsPerRun)->Repetitions(repetitions)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    server().respond("GET", "/api/ping", 200, R"({"value":"pong"})");
    server().start();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    auto& r = rates();
    std::printf("\n%-45s %12s\n", "path (2000 sequential GETs, best of 5 runs)", "requests/s");
    for (const auto& [name, rate] : r)
        std::printf("%-45s %12.0f\n", name.c_str(), rate);
    const auto ratio = [&](const char* bare, const char* pipeline) {
        if (r.count(bare) && r.count(pipeline) && r[pipeline] > 0)
            std::printf("time per call, pipeline / bare (%s): %.2fx\n", bare, r[bare] / r[pipeline]);
    };
    ratio("bare curl handle, reused connection", "pipeline, reused connection");
    ratio("bare curl handle, new connection per call", "pipeline, new connection per call");
    if (r.count("pipeline, reused connection") && r.count("pipeline, new connection per call"))
        std::printf("pipeline, reused vs new connection: %.2fx faster\n",
                    r["pipeline, reused connection"] / r["pipeline, new connection per call"]);
    server().stop();
    return 0;
}
