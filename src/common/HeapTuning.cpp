#include "common/HeapTuning.h"

#include <malloc.h>

namespace oa {

void KeepFreedMemoryForReuse() {
    constexpr int kKept = 64 * 1024 * 1024;
    // Blocks below this come from the heap, so a large page buffer is reused rather than mapped each time.
    mallopt(M_MMAP_THRESHOLD, kKept);
    // The heap's free top is given back only above this.
    mallopt(M_TRIM_THRESHOLD, kKept);
}

}  // namespace oa
