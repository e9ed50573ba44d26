#include "SorvelDomain/Materials/PickedFileContent.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace sorvel {

PickedFileContent pickedFileContent(const QString& path, PickedFileKind kind)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return PickedFileContent::fine;
    if (info.size() == 0)
        return PickedFileContent::empty;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return PickedFileContent::fine;
    const QByteArray head = file.read(1024);
    const bool ofItsKind = kind == PickedFileKind::pdf ? head.contains("%PDF-") : head.startsWith("PK\x03\x04");
    return ofItsKind ? PickedFileContent::fine : PickedFileContent::notOfItsKind;
}


namespace {

// The file's bytes hashed; nothing when it cannot be read (the copy or the upload says so later).
std::optional<QByteArray> digestOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return std::nullopt;
    return hash.result();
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
