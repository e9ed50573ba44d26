/*
 * Gives the support records their equality and hashing. The thread and the message each list their
 * fields once, in fieldsOf(), and both operations walk that list; the smaller records name their
 * fields directly in each operation. Comparison and hashing both go through the canonical helpers,
 * which keeps equal records on equal hashes, so a change to one side needs the same change on the
 * other.
 */
#include "SorvelDomain/Diagnostics/SupportRecords.h"

#include "SorvelDomain/Foundation/CanonicalFields.h"

#include <tuple>

namespace sorvel {

size_t qHash(SupportRole role, size_t seed)
{
    return qHash(toRaw(role), seed);
}

size_t qHash(SupportThreadStatus status, size_t seed)
{
    return qHash(toRaw(status), seed);
}

namespace {

// Every field in order, each compared (or hashed) by the canonical rules.
template <class... Fields>
bool allEqual(const std::tuple<const Fields&...>& a, const std::tuple<const Fields&...>& b)
{
    // The outer apply unpacks the left tuple and the inner one the right, which lets the fold
    // compare them pairwise. It stops at the first pair that differs.
    return std::apply(
        [&](const auto&... left) {
            return std::apply([&](const auto&... right) { return (canonical::equal(left, right) && ...); }, b);
        },
        a);
}

// Each field's hash becomes the seed of the next, so the order of the fields matters: the same
// values in swapped fields normally hash differently.
template <class... Fields>
size_t hashAll(size_t seed, const Fields&... fields)
{
    ((seed = canonical::hash(fields, seed)), ...);
    return seed;
}

// The tuple holds references, not copies, and must not outlive the record. A field added to the
// record has to be added here too, or equality and hash both ignore it.
auto fieldsOf(const SupportThread& t)
{
    return std::tie(t.uid, t.userEmail, t.userDisplayName, t.createdAt, t.updatedAt, t.lastMessageAt,
                    t.lastMessagePreview, t.lastMessageSender, t.messageCount, t.unreadForAdmin, t.unreadForUser,
                    t.adminLastReadAt, t.userLastReadAt, t.status);
}

auto fieldsOf(const SupportMessage& m)
{
    return std::tie(m.id, m.role, m.senderUid, m.text, m.createdAt);
}

} // namespace

bool SupportThread::operator==(const SupportThread& other) const
{
    return allEqual(fieldsOf(*this), fieldsOf(other));
}

bool SupportPresence::operator==(const SupportPresence& other) const
{
    return isOnline == other.isOnline && canonical::equal(lastSeenAt, other.lastSeenAt);
}

bool SupportMessage::operator==(const SupportMessage& other) const
{
    return allEqual(fieldsOf(*this), fieldsOf(other));
}

bool SupportSnapshot::operator==(const SupportSnapshot& other) const
{
    // The presence is compared by its own operator, which applies the canonical rule to its
    // optional time.
    return canonical::equal(thread, other.thread) && canonical::equal(messages, other.messages)
        && adminPresence == other.adminPresence;
}

bool SupportSendResult::operator==(const SupportSendResult& other) const
{
    return message == other.message && thread == other.thread;
}

size_t qHash(const SupportThread& thread, size_t seed)
{
    return std::apply([seed](const auto&... fields) { return hashAll(seed, fields...); }, fieldsOf(thread));
}

// Covers the same two fields as the presence's equality; the two must change together.
size_t qHash(const SupportPresence& presence, size_t seed)
{
    return hashAll(seed, presence.isOnline, presence.lastSeenAt);
}

size_t qHash(const SupportMessage& message, size_t seed)
{
    return std::apply([seed](const auto&... fields) { return hashAll(seed, fields...); }, fieldsOf(message));
}

size_t qHash(const SupportSnapshot& snapshot, size_t seed)
{
    return hashAll(seed, snapshot.thread, snapshot.messages, snapshot.adminPresence);
}

size_t qHash(const SupportSendResult& result, size_t seed)
{
    return hashAll(seed, result.message, result.thread);
}

} // namespace sorvel
