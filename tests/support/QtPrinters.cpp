/*
 * Turns Qt strings, byte arrays and JSON values into readable text on the stream the test
 * framework passes in. The PrintTo overloads are thin entries: text goes to the string writer and
 * JSON to a writer that calls itself for nested arrays and objects. Keys and JSON strings take the
 * same string writer, so they look alike inside a document and alone. Byte arrays have a loop of
 * their own, since their bytes are not decoded as text.
 */
#include "support/QtPrinters.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <cmath>
#include <ostream>

namespace {

// Writes the lowest `digits` hex digits, highest first and zero-padded. For 0xd800 and 4 digits
// the shifts run 12, 8, 4, 0 and give d800.
void writeHex(std::ostream& out, unsigned value, int digits)
{
    static constexpr char hex[] = "0123456789abcdef";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out << hex[(value >> shift) & 0xf];
}

void writeString(std::ostream& out, const QString& text)
{
    out << '"';
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        switch (unit) {
        // `continue` moves the for loop on, so an escaped character skips the tests below and is
        // not written twice.
        case u'"': out << "\\\""; continue;
        case u'\\': out << "\\\\"; continue;
        case u'\n': out << "\\n"; continue;
        case u'\r': out << "\\r"; continue;
        case u'\t': out << "\\t"; continue;
        default: break;
        }
        // Both halves of a pair must be converted together, as neither has a UTF-8 form alone. The
        // size test keeps a high surrogate at the end from reading past the text.
        const bool pair = QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        if (pair) {
            out << QStringView(text).mid(i, 2).toUtf8().toStdString();
            ++i;
        } else if (unit < 0x20 || unit == 0x7f || QChar::isSurrogate(unit)) {
            out << "\\u";
            writeHex(out, unit, 4);
        } else {
            out << QStringView(text).mid(i, 1).toUtf8().toStdString();
        }
    }
    out << '"';
}

void writeJson(std::ostream& out, const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null: out << "null"; return;
    case QJsonValue::Bool: out << (value.toBool() ? "true" : "false"); return;
    case QJsonValue::Double: {
        // A stored 9007199254740993 becomes 9007199254740992 as a double, but toInteger keeps it
        // exact. For 1.5 toInteger falls back to 0, the comparison fails and 17 digits are
        // printed. Negative zero also goes that way, since an integer has no signed zero.
        const double number = value.toDouble();
        if (std::isnan(number))
            out << "nan";
        else if (std::isinf(number))
            out << (number < 0 ? "-inf" : "inf");
        else if (const qint64 whole = value.toInteger(0); double(whole) == number && !(number == 0 && std::signbit(number)))
            out << whole; // exact, where the double would round a large integer
        else
            out << QString::number(number, 'g', 17).toStdString();
        return;
    }
    case QJsonValue::String: writeString(out, value.toString()); return;
    case QJsonValue::Array: {
        out << '[';
        const QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (i)
                out << ',';
            writeJson(out, array.at(i));
        }
        out << ']';
        return;
    }
    case QJsonValue::Object: {
        out << '{';
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (it != object.begin())
                out << ',';
            writeString(out, it.key());
            out << ':';
            writeJson(out, it.value());
        }
        out << '}';
        return;
    }
    case QJsonValue::Undefined: out << "undefined"; return;
    }
}

} // namespace

void PrintTo(const QString& value, std::ostream* out) { writeString(*out, value); }

void PrintTo(const QByteArray& value, std::ostream* out)
{
    *out << '"';
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '"' || byte == '\\')
            *out << '\\' << c;
        else if (byte >= 0x20 && byte < 0x7f)
            *out << c;
        else {
            *out << "\\x";
            writeHex(*out, byte, 2);
        }
    }
    *out << '"';
}

void PrintTo(const QJsonValue& value, std::ostream* out) { writeJson(*out, value); }
void PrintTo(const QJsonValueRef& value, std::ostream* out) { writeJson(*out, QJsonValue(value)); }
void PrintTo(const QJsonObject& value, std::ostream* out) { writeJson(*out, value); }
void PrintTo(const QJsonArray& value, std::ostream* out) { writeJson(*out, value); }
