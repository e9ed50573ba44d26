// Cost of reading a plan snapshot of 500 tasks (what every plan read does) beside parsing the same
// bytes with Qt alone. Both sides start from the bytes and end with their result destroyed: the
// snapshot records on one side, Qt's document on the other. The decode-only row shows what the
// records add to a parsed value.
//
// Processor time of this thread, the two kinds alternating within each round; min / median / max
// of the per-round ratios.
//
// Usage: plan_snapshot_bench [rounds [decodes per round]]   (build with CMAKE_BUILD_TYPE=Release)
#include "BenchSupport.h"
#include "PlanSnapshotSample.h"
#include "SorvelDomain/Foundation/Json.h"

#include <QJsonDocument>

#include <cstdio>
#include <cstdlib>

using namespace sorvel;

using bench::keep;

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
    const QByteArray& bytes = bench::planSnapshotDocument();
    const QJsonValue parsed = json::parseOrThrow(bytes);
    if (json::decodeBytes<SubjectPlanSnapshot>(bytes).tasks.size() != bench::taskCount)
        return 1;

    auto bareParse = [&] { keep(QJsonDocument::fromJson(bytes)); };
    const bench::Interleaved decode = bench::interleavedCpu(
        rounds, repeats, [&] { keep(json::decodeBytes<SubjectPlanSnapshot>(bytes)); }, bareParse);
    const bench::Interleaved records = bench::interleavedCpu(
        rounds, repeats, [&] { keep(SubjectPlanSnapshot::fromJson(parsed)); }, bareParse);

    std::printf("%d tasks, %lld bytes; %d rounds of %d calls per kind, processor time\n\n", bench::taskCount,
                static_cast<long long>(bytes.size()), rounds, repeats);
    std::printf("%-58s %s\n", "ratio against QJsonDocument::fromJson of the same bytes", "min / median / max   (one call: ours / baseline)");
    bench::printInterleaved("decode from bytes (parse, records, destruction)", decode);
    bench::printInterleaved("records from the parsed value alone", records);
    return 0;
}
