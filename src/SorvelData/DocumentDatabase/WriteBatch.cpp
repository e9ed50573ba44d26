/*
 * Builds the list of document writes a batch holds until it is committed. Each field of a call
 * ends up as a plain value, a path in the mask, a transform, or a value with its mask paths. Each
 * write is completed in a local variable and appended last, so a call that throws leaves the batch
 * as it was.
 */
#include "SorvelData/DocumentDatabase/WriteBatch.h"

#include "SorvelData/DocumentDatabase/DocumentDatabaseError.h"

#include <algorithm>

namespace sorvel {

namespace {

std::optional<FieldTransform::Kind> transformKind(FieldValue::Kind kind)
{
    // Nothing means the caller handles the field itself, as a plain value or a deletion.
    switch (kind) {
    case FieldValue::Kind::serverTimestamp: return FieldTransform::Kind::serverTimestamp;
    case FieldValue::Kind::arrayUnion: return FieldTransform::Kind::arrayUnion;
    case FieldValue::Kind::increment: return FieldTransform::Kind::increment;
    case FieldValue::Kind::value:
    case FieldValue::Kind::deleteField: return std::nullopt;
    }
    return std::nullopt;
}

// The leaves of a merged value: every field of nested maps that is not itself a non-empty map.
void appendLeaves(const FieldPath& path, const DocumentValue& value, QList<FieldPath>& leaves)
{
    // For path a and value {b: 1, c: {}} the leaves are a.b and a.c. An empty map must count as a
    // leaf, or no path would name it and the merge would not write it. An array is one leaf,
    // whatever it holds.
    const DocumentValue::Map* map = value.asMap();
    if (!map || map->isEmpty()) {
        leaves.append(path);
        return;
    }
    for (auto it = map->begin(); it != map->end(); ++it) {
        QStringList names = path.names();
        names.append(it.key());
        appendLeaves(FieldPath(std::move(names)), it.value(), leaves);
    }
}

void checkFieldName(const QString& name)
{
    if (name.isEmpty())
        throw DocumentDatabaseError::invalidArgument(QStringLiteral("A field name must not be empty."));
}

} // namespace

void WriteBatch::set(const DocumentPath& path, const WriteFields& fields)
{
    // The mask stays absent, which makes this write replace the whole document. Keys are single
    // field names here, so a dot in a key does not nest.
    DocumentWrite write(DocumentWrite::Kind::set, path);
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        checkFieldName(it.key());
        const FieldValue& value = it.value();
        if (value.kind() == FieldValue::Kind::deleteField)
            throw DocumentDatabaseError::invalidArgument(
                QStringLiteral("A field can only be deleted by an update or a merge."));
        if (const auto kind = transformKind(value.kind()))
            write.transforms.append(FieldTransform{FieldPath({it.key()}), *kind, value.value()});
        else
            write.fields.insert(it.key(), value.value());
    }
    append(std::move(write));
}

void WriteBatch::setMerge(const DocumentPath& path, const WriteFields& fields)
{
    DocumentWrite write(DocumentWrite::Kind::set, path);
    // Set even when `fields` is empty: an empty mask touches no field, while an absent one would
    // replace the document.
    write.mask.emplace();
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        checkFieldName(it.key());
        const FieldPath field({it.key()});
        const FieldValue& value = it.value();
        if (const auto kind = transformKind(value.kind())) {
            write.transforms.append(FieldTransform{field, *kind, value.value()});
        } else if (value.kind() == FieldValue::Kind::deleteField) {
            // In the mask but without a value in `write.fields`, which is what marks a field for
            // removal.
            write.mask->append(field);
        } else {
            appendLeaves(field, value.value(), *write.mask);
            write.fields.insert(it.key(), value.value());
        }
    }
    append(std::move(write));
}

void WriteBatch::update(const DocumentPath& path, const WriteFields& dottedFields)
{
    DocumentWrite write(DocumentWrite::Kind::set, path);
    write.mask.emplace();
    write.mustExist = true;
    QList<FieldPath> touched;
    for (auto it = dottedFields.begin(); it != dottedFields.end(); ++it) {
        const FieldPath field = FieldPath::fromDotted(it.key());
        if (field.isDocumentId())
            throw DocumentDatabaseError::invalidArgument(QStringLiteral("The document id is not a field to update."));
        // Transforms are recorded here too, although the mask leaves them out, so the overlap
        // check below covers them.
        touched.append(field);
        const FieldValue& value = it.value();
        if (const auto kind = transformKind(value.kind())) {
            write.transforms.append(FieldTransform{field, *kind, value.value()});
            continue;
        }
        // The path itself goes in, not its leaves, so a map value replaces the stored map:
        // updating a with {b: 1} drops a stored a.c, which setMerge would keep.
        write.mask->append(field);
        if (value.kind() == FieldValue::Kind::value)
            setFieldValue(write.fields, field, value.value());
    }
    // "a" and "a.b" in one update would leave the outcome to the order of application.
    std::sort(touched.begin(), touched.end());
    // Looking at neighbours relies on the sort placing a path directly before those inside it:
    // a.b, c, a becomes a, a.b, c, and the first pair throws.
    for (qsizetype i = 1; i < touched.size(); ++i) {
        if (touched.at(i - 1).isPrefixOf(touched.at(i)))
            throw DocumentDatabaseError::invalidArgument(
                QStringLiteral("An update must not name a field and a field inside it."));
    }
    append(std::move(write));
}

void WriteBatch::deleteDocument(const DocumentPath& path)
{
    append(DocumentWrite(DocumentWrite::Kind::delete_, path));
}

void WriteBatch::append(DocumentWrite write)
{
    // Write 500 finds 499 entries and is accepted; write 501 throws. Two writes to one path count
    // as two.
    if (writes_.size() >= maximumWrites)
        throw DocumentDatabaseError::invalidArgument(
            QStringLiteral("A batch holds at most %1 writes.").arg(maximumWrites));
    writes_.append(std::move(write));
}

} // namespace sorvel
