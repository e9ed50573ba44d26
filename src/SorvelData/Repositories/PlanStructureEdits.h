#pragma once

#include "SorvelDomain/Plan/PlanEntryRole.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <optional>

namespace sorvel {

struct SetFile;
struct SetFileSourceEdit;

// Reads and edits of a subject's plan structure, the server-owned JSON object whose
// "expectedSources" array holds one entry per uploaded file. Pure: an edit changes only the keys it
// owns in the entries it touches; every other key, entry and position comes back unchanged. A
// structure that is not an object with an "expectedSources" array offers nothing to read or edit.
namespace PlanStructureEdits {

// An entry an inclusion changed, with the role keys it held before (absent keys stay absent).
struct PendingInclusion {
    QString sourceId{};
    QMap<QString, AnyCodable> prior{};
    bool operator==(const PendingInclusion&) const = default;
};

struct Inclusion {
    AnyCodable structure{};
    QList<PendingInclusion> pending{};
    bool operator==(const Inclusion&) const = default;
};

// By file hash; the first entry of a hash wins; entries without a string "id" are skipped.
QMap<QString, SetFileSchedule> sourceSchedules(const AnyCodable::Array& expectedSources);
std::optional<QMap<QString, SetFileSchedule>> structureSchedules(const AnyCodable& structure);
// Moves every entry of the file between the study and non-study roles; none when nothing changed.
std::optional<AnyCodable> applyingDetectedRole(const AnyCodable& structure, const QString& fileHash,
                                               const QString& role);
// Edits the file's first entry that has an id; none when there is no such entry.
std::optional<AnyCodable> applyingSourceEdit(const AnyCodable& structure, const QString& fileHash,
                                             const SetFileSourceEdit& edit);
// Puts the subject's out-of-plan files into the plan; none when no file is to be included.
std::optional<Inclusion> includingFiles(const AnyCodable& structure, const QList<SetFile>& files,
                                        const QSet<QString>& practiceHashes);
// The entries whose role the saved structure shows changed; none when there is none.
std::optional<AddedPlanRows> addedRows(const QList<PendingInclusion>& pending, const AnyCodable& saved);
// Restores the role keys of entries still in the role the inclusion gave them; none when nothing did.
std::optional<AnyCodable> revertingRows(const AnyCodable& structure, const QList<AddedPlanRows::Row>& rows);

} // namespace PlanStructureEdits

} // namespace sorvel
