#pragma once

#include "ApiTestSupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <deque>
#include <functional>
#include <map>
#include <set>

namespace sorvel::testing {

// A file of `size` bytes (a repeating pattern, so parts differ) in `dir`.
inline QString writePatternFile(const QTemporaryDir& dir, const QString& name, qint64 size)
{
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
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

// The chunked upload endpoints of the uploads server on loopback, with signed part URLs on the same
// host ("/storage/<session>/<n>"). Parts that arrive are kept, so a later session lists them as
// received; each PUT (API or storage) first takes the next scripted answer for its part, if any.
struct ChunkedUploadServer {
    // A part request abandoned by the client may still be in a handler when the test ends: stop
    // the server first, so no handler touches this object while it is destroyed.
    ~ChunkedUploadServer() { server.stop(); }
    ChunkedUploadServer(const ChunkedUploadServer&) = delete;
    ChunkedUploadServer& operator=(const ChunkedUploadServer&) = delete;

    explicit ChunkedUploadServer(LoopbackServer& http) : server(http)
    {
        server.handle("POST", "/api/upload-files/chunked/init", [this](const LoopbackRequest& request, LoopbackResponse& response) {
            std::function<void(const LoopbackRequest&)> hook;
            {
                std::lock_guard lock(mutex);
                ++sessions;
                hook = onInit;
                const QJsonObject init = QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object();
                fileSize = init.value("fileSize").toInteger();
                if (initStatus != 200) {
                    response.status = initStatus;
                    response.setContent(initBody, "application/json");
                    return;
                }
                QJsonArray receivedList;
                for (qint64 part : received)
                    receivedList.append(part);
                QJsonObject session{{"alreadyAvailable", alreadyAvailable}, {"partSize", partSize}, {"receivedParts", receivedList}};
                if (signedParts) {
                    QJsonObject urls;
                    const qint64 count = std::max<qint64>(1, (fileSize + partSize - 1) / partSize);
                    for (qint64 part = 0; part < count; ++part) {
                        if (signedParts(part))
                            urls.insert(QString::number(part),
                                        QString::fromStdString(server.url("/storage/" + std::to_string(sessions) + "/" +
                                                                          std::to_string(part))));
                    }
                    session.insert("partUrls", urls);
                }
                response.setContent(QJsonDocument(session).toJson().toStdString(), "application/json");
            }
            if (hook)
                hook(request);
        });
        auto part = [this](bool direct) {
            return [this, direct](const LoopbackRequest& request, LoopbackResponse& response) {
                const qint64 number = std::stoll(request.path.substr(request.path.rfind('/') + 1));
                std::optional<LoopbackServer::Reply> scripted;
                {
                    std::lock_guard lock(mutex);
                    ++inFlight;
                    maxInFlight = std::max(maxInFlight, inFlight);
                    puts.push_back({number, direct, request.body.size()});
                    auto& script = scripts[number];
                    if (!script.empty()) {
                        scripted = script.front();
                        script.pop_front();
                    }
                    requestsSeen.push_back(request);
                }
                if (partDelay.count() > 0)
                    server.sleepFor(partDelay);
                std::lock_guard lock(mutex);
                --inFlight;
                if (scripted && scripted->status == 0) {
                    response.dropConnection = true;
                    return;
                }
                if (scripted && scripted->status != 200) {
                    response.status = scripted->status;
                    response.setContent(scripted->body, scripted->contentType);
                    return;
                }
                received.insert(number);
                stored[number] = request.body;
                response.status = 200;
            };
        };
        server.handleRegex("PUT", "/api/upload-files/chunked/[0-9a-f]{64}/parts/[0-9]+", part(false));
        server.handleRegex("PUT", "/storage/[0-9]+/[0-9]+", part(true));
        server.handleRegex("POST", "/api/upload-files/chunked/[0-9a-f]{64}/finalize",
                           [this](const LoopbackRequest& request, LoopbackResponse& response) {
                               std::lock_guard lock(mutex);
                               finalizeBody = request.body;
                               const std::string hash = request.path.substr(26, 64);
                               response.setContent(R"({"fileHash":")" + hash + R"(","fileName":" "})", "application/json");
                           });
    }

    // The bytes the server holds, in part order.
    QByteArray assembled() const
    {
        std::lock_guard lock(mutex);
        QByteArray all;
        for (const auto& [number, bytes] : stored)
            all += QByteArray::fromStdString(bytes);
        return all;
    }

    struct Put {
        qint64 part = 0;
        bool direct = false;
        std::size_t bytes = 0;
    };

    LoopbackServer& server;
    mutable std::mutex mutex;
    qint64 partSize = 1024;
    bool alreadyAvailable = false;
    int initStatus = 200;
    std::string initBody;
    // Which parts get a signed URL; none when empty.
    std::function<bool(qint64)> signedParts;
    std::function<void(const LoopbackRequest&)> onInit;
    std::chrono::milliseconds partDelay{0};
    std::map<qint64, std::deque<LoopbackServer::Reply>> scripts; // status 0 drops the connection
    std::set<qint64> received;
    std::map<qint64, std::string> stored;
    std::vector<Put> puts;
    std::vector<LoopbackRequest> requestsSeen;
    std::string finalizeBody;
    qint64 fileSize = 0;
    int sessions = 0;
    int inFlight = 0;
    int maxInFlight = 0;
};

} // namespace sorvel::testing
