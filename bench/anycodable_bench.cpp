// Cost of decoding into the free-form JSON value beside parsing the same bytes with Qt alone.
#include "SorvelDomain/Core/AnyCodable.h"
#include "SorvelDomain/Foundation/Json.h"

#include <QJsonDocument>
#include <benchmark/benchmark.h>

namespace {

// About 1 MB of mixed JSON: objects, arrays, strings, integers, doubles, Booleans and nulls.
const QByteArray& document()
{
    static const QByteArray bytes = [] {
        QByteArray out = "{\"cards\":[";
        for (int i = 0; out.size() < 1'000'000; ++i) {
            if (i)
                out += ',';
            out += "{\"id\":\"card-" + QByteArray::number(i) + "\",\"due\":" + QByteArray::number(1700000000 + i) +
                   ",\"stability\":" + QByteArray::number(i * 0.37, 'g', 10) +
                   ",\"tags\":[\"bio\",\"cell/membrane\",\"KC::x\"],\"suspended\":" + (i % 7 ? "false" : "true") +
                   ",\"note\":null,\"html\":\"<p>What is the role of <b>ATP</b> in transport?</p>\"}";
        }
        out += "]}";
        return out;
    }();
    return bytes;
}

void QtParseOnly(benchmark::State& state)
{
    const QByteArray& bytes = document();
    for (auto _ : state) {
        QJsonDocument doc = QJsonDocument::fromJson(bytes);
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

// The road decoding takes: the bytes read straight into the value tree.
void ParseIntoAnyCodable(benchmark::State& state)
{
    const QByteArray& bytes = document();
    for (auto _ : state) {
        auto value = sorvel::json::decodeBytes<sorvel::AnyCodable>(bytes);
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

// The same value through Qt's document, for comparison.
void ParseThroughQJsonDocument(benchmark::State& state)
{
    const QByteArray& bytes = document();
    for (auto _ : state) {
        auto value = sorvel::AnyCodable::fromJson(sorvel::json::parseOrThrow(bytes));
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

} // namespace

BENCHMARK(QtParseOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(ParseIntoAnyCodable)->Unit(benchmark::kMillisecond);
BENCHMARK(ParseThroughQJsonDocument)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
