#pragma once

#include "SorvelData/DocumentDatabase/DocumentSnapshot.h"

#include <QList>
#include <optional>

namespace sorvel {

// A one-collection query: filters joined by AND, ordering, a start-after cursor and a limit.
// Building refuses what the database would refuse (an "in" list of more than ten values, range
// filters on two fields, an order that does not start with the range field), so every
// implementation fails the same way before anything is sent.
class Query {
public:
    enum class Operator { equal, lessThanOrEqual, greaterThanOrEqual, in };
    enum class Direction { ascending, descending };

    struct Filter {
        FieldPath field;
        Operator op;
        DocumentValue value; // an array of the candidates for `in`
        bool operator==(const Filter&) const = default;
    };
    struct Order {
        FieldPath field;
        Direction direction;
        bool operator==(const Order&) const = default;
    };

    static constexpr int maximumInValues = 10;

    explicit Query(CollectionPath collection) : collection_(std::move(collection)) {}

    Query where(const FieldPath& field, Operator op, DocumentValue value) const;
    Query where(const QString& dottedField, Operator op, DocumentValue value) const
    {
        return where(FieldPath::fromDotted(dottedField), op, std::move(value));
    }
    // Documents of this collection whose id equals `ids[0]` (equal) or is one of `ids` (in).
    Query whereDocumentId(Operator op, const QStringList& ids) const;
    Query orderBy(const FieldPath& field, Direction direction = Direction::ascending) const;
    Query orderBy(const QString& dottedField, Direction direction = Direction::ascending) const
    {
        return orderBy(FieldPath::fromDotted(dottedField), direction);
    }
    // At least 1.
    Query limit(int count) const;
    // Starts after the position with these values of the effective orders, in turn.
    Query startAfter(DocumentValue::Array values) const;
    // Starts after this document (its values of the effective orders and its id).
    Query startAfter(const DocumentSnapshot& document) const;

    const CollectionPath& collection() const { return collection_; }
    const QList<Filter>& filters() const { return filters_; }
    const QList<Order>& explicitOrders() const { return orders_; }
    std::optional<int> limitCount() const { return limit_; }
    const std::optional<DocumentValue::Array>& startAfterValues() const { return startAfter_; }

    // The order the database returns documents in: the given orders (the range field first when
    // none was given), then the document id in the direction of the last one.
    QList<Order> effectiveOrders() const;

    bool operator==(const Query&) const = default;

private:
    const Filter* rangeFilter() const;

    CollectionPath collection_;
    QList<Filter> filters_;
    QList<Order> orders_;
    std::optional<int> limit_;
    std::optional<DocumentValue::Array> startAfter_;
};

} // namespace sorvel
