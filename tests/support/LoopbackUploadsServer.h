#pragma once

#include "support/LoopbackServer.h"

#include <QByteArray>

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sorvel::testing {

// The chunked upload endpoints of the uploads server on loopback ("/api/upload-files/chunked/..."),
// with signed part URLs on the same host ("/storage/<session>/<n>").
//
// An init without "uploadId" opens an anonymous session: parts that arrive are kept in `received`
// and `stored`, so a later session lists them as received. An init naming an upload id opens or
// resumes that background upload: it gets an upload credential (required on parts sent to the
// service), its parts are kept per upload, its status is read and it is cancelled under
// "ops/<UPLOAD-ID>", and finalize assembles it once (a repeated finalize answers the same receipt,
// a repeated init of a finished upload the accepted state). Each PUT first takes the next scripted
// answer for its part number, if any (status 0 drops the connection); finalize and status take
// theirs from `finalizeScript` and `statusScript` (after the reply's delay).
struct LoopbackUploadsServer {
    explicit LoopbackUploadsServer(LoopbackServer& http);
    // A part request abandoned by the client may still be in a handler when the test ends: stop
    // the server first, so no handler touches this object while it is destroyed.
    ~LoopbackUploadsServer() { server.stop(); }
    LoopbackUploadsServer(const LoopbackUploadsServer&) = delete;
    LoopbackUploadsServer& operator=(const LoopbackUploadsServer&) = delete;

    // The bytes the anonymous sessions hold, in part order.
    QByteArray assembled() const;

    struct Put {
        qint64 part = 0;
        bool direct = false;
        std::size_t bytes = 0;
    };

    struct Upload {
        std::string uploadId;
        std::string fileHash;
        std::string fileName;
        qint64 fileSize = 0;
        std::string credential;
        std::string sourceKind;
        int session = 0;
        std::map<qint64, std::string> parts;
        bool cancelled = false;
        std::optional<std::string> acceptedAt;
        // Times the bytes were put together.
        int assemblies = 0;
        // How many parts, from 0, the accepted upload is made of.
        qint64 assembledParts = 0;
        // Put together when asked: a copy of every upload at finalize would weigh on the benchmarks.
        std::string bytes() const;
    };
    // A copy of one background upload, by its id (upper case).
    std::optional<Upload> upload(const std::string& uploadId) const;
    std::vector<Upload> allUploads() const;
    // The background uploads finished with exactly these bytes.
    int finishedCopies(const QByteArray& bytes) const;

    LoopbackServer& server;
    mutable std::mutex mutex;
    qint64 partSize = 1024;
    bool alreadyAvailable = false;
    int initStatus = 200;
    std::string initBody;
    // Which parts get a signed URL; none when empty.
    std::function<bool(qint64)> signedParts;
    std::function<void(const LoopbackRequest&)> onInit;
    // Background uploads: the upload id and source kind the init answers instead of the asked ones
    // ("" leaves the field out), and when the admission expires.
    std::optional<std::string> admittedUploadId;
    std::optional<std::string> admittedSourceKind;
    std::string expiresAt = "2099-01-01T00:00:00Z";
    // The acceptance time receipts carry; now when empty.
    std::string acceptedAt;
    std::chrono::milliseconds partDelay{0};
    std::map<qint64, std::deque<LoopbackServer::Reply>> scripts;
    std::deque<LoopbackServer::Reply> finalizeScript;
    std::deque<LoopbackServer::Reply> statusScript;
    std::set<qint64> received;
    std::map<qint64, std::string> stored;
    std::vector<Put> puts;
    std::vector<LoopbackRequest> requestsSeen;
    std::string finalizeBody;
    qint64 fileSize = 0;
    int sessions = 0;
    int inFlight = 0;
    int maxInFlight = 0;
    int finalizeCalls = 0;
    int statusCalls = 0;
    int cancelCalls = 0;
    std::map<std::string, Upload> uploads;

private:
    void init(const LoopbackRequest& request, LoopbackResponse& response);
    void part(const LoopbackRequest& request, LoopbackResponse& response, bool direct);
    void finalize(const LoopbackRequest& request, LoopbackResponse& response);
    void status(const LoopbackRequest& request, LoopbackResponse& response);
    void cancel(const LoopbackRequest& request, LoopbackResponse& response);
    // With the mutex held.
    Upload* uploadForPart(const LoopbackRequest& request, bool direct);
    std::string receiptJson(const Upload& upload) const;
    // The wait of the next scripted reply, taken before the reply itself.
    std::chrono::milliseconds scriptedDelay(const std::deque<LoopbackServer::Reply>& script) const;
    static bool takeScripted(std::deque<LoopbackServer::Reply>& script, LoopbackResponse& response);
    std::map<int, std::string> sessionUploads;
};

} // namespace sorvel::testing
