#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonValue>
#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringView>
#include <array>
#include <optional>
#include <utility>
#include <vector>

// JSON bytes read once into a flat list of nodes, for records decoded straight from bytes: no Qt
// document is built, members are found without Qt's per-key string comparisons, and repeated short
// strings are shared. It takes exactly the bytes Qt's parser takes and gives the same values (whole
// numbers as integers where Qt keeps them so, a repeated key's last value); bytes it does not take
// (anything doubtful) are left to Qt's parser, which then decides.
namespace sorvel::json {

// A UTF-8 byte order mark that JSON text begins with, as an editor may leave: its length in
// bytes (3), or 0 when there is none. Every JSON reader drops it as Qt's parser does; one anywhere
// else (after white space, inside a value) is still an error.
inline qsizetype byteOrderMarkLength(QByteArrayView utf8) { return utf8.startsWith("\xEF\xBB\xBF") ? 3 : 0; }

class Tree;

namespace tree_detail {

inline constexpr qsizetype exactSignatureLength = 8;


// A member name's signature, of its text as UTF-8: up to eight bytes, the bytes themselves (so
// that names of one length with one signature are the same name); a longer name's length and
// three of its bytes, to rule names out fast.
constexpr quint64 signatureOf(const char* text, qsizetype size)
{
    if (size <= exactSignatureLength) {
        quint64 signature = 0;
        for (qsizetype i = 0; i < size; ++i)
            signature |= quint64(uchar(text[i])) << (8 * i);
        return signature;
    }
    return quint64(size) | quint64(uchar(text[0])) << 24 | quint64(uchar(text[size - 1])) << 32
        | quint64(uchar(text[size / 2])) << 40;
}

// Which of 64 slots a signature falls in.
constexpr int signatureSlot(quint64 signature)
{
    return int((signature * 0x9e3779b97f4a7c15ull) >> 58);
}

} // namespace tree_detail

// Names read together from one object (Node::members), indexed while compiling: their
// signatures and, per signature slot, the first name in it, each name chained to the next in
// the same slot (-1 ends a chain).
template <size_t N>
struct MemberNames {
    static_assert(N < 32767);
    std::array<QLatin1StringView, N> keys{};
    std::array<quint64, N> signatures{};
    std::array<qint16, N> next{};
    std::array<qint16, 64> first{};

    constexpr MemberNames() = default;
    constexpr explicit MemberNames(const std::array<QLatin1StringView, N>& names) : keys(names)
    {
        first.fill(-1);
        for (size_t i = N; i-- > 0;) {
            signatures[i] = tree_detail::signatureOf(keys[i].data(), keys[i].size());
            const int slot = tree_detail::signatureSlot(signatures[i]);
            next[i] = first[size_t(slot)];
            first[size_t(slot)] = qint16(i);
        }
    }
};

// One value inside a Tree. Cheap to copy; valid while its tree lives.
class Node {
public:
    enum class Type : quint8 { null, boolean, integer, number, string, array, object };

    Type type() const;
    bool isNull() const { return type() == Type::null; }
    bool isNumber() const { return type() == Type::integer || type() == Type::number; }

    bool toBool() const;
    // Integer nodes; a number node's value converted.
    qint64 toInteger() const;
    double toDouble() const;
    // The text of a string node, shared with equal short strings of the tree.
    QString toString() const;

    // Elements of an array, members of an object (a repeated key counted once).
    qsizetype size() const;
    // The elements of an array in order.
    QList<Node> elements() const;
    // The same, each handed to `fn` with its index, without a list made of them.
    template <class Fn>
    void eachElement(Fn&& fn) const;
    // An object's member, its last value when the key repeats; `hint` (per object, starting at 0)
    // remembers where the last one was found, since members are mostly asked for in one order.
    std::optional<Node> member(QLatin1StringView key, qsizetype* hint = nullptr) const;
    std::optional<Node> member(QStringView key) const;
    // Several members in one walk over the object, for a record that reads many of them:
    // `found[i]` becomes what member(names.keys[i]) gives, and stays as it is for a missing one.
    template <size_t N>
    void members(const MemberNames<N>& names, std::optional<Node>* found) const
    {
        members(names.keys.data(), names.signatures.data(), names.next.data(), names.first.data(), qsizetype(N), found);
    }
    // An object's members ordered by key as a QJsonObject orders them, a repeated key's last value.
    QList<std::pair<QString, Node>> members() const;

    // The value as Qt's parser gives it for the same text.
    QJsonValue toJsonValue() const;

    // The same value of the same tree.
    bool operator==(const Node&) const = default;

private:
    friend class Tree;
    Node(const Tree* tree, qsizetype index) : tree_(tree), index_(index) {}
    void members(const QLatin1StringView* keys, const quint64* signatures, const qint16* next, const qint16* first,
                 qsizetype count, std::optional<Node>* found) const;

    const Tree* tree_;
    qsizetype index_;
};

// The parsed bytes. Read by one thread at a time (strings are shared through a cache).
class Tree {
public:
    // Nothing when the bytes are not exactly one JSON value this reader takes; Qt's parser is then
    // the judge (fragments count, as for json::parse).
    static std::optional<Tree> parse(const QByteArray& utf8);

    Node root() const { return Node(this, 0); }

private:
    friend class Node;
    // 24 bytes, so that a large reply's tree stays small beside its text: offsets and indices
    // are 32-bit (longer input is left to Qt's parser).
    struct Entry {
        Node::Type type = Node::Type::null;
        bool escaped = false;   // a string holding escapes or non-ASCII bytes
        bool shadowed = false;  // an object member whose key repeats later
        quint32 begin = 0;      // the value's text (a string's without its quotes)
        quint32 end = 0;
        quint32 after = 0;      // the entry after the value and everything inside it
        union {
            qint64 integer = 0;
            double number;
            quint64 signature;  // of a member name's text as UTF-8, to rule out names fast
            struct {
                quint32 count;  // elements or members
                quint32 names;  // an object's: one bit per member name's signature slot, modulo 32
            } container;
        };
    };
    static_assert(sizeof(Entry) == 24);
    class Parser;

    QString text(const Entry& entry) const;

    QByteArray bytes_;
    std::vector<Entry> entries_;
    // Short plain strings seen before, shared instead of copied.
    mutable std::array<QString, 256> shared_;
    // Where each shared string's text begins in bytes_.
    mutable std::array<quint32, 256> sharedAt_{};
};

// Read for every member decoded, so kept where calls to them inline.
inline Node::Type Node::type() const
{
    return tree_->entries_[size_t(index_)].type;
}

inline bool Node::toBool() const
{
    return tree_->entries_[size_t(index_)].integer != 0;
}

inline qint64 Node::toInteger() const
{
    const Tree::Entry& e = tree_->entries_[size_t(index_)];
    return e.type == Type::number ? qint64(e.number) : e.integer;
}

inline double Node::toDouble() const
{
    const Tree::Entry& e = tree_->entries_[size_t(index_)];
    return e.type == Type::number ? e.number : double(e.integer);
}

inline qsizetype Node::size() const
{
    const Tree::Entry& e = tree_->entries_[size_t(index_)];
    return e.type == Type::array || e.type == Type::object ? qsizetype(e.container.count) : 0;
}

template <class Fn>
void Node::eachElement(Fn&& fn) const
{
    const auto& entries = tree_->entries_;
    const qsizetype after = entries[size_t(index_)].after;
    qsizetype i = 0;
    for (qsizetype at = index_ + 1; at < after; at = entries[size_t(at)].after)
        fn(Node(tree_, at), i++);
}

// A value to decode: Qt's, or a node of a Tree. Records that read both take it in fromJson.
class Value {
public:
    Value(const QJsonValue& value) : qt_(value) {}
    Value(const Node& node) : node_(node) {}

    const Node* node() const { return node_ ? &*node_ : nullptr; }
    // Qt's value itself, or what Qt's parser gives for the node's text.
    QJsonValue toJsonValue() const { return node_ ? node_->toJsonValue() : qt_; }

    bool isNull() const;
    bool isObject() const;
    bool isArray() const;

private:
    QJsonValue qt_;
    std::optional<Node> node_;
};

} // namespace sorvel::json
