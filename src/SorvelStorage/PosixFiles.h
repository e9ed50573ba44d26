#pragma once

#include "SorvelDomain/Foundation/Error.h"

#include <QByteArray>
#include <QString>
#include <optional>

// Small POSIX file helpers shared by the on-disk stores and caches: private permissions (owner only)
// and errno carried in the error. Whole files are replaced through AtomicFileWriter.
namespace sorvel {

// How hard a write works to outlive a power cut.
enum class Durability {
    // Flushed to the disk (fsync) before it counts as written: journals, preferences.
    synced,
    // The bytes flushed before the rename, the rename not waited for: after a power cut the file
    // is whole, this write's or the one before. For a change whose loss only repeats work, such as
    // a journal noting that the server took a record it would send again.
    contentSynced,
    // Only renamed into place: caches, whose lost files are fetched or made again.
    cache,
};

// A failed POSIX call. code() is the errno value, or EIO when errno held no known code.
class PosixError : public Error {
public:
    PosixError(int code, const QString& operation, const QString& path);
    int code() const noexcept { return code_; }

    // The errno value as a POSIX error code: EIO for values that are no known code.
    static int knownCodeOrEIO(int errnoValue);
    // Builds the error from the current errno.
    static PosixError fromErrno(const QString& operation, const QString& path);

private:
    int code_;
};

namespace posix {

inline constexpr unsigned privateFileMode = 0600;
inline constexpr unsigned privateDirectoryMode = 0700;

// Creates the directory and every missing parent with owner-only permissions; an existing directory
// is no error. Synced: each new folder is flushed into its parent (fsync) so that it survives a
// power cut. Throws PosixError.
void makeDirectories(const QString& path, Durability durability = Durability::synced);

// Writes all of `bytes` to the open descriptor, retrying after interruptions. Throws PosixError
// naming `path`.
void writeAll(int fd, const QByteArray& bytes, const QString& path);

// Whole content of a file; nothing when it cannot be opened or read.
std::optional<QByteArray> readFile(const QString& path);
// The same for a regular file thought to hold `expectedSize` bytes, read in as few calls as that
// allows: one read when the guess is right, a read that comes back short of the room given being
// the file's end (true of regular files only). The access time is left as it was where the owner
// may ask for that, so a read dirties nothing.
std::optional<QByteArray> readRegularFile(const QString& path, qsizetype expectedSize);

// Deletes a file; every failure (a missing file included) is ignored.
void removeFile(const QString& path);

// fsync of a directory; throws PosixError.
void syncDirectory(const QString& path);

// POSIX rename, replacing `to`; throws PosixError naming `to`.
void renameFile(const QString& from, const QString& to);

} // namespace posix
} // namespace sorvel
