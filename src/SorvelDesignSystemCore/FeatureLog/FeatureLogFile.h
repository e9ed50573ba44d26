#pragma once

#include <QByteArray>
#include <QString>

namespace sorvel {

// The file side of the feature log, one call per line; every failure is ignored (the line is lost).
namespace FeatureLogFile {
// Appends the line, creating the file readable by the owner only. A file above the maximum size is
// emptied first. A file that cannot be opened (a link, a directory) is left as it is.
void append(const QString& path, const QByteArray& line);
// Empties the file when it was written for another user (or for no known user) and records the
// new owner (as a hash) beside it.
void claimForUser(const QString& path, const QString& userId);
} // namespace FeatureLogFile

} // namespace sorvel
