// Building a 5,000-unit book map beside copying the same units into rows, in wall and processor
// time (the common form of BenchSupport.h). The
// map has five files of 1,000 units: chapters from an outline, from printed contents, from
// headings, one flat file, and one with planner flags on. The first baseline makes the rows the map
// holds, the second copies only id, title and state. Search forms are made by the first search, so
// neither side folds any text.
//
// Usage: book_map_bench [rounds [repeats]]   (default 15 rounds of 20 builds)
#include "BenchSupport.h"
#include "BookMapSample.h"

#include "SorvelDomain/Library/BookMap.h"

#include <cstdio>
#include <cstdlib>

using namespace sorvel;

namespace {

struct BareRow {
    QString id;
    QString title;
    CoverageMapState state;
};

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 15;
    const int repeats = argc > 2 ? std::atoi(argv[2]) : 20;
    const BookMapInput in = bench::bookMapSampleInput();
    const BookMap map = BookMapModel::build(in);
    qint64 chapters = 0;
    for (const BookMapFile& file : map.files)
        chapters += file.chapters.size();
    std::printf("units: %lld, chapters: %lld\n", static_cast<long long>(map.counts.all), static_cast<long long>(chapters));

    const auto build = [&] { bench::keep(BookMapModel::build(in)); };
    const auto rows = [&] {
        QList<BookMapRow> out;
        out.reserve(5000);
        for (const CoverageUnitsFile& file : in.files)
            for (const CoverageUnit& unit : file.units)
                out.append(BookMapRow(unit.id, unit.title, 2, unit.effectiveMapState(), false, unit.held, unit.finishBy,
                                      false, false, std::nullopt, unit.pageStart, unit.pageEnd));
        bench::keep(out);
    };
    const auto bare = [&] {
        QList<BareRow> out;
        out.reserve(5000);
        for (const CoverageUnitsFile& file : in.files)
            for (const CoverageUnit& unit : file.units)
                out.append({unit.id, unit.title, unit.effectiveMapState()});
        bench::keep(out);
    };
    bench::printCostsHeader(rounds, repeats);
    bench::printCosts("book map build / the same rows", bench::interleavedCosts(rounds, repeats, build, rows));
    bench::printCosts("book map build / bare copies", bench::interleavedCosts(rounds, repeats, build, bare));
    return 0;
}
