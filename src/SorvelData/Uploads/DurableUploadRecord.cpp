/*
 * Turns one upload's saved state into JSON and back, and works out how its file divides into
 * parts. Bytes are decoded through a JSON tree into typed fields, and the first bad field ends the
 * read with an error that carries its key. Writing goes two ways, as a Qt value or straight to
 * compact bytes, while readBack predicts what decoding those bytes would give. A field added to
 * the record therefore has to be handled in fromJson, toJson and toJsonBytes, and also in readBack
 * when its value can change on the way. Part sizes and counts are computed from the file size and
 * part size on each call.
 */
#include "SorvelData/Uploads/DurableUploadRecord.h"

#include "SorvelDomain/Foundation/CompactJson.h"
#include "SorvelDomain/Foundation/DateTime.h"
#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Foundation/JsonTree.h"
#include "SorvelDomain/Foundation/JsonUuid.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTimeZone>
#include <algorithm>

namespace sorvel {

namespace {

QDateTime parseDate(const QString& text, const json::Key& key)
{
    if (auto date = parseInternetDateTime(text))
        return *date;
    // The key goes in front of the error so that it names the field, such as createdAt, and not
    // just a bad date.
    throw DecodingError::dataCorrupted(QStringLiteral("Expected date string to be ISO8601-formatted."))
        .prependKey(key.toString());
}

// Whole seconds: a fraction is dropped, never rounded up.
QJsonValue writeDate(const QDateTime& date) { return formatInternetDateTime(date, DateTimePrecision::seconds); }

// Only a missing value gives none. Text that is there but does not parse throws, so a damaged
// retry time is not mistaken for no retry time.
std::optional<QDateTime> optionalDate(const json::Reader& in, const char* key)
{
    const json::Key k{QLatin1StringView(key)};
    const auto text = in.optional<QString>(k);
    return text ? std::optional(parseDate(*text, k)) : std::nullopt;
}

QDateTime requiredDate(const json::Reader& in, const char* key)
{
    const json::Key k{QLatin1StringView(key)};
    return parseDate(in.required<QString>(k), k);
}

// Order and duplicates do not survive: [3, 1, 1] becomes the set {1, 3}. Indices are not checked
// against the part count here; partLength gives 0 for one outside it.
QSet<qint64> readIndexSet(const json::Reader& in, const char* key)
{
    const QList<qint64> list = in.required<QList<qint64>>(json::Key{QLatin1StringView(key)});
    return QSet<qint64>(list.begin(), list.end());
}

QJsonArray writeIndexSet(const QSet<qint64>& set)
{
    // A QSet has no stable iteration order, so without the sort the same set could be written
    // differently from one run to the next.
    QList<qint64> sorted(set.begin(), set.end());
    std::sort(sorted.begin(), sorted.end());
    QJsonArray array;
    for (qint64 index : sorted)
        array.append(index);
    return array;
}

// A missing map stays none and an empty object becomes an empty map; toJson keeps the two apart by
// writing {} for the latter.
std::optional<QMap<qint64, QUrl>> readPartUrls(const json::Reader& in)
{
    const auto object = in.optional<QJsonObject>("partUrls");
    if (!object)
        return std::nullopt;
    QMap<qint64, QUrl> urls;
    for (auto it = object->constBegin(); it != object->constEnd(); ++it) {
        const QString key = it.key();
        bool ok = false;
        // The number is turned back into text and compared with the key, so "07" is refused: it
        // parses as 7 but prints as "7". Otherwise "7" and "07" in one object would fall on the
        // same entry, and one URL would be lost.
        const qint64 index = key.toLongLong(&ok);
        // Decimal digits only: "+1" or " 1" would not come back as the same key.
        if (!ok || key != QString::number(index))
            throw DecodingError::dataCorrupted(QStringLiteral("Part index \"%1\" is no integer").arg(key))
                .prependKey(QStringLiteral("partUrls"));
        try {
            urls.insert(index, json::Codec<QUrl>::decode(it.value()));
        } catch (DecodingError& error) {
            // Keys are added from the inside out: a bad URL under "4" is reported below partUrls,
            // then 4.
            throw error.prependKey(key).prependKey(QStringLiteral("partUrls"));
        }
    }
    return urls;
}

DurableUploadRecord::Blocker readBlocker(const QJsonValue& value)
{
    const json::Reader in(value);
    return {in.required<QString>("message"), in.required<DurableUploadRepair>("repair")};
}

DurableUploadRecord::Receipt readReceipt(const QJsonValue& value)
{
    const json::Reader in(value);
    return {requiredDate(in, "acceptedAt"), in.required<QString>("fileHash"), in.required<QString>("fileName")};
}

// Shared by the blocker and the receipt: the whole object may be absent, but once it is there its
// own required fields must be too, and a failure inside it fails the record.
template <class T, class Read>
std::optional<T> optionalObject(const json::Reader& in, const char* key, Read read)
{
    const json::Key k{QLatin1StringView(key)};
    if (!in.has(k))
        return std::nullopt;
    try {
        return read(in.raw(k));
    } catch (DecodingError& error) {
        throw error.prependKey(k.toString());
    }
}

} // namespace

DurableUploadRecord DurableUploadRecord::make(const QUuid& uploadId, const QString& userId, const QString& setId,
                                              const QString& fileName, const UploadIntent& intent, const QDateTime& now)
{
    DurableUploadRecord record;
    record.uploadId = uploadId;
    record.userId = userId;
    record.setId = setId;
    record.fileName = fileName;
    record.intent = intent;
    // Both stamps start from the same instant, so they are equal until something changes
    // updatedAt. Fields not set here keep the defaults of the struct, among them the part size.
    record.createdAt = now;
    record.updatedAt = now;
    return record;
}

qint64 DurableUploadRecord::partCount() const
{
    // Also keeps the divisions below from dividing by zero.
    if (partSize <= 0)
        return 0;
    // Division first: fileSize + partSize - 1 could leave the 64-bit range.
    const qint64 q = fileSize / partSize + (fileSize % partSize > 0 ? 1 : 0);
    // With 2,000,000 bytes and parts of 786,432, the division gives 2 with 427,136 left over, so 3
    // parts. An empty file gives 0, which is raised to 1.
    return std::max<qint64>(q, 1);
}

qint64 DurableUploadRecord::partLength(qint64 index) const
{
    const qint64 n = partCount();
    // An index outside the file has length 0 and is no error, which lets confirmedBytes add up a
    // set without checking it first.
    if (n == 0 || index < 0 || index >= n)
        return 0;
    if (index < n - 1)
        return partSize;
    // The last part takes what the full ones leave: 2,000,000 - 2 x 786,432 = 427,136. A file that
    // divides evenly ends in a full part, and the single part of an empty file has length 0.
    return std::max<qint64>(fileSize - partSize * (n - 1), 0);
}

// Looks at confirmed parts only, so a part that is submitted but not yet confirmed still counts as
// missing. With 3 parts, 0 and 2 confirmed and 1 submitted, the result is [1]. Indices come in
// ascending order.
QList<qint64> DurableUploadRecord::missingPartIndices() const
{
    QList<qint64> missing;
    const qint64 n = partCount();
    for (qint64 i = 0; i < n; ++i) {
        if (!confirmedParts.contains(i))
            missing.append(i);
    }
    return missing;
}

// For 2,000,000 bytes in parts of 786,432 with parts 0 and 2 confirmed, this is 786,432 + 427,136
// = 1,213,568. The sum is made from lengths and not from a count, because the last part may be
// shorter.
qint64 DurableUploadRecord::confirmedBytes() const
{
    qint64 sum = 0;
    for (qint64 index : confirmedParts)
        sum += partLength(index);
    return sum;
}

// Checks each field by itself and not how fields agree: an accepted phase without a receipt
// decodes, which is why isAcceptedWithReceipt tests both.
DurableUploadRecord DurableUploadRecord::fromJson(const json::Value& value)
{
    const json::Reader in(value);
    DurableUploadRecord r;
    // The text first, as the codec reads it: a tree gives a string without building Qt's value.
    const QString uploadIdText = in.required<QString>("uploadId");
    try {
        r.uploadId = json::Codec<QUuid>::decode(QJsonValue(uploadIdText));
    } catch (DecodingError& error) {
        // The id is decoded apart from the reader, so its key has to be added by hand.
        throw error.prependKey(QStringLiteral("uploadId"));
    }
    r.userId = in.required<QString>("userId");
    r.setId = in.required<QString>("setId");
    r.relativePath = in.required<QString>("relativePath");
    r.fileName = in.required<QString>("fileName");
    r.fileSize = in.required<qint64>("fileSize");
    r.fileHash = in.optional<QString>("fileHash");
    r.intent = in.required<UploadIntent>("intent");
    r.partSize = in.required<qint64>("partSize");
    r.expiresAt = optionalDate(in, "expiresAt");
    r.credentialAccount = in.optional<QString>("credentialAccount");
    r.partUrls = readPartUrls(in);
    r.adoptedCanonicalBytes = in.required<bool>("adoptedCanonicalBytes");
    r.phase = in.required<Phase>("phase");
    r.confirmedParts = readIndexSet(in, "confirmedParts");
    r.submittedParts = readIndexSet(in, "submittedParts");
    r.attempt = in.required<qint64>("attempt");
    r.retryCount = in.required<qint64>("retryCount");
    r.earliestRetryAt = optionalDate(in, "earliestRetryAt");
    r.blocker = optionalObject<Blocker>(in, "blocker", readBlocker);
    r.receipt = optionalObject<Receipt>(in, "receipt", readReceipt);
    r.createdAt = requiredDate(in, "createdAt");
    r.updatedAt = requiredDate(in, "updatedAt");
    return r;
}

// Only text the tree cannot parse gets the second parser. Once the tree has parsed it, a missing
// or wrong field throws straight to the caller.
DurableUploadRecord DurableUploadRecord::fromJsonBytes(const QByteArray& bytes)
{
    // Every update reads its record: through the tree, without building Qt's document; text the
    // tree does not take goes through Qt's parser, which judges it as before.
    if (const std::optional<json::Tree> tree = json::Tree::parse(bytes))
        return fromJson(json::Value(tree->root()));
    return fromJson(json::parseOrThrow(bytes));
}

// Optional fields without a value are left out and not written as null. Keys and value forms must
// match what fromJson reads, since a renamed key would make stored records undecodable.
QJsonValue DurableUploadRecord::toJson() const
{
    QJsonObject o;
    o.insert(QLatin1StringView("uploadId"), json::Codec<QUuid>::encode(uploadId));
    o.insert(QLatin1StringView("userId"), userId);
    o.insert(QLatin1StringView("setId"), setId);
    o.insert(QLatin1StringView("relativePath"), relativePath);
    o.insert(QLatin1StringView("fileName"), fileName);
    o.insert(QLatin1StringView("fileSize"), fileSize);
    if (fileHash)
        o.insert(QLatin1StringView("fileHash"), *fileHash);
    o.insert(QLatin1StringView("intent"), intent.toJson());
    o.insert(QLatin1StringView("partSize"), partSize);
    if (expiresAt)
        o.insert(QLatin1StringView("expiresAt"), writeDate(*expiresAt));
    if (credentialAccount)
        o.insert(QLatin1StringView("credentialAccount"), *credentialAccount);
    if (partUrls) {
        QJsonObject urls;
        for (auto it = partUrls->constBegin(); it != partUrls->constEnd(); ++it)
            urls.insert(QString::number(it.key()), json::Codec<QUrl>::encode(it.value()));
        o.insert(QLatin1StringView("partUrls"), urls);
    }
    o.insert(QLatin1StringView("adoptedCanonicalBytes"), adoptedCanonicalBytes);
    o.insert(QLatin1StringView("phase"), toRaw(phase));
    o.insert(QLatin1StringView("confirmedParts"), writeIndexSet(confirmedParts));
    o.insert(QLatin1StringView("submittedParts"), writeIndexSet(submittedParts));
    o.insert(QLatin1StringView("attempt"), attempt);
    o.insert(QLatin1StringView("retryCount"), retryCount);
    if (earliestRetryAt)
        o.insert(QLatin1StringView("earliestRetryAt"), writeDate(*earliestRetryAt));
    if (blocker)
        o.insert(QLatin1StringView("blocker"),
                 QJsonObject{{QStringLiteral("message"), blocker->message}, {QStringLiteral("repair"), toRaw(blocker->repair)}});
    if (receipt)
        o.insert(QLatin1StringView("receipt"), QJsonObject{{QStringLiteral("acceptedAt"), writeDate(receipt->acceptedAt)},
                                                           {QStringLiteral("fileHash"), receipt->fileHash},
                                                           {QStringLiteral("fileName"), receipt->fileName}});
    o.insert(QLatin1StringView("createdAt"), writeDate(createdAt));
    o.insert(QLatin1StringView("updatedAt"), writeDate(updatedAt));
    return o;
}

namespace {

// Gives the byte writer the same order writeIndexSet gives the Qt value: {10, 2} comes out as [2,
// 10] from both.
QList<qint64> sortedIndices(const QSet<qint64>& set)
{
    QList<qint64> sorted(set.begin(), set.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

} // namespace

namespace {

// Written in four-digit years, so read back.
bool exactDate(const QDateTime& date)
{
    if (!date.isValid())
        return false;
    // The year is taken in UTC because that is what gets written: half past midnight on 1 January
    // 10000 at +01:00 is still 9999 there and passes.
    const int year = date.toUTC().date().year();
    return year >= 1 && year <= 9999;
}

// The date as the reader gives it back: the written UTC fields, a fraction of a second dropped,
// made as the reader makes it.
QDateTime readBackDate(const QDateTime& date)
{
    // A date the reader made already (an update leaves most of them as read).
    if (date.timeSpec() == Qt::UTC && date.time().msec() == 0)
        return date;
    // For example, 12:00:00.750 at +02:00 becomes 10:00:00 UTC.
    const QDateTime utc = date.toUTC();
    const QTime time = utc.time();
    return QDateTime(utc.date(), QTime(time.hour(), time.minute(), time.second()), QTimeZone(0)).toUTC();
}

bool exactInteger(qint64 value)
{
    // From 2^53 on, a double no longer tells neighbouring integers apart: 2^53 + 1 rounds to 2^53.
    // The limit itself is therefore excluded, and 9,007,199,254,740,991 is the largest value
    // accepted.
    constexpr qint64 limit = qint64(1) << 53;
    return value > -limit && value < limit;
}

// An unpaired surrogate has no UTF-8 form, so such text could not come back from the file as it
// was.
bool exactText(const QString& text) { return text.isValidUtf16(); }

bool exactText(const std::optional<QString>& text) { return !text || text->isValidUtf16(); }

bool exactIndices(const QSet<qint64>& indices)
{
    return std::all_of(indices.begin(), indices.end(), exactInteger);
}

} // namespace

// None means that the result cannot be foretold, not that the record is unreadable; a caller can
// still decode the bytes. A check that is too strict costs one decoding, while one that is too lax
// would hand out a record that differs from the file.
std::optional<DurableUploadRecord> DurableUploadRecord::readBack() const
{
    if (uploadId.isNull() || !exactText(userId) || !exactText(setId) || !exactText(relativePath) || !exactText(fileName)
        || !exactText(fileHash) || !exactText(credentialAccount) || !exactInteger(fileSize) || !exactInteger(partSize)
        || !exactInteger(attempt) || !exactInteger(retryCount) || !exactIndices(confirmedParts) || !exactIndices(submittedParts)
        || !exactDate(createdAt) || !exactDate(updatedAt) || (expiresAt && !exactDate(*expiresAt))
        || (earliestRetryAt && !exactDate(*earliestRetryAt)))
        return std::nullopt;
    if (!exactText(intent.postUploadPlan) || !exactText(intent.requestId) || !exactText(intent.documentKind)
        || (intent.subjectSetup && (!exactText(intent.subjectSetup->requestId) || !exactText(intent.subjectSetup->fileToken))))
        return std::nullopt;
    if (blocker && !exactText(blocker->message))
        return std::nullopt;
    if (receipt && (!exactDate(receipt->acceptedAt) || !exactText(receipt->fileHash) || !exactText(receipt->fileName)))
        return std::nullopt;
    if (partUrls) {
        for (auto it = partUrls->constBegin(); it != partUrls->constEnd(); ++it) {
            if (!exactInteger(it.key()))
                return std::nullopt;
            // URLs are tried and not judged by a rule: each is encoded, decoded and compared. A
            // decoding error counts as a mismatch and does not reach the caller.
            try {
                if (json::Codec<QUrl>::decode(json::Codec<QUrl>::encode(it.value())) != it.value())
                    return std::nullopt;
            } catch (const DecodingError&) {
                return std::nullopt;
            }
        }
    }
    // The reader's dates: whole seconds, in UTC.
    DurableUploadRecord back = *this;
    // The pointers lead into the copy, so this record keeps its fractions and time zones. The
    // dates were checked above, so each conversion starts from a valid one.
    for (QDateTime* date : {&back.createdAt, &back.updatedAt})
        *date = readBackDate(*date);
    for (std::optional<QDateTime>* date : {&back.expiresAt, &back.earliestRetryAt})
        if (*date)
            **date = readBackDate(**date);
    if (back.receipt)
        back.receipt->acceptedAt = readBackDate(back.receipt->acceptedAt);
    return back;
}

// The bytes toJson() gives as compact JSON, written straight: every update of an upload writes its
// record whole, and building Qt's objects cost more than the write itself. Members come in key order.
QByteArray DurableUploadRecord::toJsonBytes() const
{
    QByteArray bytes;
    // A starting capacity only; a record with many part URLs grows past it.
    bytes.reserve(512);
    json::CompactWriter o(bytes);
    // A new member belongs at its sorted place in this list, not at the end, because the calls
    // themselves set the order.
    o.set("adoptedCanonicalBytes", adoptedCanonicalBytes);
    o.set("attempt", attempt);
    if (blocker)
        o.setObject("blocker", [&](json::CompactWriter& b) {
            b.set("message", blocker->message);
            b.set("repair", toRaw(blocker->repair));
        });
    o.set("confirmedParts", sortedIndices(confirmedParts));
    o.set("createdAt", formatInternetDateTime(createdAt, DateTimePrecision::seconds));
    if (credentialAccount)
        o.set("credentialAccount", *credentialAccount);
    if (earliestRetryAt)
        o.set("earliestRetryAt", formatInternetDateTime(*earliestRetryAt, DateTimePrecision::seconds));
    if (expiresAt)
        o.set("expiresAt", formatInternetDateTime(*expiresAt, DateTimePrecision::seconds));
    if (fileHash)
        o.set("fileHash", *fileHash);
    o.set("fileName", fileName);
    o.set("fileSize", fileSize);
    o.set("intent", intent);
    o.set("partSize", partSize);
    if (partUrls)
        o.setObject("partUrls", [&](json::CompactWriter& urls) {
            // Indices become text keys in the plain decimal form that readPartUrls insists on.
            for (auto it = partUrls->constBegin(); it != partUrls->constEnd(); ++it)
                urls.set(QString::number(it.key()), json::Codec<QUrl>::encode(it.value()));
        });
    o.set("phase", toRaw(phase));
    if (receipt)
        o.setObject("receipt", [&](json::CompactWriter& r) {
            r.set("acceptedAt", formatInternetDateTime(receipt->acceptedAt, DateTimePrecision::seconds));
            r.set("fileHash", receipt->fileHash);
            r.set("fileName", receipt->fileName);
        });
    o.set("relativePath", relativePath);
    o.set("retryCount", retryCount);
    o.set("setId", setId);
    o.set("submittedParts", sortedIndices(submittedParts));
    o.set("updatedAt", formatInternetDateTime(updatedAt, DateTimePrecision::seconds));
    o.set("uploadId", json::Codec<QUuid>::encode(uploadId));
    o.set("userId", userId);
    o.finish();
    return bytes;
}

} // namespace sorvel
