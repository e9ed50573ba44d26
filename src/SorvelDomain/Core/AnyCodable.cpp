#include "SorvelDomain/Core/AnyCodable.h"

#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Foundation/Text.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <cmath>

namespace sorvel {

AnyCodable AnyCodable::fromJson(const QJsonValue& value) { return decode(value, 0); }

AnyCodable AnyCodable::decode(const QJsonValue& value, int depth)
{
    if (depth >= maximumDepth)
        throw DecodingError::dataCorrupted(QStringLiteral("JSON nested deeper than %1 levels").arg(maximumDepth));
    switch (value.type()) {
    case QJsonValue::Null: return null();
    case QJsonValue::Bool: return boolean(value.toBool());
    case QJsonValue::Double:
        if (auto whole = json::wholeNumber(value))
            return integer(*whole);
        return number(value.toDouble());
    case QJsonValue::String: return string(value.toString());
    case QJsonValue::Array: {
        const QJsonArray source = value.toArray();
        Array elements;
        elements.reserve(source.size());
        for (qsizetype i = 0; i < source.size(); ++i) {
            try {
                elements.append(decode(source.at(i), depth + 1));
            } catch (DecodingError& e) {
                e.prependIndex(i);
                throw;
            }
        }
        return array(std::move(elements));
    }
    case QJsonValue::Object: {
        const QJsonObject source = value.toObject();
        Object members;
        for (auto it = source.begin(); it != source.end(); ++it) {
            try {
                // Keys arrive sorted, so inserting at the end is constant time.
                members.insert(members.cend(), it.key(), decode(it.value(), depth + 1));
            } catch (DecodingError& e) {
                e.prependKey(it.key());
                throw;
            }
        }
        return object(std::move(members));
    }
    case QJsonValue::Undefined: break;
    }
    throw DecodingError::dataCorrupted(QStringLiteral("Unsupported JSON value"));
}

QJsonValue AnyCodable::toJson() const
{
    switch (kind()) {
    case Kind::null: return QJsonValue(QJsonValue::Null);
    case Kind::boolean: return *asBool();
    case Kind::integer: return *asInteger();
    case Kind::number: return *asNumber();
    case Kind::string: return *asString();
    case Kind::array: {
        QJsonArray out;
        for (const AnyCodable& element : *asArray())
            out.append(element.toJson());
        return out;
    }
    case Kind::object: {
        QJsonObject out;
        const Object& members = *asObject();
        for (auto it = members.begin(); it != members.end(); ++it)
            out.insert(it.key(), it.value().toJson());
        return out;
    }
    }
    return {};
}

namespace {
bool allFinite(const AnyCodable& value)
{
    if (const double* d = value.asNumber())
        return std::isfinite(*d);
    if (const auto* elements = value.asArray())
        return std::all_of(elements->begin(), elements->end(), allFinite);
    if (const auto* members = value.asObject())
        return std::all_of(members->begin(), members->end(), allFinite);
    return true;
}
} // namespace

std::optional<QString> AnyCodable::jsonString() const
{
    if (!allFinite(*this))
        return std::nullopt;
    return QString::fromUtf8(json::toCompactJson(toJson()));
}

std::optional<AnyCodable> AnyCodable::parse(const QString& text)
{
    const auto value = json::parse(text.toUtf8());
    if (!value)
        return std::nullopt;
    try {
        return fromJson(*value);
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

bool AnyCodable::operator==(const AnyCodable& other) const
{
    if (storage_.index() != other.storage_.index())
        return false;
    switch (kind()) {
    case Kind::null: return true;
    case Kind::boolean: return *asBool() == *other.asBool();
    case Kind::integer: return *asInteger() == *other.asInteger();
    case Kind::number: return *asNumber() == *other.asNumber();
    case Kind::string: return text::canonicallyEqual(*asString(), *other.asString());
    case Kind::array: return *asArray() == *other.asArray();
    case Kind::object: {
        const Object& mine = *asObject();
        const Object& theirs = *other.asObject();
        if (mine.size() != theirs.size())
            return false;
        for (auto it = mine.begin(); it != mine.end(); ++it) {
            auto match = theirs.find(it.key());
            if (match == theirs.end()) {
                for (auto candidate = theirs.begin(); candidate != theirs.end(); ++candidate)
                    if (text::canonicallyEqual(candidate.key(), it.key()))
                        match = candidate;
            }
            if (match == theirs.end() || !(match.value() == it.value()))
                return false;
        }
        return true;
    }
    }
    return false;
}

size_t qHash(const AnyCodable& value, size_t seed)
{
    using Kind = AnyCodable::Kind;
    const size_t kindNumber = size_t(value.kind());
    switch (value.kind()) {
    case Kind::null: return qHashMulti(seed, kindNumber);
    case Kind::boolean: return qHashMulti(seed, kindNumber, *value.asBool());
    case Kind::integer: return qHashMulti(seed, kindNumber, *value.asInteger());
    case Kind::number: {
        const double d = *value.asNumber();
        return qHashMulti(seed, kindNumber, d == 0.0 ? 0.0 : d);
    }
    case Kind::string:
        return qHashMulti(seed, kindNumber, value.asString()->normalized(QString::NormalizationForm_C));
    case Kind::array: return qHashRange(value.asArray()->begin(), value.asArray()->end(), qHashMulti(seed, kindNumber));
    case Kind::object: {
        // Order-independent, so canonically equal keys that sort differently still hash alike.
        size_t combined = 0;
        const auto& members = *value.asObject();
        for (auto it = members.begin(); it != members.end(); ++it)
            combined += qHashMulti(0, it.key().normalized(QString::NormalizationForm_C), qHash(it.value(), 0));
        return qHashMulti(seed, kindNumber, combined);
    }
    }
    return seed;
}

} // namespace sorvel
