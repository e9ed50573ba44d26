#pragma once

#include <QString>
#include <optional>

namespace sorvel {

// PDF documents kept on disk under a key (the document's content hash), each beside a small record
// of the server's fingerprint of the file, so that a copy is recognised as current without
// downloading it again. A plain value over its folder: every reader and writer of the same folder
// shares the entries. Lookups answer nothing on any problem; stores throw the failed step's error.
// A key that is not a plain file name (empty, ".", "..", holding a slash) is never used.
class PdfCache {
public:
    // The folder "pdf-cache" of the application's data location, unless `directory` is given.
    explicit PdfCache(std::optional<QString> directory = std::nullopt);

    const QString& directory() const { return dir_; }
    // The path of the entry's PDF, whether or not it exists.
    QString filePath(const QString& key) const;

    // The entry's PDF when it exists and either no fingerprint is asked for (none or empty) or the
    // entry's recorded fingerprint equals it.
    std::optional<QString> cachedFilePath(const QString& key, const std::optional<QString>& fingerprint) const;
    // As cachedFilePath; besides, an entry recorded without a fingerprint is taken for the given one
    // when the fingerprint's size ("sz=<bytes>") equals the file's and the file's SHA-256 equals the
    // key, and then the fingerprint is recorded. Blocks while it reads the file.
    std::optional<QString> validatedFilePath(const QString& key, const std::optional<QString>& fingerprint) const;
    // Moves the file into the cache under the key (through a temporary name) and records the
    // fingerprint; answers the entry's path.
    QString storeMoving(const QString& sourcePath, const QString& key, const std::optional<QString>& fingerprint) const;
    // Copies the file into the cache under the key, leaving the source in place (a PDF the learner
    // uploaded, kept so that the reader opens it without a download); answers the entry's path.
    QString storeCopy(const QString& sourcePath, const QString& key) const;

    // The byte size a fingerprint carries: the first ";"-separated part starting "sz=", after an
    // optional leading "v1:".
    static std::optional<qint64> fingerprintByteSize(const QString& fingerprint);
    // The lower-case hexadecimal SHA-256 of the file's bytes; none when it cannot be read.
    static std::optional<QString> entryKey(const QString& path);

private:
    QString metaPath(const QString& key) const;
    void writeMeta(const QString& key, const std::optional<QString>& fingerprint) const;

    QString dir_;
};

} // namespace sorvel
