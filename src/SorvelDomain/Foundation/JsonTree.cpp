#include "SorvelDomain/Foundation/JsonTree.h"

#include "SorvelDomain/Foundation/Json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVarLengthArray>
#include <QtEndian>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace sorvel::json {

namespace {

// One of 64 bits for a name's signature. An object's entry keeps the bits of its member names,
// folded into 32.
quint64 signatureBit(quint64 signature) { return quint64(1) << tree_detail::signatureSlot(signature); }

// The bits an object's entry keeps of its names' signature bits: the 64 folded into 32.
quint32 foldedBits(quint64 bits) { return quint32(bits) | quint32(bits >> 32); }

// Deeper input is left to Qt's parser, whose own limit is higher.
constexpr int maximumDepth = 512;
// Strings up to this length (names, dates, identifiers, content hashes, short titles) are shared
// when they repeat.
constexpr qsizetype sharedLength = 128;

bool isDigit(uchar c) { return c >= '0' && c <= '9'; }

bool isSpace(uchar c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// Two names of one length past the signature's eight bytes; up to sixteen as two words that may
// overlap, longer ones by memcmp.
bool sameLongName(const char* a, const char* b, qsizetype size)
{
    if (size > 16)
        return std::memcmp(a, b, size_t(size)) == 0;
    return qFromUnaligned<quint64>(a) == qFromUnaligned<quint64>(b)
        && qFromUnaligned<quint64>(a + size - 8) == qFromUnaligned<quint64>(b + size - 8);
}

} // namespace

// One pass over the bytes, with the same acceptance as Qt's parser (the AnyCodable byte reader
// follows it too): any doubt is a refusal, which hands the bytes to Qt's parser.
class Tree::Parser {
public:
    Parser(Tree& tree, const QByteArray& bytes)
        : tree_(tree), base_(reinterpret_cast<const uchar*>(bytes.constData())), p_(base_), end_(base_ + bytes.size())
    {
    }

    bool document()
    {
        // A byte order mark is dropped at the very start only; anywhere else it is no value.
        p_ += json::byteOrderMarkLength(QByteArrayView(p_, end_));
        skipSpace();
        if (p_ == end_ || !value(0))
            return false;
        skipSpace();
        return p_ == end_;
    }

private:
    // Compact text has no white space: one comparison rules it out.
    void skipSpace()
    {
        if (p_ == end_ || *p_ > ' ')
            return;
        while (p_ != end_ && isSpace(*p_))
            ++p_;
    }

    qsizetype offset(const uchar* at) const { return at - base_; }

    qsizetype add(Node::Type type)
    {
        tree_.entries_.emplace_back();
        tree_.entries_.back().type = type;
        tree_.entries_.back().begin = quint32(offset(p_));
        return qsizetype(tree_.entries_.size() - 1);
    }

    Entry& entry(qsizetype index) { return tree_.entries_[size_t(index)]; }

    void close(qsizetype index)
    {
        Entry& e = entry(index);
        e.end = quint32(offset(p_));
        e.after = quint32(tree_.entries_.size());
    }

    bool literal(const char* text, qsizetype length)
    {
        if (end_ - p_ < length || std::memcmp(p_, text, size_t(length)) != 0)
            return false;
        p_ += length;
        return true;
    }

    bool value(int depth)
    {
        if (depth >= maximumDepth)
            return false;
        switch (*p_) {
        case '{': return object(depth);
        case '[': return array(depth);
        case '"': {
            const qsizetype index = add(Node::Type::string);
            return string(index);
        }
        case 't': {
            const qsizetype index = add(Node::Type::boolean);
            entry(index).integer = 1;
            if (!literal("true", 4))
                return false;
            close(index);
            return true;
        }
        case 'f': {
            const qsizetype index = add(Node::Type::boolean);
            if (!literal("false", 5))
                return false;
            close(index);
            return true;
        }
        case 'n': {
            const qsizetype index = add(Node::Type::null);
            if (!literal("null", 4))
                return false;
            close(index);
            return true;
        }
        case ',':
        case ']':
        case '}':
        case ':': return false;
        default: return number();
        }
    }

    bool array(int depth)
    {
        const qsizetype index = add(Node::Type::array);
        ++p_;
        skipSpace();
        if (p_ == end_)
            return false;
        qsizetype count = 0;
        if (*p_ != ']') {
            for (;;) {
                skipSpace();
                if (p_ == end_ || !value(depth + 1))
                    return false;
                ++count;
                skipSpace();
                if (p_ == end_)
                    return false;
                if (*p_ == ']')
                    break;
                if (*p_ != ',')
                    return false;
                ++p_;
            }
        }
        ++p_;
        close(index);
        entry(index).container.count = quint32(count);
        return true;
    }

    bool object(int depth)
    {
        const qsizetype index = add(Node::Type::object);
        ++p_;
        skipSpace();
        if (p_ == end_)
            return false;
        quint64 seen = 0; // one bit per name signature: a second hit may be a repeated name
        bool escapedName = false;
        qsizetype count = 0;
        if (*p_ != '}') {
            for (;;) {
                if (p_ == end_ || *p_ != '"')
                    return false;
                const qsizetype key = add(Node::Type::string);
                if (!string(key))
                    return false;
                Entry& name = entry(key);
                // An escaped name is signed by its text, so it meets the same name written plainly.
                if (name.escaped) {
                    const QByteArray text = tree_.text(name).toUtf8();
                    name.signature = tree_detail::signatureOf(text.constData(), text.size());
                } else {
                    name.signature = plainSignature(name);
                }
                const quint64 bit = signatureBit(name.signature);
                if (seen & bit)
                    count -= shadowEarlier(index, key);
                seen |= bit;
                escapedName |= name.escaped;
                ++count;
                skipSpace();
                if (p_ == end_ || *p_ != ':')
                    return false;
                ++p_;
                skipSpace();
                if (p_ == end_ || !value(depth + 1))
                    return false;
                skipSpace();
                if (p_ == end_)
                    return false;
                if (*p_ == '}')
                    break;
                if (*p_ != ',')
                    return false;
                ++p_;
                skipSpace();
            }
        }
        ++p_;
        close(index);
        entry(index).container.count = quint32(count);
        // Kept for look-ups, which rule out a missing name by its bit; an escaped name is compared
        // by its text, so an object holding one rules out nothing.
        entry(index).container.names = escapedName ? ~quint32(0) : foldedBits(seen);
        return true;
    }

    // signatureOf the name's bytes; a short name is read as one word when the input goes on
    // for eight bytes from it (a name is followed by at least its colon and a value).
    quint64 plainSignature(const Entry& name) const
    {
        const qsizetype size = name.end - name.begin;
        const uchar* text = base_ + name.begin;
        if (size > tree_detail::exactSignatureLength || end_ - text < 8)
            return tree_detail::signatureOf(reinterpret_cast<const char*>(text), size);
        const quint64 word = qFromLittleEndian<quint64>(text);
        return size == 8 ? word : word & ((quint64(1) << (8 * size)) - 1);
    }

    // A repeated name keeps its last value, as in Qt's objects: the earlier member with the same
    // name is shadowed. Returns how many were.
    qsizetype shadowEarlier(qsizetype object, qsizetype key)
    {
        const Entry& name = entry(key);
        // The members read so far, each name followed by its finished value.
        for (qsizetype earlier = object + 1; earlier < key; earlier = entry(earlier + 1).after) {
            Entry& other = entry(earlier);
            if (other.shadowed)
                continue;
            const bool same = !name.escaped && !other.escaped
                ? name.end - name.begin == other.end - other.begin
                    && std::memcmp(base_ + name.begin, base_ + other.begin, size_t(name.end - name.begin)) == 0
                : tree_.text(name) == tree_.text(other);
            if (same) {
                other.shadowed = true;
                return 1;
            }
        }
        return 0;
    }

    // Qt's scan: a sign, "0" or digits, a fraction, an exponent; the text read with QByteArray's
    // conversions, and a whole value in the 64-bit range kept as an integer.
    bool number()
    {
        const qsizetype index = add(Node::Type::integer);
        const uchar* start = p_;
        if (p_ != end_ && *p_ == '-')
            ++p_;
        const uchar* digits = p_;
        // Summed while scanned; used only for up to 18 digits, which cannot overflow.
        quint64 sum = 0;
        if (p_ != end_ && *p_ == '0') {
            ++p_;
        } else {
            while (p_ != end_ && isDigit(*p_))
                sum = sum * 10 + (*p_++ - '0');
        }
        const qsizetype wholeDigits = p_ - digits;
        bool plainInteger = true;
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
        Entry& e = entry(index);
        e.end = quint32(offset(p_));
        e.after = quint32(index + 1);
        // Up to 18 digits always fit in 64 bits; longer ones go through the library conversion.
        if (plainInteger && wholeDigits > 0 && wholeDigits <= 18) {
            const qint64 whole = qint64(sum);
            e.integer = start == digits ? whole : -whole;
            return true;
        }
        const QByteArray text = QByteArray::fromRawData(reinterpret_cast<const char*>(start), p_ - start);
        bool ok = false;
        if (plainInteger) {
            const qint64 whole = text.toLongLong(&ok);
            if (ok) {
                e.integer = whole;
                return true;
            }
        }
        const double d = text.toDouble(&ok);
        if (!ok)
            return false;
        // 2^63 is exactly representable; anything at or beyond it does not fit.
        constexpr double limit = 9223372036854775808.0;
        if (std::isfinite(d) && d == std::trunc(d) && d >= -limit && d < limit) {
            e.integer = qint64(d);
        } else {
            e.type = Node::Type::number;
            e.number = d;
        }
        return true;
    }

    // From the opening quote; leaves p_ after the closing one. Validates the text as Qt does
    // (strict UTF-8, four hex digits after "\u"); decoding waits until the text is asked for.
    bool string(qsizetype index)
    {
        ++p_;
        const uchar* start = p_;
        // Eight plain bytes at a time (none a quote, a backslash or above 0x7F), up to the first
        // such byte of the group that holds one; byte by byte only in the last few bytes.
        constexpr quint64 ones = 0x0101010101010101ull;
        constexpr quint64 highs = 0x8080808080808080ull;
        bool stopped = false;
#if defined(__SSE2__)
        // Sixteen at a time where the processor compares them at once: the same stops.
        while (!stopped && end_ - p_ >= 16) {
            const __m128i group = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p_));
            const __m128i marks = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(group, _mm_set1_epi8('"')),
                                                            _mm_cmpeq_epi8(group, _mm_set1_epi8('\\'))),
                                               group);
            if (const int stops = _mm_movemask_epi8(marks)) {
                p_ += std::countr_zero(unsigned(stops));
                stopped = true;
            } else {
                p_ += 16;
            }
        }
#endif
        while (!stopped && end_ - p_ >= 8) {
            const quint64 group = qFromLittleEndian<quint64>(p_);
            const quint64 quotes = group ^ (ones * '"');
            const quint64 slashes = group ^ (ones * '\\');
            // The lowest marked byte is the first stop: a borrow marks only bytes above a true one.
            if (const quint64 stops = (((quotes - ones) & ~quotes) | ((slashes - ones) & ~slashes) | group) & highs) {
                p_ += std::countr_zero(stops) / 8;
                stopped = true;
            } else {
                p_ += 8;
            }
        }
        if (!stopped) {
            while (p_ != end_ && *p_ != '"' && *p_ != '\\' && *p_ < 0x80)
                ++p_;
        }
        bool escaped = false;
        if (p_ != end_ && *p_ != '"') {
            escaped = true;
            while (p_ != end_ && *p_ != '"') {
                if (*p_ == '\\') {
                    if (!escape())
                        return false;
                } else if (*p_ < 0x80) {
                    ++p_;
                } else if (!utf8()) {
                    return false;
                }
            }
        }
        if (p_ == end_)
            return false;
        Entry& e = entry(index);
        e.begin = quint32(offset(start));
        e.end = quint32(offset(p_));
        e.escaped = escaped;
        e.after = quint32(index + 1);
        ++p_;
        // Qt needs something after a string (a value never ends the input unwrapped).
        return true;
    }

    bool escape()
    {
        ++p_;
        if (p_ == end_)
            return false;
        if (*p_++ != 'u')
            return true; // Qt takes any other escaped byte as itself
        if (end_ - p_ < 4)
            return false;
        for (int i = 0; i < 4; ++i, ++p_) {
            const uchar h = *p_;
            if (!isDigit(h) && !(h >= 'a' && h <= 'f') && !(h >= 'A' && h <= 'F'))
                return false;
        }
        return true;
    }

    // One strict UTF-8 sequence: no overlong forms, surrogates or values past U+10FFFF.
    bool utf8()
    {
        const uchar lead = *p_++;
        int continuation;
        char32_t c;
        char32_t least;
        if (lead < 0xC2)
            return false;
        if (lead < 0xE0) {
            continuation = 1, c = lead & 0x1F, least = 0x80;
        } else if (lead < 0xF0) {
            continuation = 2, c = lead & 0x0F, least = 0x800;
        } else if (lead < 0xF5) {
            continuation = 3, c = lead & 0x07, least = 0x10000;
        } else {
            return false;
        }
        if (end_ - p_ < continuation)
            return false;
        for (int i = 0; i < continuation; ++i, ++p_) {
            if ((*p_ & 0xC0) != 0x80)
                return false;
            c = c << 6 | (*p_ & 0x3F);
        }
        return c >= least && !QChar::isSurrogate(c) && c <= 0x10FFFF;
    }

    Tree& tree_;
    const uchar* base_;
    const uchar* p_;
    const uchar* end_;
};

std::optional<Tree> Tree::parse(const QByteArray& utf8)
{
    if (utf8.size() >= qsizetype(std::numeric_limits<quint32>::max()))
        return std::nullopt;
    Tree tree;
    tree.bytes_ = utf8;
    // Roughly one value per dozen bytes of a typical reply, member names counted: room for a
    // denser one too, so that the list is seldom moved while it fills.
    tree.entries_.reserve(size_t(utf8.size() / 8 + 16));
    if (!Parser(tree, tree.bytes_).document())
        return std::nullopt;
    return tree;
}

QString Tree::text(const Entry& entry) const
{
    const char* start = bytes_.constData() + entry.begin;
    const qsizetype size = entry.end - entry.begin;
    if (!entry.escaped) {
        if (size > sharedLength)
            return QString::fromLatin1(start, size);
        // The slot is chosen by the length and a few words of the text (texts that differ only
        // elsewhere take turns in their slot); the whole text is compared.
        quint64 hash = quint64(size);
        if (size >= 8) {
            constexpr quint64 odd = 0x9e3779b97f4a7c15ull;
            hash = hash * odd + qFromUnaligned<quint64>(start);
            hash = hash * odd + qFromUnaligned<quint64>(start + size / 2 - 4);
            hash = hash * odd + qFromUnaligned<quint64>(start + size - 8);
        } else {
            for (qsizetype i = 0; i < size; ++i)
                hash = hash << 8 | uchar(start[i]);
        }
        // Every bit of the words reaches the slot's bits.
        hash = (hash ^ hash >> 33) * 0xff51afd7ed558ccdull;
        hash = (hash ^ hash >> 33) * 0xc4ceb9fe1a85ec53ull;
        hash ^= hash >> 33;
        const size_t at = size_t(hash % shared_.size());
        QString& slot = shared_[at];
        // The slot's text is plain bytes of this input too, so the bytes are compared.
        if (slot.size() == size
            && (sharedAt_[at] == entry.begin || std::memcmp(bytes_.constData() + sharedAt_[at], start, size_t(size)) == 0))
            return slot;
        slot = QString(QLatin1StringView(start, size));
        sharedAt_[at] = entry.begin;
        return slot;
    }
    // Escapes or non-ASCII text, already validated: one buffer, never more units than bytes.
    QString decoded(size, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(decoded.data());
    const uchar* p = reinterpret_cast<const uchar*>(start);
    const uchar* const end = p + size;
    const auto hex = [](uchar h) { return h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10; };
    while (p != end) {
        const uchar c = *p++;
        if (c == '\\') {
            const uchar e = *p++;
            switch (e) {
            case 'b': *out++ = u'\b'; break;
            case 'f': *out++ = u'\f'; break;
            case 'n': *out++ = u'\n'; break;
            case 'r': *out++ = u'\r'; break;
            case 't': *out++ = u'\t'; break;
            case 'u':
                *out++ = char16_t(hex(p[0]) << 12 | hex(p[1]) << 8 | hex(p[2]) << 4 | hex(p[3]));
                p += 4;
                break;
            default: *out++ = e; break;
            }
        } else if (c < 0x80) {
            *out++ = c;
        } else {
            const int continuation = c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
            char32_t code = c & (continuation == 1 ? 0x1F : continuation == 2 ? 0x0F : 0x07);
            for (int i = 0; i < continuation; ++i)
                code = code << 6 | (*p++ & 0x3F);
            if (QChar::requiresSurrogates(code)) {
                *out++ = QChar::highSurrogate(code);
                *out++ = QChar::lowSurrogate(code);
            } else {
                *out++ = char16_t(code);
            }
        }
    }
    decoded.truncate(out - reinterpret_cast<char16_t*>(decoded.data()));
    return decoded;
}

// ---- Node ----

QString Node::toString() const
{
    return tree_->text(tree_->entries_[size_t(index_)]);
}

QList<Node> Node::elements() const
{
    const Tree::Entry& array = tree_->entries_[size_t(index_)];
    QList<Node> out;
    out.reserve(array.container.count);
    for (qsizetype i = index_ + 1; i < array.after; i = tree_->entries_[size_t(i)].after)
        out.append(Node(tree_, i));
    return out;
}

std::optional<Node> Node::member(QLatin1StringView key, qsizetype* hint) const
{
    const auto& entries = tree_->entries_;
    const Tree::Entry& object = entries[size_t(index_)];
    const qsizetype first = index_ + 1;
    const quint64 signature = tree_detail::signatureOf(key.data(), key.size());
    // A name whose bit no member name has is not there: an optional member left out costs no walk.
    if (!(object.container.names & foldedBits(signatureBit(signature))))
        return std::nullopt;
    const auto matches = [&](const Tree::Entry& name) {
        if (name.shadowed)
            return false;
        if (name.escaped)
            return QtPrivate::compareStrings(QStringView(tree_->text(name)), key, Qt::CaseSensitive) == 0;
        return name.signature == signature && name.end - name.begin == key.size()
            && (key.size() <= tree_detail::exactSignatureLength
                || sameLongName(tree_->bytes_.constData() + name.begin, key.data(), key.size()));
    };
    // From where the last name was found to the end, then from the start up to there.
    const qsizetype start = hint && *hint > index_ && *hint < object.after ? *hint : first;
    for (const auto& [from, to] : {std::pair(start, qsizetype(object.after)), std::pair(first, start)}) {
        for (qsizetype at = from; at < to;) {
            const qsizetype next = entries[size_t(at + 1)].after;
            if (matches(entries[size_t(at)])) {
                if (hint)
                    *hint = next;
                return Node(tree_, at + 1);
            }
            at = next;
        }
    }
    return std::nullopt;
}

void Node::members(const QLatin1StringView* keys, const quint64* signatures, const qint16* next, const qint16* first,
                   qsizetype count, std::optional<Node>* found) const
{
    const auto& entries = tree_->entries_;
    const Tree::Entry& object = entries[size_t(index_)];
    // Each name is compared as member() compares it. A name repeated later is shadowed, so a key
    // meets at most one member; a key listed twice is found for both.
    qsizetype left = count;
    for (qsizetype at = index_ + 1; left > 0 && at < object.after; at = entries[size_t(at + 1)].after) {
        const Tree::Entry& name = entries[size_t(at)];
        if (name.shadowed)
            continue;
        if (name.escaped) {
            const QString text = tree_->text(name);
            for (qsizetype i = 0; i < count; ++i) {
                if (QtPrivate::compareStrings(QStringView(text), keys[i], Qt::CaseSensitive) == 0) {
                    found[i] = Node(tree_, at + 1);
                    --left;
                }
            }
            continue;
        }
        const char* text = tree_->bytes_.constData() + name.begin;
        const qsizetype size = name.end - name.begin;
        for (qint16 i = first[tree_detail::signatureSlot(name.signature)]; i >= 0; i = next[i]) {
            if (signatures[i] == name.signature && keys[i].size() == size
                && (size <= tree_detail::exactSignatureLength || sameLongName(text, keys[i].data(), size))) {
                found[i] = Node(tree_, at + 1);
                --left;
            }
        }
    }
}

std::optional<Node> Node::member(QStringView key) const
{
    const auto& entries = tree_->entries_;
    const Tree::Entry& object = entries[size_t(index_)];
    for (qsizetype at = index_ + 1; at < object.after; at = entries[size_t(at + 1)].after) {
        const Tree::Entry& name = entries[size_t(at)];
        if (!name.shadowed && tree_->text(name) == key)
            return Node(tree_, at + 1);
    }
    return std::nullopt;
}

QList<std::pair<QString, Node>> Node::members() const
{
    const auto& entries = tree_->entries_;
    const Tree::Entry& object = entries[size_t(index_)];
    // Plain names (ASCII without escapes) order by their bytes as by their UTF-16 text, so they
    // are sorted where they lie before any text is made of them.
    QVarLengthArray<qsizetype, 32> names;
    bool plain = true;
    for (qsizetype at = index_ + 1; at < object.after; at = entries[size_t(at + 1)].after) {
        const Tree::Entry& name = entries[size_t(at)];
        if (name.shadowed)
            continue;
        names.append(at);
        plain = plain && !name.escaped;
    }
    QList<std::pair<QString, Node>> out;
    out.reserve(names.size());
    if (plain) {
        const char* bytes = tree_->bytes_.constData();
        std::sort(names.begin(), names.end(), [&](qsizetype a, qsizetype b) {
            const Tree::Entry& x = entries[size_t(a)];
            const Tree::Entry& y = entries[size_t(b)];
            return std::lexicographical_compare(bytes + x.begin, bytes + x.end, bytes + y.begin, bytes + y.end,
                                                [](char c, char d) { return uchar(c) < uchar(d); });
        });
        for (const qsizetype at : names)
            out.append({tree_->text(entries[size_t(at)]), Node(tree_, at + 1)});
        return out;
    }
    for (const qsizetype at : names)
        out.append({tree_->text(entries[size_t(at)]), Node(tree_, at + 1)});
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

QJsonValue Node::toJsonValue() const
{
    const Tree::Entry& e = tree_->entries_[size_t(index_)];
    switch (e.type) {
    case Type::null: return QJsonValue(QJsonValue::Null);
    case Type::boolean: return e.integer != 0;
    case Type::integer: return e.integer;
    case Type::number: return e.number; // not whole, or out of range: a double for Qt too
    case Type::string: return toString();
    case Type::array:
    case Type::object: {
        const QJsonDocument document = json::parseDocument(tree_->bytes_.mid(e.begin, e.end - e.begin));
        return e.type == Type::array ? QJsonValue(document.array()) : QJsonValue(document.object());
    }
    }
    return {};
}

// ---- Value ----

bool Value::isNull() const
{
    return node_ ? node_->isNull() : qt_.isNull();
}

bool Value::isObject() const
{
    return node_ ? node_->type() == Node::Type::object : qt_.isObject();
}

bool Value::isArray() const
{
    return node_ ? node_->type() == Node::Type::array : qt_.isArray();
}

} // namespace sorvel::json
