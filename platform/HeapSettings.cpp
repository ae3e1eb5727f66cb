#include "HeapSettings.h"

#include <malloc.h>

namespace korv {

bool SetProgramHeapThresholds()
{
    // Setting either one also ends glibc's own adjustment of the mmap
    // threshold, so both stay where they are put.
    const bool trim = mallopt(M_TRIM_THRESHOLD, int(ProgramHeapThresholds.TrimThreshold)) == 1;
    const bool mmap = mallopt(M_MMAP_THRESHOLD, int(ProgramHeapThresholds.MmapThreshold)) == 1;
    return trim && mmap;
}

} // namespace korv
