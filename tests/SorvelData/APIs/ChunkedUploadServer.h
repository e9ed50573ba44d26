/*
 * Gives the upload tests a file with predictable content and a digest to compare it with, next to
 * the loopback server that receives the transfer.
 */
#pragma once

#include "ApiTestSupport.h"
#include "support/LoopbackUploadsServer.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

namespace sorvel::testing {

// A file of `size` bytes (a repeating pattern, so parts differ) in `dir`.
inline QString writePatternFile(const QTemporaryDir& dir, const QString& name, qint64 size)
{
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    // The i / 251 term shifts the pattern by one every 251 bytes, so it doesn't simply repeat
    // after 256.
    for (qint64 i = 0; i < size; ++i)
        bytes[qsizetype(i)] = char((i * 31 + i / 251) & 0xff);
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return path;
}

inline QString sha256Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

using ChunkedUploadServer = LoopbackUploadsServer;

} // namespace sorvel::testing
