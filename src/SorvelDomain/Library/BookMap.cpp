#include "SorvelDomain/Library/BookMap.h"

#include "SorvelDomain/SetFiles/FirstLook.h"

#include <QCoreApplication>

namespace sorvel {

QList<BookMapContentsRow> BookMapModel::contentsRows(const SetFileFirstLook& firstLook)
{
    QList<BookMapContentsRow> rows;
    for (const SetFileFirstLook::Row& row : firstLook.contentsRows()) {
        const QString title = row.title.value_or(QString()).trimmed();
        if (title.isEmpty())
            continue;
        std::optional<qint64> pdfPage = row.pdfPage;
        if (pdfPage && (*pdfPage < 0 || (firstLook.pageCount && *pdfPage >= *firstLook.pageCount)))
            pdfPage.reset();
        rows.append({title, row.printedPage, row.level, pdfPage});
    }
    return rows;
}

namespace {

CoverageMapState rowState(const CoverageUnit& unit)
{
    const CoverageMapState state = unit.effectiveMapState();
    return state == CoverageMapState::unknown ? CoverageMapState::new_ : state;
}

QString fileTitle(const BookMapInput& input, const QString& hash, const std::optional<QString>& served)
{
    if (const auto it = input.titles.constFind(hash); it != input.titles.constEnd() && !it->isEmpty())
        return *it;
    if (served && !served->trimmed().isEmpty())
        return served->trimmed();
    return QCoreApplication::translate("BookMap", "Document");
}

} // namespace

BookMap BookMapModel::build(const BookMapInput& input)
{
    BookMap map;
    QSet<QString> mapped;
    for (const CoverageUnitsFile& file : input.files) {
        if (!input.scope.includes(file.fileHash) || file.units.isEmpty())
            continue;
        mapped.insert(file.fileHash);
        BookMapFile out{file.fileHash, fileTitle(input, file.fileHash, file.fileTitle),
                        input.plannerOn && !input.excludedFileHashes.contains(file.fileHash), {}};
        for (const CoverageUnit& unit : file.units) {
            if (!unit.mapState)
                map.progressKnown = false;
            out.rows.append({unit.id, unit.title, rowState(unit), out.plannerOn && input.dueUnitIds.contains(unit.id),
                             out.plannerOn && input.todayUnitIds.contains(unit.id)});
        }
        map.rowCount += out.rows.size();
        map.files.append(out);
    }
    for (const BookMapFileContents& contents : input.contents) {
        if (!input.scope.includes(contents.fileHash) || mapped.contains(contents.fileHash))
            continue;
        mapped.insert(contents.fileHash);
        map.files.append({contents.fileHash, fileTitle(input, contents.fileHash, std::nullopt),
                          input.plannerOn && !input.excludedFileHashes.contains(contents.fileHash), {}});
    }
    return map;
}

} // namespace sorvel
