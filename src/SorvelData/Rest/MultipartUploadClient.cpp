/*
 * Builds a multipart/form-data body as a file on disk and posts it, so that a large upload need
 * not sit in memory. The body file comes first, since its content type and byte length become
 * request headers; the transport then streams it from its path. One client runs one upload at a
 * time, guarded by an atomic flag, and turns replies outside 200 to 299 into HTTPError. The
 * signed-in path adds a bearer token and sends the same file a second time if the first answer is
 * 401, so the file must outlive both attempts.
 */
#include "SorvelData/Rest/MultipartUploadClient.h"

#include "SorvelData/Rest/HTTPError.h"
#include "SorvelData/Rest/RestService.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelStorage/PosixFiles.h"

#include <QCoreApplication>
#include <QUuid>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace sorvel {

namespace {

constexpr qint64 chunkSize = 1'048'576;

// Sole owner of a descriptor, which it closes on scope exit, including during an exception. A
// negative value, as from a failed open, is held but not closed. Copying is deleted because two
// owners would close the same number twice, and by then it could belong to another open file.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Loops because write may accept fewer bytes than offered: if 4 of 10 are taken, the pointer moves
// by 4 and the remaining 6 are offered again. A size of 0 writes nothing. The path serves only the
// error report.
void writeAll(int fd, const char* data, qint64 size, const QString& path)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0) {
            // Interrupted by a signal before any byte moved, so the same range is tried again.
            if (errno == EINTR)
                continue;
            throw PosixError::fromErrno(QStringLiteral("write"), path);
        }
        data += written;
        size -= written;
    }
}

void writeAll(int fd, const QByteArray& bytes, const QString& path)
{
    writeAll(fd, bytes.constData(), bytes.size(), path);
}

} // namespace

ScopedBodyFile::~ScopedBodyFile()
{
    // An empty path means there is no file to remove.
    if (!file_.url.isEmpty())
        posix::removeFile(file_.url);
}

MultipartUploadClient::MultipartUploadClient(HttpTransportSettings settings, Progress onProgress)
    : settings_(settings), onProgress_(std::move(onProgress))
{
}

QString MultipartUploadClient::quoted(const QString& text)
{
    QString result = text;
    result.replace(QLatin1Char('\r'), QLatin1Char('_'));
    result.replace(QLatin1Char('\n'), QLatin1Char('_'));
    // Backslashes must be doubled before quotes are escaped. For a"b this gives a\"b; in the
    // reverse order the backslash added for the quote would itself be doubled and the quote would
    // end the parameter early.
    result.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    result.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return result;
}

// The boundary must not occur in a field value or in the source file, as the contents are not
// scanned for it. The caller owns the returned file and its removal.
MultipartBodyFile MultipartUploadClient::writeBodyFile(const QString& sourceFilePath, const QString& fieldName,
                                                       const QString& fileName, const QString& mimeType,
                                                       const QMap<QString, QString>& fields, const QString& boundary,
                                                       const QString& directory)
{
    const QString path = QDir(directory).filePath(
        QStringLiteral("multipart-%1.body").arg(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()));
    const QByteArray nativePath = QFile::encodeName(path);
    // Owner-only from the start: the body holds the learner's file.
    FileDescriptor out(::open(nativePath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    // Thrown outside the try block, so when O_EXCL refuses an existing file, that file is not
    // unlinked.
    if (out.get() < 0)
        throw PosixError::fromErrno(QStringLiteral("open"), path);
    try {
        const QByteArray crlf("\r\n");
        const QByteArray dashBoundary = "--" + boundary.toUtf8();
        // QMap iterates in key order, so the fields precede the file part sorted by name.
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            writeAll(out.get(),
                     dashBoundary + crlf + "Content-Disposition: form-data; name=\"" + quoted(it.key()).toUtf8() + "\""
                         + crlf + crlf + it.value().toUtf8() + crlf,
                     path);
        }
        writeAll(out.get(),
                 dashBoundary + crlf + "Content-Disposition: form-data; name=\"" + quoted(fieldName).toUtf8()
                     + "\"; filename=\"" + quoted(fileName).toUtf8() + "\"" + crlf
                     + "Content-Type: " + quoted(mimeType).toUtf8() + crlf + crlf,
                 path);

        FileDescriptor in(::open(QFile::encodeName(sourceFilePath).constData(), O_RDONLY | O_CLOEXEC));
        if (in.get() < 0)
            throw PosixError::fromErrno(QStringLiteral("open"), sourceFilePath);
        std::vector<char> buffer(static_cast<size_t>(chunkSize));
        for (;;) {
            const ssize_t read = ::read(in.get(), buffer.data(), buffer.size());
            if (read < 0) {
                if (errno == EINTR)
                    continue;
                throw PosixError::fromErrno(QStringLiteral("read"), sourceFilePath);
            }
            if (read == 0)
                break;
            writeAll(out.get(), buffer.data(), read, path);
        }
        // The leading CRLF belongs to the delimiter, not to the file's data. With boundary b the
        // closing line is CRLF, --b, -- and CRLF, 9 bytes.
        writeAll(out.get(), crlf + dashBoundary + "--" + crlf, path);

        struct stat info {};
        // The length is taken from the finished file, so it covers the part headers and delimiters
        // as well as the source bytes.
        if (::fstat(out.get(), &info) != 0)
            throw PosixError::fromErrno(QStringLiteral("stat"), path);
        return {path, QStringLiteral("multipart/form-data; boundary=") + boundary, qint64(info.st_size)};
    } catch (...) {
        // A partly written body is never left behind.
        ::unlink(nativePath.constData());
        throw;
    }
}

HttpReply MultipartUploadClient::upload(const HttpRequest& request, const QString& bodyFilePath)
{
    // The exchange tests and sets the flag in one step, so of two simultaneous calls only one goes
    // on. The guard below is created after this check; a refused call therefore leaves the running
    // upload's flag set.
    if (active_.exchange(true))
        throw HTTPError(QStringLiteral("Upload request already active"));
    struct Idle {
        std::atomic<bool>& flag;
        ~Idle() { flag = false; }
    } idle{active_};

    HttpTransportSettings settings = settings_;
    // These limits replace the configured ones for both time-outs; the reply size limit still
    // comes from settings_. An idle time-out set on the request takes precedence over the 180
    // seconds.
    settings.idleTimeout = std::chrono::seconds(180);
    settings.totalTimeout = std::chrono::seconds(300);
    HttpTransport transport(settings);
    HttpReply reply = transport.upload(request, bodyFilePath, onProgress_).reply;

    const int status = reply.statusCode;
    if (status == 0)
        throw HTTPError(QStringLiteral("Invalid upload response"), std::nullopt, std::move(reply.body));
    if (status >= 200 && status <= 299)
        return reply;
    // Tested before the JSON branch, so a 413 gets this text even if the server sent its own
    // message.
    if (status == 413)
        throw HTTPError(QCoreApplication::translate("Rest", "This file is too large to upload."), status,
                        std::move(reply.body));
    QString failed = QCoreApplication::translate("Rest", "Upload failed with status %1").arg(status);
    // Lower-casing and a substring test let a value such as Application/JSON; charset=utf-8 match.
    if (reply.headers.combinedValue("Content-Type").value_or(QByteArray()).toLower().contains("application/json"))
        throw HTTPError::withServerSentence(std::move(failed), status, std::move(reply.body),
                                            {QStringLiteral("error"), QStringLiteral("message")});
    throw HTTPError(std::move(failed), status, std::move(reply.body));
}

HttpReply MultipartUploadClient::postSignedIn(const RestService& rest, const QUrl& url, const MultipartBodyFile& body,
                                              std::chrono::seconds idleTimeout)
{
    // Builds a new request per attempt, because the token differs. A missing provider or token
    // ends the call before anything is sent.
    const auto send = [&](bool forceRefresh) {
        const std::optional<QString> token = rest.tokenProvider ? rest.tokenProvider->idToken(forceRefresh) : std::nullopt;
        if (!token)
            throw SorvelError::unauthorized();
        HttpRequest request;
        request.url = url;
        request.method = QByteArrayLiteral("POST");
        request.idleTimeout = idleTimeout;
        request.headers.set(QByteArrayLiteral("Content-Type"), body.contentType.toUtf8());
        request.headers.set(QByteArrayLiteral("Content-Length"), QByteArray::number(body.contentLength));
        request.headers.set(QByteArrayLiteral("Authorization"), QByteArray("Bearer " + token->toUtf8()));
        request.headers.set(QByteArrayLiteral("Accept-Language"), RestService::acceptLanguage().toUtf8());
        return upload(request, body.url);
    };
    try {
        return send(false);
    } catch (const HTTPError& error) {
        // Only 401 leads to the second attempt. The failed upload has already cleared its active
        // flag while unwinding, so the retry is not refused.
        if (error.statusCode != 401)
            throw;
    }
    try {
        return send(true);
    } catch (const HTTPError& again) {
        // A 401 with a refreshed token is final: 401 then 401 becomes unauthorized, while 401 then
        // 500 reports the 500.
        if (again.statusCode == 401)
            throw SorvelError::unauthorized();
        throw;
    }
}

} // namespace sorvel
