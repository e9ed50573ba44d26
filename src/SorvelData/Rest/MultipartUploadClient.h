#pragma once

#include "SorvelData/Rest/HttpReply.h"
#include "SorvelData/Rest/HttpRequest.h"
#include "SorvelData/Rest/HttpTransport.h"

#include <QByteArray>
#include <QDir>
#include <QMap>
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>

namespace sorvel {

class RestService;

// A multipart/form-data body written to a temporary file.
struct MultipartBodyFile {
    QString url;         // path of the body file
    QString contentType; // "multipart/form-data; boundary=" + boundary
    qint64 contentLength = 0;

    bool operator==(const MultipartBodyFile&) const = default;
};

// Removes a body file when it goes out of scope, whatever happened to the upload.
class ScopedBodyFile {
public:
    explicit ScopedBodyFile(MultipartBodyFile file) : file_(std::move(file)) {}
    ~ScopedBodyFile();
    ScopedBodyFile(const ScopedBodyFile&) = delete;
    ScopedBodyFile& operator=(const ScopedBodyFile&) = delete;
    const MultipartBodyFile& operator*() const { return file_; }
    const MultipartBodyFile* operator->() const { return &file_; }

private:
    MultipartBodyFile file_;
};

// Sends one request whose body is a file on disk, streamed (never loaded into memory), and reports
// the body bytes sent. One upload at a time per client; each upload runs in a transport of its own
// (180 s idle, 300 s total). Cancelling the calling task aborts the transfer.
class MultipartUploadClient {
public:
    using Progress = HttpTransport::Progress;

    explicit MultipartUploadClient(HttpTransportSettings settings = {}, Progress onProgress = {});

    // Writes the body file "multipart-<uuid>.body" (owner-only) into `directory`: the text fields,
    // then the file part (copied in chunks of at most 1 MiB), then the closing boundary. Field names,
    // the file name and the MIME type are quoted so they cannot break out of their header line. On
    // any failure the partly written file is removed and the error (PosixError) is thrown.
    static MultipartBodyFile writeBodyFile(const QString& sourceFilePath, const QString& fieldName, const QString& fileName,
                                           const QString& mimeType, const QMap<QString, QString>& fields,
                                           const QString& boundary, const QString& directory = QDir::tempPath());
    // The quoting of names in part headers: CR and LF become "_", backslash and quote are escaped.
    static QString quoted(const QString& text);

    // A 2xx reply, or HTTPError: "Upload request already active" (another upload runs on this
    // client), "Invalid upload response", "This file is too large to upload." (413), the server's
    // JSON "error"/"message" (first 200 characters), or "Upload failed with status <n>". Transport
    // failures pass through unchanged.
    HttpReply upload(const HttpRequest& request, const QString& bodyFilePath);

    // POSTs `body` to `url` as the signed-in user. A 401 is answered once with a freshly minted
    // token; a second 401, or no token at all, is SorvelError::unauthorized.
    HttpReply postSignedIn(const RestService& rest, const QUrl& url, const MultipartBodyFile& body,
                           std::chrono::seconds idleTimeout);

private:
    HttpTransportSettings settings_;
    Progress onProgress_;
    std::atomic<bool> active_{false};
};

} // namespace sorvel
