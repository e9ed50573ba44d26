/*
 * Answers the chunked upload requests of a loopback server from state kept in memory. Init opens a
 * session, parts land in the shared anonymous store or in one background upload, and finalize
 * turns that upload into an accepted one whose receipt later init, finalize and status calls
 * repeat. The handlers and the read-out methods share this state under one non-recursive mutex,
 * which is released before a delay or the init hook runs. Scripted replies are taken from queues
 * and can stand in for the computed answer.
 */
#include "support/LoopbackUploadsServer.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

namespace sorvel::testing {

namespace {

// A body that is not a JSON object gives an empty object, so missing fields read as "" or 0
// instead of failing.
QJsonObject bodyOf(const LoopbackRequest& request)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object();
}

// "/storage/3/12" gives "12"; without a slash, rfind's npos plus 1 wraps to 0 and the whole string
// comes back.
std::string lastSegment(const std::string& path) { return path.substr(path.rfind('/') + 1); }

void reply(LoopbackResponse& response, int status, const QJsonObject& body)
{
    response.status = status;
    response.setContent(QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(), "application/json");
}

} // namespace

// The handlers capture this object, so it must not move or die while the server can still call
// them. Both PUT routes end in part(); the flag tells a signed storage URL, which needs no
// credential, from a part sent to the service.
LoopbackUploadsServer::LoopbackUploadsServer(LoopbackServer& http) : server(http)
{
    server.handle("POST", "/api/upload-files/chunked/init",
                  [this](const LoopbackRequest& request, LoopbackResponse& response) { init(request, response); });
    server.handleRegex("PUT", "/api/upload-files/chunked/[0-9a-f]{64}/parts/[0-9]+",
                       [this](const LoopbackRequest& request, LoopbackResponse& response) { part(request, response, false); });
    server.handleRegex("PUT", "/storage/[0-9]+/[0-9]+",
                       [this](const LoopbackRequest& request, LoopbackResponse& response) { part(request, response, true); });
    server.handleRegex("POST", "/api/upload-files/chunked/[0-9a-f]{64}/finalize",
                       [this](const LoopbackRequest& request, LoopbackResponse& response) { finalize(request, response); });
    server.handleRegex("GET", "/api/upload-files/chunked/ops/[0-9A-Fa-f-]{36}",
                       [this](const LoopbackRequest& request, LoopbackResponse& response) { status(request, response); });
    server.handleRegex("DELETE", "/api/upload-files/chunked/ops/[0-9A-Fa-f-]{36}",
                       [this](const LoopbackRequest& request, LoopbackResponse& response) { cancel(request, response); });
}

// Returns true when the queue supplied the answer, which uses that entry up. An empty queue leaves
// the response untouched and lets the caller compute one. The callers hold the mutex, since the
// queue is shared between handlers.
bool LoopbackUploadsServer::takeScripted(std::deque<LoopbackServer::Reply>& script, LoopbackResponse& response)
{
    if (script.empty())
        return false;
    const LoopbackServer::Reply next = script.front();
    script.pop_front();
    if (next.status == 0) {
        response.dropConnection = true;
        return true;
    }
    response.status = next.status;
    response.headers = next.headers;
    response.setContent(next.body, next.contentType);
    return true;
}

// Needs an accepted upload: acceptedAt is dereferenced without a check. The text depends only on
// stored fields, so repeated calls for the same upload give the same receipt.
std::string LoopbackUploadsServer::receiptJson(const Upload& upload) const
{
    const QJsonObject receipt{{"acceptedAt", QString::fromStdString(*upload.acceptedAt)},
                              {"fileHash", QString::fromStdString(upload.fileHash)},
                              {"fileName", QString::fromStdString(upload.fileName)}};
    return QJsonDocument(receipt).toJson(QJsonDocument::Compact).toStdString();
}

void LoopbackUploadsServer::init(const LoopbackRequest& request, LoopbackResponse& response)
{
    // Copied under the lock and called after it is released, so a hook may call the locking
    // read-out methods without deadlock. A refused init returns earlier and never reaches it.
    std::function<void(const LoopbackRequest&)> hook;
    {
        std::lock_guard lock(mutex);
        // Counted before the refusal check, so a refused init also uses up a session number.
        ++sessions;
        hook = onInit;
        const QJsonObject body = bodyOf(request);
        fileSize = body.value("fileSize").toInteger();
        if (initStatus != 200) {
            response.status = initStatus;
            response.setContent(initBody, "application/json");
            return;
        }
        // Upper case is the key form of `uploads`; finalize, status and cancel convert the same
        // way, so the case a client sends does not matter.
        const std::string uploadId = body.value("uploadId").toString().toUpper().toStdString();
        QJsonObject session{{"alreadyAvailable", alreadyAvailable}, {"partSize", partSize}};
        std::set<qint64> have = received;
        if (!uploadId.empty()) {
            Upload& upload = uploads[uploadId];
            // A cancelled id starts over without its old parts or receipt; any other known id
            // keeps them and resumes.
            if (upload.cancelled)
                upload = Upload{};
            upload.uploadId = uploadId;
            upload.fileHash = body.value("fileHash").toString().toStdString();
            upload.fileName = body.value("fileName").toString().toStdString();
            upload.fileSize = fileSize;
            upload.sourceKind = body.value("sourceKind").toString().toStdString();
            upload.session = sessions;
            // Each init issues a fresh credential, so one from an earlier session of this upload
            // stops matching. The earlier session number stays in sessionUploads, so its signed
            // URLs still lead to the upload.
            upload.credential = "credential-" + std::to_string(sessions);
            sessionUploads[sessions] = uploadId;
            // The anonymous sessions' parts must not be reported as received for a background
            // upload.
            have.clear();
            for (const auto& [number, bytes] : upload.parts)
                have.insert(number);
            const std::string answeredId = admittedUploadId.value_or(uploadId);
            if (!answeredId.empty())
                session.insert("uploadId", QString::fromStdString(answeredId));
            const std::string kind = admittedSourceKind.value_or(upload.sourceKind);
            if (!kind.empty())
                session.insert("sourceKind", QString::fromStdString(kind));
            session.insert("uploadCredential", QString::fromStdString(upload.credential));
            session.insert("expiresAt", QString::fromStdString(expiresAt));
            if (upload.acceptedAt) {
                session.insert("state", "accepted");
                session.insert("receipt", QJsonDocument::fromJson(QByteArray::fromStdString(receiptJson(upload))).object());
            } else {
                session.insert("state", "open");
            }
        }
        QJsonArray receivedList;
        for (qint64 part : have)
            receivedList.append(part);
        session.insert("receivedParts", receivedList);
        if (signedParts) {
            QJsonObject urls;
            // Rounds up: 2500 bytes in parts of 1024 give (2500 + 1023) / 1024 = 3 parts. An empty
            // file still counts as one part.
            const qint64 count = std::max<qint64>(1, (fileSize + partSize - 1) / partSize);
            for (qint64 part = 0; part < count; ++part)
                if (signedParts(part))
                    urls.insert(QString::number(part), QString::fromStdString(server.url(
                                                           "/storage/" + std::to_string(sessions) + "/" + std::to_string(part))));
            session.insert("partUrls", urls);
        }
        reply(response, 200, session);
    }
    if (hook)
        hook(request);
}

// The returned pointer refers to an element of `uploads` and is valid only while the mutex stays
// held. Null means that no background upload takes the part, and part() then keeps it in the
// anonymous store.
LoopbackUploadsServer::Upload* LoopbackUploadsServer::uploadForPart(const LoopbackRequest& request, bool direct)
{
    if (direct) {
        const std::string rest = request.path.substr(std::string("/storage/").size());
        const int session = std::stoi(rest.substr(0, rest.find('/')));
        const auto it = sessionUploads.find(session);
        return it == sessionUploads.end() ? nullptr : &uploads[it->second];
    }
    // Uploads of the same bytes share a hash; the credential tells them apart.
    const std::string hash = request.path.substr(std::string("/api/upload-files/chunked/").size(), 64);
    // Without a matching credential the first open upload of that hash is returned, so that part()
    // can answer 401 rather than treat the bytes as anonymous.
    Upload* first = nullptr;
    for (auto& [id, upload] : uploads) {
        if (upload.fileHash != hash || upload.cancelled || upload.acceptedAt)
            continue;
        if (request.header("Authorization") == "Upload " + upload.credential)
            return &upload;
        if (!first)
            first = &upload;
    }
    return first;
}

// Works in two locked stages with the delay between them. The first records the request and takes
// its scripted reply, so replies go out in arrival order; the second stores the bytes, looking the
// upload up afresh because it may have changed during the wait.
void LoopbackUploadsServer::part(const LoopbackRequest& request, LoopbackResponse& response, bool direct)
{
    const qint64 number = std::stoll(lastSegment(request.path));
    LoopbackResponse scripted;
    bool isScripted = false;
    {
        std::lock_guard lock(mutex);
        ++inFlight;
        // Requests stay counted during partDelay, so PUTs that overlap show up in the peak.
        maxInFlight = std::max(maxInFlight, inFlight);
        puts.push_back({number, direct, request.body.size()});
        isScripted = takeScripted(scripts[number], scripted);
        requestsSeen.push_back(request);
    }
    if (partDelay.count() > 0)
        server.sleepFor(partDelay);
    std::lock_guard lock(mutex);
    --inFlight;
    // A scripted 200 falls through and the bytes are stored as usual; any other scripted reply
    // leaves them unstored.
    if (isScripted && (scripted.dropConnection || scripted.status != 200)) {
        response = scripted;
        return;
    }
    if (Upload* upload = uploadForPart(request, direct)) {
        if (!direct && request.header("Authorization") != "Upload " + upload->credential) {
            reply(response, 401, QJsonObject{{"error", "That upload credential is not valid."}});
            return;
        }
        // An accepted upload's bytes are settled; a late part changes nothing.
        if (!upload->acceptedAt)
            upload->parts[number] = request.body;
        response.status = 200;
        return;
    }
    received.insert(number);
    stored[number] = request.body;
    response.status = 200;
}

// Locks the mutex itself, so callers must not hold it. It only looks at the front entry;
// takeScripted removes it later.
std::chrono::milliseconds LoopbackUploadsServer::scriptedDelay(const std::deque<LoopbackServer::Reply>& script) const
{
    std::lock_guard lock(mutex);
    return script.empty() ? std::chrono::milliseconds(0) : script.front().delay;
}

void LoopbackUploadsServer::finalize(const LoopbackRequest& request, LoopbackResponse& response)
{
    if (const auto delay = scriptedDelay(finalizeScript); delay.count() > 0)
        server.sleepFor(delay);
    std::lock_guard lock(mutex);
    ++finalizeCalls;
    finalizeBody = request.body;
    if (takeScripted(finalizeScript, response))
        return;
    // 26 is the length of "/api/upload-files/chunked/"; the 64 hash digits follow.
    const std::string hash = request.path.substr(26, 64);
    const std::string uploadId = bodyOf(request).value("uploadId").toString().toUpper().toStdString();
    const auto it = uploadId.empty() ? uploads.end() : uploads.find(uploadId);
    // A finalize that names no known upload gets a bare receipt without a state, and the stored
    // parts are not checked.
    if (it == uploads.end()) {
        response.setContent(R"({"fileHash":")" + hash + R"(","fileName":" "})", "application/json");
        return;
    }
    Upload& upload = it->second;
    if (upload.cancelled) {
        reply(response, 200, QJsonObject{{"state", "cancelled"}});
        return;
    }
    // Entered once per acceptance: a repeated finalize skips it and answers the stored receipt,
    // leaving `assemblies` unchanged.
    if (!upload.acceptedAt) {
        // A canonical source needs no parts: the check is skipped and assembledParts becomes 0, so
        // bytes() is empty.
        const bool canonical = bodyOf(request).value("source").toString() == "canonical";
        const qint64 count = std::max<qint64>(1, (upload.fileSize + partSize - 1) / partSize);
        for (qint64 part = 0; part < count && !canonical; ++part) {
            if (!upload.parts.contains(part)) {
                reply(response, 409, QJsonObject{{"error", "Parts are missing."}});
                return;
            }
        }
        upload.assembledParts = canonical ? 0 : count;
        ++upload.assemblies;
        upload.acceptedAt = acceptedAt.empty()
            ? QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString()
            : acceptedAt;
    }
    response.setContent(R"({"state":"accepted","receipt":)" + receiptJson(upload) + "}", "application/json");
}

void LoopbackUploadsServer::status(const LoopbackRequest& request, LoopbackResponse& response)
{
    {
        // Counted before the scripted delay, so a call is visible while its answer is still
        // waiting.
        std::lock_guard lock(mutex);
        ++statusCalls;
    }
    if (const auto delay = scriptedDelay(statusScript); delay.count() > 0)
        server.sleepFor(delay);
    std::lock_guard lock(mutex);
    if (takeScripted(statusScript, response))
        return;
    const auto it = uploads.find(QString::fromStdString(lastSegment(request.path)).toUpper().toStdString());
    if (it == uploads.end()) {
        reply(response, 404, QJsonObject{{"error", "This upload is not known."}});
        return;
    }
    const Upload& upload = it->second;
    if (upload.cancelled) {
        reply(response, 200, QJsonObject{{"state", "cancelled"}});
        return;
    }
    if (upload.acceptedAt) {
        response.setContent(R"({"state":"accepted","receipt":)" + receiptJson(upload) + "}", "application/json");
        return;
    }
    QJsonArray have;
    for (const auto& [number, bytes] : upload.parts)
        have.append(number);
    reply(response, 200, QJsonObject{{"state", "open"}, {"partSize", partSize}, {"receivedParts", have}});
}

void LoopbackUploadsServer::cancel(const LoopbackRequest& request, LoopbackResponse& response)
{
    std::lock_guard lock(mutex);
    ++cancelCalls;
    const auto it = uploads.find(QString::fromStdString(lastSegment(request.path)).toUpper().toStdString());
    if (it == uploads.end()) {
        reply(response, 404, QJsonObject{{"error", "This upload is not known."}});
        return;
    }
    it->second.cancelled = true;
    reply(response, 200, QJsonObject{});
}

// The map is ordered by part number, not arrival: parts 2 and 0 come out as 0, then 2. A missing
// part is skipped without a sign.
QByteArray LoopbackUploadsServer::assembled() const
{
    std::lock_guard lock(mutex);
    QByteArray all;
    for (const auto& [number, bytes] : stored)
        all += QByteArray::fromStdString(bytes);
    return all;
}

std::optional<LoopbackUploadsServer::Upload> LoopbackUploadsServer::upload(const std::string& uploadId) const
{
    std::lock_guard lock(mutex);
    const auto it = uploads.find(uploadId);
    return it == uploads.end() ? std::nullopt : std::optional(it->second);
}

std::vector<LoopbackUploadsServer::Upload> LoopbackUploadsServer::allUploads() const
{
    std::lock_guard lock(mutex);
    std::vector<Upload> all;
    for (const auto& [id, upload] : uploads)
        all.push_back(upload);
    return all;
}

// Relies on finalize having found parts 0 to assembledParts - 1, as at() throws on a gap. Before
// acceptance the count is 0 and the result is empty.
std::string LoopbackUploadsServer::Upload::bytes() const
{
    std::string all;
    for (qint64 part = 0; part < assembledParts; ++part)
        all += parts.at(part);
    return all;
}

// Adds up assemblies instead of counting uploads, so an upload put together twice would show as 2.
int LoopbackUploadsServer::finishedCopies(const QByteArray& bytes) const
{
    std::lock_guard lock(mutex);
    int copies = 0;
    for (const auto& [id, upload] : uploads)
        if (upload.acceptedAt && upload.bytes() == bytes.toStdString())
            copies += upload.assemblies;
    return copies;
}

} // namespace sorvel::testing
