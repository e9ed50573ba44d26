// What the upload benchmarks share: the file they send and the development build they send it with.
#pragma once

#include "SorvelDomain/Core/BuildConfig.h"

#include <QFile>
#include <QUrl>

#include <cstdlib>

namespace sorvel::bench {

// A file of `size` bytes in a repeating pattern, written a mebibyte at a time.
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

// A development build whose API and uploads hosts are both the loopback server.
inline BuildConfig loopbackDevelopmentConfig(const QUrl& baseUrl)
{
    BuildConfig config;
    config.environment = BuildConfig::EnvironmentName::development;
    config.apiBaseURL = baseUrl;
    config.uploadsBaseURL = baseUrl;
    return config;
}

} // namespace sorvel::bench
