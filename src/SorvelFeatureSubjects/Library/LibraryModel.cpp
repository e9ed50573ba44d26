#include "SorvelFeatureSubjects/Library/LibraryModel.h"

#include <QHashFunctions>
#include <atomic>

namespace sorvel {

LibraryNotice::LibraryNotice(QString text, bool shown) : text(std::move(text)), shown(shown)
{
    // A running number is identity enough: no two notices of the process share one.
    static std::atomic<quint64> last{0};
    id = ++last;
}

size_t qHash(const LibraryListItem& item, size_t seed)
{
    if (item.kind == LibraryListItem::Kind::row)
        return qHashMulti(seed, 0, item.row);
    return qHashMulti(seed, 1, item.depth, item.initial);
}

} // namespace sorvel
