#include "SorvelDomain/Foundation/CompactJson.h"

#include <QCborValue>
#include <algorithm>
#include <cmath>
#include <cstring>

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

// Room for `size` more bytes at the end of `out`, to be written through the pointer.
char* grow(QByteArray& out, qsizetype size)
{
    const qsizetype at = out.size();
    out.resize(at + size);
    return out.data() + at;
}

void appendQuoted(QByteArray& out, const char* text, qsizetype size)
{
    char* target = grow(out, size + 2);
    *target++ = '"';
    std::memcpy(target, text, size_t(size));
    target[size] = '"';
}

// Latin-1 texts in the order of their UTF-16 units, which is their byte order.
int compareLatin1(QLatin1StringView a, QLatin1StringView b)
{
    const int common = std::memcmp(a.data(), b.data(), size_t(std::min(a.size(), b.size())));
    if (common != 0)
        return common;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

char* escapedUnit(char* target, char16_t unit)
{
    *target++ = '\\';
    *target++ = 'u';
    *target++ = hexDigits[unit >> 12 & 0xf];
    *target++ = hexDigits[unit >> 8 & 0xf];
    *target++ = hexDigits[unit >> 4 & 0xf];
    *target++ = hexDigits[unit & 0xf];
    return target;
}

} // namespace

void appendString(QByteArray& out, QStringView text)
{
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    // Room for plain ASCII and the quotes; more is made once something needs escaping or UTF-8.
    qsizetype at = out.size();
    out.resize(at + text.size() + 2);
    char* target = out.data() + at;
    char* limit = out.data() + out.size();
    *target++ = '"';
    while (p != end) {
        const char16_t unit = *p;
        if (unit < 0x80 && unit >= 0x20 && unit != u'"' && unit != u'\\') {
            *target++ = char(unit);
            ++p;
            continue;
        }
        // The longest form of a unit is a six-byte escape; the closing quote needs one more.
        if (limit - target < 6 * (end - p) + 1) {
            at = target - out.constData();
            out.resize(at + 6 * (end - p) + 1);
            target = out.data() + at;
            limit = out.data() + out.size();
        }
        ++p;
        if (unit < 0x80) {
            switch (unit) {
            case u'"': *target++ = '\\'; *target++ = '"'; break;
            case u'\\': *target++ = '\\'; *target++ = '\\'; break;
            case u'\b': *target++ = '\\'; *target++ = 'b'; break;
            case u'\f': *target++ = '\\'; *target++ = 'f'; break;
            case u'\n': *target++ = '\\'; *target++ = 'n'; break;
            case u'\r': *target++ = '\\'; *target++ = 'r'; break;
            case u'\t': *target++ = '\\'; *target++ = 't'; break;
            default: target = escapedUnit(target, unit); break;
            }
        } else if (unit < 0x800) {
            *target++ = char(0xc0 | unit >> 6);
            *target++ = char(0x80 | (unit & 0x3f));
        } else if (QChar::isHighSurrogate(unit) && p != end && QChar::isLowSurrogate(*p)) {
            const char32_t c = QChar::surrogateToUcs4(unit, *p++);
            *target++ = char(0xf0 | c >> 18);
            *target++ = char(0x80 | (c >> 12 & 0x3f));
            *target++ = char(0x80 | (c >> 6 & 0x3f));
            *target++ = char(0x80 | (c & 0x3f));
        } else if (QChar::isSurrogate(unit) || unit == 0xFEFF) {
            // A surrogate without its partner has no UTF-8 form; JSON can still name the unit. A
            // byte order mark is named too: Qt's parser drops one that opens a string as raw UTF-8.
            target = escapedUnit(target, unit);
        } else {
            *target++ = char(0xe0 | unit >> 12);
            *target++ = char(0x80 | (unit >> 6 & 0x3f));
            *target++ = char(0x80 | (unit & 0x3f));
        }
    }
    *target++ = '"';
    out.resize(target - out.constData());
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

CompactWriter::CompactWriter(QByteArray& out) : out_(out), start_(out.size())
{
    out_.append('{');
}

void CompactWriter::begin(const CompactKey& key, bool removed)
{
    const bool separated = !members_.isEmpty();
    Member member{key.latin1_, key.text_, key.isLatin1_, removed, out_.size() + (separated ? 1 : 0), 0};
    if (inOrder_ && (removed || (separated && !precedes(members_.back(), member))))
        inOrder_ = false;
    if (removed) {
        member.start = out_.size();
    } else if (member.isLatin1 && isPlain(member.latin1)) {
        // The separator, the quoted name and the colon in one go: the common case.
        const qsizetype size = member.latin1.size();
        char* target = grow(out_, size + 3 + (separated ? 1 : 0));
        if (separated)
            *target++ = ',';
        *target++ = '"';
        std::memcpy(target, member.latin1.data(), size_t(size));
        target += size;
        *target++ = '"';
        *target = ':';
    } else {
        if (separated)
            out_.append(',');
        appendString(out_, member.isLatin1 ? QString(member.latin1) : member.text);
        out_.append(':');
    }
    members_.append(std::move(member));
}

CompactWriter& CompactWriter::setNull(const CompactKey& key)
{
    begin(key);
    out_.append("null", 4);
    end();
    return *this;
}

CompactWriter& CompactWriter::setRaw(const CompactKey& key, const QJsonValue& value)
{
    if (value.isUndefined()) {
        begin(key, true);
        end();
        return *this;
    }
    begin(key);
    appendCompactJson(out_, value);
    end();
    return *this;
}

bool CompactWriter::precedes(const Member& a, const Member& b)
{
    // The order of UTF-16 units, a JSON object's order; Latin-1 text has the same order byte by byte.
    if (a.isLatin1 && b.isLatin1)
        return compareLatin1(a.latin1, b.latin1) < 0;
    if (a.isLatin1)
        return QtPrivate::compareStrings(a.latin1, QStringView(b.text), Qt::CaseSensitive) < 0;
    if (b.isLatin1)
        return QtPrivate::compareStrings(QStringView(a.text), b.latin1, Qt::CaseSensitive) < 0;
    return QtPrivate::compareStrings(QStringView(a.text), QStringView(b.text), Qt::CaseSensitive) < 0;
}

void CompactWriter::finish()
{
    if (inOrder_) {
        out_.append('}');
        return;
    }
    // Sorted by insertion, which keeps equal keys in the order set; records have few members.
    const qsizetype count = members_.size();
    QVarLengthArray<qsizetype, 24> order(count);
    for (qsizetype i = 0; i < count; ++i) {
        qsizetype j = i;
        while (j > 0 && precedes(members_[i], members_[order[j - 1]])) {
            order[j] = order[j - 1];
            --j;
        }
        order[j] = i;
    }
    // The members' text moves through a buffer kept by the thread, so no object allocates one.
    thread_local QByteArray moved;
    const qsizetype from = start_ + 1;
    moved.resize(out_.size() - from);
    std::memcpy(moved.data(), out_.constData() + from, size_t(moved.size()));
    QVarLengthArray<qsizetype, 24> kept;
    qsizetype size = 1; // the closing brace
    for (qsizetype k = 0; k < count; ++k) {
        const Member& member = members_[order[k]];
        // Only the last of equal keys counts; a removed key takes an earlier one with it.
        if (member.removed || (k + 1 < count && !precedes(member, members_[order[k + 1]])))
            continue;
        kept.append(order[k]);
        size += member.end - member.start + 1;
    }
    out_.resize(from);
    char* target = grow(out_, size - (kept.isEmpty() ? 0 : 1));
    for (qsizetype k = 0; k < kept.size(); ++k) {
        const Member& member = members_[kept[k]];
        if (k)
            *target++ = ',';
        std::memcpy(target, moved.constData() + (member.start - from), size_t(member.end - member.start));
        target += member.end - member.start;
    }
    *target = '}';
    if (moved.capacity() > 1 << 16)
        moved = QByteArray(); // a large object's room is not kept for good
}

} // namespace sorvel::json
