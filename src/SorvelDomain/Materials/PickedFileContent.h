#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace sorvel {

// What a picked file's first bytes say before it is queued. A PDF begins with "%PDF-" within its
// first kilobyte and an Anki deck is a zip archive; a file that cannot be read is left for the copy
// or the upload to report.
enum class PickedFileContent { fine, empty, notOfItsKind };

enum class PickedFileKind { pdf, ankiDeck };

PickedFileContent pickedFileContent(const QString& path, PickedFileKind kind);

// Why one file of a pick is not added.
enum class PickedFileFault { empty, notOfItsKind, alreadyAdded };

struct PickedFileRefusal {
    QString path;
    PickedFileFault fault;
    bool operator==(const PickedFileRefusal&) const = default;
};

// A pick of several files judged one file at a time: the files that can be added, in the order
// picked, and each other one with its fault. Nothing is refused for another file's sake.
struct PickedFileBatch {
    QStringList accepted;
    QList<PickedFileRefusal> refused;

    // A file already listed where the pick goes: its local file when it has one, its size, and the
    // SHA-256 of its bytes in hexadecimal once known (the server names an uploaded file so).
    struct Present {
        QString path;
        qint64 size = -1;
        std::optional<QString> sha256;
    };
    // A pick with the bytes of a present file, or of a file accepted earlier in the same pick (the
    // same file twice, or a copy), is already added. Reads the files' first bytes, and hashes only
    // files whose sizes meet.
    static PickedFileBatch screen(const QStringList& paths, PickedFileKind kind, const QList<Present>& present = {});
};

} // namespace sorvel
