#pragma once

#include <QString>
#include <exception>
#include <limits>

namespace sorvel {

class Clock;
class FileStore;

// The untyped steps of MutationJournal, written once.
namespace journal {

// The error's own description (its message for our errors).
QString describe(const std::exception& error);

// The sequence after `sequence`, which stays at the largest there is.
inline quint64 sequenceAfter(quint64 sequence)
{
    return sequence == std::numeric_limits<quint64>::max() ? sequence : sequence + 1;
}

// Moves a journal file that cannot be read aside as "<file>.unreadable-<UTC time>" (numbered when
// taken), so the learner can go on while the file stays for diagnosis; logs `event` either way.
// False when the move failed.
bool moveAside(const FileStore& files, const QString& path, const Clock& clock, const QString& event,
               const QString& reason);

} // namespace journal

} // namespace sorvel
