#include "HeapSettings.h"

#include <malloc.h>

namespace korv {

bool SetProgramHeapThresholds()
{
    // Setting either threshold also ends glibc's own adjustment of the mmap
    // threshold, so both stay where they are put.
    const bool trim = mallopt(M_TRIM_THRESHOLD, int(ProgramHeapThresholds.TrimThreshold)) == 1;
    const bool mmap = mallopt(M_MMAP_THRESHOLD, int(ProgramHeapThresholds.MmapThreshold)) == 1;
    const bool pad = mallopt(M_TOP_PAD, int(ProgramHeapThresholds.TopPad)) == 1;
    // No fast bins: small blocks freed there stay unmerged until the next
    // large allocation or free merges them all at once, walking every one of
    // them (a freed answer of 100,000 structures is half a million blocks,
    // most out of the cache by then). Without them a freed block merges with
    // its neighbours at once, while they are still in the cache; the
    // per-thread cache still serves the small frees and allocations that
    // follow each other closely.
    const bool fast = mallopt(M_MXFAST, 0) == 1;
    return trim && mmap && pad && fast;
}

} // namespace korv
