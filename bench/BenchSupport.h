// Helpers shared by the benchmarks: the reference durable write and a median.
#pragma once

#include <QFile>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace sorvel::bench {

// The least a durable replace costs: temporary file + fsync + rename + folder fsync, no encoding or
// bookkeeping. Benchmarks compare their writer against it.
inline void bareWrite(const QString& directory, const QString& path, const QByteArray& bytes)
{
    const QString temporary = directory + "/.bare.tmp";
    const int fd = ::open(QFile::encodeName(temporary).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::write(fd, bytes.constData(), size_t(bytes.size())) != ssize_t(bytes.size()) || ::fsync(fd) != 0)
        std::abort();
    ::close(fd);
    if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0)
        std::abort();
    const int dfd = ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0 || ::fsync(dfd) != 0)
        std::abort();
    ::close(dfd);
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace sorvel::bench
