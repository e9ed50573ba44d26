/*
 * Chooses which library files enter the plan together and with which role, and hashes the records
 * of such an add. The set from practiceOnlyFileHashes is meant as the last argument of makeRows,
 * which hands it on when each row's role is picked. The hashes cover the same fields as the
 * defaulted comparisons, so equal records hash alike.
 */
#include "SorvelDomain/Plan/PlanEntryRole.h"

#include "SorvelDomain/Foundation/Hash.h"
#include "SorvelDomain/Plan/CoverageUnits.h"
#include "SorvelDomain/SetFiles/SetFile.h"

#include <algorithm>

namespace sorvel {

QString PlanEntryRole::forPractice(bool isPractice)
{
    return isPractice ? QString(practice) : QString(primaryReading);
}

QSet<QString> AddAllToPlanRow::practiceOnlyFileHashes(const QList<CoverageUnitsFile>& files)
{
    const auto isQuestion = [](const CoverageUnit& u) { return u.kind == CoverageUnitKind::questionSection; };
    const auto isPractice = [](const CoverageUnit& u) {
        return u.kind == CoverageUnitKind::questionSection || u.kind == CoverageUnitKind::answerKey
               || u.kind == CoverageUnitKind::solutionSection;
    };
    QSet<QString> hashes;
    for (const CoverageUnitsFile& file : files) {
        // all_of is true for an empty list, so any_of keeps out a file without units. A question
        // section with an answer key qualifies; an answer key alone does not, unless the file is
        // marked as a question file.
        if (file.questionPdf == true
            || (std::any_of(file.units.cbegin(), file.units.cend(), isQuestion)
                && std::all_of(file.units.cbegin(), file.units.cend(), isPractice)))
            hashes.insert(file.fileHash);
    }
    return hashes;
}

QList<AddAllToPlanRow> AddAllToPlanRow::makeRows(const QList<SetFile>& files,
                                                 const QMap<QString, SetFileSchedule>& schedules,
                                                 const QSet<QString>& practiceOnly)
{
    QList<AddAllToPlanRow> rows;
    // This gate looks at the whole set before any row is built, so the result is either empty or
    // drawn from all the files.
    if (SetFile::excludedStudyFileCount(files, schedules) <= 0)
        return rows;
    for (const SetFile& file : files) {
        if (!file.isStudySource() || !file.hasNotFailedIngest())
            continue;
        const auto schedule = schedules.constFind(file.id);
        // A file without a schedule entry is skipped, since the row needs the entry's sourceId.
        if (schedule == schedules.cend() || !schedule->isLibrary())
            continue;
        rows.append({.fileHash = file.id,
                     .sourceId = schedule->sourceId,
                     .role = SetFile::planEntryRole(file, practiceOnly)});
    }
    return rows;
}

size_t qHash(const AddAllToPlanRow& r, size_t seed)
{
    return qHashMulti(seed, r.fileHash, r.sourceId, r.role);
}

const QList<QString>& AddedPlanRows::priorKeys()
{
    static const QList<QString> keys{QStringLiteral("role"), QStringLiteral("roleOrigin"), QStringLiteral("required"),
                                     QStringLiteral("roleUpdatedAt")};
    return keys;
}

size_t qHash(const AddedPlanRows::Row& r, size_t seed)
{
    return qHashMulti(seed, r.sourceId, r.role, hashOptional(r.roleOrigin), hashOptional(r.required),
                      hashUnordered(r.prior));
}

// Row order counts towards the hash, as it does in the comparison; the schedules are a map and are
// hashed without regard to order.
size_t qHash(const AddedPlanRows& a, size_t seed)
{
    return qHashMulti(seed, a.rows, hashUnordered(a.schedules));
}

} // namespace sorvel
