#include "SorvelDomain/Library/LibraryTree.h"

#include "SorvelDomain/Foundation/Hash.h"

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
    seed = qHashMulti(seed, node.id, node.name, hashOptional(node.folderId), hashOptional(node.libraryOrder),
                      node.createdAtMs);
    return qHashRange(node.files.cbegin(), node.files.cend(), seed);
}

} // namespace sorvel
