/*
 * Holds the non-abstract parts of the database interface: the read-before-write check of a
 * transaction and the hand-over and detaching of a listener registration.
 */
#include "SorvelData/DocumentDatabase/DocumentDatabase.h"

namespace sorvel {

Transaction::~Transaction() = default;

void Transaction::checkReadAllowed() const
{
    if (!writes_.isEmpty())
        throw DocumentDatabaseError::invalidArgument(
            QStringLiteral("A transaction must read every document before it writes."));
}

ListenerRegistration& ListenerRegistration::operator=(ListenerRegistration&& other) noexcept
{
    if (this != &other) {
        remove();
        remove_ = std::exchange(other.remove_, {});
    }
    return *this;
}

void ListenerRegistration::remove()
{
    // The member is emptied before the call, so a nested or repeated remove() finds nothing to
    // run.
    if (auto remove = std::exchange(remove_, {}))
        remove();
}

DocumentDatabase::~DocumentDatabase() = default;

} // namespace sorvel
