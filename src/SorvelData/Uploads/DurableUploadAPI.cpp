/*
 * Builds the JSON requests for the chunked-upload calls to the uploads host and decodes the
 * replies into the header's plain structs. Decoding has two steps: InitResponse and StatusResponse
 * keep the receipt as raw JSON beside the public struct, then the calling method turns it into a
 * DurableUploadReceipt, since only there are the fallback file name and the clock at hand.
 * Admission and finalizing work from a journal record and a file hash, while cancelling and
 * reading the status need just the upload id. Failures leave as exceptions, and nothing here
 * writes to the journal.
 */
#include "SorvelData/Uploads/DurableUploadAPI.h"

#include "SorvelData/Uploads/DurableUploadJournal.h"
#include "SorvelDomain/Foundation/DateTime.h"

#include <QJsonArray>
#include <QJsonObject>

namespace sorvel {

namespace {

// Paths are joined by plain concatenation, so the trailing slash matters: hash "ab12" gives
// "upload-files/chunked/ab12/finalize".
const QString chunkedPath = QStringLiteral("upload-files/chunked/");

// An absent date is nullopt, but one that is present and unreadable throws, with the key added to
// the error, so a bad date fails the reply instead of passing for a missing one.
std::optional<QDateTime> wireDate(const json::Reader& in, const char* key)
{
    const json::Key k{QLatin1StringView(key)};
    const auto text = in.optional<QString>(k);
    if (!text)
        return std::nullopt;
    if (auto date = parseInternetDateTime(*text))
        return date;
    throw DecodingError::dataCorrupted(QStringLiteral("unreadable date ") + *text).prependKey(k.toString());
}

// A missing list and an empty one both give the empty set, and repeated part numbers collapse into
// one.
QSet<qint64> partSet(const json::Reader& in)
{
    const auto parts = in.optional<QList<qint64>>("receivedParts");
    return parts ? QSet<qint64>(parts->begin(), parts->end()) : QSet<qint64>();
}

// nullopt means the reply had no "partUrls"; an empty object gives an empty map, so callers can
// tell the two apart.
std::optional<QMap<qint64, QUrl>> partUrls(const json::Reader& in)
{
    const auto object = in.optional<QJsonObject>("partUrls");
    if (!object)
        return std::nullopt;
    QMap<qint64, QUrl> urls;
    for (auto it = object->constBegin(); it != object->constEnd(); ++it) {
        bool ok = false;
        const qint64 index = it.key().toLongLong(&ok);
        // Printing the number back must give the same key. "07" parses as 7 but prints as "7", so
        // it is refused; otherwise "7" and "07" would share one entry and the later would replace
        // the earlier. A negative number such as "-1" passes.
        if (!ok || it.key() != QString::number(index))
            throw DecodingError::dataCorrupted(QStringLiteral("Part number \"%1\" is no integer").arg(it.key()))
                .prependKey(QStringLiteral("partUrls"));
        urls.insert(index, json::Codec<QUrl>::decode(it.value()));
    }
    return urls;
}

// Checked as the reply is decoded, read when it is converted.
std::optional<QJsonObject> receiptObject(const json::Reader& in)
{
    const auto receipt = in.optional<QJsonObject>("receipt");
    if (receipt) {
        // The values read here are dropped. The reads matter for what they throw: an unreadable
        // date fails the decoding itself, before makeReceipt sees the object.
        const json::Reader r(*receipt);
        wireDate(r, "acceptedAt");
        r.optional<QString>("fileHash");
        r.optional<QString>("fileName");
    }
    return receipt;
}

QByteArray initBody(const DurableUploadRecord& record, const QString& fileHash)
{
    const UploadIntent& intent = record.intent;
    json::Writer out;
    out.set("fileHash", fileHash)
        .set("fileSize", record.fileSize)
        .set("fileName", record.fileName)
        .set("flashcardSetId", record.setId)
        .set("uploadId", durableUploadIdText(record.uploadId))
        .setIfPresent("postUploadPlan", intent.postUploadPlan)
        .setIfPresent("requestId", intent.requestId);
    // Both setup fields come from the same optional, so the body carries the two together or
    // neither.
    if (intent.subjectSetup)
        out.set("subjectSetupRequestId", intent.subjectSetup->requestId)
            .set("subjectSetupFileToken", intent.subjectSetup->fileToken);
    if (intent.plannerParticipation)
        out.set("plannerParticipation", toRaw(*intent.plannerParticipation));
    out.setIfPresent("documentKind", intent.documentKind);
    if (intent.sourceKind)
        out.set("sourceKind", toRaw(*intent.sourceKind));
    out.set("directParts", true);
    return json::toCompactJson(out.value());
}

struct InitResponse {
    DurableUploadAdmission admission;
    std::optional<QJsonObject> receipt;

    static InitResponse fromJsonBytes(const QByteArray& bytes) { return fromJson(json::parseOrThrow(bytes)); }
    static InitResponse fromJson(const QJsonValue& value)
    {
        const json::Reader in(value);
        InitResponse reply;
        DurableUploadAdmission& a = reply.admission;
        a.alreadyAvailable = in.required<bool>("alreadyAvailable");
        // A missing part size becomes 0, whereas a missing part count stays nullopt.
        a.partSize = in.optional<qint64>("partSize").value_or(0);
        a.partCount = in.optional<qint64>("partCount");
        a.receivedParts = partSet(in);
        // Another shape of id is the caller's to notice, not a broken reply.
        if (const auto id = in.optional<QString>("uploadId")) {
            // QUuid also parses the form in braces, which has 38 characters; the length check
            // admits just the bare 36. The all-zero id counts as null and is left unset too.
            const QUuid parsed(*id);
            if (!parsed.isNull() && id->size() == 36)
                a.uploadId = parsed;
        }
        a.state = in.optional<QString>("state");
        a.expiresAt = wireDate(in, "expiresAt");
        a.credential = in.optional<QString>("uploadCredential");
        a.partUrls = partUrls(in);
        reply.receipt = receiptObject(in);
        a.sourceKind = in.optional<QString>("sourceKind");
        return reply;
    }
};

// Decodes finalize replies as well as status reads. Finalizing uses only the state, receipt and
// error, yet an unreadable "expiresAt" still makes it throw.
struct StatusResponse {
    DurableUploadStatus status;
    std::optional<QJsonObject> receipt;

    static StatusResponse fromJsonBytes(const QByteArray& bytes) { return fromJson(json::parseOrThrow(bytes)); }
    static StatusResponse fromJson(const QJsonValue& value)
    {
        const json::Reader in(value);
        StatusResponse reply;
        DurableUploadStatus& s = reply.status;
        s.state = in.required<QString>("state");
        s.partSize = in.optional<qint64>("partSize").value_or(0);
        s.partCount = in.optional<qint64>("partCount");
        s.receivedParts = partSet(in);
        s.expiresAt = wireDate(in, "expiresAt");
        reply.receipt = receiptObject(in);
        s.error = in.optional<QString>("error");
        return reply;
    }
};

RestOverride onUploadsHost() { return RestOverride{}.withHost(APIHost::uploads); }

QString opsPath(const QUuid& uploadId) { return chunkedPath + QStringLiteral("ops/") + durableUploadIdText(uploadId); }

} // namespace

std::optional<DurableUploadReceipt> DurableUploadAPI::makeReceipt(const std::optional<QJsonObject>& receipt,
                                                                  const QString& fallbackFileName, const QDateTime& now)
{
    if (!receipt)
        return std::nullopt;
    const json::Reader in(*receipt);
    const auto fileHash = in.optional<QString>("fileHash");
    if (!fileHash)
        return std::nullopt;
    // Fallbacks replace absent fields only, so an empty "fileName" stays empty. With fallback
    // "a.pdf", a receipt holding just the hash "ab" becomes {now, "ab", "a.pdf"}.
    return DurableUploadReceipt{wireDate(in, "acceptedAt").value_or(now), *fileHash,
                                in.optional<QString>("fileName").value_or(fallbackFileName)};
}

DurableUploadAdmission DurableUploadAPI::initUpload(const DurableUploadRecord& record, const QString& fileHash) const
{
    const QString endpoint = chunkedPath + QStringLiteral("init");
    InitResponse reply = rest.send<InitResponse>(endpoint, HTTPMethod::post, initBody(record, fileHash), {}, onUploadsHost());
    reply.admission.receipt = makeReceipt(reply.receipt, record.fileName, rest.clock->now());
    return reply.admission;
}

DurableUploadFinalizeResult DurableUploadAPI::finalizeUpload(const DurableUploadRecord& record, const QString& fileHash,
                                                             bool canonical) const
{
    json::Writer body;
    body.set("flashcardSetId", record.setId)
        .set("source", canonical ? QStringLiteral("canonical") : QStringLiteral("parts"))
        .set("fileName", record.fileName)
        .setIfPresent("postUploadPlan", record.intent.postUploadPlan)
        .set("uploadId", durableUploadIdText(record.uploadId));
    const std::optional<QByteArray> encoded = json::toCompactJson(body.value());
    const QString endpoint = chunkedPath + fileHash + QStringLiteral("/finalize");
    const RestOverride override = onUploadsHost();
    // One attempt at a time: only a readiness gate of an idempotent request waits and tries again,
    // and this body never makes the request idempotent.
    const bool idempotent = RestService::isIdempotentRequest(encoded, override.headers);
    HttpReply reply;
    for (qsizetype attempt = 0;; ++attempt) {
        try {
            reply = rest.performRequest(endpoint, HTTPMethod::post, encoded, {}, override);
            break;
        } catch (const std::exception& error) {
            const bool gate = idempotent && RestService::isReadinessGateFailure(error);
            // The size test comes before at(attempt), so the index stays in range: with two
            // delays, attempts 0 and 1 could wait and attempt 2 would rethrow. The bare throw
            // keeps the error's original type.
            if (!gate || attempt >= rest.readinessGateBackoffNanoseconds.size())
                throw;
            rest.clock->sleep(rest.jitteredDelay(rest.readinessGateBackoffNanoseconds.at(attempt)));
        }
    }
    // Decoded outside the loop, so a reply that cannot be read throws at once and is never a
    // reason to send again.
    StatusResponse status = json::decodeBytes<StatusResponse>(reply.body);
    return {status.status.state, makeReceipt(status.receipt, record.fileName, rest.clock->now()), status.status.error};
}

void DurableUploadAPI::cancelUpload(const QUuid& uploadId) const
{
    rest.send<EmptyResponse>(opsPath(uploadId), HTTPMethod::delete_, std::nullopt, {}, onUploadsHost());
}

DurableUploadStatus DurableUploadAPI::fetchStatus(const QUuid& uploadId) const
{
    StatusResponse reply = rest.get<StatusResponse>(opsPath(uploadId), {}, onUploadsHost());
    // No record is at hand here, so a receipt without a file name gets an empty one.
    reply.status.receipt = makeReceipt(reply.receipt, QString(), rest.clock->now());
    return reply.status;
}

} // namespace sorvel
