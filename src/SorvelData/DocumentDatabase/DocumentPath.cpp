/*
 * Builds and checks the paths of collections, documents and fields, and supplies the string order
 * they sort by. Collection and document paths grow from each other one checked id at a time, so
 * the segment count alternates between odd and even. The private constructors check nothing; the
 * public ways in do so before they call them. Field paths are separate: they are lists of
 * non-empty names, quoted only when turned into text.
 */
#include "SorvelData/DocumentDatabase/DocumentPath.h"

#include "SorvelData/DocumentDatabase/DocumentDatabaseError.h"

#include <QHash>

namespace sorvel {

namespace {

// Returns the same reference it was given, so the check can sit inside an initialiser or an
// append.
const QString& checkedId(const QString& id, const char* kind)
{
    if (!DocumentPath::isValidId(id))
        throw DocumentDatabaseError::invalidId(QString::fromLatin1(kind));
    return id;
}

QString logged(const QStringList& segments)
{
    QString text;
    for (const QString& segment : segments)
        text += u'/' + segment;
    return text;
}

// ASCII only, with no digit in first place: "a1" is simple, "1a" and "é" are not and get quoted by
// canonicalString.
bool isSimpleName(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
        const bool digit = c >= u'0' && c <= u'9';
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

} // namespace

CollectionPath::CollectionPath(const QString& collectionId) : segments_{checkedId(collectionId, "collection")} {}

DocumentPath CollectionPath::document(const QString& documentId) const
{
    QStringList segments = segments_;
    segments.append(checkedId(documentId, "document"));
    return DocumentPath(std::move(segments));
}

std::optional<DocumentPath> CollectionPath::parent() const
{
    // A single segment is a top-level collection. With three, such as users/u1/notes, the first
    // two form the parent document.
    if (segments_.size() < 2)
        return std::nullopt;
    return DocumentPath(segments_.first(segments_.size() - 1));
}

QString CollectionPath::loggedPath() const { return logged(segments_); }

CollectionPath DocumentPath::collection(const QString& collectionId) const
{
    QStringList segments = segments_;
    segments.append(checkedId(collectionId, "collection"));
    return CollectionPath(std::move(segments));
}

// A document path has at least two segments, so dropping the last one leaves a collection path
// that is not empty.
CollectionPath DocumentPath::parent() const { return CollectionPath(segments_.first(segments_.size() - 1)); }

QString DocumentPath::loggedPath() const { return logged(segments_); }

std::optional<DocumentPath> DocumentPath::fromSegments(const QStringList& segments)
{
    // An odd count would name a collection, and an empty list would leave id() without a last
    // segment to return.
    if (segments.isEmpty() || segments.size() % 2 != 0)
        return std::nullopt;
    for (const QString& segment : segments) {
        if (!isValidId(segment))
            return std::nullopt;
    }
    return DocumentPath(segments);
}

bool DocumentPath::operator<(const DocumentPath& other) const
{
    const qsizetype common = std::min(segments_.size(), other.segments_.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (const int order = compareCodePoints(segments_.at(i), other.segments_.at(i)); order != 0)
            return order < 0;
    }
    // When one path begins with the other, the shorter comes first: users/u1 sorts before
    // users/u1/notes/n1.
    return segments_.size() < other.segments_.size();
}

bool DocumentPath::isValidId(const QString& id)
{
    return !id.isEmpty() && id != QLatin1String(".") && id != QLatin1String("..") && !id.contains(u'/');
}

// Hashes the same segments that equality compares, as QHash needs for its keys.
size_t qHash(const DocumentPath& path, size_t seed) { return qHashRange(path.segments().begin(), path.segments().end(), seed); }

// Code that takes names().first() or names().last() without a check, such as setFieldValue, relies
// on the list never being empty.
FieldPath::FieldPath(QStringList names) : names_(std::move(names))
{
    if (names_.isEmpty())
        throw DocumentDatabaseError::invalidArgument(QStringLiteral("A field path must name a field."));
    for (const QString& name : names_) {
        if (name.isEmpty())
            throw DocumentDatabaseError::invalidArgument(QStringLiteral("A field path must not have an empty name."));
    }
}

// Every dot separates, so a name that itself contains a dot needs the list constructor. "a..b" and
// an empty text both yield an empty name and throw.
FieldPath FieldPath::fromDotted(const QString& dotted) { return FieldPath(dotted.split(u'.')); }

FieldPath FieldPath::documentId() { return FieldPath(QStringList{QStringLiteral("__name__")}); }

bool FieldPath::isDocumentId() const { return names_.size() == 1 && names_.first() == QLatin1String("__name__"); }

bool FieldPath::isPrefixOf(const FieldPath& other) const
{
    // The size test must come first: std::equal is given no end for the other list and would read
    // past it.
    return names_.size() <= other.names_.size() && std::equal(names_.begin(), names_.end(), other.names_.begin());
}

// The names "a.b" and "c" become `a.b`.c, so a dot inside a name stays distinct from a separator.
QString FieldPath::canonicalString() const
{
    QStringList parts;
    parts.reserve(names_.size());
    for (const QString& name : names_) {
        if (isSimpleName(name)) {
            parts.append(name);
            continue;
        }
        QString quoted;
        quoted.reserve(name.size() + 2);
        quoted += u'`';
        for (const QChar c : name) {
            if (c == u'`' || c == u'\\')
                quoted += u'\\';
            quoted += c;
        }
        quoted += u'`';
        parts.append(quoted);
    }
    return parts.join(u'.');
}

int compareCodePoints(QStringView a, QStringView b)
{
    // UTF-16 order differs from code point order only where a surrogate meets U+E000..U+FFFF.
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t x = a.at(i).unicode();
        const char16_t y = b.at(i).unicode();
        if (x == y)
            continue;
        const bool xSurrogate = QChar::isSurrogate(x);
        const bool ySurrogate = QChar::isSurrogate(y);
        // A surrogate belongs to a code point of U+10000 or above, so it sorts after any other
        // unit. U+1F600 starts with 0xD83D, which is below 0xFF5E as a number, yet it must come
        // after U+FF5E.
        if (xSurrogate != ySurrogate)
            return xSurrogate ? 1 : -1;
        return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace sorvel
