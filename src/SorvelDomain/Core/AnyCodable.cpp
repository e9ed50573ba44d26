/*
 * Holds a JSON value as one tree and reads it from Qt values, from the JSON kit's nodes or
 * directly from bytes. The two decode functions and ByteParser recurse into the input, share one
 * depth limit and add an index or key to an error at each level it leaves, so it ends up with the
 * full path. Non-empty objects are built through Object::fromMembers, which sorts members by key
 * and makes them unique; lookups need that order for their binary search. Equality and qHash treat
 * canonically equal text as the same and must change together.
 */
#include "SorvelDomain/Core/AnyCodable.h"

#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Foundation/Text.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace sorvel {

namespace {
DecodingError nestedTooDeep()
{
    return DecodingError::dataCorrupted(
        QStringLiteral("JSON nested deeper than %1 levels").arg(AnyCodable::maximumDepth));
}
} // namespace

AnyCodable::Object AnyCodable::Object::fromMembers(QList<std::pair<QString, AnyCodable>> members)
{
    // Plain QString order. lowerBound compares with the same operator, so changing one without the
    // other would break the lookups.
    const auto before = [](const Member& a, const Member& b) { return a.first < b.first; };
    Object out;
    // Decoders hand members over sorted and unique already; check that in one pass.
    if (std::adjacent_find(members.cbegin(), members.cend(), [&](const Member& a, const Member& b) {
            // "Not before" means out of order or equal, so one such pair of neighbours sends the
            // list to the sort below. An empty or single-member list has no pair and is taken over
            // as it is.
            return !before(a, b);
        }) == members.cend()) {
        out.members_ = std::move(members);
        return out;
    }
    // The sort has to be stable: equal names must keep their input order for the later value to
    // win. b:1, a:2, b:3 sorts to a:2, b:1, b:3 and ends as a:2, b:3.
    std::stable_sort(members.begin(), members.end(), before);
    Members unique;
    unique.reserve(members.size());
    for (Member& member : members) {
        if (!unique.isEmpty() && unique.last().first == member.first)
            unique.last().second = std::move(member.second); // the later value wins
        else
            unique.append(std::move(member));
    }
    out.members_ = std::move(unique);
    return out;
}

// Gives the index of the first member whose key is not less than the one sought, or the size if
// there is none. For a missing key that is the place to insert it, so callers must still compare
// the key found there: in a, c a search for b lands on c at index 1.
qsizetype AnyCodable::Object::lowerBound(const QString& key) const
{
    const auto at = std::lower_bound(members_.cbegin(), members_.cend(), key,
                                     [](const Member& member, const QString& k) { return member.first < k; });
    return at - members_.cbegin();
}

AnyCodable::Object::const_iterator AnyCodable::Object::constFind(const QString& key) const
{
    const qsizetype at = lowerBound(key);
    if (at == members_.size() || members_.at(at).first != key)
        return end();
    return const_iterator(members_.cbegin() + at);
}

AnyCodable::Object::iterator AnyCodable::Object::find(const QString& key)
{
    const qsizetype at = lowerBound(key);
    if (at == members_.size() || members_.at(at).first != key)
        return end();
    return iterator(members_.begin() + at);
}

AnyCodable AnyCodable::Object::value(const QString& key, const AnyCodable& fallback) const
{
    const const_iterator it = constFind(key);
    return it == end() ? fallback : it.value();
}

QList<QString> AnyCodable::Object::keys() const
{
    QList<QString> out;
    out.reserve(members_.size());
    for (const Member& member : members_)
        out.append(member.first);
    return out;
}

// A missing key is inserted with a default value at its sorted place, so even a read through this
// operator can grow the object. The reference holds only until members are added or removed.
AnyCodable& AnyCodable::Object::operator[](const QString& key)
{
    const qsizetype at = lowerBound(key);
    if (at == members_.size() || members_.at(at).first != key)
        members_.insert(at, Member(key, AnyCodable()));
    return members_[at].second;
}

AnyCodable::Object::iterator AnyCodable::Object::insert(const QString& key, const AnyCodable& value)
{
    const qsizetype at = lowerBound(key);
    if (at < members_.size() && members_.at(at).first == key)
        members_[at].second = value;
    else
        members_.insert(at, Member(key, value));
    return iterator(members_.begin() + at);
}

AnyCodable::Object::iterator AnyCodable::Object::insert(const_iterator hint, const QString& key,
                                                        const AnyCodable& value)
{
    // Only an end hint with a key above the last one is used, which makes building from sorted
    // input a plain append. Any other hint falls through to the search, so a wrong hint cannot
    // break the order.
    if (hint == end() && (members_.isEmpty() || members_.last().first < key)) {
        members_.append(Member(key, value));
        return iterator(members_.end() - 1);
    }
    return insert(key, value);
}

qsizetype AnyCodable::Object::remove(const QString& key)
{
    const qsizetype at = lowerBound(key);
    if (at == members_.size() || members_.at(at).first != key)
        return 0;
    members_.remove(at);
    return 1;
}

AnyCodable AnyCodable::Object::take(const QString& key)
{
    const qsizetype at = lowerBound(key);
    if (at == members_.size() || members_.at(at).first != key)
        return {};
    // Moved out before the removal, which destroys the member and shifts the later ones down onto
    // its index.
    AnyCodable out = std::move(members_[at].second);
    members_.remove(at);
    return out;
}

AnyCodable::Object::iterator AnyCodable::Object::erase(const_iterator position)
{
    // The position becomes an index first, since remove may move the storage and leave the
    // iterator dangling. It must point at a member, not at the end; the result points at the
    // member that followed.
    const qsizetype at = position.base_ - members_.cbegin();
    members_.remove(at);
    return iterator(members_.begin() + at);
}

// Stricter on keys than the comparison of whole values: here keys must match exactly and in order,
// while AnyCodable::operator== also pairs canonically equal keys.
bool AnyCodable::Object::operator==(const Object& other) const { return members_ == other.members_; }

AnyCodable AnyCodable::fromJson(const QJsonValue& value) { return decode(value, 0); }

AnyCodable AnyCodable::fromJson(const json::Value& value)
{
    // A value backed by a parsed node is decoded from that node; the Qt value is built only when
    // there is none.
    if (const json::Node* node = value.node())
        return decode(*node, 0);
    return decode(value.toJsonValue(), 0);
}

// The same value Qt's road gives for the node's text: the tree keeps numbers as Qt does.
AnyCodable AnyCodable::decode(const json::Node& node, int depth)
{
    using Type = json::Node::Type;
    // The outermost value has depth 0 and each array or object adds one. With a limit of N, a
    // value inside N nested containers has depth N and throws, even if it is a plain number. This
    // bounds the recursion and so the stack.
    if (depth >= maximumDepth)
        throw nestedTooDeep();
    switch (node.type()) {
    case Type::null: return null();
    case Type::boolean: return boolean(node.toBool());
    case Type::integer: return integer(node.toInteger());
    case Type::number: return number(node.toDouble());
    case Type::string: return string(node.toString());
    case Type::array: {
        const QList<json::Node> source = node.elements();
        Array elements;
        elements.reserve(source.size());
        for (qsizetype i = 0; i < source.size(); ++i) {
            try {
                elements.append(decode(source.at(i), depth + 1));
            } catch (DecodingError& e) {
                // Each level puts its own index or key in front while the error travels outwards:
                // a failure in item 2 of member a first gains the 2 and then the a, which reads a,
                // 2.
                e.prependIndex(i);
                throw;
            }
        }
        return array(std::move(elements));
    }
    case Type::object: {
        // Keys and values move into one list of the right size; the tree gives them sorted.
        QList<std::pair<QString, json::Node>> source = node.members();
        QList<std::pair<QString, AnyCodable>> members;
        members.reserve(source.size());
        for (auto& [key, member] : source) {
            AnyCodable value;
            try {
                value = decode(member, depth + 1);
            } catch (DecodingError& e) {
                e.prependKey(key);
                throw;
            }
            members.emplaceBack(std::move(key), std::move(value));
        }
        return object(Object::fromMembers(std::move(members)));
    }
    }
    return null();
}

AnyCodable AnyCodable::decode(const QJsonValue& value, int depth)
{
    if (depth >= maximumDepth)
        throw nestedTooDeep();
    switch (value.type()) {
    case QJsonValue::Null: return null();
    case QJsonValue::Bool: return boolean(value.toBool());
    case QJsonValue::Double:
        // Qt reports whole numbers as Double too, so they are split here: whole ones become
        // integers and the rest stay numbers.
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
        QList<std::pair<QString, AnyCodable>> members; // as above; keys arrive sorted
        members.reserve(source.size());
        for (auto it = source.begin(); it != source.end(); ++it) {
            AnyCodable member;
            try {
                member = decode(it.value(), depth + 1);
            } catch (DecodingError& e) {
                e.prependKey(it.key());
                throw;
            }
            members.emplaceBack(it.key(), std::move(member));
        }
        return object(Object::fromMembers(std::move(members)));
    }
    // Undefined is what Qt gives for a missing object member, not a JSON value, so it fails below
    // instead of turning into null.
    case QJsonValue::Undefined: break;
    }
    throw DecodingError::dataCorrupted(QStringLiteral("Unsupported JSON value"));
}

namespace {

// Reads JSON bytes straight into the value tree, without Qt's intermediate document: one pass,
// one allocation per string, array and object member, and repeated short strings (keys above
// all) shared instead of copied. It accepts exactly what Qt's parser accepts for one value with
// surrounding white space, and reads numbers with the same conversions, so both roads give equal
// trees.
class ByteParser {
public:
    // Keeps pointers into the caller's bytes, which must stay alive and unchanged until document()
    // returns.
    explicit ByteParser(QByteArrayView bytes)
        : p_(reinterpret_cast<const uchar*>(bytes.data())), end_(p_ + bytes.size())
    {
    }

    // Reads one value and must reach the end of the input with it. Empty or blank input fails, and
    // so does a second value: "1 2" stops at the 2.
    AnyCodable document()
    {
        // A byte order mark is dropped at the very start only, as the JSON kit drops it.
        p_ += json::byteOrderMarkLength(QByteArrayView(p_, end_));
        skipSpace();
        if (p_ == end_)
            fail("no value");
        AnyCodable result = value(0);
        skipSpace();
        if (p_ != end_)
            fail("garbage after the value");
        return result;
    }

private:
    [[noreturn]] static void fail(const char* what)
    {
        throw DecodingError::dataCorrupted(QStringLiteral("The given data was not valid JSON: %1")
                                               .arg(QLatin1StringView(what)));
    }

    void skipSpace()
    {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t'))
            ++p_;
    }

    // Skips white space and requires more input.
    uchar peek()
    {
        // Looks at the next byte without consuming it, so each caller steps over it itself.
        skipSpace();
        if (p_ == end_)
            fail("unexpected end");
        return *p_;
    }

    void literal(const char* text, qsizetype length)
    {
        // The length test comes first so that memcmp never reads past the end. Only the word
        // itself is checked; in "truex" the x fails later, as garbage or as a missing separator.
        if (end_ - p_ < length || std::memcmp(p_, text, size_t(length)) != 0)
            fail("illegal value");
        p_ += length;
    }

    // Needs p_ on a byte that is not white space and not the end, since it is read unchecked;
    // document() and the peek calls before each use see to that.
    AnyCodable value(int depth)
    {
        if (depth >= AnyCodable::maximumDepth)
            throw nestedTooDeep();
        switch (*p_) {
        case '{': ++p_; return object(depth);
        case '[': ++p_; return array(depth);
        case '"': ++p_; return AnyCodable::string(string());
        case 't': literal("true", 4); return AnyCodable::boolean(true);
        case 'f': literal("false", 5); return AnyCodable::boolean(false);
        case 'n': literal("null", 4); return AnyCodable::null();
        case ',':
        case ']':
        case '}':
        // A separator or closing bracket here means that a value was left out, as in [1,] or
        // {"a":}.
        case ':': fail("missing value");
        default: return number();
        }
    }

    AnyCodable array(int depth)
    {
        AnyCodable::Array elements;
        // An empty array is settled before the loop, where a closing bracket is accepted only
        // after an element.
        if (peek() == ']') {
            ++p_;
            return AnyCodable::array(std::move(elements));
        }
        for (;;) {
            peek();
            try {
                elements.append(value(depth + 1));
            } catch (DecodingError& e) {
                // The failed element was not appended, so the current size is its index. Separator
                // errors arise outside this try and carry only the path of the array itself.
                e.prependIndex(elements.size());
                throw;
            }
            const uchar next = peek();
            ++p_;
            if (next == ']')
                return AnyCodable::array(std::move(elements));
            if (next != ',')
                fail("missing value separator");
        }
    }

    // Members gather on one stack shared by all open objects, then move into a list of their
    // exact size: one allocation per object.
    AnyCodable object(int depth)
    {
        // Marks where this object's members start on the stack. For {"a":1,"b":{"c":2}} the outer
        // object starts at 0 and pushes a; the inner one starts at 1, pushes c and takes it off
        // again before b goes on top of a.
        const size_t first = pending_.size();
        uchar next = peek();
        if (next == '}') {
            ++p_;
            return AnyCodable::object({});
        }
        for (;;) {
            // Also reached after a comma, where a name is required again, so {"a":1,} fails here.
            if (next != '"')
                fail("missing member name");
            ++p_;
            QString key = string();
            if (peek() != ':')
                fail("missing name separator");
            ++p_;
            peek();
            try {
                AnyCodable member = value(depth + 1);
                // The key is moved only once its value has been read; if reading throws, the catch
                // still has the key for the path.
                pending_.emplace_back(std::move(key), std::move(member));
            } catch (DecodingError& e) {
                e.prependKey(key);
                throw;
            }
            next = peek();
            ++p_;
            if (next == '}')
                return AnyCodable::object(takeMembers(first));
            if (next != ',')
                fail("missing value separator");
            next = peek();
        }
    }

    // A repeated name keeps its last value, as Qt's parser does.
    AnyCodable::Object takeMembers(size_t first)
    {
        QList<std::pair<QString, AnyCodable>> members;
        members.reserve(qsizetype(pending_.size() - first));
        std::move(pending_.begin() + qsizetype(first), pending_.end(), std::back_inserter(members));
        // Removes just this object's moved-from entries; those below belong to the enclosing
        // objects, which are still being read.
        pending_.resize(first);
        return AnyCodable::Object::fromMembers(std::move(members));
    }

    // Same scan as Qt's: a sign, "0" or digits, a fraction, an exponent; the text is then read
    // with QByteArray's own conversions.
    AnyCodable number()
    {
        const uchar* start = p_;
        if (p_ != end_ && *p_ == '-')
            ++p_;
        const uchar* digits = p_;
        // A leading 0 ends the whole part, so 01 reads as 0 and the caller then rejects the 1.
        if (p_ != end_ && *p_ == '0') {
            ++p_;
        } else {
            while (p_ != end_ && isDigit(*p_))
                ++p_;
        }
        const qsizetype wholeDigits = p_ - digits;
        bool plainInteger = true; // digits only; a fraction or exponent goes through the double
        if (p_ != end_ && *p_ == '.') {
            plainInteger = false;
            ++p_;
            while (p_ != end_ && isDigit(*p_))
                ++p_;
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            plainInteger = false;
            ++p_;
            if (p_ != end_ && (*p_ == '-' || *p_ == '+'))
                ++p_;
            while (p_ != end_ && isDigit(*p_))
                ++p_;
        }
        // Up to 18 digits always fit in 64 bits; longer ones go through the library conversion.
        if (plainInteger && wholeDigits > 0 && wholeDigits <= 18) {
            // The sign is left out of the loop and applied at the end: -42 builds 42 and negates
            // it. The largest case, 999999999999999999, stays below 2^63, so the sum cannot
            // overflow. -0 becomes the integer 0.
            qint64 whole = 0;
            for (const uchar* d = digits; d != p_; ++d)
                whole = whole * 10 + (*d - '0');
            return AnyCodable::integer(start == digits ? whole : -whole);
        }
        // Refers to the input bytes without copying them, so it must not outlive this call.
        const QByteArray text = QByteArray::fromRawData(reinterpret_cast<const char*>(start), p_ - start);
        bool ok = false;
        // Here the digits number 19 or more, or none. 9223372036854775807 still converts,
        // 9223372036854775808 does not and goes on as a double, and a lone minus sign fails both
        // conversions.
        if (plainInteger) {
            const qint64 whole = text.toLongLong(&ok);
            if (ok)
                return AnyCodable::integer(whole);
        }
        const double d = text.toDouble(&ok);
        if (!ok)
            fail("illegal number");
        // 2^63 is exactly representable; anything at or beyond it does not fit.
        constexpr double limit = 9223372036854775808.0;
        // Whole values in range become integers however they are written: 1.0 gives 1 and 2.5e1
        // gives 25, while 2.5 stays a number. The bounds are tested before the cast, which is
        // undefined for a double outside the range.
        if (std::isfinite(d) && d == std::trunc(d) && d >= -limit && d < limit)
            return AnyCodable::integer(qint64(d));
        return AnyCodable::number(d);
    }

    static bool isDigit(uchar c) { return c >= '0' && c <= '9'; }

    // After the opening quote; leaves p_ after the closing one.
    QString string()
    {
        // The loop covers plain ASCII without escapes, whose bytes are its characters, and stops
        // at a quote, a backslash or the first byte from 0x80 up.
        const uchar* start = p_;
        while (p_ != end_ && *p_ != '"' && *p_ != '\\' && *p_ < 0x80)
            ++p_;
        if (p_ == end_)
            fail("unterminated string");
        if (*p_ == '"') {
            const qsizetype length = p_ - start;
            ++p_;
            if (length <= SharedStrings::maximumLength)
                return shared_.get(start, length);
            return QString::fromLatin1(reinterpret_cast<const char*>(start), length);
        }
        // Escapes or non-ASCII text: find the end, then decode into one buffer (a UTF-8 byte or an
        // escape never yields more UTF-16 units than it has bytes).
        const uchar* close = p_;
        // The byte after a backslash is skipped, so an escaped quote does not end the text. The
        // later bytes of a UTF-8 sequence are 0x80 or more and cannot be taken for a quote.
        while (close != end_ && *close != '"') {
            if (*close == '\\' && ++close == end_)
                break;
            ++close;
        }
        if (close == end_)
            fail("unterminated string");
        QString text(close - start, Qt::Uninitialized);
        char16_t* out = reinterpret_cast<char16_t*>(text.data());
        for (const uchar* c = start; c != p_; ++c)
            *out++ = *c;
        // escape and utf8 advance p_ themselves and return the next free place in the buffer. Both
        // are bounded by close, so a sequence cut short by the closing quote fails instead of
        // reading past it.
        while (p_ != close) {
            if (*p_ == '\\')
                out = escape(out, close);
            else
                out = utf8(out, close);
        }
        ++p_;
        text.truncate(out - reinterpret_cast<char16_t*>(text.data()));
        return text;
    }

    char16_t* escape(char16_t* out, const uchar* close)
    {
        ++p_;
        if (p_ == close)
            fail("illegal escape sequence");
        const uchar c = *p_++;
        switch (c) {
        case 'b': *out++ = u'\b'; break;
        case 'f': *out++ = u'\f'; break;
        case 'n': *out++ = u'\n'; break;
        case 'r': *out++ = u'\r'; break;
        case 't': *out++ = u'\t'; break;
        case 'u': {
            // Four hex digits give one UTF-16 unit, a lone surrogate included.
            if (close - p_ < 4)
                fail("illegal escape sequence");
            char16_t unit = 0;
            for (int i = 0; i < 4; ++i, ++p_) {
                const uchar h = *p_;
                const int digit = h >= '0' && h <= '9'   ? h - '0'
                                  : h >= 'a' && h <= 'f' ? h - 'a' + 10
                                  : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                                         : -1;
                if (digit < 0)
                    fail("illegal escape sequence");
                // Each digit shifts the earlier ones up four bits: 00e9 goes 0, 0, 14, 233, which
                // is é. A surrogate pair written as two escapes passes here twice and ends up as
                // two adjacent units.
                unit = char16_t(unit << 4 | digit);
            }
            *out++ = unit;
            break;
        }
        default:
            // Qt takes any other escaped byte as itself ("\"", "\\", "/" and beyond).
            *out++ = c;
            break;
        }
        return out;
    }

    // One strict UTF-8 sequence: no overlong forms, surrogates or values past U+10FFFF.
    char16_t* utf8(char16_t* out, const uchar* close)
    {
        const uchar lead = *p_++;
        if (lead < 0x80) {
            *out++ = lead;
            return out;
        }
        int continuation;
        char32_t c;
        char32_t least;
        // Bytes 0x80 to 0xBF only continue a sequence, and 0xC0 and 0xC1 could only begin overlong
        // forms. In the branches below, c starts with the lead's own bits and least is the
        // smallest value that needs this length.
        if (lead < 0xC2) {
            fail("illegal UTF-8");
        } else if (lead < 0xE0) {
            continuation = 1, c = lead & 0x1F, least = 0x80;
        } else if (lead < 0xF0) {
            continuation = 2, c = lead & 0x0F, least = 0x800;
        } else if (lead < 0xF5) {
            continuation = 3, c = lead & 0x07, least = 0x10000;
        } else {
            fail("illegal UTF-8");
        }
        if (close - p_ < continuation)
            fail("illegal UTF-8");
        for (int i = 0; i < continuation; ++i, ++p_) {
            if ((*p_ & 0xC0) != 0x80)
                fail("illegal UTF-8");
            // Each further byte adds six bits: C3 A9 starts at 3 and gives 3 * 64 + 41 = 233,
            // which is é.
            c = c << 6 | (*p_ & 0x3F);
        }
        // The lead byte alone does not exclude every bad value: E0 80 80 decodes to 0, below
        // 0x800; ED A0 80 to the surrogate U+D800; F4 90 80 80 to U+110000.
        if (c < least || QChar::isSurrogate(c) || c > 0x10FFFF)
            fail("illegal UTF-8");
        if (QChar::requiresSurrogates(c)) {
            *out++ = QChar::highSurrogate(c);
            *out++ = QChar::lowSurrogate(c);
        } else {
            *out++ = char16_t(c);
        }
        return out;
    }

    // Short ASCII strings seen before: keys repeat in every element of a list, and so do many
    // values. A shared copy costs a reference count instead of an allocation.
    class SharedStrings {
    public:
        static constexpr qsizetype maximumLength = 24;

        // The bytes must be ASCII, as they are compared one to one with UTF-16 units. Each slot
        // holds the newest string only; length and content are checked before reuse, so two
        // strings that meet in one slot cost an allocation, never a wrong result.
        QString get(const uchar* bytes, qsizetype length)
        {
            size_t hash = 2166136261u;
            for (qsizetype i = 0; i < length; ++i)
                hash = (hash ^ bytes[i]) * 16777619u;
            QString& slot = slots_[hash % slotCount];
            if (slot.size() == length && std::equal(bytes, bytes + length, slot.utf16()))
                return slot;
            // Strings handed out earlier keep their data when the slot is overwritten, since
            // QString is implicitly shared.
            slot = QString::fromLatin1(reinterpret_cast<const char*>(bytes), length);
            return slot;
        }

    private:
        static constexpr size_t slotCount = 256;
        std::array<QString, slotCount> slots_;
    };

    const uchar* p_;
    const uchar* end_;
    SharedStrings shared_;
    std::vector<std::pair<QString, AnyCodable>> pending_;
};

} // namespace

AnyCodable AnyCodable::fromJsonBytes(QByteArrayView utf8) { return ByteParser(utf8).document(); }

QJsonValue AnyCodable::toJson() const
{
    // kind() selects the matching accessor, which is why each result is dereferenced without a
    // check.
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
// Searches the whole tree and stops at the first NaN or infinity. Iterating an Object yields its
// values, so the same function serves array elements and object members.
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
    // NaN and infinity have no JSON form, so a tree that holds one at any depth gives no text at
    // all.
    if (!allFinite(*this))
        return std::nullopt;
    return QString::fromUtf8(json::toCompactJson(toJson()));
}

std::optional<AnyCodable> AnyCodable::parse(const QString& text)
{
    // Malformed text and too deep nesting both give none; exceptions other than decoding errors
    // still reach the caller.
    try {
        return fromJsonBytes(text.toUtf8());
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

bool AnyCodable::operator==(const AnyCodable& other) const
{
    // Values of different kinds are never equal: the integer 1 differs from a number holding 1.0,
    // although the byte reader turns the text 1.0 into an integer.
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
            // The exact lookup comes first and the linear scan runs only when it misses, for keys
            // spelled with other code points, such as é as one character or as e with a combining
            // accent.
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

// Whatever operator== calls equal has to hash alike, so each normalization here mirrors a rule
// there. The kind can go into the hash because values of different kinds are not equal.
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
        // 0.0 and -0.0 compare equal, so both are hashed as 0.0.
        return qHashMulti(seed, kindNumber, d == 0.0 ? 0.0 : d);
    }
    case Kind::string:
        // The composed form gives both spellings of é the same hash, as the canonical comparison
        // requires.
        return qHashMulti(seed, kindNumber, value.asString()->normalized(QString::NormalizationForm_C));
    case Kind::array: return qHashRange(value.asArray()->begin(), value.asArray()->end(), qHashMulti(seed, kindNumber));
    case Kind::object: {
        // Order-independent, so canonically equal keys that sort differently still hash alike.
        size_t combined = 0;
        const auto& members = *value.asObject();
        for (auto it = members.begin(); it != members.end(); ++it)
            combined += qHashMulti(0, it.key().normalized(QString::NormalizationForm_C), qHash(it.value(), 0));
        // The members were hashed with seed 0; the caller's seed enters here, once for the whole
        // object.
        return qHashMulti(seed, kindNumber, combined);
    }
    }
    return seed;
}

} // namespace sorvel
