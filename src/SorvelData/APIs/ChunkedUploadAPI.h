#pragma once

#include "SorvelData/Rest/RestService.h"
#include "SorvelData/Wire/ReplyRecord.h"
#include "SorvelDomain/Materials/MaterialRecords.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>
#include <chrono>
#include <exception>
#include <functional>
#include <optional>

namespace sorvel {

// True when object storage refused a signed part for good: 403, or 400 naming an expired token.
bool isSignedPartRejection(std::optional<qint64> statusCode, const QString& bodyText);

// The server's reply to a finished PDF upload.
namespace UploadedPdfResponseDecoder {
// The trimmed hash and name (`fallbackFileName` when the reply names none). Throws
// SorvelError::validation when the body is unreadable or names no hash.
UploadedPdf decode(const QByteArray& body, const QString& fallbackFileName);
} // namespace UploadedPdfResponseDecoder

// A file sent to a subject in numbered parts over "upload-files/chunked/" on the uploads host, so a
// broken upload resumes from the parts the server holds. Parts go straight to object storage where
// the session signs URLs for them, else through the uploads service. Every upload runs over a
// transport of its own (180 s idle, 600 s in all). Blocking; call it on a worker thread.
struct ChunkedUploadAPI {
    struct Init {
        QString fileHash{};
        qint64 fileSize = 0;
        QString fileName{};
        QString flashcardSetId{};
        bool directParts = true;

        QJsonValue toJson() const;
        static Init fromJson(const QJsonValue& value);
        bool operator==(const Init&) const = default;
    };

    struct Session {
        bool alreadyAvailable = false;
        qint64 partSize = 0;
        std::optional<QList<qint64>> receivedParts{};
        // Part number to signed storage URL.
        std::optional<QMap<qint64, QUrl>> partUrls{};

        static Session fromJson(const QJsonValue& value);
        bool operator==(const Session&) const = default;
    };

    struct Finalize {
        QString flashcardSetId{};
        // "canonical" when the server had the whole file, "parts" when the parts were sent.
        QString source{};
        QString fileName{};
        // The caller's upload intent, JSON text passed through untouched.
        std::optional<QString> postUploadPlan{};

        QJsonValue toJson() const;
        static Finalize fromJson(const QJsonValue& value);
        bool operator==(const Finalize&) const = default;
    };

    // Object storage refused a signed part URL for good; the upload then tries one fresh session.
    class SignedPartRejected : public Error {
    public:
        explicit SignedPartRejected(HTTPError error);
        HTTPError error;
    };

    // Bytes done and total bytes.
    using Progress = std::function<void(qint64 done, qint64 total)>;

    static QList<std::chrono::nanoseconds> defaultPartRetryBackoff();
    // At most this many parts are in flight at once.
    static constexpr int maxPartsInFlight = 3;

    RestService rest;
    // The wait before each retry of a failed part; its length is the number of retries. The waits
    // sleep on the pipeline's clock.
    QList<std::chrono::nanoseconds> partRetryBackoffNanoseconds = defaultPartRetryBackoff();

    // The stored file, or nothing when the server offers no chunked upload (init answered 404 or
    // 405, or no positive part size). Progress is reported from the calling thread only. Throws the
    // mapped upload failures, SorvelError::validation when the file changes while it is sent, the
    // file's PosixError, and CancellationError (after the parts in flight have stopped).
    std::optional<UploadedPdf> uploadFile(const QString& flashcardSetId, const QString& filePath, const QString& fileName,
                                          const std::optional<QString>& postUploadPlan,
                                          const Progress& onProgress = {}) const;

    // ---- building blocks ----

    // A copy of `rest` over a transport of its own.
    static RestService makeUploadSession(const RestService& rest);
    static std::optional<Session> startSession(const Init& init, const RestService& transport);
    static void sendPart(const QString& fileHash, qint64 partNumber, const QByteArray& bytes, const RestService& transport);
    // Throws SignedPartRejected for a refused signature, the HTTPError otherwise.
    static void putSignedPart(const QUrl& url, const QByteArray& bytes, const RestService& transport);
    static QByteArray finalize(const QString& fileHash, const Finalize& body, const RestService& transport);
    // Exactly `length` bytes from `offset`, read through a handle of its own; a short read throws
    // SorvelError::validation "The file changed while it was uploading. Add it again.".
    static QByteArray readPart(const QString& filePath, qint64 offset, qint64 length);
    static bool isRetryablePartFailure(const std::exception& error);
    // The error to report: HTTP failures with a status get the learner's sentence (413, the body's
    // "error" or "message", else "Upload failed with status <n>"); anything else unchanged.
    static std::exception_ptr mapUploadFailure(std::exception_ptr error);
    static qint64 partCount(qint64 fileSize, qint64 partSize);
    static qint64 partLength(qint64 partNumber, qint64 fileSize, qint64 partSize);

private:
    void uploadParts(const RestService& transport, const QString& fileHash, const QString& filePath, qint64 fileSize,
                     const Session& session, const Progress& onProgress) const;
    qint64 uploadPart(qint64 partNumber, qint64 length, const std::optional<QUrl>& signedURL, const QString& filePath,
                      const QString& fileHash, qint64 partSize, const RestService& transport) const;
};

} // namespace sorvel
