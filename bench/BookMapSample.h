/*
 * Fills one BookMapInput by nested loops over files and units, with no clock or random source, so
 * repeated calls give equal input. The file index picks where chapters come from, and the unit
 * index sets titles, pages, states and flags by division and remainder.
 */
#pragma once

// The 5,000-unit book map the book map benchmarks share: five files of 1,000 units, with chapters
// from an outline, from printed contents, from headings, one flat file, and one with planner flags
// on; titles with accents.
#include "SorvelDomain/Library/BookMap.h"

namespace sorvel::bench {

inline BookMapInput bookMapSampleInput()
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
            // Two pages per unit: unit 0 covers 10 to 11 and unit 999 covers 2008 to 2009, inside
            // the 2100 pages given below.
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
            // Each part spans 50 pages, the 25 units that share a title number: part 1 is 10 to
            // 59, ending with unit 24.
            for (int g = 0; g < 40; ++g)
                file.outline->append({QStringLiteral("Part %1").arg(g + 1), 10 + g * 50, 59 + g * 50});
        }
        if (f == 1)
            for (int c = 0; c < 40; ++c) {
                contents.append({QStringLiteral("Chapter %1").arg(c + 1), c * 50 + 1, 1, 10 + c * 50});
                contents.append({QStringLiteral("Section %1.1").arg(c + 1), c * 50 + 3, 2, 12 + c * 50});
            }
        in.files.append(file);
        // Files other than 1 add an empty list here, so every file hash has an entry.
        in.contents.append({file.fileHash, contents});
        in.pageCounts.insert(file.fileHash, 2100);
    }
    return in;
}

} // namespace sorvel::bench
