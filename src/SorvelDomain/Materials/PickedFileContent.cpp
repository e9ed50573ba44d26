#include "SorvelDomain/Materials/PickedFileContent.h"

#include <QFile>
#include <QFileInfo>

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

} // namespace sorvel
