#include "SorvelDomain/Materials/PickedFileContent.h"

#include "SorvelDomain/Foundation/Cancellation.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvel {

namespace {

struct PickedFileOpenWatch {
    std::mutex mutex;
    std::function<void(const QString&)> watch;
};

PickedFileOpenWatch& pickedFileOpenWatch()
{
    static PickedFileOpenWatch shared;
    return shared;
}

// A file opened here by its descriptor, which is closed here too, after Qt has done with it: the
// descriptor this code opened is the one it closes, so a thread sanitizer, which does not follow
// Qt's own calls, sees it free again before the next file takes its number.
class PickedFile final : public QFile {
public:
    explicit PickedFile(int fd) : fd_(fd) {}
    ~PickedFile() override
    {
        QFile::close();
        ::close(fd_);
    }

private:
    const int fd_;
};

} // namespace

void watchPickedFileOpens(std::function<void(const QString& path)> watch)
{
    PickedFileOpenWatch& shared = pickedFileOpenWatch();
    std::lock_guard lock(shared.mutex);
    shared.watch = std::move(watch);
}

std::unique_ptr<QFile> openPickedFile(const QString& path)
{
    {
        PickedFileOpenWatch& shared = pickedFileOpenWatch();
        std::lock_guard lock(shared.mutex);
        if (shared.watch)
            shared.watch(path);
    }
    if (path.isEmpty())
        return nullptr;
    const QByteArray native = QFile::encodeName(path);
    // Not waiting for a writer: a named pipe opens at once and is then refused by its type.
    int fd = -1;
    do
        fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return nullptr;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    if (const int flags = ::fcntl(fd, F_GETFL); flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    auto file = std::make_unique<PickedFile>(fd);
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return nullptr;
    return file;
}

PickedFileContent pickedFileContent(const QString& path, PickedFileKind kind)
{
    const std::unique_ptr<QFile> file = openPickedFile(path);
    if (!file)
        return PickedFileContent::unreadable;
    if (file->size() == 0)
        return PickedFileContent::empty;
    const QByteArray head = file->read(1024);
    if (head.isEmpty())
        return PickedFileContent::unreadable;
    const bool ofItsKind = kind == PickedFileKind::pdf ? head.contains("%PDF-") : head.startsWith("PK\x03\x04");
    return ofItsKind ? PickedFileContent::fine : PickedFileContent::notOfItsKind;
}


namespace {

// The file's bytes hashed; nothing when it cannot be read. A long file stops between pieces once
// the pick's task is cancelled.
std::optional<QByteArray> digestOf(const QString& path)
{
    const std::unique_ptr<QFile> file = openPickedFile(path);
    if (!file)
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray piece(1 << 20, Qt::Uninitialized);
    for (;;) {
        checkCancellation();
        const qint64 read = file->read(piece.data(), piece.size());
        if (read < 0)
            return std::nullopt;
        if (read == 0)
            return hash.result();
        hash.addData(QByteArrayView(piece.constData(), read));
    }
}

// Files met so far by size; each one's digest made the first time another file of its size comes.
class SeenFiles {
public:
    void add(const PickedFileBatch::Present& present)
    {
        const QFileInfo info(present.path);
        const qint64 size = info.isFile() ? info.size() : present.size;
        if (size < 0)
            return;
        std::optional<QByteArray> digest;
        if (present.sha256 && present.sha256->size() == 64)
            digest = QByteArray::fromHex(present.sha256->toLatin1());
        bySize_[size].append(Entry{info.isFile() ? present.path : QString(), info.isFile() ? info.canonicalFilePath() : QString(), digest});
    }

    // Whether a file with these bytes was met; then `path` is met too.
    bool meet(const QString& path)
    {
        const QFileInfo info(path);
        if (!info.isFile())
            return false;
        const QString canonical = info.canonicalFilePath();
        QList<Entry>& sameSize = bySize_[info.size()];
        std::optional<QByteArray> digest;
        for (Entry& entry : sameSize) {
            if (!entry.canonical.isEmpty() && entry.canonical == canonical)
                return true;
            if (!entry.digest && !entry.path.isEmpty())
                entry.digest = digestOf(entry.path);
            if (!digest)
                digest = digestOf(path);
            if (entry.digest && digest && *entry.digest == *digest)
                return true;
        }
        sameSize.append(Entry{path, canonical, digest});
        return false;
    }

private:
    struct Entry {
        QString path;
        QString canonical;
        std::optional<QByteArray> digest;
    };
    QHash<qint64, QList<Entry>> bySize_;
};

} // namespace

PickedFileBatch PickedFileBatch::screen(const QStringList& paths, PickedFileKind kind, const QList<Present>& present)
{
    SeenFiles seen;
    for (const Present& file : present)
        seen.add(file);
    PickedFileBatch out;
    for (const QString& path : paths) {
        switch (pickedFileContent(path, kind)) {
        case PickedFileContent::empty:
            out.refused.append({path, PickedFileFault::empty});
            continue;
        case PickedFileContent::notOfItsKind:
            out.refused.append({path, PickedFileFault::notOfItsKind});
            continue;
        case PickedFileContent::unreadable:
            out.refused.append({path, PickedFileFault::unreadable});
            continue;
        case PickedFileContent::fine:
            break;
        }
        if (seen.meet(path))
            out.refused.append({path, PickedFileFault::alreadyAdded});
        else
            out.accepted.append(path);
    }
    return out;
}

} // namespace sorvel
