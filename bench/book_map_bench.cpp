// Building a 5,000-unit book map beside copying the same units into rows, in processor time. The
// map has five files of 1,000 units: chapters from an outline, from printed contents, from
// headings, one flat file, and one with planner flags on. The first baseline makes the rows the map
// holds, the second copies only id, title and state. Search forms are made by the first search, so
// neither side folds any text.
//
// Usage: book_map_bench [rounds [repeats]]   (default 15 rounds of 20 builds)
#include "BenchSupport.h"

#include "SorvelDomain/Library/BookMap.h"

#include <cstdio>
#include <cstdlib>

using namespace sorvel;

namespace {

BookMapInput input()
{
    BookMapInput in;
    in.plannerOn = true;
    for (int f = 0; f < 5; ++f) {
        CoverageUnitsFile file;
        file.fileHash = QStringLiteral("%1").arg(f, 64, 10, QLatin1Char('0'));
        QList<BookMapContentsRow> contents;
        for (int u = 0; u < 1000; ++u) {
            CoverageUnit unit;
            unit.id = QStringLiteral("unit-%1-%2").arg(f).arg(u);
            unit.kind = CoverageUnitKind::tocSection;
            unit.title = QStringLiteral("%1.%2 Célula y membrana, sección %3").arg(u / 25 + 1).arg(u % 25 + 1).arg(u);
            unit.pageStart = 10 + u * 2;
            unit.pageEnd = unit.pageStart + 1;
            unit.status = CoverageUnitStatus::started;
            unit.mapState = u % 3 ? CoverageMapState::read : CoverageMapState::new_;
            if (f == 2)
                unit.headingPath = {QStringLiteral("Chapter %1").arg(u / 25 + 1)};
            if (f == 4 && u % 7 == 0)
                unit.focusIds = {QStringLiteral("focus")};
            if (u % 50 == 0)
                in.dueUnitIds.insert(unit.id);
            if (u % 40 == 0)
                in.todayUnitIds.insert(unit.id);
            file.units.append(unit);
        }
        if (f == 0 || f == 4) {
            file.outline = QList<CoverageOutlineGroup>{};
            for (int g = 0; g < 40; ++g)
                file.outline->append({QStringLiteral("Part %1").arg(g + 1), 10 + g * 50, 59 + g * 50});
        }
        if (f == 1)
            for (int c = 0; c < 40; ++c) {
                contents.append({QStringLiteral("Chapter %1").arg(c + 1), c * 50 + 1, 1, 10 + c * 50});
                contents.append({QStringLiteral("Section %1.1").arg(c + 1), c * 50 + 3, 2, 12 + c * 50});
            }
        in.files.append(file);
        in.contents.append({file.fileHash, contents});
        in.pageCounts.insert(file.fileHash, 2100);
    }
    return in;
}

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
    const BookMapInput in = input();
    const BookMap map = BookMapModel::build(in);
    qint64 chapters = 0;
    for (const BookMapFile& file : map.files)
        chapters += file.chapters.size();
    std::printf("units: %lld, chapters: %lld, rounds: %d x %d builds\n", static_cast<long long>(map.counts.all),
                static_cast<long long>(chapters), rounds, repeats);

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
    std::printf("%-58s %6s / %6s / %6s   (ours / baseline)\n", "ratio", "min", "median", "max");
    bench::printInterleaved("book map build / the same rows", bench::interleavedCpu(rounds, repeats, build, rows));
    bench::printInterleaved("book map build / bare copies", bench::interleavedCpu(rounds, repeats, build, bare));
    return 0;
}
