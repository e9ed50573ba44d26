// The JSON kit and AnyCodable over any bytes: whatever parses is written back and read again
// unchanged, strings that decode as dates or URLs survive their own encoding, and the parsed tree
// takes only what Qt's parser takes and reads it alike, members found by name included.
#include "FuzzSupport.h"

#include "SorvelDomain/Core/AnyCodable.h"
#include "SorvelDomain/Foundation/Json.h"

using namespace sorvel;

namespace {

template <class T>
std::optional<T> decoded(const QJsonValue& value)
{
    try {
        return json::decode<T>(value);
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

template <class T>
void checkScalarRoundTrip(const QJsonValue& value)
{
    if (const auto first = decoded<T>(value))
        FUZZ_CHECK(decoded<T>(json::encode(*first)) == first);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUp();
    const QByteArray bytes = fuzz::bytes(data, size);
    const std::optional<QJsonValue> value = json::parse(bytes);
    try {
        FUZZ_CHECK(json::parseOrThrow(bytes) == value);
    } catch (const DecodingError&) {
        FUZZ_CHECK(!value);
    }
    const std::optional<json::Tree> tree = json::Tree::parse(bytes);
    if (!value) {
        FUZZ_CHECK(!tree);
        return 0;
    }
    if (tree) {
        FUZZ_CHECK(tree->root().toJsonValue() == *value);
        FUZZ_CHECK(json::typeName(tree->root()) == json::typeName(*value));
        // Within the tree's depth, which is below AnyCodable's cap.
        FUZZ_CHECK(AnyCodable::fromJson(json::Value(tree->root())) == AnyCodable::fromJson(*value));
        // Members are found by name as in Qt's object: a repeated name gives its last value.
        if (value->isObject()) {
            const QJsonObject object = value->toObject();
            FUZZ_CHECK(tree->root().size() == object.size());
            for (auto it = object.begin(); it != object.end(); ++it) {
                const std::optional<json::Node> member = tree->root().member(QStringView(it.key()));
                FUZZ_CHECK(member && member->toJsonValue() == it.value());
            }
        }
    }

    const std::optional<QJsonValue> again = json::parse(json::toCompactJson(*value));
    FUZZ_CHECK(again == value);

    checkScalarRoundTrip<QDateTime>(*value);
    checkScalarRoundTrip<QUrl>(*value);
    checkScalarRoundTrip<qint64>(*value);
    checkScalarRoundTrip<int>(*value);

    std::optional<AnyCodable> any;
    try {
        any = AnyCodable::fromJson(*value);
    } catch (const DecodingError&) {
        return 0; // nested too deep
    }
    // From text, as other callers hand it over; only valid UTF-8 is the same input as text.
    if (const QString text = QString::fromUtf8(bytes); text.toUtf8() == bytes)
        FUZZ_CHECK(any == AnyCodable::parse(text));
    const std::optional<QString> written = any->jsonString();
    FUZZ_CHECK(written.has_value());
    const std::optional<AnyCodable> reread = AnyCodable::parse(*written);
    FUZZ_CHECK(reread == any);
    FUZZ_CHECK(qHash(*reread) == qHash(*any));
    return 0;
}
