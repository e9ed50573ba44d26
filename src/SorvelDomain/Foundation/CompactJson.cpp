#include "SorvelDomain/Foundation/CompactJson.h"

#include <QCborValue>
#include <algorithm>
#include <cmath>

namespace sorvel::json {

namespace {

constexpr char hexDigits[] = "0123456789abcdef";

[[noreturn]] void unrepresentable(double value)
{
    throw EncodingError(QStringLiteral("JSON cannot carry the number %1").arg(value));
}

// Printable ASCII without quote or backslash: written as it is.
template <class Text>
bool isPlain(const Text& text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return uchar(c) >= 0x20 && uchar(c) < 0x80 && c != '"' && c != '\\'; });
}

void appendQuoted(QByteArray& out, const char* text, qsizetype size)
{
    out.append('"');
    out.append(text, size);
    out.append('"');
}

void appendEscapedUnit(QByteArray& out, char16_t unit)
{
    const char escaped[] = {'\\', 'u', hexDigits[unit >> 12 & 0xf], hexDigits[unit >> 8 & 0xf],
                            hexDigits[unit >> 4 & 0xf], hexDigits[unit & 0xf]};
    out.append(escaped, sizeof escaped);
}

} // namespace

void appendString(QByteArray& out, QStringView text)
{
    // Room for the common case, plain ASCII; anything longer grows the buffer as it goes.
    out.reserve(out.size() + text.size() + 2);
    out.append('"');
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    while (p != end) {
        // Runs of characters that need no escape are copied together.
        const char16_t* run = p;
        while (p != end && *p < 0x80 && *p >= 0x20 && *p != u'"' && *p != u'\\')
            ++p;
        if (p != run) {
            const qsizetype length = p - run;
            const qsizetype at = out.size();
            out.resize(at + length);
            char* target = out.data() + at;
            for (qsizetype i = 0; i < length; ++i)
                target[i] = char(run[i]);
        }
        if (p == end)
            break;
        const char16_t unit = *p++;
        if (unit < 0x80) {
            switch (unit) {
            case u'"': out.append("\\\"", 2); break;
            case u'\\': out.append("\\\\", 2); break;
            case u'\b': out.append("\\b", 2); break;
            case u'\f': out.append("\\f", 2); break;
            case u'\n': out.append("\\n", 2); break;
            case u'\r': out.append("\\r", 2); break;
            case u'\t': out.append("\\t", 2); break;
            default: appendEscapedUnit(out, unit); break;
            }
        } else if (unit < 0x800) {
            const char bytes[] = {char(0xc0 | unit >> 6), char(0x80 | (unit & 0x3f))};
            out.append(bytes, 2);
        } else if (QChar::isHighSurrogate(unit) && p != end && QChar::isLowSurrogate(*p)) {
            const char32_t c = QChar::surrogateToUcs4(unit, *p++);
            const char bytes[] = {char(0xf0 | c >> 18), char(0x80 | (c >> 12 & 0x3f)), char(0x80 | (c >> 6 & 0x3f)),
                                  char(0x80 | (c & 0x3f))};
            out.append(bytes, 4);
        } else if (QChar::isSurrogate(unit)) {
            // A surrogate without its partner has no UTF-8 form; JSON can still name the unit.
            appendEscapedUnit(out, unit);
        } else {
            const char bytes[] = {char(0xe0 | unit >> 12), char(0x80 | (unit >> 6 & 0x3f)), char(0x80 | (unit & 0x3f))};
            out.append(bytes, 3);
        }
    }
    out.append('"');
}

void appendInteger(QByteArray& out, qint64 value)
{
    char digits[24];
    char* end = digits + sizeof digits;
    char* p = end;
    // Through the unsigned value, so the lowest number has a magnitude too.
    quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
    do {
        *--p = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (value < 0)
        *--p = '-';
    out.append(p, end - p);
}

void appendNumber(QByteArray& out, double value)
{
    if (!std::isfinite(value))
        unrepresentable(value);
    // Qt keeps some doubles as integers (whole values it can hold exactly); asking it which keeps
    // the text the same as its own writer's.
    const QCborValue number = QCborValue::fromJsonValue(QJsonValue(value));
    if (number.isInteger())
        appendInteger(out, number.toInteger());
    else
        out.append(QByteArray::number(value, 'g', QLocale::FloatingPointShortest));
}

void appendCompactJson(QByteArray& out, const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined: out.append("null", 4); return;
    case QJsonValue::Bool: value.toBool() ? out.append("true", 4) : out.append("false", 5); return;
    case QJsonValue::Double: {
        const QCborValue number = QCborValue::fromJsonValue(value);
        if (number.isInteger()) {
            appendInteger(out, number.toInteger());
        } else {
            const double d = number.toDouble();
            if (!std::isfinite(d))
                unrepresentable(d);
            out.append(QByteArray::number(d, 'g', QLocale::FloatingPointShortest));
        }
        return;
    }
    case QJsonValue::String: appendString(out, value.toString()); return;
    case QJsonValue::Array: {
        const QJsonArray array = value.toArray();
        out.append('[');
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (i)
                out.append(',');
            appendCompactJson(out, array.at(i));
        }
        out.append(']');
        return;
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        out.append('{');
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            if (it != object.constBegin())
                out.append(',');
            appendString(out, it.key());
            out.append(':');
            appendCompactJson(out, it.value());
        }
        out.append('}');
        return;
    }
    }
}

namespace detail {

void appendUtf8Literal(QByteArray& out, std::string_view text)
{
    if (isPlain(text))
        appendQuoted(out, text.data(), qsizetype(text.size()));
    else
        appendString(out, QString::fromUtf8(text.data(), qsizetype(text.size())));
}

} // namespace detail

// ---- CompactWriter ----

void CompactWriter::begin(const CompactKey& key, bool removed)
{
    members_.append({key.latin1_, key.text_, key.isLatin1_, removed ? -1 : values_.size()});
}

CompactWriter& CompactWriter::setRaw(const CompactKey& key, const QJsonValue& value)
{
    if (value.isUndefined()) {
        begin(key, true);
        return *this;
    }
    begin(key);
    appendCompactJson(values_, value);
    return *this;
}

CompactWriter& CompactWriter::setObject(const CompactKey& key, CompactWriter& object)
{
    begin(key);
    object.writeTo(values_);
    return *this;
}

bool CompactWriter::precedes(const Member& a, const Member& b)
{
    // The order of UTF-16 units, a JSON object's order; Latin-1 text has the same order byte by byte.
    if (a.isLatin1 && b.isLatin1)
        return QtPrivate::compareStrings(a.latin1, b.latin1, Qt::CaseSensitive) < 0;
    if (a.isLatin1)
        return QtPrivate::compareStrings(a.latin1, QStringView(b.text), Qt::CaseSensitive) < 0;
    if (b.isLatin1)
        return QtPrivate::compareStrings(QStringView(a.text), b.latin1, Qt::CaseSensitive) < 0;
    return QtPrivate::compareStrings(QStringView(a.text), QStringView(b.text), Qt::CaseSensitive) < 0;
}

void CompactWriter::writeTo(QByteArray& out)
{
    const qsizetype count = members_.size();
    // Where each value ends: where the next one set begins (a removed key takes no room).
    QVarLengthArray<qsizetype, 24> ends(count);
    qsizetype next = values_.size();
    for (qsizetype i = count - 1; i >= 0; --i) {
        ends[i] = next;
        if (members_[i].start >= 0)
            next = members_[i].start;
    }
    QVarLengthArray<qsizetype, 24> order(count);
    for (qsizetype i = 0; i < count; ++i)
        order[i] = i;
    // Members usually come in an order of their own, not sorted; equal keys stay in the order set.
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return precedes(members_[a], members_[b]); });

    out.reserve(out.size() + values_.size() + count * 16 + 2);
    out.append('{');
    bool first = true;
    for (qsizetype k = 0; k < count; ++k) {
        const qsizetype i = order[k];
        // Only the last of equal keys counts.
        if (k + 1 < count && !precedes(members_[i], members_[order[k + 1]]))
            continue;
        const Member& member = members_[i];
        if (member.start < 0)
            continue;
        if (!first)
            out.append(',');
        first = false;
        if (!member.isLatin1)
            appendString(out, member.text);
        else if (isPlain(member.latin1))
            appendQuoted(out, member.latin1.data(), member.latin1.size());
        else
            appendString(out, QString(member.latin1));
        out.append(':');
        out.append(values_.constData() + member.start, ends[i] - member.start);
    }
    out.append('}');
}

} // namespace sorvel::json
