#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QFile;

namespace sorvel {

// A file the learner picked, pasted or dropped, opened for reading; nothing when it is no regular
// file that opens: missing (a dangling link too), a folder, a named pipe or a device. A plain open
// would wait for good on a pipe nobody writes to and read a device without end; this one never
// waits on them. It still waits as long as the file system does (a share that stopped answering),
// so it is called off the GUI thread, like every read of a picked file.
std::unique_ptr<QFile> openPickedFile(const QString& path);

// Tests see which thread opens each picked file through this; nothing watches otherwise.
void watchPickedFileOpens(std::function<void(const QString& path)> watch);

// What a picked file's first bytes say before it is queued. A PDF begins with "%PDF-" within its
// first kilobyte and an Anki deck is a zip archive; a file that does not open as a regular file
// cannot be read. Blocks: off the GUI thread.
enum class PickedFileContent { fine, empty, notOfItsKind, unreadable };

enum class PickedFileKind { pdf, ankiDeck };

PickedFileContent pickedFileContent(const QString& path, PickedFileKind kind);

// Why one file of a pick is not added.
enum class PickedFileFault { empty, notOfItsKind, unreadable, alreadyAdded };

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
    // files whose sizes meet. Blocks: off the GUI thread.
    static PickedFileBatch screen(const QStringList& paths, PickedFileKind kind, const QList<Present>& present = {});
};

} // namespace sorvel
