#include "SorvelAppShared/Platform/ProcessMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace sorvel {

void returnLargeBlocksWhenFreed()
{
#if defined(__GLIBC__)
    // Setting either value by hand turns the allocator's own adjustment of both off. A block from
    // 128 KiB on is mapped on its own; free space above the heap's top goes back from 256 KiB on.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024);
#endif
}

} // namespace sorvel
