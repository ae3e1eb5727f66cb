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
    return trim && mmap && pad;
}

} // namespace korv
