// What the upload benchmarks share: the patterned file they send and the development build that
// talks to the loopback server.
#pragma once

#include "SorvelDomain/Core/BuildConfig.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QUrl>

#include <cstdlib>

namespace sorvel::bench {

// A file of `size` bytes (rounded up to whole MiB) of a repeating byte pattern.
inline void writePatternedFile(const QString& path, qint64 size)
{
    QFile file(path);
    QByteArray block(1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < block.size(); ++i)
        block[i] = char(i * 7);
    if (!file.open(QIODevice::WriteOnly))
        std::abort();
    for (qint64 written = 0; written < size; written += block.size())
        file.write(block);
}

// A development build whose API and uploads live at `baseUrl`.
inline BuildConfig loopbackConfig(const QUrl& baseUrl)
{
    BuildConfig config;
    config.environment = BuildConfig::EnvironmentName::development;
    config.apiBaseURL = baseUrl;
    config.uploadsBaseURL = baseUrl;
    return config;
}

} // namespace sorvel::bench
