/*
 * Parses JSON text and decodes single values into C++ types, strictly and with errors that say
 * what was found. Text goes through parse, or parseOrThrow where a failure must be an exception; a
 * Reader then opens an object and finds its members, and the Codec functions convert them. Values
 * come in two forms, QJsonValue and Node, and the decoding checks exist for both with the same
 * messages. Paths in errors grow as exceptions pass through Reader::nested.
 */
#include "SorvelDomain/Foundation/Json.h"

#include "SorvelDomain/Foundation/CompactJson.h"
#include "SorvelDomain/Foundation/DateTime.h"

#include <QCborValue>
#include <QJsonDocument>
#include <QJsonParseError>
#include <cmath>
#include <limits>

namespace sorvel::json {

QString typeName(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Bool: return QStringLiteral("a Boolean");
    case QJsonValue::Double: return isInteger(value) ? QStringLiteral("an integer") : QStringLiteral("a number");
    case QJsonValue::String: return QStringLiteral("a string");
    case QJsonValue::Array: return QStringLiteral("an array");
    case QJsonValue::Object: return QStringLiteral("an object");
    case QJsonValue::Undefined: return QStringLiteral("nothing");
    }
    return {};
}

QString typeName(const Node& node)
{
    switch (node.type()) {
    case Node::Type::null: return QStringLiteral("null");
    case Node::Type::boolean: return QStringLiteral("a Boolean");
    case Node::Type::integer: return QStringLiteral("an integer");
    case Node::Type::number: return QStringLiteral("a number");
    case Node::Type::string: return QStringLiteral("a string");
    case Node::Type::array: return QStringLiteral("an array");
    case Node::Type::object: return QStringLiteral("an object");
    }
    return {};
}

// QJsonValue has one type for all numbers; the CBOR form keeps integers and doubles apart.
bool isInteger(const QJsonValue& value)
{
    return value.isDouble() && QCborValue::fromJsonValue(value).isInteger();
}

std::optional<qint64> wholeNumber(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const QCborValue cbor = QCborValue::fromJsonValue(value);
    if (cbor.isInteger())
        return cbor.toInteger();
    const double d = value.toDouble();
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double limit = 9223372036854775808.0;
    // The range is lopsided on purpose of the type: -2^63 is a valid qint64 and 2^63 is not. The
    // conversion below is undefined outside it, so the test must come first.
    if (!std::isfinite(d) || d != std::trunc(d) || d < -limit || d >= limit)
        return std::nullopt;
    return qint64(d);
}

QByteArray toCompactJson(const QJsonValue& value)
{
    QByteArray out;
    appendCompactJson(out, value);
    return out;
}

namespace {

// Qt's parser reads a string through the UTF-8 decoder, which takes a byte order mark opening the
// text for a marker and drops it; as an escape it is a character like any other. Only marks inside
// strings are rewritten, and not one after a backslash, so what Qt refuses it still refuses.
QByteArray markInStringsEscaped(const QByteArray& utf8)
{
    static constexpr QByteArrayView mark("\xEF\xBB\xBF");
    if (!utf8.contains(mark))
        return utf8;
    QByteArray out;
    out.reserve(utf8.size() + 16);
    // Everything before this offset is already in out; unchanged text is copied in runs, up to
    // each mark and once more at the end.
    qsizetype copied = 0;
    bool inString = false;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (!inString) {
            inString = c == '"';
        } else if (c == '\\') {
            // Skips the escaped character, so that an escaped quote does not end the string.
            ++i;
        } else if (c == '"') {
            inString = false;
        } else if (QByteArrayView(utf8).sliced(i).startsWith(mark)) {
            out.append(utf8.constData() + copied, i - copied).append("\\ufeff");
            // The loop's own step passes the last byte of the mark, hence one less here.
            i += mark.size() - 1;
            copied = i + 1;
        }
    }
    out.append(utf8.constData() + copied, utf8.size() - copied);
    return out;
}

} // namespace

// An offset reported in error counts in the rewritten text, where each escaped mark takes six
// bytes instead of three.
QJsonDocument parseDocument(const QByteArray& utf8, QJsonParseError* error)
{
    return QJsonDocument::fromJson(markInStringsEscaped(utf8), error);
}

std::optional<QJsonValue> parse(const QByteArray& bytes)
{
    // A state file saved by an editor may begin with a byte order mark; the text after it is read
    // as it is, and a file that is broken otherwise is still refused.
    const qsizetype mark = byteOrderMarkLength(bytes);
    const QByteArray utf8 = mark ? bytes.sliced(mark) : bytes;
    // Objects and arrays, the common case, parse as they are; only fragments need a wrapper.
    qsizetype first = 0;
    while (first < utf8.size() && (utf8[first] == ' ' || utf8[first] == '\t' || utf8[first] == '\n' || utf8[first] == '\r'))
        ++first;
    // Only the first character decides the way; the parser still judges the rest, so "{} x" is
    // refused.
    if (first < utf8.size() && (utf8[first] == '{' || utf8[first] == '[')) {
        QJsonParseError direct{};
        const QJsonDocument document = parseDocument(utf8, &direct);
        if (direct.error != QJsonParseError::NoError)
            return std::nullopt;
        return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    }
    QJsonParseError error{};
    // A bare value is read as the one element of an array: 42 becomes [42] and gives 42. Empty
    // text becomes [] and "1,2" becomes [1,2], and both are refused by the size test below.
    const QJsonDocument document = parseDocument(QByteArray("[") + utf8 + QByteArray("]"), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    const QJsonArray wrapped = document.array();
    if (wrapped.size() != 1)
        return std::nullopt;
    return wrapped.first();
}

QJsonValue parseOrThrow(const QByteArray& utf8)
{
    if (auto value = parse(utf8))
        return std::move(*value);
    QJsonParseError error{};
    // parse gives no reason for a failure, so the text is parsed again for the message alone, this
    // time without the array wrapper.
    QJsonDocument::fromJson(utf8, &error);
    throw DecodingError::dataCorrupted(
        QStringLiteral("The given data was not valid JSON: %1")
            .arg(error.error == QJsonParseError::NoError ? QStringLiteral("not a single value") : error.errorString()));
}

// Null and undefined count as a missing value, any other non-object as a wrong type, so callers
// can tell the two by the error's kind.
Reader::Reader(const QJsonValue& value)
{
    if (value.isNull() || value.isUndefined())
        throw DecodingError::valueNotFound(QStringLiteral("an object"));
    if (!value.isObject())
        throw DecodingError::typeMismatch(QStringLiteral("an object but found %1").arg(typeName(value)));
    object_ = value.toObject();
}

Reader::Reader(const Value& value)
{
    if (const Node* node = value.node()) {
        if (node->isNull())
            throw DecodingError::valueNotFound(QStringLiteral("an object"));
        if (node->type() != Node::Type::object)
            throw DecodingError::typeMismatch(QStringLiteral("an object but found %1").arg(typeName(*node)));
        // The node is kept as it is, and no QJsonObject is built until object() is asked for one.
        node_ = *node;
        return;
    }
    *this = Reader(value.toJsonValue());
}

const QJsonObject& Reader::object() const
{
    // Converts at most once for a node. The flag is needed because an empty object_ could also be
    // the finished result for an empty object.
    if (node_ && !objectMade_) {
        object_ = node_->toJsonValue().toObject();
        objectMade_ = true;
    }
    return object_;
}

// An absent key gives an empty optional and does not throw. In a QJsonObject, a key that is
// present with null is still found and comes back as a value.
std::optional<Value> Reader::find(const Key& key) const
{
    if (node_) {
        if (const auto found = key.in(*node_, &hint_))
            return Value(*found);
        return std::nullopt;
    }
    const auto found = key.find(object_);
    if (found == object_.constEnd())
        return std::nullopt;
    return Value(QJsonValue(*found));
}

Reader Reader::nested(const Key& key) const
{
    if (node_) {
        const auto found = key.in(*node_, &hint_);
        // Thrown outside the try block, because keyNotFound already puts the key into the path and
        // the handler would add it a second time.
        if (!found)
            throw DecodingError::keyNotFound(key.toString());
        try {
            return Reader(Value(*found));
        } catch (DecodingError& e) {
            // Changes the exception in flight and rethrows the same object, so each level of
            // nesting adds its own key in front: a null under "plan" is reported at "plan".
            e.prependKey(key.toString());
            throw;
        }
    }
    const QJsonValue v = key.in(object_);
    if (v.isUndefined())
        throw DecodingError::keyNotFound(key.toString());
    try {
        return Reader(v);
    } catch (DecodingError& e) {
        e.prependKey(key.toString());
        throw;
    }
}

namespace {
// Does not return, so the decoders can convert right after their type check. Null is reported as a
// missing value; undefined is a type mismatch that found "nothing".
[[noreturn]] void mismatch(const QString& expected, const QJsonValue& found)
{
    if (found.isNull())
        throw DecodingError::valueNotFound(expected);
    throw DecodingError::typeMismatch(QStringLiteral("%1 but found %2").arg(expected, typeName(found)));
}
} // namespace

bool Codec<bool>::decode(const QJsonValue& v)
{
    if (!v.isBool())
        mismatch(QStringLiteral("a Boolean"), v);
    return v.toBool();
}

qint64 Codec<qint64>::decode(const QJsonValue& v)
{
    if (!v.isDouble())
        mismatch(QStringLiteral("an integer"), v);
    // A wrong JSON type was refused above as a mismatch; a number such as 3.5 is of the right type
    // and fails as corrupted data.
    if (auto whole = wholeNumber(v))
        return *whole;
    throw DecodingError::dataCorrupted(
        QStringLiteral("Number %1 is not a whole number in the 64-bit range").arg(v.toDouble()));
}

int Codec<int>::decode(const QJsonValue& v)
{
    const qint64 wide = Codec<qint64>::decode(v);
    // Checked while still 64 bits wide, since narrowing first would hide the overflow: 2147483648
    // is refused and does not wrap to a negative number.
    if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
        throw DecodingError::dataCorrupted(QStringLiteral("Number %1 does not fit in 32 bits").arg(wide));
    return int(wide);
}

double Codec<double>::decode(const QJsonValue& v)
{
    if (!v.isDouble())
        mismatch(QStringLiteral("a number"), v);
    // Integers are accepted too; beyond 2^53 they come out as a nearby double.
    return v.toDouble();
}

QString Codec<QString>::decode(const QJsonValue& v)
{
    if (!v.isString())
        mismatch(QStringLiteral("a string"), v);
    return v.toString();
}

QDateTime Codec<QDateTime>::decode(const QJsonValue& v)
{
    const QString text = Codec<QString>::decode(v);
    // Takes text with or without a fraction, the parser's default.
    if (auto date = parseInternetDateTime(text))
        return *date;
    throw DecodingError::dataCorrupted(QStringLiteral("Expected date string to be ISO8601-formatted."));
}

QJsonValue Codec<QDateTime>::encode(const QDateTime& v)
{
    // The fraction is written only when there is one, so a whole second ends in "09Z" and a
    // quarter past it in "09.250Z".
    const bool hasMilliseconds = v.time().msec() != 0;
    return formatInternetDateTime(v, hasMilliseconds ? DateTimePrecision::milliseconds : DateTimePrecision::seconds);
}

QUrl Codec<QUrl>::decode(const QJsonValue& v)
{
    const QString text = Codec<QString>::decode(v);
    QUrl url(text, QUrl::StrictMode);
    // QUrl takes some texts that are no URL, such as a raw "#" inside the fragment, and writes them
    // back as another URL ("%23"); a text the codec could not send on as the same URL is refused.
    if (text.isEmpty() || !url.isValid() || QUrl(url.toString(QUrl::FullyEncoded), QUrl::StrictMode) != url)
        throw DecodingError::dataCorrupted(QStringLiteral("Invalid URL string."));
    return url;
}

QJsonObject Codec<QJsonObject>::decode(const QJsonValue& v)
{
    if (!v.isObject())
        mismatch(QStringLiteral("an object"), v);
    return v.toObject();
}

namespace detail {

namespace {
// The Node counterpart of the mismatch above, with the same split between null and a wrong type,
// so an error reads the same whichever form the value came in.
[[noreturn]] void mismatch(const QString& expected, const Node& found)
{
    if (found.isNull())
        throw DecodingError::valueNotFound(expected);
    throw DecodingError::typeMismatch(QStringLiteral("%1 but found %2").arg(expected, typeName(found)));
}
} // namespace

QString nodeString(const Node& node)
{
    if (node.type() != Node::Type::string)
        mismatch(QStringLiteral("a string"), node);
    return node.toString();
}

bool nodeBool(const Node& node)
{
    if (node.type() != Node::Type::boolean)
        mismatch(QStringLiteral("a Boolean"), node);
    return node.toBool();
}

qint64 nodeInteger(const Node& node)
{
    if (!node.isNumber())
        mismatch(QStringLiteral("an integer"), node);
    // A number node is one a Qt value holds as a double: not whole, or out of range.
    if (node.type() == Node::Type::integer)
        return node.toInteger();
    throw DecodingError::dataCorrupted(
        QStringLiteral("Number %1 is not a whole number in the 64-bit range").arg(node.toDouble()));
}

// Goes through nodeInteger, so a wrong type or a fraction is reported there and only the 32-bit
// range is left to check.
int nodeInt(const Node& node)
{
    const qint64 wide = nodeInteger(node);
    if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
        throw DecodingError::dataCorrupted(QStringLiteral("Number %1 does not fit in 32 bits").arg(wide));
    return int(wide);
}

double nodeDouble(const Node& node)
{
    // Both integer and number nodes pass, as in the QJsonValue decoder.
    if (!node.isNumber())
        mismatch(QStringLiteral("a number"), node);
    return node.toDouble();
}

} // namespace detail

QJsonArray Codec<QJsonArray>::decode(const QJsonValue& v)
{
    if (!v.isArray())
        mismatch(QStringLiteral("an array"), v);
    return v.toArray();
}

} // namespace sorvel::json
