/*
 * Applies a three-way patch to a file's schedule and works out the patch that would reverse it.
 * The undo is built by applying the patch to a copy, then comparing the result with the values
 * that still counted today. Fields the patch kept stay kept in the undo, so undoing touches
 * nothing else.
 */
#include "SorvelDomain/SetFiles/FileSchedule.h"

#include "SorvelDomain/Foundation/Hash.h"
#include "SorvelDomain/Foundation/JsonFields.h"

#include <QCoreApplication>
#include <QHash>

namespace sorvel {

namespace {

// The undoing part of one date field, from the value that counted before and the value after.
SchedulePatch<QString> undoDate(const SchedulePatch<QString>& sent, const std::optional<QString>& before,
                                const std::optional<QString>& after)
{
    // A field that was not sent must stay out of the undo, even if its old date no longer counts.
    if (sent.isKeep())
        return SchedulePatch<QString>::keep();
    if (!before && !after)
        return SchedulePatch<QString>::keep();
    // There was no date that counted but there is one now, so undoing means removing it.
    if (!before)
        return SchedulePatch<QString>::clear();
    // The old date was removed or replaced, so it is put back; an unchanged date falls through to
    // keep.
    if (!after || *after != *before)
        return SchedulePatch<QString>::set(*before);
    return SchedulePatch<QString>::keep();
}

constexpr auto setFileSchedulePatchFields = json::fields(
    json::required("sourceId", &SetFileSchedulePatch::sourceId),
    json::served("finishBy", &SetFileSchedulePatch::finishBy),
    json::served("buriedUntil", &SetFileSchedulePatch::buriedUntil),
    json::served("suspended", &SetFileSchedulePatch::suspended));
} // namespace

QJsonValue SetFileSchedulePatch::toJson() const
{
    return json::encodeFields(setFileSchedulePatchFields, *this);
}

SetFileSchedule SetFileSchedule::applying(const SetFileSchedulePatch& patch) const
{
    SetFileSchedule after = *this;
    // Keep must fall back to the current date, because an empty content alone cannot tell keep
    // from clear.
    after.finishBy = patch.finishBy.isSet() ? patch.finishBy.content : patch.finishBy.isClear() ? std::nullopt : finishBy;
    after.buriedUntil =
        patch.buriedUntil.isSet() ? patch.buriedUntil.content : patch.buriedUntil.isClear() ? std::nullopt : buriedUntil;
    // Suspension has no empty state here: clear gives false.
    after.isSuspended = patch.suspended.applied(isSuspended, false);
    return after;
}

std::optional<SetFileSchedulePatch> SetFileSchedule::applyingForToday(const SetFileSchedulePatch& patch,
                                                                      const QString& today) const
{
    const SetFileSchedule after = applying(patch);
    // The two dates end differently: a finish-by equal to today still counts, while a bury-until
    // equal to today has already ended.
    const std::optional<QString> oldFinishBy = finishBy && !(*finishBy < today) ? finishBy : std::nullopt;
    const std::optional<QString> oldBuriedUntil = buriedUntil && today < *buriedUntil ? buriedUntil : std::nullopt;

    SetFileSchedulePatch undo;
    undo.sourceId = sourceId;
    undo.finishBy = undoDate(patch.finishBy, oldFinishBy, after.finishBy);
    undo.buriedUntil = undoDate(patch.buriedUntil, oldBuriedUntil, after.buriedUntil);
    // Suspending a file that was already suspended needs no undo. Otherwise the old state returns
    // as set(true) or as clear, which applying reads as false.
    if (patch.suspended.isKeep() || after.isSuspended == isSuspended)
        undo.suspended = SchedulePatch<bool>::keep();
    else
        undo.suspended = isSuspended ? SchedulePatch<bool>::set(true) : SchedulePatch<bool>::clear();
    if (undo.isEmpty())
        return std::nullopt;
    return undo;
}

size_t qHash(const SetFileSchedule& s, size_t seed)
{
    // Mixes in the same eight fields that equality compares, so equal schedules hash alike; a
    // field added to one belongs in the other.
    return qHashMulti(seed, s.sourceId, s.isExcluded, s.isStudyEligible, hashOptional(s.finishBy),
                      hashOptional(s.buriedUntil),                       s.isSuspended, s.role, s.isRequired);
}

SetFileDatesUnavailable::SetFileDatesUnavailable()
    : Error(QCoreApplication::translate("SetFiles", "File dates aren't available yet."))
{
}

} // namespace sorvel
