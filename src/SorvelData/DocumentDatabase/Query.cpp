/*
 * Builds queries step by step, checking each step against the ones before it. Every builder method
 * works on a copy, so a query can be shared and extended in different ways, and a refused step
 * leaves it as it was. Filters and orders must come before the cursor, because the cursor's values
 * are matched by position to effectiveOrders(), which depends on both. Code that runs a query
 * relies on these checks and does not repeat them.
 */
#include "SorvelData/DocumentDatabase/Query.h"

#include "SorvelData/DocumentDatabase/DocumentDatabaseError.h"

namespace sorvel {

namespace {

// Equality and "in" are not ranges: they add no implied order and are free of the one-field rule.
bool isRange(Query::Operator op)
{
    return op == Query::Operator::lessThanOrEqual || op == Query::Operator::greaterThanOrEqual;
}

} // namespace

Query Query::where(const FieldPath& field, Operator op, DocumentValue value) const
{
    // A later range filter could change the effective orders under the cursor. Without orders they
    // are just (id); a range on "score" would make them (score, id), and a cursor holding an id
    // would then be compared with scores.
    if (startAfter_)
        throw DocumentDatabaseError::invalidArgument(QStringLiteral("Filters must come before the start-after cursor."));
    if (op == Operator::in) {
        const DocumentValue::Array* candidates = value.asArray();
        // After this check the value of an "in" filter is known to be a non-empty array, which the
        // document id check below depends on when it dereferences asArray().
        if (!candidates || candidates->isEmpty() || candidates->size() > maximumInValues)
            throw DocumentDatabaseError::invalidArgument(
                QStringLiteral("An \"in\" filter needs between 1 and %1 values.").arg(maximumInValues));
    }
    if (field.isDocumentId()) {
        // An id is compared as a full reference, so a plain string, or a document of another
        // collection, is refused here instead of silently matching nothing.
        const auto isOwnDocument = [&](const DocumentValue& candidate) {
            const DocumentPath* path = candidate.asReference();
            return path && path->parent() == collection_;
        };
        const bool valid = op == Operator::in ? std::all_of(value.asArray()->begin(), value.asArray()->end(), isOwnDocument)
                                              : isOwnDocument(value);
        if (!valid)
            throw DocumentDatabaseError::invalidArgument(
                QStringLiteral("A document id filter must name documents of the queried collection."));
    }
    if (isRange(op)) {
        // Looking at the first range filter is enough, since each later one had to be on the same
        // field to be added.
        const Filter* existing = rangeFilter();
        if (existing && existing->field != field)
            throw DocumentDatabaseError::invalidArgument(QStringLiteral("Range filters must all be on one field."));
        // The same rule is checked in orderBy() for the case where the range filter comes first,
        // so the order of the two calls does not matter.
        if (!orders_.isEmpty() && orders_.first().field != field)
            throw DocumentDatabaseError::invalidArgument(
                QStringLiteral("A range filter's field must be the first field the query is ordered by."));
    }
    Query copy = *this;
    copy.filters_.append(Filter{field, op, std::move(value)});
    return copy;
}

// Turns plain ids into references and leaves the other checks to where(), which also enforces the
// 1 to 10 limit for "in".
Query Query::whereDocumentId(Operator op, const QStringList& ids) const
{
    if (op != Operator::equal && op != Operator::in)
        throw DocumentDatabaseError::invalidArgument(QStringLiteral("Document ids are filtered with equal or in."));
    DocumentValue::Array references;
    references.reserve(ids.size());
    for (const QString& id : ids)
        references.append(DocumentValue::reference(collection_.document(id)));
    if (op == Operator::equal) {
        // Covers an empty list as well, so first() below has an element to return.
        if (references.size() != 1)
            throw DocumentDatabaseError::invalidArgument(QStringLiteral("An equal filter takes one document id."));
        return where(FieldPath::documentId(), op, references.first());
    }
    return where(FieldPath::documentId(), op, DocumentValue::array(std::move(references)));
}

Query Query::orderBy(const FieldPath& field, Direction direction) const
{
    if (startAfter_)
        throw DocumentDatabaseError::invalidArgument(QStringLiteral("Orders must come before the start-after cursor."));
    // Only the first order is bound to the range field; later ones may be on any field.
    if (orders_.isEmpty()) {
        if (const Filter* range = rangeFilter(); range && range->field != field)
            throw DocumentDatabaseError::invalidArgument(
                QStringLiteral("A range filter's field must be the first field the query is ordered by."));
    }
    Query copy = *this;
    copy.orders_.append(Order{field, direction});
    return copy;
}

Query Query::limit(int count) const
{
    if (count < 1)
        throw DocumentDatabaseError::invalidArgument(QStringLiteral("A query limit must be at least 1."));
    Query copy = *this;
    copy.limit_ = count;
    return copy;
}

// Fewer values than effective orders are allowed. With orders (score, id), [10] starts after all
// documents with score 10, while [10, reference] starts after one position among them.
Query Query::startAfter(DocumentValue::Array values) const
{
    if (values.isEmpty() || values.size() > effectiveOrders().size())
        throw DocumentDatabaseError::invalidArgument(
            QStringLiteral("A cursor needs one value for each ordered field, at most."));
    Query copy = *this;
    copy.startAfter_ = std::move(values);
    return copy;
}

Query Query::startAfter(const DocumentSnapshot& document) const
{
    if (!document.exists() || document.path.parent() != collection_)
        throw DocumentDatabaseError::invalidArgument(
            QStringLiteral("A cursor document must be an existing document of the queried collection."));
    DocumentValue::Array values;
    // Gives a value for every effective order, the id included, so the position is exactly this
    // document and others that share its field values are not skipped with it.
    for (const Order& order : effectiveOrders()) {
        if (order.field.isDocumentId()) {
            values.append(DocumentValue::reference(document.path));
            continue;
        }
        const DocumentValue* value = document.field(order.field);
        // A document without this field could not appear in the ordered results, so it marks no
        // position in them.
        if (!value)
            throw DocumentDatabaseError::invalidArgument(
                QStringLiteral("The cursor document has no value for an ordered field."));
        values.append(*value);
    }
    return startAfter(std::move(values));
}

// Without orders, a range on "score" gives (score ascending, id ascending). Ordering by score
// descending gives (score descending, id descending). With neither, the id alone is used,
// ascending. An explicit order on the id is kept where it stands and no second one is added.
QList<Query::Order> Query::effectiveOrders() const
{
    QList<Order> orders = orders_;
    if (orders.isEmpty()) {
        if (const Filter* range = rangeFilter())
            orders.append(Order{range->field, Direction::ascending});
    }
    const bool hasDocumentId = std::any_of(orders.begin(), orders.end(), [](const Order& o) { return o.field.isDocumentId(); });
    if (!hasDocumentId)
        orders.append(Order{FieldPath::documentId(), orders.isEmpty() ? Direction::ascending : orders.last().direction});
    return orders;
}

// Null when there is no range filter. The pointer goes into filters_, so it holds only while this
// query lives and its filters are unchanged.
const Query::Filter* Query::rangeFilter() const
{
    for (const Filter& filter : filters_) {
        if (isRange(filter.op))
            return &filter;
    }
    return nullptr;
}

} // namespace sorvel
