/*
 * Gives the fuzz targets their process-wide set-up, a scratch folder, input conversions and the
 * one way a failed check ends the process. The set-up and the folder live in function-local
 * statics, made on first use and reused by later inputs.
 */
#include "FuzzSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

namespace sorvel::fuzz {

void setUp()
{
    static const bool done = [] {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        return true;
    }();
    (void)done;
}

const QString& scratchFolder()
{
    static const QTemporaryDir folder(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                          ? QStringLiteral("/dev/shm/sorvel-fuzz-XXXXXX")
                                          : QDir::tempPath() + QStringLiteral("/sorvel-fuzz-XXXXXX"));
    if (!folder.isValid())
        fail("a scratch folder", __FILE__, __LINE__);
    static const QString path = folder.path();
    return path;
}

QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

QString utf16(const uint8_t* data, size_t size)
{
    // Halving drops an odd last byte: five bytes give two characters, and the loop ends at i = 4
    // because 4 + 1 < 5 is false, so nothing past the input is read.
    QString text(qsizetype(size / 2), Qt::Uninitialized);
    for (size_t i = 0; i + 1 < size; i += 2)
        text[qsizetype(i / 2)] = QChar(char16_t(data[i] | data[i + 1] << 8));
    return text;
}

void fail(const char* condition, const char* file, int line)
{
    std::fprintf(stderr, "fuzz: check failed at %s:%d: %s\n", file, line, condition);
    std::abort();
}

} // namespace sorvel::fuzz
