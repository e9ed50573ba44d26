#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <exception>
#include <optional>

namespace sorvel {

class Clock;
class FileStore;

// The untyped steps of MutationJournal, written once.
namespace journal {

// The error's own description (its message for our errors).
QString describe(const std::exception& error);

// Moves a journal file that cannot be read aside as "<file>.unreadable-<UTC time>" (numbered when
// taken), so the learner can go on while the file stays for diagnosis; logs `event` either way.
// False when the move failed.
bool moveAside(const FileStore& files, const QString& path, const Clock& clock, const QString& event,
               const QString& reason);

// Where each element of a JSON array begins and ends in `bytes` ([begin, end) pairs, white space
// left out); nothing when the bytes are not one array. Only the nesting and the strings are
// followed: the elements themselves are for a decoder to judge.
std::optional<QList<std::pair<qsizetype, qsizetype>>> arrayElements(const QByteArray& bytes);

} // namespace journal

} // namespace sorvel
