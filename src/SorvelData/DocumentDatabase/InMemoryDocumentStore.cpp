/*
 * Keeps documents in a map by path and answers reads, queries and write batches from it. Queries
 * scan the whole map: they filter documents, collect their order values, sort, then cut by cursor
 * and limit. Batches run against a working copy that is merged into the map once no write has
 * thrown, and they stamp what they wrote with one new version. Filters, sorting, cursors and array
 * unions share compareDocumentValues(), so they agree on which values are equal. Several steps
 * lean on checks made while the Query was built.
 */
#include "SorvelData/DocumentDatabase/InMemoryDocumentStore.h"

#include "SorvelData/DocumentDatabase/DocumentDatabaseError.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sorvel {

namespace {

// False for a value that is not a double, so integers and strings pass through the range check
// unharmed.
bool isNaN(const DocumentValue& value)
{
    const double* number = value.asDouble();
    return number && std::isnan(*number);
}

bool isEqual(const DocumentValue& a, const DocumentValue& b) { return compareDocumentValues(a, b) == 0; }

// The document id is not a stored field, so it is answered as a reference to the document's path,
// the same form that Query::whereDocumentId() and the cursor use. A missing field gives nullopt,
// which drops the document both from filters and from ordered results.
std::optional<DocumentValue> orderValue(const DocumentSnapshot& document, const FieldPath& field)
{
    if (field.isDocumentId())
        return DocumentValue::reference(document.path);
    const DocumentValue* value = document.field(field);
    return value ? std::optional<DocumentValue>(*value) : std::nullopt;
}

bool matches(const DocumentSnapshot& document, const Query::Filter& filter)
{
    const std::optional<DocumentValue> value = orderValue(document, filter.field);
    // A missing field matches no filter, not even an equality.
    if (!value)
        return false;
    switch (filter.op) {
    case Query::Operator::equal: return isEqual(*value, filter.value);
    case Query::Operator::in: {
        // The dereference relies on Query::where(), which refuses an "in" filter whose value is
        // not an array of 1 to 10 elements.
        const DocumentValue::Array& candidates = *filter.value.asArray();
        return std::any_of(candidates.begin(), candidates.end(), [&](const DocumentValue& c) { return isEqual(*value, c); });
    }
    case Query::Operator::lessThanOrEqual:
    case Query::Operator::greaterThanOrEqual: {
        // A range filter only sees values of its own type, and NaN is in no range.
        if (!haveSameTypeOrder(*value, filter.value) || isNaN(*value) || isNaN(filter.value))
            return false;
        const auto order = compareDocumentValues(*value, filter.value);
        return filter.op == Query::Operator::lessThanOrEqual ? order <= 0 : order >= 0;
    }
    }
    return false;
}

// Addition that stops at the limits of qint64 instead of wrapping: the maximum plus 1 stays the
// maximum. Overflow needs two operands of the same sign, so the sign of b alone tells which limit
// was passed.
qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

// The value must be an integer or a double; with any other type the last line would dereference
// null.
double asNumber(const DocumentValue& value)
{
    if (const qint64* integer = value.asInteger())
        return double(*integer);
    return *value.asDouble();
}

// Computes the new value of one transformed field. `current` is null when the field has no value
// yet, and commitTime is passed in so that all server timestamps of one apply() are equal.
DocumentValue transformed(const FieldTransform& transform, const DocumentValue* current, DocumentTimestamp commitTime)
{
    switch (transform.kind) {
    case FieldTransform::Kind::serverTimestamp: return DocumentValue::timestamp(commitTime);
    case FieldTransform::Kind::arrayUnion: {
        // A missing or non-array value counts as an empty array. Elements are compared with the
        // result built so far, so repeats within the operand are dropped too: [1] with operand [2,
        // 2, 1] gives [1, 2].
        DocumentValue::Array result = current && current->asArray() ? *current->asArray() : DocumentValue::Array();
        for (const DocumentValue& element : *transform.operand.asArray()) {
            if (std::none_of(result.begin(), result.end(), [&](const DocumentValue& e) { return isEqual(e, element); }))
                result.append(element);
        }
        return DocumentValue::array(std::move(result));
    }
    case FieldTransform::Kind::increment: {
        const bool currentIsNumber = current && (current->asInteger() || current->asDouble());
        // With no number to add to, the operand becomes the value: incrementing a missing field or
        // a string by 5 stores 5.
        if (!currentIsNumber)
            return transform.operand;
        // Two integers stay an integer and saturate. If either is a double the sum is a double, so
        // 2 plus 0.5 gives 2.5.
        if (current->asInteger() && transform.operand.asInteger())
            return DocumentValue::integer(saturatingAdd(*current->asInteger(), *transform.operand.asInteger()));
        return DocumentValue::number(asNumber(*current) + asNumber(transform.operand));
    }
    }
    return {};
}

} // namespace

// A null `stored` gives a snapshot that carries just the path, with no fields or times set.
DocumentSnapshot InMemoryDocumentStore::makeSnapshot(const DocumentPath& path, const Stored* stored)
{
    DocumentSnapshot snapshot(path);
    if (stored) {
        snapshot.fields = stored->fields;
        snapshot.createTime = stored->createTime;
        snapshot.updateTime = stored->updateTime;
    }
    return snapshot;
}

DocumentSnapshot InMemoryDocumentStore::snapshot(const DocumentPath& path) const
{
    const auto found = documents_.find(path);
    return makeSnapshot(path, found == documents_.end() ? nullptr : &found->second);
}

// Looks among the live documents first and then among the deleted ones. apply() keeps a path out
// of deletedVersions_ while it is stored, so the two maps never disagree about it.
quint64 InMemoryDocumentStore::version(const DocumentPath& path) const
{
    if (const auto found = documents_.find(path); found != documents_.end())
        return found->second.version;
    const auto deleted = deletedVersions_.find(path);
    return deleted == deletedVersions_.end() ? 0 : deleted->second;
}

QList<DocumentSnapshot> InMemoryDocumentStore::run(const Query& query) const
{
    const QList<Query::Order> orders = query.effectiveOrders();
    struct Candidate {
        DocumentSnapshot document;
        DocumentValue::Array orderValues;
    };
    std::vector<Candidate> candidates;
    const QStringList& collection = query.collection().segments();
    for (const auto& [path, stored] : documents_) {
        const QStringList& segments = path.segments();
        // Takes direct children only, which have exactly one segment more than the collection. For
        // the collection "users", "users/a" passes, while "users/a/posts/p" has four segments
        // instead of two and is skipped.
        if (segments.size() != collection.size() + 1 || !std::equal(collection.begin(), collection.end(), segments.begin()))
            continue;
        DocumentSnapshot document = makeSnapshot(path, &stored);
        // Filters are joined by AND; a query without filters lets every document of the collection
        // through.
        if (!std::all_of(query.filters().begin(), query.filters().end(),
                         [&](const Query::Filter& filter) { return matches(document, filter); }))
            continue;
        // A document without a value for an ordered field is not in an ordered query's results.
        Candidate candidate{std::move(document), {}};
        bool complete = true;
        for (const Query::Order& order : orders) {
            std::optional<DocumentValue> value = orderValue(candidate.document, order.field);
            if (!value) {
                complete = false;
                break;
            }
            candidate.orderValues.append(std::move(*value));
        }
        if (complete)
            candidates.push_back(std::move(candidate));
    }

    // Compares the first `count` order values, each in its direction.
    const auto compareOrderValues = [&](const DocumentValue::Array& a, const DocumentValue::Array& b, qsizetype count) {
        for (qsizetype i = 0; i < count; ++i) {
            const auto order = compareDocumentValues(a.at(i), b.at(i));
            // Swapping the operands turns less into greater, which reverses the order for a
            // descending field.
            if (order != 0)
                return orders.at(i).direction == Query::Direction::ascending ? order : 0 <=> order;
        }
        return std::strong_ordering::equal;
    };
    // The effective orders include the document id, so two different documents do not tie and the
    // result order is fixed even though std::sort is not stable.
    std::sort(candidates.begin(), candidates.end(), [&](const Candidate& a, const Candidate& b) {
        return compareOrderValues(a.orderValues, b.orderValues, orders.size()) < 0;
    });

    QList<DocumentSnapshot> results;
    for (Candidate& candidate : candidates) {
        // Skips everything at or before the cursor. With orders (score, id) and the cursor [10],
        // all documents with score 10 compare equal on that prefix and are skipped, whatever their
        // id. This comes before the limit check, so skipped documents do not use up the limit.
        if (const auto& cursor = query.startAfterValues();
            cursor && compareOrderValues(candidate.orderValues, *cursor, cursor->size()) <= 0)
            continue;
        if (query.limitCount() && results.size() >= *query.limitCount())
            break;
        results.append(std::move(candidate.document));
    }
    return results;
}

QList<DocumentPath> InMemoryDocumentStore::apply(const QList<DocumentWrite>& writes, DocumentTimestamp commitTime)
{
    // Writes go to a working copy, which replaces the stored documents only when all succeeded.
    std::map<DocumentPath, std::optional<Stored>> working;
    // Loads a document into the working copy on first use and returns the same entry afterwards,
    // so a later write in the batch sees what earlier ones did. An empty optional means that the
    // document does not exist at that point.
    const auto current = [&](const DocumentPath& path) -> std::optional<Stored>& {
        auto found = working.find(path);
        if (found == working.end()) {
            const auto stored = documents_.find(path);
            found = working.emplace(path, stored == documents_.end() ? std::nullopt : std::optional<Stored>(stored->second)).first;
        }
        return found->second;
    };
    // One version serves the whole batch. If lastVersion_ is 7, every document written here gets
    // 8, and a throw below leaves lastVersion_ at 7.
    const quint64 version = lastVersion_ + 1;

    for (const DocumentWrite& write : writes) {
        std::optional<Stored>& document = current(write.path);
        // Preconditions look at the working copy, so a batch may delete a document and then create
        // it again with mustExist set to false.
        if (write.mustExist && *write.mustExist && !document)
            throw DocumentDatabaseError(DocumentDatabaseError::Code::notFound,
                                        QStringLiteral("No document to update: %1").arg(write.path.loggedPath()));
        if (write.mustExist && !*write.mustExist && document)
            throw DocumentDatabaseError(DocumentDatabaseError::Code::alreadyExists,
                                        QStringLiteral("Document already exists: %1").arg(write.path.loggedPath()));
        if (write.kind == DocumentWrite::Kind::delete_) {
            document.reset();
            continue;
        }
        Stored next;
        // An existing document keeps its createTime, even when its fields are replaced as a whole.
        if (document)
            next = *document;
        else
            next.createTime = commitTime;
        // Without a mask the write's fields replace all old ones. With a mask only the named
        // fields change, and a named field without a value is removed: mask [a, b] with fields {a:
        // 1, c: 3} sets a, removes b and ignores c.
        if (!write.mask) {
            next.fields = write.fields;
        } else {
            for (const FieldPath& field : *write.mask) {
                if (const DocumentValue* value = fieldValue(write.fields, field))
                    setFieldValue(next.fields, field, *value);
                else
                    removeFieldValue(next.fields, field);
            }
        }
        // Transforms run after the plain fields and one after another, so an increment adds to a
        // value set by this same write or by an earlier transform.
        for (const FieldTransform& transform : write.transforms)
            setFieldValue(next.fields, transform.field, transformed(transform, fieldValue(next.fields, transform.field), commitTime));
        next.updateTime = commitTime;
        next.version = version;
        document = std::move(next);
    }

    QList<DocumentPath> written;
    written.reserve(qsizetype(working.size()));
    // No precondition is left to fail from here on. The map holds each path once and in path
    // order, so the returned list has no repeats however often the batch wrote a document.
    for (auto& [path, document] : working) {
        if (document) {
            documents_.insert_or_assign(path, std::move(*document));
            deletedVersions_.erase(path);
        } else if (documents_.erase(path) > 0) {
            deletedVersions_.insert_or_assign(path, version);
        }
        written.append(path);
    }
    lastVersion_ = version;
    return written;
}

} // namespace sorvel
