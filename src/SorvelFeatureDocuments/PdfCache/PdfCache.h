#pragma once

#include <QString>
#include <memory>
#include <optional>

namespace sorvel {

class Clock;

// PDF documents kept on disk under a key (the document's content hash), each beside a small record
// of the server's fingerprint of the file, so that a copy is recognised as current without
// downloading it again. A plain value over its folder: every reader and writer of the same folder
// shares the entries. Lookups answer nothing on any problem; stores throw the failed step's error.
// A key that is not a plain file name (empty, ".", "..", holding a slash) is never used.
class PdfCache {
public:
    struct Folders {
        QString directory{};
        // An older folder whose entries are moved into `directory` and which is then removed.
        std::optional<QString> legacyDirectory{};
    };

    // "pdf-cache" in the application's data location; the older one lived in its cache location.
    static Folders applicationFolders();

    // Creates the folder and moves the legacy folder's entries in (an entry already in the folder
    // wins); never fails.
    PdfCache(Folders folders, std::shared_ptr<Clock> clock);
    // The given folder without a legacy folder, or the application's folders when none is given.
    PdfCache(const std::optional<QString>& directory, std::shared_ptr<Clock> clock);

    const QString& directory() const { return dir_; }
    // The path of the entry's PDF, whether or not it exists; none for a key that is not a plain
    // file name.
    std::optional<QString> filePath(const QString& key) const;

    // The entry's PDF when it exists and either no fingerprint is asked for (none or empty) or the
    // entry's recorded fingerprint equals it.
    std::optional<QString> cachedFilePath(const QString& key, const std::optional<QString>& fingerprint) const;
    // As cachedFilePath; besides, an entry recorded without a fingerprint is taken for the given one
    // when the fingerprint's size ("sz=<bytes>") equals the file's and the file's SHA-256 equals the
    // key, and then the fingerprint is recorded. Blocks while it reads the file: never on the GUI
    // thread.
    std::optional<QString> validatedFilePath(const QString& key, const std::optional<QString>& fingerprint) const;

    // Puts the file under the key (through a temporary name in the folder) with a new record of the
    // fingerprint and file name; answers the entry's path. A source that is the entry's own PDF only
    // gets a new record. Moving removes the source; copying leaves it.
    QString store(const QString& sourcePath, const QString& key, const std::optional<QString>& fingerprint,
                  const std::optional<QString>& fileName, bool move) const;
    // A fresh download, moved in.
    QString storeMoving(const QString& sourcePath, const QString& key, const std::optional<QString>& fingerprint) const;
    // A file the learner picked, copied in under its name.
    QString storeCopy(const QString& sourcePath, const QString& key, const std::optional<QString>& fingerprint,
                      const std::optional<QString>& fileName) const;

    // The byte size a fingerprint carries: the first ";"-separated part starting "sz=", after an
    // optional leading "v1:".
    static std::optional<qint64> fingerprintByteSize(const QString& fingerprint);
    // The lower-case hexadecimal SHA-256 of the file's bytes, read 1 MiB at a time; none when it
    // cannot be read.
    static std::optional<QString> entryKey(const QString& path);

private:
    // The paths of a key already found usable.
    QString entryPath(const QString& key) const;
    QString metaPath(const QString& key) const;
    void writeMeta(const QString& key, const std::optional<QString>& fingerprint,
                   const std::optional<QString>& fileName) const;
    void migrateLegacyDirectory(const QString& legacyDirectory) const;

    QString dir_;
    std::shared_ptr<Clock> clock_;
};

} // namespace sorvel
