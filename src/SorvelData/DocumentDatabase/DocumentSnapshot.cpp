/*
 * Looks up fields in a snapshot and compares query results, returning pointers into the snapshot's
 * own fields, which must outlive their use.
 */
#include "SorvelData/DocumentDatabase/DocumentSnapshot.h"

#include <algorithm>

namespace sorvel {

const DocumentValue* DocumentSnapshot::field(const FieldPath& field) const
{
    if (!fields)
        return nullptr;
    const auto found = fields->constFind(field.names().first());
    if (found == fields->cend())
        return nullptr;
    // The first name was resolved above, so the walk starts at index 1.
    return found.value().valueAt(field.names(), 1);
}

// The name is one top-level key and is not split at dots.
const DocumentValue* DocumentSnapshot::field(const QString& name) const
{
    if (!fields)
        return nullptr;
    const auto found = fields->constFind(name);
    return found == fields->cend() ? nullptr : &found.value();
}

bool QuerySnapshot::sameContents(const QuerySnapshot& other) const
{
    // Both ends are passed, so results of different length are unequal; the same documents in
    // another order are unequal too.
    return std::equal(documents.begin(), documents.end(), other.documents.begin(), other.documents.end(),
                      [](const DocumentSnapshot& a, const DocumentSnapshot& b) { return a.sameContents(b); });
}

} // namespace sorvel
