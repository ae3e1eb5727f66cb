#pragma once

#include <cstddef>

namespace korv {

// The heap thresholds every program of the suite runs with, set first thing
// in main (and by the benchmarks that stand for it). With glibc's defaults a
// large answer is read into freshly mapped pages and handed back to the
// system when freed, so the next call page-faults on every buffer again;
// raised thresholds, and a heap that grows in large steps, keep those pages
// between calls. Fast bins are off as well (see SetProgramHeapThresholds).
struct THeapThresholds {
    std::size_t TrimThreshold;
    std::size_t MmapThreshold;  // glibc's largest: 32 MiB on 64-bit systems
    std::size_t TopPad;
};

inline constexpr THeapThresholds ProgramHeapThresholds{std::size_t(256) << 20, std::size_t(32) << 20,
                                                       std::size_t(64) << 20};

// Sets ProgramHeapThresholds and turns fast bins off; false when the C
// library refused one of them.
bool SetProgramHeapThresholds();

} // namespace korv
