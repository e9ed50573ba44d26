// Cost of decoding into the free-form JSON value beside parsing the same bytes with Qt alone, by
// both roads a value takes: straight from the bytes (a reply that is all free-form), and inside a
// record decoded from the bytes (the plan's sources, a set's document).
//
// Processor time of this thread, the kinds alternating within each round; min / median / max of
// the per-round ratios. Each side starts from the bytes and ends with its result destroyed.
//
// Usage: anycodable_bench [rounds [decodes per round]]   (build with CMAKE_BUILD_TYPE=Release)
#include "BenchSupport.h"
#include "SorvelDomain/Core/AnyCodable.h"
#include "SorvelDomain/Foundation/Json.h"

#include <QJsonDocument>

#include <cstdio>
#include <cstdlib>

using namespace sorvel;
using bench::keep;

namespace {

// About 1 MB of mixed JSON: objects, arrays, strings, integers, doubles, Booleans and nulls, kept
// as a record's free-form member.
const QByteArray& document()
{
    static const QByteArray bytes = [] {
        QByteArray out = "{\"id\":\"set-42\",\"doc\":{\"cards\":[";
        for (int i = 0; out.size() < 1'000'000; ++i) {
            if (i)
                out += ',';
            out += "{\"id\":\"card-" + QByteArray::number(i) + "\",\"due\":" + QByteArray::number(1700000000 + i) +
                   ",\"stability\":" + QByteArray::number(i * 0.37, 'g', 10) +
                   ",\"tags\":[\"bio\",\"cell/membrane\",\"KC::x\"],\"suspended\":" + (i % 7 ? "false" : "true") +
                   ",\"note\":null,\"html\":\"<p>What is the role of <b>ATP</b> in transport?</p>\"}";
        }
        out += "]}}";
        return out;
    }();
    return bytes;
}

// Shaped like a set document's reply: an id and the document itself, free-form. It reads a
// json::Value, as the plan's records do, so bytes reach it through a parsed tree.
struct SetDocument {
    QString id;
    std::optional<AnyCodable::Object> doc;

    static SetDocument fromJson(const json::Value& value)
    {
        const json::Reader in(value);
        return {in.required<QString>("id"), in.optional<AnyCodable::Object>("doc")};
    }
    QJsonValue toJson() const { return json::Writer().set("id", id).setIfPresent("doc", doc).value(); }
};

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const QByteArray& bytes = document();
    if (!json::decodeBytes<SetDocument>(bytes).doc || json::decodeBytes<AnyCodable>(bytes) != AnyCodable::fromJson(json::parseOrThrow(bytes)))
        return 1;

    auto bareParse = [&] { keep(QJsonDocument::fromJson(bytes)); };
    const bench::Interleaved inRecord = bench::interleavedCpu(
        rounds, repeats, [&] { keep(json::decodeBytes<SetDocument>(bytes)); }, bareParse);
    const bench::Interleaved byteRoad = bench::interleavedCpu(
        rounds, repeats, [&] { keep(json::decodeBytes<AnyCodable>(bytes)); }, bareParse);

    std::printf("%lld bytes; %d rounds of %d calls per kind, processor time\n\n", static_cast<long long>(bytes.size()),
                rounds, repeats);
    std::printf("%-58s %s\n", "ratio against QJsonDocument::fromJson of the same bytes", "min / median / max   (one call: ours / baseline)");
    bench::printInterleaved("inside a record decoded from the bytes", inRecord);
    bench::printInterleaved("straight from the bytes", byteRoad);
    return 0;
}
