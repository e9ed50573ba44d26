/*
 * Looks up and rewrites the per-file entries of a plan structure, working on copies so that the
 * caller's structure stays as it was. Each edit takes the entry list through sourcesOf, changes a
 * copy of it and hands that to replacingSources. A bulk inclusion is a chain of calls:
 * includingFiles yields the edited structure and the earlier role keys, addedRows compares those
 * keys with the structure that was saved, and revertingRows undoes the resulting rows. Nothing is
 * remembered between calls, so the caller carries the pending list and the rows from one step to
 * the next.
 */
#include "SorvelData/Repositories/PlanStructureEdits.h"

#include "SorvelDomain/Progress/StudyFocuses.h"
#include "SorvelDomain/SetFiles/SetFile.h"

namespace sorvel::PlanStructureEdits {

namespace {

using Object = AnyCodable::Object;
using Array = AnyCodable::Array;

const QString sourcesKey = QStringLiteral("expectedSources");
const QString idKey = QStringLiteral("id");
const QString hashKey = QStringLiteral("uploadedFileHash");
const QString roleKey = QStringLiteral("role");
const QString originKey = QStringLiteral("roleOrigin");
const QString requiredKey = QStringLiteral("required");

// The pointer leads into the given structure, so it is good only while that structure lives
// unchanged. Null stands alike for a non-object, a missing key and a value that is not an array.
const Array* sourcesOf(const AnyCodable& structure)
{
    const Object* object = structure.asObject();
    if (!object)
        return nullptr;
    const auto found = object->constFind(sourcesKey);
    return found == object->cend() ? nullptr : found->asArray();
}

// A missing key and a value of another type both read as none, so one malformed field counts as
// absent instead of failing the whole read.
std::optional<QString> text(const Object& entry, const QString& key)
{
    const auto found = entry.constFind(key);
    if (found == entry.cend())
        return std::nullopt;
    if (const QString* value = found->asString())
        return *value;
    return std::nullopt;
}

// None stays distinct from false, so the caller picks the default by its comparison: "== true"
// counts none as false, "!= false" counts it as true.
std::optional<bool> flag(const Object& entry, const QString& key)
{
    const auto found = entry.constFind(key);
    if (found == entry.cend())
        return std::nullopt;
    if (const bool* value = found->asBool())
        return *value;
    return std::nullopt;
}

bool isNonStudy(const QString& role)
{
    return StudyFocusSource::nonStudyRoles().contains(role);
}

// Dereferences the object unchecked: call it only after sourcesOf has found a list in the same
// structure.
AnyCodable replacingSources(const AnyCodable& structure, Array sources)
{
    Object object = *structure.asObject();
    object.insert(sourcesKey, AnyCodable::array(std::move(sources)));
    return AnyCodable::object(std::move(object));
}

// An absent key leaves no trace in the map, which revertingRows takes as the sign to remove that
// key again.
QMap<QString, AnyCodable> roleKeysOf(const Object& entry)
{
    QMap<QString, AnyCodable> prior;
    for (const QString& key : AddedPlanRows::priorKeys()) {
        const auto found = entry.constFind(key);
        if (found != entry.cend())
            prior.insert(key, *found);
    }
    return prior;
}

// The origin becomes "user" for every caller, so a detected role is stored with the same origin as
// one picked through a source edit.
void enterPlan(Object& entry, const QString& role, bool required)
{
    entry.insert(roleKey, AnyCodable::string(role));
    entry.insert(originKey, AnyCodable::string(QStringLiteral("user")));
    entry.insert(requiredKey, AnyCodable::boolean(required));
}

} // namespace

QMap<QString, SetFileSchedule> sourceSchedules(const Array& expectedSources)
{
    QMap<QString, SetFileSchedule> schedules;
    for (const AnyCodable& element : expectedSources) {
        const Object* entry = element.asObject();
        if (!entry)
            continue;
        const auto hash = text(*entry, hashKey);
        const auto id = text(*entry, idKey);
        // QMap::insert would replace an earlier value, so the contains check is what keeps the
        // first entry. An entry with a hash but no id does not claim the hash; a later entry that
        // has both can still supply the schedule.
        if (!hash || !id || schedules.contains(*hash))
            continue;
        const auto role = text(*entry, roleKey);
        // Missing fields fall back to defaults. An entry with only the id "a" and the hash "h"
        // gives, under "h", a schedule for source "a" that is not excluded, not suspended,
        // required, and in the primary reading role. The eligibility test is handed an empty role
        // in that case, not the primary reading one.
        schedules.insert(*hash, SetFileSchedule{
                                    .sourceId = *id,
                                    .isExcluded = role == QStringLiteral("excluded"),
                                    .isStudyEligible = !isNonStudy(role.value_or(QString())),
                                    .finishBy = text(*entry, QStringLiteral("finishBy")),
                                    .buriedUntil = text(*entry, QStringLiteral("buriedUntil")),
                                    .isSuspended = flag(*entry, QStringLiteral("suspended")) == true,
                                    .role = role.value_or(QString(PlanEntryRole::primaryReading)),
                                    .isRequired = flag(*entry, requiredKey) != false,
                                });
    }
    return schedules;
}

std::optional<QMap<QString, SetFileSchedule>> structureSchedules(const AnyCodable& structure)
{
    const Array* sources = sourcesOf(structure);
    if (!sources)
        return std::nullopt;
    return sourceSchedules(*sources);
}

std::optional<AnyCodable> applyingDetectedRole(const AnyCodable& structure, const QString& fileHash, const QString& role)
{
    const Array* sources = sourcesOf(structure);
    if (!sources)
        return std::nullopt;
    const bool newIsNonStudy = isNonStudy(role);
    Array edited = *sources;
    bool changed = false;
    for (AnyCodable& element : edited) {
        const Object* entry = element.asObject();
        if (!entry || text(*entry, hashKey) != fileHash)
            continue;
        // Only a crossing between study and non-study counts. When a study role is detected for an
        // entry that already holds a different study role, the stored role and required flag both
        // stay.
        if (isNonStudy(text(*entry, roleKey).value_or(QString())) == newIsNonStudy)
            continue;
        // entry points into element, so the change is built on a copy and assigned last; entry
        // must not be used after the assignment.
        Object next = *entry;
        enterPlan(next, role, !newIsNonStudy);
        element = AnyCodable::object(std::move(next));
        changed = true;
    }
    if (!changed)
        return std::nullopt;
    return replacingSources(structure, std::move(edited));
}

std::optional<AnyCodable> applyingSourceEdit(const AnyCodable& structure, const QString& fileHash,
                                             const SetFileSourceEdit& edit)
{
    const Array* sources = sourcesOf(structure);
    if (!sources)
        return std::nullopt;
    Array edited = *sources;
    for (AnyCodable& element : edited) {
        const Object* entry = element.asObject();
        if (!entry || text(*entry, hashKey) != fileHash || !text(*entry, idKey))
            continue;
        Object next = *entry;
        if (const auto* required = std::get_if<SetFileSourceEdit::Required>(&edit.edit)) {
            next.insert(requiredKey, AnyCodable::boolean(required->required));
        } else {
            const QString& word = std::get<SetFileSourceEdit::Role>(edit.edit).role;
            const bool wasNonStudy = isNonStudy(text(*entry, roleKey).value_or(QString()));
            next.insert(roleKey, AnyCodable::string(word));
            next.insert(originKey, AnyCodable::string(QStringLiteral("user")));
            // The required flag follows the role only across the study boundary. A non-study role
            // clears it, and a return to a study role sets it. Between two study roles it is left
            // alone, so a file marked optional stays optional.
            if (isNonStudy(word))
                next.insert(requiredKey, AnyCodable::boolean(false));
            else if (wasNonStudy)
                next.insert(requiredKey, AnyCodable::boolean(true));
        }
        element = AnyCodable::object(std::move(next));
        // Returning here ends the search at the first match. A result is given even when the edit
        // wrote the values already stored, so it does not prove a difference.
        return replacingSources(structure, std::move(edited));
    }
    return std::nullopt;
}

std::optional<Inclusion> includingFiles(const AnyCodable& structure, const QList<SetFile>& files,
                                        const QSet<QString>& practiceHashes)
{
    const Array* sources = sourcesOf(structure);
    if (!sources)
        return std::nullopt;
    const QList<AddAllToPlanRow> rows = AddAllToPlanRow::makeRows(files, sourceSchedules(*sources), practiceHashes);
    if (rows.isEmpty())
        return std::nullopt;
    QMap<QString, QString> roleBySource;
    // Several rows may name one source; the first row's role is the one applied.
    for (const AddAllToPlanRow& row : rows) {
        if (!roleBySource.contains(row.sourceId))
            roleBySource.insert(row.sourceId, row.role);
    }
    Inclusion inclusion;
    QSet<QString> recorded;
    Array edited = *sources;
    for (AnyCodable& element : edited) {
        const Object* entry = element.asObject();
        const auto id = entry ? text(*entry, idKey) : std::nullopt;
        if (!id || !roleBySource.contains(*id))
            continue;
        // The old role keys must be recorded before enterPlan's values replace them. If several
        // entries share an id, all of them are rewritten, but pending gets one item, with the keys
        // of the first.
        if (!recorded.contains(*id)) {
            recorded.insert(*id);
            inclusion.pending.append({*id, roleKeysOf(*entry)});
        }
        Object next = *entry;
        enterPlan(next, roleBySource.value(*id), true);
        element = AnyCodable::object(std::move(next));
    }
    inclusion.structure = replacingSources(structure, std::move(edited));
    return inclusion;
}

std::optional<AddedPlanRows> addedRows(const QList<PendingInclusion>& pending, const AnyCodable& saved)
{
    const Array* sources = sourcesOf(saved);
    if (!sources)
        return std::nullopt;
    QMap<QString, const Object*> byId;
    for (const AnyCodable& element : *sources) {
        const Object* entry = element.asObject();
        const auto id = entry ? text(*entry, idKey) : std::nullopt;
        if (id && !byId.contains(*id))
            byId.insert(*id, entry);
    }
    AddedPlanRows added;
    for (const PendingInclusion& pair : pending) {
        // value answers null for an unknown id, so an entry that is gone from the saved structure
        // is dropped, as is one without a text role.
        const Object* entry = byId.value(pair.sourceId);
        const auto role = entry ? text(*entry, roleKey) : std::nullopt;
        if (!role)
            continue;
        const auto prior = pair.prior.constFind(roleKey);
        // With the prior role "excluded", a saved "excluded" gives no row and any other saved role
        // gives one. Where no text role was recorded before, any saved role counts as a change.
        if (prior != pair.prior.cend() && prior->asString() && *prior->asString() == *role)
            continue;
        added.rows.append({.sourceId = pair.sourceId,
                           .role = *role,
                           .roleOrigin = text(*entry, originKey),
                           .required = flag(*entry, requiredKey),
                           .prior = pair.prior});
    }
    if (added.rows.isEmpty())
        return std::nullopt;
    // The schedules cover the whole saved list, not just the added rows.
    added.schedules = sourceSchedules(*sources);
    return added;
}

std::optional<AnyCodable> revertingRows(const AnyCodable& structure, const QList<AddedPlanRows::Row>& rows)
{
    const Array* sources = sourcesOf(structure);
    if (!sources)
        return std::nullopt;
    // The map points into rows rather than copying them; the first row of a source wins.
    QMap<QString, const AddedPlanRows::Row*> bySource;
    for (const AddedPlanRows::Row& row : rows) {
        if (!bySource.contains(row.sourceId))
            bySource.insert(row.sourceId, &row);
    }
    Array edited = *sources;
    bool changed = false;
    for (AnyCodable& element : edited) {
        const Object* entry = element.asObject();
        const auto id = entry ? text(*entry, idKey) : std::nullopt;
        const AddedPlanRows::Row* row = id ? bySource.value(*id) : nullptr;
        // An entry whose role changed since the inclusion belongs to whoever changed it.
        if (!row || text(*entry, roleKey) != row->role)
            continue;
        Object next = *entry;
        // A key absent from prior was absent before the inclusion, so leaving it would keep the
        // inclusion's value. If prior holds only the role "excluded", the entry gets that role
        // back and loses the other keys named by priorKeys.
        for (const QString& key : AddedPlanRows::priorKeys()) {
            const auto prior = row->prior.constFind(key);
            if (prior != row->prior.cend())
                next.insert(key, *prior);
            else
                next.remove(key);
        }
        element = AnyCodable::object(std::move(next));
        changed = true;
    }
    if (!changed)
        return std::nullopt;
    return replacingSources(structure, std::move(edited));
}

} // namespace sorvel::PlanStructureEdits
