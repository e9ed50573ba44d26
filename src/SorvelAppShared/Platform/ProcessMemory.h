#pragma once

namespace sorvel {

// Hands large blocks (page pictures, decoded images, document buffers) back to the system as soon
// as they are freed. The C library's allocator otherwise raises its threshold for mapping a block
// of its own each time such a block is freed, and keeps later ones in its heap: the resident size
// then grows over the first visits to the picture-heavy screens and stays at their peak. Called
// once, as the program starts.
void returnLargeBlocksWhenFreed();

} // namespace sorvel
