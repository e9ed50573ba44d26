/*
 * Pins down how a durable upload record is stored as JSON, which input its decoder refuses, and
 * how its part arithmetic and end states behave. Most tests begin with fullRecord(), change a
 * little, then compare either the record or its JSON object after a trip through bytes. Three
 * views of a record have to agree: toJson(), the separately written toJsonBytes(), and readBack(),
 * which predicts the decoded record without decoding. Records are built afresh for the table
 * cases, so one change can't leak into the next.
 */
#include "SorvelData/Uploads/DurableUploadRecord.h"

#include "SorvelDomain/Foundation/Error.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <functional>
#include <limits>
#include <vector>

using namespace sorvel;

namespace durable_upload_record_tests {

namespace {

// Given in lower case with braces, while the JSON holds the same id in upper case without them.
const QUuid uploadId("{6f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8}");

// Leave msec at zero when a test expects equality after decoding: stored dates keep whole seconds,
// so a fraction makes the decoded record differ.
QDateTime at(int hour, int minute, int second, int msec = 0)
{
    return QDateTime(QDate(2026, 3, 5), QTime(hour, minute, second, msec), QTimeZone::utc());
}

// Sets the seven keys that a fresh record leaves out, even where the mix is unusual, such as a
// receipt during transferring. Later cases dereference blocker, receipt and partUrls without
// checking them, so these must stay set here. Parts 0 and 2 are confirmed and part 1 is submitted.
DurableUploadRecord fullRecord()
{
    DurableUploadRecord r = DurableUploadRecord::make(uploadId, "user-1", "set-1", "notes.pdf", {}, at(9, 0, 0));
    r.intent.requestId = "req-1";
    r.intent.sourceKind = UploadIntent::SourceKind::deck;
    r.relativePath = "sources/6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8/notes.pdf";
    r.fileSize = 2'000'000;
    r.fileHash = QString(64, 'a');
    r.expiresAt = at(10, 0, 0);
    r.credentialAccount = "6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8";
    r.partUrls = QMap<qint64, QUrl>{{0, QUrl("https://storage.example/p0?sig=1")}, {2, QUrl("https://storage.example/p2")}};
    r.phase = DurableUploadRecord::Phase::transferring;
    r.confirmedParts = {0, 2};
    r.submittedParts = {1};
    r.attempt = 3;
    r.retryCount = 1;
    r.earliestRetryAt = at(9, 5, 0);
    r.blocker = DurableUploadRecord::Blocker{"Check your connection.", DurableUploadRepair::retry};
    r.receipt = DurableUploadRecord::Receipt{at(9, 30, 0), "abc", "notes.pdf"};
    r.updatedAt = at(9, 1, 0);
    return r;
}

QJsonObject objectOf(const DurableUploadRecord& record) { return record.toJson().toObject(); }

// Goes through real bytes rather than handing over the object, so that Qt's parser takes part in
// the decoding tests as well.
DurableUploadRecord decode(const QJsonObject& object)
{
    return DurableUploadRecord::fromJsonBytes(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

TEST(DurableUploadRecord, RoundTripsEveryFieldWithUpperCaseIdAndDecimalPartKeys)
{
    const DurableUploadRecord record = fullRecord();
    const QJsonObject o = objectOf(record);
    EXPECT_EQ(o["uploadId"].toString(), "6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8");
    EXPECT_EQ(o["partUrls"].toObject().keys(), (QStringList{"0", "2"}));
    EXPECT_EQ(o["createdAt"].toString(), "2026-03-05T09:00:00Z");
    EXPECT_EQ(decode(o), record);

    DurableUploadRecord fresh = DurableUploadRecord::make(uploadId, "u", "s", "f", {}, at(9, 0, 0));
    const QJsonObject bare = objectOf(fresh);
    // An unset optional leaves no key at all, rather than a null. The decoder takes both forms;
    // the strict decoding test covers null.
    for (const char* absent : {"fileHash", "expiresAt", "credentialAccount", "partUrls", "earliestRetryAt", "blocker", "receipt"})
        EXPECT_FALSE(bare.contains(absent)) << absent;
    EXPECT_EQ(decode(bare), fresh);
}

// The file's bytes are written straight, not through Qt's JSON objects: they must stay the bytes
// Qt's compact document of toJson() gives, for every shape of record.
TEST(DurableUploadRecord, WrittenBytesAreQtsCompactDocumentOfTheRecord)
{
    struct Case {
        const char* name;
        std::function<void(DurableUploadRecord&)> change;
    };
    const std::vector<Case> cases = {
        {"full", [](DurableUploadRecord&) {}},
        {"fresh", [](DurableUploadRecord& r) { r = DurableUploadRecord::make(uploadId, "u", "s", "f", {}, at(9, 0, 0)); }},
        {"texts to escape",
         [](DurableUploadRecord& r) {
             r.fileName = QString::fromUtf8("r\u00e9sum\u00e9 \"draft\"\\/\t\n\x01 \xe2\x80\xa8 \xf0\x9f\x93\x84.pdf");
             // An unpaired surrogate has no valid UTF-8 form, so the writer has to match what Qt
             // does with it instead of simply encoding the text.
             r.userId = QString(QChar(0xD800)) + "lone";
             r.blocker->message = "Line one\r\nline two";
         }},
        {"many parts, keys out of numeric order",
         [](DurableUploadRecord& r) {
             // Twelve parts are needed to make the two orders differ. QMap walks its keys as 0, 1,
             // 2 up to 11, but a QJsonObject sorts them as text: 0, 1, 10, 11, 2. Keys 0 to 9
             // alone would not show a writer that follows the map's order.
             QMap<qint64, QUrl> urls;
             // The single arg() call fills the lowest marker, %1, so the %2F stays in the URL as
             // an encoded slash.
             for (qint64 i = 0; i < 12; ++i)
                 urls.insert(i, QUrl(QStringLiteral("https://storage.example/p%1?a=b&c=%2F").arg(i)));
             r.partUrls = urls;
             // QSet promises no iteration order, so the bytes can match only if both ways of
             // writing put the indexes in the same order.
             r.confirmedParts = {11, 0, 10, 2, 1};
             r.submittedParts = {};
         }},
        {"extreme numbers",
         [](DurableUploadRecord& r) {
             // The largest qint64 needs 63 significant bits and a double has 53, so equality here
             // requires the number to stay an integer both in writing and in parsing.
             r.fileSize = std::numeric_limits<qint64>::max();
             r.partSize = -1;
             r.retryCount = std::numeric_limits<qint64>::min();
         }},
        {"intent and receipt only",
         [](DurableUploadRecord& r) {
             r.blocker.reset();
             r.expiresAt.reset();
             r.intent = UploadIntent::onboardingPlan("req-9");
             r.intent.documentKind = "slides";
         }},
    };
    for (const Case& c : cases) {
        DurableUploadRecord record = fullRecord();
        c.change(record);
        // Matching bytes alone could hide a loss shared by both writers, so the next check also
        // decodes them and compares with the source record.
        EXPECT_EQ(record.toJsonBytes(), QJsonDocument(objectOf(record)).toJson(QJsonDocument::Compact)) << c.name;
        EXPECT_EQ(DurableUploadRecord::fromJsonBytes(record.toJsonBytes()), record) << c.name;
    }
}

// Each case changes the full record's JSON; `reads` says whether it still decodes.
TEST(DurableUploadRecord, DecodesStrictlyButIgnoresExtraKeys)
{
    struct Case {
        const char* name;
        std::function<void(QJsonObject&)> change;
        bool reads;
    };
    // Builds a change to one key inside a nested object. An undefined value stands for removing
    // the key, whereas null would be stored as a value. toObject() returns a copy, so the edited
    // object must be assigned back or the change is lost.
    auto nested = [](const char* key, const char* inner, QJsonValue value) {
        return [=](QJsonObject& o) {
            QJsonObject n = o[key].toObject();
            if (value.isUndefined())
                n.remove(inner);
            else
                n[inner] = value;
            o[key] = n;
        };
    };
    // Optional keys may be null, but a null required key is refused. The id is matched without
    // regard to case, yet braces are refused although QUuid itself parses them. Repeated part
    // indexes are accepted, while a fractional index such as 1.5 is not.
    const Case cases[] = {
        {"extra keys everywhere",
         [&](QJsonObject& o) {
             o["future"] = 1;
             nested("blocker", "hint", "x")(o);
             nested("receipt", "size", 3)(o);
         },
         true},
        {"optionals as null",
         [](QJsonObject& o) {
             for (const char* key : {"fileHash", "expiresAt", "credentialAccount", "partUrls", "earliestRetryAt", "blocker", "receipt"})
                 o[key] = QJsonValue::Null;
         },
         true},
        {"lower-case upload id", [](QJsonObject& o) { o["uploadId"] = o["uploadId"].toString().toLower(); }, true},
        {"duplicate part indexes", [](QJsonObject& o) { o["confirmedParts"] = QJsonArray{0, 2, 2}; }, true},
        {"unknown phase", [](QJsonObject& o) { o["phase"] = "paused"; }, false},
        {"queued is no record phase", [](QJsonObject& o) { o["phase"] = "queued"; }, false},
        {"fileSize as text", [](QJsonObject& o) { o["fileSize"] = "2000000"; }, false},
        {"missing attempt", [](QJsonObject& o) { o.remove("attempt"); }, false},
        {"null required key", [](QJsonObject& o) { o["setId"] = QJsonValue::Null; }, false},
        {"unknown repair", nested("blocker", "repair", "reinstall"), false},
        {"receipt without fileName", nested("receipt", "fileName", QJsonValue::Undefined), false},
        {"unparsable date", [](QJsonObject& o) { o["createdAt"] = "yesterday"; }, false},
        {"braced upload id", [](QJsonObject& o) { o["uploadId"] = "{" + o["uploadId"].toString() + "}"; }, false},
        {"part key not decimal", [](QJsonObject& o) { o["partUrls"] = QJsonObject{{"+1", "https://a.example/"}}; }, false},
        {"part url not a URL", [](QJsonObject& o) { o["partUrls"] = QJsonObject{{"1", "not a url"}}; }, false},
        {"unknown intent source kind", nested("intent", "sourceKind", "video"), false},
        {"part index fraction", [](QJsonObject& o) { o["submittedParts"] = QJsonArray{1.5}; }, false},
    };
    for (const Case& c : cases) {
        QJsonObject o = objectOf(fullRecord());
        c.change(o);
        bool read = true;
        // Only DecodingError counts as a refusal. Another exception type escapes the handler and
        // fails the test, so a case can't pass for the wrong kind of error.
        try {
            decode(o);
        } catch (const DecodingError&) {
            read = false;
        }
        EXPECT_EQ(read, c.reads) << c.name;
    }
    // The first text is valid JSON whose root is an array, and the second is cut off after a key.
    // EXPECT_THROW also accepts types derived from Error.
    EXPECT_THROW(DurableUploadRecord::fromJsonBytes("[1]"), Error);
    EXPECT_THROW(DurableUploadRecord::fromJsonBytes("{\"uploadId\""), Error);
}

TEST(DurableUploadRecord, DatesAreWrittenAsWholeSeconds)
{
    DurableUploadRecord record = fullRecord();
    // The fraction is cut, not rounded: 09:00:00.999 is stored as 09:00:00, where rounding would
    // give 09:00:01.
    record.createdAt = at(9, 0, 0, 999);
    const QJsonObject o = objectOf(record);
    EXPECT_EQ(o["createdAt"].toString(), "2026-03-05T09:00:00Z");
    const DurableUploadRecord back = decode(o);
    EXPECT_NE(back, record);
    // Making the source date whole restores equality, which shows that the fraction was the only
    // thing lost.
    record.createdAt = at(9, 0, 0);
    EXPECT_EQ(back, record);
}

// A journal keeps what a record it wrote reads back as, in place of decoding the same bytes again:
// what it is told must be what decoding gives, and a record whose bytes lose something is told nothing.
TEST(DurableUploadRecord, ReadsBackUnchangedOnlyWhenDecodingGivesTheSameRecord)
{
    struct Case {
        const char* name;
        std::function<void(DurableUploadRecord&)> change;
        bool readsBack;
    };
    const Case cases[] = {
        {"every field set", [](DurableUploadRecord&) {}, true},
        {"nothing optional", [](DurableUploadRecord& r) { r = DurableUploadRecord::make(uploadId, "u", "s", "f", {}, at(9, 0, 0)); }, true},
        {"fractions of a second", [](DurableUploadRecord& r) {
             // Lost fractions don't make readBack() refuse. It returns the record as decoding
             // would give it, so 08:59:59.999 comes back as 08:59:59 and the result differs from
             // the source record.
             r.updatedAt = at(9, 1, 0, 250);
             r.createdAt = at(8, 59, 59, 999);
             r.receipt->acceptedAt = at(9, 30, 0, 1);
         }, true},
        {"before 1970, with a fraction", [](DurableUploadRecord& r) {
             // This instant is 500 ms before the epoch. Cutting its milliseconds toward zero would
             // give 1970-01-01T00:00:00, while dropping the fraction from the text gives 23:59:59
             // on the day before. The prediction must land on the same second as the decoder.
             r.earliestRetryAt = QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59, 500), QTimeZone::utc());
         }, true},
        {"a date in another zone", [](DurableUploadRecord& r) { r.expiresAt = at(10, 0, 0).toOffsetFromUtc(3600); }, true},
        {"a date not set", [](DurableUploadRecord& r) { r.updatedAt = QDateTime(); }, false},
        {"a year of five digits", [](DurableUploadRecord& r) { r.createdAt = QDateTime(QDate(10000, 1, 1), QTime(0, 0), QTimeZone::utc()); }, false},
        {"a lone surrogate in a message", [](DurableUploadRecord& r) { r.blocker->message = QString(QChar(0xD800)) + "x"; }, false},
        {"a lone surrogate in the intent", [](DurableUploadRecord& r) { r.intent.requestId = QString(QChar(0xDC00)); }, false},
        {"a size a double cannot hold", [](DurableUploadRecord& r) { r.fileSize = (qint64(1) << 60) + 1; }, false},
        {"a URL that is written back otherwise", [](DurableUploadRecord& r) { (*r.partUrls)[1] = QUrl("https://storage.example/a b#c#d"); }, false},
        {"control characters and quotes", [](DurableUploadRecord& r) { r.fileName = "a\"b\\c\n\u0001\u00e9.pdf"; }, true},
    };
    for (const Case& c : cases) {
        DurableUploadRecord record = fullRecord();
        c.change(record);
        const std::optional<DurableUploadRecord> told = record.readBack();
        EXPECT_EQ(told.has_value(), c.readsBack) << c.name;
        // A refusal does not claim that decoding would differ. The bytes test above expects a lone
        // surrogate in userId to survive, yet here lone surrogates are refused.
        if (!told)
            continue;
        const DurableUploadRecord back = DurableUploadRecord::fromJsonBytes(record.toJsonBytes());
        EXPECT_EQ(*told, back) << c.name;
        EXPECT_EQ(told->toJsonBytes(), back.toJsonBytes()) << c.name;
        // Equal instants are not enough: the dates must be the reader's own, in UTC.
        for (const auto& [mine, theirs] : {std::pair{told->createdAt, back.createdAt}, std::pair{told->updatedAt, back.updatedAt},
                                           std::pair{told->expiresAt.value_or(QDateTime()), back.expiresAt.value_or(QDateTime())},
                                           std::pair{told->earliestRetryAt.value_or(QDateTime()), back.earliestRetryAt.value_or(QDateTime())},
                                           std::pair{told->receipt ? told->receipt->acceptedAt : QDateTime(),
                                                     back.receipt ? back.receipt->acceptedAt : QDateTime()}})
        {
            // QDateTime's own == compares instants, so 11:00 at offset +01:00 equals 10:00 UTC and
            // the record comparison can't tell them apart. Dates missing on both sides compare as
            // two default values.
            EXPECT_EQ(mine.timeSpec(), theirs.timeSpec()) << c.name;
            EXPECT_EQ(mine.toMSecsSinceEpoch(), theirs.toMSecsSinceEpoch()) << c.name;
        }
    }
}

TEST(DurableUploadRecord, PartGeometry)
{
    // confirmed may hold indexes outside the file; those must affect neither missing nor
    // confirmedBytes.
    struct Case {
        qint64 fileSize;
        qint64 partSize;
        QSet<qint64> confirmed;
        qint64 count;
        QList<qint64> lengths; // of parts 0..count-1
        QList<qint64> missing;
        qint64 confirmedBytes;
    };
    constexpr qint64 p = DurableUploadGeometry::defaultPartSize;
    // An empty file still has one part, of length 0, which stays missing until confirmed. A part
    // size of zero or less gives no parts. For 2,000,000 bytes the default size of 786,432 gives
    // two full parts and a last one of 427,136, so confirming 0 and 2 makes 1,213,568 bytes. In
    // the last case, rounding up by adding partSize - 1 to the file size would exceed qint64.
    const Case cases[] = {
        {0, p, {}, 1, {0}, {0}, 0},
        {0, p, {0}, 1, {0}, {}, 0},
        {p, p, {}, 1, {p}, {0}, 0},
        {786'433, p, {1}, 2, {p, 1}, {0}, 1},
        {2'000'000, p, {0, 2}, 3, {p, p, 427'136}, {1}, 1'213'568},
        {2'000'000, p, {-1, 3, 7}, 3, {p, p, 427'136}, {0, 1, 2}, 0},
        {2'000'000, 0, {0}, 0, {}, {}, 0},
        {2'000'000, -5, {0}, 0, {}, {}, 0},
        {10'000'000, 4'194'304, {}, 3, {4'194'304, 4'194'304, 1'611'392}, {0, 1, 2}, 0},
        // Near the 64-bit limit the count is still right and nothing overflows.
        {std::numeric_limits<qint64>::max() - 10, std::numeric_limits<qint64>::max() / 2, {1, 2}, 2,
         {std::numeric_limits<qint64>::max() / 2, 4'611'686'018'427'387'894}, {0}, 4'611'686'018'427'387'894},
    };
    for (const Case& c : cases) {
        DurableUploadRecord r = fullRecord();
        r.fileSize = c.fileSize;
        r.partSize = c.partSize;
        r.confirmedParts = c.confirmed;
        const QString label = QStringLiteral("file %1 part %2").arg(c.fileSize).arg(c.partSize);
        EXPECT_EQ(r.partCount(), c.count) << label.toStdString();
        for (qint64 i = 0; i < c.lengths.size(); ++i)
            EXPECT_EQ(r.partLength(i), c.lengths[i]) << label.toStdString() << " part " << i;
        // An index just outside either end yields 0, not an error or a full part's length.
        EXPECT_EQ(r.partLength(-1), 0);
        EXPECT_EQ(r.partLength(c.count), 0);
        EXPECT_EQ(r.missingPartIndices(), c.missing) << label.toStdString();
        EXPECT_EQ(r.confirmedBytes(), c.confirmedBytes) << label.toStdString();
    }
}

TEST(DurableUploadRecord, TerminalAndAcceptedWithReceipt)
{
    using Phase = DurableUploadRecord::Phase;
    DurableUploadRecord r = fullRecord();
    r.phase = Phase::accepted;
    EXPECT_TRUE(r.isTerminal());
    EXPECT_TRUE(r.isAcceptedWithReceipt());
    r.receipt.reset();
    EXPECT_FALSE(r.isAcceptedWithReceipt());
    // The receipt was removed above, so the record is rebuilt. With a receipt present, the loop
    // shows that the phase must be accepted too. It also shows that blocked is not an end state.
    r = fullRecord();
    for (Phase phase : {Phase::preparing, Phase::staged, Phase::admitted, Phase::transferring, Phase::finishing, Phase::blocked}) {
        r.phase = phase;
        EXPECT_FALSE(r.isTerminal());
        EXPECT_FALSE(r.isAcceptedWithReceipt());
    }
    r.phase = Phase::cancelled;
    EXPECT_TRUE(r.isTerminal());
}

}  // namespace durable_upload_record_tests
