#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace sorvel {

class DocumentPath;

// A collection below the database root or below a document: alternating collection and document
// ids, odd in number. Ids are taken as they are, never rewritten: an id that is empty, "." or
// "..", or holds "/", is refused with an invalid-argument DocumentDatabaseError, so it can never
// reach a request path.
class CollectionPath {
public:
    // A top-level collection.
    explicit CollectionPath(const QString& collectionId);

    DocumentPath document(const QString& documentId) const;
    // The document this collection lies under; nothing for a top-level collection.
    std::optional<DocumentPath> parent() const;
    const QString& id() const { return segments_.last(); }
    const QStringList& segments() const { return segments_; }
    // "/" before every segment: "/userFlashcardSets/u1/flashcardSets".
    QString loggedPath() const;

    bool operator==(const CollectionPath&) const = default;

private:
    friend class DocumentPath;
    explicit CollectionPath(QStringList segments) : segments_(std::move(segments)) {}
    QStringList segments_;
};

// A document: an even number of alternating collection and document ids.
class DocumentPath {
public:
    CollectionPath collection(const QString& collectionId) const;
    CollectionPath parent() const;
    const QString& id() const { return segments_.last(); }
    const QStringList& segments() const { return segments_; }
    QString loggedPath() const;

    // Checked segments (wire names, stored references); nothing when they do not form a document
    // path of valid ids.
    static std::optional<DocumentPath> fromSegments(const QStringList& segments);

    // Ids compared one by one, in code point order, so a collection's documents sort together.
    bool operator<(const DocumentPath& other) const;
    bool operator==(const DocumentPath&) const = default;

    static bool isValidId(const QString& id);

private:
    friend class CollectionPath;
    explicit DocumentPath(QStringList segments) : segments_(std::move(segments)) {}
    QStringList segments_;
};

size_t qHash(const DocumentPath& path, size_t seed = 0);

// A field inside a document: one name per level of nested maps. Names may hold any character;
// the wire form quotes those that are not plain identifiers.
class FieldPath {
public:
    // Every name non-empty; an empty list or name is an invalid-argument DocumentDatabaseError.
    explicit FieldPath(QStringList names);
    // Names separated by dots: "cardsManifest.reviewSummaryV1.needsRecompute".
    static FieldPath fromDotted(const QString& dotted);
    // The document's own id, for filters and ordering.
    static FieldPath documentId();

    bool isDocumentId() const;
    const QStringList& names() const { return names_; }
    // True when this path is the other or lies above it.
    bool isPrefixOf(const FieldPath& other) const;
    // The protocol's text: names joined by dots, a name that is not [A-Za-z_][A-Za-z_0-9]* in
    // backticks with "`" and "\" escaped.
    QString canonicalString() const;

    bool operator==(const FieldPath&) const = default;
    bool operator<(const FieldPath& other) const { return names_ < other.names_; }

private:
    QStringList names_;
};

// Text comparison by Unicode code point (the database's string order, the order of UTF-8 bytes).
int compareCodePoints(QStringView a, QStringView b);

} // namespace sorvel
