#include "SorvelDomain/Library/LibraryTree.h"

#include <QHash>

namespace sorvel {

const LibraryTree& LibraryTree::empty()
{
    static const LibraryTree shared;
    return shared;
}

size_t qHash(const LibraryFileNode& node, size_t seed) { return qHashMulti(seed, node.setId, node.entry); }

size_t qHash(const LibrarySubjectNode& node, size_t seed)
{
    seed = qHashMulti(seed, node.id, node.name, node.folderId.has_value(), node.folderId.value_or(QString()),
                      node.libraryOrder.has_value(), node.libraryOrder.value_or(0.0), node.createdAtMs);
    return qHashRange(node.files.cbegin(), node.files.cend(), seed);
}

} // namespace sorvel
