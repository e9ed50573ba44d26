// The document database's wire form over any JSON: the first byte chooses a typed value, a field
// map or a whole document, the rest is the JSON. What decodes is encoded, decodes again to the same
// value, and encodes to the same JSON a second time.
#include "FuzzSupport.h"

#include "SorvelData/DocumentDatabase/FirestoreWire.h"
#include "SorvelDomain/Foundation/Json.h"

using namespace sorvel;

namespace {

// Built on the first call and kept for the whole run, so names written by an encode are decoded
// against the same database.
const firestore::DatabaseName& database()
{
    static const firestore::DatabaseName name(QStringLiteral("fuzz-project"), QStringLiteral("(default)"));
    return name;
}

// Turns a DecodingError into an empty optional, which the callers read as input to skip. Any other
// exception passes through and ends the run.
template <class Decode>
auto decodedOrNothing(Decode decode) -> std::optional<decltype(decode())>
{
    try {
        return decode();
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

QJsonObject encodeDocument(const DocumentSnapshot& snapshot)
{
    QJsonObject document{{QStringLiteral("name"), database().documentName(snapshot.path)}};
    // An empty field map is written as no "fields" key at all, so the round trip in checkDocument
    // also needs a missing key to decode as an empty map.
    if (snapshot.fields && !snapshot.fields->isEmpty())
        document.insert(QStringLiteral("fields"), firestore::encodeFields(*snapshot.fields, database()));
    if (snapshot.createTime)
        document.insert(QStringLiteral("createTime"), firestore::formatTimestamp(*snapshot.createTime));
    if (snapshot.updateTime)
        document.insert(QStringLiteral("updateTime"), firestore::formatTimestamp(*snapshot.updateTime));
    return document;
}

void checkValue(const QJsonValue& json)
{
    const auto value = decodedOrNothing([&] { return firestore::decodeValue(json, database()); });
    if (!value)
        return;
    const QJsonObject encoded = firestore::encodeValue(*value, database());
    const auto again = decodedOrNothing([&] { return firestore::decodeValue(encoded, database()); });
    // The first value is present here, so a second decode that fails compares unequal and is
    // caught before the next line dereferences it.
    FUZZ_CHECK(again == value);
    // Compared with the first encoding, not with the input, because the input may spell the same
    // value in another way.
    FUZZ_CHECK(firestore::encodeValue(*again, database()) == encoded);
}

void checkFields(const QJsonValue& json)
{
    const auto fields = decodedOrNothing([&] { return firestore::decodeFields(json, database()); });
    if (!fields)
        return;
    const QJsonObject encoded = firestore::encodeFields(*fields, database());
    FUZZ_CHECK(decodedOrNothing([&] { return firestore::decodeFields(encoded, database()); }) == fields);
}

void checkDocument(const QJsonValue& json)
{
    const auto snapshot = decodedOrNothing([&] { return firestore::decodeDocument(json, database()); });
    if (!snapshot)
        return;
    FUZZ_CHECK(snapshot->exists());
    const QJsonObject encoded = encodeDocument(*snapshot);
    const auto again = decodedOrNothing([&] { return firestore::decodeDocument(encoded, database()); });
    FUZZ_CHECK(again == snapshot);
    FUZZ_CHECK(encodeDocument(*again) == encoded);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUp();
    // Without a first byte there is no selector to read, and size - 1 below would wrap around to a
    // huge length.
    if (size == 0)
        return 0;
    const std::optional<QJsonValue> json = json::parse(fuzz::bytes(data + 1, size - 1));
    if (!json)
        return 0;
    // The remainder picks the check: byte 6 gives 0 (value), 7 gives 1 (field map) and 8 gives 2
    // (document).
    switch (data[0] % 3) {
    case 0: checkValue(*json); break;
    case 1: checkFields(*json); break;
    default: checkDocument(*json); break;
    }
    // Timestamps alone: whatever text parses formats to a text that parses to the same moment.
    if (json->isString()) {
        if (const auto timestamp = firestore::parseTimestamp(json->toString())) {
            const QString text = firestore::formatTimestamp(*timestamp);
            FUZZ_CHECK(firestore::parseTimestamp(text) == timestamp);
            FUZZ_CHECK(firestore::formatTimestamp(*firestore::parseTimestamp(text)) == text);
        }
    }
    return 0;
}
